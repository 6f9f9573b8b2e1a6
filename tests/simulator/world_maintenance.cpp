// The data checks window: its scan with the repairs it makes on the way, then one correction the
// landlord saves from its lists. The quick import of let houses from a filled-in sheet.
#include "common/billing/commands/data_checks.h"
#include "common/billing/fees/quick_import.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

Outcome World::dataChecks(const Command& c) {
  db::Connection& cn = conn();
  plantDataCheckRow(c);
  leaveEarlierMark(c);
  leaveEarlierTypeMark(c);
  // Now and then an old file's vacant house still flagged let, which the scan turns back.
  if ((c.d >> 4) % 3 == 1)
    if (const qlonglong vacant = pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=false and id not in "
                                                     "(select fw_id from client_into where istrue=true) order by id"),
                                      c.d >> 6))
      cn.executeNative(QStringLiteral("UPDATE baseinfo SET expand10=1 WHERE id=?1"), {vacant});
  // ... or a let house it left flagged vacant, which the scan flags let again.
  if ((c.d >> 4) % 3 == 2)
    if (const qlonglong let = pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=true and id in "
                                                  "(select fw_id from client_into where istrue=true) order by id"),
                                   c.d >> 6))
      cn.executeNative(QStringLiteral("UPDATE baseinfo SET expand10=0 WHERE id=?1"), {let});
  const Snapshot scanned = Snapshot::read(cn);
  const datachecks::RepairCounts repaired = datachecks::RepairHousesAndSettlementDays(cn);
  // The repair writes the month's end for a settlement day past the 28th: the landlord's new term
  // of the stays it repaired; the others keep their check-in's day.
  if (repaired.settleDays > 0) {
    const Snapshot repairedFile = Snapshot::read(cn);
    for (auto it = history_.checkinTerms.begin(); it != history_.checkinTerms.end(); ++it) {
      const auto stay = repairedFile.stays.find(it.key());
      const auto was = scanned.stays.find(it.key());
      if (stay != repairedFile.stays.end() && was != scanned.stays.end() && stay->second.settleDay != was->second.settleDay)
        it->settleDay = stay->second.settleDay;
    }
  }
  const QList<qlonglong> wrongDates = datachecks::MarkWrongRentDates(cn);
  checkRentDateList(wrongDates);
  const QList<qlonglong> noBuilding = datachecks::HousesWithoutBuilding(cn);
  const QList<qlonglong> unknownTypes = datachecks::MarkUnknownPaymentTypes(cn);
  checkTypeMarks(unknownTypes);
  const QList<qlonglong> stale = datachecks::StaleBills(cn);
  checkScans(scanned, repaired, wrongDates, stale, noBuilding);
  checkScanOrders(repaired, stale);
  QString what = QStringLiteral("scan: %1 vacant, %2 let, %3 settlement days; %4 rent dates, %5 stale bills")
                     .arg(repaired.madeVacant)
                     .arg(repaired.madeLet)
                     .arg(repaired.settleDays)
                     .arg(wrongDates.size())
                     .arg(stale.size());
  // The scan is a click of its own: a correction or deletion after it is checked against the file
  // as the scan left it.
  auto scanCommitted = [&] { checkCommittedStep(c.kind, QStringLiteral("the data checks' scan")); };
  if (planted_) return correctPlantedRow(c, what, wrongDates, noBuilding, unknownTypes, scanCommitted);
  const AppState& state = dm_->appState();
  if (c.b % 3 == 0 && !wrongDates.isEmpty()) {
    // The rent-date list shows the date the house should have; the landlord saves it.
    const qlonglong house = wrongDates[c.a % wrongDates.size()];
    const QDate should = cn.scalar(QStringLiteral("select www_date from baseinfo where id=%1").arg(house)).toDate();
    if (!should.isValid()) return done(what);
    scanCommitted();
    beforeSave();
    const datachecks::Correction r = datachecks::CorrectRentDate(cn, state, house, should);
    if (!r.refused.isEmpty()) return refused(r.refused);
    return done(what + QStringLiteral("; house %1 rent valid until %2").arg(house).arg(should.toString(Qt::ISODate)));
  }
  if (c.b % 3 == 1 && !stale.isEmpty()) {
    const qlonglong bill = stale[c.a % stale.size()];
    scanCommitted();
    beforeSave();
    const QString r = datachecks::DeleteStaleBill(cn, state, bill);
    if (!r.isEmpty()) return refused(r);
    return done(what + QStringLiteral("; stale bill %1 deleted").arg(bill));
  }
  return done(what);
}

int World::freeImportRoom(int span) {
  const auto taken = [this](int room) {
    return conn().scalarNative(QStringLiteral("SELECT count(*) FROM baseinfo WHERE flag=4 AND code=?1"),
                               {QStringLiteral("C栋#%1").arg(room)}).toInt() > 0;
  };
  int room = 101 + ids(QStringLiteral("select id from baseinfo where flag=4")).size();
  for (int i = 0; i < span; ++i)
    if (taken(room + i)) room += i + 1, i = -1;
  return room;
}

