#include <array>
#include "common/billing/bills/ctr_cb.h"

#include <unordered_map>

#include "common/billing/bills/money_text.h"
#include "common/engine/rent_increase.h"
#include "common/engine/rent_periods.h"
#include "platform/db/db.h"

namespace bill {

namespace {

const std::array<MeterColumns, 4> kMeterColumns = {{
    {"rs", "uprs", "rsyl", "up_rs1", "isrs", "isrs", "rsprice", "rsfy"},
    {"ls", "upls", "lsyl", "up_ls1", "isls", "isls", "sfprice", "lsfy"},
    {"df", "upydl", "ydl", "up_db1", "isdb", "isdf", "dfprice", "ydfy"},
    {"mq", "upmqyl", "mqyl", "up_mq1", "ismq", "ismq", "mqprice", "mqfy"},
}};

// The house's rate columns of each meter: unit price, extra units, minimum, loss rate, multiplier.
struct RateColumns {
  const char* price;
  const char* extra;
  const char* minimum;
  const char* loss;
  const char* multiplier;
};
const RateColumns kRateColumns[4] = {
    {"z1", "z11", "zd1", "rssh", "bl1"},
    {"z2", "z21", "zd2", "lssh", "bl2"},
    {"z3", "z31", "zd3", "dbsh", "bl3"},
    {"z4", "z41", "zd4", "mqsh", "bl4"},
};

// The column names above as QStrings, made once each: a bill reads and writes some sixty.
// Kept by the literal's address in a fixed table, probed from a slot the mixed address picks: no
// hashing of the text and no node to follow. Slots are never moved, so references hold.
const QString& col(const char* name) {
  struct Slot {
    const char* name = nullptr;
    QString text;
  };
  static constexpr size_t kSlots = 256;  // well above the columns named in this file
  static std::array<Slot, kSlots> slots;
  size_t i = static_cast<size_t>((reinterpret_cast<quint64>(name) * 0x9E3779B97F4A7C15ull) >> 56);
  for (size_t probes = 0; probes < kSlots; ++probes, i = (i + 1) % kSlots) {
    Slot& s = slots[i];
    if (s.name == name) return s.text;
    if (!s.name) {
      s.text = QString::fromLatin1(name);
      s.name = name;
      return s.text;
    }
  }
  static std::unordered_map<const char*, QString> overflow;  // nodes stay put: references hold
  auto it = overflow.find(name);
  if (it == overflow.end()) it = overflow.emplace(name, QString::fromLatin1(name)).first;
  return it->second;
}

// field1 .. field6.
const QString& customFeeColumn(int i) {
  static const QString names[6] = {QStringLiteral("field1"), QStringLiteral("field2"), QStringLiteral("field3"),
                                   QStringLiteral("field4"), QStringLiteral("field5"), QStringLiteral("field6")};
  return names[i];
}

// The house's custom fees, as literals for col().
const char* const kCustomFees[6] = {"field1", "field2", "field3", "field4", "field5", "field6"};

// The columns a bill reads, named so that a house's look-up stays small: the tables are wide.
const char* const kHouseColumns =
    "id,code,expand5,zjyxq,expand11,expand12,expand13,expand14,field1,field2,field3,field4,field5,field6,"
    "yskye,bm_id,z1,z2,z3,z4,z11,z21,z31,z41,zd1,zd2,zd3,zd4,rssh,lssh,dbsh,mqsh,bl1,bl2,bl3,bl4,"
    "dxze,expand10,expand30";
const char* const kTenancyColumns =
    "id,jzlx,jznum,isswf,isls,isrs,isdf,ismq,yxq1,yxq2,enddate,hth,kh_id,jfdate,rs,ls,df,mq,cs_cb_date,zkhname,"
    "startdate,tq_ts";

}  // namespace

QString CurrentTenancySql(const QString& houseId) {
  return QStringLiteral("select top 1 %1 from client_into where istrue=true and fw_id=%2 order by id desc")
      .arg(QLatin1String(kTenancyColumns), houseId.trimmed());
}

QString StayBillsCondition(const QString& houseId, const QString& contract, const QString& tenant) {
  QString who = QStringLiteral("lxr=") + db::quote(tenant);
  if (!contract.trimmed().isEmpty()) who = QStringLiteral("(hth=") + db::quote(contract) + QStringLiteral(" or ") + who + QLatin1Char(')');
  return QStringLiteral("istrue=true and fw_id=") + houseId.trimmed() + QStringLiteral(" and ") + who;
}

QString LastStayBillSql(const QString& columns, const QString& houseId, const QString& contract,
                        const QString& tenant) {
  return QStringLiteral("select top 1 ") + columns + QStringLiteral(" from cb where ") +
         StayBillsCondition(houseId, contract, tenant) + QStringLiteral(" order by thismonth desc,id desc");
}

QString HouseSql(const QString& houseId) {
  return QStringLiteral("select %1 from baseinfo where flag=4 and id=%2").arg(QLatin1String(kHouseColumns), houseId.trimmed());
}

namespace {
// An id typed or stored as text, as a whole number: false when it is none.
bool wholeId(const QString& houseId, qlonglong* id) {
  bool whole = false;
  *id = houseId.trimmed().toLongLong(&whole);
  return whole;
}

// The stay's bills among the house's: by its contract or its tenant's name, the values bound.
QString boundStayWho(const QString& contract, const QString& tenant, QVariantList& values) {
  if (contract.trimmed().isEmpty()) {
    values << tenant;
    return QStringLiteral("lxr=?");
  }
  values << contract << tenant;
  return QStringLiteral("(hth=? or lxr=?)");
}

// The id bound for a house id: one that is no whole number finds no row (ids start at 1).
qlonglong boundId(const QString& houseId) {
  qlonglong id = 0;
  return wholeId(houseId, &id) ? id : -1;
}
}  // namespace

void OpenHouse(db::Query& house, const QString& houseId) {
  static const QString bound = HouseSql(QStringLiteral("?"));  // read for every bill: made once
  house.open(bound, {boundId(houseId)});
}

void OpenCurrentTenancy(db::Query& tenancy, const QString& houseId) {
  static const QString bound = CurrentTenancySql(QStringLiteral("?"));
  tenancy.open(bound, {boundId(houseId)});
}

void OpenLastStayBill(db::Query& last, const QString& columns, const QString& houseId, const QString& contract,
                      const QString& tenant, const db::Query* before) {
  QVariantList values{boundId(houseId)};
  QString who = boundStayWho(contract, tenant, values);
  if (before) {
    // A stored bill is not its own previous bill, nor is any bill that comes after it, by the month
    // it is filed under now (another operator may have moved it since the window read it).
    const QVariant id = before->value(QStringLiteral("id"));
    who += QStringLiteral(" and (thismonth<(select thismonth from cb where id=?) or "
                          "(thismonth=(select thismonth from cb where id=?) and id<?))");
    values << id << id << id;
  }
  last.open(QStringLiteral("select top 1 ") + columns + QStringLiteral(" from cb where istrue=true and fw_id=? and ") +
                who + QStringLiteral(" order by thismonth desc,id desc"),
            values);
}

QString LaterStayBillMonth(db::Connection& c, const QVariant& houseId, const QString& month) {
  const QVariant later = c.scalarNative(
      QStringLiteral("SELECT thismonth FROM cb WHERE fw_id=?1 AND istrue=1 AND thismonth>?2 ORDER BY thismonth LIMIT 1"),
      {houseId, month.trimmed()});
  return later.isNull() ? QString() : later.toString();
}

bool StayHasBillOfMonth(db::Connection& c, const QString& houseId, const QString& contract, const QString& tenant,
                        const QString& month) {
  qlonglong id = 0;
  if (!wholeId(houseId, &id)) return false;
  QVariantList values{id, month.trimmed()};
  const QString who = boundStayWho(contract, tenant, values);
  db::Query bill(&c);
  bill.open(QStringLiteral("select top 1 id from cb where istrue=true and fw_id=? and thismonth=? and ") + who, values);
  return !bill.isEmpty();
}

void LoadHouse(const QString& houseId, db::Query& house) {
  const QString id = houseId.trimmed();
  OpenHouse(house, id);
  if (house.isEmpty()) throw Refusal(QStringLiteral("找不到编号为%1的房屋!").arg(id));
}

void LoadHouseAndTenancy(const QString& houseId, HouseAndTenancy& h) {
  const QString id = houseId.trimmed();
  if (!db::isNumber(id)) throw Refusal(QStringLiteral("房屋编号\"%1\"不正确!").arg(houseId));
  LoadHouse(id, h.house);
  OpenCurrentTenancy(h.tenancy, id);
  if (h.tenancy.isEmpty()) throw Refusal(QStringLiteral("该房间还未出租,不能进行抄表处理!"));
}

QDate PaidUntilBeforeBill(const HouseAndTenancy& h, const db::Query& row, const QString& month) {
  QDate paidTo = h.house.asDate(QStringLiteral("zjyxq"));
  db::Connection* c = h.house.connection();
  if (!c || !h.tenancy.isOpen() || h.tenancy.isEmpty()) return paidTo;
  const QVariant id = row.value(QStringLiteral("id"));
  QVariantList values{h.house.value(QStringLiteral("id")), month.trimmed(), id.isNull() ? QVariant(-1) : id};
  // The stay's bills, as its previous reading is found; only a bill that charges rent moves the
  // date on.
  const QString who =
      boundStayWho(h.tenancy.asString(QStringLiteral("hth")), h.tenancy.asString(QStringLiteral("zkhname")), values);
  db::Query open(c);
  open.open(QStringLiteral("select zjyxq from cb where istrue=true and isover=false and fwzj>0 and fw_id=? and "
                           "thismonth<? and id<>? and ") + who,
            values);
  for (open.first(); !open.eof(); open.next()) {
    const QDate d = open.asDate(QStringLiteral("zjyxq"));
    if (d.isValid() && (!paidTo.isValid() || d > paidTo)) paidTo = d;
  }
  return paidTo;
}

QList<rent::RentPart> RentPartsOfBill(const db::Query& row) {
  db::Connection* c = row.connection();
  const QDate start = row.asDate(QStringLiteral("cb_update"));
  const QDate end = row.asDate(QStringLiteral("zjyxq"));
  const QString houseId = row.asString(QStringLiteral("fw_id")).trimmed();
  if (!c || !start.isValid() || !end.isValid() || !db::isNumber(houseId)) return {};
  rent::IncreaseSchedule schedule;
  try {
    schedule = rent::LoadIncreaseSchedule(*c, houseId);
  } catch (const rent::InputError&) {
    return {};
  }
  const QList<QDate> starts =
      rent::MonthStartsAfter(start.addDays(-1), end, rent::SettleDayNumber(row.asString(QStringLiteral("jfdate"))));
  return rent::RentOfMonths(schedule, starts).parts;
}

QString RentStepSummary(const db::Query& row) {
  if (!row.isOpen() || row.isEmpty()) return QString();
  const QList<rent::RentPart> parts = RentPartsOfBill(row);
  if (parts.size() > 2) {
    QStringList rents, dates;
    for (const rent::RentPart& p : parts) {
      rents << QStringLiteral("%1/%2×%3").arg(p.months).arg(p.days).arg(p.rent.toPlainText());
      if (p.stepDate.isValid()) dates << p.stepDate.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return QStringLiteral("租金段（月/天×月租）：%1　递增时间点：%2").arg(rents.join(QStringLiteral(" + ")),
                                                                 dates.join(QStringLiteral("、")));
  }
  auto text = [&row](const char* field) { return row.asString(QLatin1String(field)); };
  return QStringLiteral("递增前月/天：%1/%2　递增后月/天：%3/%4　递增时间点：%5　租金段：%6/%7")
      .arg(text("dz_month1"), text("dz_day1"), text("dz_month2"), text("dz_day2"),
           row.asDate(QStringLiteral("dz_sjd")).toString(QStringLiteral("yyyy-MM-dd")),
           row.asMoney(QStringLiteral("dz_oldzj")).toPlainText(), row.asMoney(QStringLiteral("dz_newzj")).toPlainText());
}

const MeterColumns& MeterColumnsOf(int meter) { return kMeterColumns[meter]; }

Charges ChargesOfRow(const db::Query& row) {
  Charges c;
  c.rent = row.asMoney(QStringLiteral("fwzj"));
  c.tv = row.asMoney(QStringLiteral("dsf"));
  c.other = row.asMoney(QStringLiteral("swf"));
  for (int i = 0; i < 6; ++i) c.custom[i] = row.asMoney(customFeeColumn(i));
  for (int m = 0; m < 4; ++m) c.meterCosts[m] = row.asFloat(col(kMeterColumns[m].cost));
  c.sharedWaterShare = row.asMoney(QStringLiteral("ft_sf"));
  c.sharedElecShare = row.asMoney(QStringLiteral("ft_df"));
  c.lateFee = row.asMoney(QStringLiteral("znj"));
  c.balance = row.asMoney(QStringLiteral("up_yskye"));
  return c;
}

Money BalanceHeldByOpenBills(db::Connection& c, const QVariant& houseId, const QVariant& billId) {
  // In whole fen, so that the sum of many amounts stays exact. Named, the index of the open bills
  // is taken over one of all the paid bills, which would read every open bill of the file.
  const QVariant held = c.scalarNative(
      QStringLiteral("SELECT sum(round(coalesce(up_yskye,0)*100)) FROM cb INDEXED BY cb_open_bills "
                     "WHERE fw_id=?1 AND isover=0 AND istrue=1 AND id IS NOT ?2"),
      {houseId, billId.isNull() ? QVariant() : QVariant(billId.toLongLong())});
  return Money::fromFen(static_cast<std::int64_t>(held.toDouble()));
}

Money BalanceToBringIn(db::Connection& c, const db::Query& house, const QVariant& billId) {
  return house.asMoney(QStringLiteral("yskye")) - BalanceHeldByOpenBills(c, house.value(QStringLiteral("id")), billId);
}

void MoveHouseBalance(db::Connection& c, const QVariant& houseId, Money change) {
  if (change.isZero()) return;
  c.executeNative(QStringLiteral("UPDATE baseinfo SET yskye=round(coalesce(yskye,0)+?1,2) WHERE flag=4 AND id=?2"),
                  {change.toYuan(), houseId});
  if (c.changes() != 1)
    throw db::Error(QStringLiteral("找不到单据的房屋（编号%1）").arg(houseId.toString()), QString());
}

QVariant BillSequence(db::Connection& c) {
  const QVariant top = c.scalarNative(QStringLiteral("SELECT max(id) FROM cb"));
  return top.isNull() ? QVariant(0) : top;
}

namespace {

// A stay of the query's current row (id, fw_id, hth, zkhname, istrue).
StayLink stayOf(const db::Query& q) {
  return {q.value(QStringLiteral("id")), q.value(QStringLiteral("fw_id")), q.asString(QStringLiteral("hth")),
          q.asString(QStringLiteral("zkhname")), q.asBool(QStringLiteral("istrue"))};
}

const QString kStayColumns = QStringLiteral("select id,fw_id,hth,zkhname,istrue,moved_to from client_into where ");

// A room change never makes a loop, but a repaired or imported file might: a chain stops here.
constexpr int kLongestStayChain = 100;

// Documents closed before close_seq was stored closed before every bill that has one or is still
// open: the balance of each went on, bill by bill, to the first bill of the stays made after the
// last of them (an older program's file tells no more). That last one's id; 0 when there is none.
QVariant lastBillWithoutOrder(db::Connection& c, const QList<StayLink>& stays) {
  QVariantList values;
  const QString bills = StayChainBills(stays, values);
  db::Query last(&c);
  last.open(QStringLiteral("select max(id) as seq from cb where isover=true and close_seq is null and (") + bills +
                QLatin1Char(')'),
            values);
  return last.isEmpty() || last.isNull(QStringLiteral("seq")) ? QVariant(0) : last.value(QStringLiteral("seq"));
}

// The open bill that brought in the balance of the document closed at `seq`: the first bill of the
// stays made after it; when that one was paid meanwhile, the one that brought its balance in. A
// bill paid before its close_seq was stored passes its balance on as every such document does.
QVariant openBillAfter(db::Connection& c, const QList<StayLink>& stays, QVariant seq) {
  QVariantList values;
  const QString bills = StayChainBills(stays, values);
  values.prepend(QVariant());
  const QString sql = QStringLiteral("select top 1 id,isover,close_seq from cb where id>? and (") + bills +
                      QStringLiteral(") order by id");
  for (int step = 0; step < kLongestStayChain && !seq.isNull(); ++step) {
    values[0] = seq;
    db::Query next(&c);
    next.open(sql, values);
    if (next.isEmpty()) return QVariant();
    if (!next.asBool(QStringLiteral("isover"))) return next.value(QStringLiteral("id"));
    seq = next.value(QStringLiteral("close_seq"));
    if (seq.isNull()) seq = lastBillWithoutOrder(c, stays);
  }
  return QVariant();
}

}  // namespace

QList<StayLink> StayBackward(db::Connection& c, const QVariant& houseId) {
  QList<StayLink> stays;
  db::Query q(&c);
  q.open(kStayColumns + QStringLiteral("istrue=true and fw_id=? order by id desc"), {houseId});
  while (!q.isEmpty() && stays.size() < kLongestStayChain) {
    stays << stayOf(q);
    q.open(kStayColumns + QStringLiteral("moved_to=? order by id desc"), {stays.last().id});
  }
  return stays;
}

bool OfDeletedStay(const db::Query& doc) {
  return doc.hasField(QStringLiteral("stay_deleted")) && doc.asBool(QStringLiteral("stay_deleted"));
}

bool AnotherStayHoldsContract(db::Connection& c, const QVariant& houseId, const QString& contract,
                              const QVariant& exceptStay) {
  if (contract.trimmed().isEmpty()) return false;
  return c
      .scalarNative(QStringLiteral("SELECT 1 FROM client_into WHERE fw_id=?1 AND trim(hth)=?2 COLLATE NOCASE AND id IS NOT ?3 LIMIT 1"),
                    {houseId, contract.trimmed(), exceptStay})
      .isValid();
}

QList<StayLink> StayOnward(db::Connection& c, const ClosedDocument& doc) {
  QList<StayLink> stays;
  if (doc.stayDeleted) return stays;
  db::Query q(&c);
  if (doc.currentStay) {
    q.open(kStayColumns + QStringLiteral("istrue=true and fw_id=? order by id desc"), {doc.houseId});
    if (!q.isEmpty()) stays << stayOf(q);
    return stays;
  }
  // An ended stay of the document's house: the one its contract names; by its tenant, one that
  // moved on, only when no stay of the house holds the contract (none, or one changed since).
  // A tenant who checks in again keeps the name, not the contract, of the stay before.
  const QString contract = doc.contract.trimmed();
  // An older file may hold the number on two ended stays of the house: a bill's is the one it
  // names the start of, else the latest.
  if (!contract.isEmpty() && doc.stayStart.isValid())
    q.open(kStayColumns + QStringLiteral("istrue=false and fw_id=? and hth=? order by iif(startdate=?,0,1),id desc"),
           {doc.houseId, contract, doc.stayStart});
  else if (!contract.isEmpty())
    q.open(kStayColumns + QStringLiteral("istrue=false and fw_id=? and hth=? order by id desc"), {doc.houseId, contract});
  if (q.isEmpty() &&
      (contract.isEmpty() ||
       !c.scalarNative(QStringLiteral("SELECT 1 FROM client_into WHERE fw_id=?1 AND hth=?2 LIMIT 1"), {doc.houseId, contract}).isValid())) {
    // A bill names its stay's start: a deleted stay's bill is not the tenant's other stay's.
    QVariantList values{doc.houseId, doc.tenant};
    QString sql = kStayColumns + QStringLiteral("istrue=false and moved_to is not null and fw_id=? and zkhname=?");
    if (doc.stayStart.isValid()) {
      sql += QStringLiteral(" and startdate=?");
      values << doc.stayStart;
    }
    q.open(sql + QStringLiteral(" order by id desc"), values);
  }
  while (!q.isEmpty() && stays.size() < kLongestStayChain) {
    stays << stayOf(q);
    if (stays.last().current) return stays;
    const QVariant next = q.value(QStringLiteral("moved_to"));
    if (next.isNull()) break;
    q.open(kStayColumns + QStringLiteral("id=?"), {next});
  }
  return {};
}

namespace {
// A bill of an ended stay found by its tenant's name: its contract is none of the house's stays'
// (none, or one changed since), so another stay of the same tenant in the house keeps its own.
// Its contract start must be the stay's own too: the bills of a deleted stay of the same tenant
// keep a contract no stay holds, and their own start.
const QString kTenantsOwnBill = QStringLiteral(
    "iif(isnull(hth),'',hth) not in (select hth from client_into where fw_id=? and iif(isnull(hth),'',hth)<>'') and "
    "(zfdate is null or zfdate in (select startdate from client_into where id=?)) and stay_deleted=false");
}  // namespace

QString StayChainBills(const QList<StayLink>& stays, QVariantList& values) {
  QStringList parts;
  for (const StayLink& s : stays) {
    if (s.current) {
      parts << QStringLiteral("(istrue=true and fw_id=?)");
      values << s.houseId;
    } else if (s.contract.trimmed().isEmpty()) {
      parts << QStringLiteral("(istrue=false and fw_id=? and lxr=? and ") + kTenantsOwnBill + QLatin1Char(')');
      values << s.houseId << s.tenant << s.houseId << s.id;
    } else {
      parts << QStringLiteral("(istrue=false and fw_id=? and (hth=? or (lxr=? and ") + kTenantsOwnBill +
                   QStringLiteral(")))");
      values << s.houseId << s.contract.trimmed() << s.tenant << s.houseId << s.id;
    }
  }
  return parts.isEmpty() ? QStringLiteral("false") : parts.join(QStringLiteral(" or "));
}

void MoveStayBalance(db::Connection& c, const ClosedDocument& doc, Money change, bool roundToYuan) {
  if (change.isZero()) return;
  const QList<StayLink> stays = StayOnward(c, doc);
  if (stays.isEmpty()) return;
  const QVariant houseId = stays.last().houseId;
  MoveHouseBalance(c, houseId, change);
  QVariant seq = doc.closeSeq;
  if (seq.isNull()) {
    // Closed before close_seq was stored: after the stay's bills paid without their order, and,
    // closed before a room change, before every bill of the stays it moved through.
    seq = lastBillWithoutOrder(c, stays);
    if (stays.size() > 1) {
      QVariantList values;
      const QString before = StayChainBills(stays.mid(0, stays.size() - 1), values);
      db::Query last(&c);
      last.open(QStringLiteral("select max(id) as seq from cb where ") + before, values);
      if (!last.isEmpty() && !last.isNull(QStringLiteral("seq")) &&
          last.value(QStringLiteral("seq")).toLongLong() > seq.toLongLong())
        seq = last.value(QStringLiteral("seq"));
    }
  }
  const QVariant openBill = openBillAfter(c, stays, seq);
  if (openBill.isNull()) return;
  db::Query bill(&c);
  bill.open(QStringLiteral("select * from cb where id=?"), {openBill});
  bill.edit();
  bill.setValue(QStringLiteral("up_yskye"), (bill.asMoney(QStringLiteral("up_yskye")) + change).toYuan());
  const Money total = BillTotal(ChargesOfRow(bill), roundToYuan);
  for (const char* column : {"zj", "ysje", "ssje"}) bill.setValue(QLatin1String(column), total.toYuan());
  bill.setValue(QStringLiteral("dxze"), Capitals(total));
  bill.post();
}

PreviousReadings StayPreviousReadings(db::Connection& c, const HouseAndTenancy& h, const QString& houseId,
                                      const QString& tenantName, const db::Query* correcting) {
  PreviousReadings previous;
  db::Query last(&c);
  OpenLastStayBill(last, QStringLiteral("rs,ls,df,mq,rsyl,lsyl,ydl,mqyl,cbdatetime"), houseId,
                   h.tenancy.asString(QStringLiteral("hth")), tenantName, correcting);
  if (last.isEmpty()) {
    // The tenant's first bill starts from the check-in readings.
    for (int m = 0; m < 4; ++m) previous.readings[m] = h.tenancy.asFloat(col(kMeterColumns[m].reading));
    previous.date = h.tenancy.asDate(QStringLiteral("cs_cb_date"));
  } else {
    for (int m = 0; m < 4; ++m) {
      previous.readings[m] = last.asFloat(col(kMeterColumns[m].reading));
      previous.usages[m] = last.asFloat(col(kMeterColumns[m].usage));
    }
    previous.date = last.asDate(QStringLiteral("cbdatetime"));
  }
  return previous;
}

}  // namespace bill

using namespace bill;

namespace {

// A column of the house stored as a number: true with the number. The house's rates and amounts
// are read for every bill; a number needs no round trip through its text.
bool storedNumber(const QVariant& v, double* number) {
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
      *number = v.toDouble();
      return !v.isNull();
    default:
      return false;
  }
}

// What a refusal calls a column of the house, put together only when one is refused: the house's
// amounts and rates are read for every bill.
struct Caption {
  Caption(QString h, QString t = {}) : head(std::move(h)), tail(std::move(t)) {}
  QString head;
  QString tail;
  QString text() const { return head + tail; }
};

// An amount column of the house: empty counts 0, other text that is no number is refused.
Money amount(const db::Query& house, const char* column, const Caption& caption) {
  const QVariant v = house.value(col(column));
  double number = 0;
  if (storedNumber(v, &number) && Money::holds(number)) return Money::fromYuan(number);
  const QString text = db::displayText(v).trimmed();
  if (text.isEmpty()) return Money();
  bool ok = false;
  const Money m = Money::fromText(text, &ok);
  if (!ok)
    throw Refusal(QStringLiteral("房屋%1的%2(%3)不是数值，不能计算费用！")
                      .arg(house.asString(QStringLiteral("code")), caption.text(), col(column)));
  return m;
}

// A rate the computation cannot do without: empty or non-numeric text is refused, naming it.
double rate(const db::Query& house, const char* column, const Caption& caption) {
  const QVariant v = house.value(col(column));
  double number = 0;
  if (storedNumber(v, &number)) return number;
  const QString text = db::displayText(v).trimmed();
  bool ok = false;
  const double parsed = text.toDouble(&ok);
  if (text.isEmpty() || !ok)
    throw Refusal(QStringLiteral("房屋%1的%2(%3)为空或不是数值，不能计算费用！请先在房屋信息中填写。")
                      .arg(house.asString(QStringLiteral("code")), caption.text(), col(column)));
  return parsed;
}

std::array<bool, 4> meterOff(const db::Query& tenancy) {
  std::array<bool, 4> off{};
  for (int m = 0; m < 4; ++m) off[m] = tenancy.asBool(col(kMeterColumns[m].tenancyOff));
  return off;
}

bool sharedWaterApplies(const db::Query& house, const db::Query& tenancy) {
  return house.asBool(QStringLiteral("expand11")) && !tenancy.asBool(QStringLiteral("isls"));
}

// The rates of the meters that the bill charges by their readings. Cold water shared per person
// needs no price of its own while its flat amount is charged; an amount of 0 leaves it metered.
std::array<MeterRates, 4> meterRates(const HouseAndTenancy& h, const BillSettings& s, Money flatWater) {
  std::array<MeterRates, 4> rates{};
  const std::array<bool, 4> off = meterOff(h.tenancy);
  for (int m = 0; m < 4; ++m) {
    if (off[m]) continue;
    const RateColumns& rc = kRateColumns[m];
    MeterRates& r = rates[m];
    r.extraUnits = static_cast<int>(h.house.asInt(col(rc.extra)));
    r.minimum = static_cast<int>(h.house.asInt(col(rc.minimum)));
    if (m == ColdWater && !flatWater.isZero() && sharedWaterApplies(h.house, h.tenancy)) continue;
    const QString name = s.meterNames[m];
    r.price = rate(h.house, rc.price, {name, QStringLiteral("单价")});
    // lodgehome's houses have no loss rates.
    if (!s.home) r.lossRate = rate(h.house, rc.loss, {name, QStringLiteral("损耗率")});
    if (s.useMeterMultiplier) r.multiplier = rate(h.house, rc.multiplier, {name, QStringLiteral("倍率")});
  }
  return rates;
}

void setBillMoney(db::Query& row, const QString& column, Money m) { row.setValue(column, m.toYuan()); }

std::array<MeterInput, 4> meterInputs(const HouseAndTenancy& h, const db::Query& row, const BillSettings& s,
                                      Money flatWater) {
  const std::array<MeterRates, 4> rates = meterRates(h, s, flatWater);
  const std::array<bool, 4> off = meterOff(h.tenancy);
  std::array<MeterInput, 4> in;
  for (int m = 0; m < 4; ++m) {
    const MeterColumns& mc = kMeterColumns[m];
    in[m].offForTenancy = off[m];
    in[m].replaced = row.asBool(col(mc.replaced));
    in[m].previous = row.asFloat(col(mc.previous));
    in[m].reading = row.asFloat(col(mc.reading));
    in[m].typedUsage = row.asFloat(col(mc.usage));
    in[m].rates = rates[m];
  }
  return in;
}

// The cold-water fee per person of the house's tenancy for a payment type, 0 when it is metered.
Money flatWaterOf(const HouseAndTenancy& h, const BillSettings& s, bool home, const QString& cycle) {
  return bill::FlatWaterFee(h.house.asBool(QStringLiteral("expand11")), meterOff(h.tenancy)[ColdWater], cycle,
                            amount(h.house, "expand12", {QStringLiteral("每人水费")}) *
                                static_cast<int>(h.tenancy.asInt(QStringLiteral("jznum"))),
                            s.readMetersMonthly, home);
}

// Writes the meters computed; on success also the totals, with the house's balance brought in
// when `balanceFromHouse` (a new computation) or the row's own.
bool writeMeters(db::Connection& c, const HouseAndTenancy& h, db::Query& row, const std::array<MeterInput, 4>& in,
                 const MetersResult& r, const BillSettings& s, QString* message, bool balanceFromHouse = true) {
  for (int m = 0; m < 4; ++m) {
    const MeterOutput& out = r.meters[m];
    if (!out.computed) continue;
    const MeterColumns& mc = kMeterColumns[m];
    if (in[m].offForTenancy) {
      row.setValue(col(mc.previous), 0.0);
      row.setValue(col(mc.reading), 0.0);
    }
    row.setValue(col(mc.usage), out.usage);
    if (out.priceUsed) row.setValue(col(mc.price), out.price);
    if (m == Electricity && !in[m].offForTenancy) row.setValue(QStringLiteral("zjdf"), out.surcharge);
    row.setValue(col(mc.cost), out.cost);
  }
  if (!r.ok) {
    if (message) *message = r.message;
    return false;
  }
  if (balanceFromHouse)
    setBillMoney(row, QStringLiteral("up_yskye"), BalanceToBringIn(c, h.house, row.value(QStringLiteral("id"))));
  const Money total = BillTotal(ChargesOfRow(row), s.roundToYuan);
  setBillMoney(row, QStringLiteral("zj"), total);
  setBillMoney(row, QStringLiteral("ysje"), total);
  setBillMoney(row, QStringLiteral("ssje"), total);
  return true;
}

// The house's monthly TV, other and custom fees and the tenancy's cycle, other-fee switch and fee
// validity dates: what the fees of a bill's months are computed from.
void readFeeTerms(const HouseAndTenancy& h, HouseValues& house, TenancyValues& tenancy) {
  static const QString kCustomNumbers[6] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                            QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
  house.tvFee = amount(h.house, "expand13", {QStringLiteral("电视费")});
  house.otherFee = amount(h.house, "expand14", {QStringLiteral("其他费")});
  for (int i = 0; i < 6; ++i)
    house.customFees[i] = amount(h.house, kCustomFees[i], {QStringLiteral("自定义费用"), kCustomNumbers[i]});
  tenancy.cycle = h.tenancy.asString(QStringLiteral("jzlx"));
  tenancy.otherFeeOff = h.tenancy.asBool(QStringLiteral("isswf"));
  tenancy.tvValidUntil = h.tenancy.asDate(QStringLiteral("yxq1"));
  tenancy.otherValidUntil = h.tenancy.asDate(QStringLiteral("yxq2"));
}

}  // namespace

