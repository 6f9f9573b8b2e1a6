/*
 * Shows the open bills in a grid, lets the operator correct the current one, and passes it on for
 * payment, a late fee, new rent dates or printing; a second page sums the open bills by client.
 * The searches open `cdsCb`, the dataset handed in by the data module, and `loadRow` copies its
 * current row into the boxes. Editing puts that row into edit state. A box that is left writes
 * into the row and has the bill recomputed, and saving first takes in what is still only typed.
 * The functions at the end register the window and let other windows open it on one house.
 */
#include "common/billing/payment/usf_ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "common/billing/fees/batch_charge.h"
#include "common/billing/fees/batch_print.h"
#include "common/billing/payment/bill_list_ui.h"
#include "common/billing/bills/money_text.h"
#include "common/billing/bills/bill_compute.h"
#include "common/billing/payment/payment.h"
#include "common/billing/payment/settle_ui.h"
#include "common/billing/payment/u_mx_tp_ui.h"
#include "common/billing/payment/usf1_ui.h"
#include "common/billing/bills/uedit_zj_ui.h"
#include "common/billing/fees/upl_sf_ui.h"
#include "common/billing/payment/usf_sub_ui.h"
#include "common/engine/dm_api.h"
#include "common/engine/doorcard.h"
#include "common/engine/lookup_checks.h"
#include "common/engine/widget_controls_ui.h"
#include "common/engine/rent_periods.h"
#include "common/shell/ctr_form.h"
#include "common/shell/uhelp.h"
#include "platform/core/clock.h"
#include "platform/devices/card_reader.h"
#include "platform/report/printing_ui.h"
#include "platform/ui/cell_colours.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/wrapped_footer.h"

namespace {

// The renewal dates as the boxes show them.
const QString kDay = QStringLiteral("yyyy-MM-dd");

}  // namespace

