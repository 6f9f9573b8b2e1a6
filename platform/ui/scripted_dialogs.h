#pragma once
#include <QStringList>
#include <deque>
#include <functional>
#include <variant>

#include "platform/ui/dialogs.h"

// The test stand-in of the dialog seam. Every message and question is recorded; answers come
// from queues. A question, input, file dialog or modal form with no queued answer calls the
// failure hook (the test main makes it a GoogleTest failure) and answers "No"/cancel, so a
// test never blocks.
namespace ui {

struct ShownDialog {
  enum Kind { Message, Question, Input, OpenFile, SaveFile, Modal } kind;
  QString caption;
  QString text;
  bool defaultNo = false;  // a question whose Enter answers No
};

class ScriptedDialogs final : public DialogBackend {
 public:
  using FormHandler = std::function<int(QObject* form)>;

  // Installs itself as the backend for its lifetime.
  ScriptedDialogs();
  ~ScriptedDialogs() override;

  void answerYes() { answers_.push_back(true); }
  void answerNo() { answers_.push_back(false); }
  void answerInput(const QString& value) { inputs_.push_back(value); }
  void cancelInput() { inputs_.push_back(std::nullopt); }
  void answerFile(const QString& path) { files_.push_back(path); }
  // The handler acts on the form (find children by objectName, click, fill) and returns the
  // result code the modal loop would have returned.
  void onModal(FormHandler handler) { forms_.push_back(std::move(handler)); }

  const std::vector<ShownDialog>& shown() const { return shown_; }
  // Texts of the OK boxes in order.
  QStringList messages() const;
  QString lastMessage() const;
  void clear() { shown_.clear(); }
  // True when every queued answer was used.
  bool allAnswersUsed() const;

  void message(const QString& caption, const QString& text) override;
  bool question(const QString& caption, const QString& text, bool defaultNo) override;
  std::optional<QString> input(const QString& caption, const QString& prompt,
                               const QString& value) override;
  QString openFile(const QString& caption, const QString& dir, const QString& filter) override;
  QString saveFile(const QString& caption, const QString& path, const QString& filter) override;
  int showModal(QObject* form) override;

  // Called for a dialog that nothing answered; set once by the test main.
  static void setFailureHook(std::function<void(const QString&)> hook);

 private:
  void unexpected(const QString& what);

  std::vector<ShownDialog> shown_;
  std::deque<bool> answers_;
  std::deque<std::optional<QString>> inputs_;
  std::deque<QString> files_;
  std::deque<FormHandler> forms_;
};

}  // namespace ui
