#pragma once
// The browse windows: the hub "数据浏览" and its lists (meter readings, closed bills with their
// reprints, check-outs, check-ins, house devices), the operation-log viewer, and the work
// approval and staff task windows; and the registration of every report window.
#include <QDialog>
#include <QHash>

#include "common/houses/ubaseqry_ui.h"
#include "common/reports/query_lists.h"

class DataModule;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTableView;
class Tclass_ctr_form;
class TfrmMain;

class TfrmQry1 : public QDialog {
 public:
  TfrmQry1(Tclass_ctr_form& dispatcher, QWidget* parent = nullptr);
};

// What a list shows and how it is queried.
enum class QryKind { MeterReadings, Bills, Checkouts, Checkins, Devices, OperationLog };

class TfrmQry_list : public TfrmBase_Qry {
 public:
  TfrmQry_list(DataModule& dm, QryKind kind, QWidget* parent = nullptr);
  void FormShow() override;
  void Refresh();                  // 查询显示 / 本期查询
  void Reprint(int which);         // 0 补通知单, 1 补收费单, 2 补收费单2
  QLineEdit* edtCheck = nullptr;   // 房号 / 操作房号
  QLineEdit* Edit1 = nullptr;      // 内部编码
  QLineEdit* Edit2 = nullptr;      // 租户名称
  QSpinBox *yearFrom = nullptr, *monthFrom = nullptr, *yearTo = nullptr, *monthTo = nullptr;
  db::Query& Bill() { return cdsBill; }
  QTableView* Grid() const { return cxGrid; }

 private:
  void setColumns();
  void reprintHome(int which);  // lodgehome: 补通知单 and 补收费单 with its footer
  QryKind kind_;
  QHash<qlonglong, QString> clientNames_;  // the readings' clients by id
};

// The lists under the names the dispatcher and the other program open them by.
template <QryKind Kind>
class QryListOf : public TfrmQry_list {
 public:
  explicit QryListOf(DataModule& dm, QWidget* parent = nullptr) : TfrmQry_list(dm, Kind, parent) {}
};
class TfrmQry_cb final : public QryListOf<QryKind::MeterReadings> { using QryListOf::QryListOf; };
class TfrmQry_money final : public QryListOf<QryKind::Bills> { using QryListOf::QryListOf; };
class TfrmQry_tf final : public QryListOf<QryKind::Checkouts> { using QryListOf::QryListOf; };
class TfrmQry_rz final : public QryListOf<QryKind::Checkins> { using QryListOf::QryListOf; };
class TfrmQry_fwsb final : public QryListOf<QryKind::Devices> { using QryListOf::QryListOf; };
class TfrmQry_czrz final : public QryListOf<QryKind::OperationLog> { using QryListOf::QryListOf; };

// Work approval (flag 85) and staff tasks (flag 87).
class TfrmTscl : public QDialog {
 public:
  TfrmTscl(DataModule& dm, bool tasks, QWidget* parent = nullptr);
  void Run(qry::WorkAction action);
  db::Query& List() { return cds_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void bind();
  DataModule& dm_;
  bool tasks_;
  db::Query cds_;
  db::TableModel* model_;
  QTableView* grid_;
  QLineEdit *title_, *person_, *date_, *executor_, *actionDate_;
  QPlainTextEdit *text_, *result_;
};

// "工作审批" and "员工查看任务".
class TfrmTscl1 final : public TfrmTscl {
 public:
  explicit TfrmTscl1(DataModule& dm, QWidget* parent = nullptr) : TfrmTscl(dm, false, parent) {}
};
class TfrmTscl2 final : public TfrmTscl {
 public:
  explicit TfrmTscl2(DataModule& dm, QWidget* parent = nullptr) : TfrmTscl(dm, true, parent) {}
};

// Registers the report windows with the dispatcher (daily and monthly reports, the browse hub
// and lists, approval and tasks) and installs the operation-log viewer on the console.
void RegisterReportForms(Tclass_ctr_form& dispatcher, DataModule& dm);
