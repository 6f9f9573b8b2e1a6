// What a room change, a change of tenant, a check-in correction, a reading correction, a check-out
// record's readings, a shared meter's refusal and a batch reading write, by the model's own reading
// of the rows they come from.
#include <array>

#include "common/billing/checkout/room_change.h"
#include "common/billing/readings/shared_meters.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

const char* const kStayReadingColumns[4] = {"rs", "ls", "df", "mq"};
const char* const kCheckoutFinals[4] = {"rskd", "lskd", "dbkd", "mqkd"};
const char* const kDepositColumns[4] = {"yj1", "yj2", "yj3", "yj4"};

bool hasCurrentStay(db::Connection& c, const QString& condition) {
  return c.scalar(QStringLiteral("select count(*) from client_into where istrue=true and ") + condition).toInt() > 0;
}

}  // namespace

void World::checkRoomChangeRows(const tenancy::RoomChange& change, const tenancy::Outcome& r, qlonglong from,
                                qlonglong to) {
  db::Connection& cn = conn();
  const QString where = QStringLiteral("house %1 to %2").arg(from).arg(to);
  if (!r.done) {
    // A house whose stay is still current is let: its move is never refused as of a vacant house.
    if (r.message.contains(QStringLiteral("该房间还未出租")) && hasCurrentStay(cn, QStringLiteral("fw_id=%1").arg(from)))
      listViolation(QStringLiteral("a room change from a let house is not refused as vacant"), where,
                    QStringLiteral("moved"), r.message);
    return;
  }
  db::Query stay(&cn);
  stay.open(QStringLiteral("select * from client_into where istrue=true and fw_id=%1 order by id desc").arg(to));
  db::Query old(&cn);
  old.open(QStringLiteral("select * from client_into where moved_to=%1").arg(stay.asInt("id")));
  if (stay.isEmpty() || old.isEmpty()) return;
  // The stay moved is the one the window read.
  if (change.stayRead && stay.asString("zkhname") != change.stayRead->tenant)
    listViolation(QStringLiteral("a room change moves the stay its window read"), where, change.stayRead->tenant,
                  stay.asString("zkhname"));
  db::Query tf(&cn);
  tf.open(QStringLiteral("select * from tf where client_into_id=%1 order by id desc").arg(old.asInt("id")));
  if (!tf.isEmpty()) {
    // The old house's record names the stay's client and refunds, deposit by deposit, what the new
    // stay takes in.
    if (tf.asString("kh_id") != old.asString("kh_id"))
      listViolation(QStringLiteral("a room change's check-out record names the stay's client"), where,
                    old.asString("kh_id"), tf.asString("kh_id"));
    Money sum;
    QStringList moved, recorded;
    for (const char* col : kDepositColumns) {
      sum += tf.asMoney(QLatin1String(col));
      moved << stay.asMoney(QLatin1String(col)).toText();
      recorded << tf.asMoney(QLatin1String(col)).toText();
    }
    if (moved != recorded || sum != tf.asMoney("yj"))
      listViolation(QStringLiteral("a room change's check-out record refunds each deposit the new stay takes, adding up to "
                                   "its deposit"),
                    where, moved.join(QLatin1Char(' ')) + QStringLiteral(" = ") + tf.asMoney("yj").toText(),
                    recorded.join(QLatin1Char(' ')) + QStringLiteral(" = ") + sum.toText());
  }
  // Without typed start readings the new stay starts from where the last stay to leave the new
  // house left its meters (the latest check-out record by day, then by number), else from 0.
  if (!change.readings[0].trimmed().isEmpty()) return;
  db::Query records(&cn);
  records.open(QStringLiteral("select id,tfdate,rskd,lskd,dbkd,mqkd from tf where fw_id=%1").arg(to));
  std::array<double, 4> left{};
  QDate lastDay;
  qlonglong lastId = 0;
  for (records.first(); !records.eof(); records.next()) {
    const QDate d = records.asDate("tfdate");
    const qlonglong id = records.asInt("id");
    if (lastId && (d < lastDay || (d == lastDay && id < lastId))) continue;
    lastDay = d;
    lastId = id;
    for (int m = 0; m < 4; ++m) left[m] = records.asFloat(QLatin1String(kCheckoutFinals[m]));
  }
  QStringList expected, actual;
  for (int m = 0; m < 4; ++m) {
    expected << QString::number(left[m]);
    actual << QString::number(stay.asFloat(QLatin1String(kStayReadingColumns[m])));
  }
  if (expected != actual)
    listViolation(QStringLiteral("a room change without typed readings starts from the new house's last check-out"),
                  where + QStringLiteral(" tf %1").arg(lastId), expected.join(QLatin1Char(' ')), actual.join(QLatin1Char(' ')));
}

