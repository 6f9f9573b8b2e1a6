// Every column a room change, a change of tenant and a daily check-in write, against the rows they
// come from as the model reads them: a column left unwritten or written from the wrong source
// shows whatever it is.
#include <QStringList>
#include <algorithm>

#include "common/billing/checkout/room_change.h"
#include "common/engine/dm_api.h"
#include "common/engine/rent_periods.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

const char* const kReadingColumns[4] = {"rs", "ls", "df", "mq"};
const char* const kDepositColumns[4] = {"yj1", "yj2", "yj3", "yj4"};

QVariantMap rowOf(db::Connection& c, const QString& sql) {
  QVariantMap row;
  db::Query q(&c);
  q.open(sql);
  if (q.isEmpty()) return row;
  for (int f = 0; f < q.fieldCount(); ++f) row.insert(q.fieldName(f), q.value(f));
  return row;
}

QString text(const QVariant& v) { return v.isNull() ? QString() : db::displayText(v); }
Money money(const QVariant& v) { return Money::fromVariant(v); }
QString day(const QDate& d) { return d.toString(Qt::ISODate); }

// Collects the columns whose stored value is not the expected one, as "column: expected/found".
class Columns {
 public:
  explicit Columns(const db::Query& row) : row_(row) {}
  void text(const char* col, const QString& expected) {
    if (sim::text(row_.value(QLatin1String(col))) != expected) add(col, expected, sim::text(row_.value(QLatin1String(col))));
  }
  void money(const char* col, Money expected) {
    if (row_.asMoney(QLatin1String(col)) != expected) add(col, expected.toText(), row_.asMoney(QLatin1String(col)).toText());
  }
  void date(const char* col, const QDate& expected) {
    const QDate found = row_.asDate(QLatin1String(col));
    if (found != expected) add(col, day(expected), day(found));
  }
  void same(const char* col, const QVariant& expected) { text(col, sim::text(expected)); }
  // Columns the command sets to 0 itself: a NULL left behind reads as 0 through asMoney but not
  // in a report that adds or shows the column, so it must be a stored 0.
  void zero(std::initializer_list<const char*> cols) {
    for (const char* col : cols) {
      if (row_.value(QLatin1String(col)).isNull())
        add(col, QStringLiteral("0"), QStringLiteral("NULL"));
      else
        money(col, Money());
    }
  }
  const QStringList& wrong() const { return wrong_; }

 private:
  void add(const char* col, const QString& expected, const QString& found) {
    wrong_ << QStringLiteral("%1: %2/%3").arg(QLatin1String(col), expected, found);
  }
  const db::Query& row_;
  QStringList wrong_;
};

}  // namespace

World::RoomChangeRead World::readRoomChange(qlonglong from, qlonglong to) {
  db::Connection& cn = conn();
  RoomChangeRead r;
  r.oldHouse = rowOf(cn, QStringLiteral("select * from baseinfo where flag=4 and id=%1").arg(from));
  r.newHouse = rowOf(cn, QStringLiteral("select * from baseinfo where flag=4 and id=%1").arg(to));
  r.stay = rowOf(cn, QStringLiteral("select * from client_into where istrue=true and fw_id=%1 order by id desc").arg(from));
  if (r.stay.isEmpty()) return r;
  const QString kh = text(r.stay.value(QStringLiteral("kh_id")));
  bool number = false;
  kh.toLongLong(&number);
  r.clients = ids(QStringLiteral("select id from baseinfo where flag=2 and istrue=true and zdb=%1 order by id")
                      .arg(db::quote(text(r.oldHouse.value(QStringLiteral("code"))))));
  r.phone = number ? text(cn.scalar(QStringLiteral("select expand4 from baseinfo where id=") + kh))
                   : text(r.stay.value(QStringLiteral("lxdh")));
  // The readings the stay reached: those of its newest bills (by contract or by name), else its own.
  db::Query bills(&cn);
  bills.open(QStringLiteral("select thismonth,rs,ls,df,mq from cb where istrue=true and fw_id=%1 and (hth=%2 or lxr=%3) "
                            "order by thismonth desc")
                 .arg(from)
                 .arg(db::quote(text(r.stay.value(QStringLiteral("hth")))), db::quote(text(r.stay.value(QStringLiteral("zkhname"))))));
  const QString newest = bills.isEmpty() ? QString() : bills.asString("thismonth");
  for (bills.first(); !bills.eof() && bills.asString("thismonth") == newest; bills.next()) {
    std::array<double, 4> v{};
    for (int m = 0; m < 4; ++m) v[m] = bills.asFloat(QLatin1String(kReadingColumns[m]));
    r.reached << v;
  }
  if (r.reached.isEmpty()) {
    std::array<double, 4> v{};
    for (int m = 0; m < 4; ++m) v[m] = r.stay.value(QLatin1String(kReadingColumns[m])).toDouble();
    r.reached << v;
  }
  return r;
}

