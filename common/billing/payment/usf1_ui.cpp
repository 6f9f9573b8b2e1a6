/*
 * Lists paid bills and lets the operator correct, delete, reprint or approve the current one. The
 * edit boxes are not bound to the dataset: loadRow copies the row of cdsCb into them and storeRow
 * copies them back, so they show a changed row only after loadRow has run. An edit goes from
 * mayChange through cdsCb.edit and setEditing to storeRow, SavePaidBill and backToBrowse. The
 * product's rules, read once in the constructor, decide whether balances are recomputed, which
 * dialogs are offered and what the question before a deletion says.
 */
#include "common/billing/payment/usf1_ui.h"
#include "common/engine/records.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "common/billing/fees/batch_print.h"
#include "common/billing/payment/bill_list_ui.h"
#include "common/billing/bills/money_text.h"
#include "common/billing/payment/payment.h"
#include "common/billing/bills/uedit_sdkd_ui.h"
#include "common/billing/bills/uedit_zj_ui.h"
#include "common/billing/checkin/urz_ui.h"
#include "common/engine/dm_api.h"
#include "common/engine/lookup_checks.h"
#include "common/engine/widget_controls_ui.h"
#include "common/shell/ctr_form.h"
#include "platform/core/clock.h"
#include "platform/report/printing_ui.h"
#include "platform/ui/cell_colours.h"
#include "platform/ui/dialogs.h"

namespace {

QLineEdit* lineEdit(QWidget* parent, const QString& name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaximumWidth(110);
  return e;
}

// The same pattern writes the dates into the boxes and reads them back, so a date that loadRow put
// there passes the check in storeRow.
const QString kDate = QStringLiteral("yyyy-MM-dd");

}  // namespace

