// What a save wrote beyond the amounts the invariants compare: refusals no window gives when one
// operator works alone on what it picked, a deleted bill gone, a new bill's id and next settlement,
// a new stay's tenants moved into its house since its start with the amount in capitals, its own and
// its untyped terms, a parking space let to one stay, a new extra fee naming the house's tenant.
#include <QRegularExpression>

#include "common/billing/checkin/checkin.h"
#include "common/engine/dm_api.h"
#include "common/engine/rent_periods.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

bool isCheckIn(Kind k) { return k == Kind::CheckIn || k == Kind::CheckInTyped || k == Kind::CheckInValidUntil; }

}  // namespace

// The capital digits of a text without its units and zeros, in their order: "壹仟零伍元叁角" gives 壹伍叁.
QString capitalDigitsOnly(const QString& text) {
  static const QString digits = QStringLiteral("壹贰叁肆伍陆柒捌玖");
  QString out;
  for (const QChar ch : text)
    if (digits.contains(ch)) out += ch;
  return out;
}

// The non-zero digits of an amount's fen in capitals.
QString capitalDigitsOf(Money m) {
  static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
  QString out;
  for (const QChar d : QString::number(std::llabs(m.fen())))
    if (d != QLatin1Char('0')) out += digits[d.digitValue()];
  return out;
}

