/*
 * Lists the charges of a period in a grid and opens, reviews, uploads or exports them from there.
 * query gathers the filter boxes, has ledger::FillLedger prepare the lines and opens them in
 * cdsBill, from which the grid, the row colours and the footer read. Upload and review take the
 * selected line, hand it to the upload or ledger functions and then query again to show the
 * result. The product and the interface mode, read in the constructor, decide the columns and the
 * visible buttons. The function code in AppState is shared with the other forms and is reset when
 * the dialog ends.
 */
#include "common/reports/ustat_mx_ui.h"
#include "common/engine/records.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "common/engine/dm_api.h"
#include "common/engine/form_codes.h"
#include "common/engine/listutil.h"
#include "common/engine/upload.h"
#include "common/billing/bills/bill_fields_ui.h"
#include "common/houses/ufields_ui.h"
#include "common/reports/grid_paint_ui.h"
#include "common/shell/ctr_form.h"
#include "common/shell/grid_columns.h"
#include "common/shell/uhelp.h"
#include "platform/remote/connection.h"
#include "platform/core/clock.h"
#include "platform/db/table_model.h"
#include "platform/ui/dialogs.h"

namespace {

const QColor kMarkColumn(0xC0, 0xDC, 0xC0);  // reviewed and uploaded documents

// Positions matter: the constructor widens column 6, memo1, by its index. Captions come from the
// settings, and an empty setting falls back to the default.
std::vector<db::TableModel::Column> ledgerColumns(const Settings& s) {
  auto name = [](const QString& configured, const char* fallback) {
    return configured.isEmpty() ? QString::fromUtf8(fallback) : configured;
  };
  std::vector<db::TableModel::Column> cols = {
      {"thismonth", "收费日期"}, {"glc", "楼栋号"},     {"fw_code", "房号"},     {"khname", "客户"},
      {"czy", "费用项目"},       {"dh", "单号"},         {"memo1", "详细说明"},   {"wsfy", "上次结余"},
      {"ysje", "应收金额"},      {"ssje", "财务实收金额"}, {"gz", "本次结余"},   {"srxm", "收入项目"},
      {"zcxm", "支出项目"},      {"zjyxq", "租金有效期"}, {"enddate", "合同结束日期"}, {"jzlx", "收费类型"},
      {"zj", "租金"}};
  // An unnamed deposit also gets its number, to keep the defaults apart: with the second name
  // empty, yj2 is headed 押金2, while a configured name is used as it stands.
  for (int i = 0; i < 4; ++i)
    cols.push_back({QStringLiteral("yj%1").arg(i + 1), name(s.DepositNames[i], "押金") +
                                                           (s.DepositNames[i].isEmpty() ? QString::number(i + 1) : QString())});
  cols.push_back({"dj", "定金"});
  cols.push_back({"wyj", "违约金"});
  const char* meters[] = {"rsf", "lsf", "df", "mqf"};
  const char* meterDefaults[] = {"热水", "冷水", "电", "煤气"};
  for (int i = 0; i < 4; ++i)
    cols.push_back({meters[i], name(s.MeterNames[i], meterDefaults[i]) + QStringLiteral("费用")});
  cols.push_back({"dsf", name(s.FeeNameTv, "电视费")});
  cols.push_back({"qtf", name(s.FeeNameOther, "其他费")});
  for (int i = 0; i < 6; ++i) cols.push_back({QStringLiteral("field%1").arg(i + 1), name(s.CustomFeeNames[i], "自定义费")});
  for (const auto& [f, c] : {std::pair{"znj", "滞纳金"}, {"pcf", "其他收入"}, {"wh", "其他支出"}, {"sfr", "收费人"},
                             {"js_man", "审核人"}, {"js_date", "审核时间"}, {"dj_dir", "单据图片路径"}})
    cols.push_back({QString::fromUtf8(f), QString::fromUtf8(c)});
  return cols;
}

// lodgehome's ledger: its own order, the hidden 合计金额, the charge type by name, and the house's
// type and the current contract's start looked up by house code.
std::vector<db::TableModel::Column> homeLedgerColumns(const Settings& s) {
  // The order is tied to indexes in the constructor: hj1 at 6 is hidden, memo1 at 7 widened, and
  // 6, 8, 9 and 10 are coloured. An inserted column shifts them. Unlike in ledgerColumns, an empty
  // setting gets no default caption.
  std::vector<db::TableModel::Column> cols = {
      {"thismonth", "收费日期"}, {"glc", "管理处"},         {"dh", "单号"},          {"fw_code", "房号"},
      {"khname", "客户名称"},    {"czy", "费用项目"},       {"hj1", "合计金额"},     {"memo1", "详细说明"},
      {"wsfy", "上次结余"},      {"ssje", "财务实收金额"},  {"gz", "本次结余"},      {"sffs", "收费方式"},
      {"zjyxq", "租金有效期"},   {"enddate", "合同结束日期"}, {"jzlx", "收费类型"}, {"fwzj_new", "每月租金"},
      {"fwlx", "房型"},          {"startdate", "合同开始日期"}, {"zj", "租金"},     {"cqgf", "押金"},
      {"dj", "定金"},            {"wyj", "违约金"}};
  const char* meters[] = {"rsf", "lsf", "df", "mqf"};
  for (int i = 0; i < 4; ++i) cols.push_back({meters[i], s.MeterNames[i] + QStringLiteral("费用")});
  cols.push_back({"dsf", s.FeeNameTv});
  cols.push_back({"qtf", s.FeeNameOther});
  for (int i = 0; i < 6; ++i) cols.push_back({QStringLiteral("field%1").arg(i + 1), s.CustomFeeNames[i]});
  for (const auto& [f, c] : {std::pair{"znj", "滞纳金"}, {"pcf", "其他收入"}, {"wh", "其他支出"}, {"js_man", "审核人"},
                             {"js_date", "审核时间"}})
    cols.push_back({QString::fromUtf8(f), QString::fromUtf8(c)});
  return cols;
}

// The money columns summed under lodgehome's ledger.
bool homeSummed(const QString& field) {
  static const QStringList money = {"hj1", "wsfy", "ssje", "gz", "fwzj_new", "zj", "cqgf", "dj", "wyj", "rsf",
                                    "lsf", "df", "mqf", "dsf", "qtf", "field1", "field2", "field3", "field4",
                                    "field5", "field6", "znj", "pcf", "wh"};
  // hj1 is in the list although its column is hidden, so its total still reaches the footer.
  return money.contains(field);
}

// addWidget returns the action that stands for the button. It is stored in a property as a QObject
// pointer, which the constructor's show lambda casts back; a button without the property would
// give show a null pointer.
QToolButton* toolButton(QToolBar* bar, const char* name, const char* caption, std::function<void()> slot) {
  auto* b = new QToolButton(bar);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QString::fromUtf8(caption));
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QObject::connect(b, &QToolButton::clicked, bar, std::move(slot));
  // The toolbar shows and hides the button through its action.
  b->setProperty("toolbarAction", QVariant::fromValue(static_cast<QObject*>(bar->addWidget(b))));
  return b;
}

}  // namespace

