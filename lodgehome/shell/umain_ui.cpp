/*
 * Builds the main window: a tool bar over an MDI area, with a status bar below. One QAction is
 * made for each entry of the function table, and tool buttons, shortcuts and the hidden home
 * button reach these actions by object name. Other buttons run a command looked up by button name
 * when clicked. The tool bar's own action for each button is kept in a map, through which buttons
 * are shown, hidden or, when they have no action of their own, enabled. Timer and shutdown work is
 * left to callbacks that may be unset.
 */
#include "lodgehome/shell/umain_ui.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "lodgehome/engine/home_functions.h"

namespace home {

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(Caption());

  // The actions must exist before the tool bar is filled, because addActionButton finds them by
  // object name among the window's actions.
  for (const FunctionEntry& e : Functions()) {
    auto* a = new QAction(ActionCaption(e), this);
    a->setObjectName(QString::fromLatin1(e.action));
    // Both calls of Shortcuts() must refer to the same container, since iterators of different
    // containers cannot be compared.
    if (const auto key = Shortcuts().find(a->objectName()); key != Shortcuts().end()) {
      a->setShortcut(QKeySequence(key->second));
      a->setShortcutContext(Qt::WindowShortcut);
    }
    // Adding the action to the window lets its shortcut work without a tool button and puts it in
    // the list that Action() searches.
    addAction(a);
  }

  toolBar_ = new QToolBar(QStringLiteral("工具栏"), this);
  toolBar_->setObjectName(QStringLiteral("ToolBar1"));
  toolBar_->setMovable(false);
  toolBar_->setIconSize(QSize(32, 32));
  addToolBar(Qt::TopToolBarArea, toolBar_);
  addActionButton("ToolButton17", "act_opr_edit", QStyle::SP_FileDialogContentsView);
  addActionButton("ToolButton16", "act_change_pwd", QStyle::SP_DialogResetButton);
  addActionButton("ToolButton6", "act_kzt", QStyle::SP_ComputerIcon);
  toolBar_->addSeparator();
  addActionButton("ToolButton4", "act_yb", QStyle::SP_FileDialogDetailedView);
  addActionButton("ToolButton5", "act_qry_day", QStyle::SP_FileDialogListView);
  addActionButton("ToolButton3", "act_sd", QStyle::SP_FileDialogInfoView);
  addActionButton("ToolButton2", "act_stat_mx", QStyle::SP_DialogApplyButton);
  addDirectButton("toolbtn_hmd", "实收未收", QStyle::SP_DriveHDIcon);
  toolBar_->addSeparator();
  addActionButton("ToolButton1", "act_qry1", QStyle::SP_DirOpenIcon);
  addActionButton("ToolButton8", "act_cwjz", QStyle::SP_BrowserReload);
  addDirectButton("ToolButton18", "公安局专用", QStyle::SP_MessageBoxInformation);
  // The style's network drive comes at 16 pixels only: the theme's network icon matches the others.
  QToolButton* promotion = addDirectButton("ToolButton15", "闲置房推广", QStyle::SP_DriveNetIcon);
  promotion->setIcon(QIcon::fromTheme(QStringLiteral("network-workgroup"), promotion->icon()));
  toolBar_->addSeparator();
  addActionButton("ToolButton14", "act_close", QStyle::SP_DialogCloseButton);
  // The web promotion shows once the login is done.
  placeOf_.at(QStringLiteral("ToolButton15"))->setVisible(false);

  mdi_ = new QMdiArea(this);
  mdi_->setObjectName(QStringLiteral("MdiArea"));
  mdi_->setBackground(QColor(0x3a, 0x6e, 0xa5));
  setCentralWidget(mdi_);

  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("StatusBar1"));
  setStatusBar(bar);
  // The position here is the panel number of SetStatusText: 1 is the operator, for example.
  // Setting a text replaces the whole label, so a caller that wants the caption kept must pass it
  // along.
  const std::pair<const char*, int> panels[] = {{"当前窗体：", 300}, {"操作员：", 150}, {"登录时间：", 250}, {"服务器：", 150}};
  for (int i = 0; i < 4; ++i) {
    panels_[i] = new QLabel(QString::fromUtf8(panels[i].first), bar);
    panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panels_[i]->setMinimumWidth(panels[i].second);
    bar->addWidget(panels_[i]);
  }
  serviceNote_ = new QLabel(bar);
  serviceNote_->setObjectName(QStringLiteral("StatusOnline"));
  serviceNote_->setStyleSheet(QStringLiteral("color:#a00000;"));
  // A permanent widget sits at the right end and is not covered by temporary status messages.
  bar->addPermanentWidget(serviceNote_);
  serviceNote_->hide();

  // The hidden home button runs the home action of the role.
  btnStart_ = new QPushButton(this);
  btnStart_->setObjectName(QStringLiteral("btnStart"));
  btnStart_->setVisible(false);
  connect(btnStart_, &QPushButton::clicked, this, [this] {
    if (QAction* a = Action(QStringLiteral("act_base_maintp"))) a->trigger();
  });

  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("Timer1"));
  timer_->setInterval(1000);
  // The constructor leaves the timer stopped; once started it ticks each second, and a tick
  // without a callback does nothing.
  connect(timer_, &QTimer::timeout, this, [this] {
    if (onTimer_) onTimer_();
  });
}

