#pragma once
// The building graphic of the house window as data: one room button per house of a building
// with its caption, colour and hint, the counts of the building's status panels, the tenant
// tree, and the door cards of the houses.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Connection;
class Query;
}  // namespace db
namespace devices {
class CardReader;
}

namespace houses {

enum class RoomColor { White, Green, Red };
// The colour values of the room buttons (0xBBGGRR as the window's palette stores them).
constexpr int kRoomWhite = 0xFFFFFF;
constexpr int kRoomGreen = 12639424;
constexpr int kRoomRed = 255;

struct RoomButton {
  qlonglong houseId = 0;
  QString code;     // the house code, building + "#" + room
  QString caption;  // the room, prefixed "(订)" when booked or "(退)" when leaving
  QString hint;     // the lines of the tool tip
  RoomColor color = RoomColor::White;
  bool vacant() const { return color == RoomColor::White; }
};

// The room buttons of the houses of a building, in display order. A let house is green, red
// when its rent is due by today or it carries a balance.
std::vector<RoomButton> BuildRoomButtons(db::Connection& connection, const QString& building, const QDate& today);

struct BuildingCounts {
  int vacant = 0;
  int booked = 0;  // vacant houses with a booking mark
  int let = 0;
};
BuildingCounts CountBuilding(db::Connection& connection, const QString& building);

// The building numbers in the order of the building rows.
QStringList BuildingNumbers(db::Connection& connection);

// The room pressed last on the graphic tab: its house is kept by id, so another building chosen
// afterwards does not change what the commands act on.
struct PressedRoom {
  qlonglong houseId = 0;
  QString code;
  bool vacant = false;
  bool pressed() const { return houseId != 0; }
};
// Loads the pressed room's house into the dataset; false when no room is pressed or the house
// is gone (the dataset is left alone then).
bool LoadPressedRoom(const PressedRoom& room, db::Query& houses);

// The distinct tenant names of the active tenancies, in name order.
QStringList ActiveTenants(db::Connection& connection);
// The let houses of a tenant, for the house dataset.
QString TenantHousesSql(const QString& tenant);

// The outcome of issuing the door card of a house.
enum class CardIssue {
  NoHouse,      // "请选择要写卡发卡的房号！"
  NoInnerCode,  // "内部编码即是卡号，请输入内部编码，再发卡！"
  NotWritten,   // the reader reported the failure itself; the count stays
  Issued,       // written, the house's card count raised by one
};
// Writes the house's inner code onto the card held to the reader and counts the card on the house
// only when it was written. Throws DoorCardNumberError for an inner code that is no whole number
// and db::Error when the count cannot be stored.
CardIssue IssueHouseCard(db::Connection& connection, qlonglong houseId, devices::CardReader& reader);
QString CardIssueMessage(CardIssue outcome);

}  // namespace houses
