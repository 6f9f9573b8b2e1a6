/*
 * Runs the login, from the window's fields to the start of the chosen interface. Both buttons end
 * in done, which closes the window only on a cancel, an accepted login or a restored backup; after
 * a refused login it stays open for another try. TryLogin connects the database and has
 * checkOperator look at the code and password, and applyInterfaceMode then starts the interface
 * through the hooks. The steps share their results through dm_.state, so the interface mode must
 * be stored there before done is called.
 */
#include "lodgedesk/shell/uload.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/ui/program.h"
#include "cs_library/csAllClass.h"
#include "lodgedesk/engine/dm.h"
#include "common/engine/settings.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/enter_navigation.h"

namespace {

QString storageFile() { return AppDir() + QStringLiteral("yqb.ini"); }

// A picture that runs a command when clicked (the help picture).
class HelpPicture : public QLabel {
 public:
  std::function<void()> onClick;
  using QLabel::QLabel;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && onClick) onClick();
  }
};

}  // namespace

TLoadForm::TLoadForm(TDM& dm, Hooks hooks, QWidget* parent)
    : QDialog(parent), dm_(dm), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("LoadForm"));
  setWindowTitle(QStringLiteral("系统登陆"));
  // CustomizeWindowHint drops the default title bar buttons, so only the title is left.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  auto* picture = new QLabel(this);
  picture->setPixmap(
      ui::themeIcon(QStringLiteral("network-server"), QStyle::SP_DriveNetIcon, this).pixmap(48, 48));
  picture->setAlignment(Qt::AlignCenter);

  // This is only a first default: showEvent replaces it with the stored code when there is one.
  code9_ = new QLineEdit(QStringLiteral("system"), this);
  code9_->setObjectName(QStringLiteral("code9"));
  name9_ = new QLineEdit(this);
  name9_->setObjectName(QStringLiteral("name9"));
  name9_->setEchoMode(QLineEdit::Password);

  auto* hint = new QLabel(QStringLiteral("初始密码为空！"), this);
  hint->setStyleSheet(QStringLiteral("color: #b00000;"));
  auto* help = new HelpPicture(this);
  help->setObjectName(QStringLiteral("Image2"));
  // The theme's help picture; the style's own help-button picture reads as a close box.
  help->setPixmap(ui::themeIcon(QStringLiteral("help-browser"), QStyle::SP_MessageBoxQuestion, this).pixmap(24, 24));
  help->setToolTip(QStringLiteral("点击这里,查看帮助"));
  help->setCursor(Qt::PointingHandCursor);
  help->onClick = [this] {
    if (hooks_.showHelp) hooks_.showHelp();
  };

  radio1_ = new QRadioButton(QStringLiteral("财务界面"), this);
  radio1_->setObjectName(QStringLiteral("RadioButton1"));
  radio1_->setChecked(true);
  radio2_ = new QRadioButton(QStringLiteral("业务界面"), this);
  radio2_->setObjectName(QStringLiteral("RadioButton2"));

  btnLogin_ = new QPushButton(QStringLiteral("确定"), this);
  btnLogin_->setObjectName(QStringLiteral("btnLogin"));
  btnLogin_->setDefault(true);
  setProperty(ui::kEnterPressesDefault, true);  // Enter in the password box logs in
  btnClose_ = new QPushButton(QStringLiteral("取消"), this);
  btnClose_->setObjectName(QStringLiteral("btnClose"));

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("操作员："), this), 0, 0);
  grid->addWidget(code9_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("密码："), this), 1, 0);
  grid->addWidget(name9_, 1, 1);
  auto* hintRow = new QHBoxLayout;
  hintRow->addWidget(hint);
  hintRow->addStretch();
  hintRow->addWidget(help);
  grid->addLayout(hintRow, 2, 1);
  auto* modes = new QHBoxLayout;
  modes->addWidget(radio1_);
  modes->addWidget(radio2_);
  grid->addLayout(modes, 3, 1);

  auto* top = new QHBoxLayout;
  top->addWidget(picture);
  top->addLayout(grid, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnLogin_);
  buttons->addWidget(btnClose_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
  setMinimumWidth(380);

  // The mode is stored first because done runs the whole login, and applyInterfaceMode reads the
  // mode there.
  connect(btnLogin_, &QPushButton::clicked, this, [this] {
    dm_.state.InterfaceMode = radio2_->isChecked() ? QStringLiteral("2") : QStringLiteral("1");
    done(QDialog::Accepted);
  });
  connect(btnClose_, &QPushButton::clicked, this, [this] {
    dm_.state.LoginCancelled = true;
    done(QDialog::Rejected);
  });
}

// The line edits are child widgets that the base class deletes later, so code9_ can still be read
// here.
TLoadForm::~TLoadForm() {
  // The code typed last is offered at the next start, whether the login was accepted or not.
  GetAllClass().FileBase.WriteIniString(storageFile(), QStringLiteral("TLoadForm"),
                                        QStringLiteral("code9_Text"), code9_->text());
}

// This runs at each show, so a stored code also replaces one typed before the window was hidden.
// With nothing stored the field keeps its text.
void TLoadForm::showEvent(QShowEvent* event) {
  radio1_->setVisible(true);
  radio2_->setVisible(true);
  const QString stored = GetAllClass().FileBase.ReadIniString(
      storageFile(), QStringLiteral("TLoadForm"), QStringLiteral("code9_Text"));
  if (!stored.isEmpty()) code9_->setText(stored);
  QDialog::showEvent(event);
}

