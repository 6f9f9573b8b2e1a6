#pragma once
// The simulator's own model of the money: the stored documents of the file read after every
// command, and the invariants that must hold between them and the houses. It never reads a
// routine under test, and it checks a house row only against what the documents say.
#include <QDate>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <vector>

#include "platform/core/money.h"

namespace db {
class Connection;
}

namespace sim {

struct House {
  qlonglong id = 0;
  QString code;
  bool let = false;  // expand10
  Money balance;     // yskye
  QDate paidTo;      // zjyxq
  Money rent;        // expand5
  // The rent steps switched on (is_dzN ticked): from their day, their rent; by day, then by number.
  std::vector<std::pair<QDate, Money>> steps;
  QDate settleValid;  // zjyxq_sd: utilities and fees paid until
  // The meters in the order hot water, cold water, electricity, gas: price z1..z4, units added
  // z11..z41, minimum zd1..zd4, loss rate rssh..mqsh, multiplier bl1..bl4.
  std::array<double, 4> price{}, added{}, minimum{}, loss{}, multiplier{};
  QString rentalKind;        // expand18
  bool perPersonWater = false;  // expand11: cold water a flat fee per person, not metered
  Money perPersonFee;           // expand12: that fee a month
  Money tvFee, otherFee;     // expand13, expand14
  std::array<Money, 6> customFees{};  // field1..field6
};

// The electricity surcharge of the settings row: md2 for every md1 units, when md3.
struct Surcharge {
  bool on = false;
  double step = 0;
  int amount = 0;
};

// A stay: one client_into row.
struct Stay {
  qlonglong id = 0;
  qlonglong house = 0;
  bool current = false;
  Money due, received, balance;  // ysje, hj, yskye
  Money deposits;                // yj1..yj4
  Money rent;                    // fwzj: the monthly rent agreed
  QDate start, paidTo;           // startdate, zjyxq_zx: the end of the first rent period
  QDate rentValid;               // zjyxq: the rent paid until, renewed by payments
  QString cycle;                 // jzlx
  int persons = 0;               // jznum
  int settleDay = -1;            // jfdate, -1 when not a number
  std::array<double, 4> readings{};  // rs ls df mq the stay starts from
  QString contract, tenant;
  QDate contractEnd;             // enddate
  QDate paidOn;                 // kdrq: the day the check-in money was taken
  Money firstRent, depositTotal;  // yjfy, sbyj
  Money tvFee, otherFee;          // rzds, rzqt
  std::array<Money, 6> customFees{};  // field1..field6
  std::array<bool, 4> meterOff{};     // isrs isls isdf ismq: a meter not billed for the stay
  QString dayNumber;              // dj_h
  int chargedDays = 0;            // rzfzts: the days of the first period's part month
  qlonglong movedTo = 0;         // moved_to: the stay it moved into by a room change
};

struct Bill {
  qlonglong id = 0;
  qlonglong house = 0;
  bool open = true;     // !isover
  bool current = true;  // istrue
  Money broughtIn;      // up_yskye
  Money items;          // every charge but the balance brought in
  Money total, due, paid, balance;  // zj, ysje, ssje, yskye
  Money rent, renewalRent;          // fwzj, fwzj_new
  Money tvFee, otherFee;            // dsf, swf
  std::array<Money, 6> customFees{};  // field1..field6
  QDate paidTo;                     // zjyxq
  QDate readOn;                     // cbdatetime
  QString month, cycle;             // thismonth, jzlx
  QString year, monthNumber;        // cb_year, cb_month: the month's year and month on their own
  std::array<double, 4> previous{}, readings{};  // uprs upls upydl upmqyl / rs ls df mq
  QString contract, tenant;
  std::array<Money, 4> meterFees{};  // rsfy lsfy ydfy mqfy
  std::array<double, 4> usage{};     // rsyl lsyl ydl mqyl
  std::array<bool, 4> replaced{};    // isrs isls isdb ismq: a replaced meter, its usage typed
  int settleDay = 0;                 // jfdate
  QDate contractEnd, settleValid;    // enddate, zjyxq_sd
  QDate paidOn;                      // cldate
};

struct Fee {
  qlonglong id = 0;
  qlonglong house = 0;
  Money items, deposits, broughtIn, received, balance;  // items incl. deposits; up_yskye; hj; yskye
  Money houseDeposit;  // yj
  QDate day;
  QString contract;
};

struct Checkout {
  qlonglong id = 0;
  qlonglong house = 0;
  Money deposits, refund;  // yj, tfje
  qlonglong stay = 0;      // client_into_id
  std::array<double, 4> readings{};  // the final readings
  std::array<double, 4> previous{};  // uprs upls upydl upmqyl: the readings the stay had reached
  std::array<double, 4> usage{};     // rsyl1 lsyl1 ydl1 mqyl1
  std::array<Money, 4> meterFees{};  // rsfy lsfy ydfy mqfy
  Money rentOwed, penalty, balance, fees;  // thfz, wyj, yskye, dsf+swf+field1..6
  QDate day;                               // tfdate
};

// A booking (baseinfo flag 29) or a parking fee: money on a day.
struct Receipt {
  QString kind;  // the ledger's kind of row: 定金, 车位费
  Money amount;
  QDate day;
};

// An other-income or other-expense record (baseinfo flag 8 or 23): its amount as typed (an
// expense's positive), its day and whether it names a house.
struct OtherMoney {
  bool expense = false;
  Money amount;
  QDate day;
  bool ofHouse = false;
  bool operator==(const OtherMoney&) const = default;
};
// Other income and expenses by their record's id.
using OtherMoneyBook = std::map<qlonglong, OtherMoney>;

// Every money document of the file at one moment.
struct Snapshot {
  std::map<qlonglong, House> houses;
  std::map<qlonglong, Stay> stays;
  std::map<qlonglong, Bill> bills;
  std::map<qlonglong, Fee> fees;
  std::map<qlonglong, Checkout> checkouts;
  std::vector<Receipt> receipts;
  OtherMoneyBook otherMoney;
  Surcharge surcharge;
  QString digest;  // every stored row, for "a refusal leaves the file unchanged"
  static Snapshot read(db::Connection& c);
  // The current stay of a house, 0 when vacant.
  qlonglong currentStay(qlonglong house) const;
};

struct Violation {
  QString invariant;
  QString house;
  QString expected;
  QString actual;
  QString text() const;
};

// What the simulator remembers of the documents across commands: when each was first seen and
// closed, which stay it belongs to. Kept from the documents themselves as they appear.
struct History {
  int step = 0;
  bool rentSteps = false;   // the program charges the houses' rent steps
  bool monthlyFees = false; // the TV and other fees go with the rent, a month each (lodgedesk)
  Money tvFee, otherFee;    // the houses' monthly TV and other fee
  QMap<QString, int> seen;         // "B12" -> step first seen
  QMap<qlonglong, int> billClosed;  // bill id -> step first seen closed
  QMap<QString, qlonglong> stayOf;  // "B12"/"F3" -> the stay current on its house then
  QMap<qlonglong, std::array<double, 4>> lastReadings;  // house -> readings its last check-out left
  QSet<qlonglong> termsEdited;      // bills whose rent or type the payment window changed
  QSet<qlonglong> feesTyped;        // open bills whose custom fees the payment window's boxes took
  // The usages typed for the replaced meters of a bill (hot water, cold water, electricity, gas).
  QMap<qlonglong, std::array<double, 4>> typedUsage;
  // Stays whose check-in's rent-valid-until date was typed: their first period may run whole
  // months past the cycle's.
  QSet<qlonglong> typedValidity;
  QSet<QString> fromHeadOffice;     // bills ("B<id>") and fees ("F<id>") the head office sent: their
                                    // charges and the balance they brought in are its own
  QSet<QString> sentNow;            // ... by the command being learnt (an id it took again is new)
  QDate today;                      // the day of the command being learnt
  QMap<QString, QDate> seenOn;      // the day each document was first seen
  QMap<qlonglong, QDate> billClosedOn;  // the day each bill was first seen closed
  // The rent steps of a bill's house when the bill was made: a step set later does not reprice it.
  QMap<qlonglong, std::vector<std::pair<QDate, Money>>> stepsAtMaking;
  // The settings that change money, as the program runs them now.
  bool roundToYuan = false, meterMultiplier = false;
  bool feesWithBills = false;  // the TV, other and custom fees go with every bill, none at check-in
  bool readMetersMonthly = false;
  QSet<qlonglong> depositsTyped;  // stays whose check-out window had its deposits typed  // the utilities (and the per-person water fee) read every month
  // A stay's terms: the house's rent and utilities date, the stay's payment type, settlement day
  // and contract end.
  struct Terms {
    Money rent;
    QDate settleValid;
    QString cycle;
    int settleDay = 0;
    QDate contractEnd;
    bool operator==(const Terms&) const = default;
  };
  QMap<qlonglong, Terms> checkinTerms;  // stay -> the terms its check-in set
  // What a payment found and left on its house: the terms with the balance and paid-until date,
  // to check that deleting the bill right after takes the house and stay back.
  struct HouseState {
    Terms terms;
    Money balance;
    QDate paidTo;
    bool operator==(const HouseState&) const = default;
  };
  QMap<qlonglong, std::pair<HouseState, HouseState>> payment;  // bill -> before, after its payment
  // Learns the new documents of `after` (made by the command between the snapshots).
  void learn(const Snapshot& before, const Snapshot& after);
};

// Money the landlord's hand may set: no check of the balance of this house after the command.
struct Checks {
  bool refused = false;           // the command refused: the file must be unchanged
  QSet<qlonglong> handBalance;    // houses whose balance and paid-until date a hand correction is due for
  bool checkIn = false;           // the command was a check-in: its new stay charged its first period
  bool checkOut = false;          // the command was a check-out: its record settles the stay
  bool home = false;              // lodgehome's rules
};

// The invariants of single documents as they are made: a check-in's first period and charges, a
// bill's meter fees, a check-out's readings and refund; and the terms every stay holds.
void CheckDocuments(const Snapshot& before, const Snapshot& after, const History& h, const Checks& checks,
                    std::vector<Violation>* out);
// The charge ledger of the program, rebuilt as its window rebuilds it (by document date, or by
// the period date), against the documents' own sums per day, kind of row and column: received,
// due, deposits (refunds are the check-outs' received) and the balance brought in; with the daily
// report over the first. The ledger by period only when `byPeriodToo`. Other income and expenses
// come from `other`, what their windows saved, and are checked in their own columns too.
std::vector<Violation> CheckLedgers(db::Connection& c, bool home, const Snapshot& s, const OtherMoneyBook& other,
                                    bool byPeriodToo);
// The monthly charge report of the year of `today` per month, with its lines of other expenses
// and of other income without a house, and lodgehome's 实收未收 of this month and the last,
// against the documents.
std::vector<Violation> CheckMonthReports(db::Connection& c, bool home, const Snapshot& s, const OtherMoneyBook& other,
                                         const QDate& today);
// The terms a house and its current stay hold now.
History::HouseState HouseStateOf(const Snapshot& s, qlonglong house);

// What a stay's documents say of its house: the balance its closed documents leave, and the end
// of the last rent period they charged.
Money StayBalance(const Snapshot& s, const History& h, qlonglong stay);
QDate StayPaidUntil(const Snapshot& s, const History& h, qlonglong stay);
// Where a stay's rent periods go on from: its check-in's first period's end, or for a stay moved
// in by a room change, where the stays it moved from are paid up to by their documents now.
QDate StayPeriodStart(const Snapshot& s, const History& h, qlonglong stay);

// The paid bills of a stay, with those of the stays it moved from by room changes; those of the
// stay itself (whose house it is now) also in *here.
QList<const Bill*> PaidBillsOfStay(const Snapshot& s, const History& h, qlonglong stay,
                                   QSet<const Bill*>* here = nullptr);

// The invariants after one command, from the documents before and after it.
std::vector<Violation> Check(const Snapshot& before, const Snapshot& after, const History& history,
                             const Checks& checks);

// A stale open bill: current, with rent, of a month before its house's paid-to month, whose
// month or rent start (`rentFrom`: cb_update by bill) a paid bill with rent of the same house
// already charged.
bool ChargedAgain(const Snapshot& s, const std::map<qlonglong, QDate>& rentFrom, qlonglong id);

// The rent periods: the date a stay's monthly period that ends on `end`'s day reaches one month
// after `from` (settlement day 0: month end).
QDate NextPeriodEnd(const QDate& from, const QDate& end, int settleDay = -1);

// A month back from `end`: the end of the last whole month before it, the months counted from
// `begins` (where the period's rent begins) as NextPeriodEnd runs them; `begins` itself for a
// period of one month. Invalid when `end` is not whole months from `begins`.
QDate PeriodEndMonthBack(const QDate& begins, const QDate& end, int settleDay);

}  // namespace sim
