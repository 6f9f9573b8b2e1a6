// The rows a command writes beside its amounts: the audit row of a stay's deletion and of a
// check-out record's correction, a deleted stay's bills no longer current, the check-out record's
// phone, tenant and payment type, a settled bill's branch, entry day and reading day, the rent-date list's dates, and the
// payment window's open bills in their houses' display order.
#include <cmath>
#include <optional>

#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

qlonglong World::lastAuditId() {
  return conn().scalar(QStringLiteral("select coalesce(max(id),0) from log1")).toLongLong();
}

void World::checkAuditRow(const QString& what, qlonglong auditBefore, const QString& action, const QString& key) {
  // One audit row of the action since, naming the window's function, the row's key and the operator.
  const AppState& st = dm_->appState();
  db::Query q(&conn());
  q.open(QStringLiteral("select gn,fw_code,czr from log1 where id>%1 and dz=%2").arg(auditBefore).arg(db::quote(action)));
  const QString want = QStringLiteral("1: %1 %2 %3").arg(st.CurrentFunctionTitle, key, st.OperatorName);
  const QString got = q.isEmpty() ? QStringLiteral("0")
                                  : QStringLiteral("%1: %2 %3 %4")
                                        .arg(q.recordCount())
                                        .arg(q.asString("gn"), q.asString("fw_code"), q.asString("czr"));
  if (got != want)
    listViolation(what + QStringLiteral(" writes one audit row ") + action, QStringLiteral("log1 after %1").arg(auditBefore),
                  want, got);
}

World::HeldBills World::currentBillsOf(qlonglong house) {
  HeldBills held;
  db::Query q(&conn());
  q.open(QStringLiteral("select * from cb where istrue=true and fw_id=%1").arg(house));
  for (q.first(); !q.eof(); q.next())
    for (int f = 0; f < q.fieldCount(); ++f) held[q.asInt("id")][q.fieldName(f).toLower()] = q.value(f).toString();
  return held;
}

void World::checkDeletedStayBills(qlonglong house, const HeldBills& held) {
  // A deleted stay's bills no longer count to its house, as a check-out's, and are marked as of a
  // deleted stay, so that a later correction of one moves no other stay; every other column of
  // each stays as it was.
  const QList<qlonglong> current = ids(QStringLiteral("select id from cb where istrue=true and fw_id=%1 order by id").arg(house));
  if (!current.isEmpty())
    listViolation(QStringLiteral("a deleted current stay's bills are no longer current"), QStringLiteral("house %1").arg(house),
                  QStringLiteral("none current"), QStringLiteral("cb %1").arg(current.first()));
  db::Query q(&conn());
  for (const auto& [id, columns] : held) {
    q.open(QStringLiteral("select * from cb where id=%1").arg(id));
    QStringList want, got;
    if (q.isEmpty()) got << QStringLiteral("deleted");
    else
      for (int f = 0; f < q.fieldCount(); ++f) {
        const QString name = q.fieldName(f).toLower();
        const QString stored = name == QLatin1String("istrue") || name == QLatin1String("stay_deleted")
                                   ? QString::number(q.asBool(name)) : q.value(f).toString();
        const QString expected = name == QLatin1String("istrue")         ? QStringLiteral("0")
                                 : name == QLatin1String("stay_deleted") ? QStringLiteral("1")
                                 : columns.count(name)                   ? columns.at(name) : QString();
        if (stored != expected) want << name + QLatin1Char('=') + expected, got << name + QLatin1Char('=') + stored;
      }
    if (!got.isEmpty())
      listViolation(QStringLiteral("a deleted current stay's bills are kept, no longer current and marked as of a deleted stay"),
                    QStringLiteral("cb %1").arg(id), want.join(QLatin1Char(' ')), got.join(QLatin1Char(' ')));
  }
}

void World::checkCheckoutRecordPhone(qlonglong record) {
  // The check-out record names the tenant's phone as the client's row holds it; another operator
  // may correct the tenant after the window read the phone.
  if (!otherWhat_.isEmpty()) return;
  db::Query q(&conn());
  q.open(QStringLiteral("select t.lxdh,c.expand4 from tf t,baseinfo c where c.flag=2 and c.id=t.kh_id and t.id=%1").arg(record));
  if (!q.isEmpty() && q.asString("lxdh") != q.asString("expand4"))
    listViolation(QStringLiteral("a check-out record names the tenant's phone"), QStringLiteral("tf %1").arg(record),
                  q.asString("expand4"), q.asString("lxdh"));
}

void World::checkCheckoutRecordStay(qlonglong record) {
  // The check-out record names the tenant and payment type of the stay it ends as stored at its
  // save: another operator may have changed either after the window read the stay.
  db::Query q(&conn());
  q.open(QStringLiteral("select t.kh_id,t.jzlx,s.kh_id as tenant,s.jzlx as cycle from tf t,client_into s "
                        "where s.id=t.client_into_id and t.id=%1").arg(record));
  if (q.isEmpty()) return;
  const QString stored = q.asString("kh_id").trimmed() + QLatin1Char(' ') + q.asString("jzlx").trimmed();
  const QString stay = q.asString("tenant").trimmed() + QLatin1Char(' ') + q.asString("cycle").trimmed();
  if (stored != stay)
    listViolation(QStringLiteral("a check-out record names the tenant and payment type of the stay it ends"),
                  QStringLiteral("tf %1").arg(record), stay, stored);
}