TfrmStat_mx::TfrmStat_mx(DataModule& dm, const Settings& settings, Tclass_ctr_form& dispatcher, QWidget* parent)
    : QDialog(parent), dm_(dm), settings_(settings), dispatcher_(dispatcher), cdsBill(dm.connection()) {
  setObjectName(QStringLiteral("frmStat_mx"));
  setWindowTitle(QStringLiteral("对帐审核"));
  resize(1100, 640);
  auto* root = new QVBoxLayout(this);

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  QToolButton* help = toolButton(bar, "ToolButton1", "帮  助", [] { ShowHelp(11); });
  QToolButton* upload = toolButton(bar, "ToolButton11", "上传总公司", [this] { ToolButton11Click(); });
  toolButton(bar, "ToolButton2", "导出数据", [this] { ExportClick(); });
  QToolButton* batch = toolButton(bar, "ToolButton3", "批量数据审核", [this] { ToolButton3Click(); });
  toolButton(bar, "ToolButton5", "查看单据详细", [this] { ToolButton5Click(); });
  QToolButton* review = toolButton(bar, "ToolButton7", "单个数据审核", [this] { ToolButton7Click(); });
  QToolButton* cancel = toolButton(bar, "ToolButton8", "单个取消审核", [this] { ToolButton8Click(); });
  QToolButton* picture = toolButton(bar, "ToolButton10", "查看单据图片", [this] { ToolButton10Click(); });
  // The business interface uploads documents; the finance interface reviews them.
  const bool business = dm.appState().InterfaceMode == QLatin1String("2");
  auto show = [](QToolButton* b, bool visible) {
    qobject_cast<QAction*>(b->property("toolbarAction").value<QObject*>())->setVisible(visible);
  };
  show(upload, business);
  // Upload and the review buttons exclude each other by interface mode. The lodgehome block must
  // come after this loop, because it overrides the result and shows the batch review in either
  // mode.
  for (QToolButton* b : {batch, review, cancel, picture}) show(b, !business);
  // lodgehome's ledger has no help, upload, single review nor picture; its batch review stays.
  home_ = dm.appState().Product == ProductKind::Home;
  if (home_) {
    for (QToolButton* b : {help, upload, review, cancel, picture}) show(b, false);
    show(batch, true);
  }
  root->addWidget(bar);

  auto* box = new QGroupBox(QStringLiteral("查询条件"), this);
  auto* g = new QGridLayout(box);
  dtStart = new QDateEdit(Clock::today(), box);
  dtEnd = new QDateEdit(Clock::today(), box);
  dtStart->setObjectName(QStringLiteral("dtStart"));
  dtEnd->setObjectName(QStringLiteral("dtEnd"));
  for (QDateEdit* date : {dtStart, dtEnd}) {
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  auto edit = [box](const char* name) {
    auto* e = new QLineEdit(box);
    e->setObjectName(QString::fromLatin1(name));
    return e;
  };
  edtCheck = edit("edtCheck");
  Edit1 = edit("Edit1");
  Edit2_ = edit("Edit2");
  Edit3_ = edit("Edit3");
  Edit4_ = edit("Edit4");
  const std::pair<const char*, QWidget*> fields[] = {{"开始日期：", dtStart}, {"结束日期：", dtEnd}, {"单号：", Edit4_},
                                                     {"房号：", edtCheck},    {"客户名称：", Edit1}, {"费用项目：", Edit2_},
                                                     {"备注：", Edit3_}};
  // A row holds four caption and box pairs in eight grid columns. Seven fields fill row 0 and
  // columns 0 to 5 of row 1, which leaves columns 6 and 7 there for the two query buttons; an
  // eighth field would collide with them.
  int col = 0, row = 0;
  for (const auto& [caption, w] : fields) {
    g->addWidget(new QLabel(QString::fromUtf8(caption), box), row, col);
    g->addWidget(w, row, col + 1);
    col += 2;
    if (col == 8) col = 0, ++row;
  }
  auto* byPayment = new QPushButton(QStringLiteral("财务收费日期查询"), box);
  byPayment->setObjectName(QStringLiteral("BitBtn22"));
  auto* byDue = new QPushButton(QStringLiteral("应收日期查询"), box);
  byDue->setObjectName(QStringLiteral("BitBtn2"));
  g->addWidget(byPayment, 1, 6);
  g->addWidget(byDue, 1, 7);
  connect(byPayment, &QPushButton::clicked, this, [this] { BitBtn22Click(); });
  connect(byDue, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  root->addWidget(box);

  // Search lists under the house and client boxes: they fill the boxes, the query runs on a button.
  ResultList_fh_ = new QListWidget(this);
  ResultList_fh_->setObjectName(QStringLiteral("ResultList_fh"));
  ResultList_ = new QListWidget(this);
  ResultList_->setObjectName(QStringLiteral("ResultList"));
  // As tooltip windows the lists float over the dialog without a frame and are placed in screen
  // coordinates, hence mapToGlobal in showList.
  for (QListWidget* l : {ResultList_fh_, ResultList_}) {
    l->setWindowFlags(Qt::ToolTip);
    l->hide();
  }
  // lodgehome's boxes are plain filters: with no source lists nothing pops up under them.
  if (db::Connection* c = dm.connection(); c && !home_) {
    // The sources are read once, so a house or client added while the dialog is open is not
    // suggested.
    SourceList_fh_ = listutil::HouseCodeList(*c);
    SourceList_ = listutil::ActiveClientNames(*c);
  }
  // The matches arrive separated by carriage returns. Splitting an empty string would give one
  // empty entry, so that case is skipped and the list stays hidden.
  auto showList = [this](QListWidget* list, QLineEdit* under, const QString& lines) {
    list->clear();
    if (!lines.isEmpty()) list->addItems(lines.split(QLatin1Char('\r')));
    list->move(under->mapToGlobal(QPoint(0, under->height())));
    list->resize(under->width(), 160);
    list->setVisible(list->count() > 0);
  };
  // textEdited fires for typing but not for setText, so taking a suggestion, or another window
  // presetting the box, does not open the list again.
  connect(edtCheck, &QLineEdit::textEdited, this, [this, showList](const QString& t) {
    QString lines;
    showList(ResultList_fh_, edtCheck, listutil::FilterListByText(SourceList_fh_, t, lines));
  });
  connect(Edit1, &QLineEdit::textEdited, this, [this, showList](const QString& t) {
    QString lines;
    showList(ResultList_, Edit1, listutil::PinyinInitials(SourceList_, t, lines));
  });
  connect(ResultList_fh_, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) {
    edtCheck->setText(i->text());
    ResultList_fh_->hide();
  });
  connect(ResultList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* i) {
    Edit1->setText(i->text());
    ResultList_->hide();
  });

  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("cxGrid"));
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->horizontalHeader()->setObjectName(QStringLiteral("Grid1"));
  model_ = new db::TableModel(&cdsBill, home_ ? homeLedgerColumns(settings) : ledgerColumns(settings), this);
  ShowChargeLedgerTexts(model_);
  if (home_) model_->setMoney(QStringLiteral("hj1"), true);
  grid_->setModel(model_);
  // 详细说明 holds a rent period and a note: room for them.
  grid_->setColumnWidth(home_ ? 7 : 6, 260);
  if (home_) grid_->setColumnHidden(6, true);  // 合计金额
  // For lodgehome the colour depends on the column alone. Otherwise each cell of a line tests
  // js_man, so the whole row turns green once that field is filled. The row test guards against
  // painting a row the query no longer has.
  painter_ = new CellColourDelegate(
      [this](const QModelIndex& index) {
        if (home_) {
          // Due and received light yellow, the balances before and after light green.
          switch (index.column()) {
            case 6: case 9: return QColor(255, 255, 128);
            case 8: case 10: return kMarkColumn;
            default: return QColor();
          }
        }
        const int lock = cdsBill.fieldIndex(QStringLiteral("js_man"));
        if (lock < 0 || index.row() >= cdsBill.recordCount()) return QColor();
        return db::displayText(cdsBill.valueAt(index.row(), lock)).isEmpty() ? QColor() : kMarkColumn;
      },
      grid_);
  grid_->setItemDelegate(painter_);
  connect(grid_, &QTableView::doubleClicked, this, [this] { ToolButton5Click(); });
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("查看单据详细"), this, [this] { ToolButton5Click(); });
    menu.addAction(QStringLiteral("自定义显示字段"), this, [this] { N2Click(); });
    menu.exec(grid_->viewport()->mapToGlobal(p));
  });
  root->addWidget(grid_, 1);
  footer_ = new QLabel(this);
  footer_->setObjectName(QStringLiteral("Footer"));
  // The sums of every money column run longer than a screen is wide: they wrap.
  bill::SetWrappedFooter(footer_, QString());
  root->addWidget(footer_);
}

