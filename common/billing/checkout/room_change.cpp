#include "common/billing/checkout/room_change.h"

#include "common/billing/checkout/checkout.h"
#include "common/billing/bills/ctr_cb.h"
#include "common/billing/bills/money_text.h"
#include "common/billing/bills/stale_guard.h"
#include "common/clients/client_records.h"
#include "common/engine/dm_api.h"
#include "common/engine/lookup_checks.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace tenancy {

namespace {

QString s(const char* text) { return QString::fromLatin1(text); }
QString changeDateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

const char* const kDeposits[] = {"yj1", "yj2", "yj3", "yj4"};
const char* const kStayReadings[] = {"rs", "ls", "df", "mq"};

// Thrown for a refusal inside the transaction; the message is shown as it stands.
struct Refused {
  QString message;
};

}  // namespace

std::array<QString, 4> ReadingsLeftOnHouse(db::Connection& c, const QString& houseId) {
  std::array<QString, 4> r = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
  if (!db::isNumber(houseId.trimmed())) return r;
  db::Query last(&c);
  last.open(QStringLiteral("select top 1 rskd,lskd,dbkd,mqkd from tf where fw_id=") + houseId.trimmed() +
            QStringLiteral(" order by tfdate desc,id desc"));
  if (last.isEmpty()) return r;
  for (int m = 0; m < 4; ++m) r[m] = last.value(m).isNull() ? QStringLiteral("0") : db::displayText(last.value(m));
  return r;
}