// Builds the controls for the product and ends with the first search. The two products differ in
// their grid columns, in the boxes of the edit area and in the buttons shown, while the members
// for the shared boxes are created in both, so that loadRow and storeRow need not ask which
// product runs.
TfrmSf1::TfrmSf1(DataModule& dm, db::Query& bills, QWidget* parent) : BillListWindow(dm, bills, parent) {
  setObjectName(QStringLiteral("frmSf1"));
  setWindowTitle(QStringLiteral("收费数据纠正"));
  resize(1100, 680);
  const Settings& settings = dm_.appSettings();

  auto* find = new QHBoxLayout;
  edtFh = lineEdit(this, QStringLiteral("edtFh"));
  edtBm = lineEdit(this, QStringLiteral("edtBm"));
  edt_dh = lineEdit(this, QStringLiteral("edt_dh"));
  edt_dh->setVisible(false);
  spYear = new QSpinBox(this);
  spYear->setObjectName(QStringLiteral("spYear"));
  // Years of four digits together with the padded month keep the month text of the search at six
  // characters.
  spYear->setRange(2000, 2100);
  spMonth = new QSpinBox(this);
  spMonth->setObjectName(QStringLiteral("spMonth"));
  spMonth->setRange(1, 12);
  BitBtn5 = bill::NamedButton(this, "BitBtn5", QStringLiteral("查询显示"));
  btnRefresh = bill::NamedButton(this, "btnRefresh", QStringLiteral("全部数据"));
  find->addWidget(new QLabel(QStringLiteral("房号："), this));
  find->addWidget(edtFh);
  find->addWidget(new QLabel(QStringLiteral("内部编码："), this));
  find->addWidget(edtBm);
  find->addWidget(new QLabel(QStringLiteral("抄表月份："), this));
  find->addWidget(spYear);
  find->addWidget(spMonth);
  find->addWidget(BitBtn5);
  find->addWidget(btnRefresh);
  find->addStretch();

  rules_ = bill::PaidBillRules::forProduct(dm_.appState().Product);
  const bool home = dm_.appState().Product == ProductKind::Home;
  std::vector<db::TableModel::Column> columns;
  if (home) {
    // Each pair is a field of the query and its caption. The colour and text rules below find
    // their columns by caption, so a caption changed here must be changed there too.
    columns = {{"thismonth", "抄表月份"}, {"fw_code", "房号"},        {"id", "单号"},           {"fwcode", "内部编码"},
               {"lxr", "联系人"},         {"yskye", "本次结余"},      {"sflx_type", "收费方式"}, {"zjyxq", "租金有效期"},
               {"upthismonth", "上次抄表月份"}, {"fwzj", "房租"},      {"jzlx", "收费类型"},     {"jfdate1", "结算时间"},
               {"lxdh", "联系电话"},      {"cldate", "财务收费日期"}, {"istrue", "有效记录"},   {"js_man", "审核人"},
               {"js_date", "审核时间"}};
  } else {
    columns = {{"thismonth", "抄表月份"}, {"fw_code", "房号"}, {"dj_h", "单号"}, {"fwcode", "编码"}, {"lxr", "联系人"},
               {"cb_update", "收租开始日期"}, {"zjyxq", "收租结束日期"}, {"sflx_type", "收费方式"}, {"fwzj", "房租"},
               {"ysje", "应收金额"},
               {"ssje", "财务实收金额"}, {"yskye", "本次结余"}, {"jzlx", "收费类型"}, {"jfdate1", "结算时间"},
               {"lxdh", "联系电话"}, {"cldate", "财务收费日期"}};
    // One row per meter: the field of the previous reading, of the present reading and of the
    // usage. The rows follow the order of MeterNames, as do the usage and cost fields further
    // down; a reordered list would put a meter's name on another meter's figures.
    const char* meters[4][3] = {{"uprs", "rs", "rsyl"}, {"upls", "ls", "lsyl"}, {"upydl", "df", "ydl"},
                                {"upmqyl", "mq", "mqyl"}};
    for (int m = 0; m < 4; ++m) {
      columns.push_back({meters[m][0], settings.MeterNames[m] + QStringLiteral("前刻度")});
      columns.push_back({meters[m][1], settings.MeterNames[m] + QStringLiteral("现刻度")});
      columns.push_back({meters[m][2], settings.MeterNames[m] + QStringLiteral("用量")});
    }
    // Added after the meters so that the lock and approval columns stand at the right end.
    for (const auto& c : std::vector<db::TableModel::Column>{
             {"istrue", "有效记录"}, {"cb_jsr", "加锁人"}, {"js_man", "审核人"}, {"js_date", "审核时间"}})
      columns.push_back(c);
  }
  model_.setColumns(columns);
  model_.setQuery(&cdsCb);
  // The rent period in the highlight colour, a row that no longer counts in the mark colour.
  ui::CellColourDelegate* cells = ui::ColourCells(grid, [this](const QModelIndex& index) {
    // The caption identifies the column because its position differs between the products.
    const QString caption = model_.headerData(index.column(), Qt::Horizontal).toString();
    // Tested before the validity of the row, so the two period cells keep their own colour in a
    // row that no longer counts.
    if (caption == QStringLiteral("收租开始日期") || caption == QStringLiteral("收租结束日期"))
      return QColor(0xFF, 0xFF, 0x80);
    // A query without the field istrue gives a negative index, and its rows are then left
    // uncoloured.
    const int valid = cdsCb.fieldIndex(QStringLiteral("istrue"));
    if (valid >= 0 && !cdsCb.valueAt(index.row(), valid).toBool()) return QColor(0xC0, 0xDC, 0xC0);
    return QColor();
  });
  // 收费方式 shows the way's name.
  db::Query ways(dm_.connection());
  // Read once for the life of the window; a payment way added later gets its name here only when
  // the window is created again.
  ways.open(QString::fromLatin1(records::kPaymentWaysSql));
  for (ways.first(); !ways.eof(); ways.next()) wayNames_.insert(ways.asInt(QStringLiteral("id")), ways.asString(QStringLiteral("code")));
  cells->setTextRule([this](const QModelIndex& index) {
    if (model_.headerData(index.column(), Qt::Horizontal).toString() != QStringLiteral("收费方式")) return QString();
    const int way = cdsCb.fieldIndex(QStringLiteral("sflx_type"));
    return way < 0 ? QString() : wayNames_.value(cdsCb.valueAt(index.row(), way).toLongLong(), QStringLiteral(""));
  });
  lblFooter = new QLabel(this);
  lblFooter->setObjectName(QStringLiteral("lblFooter"));
  bill::AddColumnChooser(dm_, this, grid, "N6");

  auto* box = new QGridLayout(gbCharge);
  int cell = 0;
  // Puts five pairs of caption and box in a row, each taking two grid columns. Cell 7, for
  // example, lands in row 1 with its caption in column 4 and its box in column 5.
  auto place = [&](const QString& caption, QLineEdit* edit) {
    box->addWidget(new QLabel(caption, gbCharge), cell / 5, (cell % 5) * 2);
    box->addWidget(edit, cell / 5, (cell % 5) * 2 + 1);
    ++cell;
  };
  if (home) {
    // The bill's own data, as typed; the house and month it belongs to are shown only.
    const auto shown = [&](const char* column, const QString& caption, auto& list) {
      QLineEdit* e = lineEdit(gbCharge, QStringLiteral("edt_") + QLatin1String(column));
      place(caption, e);
      // The list chosen decides what happens to the box: loadRow fills all three lists, but
      // storeRow writes back only textEdits_ and numberEdits_, so a box in shownEdits_ never
      // changes the bill.
      list.emplace_back(e, QLatin1String(column));
      return e;
    };
    shown("fw_code", QStringLiteral("房号："), shownEdits_)->setReadOnly(true);
    shown("thismonth", QStringLiteral("抄表月份："), shownEdits_)->setReadOnly(true);
    shown("lxr", QStringLiteral("联系人："), textEdits_);
    shown("lxdh", QStringLiteral("联系电话："), textEdits_);
    MarkWholeNumberBox(shown("jfdate1", QStringLiteral("结算时间（号）："), numberEdits_), QStringLiteral("结算时间"));
    shown("js_man", QStringLiteral("审核人："), shownEdits_)->setReadOnly(true);
    // In the order of MeterNames, as each usage takes its caption from the meter of the same
    // index.
    const char* usages[] = {"rsyl", "lsyl", "ydl", "mqyl"};
    for (int m = 0; m < 4; ++m)
      shown(usages[m], settings.MeterNames[m] + QStringLiteral("用量："), shownEdits_)->setReadOnly(true);
  }
  edtSsje = lineEdit(gbCharge, QStringLiteral("edt_ssje"));
  edtCldate = lineEdit(gbCharge, QStringLiteral("edt_cldate"));
  edtZjyxq = lineEdit(gbCharge, QStringLiteral("edt_zjyxq"));
  edtJzlx = lineEdit(gbCharge, QStringLiteral("edt_jzlx"));
  edtEnddate = lineEdit(gbCharge, QStringLiteral("edt_enddate"));
  edtFwzjNew = lineEdit(gbCharge, QStringLiteral("edt_fwzj_new"));
  edtMemo = lineEdit(gbCharge, QStringLiteral("edt_memo"));
  place(QStringLiteral("财务实收金额："), edtSsje);
  place(QStringLiteral("财务收费日期："), edtCldate);
  place(QStringLiteral("租金有效期："), edtZjyxq);
  place(QStringLiteral("收费类型："), edtJzlx);
  cmbSflx = NewPaymentWayBox(dm_, gbCharge);
  // Placed by hand with the arithmetic of place, which accepts only line edits; cell has to be
  // advanced here too, or the next box would cover this one.
  box->addWidget(new QLabel(QStringLiteral("收费方式："), gbCharge), cell / 5, (cell % 5) * 2);
  box->addWidget(cmbSflx, cell / 5, (cell % 5) * 2 + 1);
  ++cell;
  edtHth = lineEdit(gbCharge, QStringLiteral("edt_hth"));
  if (home)
    edtHth->hide();  // lodgehome keeps no contract number on a bill
  else
    place(QStringLiteral("合同号："), edtHth);
  // Every pair listed from here on becomes an amount box in chargeEdits, which loadRow fills as
  // money. Only lodgehome has the amount due and the balance among them, as typed figures; with
  // the other product the balance follows from the amounts.
  std::vector<std::pair<QString, QString>> charges = {{"fwzj", "房租："}};
  if (home) charges = {{"ysje", "应收金额："}, {"yskye", "本次结余："}, {"fwzj", "房租："}};
  const char* costs[] = {"rsfy", "lsfy", "ydfy", "mqfy"};
  for (int m = 0; m < 4; ++m) charges.push_back({costs[m], settings.MeterNames[m] + QStringLiteral("费用：")});
  charges.push_back({"dsf", settings.FeeNameTv + QStringLiteral("：")});
  charges.push_back({"swf", settings.FeeNameOther + QStringLiteral("：")});
  // The fields count from 1 and the names from 0: i = 0 pairs field1 with CustomFeeNames[0], and i
  // = 5 pairs field6 with CustomFeeNames[5].
  for (int i = 0; i < 6; ++i)
    charges.push_back({QStringLiteral("field%1").arg(i + 1), settings.CustomFeeNames[i] + QStringLiteral("：")});
  charges.push_back({"up_yskye", "上次结余："});
  charges.push_back({"znj", "滞纳金："});
  for (const auto& [column, caption] : charges) {
    QLineEdit* e = lineEdit(gbCharge, QStringLiteral("edt_") + column);
    place(caption, e);
    chargeEdits.emplace_back(e, column);
    MarkAmountBox(e, caption);
    // The box is captured by value, so each connection reports its own box and not the last one of
    // the loop.
    connect(e, &QLineEdit::editingFinished, this, [this, e] { RzDBEdit32Exit(e); });
  }
  place(QStringLiteral("合同结束日期："), edtEnddate);
  place(QStringLiteral("新的每月租金："), edtFwzjNew);
  if (home)
    edtMemo->hide();
  else
    place(QStringLiteral("备注："), edtMemo);
  // These are suggestions only: another charge type can be typed and is saved as typed, without
  // the outer spaces.
  edtJzlx->setCompleter(new QCompleter({QStringLiteral("月交租"), QStringLiteral("双月交租"), QStringLiteral("季度交租"),
                                        QStringLiteral("半年交租"), QStringLiteral("年交租"), QStringLiteral("按天交租")},
                                       edtJzlx));
  lblStep = bill::NewRentStepLabel(gbCharge, settings);
  // cell / 5 is the row of the next free place, so one row further down is clear of all boxes. The
  // label spans ten columns, which are the five pairs of a row.
  box->addWidget(lblStep, cell / 5 + 1, 0, 1, 10);
  connect(edtSsje, &QLineEdit::editingFinished, this, &TfrmSf1::RzDBEdit1Exit);
  connect(edtFwzjNew, &QLineEdit::editingFinished, this, [this] { bill::CheckNumberEdit(edtFwzjNew); });
  MarkAmountBox(edtSsje, QStringLiteral("财务实收金额"));
  MarkAmountBox(edtFwzjNew, QStringLiteral("新的每月租金"));

  btnEdit = bill::NamedButton(this, "btnEdit", QStringLiteral("编辑"));
  btnSave = bill::NamedButton(this, "btnSave", QStringLiteral("保存"));
  btnCancel = bill::NamedButton(this, "btnCancel", QStringLiteral("取消"));
  btnDel = bill::NamedButton(this, "btnDel", QStringLiteral("删除"));
  BitBtn1 = bill::NamedButton(this, "BitBtn1", QStringLiteral("修改水电刻度"));
  BitBtn16 = bill::NamedButton(this, "BitBtn16", QStringLiteral("修改收租时间段"));
  BitBtn24 = bill::NamedButton(this, "BitBtn24", QStringLiteral("补打收费单"));
  N2 = bill::NamedButton(this, "N2", QStringLiteral("数据审核,只许本人操作"));
  N4 = bill::NamedButton(this, "N4", QStringLiteral("取消审核,大家可修改数据"));
  connect(BitBtn5, &QPushButton::clicked, this, &TfrmSf1::BitBtn5Click);
  connect(btnRefresh, &QPushButton::clicked, this, &TfrmSf1::btnRefreshClick);
  connect(btnEdit, &QPushButton::clicked, this, &TfrmSf1::btnEditClick);
  connect(btnSave, &QPushButton::clicked, this, &TfrmSf1::btnSaveClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmSf1::btnCancelClick);
  connect(btnDel, &QPushButton::clicked, this, &TfrmSf1::btnDelClick);
  connect(BitBtn1, &QPushButton::clicked, this, &TfrmSf1::BitBtn1Click);
  connect(BitBtn16, &QPushButton::clicked, this, &TfrmSf1::BitBtn16Click);
  connect(BitBtn24, &QPushButton::clicked, this, &TfrmSf1::BitBtn24Click);
  connect(N2, &QPushButton::clicked, this, &TfrmSf1::N2Click);
  connect(N4, &QPushButton::clicked, this, &TfrmSf1::N4Click);
  auto* commands = new QHBoxLayout;
  for (QPushButton* b : {btnEdit, btnSave, btnCancel, btnDel, BitBtn1, BitBtn16, BitBtn24, N2, N4}) commands->addWidget(b);
  // lodgehome corrects readings and periods nowhere here and reprints no paid bill.
  for (QPushButton* b : {BitBtn1, BitBtn16, BitBtn24}) b->setVisible(rules_.correctionDialogs);
  commands->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(find);
  layout->addWidget(edt_dh);
  layout->addWidget(grid, 1);
  layout->addWidget(lblFooter);
  layout->addWidget(gbCharge);
  layout->addLayout(commands);
  new bill::EnterMovesFocus(this);
  // The ledger's drill-down writes the document number after creating the window.
  connect(edt_dh, &QLineEdit::textChanged, this, [this] {
    if (dm_.appState().OpenByDocNo) BitBtn5Click();
  });
  // Has to stay last: it searches at once and enables or disables buttons, so the model, the boxes
  // and the buttons must exist by then.
  FormShow();
}

