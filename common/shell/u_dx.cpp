/*
 * Runs the SMS windows: a launcher, a message-text dialog and four senders built on a shared base
 * class. A sender opens its rows in a db::Query shown through a db::TableModel, and three of the
 * four let the user pick rows by a tick column stored in the table. On sending, guarded() wraps
 * the call of a Run... function, sink() carries its progress back to the window, and finishRun()
 * closes the progress dialog and shows the outcome. Constructors add their widgets first, then
 * call restore() to fill the account boxes; store() saves those once, when the window closes.
 */
#include "common/shell/u_dx.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "common/engine/dm_api.h"
#include "cs_library/csAllClass.h"
#include "common/engine/settings.h"
#include "common/shell/ctr_form.h"
#include "platform/db/table_model.h"
#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

// Function-local, so the string is built on first use. Callers get a reference to the one shared
// copy, which confirm() overwrites and askMessageText() reads back after the dialog has closed.
QString& SmsMessageText() {
  static QString text;
  return text;
}

// One file serves all the SMS windows; restore() and store() keep them apart by using the class
// name as the section.
QString SmsFormStorageFile() { return paths::mapWindowsPath(QStringLiteral("c:\\lodgx_mf_dx.ini")); }

namespace {

// Decodes the literal as UTF-8 whatever the system's locale, so this source has to stay saved and
// compiled as UTF-8.
QString smsText(const char* s) { return QString::fromUtf8(s); }

// Each list gets a query object of its own on the shared connection, so moving or reopening one
// list leaves the cursor of another alone. The caller owns the result.
std::unique_ptr<db::Query> newQuery(DataModule& dm) { return std::make_unique<db::Query>(dm.connection()); }

// Opens a list, reporting a failure in the window's way; false when it failed.
bool openList(db::Query& q, const QString& sql) {
  // No caller below tests the result. Code that depends on an open list, such as reloadList(),
  // showSelection() or the birthday send, asks isOpen() on the query instead.
  try {
    GetAllClass().DataType.OpenSQL(sql, q);
    return true;
  } catch (const db::Error&) {
    return false;  // OpenSQL has logged and shown the failure
  }
}

// Asks for the free text; empty when the user gave none.
QString askMessageText(QWidget* parent) {
  // Cleared before the dialog opens, because closing it with Escape or the title bar goes straight
  // to reject() and skips the lambda on the 退出 button. Without this line such a close would hand
  // back the text of an earlier message.
  SmsMessageText().clear();
  TfrmDxnr dialog(parent);
  ui::showModal(&dialog);
  return SmsMessageText();
}

}  // namespace

// ---- TfrmDxnr ----

