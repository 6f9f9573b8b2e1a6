/*
 * Holds the browsing dialogs: a menu of query buttons, a list dialog that one class serves for six
 * kinds of records, and the dialog for approving work or reporting tasks. In TfrmQry_list the kind
 * decides everything: the constructor picks the filter boxes and columns, FormShow() sets the
 * starting period and Refresh() chooses the SQL. From the bill list, Reprint() prints the current
 * row again. TfrmTscl copies the current record into edit boxes and hands changes to
 * RunWorkAction. RegisterReportForms() makes these dialogs, and the two charge reports, available
 * to the dispatcher by number.
 */
#include "common/reports/uqry_ui.h"
#include "common/reports/report_text.h"

#include <algorithm>

#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "common/engine/dm_api.h"
#include "common/billing/fees/batch_print.h"
#include "common/reports/grid_paint_ui.h"
#include "common/reports/ucharge_reports_ui.h"
#include "common/shell/ctr_form.h"
#include "common/shell/ukzt.h"
#include "platform/core/clock.h"
#include "platform/report/printing_ui.h"
#include "platform/ui/dialogs.h"

namespace {

using Col = db::TableModel::Column;
// Background of rows whose flag field is true: readings already paid and houses already occupied.
const QColor kPaidGreen(192, 220, 192);

using reports_text::s;

// Turns pairs of field and caption into columns without further settings; columns that need the
// third value are added by push_back afterwards.
std::vector<Col> cols(std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<Col> out;
  for (const auto& [f, c] : list) out.push_back({QString::fromUtf8(f), QString::fromUtf8(c)});
  return out;
}

// Pairs the fields with MeterNames by position: the second field gets MeterNames[1] plus the
// suffix. The fields must therefore be listed in the order of the meters, and there may be no more
// of them than names.
void meterColumns(std::vector<Col>& out, const Settings& st, std::initializer_list<const char*> fields,
                  const char* suffix) {
  int i = 0;
  for (const char* f : fields) out.push_back({QString::fromLatin1(f), st.MeterNames[i++] + s(suffix)});
}

// The two fixed fees have different field names from list to list, hence the parameters; the six
// custom fees are field1 to field6 wherever this is used, with field1 named by CustomFeeNames[0].
void feeColumns(std::vector<Col>& out, const Settings& st, const char* tv, const char* other) {
  out.push_back({QString::fromLatin1(tv), st.FeeNameTv});
  out.push_back({QString::fromLatin1(other), st.FeeNameOther});
  for (int i = 0; i < 6; ++i) out.push_back({QStringLiteral("field%1").arg(i + 1), st.CustomFeeNames[i]});
}

// The month is padded to two digits, so 2024 and 3 give 202403. Without the zero, the text for
// March would be shorter than that for October and would no longer sort by time.
QString yearMonth(QSpinBox* y, QSpinBox* m) {
  return QString::number(y->value()) + QStringLiteral("%1").arg(m->value(), 2, 10, QLatin1Char('0'));
}

}  // namespace

// A menu whose buttons send their action names to the dispatcher. The dispatcher is held by
// reference in the slots and has to outlive the dialog.
TfrmQry1::TfrmQry1(Tclass_ctr_form& dispatcher, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmQry1"));
  setWindowTitle(s("数据浏览"));
  auto* g = new QGridLayout(this);
  const std::pair<const char*, const char*> buttons[] = {{"act_qry_money", "收费浏览"}, {"act_qry_cb", "抄表浏览"},
                                                         {"act_qry_tf", "退房浏览"},    {"act_qry_rz", "客户入住浏览"},
                                                         {"act_fwsb", "房屋设备查看"}};
  int i = 0;
  for (const auto& [action, caption] : buttons) {
    auto* b = new QPushButton(s(caption), this);
    b->setObjectName(QString::fromLatin1(action));
    b->setMinimumSize(140, 48);
    const QString name = QString::fromLatin1(action);
    // The name is copied into the slot, since the loop variable is gone by the time of a click. It
    // equals the button's object name, so the two cannot drift apart.
    connect(b, &QPushButton::clicked, this, [&dispatcher, name] { dispatcher.Dispatch(name); });
    // Three buttons to a row: the fifth, with i = 4, lands in row 1, column 1.
    g->addWidget(b, i / 3, i % 3);
    ++i;
  }
}