// Product and settings are read once, here, so columns, captions and visible buttons stay fixed
// for the life of the window. The lodgehome layout differs enough that later methods use
// `gbRenewal`, created for that product alone, as their test for it.
TfrmSf::TfrmSf(DataModule& dm, db::Query& bills, QWidget* parent)
    : BillListWindow(dm, bills, parent), cdsStat_kh(dm.connection()) {
  setObjectName(QStringLiteral("frmSf"));
  setWindowTitle(QStringLiteral("租户交钱"));
  resize(1100, 700);
  const AppState& state = dm_.appState();
  const Settings& settings = dm_.appSettings();

  // 快速定位
  gbFind = new QGroupBox(QStringLiteral("快速定位"), this);
  edtFh = new QLineEdit(gbFind);
  edtFh->setObjectName(QStringLiteral("edtFh"));
  edtBm = new QLineEdit(gbFind);
  edtBm->setObjectName(QStringLiteral("edtBm"));
  BitBtn5 = bill::NamedButton(gbFind, "BitBtn5", QStringLiteral("查询显示"));
  btnRefresh = bill::NamedButton(gbFind, "btnRefresh", QStringLiteral("全部数据"));
  BitBtn15 = bill::NamedButton(gbFind, "BitBtn15", QStringLiteral("刷卡查询"));
  BitBtn15->setVisible(isOn(settings.CardMode));
  auto* find = new QHBoxLayout(gbFind);
  find->addWidget(new QLabel(QStringLiteral("房号："), gbFind));
  find->addWidget(edtFh);
  find->addWidget(new QLabel(QStringLiteral("内部编码："), gbFind));
  find->addWidget(edtBm);
  find->addWidget(BitBtn5);
  find->addWidget(btnRefresh);
  find->addWidget(BitBtn15);
  find->addStretch();

  // The grids.
  pages = new QTabWidget(this);
  gridKh = new QTableView(this);
  gridKh->setObjectName(QStringLiteral("gridKh"));
  pages->addTab(grid, QStringLiteral("按房号查看"));
  pages->addTab(gridKh, QStringLiteral("按客户查看"));
  const QString fee = QStringLiteral("费用");
  const bool homeProduct = state.Product == ProductKind::Home;
  // Each entry pairs a dataset column with its caption. The list is built in display order, so the
  // place of a `push_back` decides where the column appears in the grid.
  std::vector<db::TableModel::Column> columns;
  if (homeProduct) {
    columns = {{"thismonth", "结算月份"}, {"glc", "管理处"},    {"id", "单号"},        {"fw_code", "房号"},
               {"lxr", "客户名称"},      {"fwcode", "内部编码"}, {"yhzh", "银行帐号"}, {"ysje", "应收金额"},  {"zjyxq", "租金有效期"},
               {"upthismonth", "上次抄表月份"}, {"jzlx", "收费类型"}, {"jfdate1", "结算时间"}, {"lxdh", "联系电话"},
               {"fwzj", "房租"}, {"dsf", settings.FeeNameTv}, {"swf", settings.FeeNameOther}};
  } else {
    columns = {{"thismonth", "抄表月份"}, {"glc", "楼栋号"}, {"fw_code", "房号"}, {"fwcode", "编码"},
               {"lxr", "客户名称"}, {"dj_h", "单号"}, {"cb_update", "收租开始日期"}, {"zjyxq", "收租结束日期"},
               {"ysje", "应收金额"}, {"zjyxq_ys", "应收日期"}, {"jzlx", "收费类型"}};
    if (isOn(settings.UtilitiesMonthly)) {
      columns.push_back({"up_cbdatetime", "水电开始日期"});
      columns.push_back({"cbdatetime", "水电结束日期"});
    }
    for (const auto& c : std::vector<db::TableModel::Column>{
             {"lxdh", "联系电话"}, {"fwzj", "房租"}, {"zfdate", "合同开始日期"}, {"dsf", settings.FeeNameTv},
             {"swf", settings.FeeNameOther}})
      columns.push_back(c);
  }
  // Custom fee names are indexed from 0 but their columns from 1: `CustomFeeNames[0]` is the
  // caption of `field1` and `CustomFeeNames[5]` that of `field6`. The same shift is used for the
  // footers, the client page and the charge boxes.
  for (int i = 0; i < 6; ++i)
    columns.push_back({QStringLiteral("field%1").arg(i + 1), settings.CustomFeeNames[i]});
  // The order must match `settings.MeterNames`, because one index picks both the cost column and
  // the caption. This array also serves both footers, the client page and the charge boxes, so a
  // swap here would mislabel amounts in all of them.
  const char* meterCosts[] = {"rsfy", "lsfy", "ydfy", "mqfy"};
  for (int m = 0; m < 4; ++m) columns.push_back({meterCosts[m], settings.MeterNames[m] + fee});
  columns.push_back({"znj", "滞纳金"});
  columns.push_back({"up_yskye", "上次结余"});
  if (isOn(settings.UseSharedMeters) && !homeProduct) {
    columns.push_back({"ft_sf", "分摊水费"});
    columns.push_back({"ft_df", "分摊电费"});
  }
  if (!homeProduct) columns.push_back({"cb_jsr", "加锁人"});
  model_.setColumns(columns);
  model_.setQuery(&cdsCb);
  // The rent period in the highlight colour; a bill past its due date in the alert colour.
  ui::ColourCells(grid, [this](const QModelIndex& index) {
    // The caption is tested, not the column number, because the position of a column depends on
    // product and settings. The rent period cells return first and so keep their highlight even on
    // an overdue row.
    const QString caption = model_.headerData(index.column(), Qt::Horizontal).toString();
    if (caption == QStringLiteral("收租开始日期") || caption == QStringLiteral("收租结束日期"))
      return QColor(0xFF, 0xFF, 0x80);
    // When the result has no `zjyxq_ys` column the index is negative, the date stays invalid and
    // the row gets no colour. The comparison is strict: a bill due yesterday is coloured, one due
    // today is not.
    const int due = cdsCb.fieldIndex(QStringLiteral("zjyxq_ys"));
    const QDate dueDate = due >= 0 ? cdsCb.valueAt(index.row(), due).toDate() : QDate();
    if (dueDate.isValid() && dueDate < Clock::today()) return QColor(0xF1, 0xC9, 0xD5);
    return QColor();
  });
  // Footer sums of the amount due, the rent, the eight fees, the late fee, the balance brought in
  // and the meter fees.
  footerSums_ = {{"ysje", "应收金额"}, {"fwzj", "房租"}, {"dsf", settings.FeeNameTv}, {"swf", settings.FeeNameOther}};
  for (int i = 0; i < 6; ++i) footerSums_.push_back({QStringLiteral("field%1").arg(i + 1), settings.CustomFeeNames[i]});
  footerSums_.push_back({"znj", "滞纳金"});
  footerSums_.push_back({"up_yskye", "上次结余"});
  for (int m = 0; m < 4; ++m) footerSums_.push_back({meterCosts[m], settings.MeterNames[m] + fee});
  lblFooter = new QLabel(this);
  lblFooter->setObjectName(QStringLiteral("lblFooter"));
  bill::AddColumnChooser(dm_, this, grid, "N1");
  // The month and the tenant must stay the first two entries, because the footer list of this page
  // is made below by dropping the first two by position. A text column put among the later ones
  // would end up in the footer sums.
  std::vector<db::TableModel::Column> sums = {{"thismonth", "抄表月份"}, {"lxr", "客户名称"}, {"ysje", "应收金额"},
                                              {"fwzj", "房租"}, {"dsf", settings.FeeNameTv},
                                              {"swf", settings.FeeNameOther}};
  for (int i = 0; i < 6; ++i) sums.push_back({QStringLiteral("field%1").arg(i + 1), settings.CustomFeeNames[i]});
  for (int m = 0; m < 4; ++m) sums.push_back({meterCosts[m], settings.MeterNames[m] + fee});
  sums.push_back({"ft_sf", "分摊水费"});
  sums.push_back({"ft_df", "分摊电费"});
  sums.push_back({"znj", "滞纳金"});
  sums.push_back({"up_yskye", "上次结余"});
  modelKh_.setColumns(sums);
  footerSumsKh_.assign(sums.begin() + 2, sums.end());  // every sum but the month and the tenant
  modelKh_.setQuery(&cdsStat_kh);
  gridKh->setModel(&modelKh_);
  gridKh->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridKh->setEditTriggers(QAbstractItemView::NoEditTriggers);

  // 收费信息框
  auto* charge = new QGridLayout(gbCharge);
  lblHeader = new QLabel(gbCharge);
  lblHeader->setObjectName(QStringLiteral("lblHeader"));
  charge->addWidget(lblHeader, 0, 0, 1, 8);
  int cell = 0;
  // A box that shows a column of the bill and is never typed in.
  const auto shownBox = [this, charge](const QString& column, const QString& caption, int row, int col) {
    auto* box = new QLineEdit(gbCharge);
    box->setObjectName(QStringLiteral("edt_") + column);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setMaximumWidth(90);
    charge->addWidget(new QLabel(caption, gbCharge), row, col);
    charge->addWidget(box, row, col + 1);
    // Registering the box with its column is what makes `loadRow` fill it. These boxes are kept
    // apart from `chargeEdits` so that nothing is read back from them into the bill.
    shownBoxes_.emplace_back(box, column);
  };
  // lodgehome shows the meters' usages above their costs.
  if (homeProduct) {
    // Same meter order as `meterCosts`. The four usages fill row 1 and advance `cell` to 4, so the
    // charge boxes that follow start on row 2.
    const char* usages[] = {"rsyl", "lsyl", "ydl", "mqyl"};
    for (int m = 0; m < 4; ++m, ++cell)
      shownBox(QString::fromLatin1(usages[m]), settings.MeterNames[m] + QStringLiteral("用量："), 1, m * 2);
  }
  std::vector<std::pair<QString, QString>> fields = {{"fwzj", homeProduct ? "房屋租金：" : "房租："}};
  for (int m = 0; m < 4; ++m) fields.push_back({meterCosts[m], settings.MeterNames[m] + QStringLiteral("费用：")});
  fields.push_back({"dsf", settings.FeeNameTv + QStringLiteral("：")});
  fields.push_back({"swf", settings.FeeNameOther + QStringLiteral("：")});
  for (int i = 0; i < 6; ++i)
    fields.push_back({QStringLiteral("field%1").arg(i + 1), settings.CustomFeeNames[i] + QStringLiteral("：")});
  if (isOn(settings.UseSharedMeters)) {
    fields.push_back({"ft_sf", "分摊水费："});
    fields.push_back({"ft_df", "分摊电费："});
  }
  fields.push_back({"znj", "滞纳金："});
  fields.push_back({"up_yskye", "上次结余："});
  // Four caption and box pairs go on a row. Cell 5, for example, gives row 1 + 5 / 4 = 2 and
  // column (5 % 4) * 2 = 2 for the caption, with the box in column 3.
  for (const auto& [column, caption] : fields) {
    auto* edit = new QLineEdit(gbCharge);
    edit->setObjectName(QStringLiteral("edt_") + column);
    edit->setMaximumWidth(90);
    charge->addWidget(new QLabel(caption, gbCharge), 1 + cell / 4, (cell % 4) * 2);
    charge->addWidget(edit, 1 + cell / 4, (cell % 4) * 2 + 1);
    // The pair ties the box to its bill column: `loadRow` fills the boxes by walking this list, so
    // a box left out of it would stay blank.
    chargeEdits.emplace_back(edit, column);
    MarkAmountBox(edit, caption);
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { RzDBEdit34Exit(edit); });
    ++cell;
  }
  // First free row below the charge boxes, rounding the cell count up to whole rows. With 15 cells
  // it is 1 + 18 / 4 = 5, the boxes taking rows 1 to 4; with 17 cells it is 1 + 20 / 4 = 6.
  const int last = 1 + (cell + 3) / 4;
  RzDBComboBox1 = new QComboBox(gbCharge);
  RzDBComboBox1->setObjectName(QStringLiteral("RzDBComboBox1"));
  RzDBComboBox1->setEditable(true);
  RzDBComboBox1->addItems({"月交租", "双月交租", "季度交租", "半年交租", "年交租", "按天交租"});
  // Both signals are needed: text typed into the box ends with `editingFinished`, a choice from
  // the list with `activated`. When both arrive for one change, the second finds the text equal to
  // the row's value and `RzDBComboBox1Exit` returns at once.
  connect(RzDBComboBox1->lineEdit(), &QLineEdit::editingFinished, this, &TfrmSf::RzDBComboBox1Exit);
  connect(RzDBComboBox1, &QComboBox::activated, this, &TfrmSf::RzDBComboBox1Exit);
  lblZj = new QLabel(gbCharge);
  lblZj->setObjectName(QStringLiteral("lblZj"));
  charge->addWidget(new QLabel(QStringLiteral("收费类型："), gbCharge), last, 0);
  charge->addWidget(RzDBComboBox1, last, 1);
  charge->addWidget(new QLabel(QStringLiteral("应收金额："), gbCharge), last, 2);
  // The total spans the five remaining columns, 3 to 7. For lodgehome it keeps to column 3, since
  // the days overdue take columns 4 and 5 of the same row.
  charge->addWidget(lblZj, last, 3, 1, homeProduct ? 1 : 5);
  // lodgehome's days overdue, as its late fee computes them.
  if (homeProduct) shownBox(QStringLiteral("qfday"), QStringLiteral("欠费天数："), last, 4);
  if (homeProduct) {
    // The renewal reaches the tenancy and the house when the bill is paid.
    gbRenewal = new QGroupBox(QStringLiteral("续租修改项目"), gbCharge);
    auto* renewal = new QGridLayout(gbRenewal);
    // Builds one renewal box with its caption at `column` and the box beside it, and connects it
    // to `RenewalExit`. The three calls use columns 0, 2 and 4, which makes the six columns the
    // note below spans.
    const auto renewalEdit = [this, renewal](const char* name, const char* caption, int column) {
      auto* edit = new QLineEdit(gbRenewal);
      edit->setObjectName(QString::fromLatin1(name));
      edit->setMaximumWidth(110);
      renewal->addWidget(new QLabel(QString::fromUtf8(caption), gbRenewal), 0, column);
      renewal->addWidget(edit, 0, column + 1);
      connect(edit, &QLineEdit::editingFinished, this, [this, edit] { RenewalExit(edit); });
      return edit;
    };
    edtZjyxq = renewalEdit("edtZjyxq", "租金有效期：", 0);
    edtEnddate = renewalEdit("edtEnddate", "合同结束日期：", 2);
    edtFwzjNew = renewalEdit("edtFwzjNew", "新的每月租金：", 4);
    MarkAmountBox(edtFwzjNew, QStringLiteral("新的每月租金"));
    auto* note = new QLabel(
        QStringLiteral("说明：续租修改项目里如果改合同结束日期则入住里的合同结束日期跟随变化，如改新的每月租金则房屋信息里的租金跟随变化【点收费后才变化】。"),
        gbRenewal);
    note->setWordWrap(true);
    renewal->addWidget(note, 1, 0, 1, 6);
    charge->addWidget(gbRenewal, last + 2, 0, 1, 8);
  }
  lblStep = bill::NewRentStepLabel(gbCharge, settings);
  // Goes on the row between the payment type and the renewal group, which was placed at `last + 2`
  // to leave this one free.
  charge->addWidget(lblStep, last + 1, 0, 1, 8);

  // Commands.
  btnEdit = bill::NamedButton(this, "btnEdit", QStringLiteral("编辑"));
  btnSave = bill::NamedButton(this, "btnSave", QStringLiteral("保存"));
  btnCancel = bill::NamedButton(this, "btnCancel", QStringLiteral("取消"));
  btnDel = bill::NamedButton(this, "btnDel", QStringLiteral("删除"));
  BitBtn7 = bill::NamedButton(this, "BitBtn7", QStringLiteral("收费"));
  BitBtn6 = bill::NamedButton(this, "BitBtn6", QStringLiteral("单个计算滞纳金"));
  BitBtn24 = bill::NamedButton(this, "BitBtn24", QStringLiteral("单个收费单"));
  BitBtn12 = bill::NamedButton(this, "BitBtn12", QStringLiteral("单个收费单2"));
  BitBtn20 = bill::NamedButton(this, "BitBtn20", QStringLiteral("批量收费单"));
  BitBtn10 = bill::NamedButton(this, "BitBtn10", QStringLiteral("批量收费"));
  BitBtn16 = bill::NamedButton(this, "BitBtn16", QStringLiteral("修改收租时间段"));
  btnExcel = bill::NamedButton(this, "btnExcel", QStringLiteral("导出"));
  BitBtn13 = bill::NamedButton(this, "BitBtn13", QStringLiteral("导出"));
  BitBtn14 = bill::NamedButton(this, "BitBtn14", QStringLiteral("客户收费单"));
  Image1 = bill::NamedButton(this, "Image1", QStringLiteral("点击这里,查看帮助"));
  connect(Image1, &QPushButton::clicked, this, [] { ShowHelp(5); });
  // lodgehome lists open bills by house only, computes one bill's late fee, and has neither the
  // special prints, nor the rent-period editor, nor card search.
  BitBtn6->setVisible(homeProduct);
  // With the special print on, the second single print takes the place of the batch print, so one
  // of the two buttons is shown, not both. lodgehome keeps the batch print whatever the setting
  // says.
  const bool special = !homeProduct && isOn(settings.SpecialPrint1);
  BitBtn12->setVisible(special);
  BitBtn20->setVisible(!special);
  if (homeProduct) {
    // The page is hidden before `currentChanged` is connected further down, so nothing done to the
    // tabs here can start a query while the window is half built.
    pages->setTabVisible(1, false);
    for (QPushButton* b : {BitBtn14, BitBtn16, BitBtn15}) b->setVisible(false);
  }
  connect(BitBtn5, &QPushButton::clicked, this, &TfrmSf::BitBtn5Click);
  connect(btnRefresh, &QPushButton::clicked, this, &TfrmSf::btnRefreshClick);
  connect(BitBtn15, &QPushButton::clicked, this, &TfrmSf::BitBtn15Click);
  connect(btnEdit, &QPushButton::clicked, this, &TfrmSf::btnEditClick);
  connect(btnSave, &QPushButton::clicked, this, &TfrmSf::btnSaveClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmSf::btnCancelClick);
  connect(btnDel, &QPushButton::clicked, this, &TfrmSf::btnDelClick);
  connect(BitBtn7, &QPushButton::clicked, this, &TfrmSf::BitBtn7Click);
  connect(BitBtn6, &QPushButton::clicked, this, &TfrmSf::BitBtn6Click);
  connect(BitBtn24, &QPushButton::clicked, this, &TfrmSf::BitBtn24Click);
  connect(BitBtn12, &QPushButton::clicked, this, &TfrmSf::BitBtn12Click);
  connect(BitBtn16, &QPushButton::clicked, this, &TfrmSf::BitBtn16Click);
  connect(btnExcel, &QPushButton::clicked, this, &TfrmSf::btnExcelClick);
  connect(BitBtn13, &QPushButton::clicked, this, &TfrmSf::BitBtn13Click);
  connect(BitBtn14, &QPushButton::clicked, this, &TfrmSf::BitBtn14Click);
  connect(BitBtn20, &QPushButton::clicked, this, [this] { OpenBatchBillPrint(dm_); });
  // Batch charging may have closed bills in the list, so it is loaded again afterwards. This loads
  // all open bills and leaves aside what stands in the search boxes.
  connect(BitBtn10, &QPushButton::clicked, this, [this] {
    OpenBatchCharge(dm_);
    btnRefreshClick();
  });
  connect(pages, &QTabWidget::currentChanged, this, &TfrmSf::pageChanged);

  auto* commands = new QHBoxLayout;
  for (QPushButton* b : {btnEdit, btnSave, btnCancel, btnDel, BitBtn7, BitBtn6, BitBtn24, BitBtn12, BitBtn20, BitBtn10,
                         BitBtn16, btnExcel, BitBtn13, BitBtn14})
    commands->addWidget(b);
  commands->addStretch();
  commands->addWidget(Image1);
  // The two export buttons share a caption, one for each grid. The window starts on the first
  // page, so this one is hidden until `pageChanged` swaps them.
  BitBtn13->setVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gbFind);
  layout->addWidget(pages, 1);
  layout->addWidget(lblFooter);
  layout->addWidget(gbCharge);
  layout->addLayout(commands);
  new bill::EnterMovesFocus(this);
  // Must come last: it switches widgets on and off and fills the boxes, so they must exist and be
  // connected to the model by then. It also means the window has already run a search with empty
  // boxes when the constructor returns.
  FormShow();
}