TfrmDxnr::TfrmDxnr(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmDxnr"));
  setWindowTitle(smsText("短信内容"));
  auto* layout = new QVBoxLayout(this);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  layout->addWidget(memo_);
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(smsText("确定"), this);
  ok->setObjectName(QStringLiteral("btnOk"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(smsText("退出"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &TfrmDxnr::confirm);
  connect(cancel, &QPushButton::clicked, this, [this] {
    SmsMessageText().clear();
    reject();
  });
}

void TfrmDxnr::confirm() {
  // The limit counts QString characters before the line breaks are widened, so the stored text can
  // be longer: 5000 characters with 10 line breaks become 5010. Anything beyond the limit is
  // dropped without a notice.
  QString text = memo_->toPlainText().left(5000);
  // Returns without accept(), so the dialog stays open for another try and the shared text stays
  // empty.
  if (text.isEmpty()) return ui::info(smsText("请输入短信内容！"));
  // toPlainText() separates lines with a bare \n; the stored text uses \r\n.
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  SmsMessageText() = text;
  accept();
}

// ---- SmsWindowBase ----

SmsWindowBase::SmsWindowBase(DataModule& dm, const QString& className, const QString& caption, bool keepPassword,
                             QWidget* parent)
    : QDialog(parent), dm_(dm), className_(className), keepPassword_(keepPassword) {
  setObjectName(className);
  setWindowTitle(caption);
  resize(900, 600);
  auto* layout = new QVBoxLayout(this);
  auto* account = new QGroupBox(smsText("短信帐号"), this);
  auto* row = new QHBoxLayout(account);
  const SmsAccountBoxes boxes = AddSmsAccountBoxes(row, account);
  edtCheck = boxes.edtCheck;
  Edit1 = boxes.Edit1;
  Edit2 = boxes.Edit2;
  // The account box, the button row, the result box and the progress bar are the last four items
  // of the layout. addGrid() counts back four to insert above them, so adding or removing an item
  // here means changing that number too.
  layout->addWidget(account);
  buttons_ = new QWidget(this);
  new QHBoxLayout(buttons_);
  layout->addWidget(buttons_);
  // addButton() places its button in the layout of buttons_, so both must exist by now. The click
  // is left unconnected here; each derived constructor connects send_ to its own sendAll().
  send_ = addButton(smsText("发送短信"), QStringLiteral("btnSend"));
  results_ = new QPlainTextEdit(this);
  results_->setObjectName(QStringLiteral("memoResult"));
  results_->setReadOnly(true);
  results_->setPlaceholderText(smsText("发送结果"));
  results_->setMaximumHeight(120);
  layout->addWidget(results_);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  layout->addWidget(progress_);
}

// Covers a window deleted without passing through done(). The boxes can still be read here, since
// Qt deletes child widgets in the QWidget destructor, which runs after this body.
SmsWindowBase::~SmsWindowBase() { store(); }

// accept(), reject() and closing by the title bar all end up here, so the boxes are saved however
// the user leaves.
void SmsWindowBase::done(int r) {
  store();
  QDialog::done(r);
}

// Called from the derived constructors and not from the base one, because Edit3 is still null
// until TfrmDx2 has created it. The password box is filled only where keepPassword_ is set, which
// TfrmDx2 alone asks for: its send can start by itself, with nobody there to type.
void SmsWindowBase::restore() {
  const QString file = SmsFormStorageFile();
  edtCheck->setText(GetAllClass().FileBase.ReadIniString(file, className_, QStringLiteral("edtCheck_Text")));
  Edit1->setText(GetAllClass().FileBase.ReadIniString(file, className_, QStringLiteral("Edit1_Text")));
  if (keepPassword_) Edit2->setText(GetAllClass().FileBase.ReadIniString(file, className_, QStringLiteral("Edit2_Text")));
  if (Edit3) Edit3->setText(GetAllClass().FileBase.ReadIniString(file, className_, QStringLiteral("Edit3_Text")));
}

void SmsWindowBase::store() {
  // done() and the destructor both call this, and the first call wins. Edits made after a window
  // has been closed once are therefore not saved; the launcher builds a new window for each
  // opening.
  if (stored_) return;
  stored_ = true;
  const QString file = SmsFormStorageFile();
  GetAllClass().FileBase.WriteIniString(file, className_, QStringLiteral("edtCheck_Text"), edtCheck->text());
  GetAllClass().FileBase.WriteIniString(file, className_, QStringLiteral("Edit1_Text"), Edit1->text());
  if (keepPassword_) GetAllClass().FileBase.WriteIniString(file, className_, QStringLiteral("Edit2_Text"), Edit2->text());
  if (Edit3) GetAllClass().FileBase.WriteIniString(file, className_, QStringLiteral("Edit3_Text"), Edit3->text());
}

SmsAccountBoxes AddSmsAccountBoxes(QBoxLayout* row, QWidget* parent) {
  auto box = [&](const char* label, const char* name) {
    row->addWidget(new QLabel(smsText(label), parent));
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    row->addWidget(e);
    return e;
  };
  // A braced list is evaluated from left to right, so the boxes enter the row in the order
  // written. Arguments of an ordinary function call would give no such guarantee.
  SmsAccountBoxes b{box("企业编号：", "edtCheck"), box("短信帐号：", "Edit1"), box("密码：", "Edit2")};
  b.Edit2->setEchoMode(QLineEdit::Password);
  return b;
}

// Reads the boxes afresh on each call, so a run uses what they hold when it starts. Only these
// three values are set here; TfrmDx1 adds the message format for lodgehome itself.
SmsAccount SmsWindowBase::account() const { return {edtCheck->text(), Edit1->text(), Edit2->text()}; }

// Grids stack in the order of the calls. With the four fixed items in place the first grid goes to
// index 4 - 4 = 0 and the next to 5 - 4 = 1, below it. The stretch of 1 gives the grids the spare
// height.
QTableView* SmsWindowBase::addGrid(const QString& title, db::TableModel* model, const QString& objectName) {
  auto* group = new QGroupBox(title, this);
  auto* l = new QVBoxLayout(group);
  auto* view = new QTableView(group);
  view->setObjectName(objectName);
  view->setModel(model);
  view->horizontalHeader()->setStretchLastSection(true);
  l->addWidget(view);
  // Grids go above the account box and the buttons.
  static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->count() - 4, group, 1);
  return view;
}

QPushButton* SmsWindowBase::addButton(const QString& text, const QString& objectName) {
  auto* b = new QPushButton(text, buttons_);
  b->setObjectName(objectName);
  buttons_->layout()->addWidget(b);
  return b;
}

// The four callbacks are, in order: start with the total, progress so far, a result line, and the
// question whether to stop. They capture this, so the sink must not outlive the window.
SmsRunSink SmsWindowBase::sink() {
  return {[this](int total) {
            progress_->setRange(0, total);
            progress_->setValue(0);
            // Drops a dialog left from an earlier start. sending_ is a QPointer, so it turns null
            // by itself when the dialog is deleted, and deleting null does nothing.
            delete sending_;
            sending_ = new QProgressDialog(smsText("正在发送短信…"), smsText("取消"), 0, total, this);
            sending_->setObjectName(QStringLiteral("SendProgress"));
            sending_->setWindowTitle(windowTitle());
            sending_->setWindowModality(Qt::WindowModal);
            // Shows the dialog at once; by default Qt waits a few seconds and leaves it out for
            // short runs.
            sending_->setMinimumDuration(0);
            // With auto reset on, reaching the total, say 10 of 10, would reset and hide the
            // dialog while the run may still have work to finish. With both off it stays until
            // finishRun() or guarded() deletes it.
            sending_->setAutoClose(false);
            sending_->setAutoReset(false);
            sending_->setValue(0);
          },
          [this](int done) {
            // For a modal QProgressDialog setValue() also processes pending events, which lets a
            // click on 取消 arrive during the run. Other events get through as well, one reason why
            // guarded() keeps the send button disabled.
            progress_->setValue(done);
            if (sending_) sending_->setValue(done);
          },
          [this](const QString& line) { results_->appendPlainText(line); },
          [this] { return sending_ && sending_->wasCanceled(); }};
}

void SmsWindowBase::guarded(const std::function<void()>& run) {
  send_->setEnabled(false);
  try {
    run();
  } catch (const db::Error&) {
    // a list that could not be opened: OpenSQL has shown it; what was sent stays sent
  }
  // Normally finishRun() has already deleted the dialog and this does nothing. It matters when a
  // db::Error leaves the run before finishRun() is reached, as the modal dialog would otherwise
  // stay over the window.
  delete sending_;
  send_->setEnabled(true);
}

void SmsWindowBase::finishRun(const SmsRunResult& result, const QString& doneMessage) {
  // The modal progress dialog goes first, so that it is not left standing behind the message. A
  // stop reason takes precedence over doneMessage, so the two are never shown together.
  delete sending_;
  if (!result.stopped.isEmpty())
    ui::info(result.stopped);
  else if (!doneMessage.isEmpty())
    ui::info(doneMessage);
}

// ---- TfrmDx ----

TfrmDx::TfrmDx(DataModule& dm, QWidget* parent)
    : SmsWindowBase(dm, QStringLiteral("TfrmDx"), smsText("短信群发收费通知"), false, parent),
      list_(newQuery(dm)),
      history_(newQuery(dm)) {
  // The model keeps working on the same query object for the life of the window; reloads reopen
  // that object instead of replacing it. After each reopening refresh() is needed to bring the
  // grid into line.
  listModel_ = new db::TableModel(&*list_,
                                    {{"thismonth", smsText("抄表月份")}, {"glc", smsText("楼栋号")}, {"fw_code", smsText("房号")},
                                     {"fwcode", smsText("内部编码")}, {"lxr", smsText("联系人")}, {"lxdh", smsText("联系电话")},
                                     {"ysje", smsText("应收金额")}, {"zjyxq", smsText("租金有效期")}, {"jzlx", smsText("收费类型")},
                                     {"jfdate1", smsText("结算时间")}, {"otherfy_dq", smsText("通知次数")},
                                     {"isqdtf", smsText("选择群发"), true}},
                                    this);
  historyModel_ = new db::TableModel(&*history_,
                                       {{"thismonth", smsText("抄表月份")}, {"glc", smsText("楼栋号")}, {"fw_code", smsText("房号")},
                                        {"lxr", smsText("联系人")}, {"lxdh", smsText("联系电话")}, {"ysje", smsText("应收金额")},
                                        {"fbr", smsText("发送人")}, {"fbrq", smsText("发送日期")}},
                                       this);
  addGrid(smsText("未缴款或欠费的信息"), listModel_, QStringLiteral("gridList"));
  // Has to be created before reloadList() runs at the end of this constructor, because that writes
  // the record count into it.
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("lblCount"));
  buttons_->layout()->addWidget(count_);
  addGrid(smsText("群发的历史短信"), historyModel_, QStringLiteral("gridHistory"));
  connect(addButton(smsText("选择全部"), QStringLiteral("btnSelectAll")), &QPushButton::clicked, this, [this] { selectAll(true); });
  connect(addButton(smsText("选择取消"), QStringLiteral("btnSelectNone")), &QPushButton::clicked, this, [this] { selectAll(false); });
  connect(addButton(smsText("清除历史短信记录"), QStringLiteral("btnClearHistory")), &QPushButton::clicked, this, &TfrmDx::clearHistory);
  connect(send_, &QPushButton::clicked, this, &TfrmDx::sendAll);
  restore();
  // Only marks still set are cleared: opening the window writes nothing when none is.
  GetAllClass().DataType.ExecuteSQL(
      QStringLiteral("update cb set isqdtf=false where isover=false and istrue=true and (isqdtf is null or isqdtf<>false)"),
      dm_.publicDataset());
  openList(*history_, QStringLiteral("select * from dx"));
  historyModel_->refresh();
  // Comes after the update above, so the bills are read with their marks already cleared.
  reloadList();
}

TfrmDx::~TfrmDx() = default;

// The lambda holds dm by reference, so the data module must outlive the dispatcher's use of it.
// Each call builds a new window without a parent.
void TfrmDx::Register(Tclass_ctr_form& dispatcher, DataModule& dm) {
  dispatcher.RegisterForm(300, [&dm] { return new TfrmDx(dm); });
}

void TfrmDx::reloadList() {
  openList(*list_, QStringLiteral("select * from cb where isover=false and istrue=true"));
  listModel_->refresh();
  // A list that failed to open counts as 0, so the label does not keep the number of the previous
  // list.
  count_->setText(smsText("记录数：") + QString::number(list_->isOpen() ? list_->recordCount() : 0));
}

void TfrmDx::selectAll(bool on) {
  // The condition is the one reloadList() selects by, so exactly the listed bills change. Keep the
  // two in step. The reload that follows is what makes the new ticks visible.
  GetAllClass().DataType.ExecuteSQL(QStringLiteral("update cb set isqdtf=") + QString::fromLatin1(on ? "true" : "false") +
                                        QStringLiteral(" where isover=false and istrue=true"),
                                    dm_.publicDataset());
  reloadList();
}

void TfrmDx::clearHistory() {
  if (!ui::askDestructive(smsText("确定要清空全部历史短信记录吗？"))) return;
  // Empties the whole table, whoever sent the notices and whatever month they belong to, which is
  // why the question comes first.
  GetAllClass().DataType.ExecuteSQL(QStringLiteral("delete * from dx"), dm_.publicDataset());
  openList(*history_, QStringLiteral("select * from dx"));
  historyModel_->refresh();
}

void TfrmDx::sendAll() {
  const QString problem = SmsAccountProblem(account());
  if (!problem.isEmpty()) return ui::info(problem);
  guarded([this] {
    // The two texts are read at each run, so a change in fields.ini applies to the next send
    // without reopening the window.
    const QString fields = AppDir() + QStringLiteral("fields.ini");
    const QString dx1 = GetAllClass().FileBase.ReadIniString(fields, QStringLiteral("Ffield"), QStringLiteral("dx1"));
    const QString dx2 = GetAllClass().FileBase.ReadIniString(fields, QStringLiteral("Ffield"), QStringLiteral("dx2"));
    // The run gets the data module's cdsTemp and not list_, so which bills are ticked has to come
    // from the table cb and not from the grid.
    finishRun(RunChargeNotices(*dm_.dataset(QStringLiteral("cdsTemp")), account(), dx1, dx2, dm_.appState().OperatorName, Clock::today(), sink()),
              smsText("短信群发发送完毕！"));
    // Reached whenever the run returns, also when finishRun() reported it as stopped. A db::Error
    // during the run skips the audit entry and the reloads below.
    WriteSmsAudit(*dm_.connection(), smsText("短信群发收费通知"), dm_.appState().OperatorName, Clock::now());
    openList(*history_, QStringLiteral("select * from dx"));
    historyModel_->refresh();
    reloadList();
  });
}

// ---- TfrmDx1 ----

TfrmDx1::TfrmDx1(DataModule& dm, QWidget* parent)
    : SmsWindowBase(dm, QStringLiteral("TfrmDx1"), smsText("短信群发祝福"), false, parent),
      list_(newQuery(dm)),
      sendRows_(newQuery(dm)),
      home_(dm.appState().Product == ProductKind::Home) {
  std::vector<db::TableModel::Column> columns{{"name", smsText("客户名称")}, {"expand1", smsText("性别")}, {"expand5", smsText("籍贯")},
                                              {"expand9", smsText("出生日期")}, {"expand4", smsText("联系电话")}};
  if (!home_) columns.push_back({"js_man", smsText("房号")});
  columns.push_back({"expand24", smsText("发送次数")});
  columns.push_back({"expand11", smsText("选择群发"), true});
  if (home_) columns.push_back({"dxze", smsText("租户类型")});
  model_ = new db::TableModel(&*list_, columns, this);
  addGrid(smsText("租房信息"), model_, QStringLiteral("gridList"));
  auto* search = new QGroupBox(smsText("查询定位"), buttons_);
  auto* row = new QHBoxLayout(search);
  row->addWidget(new QLabel(home_ ? smsText("租户类型：") : smsText("客户名称："), search));
  // Filters by tenant type in lodgehome and by client name elsewhere. Although the object name is
  // Edit3, the base member Edit3 stays null in this window, so the search text is not saved with
  // the account boxes.
  nameBox_ = new QLineEdit(search);
  nameBox_->setObjectName(QStringLiteral("Edit3"));
  row->addWidget(nameBox_);
  if (!home_) {
    row->addWidget(new QLabel(smsText("房号："), search));
    // Exists only outside lodgehome. houseBox_ is null otherwise, and search() reads it only in
    // the branch where home_ is false.
    houseBox_ = new QLineEdit(search);
    houseBox_->setObjectName(QStringLiteral("Edit4"));
    row->addWidget(houseBox_);
  }
  buttons_->layout()->addWidget(search);
  connect(addButton(smsText("查询"), QStringLiteral("btnSearch")), &QPushButton::clicked, this, &TfrmDx1::search);
  QPushButton* all = addButton(smsText("全部数据"), QStringLiteral("btnAll"));
  connect(all, &QPushButton::clicked, this, &TfrmDx1::showAll);
  all->setVisible(!home_);
  connect(addButton(smsText("选择全部"), QStringLiteral("btnSelectAll")), &QPushButton::clicked, this, [this] { selectAll(true); });
  connect(addButton(smsText("选择取消"), QStringLiteral("btnSelectNone")), &QPushButton::clicked, this, [this] { selectAll(false); });
  connect(send_, &QPushButton::clicked, this, &TfrmDx1::sendAll);
  // A tick in the grid goes into this window's selection (it is written into the row at once).
  connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
    // syncing_ is set while showSelection() writes ticks into the rows, so that those writes do
    // not come back as if the user had made them. Outside lodgehome the column alone holds the
    // ticks and selected_ stays unused.
    if (!home_ || syncing_ || !list_->isOpen()) return;
    const int id = list_->fieldIndex(QStringLiteral("id")), mark = list_->fieldIndex(QStringLiteral("expand11"));
    // The range may cover several rows and a change in any column. Re-reading the tick is harmless
    // then, since adding a client twice or removing an absent one leaves the set as it was.
    for (int r = from.row(); r <= to.row() && r < list_->recordCount(); ++r) {
      const qlonglong client = list_->valueAt(r, id).toLongLong();
      if (list_->valueAt(r, mark).toBool())
        selected_.insert(client);
      else
        selected_.remove(client);
    }
  });
  restore();
  // In lodgehome opening the window unticks every flag=2 row. Elsewhere showAll() only reads, so
  // ticks left in the table from before show up again.
  if (home_)
    selectAll(false);
  else
    showAll();
}

