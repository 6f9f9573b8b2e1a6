/*
 * Builds the main window around one set of named actions and switches it between the finance and
 * the business interface. The table's actions are created first, and tool bar, menu and login
 * rights then find them by name through Action, so those names link the parts together. Buttons
 * and chart items without a table entry run through direct_, which SetDirectCommand fills. Pages
 * sit in the MDI area, and the four status panels are addressed by number.
 */
#include "lodgedesk/shell/umain.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "platform/ui/program.h"
#include "lodgedesk/engine/login.h"
#include "common/shell/cs_namechange.h"

namespace {
// Keyboard shortcuts of the actions.
const std::map<QString, QKeySequence>& shortcuts() {
  // The keys must match action names from the function table; an entry without such an action has
  // no effect.
  static const std::map<QString, QKeySequence> keys = {
      {QStringLiteral("act_databack"), QKeySequence(Qt::CTRL | Qt::Key_B)},
      {QStringLiteral("act_client_fw"), QKeySequence(Qt::CTRL | Qt::Key_F)},
      {QStringLiteral("act_client_into"), QKeySequence(Qt::CTRL | Qt::Key_R)},
      {QStringLiteral("act_sf_cb"), QKeySequence(Qt::Key_F2)},
      {QStringLiteral("act_sf"), QKeySequence(Qt::CTRL | Qt::Key_M)},
  };
  return keys;
}
}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(Caption());

  // One action per function of the table, and the actions without a row.
  auto makeAction = [this](const FunctionEntry& e) {
    // The title stands in when an entry has no caption.
    auto* a = new QAction(QString::fromUtf8(e.caption ? e.caption : e.title), this);
    a->setObjectName(QString::fromLatin1(e.action));
    const auto key = shortcuts().find(a->objectName());
    if (key != shortcuts().end()) {
      a->setShortcut(key->second);
      a->setShortcutContext(Qt::WindowShortcut);
    }
    // Qt fires a shortcut only for an action that belongs to a widget. Adding it to the window
    // itself keeps the keys working for actions that are not on the tool bar, and while the tool
    // bar is hidden.
    addAction(a);
  };
  for (const auto& e : TclassNameChange::Table()) makeAction(e);
  for (const auto& e : TclassNameChange::Unlisted()) makeAction(e);

  toolBar_ = new QToolBar(QStringLiteral("工具栏"), this);
  toolBar_->setObjectName(QStringLiteral("ToolBar1"));
  toolBar_->setMovable(false);
  toolBar_->setIconSize(QSize(32, 32));
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  addToolBar(Qt::TopToolBarArea, toolBar_);

  // addToolAction looks the action up by name and uses it directly, so each name passed from here
  // on must come from one of the two lists above.
  addToolAction(QStringLiteral("act_kzt"), "preferences-system", QStyle::SP_ComputerIcon);
  addToolAction(QStringLiteral("act_change_pwd"), "system-lock-screen", QStyle::SP_DialogResetButton);
  toolBar_->addSeparator();

  auto* charts = charts_ = new QToolButton(toolBar_);
  charts->setObjectName(QStringLiteral("ToolButton15"));
  charts->setText(QStringLiteral("经营分析图"));
  charts->setIcon(themeIcon("utilities-system-monitor", QStyle::SP_FileDialogDetailedView));
  charts->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  charts->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(charts);
  menu->setObjectName(QStringLiteral("PopupMenu_ylfx"));
  const std::pair<const char*, const char*> items[] = {
      {"N1", "本年预收情况"}, {"N3", "客户优劣分析"}, {"N5", "每月面积闲置率"}};
  bool first = true;
  for (const auto& [name, text] : items) {
    if (!first) menu->addSeparator();
    first = false;
    QAction* item = menu->addAction(QString::fromUtf8(text));
    item->setObjectName(QString::fromLatin1(name));
    const QString key = item->objectName();
    // direct_ is searched at the click, not now, so a command may be set after the window is
    // built. Until then a click does nothing.
    connect(item, &QAction::triggered, this, [this, key] {
      if (auto it = direct_.find(key); it != direct_.end() && it->second) it->second();
    });
  }
  charts->setMenu(menu);
  // QToolBar wraps the widget in an action, and showing or hiding has to go through that action,
  // so it is kept for ApplyLoginCommands.
  chartsAction_ = toolBar_->addWidget(charts);
  addDirectButton(QStringLiteral("ToolButton3"), QStringLiteral("应收已收表"), "x-office-spreadsheet",
                  QStyle::SP_FileDialogListView);
  toolBar_->addSeparator();
  addToolAction(QStringLiteral("act_yb"), "x-office-calendar", QStyle::SP_FileDialogContentsView);
  addToolAction(QStringLiteral("act_qry_day"), "x-office-document", QStyle::SP_FileDialogInfoView);
  addToolAction(QStringLiteral("act_stat_mx"), "edit-find", QStyle::SP_DialogApplyButton);
  toolBar_->addSeparator();
  addToolAction(QStringLiteral("act_qry1"), "system-file-manager", QStyle::SP_DirOpenIcon);
  toolBar_->addSeparator();
  addToolAction(QStringLiteral("act_cwjz"), "accessories-text-editor", QStyle::SP_BrowserReload);
  toolBar_->addSeparator();
  addToolAction(QStringLiteral("act_help_about"), "dialog-information", QStyle::SP_MessageBoxInformation);
  addDirectButton(QStringLiteral("ToolButton17"), QStringLiteral("疑难解答"), "help-browser",
                  QStyle::SP_DialogHelpButton);
  addToolAction(QStringLiteral("act_close"), "system-log-out", QStyle::SP_DialogCloseButton);

  // One width for every button, so that the captions under the icons line up.
  int width = 0;
  QList<QToolButton*> buttons;
  // The excluded name is Qt's own overflow button, which is not a command. With size hints of 60,
  // 84 and 72 the loops below give all three buttons a minimum width of 84.
  for (QToolButton* b : toolBar_->findChildren<QToolButton*>())
    if (b->objectName() != QLatin1String("qt_toolbar_ext_button")) buttons << b;
  for (QToolButton* b : buttons) width = std::max(width, b->sizeHint().width());
  for (QToolButton* b : buttons) b->setMinimumWidth(width);

  // The menu of the business interface: the tool bar's commands, in its order.
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));
  QAction* home = bar->addAction(QStringLiteral("主页"));
  home->setObjectName(QStringLiteral("menuHome"));
  connect(home, &QAction::triggered, this, [this] { Action(QStringLiteral("act_base_maintp"))->trigger(); });
  QMenu* functions = bar->addMenu(QStringLiteral("功能"));
  functions->setObjectName(QStringLiteral("menuFunctions"));
  // The menu takes the same QAction objects, separators included, so enabling or hiding one
  // changes both places. The chart entry wraps a widget that cannot stand in two places, so it
  // gets a submenu with the same items.
  for (QAction* a : toolBar_->actions()) {
    if (a == chartsAction_) {
      QMenu* sub = functions->addMenu(charts_->text());
      sub->addActions(menu->actions());
      chartsMenuAction_ = sub->menuAction();
    } else {
      functions->addAction(a);
    }
  }
  // The window starts with the tool bar; SetBusinessInterface(true) brings this menu up.
  bar->setVisible(false);

  mdi_ = new QMdiArea(this);
  mdi_->setObjectName(QStringLiteral("mdiArea"));
  setCentralWidget(mdi_);

  // The texts are only the start values: SetStatusText replaces a panel's whole text, so its label
  // has to be passed again together with the value.
  const int widths[4] = {300, 150, 250, 150};
  const char* texts[4] = {"当前窗体：", "操作员：", "登录时间：", "服务器："};
  for (int i = 0; i < 4; ++i) {
    panels_[i] = new QLabel(QString::fromUtf8(texts[i]), this);
    panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panels_[i]->setFixedWidth(widths[i]);
    statusBar()->addWidget(panels_[i]);
  }
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));
  resize(1200, 800);
}

