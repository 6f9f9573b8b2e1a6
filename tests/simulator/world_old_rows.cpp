// Rows an old file or the landlord's hand leaves for the data checks to flag, and their
// corrections from the checks' lists; the quick import of let houses onto a house or a tenant
// already on file.
#include "common/billing/commands/data_checks.h"
#include "common/billing/fees/quick_import.h"
#include "common/engine/dm_api.h"
#include "common/houses/house_upkeep.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {

// Payment types an old file may hold that the program no longer knows.
const char* const kOldTypes[] = {"月付", "按季交租", "", "每月交租"};

}  // namespace

void World::plantDataCheckRow(const Command& c) {
  planted_.reset();
  if (c.c % 3 == 0) return;
  const Snapshot s = Snapshot::read(conn());
  // A let house whose documents agree with it now.
  const qlonglong house = pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=true order by id"), c.a);
  const qlonglong stay = house ? s.currentStay(house) : 0;
  if (!stay) return;
  PlantedRow p;
  p.house = house;
  p.stay = stay;
  p.what = static_cast<PlantedRow::What>(c.d % 3);
  db::Connection& cn = conn();
  switch (p.what) {
    case PlantedRow::What::RentDate: {
      // The landlord types a month or a year off in the forced change, the balance as it stands.
      const QDate paidTo = StayPaidUntil(s, history_, stay);
      if (!paidTo.isValid() || paidTo != s.houses.at(house).paidTo) return;
      const int months[] = {-2, -1, 1, 12};
      QDate typed = paidTo.addMonths(months[(c.d / 3) % 4]);
      // The same day of the month, so the scan's repair of settlement days reads the stay's own day:
      // a stay settled at the month's end (its date 28 February too) is typed a month's end.
      const int settleDay = cn.scalar(QStringLiteral("select jfdate from client_into where id=%1").arg(stay)).toInt();
      if (settleDay == 0 && paidTo.day() == paidTo.daysInMonth()) {
        typed = QDate(typed.year(), typed.month(), typed.daysInMonth());
      } else {
        if (typed.day() != paidTo.day()) typed = paidTo.addYears(1);
        if (typed.day() != paidTo.day()) return;
      }
      db::Query houses(&cn);
      houses.open(QStringLiteral("select * from baseinfo where flag=4 and id=%1").arg(house));
      houses::ForcedChange change;
      change.balance = s.houses.at(house).balance.toText();
      change.rentPaidTo = typed.toString(Qt::ISODate);
      change.paymentType = cn.scalar(QStringLiteral("select jzlx from client_into where id=%1").arg(stay)).toString();
      if (!houses::SaveForcedChange(*dm_, houses, change).isEmpty()) return;
      break;
    }
    case PlantedRow::What::PaymentType:
      // An old file's payment type.
      p.original = cn.scalar(QStringLiteral("select jzlx from client_into where id=%1").arg(stay)).toString();
      if (!datachecks::PaymentTypeNames().contains(p.original)) return;
      cn.executeNative(QStringLiteral("UPDATE client_into SET jzlx=?1 WHERE id=?2"),
                       {QString::fromUtf8(kOldTypes[(c.d / 3) % 4]), stay});
      break;
    case PlantedRow::What::Building:
      // An old file's house of no building, or of a building since removed.
      p.original = cn.scalar(QStringLiteral("select expand7 from baseinfo where id=%1").arg(house)).toString();
      if (!datachecks::BuildingNumbers(cn).contains(p.original)) return;
      cn.executeNative(QStringLiteral("UPDATE baseinfo SET expand7=?1 WHERE id=?2"),
                       {(c.d / 3) % 2 ? QStringLiteral("Z") : QString(), house});
      break;
  }
  planted_ = p;
}

