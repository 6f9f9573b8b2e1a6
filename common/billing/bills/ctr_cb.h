#pragma once
// The bill controller: fills the current row of a bill dataset (table cb) in insert or edit state
// with the previous readings and periods of a new bill, then with rent, fees, the client's
// contact, the four meters and the total. It never posts; the caller does. The rules themselves
// are in bill_compute.h; this layer reads the house, the tenancy and the client and writes the
// row's columns.
#include <QDate>
#include <QList>
#include <QString>

#include "common/billing/bills/bill_compute.h"
#include "common/engine/rent_increase.h"
#include "platform/db/db.h"

namespace bill {

// The house (the columns a bill reads) and its current tenancy: one bill reads them once and
// passes them along.
struct HouseAndTenancy {
  explicit HouseAndTenancy(db::Connection& c) : house(&c), tenancy(&c) {}
  db::Query house;
  db::Query tenancy;
};

// Opens both; throws Refusal for an id that is no number, no such house or no current tenancy.
void LoadHouseAndTenancy(const QString& houseId, HouseAndTenancy& h);

// The house (a let house, flag 4) with the columns a bill reads.
QString HouseSql(const QString& houseId);

// Open the house, the current tenancy and the stay's latest bill (LastStayBillSql) with the
// values bound, so that reading another house costs no new text.
void OpenHouse(db::Query& house, const QString& houseId);
void OpenCurrentTenancy(db::Query& tenancy, const QString& houseId);
// With `before`, a stored bill: the latest of the stay's bills that come before it (month, then id).
void OpenLastStayBill(db::Query& last, const QString& columns, const QString& houseId, const QString& contract,
                      const QString& tenant, const db::Query* before = nullptr);

// The month (yyyymm) of the house's first current bill after `month`, empty when there is none: a
// bill of a later month reads on from the readings and dates of the months before it.
QString LaterStayBillMonth(db::Connection& c, const QVariant& houseId, const QString& month);

// Whether the house's current stay (its contract or tenant, as StayBillsCondition) has its bill of
// `month` (yyyymm), open or paid. The bills of a stay that ended are not its own.
bool StayHasBillOfMonth(db::Connection& c, const QString& houseId, const QString& contract, const QString& tenant,
                        const QString& month);

// Where a new bill of the stay reads on from: the stay's latest bill (its current readings, usages
// and reading date), else the check-in's readings and reading date. A stored bill being corrected
// (`correcting`) reads on from the latest bill before it.
PreviousReadings StayPreviousReadings(db::Connection& c, const HouseAndTenancy& h, const QString& houseId,
                                      const QString& tenantName, const db::Query* correcting = nullptr);

// Opens the house alone; throws Refusal when there is no such house.
void LoadHouse(const QString& houseId, db::Query& house);

// The date the house will be paid up to once the stay's open bills of months before `month` are
// paid (the row's own bill aside): the later of the house's date and theirs. A bill's rent starts
// there, so that two open bills never charge one period.
QDate PaidUntilBeforeBill(const HouseAndTenancy& h, const db::Query& row, const QString& month);

}  // namespace bill

class Tclass_ctr_CB {
 public:
  Tclass_ctr_CB(db::Connection& connection, const bill::BillSettings& settings)
      : connection_(&connection), settings_(settings) {}

  // Points the controller at a connection and settings.
  void Bind(db::Connection& connection, const bill::BillSettings& settings) {
    connection_ = &connection;
    settings_ = settings;
  }
  const bill::BillSettings& settings() const { return settings_; }

  // Month of the previous billing period, set by PrepareReading.
  QString PrevMonth;
  // Rent, and with it the per-period fees, falls due in the bill's month.
  bool RentDue = false;
  // The per-person cold-water fee of the bill; 0 when the house is metered normally.
  Money FlatWaterAmount;
  // Where the bill's rent starts: PaidUntilBeforeBill, set by ComputeBill.
  QDate PaidUntil;

