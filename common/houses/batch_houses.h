#pragma once
// Creating many houses of one building at once: every room of a list becomes
// one vacant house row with the common prices, deposits, fees and device counts.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class DataModule;

namespace houses {

struct BatchHouseInput {
  QString building;   // building number
  QString rooms;      // room numbers separated by commas (",", "，", "、"), blanks or line breaks
  QString houseType;  // "id$name" as the house-type list offers it
  // The numeric inputs: column, caption (for the messages) and the typed text ("" counts as 0).
  struct Number {
    QString column;
    QString caption;
    QString text;
  };
  std::vector<Number> numbers;
  // lodgehome: the office (管理处) and the listing texts (column, value: list, qy, zxqk, fwly,
  // lxr, dh, qymc1) written into every new house.
  QString office;
  std::vector<std::pair<QString, QString>> listing;
};

struct BatchHouseResult {
  QString refusal;           // set when nothing was created: the message to show
  QStringList created;       // house codes, in the order typed
  QStringList existing;      // rooms skipped because their house code exists (or repeats)
  QString message() const;   // what the window shows after the command
};

// The room numbers of the list, split at commas (ASCII and Chinese), enumeration commas, blanks
// and line breaks; empty items left out.
QStringList SplitRooms(const QString& rooms);

// Checks every input before writing anything (data right, building, rooms, house type, each
// number), then inserts the houses in one transaction: all of them or none. The four deposits
// yj1..yj4 are summed into expand4; the building's rental kind goes to expand18. Rooms whose code
// exists already are skipped and listed. A database failure rolls everything back and is
// reported as the refusal. In lodgehome a house also gets the office, the listing texts, the
// service's picture and the inner code building + room (skipped and listed when another house
// holds it).
BatchHouseResult CreateHouses(DataModule& dm, const BatchHouseInput& input);

}  // namespace houses
