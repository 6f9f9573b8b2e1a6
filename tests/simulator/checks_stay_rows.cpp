// What corrections, check-outs and room changes store about a stay beyond its amounts: the
// parking spaces' tenant, the day an ended stay left, the check-out's deposit boxes and fees, where
// a room change's and a correction's clients live, the audit row of a correction, a voucher's picture;
// and what lodgehome's bills and the payment window's step line show of the rent.
#include <QRegularExpression>

#include "common/billing/bills/ctr_cb.h"
#include "common/engine/dm_api.h"
#include "common/engine/rent_periods.h"
#include "common/engine/rent_increase.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

QString day(const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("(none)"); }

}  // namespace

void World::checkStayRows(const Command& c, const Outcome& o, std::vector<Violation>* v) {
  db::Connection& cn = conn();
  const bool alone = otherWhat_.isEmpty();
  const bool home = program_ == Program::Home;
  auto fail = [&](const QString& invariant, const QString& where, const QString& expected, const QString& actual) {
    v->push_back({invariant, where, expected, actual});
  };
  const qlonglong auditBefore = auditSeen_;
  try {
    auditSeen_ = cn.scalar(QStringLiteral("select max(id) from log1")).toLongLong();
  } catch (const db::Error&) {
    auditSeen_ = 0;  // a file without its audit table, which the other checks report
  }
  if (o.status != Outcome::Status::Done) return;

  // A let parking space names the tenant of the stay it is let with.
  if (home) {
    db::Query spaces(&cn);
    spaces.open(QStringLiteral("select s.id,s.kh_id,s.zkhname,t.kh_id as tenant,t.zkhname as name from fw_cw s, client_into t "
                               "where t.istrue=true and (t.cw_id=s.id or t.cw_id1=s.id)"));
    for (spaces.first(); !spaces.eof(); spaces.next())
      if (spaces.asInt("kh_id") != spaces.asInt("tenant") || spaces.asString("zkhname") != spaces.asString("name"))
        fail(QStringLiteral("a let parking space names its stay's tenant"), QStringLiteral("fw_cw %1").arg(spaces.asInt("id")),
             QStringLiteral("%1 %2").arg(spaces.asInt("tenant")).arg(spaces.asString("name")),
             QStringLiteral("%1 %2").arg(spaces.asInt("kh_id")).arg(spaces.asString("zkhname")));
  }

  if (c.kind == Kind::CheckOut || c.kind == Kind::MoveTenancy) {
    db::Query out(&cn);
    out.open(QStringLiteral("select * from tf order by id desc"));
    const qlonglong id = out.isEmpty() ? 0 : out.asInt("id");
    if (id && !last_.checkouts.count(id)) {
      const QString where = QStringLiteral("tf %1").arg(id);
      // The stay that ended records the day it left.
      const QDate left =
          cn.scalar(QStringLiteral("select tfdate from client_into where id=%1").arg(out.asInt("client_into_id"))).toDate();
      if (left != out.asDate("tfdate"))
        fail(QStringLiteral("a stay that ends records the day it left"), where, day(out.asDate("tfdate")), day(left));
      // lodgehome's check-out charges the house's monthly fees.
      const auto house = last_.houses.find(out.asInt("fw_id"));
      if (home && c.kind == Kind::CheckOut && house != last_.houses.end()) {
        Money fees = house->second.tvFee + house->second.otherFee, charged;
        for (const Money& f : house->second.customFees) fees += f;
        for (const char* col : {"dsf", "swf", "field1", "field2", "field3", "field4", "field5", "field6"})
          charged += out.asMoney(QLatin1String(col));
        if (charged != fees)
          fail(QStringLiteral("lodgehome's check-out charges the house's monthly fees"), where, fees.toText(), charged.toText());
      }
    }
  }

  // A room change's clients live at the address of their new house's building. A client the house
  // held before (a tenant a change of tenant replaced) is none of the moved stay's.
  if (c.kind == Kind::MoveTenancy) {
    db::Query moved(&cn);
    moved.open(QStringLiteral("select a.id,a.expand6,(select b.code from baseinfo b where b.flag=16 and b.expand4=h.expand7) "
                              "as building from baseinfo a, baseinfo h, client_into t where a.flag=2 and a.istrue=true and "
                              "h.flag=4 and a.expand8=h.id and t.fw_id=h.id and t.istrue=true and t.id>%1 and "
                              "a.id in (t.kh_id,t.kh_id1,t.kh_id2,t.kh_id3,t.kh_id4,t.kh_id5)")
                   .arg(last_.stays.empty() ? 0 : last_.stays.rbegin()->first));
    for (moved.first(); !moved.eof(); moved.next())
      if (moved.asString("expand6") != moved.asString("building"))
        fail(QStringLiteral("a room change's clients live at their new building's address"),
             QStringLiteral("client %1").arg(moved.asInt("id")), moved.asString("building"), moved.asString("expand6"));
  }

  // A settled month's audit row says the bill was added, never that one was changed.
  static const QRegularExpression settled(QStringLiteral("^house (\\d+) settled for"));
  if (const QRegularExpressionMatch s = settled.match(o.what); alone && c.kind == Kind::Settle && s.hasMatch()) {
    const QString code = cn.scalar(QStringLiteral("select code from baseinfo where flag=4 and id=%1").arg(s.captured(1))).toString();
    db::Query audit(&cn);
    audit.open(QStringLiteral("select dz from log1 where id>%1 and fw_code=%2").arg(auditBefore).arg(db::quote(code)));
    QStringList actions;
    for (audit.first(); !audit.eof(); audit.next()) actions << audit.asString("dz");
    if (actions != QStringList{QStringLiteral("新增")})
      fail(QStringLiteral("a settled month's audit row says 新增"), QStringLiteral("house ") + code, QStringLiteral("新增"),
           actions.join(QLatin1Char(',')));
  }

  // A correction's audit row says it changed the stay, never that it added one.
  static const QRegularExpression corrected(QStringLiteral("stay (\\d+) corrected"));
  const QRegularExpressionMatch m = corrected.match(o.what);
  if (alone && (c.kind == Kind::CorrectCheckin || c.kind == Kind::CorrectStayRecord) && m.hasMatch()) {
    const QString code = cn.scalar(QStringLiteral("select fw_code from client_into where id=%1").arg(m.captured(1))).toString();
    db::Query audit(&cn);
    audit.open(QStringLiteral("select dz from log1 where id>%1 and fw_code=%2").arg(auditBefore).arg(db::quote(code)));
    QStringList actions;
    for (audit.first(); !audit.eof(); audit.next()) actions << audit.asString("dz");
    if (!actions.contains(QStringLiteral("修改")) || actions.contains(QStringLiteral("新增")))
      fail(QStringLiteral("a check-in correction's audit row says 修改"), QStringLiteral("client_into ") + m.captured(1),
           QStringLiteral("修改"), actions.join(QLatin1Char(',')));
  }

  // Each new bill of a stay the house is paid for beyond the bill's month charges no rent in
  // lodgehome, unless its bills all charge rent.
  const qlonglong lastBill = last_.bills.empty() ? 0 : last_.bills.rbegin()->first;
  if (home && alone && dm_->appSettings().BillIncludesRent != QLatin1String("0")) {
    db::Query bills(&cn);
    bills.open(QStringLiteral("select id,fw_id,thismonth,fwzj from cb where id>%1").arg(lastBill));
    for (bills.first(); !bills.eof(); bills.next()) {
      const auto h = last_.houses.find(bills.asInt("fw_id"));
      if (h == last_.houses.end() || !h->second.paidTo.isValid()) continue;
      const QString month = bills.asString("thismonth");
      if (month < h->second.paidTo.toString(QStringLiteral("yyyyMM")) && bills.asMoney("fwzj") != Money())
        fail(QStringLiteral("lodgehome: a bill for a month before the house is paid until charges no rent"),
             QStringLiteral("cb %1 of %2").arg(bills.asInt("id")).arg(month),
             QStringLiteral("0.00 (paid until %1)").arg(day(h->second.paidTo)), bills.asMoney("fwzj").toText());
    }
  }

  // The payment window's step line of every new bill of whole months covers each of its months.
  if (!home && history_.rentSteps) {
    db::Query bills(&cn);
    bills.open(QStringLiteral("select * from cb where isover=false and id>%1 order by id").arg(lastBill));
    for (bills.first(); !bills.eof(); bills.next()) {
      const qlonglong id = bills.asInt("id");
      const auto h = last_.houses.find(bills.asInt("fw_id"));
      if (h == last_.houses.end() || h->second.steps.empty()) continue;
      if (bills.asMoney("fwzj") <= Money() || bills.asString("jzlx") == rent::DailyPaymentType()) continue;
      const QDate from = bills.asDate("cb_update"), to = bills.asDate("zjyxq");
      int months = 0;
      while (from.isValid() && to.isValid() && months < 240 && from.addMonths(months + 1).addDays(-1) <= to) ++months;
      if (months == 0 || from.addMonths(months).addDays(-1) != to) continue;
      const QList<rent::RentPart> parts = bill::RentPartsOfBill(bills);
      checkRentPartDates(parts, h->second, id);
      checkRentStepLine(bills, parts);
      int counted = 0;
      for (const rent::RentPart& p : parts) counted += p.months;
      if (!parts.isEmpty() && counted != months)
        fail(QStringLiteral("the payment window's rent step line: the parts cover the bill's months"),
             QStringLiteral("cb %1 %2..%3").arg(id).arg(day(from), day(to)), QString::number(months), QString::number(counted));
    }
  }
}