void TfrmSf::FormShow() {
  pages->setCurrentIndex(0);
  setEditing(false);
  BitBtn5Click();
}

// Fills the `yhzh` column of the grid from a table looked up by the row's `kh_id`. The ids are
// turned into text because the lookup is keyed by strings. Both list loads that lodgehome can
// reach call this first, so the accounts are as fresh as the bills.
void TfrmSf::loadBankAccounts() {
  if (!gbRenewal) return;  // lodgehome shows the tenant's bank account
  QHash<QString, QString> accounts;
  const QHash<qlonglong, QString> byId = batch::BankAccounts(*dm_.connection());
  for (auto it = byId.begin(); it != byId.end(); ++it) accounts.insert(QString::number(it.key()), it.value());
  model_.setLookup(QStringLiteral("yhzh"), QStringLiteral("kh_id"), std::move(accounts));
}

void TfrmSf::BitBtn5Click() {
  loadBankAccounts();
  cdsCb.setConnection(dm_.connection());
  cdsCb.open(bill::OpenBillsSql(edtFh->text().trimmed(), edtBm->text().trimmed()));
  afterListChange();
}

void TfrmSf::btnRefreshClick() {
  loadBankAccounts();
  cdsCb.setConnection(dm_.connection());
  cdsCb.open(bill::AllOpenBillsSql());
  afterListChange();
}

