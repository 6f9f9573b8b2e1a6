/*
 * Lets the user edit the program's basic settings in a dialog of four tabs and shows it from a
 * form dispatcher or right after login. The values have three homes: one row of the cs table,
 * display names in fields.ini and yes/no switches in login.ini. The constructor builds the tabs
 * first, then loads all three into the controls; showing the dialog puts the row into edit, and
 * btnOkClick checks the input, saves the row, writes the files and ends the event loops. Closing
 * without OK drops the pending row edit.
 */
#include "lodgedesk/shell/usystem2.h"

#include <QTimer>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "common/engine/app_state.h"
#include "lodgedesk/engine/dm.h"
#include "common/engine/lookup_checks.h"
#include "common/engine/settings.h"
#include "common/shell/ctr_form.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

namespace {

const QString kFieldsSection = QStringLiteral("Ffield");
const QString kLoginSection = QStringLiteral("login1");

// fields.ini keys in the order they are read and written.
const char* const kNameKeys[] = {"field0", "field01", "field1", "field2", "field3", "field4",
                                 "field5", "field6",  "rs",     "ls",     "db",     "mq",
                                 "yjname1", "yjname2", "yjname3", "yjname4"};
// login.ini keys in the order they are read, and in the order they are written.
const char* const kSwitchReadOrder[] = {"qxcb",  "fyx_sf", "dy_tf",   "is_dy_tz", "is_dy_sf",
                                        "is_ds", "is_zd",  "is_sb",   "sd_ft",    "is_sdbl",
                                        "rzts",  "is_card", "is_dz"};
// Holds the same keys as the read order, with is_sdbl and sd_ft swapped. Both lists are looked up
// with at(), which throws for an absent key, so a key added here also needs a switchBox call in
// switchesPage.
const char* const kSwitchWriteOrder[] = {"qxcb",  "fyx_sf", "dy_tf",   "is_dy_tz", "is_dy_sf",
                                         "is_ds", "is_zd",  "is_sb",   "is_sdbl",  "sd_ft",
                                         "rzts",  "is_card", "is_dz"};

// Makes the application's event loops return, nested dialog loops included; the exec call in
// RunAfterLogin then returns 0.
void leaveEventLoops() { QCoreApplication::exit(0); }

// Keeps the hook in a function-local static, so it is built on first use and does not depend on
// the order in which other globals are initialised.
std::function<void()>& terminateHook() {
  static std::function<void()> hook = leaveEventLoops;
  return hook;
}

QString fieldsIni() { return paths::installFile(QStringLiteral("fields.ini")); }
QString loginIni() { return paths::installFile(QStringLiteral("login.ini")); }

// These captions serve twice: as form labels in alarmPage and as the name of the offending box in
// the refusal message of btnOkClick, so both places read alike.
const QString kReadingDaysCaption = QStringLiteral("默认抄表提前多少天：");
const QString kExpiryDaysCaption = QStringLiteral("合同到期提醒提前多少天：");

// The value a day-count edit puts into its column: the count read, or NULL for an empty text.
QVariant numberValue(const QString& text) {
  // Text of blanks alone counts as empty too and becomes NULL, not 0.
  if (text.trimmed().isEmpty()) return QVariant();
  return WholeNumberOfText(text);
}

}  // namespace

// The limit counts bytes of the encoded text, not characters.
GbkLengthValidator::GbkLengthValidator(int maxBytes, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes) {}

// In GBK a Chinese character takes two bytes and an ASCII letter one, so "水费A" counts 5. When Qt
// offers no GBK encoder, the size in the system's local encoding is used instead, and the count
// then depends on that encoding.
int GbkLengthValidator::byteLength(const QString& text) {
  QStringEncoder gbk("GBK");
  if (!gbk.isValid()) return int(text.toLocal8Bit().size());
  return int(QByteArray(gbk.encode(text)).size());
}

// Answers Invalid rather than Intermediate for text that is too long, so the line edit refuses the
// keystroke at once. With a limit of 8, four Chinese characters fit and a further letter is
// rejected.
QValidator::State GbkLengthValidator::validate(QString& input, int&) const {
  return byteLength(input) <= maxBytes_ ? Acceptable : Invalid;
}

