#pragma once
#include "platform/ui/dialogs.h"

// The seam's backend for the running program: real Qt dialogs.
namespace ui {

class QtDialogs final : public DialogBackend {
 public:
  void message(const QString& caption, const QString& text) override;
  bool question(const QString& caption, const QString& text, bool defaultNo) override;
  std::optional<QString> input(const QString& caption, const QString& prompt,
                               const QString& value) override;
  QString openFile(const QString& caption, const QString& dir, const QString& filter) override;
  QString saveFile(const QString& caption, const QString& path, const QString& filter) override;
  // Centres a QDialog on the screen and runs it modally; other objects give 0.
  int showModal(QObject* form) override;
};

// Installs one QtDialogs instance for the whole run.
void installQtDialogs();

}  // namespace ui
