#include "simulator/ledger.h"

#include <QCryptographicHash>
#include <algorithm>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/db/db.h"

namespace sim {

namespace {

// A reading that travelled as a dataset's text (fifteen significant digits, as the head office
// sends it) is the same reading: only the last bits of the double may differ.
bool sameReading(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(a)); }

const char* const kMeterNow[4] = {"rs", "ls", "df", "mq"};
const char* const kMeterBefore[4] = {"uprs", "upls", "upydl", "upmqyl"};
const char* const kCheckoutReadings[4] = {"rskd", "lskd", "dbkd", "mqkd"};
const char* const kMeterFees[4] = {"rsfy", "lsfy", "ydfy", "mqfy"};
const char* const kBillUsage[4] = {"rsyl", "lsyl", "ydl", "mqyl"};
const char* const kCheckoutUsage[4] = {"rsyl1", "lsyl1", "ydl1", "mqyl1"};
const char* const kStayMeterOff[4] = {"isrs", "isls", "isdf", "ismq"};
const char* const kBillReplaced[4] = {"isrs", "isls", "isdb", "ismq"};
const char* const kLoss[4] = {"rssh", "lssh", "dbsh", "mqsh"};

QString column(const char* name, int n) { return QString::fromLatin1(name).arg(n); }

Money sumOf(const db::Query& q, std::initializer_list<const char*> columns) {
  Money m;
  for (const char* c : columns) m += q.asMoney(QString::fromLatin1(c));
  return m;
}

QString money(Money m) { return m.toText(); }
QString day(const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("(none)"); }

// Every column of every row of the tables that hold money or its documents, hashed.
QString digestOf(db::Connection& c) {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  for (const char* table : {"baseinfo", "client_into", "cb", "bfy", "tf", "cw_sf"}) {
    db::Query q(&c);
    q.open(QStringLiteral("select * from %1 order by id").arg(QLatin1String(table)));
    const int fields = q.fieldCount();
    for (q.first(); !q.eof(); q.next()) {
      for (int f = 0; f < fields; ++f) hash.addData(q.value(f).toString().toUtf8() + '\x1f');
      hash.addData(QByteArrayView("\x1e", 1));
    }
  }
  return QString::fromLatin1(hash.result().toHex());
}

}  // namespace

QString Violation::text() const {
  return QStringLiteral("%1 [%2]: expected %3, found %4").arg(invariant, house, expected, actual);
}