// Starts on the current month in browse mode. It runs inside the constructor, while edt_dh is
// still empty, so the first list is that of the month; a document number written afterwards
// replaces it through the textChanged connection.
void TfrmSf1::FormShow() {
  const QDate today = Clock::today();
  spYear->setValue(today.year());
  spMonth->setValue(today.month());
  setEditing(false);
  BitBtn5Click();
}

void TfrmSf1::BitBtn5Click() {
  cdsCb.setConnection(dm_.connection());
  // A document number handed over takes precedence over house, code and month. Otherwise the month
  // is joined to the year with two digits, so March 2024 is searched as 202403 and not as 20243.
  if (dm_.appState().OpenByDocNo && !edt_dh->text().isEmpty())
    cdsCb.open(bill::PaidBillOfNumberSql(edt_dh->text(), dm_.appState().Product));
  else
    cdsCb.open(bill::PaidBillsSql(edtFh->text().trimmed(), edtBm->text().trimmed(),
                                  QStringLiteral("%1%2").arg(spYear->value()).arg(spMonth->value(), 2, 10, QLatin1Char('0'))));
  afterListChange();
}

// Leaves the house, code and month boxes out of account and lists the bills with the latest
// payment date first.
void TfrmSf1::btnRefreshClick() {
  cdsCb.setConnection(dm_.connection());
  cdsCb.open(QStringLiteral("select * from cb where isover=true order by cldate desc"));
  afterListChange();
}