Outcome World::quickImport(const Command& c, bool throughSheet) {
  // The template's sample row, filled in in the grid as the landlord types a let house of a new
  // building: its tenant, terms, paid-until date, rent, fees, prices and check-in money, with the
  // balance that money leaves.
  // The race brings in a third operator; as the other operator's command there is none.
  if (!throughSheet && c.b % 11 == 5 && !runningOther_) return quickImportRaced(c);
  db::Connection& cn = conn();
  const quickimport::Staged staged = quickimport::StageSampleRow(cn);
  const QStringList types = quickimport::PaymentTypes();
  const QString room = QString::number(freeImportRoom());
  const QDate start = today_.addMonths(-(c.b % 14)).addDays(-(c.b % 9));
  // A year's contract, now and then one that starts and ends on one day.
  const QDate end = (c.d >> 12) % 8 == 3 ? start : start.addYears(1).addDays(-1);
  const QDate paidTo = today_.addMonths(c.c % 4 - 1).addDays(c.c % 11 - 5);
  const Money rent = Money::fromYuan(600 + 100 * (c.d % 9));
  const Money deposit = Money::fromYuan(100 * (c.d % 7));
  const Money due = deposit + rent;
  const Money got = received(due, c.d / 7);
  // The settlement day typed: 0 (the month's end) to 31, now and then one past either end; often a
  // day past the 28th, which settles at the month's end.
  int settleDay = c.a % 5 == 0 ? 29 + (c.a / 5) % 3 : c.a % 33;
  if (settleDay == 32 && (c.a / 33) % 2) settleDay = -1;
  // A mobile number, or now and then a landline with its area code, whose leading 0 must stay.
  const QString phone = c.c % 3 == 0 ? QStringLiteral("07318801%1").arg(room) : QStringLiteral("1370001%1").arg(room);
  cn.executeNative(
      QStringLiteral("UPDATE drb SET expand7='C', code=?1, name=?2, expand4=?3, jzlx=?4, jfdate=?5, yskye=?6, "
                     "zjyxq=?7, expand5=?8, expand13=30, expand14=20, z1=?9, z2=5, z3=1, z4=?10, startdate=?11, "
                     "enddate=?12, sbyj=?13, yjfy=?14, ysje=?15, hj=?16 WHERE id=?17"),
      {room, QStringLiteral("导入租户%1").arg(room), phone, types[c.a % types.size()],
       settleDay, (due - got).toYuan(), paidTo.toString(Qt::ISODate),
       rent.toYuan(), c.b % 2 ? 12.0 : 0.0, c.c % 2 ? 3.0 : 0.0, start.toString(Qt::ISODate),
       end.toString(Qt::ISODate), deposit.toYuan(), rent.toYuan(), due.toYuan(), got.toYuan(),
       staged.first});
  // Now and then the tenant's ID number typed, a valid one, now and then of an old card.
  const QString idNumber = c.b % 3 == 0 ? (c.c % 4 == 1 ? OldIdNumber(c.d) : ValidIdNumber(c.d)) : QString();
  if (!idNumber.isEmpty()) cn.executeNative(QStringLiteral("UPDATE drb SET expand2=?1 WHERE id=?2"), {idNumber, staged.first});
  quickimport::Staged rows = staged;
  if (throughSheet)
    if (std::optional<Outcome> refusal = importThroughSheet(&rows)) return *refusal;
  // Now and then the inner code first pasted from a sheet that held an error value or a formula
  // without its result: no value to store, so the row is refused, and saved again once cleared.
  static const char* const noValues[] = {"#N/A", "#REF!", "#DIV/0!", "=B2&C2"};
  if (!throughSheet && (c.d >> 8) % 4 == 1) {
    const QString noValue = QString::fromLatin1(noValues[(c.d >> 10) % 4]);
    cn.executeNative(QStringLiteral("UPDATE drb SET nbbm=?1 WHERE id=?2"), {noValue, staged.first});
    const quickimport::SaveResult first = quickimport::SaveStaged(*dm_, rows);
    if (first.houses + first.checkins > 0) {
      listViolation(QStringLiteral("the quick import refuses a cell holding an error value or a formula without its result"),
                    QStringLiteral("drb nbbm ") + noValue, QStringLiteral("refused"), QStringLiteral("imported"));
      return done(QStringLiteral("house C栋#%1 imported with inner code %2").arg(room, noValue));
    }
    cn.executeNative(QStringLiteral("UPDATE drb SET nbbm=NULL WHERE id=?1"), {staged.first});
  }
  beforeSave();
  const quickimport::SaveResult r = quickimport::SaveStaged(*dm_, rows);
  checkQuickImport(settleDay, room, r.houses + r.checkins > 0, r.lines);
  if (r.checkins > 0) checkImportedStay(settleDay, room, idNumber);
  if (r.checkins > 0) checkImportedClient(idNumber);
  if (r.houses + r.checkins == 0) return refused(r.lines.join(QLatin1Char(' ')));
  return done(QStringLiteral("house C栋#%1 imported let to %2 until %3%4")
                  .arg(room, types[c.a % types.size()], paidTo.toString(Qt::ISODate))
                  .arg(r.lines.isEmpty() ? QString() : QStringLiteral(" (") + r.lines.join(QLatin1Char(' ')) + QLatin1Char(')')));
}

}  // namespace sim