void World::checkSaveWrote(const Command& c, const Outcome& o, std::vector<Violation>* v) {
  const bool alone = otherWhat_.isEmpty();
  auto fail = [&](const QString& invariant, const QString& where, const QString& expected, const QString& actual) {
    v->push_back({invariant, where, expected, actual});
  };
  if (o.status == Outcome::Status::Refused) {
    // Every command picks a house with its row in the file: a payment never misses it.
    if (o.what.contains(QStringLiteral("找不到账单的房屋")))
      fail(QStringLiteral("a bill's house is found by its payment"), c.text(), QStringLiteral("the payment saved"), o.what);
    // Every window saves the row it put in edit or insert: none has "nothing to save".
    if (o.what.contains(QStringLiteral("没有可编辑的数据")) || o.what.contains(QStringLiteral("没有可保存的数据")))
      fail(QStringLiteral("a save of a row in edit is not refused as having nothing to save"), c.text(),
           QStringLiteral("the row saved"), o.what);
    // The check-in windows open on a vacant house: let only by another operator meanwhile.
    if (alone && isCheckIn(c.kind) && o.what.contains(QStringLiteral("房号已出租")))
      fail(QStringLiteral("a check-in of a vacant house is not refused as let when no other operator ran"), c.text(),
           QStringLiteral("the check-in saved"), o.what);
    // No check-in window types a contract end before the start.
    if (isCheckIn(c.kind) && o.what.contains(QStringLiteral("开始日期不能大于结束日期")))
      fail(QStringLiteral("a check-in whose contract end was not typed before its start is not refused for it"),
           c.text(), QStringLiteral("the check-in saved"), o.what);
    // The months the windows propose or type are months of the calendar.
    static const QRegularExpression badMonth(QStringLiteral("结算月份\"(\\d{4})(\\d{2})\"不正确"));
    if (const QRegularExpressionMatch m = badMonth.match(o.what); m.hasMatch()) {
      const int month = m.captured(2).toInt();
      if (m.captured(1).toInt() > 0 && month >= 1 && month <= 12)
        fail(QStringLiteral("a month of the calendar is a month a bill may be settled for"), c.text(),
             m.captured(1) + m.captured(2), o.what);
    }
    // A period correction is refused for moving the bill to a later month only when it does.
    static const QRegularExpression later(QStringLiteral("本账单是(\\d{6})月份的账单，移到(\\d{6})月份后"));
    if (const QRegularExpressionMatch m = later.match(o.what); m.hasMatch() && !(m.captured(2) > m.captured(1)))
      fail(QStringLiteral("a bill is refused a later month only for a later month"), c.text(),
           QStringLiteral("%1 after %2").arg(m.captured(2), m.captured(1)), o.what);
    // A rent-valid-until date typed on a bill that a later one reads on from keeps the stored date:
    // no change of its type to refuse (a daily bill's days follow the typed date, which its save
    // refuses; a bill without rent that the date would give a rent is refused, as the later bill
    // charges it).
    const auto typedOn = focus_.table == QLatin1String("cb") ? last_.bills.find(focus_.id) : last_.bills.end();
    if (alone && c.kind == Kind::OpenBillTerms && c.b % 3 == 1 && typedOn != last_.bills.end() &&
        typedOn->second.cycle != rent::DailyPaymentType() && typedOn->second.rent.fen() != 0 &&
        o.what.contains(QStringLiteral("不能再修改本账单的交租方式")))
      fail(QStringLiteral("a typed date on a bill with a later one is kept, not refused as a change of type"), c.text(),
           QStringLiteral("the bill saved with its date"), o.what);
    return;
  }
  if (o.status != Outcome::Status::Done) return;
  db::Connection& cn = conn();

  // A deleted open bill is gone.
  static const QRegularExpression deleted(QStringLiteral("^open bill (\\d+) deleted"));
  if (const QRegularExpressionMatch m = deleted.match(o.what); c.kind == Kind::DeleteOpenBill && m.hasMatch()) {
    if (cn.scalar(QStringLiteral("select count(*) from cb where id=%1").arg(m.captured(1))).toLongLong() != 0)
      fail(QStringLiteral("a deleted open bill is gone from the file"), QStringLiteral("cb ") + m.captured(1),
           QStringLiteral("no row"), QStringLiteral("the bill still stored"));
  }

  // A bill read now takes an id never used before, not that of a bill deleted since; one of
  // lodgedesk's settled for the 1st (or month end) by its window runs to a month's last day
  // (lodgehome's may run to the 1st its house is paid to).
  const bool read = c.kind == Kind::Settle || c.kind == Kind::ReadSingle;
  const bool monthEnd = read && program_ == Program::Desk;
  if (read || c.kind == Kind::ReadBatch || c.kind == Kind::ChargeBatch) {
    db::Query bills(&cn);
    bills.open(QStringLiteral("select id,jfdate,cb_thisdate from cb"));
    for (bills.first(); !bills.eof(); bills.next()) {
      const qlonglong id = bills.asInt("id");
      if (last_.bills.count(id)) continue;
      const QString where = QStringLiteral("cb %1").arg(id);
      if (history_.seen.contains(QStringLiteral("B%1").arg(id)))
        fail(QStringLiteral("a new bill takes an id no bill had before"), where, QStringLiteral("a new id"),
             QStringLiteral("the id of a bill deleted before"));
      const QString day = bills.asString("jfdate").trimmed();
      const QDate next = bills.asDate("cb_thisdate");
      if (monthEnd && (day == QLatin1String("0") || day == QLatin1String("1")) && next.isValid() && next.day() != next.daysInMonth())
        fail(QStringLiteral("a bill settled on the 1st or at month end runs to a month's last day"),
             where + QStringLiteral(" day ") + day, QStringLiteral("a month's last day"), next.toString(Qt::ISODate));
    }
  }

  if (isCheckIn(c.kind)) {
    const bool later = chargeLater();
    db::Query stays(&cn);
    stays.open(QStringLiteral("select * from client_into where istrue=true"));
    for (stays.first(); !stays.eof(); stays.next()) {
      const qlonglong id = stays.asInt("id");
      if (last_.stays.count(id)) continue;
      const QString where = QStringLiteral("client_into %1").arg(id);
      const qlonglong house = stays.asInt("fw_id");
      // Its tenant and co-tenants live in its house now, at the address of the house's building.
      const QString building =
          cn.scalar(QStringLiteral("select code from baseinfo where flag=16 and expand4=(select expand7 from baseinfo "
                                   "where flag=4 and id=%1)")
                        .arg(house))
              .toString();
      for (const char* slot : {"kh_id", "kh_id1", "kh_id2", "kh_id3", "kh_id4", "kh_id5"}) {
        const qlonglong client = stays.asInt(QLatin1String(slot));
        if (client <= 0) continue;
        db::Query who(&cn);
        who.open(QStringLiteral("select expand8,zdb,expand6,zjyxq from baseinfo where flag=2 and id=%1").arg(client));
        if (who.isEmpty()) continue;
        const QString now = QStringLiteral("%1 %2 %3").arg(who.asString("expand8"), who.asString("zdb"), who.asString("expand6"));
        const QString expected = QStringLiteral("%1 %2 %3").arg(house).arg(stays.asString("fw_code"), building);
        if (now != expected)
          fail(QStringLiteral("a check-in's tenants live in its house, at its building's address"),
               where + QStringLiteral(" ") + QLatin1String(slot), expected, now);
        if (who.asDate("zjyxq") != stays.asDate("startdate"))
          fail(QStringLiteral("a check-in's tenants live in its house since its start"), where + QStringLiteral(" ") + QLatin1String(slot),
               stays.asDate("startdate").toString(Qt::ISODate), who.asString("zjyxq"));
      }
      // The check-in keeps its own terms, which a deleted payment takes the stay back to.
      const QString terms = QStringLiteral("%1 day %2 to %3")
                                .arg(stays.asString("jzlx"), stays.asString("jfdate"), stays.asString("enddate"));
      const QString own = QStringLiteral("%1 day %2 to %3")
                              .arg(stays.asString("jzlx_old"), stays.asString("jfdate_old"), stays.asString("enddate_old"));
      if (own != terms) fail(QStringLiteral("a check-in keeps its own terms"), where, terms, own);
      // The amount in capitals: of what is due when finance takes the money later, else of what was received.
      const Money amount = stays.asMoney(later ? QStringLiteral("ysje") : QStringLiteral("hj"));
      if (capitalDigitsOnly(stays.asString("dxze")) != capitalDigitsOf(amount))
        fail(QStringLiteral("a check-in stores its amount in capitals"), where, amount.toText(), stays.asString("dxze"));
    }
  }

  // A check-out record stores its refund in capitals; one the window made names its operator and is
  // dated today, when it was entered.
  if (c.kind == Kind::CheckOut || c.kind == Kind::MoveTenancy || c.kind == Kind::CorrectCheckoutRecord) {
    db::Query records(&cn);
    records.open(QStringLiteral("select id,tfje,dxze,kdr,cldate from tf"));
    for (records.first(); !records.eof(); records.next()) {
      const qlonglong id = records.asInt("id");
      const auto before = last_.checkouts.find(id);
      const Money refund = records.asMoney("tfje");
      if (before != last_.checkouts.end() && before->second.refund == refund) continue;
      const QString where = QStringLiteral("tf %1").arg(id);
      if (capitalDigitsOnly(records.asString("dxze")) != capitalDigitsOf(refund))
        fail(QStringLiteral("a check-out record stores its refund in capitals"), where, refund.toText(), records.asString("dxze"));
      if (alone && c.kind == Kind::CheckOut && before == last_.checkouts.end() &&
          records.asString("kdr") != dm_->appState().OperatorName)
        fail(QStringLiteral("a check-out record names the operator who made it"), where, dm_->appState().OperatorName,
             records.asString("kdr"));
      if (alone && before == last_.checkouts.end() && records.asDate("cldate") != today_)
        fail(QStringLiteral("a check-out record is dated the day it was entered"), where, today_.toString(Qt::ISODate),
             records.asString("cldate"));
    }
  }

  // A parking space is let to one current stay at a time, and to that stay's house.
  if (program_ == Program::Home) {
    db::Query spaces(&cn);
    spaces.open(QStringLiteral("select s.id,s.fw_id,count(*) as n,min(t.fw_id) as house from fw_cw s, client_into t "
                               "where t.istrue=true and (t.cw_id=s.id or t.cw_id1=s.id) group by s.id,s.fw_id"));
    for (spaces.first(); !spaces.eof(); spaces.next())
      if (spaces.asInt("n") != 1 || spaces.asInt("fw_id") != spaces.asInt("house"))
        fail(QStringLiteral("a parking space is let to one current stay, of its house"),
             QStringLiteral("fw_cw %1").arg(spaces.asInt("id")), QStringLiteral("1 stay of house %1").arg(spaces.asInt("house")),
             QStringLiteral("%1 stays, let to house %2").arg(spaces.asInt("n")).arg(spaces.asInt("fw_id")));
  }

  // A new extra fee names the tenant of its house's current stay (another operator may change it),
  // the stay's contract, and the house's code and office.
  if (alone && (c.kind == Kind::ExtraFee || c.kind == Kind::ExtraFeeItems)) {
    db::Query fees(&cn);
    fees.open(QStringLiteral("select id,fw_id,khname,hth,code,glc from bfy"));
    for (fees.first(); !fees.eof(); fees.next()) {
      const qlonglong id = fees.asInt("id");
      if (last_.fees.count(id)) continue;
      db::Query stay(&cn);
      stay.open(QStringLiteral("select zkhname,hth from client_into where istrue=true and fw_id=%1").arg(fees.asInt("fw_id")));
      const QString tenant = stay.isEmpty() ? QString() : stay.asString("zkhname");
      if (fees.asString("khname") != tenant)
        fail(QStringLiteral("a new extra fee names its house's tenant"), QStringLiteral("bfy %1").arg(id), tenant,
             fees.asString("khname"));
      db::Query house(&cn);
      house.open(QStringLiteral("select code,expand30 from baseinfo where flag=4 and id=%1").arg(fees.asInt("fw_id")));
      const QStringList expected{stay.isEmpty() ? QString() : stay.asString("hth"), house.asString("code"),
                                 house.asString("expand30")};
      const QStringList stored{fees.asString("hth"), fees.asString("code"), fees.asString("glc")};
      if (stored != expected)
        fail(QStringLiteral("a new extra fee names its stay's contract, its house's code and office"),
             QStringLiteral("bfy %1").arg(id), expected.join(QLatin1Char('/')), stored.join(QLatin1Char('/')));
    }
  }
}