// An empty function puts the default back, so the hook that btnOkClick calls can always be called.
void TfrmSystem2::SetTerminateHook(std::function<void()> hook) {
  terminateHook() = hook ? std::move(hook) : leaveEventLoops;
}

TfrmSystem2::TfrmSystem2(db::Query& cdsCs, db::Query& cdsPublic, const bool& rightDataOperation,
                         FunctionState* functions, QWidget* parent)
    : QDialog(parent), cs_(cdsCs), public_(cdsPublic), rightDataOperation_(rightDataOperation),
      functions_(functions) {
  setObjectName(QStringLiteral("frmSystem2"));
  setWindowTitle(QStringLiteral("基本设置(这里的设置很重要)"));

  // The pages must be built before any value is loaded: basePage and alarmPage create the row's
  // edits, while namesPage and switchesPage fill the maps that the loops below search by key.
  pages_ = new QTabWidget;
  pages_->setObjectName(QStringLiteral("PageControl1"));
  pages_->addTab(basePage(), QStringLiteral("基础信息"));
  pages_->addTab(namesPage(), QStringLiteral("费用参数"));
  pages_->addTab(switchesPage(), QStringLiteral("其他参数"));
  pages_->addTab(alarmPage(), QStringLiteral("报警参数设置"));

  ckIszc_ = new QCheckBox(QStringLiteral("登录时不再显示此窗体"));
  ckIszc_->setObjectName(QStringLiteral("ckIszc"));
  btnOk_ = new QPushButton(QStringLiteral("确定"));
  btnOk_->setObjectName(QStringLiteral("btnOk"));
  btnOk_->setDefault(true);
  btnOk_->setMinimumWidth(90);
  connect(btnOk_, &QPushButton::clicked, this, [this] { btnOkClick(); });

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(ckIszc_);
  bottom->addStretch();
  bottom->addWidget(btnOk_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_, 1);
  layout->addLayout(bottom);

  // Display names and switches from the two files; an absent key gives an empty edit and an
  // unticked box, and only "1" ticks it.
  auto& files = GetAllClass().FileBase;
  for (const char* key : kNameKeys)
    nameEdits_.at(QString::fromLatin1(key))
        ->setText(files.ReadIniString(fieldsIni(), kFieldsSection, QString::fromLatin1(key)));
  for (const char* key : kSwitchReadOrder)
    switches_.at(QString::fromLatin1(key))
        ->setChecked(files.ReadIniString(loginIni(), kLoginSection, QString::fromLatin1(key)) ==
                     QLatin1String("1"));

  // The dataset is shared with the caller, so it is opened only when it is not open yet and stays
  // open after the dialog is gone.
  if (!cs_.isOpen()) cs_.open(QStringLiteral("select * from cs"));
  loadRow();
  resize(sizeHint());
}

// Covers the ways of closing that do not pass through reject, so no half-edited row stays behind
// in the shared dataset. The function state is optional; when given, its current function goes
// back to the previous one.
TfrmSystem2::~TfrmSystem2() {
  cancelRowEdits();
  if (functions_) functions_->current = functions_->previous;
}

QSize TfrmSystem2::sizeHint() const { return QSize(760, 520).expandedTo(QDialog::minimumSizeHint()); }

