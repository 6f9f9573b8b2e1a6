#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QDialog;
class QWidget;

// The current function: shared state that the dispatcher writes and many windows read.
struct FunctionState {
  int& current;
  int& previous;
  QString& title;
};

// The one dispatcher of the main window's actions: turns an action's name into a function code
// and title, records them as the current function, shows the title in the status bar and opens
// the window that belongs to the code.
class Tclass_ctr_form : public QObject {
 public:
  using FormFactory = std::function<QDialog*()>;

  // Where the current function lives and where the status text goes; set once by the program.
  void SetState(FunctionState* state) { state_ = state; }
  void SetStatusSink(std::function<void(const QString&)> sink) { status_ = std::move(sink); }
  // A program's own title of an action, in place of the name table's.
  void SetTitleOverride(const QString& actionName, const QString& title) { titles_[actionName] = title; }

  // The window of a code: created on every dispatch, captioned with the title (unless it keeps
  // its own caption), shown modally and freed.
  void RegisterForm(int code, FormFactory factory, bool keepOwnCaption = false);
  // A command that is not a window (exit, the home form).
  void RegisterCommand(int code, std::function<void()> command);
  bool HasHandler(int code) const;
  // The codes that open a window, in order.
  std::vector<int> FormCodes() const;

  // Opens the window of a code for another window: created, captioned, handed to prepare (which
  // fills its fields, found by object name), shown modally and freed. The current function is
  // the opener's business. A code without a window says that the window is not built yet.
  // Returns the modal result, or -1 when there was no window.
  int OpenForm(int code, const QString& caption, const std::function<void(QDialog*)>& prepare = {});

  // Every action among the window's children runs ActionDispatch when triggered.
  void BindActions(QWidget* mainWindow);
  void ActionDispatch(QAction* sender);
  // The same for an action name (windows that execute a main-window action by name).
  void Dispatch(const QString& actionName);

  // How many commands and windows have been run: a window that shows figures compares it when
  // it is active again, to know that they may have changed.
  int CommandsRun() const { return commandsRun_; }

 private:
  struct Handler {
    FormFactory form;
    bool keepOwnCaption = false;
    std::function<void()> command;
  };
  std::map<int, Handler> handlers_;
  FunctionState* state_ = nullptr;
  std::function<void(const QString&)> status_;
  std::map<QString, QString> titles_;
  int commandsRun_ = 0;
};

Tclass_ctr_form* GetCtrForm();
void BindActions(Tclass_ctr_form* controller, QWidget* mainWindow);

// Says that a function's window is not built yet.
void ShowNotAvailable(const QString& function);

// Codes that open nothing by design: the status bar shows the title and that is all.
bool IsTitleOnlyFunction(int code);
