// A bill's own fields beyond its amounts: what a new bill names (its house's inner code, its
// month's year and month, the operator who read it), the periods a tenant's notice prints, and the
// reading lock each correction window obeys.
#include <QRegularExpression>

#include "common/billing/bills/ctr_cb.h"
#include "common/billing/payment/payment.h"
#include "common/engine/dm_api.h"
#include "common/engine/rent_periods.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

// A printed "from至to" period as its two dates; both invalid when the text holds no period.
std::pair<QDate, QDate> printedPeriod(const QString& text) {
  const QStringList sides = text.split(QStringLiteral("至"));
  if (sides.size() != 2) return {};
  return {QDate::fromString(sides[0].trimmed().left(10), Qt::ISODate),
          QDate::fromString(sides[1].trimmed().left(10), Qt::ISODate)};
}

// The months of the payment types the payment window's type change draws; 0 for any other.
int drawnCycleMonths(const QString& cycle) {
  static const QMap<QString, int> months{{QStringLiteral("月交租"), 1}, {QStringLiteral("双月交租"), 2},
                                         {QStringLiteral("季度交租"), 3}, {QStringLiteral("半年交租"), 6},
                                         {QStringLiteral("年交租"), 12}};
  return months.value(cycle, 0);
}

// The settlement day of a month: the day itself, its last day for 0 or a day past its end.
QDate settlementDayIn(const QDate& month, int day) {
  return QDate(month.year(), month.month(), day <= 0 || day > month.daysInMonth() ? month.daysInMonth() : day);
}

QString periodText(const QDate& from, const QDate& to) {
  return from.toString(Qt::ISODate) + QStringLiteral("至") + to.toString(Qt::ISODate);
}

}  // namespace

void World::checkNewBillFields(const Command& c, const Outcome& o, std::vector<Violation>* v) {
  // Every window works on a house on file (no house is ever deleted): none is refused as not found.
  static const QRegularExpression notFound(QStringLiteral("找不到编号为(\\d+)的房屋"));
  if (const QRegularExpressionMatch m = notFound.match(o.what); o.status == Outcome::Status::Refused && m.hasMatch() &&
      conn().scalar(QStringLiteral("select count(*) from baseinfo where flag=4 and id=") + m.captured(1)).toInt() == 1)
    v->push_back({QStringLiteral("a house on file is found by its number"), c.text(), QStringLiteral("house ") + m.captured(1),
                  o.what});
  checkTypeChangeKeptDate(c, o, v);
  checkTermsChangeRent(c, o, v);
  checkReadingDay(c, o, v);
  if (o.status != Outcome::Status::Done) return;
  if (c.kind != Kind::Settle && c.kind != Kind::ReadSingle && c.kind != Kind::ReadBatch) return;
  const QStringList operators{dm_->appState().OperatorName, dm2_->appState().OperatorName};
  const bool alone = otherWhat_.isEmpty();
  const Snapshot after = Snapshot::read(conn());
  db::Query bills(&conn());
  bills.open(QStringLiteral("select b.id,b.thismonth,b.cb_year,b.cb_month,b.fwcode,b.oprman_cb,b.cb_update,h.dxze as inner_code "
                            "from cb b, baseinfo h where h.flag=4 and h.id=b.fw_id"));
  for (bills.first(); !bills.eof(); bills.next()) {
    const qlonglong id = bills.asInt("id");
    if (last_.bills.count(id)) continue;
    const QString where = QStringLiteral("cb %1").arg(id);
    if (alone) checkNewBillContact(id, v);
    checkNewBillNextDate(id, c.kind == Kind::ReadBatch, v);
    if (alone) checkNewBillReadingStart(id, after, v);
    if (bills.asString("fwcode").trimmed() != bills.asString("inner_code").trimmed())
      v->push_back({QStringLiteral("a new bill carries its house's inner code"), where, bills.asString("inner_code"),
                    bills.asString("fwcode")});
    // The year and month boxes the lists and prints show are those of the bill's month.
    const QString month = bills.asString("thismonth").trimmed();
    const QString boxes = QStringLiteral("%1%2").arg(bills.asString("cb_year").trimmed().toInt(), 4, 10, QLatin1Char('0'))
                              .arg(bills.asString("cb_month").trimmed().toInt(), 2, 10, QLatin1Char('0'));
    if (boxes != month)
      v->push_back({QStringLiteral("a new bill's year and month are those of its month"), where, month, boxes});
    // lodgedesk's rent period (and lodgehome's, settled at month end) starts the day after the stay
    // was paid up to: the house's date or an earlier open bill's with rent (a bill without rent ends
    // no period), whichever is later, when that date is a settlement day (a typed 租金有效期 off it
    // starts the next period at the settlement day).
    const auto b = after.bills.find(id);
    if (alone && b != after.bills.end() && (program_ == Program::Desk || b->second.settleDay == 0) && b->second.rent > Money() &&
        rent::PaymentTypeMonths(b->second.cycle) > 0 && last_.houses.count(b->second.house)) {
      QDate from = last_.houses.at(b->second.house).paidTo;
      for (const auto& [other, earlier] : last_.bills)
        if (earlier.house == b->second.house && earlier.current && earlier.open && earlier.rent > Money() &&
            earlier.paidTo > from)
          from = earlier.paidTo;
      const int settleDay = b->second.settleDay;
      const bool onSettleDay = from.isValid() && from.day() == (settleDay <= 0 || settleDay > from.daysInMonth()
                                                                     ? from.daysInMonth() : settleDay);
      if (onSettleDay && bills.asDate("cb_update") != from.addDays(1))
        v->push_back({QStringLiteral("a new bill's rent period starts the day after the stay was paid up to"), where,
                      from.addDays(1).toString(Qt::ISODate), bills.asDate("cb_update").toString(Qt::ISODate)});
    }
    // A daily stay's bill has no month to renew: it keeps the date the stay was paid up to (the
    // house's, or an earlier open bill's with rent) and so charges no day.
    if (alone && b != after.bills.end() && b->second.cycle == rent::DailyPaymentType() && last_.houses.count(b->second.house)) {
      QDate from = last_.houses.at(b->second.house).paidTo;
      for (const auto& [other, earlier] : last_.bills)
        if (earlier.house == b->second.house && earlier.current && earlier.open && earlier.rent > Money() &&
            earlier.month < b->second.month && earlier.paidTo > from)
          from = earlier.paidTo;
      if (b->second.paidTo != from)
        v->push_back({QStringLiteral("a daily stay's new bill keeps the date its stay was paid up to"), where,
                      from.toString(Qt::ISODate), b->second.paidTo.toString(Qt::ISODate)});
    }
    // The operator who read it, which also tells a later save of the bill from its first.
    if (!operators.contains(bills.asString("oprman_cb")))
      v->push_back({QStringLiteral("a new bill names the operator who read it"), where, operators.join(QLatin1Char('/')),
                    bills.asString("oprman_cb")});
  }
}

