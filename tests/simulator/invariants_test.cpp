// The simulator's own checks: the second operator's command runs between what a window read and
// its save, a database error is a violation, and the invariants of single documents hold on a
// hand-worked file and break on each slip of a fen, a day or a term.
#include <gtest/gtest.h>

#include <functional>

#include "platform/db/db.h"
#include "simulator/world.h"

namespace {

using sim::Command;
using sim::Kind;
using sim::Program;

bool names(const std::vector<sim::Violation>& v, const QString& invariant) {
  for (const sim::Violation& w : v)
    if (w.invariant.contains(invariant)) return true;
  return false;
}

QString listed(const std::vector<sim::Violation>& v) {
  QStringList out;
  for (const sim::Violation& w : v) out << w.text();
  return out.join(QLatin1Char('\n'));
}

TEST(MoneySimulatorTwoOperators, TheOtherOperatorsCommandRunsBeforeTheSave) {
  for (Program program : {Program::Desk, Program::Home}) {
    SCOPED_TRACE(program == Program::Home ? "lodgehome" : "lodgedesk");
    sim::World world(program, {});
    for (const Command& c : {Command{Kind::CheckIn, 0, 0, 0, 0}, Command{Kind::Settle, 0, 0, 0, 0}}) {
      sim::Outcome o;
      ASSERT_TRUE(world.step(c, &o).empty()) << o.what.toStdString();
      ASSERT_EQ(o.status, sim::Outcome::Status::Done) << o.what.toStdString();
    }
    // The cashier's window holds the open bill while another cashier takes the same bill's money.
    Command pay{Kind::Pay, 0, 2, 0, 0};
    pay.twoOperators = true;
    pay.otherKind = Kind::Pay;
    pay.ob = 2;
    sim::Outcome o;
    const std::vector<sim::Violation> v = world.step(pay, &o);
    EXPECT_TRUE(v.empty()) << listed(v).toStdString();
    EXPECT_EQ(o.status, sim::Outcome::Status::Refused);
    EXPECT_TRUE(o.what.endsWith(db::kRowChangedMessage)) << o.what.toStdString();
    // The other operator's payment is the one stored: the bill is closed once.
    EXPECT_EQ(world.conn().scalar(QStringLiteral("select count(*) from cb where isover=true")).toInt(), 1);
  }
}

TEST(MoneySimulatorTwoOperators, OnTheSameRowTheOtherCommandPicksTheRowTheWindowStandsOn) {
  // Two parking fees; the window corrects the second while the other operator corrects one by a
  // choice that alone would pick the first.
  for (const bool sameRow : {false, true}) {
    SCOPED_TRACE(sameRow ? "on the same row" : "at random");
    sim::World world(Program::Home, {});
    for (const Command& c : {Command{Kind::ParkingFee, 0, 0, 0, 0}, Command{Kind::ParkingFee, 1, 0, 0, 0}})
      ASSERT_TRUE(world.step(c).empty());
    Command correct{Kind::CorrectParkingFee, 1, 7, 0, 0, true, Kind::CorrectParkingFee, 0, 3, 0, 0};
    correct.sameRow = sameRow;
    sim::Outcome o;
    const std::vector<sim::Violation> v = world.step(correct, &o);
    EXPECT_TRUE(v.empty()) << listed(v).toStdString();
    if (sameRow) {
      EXPECT_EQ(o.status, sim::Outcome::Status::Refused);
      EXPECT_TRUE(o.what.endsWith(db::kRowChangedMessage)) << o.what.toStdString();
      EXPECT_EQ(world.conn().scalar(QStringLiteral("select hj from cw_sf where id=2")).toDouble(), 30.0);
    } else {
      EXPECT_EQ(o.status, sim::Outcome::Status::Done) << o.what.toStdString();
      EXPECT_EQ(world.conn().scalar(QStringLiteral("select hj from cw_sf where id=1")).toDouble(), 30.0);
      EXPECT_EQ(world.conn().scalar(QStringLiteral("select hj from cw_sf where id=2")).toDouble(), 70.0);
    }
  }
}

TEST(MoneySimulatorTwoOperators, ADatabaseErrorIsAViolationNotARefusal) {
  sim::World world(Program::Desk, {});
  ASSERT_TRUE(world.step({Kind::CheckIn, 0, 0, 0, 0}).empty());
  // The audit table the extra fee's save writes to is gone: the save fails inside the database.
  world.conn().executeNative(QStringLiteral("DROP TABLE log1"));
  sim::Outcome o;
  const std::vector<sim::Violation> v = world.step({Kind::ExtraFee, 0, 0, 0, 0}, &o);
  EXPECT_NE(o.status, sim::Outcome::Status::Done);
  EXPECT_TRUE(names(v, QStringLiteral("a database error is a violation"))) << listed(v).toStdString();
}

// One let house with its stay and one new bill, then the check-out of the stay, worked by hand:
// cold water 100 -> 120 at 5 a ton is 100.00; electricity 200 -> 250 at 1 is 50.00.
struct Fixture {
  sim::Snapshot before, after;
  sim::History history;
  sim::Checks checks;
  Fixture() {
    sim::House h;
    h.id = 1;
    h.code = QStringLiteral("A#101");
    h.let = true;
    h.rent = Money::fromYuan(1000);
    h.price = {0, 5, 1, 0};
    h.multiplier = {1, 1, 1, 1};
    h.rentalKind = QStringLiteral("房屋出租");
    h.paidTo = QDate(2024, 1, 31);
    before.houses[1] = h;
    sim::Stay t;
    t.id = 1;
    t.house = 1;
    t.current = true;
    t.rent = Money::fromYuan(1000);
    t.start = QDate(2024, 1, 10);
    t.paidTo = QDate(2024, 1, 31);
    t.cycle = QStringLiteral("月交租");
    t.settleDay = 0;
    t.readings = {0, 100, 200, 0};
    t.deposits = Money::fromYuan(1000);
    before.stays[1] = t;
    history.checkinTerms[1] = sim::HouseStateOf(before, 1).terms;
    after = before;
    sim::Bill b;
    b.id = 1;
    b.house = 1;
    b.previous = t.readings;
    b.readings = {0, 120, 250, 0};
    b.usage = {0, 20, 50, 0};
    b.meterFees = {Money(), Money::fromYuan(100), Money::fromYuan(50), Money()};
    after.bills[1] = b;
    history.stayOf[QStringLiteral("B1")] = 1;
  }
  // The check-out of the stay after `after`: deposits 1000 less rent owed 30, a balance of 50 and
  // the final cold water 120 -> 124 (20.00) is a refund of 900.00.
  void checkOut(const std::function<void(sim::Checkout&)>& slip) {
    before = after;
    before.bills[1].open = false;
    before.bills[1].due = before.bills[1].paid = Money::fromYuan(150);
    before.stays[1].due = Money::fromYuan(50);  // the check-in left 50 owed
    before.houses[1].balance = Money::fromYuan(50);
    after = before;
    sim::Checkout t;
    t.id = 1;
    t.house = 1;
    t.stay = 1;
    t.deposits = Money::fromYuan(1000);
    t.previous = {0, 120, 250, 0};
    t.readings = {0, 124, 250, 0};
    t.usage = {0, 4, 0, 0};
    t.meterFees = {Money(), Money::fromYuan(20), Money(), Money()};
    t.rentOwed = Money::fromYuan(30);
    t.balance = Money::fromYuan(50);
    t.refund = Money::fromYuan(900);
    slip(t);
    after.checkouts[1] = t;
    after.stays[1].current = false;
    after.houses[1].let = false;
    after.houses[1].balance = Money();
    checks.checkOut = true;
  }
  // The bill paid with its renewal rent, type and rent period; the house and stay then hold the
  // given rent and, when `renewed`, the bill's type and the month-end settlement day.
  void pay(Money renewal, const QString& cycle, const QDate& paidTo, Money houseRent, bool renewed) {
    sim::Bill& b = after.bills[1];
    b.open = false;
    b.rent = Money::fromYuan(1000);
    b.renewalRent = renewal;
    b.cycle = cycle;
    b.paidTo = paidTo;
    after.houses[1].rent = houseRent;
    if (renewed) after.stays[1].cycle = cycle;
  }
  std::vector<sim::Violation> run() {
    std::vector<sim::Violation> v;
    sim::CheckDocuments(before, after, history, checks, &v);
    return v;
  }
};

TEST(MoneySimulatorInvariants, DocumentsWorkedByHandHoldAndEachSlipBreaksItsInvariant) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> slip;
    const char* breaks;  // nullptr: every invariant holds
  };
  const Case cases[] = {
      {"the bill as worked by hand", [](Fixture&) {}, nullptr},
      {"a cold-water fee a fen short", [](Fixture& f) { f.after.bills[1].meterFees[1] = Money::fromFen(9999); },
       "meters: a bill's fee is usage times price"},
      {"an electricity usage without the last reading", [](Fixture& f) { f.after.bills[1].usage[2] = 250; },
       "meters: a bill's usage"},
      {"a minimum usage above the reading's", [](Fixture& f) { f.after.houses[1].minimum[1] = 30; },
       "meters: a bill's usage"},
      {"the check-out as worked by hand", [](Fixture& f) { f.checkOut([](sim::Checkout&) {}); }, nullptr},
      {"a refund a fen over", [](Fixture& f) { f.checkOut([](sim::Checkout& t) { t.refund = Money::fromFen(90001); }); },
       "check-out: the refund"},
      {"a refund of a stale balance",
       [](Fixture& f) { f.checkOut([](sim::Checkout& t) { t.balance = Money(); t.refund = Money::fromYuan(950); }); },
       "check-out: the balance it settles"},
      {"a final reading from the check-in",
       [](Fixture& f) { f.checkOut([](sim::Checkout& t) { t.previous[1] = 100; t.usage[1] = 24; }); },
       "check-out: the final reading follows on"},
      {"the paid bill's terms taken over",
       [](Fixture& f) { f.pay(Money::fromYuan(1100), QStringLiteral("双月交租"), QDate(2024, 3, 31), Money::fromYuan(1100), true); },
       nullptr},
      {"a house rent the paid bill did not renew",
       [](Fixture& f) { f.pay(Money::fromYuan(1000), QStringLiteral("月交租"), QDate(2024, 2, 29), Money::fromYuan(1100), true); },
       "terms: a stay's terms"},
      {"a payment type the paid bill renewed, kept",
       [](Fixture& f) { f.pay(Money::fromYuan(1100), QStringLiteral("双月交租"), QDate(2024, 3, 31), Money::fromYuan(1100), false); },
       "terms: a stay's terms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    c.slip(f);
    const std::vector<sim::Violation> v = f.run();
    if (!c.breaks)
      EXPECT_TRUE(v.empty()) << listed(v).toStdString();
    else
      EXPECT_TRUE(names(v, QString::fromUtf8(c.breaks))) << listed(v).toStdString();
  }
}

}  // namespace