TfrmDx1::~TfrmDx1() = default;

// This member hides the free function of the same name, so the call below needs the leading ::.
// The selection is written into the rows before refresh(), so the grid is drawn with the final
// ticks.
void TfrmDx1::openList(const QString& sql) {
  ::openList(*list_, sql);
  showSelection();
  model_->refresh();
}

// Brings expand11 of the listed rows into line with selected_. If selected_ holds only client 7,
// and the list has 7 unticked and 9 ticked, then 7 is ticked and 9 unticked. Clients outside the
// list are not touched.
void TfrmDx1::showSelection() {
  if (!home_ || !list_->isOpen()) return;
  const int mark = list_->fieldIndex(QStringLiteral("expand11"));
  const int id = list_->fieldIndex(QStringLiteral("id"));
  if (mark < 0 || id < 0) return;
  syncing_ = true;
  try {
    for (int r = 0; r < list_->recordCount(); ++r) {
      const bool wanted = selected_.contains(list_->valueAt(r, id).toLongLong());
      // Rows that already agree are skipped, so a row is edited and posted only when its tick
      // changes.
      if (list_->valueAt(r, mark).toBool() == wanted) continue;
      list_->moveTo(r);
      list_->edit();
      list_->setValue(QStringLiteral("expand11"), wanted);
      list_->post();
    }
  } catch (const db::Error& e) {
    // Abandons the row whose edit failed, so the query is not left in edit state. Rows posted
    // before it keep their new ticks, and the rest are not tried.
    if (list_->state() != db::Query::State::Browse) list_->cancel();
    ui::info(e.message());
  }
  syncing_ = false;
}