QIcon TfrmMain::themeIcon(const char* name, QStyle::StandardPixmap fallback) const {
  return ui::themeIcon(QString::fromLatin1(name), fallback, this);
}

QAction* TfrmMain::addToolAction(const QString& actionName, const char* icon, QStyle::StandardPixmap fallback) {
  QAction* a = Action(actionName);
  a->setIcon(themeIcon(icon, fallback));
  toolBar_->addAction(a);
  return a;
}

// The name serves twice: as the key into direct_ and as the object name by which
// ApplyLoginCommands finds ToolButton3.
QAction* TfrmMain::addDirectButton(const QString& name, const QString& caption, const char* icon,
                                   QStyle::StandardPixmap fallback) {
  auto* a = new QAction(themeIcon(icon, fallback), caption, this);
  a->setObjectName(name);
  connect(a, &QAction::triggered, this, [this, name] {
    if (auto it = direct_.find(name); it != direct_.end() && it->second) it->second();
  });
  toolBar_->addAction(a);
  return a;
}

// An unset optional leaves that property alone: visible = false with enabled unset hides a command
// and keeps its enabled state. A null action is skipped. The charts are set in three places: the
// tool bar's slot, the submenu and the button itself.
void TfrmMain::ApplyLoginCommands(const LoginCommands& c) {
  auto apply = [](QAction* a, const CommandState& s) {
    if (!a) return;
    if (s.visible) a->setVisible(*s.visible);
    if (s.enabled) a->setEnabled(*s.enabled);
  };
  apply(chartsAction_, c.analysisCharts);
  apply(chartsMenuAction_, c.analysisCharts);
  if (c.analysisCharts.enabled) charts_->setEnabled(*c.analysisCharts.enabled);
  apply(Action(QStringLiteral("act_kzt")), c.console);
  apply(Action(QStringLiteral("act_yb")), c.monthlyReport);
  apply(Action(QStringLiteral("act_qry_day")), c.dailyReport);
  apply(Action(QStringLiteral("ToolButton3")), c.receivableOverview);
  apply(Action(QStringLiteral("act_stat_mx")), c.ledgerAudit);
  apply(Action(QStringLiteral("act_qry1")), c.dataBrowse);
  apply(Action(QStringLiteral("act_cwjz")), c.chargeCorrection);
}