// An empty reading clears the code box and leaves the listed bills as they are. The bank accounts
// are not loaded here because lodgehome, which shows them, hides this button.
void TfrmSf::BitBtn15Click() {
  const QString card = reader_ ? ReadDoorCard(*reader_) : ReadDoorCard();
  edtBm->setText(card);
  if (card.isEmpty()) return;
  cdsCb.setConnection(dm_.connection());
  cdsCb.open(bill::OpenBillsOfCardSql(card));
  afterListChange();
}

void TfrmSf::listChanged() { ui::SetWrappedFooter(lblFooter, bill::FooterLine(cdsCb, footerSums_)); }

// Copies the current row into the boxes, or empties them when the list is closed or has no rows.
// Setting text from code emits neither `editingFinished` nor `activated`, so the leave handlers
// can call this without starting themselves again. It overwrites whatever was typed, so typed
// values must be stored in the row before it runs.
void TfrmSf::loadRow() {
  const bool has = cdsCb.isOpen() && !cdsCb.isEmpty();
  for (auto& [edit, column] : chargeEdits) edit->setText(has ? cdsCb.asMoney(column).toPlainText() : QString());
  for (auto& [box, column] : shownBoxes_) box->setText(has ? cdsCb.asString(column) : QString());
  RzDBComboBox1->setCurrentText(has ? cdsCb.asString(QStringLiteral("jzlx")) : QString());
  lblZj->setText(has ? cdsCb.asMoney(QStringLiteral("ysje")).toText() : QString());
  if (gbRenewal) {
    // The format must equal `kDay`: `renewalTyped` finds out whether a date box was changed by
    // comparing its text with the row's date in that format.
    const auto dateText = [this, has](const char* column) {
      return has ? cdsCb.asDate(QLatin1String(column)).toString(QStringLiteral("yyyy-MM-dd")) : QString();
    };
    edtZjyxq->setText(dateText("zjyxq"));
    edtEnddate->setText(dateText("enddate"));
    edtFwzjNew->setText(has ? cdsCb.asMoney(QStringLiteral("fwzj_new")).toPlainText() : QString());
  }
  lblHeader->setText(has ? QStringLiteral("房号：%1　客户：%2　电话：%3　月份：%4　单号：%5　结算时间：%6")
                               .arg(cdsCb.asString(QStringLiteral("fw_code")), cdsCb.asString(QStringLiteral("lxr")),
                                    cdsCb.asString(QStringLiteral("lxdh")), cdsCb.asString(QStringLiteral("thismonth")),
                                    // lodgehome keeps no document numbers: its bills go by id.
                                    cdsCb.asString(gbRenewal ? QStringLiteral("id") : QStringLiteral("dj_h")),
                                    cdsCb.asString(QStringLiteral("jfdate1")))
                         : QString());
  lblStep->setText(bill::RentStepText(cdsCb));
}