int World::untypedSettleDay(const QDate& start) {
  // The landlord's default day, else the day before the start's (month end for the 1st, 30th and 31st).
  const QString fallback = checkin::CheckinSettings::from(dm_->appSettings()).defaultSettleDay;
  if (!fallback.isEmpty() && fallback != QLatin1String("-1")) return fallback.toInt();
  return start.day() == 1 || start.day() >= 30 ? 0 : start.day() - 1;
}

void World::checkProposedSettleDay(const db::Query& row, const QDate& start) {
  // A check-in row from `start` (a new one from today) holds the settlement day that start gives
  // while none is typed; the daily rent keeps its own.
  if (row.asString("jzlx") == rent::DailyPaymentType()) return;
  const QString shown = QStringLiteral("from %1, day %2").arg(row.asDate("startdate").toString(Qt::ISODate), row.asString("jfdate"));
  const QString wanted = QStringLiteral("from %1, day %2").arg(start.toString(Qt::ISODate)).arg(untypedSettleDay(start));
  if (shown != wanted)
    listViolation(QStringLiteral("a check-in row's settlement day left untyped follows its start"),
                  QStringLiteral("house %1").arg(row.asString("fw_id")), wanted, shown);
}

void World::checkUntypedTerms(qlonglong house, bool settleDayTyped, bool endTyped) {
  db::Query stay(&conn());
  stay.open(QStringLiteral("select startdate,enddate,jfdate,jzlx from client_into where istrue=true and fw_id=%1").arg(house));
  if (stay.isEmpty()) return;
  const QDate start = stay.asDate("startdate");
  const QString where = QStringLiteral("house %1 from %2").arg(house).arg(start.toString(Qt::ISODate));
  // A daily rent left untyped is paid to its start day, whatever the end box held before.
  if (stay.asString("jzlx") == rent::DailyPaymentType()) {
    if (!endTyped && stay.asDate("enddate") != start)
      otherViolations_.push_back({QStringLiteral("a daily check-in's end left untyped is its start day"), where,
                                  start.toString(Qt::ISODate), stay.asString("enddate")});
    return;
  }
  const int day = untypedSettleDay(start);
  if (!settleDayTyped && stay.asString("jfdate").trimmed() != QString::number(day))
    otherViolations_.push_back({QStringLiteral("a check-in's settlement day left untyped follows its start"), where,
                                QString::number(day), stay.asString("jfdate")});
  // A contract runs a year from the start.
  const QDate end = start.addYears(1).addDays(-1);
  if (!endTyped && stay.asDate("enddate") != end)
    otherViolations_.push_back({QStringLiteral("a check-in's contract end left untyped is a year after its start"), where,
                                end.toString(Qt::ISODate), stay.asString("enddate")});
}

