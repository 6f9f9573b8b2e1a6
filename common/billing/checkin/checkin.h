#pragma once
// A tenant moving into a vacant house: the new tenancy row with its contract dates, first-period
// charges and totals, and the save that lets the house, links the tenant's client row and posts
// the tenancy with its number and audit row in one transaction. Also the later life of a
// tenancy: its correction, its deletion and the check-in payment taken after the check-in.
// No widgets: the windows call these and show the messages.
#include <QDate>
#include <QString>
#include <functional>

#include "platform/core/money.h"

#include "common/engine/app_state.h"

class DataModule;
struct Settings;
namespace bill {
struct ClosedDocument;
}  // namespace bill
namespace db {
class Connection;
class Query;
}  // namespace db

namespace checkin {

// The settings the check-in reads.
struct CheckinSettings {
  bool chargeLater = false;      // CheckinChargeMode "0": the money is taken later by finance
  bool roundToYuan = false;
  bool feesMonthly = false;
  bool useRentIncrease = false;
  QString defaultSettleDay;      // "-1" or empty: from the start day
  QString readingDaysAhead;      // tq_ts of a new tenancy
  static CheckinSettings from(const Settings& s);
};

// Where a product's check-in differs in whole steps. The default is lodgedesk's; lodgehome keeps
// the co-tenants, lets the tenancy's parking spaces, gives the house only its let flag, rent,
// paid-until date and balance, and takes its fees at check-in to the fen.
struct CheckinPolicy {
  bool coTenants = false;             // kh_id1..kh_id5 are kept and linked to the house
  bool parkingSpaces = false;         // the tenancy's two parking slots are let at check-in
  bool houseFollowsContract = true;   // the house takes reminder days, deposits and settle date
  bool homeCharges = false;           // fees at check-in only, to the fen, no rent increases
  QString auditAction = QStringLiteral("入住登记");  // empty: the plain "新增"
  static CheckinPolicy forProduct(ProductKind product);
};

// The settlement day of a contract starting on `start`: the default day when one is set (not
// "-1"), else month end ("0") for a start on the 1st, 30th or 31st and the day before otherwise.
QString SettleDayFor(const QDate& start, const QString& defaultSettleDay);
// The contract end one year after `start`, less one day (29 February ends on 27 February).
QDate DefaultEndDate(const QDate& start);

// Opens the row dataset on no rows when it is closed, drops a pending edit and inserts the new
// tenancy of the house: defaults, the house's rent and deposits, the readings of its last
// check-out, then the dates and charges. Writes nothing but the id it takes. Throws db::Error;
// returns the message of a computation that was refused (the row keeps its defaults).
QString NewCheckinRow(DataModule& dm, db::Query& row, const QString& houseId,
                      const CheckinPolicy& policy = CheckinPolicy());

// Whether the clerk typed the settlement day, the contract end or the rent-valid-until date of a
// new row himself.
struct TypedDates {
  bool settleDay = false;
  bool endDate = false;
  bool rentValidUntil = false;
};
// Rent-valid-until, fee validities and charge validity from the row's start, cycle and
// settlement day, then the first-period charges and the charge mode. Returns a refusal's
// message, empty when done. A rent-valid-until date the clerk typed (zjyxq_zx) stays, and the
// first period runs to it: for a month type it must be a settlement day not before the proposed
// end of the first period, whose whole months after it are charged with their rent and fees; for
// "按天交租" it is the end the days are counted to. A typed date that cannot be one is refused
// (the message returned) and the proposed date and its charges are put in its place.
QString ComputeDatesAndCharges(DataModule& dm, db::Query& row, const CheckinPolicy& policy = CheckinPolicy(),
                               const TypedDates& typed = TypedDates());
// The start date may have changed: the settlement day and the contract end that were not typed
// follow it by the rule of a new row (SettleDayFor, DefaultEndDate; the daily cycle keeps its
// month-end settlement and ends on its start), then the dates and charges.
QString FollowStartDate(DataModule& dm, db::Query& row, const TypedDates& typed,
                        const CheckinPolicy& policy = CheckinPolicy());
// The cycle was changed: the daily cycle settles at month end, ends the contract on its start
// and has no day count; then the dates and charges (a typed rent-valid-until date as above).
QString CycleChanged(DataModule& dm, db::Query& row, const CheckinPolicy& policy = CheckinPolicy(),
                     const TypedDates& typed = TypedDates());
// Deposit sum, amount due and amount received from the charges, by the charge mode.
void ComputeTotals(db::Query& row, const CheckinSettings& settings);
// The received amount was typed: the balance is what stays owed.
void ReceivedChanged(db::Query& row);

struct SaveResult {
  bool saved = false;
  QString message;  // why nothing was saved
  QString docNumber;
};

// Saves the new tenancy: checks the right, the client, cycle and settlement day and the dates,
// then in one transaction re-checks that the house is still vacant, lets the house with the
// contract's rent, dates, reminder days, deposits and balance, clears its booking mark, links
// the main client to the house and posts the tenancy with its "Rzd" number and audit row. On any
// refusal or failure nothing is written and the row stays in insert state. The saved tenancy is
// current (istrue). By the policy also the co-tenants and the parking spaces (let to the main
// client, written on the house and client rows).
SaveResult SaveCheckin(DataModule& dm, db::Query& row, const CheckinPolicy& policy = CheckinPolicy());

// The address of the building of a house (the building's code), written on its tenants' rows.
QString BuildingAddress(db::Connection& c, const QString& houseCode);
// Links a tenant's client row to the house as every check-in does: the house id (expand8) and
// code (zdb), the building address (expand6), the contract start (zjyxq) and the house code in
// js_man, which marks the client as renting so that it cannot be deleted; a client who had left
// (a former tenant) is current again and loses his check-out date. A client id that is no key is
// left alone. Throws db::Error.
void LinkClientToHouse(db::Connection& c, const QString& clientId, const QString& houseId, const QString& houseCode,
                       const QDate& start, const QString& address);

// The tenancy records: current tenancies (or ended ones with `history`) whose house code, inner
// code and client name contain the texts; by document number when `docNo` is not empty. lodgehome
// keeps no document numbers: its drill-down hands over the row id, found exactly.
QString RecordsSql(const QString& houseCode, const QString& innerCode, const QString& client, bool history,
                   const QString& docNo = QString(), ProductKind product = ProductKind::Desk);
// The row of exactly this id (another number or a text finds nothing, never a substring match).
QString RowByIdSql(const QString& table, const QString& id);
// sbyj := yj1 + yj2 + yj3 + yj4.
void SumDeposits(db::Query& row);
// Totals of a correction: deposits and amount due from the charges, plus the balance the stored
// row brought in beyond its charges (a room change's); the received amount stays and the balance
// follows it.
void ComputeCorrectionTotals(db::Query& row, bool roundToYuan);
// A stored tenancy (client_into row) as the closed document whose balance its stay carries: every
// bill of the stay came after it, so the stay's first bill brought its balance in.
bill::ClosedDocument ClosedCheckin(const db::Query& stay);
// Saves a corrected tenancy (row in edit state) in one transaction. For the current tenancy it
// relinks the house's clients and moves the house's reminder days and deposits (by the policy).
// The change of the tenancy's balance moves its stay (bill::MoveStayBalance): the house the stay
// lives in now, here or after room changes another, and the open bill that brought the check-in's
// balance in; a tenancy whose stay ended is posted alone.
// Posts with an audit row. Making an ended tenancy current (istrue) is refused while the house has
// another current one, ending the current one is refused (a stay ends by its check-out), and a
// row another operator changed since it was loaded is refused. By the policy (lodgehome) the house
// keeps its reminder days and deposits, and the tenancy's parking spaces as stored are released
// and its slots as corrected let again (a space let to someone else is refused).
SaveResult SaveCorrection(DataModule& dm, db::Query& row, const CheckinPolicy& policy = CheckinPolicy());

// Deletes the selected tenancy after the right, the review lock and (for the current tenancy)
// the open-bill check and the question. Deleting the current tenancy sets the house vacant with no
// balance and unlinks its clients in the same transaction, and releases the tenancy's parking
// spaces (the spaces and the house's slots). True when the row was deleted.
bool DeleteTenancy(DataModule& dm, db::Query& row, QString* message);

// Lets the tenancy's parking spaces (cw_id/cw_code, cw_id1/cw_code1) to its main client and
// writes them on the house and the client rows; releases them again. Throws db::Error.
void LetParkingSpaces(db::Connection& c, const db::Query& tenancy);
void ReleaseParkingSpaces(db::Connection& c, const QString& houseId, const QString& spaceId1, const QString& spaceId2);

inline const QString kAnotherCurrentTenancy =
    QStringLiteral("该房号已有有效的入住信息,不能把历史入住信息设为有效!");
// An ended stay on a vacant house is let again by a new check-in, which lets the house and takes
// the tenant and money in; the correction posts the record of the past alone.
inline const QString kEndedTenancyStaysEnded =
    QStringLiteral("这是已结束的入住信息,不能设为有效,再次入住请办理入住登记!");
inline const QString kCurrentTenancyEndsByCheckout =
    QStringLiteral("这是该房号当前有效的入住信息,不能设为无效,结束入住请办理退房!");
// The deferred payment of a check-in that was checked out or deleted since the list was read.
inline const QString kEndedMeanwhile = QStringLiteral("该入住已经结束,不能再收取入住费用,请刷新后再试!");

// A house's stays are told apart by their contract numbers (a fee, a check-out record and a
// correction find their stay by it): a number another stay of the house holds is refused, by the
// check-in and by a correction that changes it.
QString ContractTakenMessage(const QString& contract);

// The unpaid check-ins that finance still has to take.
QString UnpaidCheckinsSql();
// Starts the deferred payment of the list's row: the whole amount received, nothing owed.
void BeginDeferredPayment(db::Query& row);
// Posts the deferred payment and lowers the house balance, and the open bill that brought the
// check-in's balance in, by the fall of the tenancy's balance (bill::MoveStayBalance), in one
// transaction. Without the right, for a check-in ended since the list was read or one
// another operator changed meanwhile, nothing is posted and the edit is dropped.
SaveResult SaveDeferredPayment(DataModule& dm, db::Query& row);

}  // namespace checkin
