#pragma once
// Changes of tenancy that settle nothing: the parallel room change (the stay moves to another,
// vacant house with its deposits, dates and balance) and the change of the main tenant. Each is
// one transaction: on any refusal or failure nothing of it stays written.
#include <QString>
#include <array>
#include <optional>

class DataModule;
namespace db {
class Connection;
class Query;
}  // namespace db

namespace tenancy {

// The house's current stay as a window read it when it opened: its contract and tenant (both
// empty without a current stay).
struct StayAsRead {
  QString contract;
  QString tenant;
};
StayAsRead CurrentStayOf(db::Connection& c, const QString& houseId);

struct RoomChange {
  QString oldHouseId;
  QString newHouseId;
  // Initial readings on the new house as typed, read by NumberOfText ("1,250" is 1250; other text
  // that is no number is refused); the first empty: those its last check-out left.
  std::array<QString, 4> readings;
  QString memo;                     // note of the new stay
  // The old house's stay as the window read it: the move is refused (the stale-row message) when
  // another operator ended it and let the house again meanwhile. Without it the stay current at
  // the save moves.
  std::optional<StayAsRead> stayRead;
};

struct Outcome {
  bool done = false;
  QString message;        // why nothing was written
  QString checkoutNumber; // "Tfd..." of the old house
  QString checkinNumber;  // "Rzd..." of the new stay
};

// The readings a stay starts from on a house: those its newest check-out left, else 0.
std::array<QString, 4> ReadingsLeftOnHouse(db::Connection& c, const QString& houseId);

// Moves the let old house's stay to the vacant new house: a check-out record of the old house
// with the whole deposit as its refund and no fees, the old stay ended, the old house vacant and
// its bills closed, a new stay on the new house with the deposits, contract end, settlement day,
// payment type and paid-up-to date of the old one, the household's client rows moved, and the old
// house's balance carried to the new stay and the new house; under the data right only.
Outcome MoveTenancy(DataModule& dm, const RoomChange& change);

// A photo file name from a tenant's name and ID number that cannot leave the photo folder.
QString PhotoName(const QString& name, const QString& idNumber);

// Saves the new client row (insert state) and makes it the main tenant of the house's active stay
// (name, phone and ID number). Needs the data right and a name and ID number. Decided on the stay
// as stored: when the house's current stay is no longer the one the window read (`read`; another
// operator checked the tenant out and let the house again meanwhile), nothing is written and the
// stale-row message says so. Without `read` the stay current at the save is taken.
Outcome ChangeTenant(DataModule& dm, db::Query& client, const QString& houseId, const QString& houseCode,
                     const std::optional<StayAsRead>& read = std::nullopt);

// Saves the edited main tenant (edit state) and copies the phone and ID number into every active
// stay of that client. Needs the data right.
Outcome EditTenant(DataModule& dm, db::Query& client);

}  // namespace tenancy
