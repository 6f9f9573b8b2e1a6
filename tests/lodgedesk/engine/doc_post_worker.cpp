// Posts extra-fee documents into a shared data file, as one more operator would:
//   doc_post_worker <data file> <count> <name>
// Exits 0 when every post was written, 1 otherwise (the failures on stderr).
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "lodgedesk/engine/dm.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: doc_post_worker <data file> <count> <name>\n");
    return 2;
  }
  const QString file = QString::fromLocal8Bit(argv[1]);
  const int count = QString::fromLocal8Bit(argv[2]).toInt();
  const QString name = QString::fromLocal8Bit(argv[3]);
  paths::setInstallDir(QFileInfo(file).absolutePath());
  // Several workers queue for the file's write lock at once: wait for it as long as it takes.
  db::Connection::setBusyTimeout(60000);
  QString error;
  auto connection = db::Connection::open(file, &error);
  if (!connection) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  TDM dm;
  dm.AttachConnection(std::move(connection));
  dm.state.OperatorName = name;
  dm.state.CurrentFunctionTitle = QStringLiteral("中途补交费用");
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    try {
      db::Query fee(dm.connection());
      fee.open(QStringLiteral("select * from bfy where id=0"));
      fee.append();
      fee.setValue(QStringLiteral("code"), QStringLiteral("1#101"));
      fee.setValue(QStringLiteral("khname"), name);
      fee.setValue(QStringLiteral("hj"), i + 1);
      dm.PostDocument(fee, 6, QStringLiteral("1#101"), name);
    } catch (const db::Error& e) {
      ++failures;
      std::fprintf(stderr, "%s\n", e.what());
    }
  }
  return failures == 0 ? 0 : 1;
}