QWidget* TfrmSystem2::basePage() {
  auto* page = new QWidget;
  edtcomp_ = new QLineEdit;
  edtcomp_->setObjectName(QStringLiteral("edtcomp"));
  edit2_ = new QLineEdit;
  edit2_->setObjectName(QStringLiteral("Edit2"));
  settleDay_ = new QSpinBox;
  settleDay_->setObjectName(QStringLiteral("RzSpinEdit3"));
  // 28 is the last day that every month has; -1 and 0 are the special cases explained in the note
  // below. The spin box clamps what it is given, so a stored 31 would show as 28 and be saved as
  // 28 on OK.
  settleDay_->setRange(-1, 28);
  settleDay_->setMinimumWidth(80);
  ckMoney_ = new QCheckBox(QStringLiteral("金额取整"));
  ckMoney_->setObjectName(QStringLiteral("ckMoney"));

  auto* day = new QHBoxLayout;
  day->addWidget(settleDay_);
  day->addWidget(new QLabel(QStringLiteral("（号）")));
  day->addStretch();

  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignRight);
  form->setVerticalSpacing(12);
  form->addRow(QStringLiteral("企业名称："), edtcomp_);
  form->addRow(QStringLiteral("联系电话："), edit2_);
  form->addRow(QStringLiteral("默认每月结算时间："), day);
  auto* note = new QLabel(QStringLiteral("（为-1表示什么时候入住就什么时候结算收费，为零则表示月底\n"
                                         "结算费用， 输入结算时间范围是0－28号）"));
  note->setStyleSheet(QStringLiteral("color: #7a1f1f;"));
  form->addRow(QString(), note);
  form->addRow(QString(), ckMoney_);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(40, 30, 40, 20);
  layout->addLayout(form);
  layout->addStretch();
  return page;
}

// Creates the edit and files it under its ini key, which is how the constructor and btnOkClick
// find it again. It has no parent until the caller adds it to a layout.
QLineEdit* TfrmSystem2::nameEdit(const char* key, int maxBytes) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QStringLiteral("edt_%1").arg(QString::fromLatin1(key)));
  edit->setValidator(new GbkLengthValidator(maxBytes, edit));
  edit->setMaximumWidth(140);
  nameEdits_[QString::fromLatin1(key)] = edit;
  return edit;
}

QWidget* TfrmSystem2::namesPage() {
  // A group of name edits in two columns of label and edit.
  auto group = [this](const QString& caption, std::initializer_list<std::pair<const char*, const char*>> rows,
                      int maxBytes) {
    auto* box = new QGroupBox(caption);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(10);
    int i = 0;
    for (const auto& [label, key] : rows) {
      // Two pairs share a row, each pair taking two grid columns: item 3 gives row 1 and column 2,
      // so its label sits in column 2 and its edit in column 3.
      const int row = i / 2, col = (i % 2) * 2;
      grid->addWidget(new QLabel(QString::fromUtf8(label)), row, col, Qt::AlignRight);
      grid->addWidget(nameEdit(key, maxBytes), row, col + 1);
      ++i;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return box;
  };
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(group(QStringLiteral("房屋信息水电表名称（最多输入2个中文字）"),
                          {{"表一名称：", "rs"}, {"表二名称：", "ls"}, {"表三名称：", "db"}, {"表四名称：", "mq"}},
                          6));
  layout->addWidget(group(QStringLiteral("房屋信息四项费用名称（最多输入4个中文字）"),
                          {{"费用一名称：", "field0"},
                           {"费用二名称：", "field01"},
                           {"费用三名称：", "field1"},
                           {"费用四名称：", "field2"},
                           {"费用五名称：", "field3"},
                           {"费用六名称：", "field4"},
                           {"费用七名称：", "field5"},
                           {"费用八名称：", "field6"}},
                          8));
  layout->addWidget(group(QStringLiteral("押金名称（最多输入4个中文字）"),
                          {{"押金名称一：", "yjname1"},
                           {"押金名称二：", "yjname2"},
                           {"押金名称三：", "yjname3"},
                           {"押金名称四：", "yjname4"}},
                          8));
  layout->addStretch();
  return page;
}

// Registers the box under its login.ini key, as nameEdit does for the names; both the load and the
// save loop need that entry.
QCheckBox* TfrmSystem2::switchBox(const char* key, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption));
  box->setObjectName(QStringLiteral("ck_%1").arg(QString::fromLatin1(key)));
  switches_[QString::fromLatin1(key)] = box;
  return box;
}