Snapshot Snapshot::read(db::Connection& c) {
  Snapshot s;
  db::Query q(&c);
  q.open(QStringLiteral("select * from baseinfo where flag=4"));
  for (q.first(); !q.eof(); q.next()) {
    House h;
    h.id = q.asInt("id");
    h.code = q.asString("code");
    h.let = q.asBool("expand10");
    h.balance = q.asMoney("yskye");
    h.paidTo = q.asDate("zjyxq");
    h.rent = q.asMoney("expand5");
    for (int n = 1; n <= 6; ++n)
      if (q.asBool(QStringLiteral("is_dz%1").arg(n)))
        h.steps.emplace_back(q.asDate(QStringLiteral("dzrq%1").arg(n)), q.asMoney(QStringLiteral("dzzj%1").arg(n)));
    // By day; of two steps on one day the later-numbered one governs, so it stays last.
    std::stable_sort(h.steps.begin(), h.steps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    h.settleValid = q.asDate("zjyxq_sd");
    for (int m = 0; m < 4; ++m) {
      h.price[m] = q.asFloat(column("z%1", m + 1));
      h.added[m] = q.asFloat(column("z%1", m + 1) + QLatin1Char('1'));
      h.minimum[m] = q.asFloat(column("zd%1", m + 1));
      h.loss[m] = q.asFloat(QString::fromLatin1(kLoss[m]));
      // A multiplier never set counts as 1.
      h.multiplier[m] = q.isNull(column("bl%1", m + 1)) ? 1.0 : q.asFloat(column("bl%1", m + 1));
    }
    h.rentalKind = q.asString("expand18");
    h.perPersonWater = q.asBool("expand11");
    h.perPersonFee = q.asMoney("expand12");
    h.tvFee = q.asMoney("expand13");
    h.otherFee = q.asMoney("expand14");
    for (int f = 0; f < 6; ++f) h.customFees[f] = q.asMoney(column("field%1", f + 1));
    s.houses[h.id] = h;
  }
  q.open(QStringLiteral("select * from client_into"));
  for (q.first(); !q.eof(); q.next()) {
    Stay t;
    t.id = q.asInt("id");
    t.house = q.asInt("fw_id");
    t.current = q.asBool("istrue");
    t.due = q.asMoney("ysje");
    t.received = q.asMoney("hj");
    t.balance = q.asMoney("yskye");
    t.deposits = sumOf(q, {"yj1", "yj2", "yj3", "yj4"});
    t.rent = q.asMoney("fwzj");
    t.start = q.asDate("startdate");
    t.paidTo = q.asDate("zjyxq_zx");
    t.rentValid = q.asDate("zjyxq");
    t.cycle = q.asString("jzlx");
    t.persons = static_cast<int>(q.asInt("jznum"));
    bool number = false;
    t.settleDay = q.asString("jfdate").toInt(&number);
    if (!number) t.settleDay = -1;
    for (int m = 0; m < 4; ++m) t.readings[m] = q.asFloat(QString::fromLatin1(kMeterNow[m]));
    t.contract = q.asString("hth");
    t.tenant = q.asString("zkhname");
    t.contractEnd = q.asDate("enddate");
    t.paidOn = q.asDate("kdrq");
    t.firstRent = q.asMoney("yjfy");
    t.depositTotal = q.asMoney("sbyj");
    t.tvFee = q.asMoney("rzds");
    t.otherFee = q.asMoney("rzqt");
    for (int f = 0; f < 6; ++f) t.customFees[f] = q.asMoney(column("field%1", f + 1));
    for (int m = 0; m < 4; ++m) t.meterOff[m] = q.asBool(QString::fromLatin1(kStayMeterOff[m]));
    t.dayNumber = q.asString("dj_h");
    t.chargedDays = static_cast<int>(q.asInt("rzfzts"));
    t.movedTo = q.asInt("moved_to");
    s.stays[t.id] = t;
  }
  q.open(QStringLiteral("select * from cb"));
  for (q.first(); !q.eof(); q.next()) {
    Bill b;
    b.id = q.asInt("id");
    b.house = q.asInt("fw_id");
    b.open = !q.asBool("isover");
    b.current = q.asBool("istrue");
    b.broughtIn = q.asMoney("up_yskye");
    b.items = sumOf(q, {"fwzj", "rsfy", "lsfy", "ydfy", "mqfy", "dsf", "swf", "field1", "field2", "field3", "field4",
                        "field5", "field6", "ft_sf", "ft_df", "znj"});
    b.total = q.asMoney("zj");
    b.due = q.asMoney("ysje");
    b.paid = q.asMoney("ssje");
    b.balance = q.asMoney("yskye");
    b.rent = q.asMoney("fwzj");
    b.renewalRent = q.asMoney("fwzj_new");
    b.tvFee = q.asMoney("dsf");
    b.otherFee = q.asMoney("swf");
    for (int f = 0; f < 6; ++f) b.customFees[f] = q.asMoney(column("field%1", f + 1));
    b.paidTo = q.asDate("zjyxq");
    b.readOn = q.asDate("cbdatetime");
    b.month = q.asString("thismonth");
    b.cycle = q.asString("jzlx");
    b.year = q.asString("cb_year");
    b.monthNumber = q.asString("cb_month");
    for (int m = 0; m < 4; ++m) {
      b.previous[m] = q.asFloat(QString::fromLatin1(kMeterBefore[m]));
      b.readings[m] = q.asFloat(QString::fromLatin1(kMeterNow[m]));
    }
    b.contract = q.asString("hth");
    b.tenant = q.asString("lxr");
    for (int m = 0; m < 4; ++m) {
      b.meterFees[m] = q.asMoney(QString::fromLatin1(kMeterFees[m]));
      b.usage[m] = q.asFloat(QString::fromLatin1(kBillUsage[m]));
      b.replaced[m] = q.asBool(QString::fromLatin1(kBillReplaced[m]));
    }
    b.settleDay = static_cast<int>(q.asInt("jfdate"));
    b.contractEnd = q.asDate("enddate");
    b.settleValid = q.asDate("zjyxq_sd");
    b.paidOn = q.asDate("cldate");
    s.bills[b.id] = b;
  }
  q.open(QStringLiteral("select * from bfy"));
  for (q.first(); !q.eof(); q.next()) {
    Fee f;
    f.id = q.asInt("id");
    f.house = q.asInt("fw_id");
    f.deposits = sumOf(q, {"yj", "yj1", "yj2", "yj3"});
    f.items = f.deposits + sumOf(q, {"fwzj", "rsfy", "lsfy", "ydfy", "mqfy", "dsf", "swf", "field1", "field2",
                                     "field3", "field4", "field5", "field6", "znj"});
    f.broughtIn = q.asMoney("up_yskye");
    f.received = q.asMoney("hj");
    f.balance = q.asMoney("yskye");
    f.day = q.asDate("expand9");
    f.houseDeposit = q.asMoney("yj");
    f.contract = q.asString("hth");
    s.fees[f.id] = f;
  }
  q.open(QStringLiteral("select * from tf"));
  for (q.first(); !q.eof(); q.next()) {
    Checkout t;
    t.id = q.asInt("id");
    t.house = q.asInt("fw_id");
    t.deposits = q.asMoney("yj");
    t.refund = q.asMoney("tfje");
    t.stay = q.asInt("client_into_id");
    for (int m = 0; m < 4; ++m) {
      t.readings[m] = q.asFloat(QString::fromLatin1(kCheckoutReadings[m]));
      t.previous[m] = q.asFloat(QString::fromLatin1(kMeterBefore[m]));
      t.usage[m] = q.asFloat(QString::fromLatin1(kCheckoutUsage[m]));
      t.meterFees[m] = q.asMoney(QString::fromLatin1(kMeterFees[m]));
    }
    t.rentOwed = q.asMoney("thfz");
    t.penalty = q.asMoney("wyj");
    t.balance = q.asMoney("yskye");
    t.fees = sumOf(q, {"dsf", "swf", "field1", "field2", "field3", "field4", "field5", "field6"});
    t.day = q.asDate("tfdate");
    s.checkouts[t.id] = t;
  }
  // Money taken or paid on a day outside the tenancies' documents.
  q.open(QStringLiteral("select expand12,expand9 from baseinfo where flag=29"));
  for (q.first(); !q.eof(); q.next())
    s.receipts.push_back({QString::fromUtf8("定金"), q.asMoney("expand12"), q.asDate("expand9")});
  q.open(QStringLiteral("select id,flag,expand12,expand9,code from baseinfo where flag in (8,23)"));
  for (q.first(); !q.eof(); q.next())
    s.otherMoney[q.asInt("id")] = {q.asInt("flag") == 23, q.asMoney("expand12"), q.asDate("expand9"),
                                   !q.asString("code").trimmed().isEmpty()};
  q.open(QStringLiteral("select hj,expand9 from cw_sf"));
  for (q.first(); !q.eof(); q.next())
    s.receipts.push_back({QString::fromUtf8("车位费"), q.asMoney("hj"), q.asDate("expand9")});
  q.open(QStringLiteral("select md1,md2,md3 from cs"));
  q.first();
  if (!q.eof()) s.surcharge = {q.asBool("md3"), q.asFloat("md1"), static_cast<int>(q.asInt("md2"))};
  s.digest = digestOf(c);
  return s;
}

qlonglong Snapshot::currentStay(qlonglong house) const {
  qlonglong found = 0;
  for (const auto& [id, t] : stays)
    if (t.current && t.house == house) found = id;
  return found;
}

void History::learn(const Snapshot& before, const Snapshot& after) {
  ++step;
  // Documents deleted by the command before: forgotten now, after their deletion was checked, so
  // that an id taken again is a new document.
  for (const QString& key : seen.keys()) {
    const qlonglong id = key.mid(1).toLongLong();
    const bool kept = key.startsWith(QLatin1Char('B')) ? before.bills.count(id) > 0
                      : key.startsWith(QLatin1Char('F')) ? before.fees.count(id) > 0
                                                         : true;
    if (kept) continue;
    seen.remove(key);
    seenOn.remove(key);
    fromHeadOffice.remove(key);
    if (key.startsWith(QLatin1Char('B'))) {
      payment.remove(id);
      billClosed.remove(id);
      billClosedOn.remove(id);
      stepsAtMaking.remove(id);
      termsEdited.remove(id);
      feesTyped.remove(id);
      typedUsage.remove(id);
    }
  }
  for (const QString& key : std::as_const(sentNow)) {
    if (key.startsWith(QLatin1Char('B'))) termsEdited.insert(key.mid(1).toLongLong());
    fromHeadOffice.insert(key);
  }
  sentNow.clear();
  auto stayFor = [&](qlonglong house) {
    const qlonglong now = after.currentStay(house);
    return now ? now : before.currentStay(house);
  };
  // A document the head office sends under the contract of an ended stay of its house is that
  // stay's when it moved on by a room change (its documents follow it there), else no stay's.
  auto endedStayOf = [&](qlonglong house, const QString& contract, qlonglong* stayOf) {
    for (const auto& [stay, t] : after.stays)
      if (t.house == house && t.contract.trimmed() == contract.trimmed() && !t.current) *stayOf = t.movedTo ? stay : 0;
  };
  for (const auto& [id, b] : after.bills) {
    const QString key = QStringLiteral("B%1").arg(id);
    if (!seen.contains(key)) {
      seen[key] = step;
      seenOn[key] = today;
      // A bill that comes already closed to its house (the head office's copy of an ended stay's
      // bill) is no stay's of the house now, but the stay's that moved on from it.
      stayOf[key] = b.current ? stayFor(b.house) : 0;
      if (!b.current && fromHeadOffice.contains(key) && !b.contract.trimmed().isEmpty())
        endedStayOf(b.house, b.contract, &stayOf[key]);
      stepsAtMaking[id] = after.houses.count(b.house) ? after.houses.at(b.house).steps
                                                      : std::vector<std::pair<QDate, Money>>();
    }
    if (!b.open && !billClosed.contains(id)) {
      billClosed[id] = step;
      billClosedOn[id] = today;
    }
  }
  for (const auto& [id, f] : after.fees) {
    const QString key = QStringLiteral("F%1").arg(id);
    if (!seen.contains(key)) {
      seen[key] = step;
      seenOn[key] = today;
      stayOf[key] = stayFor(f.house);
      // A fee the head office sends is the stay's its contract names: none when that one ended or
      // is no longer on file (its check-in deleted), the stay it moved into when it moved on by a
      // room change (its documents follow it there).
      if (fromHeadOffice.contains(key) && !f.contract.trimmed().isEmpty()) {
        const qlonglong current = stayOf[key];
        const Snapshot& holder = after.stays.count(current) ? after : before;
        if (!holder.stays.count(current) || holder.stays.at(current).contract.trimmed() != f.contract.trimmed())
          stayOf[key] = 0;
        endedStayOf(f.house, f.contract, &stayOf[key]);
      }
    }
  }
  for (const auto& [id, t] : after.stays) {
    const QString key = QStringLiteral("I%1").arg(id);
    if (seen.contains(key)) continue;
    seen[key] = step;
    // The terms the stay starts with: those its check-in gave it and its house.
    if (!t.current) continue;
    checkinTerms[id] = HouseStateOf(after, t.house).terms;
    // A stay moved in by a room change keeps its check-in's own type, day, contract end and
    // utilities date; what its payments renewed moved with it and goes with their deletion.
    for (const auto& [from, old] : after.stays)
      if (old.movedTo == id && checkinTerms.contains(from)) {
        History::Terms& terms = checkinTerms[id];
        const History::Terms& own = checkinTerms[from];
        terms.settleValid = own.settleValid;
        terms.cycle = own.cycle;
        terms.settleDay = own.settleDay;
        terms.contractEnd = own.contractEnd;
      }
  }
  // What each payment found and left: a deletion right after it must take the house back. A bill
  // of the house paid since, or with it by the same command, stays paid after that deletion: the
  // house no longer goes back to where this payment found it.
  QMap<qlonglong, QList<qlonglong>> paidNow;  // house -> its bills this command paid
  for (const auto& [id, b] : after.bills) {
    auto was = before.bills.find(id);
    if (!b.open && was != before.bills.end() && was->second.open) paidNow[b.house] << id;
  }
  for (auto it = payment.begin(); it != payment.end();)
    if (const auto b = after.bills.find(it.key()); b != after.bills.end() && paidNow.contains(b->second.house))
      it = payment.erase(it);
    else
      ++it;
  // Nor when another stay has come onto the house since (a room change, a check-out and check-in).
  for (auto it = payment.begin(); it != payment.end();)
    if (const auto b = after.bills.find(it.key());
        b != after.bills.end() && before.currentStay(b->second.house) != after.currentStay(b->second.house))
      it = payment.erase(it);
    else
      ++it;
  for (auto it = paidNow.cbegin(); it != paidNow.cend(); ++it) {
    if (it.value().size() != 1) continue;
    const qlonglong id = it.value().first();
    const Bill& b = after.bills.at(id);
    if (!b.current) continue;
    if (!before.currentStay(b.house) || before.currentStay(b.house) != after.currentStay(b.house)) continue;
    payment[id] = {HouseStateOf(before, b.house), HouseStateOf(after, b.house)};
  }
  // A paid bill corrected since its payment is no longer as paid: its deletion undoes the correction too.
  for (const auto& [id, b] : after.bills) {
    auto was = before.bills.find(id);
    if (was == before.bills.end() || !payment.contains(id) || b.open || was->second.open) continue;
    const Bill& a = was->second;
    if (a.paid != b.paid || a.balance != b.balance || a.items != b.items || a.broughtIn != b.broughtIn)
      payment.remove(id);
  }
  // Another paid bill of the house, or of the stay on a house it moved from, whose dates or terms
  // were corrected since a payment changes what the stay's documents give: that payment's deletion
  // gives back the documents' terms, no longer those it found.
  for (const auto& [id, b] : after.bills) {
    auto was = before.bills.find(id);
    if (was == before.bills.end() || b.open || was->second.open) continue;
    const Bill& a = was->second;
    if (a.paidTo == b.paidTo && a.settleValid == b.settleValid && a.cycle == b.cycle && a.settleDay == b.settleDay &&
        a.contractEnd == b.contractEnd && a.renewalRent == b.renewalRent)
      continue;
    // The corrected bill's stay and the stays it moved on to.
    QSet<qlonglong> stays;
    for (qlonglong stay = stayOf.value(QStringLiteral("B%1").arg(id)); stay && !stays.contains(stay);) {
      stays.insert(stay);
      const auto t = after.stays.find(stay);
      stay = t == after.stays.end() ? 0 : t->second.movedTo;
    }
    for (auto it = payment.begin(); it != payment.end();)
      if (const auto p = after.bills.find(it.key());
          it.key() != id && p != after.bills.end() &&
          (p->second.house == b.house || stays.contains(stayOf.value(QStringLiteral("B%1").arg(it.key())))))
        it = payment.erase(it);
      else
        ++it;
  }
  for (const auto& [id, t] : after.checkouts)
    if (!before.checkouts.count(id)) lastReadings[t.house] = t.readings;
}

QDate NextPeriodEnd(const QDate& from, const QDate& end, int settleDay) {
  // A settlement day of 29 or 30 ends every period on that day (a short month's last day when it
  // lacks it), even where the period's end falls on a month's end; so does a period that ends on
  // its settlement day (the 28th: 28 February of a common year is a month's end too).
  const bool ownDay = settleDay == 29 || settleDay == 30;
  const bool monthEnd = end.day() == end.daysInMonth() && !ownDay && end.day() != settleDay;
  const QDate next = QDate(from.year(), from.month(), 1).addMonths(1);
  const int day = ownDay ? settleDay : end.day();
  const int d = monthEnd ? next.daysInMonth() : std::min(day, next.daysInMonth());
  return QDate(next.year(), next.month(), d);
}

QDate PeriodEndMonthBack(const QDate& begins, const QDate& end, int settleDay) {
  if (!begins.isValid() || !end.isValid() || begins >= end) return {};
  // The first month after a change of settlement day may be longer than a calendar month: the
  // same number of days back from `end` need not be a month's end.
  QDate last = begins, d = begins;
  for (int months = 0; d < end && months <= 12 * 100; ++months) {
    last = d;
    d = NextPeriodEnd(d, end, settleDay);
  }
  return d == end ? last : QDate();
}

namespace {

struct StayMoney {
  Money balance;   // what the stay's closed documents charged less what they received
  Money heldOpen;  // what its open bills brought in
  QList<const Bill*> paidBills, openBills;
  QList<const Fee*> fees;
  // The closed documents of the stays it moved from by room changes: their corrections follow it.
  QList<const Bill*> earlierPaidBills;
  QList<const Fee*> earlierFees;
};

StayMoney moneyOf(const Snapshot& s, const History& h, qlonglong stay) {
  StayMoney m;
  const Stay& t = s.stays.at(stay);
  m.balance = t.due - t.received;
  for (const auto& [id, b] : s.bills) {
    if (h.stayOf.value(QStringLiteral("B%1").arg(id)) != stay) continue;
    if (b.open) {
      m.heldOpen += b.broughtIn;
      m.openBills << &b;
    } else {
      m.balance += b.due - b.broughtIn - b.paid;
      m.paidBills << &b;
    }
  }
  for (const auto& [id, f] : s.fees) {
    if (h.stayOf.value(QStringLiteral("F%1").arg(id)) != stay) continue;
    m.balance += f.items - f.received;
    m.fees << &f;
  }
  // A stay moved in by a room change carried its predecessor's balance in (the room change's
  // check-out records it): that balance as the predecessor's documents give it now stands instead.
  for (const auto& [id, earlier] : s.stays) {
    if (earlier.movedTo != stay || id == stay) continue;
    const StayMoney p = moneyOf(s, h, id);
    Money carried;
    for (const auto& [tf, out] : s.checkouts)
      if (out.stay == id) carried = out.balance;
    m.balance += p.balance - carried;
    m.earlierPaidBills << p.paidBills << p.earlierPaidBills;
    m.earlierFees << p.fees << p.earlierFees;
  }
  return m;
}

// Where a stay's rent periods go on from: its check-in's first period's end; a stay moved in by a
// room change from where the stay it moved from is paid up to (the date moved with it, and goes
// back with a deletion of a payment made before the move).
QDate periodStart(const Snapshot& s, const History& h, qlonglong stay) {
  for (const auto& [id, earlier] : s.stays)
    if (earlier.movedTo == stay && id != stay) {
      QDate end = periodStart(s, h, id);
      for (const Bill* b : moneyOf(s, h, id).paidBills)
        if (b->rent > Money() && b->paidTo > end) end = b->paidTo;
      return end;
    }
  return s.stays.at(stay).paidTo;
}

QDate lastPeriodEnd(const Snapshot& s, const History& h, const StayMoney& m, qlonglong stay) {
  QDate end = periodStart(s, h, stay);  // the check-in's period, then the paid bills' rent
  for (const Bill* b : m.paidBills)
    if (b->rent > Money() && b->paidTo > end) end = b->paidTo;
  return end;
}

}  // namespace

Money StayBalance(const Snapshot& s, const History& h, qlonglong stay) { return moneyOf(s, h, stay).balance; }
QDate StayPeriodStart(const Snapshot& s, const History& h, qlonglong stay) { return periodStart(s, h, stay); }
QDate StayPaidUntil(const Snapshot& s, const History& h, qlonglong stay) {
  return lastPeriodEnd(s, h, moneyOf(s, h, stay), stay);
}

History::HouseState HouseStateOf(const Snapshot& s, qlonglong house) {
  History::HouseState state;
  auto it = s.houses.find(house);
  if (it == s.houses.end()) return state;
  state.terms.rent = it->second.rent;
  state.terms.settleValid = it->second.settleValid;
  state.balance = it->second.balance;
  state.paidTo = it->second.paidTo;
  if (const qlonglong stay = s.currentStay(house)) {
    const Stay& t = s.stays.at(stay);
    state.terms.cycle = t.cycle;
    state.terms.settleDay = t.settleDay;
    state.terms.contractEnd = t.contractEnd;
  }
  return state;
}

std::vector<Violation> Check(const Snapshot& before, const Snapshot& after, const History& h, const Checks& checks) {
  std::vector<Violation> out;
  CheckDocuments(before, after, h, checks, &out);
  auto fail = [&](const QString& invariant, const QString& where, const QString& expected, const QString& actual) {
    out.push_back({invariant, where, expected, actual});
  };
  if (checks.refused && before.digest != after.digest)
    fail(QStringLiteral("a refused command leaves the file unchanged"), QStringLiteral("file"), QStringLiteral("unchanged"),
         QStringLiteral("changed"));

  // Each document's own sums.
  for (const auto& [id, t] : after.stays)
    if (t.balance != t.due - t.received)
      fail(QStringLiteral("stay: balance = due - received"), QStringLiteral("client_into %1").arg(id), money(t.due - t.received),
           money(t.balance));
  for (const auto& [id, b] : after.bills) {
    const QString where = QStringLiteral("cb %1").arg(id);
    const Money total = (b.items + b.broughtIn).round(h.roundToYuan);
    if (b.total != total) fail(QStringLiteral("bill: total = items + brought in"), where, money(total), money(b.total));
    if (b.due != b.total) fail(QStringLiteral("bill: due = total"), where, money(b.total), money(b.due));
    if (!b.open && b.balance != b.due - b.paid)
      fail(QStringLiteral("paid bill: balance = due - paid"), where, money(b.due - b.paid), money(b.balance));
    // An open bill asks its whole due: what the cashier takes is typed at the payment.
    if (b.open && b.paid != b.due) fail(QStringLiteral("open bill: to receive = due"), where, money(b.due), money(b.paid));
  }
  for (const auto& [id, f] : after.fees)
    if (f.balance != f.items + f.broughtIn - f.received)
      fail(QStringLiteral("extra fee: balance = items + brought in - received"), QStringLiteral("bfy %1").arg(id),
           money(f.items + f.broughtIn - f.received), money(f.balance));

  std::map<qlonglong, qlonglong> openBillOf;
  for (const auto& [id, b] : after.bills)
    if (b.open && b.current) openBillOf.emplace(b.house, id);
  for (const auto& [houseId, house] : after.houses) {
    const QString where = house.code;
    const qlonglong stay = after.currentStay(houseId);
    if (!stay) {
      if (house.balance != Money())
        fail(QStringLiteral("balance: a vacant house holds 0"), where, QStringLiteral("0.00"), money(house.balance));
      // A check-out, a room change and a check-in's deletion are refused while a bill is open.
      if (auto open = openBillOf.find(houseId); open != openBillOf.end())
        fail(QStringLiteral("a vacant house has no open bill"), where + QStringLiteral(" cb %1").arg(open->second),
             QStringLiteral("none"), QStringLiteral("open"));
      continue;
    }
    const StayMoney now = moneyOf(after, h, stay);
    if (!checks.handBalance.contains(houseId) && house.balance != now.balance)
      fail(QStringLiteral("balance: house = what the stay's closed documents charged less received"), where,
           money(now.balance), money(house.balance));

    // The open bills bring the balance in once: a new document brings in what no open bill
    // holds; a later move of a closed document's amount follows into the open bill made after it.
    if (before.currentStay(houseId) == stay && !checks.handBalance.contains(houseId)) {
      const StayMoney was = moneyOf(before, h, stay);
      const Money rest = was.balance - was.heldOpen;
      Money expectedHeld = was.heldOpen;
      for (const Bill* b : now.openBills) {
        if (before.bills.count(b->id)) continue;
        expectedHeld += b->broughtIn;
        if (b->broughtIn != rest)
          fail(QStringLiteral("a new bill brings in the balance no open bill holds"), where + QStringLiteral(" cb %1").arg(b->id),
               money(rest), money(b->broughtIn));
      }
      for (const Bill* b : was.openBills) {
        auto it = after.bills.find(b->id);
        if (it == after.bills.end() || !it->second.open) expectedHeld -= b->broughtIn;
      }
      for (const Fee* f : now.fees) {
        if (before.fees.count(f->id) || h.fromHeadOffice.contains(QStringLiteral("F%1").arg(f->id))) continue;
        if (f->broughtIn != rest)
          fail(QStringLiteral("a new extra fee brings in the balance no open bill holds"),
               where + QStringLiteral(" bfy %1").arg(f->id), money(rest), money(f->broughtIn));
      }
      // Closed documents changed or deleted: their change follows into the open bill that brought
      // their balance in, the first bill of the stay made after they closed or, when that one was
      // paid, the one that brought its balance in; by the order of the commands, not their days.
      QList<const Bill*> stayBills = was.openBills + was.paidBills + was.earlierPaidBills;
      auto follow = [&](int closedAt, const QDate&, Money change) {
        if (change == Money()) return;
        for (int step = 0; step <= stayBills.size(); ++step) {
          const Bill* first = nullptr;
          int firstMade = 0;
          for (const Bill* b : stayBills) {
            const int made = h.seen.value(QStringLiteral("B%1").arg(b->id));
            if (made > closedAt && (!first || made < firstMade)) {
              first = b;
              firstMade = made;
            }
          }
          if (!first) return;
          if (first->open) {
            expectedHeld += change;
            return;
          }
          closedAt = h.billClosed.value(first->id);
        }
      };
      for (const Bill* b : was.paidBills + was.earlierPaidBills) {
        auto it = after.bills.find(b->id);
        const Money old = b->due - b->broughtIn - b->paid;
        const Money changed = it == after.bills.end() ? Money() : it->second.due - it->second.broughtIn - it->second.paid;
        follow(h.billClosed.value(b->id), h.billClosedOn.value(b->id), changed - old);
      }
      for (const Fee* f : was.fees + was.earlierFees) {
        auto it = after.fees.find(f->id);
        const Money old = f->items - f->received;
        const Money changed = it == after.fees.end() ? Money() : it->second.items - it->second.received;
        follow(h.seen.value(QStringLiteral("F%1").arg(f->id)), h.seenOn.value(QStringLiteral("F%1").arg(f->id)),
               changed - old);
      }
      // A check-in of the stay, or of one it moved from, came before every bill of that stay: what
      // its correction or deferred payment changed follows into the first bill made after it.
      for (const auto& [id, t] : before.stays) {
        qlonglong onto = id;
        for (int step = 0; step < 100 && onto && onto != stay; ++step)
          onto = before.stays.count(onto) ? before.stays.at(onto).movedTo : 0;
        auto it = after.stays.find(id);
        if (onto != stay || it == after.stays.end()) continue;
        follow(h.seen.value(QStringLiteral("I%1").arg(id)), QDate(),
               (it->second.due - it->second.received) - (t.due - t.received));
      }
      if (now.heldOpen != expectedHeld)
        fail(QStringLiteral("the open bills bring the balance in once"), where, money(expectedHeld), money(now.heldOpen));
    }

    // Paid until the end of the last rent period the check-in or a paid bill charged; the periods
    // every bill of the stay charges (open or paid) follow one another.
    const Stay& t = after.stays.at(stay);
    QDate end = periodStart(after, h, stay);
    QDate paidUntil = end;
    QList<const Bill*> rentBills;
    for (const Bill* b : now.paidBills + now.openBills)
      if (b->rent > Money()) rentBills << b;
    std::sort(rentBills.begin(), rentBills.end(), [](const Bill* a, const Bill* b) {
      return a->paidTo != b->paidTo ? a->paidTo < b->paidTo : a->id < b->id;
    });
    // The renewal rent in force when a bill was made: that of the latest period paid by then.
    auto inForceFor = [&](const Bill* x) {
      Money rent = t.rent;
      const int made = h.seen.value(QStringLiteral("B%1").arg(x->id));
      for (const Bill* b : rentBills) {
        if (b == x) break;
        if (!b->open && h.billClosed.value(b->id, made) < made) rent = b->renewalRent;
      }
      return rent;
    };
    for (const Bill* b : rentBills) {
      const QString bill = where + QStringLiteral(" cb %1").arg(b->id);
      if (!b->open && b->paidTo > paidUntil) paidUntil = b->paidTo;
      if (!b->paidTo.isValid() || b->paidTo <= end) {
        fail(QStringLiteral("paid-until: each rent charged buys days after the last period"), bill,
             QStringLiteral("after ") + day(end), day(b->paidTo));
        continue;
      }
      // A daily bill's period is the days it moves over, each at the day's rent.
      if (b->cycle == QString::fromUtf8("按天交租")) {
        const Money expected = b->renewalRent * end.daysTo(b->paidTo);
        if (!h.termsEdited.contains(b->id) && b->rent != expected)
          fail(QStringLiteral("rent: a daily bill charges each day it moves over at the day's rent"), bill,
               QStringLiteral("%1 for %2 days").arg(money(expected)).arg(end.daysTo(b->paidTo)), money(b->rent));
        end = b->paidTo;
        continue;
      }
      const Money inForce = inForceFor(b);
      // Whole months from the day after the last period, each at the rent in force on its first
      // day: the house's step in force then, else the renewal rent.
      int months = 0;
      Money expected;
      QDate d = end;
      // Bounded by the months the period spans: a 50年交租 stay takes a bill a century on.
      const int span = (b->paidTo.year() - end.year()) * 12 + b->paidTo.month() - end.month() + 1;
      while (d < b->paidTo && months <= span) {
        Money rent = inForce;
        if (h.rentSteps)
          for (const auto& [from, stepRent] : h.stepsAtMaking.value(b->id, house.steps))
            if (from.isValid() && from <= d.addDays(1)) rent = stepRent;
        expected += rent;
        d = NextPeriodEnd(d, b->paidTo, b->settleDay);
        ++months;
      }
      if (d != b->paidTo) {
        fail(QStringLiteral("paid-until: a bill's rent period is whole months from the last one"), bill, day(end),
             day(b->paidTo));
      } else if (!h.termsEdited.contains(b->id)) {
        const bool stepped = h.rentSteps && !h.stepsAtMaking.value(b->id, house.steps).empty();
        // Under steps the house goes on at the step in force on the period's last day, whether
        // the period charged it or, the step coming after its last month began, only the next.
        std::optional<Money> stepAtEnd;
        if (stepped)
          for (const auto& [from, stepRent] : h.stepsAtMaking.value(b->id, house.steps))
            if (from.isValid() && from <= b->paidTo) stepAtEnd = stepRent;
        if (!stepped && b->renewalRent != inForce)
          fail(QStringLiteral("rent: a bill renews at the rent in force"), bill, money(inForce), money(b->renewalRent));
        else if (stepAtEnd && b->renewalRent != *stepAtEnd)
          fail(QStringLiteral("rent: a bill renews at the step in force at its period's end"), bill, money(*stepAtEnd),
               money(b->renewalRent));
        else if (b->rent != expected)
          fail(QStringLiteral("rent: each month of the period at the rent in force"), bill,
               QStringLiteral("%1 for %2 months").arg(money(expected)).arg(months), money(b->rent));
        // Fees with every bill: the house's monthly fees once a bill, whatever months it charges.
        const int feeMonths = h.feesWithBills ? 1 : months;
        if ((h.monthlyFees || h.feesWithBills) && (b->tvFee != h.tvFee * feeMonths || b->otherFee != h.otherFee * feeMonths))
          fail(QStringLiteral("fees: the TV and other fees of every month the rent moves over"), bill,
               QStringLiteral("%1 + %2").arg(money(h.tvFee * feeMonths), money(h.otherFee * feeMonths)),
               QStringLiteral("%1 + %2").arg(money(b->tvFee), money(b->otherFee)));
        if ((h.monthlyFees || h.feesWithBills) && !h.feesTyped.contains(b->id))
          for (int f = 0; f < 6; ++f)
            if (b->customFees[f] != house.customFees[f] * feeMonths)
              fail(QStringLiteral("fees: each custom fee of every month the rent moves over"), bill + QStringLiteral(" field%1").arg(f + 1),
                   money(house.customFees[f] * feeMonths), money(b->customFees[f]));
      }
      end = b->paidTo;
    }
    // A bill that moves the date on over a month a rent step governs charges that month: its rent
    // is no 0 (a month before every step may be left to the bill that charges the cycle).
    if (h.rentSteps)
      for (const Bill* b : now.paidBills + now.openBills) {
        if (b->rent != Money() || !b->paidTo.isValid() || h.termsEdited.contains(b->id) ||
            b->cycle == QString::fromUtf8("按天交租"))
          continue;
        QDate last = periodStart(after, h, stay);
        for (const Bill* r : rentBills)
          if (r->paidTo <= b->paidTo && r->paidTo > last) last = r->paidTo;
        const auto& steps = h.stepsAtMaking.value(b->id, house.steps);
        bool governed = false;
        for (QDate d = last; last.isValid() && d < b->paidTo && !governed;) {
          for (const auto& [from, stepRent] : steps)
            governed = governed || (from.isValid() && from <= d.addDays(1) && stepRent > Money());
          const QDate next = NextPeriodEnd(d, b->paidTo, b->settleDay);
          if (next <= d) break;
          d = next;
        }
        if (governed)
          fail(QStringLiteral("rent: a bill moving the date over a month a rent step governs charges it"),
               where + QStringLiteral(" cb %1").arg(b->id), QStringLiteral("rent from ") + day(last.addDays(1)),
               QStringLiteral("0 to ") + day(b->paidTo));
      }
    if (!checks.handBalance.contains(houseId) && house.paidTo != paidUntil)
      fail(QStringLiteral("paid-until: the house's date is the end of the last rent period charged"), where,
           day(paidUntil), day(house.paidTo));

    // Units: each bill reads on from the reading the stay's document before it ended with.
    QList<const Bill*> stayBills = now.paidBills + now.openBills;
    std::sort(stayBills.begin(), stayBills.end(), [](const Bill* a, const Bill* b) { return a->id < b->id; });
    std::array<double, 4> last = t.readings;
    for (const Bill* b : stayBills) {
      for (int m = 0; m < 4; ++m)
        // A meter switched off for the stay is not read; hot water and gas only where they are priced.
        if (!t.meterOff[m] && (m == 1 || m == 2 || house.price[m] > 0) && !sameReading(b->previous[m], last[m]))
          fail(QStringLiteral("units: a bill reads on from the stay's previous document"),
               where + QStringLiteral(" cb %1 meter %2").arg(b->id).arg(m), QString::number(last[m], 'g', 17),
               QString::number(b->previous[m], 'g', 17));
      last = b->readings;
    }
  }

  // Deposits: what the ended stay took is what its check-out gives back.
  for (const auto& [id, t] : after.checkouts) {
    if (before.checkouts.count(id)) continue;
    const qlonglong stay = before.currentStay(t.house);
    // A record added by hand for a check-out never registered ends no stay.
    if (!stay || t.stay != stay) continue;
    // Deposits the landlord typed in the check-out window are given back as typed.
    if (h.depositsTyped.contains(stay)) continue;
    Money deposits = before.stays.at(stay).deposits;
    for (const auto& [fid, f] : after.fees)
      if (h.stayOf.value(QStringLiteral("F%1").arg(fid)) == stay) deposits += f.deposits;
    if (t.deposits != deposits)
      fail(QStringLiteral("deposits: a check-out gives back what the stay took"),
           after.houses.at(t.house).code + QStringLiteral(" tf %1").arg(id), money(deposits), money(t.deposits));
  }
  return out;
}

}  // namespace sim
