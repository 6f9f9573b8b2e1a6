/*
 * Runs a maintenance dialog that changes an operator's password, writes a backup or restores one.
 * The function code in the SmallFormContext picks the page in the constructor and the action in
 * btnOkClick, so both switches must know the same codes. Backup and restore go through runWorker,
 * which starts a WaitPas thread and spins a local event loop; busy_ is set for that time and
 * blocks OK, Cancel and closing. RegisterSmallForm supplies the program's context,
 * RestoreUnusableDataFile a bare one.
 */
#include "common/shell/small_form.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/engine/backup.h"
#include "common/engine/backup_worker.h"
#include "common/engine/dm_api.h"
#include "common/shell/ctr_form.h"
#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/ui/dialogs.h"

namespace {

constexpr int kPasswordCode = 40;
constexpr int kBackupCode = 42;
constexpr int kRestoreCode = 43;
// Compression level of packed backups.
constexpr int kPackLevel = 2;

QLineEdit* passwordBox(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setEchoMode(QLineEdit::Password);
  return e;
}

QString backupFolder() {
  const QString dir = paths::installFile(QStringLiteral("BackUp"));
  QDir().mkpath(dir);
  return dir;
}

}  // namespace

// The context is moved into context_, so the body must read the member and not the moved-from
// parameter.
TfrmSmallForm::TfrmSmallForm(SmallFormContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
  setObjectName(QStringLiteral("frmSmallForm"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  PageControl1 = new QStackedWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));

  // Page "更改密码".
  auto* passwordPage = new QWidget(PageControl1);
  passwordPage->setObjectName(QStringLiteral("tsPassword"));
  auto* pf = new QFormLayout(passwordPage);
  opr = new QComboBox(passwordPage);
  opr->setObjectName(QStringLiteral("opr"));
  opr->addItems(context_.operatorCodes);
  oldPwd = passwordBox(passwordPage, "oldPwd");
  pwd = passwordBox(passwordPage, "pwd");
  pwd1 = passwordBox(passwordPage, "pwd1");
  pf->addRow(QStringLiteral("操作员："), opr);
  pf->addRow(QStringLiteral("旧密码："), oldPwd);
  pf->addRow(QStringLiteral("新密码："), pwd);
  pf->addRow(QStringLiteral("确认密码："), pwd1);
  PageControl1->addWidget(passwordPage);

  // Page "本期数据备份".
  auto* backupPage = new QWidget(PageControl1);
  backupPage->setObjectName(QStringLiteral("tsBackup"));
  auto* bf = new QFormLayout(backupPage);
  edtbackopr = new QLineEdit(backupPage);
  edtbackopr->setObjectName(QStringLiteral("edtbackopr"));
  edtbackopr->setReadOnly(true);
  edtbackdate = new QLineEdit(backupPage);
  edtbackdate->setObjectName(QStringLiteral("edtbackdate"));
  edtbackdate->setReadOnly(true);
  chkPacked = new QCheckBox(QStringLiteral("压缩备份文件"), backupPage);
  chkPacked->setObjectName(QStringLiteral("chkPacked"));
  bf->addRow(QStringLiteral("备份人："), edtbackopr);
  bf->addRow(QStringLiteral("备份时间："), edtbackdate);
  bf->addRow(QString(), chkPacked);
  PageControl1->addWidget(backupPage);

  // Page "本期数据恢复".
  auto* restorePage = new QWidget(PageControl1);
  restorePage->setObjectName(QStringLiteral("tsRestore"));
  auto* rl = new QVBoxLayout(restorePage);
  auto* warning = new QLabel(QStringLiteral("        请确定是否要恢复数据！"), restorePage);
  warning->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
  rl->addWidget(warning);
  PageControl1->addWidget(restorePage);

  // The moving indicator of a running backup or restore.
  Animate1 = new QProgressBar(this);
  Animate1->setObjectName(QStringLiteral("Animate1"));
  Animate1->setTextVisible(false);
  Animate1->hide();

  btnOk = new QPushButton(QStringLiteral("确定"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("退出"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOk, &QPushButton::clicked, this, &TfrmSmallForm::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmSmallForm::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addWidget(Animate1);
  layout->addLayout(buttons);
  setMinimumSize(322, 180);

  // The function code chooses the page; the tabs are never shown.
  switch (context_.functionCode) {
    case kPasswordCode:
      PageControl1->setCurrentWidget(passwordPage);
      setWindowTitle(QStringLiteral("更改密码"));
      break;
    case kBackupCode:
      PageControl1->setCurrentWidget(backupPage);
      setWindowTitle(QStringLiteral("数据备份"));
      edtbackopr->setText(context_.operatorName);
      edtbackdate->setText(Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
      break;
    case kRestoreCode:
      PageControl1->setCurrentWidget(restorePage);
      setWindowTitle(QStringLiteral("数据恢复"));
      break;
    default:
      PageControl1->hide();
      break;
  }
}

TfrmSmallForm::~TfrmSmallForm() {
  // Runs while context_ is still alive, however the window was closed; whatever the callback
  // captured must outlive the window.
  if (context_.onDestroyed) context_.onDestroyed();
}

void TfrmSmallForm::reject() {
  // While busy_ is set, the worker still reports to this window and its local loop is running
  // beneath the click, so the window must stay open until runWorker returns.
  if (!busy_) QDialog::reject();
}

void TfrmSmallForm::closeEvent(QCloseEvent* event) {
  if (busy_) event->ignore();
  else QDialog::closeEvent(event);
}

void TfrmSmallForm::keyPressEvent(QKeyEvent* event) {
  // Enter moves on to the next control, as Tab does; on a button it presses the button.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // click() does nothing on a disabled button, so Enter cannot start a second run. In a password
    // box Enter only moves the focus, although btnOk is the default button: QDialog's own handling
    // of Enter is not reached.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
    else focusNextChild();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmSmallForm::btnOkClick() {
  if (busy_) return;
  if (!context_.rightDataOperation) {
    ui::info(QStringLiteral("你没数据操作权力，不能操作数据！"));
    return;
  }
  switch (context_.functionCode) {
    case kPasswordCode:
      changePassword();  // the window stays open for another change
      break;
    case kBackupCode:
      RunBackup();
      accept();
      break;
    case kRestoreCode:
      RunRestore();
      accept();
      break;
    default:
      break;
  }
}

void TfrmSmallForm::changePassword() {
  const QString newPassword = pwd->text().trimmed();
  if (newPassword != pwd1->text().trimmed()) {
    ui::info(QStringLiteral("新密码和确认密码不一致!"));
    return;
  }
  // The callback takes the new password before the old one. A context without a callback yields -1
  // and ends in the failure message, like any result other than 0 or 1.
  const int result = context_.changePassword
                         ? context_.changePassword(opr->currentText().trimmed(), newPassword,
                                                   oldPwd->text().trimmed())
                         : -1;
  if (result == 0) {
    ui::info(QStringLiteral("密码修改成功!"));
    oldPwd->clear();
    pwd->clear();
    pwd1->clear();
  } else if (result == 1) {
    ui::info(QStringLiteral("密码错误!"));
  } else {
    ui::info(QStringLiteral("密码修改失败!"));
  }
}

// Asks for a file, refuses an existing one, then runs the worker and reports its result. On 5
// March 2024 the dialog proposes 20240305.jbk in the BackUp folder.
void TfrmSmallForm::RunBackup() {
  const QString chosen = ui::saveFile(
      QStringLiteral("数据备份"),
      QDir(backupFolder()).filePath(Clock::today().toString(QStringLiteral("yyyyMMdd")) +
                                    QStringLiteral(".jbk")),
      QStringLiteral("*.jbk"));
  if (chosen.isEmpty()) return;
  // The exists test and the worker both use this derived name, not the raw choice, so the file
  // tested is the file written.
  const QString target = backup::backupFileName(chosen);
  // An existing backup is never overwritten: the user removes it by hand first.
  if (QFileInfo::exists(target)) {
    ui::info(QStringLiteral("该文件已经存在,请手工删除该文件,再进行备份?"));
    return;
  }
  if (!context_.database) {
    ui::info(QStringLiteral("备份数据失败!\n数据库没有连接"));
    return;
  }
  WaitPas worker(*context_.database, target, WaitPas::Backup, chkPacked->isChecked() ? 1 : 0,
                 kPackLevel);
  runWorker(worker);
  if (worker.succeeded())
    ui::info(QStringLiteral("数据备份成功!"));
  else
    ui::info(QStringLiteral("备份数据失败!\n") + worker.errorText());
}

void TfrmSmallForm::RunRestore() {
  const QString source =
      ui::openFile(QStringLiteral("数据恢复"), backupFolder(), QStringLiteral("*.jbk"));
  if (source.isEmpty()) return;
  if (!ui::askDestructive(QStringLiteral("确定要恢复吗?"))) return;
  // Without an open database the backup goes into the installation's data file.
  WaitPas worker(context_.database ? context_.database->handle() : nullptr, source, WaitPas::Restore, 0, -1);
  runWorker(worker);
  if (!worker.succeeded()) {
    ui::info(QStringLiteral("数据恢复失败，原数据未改变!\n") + worker.errorText());
    return;
  }
  ui::info(QStringLiteral("数据恢复完毕!"));
  // Called only after a successful restore; RestoreUnusableDataFile relies on this to learn the
  // outcome.
  if (context_.endProgram) context_.endProgram();
}

// Keeps the thread's run inside this call: the caller owns the worker on its stack, and the return
// comes only after the thread has ended, so succeeded() and errorText() can be read without a
// race. busy_ goes up before the thread starts and comes down last.
void TfrmSmallForm::runWorker(WaitPas& worker) {
  busy_ = true;
  btnOk->setEnabled(false);
  btnCancel->setEnabled(false);
  ToggleAnimation(true);
  // With this as context the lambda runs in the window's thread, where widgets may be touched. The
  // first report replaces the moving bar by a real range: 3 of 12 fills a quarter.
  connect(&worker, &WaitPas::progress, this, [this](int done, int total) {
    Animate1->setRange(0, total);
    Animate1->setValue(done);
  });
  // The worker's progress and its end arrive as queued events, in the order they happened: the
  // loop shows every report and ends with the work, however quickly that comes.
  QEventLoop loop;
  connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
  worker.start();
  loop.exec();
  // finished is emitted just before the thread ends, and destroying a QThread that still runs
  // aborts the program, so wait() closes that gap.
  worker.wait();
  ToggleAnimation(false);
  btnOk->setEnabled(true);
  btnCancel->setEnabled(true);
  busy_ = false;
}

void TfrmSmallForm::ToggleAnimation(bool on) {
  if (on) {
    Animate1->setRange(0, 0);  // moves until the first progress report gives a range
    Animate1->show();
  } else {
    Animate1->hide();
  }
}

void RegisterSmallForm(Tclass_ctr_form& dispatcher, std::function<SmallFormContext()> contextOf) {
  for (int code : {kPasswordCode, kBackupCode, kRestoreCode}) {
    dispatcher.RegisterForm(code, [code, contextOf] {
      // contextOf is called at each opening, so operator and rights are current; its function code
      // is then overwritten by the registered one, which fixes the page whatever the program's
      // state says.
      SmallFormContext context = contextOf();
      context.functionCode = code;
      return new TfrmSmallForm(std::move(context));
    });
  }
}

// Copies the operator and rights as they are now, while the callbacks hold a reference to dm and
// read it when called, so dm must outlive the window.
SmallFormContext SmallFormContextOf(DataModule& dm) {
  SmallFormContext c;
  AppState& state = dm.appState();
  c.functionCode = state.CurrentFunctionCode;
  c.rightDataOperation = state.RightDataOperation;
  c.operatorName = state.OperatorName;
  // The operator list as the data module holds it, read without moving its cursor.
  const db::Query* operators = dm.dataset(QStringLiteral("cdsOpr"));
  const int code = operators && operators->isOpen() ? operators->fieldIndex(QStringLiteral("code")) : -1;
  // code is -1 for a missing or closed list or an absent column; testing it first keeps operators
  // from being dereferenced when null.
  for (int row = 0; code >= 0 && row < operators->recordCount(); ++row)
    c.operatorCodes << operators->valueAt(row, code).toString();
  c.database = dm.connection();
  c.changePassword = [&dm](const QString& code, const QString& n, const QString& o) {
    return dm.ChangePassword(code, n, o);
  };
  c.endProgram = [] { QCoreApplication::quit(); };
  c.onDestroyed = [&dm] {
    dm.appState().CurrentFunctionCode = dm.appState().PreviousFunctionCode;
  };
  return c;
}

// The context has no database, so RunRestore hands the worker a null handle and the installation's
// data file is the target. endProgram here only sets a flag, which lets the caller go on; restored
// is declared before form because the form's callback writes to it.
bool RestoreUnusableDataFile() {
  SmallFormContext c;
  c.functionCode = kRestoreCode;
  c.rightDataOperation = true;
  bool restored = false;
  c.endProgram = [&restored] { restored = true; };
  TfrmSmallForm form(std::move(c));
  form.setWindowTitle(QStringLiteral("数据恢复"));
  ui::showModal(&form);
  return restored;
}