void World::checkTenantChangeRefusal(const QString& houseCode, const QString& refusal) {
  if (refusal.contains(QStringLiteral("还没出租")) && hasCurrentStay(conn(), QStringLiteral("fw_code=") + db::quote(houseCode)))
    listViolation(QStringLiteral("a change of tenant of a let house is not refused as vacant"), houseCode,
                  QStringLiteral("changed"), refusal);
}

void World::checkHouseFollowsCorrection(qlonglong stayId) {
  // lodgedesk's house shows its current stay's reminder days and deposits, as corrected.
  if (program_ == Program::Home) return;
  db::Query stay(&conn());
  stay.open(QStringLiteral("select fw_id,istrue,tq_ts,yj1,yj2,yj3,yj4 from client_into where id=%1").arg(stayId));
  if (stay.isEmpty() || !stay.asBool("istrue")) return;
  db::Query house(&conn());
  house.open(QStringLiteral("select tq_ts,yj1,yj2,yj3,yj4,expand4 from baseinfo where flag=4 and id=%1").arg(stay.asInt("fw_id")));
  if (house.isEmpty()) return;
  Money total;
  QString expected = stay.asString("tq_ts"), actual = house.asString("tq_ts");
  for (const char* col : kDepositColumns) {
    total += stay.asMoney(QLatin1String(col));
    expected += QLatin1Char(' ') + stay.asMoney(QLatin1String(col)).toText();
    actual += QLatin1Char(' ') + house.asMoney(QLatin1String(col)).toText();
  }
  expected += QStringLiteral(" = ") + total.toText();
  actual += QStringLiteral(" = ") + Money::fromYuan(house.asString("expand4").toDouble()).toText();
  if (expected != actual)
    listViolation(QStringLiteral("a corrected stay's house takes its reminder days and deposits"),
                  QStringLiteral("client_into %1").arg(stayId), expected, actual);
}

void World::checkCorrectedReadings(qlonglong billId, const std::array<std::optional<double>, 4>& typed) {
  db::Query bill(&conn());
  bill.open(QStringLiteral("select * from cb where id=%1").arg(billId));
  if (bill.isEmpty()) return;
  const QString where = bill.asString("fw_code") + QStringLiteral(" cb %1").arg(billId);
  // Each meter keeps the reading typed for it, but one the stay is not billed for, which reads 0.
  static const char* const offColumns[4] = {"isrs", "isls", "isdf", "ismq"};
  db::Query stay(&conn());
  stay.open(QStringLiteral("select * from client_into where istrue=true and fw_id=%1 order by id desc").arg(bill.asInt("fw_id")));
  for (int m = 0; m < 4; ++m)
    if (typed[m] && !(!stay.isEmpty() && stay.asBool(QLatin1String(offColumns[m]))) && bill.asFloat(QLatin1String(kStayReadingColumns[m])) != *typed[m])
      listViolation(QStringLiteral("a reading correction stores the readings typed"), where + QStringLiteral(" meter %1").arg(m),
                    QString::number(*typed[m]), QString::number(bill.asFloat(QLatin1String(kStayReadingColumns[m]))));
  // A corrected reading takes no shared meter's share until the allocation is run again.
  if (!bill.asMoney("ft_sf").isZero() || !bill.asMoney("ft_df").isZero())
    listViolation(QStringLiteral("a reading correction drops the shared meters' shares"), where, QStringLiteral("0 0"),
                  bill.asMoney("ft_sf").toText() + QLatin1Char(' ') + bill.asMoney("ft_df").toText());
}

void World::checkRecordReadingsStored(qlonglong recordId, int meter, double reading, double usage) {
  static const char* const usages[4] = {"rsyl1", "lsyl1", "ydl1", "mqyl1"};
  db::Query tf(&conn());
  tf.open(QStringLiteral("select * from tf where id=%1").arg(recordId));
  if (tf.isEmpty()) return;
  const double storedReading = tf.asFloat(QLatin1String(kCheckoutFinals[meter]));
  const double storedUsage = tf.asFloat(QLatin1String(usages[meter]));
  if (storedReading != reading || storedUsage != usage)
    listViolation(QStringLiteral("check-out record correction: the readings and usage typed are stored"),
                  QStringLiteral("tf %1 meter %2").arg(recordId).arg(meter),
                  QStringLiteral("%1 / %2").arg(reading).arg(usage), QStringLiteral("%1 / %2").arg(storedReading).arg(storedUsage));
}