void World::checkFeeValidities(qlonglong house) {
  // The check-in charges the TV and other fee for its first period: untyped, each is valid to the
  // period's end, so that the bills charge them from there on.
  db::Query stay(&conn());
  stay.open(QStringLiteral("select startdate,zjyxq,yxq1,yxq2 from client_into where istrue=true and fw_id=%1").arg(house));
  if (stay.isEmpty()) return;
  const QDate end = stay.asDate("zjyxq");
  for (const char* column : {"yxq1", "yxq2"})
    if (stay.asDate(column) != end)
      otherViolations_.push_back({QStringLiteral("a check-in's fee validity left untyped is its first period's end"),
                                  QStringLiteral("house %1 from %2 %3").arg(house).arg(stay.asString("startdate"), QLatin1String(column)),
                                  end.toString(Qt::ISODate), stay.asString(column)});
}

QString World::houseTerms(qlonglong house) {
  // What a check-in's first period charges of its house: the rent, the fees, the rent steps.
  QStringList columns{QStringLiteral("expand5"), QStringLiteral("expand13"), QStringLiteral("expand14")};
  for (int i = 1; i <= 6; ++i)
    columns << QStringLiteral("field%1").arg(i) << QStringLiteral("is_dz%1").arg(i) << QStringLiteral("dzrq%1").arg(i)
            << QStringLiteral("dzzj%1").arg(i);
  db::Query h(&conn());
  h.open(QStringLiteral("select %1 from baseinfo where flag=4 and id=%2").arg(columns.join(QLatin1Char(','))).arg(house));
  QStringList values;
  for (int f = 0; !h.isEmpty() && f < h.fieldCount(); ++f) values << h.value(f).toString();
  return values.join(QLatin1Char('|'));
}

void World::checkTermsUnchanged(qlonglong house, bool termsChanged) {
  if (termsChanged)
    listViolation(QStringLiteral("a check-in is refused when another operator changed its house's rent, fees or rent "
                                 "steps after the window computed its charges"),
                  QStringLiteral("house %1").arg(house), QStringLiteral("the stale-row refusal"), QStringLiteral("saved"));
}

void World::checkBillCapitals(const Snapshot& before, const Snapshot& after, std::vector<Violation>* v) {
  // A bill made or whose amount to take changed stores that amount in capitals.
  db::Query q(&conn());
  for (const auto& [id, b] : after.bills) {
    const auto was = before.bills.find(id);
    if ((was != before.bills.end() && was->second.paid == b.paid) ||
        history_.fromHeadOffice.contains(QStringLiteral("B%1").arg(id)))
      continue;
    q.open(QStringLiteral("select dxze from cb where id=%1").arg(id));
    if (q.isEmpty()) continue;
    if (capitalDigitsOnly(q.asString("dxze")) != capitalDigitsOf(b.paid))
      v->push_back({QStringLiteral("a bill stores its amount in capitals"), QStringLiteral("cb %1").arg(id), b.paid.toText(),
                    q.asString("dxze")});
  }
}

}  // namespace sim