void TfrmDx1::showAll() { openList(QStringLiteral("select * from baseinfo where flag=2 and istrue=true")); }

// Narrowing the list does not narrow the selection: in lodgehome a client ticked earlier stays in
// selected_, and so in the next run, even when the new list does not show him.
void TfrmDx1::search() {
  openList(home_ ? GreetingTypeSql(nameBox_->text()) : GreetingSearchSql(nameBox_->text(), houseBox_->text()));
}

void TfrmDx1::selectAll(bool on) {
  if (home_) {
    // The window's selection decides; the column follows it as before.
    if (on) {
      // A query of its own, so that collecting the ids does not replace the list in the grid. The
      // iif turns a null dxze into an empty string: with an empty box the pattern is '%%', which
      // an empty string matches but null would not.
      db::Query ids(dm_.connection());
      ::openList(ids, QStringLiteral("select id from baseinfo where flag=2 and iif(isnull(dxze),'',dxze) like ") +
                          db::quote(QLatin1Char('%') + nameBox_->text() + QLatin1Char('%')));
      // Adds to what is already chosen, so selecting one tenant type and then another leaves both
      // in the selection.
      for (ids.first(); !ids.eof(); ids.next()) selected_.insert(ids.asInt(QStringLiteral("id")));
      GetAllClass().DataType.ExecuteSQL(GreetingTypeSelectSql(nameBox_->text()), dm_.publicDataset());
      QStringList list;
      for (qlonglong id : selected_) list << QString::number(id);
      // Shows the whole selection and not just the latest matches. Clients 3 and 8 give "id in
      // (3,8)", in either order, as a QSet is unordered. An empty selection uses 0, because "in
      // ()" is not valid SQL.
      openList(QStringLiteral("select * from baseinfo where flag=2 and id in (") +
               (list.isEmpty() ? QStringLiteral("0") : list.join(QLatin1Char(','))) + QLatin1Char(')'));
    } else {
      // Emptied before openList() runs, since showSelection() would otherwise tick the old clients
      // again right after the update cleared them.
      selected_.clear();
      GetAllClass().DataType.ExecuteSQL(QStringLiteral("update baseinfo set expand11=false where flag=2"), dm_.publicDataset());
      openList(QStringLiteral("select * from baseinfo where flag=2"));
    }
    return;
  }
  if (on) {
    GetAllClass().DataType.ExecuteSQL(GreetingSelectAllSql(nameBox_->text()), dm_.publicDataset());
    openList(GreetingSelectedListSql());
  } else {
    GetAllClass().DataType.ExecuteSQL(QStringLiteral("update baseinfo set expand11=false where flag=2"), dm_.publicDataset());
    openList(QStringLiteral("select * from baseinfo where flag=2"));
  }
}