Outcome World::correctPlantedRow(const Command& c, const QString& scanned, const QList<qlonglong>& wrongDates,
                                 const QList<qlonglong>& noBuilding, const QList<qlonglong>& unknownTypes,
                                 const std::function<void()>& scanCommitted) {
  const PlantedRow p = *planted_;
  db::Connection& cn = conn();
  const char* const names[] = {"rent date", "payment type", "building"};
  const QString what = QLatin1String(names[static_cast<int>(p.what)]);
  const bool listed = p.what == PlantedRow::What::RentDate      ? wrongDates.contains(p.house)
                      : p.what == PlantedRow::What::PaymentType ? unknownTypes.contains(p.stay)
                                                                : noBuilding.contains(p.house);
  if (!listed)
    otherViolations_.push_back({QStringLiteral("the data checks list the rows they are for"), QStringLiteral("house %1").arg(p.house),
                                QStringLiteral("its %1 listed").arg(what), QStringLiteral("not listed")});
  // The row as the list shows it: the window saves with it, so a row changed since is refused.
  const datachecks::CheckList list = p.what == PlantedRow::What::RentDate      ? datachecks::CheckList::RentDates
                                     : p.what == PlantedRow::What::PaymentType ? datachecks::CheckList::PaymentTypes
                                                                               : datachecks::CheckList::NoBuilding;
  const QList<datachecks::ListRow> rows =
      datachecks::ListRows(cn, list, {p.what == PlantedRow::What::PaymentType ? p.stay : p.house});
  const QStringList shown = rows.isEmpty() ? QStringList() : rows.first().cells;
  if (!rows.isEmpty()) checkCheckListCells(list, rows.first().id, shown);
  scanCommitted();
  // The other operator pays the house's open bill meanwhile, or does nothing: what else they do
  // on a house of a wrong date or type reads the planted row.
  if (pendingOther_) {
    const QList<qlonglong> open = ids(QStringLiteral("select id from cb where isover=false order by id"));
    const qlonglong bill = pick(QStringLiteral("select id from cb where isover=false and istrue=true and fw_id=%1 order by id").arg(p.house), c.b);
    if (bill && c.d % 2 == 0) pendingOther_ = Command{Kind::Pay, static_cast<int>(open.indexOf(bill)), c.b, 0, 0};
    else pendingOther_.reset();
  }
  const AppState& state = dm_->appState();
  // A payment over the planted row finds a house no document gives: deleting it cannot take the
  // house back there, and the terms and balances it leaves are checked from the documents alone.
  const QList<qlonglong> paidBefore = history_.payment.keys();
  auto forgetPaymentsOverPlantedRow = [&] {
    for (qlonglong bill : history_.payment.keys())
      if (!paidBefore.contains(bill)) history_.payment.remove(bill);
  };
  datachecks::Correction r;
  QString value;
  if (p.what == PlantedRow::What::RentDate) {
    // The list shows the date the house should have: the landlord saves it.
    const QDate should = cn.scalar(QStringLiteral("select www_date from baseinfo where id=%1").arg(p.house)).toDate();
    value = should.toString(Qt::ISODate);
    beforeSave();
    r = datachecks::CorrectRentDate(cn, state, p.house, should, shown);
  } else if (p.what == PlantedRow::What::PaymentType) {
    value = p.original;
    beforeSave();
    r = datachecks::CorrectPaymentType(cn, state, p.stay, p.original, shown);
  } else {
    value = p.original;
    beforeSave();
    r = datachecks::CorrectBuilding(cn, state, p.house, p.original, shown);
    // The house's building and office are both the one picked.
    db::Query h(&cn);
    h.open(QStringLiteral("select expand7,expand30 from baseinfo where id=%1").arg(p.house));
    if (r.refused.isEmpty() && (h.asString("expand7") != p.original || h.asString("expand30") != p.original))
      otherViolations_.push_back({QStringLiteral("a building corrected from the data checks is the house's building and office"),
                                  QStringLiteral("house %1").arg(p.house), p.original,
                                  h.asString("expand7") + QLatin1Char('/') + h.asString("expand30")});
  }
  forgetPaymentsOverPlantedRow();
  planted_.reset();
  Outcome o = r.refused.isEmpty() ? done(scanned + QStringLiteral("; planted %1 of house %2 corrected to %3").arg(what).arg(p.house).arg(value))
                                  : refused(r.refused);
  if (!r.refused.isEmpty()) {
    // The landlord's hand puts right what the correction left.
    plantedLeft_ = p;
    o.handBalance.insert(p.house);
  }
  return o;
}

void World::restorePlantedRow(qlonglong house) {
  if (!plantedLeft_ || plantedLeft_->house != house) return;
  const PlantedRow p = *plantedLeft_;
  plantedLeft_.reset();
  // Only a row still as planted: a payment type a payment renewed since, or a building set since,
  // stays.
  if (p.what == PlantedRow::What::PaymentType) {
    const QString now = conn().scalar(QStringLiteral("select jzlx from client_into where id=%1").arg(p.stay)).toString();
    if (!datachecks::PaymentTypeNames().contains(now))
      conn().executeNative(QStringLiteral("UPDATE client_into SET jzlx=?1 WHERE id=?2"), {p.original, p.stay});
  } else if (p.what == PlantedRow::What::Building) {
    const QString now = conn().scalar(QStringLiteral("select expand7 from baseinfo where id=%1").arg(house)).toString();
    if (!datachecks::BuildingNumbers(conn()).contains(now))
      conn().executeNative(QStringLiteral("UPDATE baseinfo SET expand7=?1 WHERE id=?2"), {p.original, house});
  }
}