QWidget* TfrmSystem2::switchesPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setSpacing(10);
  layout->addWidget(switchBox("qxcb", "水电费每月都必需收取（不打勾则水电跟租金一样，按月、季度或年收取）。"));
  layout->addWidget(switchBox("fyx_sf", "管理费、卫生费等费用项每月都收。"));
  layout->addWidget(switchBox("dy_tf", "退房功能点确定马上打印退房单（不勾则退房单到错误纠正的退房纠正补打）。"));
  layout->addWidget(
      switchBox("is_dy_tz", "每次打印单据都弹出通知信息输入界面（比如通知水电涨价可打印在单据上，避免人工通知）。"));
  layout->addWidget(switchBox("sd_ft", "启用水电分摊功能（根据用量进行分摊，用的多分摊的多）。"));
  layout->addWidget(switchBox("is_dy_sf", "租户交钱功能点收费按钮后马上打印收费单。"));
  layout->addWidget(
      switchBox("is_ds", "每月有多收多少度水电费的情况（即每月根据表刻度计算用量后再另外多少几度水电费用）。"));
  layout->addWidget(switchBox("is_zd", "水电有最低用量情况和水电损耗情况。"));
  layout->addWidget(switchBox("is_sb", "需要体现每个房间有哪些设备（勾上则房屋信息会出现设备项目）。"));
  auto* pair = new QHBoxLayout;
  pair->addWidget(switchBox("is_sdbl", "启用水电倍率功能。"));
  pair->addSpacing(40);
  pair->addWidget(switchBox("rzts", "启用费用有效期差异化。"));
  pair->addStretch();
  layout->addLayout(pair);
  layout->addWidget(switchBox("is_dz", "启用租金递增功能。"));
  // Card mode is kept through load and save but not offered here.
  QCheckBox* card = switchBox("is_card", "启用刷卡模式。");
  // No layout takes this box, so the page is made its parent by hand and deletes it. The explicit
  // hide keeps it from appearing when the page is shown.
  card->setParent(page);
  card->hide();
  layout->addStretch();
  return page;
}

QWidget* TfrmSystem2::alarmPage() {
  auto* page = new QWidget;
  auto days = [this](const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(80);
    // The dialog watches these edits to notice when the focus leaves them; see eventFilter.
    edit->installEventFilter(this);
    return edit;
  };
  readingDays_ = days("RzDBEdit5");
  expiryDays_ = days("RzDBEdit6");
  auto withUnit = [](QLineEdit* edit) {
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(new QLabel(QStringLiteral("（天）")));
    row->addStretch();
    return row;
  };
  auto* uniform = new QPushButton(QStringLiteral("所有房间统一提前天数"));
  uniform->setObjectName(QStringLiteral("Button1"));
  // Keeps Enter on the OK button, even while this button has the focus.
  uniform->setAutoDefault(false);
  connect(uniform, &QPushButton::clicked, this, [this] { Button1Click(); });

  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignRight);
  form->setVerticalSpacing(14);
  auto* reading = withUnit(readingDays_);
  // The row holds the edit, the unit label and a stretch. Inserting at 2 puts the gap after the
  // label, and 3 then puts the button between the gap and the stretch, so it stays on the left.
  reading->insertSpacing(2, 16);
  reading->insertWidget(3, uniform);
  form->addRow(kReadingDaysCaption, reading);
  form->addRow(kExpiryDaysCaption, withUnit(expiryDays_));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(40, 30, 40, 20);
  layout->addLayout(form);
  layout->addStretch();
  return page;
}

// The data-bound controls show the settings row.
void TfrmSystem2::loadRow() {
  // With no row to read, the texts stay blank, the settlement day is 0 and the boxes are unticked.
  const bool any = cs_.isOpen() && !cs_.isEmpty();
  auto text = [&](const char* f) { return any ? cs_.asString(QString::fromLatin1(f)) : QString(); };
  edtcomp_->setText(text("comp"));
  edit2_->setText(text("lxdh"));
  settleDay_->setValue(any ? int(cs_.asInt(QStringLiteral("mrjz"))) : 0);
  ckMoney_->setChecked(any && cs_.asBool(QStringLiteral("ismoney")));
  // The columns rs and mq of this row hold day counts; the keys of the same names in fields.ini
  // hold meter names and belong to nameEdits_.
  readingDays_->setText(text("rs"));
  expiryDays_->setText(text("mq"));
  ckIszc_->setChecked(any && cs_.asBool(QStringLiteral("iszc")));
}

