#pragma once
#include <QIcon>
#include <QMainWindow>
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
  QMdiArea* mdi_ = nullptr;
  QLabel* panels_[4] = {};
  std::function<void()> onClose_;
  std::map<QString, std::function<void()>> direct_;
};
