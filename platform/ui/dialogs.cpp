/*
 * Forwards each dialog request to one process-wide backend, which setBackend() replaces and
 * backend() looks up again on every call. While none is set, a built-in backend answers by
 * throwing std::logic_error with the caption and text of the refused dialog. The free functions
 * differ only in the caption and the default answer they pass on.
 */
#include "platform/ui/dialogs.h"

#include <cstdio>
#include <stdexcept>

namespace ui {
namespace {

// Without an installed backend every dialog is a programming error: say which and stop.
class RefusingBackend final : public DialogBackend {
 public:
  // Being noreturn, it lets the overrides below that have a result type end without a return
  // statement.
  [[noreturn]] static void refuse(const QString& what, const QString& text) {
    throw std::logic_error(("dialog shown without a dialog backend: " + what + ": " + text)
                               .toStdString());
  }
  void message(const QString& caption, const QString& text) override { refuse(caption, text); }
  bool question(const QString& caption, const QString& text, bool) override { refuse(caption, text); }
  std::optional<QString> input(const QString& caption, const QString& prompt,
                               const QString&) override {
    refuse(caption, prompt);
  }
  QString openFile(const QString& caption, const QString&, const QString&) override {
    refuse(QStringLiteral("open file"), caption);
  }
  QString saveFile(const QString& caption, const QString&, const QString&) override {
    refuse(QStringLiteral("save file"), caption);
  }
  int showModal(QObject* form) override {
    // A null form is still reported, with an empty name.
    refuse(QStringLiteral("modal form"), form ? form->objectName() : QString());
  }
};

// Returned by reference so that setBackend() can assign through it. The local static is ready at
// first use, whatever the order in which other static objects are built.
DialogBackend*& current() {
  static DialogBackend* b = nullptr;
  return b;
}

QString& title() {
  static QString t;
  return t;
}

}  // namespace

void setBackend(DialogBackend* b) { current() = b; }

DialogBackend& backend() {
  // A static object, so the reference handed out stays valid after the call.
  static RefusingBackend refusing;
  return current() ? *current() : refusing;
}

void setProgramTitle(const QString& t) { title() = t; }
QString programTitle() { return title(); }

void info(const QString& text) { backend().message(kCaption, text); }
// The caption is empty until setProgramTitle() has run.
void plain(const QString& text) { backend().message(programTitle(), text); }
void message(const QString& caption, const QString& text) { backend().message(caption, text); }
bool ask(const QString& text) { return backend().question(kCaption, text, false); }
bool ask(const QString& caption, const QString& text) { return backend().question(caption, text, false); }
// The true makes No the default button; both forms of ask() pass false, so there Enter answers
// Yes.
bool askDestructive(const QString& text) { return backend().question(kCaption, text, true); }
std::optional<QString> input(const QString& caption, const QString& prompt, const QString& value) {
  return backend().input(caption, prompt, value);
}
QString openFile(const QString& caption, const QString& dir, const QString& filter) {
  return backend().openFile(caption, dir, filter);
}
QString saveFile(const QString& caption, const QString& path, const QString& filter) {
  return backend().saveFile(caption, path, filter);
}
int showModal(QObject* form) { return backend().showModal(form); }

}  // namespace ui
