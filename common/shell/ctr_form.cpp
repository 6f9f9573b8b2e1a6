/*
 * Routes the main window's actions to the windows and commands registered under function codes. A
 * triggered action passes its object name to Dispatch, which gets the code and title from the name
 * table, updates the function state and status text, and then runs the handler. OpenForm starts
 * from a code instead and leaves that state alone. Handlers are looked up at the moment of use, so
 * registering must come before the first trigger, not before BindActions.
 */
#include "common/shell/ctr_form.h"

#include <QAction>
#include <QDialog>
#include <QWidget>
#include <memory>

#include "common/shell/cs_namechange.h"
#include "platform/ui/dialogs.h"

Tclass_ctr_form* GetCtrForm() {
  static Tclass_ctr_form controller;
  return &controller;
}

void BindActions(Tclass_ctr_form* controller, QWidget* mainWindow) {
  controller->BindActions(mainWindow);
}

void ShowNotAvailable(const QString& function) {
  ui::info(QStringLiteral("“%1”功能尚在建设中，暂不可用。").arg(function));
}

// For these codes Dispatch updates the title and status text, then stops without a window or a
// message.
bool IsTitleOnlyFunction(int code) { return code == 7 || code == 179; }

// Replaces any handler already held under the code, whether form or command. The command stays
// empty, which is how Dispatch tells the two kinds apart.
void Tclass_ctr_form::RegisterForm(int code, FormFactory factory, bool keepOwnCaption) {
  handlers_[code] = Handler{std::move(factory), keepOwnCaption, {}};
}

void Tclass_ctr_form::RegisterCommand(int code, std::function<void()> command) {
  handlers_[code] = Handler{{}, false, std::move(command)};
}

bool Tclass_ctr_form::HasHandler(int code) const { return handlers_.count(code) > 0; }

std::vector<int> Tclass_ctr_form::FormCodes() const {
  std::vector<int> codes;
  for (const auto& [code, handler] : handlers_)
    if (handler.form) codes.push_back(code);
  return codes;
}

// Returns -1 when no window could be made, which includes codes registered as commands; otherwise
// the modal result. A caption that is not empty replaces the form's own, whatever keepOwnCaption
// says, and prepare runs after it and may still change it.
int Tclass_ctr_form::OpenForm(int code, const QString& caption, const std::function<void(QDialog*)>& prepare) {
  const auto it = handlers_.find(code);
  if (it == handlers_.end() || !it->second.form) {
    ShowNotAvailable(caption);
    return -1;
  }
  std::unique_ptr<QDialog> form(it->second.form());
  if (!form) return -1;
  if (!caption.isEmpty()) form->setWindowTitle(caption);
  if (prepare) prepare(form.get());
  ++commandsRun_;
  return ui::showModal(form.get());
}

void Tclass_ctr_form::BindActions(QWidget* mainWindow) {
  // Only actions that exist now are connected, and a second call would connect them again, running
  // each function twice per click.
  const auto actions = mainWindow->findChildren<QAction*>();
  for (QAction* action : actions) {
    if (!action->objectName().startsWith(QLatin1String("act_"))) continue;
    connect(action, &QAction::triggered, this, [this, action] { ActionDispatch(action); });
  }
}

void Tclass_ctr_form::ActionDispatch(QAction* sender) { Dispatch(sender->objectName()); }

void Tclass_ctr_form::Dispatch(const QString& actionName) {
  // Without a bound state the values go into these locals and are dropped, so the code below needs
  // no null checks.
  int dummyCurrent = 0, dummyPrevious = 0;
  QString dummyTitle;
  FunctionState fallback{dummyCurrent, dummyPrevious, dummyTitle};
  FunctionState& s = state_ ? *state_ : fallback;

  // Moved on before the lookup, so even an unknown action changes the state and leaves current at
  // 0.
  s.previous = s.current;
  s.current = GetFunctionCode(GetNameChange(), actionName);
  if (s.current == 0) {
    ui::info(QStringLiteral("没有该功能,请于供应商联系!"));
    return;
  }
  QString title;
  GetFunctionTitle(GetNameChange(), actionName, title);
  // A title set for this action name takes precedence over the table's, in the state, the status
  // text and the window caption.
  if (const auto own = titles_.find(actionName); own != titles_.end()) title = own->second;
  s.title = title;
  if (status_) status_(QStringLiteral("当前窗体：") + title);

  if (IsTitleOnlyFunction(s.current)) return;
  const auto it = handlers_.find(s.current);
  if (it == handlers_.end()) {
    ShowNotAvailable(title);
    return;
  }
  const Handler& h = it->second;
  // Counted before it runs: the window under it is active again as soon as it closes.
  ++commandsRun_;
  if (h.command) {
    h.command();
    return;
  }
  std::unique_ptr<QDialog> form(h.form());
  if (!form) return;
  if (!h.keepOwnCaption && !title.isEmpty()) form->setWindowTitle(title);
  ui::showModal(form.get());
}