void World::checkRoomChangeColumns(const tenancy::RoomChange& change, const RoomChangeRead& read, qlonglong from,
                                   qlonglong to) {
  if (read.stay.isEmpty() || read.oldHouse.isEmpty() || read.newHouse.isEmpty()) return;
  db::Connection& cn = conn();
  const QString where = QStringLiteral("house %1 to %2").arg(from).arg(to);
  const QDate today = Clock::today();
  const QString operatorName = dm_->appState().OperatorName;
  const QVariantMap& was = read.stay;
  auto v = [](const QVariantMap& row, const char* col) { return row.value(QLatin1String(col)); };
  const Money balance = money(v(read.oldHouse, "yskye"));
  const QDate paidTo = v(read.oldHouse, "zjyxq").toDate();
  auto report = [&](const QString& row, const QStringList& wrong) {
    if (!wrong.isEmpty())
      listViolation(QStringLiteral("a room change writes every column of its ") + row + QStringLiteral(" from the rows it moves"),
                    where, QStringLiteral("column: expected/found"), wrong.join(QStringLiteral("; ")));
  };

  // The new stay: the new house's own columns, the old stay's terms and household, its deposits
  // and balance, taken today by this operator and paid up to where the old house was.
  db::Query ns(&cn);
  ns.open(QStringLiteral("select * from client_into where istrue=true and fw_id=%1 order by id desc").arg(to));
  if (ns.isEmpty()) return report(QStringLiteral("new stay"), {QStringLiteral("row: a current stay/none")});
  Columns n(ns);
  n.text("hth", QString::number(ns.asInt("id")));
  n.same("fw_code", v(read.newHouse, "code"));
  n.same("fwcode", v(read.newHouse, "dxze"));
  n.same("glc", v(read.newHouse, "expand30"));
  n.same("bm_id", v(read.newHouse, "bm_id"));
  n.money("fwzj", money(v(read.newHouse, "expand5")));
  for (const char* col : {"kh_id", "zkhname", "sfzh", "kh_id1", "kh_id2", "kh_id3", "kh_id4", "kh_id5", "enddate",
                          "enddate_old", "jfdate", "jfdate_old", "jzlx", "jzlx_old", "sflx_type", "tq_ts", "jznum", "bszj",
                          "yxq1", "yxq2", "zjdzrq", "isdsf", "isswf", "isls", "isrs", "isdf", "ismq"})
    n.same(col, v(was, col));
  n.text("lxdh", read.phone);
  // The deposits grow by what the stay's extra fees took, the deposit total by as much.
  Money deposits, depositsBefore;
  for (const char* col : kDepositColumns) {
    deposits += ns.asMoney(QLatin1String(col));
    depositsBefore += money(v(was, col));
  }
  const Money deposit = money(v(was, "sbyj")) + deposits - depositsBefore;
  n.money("sbyj", deposit);
  n.money("hj", deposit);
  n.money("ysje", deposit + balance);
  n.money("yskye", balance);
  n.zero({"yjfy", "rzds", "rzqt", "field1", "field2", "field3", "field4", "field5", "field6", "czje", "zpq"});
  n.text("yjfz", QStringLiteral("1"));
  for (const char* col : {"startdate", "cs_cb_date", "kdrq"}) n.date(col, today);
  n.date("zjyxq", paidTo);
  n.date("zjyxq_zx", paidTo);
  n.date("zjyxq_sd", v(read.oldHouse, "zjyxq_sd").toDate());
  n.text("memo", change.memo);
  n.text("kdr", operatorName);
  n.text("oprname", operatorName);
  if (!ns.asBool("istrue")) n.text("istrue", QStringLiteral("true"));
  report(QStringLiteral("new stay"), n.wrong());

  // The old stay has ended today and names the stay it moved to.
  db::Query old(&cn);
  old.open(QStringLiteral("select * from client_into where id=%1").arg(v(was, "id").toLongLong()));
  Columns o(old);
  if (old.asBool("istrue")) o.text("istrue", QStringLiteral("false"));
  o.date("tfdate", today);
  o.text("moved_to", QString::number(ns.asInt("id")));
  report(QStringLiteral("old stay"), o.wrong());

  // The old house's check-out record: nothing charged, the deposit back, the balance carried,
  // the readings where the stay reached them.
  db::Query tf(&cn);
  tf.open(QStringLiteral("select * from tf where client_into_id=%1 order by id desc").arg(v(was, "id").toLongLong()));
  if (!tf.isEmpty()) {
    Columns t(tf);
    t.date("cldate", today);
    t.date("tfdate", today);
    t.text("fw_id", QString::number(from));
    t.same("fw_code", v(read.oldHouse, "code"));
    t.same("glc", v(read.oldHouse, "expand30"));
    t.text("kdr", operatorName);
    t.same("lxr", v(was, "zkhname"));
    t.text("lxdh", read.phone);
    t.same("hth", v(was, "hth"));
    t.money("fwzj", money(v(read.oldHouse, "expand5")));
    t.zero({"thfz", "wyj", "rsfy", "lsfy", "ydfy", "mqfy", "dsf", "swf", "field1", "field2", "field3", "field4", "field5",
            "field6", "rsyl1", "lsyl1", "ydl1", "mqyl1"});
    t.money("yskye", balance);
    t.money("yj", deposit);
    t.money("tfje", deposit);
    const char* const previous[4] = {"uprs", "upls", "upydl", "upmqyl"};
    const char* const finals[4] = {"rskd", "lskd", "dbkd", "mqkd"};
    std::array<double, 4> stored{};
    for (int m = 0; m < 4; ++m) {
      stored[m] = tf.asFloat(QLatin1String(previous[m]));
      if (tf.asFloat(QLatin1String(finals[m])) != stored[m])
        t.text(finals[m], QString::number(stored[m]));
    }
    if (!read.reached.contains(stored)) {
      QStringList e, f;
      for (int m = 0; m < 4; ++m) {
        e << QString::number(read.reached.front()[m]);
        f << QString::number(stored[m]);
      }
      t.text("uprs..upmqyl", e.join(QLatin1Char(' ')));
    }
    report(QStringLiteral("check-out record"), t.wrong());
  }

  // The old house is left today; the new one is let, paid up as the old one was, with the stay's
  // reminder days.
  db::Query oldHouse(&cn), newHouse(&cn);
  oldHouse.open(QStringLiteral("select * from baseinfo where flag=4 and id=%1").arg(from));
  newHouse.open(QStringLiteral("select * from baseinfo where flag=4 and id=%1").arg(to));
  Columns oh(oldHouse);
  oh.money("yskye", Money());
  if (oldHouse.asBool("expand10")) oh.text("expand10", QStringLiteral("false"));
  oh.text("zjyxq", QString());
  oh.text("zjyxq_ys", QString());
  if (oldHouse.asDate("expand9") != today) oh.text("expand9", day(today));
  report(QStringLiteral("old house"), oh.wrong());
  Columns nh(newHouse);
  if (!newHouse.asBool("expand10")) nh.text("expand10", QStringLiteral("true"));
  nh.money("yskye", balance);
  nh.date("zjyxq", paidTo);
  nh.date("zjyxq_sd", v(read.oldHouse, "zjyxq_sd").toDate());
  nh.text("tq_ts", QString::number(v(was, "tq_ts").toInt()));
  nh.date("zjyxq_ys", paidTo.isValid() ? paidTo.addDays(-v(was, "tq_ts").toInt()) : QDate());
  report(QStringLiteral("new house"), nh.wrong());

  // The household's clients live in the new house from today.
  const QString building = text(cn.scalar(
      QStringLiteral("select b.code from baseinfo a,baseinfo b where a.flag=4 and b.flag=16 and a.expand7=b.expand4 and a.id=%1")
          .arg(to)));
  db::Query clients(&cn);
  for (qlonglong id : read.clients) {
    clients.open(QStringLiteral("select * from baseinfo where id=%1").arg(id));
    Columns k(clients);
    k.text("expand8", QString::number(to));
    k.date("zjyxq", today);
    k.same("js_man", newHouse.value("code"));
    k.text("expand6", building);
    report(QStringLiteral("client ") + clients.asString("id"), k.wrong());
  }
}

