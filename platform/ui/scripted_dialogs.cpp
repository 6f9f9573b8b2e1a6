/*
 * Answers the program's dialogs from queues filled beforehand, so no window opens and nothing
 * waits for a user. Constructing the object makes it the dialog backend, and destroying it sets
 * the backend back to null. A dialog call first adds a record to shown_, then takes the front
 * entry of the queue for its kind, so replies are used in the order they were queued. The record
 * comes before the queue check, so an unanswered dialog is listed too.
 */
#include "platform/ui/scripted_dialogs.h"

#include <cstdio>

namespace ui {
namespace {
// One hook shared by all instances, built on first use. It is returned by reference so that
// setFailureHook can assign over it.
std::function<void(const QString&)>& failureHook() {
  static std::function<void(const QString&)> hook = [](const QString& what) {
    std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(what));
    std::abort();
  };
  return hook;
}
}  // namespace

ScriptedDialogs::ScriptedDialogs() { setBackend(this); }
ScriptedDialogs::~ScriptedDialogs() { setBackend(nullptr); }

void ScriptedDialogs::setFailureHook(std::function<void(const QString&)> hook) {
  failureHook() = std::move(hook);
}

// A hook may return; the caller then goes on to its own No, cancel or 0 reply.
void ScriptedDialogs::unexpected(const QString& what) { failureHook()(what); }

QStringList ScriptedDialogs::messages() const {
  QStringList out;
  for (const auto& d : shown_)
    if (d.kind == ShownDialog::Message) out << d.text;
  return out;
}

QString ScriptedDialogs::lastMessage() const {
  const QStringList m = messages();
  return m.isEmpty() ? QString() : m.last();
}

bool ScriptedDialogs::allAnswersUsed() const {
  return answers_.empty() && inputs_.empty() && files_.empty() && forms_.empty();
}

void ScriptedDialogs::message(const QString& caption, const QString& text) {
  shown_.push_back({ShownDialog::Message, caption, text});
}

bool ScriptedDialogs::question(const QString& caption, const QString& text, bool defaultNo) {
  shown_.push_back({ShownDialog::Question, caption, text, defaultNo});
  if (answers_.empty()) {
    unexpected(QStringLiteral("question: ") + text);
    return false;
  }
  const bool a = answers_.front();
  answers_.pop_front();
  return a;
}

std::optional<QString> ScriptedDialogs::input(const QString& caption, const QString& prompt,
                                              const QString&) {
  shown_.push_back({ShownDialog::Input, caption, prompt});
  if (inputs_.empty()) {
    unexpected(QStringLiteral("input: ") + prompt);
    return std::nullopt;
  }
  std::optional<QString> v = std::move(inputs_.front());
  inputs_.pop_front();
  return v;
}

QString ScriptedDialogs::openFile(const QString& caption, const QString&, const QString&) {
  shown_.push_back({ShownDialog::OpenFile, caption, {}});
  if (files_.empty()) {
    unexpected(QStringLiteral("open file: ") + caption);
    return {};
  }
  // openFile and saveFile draw on the same queue, so paths must be queued in the order the two
  // dialogs come up.
  QString f = files_.front();
  files_.pop_front();
  return f;
}

QString ScriptedDialogs::saveFile(const QString& caption, const QString& path, const QString&) {
  shown_.push_back({ShownDialog::SaveFile, caption, path});
  if (files_.empty()) {
    unexpected(QStringLiteral("save file: ") + caption);
    return {};
  }
  QString f = files_.front();
  files_.pop_front();
  return f;
}

int ScriptedDialogs::showModal(QObject* form) {
  const QString name = form ? form->objectName() : QString();
  shown_.push_back({ShownDialog::Modal, name, {}});
  if (forms_.empty()) {
    unexpected(QStringLiteral("modal form: ") + name);
    return 0;
  }
  // Taken off the queue before it runs, so a modal form opened inside the handler gets the next
  // handler.
  FormHandler h = std::move(forms_.front());
  forms_.pop_front();
  return h(form);
}

}  // namespace ui