TfrmStat_mx::~TfrmStat_mx() = default;

// The loading is tied to the first show, so a later show event does not replace the user's list.
// Running the query here and not in the constructor lets a caller fill the boxes first. The
// lookups come before the query so that the first lines already show names.
void TfrmStat_mx::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (shown_) return;
  shown_ = true;
  ResultList_->hide();
  ResultList_fh_->hide();
  if (home_) loadHomeLookups();
  query(false);
  if (db::Connection* c = dm_.connection())
    gridcolumns::HideBandedGridColumns(objectName(), grid_->horizontalHeader(), *c, dm_.appState().OperatorName);
}

// Fills the maps behind three columns, once per window. QHash::insert replaces an existing key, so
// for a house with several rows in client_into marked istrue the one read last gives the start
// date.
void TfrmStat_mx::loadHomeLookups() {
  db::Connection* c = dm_.connection();
  if (!c) return;
  QHash<QString, QString> ways, types, starts;
  db::Query q(c);
  q.open(QString::fromLatin1(records::kPaymentWaysSql));
  for (q.first(); !q.eof(); q.next()) ways.insert(q.asString(QStringLiteral("id")), q.asString(QStringLiteral("code")));
  q.open(QStringLiteral("select id,code,fwlx,zjyxq from baseinfo where flag=4"));
  for (q.first(); !q.eof(); q.next()) types.insert(q.asString(QStringLiteral("code")), q.asString(QStringLiteral("fwlx")));
  q.open(QStringLiteral("select fw_id,fw_code,startdate,enddate,jzlx from client_into where istrue=true"));
  for (q.first(); !q.eof(); q.next())
    starts.insert(q.asString(QStringLiteral("fw_code")), db::displayText(q.value(QStringLiteral("startdate"))));
  model_->setLookup(QStringLiteral("sffs"), QStringLiteral("fw_id"), std::move(ways));
  model_->setLookup(QStringLiteral("fwlx"), QStringLiteral("fw_code"), std::move(types));
  model_->setLookup(QStringLiteral("startdate"), QStringLiteral("fw_code"), std::move(starts));
}