Outcome World::importOnFile(const Command& c) {
  // The sheet's row names a house already on file (vacant, or let: a let house keeps its stay) and,
  // half the time, a current tenant already on file by name and ID number.
  db::Connection& cn = conn();
  // A sheet's one-letter building is that letter's 栋: the houses an import can name are those of
  // a building of that kind (as the quick import makes them).
  // A vacant one most of the time: a let one keeps its stay.
  qlonglong house =
      c.c % 4 ? pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=false and code like '%栋#%' order by id"), c.a)
              : 0;
  // No vacant house a sheet can name: a row without a tenant imports one first.
  if (!house && c.c % 4) house = importVacantHouse(c);
  if (!house) house = pick(QStringLiteral("select id from baseinfo where flag=4 and code like '%栋#%' order by id"), c.a);
  if (!house) return nothing(QStringLiteral("no house a sheet can name"));
  db::Query h(&cn);
  h.open(QStringLiteral("select code,expand7,expand5,expand10 from baseinfo where id=%1").arg(house));
  const QString code = h.asString("code");
  // The sheet's building and room make the house's code: building#room.
  const QString building = code.left(code.indexOf(QLatin1Char('#')));
  // The sheet's room: the house's code after its building's "栋#".
  const QString room = code.mid(code.indexOf(QLatin1Char('#')) + 1);
  const bool wasLet = h.asBool("expand10");
  const quickimport::Staged staged = quickimport::StageSampleRow(cn);
  const QStringList types = quickimport::PaymentTypes();
  QString name = QStringLiteral("导入租户%1").arg(c.b % 50), idNumber;
  if (c.b % 2) {
    db::Query client(&cn);
    client.open(QStringLiteral("select name,expand2 from baseinfo where flag=2 and istrue=true order by id"));
    if (!client.isEmpty()) {
      const int n = c.b % client.recordCount();
      client.first();
      for (int i = 0; i < n; ++i) client.next();
      name = client.asString("name");
      idNumber = client.asString("expand2");
    }
  }
  const QDate start = today_.addMonths(-(c.c % 6)).addDays(-(c.c % 9));
  const QDate paidTo = today_.addMonths(c.c % 3).addDays(c.d % 7 - 3);
  // The house's own rent most of the time, another now and then.
  const Money rent = c.d % 3 ? h.asMoney("expand5") : Money::fromYuan(700 + 100 * (c.d % 5));
  const Money deposit = Money::fromYuan(100 * (c.d % 4));
  const Money due = deposit + rent;
  const Money got = received(due, c.d / 7);
  cn.executeNative(
      QStringLiteral("UPDATE drb SET expand7=?1, code=?2, name=?3, expand2=?4, expand4=?5, jzlx=?6, jfdate=?7, yskye=?8, "
                     "zjyxq=?9, expand5=?10, expand13=30, expand14=20, z1=0, z2=5, z3=1, z4=0, startdate=?11, "
                     "enddate=?12, sbyj=?13, yjfy=?14, ysje=?15, hj=?16 WHERE id=?17"),
      {building, room, name, idNumber, QStringLiteral("1370002%1").arg(1000 + c.b % 50), types[c.a % types.size()],
       paidTo.day() > 28 ? 0 : paidTo.day(), (due - got).toYuan(), paidTo.toString(Qt::ISODate), rent.toYuan(),
       start.toString(Qt::ISODate), start.addYears(1).addDays(-1).toString(Qt::ISODate), deposit.toYuan(), rent.toYuan(),
       due.toYuan(), got.toYuan(), staged.first});
  beforeSave();
  // The clients as the import finds them: the other operator's own imports meanwhile are theirs.
  const int clientsBefore = cn.scalar(QStringLiteral("select count(*) from baseinfo where flag=2")).toInt();
  const bool letAtSave = cn.scalar(QStringLiteral("select expand10 from baseinfo where id=%1").arg(house)).toBool();
  // The house as the import finds it: the other operator's restore of an older backup meanwhile
  // may have taken it off the file, and the import then makes it anew.
  const bool houseOnFile =
      cn.scalarNative(QStringLiteral("SELECT count(*) FROM baseinfo WHERE flag=4 AND code=?1"), {code}).toInt() > 0;
  // The tenant is on file while current: one the other operator's check-out let go meanwhile has
  // left, and the import's new stay takes a new client.
  // A tenant is the same person by name and ID number, none typed matching a client of none.
  const bool tenantOnFile =
      !cn.scalarNative(QStringLiteral("SELECT 1 FROM baseinfo WHERE flag=2 AND istrue=1 AND trim(name)=?1 AND "
                                      "upper(trim(coalesce(expand2,'')))=upper(?2)"),
                       {name, idNumber}).isNull();
  const quickimport::SaveResult r = quickimport::SaveStaged(*dm_, staged);
  // The house on file is not made again, and a tenant on file is taken, not copied.
  const int clientsAfter = cn.scalar(QStringLiteral("select count(*) from baseinfo where flag=2")).toInt();
  const int clientsExpected = clientsBefore + (!tenantOnFile && r.checkins != 0 ? 1 : 0);
  const int housesExpected = houseOnFile || r.checkins == 0 ? 0 : 1;
  if (r.houses != housesExpected || clientsAfter != clientsExpected)
    otherViolations_.push_back({QStringLiteral("the quick import takes a house and a tenant on file, not copies"),
                                code, QStringLiteral("%1 new houses, %2 clients").arg(housesExpected).arg(clientsExpected),
                                QStringLiteral("%1 new houses, %2 clients").arg(r.houses).arg(clientsAfter)});
  // A let house keeps its stay.
  if (letAtSave && r.checkins != 0)
    otherViolations_.push_back({QStringLiteral("the quick import leaves a let house's stay"), code, QStringLiteral("no check-in"),
                                QStringLiteral("%1 check-ins").arg(r.checkins)});
  // A let house takes only the row's new tenant, if any.
  if (r.checkins == 0 && r.clients == 0) return refused(r.lines.isEmpty() ? QStringLiteral("the house is let") : r.lines.join(QLatin1Char(' ')));
  return done(QStringLiteral("house %1 on file (%2) imported let to %3 at %4 until %5")
                  .arg(code, wasLet ? QStringLiteral("let") : QStringLiteral("vacant"), name, rent.toText(),
                       paidTo.toString(Qt::ISODate)));
}

}  // namespace sim