// The data-bound controls put their values into the row being edited.
void TfrmSystem2::putRowValues() {
  cs_.setValue(QStringLiteral("comp"), edtcomp_->text());
  cs_.setValue(QStringLiteral("lxdh"), edit2_->text());
  cs_.setValue(QStringLiteral("mrjz"), settleDay_->value());
  cs_.setValue(QStringLiteral("ismoney"), ckMoney_->isChecked());
  cs_.setValue(QStringLiteral("rs"), numberValue(readingDays_->text()));
  cs_.setValue(QStringLiteral("mq"), numberValue(expiryDays_->text()));
  cs_.setValue(QStringLiteral("iszc"), ckIszc_->isChecked());
}

// Both reject and the destructor call this; the state test makes it do nothing when no edit is
// pending.
void TfrmSystem2::cancelRowEdits() {
  if (cs_.isOpen() && cs_.state() != db::Query::State::Browse) cs_.cancel();
}

void TfrmSystem2::FormShow() {
  pages_->setCurrentIndex(0);
  // A dialog can receive more than one show event; the state test keeps a later one from starting
  // a second edit or insert. An empty table gets a new row, so the first save creates the
  // settings.
  if (cs_.state() == db::Query::State::Browse) {
    if (cs_.isEmpty()) cs_.insert();
    else cs_.edit();
  }
}

void TfrmSystem2::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

// Closing by the close box saves nothing; the pending row edits are dropped.
void TfrmSystem2::reject() {
  cancelRowEdits();
  QDialog::reject();
}

bool TfrmSystem2::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the edit within the window; a message box taking the focus is no leaving, or
  // the check's own message would start it again.
  if (event->type() == QEvent::FocusOut && (watched == readingDays_ || watched == expiryDays_)) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      edtlsExit(static_cast<QLineEdit*>(watched));
  }
  // The event is passed on, so the edit still handles its own loss of focus.
  return QDialog::eventFilter(watched, event);
}

// An edit left empty turns into "0". One that never had the focus can stay empty, and numberValue
// then stores NULL. The focus moves on whatever the check finds; btnOkClick does the refusing
// before a save.
void TfrmSystem2::edtlsExit(QLineEdit* edit) {
  if (edit->text().isEmpty()) edit->setText(QStringLiteral("0"));
  CheckNumeric(edit->text());
}

// Writes the lead days straight into the house and tenancy tables. The settings row is not touched
// here: the number in the edit reaches it only through OK.
void TfrmSystem2::Button1Click() {
  if (!rightDataOperation_) {
    ui::info(kNoDataRightMessage);
    return;
  }
  // The days are pasted into the statements unquoted, so only a whole number will do.
  bool whole = false;
  const double count = WholeNumberOfText(readingDays_->text(), &whole);
  if (readingDays_->text().trimmed().isEmpty() || !whole || count < 0 || count > 9999) {
    ui::info(QStringLiteral("抄表提前天数请输入整数!"));
    return;
  }
  // The statement text is built from the checked number, not from what was typed: 15 gives
  // "tq_ts=15", while -1 and 10000 were turned away above. The range test also comes before the
  // cast, so the cast cannot overflow.
  const QString days = QString::number(qint64(count));
  if (!ui::ask(QStringLiteral("是否确定要把抄表提前天数统一为：") + days + QStringLiteral("(天)"))) return;

  // Both statements or neither, and a failure is reported rather than called done.
  db::Connection* c = public_.connection();
  QString failure;
  try {
    // Thrown inside the try so that a missing connection is reported the same way as a failed
    // statement.
    if (!c) throw db::Error(QStringLiteral("没有连接数据库"), QString());
    db::Transaction tx(*c);
    public_.setSql(QStringLiteral("update baseinfo set tq_ts=%1 where flag=4 and expand10=true").arg(days));
    public_.execute();
    public_.setSql(QStringLiteral("update client_into set tq_ts=%1 where istrue=true").arg(days));
    public_.execute();
    tx.commit();
  } catch (const db::Error& e) {
    failure = e.message();
  }
  // The message waits until the try block has been left, so the transaction object is already gone
  // while the box is open.
  if (!failure.isEmpty()) {
    ui::info(QStringLiteral("处理失败，数据没有修改：") + failure);
    return;
  }
  ui::info(QStringLiteral("处理完毕,请重新启动软件！"));
}