void World::checkProposalOfLetHouse(qlonglong house, const QString& refusal) {
  // The check-out window opens on a house with a current stay: its proposal never says it is not let.
  if (conn().scalar(QStringLiteral("select count(*) from client_into where istrue=true and fw_id=%1").arg(house)).toLongLong() > 0)
    otherViolations_.push_back({QStringLiteral("the check-out proposes readings for a house with a current stay"),
                                QStringLiteral("house %1").arg(house), QStringLiteral("a proposal"), refusal});
}

void World::checkCheckoutDepositBoxes(const db::Query& record) {
  // lodgehome's record keeps the stay's four deposits as stored beside its one box of the total.
  if (program_ == Program::Home) {
    db::Query stay(&conn());
    stay.open(QStringLiteral("select yj1,yj2,yj3,yj4 from client_into where id=%1").arg(record.asInt("client_into_id")));
    QStringList want, got;
    for (const char* col : {"yj1", "yj2", "yj3", "yj4"}) {
      want << stay.asMoney(QLatin1String(col)).toText();
      got << record.asMoney(QLatin1String(col)).toText();
    }
    if (!stay.isEmpty() && want != got)
      otherViolations_.push_back({QStringLiteral("lodgehome's check-out keeps the stay's four deposits"),
                                  QStringLiteral("house %1").arg(record.asInt("fw_id")), want.join(QLatin1Char('/')),
                                  got.join(QLatin1Char('/'))});
    return;
  }
  // lodgedesk's four deposit boxes add up to the deposits the check-out gives back.
  Money boxes;
  for (const char* col : {"yj1", "yj2", "yj3", "yj4"}) boxes += record.asMoney(QLatin1String(col));
  if (boxes != record.asMoney("yj"))
    otherViolations_.push_back({QStringLiteral("the check-out's deposit boxes add up to its deposits"),
                                QStringLiteral("house %1").arg(record.asInt("fw_id")), record.asMoney("yj").toText(),
                                boxes.toText()});
}