// QDialog::done is what closes the window, so the one path that does not reach it, a refused login
// without a restore, keeps the window open. LoginCancelled is not set back here; once it is set, a
// later call closes as rejected without trying the login.
void TLoadForm::done(int result) {
  // Escape and the close box count as 取消.
  if (result != QDialog::Accepted) dm_.state.LoginCancelled = true;
  if (dm_.state.LoginCancelled) {
    if (hooks_.terminate) hooks_.terminate();
    QDialog::done(QDialog::Rejected);
    return;
  }
  if (TryLogin()) {
    QDialog::done(QDialog::Accepted);
  } else if (restored_) {
    // The restored data is opened by the next start.
    dm_.state.LoginCancelled = true;
    if (hooks_.terminate) hooks_.terminate();
    QDialog::done(QDialog::Rejected);
  }
}

// restored_ keeps the hook's answer for done, which looks at it after TryLogin has returned false
// and then ends the program. Without the hook, or when the user declines, restored_ stays as it
// was.
void TLoadForm::offerRestore(const QString& why) {
  const QString text = why + QStringLiteral("\n\n数据文件不能使用。可以用以前做的备份恢复数据，恢复后程序退出，请重新启动。");
  if (!hooks_.restoreBackup) {
    ui::info(text);
    return;
  }
  if (ui::ask(text + QStringLiteral("\n是否现在从备份恢复数据？"))) restored_ = hooks_.restoreBackup();
}

// The steps build on each other: code present, database connected, upgrade notes shown, operator
// checked. A failure is told to the user and returns false, except a database error that is not
// damage, which is thrown on to the caller.
bool TLoadForm::TryLogin() {
  if (code9_->text().isEmpty()) {  // not trimmed: blanks pass on to the operator check
    ui::info(QStringLiteral("请选择登录用户!"));
    code9_->setFocus();
    return false;
  }
  if (!dm_.ConnectDatabase(dm_.settings.ServerIp)) {
    // Only an unusable data file leads to the restore offer; another connection failure, which a
    // backup would not cure, just shows its reason.
    if (dm_.DataFileUnusable())
      offerRestore(dm_.ConnectError());
    else
      ui::info(QStringLiteral("连接不上数据库!\n") + dm_.ConnectError());
    return false;
  }
  if (!dm_.UpgradeNotes().isEmpty()) {
    ui::info(QStringLiteral("数据文件已更新到本程序的版本。以下重复的单号已改为新的单号（操作日志中有记录）：\n") +
             dm_.UpgradeNotes().join(QLatin1Char('\n')));
  }
  try {
    return checkOperator();
  } catch (const db::Error& e) {
    if (!e.isDamaged()) throw;
    // The path is taken while the connection still exists, since Disconnect follows. Without a
    // connection the message names fw.mdb under AppDir() instead.
    const QString file = dm_.connection() ? dm_.connection()->fileName() : AppDir() + QStringLiteral("fw.mdb");
    dm_.MarkDataFileDamaged(QStringLiteral("数据文件已损坏，无法读取：%1（%2）").arg(file, e.message()));
    dm_.Disconnect();
    offerRestore(dm_.ConnectError());
    return false;
  }
}

// With no row of flag 9 in baseinfo the login is accepted without looking at the code or password,
// and the operator name and status panels are left as they are. Otherwise the answer of CheckLogin
// decides.
bool TLoadForm::checkOperator() {
  AppState& s = dm_.state;
  GetAllClass().DataType.OpenSQL(QStringLiteral("select * from baseinfo where flag=9"),
                                 dm_.cdsPublic);
  if (dm_.cdsPublic.isEmpty()) {
    applyInterfaceMode();
    return true;
  }
  int operatorId = 0;
  QString name, loginDate;
  dm_.CheckLogin(code9_->text().trimmed(), name9_->text().trimmed(), operatorId, name, loginDate);
  // The empty login date is the sign of a refusal, not the name: an accepted operator may have no
  // name, and then the typed code stands in for it. For example, the code " 01 " without a name
  // gives the operator name "01".
  if (loginDate.isEmpty()) {
    ui::info(QStringLiteral("密码错误!"));
    return false;
  }
  s.OperatorName = name.isEmpty() ? code9_->text().trimmed() : name;
  if (hooks_.setStatus) {
    hooks_.setStatus(0, QStringLiteral("当前窗体:"));
    hooks_.setStatus(1, QStringLiteral("操作员：") + s.OperatorName);
    hooks_.setStatus(2, QStringLiteral("登录日期：") +
                            Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    hooks_.setStatus(3, QStringLiteral("服务器：") + dm_.settings.ServerIp);
  }
  applyInterfaceMode();
  return true;
}

// The mode's steps run only for an accepted operator, so a refused login changes nothing.
void TLoadForm::applyInterfaceMode() {
  // Any mode other than "2", even an empty one, counts as the finance interface. There the
  // maintenance runs and is marked as done before the home page is created; the business interface
  // skips it and leaves the mark alone.
  AppState& s = dm_.state;
  if (s.InterfaceMode != QLatin1String("2")) {
    dm_.StartupMaintenance();
    s.StartupMaintenanceDone = true;
    if (hooks_.createHomePage) hooks_.createHomePage();
  } else {
    // The menu takes the tool bar's place first, so that the maximised dashboard puts its window
    // buttons (close among them) into it.
    if (hooks_.setToolbarVisible) hooks_.setToolbarVisible(false);
    if (hooks_.createDashboard) hooks_.createDashboard();
  }
}