Outcome MoveTenancy(DataModule& dm, const RoomChange& change) {
  Outcome out;
  db::Connection& c = *dm.connection();
  AppState& st = dm.appState();
  const QString oldId = change.oldHouseId.trimmed(), newId = change.newHouseId.trimmed();
  if (!st.RightDataOperation) {
    out.message = kNoDataRightMessage;
    return out;
  }
  if (!db::isNumber(newId)) {
    out.message = QStringLiteral("房号不能为空!");
    return out;
  }
  if (!db::isNumber(oldId) || oldId == newId) {
    out.message = QStringLiteral("请选择其他房间！");
    return out;
  }
  // The typed start readings, read as every typed number is: "1,250" is 1250; no number is refused.
  std::array<double, 4> typed{};
  for (int m = 0; m < 4; ++m) {
    bool ok = false;
    typed[m] = NumberOfText(change.readings[m], &ok);
    if (!ok) {
      out.message = dm.appSettings().MeterNames[m] + QStringLiteral("刻度输入不正确,请输入数值型!");
      return out;
    }
  }
  const QDate today = Clock::today();
  try {
    db::Transaction transaction(c);
    db::Query oldHouse(&c), newHouse(&c), stay(&c);
    oldHouse.open(QStringLiteral("select * from baseinfo where flag=4 and id=") + oldId);
    newHouse.open(QStringLiteral("select * from baseinfo where flag=4 and id=") + newId);
    stay.open(QStringLiteral("select * from client_into where istrue=true and fw_id=") + oldId +
              QStringLiteral(" order by id desc"));
    // The stay moved is the one the window read, not whichever is current now.
    if (change.stayRead) {
      bill::StaleGuard(c).currentStay(oldId.toLongLong(), change.stayRead->contract, change.stayRead->tenant);
      // A change of tenant keeps the contract but renames the stay; the window moves the tenant it shows.
      if (!stay.isEmpty() && stay.asString(s("zkhname")) != change.stayRead->tenant) throw db::RowChanged();
    }
    if (oldHouse.isEmpty() || stay.isEmpty()) throw Refused{QStringLiteral("该房间还未出租,不能换房!")};
    if (newHouse.isEmpty()) throw Refused{QStringLiteral("房号不能为空!")};
    if (!c.scalar(QStringLiteral("select top 1 id from client_into where istrue=true and fw_id=") + newId).isNull() ||
        newHouse.asBool(s("expand10")))
      throw Refused{QStringLiteral("该房间已经有人住，请选择其他房间！")};
    if (checkout::HasUnpaidBill(c, oldId))
      throw Refused{QStringLiteral("该房有抄表未收费的记录,请先进行收费处理或者删除抄表,再进行退房!")};

    const QString oldCode = oldHouse.asString(s("code")), newCode = newHouse.asString(s("code"));
    const QString tenant = stay.asString(s("zkhname"));
    // The deposits of the stay and those it paid with extra fees (as its check-out would take them)
    // move with it to the new house.
    const std::array<Money, 4> extra =
        checkout::StayExtraFeeDeposits(c, oldCode, tenant, stay.asString(s("hth")), false);
    Money deposit = stay.asMoney(s("sbyj"));
    std::array<double, 4> deposits{};
    for (int i = 0; i < 4; ++i) {
      deposit += extra[i];
      deposits[i] = (stay.asMoney(s(kDeposits[i])) + extra[i]).toYuan();
    }
    const Money balance = oldHouse.asMoney(s("yskye"));
    const QVariant paidTo = oldHouse.value(s("zjyxq"));
    const QString phone = db::isNumber(stay.asString(s("kh_id")))
                              ? db::displayText(c.scalar(QStringLiteral("select expand4 from baseinfo where id=") +
                                                         stay.asString(s("kh_id"))))
                              : stay.asString(s("lxdh"));

    // The check-out record of the old house: the whole deposit back, nothing charged.
    db::Query tf(&c);
    tf.open(QStringLiteral("select * from tf where id=0"));
    tf.insert();
    tf.setValue(s("cldate"), today);
    tf.setValue(s("tfdate"), today);
    tf.setValue(s("fw_id"), oldId.toLongLong());
    tf.setValue(s("fw_code"), oldCode);
    tf.setValue(s("glc"), oldHouse.asString(s("expand30")));
    tf.setValue(s("kdr"), st.OperatorName);
    tf.setValue(s("lxr"), tenant);
    tf.setValue(s("lxdh"), phone);
    tf.setValue(s("jzlx"), stay.asString(s("jzlx")));
    tf.setValue(s("hth"), stay.asString(s("hth")));
    tf.setValue(s("kh_id"), stay.value(s("kh_id")));
    tf.setValue(s("client_into_id"), stay.value(s("id")));
    tf.setValue(s("fwzj"), oldHouse.asFloat(s("expand5")));
    for (const char* col : {"thfz", "wyj", "rsfy", "lsfy", "ydfy", "mqfy", "dsf", "swf", "field1", "field2",
                            "field3", "field4", "field5", "field6", "rsyl1", "lsyl1", "ydl1", "mqyl1"})
      tf.setValue(s(col), 0.0);
    // The balance that leaves the old house with the tenant, as any check-out records it; the
    // new stay takes it in, so the day's ledger counts it once.
    tf.setValue(s("yskye"), balance.toYuan());
    tf.setValue(s("yj"), deposit.toYuan());
    tf.setValue(s("tfje"), deposit.toYuan());
    for (int i = 0; i < 4; ++i) tf.setValue(s(kDeposits[i]), deposits[i]);
    // The readings the stay reached: its newest bill, else its check-in readings.
    db::Query bill(&c);
    bill.open(QStringLiteral("select top 1 rs,ls,df,mq from cb where ") +
              ::bill::StayBillsCondition(oldId, stay.asString(s("hth")), tenant) + QStringLiteral(" order by thismonth desc"));
    const db::Query& readings = bill.isEmpty() ? stay : bill;
    const char* prev[] = {"uprs", "upls", "upydl", "upmqyl"};
    const char* now[] = {"rskd", "lskd", "dbkd", "mqkd"};
    for (int m = 0; m < 4; ++m) {
      tf.setValue(s(prev[m]), readings.asFloat(s(kStayReadings[m])));
      tf.setValue(s(now[m]), readings.asFloat(s(kStayReadings[m])));
    }
    tf.setValue(s("dxze"), bill::Capitals(deposit));
    out.checkoutNumber = dm.PostDocument(tf, 5, oldCode, tenant);

    // The old house is left.
    c.execute(QStringLiteral("update client_into set istrue=false,tfdate=#") + changeDateText(today) +
              QStringLiteral("# where istrue=true and fw_id=") + oldId);
    c.execute(QStringLiteral("update baseinfo set yskye=0,expand10=false,zjyxq=null,zjyxq_ys=null,expand9=") +
              db::quote(changeDateText(today)) + QStringLiteral(" where flag=4 and id=") + oldId);
    c.execute(QStringLiteral("update cb set istrue=false where fw_id=") + oldId);

    // The new stay carries the old one's deposits, dates and balance.
    std::array<double, 4> start = typed;
    if (change.readings[0].trimmed().isEmpty()) {
      const std::array<QString, 4> left = ReadingsLeftOnHouse(c, newId);
      for (int m = 0; m < 4; ++m) start[m] = NumberOfText(left[m]);
    }
    db::Query ns(&c);
    ns.open(QStringLiteral("select * from client_into where id=0"));
    ns.insert();
    const int stayId = dm.NextId(QStringLiteral("client_into"));
    ns.setValue(s("id"), stayId);
    ns.setValue(s("hth"), QString::number(stayId));
    ns.setValue(s("fw_id"), newId.toLongLong());
    ns.setValue(s("fwcode"), newHouse.asString(s("dxze")));
    ns.setValue(s("fw_code"), newCode);
    ns.setValue(s("glc"), newHouse.asString(s("expand30")));
    ns.setValue(s("bm_id"), newHouse.value(s("bm_id")));
    ns.setValue(s("fwzj"), newHouse.asFloat(s("expand5")));
    // Everything of the stay that its later bills and its check-out read: the household, the
    // contract, the cycle, the fee dates and which meters and fees it pays.
    for (const char* col : {"kh_id", "zkhname", "sfzh", "kh_id1", "kh_id2", "kh_id3", "kh_id4", "kh_id5", "enddate", "enddate_old",
                            "jfdate", "jfdate_old", "jzlx", "jzlx_old", "sflx_type", "tq_ts", "jznum", "bszj", "yxq1", "yxq2",
                            "zjdzrq", "isdsf", "isswf", "isls", "isrs", "isdf", "ismq"})
      ns.setValue(s(col), stay.value(s(col)));
    ns.setValue(s("lxdh"), phone);
    ns.setValue(s("sbyj"), deposit.toYuan());
    // The deposits arrive as received; the balance comes in on top of them, so that the row's
    // own sums hold (due less received is the balance) and a correction keeps it.
    ns.setValue(s("ysje"), (deposit + balance).toYuan());
    ns.setValue(s("hj"), deposit.toYuan());
    for (int i = 0; i < 4; ++i) ns.setValue(s(kDeposits[i]), deposits[i]);
    for (const char* col : {"yjfy", "rzds", "rzqt", "field1", "field2", "field3", "field4", "field5", "field6", "czje", "zpq"})
      ns.setValue(s(col), 0.0);
    ns.setValue(s("yjfz"), 1);
    ns.setValue(s("startdate"), today);
    ns.setValue(s("cs_cb_date"), today);
    ns.setValue(s("kdrq"), today);
    // The move charges no rent: the stay is paid up to where the old house was.
    ns.setValue(s("zjyxq"), paidTo);
    ns.setValue(s("zjyxq_zx"), paidTo);
    ns.setValue(s("zjyxq_sd"), oldHouse.value(s("zjyxq_sd")));
    ns.setValue(s("yskye"), balance.toYuan());
    for (int m = 0; m < 4; ++m) ns.setValue(s(kStayReadings[m]), start[m]);
    ns.setValue(s("memo"), change.memo);
    ns.setValue(s("kdr"), st.OperatorName);
    ns.setValue(s("oprname"), st.OperatorName);
    ns.setValue(s("dxze"), bill::Capitals(deposit));
    ns.setValue(s("istrue"), true);
    out.checkinNumber = dm.PostDocument(ns, 4, newCode, tenant);
    // The old stay's documents follow it: their corrections reach the house it lives in now.
    c.executeNative(QStringLiteral("UPDATE client_into SET moved_to=?1 WHERE id=?2"), {stayId, stay.value(s("id"))});

    // The new house is let from the old paid-up-to date with the stay's balance as its balance,
    // and takes the stay's reminder days, settlement date and reminder date as a check-in sets
    // them, so that it comes up for its rent like the old house would have.
    const QVariant settleDate = oldHouse.value(s("zjyxq_sd"));
    const int reminderDays = static_cast<int>(stay.asInt(s("tq_ts")));
    auto dateOrNull = [](const QVariant& d) {
      return d.isNull() ? QStringLiteral("null") : db::quote(changeDateText(d.toDate()));
    };
    c.execute(QStringLiteral("update baseinfo set expand10=true,yskye=") + balance.toPlainText() +
              QStringLiteral(",zjyxq=") + dateOrNull(paidTo) +
              QStringLiteral(",zjyxq_sd=") + dateOrNull(settleDate) + QStringLiteral(",tq_ts=") +
              QString::number(reminderDays) + QStringLiteral(",zjyxq_ys=") +
              dateOrNull(paidTo.isNull() ? QVariant() : QVariant(paidTo.toDate().addDays(-reminderDays))) +
              QStringLiteral(" where flag=4 and id=") + newId);
    const QString building = db::displayText(c.scalar(
        QStringLiteral("select b.code from baseinfo a,baseinfo b where a.flag=4 and b.flag=16 and a.expand7=b.expand4 "
                       "and a.id=") + newId));
    c.execute(QStringLiteral("update baseinfo set expand8=") + newId + QStringLiteral(",zjyxq=") +
              db::quote(changeDateText(today)) + QStringLiteral(",js_man=") + db::quote(newCode) + QStringLiteral(",zdb=") +
              db::quote(newCode) + QStringLiteral(",expand6=") + db::quote(building) +
              QStringLiteral(" where flag=2 and istrue=true and zdb=") + db::quote(oldCode));
    transaction.commit();
    out.done = true;
  } catch (const Refused& r) {
    out.message = r.message;
  } catch (const db::RowChanged& e) {
    out.message = e.message();
  } catch (const db::Error& e) {
    out.message = QStringLiteral("换房没有保存：") + e.message();
  }
  if (!out.done) out.checkoutNumber = out.checkinNumber = QString();
  return out;
}

