#include "platform/office/opener.h"

#include <QMimeDatabase>
#include <QProcess>

namespace office {
namespace {
FileOpener& current() {
  static FileOpener opener;
  return opener;
}
}  // namespace

bool desktopOpen(const QString& path) {
  const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
  // xdg-open itself may succeed without opening anything, so ask first whether any program
  // is registered for the type.
  QProcess query;
  query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
  if (!query.waitForFinished(10000) || query.exitStatus() != QProcess::NormalExit ||
      query.exitCode() != 0)
    return false;
  if (query.readAllStandardOutput().trimmed().isEmpty()) return false;
  return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

bool openInDesktop(const QString& path) {
  return current() ? current()(path) : desktopOpen(path);
}

void setFileOpener(FileOpener opener) { current() = std::move(opener); }

}  // namespace office
