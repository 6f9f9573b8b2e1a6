#pragma once
// The check-out of a let house: the final readings and meter fees, the refund, and the whole
// command that stores the check-out record, closes the stay, frees the house, closes its bills
// and releases the household's client rows in one transaction.
#include <QDate>
#include <QString>
#include <array>

#include "platform/core/money.h"

#include "common/engine/app_state.h"

class DataModule;
namespace db {
class Connection;
class Query;
}  // namespace db

namespace checkout {

// Where a product's check-out differs in whole steps. The default is lodgedesk's; lodgehome
// keeps the house's mark, takes the TV, other and custom fees from the house, sums the stay's
// mid-stay deposits from the one column yj and releases the stay's parking spaces. Both clear
// the house's balance: the refund settled it.
struct CheckoutPolicy {
  bool clearHouseMark = true;
  bool feesFromHouse = false;
  bool depositsOneColumn = false;
  bool parkingSpaces = false;
  // A house with an open bill: after the refusal the payment window opens on its bills.
  bool paymentAfterUnpaidBill = true;
  static CheckoutPolicy forProduct(ProductKind product);
};

// Clears the hand-over of the reading dialog before it opens, so a dialog closed without its
// confirmation cannot leave another check-out's usages and fees behind.
void ResetReadings(AppState& state);

// The amounts the refund is worked out from (the columns of a check-out record).
struct RefundAmounts {
  Money deposits;                 // yj
  Money rentOwed;                 // thfz
  Money penalty;                  // wyj
  Money balance;                  // yskye: what the tenant still owed after the last bill
  std::array<double, 4> meterFees{}; // rsfy, lsfy, ydfy, mqfy: yuan, unrounded
  Money tvFee;                    // dsf
  Money otherFee;                 // swf
  std::array<Money, 6> custom;    // field1..field6
};

// Deposits less everything owed; positive is paid back, negative is still owed by the tenant.
// The meter fees count unrounded; the refund is rounded once: roundToYuan the nearest whole yuan
// of amount + 0.01, else fen.
Money Refund(const RefundAmounts& a, bool roundToYuan);
RefundAmounts RefundAmountsOf(const db::Query& record);
// yj = yj1 + yj2 + yj3 + yj4 (when depositsChanged) and tfje by the refund rule, on the
// record being edited or inserted.
void RecomputeRefund(db::Query& record, bool roundToYuan, bool depositsChanged);

// One meter of the final reading.
struct MeterReading {
  QString previous;    // the proposed or corrected previous reading
  QString current;     // the final reading
  QString price;       // z1..z4 of the house
  int addedUnits = 0;  // z11..z41
  int minimum = 0;     // zd1..zd4
  double multiplier = 1;  // bl1..bl4
};

struct MeterResult {
  bool ok = false;
  QString message;  // why nothing was computed (a reading or price that is no number)
  std::array<double, 4> usages{};
  std::array<double, 4> fees{};  // yuan, unrounded
};

// Usage = current - previous + added units, at least the minimum; with refuseFallingReading
// (lodgehome) a current reading below the previous one is refused with the meter's message. Fees only for houses let as
// "房屋出租": price x usage (x multiplier when useMultiplier). Per-person water: cold water
// usage 0 and its fee the per-person amount times the months of the payment type.
MeterResult ComputeMeters(const std::array<MeterReading, 4>& meters, const QString& rentalKind,
                          bool useMultiplier, bool perPersonWater, Money perPersonAmount,
                          const QString& payType, bool refuseFallingReading = false);

// What the reading dialog proposes for the house's current stay.
struct Proposal {
  bool ok = false;
  QString message;
  QString houseCode;
  QString tenant;
  std::array<QString, 4> previous;  // the readings the usages start from
  QDate lastReadingDate;
  QString rentalKind;      // house expand18
  bool perPersonWater = false;  // house expand11
  Money perPersonAmount;   // house expand12 x the stay's jznum
  QString payType;         // the stay's jzlx
  Money balance;           // the house's yskye
  std::array<MeterReading, 4> meters;  // prices, added units, minimums and multipliers
};

// Readings of the current stay: the newest bill of the stay (a bill still counted to the house,
// istrue), whatever its payment type, or for a stay without a bill the check-in readings.
Proposal ProposeReadings(db::Connection& c, const QString& houseId);

// The reading dialog's confirmation: the typed previous and final readings over the proposal's
// meters give the usages and fees (meter multipliers by the settings); when they can be worked
// out they go into the check-out hand-over state. The result says why not otherwise.
MeterResult ConfirmReadings(DataModule& dm, const Proposal& p, const std::array<QString, 4>& previous,
                            const std::array<QString, 4>& finals);

// Puts the dialog's results into the check-out hand-over state.
void StoreReadings(AppState& state, const Proposal& p, const std::array<QString, 4>& finalReadings,
                   const MeterResult& r);

// The extra-fee rows whose deposits a check-out refunds, in both programs (after "where"): the
// rows of the house code (bfy.code = the record's fw_code) that carry a deposit and belong to the
// stay, paid whenever in it, before the contract's first day too. A row filed under the stay's
// contract (bfy.hth) is the stay's whatever its name and day, but for the rows up to an earlier
// check-out of the same contract number from the house. A row without a contract is tied by the
// tenant's name (bfy.khname = lxr): not a predecessor's who left the day this stay began, nor one
// dated up to the day this tenant's own last check-out from the house (tf by fw_code and lxr) was
// saved, which that check-out refunded whatever check-out day it was given. A row filed under
// another contract is another stay's. oneColumn (lodgehome): a deposit is the column yj;
// otherwise any of yj..yj3.
QString StayExtraFeeCondition(db::Connection& c, const QString& houseCode, const QString& tenant,
                              const QString& contract, bool oneColumn);
// The same for a check-out record (its fw_code, lxr and hth).
QString StayExtraFeeCondition(db::Connection& c, const db::Query& record, bool oneColumn);
// The extra-fee rows (after "where") tied to the house's stay of `tenant` by the name alone, as
// StayExtraFeeCondition counts them: without a contract (any row of the name when the stay has
// none), dated after the day the tenant's own last check-out from the house was saved.
QString NameTiedExtraFees(db::Connection& c, const QString& houseCode, const QString& tenant,
                          const QString& contract);
// The extra-fee rows (after "where") tied to the house's stay of `contract` by that contract, as
// StayExtraFeeCondition counts them: dated after the house's last check-out of the same number.
QString ContractTiedExtraFees(db::Connection& c, const QString& houseCode, const QString& contract);
// A current stay's tenant is renamed (a change of tenant, a check-in correction that picks another
// client): its extra fees and bills tied to it by the former name alone go under the new name, so
// that they stay its documents: its next reading reads on from its last bill, a fee corrected or
// deleted moves its balance, its check-out refunds its deposits. Rows filed under the contract
// follow the stay as they are.
void RefileStayDocuments(db::Connection& c, const QString& houseId, const QString& houseCode, const QString& contract,
                         const QString& formerTenant, const QString& tenant);
// A current stay's contract number is changed (a check-in correction; a cleared box takes the
// stay's own): its extra fees and bills filed under the former number go under the new one, so that
// they stay its documents. A stay that held no number keeps its documents by its tenant's name.
void RefileStayContract(db::Connection& c, const QString& houseId, const QString& houseCode,
                        const QString& formerContract, const QString& contract);
// The sums of those rows' deposits yj, yj1, yj2, yj3 (the house, door-card, device and other
// deposit); with oneColumn only yj is summed and the other three are 0.
std::array<Money, 4> StayExtraFeeDeposits(db::Connection& c, const QString& houseCode, const QString& tenant,
                                          const QString& contract, bool oneColumn);

// Opens the check-out dataset empty and inserts the new record of the handed-over house from the
// check-out hand-over state, the stay and its extra-fee deposits, with the refund. False with
// *message for a house without a current stay.
bool StartCheckout(DataModule& dm, db::Query& record, QString* message,
                   const CheckoutPolicy& policy = CheckoutPolicy());

struct Result {
  enum class Status { Posted, NoRight, UnpaidBill, Failed };
  Status status = Status::Failed;
  QString message;
  QString docNumber;
};

// The save of the check-out record: refused without the data right or with a bill of the house
// read but not paid; otherwise the record, the audit row, the closed stay, the vacant house, its
// closed bills and the released clients are written together or not at all.
// Only the current stay ends (earlier stays keep their dates); the house's balance, which the
// refund settled, is cleared; by the policy the stay's parking spaces are released and the house
// keeps its mark.
Result FinishCheckout(DataModule& dm, db::Query& record, const CheckoutPolicy& policy = CheckoutPolicy());

// An audit row of the current function with this action word.
void WriteAuditRow(DataModule& dm, const QString& action, const QString& houseCode, const QString& tenant);

// A bill of the house that was read but not paid.
bool HasUnpaidBill(db::Connection& c, const QString& houseId);

}  // namespace checkout