void TfrmDx1::sendAll() {
  const QString problem = SmsAccountProblem(account());
  if (!problem.isEmpty()) return ui::info(problem);
  // Asked only once the account has passed its check. An empty result means the user backed out,
  // and the send ends without a message.
  const QString text = askMessageText(this);
  if (text.isEmpty()) return;
  guarded([&] {
    if (home_) {
      // Finishes an edit still open in the grid before the run starts.
      if (list_->state() != db::Query::State::Browse) list_->post();
      SmsAccount a = account();
      a.messageFormat = QStringLiteral("2");
      // The rows to send to go through sendRows_, so the run does not disturb the list on screen.
      // Outside lodgehome the run below works on the grid's own query.
      finishRun(RunGreetingsTo(*sendRows_, selected_, a, text, sink()), smsText("短信群发发送完毕！"));
    } else {
      finishRun(RunGreetings(*list_, account(), text, sink()), smsText("短信群发发送完毕！"));
    }
    WriteSmsAudit(*dm_.connection(), smsText("短信群发祝福"), dm_.appState().OperatorName, Clock::now());
    // Reads the same list again to pick up what the run changed in it. In lodgehome
    // showSelection() then restores this window's ticks before the grid is redrawn; elsewhere it
    // returns at once.
    list_->reopen();
    showSelection();
    model_->refresh();
  });
}

