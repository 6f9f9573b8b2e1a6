/*
 * Builds database rows for tests and reads results back as text. The row builders pass their
 * columns to writeRow, which chooses the id, inserts one row and returns that id, so it can serve
 * as a link in the next row. A let house needs three linked rows: the house itself, a client and a
 * tenancy that refers to both. Default dates are counted from Clock::today(), so they move with
 * that clock. SharedFile replaces the in-memory database where a test needs several connections to
 * the same data.
 */
#include "support/test_data.h"

#include <algorithm>

#include "platform/core/clock.h"

namespace testdata {

namespace {

QString table(const char* name) { return QString::fromLatin1(name); }

// Sets the builder's columns and then the caller's extra ones on the row being written.
void setAll(db::Query& q, const std::vector<std::pair<QString, QVariant>>& own, Values more) {
  // The caller's columns come second, so a column named in both lists ends with the caller's
  // value.
  for (const auto& [field, value] : own) q.setValue(field, value);
  for (const auto& [field, value] : more) q.setValue(QString::fromLatin1(field), value);
}

using Row = std::vector<std::pair<QString, QVariant>>;

// An id among the caller's columns takes precedence over one from the builder, matching the order
// in which setAll writes them. Without either, the next free id is used.
qlonglong writeRow(db::Connection& c, const char* name, Row own, Values more) {
  qlonglong id = 0;
  for (const auto& [field, value] : own)
    if (field == QLatin1String("id")) id = value.toLongLong();
  for (const auto& [field, value] : more)
    if (qstrcmp(field, "id") == 0) id = value.toLongLong();
  if (id == 0) {
    id = nextId(c, name);
    // The chosen id joins the row's own columns, so the id stored is the one returned.
    own.insert(own.begin(), {QStringLiteral("id"), id});
  }
  db::Query q(&c);
  // The condition is never true: the query supplies the table's columns for the insert without
  // reading existing rows.
  q.open(QStringLiteral("select * from %1 where 1=0").arg(table(name)));
  q.insert();
  setAll(q, own, more);
  q.post();
  return id;
}

QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

}  // namespace

std::unique_ptr<db::Connection> freshDb() { return db::Connection::createInMemory(); }

// The member order matters: dir_ must exist before file_ is built from it, and setup_ is destroyed
// before dir_ removes the folder. Connections from connect() belong to the caller and should be
// closed before this object goes.
SharedFile::SharedFile() : file_(dir_.filePath(QStringLiteral("fw.mdb"))) {
  QString error;
  setup_ = db::Connection::openOrCreate(file_, &error);
  if (!setup_) throw db::Error(QStringLiteral("cannot create the shared test file: ") + error, QString());
}

std::unique_ptr<db::Connection> SharedFile::connect() const {
  QString error;
  auto c = db::Connection::open(file_, &error);
  if (!c) throw db::Error(QStringLiteral("cannot open the shared test file: ") + error, QString());
  return c;
}

// An empty table gives a null maximum, which converts to 0, so its first id is 1. With a highest
// id of 7 and a maxvalue entry of 12 the result is 13. Nothing is reserved: two calls without an
// insert between them return the same id.
qlonglong nextId(db::Connection& c, const char* name) {
  const qlonglong own = c.scalar(QStringLiteral("select max(id) from %1").arg(table(name))).toLongLong();
  const qlonglong counted =
      c.scalar(QStringLiteral("select max(id) from maxvalue where tablename=") + db::quote(table(name)))
          .toLongLong();
  return std::max(own, counted) + 1;
}

qlonglong insertRow(db::Connection& c, const char* name, Values values) { return writeRow(c, name, {}, values); }

void updateRow(db::Connection& c, const char* name, qlonglong id, Values values) {
  db::Query q(&c);
  q.open(QStringLiteral("select * from %1 where id=%2").arg(table(name)).arg(id));
  // An unknown id throws, so a test cannot carry on as if its change had been stored.
  if (q.isEmpty()) throw db::Error(QStringLiteral("no row %1 in %2").arg(id).arg(table(name)), q.sql());
  q.edit();
  setAll(q, {}, values);
  q.post();
}

QString text(db::Connection& c, const QString& sql) {
  db::Query q(&c);
  q.open(sql);
  return q.isEmpty() ? QString() : db::displayText(q.value(0));
}

// A query without rows gives an empty string, because the loop condition also tests for an empty
// result.
QString rowText(db::Connection& c, const QString& sql) {
  db::Query q(&c);
  q.open(sql);
  QStringList parts;
  for (int i = 0; i < q.fieldCount() && !q.isEmpty(); ++i) parts << db::displayText(q.value(i));
  return parts.join(QLatin1Char('/'));
}

// Values keep the order of the query's rows, so a test that compares the whole list needs an
// "order by" in its SQL.
QStringList column(db::Connection& c, const QString& sql, const char* field) {
  db::Query q(&c);
  q.open(sql);
  QStringList out;
  for (q.first(); !q.eof(); q.next()) out << q.asString(QString::fromLatin1(field));
  return out;
}

// Buildings, house types, houses and clients share baseinfo and are told apart by flag. They also
// share one id sequence, and a column's meaning depends on the flag: expand4 is the number here
// but a client's phone.
qlonglong addBuilding(db::Connection& c, const Building& b, Values more) {
  return writeRow(c, "baseinfo",
                  {{QStringLiteral("flag"), 16},
                   {QStringLiteral("expand4"), b.number},
                   {QStringLiteral("code"), b.address},
                   {QStringLiteral("expand18"), b.rentalType},
                   {QStringLiteral("tp1"), b.houseType},
                   {QStringLiteral("expand30"), b.branch}},
                  more);
}

qlonglong addHouseType(db::Connection& c, const QString& name) {
  return writeRow(c, "baseinfo", {{QStringLiteral("flag"), 13}, {QStringLiteral("code"), name}}, {});
}

QString houseCode(const House& h) {
  return h.code.isEmpty() ? h.building + QLatin1Char('#') + h.room : h.code;
}

qlonglong addHouse(db::Connection& c, const House& h, Values more) {
  const QDate today = Clock::today();
  const bool let = h.state == HouseState::Let || h.state == HouseState::Overdue;
  QDate paidTo = h.rentPaidTo;
  // Only a missing date is derived from the state; a given date stays even if it contradicts the
  // state. Vacant and booked houses without a date keep a null one.
  if (!paidTo.isValid() && let) paidTo = h.state == HouseState::Let ? today.addDays(20) : today.addDays(-10);
  const QString code = houseCode(h);
  // The id is settled before writing because bm_id and the tenancy need it too. Choose an id
  // through h.id rather than through more, which reaches only the house row.
  const qlonglong id = h.id ? h.id : nextId(c, "baseinfo");
  // The room is cut from the final code: "A#101" gives "101", and a code without "#" is kept
  // whole, since indexOf returns -1 and mid starts at 0. For a let house with defaults, zjyxq is
  // today + 20 and zjyxq_ys today + 15.
  Row row = {{QStringLiteral("id"), id},
             {QStringLiteral("flag"), 4},
             {QStringLiteral("code"), code},
             {QStringLiteral("expand23"), code.mid(code.indexOf(QLatin1Char('#')) + 1)},
             {QStringLiteral("expand7"), h.building},
             {QStringLiteral("expand30"), QStringLiteral("总公司")},
             {QStringLiteral("bm_id"), h.order ? h.order : id},
             {QStringLiteral("fwlx"), h.houseType},
             {QStringLiteral("expand1"), QStringLiteral("20")},
             {QStringLiteral("expand2"), QStringLiteral("1")},
             {QStringLiteral("expand5"), QString::number(h.rent)},
             {QStringLiteral("expand6"), QStringLiteral("总水表")},
             {QStringLiteral("zdb"), QStringLiteral("总电表")},
             {QStringLiteral("expand10"), let},
             {QStringLiteral("yskye"), h.balance},
             {QStringLiteral("tq_ts"), h.reminderDays},
             {QStringLiteral("zjyxq"), dateOrNull(paidTo)},
             {QStringLiteral("zjyxq_ys"), dateOrNull(paidTo.isValid() ? paidTo.addDays(-h.reminderDays) : QDate())},
             {QStringLiteral("bl1"), 1}, {QStringLiteral("bl2"), 1}, {QStringLiteral("bl3"), 1},
             {QStringLiteral("bl4"), 1}};
  if (!h.innerCode.isEmpty()) row.push_back({QStringLiteral("dxze"), h.innerCode});
  if (h.state == HouseState::Booked)
    row.push_back({QStringLiteral("tp"), QStringLiteral("定房李四13900000000")});
  // The house must be stored before its client: both take ids from baseinfo, so a client written
  // first could receive the id already computed for the house.
  writeRow(c, "baseinfo", row, more);
  if (let) {
    Client cl;
    cl.name = h.tenant;
    cl.houseCode = code;
    // The client comes before the tenancy, which stores its id in kh_id.
    const qlonglong client = addClient(c, cl);
    Tenancy t;
    t.houseId = id;
    t.houseCode = code;
    t.clientId = client;
    t.tenant = h.tenant;
    t.rent = h.rent;
    t.paidTo = paidTo;
    addTenancy(c, t);
  }
  return id;
}

qlonglong addClient(db::Connection& c, const Client& cl, Values more) {
  return writeRow(c, "baseinfo",
                  {{QStringLiteral("flag"), 2},
                   {QStringLiteral("name"), cl.name},
                   {QStringLiteral("expand4"), cl.phone},
                   {QStringLiteral("expand2"), cl.idNumber},
                   {QStringLiteral("zdb"), cl.houseCode},
                   {QStringLiteral("istrue"), cl.current}},
                  more);
}

qlonglong addTenancy(db::Connection& c, const Tenancy& t, Values more) {
  // The end date follows from this start. QDate clamps to the month's last day: on 2024-04-30 the
  // default start is 2024-02-29 and the end 2025-02-28.
  const QDate start = t.start.isValid() ? t.start : Clock::today().addMonths(-2);
  return writeRow(c, "client_into",
                  {{QStringLiteral("fw_id"), t.houseId},
                   {QStringLiteral("fw_code"), t.houseCode},
                   {QStringLiteral("kh_id"), t.clientId},
                   {QStringLiteral("zkhname"), t.tenant},
                   {QStringLiteral("jzlx"), t.paymentType},
                   {QStringLiteral("jfdate"), t.settleDay},
                   {QStringLiteral("fwzj"), t.rent},
                   {QStringLiteral("startdate"), start},
                   {QStringLiteral("enddate"), start.addYears(1)},
                   {QStringLiteral("zjyxq"), dateOrNull(t.paidTo)},
                   {QStringLiteral("istrue"), t.active},
                   {QStringLiteral("dj_h"), t.docNo.isEmpty() ? QVariant() : QVariant(t.docNo)},
                   {QStringLiteral("glc"), QStringLiteral("总公司")}},
                  more);
}

// The total fills both zj and ysje; pass one of them in more to make them differ. The closed mark
// is stored as given and not derived from the paid amount.
qlonglong addBill(db::Connection& c, const Bill& b, Values more) {
  return writeRow(c, "cb",
                  {{QStringLiteral("fw_id"), b.houseId},
                   {QStringLiteral("fw_code"), b.houseCode},
                   {QStringLiteral("thismonth"), b.month},
                   {QStringLiteral("lxr"), b.tenant},
                   {QStringLiteral("fwzj"), b.rent},
                   {QStringLiteral("zj"), b.total},
                   {QStringLiteral("ysje"), b.total},
                   {QStringLiteral("ssje"), b.paid},
                   {QStringLiteral("isover"), b.closed},
                   {QStringLiteral("dj_h"), b.docNo.isEmpty() ? QVariant() : QVariant(b.docNo)},
                   {QStringLiteral("glc"), QStringLiteral("总公司")}},
                  more);
}

// Writes the tf row alone; the house and its tenancy keep their state, so a test that needs them
// changed must update them itself.
qlonglong addCheckout(db::Connection& c, qlonglong houseId, const QString& houseCode, Values more) {
  return writeRow(c, "tf",
                  {{QStringLiteral("fw_id"), houseId},
                   {QStringLiteral("fw_code"), houseCode},
                   {QStringLiteral("tfdate"), Clock::today()}},
                  more);
}

// The house code goes into code here, not into fw_code as in the tenancy, bill and check-out rows.
qlonglong addExtraFee(db::Connection& c, qlonglong houseId, const QString& houseCode, Values more) {
  return writeRow(c, "bfy",
                  {{QStringLiteral("fw_id"), houseId},
                   {QStringLiteral("code"), houseCode},
                   {QStringLiteral("expand9"), Clock::today()}},
                  more);
}

}  // namespace testdata
