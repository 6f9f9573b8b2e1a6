#include "common/billing/commands/data_checks.h"

#include <functional>
#include <vector>

#include "common/billing/bills/ctr_cb.h"
#include "common/billing/payment/payment.h"
#include "common/engine/app_state.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace datachecks {

QStringList PaymentTypeNames() {
  return QStringLiteral(
             "月交租|双月交租|季度交租|四月交租|五月交租|半年交租|七月交租|八月交租|九月交租|十月交租|十一月交租|"
             "年交租|2年交租|3年交租|5年交租|10年交租|20年交租|30年交租|40年交租|50年交租|按天交租")
      .split(QLatin1Char('|'));
}

namespace {

QStringList column(db::Connection& c, const QString& sql) {
  QStringList values;
  db::Query rows(&c);
  rows.open(sql);
  for (rows.first(); !rows.eof(); rows.next()) values.append(rows.asString(rows.fieldName(0)));
  return values;
}

// The ids of the query's rows that keep accepts (every row without it).
QList<qlonglong> idsOf(db::Connection& c, const QString& sql,
                       const std::function<bool(const db::Query&)>& keep = {}) {
  QList<qlonglong> ids;
  db::Query rows(&c);
  rows.open(sql);
  for (rows.first(); !rows.eof(); rows.next())
    if (!keep || keep(rows)) ids.append(rows.value(QStringLiteral("id")).toLongLong());
  return ids;
}

}  // namespace

RepairCounts RepairHousesAndSettlementDays(db::Connection& c) {
  RepairCounts counts;
  auto concerned = [&counts](const QString& code) {
    if (!counts.houses.contains(code)) counts.houses.append(code);
  };
  const QString active = QStringLiteral("(select fw_code from client_into where istrue=true)");
  db::Transaction transaction(c);
  const QStringList vacant = column(c, QStringLiteral("select code from baseinfo where flag=4 and expand10=true and code not in ") + active);
  const QStringList let = column(c, QStringLiteral("select code from baseinfo where flag=4 and expand10=false and code in ") + active);
  counts.madeVacant = int(vacant.size());
  counts.madeLet = int(let.size());
  for (const QString& code : vacant + let) concerned(code);
  c.execute(QStringLiteral("update baseinfo set expand10=false where flag=4 and code not in ") + active);
  c.execute(QStringLiteral("update baseinfo set expand10=true where flag=4 and code in ") + active);

  db::Query rows(&c);
  rows.open(QStringLiteral("select a.code,a.zjyxq,b.id,b.jfdate from baseinfo a,client_into b "
                           "where a.code=b.fw_code and a.flag=4 and b.istrue=true order by a.bm_id,b.id"));
  for (rows.first(); !rows.eof(); rows.next()) {
    const QDate paidTo = rows.asDate(QStringLiteral("zjyxq"));
    if (!paidTo.isValid()) continue;
    const int day = paidTo.day() > 28 ? 0 : paidTo.day();
    const int stored = rows.value(QStringLiteral("jfdate")).toInt();
    // Month end (0) agrees with a date on its month's last day, February's 28th too.
    if (stored == day || (stored == 0 && paidTo.day() == paidTo.daysInMonth())) continue;
    // The repaired day is the stay's own from now on: a deleted payment gives this one back.
    c.executeNative(QStringLiteral("update client_into set jfdate=?1, jfdate_old=?1 where id=?2"),
                    {day, rows.value(QStringLiteral("id"))});
    ++counts.settleDays;
    concerned(rows.asString(QStringLiteral("code")));
  }
  transaction.commit();
  return counts;
}

QList<qlonglong> MarkUnknownPaymentTypes(db::Connection& c) {
  const QStringList known = PaymentTypeNames();
  QList<qlonglong> marked;
  db::Transaction transaction(c);
  c.execute(QStringLiteral("update client_into set is_sc=false where istrue=true"));
  db::Query rows(&c);
  rows.open(QStringLiteral("select id,jzlx from client_into where istrue=true order by id"));
  for (rows.first(); !rows.eof(); rows.next()) {
    if (known.contains(rows.value(QStringLiteral("jzlx")).toString())) continue;
    const qlonglong id = rows.value(QStringLiteral("id")).toLongLong();
    c.executeNative(QStringLiteral("update client_into set is_sc=1 where id=?"), {id});
    marked.append(id);
  }
  transaction.commit();
  return marked;
}

