#pragma once
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QStyle>
#include <map>
#include <functional>

class QLabel;
class QMdiArea;
class QToolBar;
class QAction;
class QToolButton;
struct LoginCommands;

// The main window: toolbar, four-panel status bar, the actions of every function and the
// MDI area that holds the home form.
class TfrmMain : public QMainWindow {
 public:
  explicit TfrmMain(QWidget* parent = nullptr);

  static QString Caption() { return QStringLiteral("青禾舍(锦程版)"); }

  // Status panel 0..3.
  void SetStatusText(int panel, const QString& text);
  QString StatusText(int panel) const;

  QAction* Action(const QString& name) const;
  QToolBar* ToolBar() const { return toolBar_; }
  QMdiArea* MdiArea() const { return mdi_; }

  // Shows, hides, enables and disables the toolbar commands as the login decided for the
  // operator; a command the login left unset keeps its state.
  void ApplyLoginCommands(const LoginCommands& commands);

  // The business interface (业务界面): no tool bar; the menu bar takes its place, with "主页" in
  // front to bring the dashboard back and "功能" holding the tool bar's commands (the operator's
  // rights hide and disable them as on the tool bar). The finance interface keeps the tool bar
  // and shows no menu.
  void SetBusinessInterface(bool on);
  // The home form of the interface (function 68): brought to the front, made again by the maker
  // when it was closed (the dashboard is freed when it closes). Without a maker the first child
  // window is brought to the front.
  void SetHomeMaker(std::function<QWidget*()> make) { makeHome_ = std::move(make); }
  void ShowHome();

  // Runs when the window is about to close (the day's snapshot).
  void SetCloseHandler(std::function<void()> handler) { onClose_ = std::move(handler); }
  // The toolbar buttons that do not dispatch: 应收已收表, the three analysis charts, 疑难解答.
  void SetDirectCommand(const QString& name, std::function<void()> command);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Icons from the program's icon theme by their standard name, else the style's own.
  QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback) const;
  QAction* addToolAction(const QString& actionName, const char* icon, QStyle::StandardPixmap fallback);
  QAction* addDirectButton(const QString& name, const QString& caption, const char* icon,
                           QStyle::StandardPixmap fallback);

  QToolBar* toolBar_ = nullptr;
  QToolButton* charts_ = nullptr;         // the drop-down "经营分析图"
  QAction* chartsAction_ = nullptr;       // its place in the toolbar
  QAction* chartsMenuAction_ = nullptr;   // its place in the menu "功能"
  QMdiArea* mdi_ = nullptr;
  QLabel* panels_[4] = {};
  std::function<void()> onClose_;
  std::function<QWidget*()> makeHome_;
  QPointer<QWidget> home_;
  std::map<QString, std::function<void()>> direct_;
};
