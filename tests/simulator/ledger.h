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
  // The rent steps switched on (is_dzN ticked): from their day, their rent.
  std::vector<std::pair<QDate, Money>> steps;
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
  QString cycle;                 // jzlx
  int settleDay = -1;            // jfdate, -1 when not a number
  std::array<double, 4> readings{};  // rs ls df mq the stay starts from
  QString contract, tenant;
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
  QDate paidTo;                     // zjyxq
  QDate readOn;                     // cbdatetime
  QString month, cycle;             // thismonth, jzlx
  std::array<double, 4> previous{}, readings{};  // uprs upls upydl upmqyl / rs ls df mq
  QString contract, tenant;
};

struct Fee {
  qlonglong id = 0;
  qlonglong house = 0;
  Money items, deposits, broughtIn, received, balance;  // items incl. deposits; up_yskye; hj; yskye
  QDate day;
  QString contract;
};

struct Checkout {
  qlonglong id = 0;
  qlonglong house = 0;
  Money deposits, refund;  // yj, tfje
  Money balance;           // yskye: the balance that left the house (a room change carries it on)
  qlonglong stay = 0;      // client_into_id
  std::array<double, 4> readings{};  // the final readings
};

// Every money document of the file at one moment.
struct Snapshot {
  std::map<qlonglong, House> houses;
  std::map<qlonglong, Stay> stays;
  std::map<qlonglong, Bill> bills;
  std::map<qlonglong, Fee> fees;
  std::map<qlonglong, Checkout> checkouts;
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
  QDate today;                      // the day of the command being learnt
  QMap<QString, QDate> seenOn;      // the day each document was first seen
  QMap<qlonglong, QDate> billClosedOn;  // the day each bill was first seen closed
  // The rent steps of a bill's house when the bill was made: a step set later does not reprice it.
  QMap<qlonglong, std::vector<std::pair<QDate, Money>>> stepsAtMaking;
  // Learns the new documents of `after` (made by the command between the snapshots).
  void learn(const Snapshot& before, const Snapshot& after);
};

// Money the landlord's hand may set: no check of the balance of this house after the command.
struct Checks {
  bool refused = false;           // the command refused: the file must be unchanged
  QSet<qlonglong> handBalance;    // houses whose balance and paid-until date a hand correction is due for
};

// What a stay's documents say of its house: the balance its closed documents leave, and the end
// of the last rent period they charged.
Money StayBalance(const Snapshot& s, const History& h, qlonglong stay);
QDate StayPaidUntil(const Snapshot& s, const History& h, qlonglong stay);

// The invariants after one command, from the documents before and after it.
std::vector<Violation> Check(const Snapshot& before, const Snapshot& after, const History& history,
                             const Checks& checks);

// The rent periods: the date a stay's monthly period that ends on `end`'s day reaches one month
// after `from` (settlement day 0: month end).
QDate NextPeriodEnd(const QDate& from, const QDate& end);

}  // namespace sim