// Adapts the base dialog to one kind of list. Filter boxes are created only for the kinds that use
// them, so FormShow() and Refresh() may touch a box only under the matching kind.
TfrmQry_list::TfrmQry_list(DataModule& dm_, QryKind kind, QWidget* parent) : TfrmBase_Qry(dm_, parent), kind_(kind) {
  // Indexed by the numeric value of kind, so the names must stand in the order of the QryKind
  // values.
  static const char* const kNames[] = {"frmQry_cb", "frmQry_money", "frmQry_tf", "frmQry_rz", "frmQry_fwsb", "frmQry_czrz"};
  setObjectName(QString::fromLatin1(kNames[static_cast<int>(kind)]));
  auto* range = static_cast<QHBoxLayout*>(grpRange->layout());
  auto edit = [&](const char* name, const char* label) {
    // Inserting before the layout's last item keeps that item at the end, while labels and boxes
    // line up in the order of the calls. The spin boxes and the query button below follow the same
    // pattern.
    range->insertWidget(range->count() - 1, new QLabel(s(label), grpRange));
    auto* e = new QLineEdit(grpRange);
    e->setObjectName(QString::fromLatin1(name));
    range->insertWidget(range->count() - 1, e);
    return e;
  };
  const bool months = kind == QryKind::MeterReadings || kind == QryKind::Bills;
  if (months) {
    // Readings and bills are chosen by month, so the base's date boxes and labels give way to year
    // and month boxes. The labels are hidden before the new ones are added; later, the loop would
    // hide those as well.
    dtStart->hide();
    dtEnd->hide();
    for (QLabel* l : grpRange->findChildren<QLabel*>()) l->hide();
    auto spin = [&](const char* name, int lo, int hi, const char* label) {
      auto* e = new QSpinBox(grpRange);
      e->setObjectName(QString::fromLatin1(name));
      e->setRange(lo, hi);
      range->insertWidget(range->count() - 1, e);
      range->insertWidget(range->count() - 1, new QLabel(s(label), grpRange));
      return e;
    };
    range->insertWidget(range->count() - 1, new QLabel(s("开始月份："), grpRange));
    yearFrom = spin("RzSpinEdit1", 1990, 2100, "年");
    monthFrom = spin("RzSpinEdit2", 1, 12, "月");
    range->insertWidget(range->count() - 1, new QLabel(s("结束月份："), grpRange));
    yearTo = spin("RzSpinEdit3", 1990, 2100, "年");
    monthTo = spin("RzSpinEdit4", 1, 12, "月");
  }
  if (kind == QryKind::Checkins) {
    // The two date captions are found by their order among the group's labels, before any further
    // labels are added; the size check guards the indexing.
    auto labels = grpRange->findChildren<QLabel*>();
    if (labels.size() >= 2) {
      labels[0]->setText(s("收费开始日期："));
      labels[1]->setText(s("收费结束日期："));
    }
  }
  if (months || kind == QryKind::Checkins) {
    edtCheck = edit("edtCheck", "房号");
    Edit1 = edit("Edit1", "内部编码");
  }
  if (kind == QryKind::OperationLog) {
    // In the operation log the member edtCheck carries the object name Edit1, unlike in the other
    // lists. Code that looks a box up by name has to allow for that.
    edtCheck = edit("Edit1", "操作房号：");
    Edit2 = edit("Edit2", "租户名称：");
  }
  if (kind == QryKind::Devices) grpRange->hide();
  if (kind != QryKind::Devices && kind != QryKind::OperationLog) {
    // The group's own button; the tool bar's "本期查询" stays hidden.
    auto* b = new QPushButton(s("查询显示"), grpRange);
    b->setObjectName(QStringLiteral("BitBtn1"));
    range->insertWidget(range->count() - 1, b);
    connect(b, &QPushButton::clicked, this, [this] { Refresh(); });
    // A widget in a QToolBar is shown and hidden through the action that wraps it, so the action
    // belonging to btnRefresh is searched for here instead of hiding the button itself.
    for (QAction* a : toolBar->actions())
      if (toolBar->widgetForAction(a) == btnRefresh) a->setVisible(false);
  }
  // Connected for every kind. For devices and the operation log, which get no button in the group,
  // this is the button that runs the query.
  connect(btnRefresh, &QPushButton::clicked, this, [this] { Refresh(); });
  if (kind == QryKind::Bills) {
    const std::pair<const char*, const char*> prints[] = {{"btnTzd", "补通知单"}, {"btnSfd", "补收费单"}, {"btnSfd2", "补收费单2"}};
    for (int i = 0; i < 3; ++i) {
      auto* b = new QPushButton(s(prints[i].second), this);
      b->setObjectName(QString::fromLatin1(prints[i].first));
      // The index goes to Reprint() by value: 0 is the notice, 1 the receipt and 2 the second
      // receipt.
      connect(b, &QPushButton::clicked, this, [this, i] { Reprint(i); });
      // lodgehome has no selector prints.
      const bool home = dm.appState().Product == ProductKind::Home;
      // The first two buttons are shown in both products; the third needs SpecialPrint1 set to 1
      // and a product other than lodgehome.
      toolBar->addWidget(b)->setVisible(i < 2 || (!home && dm.appSettings().SpecialPrint1 == QLatin1String("1")));
    }
  }
  if (kind == QryKind::MeterReadings || kind == QryKind::Devices) {
    const QString flag = kind == QryKind::MeterReadings ? s("isover") : s("expand10");
    auto* cells = new CellColourDelegate(
        [this, flag](const QModelIndex& i) {
          // The field is looked up at painting time because the delegate is made before any query
          // has been opened. An unknown field gives -1 and leaves the row uncoloured.
          const int col = cdsBill.fieldIndex(flag);
          return col >= 0 && cdsBill.valueAt(i.row(), col).toBool() ? kPaidGreen : QColor();
        },
        cxGrid);
    // 客户名称 of a reading is its client's name, found by the client id.
    if (kind == QryKind::MeterReadings)
      cells->setTextRule([this](const QModelIndex& i) {
        // The column is recognised by its caption, so the text here must stay the same as the
        // caption given to kh_id in setColumns(). For other columns the rule returns a null
        // string.
        if (cxGrid->model()->headerData(i.column(), Qt::Horizontal).toString() != s("客户名称")) return QString();
        const int col = cdsBill.fieldIndex(s("kh_id"));
        return col < 0 ? QString() : clientNames_.value(cdsBill.valueAt(i.row(), col).toLongLong(), s(""));
      });
    cxGrid->setItemDelegate(cells);
  }
  setColumns();
}