// Fills the boxes from the current row. With a closed or empty query each of them is cleared and
// the payment way goes to its first entry, so no figures of an earlier bill stay on the screen.
void TfrmSf1::loadRow() {
  const bool has = cdsCb.isOpen() && !cdsCb.isEmpty();
  auto text = [&](const char* f) { return has ? cdsCb.asString(QLatin1String(f)) : QString(); };
  auto date = [&](const char* f) { return has ? cdsCb.asDate(QLatin1String(f)).toString(kDate) : QString(); };
  edtSsje->setText(has ? cdsCb.asMoney(QStringLiteral("ssje")).toPlainText() : QString());
  edtCldate->setText(date("cldate"));
  edtZjyxq->setText(date("zjyxq"));
  edtEnddate->setText(date("enddate"));
  edtJzlx->setText(text("jzlx"));
  edtFwzjNew->setText(has ? cdsCb.asMoney(QStringLiteral("fwzj_new")).toPlainText() : QString());
  edtMemo->setText(text("memo"));
  for (auto& [edit, column] : chargeEdits) edit->setText(has ? cdsCb.asMoney(column).toPlainText() : QString());
  edtHth->setText(text("hth"));
  // The three lists are filled only for lodgehome; with the other product this loop has nothing to
  // do.
  for (auto& list : {&textEdits_, &numberEdits_, &shownEdits_})
    for (auto& [edit, column] : *list) edit->setText(has ? cdsCb.asString(column) : QString());
  if (has)
    SelectPaymentWay(cmbSflx, cdsCb);
  else
    cmbSflx->setCurrentIndex(0);
  lblStep->setText(bill::RentStepText(cdsCb));
}