namespace {

// The model's rent months: each period ends on the stay's day, month end for day 0 or a period
// ending on month end, and a day of 29 or 30 keeps its day in every month (a short one's last).
TEST(MoneySimulatorModel, RentPeriodsEndOnTheStaysDay) {
  struct Case { QDate from, end; int settleDay; QDate next; };
  const Case cases[] = {
      {{2024, 1, 15}, {2024, 6, 15}, 15, {2024, 2, 15}},
      {{2024, 1, 31}, {2024, 6, 30}, 0, {2024, 2, 29}},
      {{2024, 2, 29}, {2024, 6, 30}, 0, {2024, 3, 31}},
      {{2024, 1, 31}, {2024, 3, 31}, 31, {2024, 2, 29}},
      // Day 29 paid to 28 February: the months still turn on the 29th.
      {{2024, 11, 29}, {2025, 2, 28}, 29, {2024, 12, 29}},
      {{2025, 1, 29}, {2025, 2, 28}, 29, {2025, 2, 28}},
      {{2024, 12, 30}, {2025, 2, 28}, 30, {2025, 1, 30}},
      // Day 30 paid to 30 June, a month's end: May's period still ends on the 30th.
      {{2024, 4, 30}, {2024, 6, 30}, 30, {2024, 5, 30}},
      // Day 28 paid to 28 February of a common year, a month's end: March's period ends on the 28th.
      {{2024, 2, 9}, {2025, 2, 28}, 28, {2024, 3, 28}},
      {{2034, 1, 28}, {2034, 2, 28}, 28, {2034, 2, 28}},
      // A period typed to end on the 27th of a stay settled on the 28th: its months end on the 27th.
      {{2024, 1, 6}, {2027, 1, 27}, 28, {2024, 2, 27}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sim::NextPeriodEnd(c.from, c.end, c.settleDay), c.next)
        << c.from.toString(Qt::ISODate).toStdString() << " to " << c.end.toString(Qt::ISODate).toStdString();
}

// A period's end moved a month back lands on the end of one of its whole months, counted from
// where its rent begins, so the month-count check still holds on the bill.
TEST(MoneySimulatorModel, AMonthBackEndsAWholeMonthOfThePeriod) {
  struct Case { QDate begins, end; int settleDay; QDate back; };
  const Case cases[] = {
      // Paid to the 30th, the stay went to month end: its first month ran to 31 August, so a
      // month back is where the rent began, not 31 July.
      {{2024, 7, 30}, {2024, 8, 31}, 0, {2024, 7, 30}},
      {{2024, 7, 30}, {2024, 10, 31}, 0, {2024, 9, 30}},
      {{2024, 1, 15}, {2024, 4, 15}, 15, {2024, 3, 15}},
      {{2024, 1, 31}, {2024, 3, 31}, 0, {2024, 2, 29}},
      {{2024, 12, 30}, {2025, 3, 30}, 30, {2025, 2, 28}},
      // Not whole months from where the rent begins, or not after it: no such end.
      {{2024, 7, 30}, {2024, 8, 15}, 30, {}},
      {{2024, 7, 30}, {2024, 7, 30}, 30, {}},
      {{}, {2024, 8, 31}, 0, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sim::PeriodEndMonthBack(c.begins, c.end, c.settleDay), c.back)
        << c.begins.toString(Qt::ISODate).toStdString() << " to " << c.end.toString(Qt::ISODate).toStdString();
}

}  // namespace