// Editing and browsing exclude each other. While a bill is in edit the grids and the search group
// are disabled, so a click there cannot move the dataset off the row being changed; only the
// charge group, save and cancel are switched on. A new command button belongs in the list below,
// or it stays usable during an edit.
void TfrmSf::setEditing(bool editing) {
  editing_ = editing;
  gbCharge->setEnabled(editing);
  gbFind->setEnabled(!editing);
  grid->setEnabled(!editing);
  gridKh->setEnabled(!editing);
  btnSave->setEnabled(editing);
  btnCancel->setEnabled(editing);
  for (QPushButton* b : {btnEdit, btnDel, BitBtn7, BitBtn6, BitBtn24, BitBtn12, BitBtn20, BitBtn10, BitBtn16, btnExcel,
                         BitBtn13, BitBtn14})
    b->setEnabled(!editing);
}

// Returns true when there is nothing to work on and the message has been shown, so callers leave
// on true. This is the reverse of `checkRight`, where false means stop. Callers put `checkRight`
// first, and the short circuit keeps the user from seeing two messages.
bool TfrmSf::refuseEmpty(const QString& message) {
  if (cdsCb.isOpen() && !cdsCb.isEmpty()) return false;
  ui::info(message);
  return true;
}

bool TfrmSf::checkRight() {
  if (dm_.appState().RightDataOperation) return true;
  ui::info(kNoDataRightMessage);
  return false;
}