QString PhotoName(const QString& name, const QString& idNumber) {
  const QString n = clients::SafeFileName(name.trimmed() + QLatin1Char('_') + idNumber.trimmed());
  return n.isEmpty() ? QStringLiteral("photo") : n;
}

StayAsRead CurrentStayOf(db::Connection& c, const QString& houseId) {
  StayAsRead read;
  if (!db::isNumber(houseId.trimmed())) return read;
  db::Query stay(&c);
  stay.open(QStringLiteral("select hth,zkhname from client_into where istrue=true and fw_id=? order by id desc"),
            {houseId.trimmed().toLongLong()});
  if (stay.isEmpty()) return read;
  read.contract = stay.asString(s("hth"));
  read.tenant = stay.asString(s("zkhname"));
  return read;
}

Outcome ChangeTenant(DataModule& dm, db::Query& client, const QString& houseId, const QString& houseCode,
                     const std::optional<StayAsRead>& read) {
  Outcome out;
  AppState& st = dm.appState();
  if (!st.RightDataOperation) {
    out.message = QStringLiteral("你没数据操作权力，不能操作数据！");
    return out;
  }
  const QString name = client.asString(s("name")).trimmed();
  if (name.isEmpty()) {
    out.message = QStringLiteral("客户名称不能为空!");
    return out;
  }
  if (client.asString(s("expand2")).trimmed().isEmpty()) {
    out.message = QStringLiteral("身份证号不能为空!");
    return out;
  }
  db::Connection& c = *dm.connection();
  try {
    db::Transaction transaction(c);
    // The stay renamed is the one the window read, not whichever is current now.
    if (read) bill::StaleGuard(c).currentStay(houseId.trimmed().toLongLong(), read->contract, read->tenant);
    if (client.isNull(s("id"))) client.setValue(s("id"), dm.NextId(QStringLiteral("baseinfo")));
    const QString id = client.asString(s("id"));
    if (client.asString(s("code")).isEmpty()) client.setValue(s("code"), id);
    client.setValue(s("flag"), 2);
    if (client.asString(s("expand7")).isEmpty()) client.setValue(s("expand7"), dm.appSettings().DefaultClientCompany);
    if (client.isNull(s("expand15"))) client.setValue(s("expand15"), Clock::today());
    client.setValue(s("istrue"), true);
    client.setValue(s("zdb"), houseCode);
    client.setValue(s("js_man"), houseCode);
    if (db::isNumber(houseId.trimmed())) client.setValue(s("expand8"), houseId.trimmed().toLongLong());
    db::Query stay(&c);
    stay.open(QStringLiteral("select zkhname,hth from client_into where istrue=true and fw_code=") + db::quote(houseCode));
    c.execute(QStringLiteral("update client_into set lxdh=") + db::quote(client.asString(s("expand4"))) +
              QStringLiteral(",sfzh=") + db::quote(client.asString(s("expand2"))) + QStringLiteral(",kh_id=") + id +
              QStringLiteral(",zkhname=") + db::quote(name) + QStringLiteral(" where istrue=true and fw_code=") +
              db::quote(houseCode));
    if (c.changes() == 0) throw Refused{houseCode + QStringLiteral("房号还没出租，不能更换租户！")};
    // The stay keeps the deposits its former tenant paid with extra fees.
    checkout::RefileStayDocuments(c, houseId, houseCode, stay.asString(s("hth")), stay.asString(s("zkhname")), name);
    dm.PostWithLog(client, houseCode, name);
    transaction.commit();
    st.CurClientId = id;
    out.done = true;
  } catch (const Refused& r) {
    out.message = r.message;
  } catch (const db::RowChanged& e) {
    out.message = e.message();
  } catch (const db::Error& e) {
    out.message = QStringLiteral("更换租户没有保存：") + e.message();
  }
  return out;
}

Outcome EditTenant(DataModule& dm, db::Query& client) {
  Outcome out;
  if (!dm.appState().RightDataOperation) {
    out.message = QStringLiteral("你没数据操作权力，不能操作数据！");
    return out;
  }
  db::Connection& c = *dm.connection();
  const QString id = client.asString(s("id")).trimmed();
  try {
    db::Transaction transaction(c);
    // The tenant saved over is the one the window read, not another operator's edit of him since.
    if (client.state() == db::Query::State::Edit) client.requireUnchanged();
    if (db::isNumber(id))
      c.execute(QStringLiteral("update client_into set lxdh=") + db::quote(client.asString(s("expand4"))) +
                QStringLiteral(",sfzh=") + db::quote(client.asString(s("expand2"))) +
                QStringLiteral(" where istrue=true and kh_id=") + id);
    dm.PostWithLog(client, client.asString(s("zdb")), client.asString(s("name")));
    transaction.commit();
    out.done = true;
  } catch (const db::Error& e) {
    out.message = QStringLiteral("租户资料没有保存：") + e.message();
  }
  return out;
}

}  // namespace tenancy
