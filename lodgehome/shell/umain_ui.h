#pragma once
// lodgehome's main window: MDI parent without a menu, the tool bar of its functions, the status
// bar of four panels, the hidden home button and the publishing timer.
#include <QHash>
#include <QMainWindow>
#include <QStyle>
#include <functional>
#include <map>

class QAction;
class QLabel;
class QMdiArea;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;

namespace home {

class TfrmMain : public QMainWindow {
 public:
  explicit TfrmMain(QWidget* parent = nullptr);

  // Until the login: "云栖宝(锦程版)"; after it: "禾川云栖宝(安居版)".
  static QString Caption() { return QStringLiteral("云栖宝(锦程版)"); }
  static QString LoggedInCaption() { return QStringLiteral("禾川云栖宝(安居版)"); }

  // Status panel 0..3: 当前窗体, 操作员, 登录时间, 服务器.
  void SetStatusText(int panel, const QString& text);
  QString StatusText(int panel) const;
  // A note on the online service at the status bar's end ("StatusOnline"); empty hides it.
  void SetServiceNote(const QString& text);
  QString ServiceNote() const;

  QAction* Action(const QString& name) const;
  QToolBar* ToolBar() const { return toolBar_; }
  QToolButton* Button(const QString& objectName) const;
  // Shows or hides a tool-bar button.
  void SetButtonVisible(const QString& objectName, bool visible);
  QMdiArea* MdiArea() const { return mdi_; }
  QPushButton* StartButton() const { return btnStart_; }
  QTimer* Timer1() const { return timer_; }

  // Enables or disables the tool-bar buttons as the operator check decided (by object name).
  void ApplyToolbarRights(const QHash<QString, bool>& enabled);
  // The buttons that open a window of their own: 实收未收, 公安局专用, 闲置房推广.
  void SetDirectCommand(const QString& buttonName, std::function<void()> command);
  // What the timer runs every second once started (the vacant-house publishing).
  void SetTimerHandler(std::function<void()> handler) { onTimer_ = std::move(handler); }
  // Runs when the window is destroyed (disconnects the online service; errors are ignored).
  void SetDestroyHandler(std::function<void()> handler) { onDestroy_ = std::move(handler); }
  ~TfrmMain() override;

 private:
  QToolButton* addActionButton(const char* buttonName, const char* actionName, QStyle::StandardPixmap icon);
  QToolButton* addDirectButton(const char* buttonName, const char* caption, QStyle::StandardPixmap icon);

  QToolBar* toolBar_ = nullptr;
  QMdiArea* mdi_ = nullptr;
  QLabel* panels_[4] = {};
  QLabel* serviceNote_ = nullptr;
  QPushButton* btnStart_ = nullptr;
  QTimer* timer_ = nullptr;
  std::map<QString, std::function<void()>> direct_;
  std::map<QString, QAction*> placeOf_;  // a button's place in the tool bar
  std::function<void()> onTimer_;
  std::function<void()> onDestroy_;
};

}  // namespace home