void World::checkReadingDay(const Command& c, const Outcome& o, std::vector<Violation>* v) {
  // A bill made in the reading windows reads on its month's settlement day; one corrected there
  // reads on that day or keeps its own reading date.
  static const QRegularExpression corrected(QStringLiteral("^reading of bill (\\d+) corrected"));
  const QRegularExpressionMatch m = corrected.match(o.what);
  if (o.status != Outcome::Status::Done) return;
  QString which;
  if (c.kind == Kind::CorrectReading && m.hasMatch())
    which = QStringLiteral("id=") + m.captured(1);
  else if (c.kind == Kind::Settle || c.kind == Kind::ReadSingle || c.kind == Kind::ReadBatch)
    which = QStringLiteral("id>%1").arg(last_.bills.empty() ? 0 : last_.bills.rbegin()->first);
  else
    return;
  db::Query bills(&conn());
  bills.open(QStringLiteral("select id,thismonth,jfdate,cbdatetime from cb where ") + which);
  for (bills.first(); !bills.eof(); bills.next()) {
    const QDate month = QDate::fromString(bills.asString("thismonth").trimmed() + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    if (!month.isValid()) continue;
    const QDate expected = settlementDayIn(month, static_cast<int>(bills.asInt("jfdate")));
    // A correction keeps the reading date the bill had: one its period correction typed stays.
    const auto before = last_.bills.find(bills.asInt("id"));
    const bool kept = c.kind == Kind::CorrectReading && before != last_.bills.end() &&
                      bills.asDate("cbdatetime") == before->second.readOn;
    if (bills.asDate("cbdatetime") != expected && !kept)
      v->push_back({QStringLiteral("a bill reads on its month's settlement day"), QStringLiteral("cb %1").arg(bills.asInt("id")),
                    expected.toString(Qt::ISODate), bills.asDate("cbdatetime").toString(Qt::ISODate)});
  }
}

void World::checkNoticeRows(db::Query& notice, const char* rentEnd) {
  db::Query doc(&conn());
  for (notice.first(); !notice.eof(); notice.next()) {
    doc.open(QStringLiteral("select * from cb where id=%1").arg(notice.asInt("id")));
    if (doc.isEmpty()) continue;
    const QString where = QStringLiteral("cb %1").arg(notice.asInt("id"));
    const QString month = doc.asString("thismonth").trimmed();
    // The receipt prints no year and month of its own.
    const bool dated = notice.fieldIndex(QStringLiteral("nf")) >= 0;
    const QString printedMonth = !dated ? month
                                        : QStringLiteral("%1%2").arg(notice.asString("nf").trimmed().toInt(), 4, 10, QLatin1Char('0'))
                                              .arg(notice.asString("yf").trimmed().toInt(), 2, 10, QLatin1Char('0'));
    if (printedMonth != month)
      listViolation(QStringLiteral("the tenant's notice prints the bill's year and month"), where, month, printedMonth);
    // Its rent period and reading period from the document's dates; blank for a negative rent.
    const bool negative = doc.asMoney("fwzj") < Money();
    const std::pair<QDate, QDate> rentDates{doc.asDate("cb_update"), doc.asDate(rentEnd)};
    const std::pair<QDate, QDate> readDates{doc.asDate("up_cbdatetime"), doc.asDate("cbdatetime")};
    const auto compare = [&](const char* column, const std::pair<QDate, QDate>& want, const QString& what) {
      const QString printed = notice.asString(column);
      // A date left empty empties the whole text, as the statement's concatenation does.
      const bool blank = negative || !want.first.isValid() || !want.second.isValid();
      const bool right = blank ? printed.isEmpty() : printedPeriod(printed) == want;
      if (!right)
        listViolation(QStringLiteral("the tenant's notice prints the bill's ") + what, where,
                      blank ? QString() : periodText(want.first, want.second), printed);
    };
    compare("myrq", rentDates, QStringLiteral("rent period"));
    compare("cbrq", readDates, QStringLiteral("reading period"));
  }
}

void World::checkTypeChangeKeptDate(const Command& c, const Outcome& o, std::vector<Violation>* v) {
  // Alone: another operator may pay, delete or read the stay's bills meanwhile.
  static const QRegularExpression changed(QStringLiteral("^open bill (\\d+): type "));
  const QRegularExpressionMatch m = changed.match(o.what);
  if (c.kind != Kind::ChangeType || o.status != Outcome::Status::Done || !otherWhat_.isEmpty() || !m.hasMatch() ||
      o.what.contains(QStringLiteral("(refused")))
    return;
  const auto before = last_.bills.find(m.captured(1).toLongLong());
  if (before == last_.bills.end() || !before->second.current) return;
  const Bill& b = before->second;
  bool later = false;
  for (const auto& [id, other] : last_.bills) later = later || (other.house == b.house && other.current && other.month > b.month);
  db::Query now(&conn());
  now.open(QStringLiteral("select jzlx,zjyxq,cbdatetime,jfdate from cb where id=%1").arg(b.id));
  const int n = drawnCycleMonths(now.asString("jzlx"));
  if (!later || now.isEmpty()) return;
  // The type it had: the date stays as it is.
  if (now.asString("jzlx") == b.cycle && now.asDate("zjyxq") != b.paidTo)
    v->push_back({QStringLiteral("a bill a later bill reads on from keeps its date under its own type"),
                  QStringLiteral("cb %1 %2").arg(b.id).arg(b.cycle), b.paidTo.toString(Qt::ISODate),
                  now.asDate("zjyxq").toString(Qt::ISODate)});
  if (now.asString("jzlx") == b.cycle || n == 0) return;
  // The new type's period from the reading: its settlement day n months on (the last day for 0 or
  // a day past the month's end).
  const QDate reading = now.asDate("cbdatetime");
  const QDate reached = QDate(reading.year(), reading.month(), 1).addMonths(n);
  const int day = static_cast<int>(now.asInt("jfdate"));
  const QDate moved = settlementDayIn(reached, day);
  // A later bill goes on from this one's date: a new type is taken only where it keeps that date.
  if (moved != b.paidTo || now.asDate("zjyxq") != b.paidTo)
    v->push_back({QStringLiteral("a type change on a bill a later bill reads on from keeps its date, refused where it "
                                 "would move it"),
                  QStringLiteral("cb %1 %2 to %3").arg(b.id).arg(b.cycle, now.asString("jzlx")),
                  QStringLiteral("refused, the new type reaching %1 from %2").arg(moved.toString(Qt::ISODate), b.paidTo.toString(Qt::ISODate)),
                  QStringLiteral("saved, paid to %1").arg(now.asDate("zjyxq").toString(Qt::ISODate))});
}

void World::checkTermsChangeRent(const Command& c, const Outcome& o, std::vector<Violation>* v) {
  static const QRegularExpression changed(QStringLiteral("^open bill (\\d+): (type|renewal rent) "));
  const QRegularExpressionMatch m = changed.match(o.what);
  if ((c.kind != Kind::ChangeType && c.kind != Kind::RenewRent) || o.status != Outcome::Status::Done ||
      !otherWhat_.isEmpty() || !m.hasMatch() || o.what.contains(QStringLiteral("(refused")))
    return;
  const auto before = last_.bills.find(m.captured(1).toLongLong());
  const qlonglong stay = last_.currentStay(before == last_.bills.end() ? 0 : before->second.house);
  if (before == last_.bills.end() || !before->second.current || !stay) return;
  const Bill& b = before->second;
  db::Query now(&conn());
  now.open(QStringLiteral("select jzlx,zjyxq,fwzj,fwzj_new from cb where id=%1").arg(b.id));
  if (now.isEmpty() || drawnCycleMonths(now.asString("jzlx")) == 0) return;
  // Where the bill's rent begins: the end of the stay's first period (for a stay moved in by a
  // room change, where its earlier houses' documents left it paid, not the date the move copied)
  // or of its latest bill with rent before this one (an earlier month, or the same month made
  // before it).
  QDate from = StayPeriodStart(last_, history_, stay);
  for (const auto& [id, x] : last_.bills)
    if (id != b.id && x.house == b.house && x.current && x.rent > Money() &&
        (x.month < b.month || (x.month == b.month && id < b.id)) && x.paidTo > from)
      from = x.paidTo;
  if (!from.isValid() || from == QDate(2000, 1, 1)) return;
  const QDate to = now.asDate("zjyxq");
  const int months = to > from ? (to.year() - from.year()) * 12 + to.month() - from.month() : 0;
  const Money expected = now.asMoney("fwzj_new") * months;
  if (now.asMoney("fwzj") != expected)
    v->push_back({QStringLiteral("a type or renewal rent change charges each month from where the stay's rent ended"),
                  QStringLiteral("cb %1 from %2 to %3").arg(b.id).arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)),
                  QStringLiteral("%1 for %2 months").arg(expected.toText()).arg(months), now.asMoney("fwzj").toText()});
}

