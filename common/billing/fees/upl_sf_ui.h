#pragma once
// The batch windows over the open bills: the operator filters, ticks and acts on all ticked
// bills at once. The ticks belong to the window (never to the shared database column), so two
// operators batching at the same time never act on each other's selection.
#include <QAbstractTableModel>
#include <QDialog>
#include <QHash>
#include <memory>

#include "common/billing/fees/batch_charge.h"
#include "platform/db/db.h"

class DataModule;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

// The open bills of the list with this window's ticks in the last column.
class BatchBillModel : public QAbstractTableModel {
 public:
  BatchBillModel(db::Query& bills, batch::Selection& selection, QString tickCaption, QObject* parent = nullptr);
  // The list's dataset was reopened; bankAccounts maps client ids to their bank accounts.
  // The caption of the glc column: "管理处" in lodgehome.
  void setBranchCaption(const QString& caption) { branchCaption_ = caption; }
  void reset(QHash<qlonglong, QString> bankAccounts);
  int tickColumn() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 private:
  db::Query& bills_;
  batch::Selection& selection_;
  QString tickCaption_;
  QString branchCaption_ = QStringLiteral("楼栋号");
  QHash<qlonglong, QString> bankAccounts_;
  int idField_ = -1;
};

// The shared design of the three batch windows.
class TfrmPl_base : public QDialog {
 public:
  // Shows the office box (lodgehome, where bills are also filtered by office).
  void ShowBranchBox(bool show);
  const batch::Selection& Selection() const { return selection_; }
  batch::Selection& Selection() { return selection_; }

  void btnRefreshClick();  // "全部数据"
  void BitBtn5Click();     // "查询显示"
  void BitBtn1Click();     // "选择全部"
  void BitBtn3Click();     // "选择取消"
  virtual void BitBtn2Click() = 0;  // the action

 protected:
  TfrmPl_base(DataModule& dm, const QString& caption, const QString& actionCaption, const QString& tickCaption,
              QWidget* parent);
  void showEvent(QShowEvent* event) override;
  batch::BillFilter Filter() const;
  void Fill(const QString& sql);
  void UpdateFooter();

  DataModule& dm_;
  db::Query cdsBill;
  batch::Selection selection_;
  std::unique_ptr<BatchBillModel> model_;
  QLineEdit* edtGlc = nullptr;
  QLineEdit* edtCode = nullptr;
  QComboBox* cmbSpecial = nullptr;
  QTableView* grid = nullptr;
  QLabel* lblCount = nullptr;
  QLabel* lblTicked = nullptr;
  QLabel* lblGlc = nullptr;
  QPushButton* btnAction = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* lblNote = nullptr;
};

// "批量选择要收费的数据": closes every ticked bill as paid in full.
class TfrmPl_sf : public TfrmPl_base {
 public:
  explicit TfrmPl_sf(DataModule& dm, QWidget* parent = nullptr);
  void BitBtn2Click() override;  // "确定收费"
};

// Shows the batch windows modally (the payment and reading windows open them). Batch charging
// then reopens the data module's open-bill list "cdsCb".
void OpenBatchCharge(DataModule& dm);
void OpenBatchBillPrint(DataModule& dm);
void OpenBatchNoticePrint(DataModule& dm);