void Tclass_ctr_CB::PrepareReading(const HouseAndTenancy& h, db::Query& row, const QString& month,
                                   const QString& houseId, const QString& tenantName, const QString& cycle,
                                   const QString& settleDay) {
  // A stored bill prepared again (编辑, then 重取前刻度 or another month) reads on from the bill before it.
  const bool stored = row.state() == db::Query::State::Edit && !row.isNull(QStringLiteral("id"));
  const PreviousReadings previous =
      bill::StayPreviousReadings(*connection_, h, houseId, tenantName, stored ? &row : nullptr);
  const PreparedReading p = bill::PrepareReading(
      month, cycle, settleDay, previous, BalanceToBringIn(*connection_, h.house, row.value(QStringLiteral("id"))),
      settings_);
  PrevMonth = p.prevMonth;
  row.setValue(QStringLiteral("upthismonth"), p.prevMonth);
  for (int m = 0; m < 4; ++m) {
    const MeterColumns& mc = kMeterColumns[m];
    row.setValue(col(mc.previous), p.previous.readings[m]);
    row.setValue(col(mc.reading), p.previous.readings[m]);
    row.setValue(col(mc.prevUsage), p.previous.usages[m]);
  }
  row.setValue(QStringLiteral("up_cbdatetime"), p.previous.date.isValid() ? QVariant(p.previous.date) : QVariant());
  setBillMoney(row, QStringLiteral("up_yskye"), p.balance);
  row.setValue(QStringLiteral("cb_update"), p.rentStart);
  row.setValue(QStringLiteral("cb_thisdate"), p.nextSettle.isValid() ? QVariant(p.nextSettle) : QVariant());
}

