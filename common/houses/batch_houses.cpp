/*
 * Turns one building and a typed list of rooms into house rows of baseinfo (flag 4). CreateHouses
 * works in two stages: it first checks and converts the inputs, returning with a refusal at the
 * first bad one, and only then opens a transaction and inserts a row per room that is still free.
 * The outcome travels in BatchHouseResult, from which message() builds the text to show. For the
 * Home product a second key, the inner code in dxze, is kept unique beside the house code.
 */
#include "common/houses/batch_houses.h"
#include "common/houses/house_records.h"

#include <QRegularExpression>
#include <QSet>

#include "common/engine/dm_api.h"
#include "common/engine/lookup_checks.h"
#include "platform/core/money.h"
#include "platform/db/db.h"

namespace houses {

namespace {

// The columns CreateHouses reads as Money and adds up for the deposit total in expand4; each still
// keeps its own value as well.
bool isDeposit(const QString& column) {
  return column == QLatin1String("yj1") || column == QLatin1String("yj2") || column == QLatin1String("yj3") ||
         column == QLatin1String("yj4");
}

// The device counts sbsl1..20 and the whole-unit rates: whole numbers.
bool isWhole(const QString& column) { return column.startsWith(QLatin1String("sbsl")) || IsWholeUnitColumn(column); }

}  // namespace

// A refusal replaces the whole report, so the counts appear only after a committed run. With rooms
// 101 and 102 created and 103 skipped, the text gives 2 and then lists 103 on its own line.
QString BatchHouseResult::message() const {
  if (!refusal.isEmpty()) return refusal;
  QString text = QStringLiteral("批量增加完毕!\n共增加 %1 间房。").arg(created.size());
  if (!existing.isEmpty())
    text += QStringLiteral("\n以下房号已存在，未增加：") + existing.join(QStringLiteral("、"));
  return text;
}

QStringList SplitRooms(const QString& rooms) {
  // Commas of either width, the enumeration comma, blanks and line breaks all separate rooms.
  static const QRegularExpression separators(QStringLiteral("[,，、\\s]+"));
  // A run of separators counts as one, and SkipEmptyParts drops the empty item a leading or
  // trailing one leaves: "101, 102、、103，" gives 101, 102 and 103. Text made of separators alone
  // gives an empty list, which CreateHouses refuses.
  return rooms.split(separators, Qt::SkipEmptyParts);
}

BatchHouseResult CreateHouses(DataModule& dm, const BatchHouseInput& input) {
  BatchHouseResult result;
  const QString building = input.building.trimmed();
  const QStringList rooms = SplitRooms(input.rooms);
  const QString type = input.houseType.trimmed();
  if (!dm.appState().RightDataOperation) result.refusal = QStringLiteral("你没数据操作权力，不能操作数据！");
  else if (building.isEmpty()) result.refusal = QStringLiteral("楼栋号不能为空!");
  else if (rooms.isEmpty()) result.refusal = QStringLiteral("房号不能为空!");
  else if (type.isEmpty()) result.refusal = QStringLiteral("房屋类型不能为空!");
  if (!result.refusal.isEmpty()) return result;

  // "3$公寓" splits into the id 3 for expand8 and the name 公寓 for fwlx. Without a "$" the position
  // is -1, and left(-1) returns the whole text, so a bare "3" would pass as a number; the test of
  // dollar below is what refuses it.
  const qsizetype dollar = type.indexOf(QLatin1Char('$'));
  bool typeOk = false;
  const int typeId = type.left(dollar).toInt(&typeOk);
  if (dollar < 0 || !typeOk) {
    result.refusal = QStringLiteral("房屋类型不正确!");
    return result;
  }
  const QString typeName = type.mid(dollar + 1);

  // Numbers are stored as the plain text of the value read ("1,500" as "1500"); the columns' types
  // turn them into numbers where the column is numeric, and the text columns (area, unit price,
  // rent) keep the text.
  std::vector<std::pair<QString, QString>> values;
  Money deposits;
  for (const auto& n : input.numbers) {
    bool ok = false;
    QString value;
    if (isDeposit(n.column)) {
      const Money deposit = AmountOfText(n.text, &ok);
      deposits += deposit;
      value = deposit.toPlainText();
    } else if (isWhole(n.column)) {
      // CountRefusal supplies its own message, empty when the count is acceptable, so this branch
      // can return before the common NotNumberMessage check is reached.
      result.refusal = CountRefusal(n.text, n.caption);
      if (!result.refusal.isEmpty()) return result;
      value = NumberText(WholeNumberOfText(n.text, &ok));
    } else {
      value = NumberText(NumberOfText(n.text, &ok));
    }
    if (!ok) {
      result.refusal = NotNumberMessage(n.caption);
      return result;
    }
    values.emplace_back(n.column, value);
  }

  // Only Home needs an office. For other products the office and the listing texts of the input
  // are ignored.
  const bool home = dm.appState().Product == ProductKind::Home;
  const QString office = input.office.trimmed();
  if (home && office.isEmpty()) {
    result.refusal = QStringLiteral("管理处不能为空!");
    return result;
  }
  QString rentalType;
  dm.BuildingRentalType(building, rentalType);
  db::Connection& c = *dm.connection();
  try {
    // Reading the held codes, taking ids and inserting all happen under this transaction; an
    // exception on the way skips the commit.
    db::Transaction transaction(c);
    // The codes and inner codes held now, read once inside the transaction.
    QSet<QString> taken;
    {
      db::Query held(&c);
      held.open(QStringLiteral("select code, dxze from baseinfo where flag=4"));
      const int code = held.fieldIndex(QStringLiteral("code")), inner = held.fieldIndex(QStringLiteral("dxze"));
      for (int r = 0; r < held.recordCount(); ++r) {
        // Both kinds of key share one set, kept apart by the column name in front, and are
        // lowercased so that "a#101" and "A#101" count as the same house.
        taken.insert(QStringLiteral("code") + held.valueAt(r, code).toString().toLower());
        const QString i = held.valueAt(r, inner).toString();
        if (home && !i.isEmpty()) taken.insert(QStringLiteral("dxze") + i.toLower());
      }
    }
    db::Query row(&c);
    row.open(QStringLiteral("select * from baseinfo where id=0"));
    for (const QString& room : rooms) {
      // Building A1 with room 01 has the code A1#01 and the inner code A101. Building A with room
      // 101 has another code, A#101, but the same inner code, which is why Home tests both keys.
      const QString code = building + QLatin1Char('#') + room;
      const QString inner = home ? building + room : QString();
      const auto held = [&](const char* column, const QString& value) {
        return taken.contains(QLatin1String(column) + value.toLower());
      };
      if (held("code", code) || (home && held("dxze", inner))) {
        result.existing << room;
        continue;
      }
      // Entering the new keys at once makes a room typed twice in the list count as existing the
      // second time.
      taken.insert(QStringLiteral("code") + code.toLower());
      if (home) taken.insert(QStringLiteral("dxze") + inner.toLower());
      row.insert();
      row.setValue(QStringLiteral("id"), dm.NextId(QStringLiteral("baseinfo")));
      row.setValue(QStringLiteral("flag"), 4);
      row.setValue(QStringLiteral("code"), code);
      row.setValue(QStringLiteral("expand7"), building);
      row.setValue(QStringLiteral("expand30"), building);
      row.setValue(QStringLiteral("expand8"), typeId);
      row.setValue(QStringLiteral("fwlx"), typeName);
      row.setValue(QStringLiteral("expand18"), rentalType);
      row.setValue(QStringLiteral("bm_id"), kNoDisplayOrder);
      // The typed numbers go in before the fixed values below, so a fixed value wins should both
      // name the same column. Deposits of 100, 200, blank and 50 fill yj1 to yj4 here, and their
      // total of 350 follows in expand4.
      for (const auto& [column, v] : values) row.setValue(column, v);
      row.setValue(QStringLiteral("expand4"), deposits.toPlainText());
      row.setValue(QStringLiteral("expand11"), false);
      row.setValue(QStringLiteral("expand12"), 0);
      row.setValue(QStringLiteral("expand10"), false);
      row.setValue(QStringLiteral("expand6"), QStringLiteral("总水表"));
      row.setValue(QStringLiteral("zdb"), QStringLiteral("总电表"));
      row.setValue(QStringLiteral("ckzj"), 0);
      row.setValue(QStringLiteral("dxze"), QString());
      row.setValue(QStringLiteral("list"), QStringLiteral("平房"));
      row.setValue(QStringLiteral("zxqk"), QStringLiteral("简装"));
      row.setValue(QStringLiteral("fwly"), QStringLiteral("房东"));
      for (const char* empty : {"qy", "lxr", "dh", "qymc1", "photo1"}) row.setValue(QLatin1String(empty), QString());
      // Must stay after the common defaults: it replaces the building in expand30 with the office,
      // the empty dxze with the inner code, and defaults such as list, zxqk and fwly with the
      // listing texts where given.
      if (home) {
        row.setValue(QStringLiteral("expand30"), office);
        row.setValue(QStringLiteral("dxze"), inner);
        for (const auto& [column, value] : input.listing) row.setValue(column, value.trimmed());
        row.setValue(QStringLiteral("photo1"), dm.appState().ServicePhoto);
      } else {
        for (const char* zero : {"bszj", "rssh", "lssh", "dbsh", "mqsh"}) row.setValue(QLatin1String(zero), 0);
      }
      row.post();
      result.created << code;
    }
    transaction.commit();
  } catch (const db::Error& e) {
    // Houses already noted as created were never committed, so both lists are emptied and the
    // refusal alone is reported.
    result.created.clear();
    result.existing.clear();
    result.refusal = QStringLiteral("批量增加失败，没有增加任何房屋：") + e.message();
  }
  return result;
}

}  // namespace houses
