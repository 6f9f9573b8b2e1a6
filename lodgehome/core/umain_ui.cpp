/*
 * Builds the main window: actions from the function table, a toolbar, the MDI area for child
 * windows and a status bar of four panels. Actions come first, because toolbar buttons find theirs
 * by object name. The window holds little behaviour itself: timer ticks, the farewell on
 * destruction and the direct buttons call functions supplied from outside. Rights arrive later as
 * a map from button names to enabled states.
 */
#include "lodgehome/core/umain_ui.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "lodgehome/core/home_functions.h"

namespace home {

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(Caption());

  for (const FunctionEntry& e : Functions()) {
    auto* a = new QAction(QString::fromUtf8(e.caption ? e.caption : e.title), this);
    // The object name is the key by which Action(), the shortcut table and the toolbar find this
    // action.
    a->setObjectName(QString::fromLatin1(e.action));
    if (const auto key = Shortcuts().find(a->objectName()); key != Shortcuts().end()) {
      a->setShortcut(QKeySequence(key->second));
      a->setShortcutContext(Qt::WindowShortcut);
    }
    // Adding the action to the window makes its shortcut work without a menu or button, and puts
    // it in the list that Action() searches.
    addAction(a);
  }
  // at() throws when the name is absent, so TitleOverrides() must hold an entry for each of these
  // two actions that exists.
  if (QAction* console = Action(QStringLiteral("act_kzt"))) console->setText(TitleOverrides().at(console->objectName()));
  if (QAction* fix = Action(QStringLiteral("act_cwjz"))) fix->setText(TitleOverrides().at(fix->objectName()));

  toolBar_ = new QToolBar(QStringLiteral("工具栏"), this);
  toolBar_->setObjectName(QStringLiteral("ToolBar1"));
  toolBar_->setMovable(false);
  toolBar_->setIconSize(QSize(32, 32));
  addToolBar(Qt::TopToolBarArea, toolBar_);
  addActionButton("ToolButton17", "act_opr_edit");
  addActionButton("ToolButton16", "act_change_pwd");
  addActionButton("ToolButton6", "act_kzt");
  toolBar_->addSeparator();
  addActionButton("ToolButton4", "act_yb");
  addActionButton("ToolButton5", "act_qry_day");
  addActionButton("ToolButton3", "act_sd");
  addActionButton("ToolButton2", "act_stat_mx");
  addDirectButton("toolbtn_hmd", "实收未收");
  toolBar_->addSeparator();
  addActionButton("ToolButton1", "act_qry1");
  addActionButton("ToolButton8", "act_cwjz");
  addDirectButton("ToolButton18", "公安局专用");
  addDirectButton("ToolButton15", "闲置房推广");
  toolBar_->addSeparator();
  addActionButton("ToolButton14", "act_close");
  // The web promotion shows once the login is done.
  for (QAction* a : toolBar_->actions())
    if (toolBar_->widgetForAction(a) == Button(QStringLiteral("ToolButton15"))) a->setVisible(false);

  mdi_ = new QMdiArea(this);
  mdi_->setObjectName(QStringLiteral("MdiArea"));
  mdi_->setBackground(QColor(0x3a, 0x6e, 0xa5));
  setCentralWidget(mdi_);

  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("StatusBar1"));
  setStatusBar(bar);
  const std::pair<const char*, int> panels[] = {{"当前窗体：", 300}, {"操作员：", 150}, {"登录时间：", 250}, {"服务器：", 150}};
  // The count 4 is repeated in SetStatusText and StatusText, so all three places must change
  // together with the panel table.
  for (int i = 0; i < 4; ++i) {
    panels_[i] = new QLabel(QString::fromUtf8(panels[i].first), bar);
    panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panels_[i]->setMinimumWidth(panels[i].second);
    bar->addWidget(panels_[i]);
  }

  // The hidden home button runs the home action of the role.
  btnStart_ = new QPushButton(this);
  btnStart_->setObjectName(QStringLiteral("btnStart"));
  btnStart_->setVisible(false);
  connect(btnStart_, &QPushButton::clicked, this, [this] {
    if (QAction* a = Action(QStringLiteral("act_base_maintp"))) a->trigger();
  });

  // The timer is prepared but not started here. The callback is tested at each tick, so it can be
  // set after construction.
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("Timer1"));
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, [this] {
    if (onTimer_) onTimer_();
  });
}

// The callback runs while the child widgets still exist, since QWidget deletes them after this
// body. An exception leaving a destructor would end the program, hence the catch.
TfrmMain::~TfrmMain() {
  if (onDestroy_) {
    try {
      onDestroy_();
    } catch (...) {
      // Disconnecting the online service may fail; the program ends anyway.
    }
  }
}

QToolButton* TfrmMain::addActionButton(const char* buttonName, const char* actionName) {
  auto* b = new QToolButton(toolBar_);
  b->setObjectName(QLatin1String(buttonName));
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // An unknown action name gives a button without text or function and no error, so a renamed
  // action must be renamed in the constructor too.
  if (QAction* a = Action(QLatin1String(actionName))) b->setDefaultAction(a);
  toolBar_->addWidget(b);
  return b;
}

QToolButton* TfrmMain::addDirectButton(const char* buttonName, const char* caption) {
  auto* b = new QToolButton(toolBar_);
  b->setObjectName(QLatin1String(buttonName));
  b->setText(QString::fromUtf8(caption));
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // The click looks up the command by name at that moment, so it can be set or replaced after the
  // button is made. Until then a click does nothing.
  const QString key = b->objectName();
  connect(b, &QToolButton::clicked, this, [this, key] {
    if (auto it = direct_.find(key); it != direct_.end() && it->second) it->second();
  });
  toolBar_->addWidget(b);
  return b;
}

void TfrmMain::SetStatusText(int panel, const QString& text) {
  // The text replaces the whole label, including a prefix such as "操作员：", so callers must pass the
  // prefix again. Panel numbers outside 0 to 3 are ignored.
  if (panel >= 0 && panel < 4) panels_[panel]->setText(text);
}

QString TfrmMain::StatusText(int panel) const { return panel >= 0 && panel < 4 ? panels_[panel]->text() : QString(); }

QAction* TfrmMain::Action(const QString& name) const {
  for (QAction* a : actions())
    if (a->objectName() == name) return a;
  return nullptr;
}

QToolButton* TfrmMain::Button(const QString& objectName) const {
  return toolBar_ ? toolBar_->findChild<QToolButton*>(objectName) : nullptr;
}

void TfrmMain::ApplyToolbarRights(const QHash<QString, bool>& enabled) {
  // Buttons missing from the map keep their state, and names without a button are skipped.
  // Disabling through the action also turns off its shortcut, which disabling the button alone
  // would leave working.
  for (auto it = enabled.begin(); it != enabled.end(); ++it) {
    QToolButton* b = Button(it.key());
    if (!b) continue;
    // A button over an action follows it through the action; the others on their own.
    if (QAction* a = b->defaultAction())
      a->setEnabled(it.value());
    else
      b->setEnabled(it.value());
  }
}

void TfrmMain::SetDirectCommand(const QString& buttonName, std::function<void()> command) {
  // An empty function switches the button's command off again, as the click handler tests for it.
  direct_[buttonName] = std::move(command);
}

}  // namespace home