bool Tclass_ctr_CB::ComputeBill(const HouseAndTenancy& h, db::Query& row, const QString& month, QString* message) {
  RentDue = false;
  int year = 0, monthNumber = 0;
  SplitMonth(month, year, monthNumber);
  const db::Query& t = h.tenancy;
  const db::Query& house = h.house;

  BillInput in;
  in.month = month.trimmed();
  readFeeTerms(h, in.house, in.tenancy);
  in.tenancy.persons = static_cast<int>(t.asInt(QStringLiteral("jznum")));
  in.tenancy.meterOff = meterOff(t);
  in.house.monthlyRent = amount(house, "expand5", {QStringLiteral("每月租金")});
  PaidUntil = bill::PaidUntilBeforeBill(h, row, month);
  in.house.rentValidUntil = PaidUntil;
  in.house.sharedWater = house.asBool(QStringLiteral("expand11"));
  in.house.perPersonWater = amount(house, "expand12", {QStringLiteral("每人水费")});
  in.house.balance = house.asMoney(QStringLiteral("yskye"));
  const std::array<MeterInput, 4> meters =
      meterInputs(h, row, settings_, flatWaterOf(h, settings_, false, t.asString(QStringLiteral("jzlx"))));
  for (int m = 0; m < 4; ++m) {
    in.house.rates[m] = meters[m].rates;
    in.previous[m] = meters[m].previous;
    in.readings[m] = meters[m].reading;
    in.replaced[m] = meters[m].replaced;
    in.typedUsages[m] = meters[m].typedUsage;
  }
  in.sharedWaterShare = row.asMoney(QStringLiteral("ft_sf"));
  in.sharedElecShare = row.asMoney(QStringLiteral("ft_df"));

  const BillValues v = bill::ComputeBill(in, settings_);
  RentDue = v.rent.due;
  FlatWaterAmount = v.flatWater;

  row.setValue(QStringLiteral("enddate"), t.value(QStringLiteral("enddate")));
  row.setValue(QStringLiteral("bm_id"), house.value(QStringLiteral("bm_id")));
  if (settings_.home)
    row.setValue(QStringLiteral("mans"), t.value(QStringLiteral("jznum")));
  else
    row.setValue(QStringLiteral("hth"), t.asString(QStringLiteral("hth")));
  setBillMoney(row, QStringLiteral("fwzj_new"), in.house.monthlyRent);
  setBillMoney(row, QStringLiteral("fwzj"), v.rent.rent);
  row.setValue(QStringLiteral("kh_id"), t.value(QStringLiteral("kh_id")));
  row.setValue(QStringLiteral("jfdate"), t.value(QStringLiteral("jfdate")));
  row.setValue(QStringLiteral("jfdate1"), QDate(year, monthNumber, 1).daysInMonth());
  setBillMoney(row, QStringLiteral("dsf"), v.tv);
  setBillMoney(row, QStringLiteral("swf"), v.other);
  for (int i = 0; i < 6; ++i) setBillMoney(row, customFeeColumn(i), v.custom[i]);
  setBillMoney(row, QStringLiteral("dsf1"), v.tv);
  setBillMoney(row, QStringLiteral("swf1"), v.other);
  FillClientContact(row, t.asString(QStringLiteral("kh_id")));
  // A new bill brings the house's balance in; a stored one computed again (a corrected reading)
  // keeps what it brought in: a balance is brought in once, and the documents that moved it since
  // moved this bill with it.
  return writeMeters(*connection_, h, row, meters, v.meters, settings_, message,
                     row.state() == db::Query::State::Insert);
}