void World::checkTenantChangeColumns(qlonglong house, const db::Query& client) {
  db::Connection& cn = conn();
  const QString code = text(cn.scalar(QStringLiteral("select code from baseinfo where id=%1").arg(house)));
  db::Query stay(&cn);
  stay.open(QStringLiteral("select * from client_into where istrue=true and fw_code=%1").arg(db::quote(code)));
  if (stay.isEmpty()) return;
  const QString where = QStringLiteral("house %1 client %2").arg(house).arg(stay.asString("kh_id"));
  // The stay names the new tenant as the window typed them.
  Columns s(stay);
  s.same("zkhname", client.value("name"));
  s.same("lxdh", client.value("expand4"));
  s.same("sfzh", client.value("expand2"));
  // The new client is filed under its number, the default company and today's date, and lives in
  // the house.
  db::Query k(&cn);
  k.open(QStringLiteral("select * from baseinfo where id=%1").arg(stay.asInt("kh_id")));
  if (k.isEmpty()) {
    s.text("kh_id", QStringLiteral("a client on file"));
  } else {
    Columns c(k);
    // The window leaves the code, company and date of a new client untyped.
    c.text("code", k.asString("id"));
    c.text("flag", QStringLiteral("2"));
    if (!k.asBool("istrue")) c.text("istrue", QStringLiteral("true"));
    c.text("zdb", code);
    c.text("js_man", code);
    c.text("expand8", QString::number(house));
    c.text("expand7", dm_->appSettings().DefaultClientCompany);
    c.date("expand15", Clock::today());
    for (const char* col : {"name", "expand4", "expand2"}) c.same(col, client.value(QLatin1String(col)));
    if (!c.wrong().isEmpty())
      listViolation(QStringLiteral("a change of tenant files the new client as typed"), where,
                    QStringLiteral("column: expected/found"), c.wrong().join(QStringLiteral("; ")));
  }
  if (!s.wrong().isEmpty())
    listViolation(QStringLiteral("a change of tenant writes the new tenant into the stay"), where,
                  QStringLiteral("column: expected/found"), s.wrong().join(QStringLiteral("; ")));
}

