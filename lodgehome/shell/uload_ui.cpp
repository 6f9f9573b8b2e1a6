/*
 * Shows the login dialog and decides whether the program may go on. The constructor builds the
 * fields and fills them from the ini storage, and the destructor writes them back whatever the
 * outcome. Both buttons, Escape and the close box end in done(), which either records a cancelled
 * login or runs TryLogin() and closes only when that succeeds. TryLogin() goes in a fixed order:
 * connect the database, build the home window, fetch the online settings, check the operator.
 * Results travel through dm_.state, while effects on the main window go through the hooks.
 */
#include "lodgehome/shell/uload_ui.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "lodgehome/engine/dm_home.h"
#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/ui/dialogs.h"

namespace home {

namespace {
const QString kSection = QStringLiteral("TLoadForm");
}  // namespace

// Used for both reading and writing, so the values saved by one run are the ones the next run
// finds.
QString TLoadForm::StorageFile() { return paths::mapWindowsPath(QStringLiteral("c:\\lodgx_mf_1.ini")); }

TLoadForm::TLoadForm(THomeDM& dm, Hooks hooks, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dm_(dm), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("LoadForm"));
  setWindowTitle(QStringLiteral("系统登陆"));

  auto edit = [this](const char* name, bool masked) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    if (masked) e->setEchoMode(QLineEdit::Password);
    return e;
  };
  code9_ = edit("code9", false);
  code9_->setText(QStringLiteral("system"));
  name9_ = edit("name9", true);
  account_ = edit("RzEdit1", false);
  accountPassword_ = edit("RzEdit2", true);

  auto* operatorForm = new QFormLayout;
  operatorForm->addRow(QStringLiteral("操作员："), code9_);
  operatorForm->addRow(QStringLiteral("口  令："), name9_);
  auto* accountBox = new QGroupBox(QStringLiteral("云服务账号"), this);
  auto* accountForm = new QFormLayout(accountBox);
  accountForm->addRow(QStringLiteral("账号："), account_);
  accountForm->addRow(QStringLiteral("密码："), accountPassword_);

  auto* roleBox = new QGroupBox(QStringLiteral("登录界面"), this);
  roleBox->setObjectName(QStringLiteral("RzRadioGroup1"));
  auto* roleRow = new QHBoxLayout(roleBox);
  roles_ = new QButtonGroup(this);
  // The position in this list is the button id, and that id is stored as the login role: 0 员工, 1
  // 管理员, 2 领导. Reordering the names would change the meaning of saved choices and of the LoginRole
  // casts.
  const char* const roleNames[] = {"员工", "管理员", "领导"};
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(roleNames[i]), roleBox);
    r->setObjectName(QStringLiteral("RzRadioGroup1_%1").arg(i));
    roles_->addButton(r, i);
    roleRow->addWidget(r);
  }

  btnLogin_ = new QPushButton(QStringLiteral("确定"), this);
  btnLogin_->setObjectName(QStringLiteral("btnLogin"));
  btnLogin_->setDefault(true);
  btnClose_ = new QPushButton(QStringLiteral("取消"), this);
  btnClose_->setObjectName(QStringLiteral("btnClose"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnLogin_);
  buttons->addWidget(btnClose_);

  auto* title = new QLabel(QStringLiteral("云栖宝(安居版)"), this);
  title->setObjectName(QStringLiteral("lblProduct"));
  QFont big = title->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  title->setFont(big);
  title->setAlignment(Qt::AlignCenter);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addLayout(operatorForm);
  layout->addWidget(accountBox);
  layout->addWidget(roleBox);
  layout->addLayout(buttons);
  setMinimumWidth(400);

  // The last operator code, account, account password and role come back.
  TclassFileBase& ini = GetAllClass().FileBase;
  auto stored = [&](const char* key) { return ini.ReadIniString(StorageFile(), kSection, QLatin1String(key)); };
  // An empty stored code leaves the preset "system" in place; the account fields have no preset
  // and simply become empty.
  if (const QString c = stored("code9_Text"); !c.isEmpty()) code9_->setText(c);
  account_->setText(stored("RzEdit1_Text"));
  accountPassword_->setText(stored("RzEdit2_Text"));
  bool ok = false;
  const int role = stored("RzRadioGroup1_ItemIndex").toInt(&ok);
  // Without a valid stored number no role is checked. store() writes -1 when nothing was chosen,
  // and the range test turns that away here before button(role) is dereferenced.
  if (ok && role >= 0 && role < 3) roles_->button(role)->setChecked(true);

  connect(btnLogin_, &QPushButton::clicked, this, [this] {
    if (roles_->checkedId() < 0) {
      // The login stays open for the choice instead of ending the program.
      ui::info(QStringLiteral("请选择员工、管理员或领导界面！"));
      return;
    }
    // The role must be in the state before done() runs, because TryLogin() passes it to CheckLogin
    // and the home window hook reads it to choose the window.
    dm_.state.LoginRole = roles_->checkedId();
    done(QDialog::Accepted);
  });
  connect(btnClose_, &QPushButton::clicked, this, [this] {
    dm_.state.LoginCancelled = true;
    done(QDialog::Rejected);
  });
}