// accept and reject both end here, so the function code is put back whichever way the dialog is
// left.
void TfrmStat_mx::done(int r) {
  AppState& s = dm_.appState();
  s.CurrentFunctionCode = s.PreviousFunctionCode;
  QDialog::done(r);
}

// The two failures differ. When FillLedger refuses, its message is shown and the method returns
// before cdsBill is touched. When the database throws, the query is closed and the refresh then
// empties the grid, so no partial list is left. The result tells whether a list is open.
bool TfrmStat_mx::query(bool byDueDate) {
  // The date column says which date it lists: the day paid or the day due.
  model_->setCaption(QStringLiteral("thismonth"), byDueDate ? QStringLiteral("应收日期") : QStringLiteral("收费日期"));
  // The filter is filled by position, and not in the order of the boxes on screen: Edit4, the
  // document number, goes before Edit3, the note. Swapping the two would compile and search the
  // wrong fields.
  ledger::LedgerFilter f{dtStart->date(), dtEnd->date(), edtCheck->text(), Edit1->text(),
                         Edit2_->text(),  Edit4_->text(), Edit3_->text()};
  QString message;
  try {
    if (!ledger::FillLedger(dm_, f, byDueDate, &message)) {
      ui::info(message);
      return false;
    }
    ledger::OpenLedgerList(cdsBill, f, home_ ? ProductKind::Home : ProductKind::Desk);
  } catch (const db::Error& e) {
    cdsBill.close();
    ui::info(e.message());
  }
  model_->refresh();
  updateFooter();
  grid_->setFocus();
  return cdsBill.isOpen();
}

