#pragma once
#include <QObject>
#include <QString>
#include <optional>

// The one seam through which every message box, question, input box, file dialog and modal
// showing of a form goes. The program installs the Qt backend (qt_dialogs.h); tests install
// a ScriptedDialogs (scripted_dialogs.h) that records every message and answers from a queue.
// The seam itself needs no widgets, so libraries without widgets may report through it.
namespace ui {

inline const QString kCaption = QStringLiteral("提示信息");

class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  // A modal box with an OK button.
  virtual void message(const QString& caption, const QString& text) = 0;
  // A Yes/No question; true for Yes. Enter answers Yes, or No when defaultNo is set.
  virtual bool question(const QString& caption, const QString& text, bool defaultNo) = 0;
  // An input box; nullopt when cancelled.
  virtual std::optional<QString> input(const QString& caption, const QString& prompt,
                                       const QString& value) = 0;
  // File dialogs; the empty text when cancelled.
  virtual QString openFile(const QString& caption, const QString& dir, const QString& filter) = 0;
  virtual QString saveFile(const QString& caption, const QString& path, const QString& filter) = 0;
  // Shows a form (a QDialog) modally and returns its result code.
  virtual int showModal(QObject* form) = 0;
};

// Installs the backend; the caller keeps ownership. nullptr restores the default, which
// refuses every dialog (a library test that shows one fails loudly instead of hanging).
void setBackend(DialogBackend* backend);
DialogBackend& backend();

// The program's title, used as caption of plain messages.
void setProgramTitle(const QString& title);
QString programTitle();

// "提示信息" box with OK.
void info(const QString& text);
// Plain message: captioned with the program's title, OK button.
void plain(const QString& text);
// A message with a caption of the caller's.
void message(const QString& caption, const QString& text);
// "提示信息" Yes/No question.
bool ask(const QString& text);
bool ask(const QString& caption, const QString& text);
// "提示信息" Yes/No question before a step that destroys data: Enter answers No.
bool askDestructive(const QString& text);
std::optional<QString> input(const QString& caption, const QString& prompt,
                             const QString& value = {});
QString openFile(const QString& caption, const QString& dir = {}, const QString& filter = {});
QString saveFile(const QString& caption, const QString& path = {}, const QString& filter = {});
int showModal(QObject* form);

}  // namespace ui