void TfrmSf::btnEditClick() {
  if (refuseEmpty(QStringLiteral("没有可编辑的数据!"))) return;
  // An empty text means that the reading lock does not stop this operator; otherwise the text is
  // the refusal to show.
  const QString lock = bill::ReadingLockMessage(cdsCb, dm_.appState().OperatorName);
  if (!lock.isEmpty()) return ui::info(lock);
  // The row goes into edit before the boxes are enabled because the type and renewal handlers
  // ignore input unless the dataset is in edit state. The focus is set last, since a disabled box
  // cannot take it.
  cdsCb.edit();
  setEditing(true);
  loadRow();
  bill::FocusFirstBox(gbCharge);
}

void TfrmSf::chargeEditLeft(QLineEdit* edit) { RzDBEdit34Exit(edit); }

// When `chargeLeft` returns false the total is left alone. Otherwise the bill is recomputed in the
// dataset and just the total label is refreshed, so text typed in other boxes is not overwritten
// as a full `loadRow` would do.
void TfrmSf::RzDBEdit34Exit(QLineEdit* edit) {
  if (!chargeLeft(edit)) return;
  bill::RecomputeOpenBill(cdsCb, dm_.appSettings().RoundToYuan);
  lblZj->setText(cdsCb.asMoney(QStringLiteral("ysje")).toText());
}

// `ChangePaymentType` works on the values already in the row, so callers store the new type or
// renewal value first. It answers with a refusal text, empty on success.
bool TfrmSf::changePaymentType() {
  const QString refused =
      bill::ChangePaymentType(cdsCb, bill::BillSettings::of(dm_));
  if (refused.isEmpty()) return true;
  ui::info(refused);
  return false;
}

void TfrmSf::RzDBComboBox1Exit() {
  if (!editing_ || cdsCb.state() != db::Query::State::Edit) return;
  // The old type is kept because the new one must be in the row before the change can be tried. If
  // it is refused, the old type is put back and `loadRow` returns the box to it; if accepted, the
  // same call shows the recomputed rent, date and total.
  const QString before = cdsCb.asString(QStringLiteral("jzlx"));
  if (RzDBComboBox1->currentText() == before) return;
  cdsCb.setValue(QStringLiteral("jzlx"), RzDBComboBox1->currentText());
  if (!changePaymentType()) cdsCb.setValue(QStringLiteral("jzlx"), before);
  loadRow();
}

QString TfrmSf::renewalColumn(QLineEdit* edit) const {
  return edit == edtFwzjNew ? QStringLiteral("fwzj_new")
         : edit == edtZjyxq ? QStringLiteral("zjyxq")
                            : QStringLiteral("enddate");
}

// Dates are compared as text, so "2024-1-5" counts as typed even when the bill holds 2024-01-05.
// Rents are compared as amounts, so "1,200" against 1200 is no change. Text that is no amount
// counts as typed, which sends it on to `storeRenewal` to be refused instead of being dropped
// silently. A date box left empty on a bill without that date is unchanged and does not block a
// save.
bool TfrmSf::renewalTyped(QLineEdit* edit) const {
  const QString text = edit->text().trimmed();
  if (edit != edtFwzjNew) return text != cdsCb.asDate(renewalColumn(edit)).toString(kDay);
  bool ok = false;
  const Money rent = AmountOfText(text, &ok);
  return !ok || rent != cdsCb.asMoney(renewalColumn(edit));
}