// The two are switched together, so that just one of them offers the commands at a time.
void TfrmMain::SetBusinessInterface(bool on) {
  toolBar_->setVisible(!on);
  menuBar()->setVisible(on);
}

// The page is made when it is first needed, and a maker that returned null is asked again at the
// next call. The loop is there because the MDI area activates the sub-window around the page, not
// the page itself. Without a home page the first sub-window comes forward, if there is one.
void TfrmMain::ShowHome() {
  if (!home_ && makeHome_) home_ = makeHome_();
  if (home_) {
    for (QMdiSubWindow* sub : mdi_->subWindowList())
      if (sub->widget() == home_) mdi_->setActiveSubWindow(sub);
    return;
  }
  const auto list = mdi_->subWindowList();
  if (!list.isEmpty()) mdi_->setActiveSubWindow(list.first());
}

// A second call with the same name replaces the earlier command. The names this window looks up
// are N1, N3, N5, ToolButton3 and ToolButton17.
void TfrmMain::SetDirectCommand(const QString& name, std::function<void()> command) {
  direct_[name] = std::move(command);
}

QAction* TfrmMain::Action(const QString& name) const {
  // Only direct children are searched, so the chart items and the home entry, which belong to
  // their menu or menu bar, are not found and give null.
  return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

void TfrmMain::SetStatusText(int panel, const QString& text) {
  // Panels run from 0 to 3. Other numbers are ignored here, and StatusText answers them with an
  // empty string.
  if (panel >= 0 && panel < 4) panels_[panel]->setText(text);
}

QString TfrmMain::StatusText(int panel) const {
  return panel >= 0 && panel < 4 ? panels_[panel]->text() : QString();
}

// Sub-windows are closed first, so onClose_ runs after the pages have had their close events. The
// main window then closes whatever they answered.
void TfrmMain::closeEvent(QCloseEvent* event) {
  mdi_->closeAllSubWindows();
  if (onClose_) {
    try {
      onClose_();
    } catch (...) {
      // A failing snapshot never keeps the program from ending.
    }
  }
  event->accept();
}
