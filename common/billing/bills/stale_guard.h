#pragma once
// The guard every money save runs inside its transaction while several operators share one file:
// it reads again what the command decided on as its window read it, and throws db::RowChanged (the
// stale-row message) when another operator changed that meanwhile, before anything is written.
#include <QString>
#include <QVariant>
#include <array>

#include "platform/core/money.h"

namespace db {
class Connection;
class Query;
}  // namespace db

namespace bill {

struct HouseAndTenancy;

// The previous readings (hot and cold water, electricity, gas) a new bill's row was prepared
// with, taken right after the preparing, before the operator could type any of them over.
using PreparedReadings = std::array<double, 4>;
PreparedReadings PreparedReadingsOf(const db::Query& bill);

class StaleGuard {
 public:
  // Throws db::Error outside a transaction: what the guard checks must be what the command writes.
  explicit StaleGuard(db::Connection& c);

  // The row of a one-table select is still as read (or as last posted).
  const StaleGuard& row(db::Query& q) const;
  // The house's current stay is still the one the window read: the same contract or, without one,
  // still none and the same tenant; with neither, the house still has no current stay.
  const StaleGuard& currentStay(const QVariant& houseId, const QString& contract, const QString& tenant) const;
  // A new document of the house still brings in `amount` of its balance: the house's balance less
  // what its open bills already ask for.
  const StaleGuard& broughtIn(const QVariant& houseId, Money amount) const;
  // A new bill still reads on from the document its previous readings were taken from: the stay's
  // latest bill (or its check-in) still has the reading date and usages the row took from it
  // (up_cbdatetime and the previous usages; the previous readings themselves may have been typed)
  // and, when the readings the row was prepared with are given, those readings: a meter replaced
  // on that bill meanwhile may keep its usage and change its reading.
  const StaleGuard& readingsFrom(const HouseAndTenancy& h, const db::Query& bill,
                                 const PreparedReadings* prepared = nullptr) const;
  // A new bill's periods were prepared under the settlement day its stay has now: a day corrected
  // meanwhile would end them on neither day.
  const StaleGuard& settleDayOf(const HouseAndTenancy& h, const db::Query& bill) const;

 private:
  db::Connection& c_;
};

}  // namespace bill