void World::checkRentDateList(const QList<qlonglong>& listed) {
  // A house is listed for a wrong rent date with the date it should have, never its own; a date
  // never set (2000-01-01) is listed without one.
  const QDate neverSet(2000, 1, 1);
  db::Query q(&conn());
  for (qlonglong id : listed) {
    q.open(QStringLiteral("select zjyxq,www_date from baseinfo where id=%1").arg(id));
    const QDate paidTo = q.asDate("zjyxq"), should = q.asDate("www_date");
    if (paidTo == neverSet ? should.isValid() : !should.isValid() || should == paidTo)
      listViolation(QStringLiteral("the rent-date list shows the date a house should have, not its own"),
                    QStringLiteral("house %1 paid until '%2'").arg(id).arg(q.asString("zjyxq")),
                    paidTo == neverSet ? QStringLiteral("none") : QStringLiteral("another date"), q.asString("www_date"));
  }
}

void World::checkSettledBillRow(qlonglong bill, qlonglong house) {
  // The settled bill names its house's branch, holds the day it was entered, and its settlement day
  // is the day it was read on.
  db::Query q(&conn());
  q.open(QStringLiteral("select b.glc,b.jfdate1,b.cbdatetime,b.cldate,h.expand30 from cb b,baseinfo h where h.id=b.fw_id and b.id=%1 and "
                        "h.id=%2")
             .arg(bill)
             .arg(house));
  if (q.isEmpty()) return;
  const QString where = QStringLiteral("cb %1").arg(bill);
  // The window took the office when it opened: another operator may change the house's meanwhile.
  if (otherWhat_.isEmpty() && q.asString("glc") != q.asString("expand30"))
    listViolation(QStringLiteral("a settled bill names its house's branch"), where, q.asString("expand30"), q.asString("glc"));
  if (!q.asDate("cldate").isValid())
    listViolation(QStringLiteral("a settled bill holds the day it was entered"), where, QStringLiteral("a date"), QStringLiteral("none"));
  const QDate read = q.asDate("cbdatetime");
  if (read.isValid() && q.asInt("jfdate1") != read.day())
    listViolation(QStringLiteral("a settled bill's reading day is the day of its reading date"), where,
                  QString::number(read.day()), QString::number(q.asInt("jfdate1")));
  // Each meter it charged by its units shows the house's unit price (the notice prints it); cold
  // water, which may be charged by the head without a price, is left out.
  db::Query p(&conn());
  p.open(QStringLiteral("select b.rsfy,b.lsfy,b.ydfy,b.mqfy,b.rsyl,b.lsyl,b.ydl,b.mqyl,b.rsprice,b.sfprice,b.dfprice,b.mqprice,"
                        "h.z1,h.z2,h.z3,h.z4 from cb b,baseinfo h where h.id=b.fw_id and b.id=%1")
             .arg(bill));
  if (p.isEmpty() || !otherWhat_.isEmpty()) return;
  const char* const cost[] = {"rsfy", "lsfy", "ydfy", "mqfy"};
  const char* const usage[] = {"rsyl", "lsyl", "ydl", "mqyl"};
  const char* const price[] = {"rsprice", "sfprice", "dfprice", "mqprice"};
  for (int m = 0; m < 4; ++m) {
    if (m == 1) continue;
    if (p.asFloat(QLatin1String(usage[m])) <= 0 || p.asMoney(QLatin1String(cost[m])).isZero()) continue;
    const double want = p.asFloat(QStringLiteral("z%1").arg(m + 1)), got = p.asFloat(QLatin1String(price[m]));
    if (std::abs(want - got) > 1e-9)
      listViolation(QStringLiteral("a settled bill shows the unit price of each meter it charged by its units"),
                    where + QLatin1Char(' ') + QLatin1String(price[m]), QString::number(want), QString::number(got));
  }
}

void World::checkOpenBillsOrder(const QString& sql, const QString& how) {
  // The payment window's open bills run in their houses' display order, none set first.
  checkDisplayOrder(QStringLiteral("the payment window lists its open bills"), sql, how);
}

void World::checkDisplayOrder(const QString& list, const QString& sql, const QString& how) {
  db::Query q(&conn());
  q.open(sql);
  QStringList shown;
  bool sorted = true;
  std::optional<qlonglong> last;
  for (q.first(); !q.eof(); q.next()) {
    const std::optional<qlonglong> order = q.isNull("bm_id") ? std::nullopt : std::optional<qlonglong>(q.asInt("bm_id"));
    sorted = sorted && (shown.isEmpty() || last <= order);
    last = order;
    shown << QStringLiteral("%1@%2").arg(q.asInt("id")).arg(q.asString("bm_id"));
  }
  if (!sorted)
    listViolation(list + QStringLiteral(" in their houses' display order"), how, QStringLiteral("bm_id ascending"),
                  shown.join(QLatin1Char(',')));
}

}  // namespace sim