// The suggestion lists are windows of their own and would stay on top of the result, so they are
// hidden first.
void TfrmStat_mx::BitBtn22Click() {
  ResultList_->hide();
  ResultList_fh_->hide();
  query(false);
}

void TfrmStat_mx::BitBtn2Click() { query(true); }

// The sums are collected in column order, with the grid's captions. The balances wsfy and gz are
// not summed in the general ledger, whereas homeSummed includes them.
void TfrmStat_mx::updateFooter() {
  // The count, then the sums of the money columns ("0.00"), the penalty's sum as it comes.
  static const QStringList summed = {"zj",     "yj1",    "yj2",    "yj3",    "yj4",    "dj",  "rsf",
                                     "lsf",    "df",     "mqf",    "dsf",    "qtf",    "field1", "field2",
                                     "field3", "field4", "field5", "field6", "znj",    "pcf", "wh",
                                     "ysje",   "ssje",   "srxm",   "zcxm"};
  std::vector<db::TableModel::Column> sums;
  if (home_) {
    for (const db::TableModel::Column& c : homeLedgerColumns(dm_.appSettings()))
      if (homeSummed(c.field)) sums.push_back(c);
    bill::SetWrappedFooter(footer_, bill::FooterLine(cdsBill, sums));
    return;
  }
  QString penalty;
  for (const db::TableModel::Column& c : ledgerColumns(dm_.appSettings())) {
    if (summed.contains(c.field)) sums.push_back(c);
    if (c.field == QLatin1String("wyj")) penalty = c.caption;
  }
  // One index goes in, so front takes the one sum that comes back. A closed query gives a default
  // Money without looking up the field.
  const Money penalties =
      cdsBill.isOpen() ? cdsBill.moneySums({cdsBill.fieldIndex(QStringLiteral("wyj"))}).front() : Money();
  bill::SetWrappedFooter(footer_, bill::FooterLine(cdsBill, sums) + QStringLiteral("    ") + penalty +
                                      QStringLiteral("：") + penalties.toPlainText());
}