// ---- TfrmDx2 ----

TfrmDx2::TfrmDx2(DataModule& dm, QWidget* parent)
    : SmsWindowBase(dm, QStringLiteral("TfrmDx2"), smsText("租户生日短信群发祝福"), true, parent), list_(newQuery(dm)) {
  model_ = new db::TableModel(&*list_,
                                {{"name", smsText("客户名称")}, {"expand1", smsText("性别")}, {"expand5", smsText("籍贯")},
                                 {"expand9", smsText("出生日期")}, {"expand4", smsText("联系电话")}, {"expand24", smsText("发送次数")}},
                                this);
  addGrid(smsText("租户信息"), model_, QStringLiteral("gridList"));
  // Relies on the base constructor giving the account group a QHBoxLayout; with another layout
  // type there this unchecked cast would be wrong.
  auto* row = static_cast<QHBoxLayout*>(edtCheck->parentWidget()->layout());
  row->addWidget(new QLabel(smsText("祝福内容："), edtCheck->parentWidget()));
  // Setting Edit3 is what makes restore() and store() include the greeting, so it has to happen
  // before restore() below.
  Edit3 = new QLineEdit(edtCheck->parentWidget());
  Edit3->setObjectName(QStringLiteral("Edit3"));
  row->addWidget(Edit3);
  connect(send_, &QPushButton::clicked, this, &TfrmDx2::sendAll);
  restore();
  ::openList(*list_, BirthdayListSql(Clock::today()));
  model_->refresh();
}