// The edits are children deleted later by the QWidget base destructor, so their texts can still be
// read here.
TLoadForm::~TLoadForm() { store(); }

void TLoadForm::store() {
  TclassFileBase& ini = GetAllClass().FileBase;
  ini.WriteIniString(StorageFile(), kSection, QStringLiteral("code9_Text"), code9_->text());
  ini.WriteIniString(StorageFile(), kSection, QStringLiteral("RzEdit1_Text"), account_->text());
  ini.WriteIniString(StorageFile(), kSection, QStringLiteral("RzEdit2_Text"), accountPassword_->text());
  ini.WriteIniString(StorageFile(), kSection, QStringLiteral("RzRadioGroup1_ItemIndex"),
                     QString::number(roles_->checkedId()));
}

// An accepted login whose checks fail never reaches QDialog::done, so the dialog stays open for
// another try. A cancelled one calls the terminate hook, if set, and closes as Rejected.
void TLoadForm::done(int result) {
  // Escape and the close box count as 取消.
  if (result != QDialog::Accepted) dm_.state.LoginCancelled = true;
  if (dm_.state.LoginCancelled) {
    if (hooks_.terminate) hooks_.terminate();
    QDialog::done(QDialog::Rejected);
    return;
  }
  if (TryLogin()) QDialog::done(QDialog::Accepted);
}

bool TLoadForm::TryLogin() {
  const QString code = code9_->text().trimmed();
  if (code.isEmpty()) {
    ui::info(QStringLiteral("请选择登录用户!"));
    code9_->setFocus();
    return false;
  }
  // The connection comes first because the home window's grids and counters and the operator check
  // below all query through it.
  if (!dm_.ConnectDatabase(dm_.settings.ServerIp)) {
    // A login dataset or the settings row that cannot be read refuses the login with its name.
    const QString why = dm_.connectError();
    ui::info(why.endsWith(QLatin1String("Data Error!")) ? why : QStringLiteral("连接不上数据库!"));
    return false;
  }
  if (hooks_.setCaption) hooks_.setCaption(QStringLiteral("禾川云栖宝(安居版)"));
  try {
    // Runs again on each retry, so the hook has to tolerate repeated calls; HomeShell builds its
    // window only once. A database error here refuses the login instead of escaping from the
    // click.
    if (hooks_.createHomeWindow) hooks_.createHomeWindow();
  } catch (const db::Error& e) {
    ui::info(e.message());
    return false;
  }
  if (!account_->text().trimmed().isEmpty()) {
    // Handles pending events such as repaints before the service call.
    QCoreApplication::processEvents();
    if (hooks_.fetchServiceSettings) hooks_.fetchServiceSettings(account_->text(), accountPassword_->text());
  }
  if (dm_.connection()->scalar(QStringLiteral("select count(*) from baseinfo where flag=9")).toLongLong() == 0)
    return true;  // no operator at all: no check, no name, no rights

  int id = 0;
  QString name, loginDate;
  // CheckLogin answers through id, name and loginDate; an empty loginDate is the sign of refusal.
  dm_.CheckLogin(code, name9_->text().trimmed(), static_cast<LoginRole>(dm_.state.LoginRole), id, name, loginDate);
  if (loginDate.isEmpty()) {
    ui::info(QStringLiteral("密码错误!"));
    return false;
  }
  dm_.state.OperatorName = name.isEmpty() ? code : name;
  if (hooks_.setStatus) {
    hooks_.setStatus(0, QStringLiteral("当前窗体:"));
    hooks_.setStatus(1, QStringLiteral("操作员：") + dm_.state.OperatorName);
    hooks_.setStatus(2, QStringLiteral("登录日期：") + Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    hooks_.setStatus(3, QStringLiteral("服务器：") + dm_.settings.ServerIp);
  }
  return true;
}

}  // namespace home
