// The invariants of single documents, each worked out from the documents by the simulator's own
// arithmetic: a check-in's first period and charges, a bill's meter fees, a check-out's readings
// and refund, and the terms (rent, payment type, settlement day, contract end, utilities date)
// that the latest paid bill or else the check-in gives a stay.
#include <QSet>
#include <algorithm>
#include <cmath>

#include "simulator/ledger.h"

namespace sim {

namespace {

const char* const kMeterNames[4] = {"hot water", "cold water", "electricity", "gas"};

QString money(Money m) { return m.toText(); }
QString day(const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("(none)"); }

// Months one period of a payment type counts; 0 for the daily type and unknown texts.
int monthsOf(const QString& cycle) {
  static const QMap<QString, int> months = [] {
    QMap<QString, int> m;
    const char* const names[] = {"月交租", "双月交租", "季度交租", "四月交租", "五月交租", "半年交租", "七月交租",
                                 "八月交租", "九月交租", "十月交租", "十一月交租", "年交租"};
    for (int i = 0; i < 12; ++i) m[QString::fromUtf8(names[i])] = i + 1;
    const std::pair<const char*, int> years[] = {{"2年交租", 24},  {"3年交租", 36},  {"5年交租", 60},  {"10年交租", 120},
                                                 {"20年交租", 240}, {"30年交租", 360}, {"40年交租", 480}, {"50年交租", 600}};
    for (const auto& [name, n] : years) m[QString::fromUtf8(name)] = n;
    return m;
  }();
  return months.value(cycle, 0);
}

// amount * (whole + part / length), rounded once.
Money share(Money monthly, int whole, int part, int length, bool toYuan) {
  return Money::rounded(monthly.fen() * (static_cast<std::int64_t>(whole) * length + part), length, toYuan);
}

// The months the per-person water fee of a payment type counts: the daily type one.
int flatWaterMonths(const QString& cycle) {
  return cycle == QString::fromUtf8("按天交租") ? 1 : monthsOf(cycle);
}

int monthsBetween(const QDate& from, const QDate& to) { return (to.year() - from.year()) * 12 + to.month() - from.month(); }

// The usage a meter's readings give with the house's added units and minimum (never below 0).
double usageOf(double now, double previous, const House& house, int m, double* raw = nullptr) {
  const double diff = now - previous + house.added[m];
  if (raw) *raw = diff;
  return std::max(std::max(diff, house.minimum[m]), 0.0);
}

bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }

// The bills of a stay, as the history tied them to it.
QList<const Bill*> billsOf(const Snapshot& s, const History& h, qlonglong stay) {
  QList<const Bill*> out;
  for (const auto& [id, b] : s.bills)
    if (h.stayOf.value(QStringLiteral("B%1").arg(id)) == stay) out << &b;
  return out;
}

}  // namespace

QList<const Bill*> PaidBillsOfStay(const Snapshot& s, const History& h, qlonglong stay, QSet<const Bill*>* here) {
  // The stay's bills, with those of the stays it moved from by room changes.
  QList<qlonglong> chain = {stay};
  for (int i = 0; i < chain.size(); ++i)
    for (const auto& [from, old] : s.stays)
      if (old.movedTo == chain[i] && !chain.contains(from)) chain << from;
  QList<const Bill*> paid;
  for (qlonglong link : chain)
    for (const Bill* b : billsOf(s, h, link))
      if (!b->open && (b->current || link != stay)) {
        paid << b;
        if (link == stay && here) here->insert(b);
      }
  return paid;
}

namespace {

// What the stay still owes by its documents: check-in, closed bills and extra fees.
Money owed(const Snapshot& s, const History& h, qlonglong stay) { return StayBalance(s, h, stay); }

}  // namespace