TfrmDx2::~TfrmDx2() = default;

// A window can be shown more than once, and autoRunDone_ limits the automatic send to one per
// window object. While the setting is off the flag stays false, so a later show checks the setting
// again.
void TfrmDx2::showEvent(QShowEvent* event) {
  SmsWindowBase::showEvent(event);
  if (autoRunDone_ || !isOn(dm_.appSettings().BirthdaySmsAuto)) return;
  autoRunDone_ = true;
  // The zero timer lets showing finish and starts the send from the event loop. Because this is
  // the timer's context object, nothing is called if the window is destroyed first.
  QTimer::singleShot(0, this, &TfrmDx2::sendAll);
}

void TfrmDx2::sendAll() {
  // A list that failed to open has been reported already, so the send just ends.
  if (!list_->isOpen()) return;
  results_->clear();
  guarded([this] {
    BirthdayRun run{*list_, account(), Edit3->text(), dm_.appSettings().BirthdaySmsDate, AppDir(), Clock::today()};
    SmsMessageText() = Edit3->text().trimmed();
    // The empty message lets a completed run end without a box to click away, which suits a send
    // that started by itself. A run that was stopped still shows its reason.
    finishRun(RunBirthdayGreetings(run, sink()), QString());
    model_->refresh();
  });
}

// ---- TfrmDx3 ----