// Chooses the grid's columns for the kind, called once at the end of the constructor. Captions of
// meters, fees and devices come from the settings, so these lists follow the names in force when
// the dialog is created.
void TfrmQry_list::setColumns() {
  const Settings& st = dm.appSettings();
  std::vector<Col> c;
  switch (kind_) {
    case QryKind::MeterReadings:
      c = cols({{"thismonth", "抄表月份"}, {"glc", "楼栋号"}, {"fw_code", "房号"}, {"fwcode", "内部编码"},
                {"upthismonth", "上次抄表月份"}, {"kh_id", "客户名称"}, {"lx", "收费类型"}, {"fwzj", "房屋租金"},
                {"jfdate", "结算时间"}});
      meterColumns(c, st, {"uprs", "upls", "upydl", "upmqyl"}, "前刻度");
      meterColumns(c, st, {"rs", "ls", "df", "mq"}, "刻度");
      meterColumns(c, st, {"rsyl", "lsyl", "ydl", "mqyl"}, "用量");
      meterColumns(c, st, {"rsfy", "lsfy", "ydfy", "mqfy"}, "费用");
      c.push_back({s("oprman_cb"), s("抄表人")});
      // The same field drives the green background set up in the constructor.
      c.push_back({s("isover"), s("是否缴费"), true});
      break;
    case QryKind::Bills:
      c = cols({{"glc", "楼栋号"}, {"fw_code", "房号"}, {"fwcode", "内部编码"}, {"thismonth", "抄表月份"},
                {"ssje", "财务实收金额"}, {"yskye", "本次结余"}, {"cldate", "财务收费日期"},
                {"upthismonth", "上次抄表月份"}, {"lxr", "客户名称"}, {"fwzj", "房租"}, {"bszj", "合同租金"},
                {"up_yskye", "上次结余"}});
      meterColumns(c, st, {"rsfy", "lsfy", "ydfy", "mqfy"}, "费用");
      feeColumns(c, st, "dsf", "swf");
      c.push_back({s("znj"), s("滞纳金")});
      // lodgehome's bills keep no contract rent.
      if (dm.appState().Product == ProductKind::Home)
        c.erase(std::remove_if(c.begin(), c.end(), [](const Col& col) { return col.field == QLatin1String("bszj"); }),
                c.end());
      break;
    case QryKind::Checkouts:
      c = cols({{"glc", "楼栋号"}, {"fw_code", "房号"}, {"lxr", "联系人"}, {"jzlx", "收费类型"}, {"tfje", "退还金额"},
                {"fwzj", "每月租金"}, {"tfdate", "退房日期"}, {"yj", "应退押金"}, {"thfz", "应收租金"},
                {"yskye", "上次结余"}});
      meterColumns(c, st, {"rsfy", "lsfy", "ydfy", "mqfy"}, "费用");
      feeColumns(c, st, "dsf", "swf");
      break;
    case QryKind::Checkins:
      c = cols({{"glc", "楼栋号"}, {"fw_code", "房号"}, {"fwcode", "内部编码"}, {"zkhname", "客户名称"},
                {"jzlx", "收费类型"}, {"ysje", "应收金额"}, {"hj", "财务实收金额"}, {"yskye", "本次结余"},
                {"sbyj", "押金"}, {"yjfy", "入住租金"}, {"kdrq", "财务收费日期"}, {"fwzj", "每月租金"},
                {"zjyxq", "租金有效期"}, {"startdate", "合同开始日期"}, {"enddate", "合同结束日期"},
                {"jfdate", "结算时间"}});
      meterColumns(c, st, {"rs", "ls", "df", "mq"}, "刻度");
      // Check-ins keep the two fixed fees under rzds and rzqt, where bills and checkouts use dsf
      // and swf.
      feeColumns(c, st, "rzds", "rzqt");
      c.push_back({s("memo"), s("详细说明")});
      break;
    case QryKind::Devices:
      c = cols({{"expand7", "楼栋号"}, {"code", "房号"}, {"expand5", "房屋租金"}});
      c.push_back({s("expand10"), s("已入住"), true});
      // DeviceNames is read from index 1 here, so sbsl1 goes with DeviceNames[1]; the custom fees,
      // in contrast, pair field1 with index 0.
      for (int i = 1; i <= 20; ++i) c.push_back({QStringLiteral("sbsl%1").arg(i), st.DeviceNames[static_cast<size_t>(i)]});
      break;
    case QryKind::OperationLog:
      c = cols({{"id", "序号"}, {"gn", "使用功能"}, {"fw_code", "操作房号"}, {"zkhname", "客户名称"},
                {"dz", "操作方式"}, {"czr", "操作人"}, {"czdate", "操作时间"}});
      break;
  }
  dsBill.setColumns(c);
}