void TfrmSf1::listChanged() { lblFooter->setText(bill::FooterLine(cdsCb, {})); }

// Works in two passes: amounts and dates are all checked before the first value is set, so a
// refused entry leaves the row as it was. It needs cdsCb in edit state and does not post;
// btnSaveClick leaves that to SavePaidBill.
bool TfrmSf1::storeRow() {
  if (!CheckAmountBoxes(this)) return false;
  // The same list serves the check and the storing further down, so a date added here gets both.
  const std::pair<QLineEdit*, const char*> dates[] = {{edtCldate, "cldate"}, {edtZjyxq, "zjyxq"}, {edtEnddate, "enddate"}};
  // A mistyped date is refused rather than stored as none; an empty one stays empty.
  for (auto [edit, field] : dates) {
    const QString text = edit->text().trimmed();
    // A date that fits the pattern but does not exist, such as 2024-02-30, is refused as well.
    if (!text.isEmpty() && !QDate::fromString(text, kDate).isValid()) {
      ui::info(QStringLiteral("日期输入不正确，请按 yyyy-mm-dd 输入！"));
      edit->setFocus();
      return false;
    }
  }
  // What the boxes hold is what is saved, left or not.
  takeTypedCharges();
  // A difference means that the amount was typed but its box not yet handled, for instance when
  // saving without leaving it. This comes after the charges because the balance is worked out from
  // ysje, which a changed charge can alter.
  if (AmountOfText(edtSsje->text()) != cdsCb.asMoney(QStringLiteral("ssje"))) RzDBEdit1Exit();
  cdsCb.setValue(QStringLiteral("ssje"), AmountOfText(edtSsje->text()).toYuan());
  for (auto& [edit, column] : textEdits_) cdsCb.setValue(column, edit->text().trimmed());
  // An empty box is stored as null and not as 0, so "not entered" stays apart from a real zero.
  for (auto& [edit, column] : numberEdits_)
    cdsCb.setValue(column, edit->text().trimmed().isEmpty()
                               ? QVariant()
                               : QVariant(static_cast<qlonglong>(WholeNumberOfText(edit->text()))));
  for (auto [edit, field] : dates) {
    // The check above let through only valid and empty dates, so an invalid one here stands for an
    // empty box and is stored as null.
    const QDate d = QDate::fromString(edit->text().trimmed(), kDate);
    cdsCb.setValue(QLatin1String(field), d.isValid() ? QVariant(d) : QVariant());
  }
  cdsCb.setValue(QStringLiteral("jzlx"), edtJzlx->text().trimmed());
  cdsCb.setValue(QStringLiteral("fwzj_new"), AmountOfText(edtFwzjNew->text()).toYuan());
  // A box hidden for the product is skipped, so the field behind it is not written at all.
  if (!edtMemo->isHidden()) cdsCb.setValue(QStringLiteral("memo"), edtMemo->text());
  if (!edtHth->isHidden()) cdsCb.setValue(QStringLiteral("hth"), edtHth->text().trimmed());
  cdsCb.setValue(QStringLiteral("sflx_type"), cmbSflx->currentData());
  return true;
}