void World::checkDailyCheckin(qlonglong house, bool feesTyped, bool rentTyped) {
  db::Query stay(&conn());
  stay.open(QStringLiteral("select * from client_into where istrue=true and fw_id=%1 order by id desc").arg(house));
  if (stay.isEmpty()) return;
  const QDate start = stay.asDate("startdate"), end = stay.asDate("enddate");
  if (stay.asString("jzlx") != rent::DailyPaymentType()) {
    // Any other type counts the days of its part month: from the start day up to the settlement
    // day ("0" the month's last), into the next month from a start after it; a whole month on it.
    bool number = false;
    const int typedDay = stay.asString("jfdate").trimmed().toInt(&number);
    if (!start.isValid() || !number || stay.asString("jfdate").trimmed() == QLatin1String("00")) return;
    const int length = start.daysInMonth();
    const int settle = typedDay == 0 ? length : std::min(typedDay, length);
    const int d = start.day();
    const int part = d == settle ? length : d < settle ? settle - d + 1 : length - d + 1 + settle;
    if (stay.asInt("rzfzts") != part)
      listViolation(QStringLiteral("a check-in counts the days of its first period's part month"),
                    QStringLiteral("house %1 from %2 day %3 to %4").arg(house).arg(day(start), stay.asString("jfdate"), day(end)),
                    QString::number(part), stay.asString("rzfzts"));
    return;
  }
  if (!start.isValid() || !end.isValid() || end < start) return;
  db::Query h(&conn());
  h.open(QStringLiteral("select * from baseinfo where flag=4 and id=%1").arg(house));
  const bool home = program_ == Program::Home;
  const Settings& settings = dm_->appSettings();
  const bool toYuan = settings.RoundToYuan;
  const bool feesWithBills = !home && settings.FeesMonthly == QLatin1String("1");
  const qint64 days = start.daysTo(end);
  Columns s(stay);
  // The days counted are those from the start to the end (a one-day rent keeps what the row held).
  if (days != 0) s.text("rzfzts", QString::number(days));
  // The rent: the day's rent for each day, one day's for a rent that ends on its start; kept to
  // the fen where the fees go with every bill, which rounds only the check-in's total.
  const Money dayRent = stay.asMoney("fwzj");
  if (!rentTyped) s.money("yjfy", (days == 0 ? dayRent : dayRent * days).round(toYuan && !feesWithBills));
  // Each fee one month's amount of the house (lodgehome keeps it to the fen), none where the fees
  // go with every bill.
  if (!feesTyped) {
    const std::pair<const char*, const char*> fees[] = {{"rzds", "expand13"}, {"rzqt", "expand14"}, {"field1", "field1"},
                                                        {"field2", "field2"}, {"field3", "field3"}, {"field4", "field4"},
                                                        {"field5", "field5"}, {"field6", "field6"}};
    for (const auto& [col, base] : fees)
      s.money(col, feesWithBills ? Money() : Money::fromText(h.asString(QLatin1String(base)).trimmed()).round(toYuan && !home));
  }
  if (!s.wrong().isEmpty())
    listViolation(QStringLiteral("a daily check-in counts its days, rent and fees from the house"),
                  QStringLiteral("house %1 from %2 to %3").arg(house).arg(day(start), day(end)),
                  QStringLiteral("column: expected/found"), s.wrong().join(QStringLiteral("; ")));
}

}  // namespace sim

namespace sim {

void World::checkAddedCheckoutRecord(qlonglong id) {
  // A check-out record added by hand: dated today, by this clerk, noted as added, and every amount,
  // usage and reading the clerk did not type a stored 0.
  db::Query row(&conn());
  row.open(QStringLiteral("select * from tf where id=%1").arg(id));
  if (row.isEmpty()) return;
  Columns r(row);
  r.date("cldate", Clock::today());
  r.date("tfdate", Clock::today());
  r.text("kdr", dm_->appState().OperatorName);
  r.text("memo", QStringLiteral("补退房数据"));
  r.zero({"rsyl1", "lsyl1", "ydl1", "mqyl1", "lsfy", "rsfy", "ydfy", "mqfy", "yskye", "swf", "field1", "field2", "field3",
          "field4", "field5", "field6", "fwzj", "uprs", "upls", "upydl", "upmqyl", "rskd", "lskd", "dbkd", "mqkd"});
  if (!r.wrong().isEmpty())
    listViolation(QStringLiteral("an added check-out record stores the day, clerk, note and zeros the window puts"),
                  QStringLiteral("tf %1").arg(id), QStringLiteral("column: expected/found"), r.wrong().join(QStringLiteral("; ")));
}

}  // namespace sim
