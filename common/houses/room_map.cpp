/*
 * Reads houses, tenancies and buildings from the database and hands them on as plain values,
 * without touching a widget. Houses are baseinfo rows with flag=4, tied to a building by expand7;
 * an active tenancy is a client_into row with istrue=true. Nothing is remembered between calls, so
 * each result reflects the tables at that moment. Issuing a card is the one operation that writes,
 * first to the card and then to the house row.
 */
#include "common/houses/room_map.h"

#include "common/engine/doorcard.h"
#include "platform/db/db.h"

namespace houses {

namespace {

QString inBuilding(const QString& building) {
  return QStringLiteral("flag=4 and expand7=") + db::quote(building);
}

// The condition goes into the SQL as it stands, so values in it must already be quoted, as
// inBuilding does.
int count(db::Connection& c, const QString& where) {
  return c.scalar(QStringLiteral("select count(*) from baseinfo where ") + where).toInt();
}

QString dateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

}  // namespace

std::vector<RoomButton> BuildRoomButtons(db::Connection& connection, const QString& building, const QDate& today) {
  db::Query houses(&connection);
  houses.open(QStringLiteral("select expand23,expand10,zjyxq,yskye,id,code,tp from baseinfo where ") +
              inBuilding(building) + QStringLiteral(" order by bm_id, id"));
  db::Query stays(&connection);
  std::vector<RoomButton> out;
  out.reserve(size_t(houses.recordCount()));
  for (houses.first(); !houses.eof(); houses.next()) {
    RoomButton b;
    b.houseId = houses.asInt(QStringLiteral("id"));
    b.code = houses.asString(QStringLiteral("code"));
    // Only the first # splits the code: "3#502" gives "502", and a code without # is shown whole.
    const qsizetype hash = b.code.indexOf(QLatin1Char('#'));
    QString room = hash < 0 ? b.code : b.code.mid(hash + 1);
    stays.open(QStringLiteral("select zkhname,startdate from client_into where istrue=true and fw_code=") +
               db::quote(b.code));
    QStringList lines;
    const QDate paidTo = houses.asDate(QStringLiteral("zjyxq"));
    const double balance = houses.asFloat(QStringLiteral("yskye"));
    // Without an active stay for this house code the colour keeps its default white, so vacancy
    // here follows client_into and not expand10.
    if (stays.isEmpty()) {
      lines << QStringLiteral("租户名称：") << QStringLiteral("入住日期：");
    } else {
      lines << QStringLiteral("租户名称：") + stays.asString(QStringLiteral("zkhname"))
            << QStringLiteral("入住日期：") + dateText(stays.asDate(QStringLiteral("startdate")));
      b.color = RoomColor::Green;
      // The end date itself counts as due: rent valid to the 10th is red on the 10th. Without a
      // valid date only a balance above 0 turns the room red.
      if ((paidTo.isValid() && today >= paidTo) || balance > 0) b.color = RoomColor::Red;
    }
    lines << QStringLiteral("租金有效：") + dateText(paidTo)
          << QStringLiteral("结余金额：") + QString::number(balance, 'f', 2) + QStringLiteral(" (元)");
    const QString mark = houses.asString(QStringLiteral("tp")).trimmed();
    if (!mark.isEmpty()) {
      // expand10 decides how the mark in tp is read: room 502 becomes "(退)502" when the house is
      // let and "(订)502" otherwise.
      if (houses.asBool(QStringLiteral("expand10"))) {
        lines << QStringLiteral("预退数：") + mark;
        room.prepend(QStringLiteral("(退)"));
      } else {
        lines << QStringLiteral("订房数：") + mark;
        room.prepend(QStringLiteral("(订)"));
      }
    }
    b.caption = room;
    b.hint = lines.join(QLatin1Char('\n'));
    out.push_back(std::move(b));
  }
  return out;
}

BuildingCounts CountBuilding(db::Connection& connection, const QString& building) {
  const QString vacant = inBuilding(building) + QStringLiteral(" and expand10=false");
  BuildingCounts c;
  c.vacant = count(connection, vacant);
  // Booked houses are also part of vacant: 5 vacant with 2 booked leaves 3 unbooked, and adding
  // the two counts would count the booked ones twice.
  c.booked = count(connection, vacant + QStringLiteral(" and iif(isnull(tp),'',tp)<>''"));
  c.let = count(connection, inBuilding(building) + QStringLiteral(" and expand10=true"));
  return c;
}

QStringList BuildingNumbers(db::Connection& connection) {
  db::Query q(&connection);
  q.open(QStringLiteral("select flag,expand4 from baseinfo where flag=16 order by id"));
  QStringList out;
  for (q.first(); !q.eof(); q.next()) out << q.asString(QStringLiteral("expand4"));
  return out;
}

bool LoadPressedRoom(const PressedRoom& room, db::Query& houses) {
  if (!room.pressed()) return false;
  const QString sql = QStringLiteral("select * from baseinfo where flag=4 and id=") + QString::number(room.houseId);
  // Counted first because open would replace the rows the dataset holds even if the house no
  // longer exists.
  if (!houses.connection()->scalar(QStringLiteral("select count(*) from baseinfo where flag=4 and id=") +
                                   QString::number(room.houseId)).toInt())
    return false;
  houses.open(sql);
  return true;
}

QStringList ActiveTenants(db::Connection& connection) {
  db::Query q(&connection);
  q.open(QStringLiteral("select distinct(zkhname) as zkhname from client_into where istrue=true order by zkhname"));
  QStringList out;
  for (q.first(); !q.eof(); q.next()) out << q.asString(QStringLiteral("zkhname"));
  return out;
}

// The subquery lists a house once even if the tenant has several active stays in it. An empty
// tenant also finds stays whose name is null.
QString TenantHousesSql(const QString& tenant) {
  return QStringLiteral(
             "select * from baseinfo where flag=4 and expand10=true and id in (select fw_id from client_into "
             "where istrue=true and iif(isnull(zkhname),'',zkhname)=") +
         db::quote(tenant) + QStringLiteral(") order by bm_id");
}

CardIssue IssueHouseCard(db::Connection& connection, qlonglong houseId, devices::CardReader& reader) {
  db::Query house(&connection);
  house.open(QStringLiteral("select id,dxze,fkcs from baseinfo where flag=4 and id=") + QString::number(houseId));
  if (house.isEmpty()) return CardIssue::NoHouse;
  const QString inner = house.asString(QStringLiteral("dxze")).trimmed();
  if (inner.isEmpty()) return CardIssue::NoInnerCode;
  // The card comes before the count, so a failed write leaves fkcs as it was; if the update then
  // throws, the card has already been written.
  if (!IssueDoorCard(inner, reader)) return CardIssue::NotWritten;
  // The count is a text column; an empty or unreadable count counts as none.
  const int issued = house.asString(QStringLiteral("fkcs")).trimmed().toInt() + 1;
  connection.executeNative(QStringLiteral("update baseinfo set fkcs=? where id=?"),
                           {QString::number(issued), houseId});
  return CardIssue::Issued;
}

QString CardIssueMessage(CardIssue outcome) {
  switch (outcome) {
    case CardIssue::NoHouse: return QStringLiteral("请选择要写卡发卡的房号！");
    case CardIssue::NoInnerCode: return QStringLiteral("内部编码即是卡号，请输入内部编码，再发卡！");
    // NotWritten and Issued give an empty text, so a caller has to test for that before showing a
    // message.
    default: return {};
  }
}

}  // namespace houses
