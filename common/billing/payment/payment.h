#pragma once
// Collecting open bills and correcting paid ones: the cashier's confirmation that closes a bill
// and carries its balance into the house, the recomputations of the payment window and of the
// paid-bill window, the late fee, the fee sum in capitals of the special print, and deleting a
// paid bill. Every command that writes several rows does so in one transaction.
#include <QDate>
#include <QDateTime>
#include <QString>

#include "platform/core/money.h"
#include "common/engine/app_state.h"

class DataModule;
struct Settings;
namespace db {
class Connection;
class Query;
}  // namespace db

namespace bill {

struct ClosedDocument;

struct BillSettings;

// ---- The cashier's confirmation ----

struct PaymentResult {
  bool paid = false;
  QString message;       // why nothing was written
  qlonglong billId = 0;  // the closed bill, for its print
  Money balance;         // yskye: still owed (positive) or paid in advance (negative)
};

// The balance a payment leaves: the amount due less the amount paid.
inline Money BalanceAfterPayment(Money due, Money paid) { return due - paid; }

// The assignment of a house's paid-up-to date column (zjyxq, zjyxq_sd) in the update a payment
// makes: the paid bill's date bound to ?n, never moving the house back, so that paying an older
// bill after a later one leaves the house paid up to the later bill. A null date leaves it.
QString PaidUntilAssignment(const QString& column, int parameter);
// The paid-up-to date a payment of the bill (a row with fwzj and zjyxq) gives the house: the
// bill's date when it charges rent, else none. A bill without rent buys no days: its date may be
// that of an earlier open bill that charges them.
QDate PaidUntilOfPayment(const db::Query& bill);

// A bill of the house's current stay that charges rent for a month after `month` is paid already: a payment of the
// older bill then leaves the renewed terms (rent, payment type, contract end, settlement day) as
// the later bill left them.
bool LaterStayBillPaid(db::Connection& c, const QVariant& houseId, const QString& month);

// The tenancy's settlement day after a bill paid up to `paidTo`: the day of that date up to the
// 28th when the bill had a settlement day, 0 (month end) from the 29th; -1 when the tenancy keeps
// its day (a month-end tenancy paid up to the 28th or earlier).
int SettleDayAfterPayment(int billSettleDay, const QDate& paidTo);

// Closes the bill on the current row of `bills` (edit state, cldate, ssje, sflx_type and memo as
// the cashier left them) with `due` the amount it was opened with: the balance, the cashier, the
// paid mark and the amount paid in capitals on the bill; the house's paid-up-to dates, its
// balance moved by the bill's change (house yskye - up_yskye + yskye); the bill's close_seq; the
// house's rent and the stay's terms from its documents (ApplyStayTerms); the audit row
// (lodgehome: a second one, '租户交钱'/'收费'). All in one transaction that closes the bill only
// while it is still open: on any failure, or a bill paid meanwhile (db::RowChanged's message), nothing is
// written and the row stays in edit with the message.
PaymentResult ConfirmPayment(DataModule& dm, db::Query& bills, Money due);

// ---- Open bills ----

// The open bills whose house code and inner code contain the texts (a missing value counts as
// empty); all open bills for two empty texts and all = true.
QString OpenBillsSql(const QString& houseText, const QString& innerText);
QString AllOpenBillsSql();
// The open bills of a door card's inner code.
QString OpenBillsOfCardSql(const QString& innerCode);
// Per month and tenant sums of the open bills, every fee and both shared-meter shares included.
QString OpenBillSumsByClientSql();

// "保存" of the payment window: the amount to pay follows the amount due, with its capitals, and
// the corrected bill is posted with its audit row. "" when saved, else why nothing was written
// (the row stays in edit).
QString SaveOpenBill(DataModule& dm, db::Query& bills);
// "删除" of the payment window (the window has asked): the bill on the current row with its audit
// row. "" when deleted, else why nothing was deleted: changed meanwhile, or a later bill of the
// stay exists (its readings and dates go on from this one).
QString DeleteOpenBill(DataModule& dm, db::Query& bills);

// Recomputes an open bill after a charge edit: zj from every charge, the late fee, the shares and
// the balance brought in, rounded by the settings rule; ysje and ssje follow.
void RecomputeOpenBill(db::Query& row, bool roundToYuan);

// The rent and paid-up-to date of a changed payment type or renewal rent: the paid-up-to date
// from the reading date (lodgehome by its own rule, rent::HomeNextRentDueDate; lodgedesk by
// rent::NextRentDueDate), never before where the bill's rent begins (the house's date with the
// stay's earlier open bills, PaidUntilBeforeBill), and the renewal rent times exactly the months
// the date moves over from there (the type's months when the house's date is unknown; the days
// of the rent period for "按天交租"; an unknown type keeps the rent); then the total with every
// charge, as an edit gives it. The fees go with the months charged (lodgedesk's rule, as a reading
// gives them; fees charged with every bill and lodgehome's stay); "按天交租" charges the days from
// where the bill's rent begins to its paid-up-to date, never fewer than none, and no per-period
// fees (ChargeDaysMoved). While a later bill of the stay exists the bill's date stays: a renewal
// rent is charged over it, and a type change that would move it is refused (the message returned,
// the row left as it was; "" when done).
// A paid bill as a closed document of its stay, for a move of the stay's balance.
ClosedDocument ClosedBill(const db::Query& bill);

QString ChangePaymentType(db::Query& row, const BillSettings& settings);
// The months of the renewal rent a type change charges; 0 keeps the bill's rent.
int TypeChangeMonths(const QString& cycle, bool home);

// The late fee of an open bill on `today`, posted with its totals and capitals (no audit row).
// qfday holds the days past the rent grace; the rent is charged for the days past the rent grace,
// the other charges (balance brought in included) for the days past the fee grace, at their daily
// rates; neither part is below 0. Empty, negative or unreadable settings count as 0. The fee
// is not charged on the shares of shared meters; the amount due keeps them. Both programs use it.
// ComputeLateFee writes in one transaction, only while the bill is still open and as the window
// read it: otherwise it throws db::RowChanged and writes nothing.
struct LateFee {
  int overdueDays = 0;  // qfday
  Money fee;            // znj
  Money due;            // ysje
};
LateFee LateFeeOf(const db::Query& row, const QDate& today, const Settings& settings);
void ComputeLateFee(db::Query& row, const QDate& today, const Settings& settings);

// The items of the special print's selection ("1" rent .. "d" gas) summed and written in capital
// digits only, each followed by two blanks where its unit stood.
QString SelectedFeesInCapitals(const db::Query& row, const QString& selection);

// The lock another operator holds on the bill's reading: the message, else empty.
QString ReadingLockMessage(const db::Query& row, const QString& operatorName);
// Why a bill of the current stay cannot be deleted: a later bill of the stay reads on from its
// readings and dates (the bill window's check); empty when none does or the stay has ended.
QString LaterBillRefusal(db::Connection& c, const db::Query& bill);

// ---- Paid bills ----

// How the correction of paid bills differs: lodgehome names a bill by its id, keeps no reading
// lock, recomputes nothing when a charge or the amount paid is corrected, and deletes a bill
// without an audit row and without moving its house's paid-up-to date back (the house is
// corrected by hand); it has no reading or period dialogs and no reprint.
struct PaidBillRules {
  bool byId = false;
  bool readingLock = true;
  bool recompute = true;
  bool rollBackHouse = true;
  bool auditDelete = true;
  bool correctionDialogs = true;
  bool auditSave = true;  // lodgehome audits a saved correction only when it moves the balance
  static PaidBillRules forProduct(ProductKind product);
};

// The paid bills of a billing month (yyyymm) whose codes contain the texts, latest payment first.
QString PaidBillsSql(const QString& houseText, const QString& innerText, const QString& month);
QString PaidBillOfDocSql(const QString& docNo);
// The ledger's bill by its number: the document number, in lodgehome the id.
QString PaidBillOfNumberSql(const QString& number, ProductKind product);

// Recomputes a paid bill after a charge edit: zj from every charge, ysje = zj and
// the balance yskye = zj - ssje; the amount paid stays.
void RecomputePaidBill(db::Query& row, bool roundToYuan);

// "保存" of the paid-bill window: the corrected bill on the current row (edit state) with the
// amount paid in capitals and its audit row, and, when the bill is paid and its stay still current
// (in this house or, after room changes, another), the stay's house moved by the change of what the
// bill charged less what it received (yskye - up_yskye; the balance it brought in is no charge),
// with the open bill that brought the bill's balance in (MoveStayBalance), and the stay's terms
// taken again from its documents (ApplyStayTerms; lodgedesk's rent and utilities dates of the
// house the stay lives in now when the bill's were corrected), in one transaction. Decided on the bill as stored: a bill another
// operator changed since the window read it (a payment, a correction) is refused with
// db::RowChanged's message and nothing is written. "" when saved, else why not (the row stays in
// edit). lodgehome writes the audit row only for a correction that moves the balance.
QString SavePaidBill(DataModule& dm, db::Query& bills);

// Deletes the paid bill on the current row, as it was read, in one transaction (the window has
// asked). A bill of the current stay under which a later bill of the stay exists is refused: the
// later one reads on from it; so is a bill of a stay moved on by room changes that has bills in a
// house it moved to, which read on from the dates it left. lodgedesk writes an audit row ("删除")
// and, for a bill of a stay still current (here or after room changes in another house), moves the stay's house back by the bill's
// change (yskye - up_yskye, MoveStayBalance) and the paid-up-to date (when the bill holds rent) and
// utilities date of the house the stay lives in back to what the documents left give: the dates
// moved with the stay. lodgehome moves neither. Either program takes the stay's terms again from its documents
// (ApplyStayTerms). "" when deleted, else why not; throws db::Error (db::RowChanged when another
// operator changed the bill).
QString DeletePaidBill(DataModule& dm, db::Query& bills);
// Which of the house's dates ApplyStayTerms takes from the documents (lodgedesk's correction and
// deletion); a payment only ever moves them on, in its own statement.
struct StayTermDates {
  bool paidUntil = false;     // zjyxq: the end of the last rent period still paid
  QDate paidUntilFallback;    // ... when neither the check-in nor a paid bill gives one
  bool utilities = false;     // zjyxq_sd: the latest paid bill's, else the first check-in's
};

// The end of the last rent period the house's current stay paid for: its first check-in's (a room
// change only carries the date on), or that of its latest paid bill with rent across its room
// changes (a paid bill without rent only repeats a date another bill charged). Invalid when
// neither gives one. Throws db::Error.
QDate PaidRentEnd(db::Connection& c, const QVariant& houseId);

// The terms of the house's current stay as its documents give them, after a payment, correction
// or deletion: the house's rent from the latest paid bill of this house with a renewal rent, else
// the check-in's; the payment type, settlement day (lodgedesk) and contract end from the latest
// paid bill with rent of the stay, across its room changes (lodgedesk: one with a settlement day to
// pass on, SettleDayAfterPayment), else the check-in's own (jzlx_old, jfdate_old, enddate_old);
// and the `dates` asked for.
// A term no document gives stays. Throws db::Error.
void ApplyStayTerms(db::Connection& c, const QVariant& houseId, ProductKind product, const StayTermDates& dates = {});

}  // namespace bill

namespace bill {

// ---- Prints ----

// The paid bill of its print ("bill3.frf"): the bill with the house memo and area, the tenancy's
// dates, the two periods as text, the cashier and the print time.
// The printed rent period of bill a ("myrq"): its start to its paid-up-to date, in lodgehome to
// the end of the charged period (cb_thisdate); empty for a negative rent.
QString RentPeriodColumn(bool home);
// lodgehome shows the rent period up to the end of the charged period (cb_thisdate).
QString PaidBillPrintSql(qlonglong billId, const QString& operatorName, const QDateTime& now, bool home = false);
// The open bills of one tenant and month for the client bill ("bill_kh.frf").
QString ClientBillPrintSql(const QString& month, const QString& tenant, const QString& operatorName,
                           const QDateTime& now);

}  // namespace bill