// Sets the starting period and, for most kinds, runs the first query: the current month for
// readings and bills, the first of the month to today for check-ins, no period for devices.
// Checkouts and the operation log are left to the base class.
void TfrmQry_list::FormShow() {
  const QDate today = Clock::today();
  // The month boxes are created for readings and bills alone, so testing one of them stands for
  // testing the kind.
  if (yearFrom) {
    yearFrom->setValue(today.year());
    yearTo->setValue(today.year());
    monthFrom->setValue(today.month());
    monthTo->setValue(today.month());
  }
  if (kind_ == QryKind::Checkins) {
    dtStart->setDate(QDate(today.year(), today.month(), 1));
    dtEnd->setDate(today);
    return Refresh();
  }
  if (kind_ == QryKind::Devices) return Refresh();
  if (yearFrom) {
    // The tool bar's "本期查询" is hidden here: the dates as the base sets them, then the query.
    dtStart->setDate(today);
    dtEnd->setDate(today);
    return Refresh();
  }
  TfrmBase_Qry::FormShow();
}

// Builds the SQL for the kind from the filter boxes and reopens the list. The builders for bills,
// readings and check-ins also take message, through which they can explain why they returned no
// SQL.
void TfrmQry_list::Refresh() {
  QString sql, message;
  switch (kind_) {
    case QryKind::MeterReadings:
    case QryKind::Bills:
      // Readings and bills share one builder and differ in the flag. Both months are passed as six
      // digits, for example 202401 and 202403.
      sql = qry::BillListSql(yearMonth(yearFrom, monthFrom), yearMonth(yearTo, monthTo), Edit1->text(),
                             edtCheck->text(), kind_ == QryKind::Bills, &message);
      break;
    case QryKind::Checkouts: sql = qry::CheckoutListSql(dtStart->date(), dtEnd->date()); break;
    case QryKind::Checkins:
      sql = qry::CheckinListSql(dtStart->date(), dtEnd->date(), Edit1->text(), edtCheck->text(), &message);
      break;
    case QryKind::Devices: sql = qry::DeviceListSql(); break;
    case QryKind::OperationLog: sql = qry::LogListSql(dtStart->date(), dtEnd->date(), edtCheck->text(), Edit2->text()); break;
  }
  // Empty SQL means the input was not accepted: the message is shown and the list on screen stays
  // as it was.
  if (sql.isEmpty()) return ui::info(message);
  cxGrid->setFocus();
  try {
    cdsBill.open(sql);
    if (kind_ == QryKind::MeterReadings) {
      // The names are reloaded with the readings, so a renamed client shows correctly after a
      // refresh. The delegate reads this map while painting, which is why it is complete before
      // dsBill.refresh().
      clientNames_.clear();
      db::Query clients(dm.connection());
      clients.open(s("select id,name from baseinfo where flag=2"));
      for (clients.first(); !clients.eof(); clients.next())
        clientNames_.insert(clients.asInt(s("id")), clients.asString(s("name")));
    }
  } catch (const db::Error& e) {
    return ui::info(e.message());
  }
  dsBill.refresh();
}

