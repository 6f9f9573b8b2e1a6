#pragma once
// The large landlord's file opened for a benchmark: made once (or taken from the cache), copied
// into the benchmark's folder and opened as the program opens it (brought up to this program's
// schema). A house count as the first argument makes a smaller file for a quick run.
#include <QByteArray>
#include <QDate>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "large_landlord.h"
#include "lodgedesk/engine/dm.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"

namespace bench {

inline LargeLandlordOptions LandlordOptions(int argc, char** argv) {
  LargeLandlordOptions o;
  if (argc > 1 && QByteArray(argv[1]).toInt() > 0) {
    o.houses = QByteArray(argv[1]).toInt();
    o.vacant = o.houses / 10;
  }
  return o;
}

inline void printLandlordFile(db::Connection* c, const LargeLandlordOptions& o) {
  std::printf("large landlord file: %s houses (%s let), %s bills (%s open), today %s\n",
              qPrintable(c->scalar(QStringLiteral("select count(*) from baseinfo where flag=4")).toString()),
              qPrintable(c->scalar(QStringLiteral("select count(*) from baseinfo where flag=4 and expand10=true")).toString()),
              qPrintable(c->scalar(QStringLiteral("select count(*) from cb")).toString()),
              qPrintable(c->scalar(QStringLiteral("select count(*) from cb where isover=false")).toString()),
              qPrintable(o.today.toString(Qt::ISODate)));
}

// The file copied into dir and opened; prints what it holds. Ends the program when it cannot.
inline std::unique_ptr<db::Connection> OpenLandlordFile(const QTemporaryDir& dir, const LargeLandlordOptions& o) {
  const QString path = dir.filePath(QStringLiteral("fw.mdb"));
  MakeLargeLandlordFile(path, o);
  QString error;
  auto c = db::Connection::open(path, &error);
  if (!c) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    std::exit(1);
  }
  printLandlordFile(c.get(), o);
  return c;
}

// The file copied into dir, the program's folder, and opened by the data module as at login
// (its settings row read), with the operator's name and every right of the administrator.
inline void ConnectLandlordFile(TDM& dm, const QTemporaryDir& dir, const LargeLandlordOptions& o,
                                const QString& functionTitle) {
  MakeLargeLandlordFile(dir.filePath(QStringLiteral("fw.mdb")), o);
  paths::setInstallDir(dir.path());
  if (!dm.ConnectDatabase(QStringLiteral("127.0.0.1"))) {
    std::fprintf(stderr, "%s\n", qPrintable(dm.ConnectError()));
    std::exit(1);
  }
  AppState& state = dm.state;
  state.OperatorName = QStringLiteral("王五");
  state.CurrentFunctionTitle = functionTitle;
  state.RightDataOperation = state.RightSettleCharges = state.RightExtraFees = true;
  printLandlordFile(dm.connection(), o);
}

}  // namespace bench
