#pragma once
// The charge ledger window: every money document of a period, filtered, drilled into its
// correction window, reviewed and exported.
#include <QDialog>
#include <memory>

#include "common/engine/app_state.h"
#include "common/reports/stat_mx.h"
#include "platform/db/db.h"

class DataModule;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QLabel;
class QTableView;
class QToolButton;
class Tclass_ctr_form;
namespace remote {
class Connection;
}
namespace db {
class TableModel;
}
namespace ui {
class CellColourDelegate;
}

class TfrmStat_mx : public QDialog {
 public:
  TfrmStat_mx(DataModule& dm, const Settings& settings, Tclass_ctr_form& dispatcher, QWidget* parent = nullptr);
  ~TfrmStat_mx() override;

  // Fields an opener may set before showing.
  QDateEdit* dtStart;
  QDateEdit* dtEnd;
  QLineEdit* edtCheck;  // house code
  QLineEdit* Edit1;     // client name

  void BitBtn22Click();      // query by payment date
  void BitBtn2Click();       // query by due date
  void ToolButton5Click();   // drill-down into the document's correction window
  void N2Click();            // "自定义显示字段": the column chooser of the banded view
  void ToolButton7Click();   // single review
  void ToolButton11Click();  // upload of the selected document to the head office
  void ToolButton8Click();   // cancel review
  void ToolButton3Click();   // batch review
  void ToolButton10Click();  // voucher picture
  void ExportClick();

  db::Query& Bill() { return cdsBill; }
  const ui::CellColourDelegate* Painter() const { return painter_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  bool query(bool byDueDate);
  void requeryOn(const QString& docNo);
  std::unique_ptr<ledger::LedgerLine> currentLine() const;
  void updateFooter();
  void loadHomeLookups();  // lodgehome: charge types, house types, contract starts

  DataModule& dm_;
  const Settings& settings_;
  Tclass_ctr_form& dispatcher_;
  // Opened by the first upload, kept open while the window lives.
  std::unique_ptr<remote::Connection> Socket_down;
  db::Query cdsBill;
  db::TableModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  ui::CellColourDelegate* painter_ = nullptr;
  QLineEdit *Edit2_, *Edit3_, *Edit4_;
  QListWidget *ResultList_, *ResultList_fh_;
  QStringList SourceList_, SourceList_fh_;
  QLabel* footer_ = nullptr;
  bool shown_ = false;
  bool home_ = false;  // lodgehome's ledger
};

// Registers the ledger with the dispatcher under its function code.
void RegisterStatMxForm(Tclass_ctr_form& dispatcher, DataModule& dm, const Settings& settings);