bool TfrmSf::storeRenewal(QLineEdit* edit) {
  const QString text = edit->text().trimmed();
  if (edit == edtFwzjNew) {
    // Read as every amount box is read and checked: "1,200" is 1200.
    bool ok = false;
    const Money rent = AmountOfText(text, &ok);
    if (!ok) {
      ui::info(QStringLiteral("新的每月租金输入不正确,请输入数值型!"));
      edit->setFocus();
      return false;
    }
    cdsCb.setValue(renewalColumn(edit), rent.toYuan());
    return true;
  }
  // The format wants two digits for month and day, so "2024-1-5" is refused, and so is an emptied
  // box: a renewal date can be changed here but not cleared. The row is not touched on refusal.
  const QDate date = QDate::fromString(text, kDay);
  if (!date.isValid()) {
    ui::info(QStringLiteral("日期输入不正确，请按 yyyy-mm-dd 输入！"));
    edit->setFocus();
    return false;
  }
  cdsCb.setValue(renewalColumn(edit), date);
  return true;
}

void TfrmSf::RenewalExit(QLineEdit* edit) {
  // Outside an edit the boxes only display the bill, and a late focus change must not write to the
  // row.
  if (!editing_ || cdsCb.state() != db::Query::State::Edit) return;
  if (!storeRenewal(edit)) return;
  // The contract end reaches the tenancy on payment; it changes neither rent nor dates.
  if (edit != edtEnddate) changePaymentType();
  loadRow();
}

bool TfrmSf::takeTypedRenewal() {
  if (!gbRenewal) return true;
  bool taken = false, recompute = false;
  // All changed boxes are stored before anything is recomputed or reloaded. Reloading after the
  // first would overwrite what is still only typed in the others, and a new date and a new rent
  // entered together need just one recomputation with both in place.
  for (QLineEdit* box : {edtZjyxq, edtEnddate, edtFwzjNew}) {
    if (!renewalTyped(box)) continue;
    // The first unreadable box stops the save. The window stays in edit, with the cursor in that
    // box.
    if (!storeRenewal(box)) return false;
    taken = true;
    // Once set the flag stays set, whatever box comes next. A changed contract end alone leaves it
    // false, so rent and dates are not worked out again.
    recompute = recompute || box != edtEnddate;
  }
  if (recompute) changePaymentType();
  if (taken) loadRow();
  return true;
}

// The order matters. The charges are taken in before the renewal because `takeTypedRenewal` may
// reload every box from the row, which would wipe a charge that was typed but not yet stored. A
// refusal at any step returns without leaving edit, so the operator can correct the entry and save
// again.
void TfrmSf::btnSaveClick() {
  if (!checkRight() || !CheckAmountBoxes(this)) return;
  // What the boxes hold is what is saved, left or not.
  takeTypedCharges();
  if (!takeTypedRenewal()) return;
  const QString refused = bill::SaveOpenBill(dm_, cdsCb);
  if (!refused.isEmpty()) return ui::info(refused);
  backToBrowse();
}

void TfrmSf::btnDelClick() {
  if (!checkRight() || refuseEmpty(QStringLiteral("没有可删除的数据!"))) return;
  // Only the presence of a lock message counts here; its text is replaced by one that speaks of
  // deleting.
  if (!bill::ReadingLockMessage(cdsCb, dm_.appState().OperatorName).isEmpty())
    return ui::info(QStringLiteral("该抄表数据已经加锁，你没有权力删除数据!"));
  if (!ui::askDestructive(QStringLiteral("是否要删除该抄表信息"))) return;
  const QString refused = bill::DeleteOpenBill(dm_, cdsCb);
  if (!refused.isEmpty()) ui::info(refused);
  // The list is read again even after a refusal, so it shows what the database holds.
  cdsCb.reopen();
  afterListChange();
}

void TfrmSf::BitBtn7Click() {
  if (!checkRight() || refuseEmpty(QStringLiteral("没有可收费的抄表记录!"))) return;
  // The house number is required only when the window runs under function code 28, the code
  // `InstallPaymentWindowOpener` sets while it opens this window.
  if (dm_.appState().CurrentFunctionCode == 28 && cdsCb.asString(QStringLiteral("fw_code")).trimmed().isEmpty())
    return ui::info(QStringLiteral("房号不能为空!"));
  CollectBill(dm_, cdsCb);
  // The result of the cashier is not looked at: the search runs again either way, so a bill just
  // paid drops out of the open ones. It uses the current contents of the search boxes.
  BitBtn5Click();
}

void TfrmSf::BitBtn6Click() {
  if (!checkRight() || cdsCb.isEmpty()) return;
  try {
    bill::ComputeLateFee(cdsCb, Clock::today(), dm_.appSettings());
  } catch (const db::Error& e) {
    return ui::info(e.message());
  }
  // The late fee was written into the dataset behind the model, so the grid and the boxes have to
  // be told separately. After a database error neither is refreshed and the error text is shown.
  model_.refresh();
  loadRow();
  ui::info(QStringLiteral("计算滞纳金处理完毕！"));
}

// Prints the current bill from a query of its own, so the list keeps its rows and position. An
// empty `selectionMemo` gives the plain print; otherwise that memo receives the selected fees in
// capitals and the caption memos are switched off.
void TfrmSf::printBill(const QString& templateName, const QString& selectionMemo) {
  db::Query print(dm_.connection());
  QString sql;
  // Without a current row, or with a bill tied to no house, `sql` stays empty, the print query is
  // never opened, and the user gets the same message as for an empty result.
  if (!cdsCb.isEmpty() && !cdsCb.isNull(QStringLiteral("fw_id")))
    dm_.BuildSql(24, cdsCb.asString(QStringLiteral("id")), QString(), true, sql);
  if (!sql.isEmpty()) print.open(sql);
  if (!print.isOpen() || print.isEmpty()) return ui::info(report::kNoDataMessage);
  report::PrintJob job;
  job.templateName = templateName;
  bill::AddProductFooter(job, dm_.appState().Product);
  if (!selectionMemo.isEmpty()) {
    job.captionMemos = false;
    job.memos.insert(selectionMemo, bill::SelectedFeesInCapitals(print, dm_.appSettings().SpecialPrint2));
  }
  report::printDocument(job, *bill::BillPrintRows(print, dm_.appState().Product));
}