void World::checkAllocationRefusal(bool water, const QString& meter, const QString& month, const QString& refusal) {
  // Refused as "nothing to weigh" only when no bill of the month on the meter has a fee of the kind.
  if (!refusal.contains(QStringLiteral("合计金额为0"))) return;
  const AllocationBills a = readAllocationBills(water, meter, month);
  Money weighed;
  for (const auto& b : a.bills)
    if (b.basis > Money()) weighed += b.basis;
  if (weighed > Money())
    listViolation(QStringLiteral("shared meter: an allocation over bills with fees of the kind is not refused as 0"),
                  QStringLiteral("meter %1 %2").arg(meter, month), weighed.toText(), refusal);
}

void World::checkBatchBillsNameMeters(qlonglong lastBillBefore) {
  // Each bill the batch made shows its house's electricity meter and inner code.
  db::Query q(&conn());
  q.open(QStringLiteral("select a.id,a.zdb as billed,b.zdb as meter,a.fwcode,b.dxze from cb a,baseinfo b where b.flag=4 "
                        "and b.id=a.fw_id and a.id>%1")
             .arg(lastBillBefore));
  for (q.first(); !q.eof(); q.next())
    if (q.asString("billed") != q.asString("meter") || q.asString("fwcode") != q.asString("dxze"))
      listViolation(QStringLiteral("a batch-read bill names its house's meter and inner code"),
                    QStringLiteral("cb %1").arg(q.asInt("id")), q.asString("meter") + QLatin1Char(' ') + q.asString("dxze"),
                    q.asString("billed") + QLatin1Char(' ') + q.asString("fwcode"));
}

void World::checkBatchBillsReadSheet(qlonglong lastBillBefore) {
  // Each bill the batch made holds its sheet row's current reading of every meter its stay is
  // billed on (a meter off for the stay is stored as 0); the previous ones are checked read on.
  struct Meter {
    const char *now, *off;
  };
  static const Meter meters[4] = {{"rs", "isrs"}, {"ls", "isls"}, {"df", "isdf"}, {"mq", "ismq"}};
  db::Query q(&conn());
  q.open(QStringLiteral("select a.id,a.rs,a.ls,a.df,a.mq,p.rs as p_rs,p.ls as p_ls,p.df as p_df,p.mq as p_mq,s.isrs,s.isls,"
                        "s.isdf,s.ismq from cb a,plcb p,client_into s where p.fw_id=a.fw_id and s.fw_id=a.fw_id and "
                        "s.istrue=true and a.id>%1")
             .arg(lastBillBefore));
  for (q.first(); !q.eof(); q.next()) {
    QString stored, sheet;
    for (const Meter& m : meters) {
      const bool off = q.asBool(QLatin1String(m.off));
      stored += QStringLiteral("%1 ").arg(q.asFloat(QLatin1String(m.now)));
      sheet += QStringLiteral("%1 ").arg(off ? 0.0 : q.asFloat(QStringLiteral("p_") + QLatin1String(m.now)));
    }
    if (stored != sheet)
      listViolation(QStringLiteral("a batch-read bill holds its sheet row's readings"), QStringLiteral("cb %1").arg(q.asInt("id")),
                    sheet, stored);
  }
}

void World::checkBatchBillsAlone(qlonglong lastBillBefore) {
  // A month has one current bill per house: the batch makes none where one was made since its list.
  db::Query q(&conn());
  q.open(QStringLiteral("select id,fw_id,thismonth from cb where istrue=true and id>%1").arg(lastBillBefore));
  for (q.first(); !q.eof(); q.next())
    if (conn().scalar(QStringLiteral("select count(*) from cb where istrue=true and fw_id=%1 and thismonth=%2")
                          .arg(q.asInt("fw_id")).arg(db::quote(q.asString("thismonth")))).toInt() > 1)
      listViolation(QStringLiteral("a batch reading makes no second bill of a house's month"),
                    QStringLiteral("cb %1 house %2 %3").arg(q.asInt("id")).arg(q.asInt("fw_id")).arg(q.asString("thismonth")),
                    QStringLiteral("refused as read"), QStringLiteral("made"));
}

}  // namespace sim