QString World::readingLock(const db::Query& bills) {
  const QString op = dm_->appState().OperatorName;
  const QString message = bill::ReadingLockMessage(bills, op);
  // Locked by another operator, the window refuses; unlocked or locked by this one, it goes on.
  const QString holder = bills.asString("cb_jsr").trimmed();
  const bool lockedByOther = !holder.isEmpty() && holder != op;
  if (message.isEmpty() == lockedByOther)
    listViolation(QStringLiteral("a bill locked by another operator, and only such a bill, is refused as locked"),
                  QStringLiteral("cb %1 held by '%2', operator '%3'").arg(bills.asInt("id")).arg(holder, op),
                  lockedByOther ? QStringLiteral("refused") : QStringLiteral("not refused"), message);
  return message;
}

void World::checkNewBillContact(qlonglong id, std::vector<Violation>* v) {
  db::Query bill(&conn());
  bill.open(QStringLiteral("select * from cb where id=%1").arg(id));
  if (bill.isEmpty()) return;
  const QString where = QStringLiteral("cb %1").arg(id);
  // The tenant's name, phone, ID number and way of paying as the stay's client holds them.
  db::Query client(&conn());
  client.open(QStringLiteral("select name,expand4,expand2,sbsl1 from baseinfo where flag=2 and id=%1").arg(bill.asInt("kh_id")));
  if (!client.isEmpty()) {
    const auto text = [](const db::Query& q, const char* a, const char* b, const char* c, const char* d) {
      return QStringList{q.asString(a).trimmed(), q.asString(b).trimmed(), q.asString(c).trimmed(), q.asString(d).trimmed()}
          .join(QLatin1Char('|'));
    };
    const QString want = text(client, "name", "expand4", "expand2", "sbsl1");
    const QString got = text(bill, "lxr", "lxdh", "sfzh", "sflx_type");
    if (want != got)
      v->push_back({QStringLiteral("a new bill carries its tenant's name, phone, ID number and way of paying"), where, want, got});
  }
  // At most one rent step within its period: two rents at most, shown as the bill's split record.
  const auto h = last_.houses.find(bill.asInt("fw_id"));
  if (h == last_.houses.end()) return;
  const QDate from = bill.asDate("cb_update"), to = bill.asDate("zjyxq");
  int within = 0;
  for (const auto& step : h->second.steps) within += step.first > from && step.first <= to;
  const QString split = QStringLiteral("递增前月/天：%1/%2").arg(bill.asString("dz_month1"), bill.asString("dz_day1"));
  if (within <= 1 && !bill::RentStepSummary(bill).startsWith(split))
    v->push_back({QStringLiteral("a bill's rent step line shows two rents at most as its split record"),
                  QStringLiteral("%1, %2 steps within").arg(where).arg(within), split, bill::RentStepSummary(bill)});
}

}  // namespace sim
