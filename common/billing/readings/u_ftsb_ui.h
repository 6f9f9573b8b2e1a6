#pragma once
// The shared-meter windows: the house list with each house's shared meter number (water or
// electricity), the quick set of a building's houses, and the allocation of a meter's amount of a
// month over its houses' open bills.
#include <QDialog>
#include <memory>

#include "common/billing/readings/shared_meters.h"

class DataModule;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class Tclass_ctr_form;
namespace db {
class Query;
class TableModel;
}  // namespace db

// The house list of a meter kind ("分摊水表对应房号设置" / "分摊电表对应房号设置").
class Tfrm_ftsb : public QDialog {
 public:
  Tfrm_ftsb(DataModule& dm, shared::MeterKind kind = shared::MeterKind::Water, QWidget* parent = nullptr);
  ~Tfrm_ftsb() override;

  db::Query& houses() { return *houses_; }
  void btnRefreshClick();  // "刷新"
  void btnEditClick();     // "编辑"
  void btnSaveClick();     // "保存"
  void btnCancelClick();   // "取消"
  void btnQuickClick();    // "快速设置"
  void btnAllocateClick(); // "开始自动分摊"

 private:
  void toggleEditMode(bool editing);

  DataModule& dm_;
  shared::MeterKind kind_;
  std::unique_ptr<db::Query> houses_;
  db::TableModel* model_ = nullptr;
  QTableView* grid_ = nullptr;
  QLineEdit* meterEdit_ = nullptr;
  QLabel* houseLabel_ = nullptr;
  QLabel* countLabel_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

class Tfrm_ftdb : public Tfrm_ftsb {
 public:
  explicit Tfrm_ftdb(DataModule& dm, QWidget* parent = nullptr)
      : Tfrm_ftsb(dm, shared::MeterKind::Electricity, parent) {}
};

// The quick set of a building's houses ("快速设置分摊水表对应的房号").
class TfrmKssz : public QDialog {
 public:
  TfrmKssz(DataModule& dm, shared::MeterKind kind, QWidget* parent = nullptr);
  QComboBox* building() const { return building_; }
  QLineEdit* meter() const { return meter_; }
  void btnOkClick();

 private:
  DataModule& dm_;
  shared::MeterKind kind_;
  QComboBox* building_;
  QLineEdit* meter_;
};

// The allocation of a meter's amount ("自动分摊水费" / "自动分摊电费").
class TfrmZdft : public QDialog {
 public:
  TfrmZdft(DataModule& dm, shared::MeterKind kind, QWidget* parent = nullptr);
  QComboBox* meter() const { return meter_; }
  QLineEdit* amount() const { return amount_; }
  QSpinBox* year() const { return year_; }
  QSpinBox* month() const { return month_; }
  // "确定" in proportion, "平均分摊" equally.
  void allocate(bool equal);

 private:
  DataModule& dm_;
  shared::MeterKind kind_;
  QComboBox* meter_;
  QSpinBox* year_;
  QSpinBox* month_;
  QLineEdit* amount_;
  QProgressBar* bar_;
};

// The codes under which the two list windows are registered (the home page opens them).
void RegisterSharedMeterForms(Tclass_ctr_form& dispatcher, DataModule& dm);