// Prints the bill of the current row again; which is the index of the button. The row comes from
// the grid, or from the query's own position if no cell is current.
void TfrmQry_list::Reprint(int which) {
  const int row = cxGrid->currentIndex().isValid() ? cxGrid->currentIndex().row() : cdsBill.recNo();
  // The order of the tests matters: the field is read only after the query is known to be open and
  // to have rows. A row without a house id counts as nothing to print.
  if (!cdsBill.isOpen() || cdsBill.isEmpty() || cdsBill.valueAt(row, cdsBill.fieldIndex(s("fw_id"))).isNull())
    return ui::info(s("没有数据打印"));
  // The lines below read fields of the current record, so the query must first stand on the row
  // chosen in the grid.
  cdsBill.moveTo(row);
  if (dm.appState().Product == ProductKind::Home) return reprintHome(which);
  const QString sql = qry::ReprintSql(dm, cdsBill.asInt(s("id")));
  db::Query print(dm.connection());
  if (!sql.isEmpty()) print.open(sql);
  // Without SQL the print query was not opened, so the SQL is tested before the query is asked
  // whether it is empty.
  if (sql.isEmpty() || print.isEmpty()) return ui::info(s("没有数据打印"));
  const Settings& st = dm.appSettings();
  const bool special = st.SpecialPrint1 == QLatin1String("1");
  report::PrintJob job;
  job.templateName = which == 0 ? s("bill2.frf") : which == 1 ? s("bill3.frf") : s("bill_1.frf");
  // With the special print switched on, both receipts get a text from the bill in their own memo,
  // Memo_ts1 or Memo_ts2, and the caption memos are turned off. The notice, which = 0, is not
  // affected.
  if (which > 0 && special) {
    job.captionMemos = false;
    job.memos.insert(which == 1 ? s("Memo_ts1") : s("Memo_ts2"), qry::SpacedCapitals(cdsBill, st.SpecialPrint2));
  }
  report::printDocument(job, print);
}

// The lodgehome branch of Reprint(), which has already moved cdsBill to the chosen row. Its rows
// come from BuildSql and its templates carry the product's footer.
void TfrmQry_list::reprintHome(int which) {
  // The notice by the bill alone (kind 20), the receipt with the house's current tenancy (kind 24).
  QString sql;
  dm.BuildSql(which == 0 ? 20 : 24, cdsBill.asString(s("id")), QString(), true, sql);
  db::Query print(dm.connection());
  if (!sql.isEmpty()) print.open(sql);
  if (sql.isEmpty() || print.isEmpty()) return ui::info(s("没有数据打印"));
  report::PrintJob job;
  job.templateName = which == 0 ? s("bill.frf") : s("bill3.frf");
  job.captionMemos = false;
  bill::AddProductFooter(job, ProductKind::Home);
  // The rows are passed through BillPrintRows first, and the object it returns lives until
  // printDocument has returned, as a temporary lasts to the end of the full expression.
  report::printDocument(job, *bill::BillPrintRows(print, ProductKind::Home));
}