TfrmDx3::TfrmDx3(DataModule& dm, QWidget* parent)
    : SmsWindowBase(dm, QStringLiteral("TfrmDx3"), smsText("合同到期短信提醒"), false, parent), list_(newQuery(dm)) {
  model_ = new db::TableModel(&*list_,
                                {{"fw_code", smsText("房号")}, {"zkhname", smsText("客户名称")}, {"startdate", smsText("合同开始日期")},
                                 {"enddate", smsText("合同结束日期")}, {"lxdh", smsText("联系电话")},
                                 {"is_field1", smsText("选择群发"), true}},
                                this);
  addGrid(smsText("租房信息"), model_, QStringLiteral("gridList"));
  connect(addButton(smsText("选择全部"), QStringLiteral("btnSelectAll")), &QPushButton::clicked, this, [this] { selectAll(true); });
  connect(addButton(smsText("选择取消"), QStringLiteral("btnSelectNone")), &QPushButton::clicked, this, [this] { selectAll(false); });
  connect(send_, &QPushButton::clicked, this, &TfrmDx3::sendAll);
  restore();
  // Has no condition, so contracts that the list may not show are unticked as well. Running it
  // before reloadList() makes the grid start without ticks.
  GetAllClass().DataType.ExecuteSQL(QStringLiteral("update client_into set is_field1=false"), dm_.publicDataset());
  reloadList();
}

TfrmDx3::~TfrmDx3() = default;

void TfrmDx3::reloadList() {
  QString sql;
  dm_.BuildSql(41, QString(), QString(), true, sql);
  ::openList(*list_, sql);
  model_->refresh();
}

void TfrmDx3::selectAll(bool on) {
  if (on) {
    QString days = dm_.appSettings().ContractExpiryDays.trimmed();
    // The value is joined into the SQL without quotes, so anything that is not a number, an empty
    // setting included, is replaced by 60.
    if (!db::isNumber(days)) days = QStringLiteral("60");
    // DateDiff counts the days from today to enddate. With a limit of 60, a contract ending in 45
    // days is ticked and one ending in 61 is not; one that ended 10 days ago gives -10 and is
    // ticked too. Nothing is unticked here, so marks set by hand beyond the limit stay.
    GetAllClass().DataType.ExecuteSQL(
        QStringLiteral("update client_into set is_field1=true where istrue=true and DateDiff(\"d\", '") +
            Clock::today().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("' , enddate) <= ") + days,
        dm_.publicDataset());
  } else {
    GetAllClass().DataType.ExecuteSQL(QStringLiteral("update client_into set is_field1=false"), dm_.publicDataset());
  }
  reloadList();
}

void TfrmDx3::sendAll() {
  const QString problem = SmsAccountProblem(account());
  if (!problem.isEmpty()) return ui::info(problem);
  const QString text = askMessageText(this);
  if (text.isEmpty()) return;
  guarded([&] {
    // As with the charge notices, the run gets cdsTemp and not list_, so the ticks have to come
    // from the table. The list is not reloaded afterwards, and the grid keeps the rows as last
    // read.
    finishRun(RunExpiryReminders(*dm_.dataset(QStringLiteral("cdsTemp")), account(), text, sink()), smsText("短信群发发送完毕！"));
    WriteSmsAudit(*dm_.connection(), smsText("短信群发合同到期"), dm_.appState().OperatorName, Clock::now());
  });
}

// ---- Tfrm_dx_pt ----

Tfrm_dx_pt::Tfrm_dx_pt(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("Tfrm_dx_pt"));
  setWindowTitle(smsText("短信平台"));
  auto* layout = new QVBoxLayout(this);
  auto button = [&](const char* text, const char* name) {
    auto* b = new QPushButton(smsText(text), this);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(48);
    layout->addWidget(b);
    return b;
  };
  // This window is opened through the dispatcher, while the other three are built directly by the
  // lambdas below.
  connect(button("短信群发收费通知", "btnChargeNotice"), &QPushButton::clicked, this,
          [] { GetCtrForm()->Dispatch(QStringLiteral("act_dx")); });
  // The other windows are owned by the launcher's caller and freed when they close.
  auto open = [](auto make) {
    // Takes a factory, so one helper serves three window types. The window is built at the click
    // and not with the launcher, so its constructor resets ticks and reads its list anew each
    // time.
    return [make] {
      QDialog* w = make();
      // Must be off, because the window is deleted explicitly after showModal() returns; deletion
      // on close as well would free it twice.
      w->setAttribute(Qt::WA_DeleteOnClose, false);
      ui::showModal(w);
      delete w;
    };
  };
  connect(button("短信祝福", "btnGreeting"), &QPushButton::clicked, this, open([this] { return new TfrmDx1(dm_); }));
  connect(button("租户生日群发祝福", "btnBirthday"), &QPushButton::clicked, this, open([this] { return new TfrmDx2(dm_); }));
  connect(button("合同到期短信提醒", "btnExpiry"), &QPushButton::clicked, this, open([this] { return new TfrmDx3(dm_); }));
}