// Switches the window between browsing and editing. The grid is locked during an edit so that the
// current row cannot move away from the bill whose values are in the boxes, and the searches are
// locked because they would reopen the query under it.
void TfrmSf1::setEditing(bool editing) {
  editing_ = editing;
  gbCharge->setEnabled(editing);
  grid->setEnabled(!editing);
  btnSave->setEnabled(editing);
  btnCancel->setEnabled(editing);
  for (QPushButton* b : {BitBtn5, btnRefresh, btnEdit, btnDel, BitBtn1, BitBtn16, BitBtn24, N2, N4}) b->setEnabled(!editing);
}

// The order matters: the locks are read from the current row, so there has to be one first. The
// reading lock applies only where the product's rules ask for it, and the review lock is tested
// last. The message for an empty list comes from the caller because it names the command.
bool TfrmSf1::mayChange(const QString& emptyMessage) {
  if (!cdsCb.isOpen() || cdsCb.isEmpty()) {
    ui::info(emptyMessage);
    return false;
  }
  const QString lock = rules_.readingLock ? bill::ReadingLockMessage(cdsCb, dm_.appState().OperatorName) : QString();
  if (!lock.isEmpty()) {
    ui::info(lock);
    return false;
  }
  return dm_.CheckReviewLock(cdsCb);
}