bool TfrmSystem2::CheckCompanyFields() {
  // Values and captions are matched by position; keep the two lists in the same order.
  return CheckAllNotEmpty({edtcomp_->text(), edit2_->text()},
                          {QStringLiteral("公司名称"), QStringLiteral("联系电话")});
}

void TfrmSystem2::btnOkClick() {
  if (!rightDataOperation_) {
    ui::info(kNoDataRightMessage);
    return;
  }
  if (!CheckCompanyFields()) return;
  // A day count that is no whole number cannot go into its column: the box is named.
  for (const auto& [days, caption] :
       {std::pair{readingDays_, kReadingDaysCaption}, std::pair{expiryDays_, kExpiryDaysCaption}}) {
    const QString refusal = CountRefusal(days->text(), caption);
    if (refusal.isEmpty()) continue;
    ui::info(refusal);
    // 3 is the position of the alarm tab in the constructor's addTab order and must follow it if
    // tabs are added or moved.
    pages_->setCurrentIndex(3);
    days->setFocus();
    return;
  }

  try {
    // FormShow has normally begun the edit already; this covers a dataset that is back in Browse
    // when OK is pressed.
    if (cs_.state() == db::Query::State::Browse) {
      if (cs_.isEmpty()) cs_.insert();
      else cs_.edit();
    }
    putRowValues();
    SaveSettingsRow(cs_);
  } catch (const db::Error& e) {
    // Returns with the dialog still open and before any file is written, so a row that could not
    // be saved leaves both ini files as they were.
    ui::info(e.message());
    return;
  }

  QList<std::pair<QString, QString>> names;
  for (const char* key : kNameKeys) {
    const QString k = QString::fromLatin1(key);
    names.append({k, nameEdits_.at(k)->text().trimmed()});
  }
  QList<std::pair<QString, bool>> switches;
  for (const char* key : kSwitchWriteOrder) {
    const QString k = QString::fromLatin1(key);
    switches.append({k, switches_.at(k)->isChecked()});
  }
  WriteSettingsFiles(AppDir(), names, switches);

  ui::info(QStringLiteral("启动系统成功,请重新启动本系统!"));
  accept();
  // Called last, after the dialog has its accepted result, because the default hook also ends the
  // application's main loop.
  terminateHook()();
}

// The stored function keeps a reference to dm and the bare functions pointer, so both must live as
// long as the dispatcher can create the form.
void RegisterSystem2Form(Tclass_ctr_form& dispatcher, TDM& dm, FunctionState* functions) {
  dispatcher.RegisterForm(
      5, [&dm, functions] { return new TfrmSystem2(dm.cdsCs, dm.cdsPublic, dm.state.RightDataOperation, functions); },
      true);
}

bool ShowSettingsAtStart(TDM& dm, FunctionState* functions) {
  // A ticked iszc suppresses the dialog, but an empty table does not, so a fresh data file still
  // asks for its settings. A true result means only that the dialog was shown, not that anything
  // was saved.
  if (!dm.cdsCs.isOpen() || (!dm.cdsCs.isEmpty() && dm.cdsCs.asBool(QStringLiteral("iszc")))) return false;
  TfrmSystem2 form(dm.cdsCs, dm.cdsPublic, dm.state.RightDataOperation, functions);
  ui::showModal(&form);
  return true;
}

int RunAfterLogin(TDM& dm, Tclass_ctr_form& dispatcher, FunctionState* functions) {
  // An exit requested before the loop runs would be lost: start from inside the loop.
  QTimer::singleShot(0, &dispatcher, [&dm, &dispatcher, functions] {
    // The home page is opened first because the settings dialog is modal and would hold it back
    // until closed.
    dispatcher.Dispatch(QStringLiteral("act_base_maintp"));
    ShowSettingsAtStart(dm, functions);
  });
  return QCoreApplication::exec();
}