Money Tclass_ctr_CB::rentFrom(const HouseAndTenancy& h, const QDate& paidTo, const QString& month,
                              const QString& cycle) {
  const Money monthly = amount(h.house, "expand5", {QStringLiteral("每月租金")});
  const RentResult r = settings_.home ? bill::HomeRentForMonth(monthly, paidTo, month, cycle, settings_.rentOnEveryBill)
                                      : bill::RentForMonth(monthly, paidTo, month, cycle);
  RentDue = r.due;
  return r.rent;
}

Money Tclass_ctr_CB::RentForMonthStepped(const HouseAndTenancy& h, db::Query& row, const QString& houseId,
                                         const QString& month, const QString& cycle) {
  const QDate paidBefore = bill::PaidUntilBeforeBill(h, row, month);
  const Money byCycle = rentFrom(h, paidBefore, month, cycle);
  // The period's first month begins the day after the house was paid to, even where the bill's
  // own start follows a settlement day moved to month end by the last payment.
  const QDate end = row.asDate(QStringLiteral("zjyxq"));
  const QDate start = paidBefore.isValid() && paidBefore != QDate(2000, 1, 1) && end.isValid() && paidBefore < end
                          ? paidBefore.addDays(1)
                          : row.asDate(QStringLiteral("cb_update"));
  // The split record of a period cut by a step is written whether or not the step is charged.
  const rent::IncreaseRent stepped = rent::RentWithIncreases(*connection_, houseId, row, start, end);
  if (!settings_.useRentIncrease || !RentDue) return byCycle;
  // The house's monthly rent as the bill leaves it (the payment makes it the house's rent): the
  // one in force at the end of the rent period, so that the lists and reports show the rent the
  // tenant pays once a step has come; also when the step came after the first day of the period's
  // last month, which this period charges none of and the next one wholly.
  if (stepped.applies() || stepped.kind == rent::IncreaseRent::Kind::BeforeFirstStep)
    setBillMoney(row, QStringLiteral("fwzj_new"),
                 rent::MonthlyRentOn(rent::LoadIncreaseSchedule(*connection_, houseId), end));
  if (!stepped.applies()) return byCycle;
  // Any step in force governs the period, whichever steps before it are switched off.
  if (stepped.amount == amount(h.house, "expand5", {QStringLiteral("每月租金")})) return byCycle;
  return stepped.amount;
}