void TfrmSf1::btnEditClick() {
  if (!mayChange(QStringLiteral("没有可编辑的数据!"))) return;
  // The row enters edit state before the boxes are enabled, since leaving a box writes into the
  // row. loadRow then makes the edit start from the values of that row.
  cdsCb.edit();
  setEditing(true);
  loadRow();
}

// Stops when chargeLeft does not accept the box; otherwise the bill is worked out again from its
// charges, but only where the product recomputes. In lodgehome the amount due and the balance stay
// as typed.
void TfrmSf1::RzDBEdit32Exit(QLineEdit* edit) {
  if (!chargeLeft(edit)) return;
  if (rules_.recompute) bill::RecomputePaidBill(cdsCb, dm_.appSettings().RoundToYuan);
}

void TfrmSf1::RzDBEdit1Exit() {
  // editingFinished also comes when a box loses the focus because the edit has ended, and the row
  // must not be written then.
  if (!editing_ || cdsCb.state() != db::Query::State::Edit) return;
  if (!bill::CheckNumberEdit(edtSsje)) return;
  cdsCb.setValue(QStringLiteral("ssje"), AmountOfText(edtSsje->text()).toYuan());
  if (!rules_.recompute) return;  // lodgehome: the balance stays as the payment left it
  // Both amounts are read back from the row, so the amount paid has to be set before this. With
  // 1000 due, a payment of 900 leaves a balance of 100 and one of 1100 leaves -100.
  cdsCb.setValue(QStringLiteral("yskye"),
                 (cdsCb.asMoney(QStringLiteral("ysje")) - cdsCb.asMoney(QStringLiteral("ssje"))).toYuan());
}

// Each refusal, be it a missing right, a bad entry or a text from SavePaidBill, returns before
// backToBrowse. The window therefore stays in edit mode with the typed values, and the operator
// can correct them and save again.
void TfrmSf1::btnSaveClick() {
  if (!dm_.appState().RightDataOperation) return ui::info(kNoDataRightMessage);
  if (!storeRow()) return;
  const QString refused = bill::SavePaidBill(dm_, cdsCb);
  if (!refused.isEmpty()) return ui::info(refused);
  backToBrowse();
}