QList<qlonglong> MarkWrongRentDates(db::Connection& c) {
  QList<qlonglong> marked;
  const QDate neverSet(2000, 1, 1);
  db::Transaction transaction(c);
  c.execute(QStringLiteral("update baseinfo set is_sc=false,www_date=null where flag=4"));
  db::Query houses(&c);
  houses.open(QStringLiteral("select id,zjyxq from baseinfo where flag=4 and expand10=true order by bm_id,id"));
  for (houses.first(); !houses.eof(); houses.next()) {
    const QVariant id = houses.value(QStringLiteral("id"));
    const QDate paidTo = houses.asDate(QStringLiteral("zjyxq"));
    QVariant should;
    if (paidTo != neverSet) {
      // The date the payments and their corrections keep: the end of the last rent period paid.
      const QDate end = bill::PaidRentEnd(c, id);
      if (!end.isValid() || end == paidTo) continue;
      should = end;
    }
    c.executeNative(QStringLiteral("update baseinfo set is_sc=1,www_date=? where id=?"), {should, id});
    marked.append(id.toLongLong());
  }
  transaction.commit();
  return marked;
}

QList<qlonglong> HousesWithoutBuilding(db::Connection& c) {
  // "not exists" rather than "not in": an empty building number is listed too, and one building
  // row without a number does not hide every house.
  return idsOf(c, QStringLiteral("select a.id from baseinfo a where a.flag=4 and a.expand10=true and not exists "
                                 "(select 1 from baseinfo b where b.flag=16 and b.expand4=a.expand7) order by a.id"));
}

namespace {

// An open bill with rent, of a house's current stay, whose month lies before the month its house
// is paid to and whose rent period a paid bill of the stay already charged: paying it would charge
// those days twice. An open bill whose period no paid bill charged is still owed, not stale.
const char* kStaleBill =
    "b.isover=0 AND b.istrue=1 AND b.fwzj>0 AND a.flag=4 AND a.code=b.fw_code "
    "AND b.thismonth<strftime('%Y%m',a.zjyxq) AND EXISTS (SELECT 1 FROM cb p WHERE p.fw_id=b.fw_id "
    "AND p.istrue=1 AND p.isover=1 AND p.fwzj>0 AND p.id<>b.id AND (p.thismonth=b.thismonth OR "
    "(b.cb_update IS NOT NULL AND substr(b.cb_update,1,10) BETWEEN substr(p.cb_update,1,10) AND substr(p.zjyxq,1,10))))";

}  // namespace

QList<qlonglong> StaleBills(db::Connection& c) {
  const QString ids = c.scalarNative(QStringLiteral("SELECT group_concat(id) FROM (SELECT b.id FROM cb b,baseinfo a WHERE ") +
                                     QLatin1String(kStaleBill) + QStringLiteral(" ORDER BY b.bm_id,b.id)"))
                          .toString();
  QList<qlonglong> bills;
  for (const QString& id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) bills.append(id.toLongLong());
  return bills;
}