void CheckDocuments(const Snapshot& before, const Snapshot& after, const History& h, const Checks& checks,
                    std::vector<Violation>* out) {
  auto fail = [&](const QString& invariant, const QString& where, const QString& expected, const QString& actual) {
    out->push_back({invariant, where, expected, actual});
  };

  // The check-in: its first period is a part month of the days from the start up to the settlement
  // day and whole months after it, each month of rent and fees at the monthly amount, and it is
  // paid until the settlement day that ends those months.
  for (const auto& [id, t] : after.stays) {
    if (!checks.checkIn || before.stays.count(id) || !t.current || !after.houses.count(t.house)) continue;
    const House& house = after.houses.at(t.house);
    const QString where = house.code + QStringLiteral(" client_into %1").arg(id);
    const int n = monthsOf(t.cycle);
    const int length = t.start.daysInMonth();
    const int d = t.start.day();
    const bool toYuan = h.roundToYuan;
    if (t.depositTotal != t.deposits)
      fail(QStringLiteral("check-in: the deposits taken are the four deposits"), where, money(t.deposits), money(t.depositTotal));
    Money fees = t.tvFee + t.otherFee;
    for (const Money& f : t.customFees) fees += f;
    // The stay is paid until its first period's end, on a settlement day it stores.
    if (t.rentValid != t.paidTo)
      fail(QStringLiteral("check-in: the stay's rent is paid until its first period's end"), where, day(t.paidTo),
           day(t.rentValid));
    if (t.settleDay < 0)
      fail(QStringLiteral("check-in: the stay stores its settlement day"), where, QStringLiteral("a day"),
           QStringLiteral("none"));
    const Money due = (t.depositTotal + t.firstRent + fees).round(toYuan);
    if (t.due != due)
      fail(QStringLiteral("check-in: due = deposits + first rent + fees"), where, money(due), money(t.due));
    if (n == 0) {
      // Rent by the day: the days from the start to the contract end at the daily rent.
      if (t.cycle == QString::fromUtf8("按天交租") && t.contractEnd.isValid()) {
        const qint64 days = t.start.daysTo(t.contractEnd);
        const Money rent = (days == 0 ? t.rent : t.rent * days).round(toYuan);
        if (t.firstRent != rent)
          fail(QStringLiteral("check-in: a daily rent is the days to the contract end at the day's rent"), where,
               QStringLiteral("%1 for %2 days").arg(money(rent)).arg(days), money(t.firstRent));
        if (t.paidTo != t.contractEnd)
          fail(QStringLiteral("check-in: a daily rent is paid until the contract end"), where, day(t.contractEnd),
               day(t.paidTo));
      }
      continue;
    }
    const QDate paidTo = t.paidTo;
    if (!paidTo.isValid() || paidTo < t.start) {
      fail(QStringLiteral("check-in: the first period ends after its start"), where, QStringLiteral("after ") + day(t.start),
           day(paidTo));
      continue;
    }
    // The settlement day: 0 is the month's end.
    const bool monthEnd = t.settleDay == 0;
    const int expectedDay = monthEnd ? paidTo.daysInMonth() : std::min(t.settleDay, paidTo.daysInMonth());
    if (paidTo.day() != expectedDay)
      fail(QStringLiteral("check-in: the first period ends on the settlement day"), where,
           QStringLiteral("day %1").arg(expectedDay), day(paidTo));
    const int settle = monthEnd ? length : std::min(t.settleDay, length);
    const int offset = monthsBetween(t.start, paidTo);
    // The part month: from the start day up to the settlement day of its month (ending in the
    // start month), or, from the settlement day on, into the next month.
    int part = 0, whole = 0;
    QList<int> wholeAllowed;
    if (d < settle) {
      part = settle - d + 1;
      whole = offset;
      wholeAllowed = {n - 1};
      if (monthEnd) wholeAllowed << n;  // "00": the rest of the start month, then n whole months
    } else if (d == settle) {
      part = length;
      whole = offset - 1;
      wholeAllowed = {n - 1};
    } else {
      part = length - d + 1 + settle;
      whole = offset - 1;
      wholeAllowed = {n - 1};
    }
    // A typed rent-valid-until date adds whole months to the cycle's.
    if (h.typedValidity.contains(id) && whole > n - 1) wholeAllowed << whole;
    if (!wholeAllowed.contains(whole)) {
      fail(QStringLiteral("check-in: the first period is a part month and the cycle's other months"), where,
           QStringLiteral("%1 whole months after the part month").arg(n - 1), QStringLiteral("%1 (paid until %2)").arg(whole).arg(day(paidTo)));
      continue;
    }
    // A start on the month's last day under month end: settlement day "0" charges that day as a
    // month, "00" as a day; the stored day cannot tell them apart.
    QList<std::pair<int, int>> shares = {{whole, part}};
    if (monthEnd && d == length) shares << std::pair<int, int>{whole + 1, 1} << std::pair<int, int>{whole, 1};
    if (t.chargedDays != part && !(monthEnd && d == length))
      fail(QStringLiteral("check-in: the days charged are those of the part month"), where, QString::number(part),
           QString::number(t.chargedDays));
    // Rent steps within the period are charged at their own rent: only a period without one is checked.
    bool stepped = false;
    if (h.rentSteps)
      for (const auto& [from, rent] : house.steps)
        if (from.isValid() && from <= paidTo) stepped = true;
    auto matches = [&](Money charged, Money monthly, bool roundFee) {
      for (const auto& [w, p] : shares)
        if (charged == share(monthly, w, p, length, roundFee)) return true;
      return false;
    };
    // Fees with every bill leave the first rent to the fen and round only the total.
    if (!stepped && !matches(t.firstRent, t.rent, toYuan) && !(h.feesWithBills && matches(t.firstRent, t.rent, false)))
      fail(QStringLiteral("check-in: the first rent is the whole months and the part month at the monthly rent"), where,
           QStringLiteral("%1 (%2 months and %3/%4)").arg(money(share(t.rent, whole, part, length, toYuan))).arg(whole).arg(part).arg(length),
           money(t.firstRent));
    // Fees at check-in: none where they go with every bill, else the period's share of each.
    std::vector<std::pair<QString, std::pair<Money, Money>>> feeRows = {{QStringLiteral("TV fee"), {t.tvFee, house.tvFee}},
                                                                         {QStringLiteral("other fee"), {t.otherFee, house.otherFee}}};
    for (int f = 0; f < 6; ++f)
      feeRows.push_back({QStringLiteral("custom fee %1").arg(f + 1), {t.customFees[f], house.customFees[f]}});
    for (const auto& [name, amounts] : feeRows) {
      // Rounding to the yuan rounds the amount due; a program may keep each fee to the fen.
      // lodgehome keeps each fee to the fen and rounds only the amount due.
      const bool ok = h.feesWithBills ? amounts.first == Money()
                      : checks.home   ? matches(amounts.first, amounts.second, false)
                                      : matches(amounts.first, amounts.second, toYuan) ||
                                            (toYuan && matches(amounts.first, amounts.second, false));
      if (!ok)
        fail(QStringLiteral("check-in: the first period's ") + name, where,
             h.feesWithBills ? QStringLiteral("0.00") : money(share(amounts.second, whole, part, length, toYuan)),
             money(amounts.first));
    }
  }

  // Meter fees of every new bill: the usage its readings give times the price, with the loss
  // rate and the electricity surcharge, times the multiplier where the settings use it.
  // A bill read again (its reading corrected, or carried on from a corrected one) is checked too.
  for (const auto& [id, b] : after.bills) {
    const auto was = before.bills.find(id);
    const bool reread = was != before.bills.end() &&
                        (was->second.readings != b.readings || was->second.previous != b.previous ||
                         was->second.replaced != b.replaced || was->second.usage != b.usage);
    if ((was != before.bills.end() && !reread) || h.fromHeadOffice.contains(QStringLiteral("B%1").arg(id)) ||
        !after.houses.count(b.house))
      continue;
    const House& house = after.houses.at(b.house);
    const qlonglong stay = h.stayOf.value(QStringLiteral("B%1").arg(id));
    const Stay* t = after.stays.count(stay) ? &after.stays.at(stay) : nullptr;
    for (int m = 0; m < 4; ++m) {
      if (t && t->meterOff[m] && !b.replaced[m] && b.meterFees[m] != Money())
        fail(QStringLiteral("meters: a meter switched off for the stay charges nothing"),
             house.code + QStringLiteral(" cb %1 %2").arg(id).arg(QLatin1String(kMeterNames[m])), QStringLiteral("0.00"),
             money(b.meterFees[m]));
      // Nor keeps a reading: its previous and new readings are stored as 0.
      if (t && t->meterOff[m] && !b.replaced[m] && (b.previous[m] != 0 || b.readings[m] != 0))
        fail(QStringLiteral("meters: a meter switched off for the stay stores its readings as 0"),
             house.code + QStringLiteral(" cb %1 %2").arg(id).arg(QLatin1String(kMeterNames[m])), QStringLiteral("0 / 0"),
             QStringLiteral("%1 / %2").arg(b.previous[m]).arg(b.readings[m]));
      if (m == 1 && house.perPersonWater && t && !t->meterOff[m]) {
        // Cold water by the head: the house's fee times the stay's persons, for each month of the
        // bill's payment type (the stay's until the bill has one) unless the meters are read every month.
        const QString& cycle = b.cycle.isEmpty() ? t->cycle : b.cycle;
        const Money fee = house.perPersonFee * t->persons * (h.readMetersMonthly ? 1 : flatWaterMonths(cycle));
        if (b.meterFees[m] != fee)
          fail(QStringLiteral("meters: cold water by the head is the fee times the persons and months"),
               house.code + QStringLiteral(" cb %1 cold water").arg(id), money(fee), money(b.meterFees[m]));
      }
      if ((t && t->meterOff[m]) || (m == 1 && house.perPersonWater)) continue;
      if (b.replaced[m] && !h.typedUsage.contains(id)) continue;
      double raw = 0;
      double usage = 0;
      if (b.replaced[m]) {
        // A replaced meter: the usage typed, cold water and electricity raised to the minimum and
        // never below 0.
        raw = h.typedUsage.value(id)[m];
        usage = m == 1 || m == 2 ? std::max(std::max(raw, house.minimum[m]), 0.0) : raw;
      } else {
        usage = usageOf(b.readings[m], b.previous[m], house, m, &raw);
        if (raw < house.added[m]) continue;  // a reading below the last one is refused, never billed
      }
      double surcharge = 0;
      if (m == 2 && after.surcharge.on && after.surcharge.step > 0) {
        const double units = std::nearbyint(raw - 1);
        surcharge = after.surcharge.amount * std::floor(units / after.surcharge.step) + after.surcharge.amount;
        if (surcharge == after.surcharge.amount) surcharge = 0;
      }
      // lodgehome's houses have no loss rates.
      const double loss = checks.home ? 0.0 : house.loss[m];
      const double fee =
          (usage * loss + usage + surcharge) * house.price[m] * (h.meterMultiplier ? house.multiplier[m] : 1.0);
      const QString where = house.code + QStringLiteral(" cb %1 %2").arg(id).arg(QLatin1String(kMeterNames[m]));
      if (!near(b.usage[m], usage))
        fail(QStringLiteral("meters: a bill's usage is its reading less the last one"), where, QString::number(usage),
             QString::number(b.usage[m]));
      else if (b.meterFees[m] != Money::fromYuan(fee))
        fail(QStringLiteral("meters: a bill's fee is usage times price"), where, money(Money::fromYuan(fee)),
             money(b.meterFees[m]));
    }
  }

  // The check-out: it reads on from the stay's last document, charges its final usage at the
  // house's prices, and refunds the deposits less what the stay still owes, to the fen.
  for (const auto& [id, t] : after.checkouts) {
    // A room change ends its stay with a record of its own that carries the balance over.
    if (!checks.checkOut || before.checkouts.count(id) || !before.houses.count(t.house)) continue;
    const qlonglong stay = before.currentStay(t.house);
    if (!stay) continue;
    const House& house = before.houses.at(t.house);
    const QString where = house.code + QStringLiteral(" tf %1").arg(id);
    std::array<double, 4> last = before.stays.at(stay).readings;
    qlonglong newest = 0;
    for (const Bill* b : billsOf(before, h, stay))
      if (b->id > newest) newest = b->id, last = b->readings;
    const bool charged = house.rentalKind == QString::fromUtf8("房屋出租");
    Money meterFees;
    for (int m = 0; m < 4; ++m) {
      const QString meter = where + QLatin1Char(' ') + QLatin1String(kMeterNames[m]);
      if (!near(t.previous[m], last[m]))
        fail(QStringLiteral("check-out: the final reading follows on from the stay's last document"), meter,
             QString::number(last[m]), QString::number(t.previous[m]));
      if (m == 1 && house.perPersonWater) {
        // The check-out charges a whole period of it: the daily type counts one month.
        const Stay& s = before.stays.at(stay);
        const Money fee = house.perPersonFee * s.persons * std::max(1, flatWaterMonths(s.cycle));
        if (t.meterFees[m] != fee)
          fail(QStringLiteral("check-out: cold water by the head is the fee times the persons and the period's months"),
               meter, money(fee), money(t.meterFees[m]));
        meterFees += t.meterFees[m];
        continue;
      }
      const double usage = usageOf(t.readings[m], t.previous[m], house, m);
      const double fee = charged ? house.price[m] * usage * (h.meterMultiplier ? house.multiplier[m] : 1.0) : 0.0;
      meterFees += Money::fromYuan(fee);
      if (!near(t.usage[m], usage))
        fail(QStringLiteral("check-out: the final usage is the final reading less the last one"), meter,
             QString::number(usage), QString::number(t.usage[m]));
      else if (t.meterFees[m] != Money::fromYuan(fee))
        fail(QStringLiteral("check-out: the final meter fee is usage times price"), meter, money(Money::fromYuan(fee)),
             money(t.meterFees[m]));
    }
    const Money balance = owed(before, h, stay);
    if (t.balance != balance)
      fail(QStringLiteral("check-out: the balance it settles is what the stay's documents leave"), where, money(balance),
           money(t.balance));
    const Money refund = (t.deposits - t.rentOwed - t.penalty - balance - meterFees - t.fees).round(h.roundToYuan);
    if (t.refund != refund)
      fail(QStringLiteral("check-out: the refund is the deposits less what the stay still owes"), where, money(refund),
           money(t.refund));
  }

  // The terms: the check-in's, renewed by each paid bill with rent in the order of its month.
  for (const auto& [houseId, house] : after.houses) {
    const qlonglong stay = after.currentStay(houseId);
    if (!stay || !h.checkinTerms.contains(stay)) continue;
    History::Terms terms = h.checkinTerms.value(stay);
    QList<const Bill*> paid;
    QSet<const Bill*> here;  // bills of this house: only they renew its rent
    for (const Bill* b : PaidBillsOfStay(after, h, stay, &here)) paid << b;
    std::sort(paid.begin(), paid.end(), [](const Bill* a, const Bill* b) {
      return a->month != b->month ? a->month < b->month : a->id < b->id;
    });
    for (const Bill* b : paid) {
      // The utilities date only moves on.
      if (b->settleValid.isValid() && b->settleValid > terms.settleValid) terms.settleValid = b->settleValid;
      if (b->rent <= Money()) continue;
      if (b->renewalRent > Money() && here.contains(b)) terms.rent = b->renewalRent;
      const int d = b->paidTo.day();
      const bool renews = checks.home || d >= 29 || b->settleDay != 0;
      if (!renews) continue;
      terms.cycle = b->cycle;
      if (b->contractEnd.isValid()) terms.contractEnd = b->contractEnd;
      // A payment, at the cashier or in the batch, moves the settlement day to the day paid until
      // (29 on: the month's end).
      if (!checks.home) terms.settleDay = d >= 29 ? 0 : d;
    }
    const History::Terms now = HouseStateOf(after, houseId).terms;
    if (now == terms) continue;
    auto text = [](const History::Terms& x) {
      return QStringLiteral("rent %1, utilities until %2, %3, day %4, contract end %5")
          .arg(money(x.rent), day(x.settleValid), x.cycle)
          .arg(x.settleDay)
          .arg(day(x.contractEnd));
    };
    // The landlord's hand sets what a lodgehome deletion leaves, the payment type among it.
    if (checks.handBalance.contains(houseId)) continue;
    fail(QStringLiteral("terms: a stay's terms are those of its latest paid bill with rent, else its check-in's"),
         house.code, text(terms), text(now));
  }

  // A paid bill deleted while its house and stay are as its payment left them takes them back to
  // where the payment found them.
  for (const auto& [id, b] : before.bills) {
    if (after.bills.count(id) || !h.payment.contains(id)) continue;
    const auto& [was, paidState] = h.payment.value(id);
    if (HouseStateOf(before, b.house) != paidState) continue;
    if (after.currentStay(b.house) != before.currentStay(b.house)) continue;
    History::HouseState expected = was;
    History::HouseState now = HouseStateOf(after, b.house);
    if (checks.handBalance.contains(b.house)) {
      expected.balance = now.balance;
      expected.paidTo = now.paidTo;
    }
    if (now == expected) continue;
    fail(QStringLiteral("a deletion right after a payment leaves the house and stay as they were before it"),
         after.houses.count(b.house) ? after.houses.at(b.house).code + QStringLiteral(" cb %1").arg(id) : QString(),
         QStringLiteral("rent %1, utilities until %2, %3, day %4, end %5, balance %6, paid until %7")
             .arg(money(expected.terms.rent), day(expected.terms.settleValid), expected.terms.cycle)
             .arg(expected.terms.settleDay)
             .arg(day(expected.terms.contractEnd), money(expected.balance), day(expected.paidTo)),
         QStringLiteral("rent %1, utilities until %2, %3, day %4, end %5, balance %6, paid until %7")
             .arg(money(now.terms.rent), day(now.terms.settleValid), now.terms.cycle)
             .arg(now.terms.settleDay)
             .arg(day(now.terms.contractEnd), money(now.balance), day(now.paidTo)));
  }
}

}  // namespace sim
