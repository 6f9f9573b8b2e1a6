// Times the quick import of a whole letting business from one workbook: a 3,000-row sheet (the
// most one import reads) of 30 buildings, two in three houses let to tenants with ID numbers, is
// written by the workbook library, read into the staging table and saved as buildings, houses,
// clients and tenancies, each row in its own transaction. Prints each step's time, what was
// created and the total against the 5 s target.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_dm.h"
#include "raw_replay.h"
#include "common/billing/fees/quick_import.h"
#include "common/clients/ascidnum.h"
#include "lodgedesk/engine/dm.h"
#include "platform/db/db.h"
#include "platform/office/workbook.h"

namespace {

constexpr int kRows = quickimport::kLastDataRow - quickimport::kFirstDataRow + 1;

// An 18-character ID number with its check character, different for every row.
QString idNumber(int row) {
  const QString base = QStringLiteral("110105%1%2").arg(QDate(1960, 1, 1).addDays(row * 7).toString(QStringLiteral("yyyyMMdd"))).arg(row % 1000, 3, 10, QLatin1Char('0'));
  return base + IdCheckChar(base + QLatin1Char('0'));
}

bool writeSheet(const QString& path) {
  office::XlsxWriter book(path);
  book.writeRow({QStringLiteral("客户资料")}, true);
  QVariantList captions;
  for (const auto& column : quickimport::SheetColumns(Settings())) captions << column.caption;
  book.writeRow(captions, true);
  for (int i = 0; i < kRows; ++i) {
    QVariantList row(30);
    row[0] = QStringLiteral("%1栋").arg(i / 100 + 1);
    row[1] = QString::number(i % 100 + 101);
    row[2] = QStringLiteral("N%1").arg(i);
    row[10] = 800.0 + (i % 20) * 50;
    row[13] = 30.0;
    row[19] = 4.5;
    row[20] = 3.0;
    row[21] = 0.6;
    row[23] = 35.0;
    if (i % 3 != 2) {  // let
      row[3] = QStringLiteral("租户%1").arg(i);
      row[4] = idNumber(i);
      row[5] = QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0'));
      row[6] = i % 2 ? QStringLiteral("月交租") : QStringLiteral("季度交租");
      row[7] = double(i % 28 + 1);
      row[9] = QDate(2024, 3, i % 28 + 1);
      row[24] = QDate(2024, 1, i % 28 + 1);
      row[25] = QDate(2024, 12, i % 28 + 1);
      row[26] = 1600.0;
      row[27] = 800.0;
      row[28] = 2400.0;
      row[29] = 2400.0;
    }
    book.writeRow(row);
  }
  QString error;
  if (!book.close(&error)) std::fprintf(stderr, "%s\n", qPrintable(error));
  return error.isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  TDM dm;
  AttachGeneratedFile(dm, dir, [](sqlite3*) {});
  dm.state.RightDataOperation = true;
  dm.state.OperatorName = QStringLiteral("bench");

  const QString path = dir.filePath(QStringLiteral("import.xlsx"));
  QElapsedTimer t;
  t.start();
  if (!writeSheet(path)) return 1;
  const qint64 writeMs = t.restart();

  int reports = 0;
  quickimport::ReadResult read;
  QString error;
  // The raw figures of both steps (their statements only: reading the sheet is not SQL).
  sqlite3* h = dm.connection()->handle();
  const double rawRead = bench::rawFigureMs(h, [&] {
    quickimport::ReadResult scratch;
    QString why;
    quickimport::ReadSheet(*dm.connection(), path, &scratch, &why, {});
  });
  t.restart();
  if (!quickimport::ReadSheet(*dm.connection(), path, &read, &error, [&](int, int) { ++reports; })) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  const qint64 readMs = t.elapsed();
  const double rawSave = bench::rawFigureMs(h, [&] { quickimport::SaveStaged(dm, read.rows, {}); });
  t.restart();
  const quickimport::SaveResult saved = quickimport::SaveStaged(dm, read.rows, [&](int, int) { ++reports; });
  const qint64 saveMs = t.elapsed();

  std::printf("quick import of %d sheet rows\n", kRows);
  std::printf("  sheet written by the workbook library: %lld ms (not part of the import)\n", (long long)writeMs);
  std::printf("  read into drb:                         %lld ms\n", (long long)readMs);
  bench::printRaw(readMs, rawRead);
  std::printf("  checked and saved:                     %lld ms\n", (long long)saveMs);
  bench::printRaw(saveMs, rawSave);
  std::printf("  created: %d buildings, %d houses, %d clients, %d tenancies; %d lines, %d refused\n", saved.buildings,
              saved.houses, saved.clients, saved.checkins, int(saved.lines.size()), saved.refused);
  std::printf("  progress reports: %d\n", reports);
  const qint64 total = readMs + saveMs;
  std::printf("  total %lld ms (target under 5000 ms): %s\n", (long long)total, total < 5000 ? "met" : "MISSED");
  return saved.houses == kRows ? 0 : 1;
}