// The tests run from the cheapest to the question: a row, the right to change data, the locks, and
// only then the confirmation. Nobody is asked to confirm a deletion that would be refused on those
// grounds.
void TfrmSf1::btnDelClick() {
  if (!cdsCb.isOpen() || cdsCb.isEmpty()) return ui::info(QStringLiteral("没有可删除的数据!"));
  if (!dm_.appState().RightDataOperation) return ui::info(kNoDataRightMessage);
  if (!mayChange(QStringLiteral("没有可删除的数据!"))) return;
  // lodgehome leaves the house as the payment left it; the operator corrects it by hand.
  const QString question = rules_.rollBackHouse
                               ? QStringLiteral("是否要删除该收费信息")
                               : QStringLiteral("是否要删除该收费信息？\n删除后该房屋的租金有效期和结余不会退回，"
                                                "请到【房屋信息强行变更】功能里手工纠正。");
  if (!ui::askDestructive(question)) return;
  try {
    // A refusal comes back as text, and an empty text means that the bill was deleted. Trouble in
    // the database arrives as an exception; RowChanged is shown in its own words, other errors
    // with a heading that says the deletion failed.
    if (const QString refused = bill::DeletePaidBill(dm_, cdsCb); !refused.isEmpty()) return ui::info(refused);
  } catch (const db::RowChanged& e) {
    return ui::info(e.message());
  } catch (const db::Error& e) {
    return ui::info(QStringLiteral("删除失败：") + e.message());
  }
  // The boxes still hold the deleted bill until loadRow takes over the row that is current after
  // the refresh.
  model_.refresh();
  loadRow();
}

void TfrmSf1::BitBtn1Click() {
  if (!mayChange(QStringLiteral("没有可编辑的数据!"))) return;
  // The dialog works on the same dataset as this window, so the grid and the boxes are brought up
  // to date afterwards, however it was closed.
  TfrmEdit_sdkd readings(dm_, cdsCb, this);
  ui::showModal(&readings);
  model_.refresh();
  loadRow();
}

void TfrmSf1::BitBtn16Click() {
  // A paid bill's periods are checked as its charges are.
  if (!dm_.appState().RightDataOperation) return ui::info(kNoDataRightMessage);
  if (!mayChange(QStringLiteral("没有可编辑的数据!"))) return;
  TfrmEdit_zj periods(dm_, cdsCb, this);
  ui::showModal(&periods);
  model_.refresh();
  loadRow();
}

void TfrmSf1::BitBtn24Click() {
  db::Query print(dm_.connection());
  QString sql;
  // Without a row or a house no statement is built, and print then stays closed. The test below
  // treats that like a statement without rows, so there is one message for all these cases. The
  // separate query leaves the list in cdsCb where it is.
  if (cdsCb.isOpen() && !cdsCb.isEmpty() && !cdsCb.isNull(QStringLiteral("fw_id")))
    dm_.BuildSql(20, cdsCb.asString(QStringLiteral("id")), QString(), true, sql);
  if (!sql.isEmpty()) print.open(sql);
  if (!print.isOpen() || print.isEmpty()) return ui::info(report::kNoDataMessage);
  report::PrintJob job;
  job.templateName = QStringLiteral("bill3.frf");
  report::printDocument(job, *bill::BillPrintRows(print, dm_.appState().Product));
}

void TfrmSf1::N2Click() {
  dm_.ReviewRecord(cdsCb);
  model_.refresh();
}

void TfrmSf1::N4Click() {
  dm_.CancelReview(cdsCb);
  model_.refresh();
}

void RegisterPaidBillsForm(Tclass_ctr_form& dispatcher, DataModule& dm) {
  // The window works on the data module's own cdsCb and not on a copy, so its searches replace
  // what that dataset held. Without such a dataset no window is created and the factory returns
  // null.
  dispatcher.RegisterForm(112, [&dm]() -> QDialog* {
    db::Query* bills = dm.dataset(QStringLiteral("cdsCb"));
    return bills ? new TfrmSf1(dm, *bills) : nullptr;
  });
}