  // On the house and tenancy the caller has read (LoadHouseAndTenancy): previous readings and
  // usages (the tenant's latest current bill in the house, else the check-in), the previous
  // reading date, the balance brought in, the rent start and the next settlement date. Throws
  // bill::Refusal for an empty settlement day or a month that is no yyyymm.
  void PrepareReading(const bill::HouseAndTenancy& h, db::Query& row, const QString& month,
                      const QString& houseId, const QString& tenantName, const QString& cycle,
                      const QString& settleDay);

  // Rent, fees, flat water, client contact, meters and totals: a new row (insert state) with the
  // balance the house brings in, a stored one with the balance it brought in. False with *message
  // when a reading is below the previous one (the meters before it are written). Throws bill::Refusal
  // for rates that are no numbers.
  bool ComputeBill(const bill::HouseAndTenancy& h, db::Query& row, const QString& month, QString* message);

  // The rent of the month by the cycle (sets RentDue) with the house's scheduled rent increases
  // over the row's rent period (cb_update .. zjyxq); writes the split record of a prorated period
  // into the row. A month in which rent is not due, or a cycle without whole-period months, is
  // charged by the cycle alone.
  Money RentForMonthStepped(const bill::HouseAndTenancy& h, db::Query& row, const QString& houseId,
                            const QString& month, const QString& cycle);
  // The TV, other and custom fees of `months` months into the row (bill::FeesOfMonths, both
  // programs), for a bill that moves the paid-up-to date over more or fewer months than its cycle
  // counts; fees charged with every bill keep the fees the bill has.
  void FeesOverMonths(const bill::HouseAndTenancy& h, db::Query& row, const QString& month, int months);
  // Name, phone, ID number and payment way of the client into the row.
  void FillClientContact(db::Query& row, const QString& clientId);
  // Usage and cost of the meters from the row's readings and the house's rates, then the total
  // from the row's charges as they stand (its balance brought in kept): a bill whose previous
  // readings or readings were corrected; its flat water is of its own payment type. False with
  // *message as ComputeBill; sets FlatWaterAmount.
  bool ComputeMeters(const bill::HouseAndTenancy& h, db::Query& row, QString* message);

 private:
  // The rent of the month by the cycle for a house paid up to paidTo; sets RentDue.
  Money rentFrom(const bill::HouseAndTenancy& h, const QDate& paidTo, const QString& month, const QString& cycle);

  db::Connection* connection_;
  bill::BillSettings settings_;
};

