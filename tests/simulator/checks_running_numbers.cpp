// lodgehome's running numbers (单号) of bookings, other income and expenses, the rows the data
// checks' lists show and the marks a download keeps, by the model's own reading of the file.
#include <algorithm>
#include <map>
#include <set>

#include "common/billing/commands/data_checks.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::checkRunningNumbers(std::vector<Violation>* out) {
  // Each page numbers its rows 1, 2, 3...: the save takes the next one, so no two rows of a page
  // share a number, whichever window (the house's booking dialog or the base-data editor) saved them.
  if (program_ != Program::Home) return;
  db::Query q(&conn());
  q.open(QStringLiteral("select flag,id,expand24 from baseinfo where flag in (8,23,29) order by flag,id"));
  std::map<int, std::map<qlonglong, QList<qlonglong>>> byNumber;  // flag -> number -> rows
  for (q.first(); !q.eof(); q.next()) {
    bool ok = false;
    const double n = q.value("expand24").toDouble(&ok);
    const qlonglong id = q.asInt("id");
    if (!ok || n < 1 || n != qlonglong(n)) {
      out->push_back({QStringLiteral("lodgehome's bookings, other income and expenses carry a running number from 1"),
                      QStringLiteral("baseinfo %1 flag %2").arg(id).arg(q.asInt("flag")), QStringLiteral("1, 2, 3..."),
                      q.asString("expand24")});
      continue;
    }
    byNumber[q.asInt("flag")][qlonglong(n)] << id;
  }
  for (const auto& [flag, numbers] : byNumber)
    for (const auto& [number, rows] : numbers)
      if (rows.size() > 1) {
        QStringList ids;
        for (qlonglong id : rows) ids << QString::number(id);
        out->push_back({QStringLiteral("lodgehome's running numbers are each used once on their page"),
                        QStringLiteral("baseinfo flag %1 number %2").arg(flag).arg(number), QStringLiteral("one row"),
                        ids.join(QLatin1Char(','))});
      }
}

void World::checkCheckListCells(datachecks::CheckList list, qlonglong id, const QStringList& cells) {
  // Each list shows its own row and, for a house, its current stay's tenant, payment type and
  // settlement day.
  const Snapshot s = Snapshot::read(conn());
  QStringList want;
  const auto money = [](const QString& text) { return Money::fromYuan(text.toDouble()).toText(); };
  const auto date = [](const QString& text) { return QDate::fromString(text.left(10), Qt::ISODate).toString(Qt::ISODate); };
  QStringList got = cells;
  switch (list) {
    case datachecks::CheckList::RentDates:
    case datachecks::CheckList::NoBuilding: {
      if (!s.houses.count(id)) return;
      const House& house = s.houses.at(id);
      const qlonglong stayId = s.currentStay(id);
      const Stay* stay = stayId ? &s.stays.at(stayId) : nullptr;
      const QString tenant = stay ? stay->tenant : QString();
      if (list == datachecks::CheckList::NoBuilding) {
        want = {house.code, tenant};
        got = {cells.value(1), cells.value(2)};
        break;
      }
      want = {house.code, tenant, stay ? stay->cycle : QString(), house.balance.toText(),
              stay && stay->settleDay >= 0 ? QString::number(stay->settleDay) : QString(),
              house.paidTo.toString(Qt::ISODate)};
      got = {cells.value(0), cells.value(1), cells.value(2), money(cells.value(3)), cells.value(4), date(cells.value(5))};
      break;
    }
    case datachecks::CheckList::PaymentTypes: {
      if (!s.stays.count(id)) return;
      const Stay& stay = s.stays.at(id);
      const QString code = s.houses.count(stay.house) ? s.houses.at(stay.house).code : QString();
      want = {code, stay.tenant, stay.rent.toText(), stay.cycle, stay.depositTotal.toText(), stay.firstRent.toText()};
      got = {cells.value(0), cells.value(1), money(cells.value(2)), cells.value(3), money(cells.value(4)),
             money(cells.value(5))};
      break;
    }
    case datachecks::CheckList::StaleBills: return;  // checked where the stale bill is listed
  }
  if (got != want)
    listViolation(QStringLiteral("the data checks' lists show their row and its house's current stay"),
                  QStringLiteral("list %1 row %2").arg(int(list)).arg(id), want.join(QLatin1Char('|')),
                  got.join(QLatin1Char('|')));
}

namespace {

// The table a document number of the download names: a bill's or an extra fee's.
QString tableOf(db::Connection& c, const QString& number) {
  return c.scalar(QStringLiteral("select count(*) from cb where dj_h=") + db::quote(number)).toInt() ? QStringLiteral("cb")
                                                                                                        : QStringLiteral("bfy");
}

QString markText(const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : QString::number(v.toLongLong()); }

}  // namespace

World::LocalMarks World::readLocalMarks(const QString& number) {
  LocalMarks m;
  db::Connection& c = conn();
  m.topBill = c.scalar(QStringLiteral("select coalesce(max(id),0) from cb"));
  const QString table = tableOf(c, number);
  db::Query q(&c);
  q.open(QStringLiteral("select * from %1 where dj_h=").arg(table) + db::quote(number));
  if (q.isEmpty()) return m;
  m.existed = true;
  m.closed = table == QLatin1String("bfy") || q.asBool("isover");
  m.closeSeq = q.value("close_seq");
  m.stayDeleted = q.asBool("stay_deleted") ? 1 : 0;
  if (table == QLatin1String("cb")) m.current = q.asBool("istrue") ? 1 : 0;
  return m;
}

void World::checkDownloadedMarks(const QString& number, const LocalMarks& before) {
  db::Connection& c = conn();
  const QString table = tableOf(c, number);
  db::Query q(&c);
  q.open(QStringLiteral("select * from %1 where dj_h=").arg(table) + db::quote(number));
  if (q.isEmpty()) return;
  // Every document this download sends is closed: a closed local copy's order stays, any other
  // takes the bill sequence of the moment it arrives, a bill arriving anew counted in it.
  QVariant closeSeq = before.existed && before.closed ? before.closeSeq : before.topBill;
  if (!(before.existed && before.closed) && table == QLatin1String("cb"))
    closeSeq = std::max(before.topBill.toLongLong(), q.asInt("id"));
  QStringList want{markText(closeSeq), markText(before.existed ? before.stayDeleted : QVariant(0))};
  QStringList got{markText(q.value("close_seq")), markText(q.asBool("stay_deleted") ? 1 : 0)};
  if (table == QLatin1String("cb") && before.existed) {
    want << markText(before.current);
    got << markText(q.asBool("istrue") ? 1 : 0);
  }
  if (got != want)
    otherViolations_.push_back({QStringLiteral("a downloaded document keeps this file's closing order, deleted stay and current flag"),
                                QStringLiteral("%1 %2").arg(table, number), want.join(QLatin1Char('|')), got.join(QLatin1Char('|'))});
}

}  // namespace sim