// The callback runs while the members and child widgets still exist, as Qt deletes the children
// later, in the base class. An exception leaving a destructor would terminate the program, so it
// is swallowed here.
TfrmMain::~TfrmMain() {
  if (onDestroy_) {
    try {
      onDestroy_();
    } catch (...) {
      // Disconnecting the online service may fail; the program ends anyway.
    }
  }
}

QToolButton* TfrmMain::addActionButton(const char* buttonName, const char* actionName, QStyle::StandardPixmap icon) {
  auto* b = new QToolButton(toolBar_);
  b->setObjectName(QLatin1String(buttonName));
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  if (QAction* a = Action(QLatin1String(actionName))) {
    a->setIcon(style()->standardIcon(icon));
    // The default action gives the button its text, icon and enabled state, and a click triggers
    // it. With an unknown action name the button is still added, but stays blank.
    b->setDefaultAction(a);
  }
  placeOf_[b->objectName()] = toolBar_->addWidget(b);
  return b;
}

QToolButton* TfrmMain::addDirectButton(const char* buttonName, const char* caption, QStyle::StandardPixmap icon) {
  auto* b = new QToolButton(toolBar_);
  b->setObjectName(QLatin1String(buttonName));
  b->setText(QString::fromUtf8(caption));
  b->setIcon(style()->standardIcon(icon));
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  const QString key = b->objectName();
  // The command is looked up at each click, not bound here, so it can be installed or replaced
  // after the button is made. With none installed the click does nothing.
  connect(b, &QToolButton::clicked, this, [this, key] {
    if (auto it = direct_.find(key); it != direct_.end() && it->second) it->second();
  });
  // Visibility of a widget in a tool bar has to be changed through the action addWidget returns,
  // not on the widget itself, so that action is kept under the button's name.
  placeOf_[b->objectName()] = toolBar_->addWidget(b);
  return b;
}

// Panels run from 0 to 3; any other number is ignored, and StatusText answers it with an empty
// string.
void TfrmMain::SetStatusText(int panel, const QString& text) {
  if (panel >= 0 && panel < 4) panels_[panel]->setText(text);
}

void TfrmMain::SetServiceNote(const QString& text) {
  serviceNote_->setText(text);
  serviceNote_->setVisible(!text.isEmpty());
}

QString TfrmMain::ServiceNote() const { return serviceNote_->text(); }

QString TfrmMain::StatusText(int panel) const { return panel >= 0 && panel < 4 ? panels_[panel]->text() : QString(); }

// Returns null when no action has exactly this name, so callers test the result.
QAction* TfrmMain::Action(const QString& name) const {
  for (QAction* a : actions())
    if (a->objectName() == name) return a;
  return nullptr;
}

QToolButton* TfrmMain::Button(const QString& objectName) const {
  return toolBar_ ? toolBar_->findChild<QToolButton*>(objectName) : nullptr;
}

void TfrmMain::SetButtonVisible(const QString& objectName, bool visible) {
  if (const auto it = placeOf_.find(objectName); it != placeOf_.end()) it->second->setVisible(visible);
}

// Changes only the buttons named in the map and skips unknown names. For example, "ToolButton17"
// with false disables act_opr_edit itself, and with it any shortcut of that action, while
// "toolbtn_hmd" with false disables just its place in the tool bar.
void TfrmMain::ApplyToolbarRights(const QHash<QString, bool>& enabled) {
  for (auto it = enabled.begin(); it != enabled.end(); ++it) {
    QToolButton* b = Button(it.key());
    if (!b) continue;
    // A button over an action follows it through the action; the others through their place in
    // the tool bar, which the tool bar keeps the button in step with.
    if (QAction* a = b->defaultAction())
      a->setEnabled(it.value());
    else
      placeOf_.at(it.key())->setEnabled(it.value());
  }
}

// Replaces an earlier command of the same button; an empty function turns the click into a no-op.
// The name is not checked against the existing buttons.
void TfrmMain::SetDirectCommand(const QString& buttonName, std::function<void()> command) {
  direct_[buttonName] = std::move(command);
}

}  // namespace home
