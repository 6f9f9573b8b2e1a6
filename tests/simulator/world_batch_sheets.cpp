// The batch reading's sheets beyond its own export: a workbook whose first sheet holds only the
// captions (refused, naming the sheets it left unread if any, the list kept), and a previous reading
// typed within the sheet's tolerance of the stay's last one (taken, the bill reading on from the
// stay's own last reading). A corrected reading names the clerk who corrected it.
#include <cmath>

#include "common/billing/readings/batch_reading.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "platform/office/workbook.h"
#include "simulator/world.h"

namespace sim {

QString World::batchMonth(const Command& c) {
  // This month or the next; now and then the month a let house's rent runs to, as the landlord
  // lists the houses due then (December too, for rent paid months ahead).
  const qlonglong house = c.d % 4 == 3 ? pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=true and "
                                                             "zjyxq is not null order by id"), c.a)
                                       : 0;
  const QDate due = house ? conn().scalar(QStringLiteral("select zjyxq from baseinfo where id=%1").arg(house)).toDate() : QDate();
  // Now and then a month a house let again was billed by its ended stay: the new stay's row reads on.
  if (!house && (c.d >> 9) % 4 == 0)
    if (const QString again = houseLetAgain(c.a).second; !again.isEmpty()) return again;
  return (due.isValid() ? due : today_.addMonths(c.d % 2)).toString(QStringLiteral("yyyyMM"));
}

void World::importEmptyFirstSheet(int otherSheets) {
  db::Connection& cn = conn();
  const QString file = dir_.filePath(QStringLiteral("readings-other-sheets.xlsx"));
  office::XlsxWriter book(file);
  book.addSheet(QStringLiteral("抄表"));
  QVariantList captions;
  for (const QString& caption : reading::ReadingSheetHeaders(dm_->appSettings().MeterNames)) captions << caption;
  book.writeRow(captions, true);
  db::Query list(&cn);
  list.open(QStringLiteral("select ts,fw_code from plcb"));
  for (int i = 0; i < otherSheets; ++i) {
    book.addSheet(QStringLiteral("其他%1").arg(i + 1));
    book.writeRow({list.value(QStringLiteral("ts")), list.value(QStringLiteral("fw_code"))});
  }
  QString error;
  if (!book.close(&error)) return;
  const int rowsBefore = cn.scalar(QStringLiteral("select count(*) from plcb")).toInt();
  const reading::ImportResult r = reading::ImportReadingSheet(cn, file);
  // Other sheets named only when the workbook has them.
  const QString unread = otherSheets ? QStringLiteral("其他%1个工作表没有读取").arg(otherSheets) : QStringLiteral("no other sheet");
  const bool named = otherSheets ? r.message.contains(unread) : !r.message.contains(QStringLiteral("没有读取"));
  if (r.ok || !named || cn.scalar(QStringLiteral("select count(*) from plcb")).toInt() != rowsBefore)
    otherViolations_.push_back({QStringLiteral("the reading sheet refuses a first sheet without readings, naming the "
                                               "sheets it left unread, and keeps the list"),
                                file, unread + QStringLiteral(", %1 rows kept").arg(rowsBefore),
                                (r.ok ? QStringLiteral("imported ") : r.message) +
                                    QStringLiteral(", %1 rows").arg(cn.scalar(QStringLiteral("select count(*) from plcb")).toInt())});
}

QString World::nudgePreviousReading(const Command& c) {
  // The landlord's sheet program wrote one previous reading a hair off the stay's last: off by
  // exactly the sheet's tolerance, a millionth of the reading (of one unit at least).
  db::Connection& cn = conn();
  const bool cold = c.c % 2;
  const char* previous = cold ? "lsyl" : "ydl";
  const char* now = cold ? "ls" : "df";
  db::Query row(&cn);
  row.open(QStringLiteral("select fw_code,%1 as last from plcb order by fw_code").arg(QLatin1String(previous)));
  if (row.isEmpty()) return {};
  const double last = row.asFloat("last");
  const double tolerance = 1e-6 * std::max(1.0, std::fabs(last));
  // The nearest number above the last reading that lies at the tolerance exactly.
  double typed = last + tolerance;
  for (int step = 0; step < 8 && std::fabs(last - typed) != tolerance; ++step)
    typed = std::nextafter(typed, std::fabs(last - typed) < tolerance ? HUGE_VAL : -HUGE_VAL);
  if (std::fabs(last - typed) != tolerance) return {};
  cn.executeNative(QStringLiteral("UPDATE plcb SET %1=?1, %2=max(%2,?1) WHERE fw_code=?2").arg(QLatin1String(previous), QLatin1String(now)),
                   {typed, row.value("fw_code")});
  return row.asString("fw_code").trimmed();
}

QString World::typeWordsForReading(const Command& c) {
  // Gas, read last on the row, half the time.
  static const char* const current[4] = {"rs", "ls", "df", "mq"};
  const int meter = (c.c >> 10) % 2 ? 3 : (c.c >> 11) % 4;
  db::Connection& cn = conn();
  const QString house = cn.scalar(QStringLiteral("select top 1 fw_code from plcb order by fw_code desc")).toString();
  if (house.isEmpty()) return {};
  cn.executeNative(QStringLiteral("UPDATE plcb SET %1=?1 WHERE fw_code=?2").arg(QLatin1String(current[meter])),
                   {QStringLiteral("抄错"), house});
  return house.trimmed();
}

void World::checkWordsRefused(const QString& house, const QStringList& errors, qlonglong lastBill) {
  checkBatchRowRefused(house, QStringLiteral("“抄错”不是数值"), errors, lastBill,
                       QStringLiteral("the batch reading refuses a row with a reading of words as no number, making no bill"));
}

void World::checkBatchRowRefused(const QString& house, const QString& refusal, const QStringList& errors, qlonglong lastBill,
                                 const QString& invariant) {
  if (house.isEmpty()) return;
  bool named = false;
  for (const QString& line : errors) named = named || (line.contains(QStringLiteral("：") + house) && line.contains(refusal));
  const int made = conn()
                       .scalar(QStringLiteral("select count(*) from cb where id>%1 and trim(fw_code)=%2").arg(lastBill).arg(db::quote(house)))
                       .toInt();
  if (!named || made)
    listViolation(invariant, house, QStringLiteral("refused: ") + refusal, made ? QStringLiteral("a bill") : errors.join(QLatin1Char(' ')));
}

void World::checkNudgeTaken(const QString& house, const QStringList& errors) {
  // Alone, the house's row reads on from the stay's last reading, the hair of difference taken.
  if (house.isEmpty() || !otherWhat_.isEmpty()) return;
  for (const QString& line : errors)
    if (line.contains(house + QStringLiteral("：")) && line.contains(QStringLiteral("不符")))
      otherViolations_.push_back({QStringLiteral("the batch reading takes a previous reading within its tolerance of the last"),
                                  house, QStringLiteral("a bill"), line});
}

void World::checkCorrectedReader(qlonglong bill) {
  const QString reader = conn().scalar(QStringLiteral("select oprman_cb from cb where id=%1").arg(bill)).toString();
  if (reader != dm_->appState().OperatorName)
    otherViolations_.push_back({QStringLiteral("a corrected reading names the clerk who corrected it"),
                                QStringLiteral("cb %1").arg(bill), dm_->appState().OperatorName, reader});
}

}  // namespace sim