void Tclass_ctr_CB::FeesOverMonths(const HouseAndTenancy& h, db::Query& row, const QString& month, int months) {
  if (settings_.feesMonthly) return;
  HouseValues house;
  TenancyValues tenancy;
  readFeeTerms(h, house, tenancy);
  const PeriodFees fees = bill::FeesOfMonths(house, tenancy, month, months, settings_);
  setBillMoney(row, QStringLiteral("dsf"), fees.tv);
  setBillMoney(row, QStringLiteral("swf"), fees.other);
  setBillMoney(row, QStringLiteral("dsf1"), fees.tv);
  setBillMoney(row, QStringLiteral("swf1"), fees.other);
  for (int i = 0; i < 6; ++i) setBillMoney(row, customFeeColumn(i), fees.custom[i]);
}

void Tclass_ctr_CB::FillClientContact(db::Query& row, const QString& clientId) {
  qlonglong id = 0;
  if (!wholeId(clientId, &id)) return;
  db::Query client(connection_);
  client.open(QStringLiteral("select name,expand4,expand2,sbsl1 from baseinfo where flag=2 and id=?"), {id});
  if (client.isEmpty()) return;
  row.setValue(QStringLiteral("lxr"), client.asString(QStringLiteral("name")));
  row.setValue(QStringLiteral("lxdh"), client.asString(QStringLiteral("expand4")));
  row.setValue(QStringLiteral("sfzh"), client.asString(QStringLiteral("expand2")));
  row.setValue(QStringLiteral("sflx_type"), client.value(QStringLiteral("sbsl1")));
}

bool Tclass_ctr_CB::ComputeMeters(const HouseAndTenancy& h, db::Query& row, QString* message) {
  // A stored bill's flat water is of the payment type it charges for, which may have been changed on it.
  const QString billCycle = row.asString(QStringLiteral("jzlx"));
  FlatWaterAmount = flatWaterOf(h, settings_, settings_.home,
                                billCycle.isEmpty() ? h.tenancy.asString(QStringLiteral("jzlx")) : billCycle);
  const std::array<MeterInput, 4> meters = meterInputs(h, row, settings_, FlatWaterAmount);
  return writeMeters(*connection_, h, row, meters, bill::ComputeMeters(meters, FlatWaterAmount, settings_), settings_,
                     message, false);
}