// One dialog for two uses: tasks true lets staff report on a task, false lets a superior decide on
// submitted work. The flag changes captions, buttons and records, while the fields behind the
// boxes are the same in both.
TfrmTscl::TfrmTscl(DataModule& dm, bool tasks, QWidget* parent)
    : QDialog(parent), dm_(dm), tasks_(tasks), cds_(dm.connection()) {
  setObjectName(tasks ? QStringLiteral("frmTscl2") : QStringLiteral("frmTscl1"));
  setWindowTitle(tasks ? s("员工查看任务") : s("工作审批"));
  auto* root = new QHBoxLayout(this);
  model_ = new db::TableModel(&cds_,
                              tasks ? cols({{"code", "任务标题"}, {"name", "领导"}, {"expand9", "登记日期"}, {"expand2", "任务执行人"}})
                                    : cols({{"code", "工作标题"}, {"name", "起草人"}, {"expand9", "登记日期"}, {"expand2", "请示领导"}}),
                              this);
  std::vector<Col> c = tasks ? cols({{"code", "任务标题"}, {"name", "领导"}, {"expand9", "登记日期"}, {"expand2", "任务执行人"}})
                             : cols({{"code", "工作标题"}, {"name", "起草人"}, {"expand9", "登记日期"}, {"expand2", "请示领导"}});
  // The flag column is added separately because cols() makes plain columns. Its field expand11 is
  // captioned 已执行 for tasks and 已审批 for approvals.
  c.push_back({s("expand11"), tasks ? s("已执行") : s("已审批"), true});
  model_->setColumns(c);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("cxGrid"));
  grid_->setModel(model_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // A click has to move the query and not just the selection, because bind() and Run() work on the
  // query's current record.
  connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& i) {
    cds_.moveTo(i.row());
    bind();
  });
  root->addWidget(grid_, 3);

  auto* side = new QVBoxLayout;
  auto* info = new QGroupBox(tasks ? s("员工任务信息框") : s("工作情况信息框"), this);
  auto* f = new QFormLayout(info);
  auto line = [&](QFormLayout* form, const char* name, const char* label, bool enabled) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setEnabled(enabled);
    form->addRow(s(label), e);
    return e;
  };
  title_ = line(f, "edtTitle", tasks ? "任务标题" : "工作标题", false);
  person_ = line(f, "edtPerson", tasks ? "领导" : "起草人", false);
  date_ = line(f, "edtDate", "登记日期", false);
  text_ = new QPlainTextEdit(info);
  text_->setReadOnly(true);
  f->addRow(tasks ? s("任务内容") : s("工作内容"), text_);
  side->addWidget(info);
  auto* act = new QGroupBox(tasks ? s("任务执行情况录入") : s("工作情况审批处理"), this);
  auto* f2 = new QFormLayout(act);
  result_ = new QPlainTextEdit(act);
  result_->setObjectName(QStringLiteral("memo2"));
  f2->addRow(tasks ? s("执行结果") : s("审批结果"), result_);
  // The name can be typed for tasks only. For approvals the box is disabled, and Run() accordingly
  // leaves expand1 alone.
  executor_ = line(f2, "expand1", tasks ? "执行人" : "审批人", tasks);
  actionDate_ = line(f2, "expand10", tasks ? "执行日期" : "审批日期", true);
  actionDate_->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
  side->addWidget(act);
  auto* buttons = new QHBoxLayout;
  // The buttons line up in the order of the calls, so the export button added after the branch
  // stands last in both uses.
  auto button = [&](const char* name, const char* caption, std::function<void()> slot) {
    auto* b = new QPushButton(s(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, std::move(slot));
    buttons->addWidget(b);
  };
  if (tasks) {
    button("BitBtn1", "确定", [this] { Run(qry::WorkAction::Done); });
    button("BitBtn2", "取消执行", [this] { Run(qry::WorkAction::Undo); });
  } else {
    button("BitBtn1", "审批", [this] { Run(qry::WorkAction::Approve); });
    button("BitBtn2", "取消审批", [this] { Run(qry::WorkAction::CancelApproval); });
  }
  button("BitBtn3", "导出", [this] { GetAllClass().Form.GridToExcel(grid_, dm_.appState().RightExport); });
  side->addLayout(buttons);
  root->addLayout(side, 2);
  resize(900, 480);
}