namespace bill {

// The column names of each meter on a bill, in meter order (hot, cold, electricity, gas).
struct MeterColumns {
  const char* reading;      // rs ls df mq
  const char* previous;     // uprs upls upydl upmqyl
  const char* usage;        // rsyl lsyl ydl mqyl
  const char* prevUsage;    // up_rs1 up_ls1 up_db1 up_mq1
  const char* replaced;     // isrs isls isdb ismq ("换表")
  const char* tenancyOff;   // isrs isls isdf ismq on client_into
  const char* price;        // rsprice sfprice dfprice mqprice
  const char* cost;         // rsfy lsfy ydfy mqfy
};
const MeterColumns& MeterColumnsOf(int meter);

// The current tenancy of a house (the newest when there are several), with the columns a bill reads.
QString CurrentTenancySql(const QString& houseId);

// The bills a stay's readings go on from (the text after "where"): those still counted to the
// house (a check-out or room change closes the earlier stays' bills) of the stay's contract or
// of its tenant. A change of tenant keeps the contract, so the new tenant's first bill reads on
// from the former tenant's last one instead of from the check-in.
QString StayBillsCondition(const QString& houseId, const QString& contract, const QString& tenant);

// The stay's latest bill with the given columns: the readings a new reading goes on from, whatever
// the cycle (a quarterly stay's bill three months back, or an earlier one when a period was
// skipped). A new reading before it is refused as running backwards.
QString LastStayBillSql(const QString& columns, const QString& houseId, const QString& contract,
                        const QString& tenant);

// Every monthly rent of the bill's rent period (cb_update .. zjyxq, months counted back by its
// settlement day) by its house's steps, in order with its months and days; empty when the house
// has no step in force or the row has no such period.
QList<rent::RentPart> RentPartsOfBill(const db::Query& row);
// The rent-step label of a bill: its split record (months and days before and after the step, the
// step's date, the old and new rent); a period of more than two rents lists each rent with its
// months and days instead, so that the label adds up to the rent charged.
QString RentStepSummary(const db::Query& row);

// The charges of a bill row as the total adds them (fwzj, meter costs, fees, shares, znj, up_yskye).
Charges ChargesOfRow(const db::Query& row);

// The balance a new bill of the house (`house` read with its id and yskye) brings in: the house's
// balance less what the house's other open bills already brought in, so that a balance is owed on
// one open bill only. A bill made while an earlier one is open brings in 0; what a part payment of
// the earlier one leaves comes in with the next bill made. `billId` is the bill's own id, if any.
Money BalanceToBringIn(db::Connection& c, const db::Query& house, const QVariant& billId);
// What the house's open bills (but `billId`) brought in of its balance and still ask for.
Money BalanceHeldByOpenBills(db::Connection& c, const QVariant& houseId, const QVariant& billId = QVariant());

// Moves the house's balance by `change` as one statement on the stored value; db::Error when
// there is no such house.
void MoveHouseBalance(db::Connection& c, const QVariant& houseId, Money change);

// The highest bill id now. A document stores it as it closes (close_seq): the bills made after
// it, with higher ids, are the ones that brought its balance in.
QVariant BillSequence(db::Connection& c);

// A stay (client_into row) with what finds its bills: its house, contract and tenant.
struct StayLink {
  QVariant id;
  QVariant houseId;
  QString contract;
  QString tenant;
  bool current = false;
};

// The house's current stay, then the stays it moved from by room changes, latest first; empty
// without a current stay.
QList<StayLink> StayBackward(db::Connection& c, const QVariant& houseId);

// A condition on cb for the bills of these stays (the current one's by its house, an earlier one's
// by its house and contract, or by its tenant where a bill's contract is no stay's of the house
// and its contract start is that stay's),
// with its values appended to `values` for "?".
QString StayChainBills(const QList<StayLink>& stays, QVariantList& values);

// A closed document (a paid bill, an extra fee) as its balance move needs it.
struct ClosedDocument {
  QVariant houseId;
  QString contract;
  QString tenant;
  bool currentStay = false;  // of its house's current stay
  QVariant closeSeq;         // close_seq; null for a document closed before it was stored
  QDate stayStart;           // a bill's zfdate: its stay's start; invalid for a fee
  bool stayDeleted = false;  // its stay's check-in was deleted: it belongs to no stay
};

// Whether a bill or fee row carries the mark of a deleted check-in (stay_deleted); a row read
// without that column carries none.
bool OfDeletedStay(const db::Query& doc);

// The document's stay and the stays it moved into by room changes, its own first and the current
// one last; empty when its stay has ended (the house's next stays are not its).
QList<StayLink> StayOnward(db::Connection& c, const ClosedDocument& doc);

// Whether a stay of the house other than `exceptStay` holds the contract number, spaces around it
// and letter case aside; an empty number is none's.
bool AnotherStayHoldsContract(db::Connection& c, const QVariant& houseId, const QString& contract,
                              const QVariant& exceptStay);

// A closed document of a stay that is still current, in its own house or one it moved to by room
// changes, changed its balance by `change` (corrected or deleted): the stay's current house moves
// by it, and so does the open bill that brought that document's balance in: the first bill of the
// stay made after the document closed (by close_seq), or, when that one is paid, the bill that
// brought its balance in, and so on. A document closed before close_seq was stored closed before
// every bill that has one: it goes on from the stay's last bill paid without it. No such open
// bill: the next bill made brings the change in.
// Nothing moves for a document of an ended stay. Run inside the command's transaction.
void MoveStayBalance(db::Connection& c, const ClosedDocument& doc, Money change, bool roundToYuan);

}  // namespace bill