// The chooser gets the dialog's object name, the same key that showEvent passes when it hides
// columns. Hiding runs again however the chooser was closed.
void TfrmStat_mx::N2Click() {
  TfrmFields_1 chooser(dm_, this);
  chooser.FormName = objectName();
  chooser.TargetView = grid_->horizontalHeader();
  ui::showModal(&chooser);
  if (db::Connection* c = dm_.connection())
    gridcolumns::HideBandedGridColumns(objectName(), grid_->horizontalHeader(), *c, dm_.appState().OperatorName);
}

// Returns a copy of the texts, which stays valid after a new query has replaced the rows. Without
// a selection the first line stands in; a closed or empty list gives null, which callers have to
// allow for. The texts are filled by position as kind, docNo and lock.
std::unique_ptr<ledger::LedgerLine> TfrmStat_mx::currentLine() const {
  const QModelIndex i = grid_->currentIndex();
  if (!cdsBill.isOpen() || cdsBill.isEmpty()) return nullptr;
  const int row = i.isValid() ? i.row() : 0;
  auto text = [&](const char* f) {
    return db::displayText(cdsBill.valueAt(row, cdsBill.fieldIndex(QString::fromLatin1(f))));
  };
  return std::make_unique<ledger::LedgerLine>(ledger::LedgerLine{text("czy"), text("dh"), text("js_man")});
}

// Lists by payment date, even if the list on screen was by due date, and selects the first line
// with the number. If the current filters leave that document out, no line is selected here.
void TfrmStat_mx::requeryOn(const QString& docNo) {
  query(false);
  for (int r = 0; r < cdsBill.recordCount(); ++r)
    if (db::displayText(cdsBill.valueAt(r, cdsBill.fieldIndex(QStringLiteral("dh")))) == docNo) {
      grid_->selectRow(r);
      break;
    }
}

// Reads the row itself because it needs glc, which currentLine does not carry. An empty list
// leaves the line blank and still goes to UploadDocument.
void TfrmStat_mx::ToolButton11Click() {
  const QModelIndex i = grid_->currentIndex();
  UploadLine line;
  if (cdsBill.isOpen() && !cdsBill.isEmpty()) {
    const int row = i.isValid() ? i.row() : 0;
    auto text = [&](const char* f) { return db::displayText(cdsBill.valueAt(row, cdsBill.fieldIndex(QString::fromLatin1(f)))); };
    line = UploadLine{text("dh"), text("glc"), text("js_man")};
  }
  // The connection is created at the first upload and reused for later ones from this window.
  if (!Socket_down) Socket_down = std::make_unique<remote::Connection>();
  UploadContext c{*Socket_down, *dm_.connection(), settings_.BranchName, settings_.HeadOfficeAddress, settings_.ServicePort};
  QString message;
  try {
    // Override cursors stack up, so the one set here has to be taken off once on each way out, and
    // before a message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    message = UploadDocument(c, line);
    QApplication::restoreOverrideCursor();
  } catch (const UploadError& e) {
    QApplication::restoreOverrideCursor();
    ui::info(e.message);
    return;
  }
  requeryOn(line.docNo);
  ui::info(message);
}