namespace {

const QString kNoDataRight = QStringLiteral("你没数据操作权力，不能操作数据！");

// The audit row of a change made from the checks window.
void writeLog(db::Connection& c, const AppState& state, const QString& action, const QString& houseCode,
              const QString& client) {
  c.executeNative(QStringLiteral("insert into log1(gn,dz,fw_code,zkhname,czr,czdate) values(?,?,?,?,?,?)"),
                  {QStringLiteral("系统错位智能识别"), action, houseCode, client, state.OperatorName,
                   Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
}

}  // namespace

QStringList BuildingNumbers(db::Connection& c) {
  QStringList numbers;
  db::Query rows(&c);
  rows.open(QStringLiteral("select distinct expand4 from baseinfo where flag=16 order by expand4"));
  for (rows.first(); !rows.eof(); rows.next())
    if (const QString n = rows.asString(QStringLiteral("expand4")); !n.isEmpty()) numbers.append(n);
  return numbers;
}

namespace {

// A list's table and columns: a plain name is a column of the listed row; "@name" a column of the
// listed house's active check-in; "#name" a column of the listed bill's house.
struct ListSpec {
  const char* table;
  std::vector<std::pair<const char*, const char*>> columns;
};

const ListSpec& specOf(CheckList list) {
  static const ListSpec specs[] = {
      {"baseinfo",
       {{"房号", "code"}, {"客户名称", "@zkhname"}, {"收费类型", "@jzlx"}, {"结余", "yskye"}, {"结算时间", "@jfdate"},
        {"现在租金有效期", "zjyxq"}, {"正常租金有效期", "www_date"}}},
      {"baseinfo", {{"楼栋号", "expand7"}, {"房号", "code"}, {"客户名称", "@zkhname"}}},
      {"client_into",
       {{"房号", "fw_code"}, {"主要客户", "zkhname"}, {"每月租金", "fwzj"}, {"收费类型", "jzlx"}, {"入住押金", "sbyj"},
        {"入住租金", "yjfy"}}},
      {"cb",
       {{"房号", "fw_code"}, {"客户名称", "lxr"}, {"抄表月份", "thismonth"}, {"现租金有效期", "#zjyxq"},
        {"收费类型", "jzlx"}, {"房屋租金", "fwzj"}, {"应收金额", "ysje"}}}};
  return specs[int(list)];
}

}  // namespace

QStringList ListCaptions(CheckList list) {
  QStringList captions;
  for (const auto& column : specOf(list).columns) captions.append(QString::fromUtf8(column.first));
  return captions;
}

QList<ListRow> ListRows(db::Connection& c, CheckList list, const QList<qlonglong>& ids) {
  const ListSpec& spec = specOf(list);
  const bool ofHouse = list == CheckList::RentDates || list == CheckList::NoBuilding;
  QList<ListRow> rows;
  db::Query row(&c), tenancy(&c), house(&c);
  for (const qlonglong id : ids) {
    row.open(QStringLiteral("select * from %1 where id=%2").arg(QLatin1String(spec.table)).arg(id));
    if (row.isEmpty()) continue;
    if (ofHouse)
      tenancy.open(QStringLiteral("select zkhname,jzlx,jfdate from client_into where istrue=true and fw_id=%1").arg(id));
    if (list == CheckList::StaleBills)
      house.open(QStringLiteral("select zjyxq from baseinfo where flag=4 and code=") +
                 db::quote(row.asString(QStringLiteral("fw_code"))));
    ListRow r{id, {}};
    for (const auto& column : spec.columns) {
      const QString field = QString::fromUtf8(column.second);
      const db::Query& from = field.startsWith(QLatin1Char('@')) ? tenancy : field.startsWith(QLatin1Char('#')) ? house : row;
      const QString name = &from == &row ? field : field.mid(1);
      r.cells.append(from.isOpen() && !from.isEmpty() ? from.asString(name) : QString());
    }
    rows.append(r);
  }
  return rows;
}

namespace {

// Whether the house's rent date is still one the rent-date list shows as the scan left it: let,
// and never set, or not the end of the last rent period its stay paid for while that end is still
// the date the scan proposed (a payment since the scan moves the end, not a later typed date).
bool rentDateStillWrong(db::Connection& c, qlonglong houseId) {
  db::Query house(&c);
  house.open(QStringLiteral("select id,zjyxq,www_date,expand10 from baseinfo where flag=4 and id=?"), {houseId});
  if (house.isEmpty() || !house.asBool(QStringLiteral("expand10"))) return false;
  const QDate paidTo = house.asDate(QStringLiteral("zjyxq"));
  if (paidTo == QDate(2000, 1, 1)) return true;
  const QDate end = bill::PaidRentEnd(c, houseId);
  return end.isValid() && end != paidTo && end == house.asDate(QStringLiteral("www_date"));
}

// Sets columns of one listed row to value (the first column decides whether it changes). The row
// as stored must still be what the list showed (its cells now equal `shown`, when the window
// passes them) and still be one the list would show: refused with the stale-row message otherwise.
Correction correct(db::Connection& c, const AppState& state, CheckList list, qlonglong id, const QStringList& shown,
                   const QStringList& columns, const QVariant& value, const QString& action) {
  if (!state.RightDataOperation) return {kNoDataRight};
  const QString table = QLatin1String(specOf(list).table);
  db::Transaction transaction(c);
  db::Query row(&c);
  row.open(QStringLiteral("select * from %1 where id=%2").arg(table).arg(id));
  if (row.isEmpty()) return {QStringLiteral("没有数据可以编辑！")};
  if (!shown.isEmpty()) {
    const QList<ListRow> now = ListRows(c, list, {id});
    if (now.isEmpty() || now.first().cells != shown) return {db::kRowChangedMessage};
  }
  const QString now = value.metaType().id() == QMetaType::QDate
                          ? value.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                          : value.toString();
  if (row.asString(columns.first()) == now) return {};
  if (list == CheckList::RentDates && !rentDateStillWrong(c, id)) return {db::kRowChangedMessage};
  const bool house = table == QLatin1String("baseinfo");
  for (const QString& column : columns)
    c.executeNative(QStringLiteral("update %1 set %2=? where id=?").arg(table, column), {value, id});
  writeLog(c, state, action, row.asString(house ? QStringLiteral("code") : QStringLiteral("fw_code")),
           house ? QString() : row.asString(QStringLiteral("zkhname")));
  transaction.commit();
  return {QString(), true};
}

}  // namespace

Correction CorrectRentDate(db::Connection& c, const AppState& state, qlonglong houseId, const QDate& paidTo,
                           const QStringList& shown) {
  if (!paidTo.isValid()) return {QStringLiteral("请输入正确的租金有效期！")};
  return correct(c, state, CheckList::RentDates, houseId, shown, {QStringLiteral("zjyxq")}, paidTo,
                 QStringLiteral("修改租金有效期"));
}

Correction CorrectBuilding(db::Connection& c, const AppState& state, qlonglong houseId, const QString& building,
                           const QStringList& shown) {
  if (!BuildingNumbers(c).contains(building)) return {QStringLiteral("请选择楼栋号！")};
  return correct(c, state, CheckList::NoBuilding, houseId, shown,
                 {QStringLiteral("expand7"), QStringLiteral("expand30")}, building, QStringLiteral("修改楼栋号"));
}

Correction CorrectPaymentType(db::Connection& c, const AppState& state, qlonglong tenancyId, const QString& type,
                              const QStringList& shown) {
  if (!PaymentTypeNames().contains(type)) return {QStringLiteral("请选择收费类型！")};
  return correct(c, state, CheckList::PaymentTypes, tenancyId, shown, {QStringLiteral("jzlx")}, type,
                 QStringLiteral("修改收费类型"));
}

QString DeleteStaleBill(db::Connection& c, const AppState& state, qlonglong billId) {
  if (!state.RightDataOperation) return kNoDataRight;
  // The lock is read inside the transaction, so no one takes it between the test and the delete.
  db::Transaction transaction(c);
  db::Query bill(&c);
  bill.open(QStringLiteral("select * from cb where id=%1").arg(billId));
  if (bill.isEmpty()) return QStringLiteral("没有数据可以删除！");
  const QString locked = bill::ReadingLockMessage(bill, state.OperatorName);
  if (!locked.isEmpty()) return locked;
  // Decided on the bill as it is now: one paid or owed again since the scan is not deleted.
  if (!c.scalarNative(QStringLiteral("SELECT 1 FROM cb b,baseinfo a WHERE b.id=?1 AND ") + QLatin1String(kStaleBill),
                      {billId})
           .isValid())
    return db::kRowChangedMessage;
  // A later bill of the stay reads on from this one's readings and dates: it goes first.
  if (const QString later = bill::LaterBillRefusal(c, bill); !later.isEmpty()) return later;
  writeLog(c, state, QStringLiteral("删除抄表"), bill.asString(QStringLiteral("fw_code")), QString());
  c.executeNative(QStringLiteral("delete from cb where id=?"), {billId});
  transaction.commit();
  return QString();
}

}  // namespace datachecks