// There is no guard for the first show, so the list is read again whenever the dialog is shown.
// Flag 87 selects the tasks and 85 the work to be approved.
void TfrmTscl::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  cds_.open(tasks_ ? s("select * from baseinfo1 where flag=87") : s("select * from baseinfo1 where flag=85"));
  model_->refresh();
  bind();
}

// Copies the current record into the boxes; with no open list or no rows it empties them, so
// nothing of an earlier record is left standing. Text typed but not yet saved is overwritten.
void TfrmTscl::bind() {
  const bool any = cds_.isOpen() && !cds_.isEmpty();
  title_->setText(any ? cds_.asString(s("code")) : QString());
  person_->setText(any ? cds_.asString(s("name")) : QString());
  date_->setText(any ? cds_.asString(s("expand9")) : QString());
  text_->setPlainText(any ? cds_.asString(s("memo1")) : QString());
  result_->setPlainText(any ? cds_.asString(s("memo2")) : QString());
  executor_->setText(any ? cds_.asString(s("expand1")) : QString());
  actionDate_->setText(any ? cds_.asString(s("expand10")) : QString());
}

// Carries out a button's action on the current record. The typed values are placed in the record
// first, then RunWorkAction gets the record still in its edit state, and finally the list and
// boxes are shown anew.
void TfrmTscl::Run(qry::WorkAction action) {
  QString message;
  if (cds_.isOpen() && !cds_.isEmpty()) {
    // A mistyped date is refused rather than stored as none.
    const QString dateText = actionDate_->text().trimmed();
    const QDate typed = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    // An empty date is allowed and is stored as null; something like 2024-02-30 is refused before
    // the record is put into edit, so leaving here changes nothing.
    if (!dateText.isEmpty() && !typed.isValid()) {
      ui::info(s("日期输入不正确，请按 yyyy-mm-dd 输入！"));
      actionDate_->setFocus();
      return;
    }
    // What the operator typed into the bound boxes goes with the action.
    cds_.edit();
    cds_.setValue(s("memo2"), result_->toPlainText());
    if (tasks_) cds_.setValue(s("expand1"), executor_->text());
    // The date goes in as a QDate, not as the typed text, and an empty box clears a date stored
    // before.
    cds_.setValue(s("expand10"), typed.isValid() ? QVariant(typed) : QVariant());
  }
  try {
    // Called even when the list is empty, in which case no values were set above; what the user is
    // told is then whatever the action puts in message.
    qry::RunWorkAction(dm_, cds_, action, &message);
  } catch (const db::Error& e) {
    message = e.message();
  }
  // Done after success and failure alike, so the grid and boxes show the state of the query and
  // not what was typed.
  model_->refresh();
  bind();
  ui::info(message);
}

// Ties form numbers to factories that create a new dialog whenever they are called. The factories
// hold dm and dispatcher by reference, so both must live as long as the registrations. A number
// has to match the one the dispatcher is asked for.
void RegisterReportForms(Tclass_ctr_form& dispatcher, DataModule& dm) {
  dispatcher.RegisterForm(119, [&dm, &dispatcher] { return new TfrmStat_mx1(dm, dispatcher); });
  dispatcher.RegisterForm(115, [&dm, &dispatcher] { return new TfrmStat_mx2(dm, dispatcher); });
  // The menu gets the dispatcher alone, since it opens its lists by action name and reads no data
  // itself.
  dispatcher.RegisterForm(110, [&dispatcher] { return new TfrmQry1(dispatcher); });
  dispatcher.RegisterForm(52, [&dm] { return new TfrmQry_cb(dm); });
  dispatcher.RegisterForm(53, [&dm] { return new TfrmQry_money(dm); });
  dispatcher.RegisterForm(90, [&dm] { return new TfrmQry_tf(dm); });
  dispatcher.RegisterForm(113, [&dm] { return new TfrmQry_rz(dm); });
  dispatcher.RegisterForm(201, [&dm] { return new TfrmQry_fwsb(dm); });
  dispatcher.RegisterForm(177, [&dm] { return new TfrmTscl1(dm); });
  dispatcher.RegisterForm(197, [&dm] { return new TfrmTscl2(dm); });
  // The operation log has no form number here; it is opened through TfrmKzt, modally and on the
  // stack, so it is destroyed as soon as it is closed.
  TfrmKzt::SetOpener(TfrmKzt::Opener::OperationLog, [&dm] {
    TfrmQry_czrz log(dm);
    log.setWindowTitle(s("查看操作日志"));
    ui::showModal(&log);
  });
}