namespace sim {

Outcome World::oldFileRows(const Command& c) {
  // The file as an older program left it, which knew neither the order documents were closed in
  // (close_seq) nor always a fee's contract: the documents closed so far lose their order, and
  // now and then the fees their contract, so a fee is its stay's by the tenant's name.
  db::Connection& cn = conn();
  auto changed = [&](const QString& sql) {
    cn.executeNative(sql);
    return cn.changes();
  };
  // Only on houses without an open bill: a bill made later is made after them, which is all the
  // file can tell of an old document (a bill made on its day before it and one after look alike).
  const QString noOpenBill = QStringLiteral(" AND fw_id NOT IN (SELECT fw_id FROM cb WHERE isover=0 AND istrue=1)");
  const int bills = changed(QStringLiteral("UPDATE cb SET close_seq=NULL WHERE isover=1 AND close_seq IS NOT NULL") + noOpenBill);
  const int fees = changed(QStringLiteral("UPDATE bfy SET close_seq=NULL WHERE close_seq IS NOT NULL") + noOpenBill);
  // lodgehome only: lodgedesk's change of tenant renames a stay, and a fee matched by name then
  // falls out of it. A fee keeps its contract when dated on the day its tenant's check-out from
  // another stay of the house was saved: by name and day alone an old file cannot tell which stay
  // it was. So does a fee of a stay whose tenant a correction renamed since: an old file renamed its fees by
  // name with it, so none of them holds the former name.
  const QString sameDayReturn = QStringLiteral(
      " AND NOT EXISTS (SELECT 1 FROM tf WHERE tf.fw_code=bfy.code AND tf.lxr=bfy.khname AND "
      "date(CASE WHEN coalesce(tf.client_into_id,0)>0 AND tf.cldate IS NOT NULL THEN tf.cldate ELSE tf.tfdate END)="
      "date(bfy.expand9) AND coalesce(tf.hth,'')<>bfy.hth)"
      " AND EXISTS (SELECT 1 FROM client_into s WHERE s.fw_code=bfy.code AND s.hth=bfy.hth AND s.zkhname=bfy.khname)");
  const int named = c.b % 2 && program_ == Program::Home
                        ? changed(QStringLiteral("UPDATE bfy SET hth='' WHERE coalesce(hth,'')<>''") + noOpenBill +
                                  sameDayReturn)
                        : 0;
  if (bills + fees + named == 0) return nothing(QStringLiteral("no document closed yet"));
  return done(QStringLiteral("an old file: %1 bills and %2 fees without their order, %3 fees without their contract")
                  .arg(bills).arg(fees).arg(named));
}

}  // namespace sim

namespace sim {

void World::switchOffForStay(db::Query& row, const Command& c) const {
  // One check-in in eight: cold water, electricity, hot water or gas not billed for the stay.
  const int pick = (c.a / 64) % 32;
  const char* const boxes[] = {"isrs", "isls", "isdf", "ismq"};
  if (pick < 4) row.setValue(boxes[pick], true);
}

}  // namespace sim