// Serves the button, the menu and the double click. An empty list, or a kind for which
// DrillDownTarget finds no form, ends the call without a message.
void TfrmStat_mx::ToolButton5Click() {
  const auto line = currentLine();
  if (!line) return;
  ledger::DrillTarget target;
  AppState& s = dm_.appState();
  if (!ledger::DrillDownTarget(line->kind, &target, s.Product)) return;
  // A target with its own caption is opened with an empty title, and is checked for a registered
  // handler first so that the user gets a message if there is none.
  if (target.ownCaption && !dispatcher_.HasHandler(target.formCode)) return ShowNotAvailable(target.caption);
  // The flag and the code must be in place before OpenForm, since the opened form shares this
  // state. A target.code of zero leaves the function code unchanged.
  s.OpenByDocNo = target.byDocNo;
  if (target.code) s.CurrentFunctionCode = target.code;
  dispatcher_.OpenForm(target.formCode, target.ownCaption ? QString() : target.caption, [&](QDialog* form) {
    if (auto* number = form->findChild<QLineEdit*>(QStringLiteral("edt_dh"))) number->setText(line->docNo);
  });
  // Returns to the ledger's own state: 2 is the code under which RegisterStatMxForm registers this
  // dialog. OpenByDocNo is cleared so that it does not carry over to a form opened later without a
  // document number.
  s.CurrentFunctionCode = 2;
  s.OpenByDocNo = false;
}

// line may be null here and is passed on as such. The callback lets ReviewLine bring up the
// picture form without knowing the dispatcher; the document number reaches the form as a dynamic
// property.
void TfrmStat_mx::ToolButton7Click() {
  const auto line = currentLine();
  ledger::ReviewLine(dm_, line.get(), [this](const QString& docNo) {
    dispatcher_.OpenForm(formcode::kVoucherPicture, QStringLiteral("单据图片"), [&](QDialog* form) {
      form->setProperty("DocNo", docNo);
    });
  });
  // Once the line passed its own checks the list is read again, whatever the source row said.
  if (line && dm_.appState().RightReview && line->lock.trimmed().isEmpty()) requeryOn(line->docNo);
}

void TfrmStat_mx::ToolButton8Click() {
  const auto line = currentLine();
  // The requery dereferences line, so CancelReviewLine has to return false when it is handed null.
  if (ledger::CancelReviewLine(dm_, line.get())) requeryOn(line->docNo);
}

// The period of the two date boxes goes to the form as dynamic properties. The list is read again
// whatever was done there, because OpenForm's result is not looked at.
void TfrmStat_mx::ToolButton3Click() {
  if (!dm_.appState().RightReview) return ui::info(QStringLiteral("你没数据审核权力，不能审核或取消审核！"));
  dispatcher_.OpenForm(formcode::kBatchApproval, QStringLiteral("批量审核处理"), [this](QDialog* form) {
    form->setProperty("DateFrom", dtStart->date());
    form->setProperty("DateTo", dtEnd->date());
  });
  query(false);
}

// The path is read from the query directly, as currentLine does not carry it. A query without
// dj_dir, an empty list or a line without a path ends the call silently.
void TfrmStat_mx::ToolButton10Click() {
  const int column = cdsBill.fieldIndex(QStringLiteral("dj_dir"));
  const QModelIndex i = grid_->currentIndex();
  if (column < 0 || cdsBill.isEmpty()) return;
  const QString path = db::displayText(cdsBill.valueAt(i.isValid() ? i.row() : 0, column));
  if (path.isEmpty()) return;
  dispatcher_.OpenForm(formcode::kPictureViewer, QStringLiteral("单据图片"),
                       [&](QDialog* form) { form->setProperty("PicturePath", path); });
}

// The export right is not tested here but handed to GridToExcel.
void TfrmStat_mx::ExportClick() { GetAllClass().Form.GridToExcel(grid_, dm_.appState().RightExport); }

// The factory makes a new dialog without a parent at each call, so its deletion is up to whoever
// asked for it. The three references are captured, not copied, and must outlive the registration.
void RegisterStatMxForm(Tclass_ctr_form& dispatcher, DataModule& dm, const Settings& settings) {
  dispatcher.RegisterForm(2, [&dm, &settings, &dispatcher]() -> QDialog* {
    return new TfrmStat_mx(dm, settings, dispatcher);
  });
}