void TfrmSf::BitBtn24Click() {
  printBill(QStringLiteral("bill.frf"), isOn(dm_.appSettings().SpecialPrint1) ? QStringLiteral("Memo_ts1") : QString());
}

void TfrmSf::BitBtn12Click() { printBill(QStringLiteral("bill_1.frf"), QStringLiteral("Memo_ts2")); }

void TfrmSf::BitBtn16Click() {
  if (refuseEmpty(QStringLiteral("没有可编辑的数据!"))) return;
  const QString lock = bill::ReadingLockMessage(cdsCb, dm_.appState().OperatorName);
  if (!lock.isEmpty()) return ui::info(lock);
  TfrmEdit_zj periods(dm_, cdsCb, this);
  ui::showModal(&periods);
  // The dialog works on the same dataset, so no new query is needed: the grid is redrawn and the
  // boxes are filled again from the same row.
  model_.refresh();
  loadRow();
}

void TfrmSf::btnExcelClick() { GetAllClass().Form.GridToExcel(grid, dm_.appState().RightExport); }
void TfrmSf::BitBtn13Click() { GetAllClass().Form.GridToExcel(gridKh, dm_.appState().RightExport); }

// Both pages share the footer label, so each switch must fill it anew. Going back to the first
// page repeats the search, and going to the second sums again, which takes in bills changed or
// paid in the meantime.
void TfrmSf::pageChanged(int page) {
  btnExcel->setVisible(page == 0);
  BitBtn13->setVisible(page != 0);
  if (page == 0) return BitBtn5Click();
  cdsStat_kh.open(bill::OpenBillSumsByClientSql());
  modelKh_.refresh();
  ui::SetWrappedFooter(lblFooter, bill::FooterLine(cdsStat_kh, footerSumsKh_));
  if (!cdsStat_kh.isEmpty()) gridKh->selectRow(0);
}

void TfrmSf::BitBtn14Click() {
  if (!cdsStat_kh.isOpen() || cdsStat_kh.isEmpty()) return ui::info(report::kNoDataMessage);
  const QModelIndex current = gridKh->currentIndex();
  // The grid's current row is separate from the position of the query, so the query is moved to it
  // before the tenant and month are read. Without a current cell the query stays where it stands.
  if (current.isValid()) cdsStat_kh.moveTo(current.row());
  const QString tenant = cdsStat_kh.asString(QStringLiteral("lxr"));
  if (tenant.isEmpty()) return ui::info(report::kNoDataMessage);
  db::Query print(dm_.connection());
  print.open(bill::ClientBillPrintSql(cdsStat_kh.asString(QStringLiteral("thismonth")), tenant,
                                      dm_.appState().OperatorName, Clock::now()));
  report::PrintJob job;
  job.templateName = QStringLiteral("bill_kh.frf");
  job.noticeDialog = false;
  job.captionMemos = false;
  job.noticeMemo = false;
  report::printDocument(job, *bill::BillPrintRows(print, dm_.appState().Product));
}

// The dispatcher gets a factory and builds the window when code 28 is opened. It yields null when
// the data module has no `cdsCb` dataset. The data module is captured by reference and must
// outlive the registration.
void RegisterPaymentForm(Tclass_ctr_form& dispatcher, DataModule& dm) {
  dispatcher.RegisterForm(28, [&dm]() -> QDialog* {
    db::Query* bills = dm.dataset(QStringLiteral("cdsCb"));
    return bills ? new TfrmSf(dm, *bills) : nullptr;
  });
}

void InstallPaymentWindows(Tclass_ctr_form& dispatcher, DataModule& dm) {
  RegisterPaymentForm(dispatcher, dm);
  RegisterCashierForm(dispatcher, dm);
  RegisterPaidBillsForm(dispatcher, dm);
  RegisterDocumentPictureForms(dispatcher, dm);
  InstallPaymentWindowOpener(dispatcher, dm);
}

// The dispatcher and the data module are held by reference in the stored opener, so both must live
// as long as it can be called.
void InstallPaymentWindowOpener(Tclass_ctr_form& dispatcher, DataModule& dm) {
  SetPaymentWindowOpener([&dispatcher, &dm](const QString& houseCode) {
    AppState& state = dm.appState();
    // The function code is switched to 28 around the opening, as the house number test in
    // `BitBtn7Click` depends on it, and the caller's code is put back afterwards.
    const int before = state.CurrentFunctionCode;
    state.CurrentFunctionCode = 28;
    // The constructor has already listed bills with empty search boxes, so the house code is
    // filled in and the search run a second time. The code is captured by reference, so this
    // callback must run before the opener returns. A form of another type is left untouched.
    dispatcher.OpenForm(28, QStringLiteral("租户交钱"), [&houseCode](QDialog* form) {
      if (auto* window = dynamic_cast<TfrmSf*>(form)) {
        window->edtFh->setText(houseCode);
        window->BitBtn5Click();
      }
    });
    state.CurrentFunctionCode = before;
  });
}