void World::checkOffsetRefusal(qlonglong booking, const Money& shown, const QString& refusal) {
  // A booking of more than 0, stored as the list showed it and with no offset on file, is offset
  // by whoever holds the data right: any other refusal stands on something the file does not hold.
  if (!dm_->appState().RightDataOperation) return;
  db::Query row(&conn());
  row.open(QStringLiteral("select expand12 from baseinfo where flag=29 and id=%1").arg(booking));
  if (row.isEmpty() || row.asMoney("expand12") <= Money() || row.asMoney("expand12") != shown) return;
  if (conn().scalar(QStringLiteral("select count(*) from baseinfo where flag=29 and main_tree=%1").arg(booking)).toInt() > 0)
    return;
  otherViolations_.push_back({QStringLiteral("a booking of more than 0 with no offset is offset, not refused"),
                              QStringLiteral("booking %1").arg(booking), shown.toText() + QStringLiteral(" offset"), refusal});
}

}  // namespace sim

namespace sim {

void World::checkCoTenantsLinked(qlonglong stay, qlonglong house, const QList<qlonglong>& dropped) {
  db::Query row(&conn());
  row.open(QStringLiteral("select kh_id,kh_id1,kh_id2,kh_id3,kh_id4,kh_id5 from client_into where id=%1").arg(stay));
  if (row.isEmpty()) return;
  QSet<qlonglong> slots;
  for (int i = 0; i < 6; ++i)
    if (row.value(i).toLongLong() > 0) slots.insert(row.value(i).toLongLong());
  auto livesIn = [&](qlonglong client) {
    return conn().scalar(QStringLiteral("select expand8 from baseinfo where flag=2 and id=%1").arg(client)).toLongLong();
  };
  const QString where = QStringLiteral("client_into %1").arg(stay);
  for (qlonglong client : slots)
    if (livesIn(client) != house)
      otherViolations_.push_back({QStringLiteral("a corrected stay's tenants and co-tenants live in its house"),
                                  where + QStringLiteral(" client %1").arg(client), QString::number(house),
                                  QString::number(livesIn(client))});
  for (qlonglong client : dropped)
    if (!slots.contains(client) && livesIn(client) == house)
      otherViolations_.push_back({QStringLiteral("a co-tenant dropped from a stay no longer lives in its house"),
                                  where + QStringLiteral(" client %1").arg(client), QStringLiteral("not house %1").arg(house),
                                  QString::number(house)});
}

void World::checkVoucherPicture(const QString& table, qlonglong id, const QString& photo) {
  // lodgedesk's review keeps the picture the voucher window took; a cancelled review drops it.
  if (program_ == Program::Home) return;
  const QString kept = conn().scalar(QStringLiteral("select dj_dir from %1 where id=%2").arg(table).arg(id)).toString();
  if (kept != photo)
    otherViolations_.push_back({QStringLiteral("a document reviewed from its ledger line keeps its voucher's picture"),
                                QStringLiteral("%1 %2").arg(table).arg(id), photo, kept});
}

}  // namespace sim
