#pragma once
// House data kept up outside the tenancy flow: the display order of the houses, the forced
// change of a let house's money state, and its scheduled rent increases.
#include <QDate>
#include <QString>
#include <QStringList>

class DataModule;
namespace db {
class Connection;
class Query;
}  // namespace db

namespace houses {

// ---- Display order
// The houses with their display order, for the order window.
QString HouseOrderSql();
// Sets every house's display order back to 9999.
void ClearDisplayOrder(db::Connection& connection);

// ---- Forced change
// The payment types offered by the forced change, in the order of its choice.
const QStringList& ForcedChangePaymentTypes();

struct ForcedChange {
  QString balance;          // yskye
  QString rentPaidTo;       // zjyxq, "yyyy-MM-dd" or empty
  QString checkoutDate;     // expand9
  bool withUtilities = false;
  QString utilitiesPaidTo;  // zjyxq_sd, when utilities are paid monthly
  QString paymentType;      // jzlx of the active tenancy
};

// Writes the change into the current house of the dataset and the payment type into its active
// tenancy, in one transaction: the house is posted with its audit row first, the tenancy updated
// after. Refuses without the data right, for a balance or date that cannot be read, and with the
// stale-row message for a house another operator changed since the list read it. Returns
// the message to show ("" when saved). On a refusal or failure nothing is written; after a
// failure the dataset shows the stored house again.
QString SaveForcedChange(DataModule& dm, db::Query& houses, const ForcedChange& change);

// True when the utilities are paid up to or beyond the rent (the cell shows red).
bool UtilitiesBeyondRent(const QDate& utilitiesPaidTo, const QDate& rentPaidTo);

// ---- Rent-increase steps (is_dz1..6, dzrq1..6, dzzj1..6 of a house row)
constexpr int kRentSteps = 6;
// "一" ... "六".
QString StepNumeral(int step);
// Fills step n of the row in insert or edit state when its rent is 0: the date one year after
// today (n = 1) or after step n-1's date, the rent the house's rent (n = 1) or step n-1's rent.
// A step with a rent is left alone.
void FillRentStep(db::Query& house, int step, const QDate& today);
// The message of the first ticked step whose date is less than a year after the previous
// step's date, or "" when the steps are spaced right.
QString CheckRentStepSpacing(const db::Query& house);

}  // namespace houses
