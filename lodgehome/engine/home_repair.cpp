/*
 * Repairs copied data in baseinfo, client_into and cb through a fixed run of stages. RunHomeRepair
 * builds one Repair object and calls its methods in order, each inside its own transaction,
 * stopping at the first database error. The methods mostly compose SQL text from rows they read,
 * with num and str turning field values into literals. Progress goes out through the caller's
 * callbacks, per row while a stage is still uncommitted and per stage once it is committed.
 */
#include "lodgehome/engine/home_repair.h"

#include <QHash>
#include <QStringList>

#include "common/engine/client_stays.h"
#include "platform/db/db.h"

namespace {

// Gives text that can stand unquoted in SQL. A null or non-numeric field becomes the word null,
// and a condition such as expand8=null matches no row, so the statement stays valid and changes
// nothing.
QString num(const db::Query& q, const char* field) {
  if (q.isNull(QLatin1String(field))) return QStringLiteral("null");
  const QString t = q.asString(QLatin1String(field)).trimmed();
  return db::isNumber(t) ? t : QStringLiteral("null");
}
QString str(const db::Query& q, const char* field) { return db::quote(q.asString(QLatin1String(field))); }

class Repair {
 public:
  Repair(db::Connection& c, const HomeRepairProgress& p) : c_(c), p_(p) {}

  void houseTypesAndLetFlags() {
    db::Query types(&c_);
    types.open(QStringLiteral("select id,code from baseinfo where flag=13"));
    int done = 0;
    for (types.first(); !types.eof(); types.next()) {
      // A house holds the id of its type in expand8; the type's code is copied into fwlx, so a
      // renamed code reaches the houses using it.
      c_.execute(QStringLiteral("update baseinfo set fwlx=") + str(types, "code") +
                 QStringLiteral(" where flag=4 and expand8=") + num(types, "id"));
      row(++done, types.recordCount());
    }
    c_.execute(QStringLiteral("update baseinfo set expand10=true where flag=4 and id in "
                              "(select fw_id from client_into where istrue=true)"));
    // The null filter matters here: a single null in a "not in" list keeps the condition from
    // being true for any house, and no flag would be cleared. The "in" of the statement before has
    // no such need.
    c_.execute(QStringLiteral("update baseinfo set expand10=false where flag=4 and id not in "
                              "(select fw_id from client_into where istrue=true and fw_id is not null)"));
  }

  // Writes the client's name and phone into the rows that name it; a missing client leaves them.
  void contacts(const QString& table, const QString& condition, const char* nameField) {
    // Clients are read once into memory, keyed by the id as text, so the loop below needs no query
    // of its own per row. The pair holds name and phone.
    QHash<QString, std::pair<QString, QString>> clients;
    db::Query list(&c_);
    list.open(QStringLiteral("select id,name,expand4 from baseinfo where flag=2"));
    for (list.first(); !list.eof(); list.next())
      clients.insert(list.asString(QStringLiteral("id")),
                     {list.asString(QStringLiteral("name")), list.asString(QStringLiteral("expand4"))});
    db::Query rows(&c_);
    rows.open(QStringLiteral("select id,kh_id from ") + table + QStringLiteral(" where ") + condition);
    int done = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
      const auto it = clients.constFind(rows.asString(QStringLiteral("kh_id")));
      if (it != clients.constEnd())
        c_.execute(QStringLiteral("update ") + table + QStringLiteral(" set ") + QLatin1String(nameField) +
                   QLatin1Char('=') + db::quote(it->first) + QStringLiteral(",lxdh=") + db::quote(it->second) +
                   QStringLiteral(" where id=") + num(rows, "id"));
      row(++done, rows.recordCount());
    }
  }

  // Two statements over all houses at once (per house they would scan the tables 5,000 times).
  void houseData() {
    // Builds a subquery tied to the row being updated; for code and client_into it reads (select
    // code from baseinfo where flag=4 and id=client_into.fw_id).
    auto of = [](const char* column, const QString& table) {
      return QStringLiteral("(select ") + QLatin1String(column) + QStringLiteral(" from baseinfo where flag=4 and id=") +
             table + QStringLiteral(".fw_id)");
    };
    const QString tables[] = {QStringLiteral("client_into"), QStringLiteral("cb")};
    int done = 0;
    for (const QString& table : tables) {
      // The closing condition on fw_id leaves out rows whose house no longer exists; their
      // subqueries would give null and wipe the stored house data. For cb only bills not yet over
      // are touched.
      c_.execute(QStringLiteral("update ") + table + QStringLiteral(" set bm_id=") + of("bm_id", table) +
                 QStringLiteral(",fw_code=") + of("code", table) + QStringLiteral(",fwcode=") + of("dxze", table) +
                 QStringLiteral(",glc=") + of("expand30", table) + QStringLiteral(" where istrue=true") +
                 (table == QLatin1String("cb") ? QStringLiteral(" and isover=false") : QString()) +
                 QStringLiteral(" and fw_id in (select id from baseinfo where flag=4)"));
      row(++done, 2);
    }
  }

  void clientHouses() {
    // Runs before the select below, so clients whose expand8 is null or 0 are already marked false
    // and get no house statement.
    c_.execute(QStringLiteral("update baseinfo set istrue=false where iif(isnull(expand8),0,expand8)=0 and flag=2"));
    const QHash<qlonglong, ClientStay> stays = ClientCurrentStays(c_);
    db::Query clients(&c_);
    clients.open(QStringLiteral("select id from baseinfo where flag=2 and istrue=true"));
    int done = 0;
    for (clients.first(); !clients.eof(); clients.next()) {
      const qlonglong id = clients.asInt(QStringLiteral("id"));
      const auto stay = stays.constFind(id);
      // A client without a current stay is passed as a null pointer, so the shared helper must go
      // on accepting one.
      c_.execute(ClientHouseSql(id, stay == stays.cend() ? nullptr : &*stay));
      row(++done, clients.recordCount());
    }
  }

  void runningNumbers() {
    // Only rows whose expand24 is null or 0 take their own id as number; numbers already given
    // stay, and a second run finds nothing more to do.
    for (const char* flag : {"8", "23", "29"})
      c_.execute(QStringLiteral("update baseinfo set expand24=id where iif(isnull(expand24),0,expand24)=0 and flag=") +
                 QLatin1String(flag));
  }

 private:
  void row(int done, int total) {
    if (p_.rowDone) p_.rowDone(done, total);
  }
  db::Connection& c_;
  // Held by reference, so the progress object must outlive the Repair; the default argument of
  // RunHomeRepair lives until that call returns.
  const HomeRepairProgress& p_;
};

}  // namespace

QString HomeRepairStageName(int stage) {
  static const QStringList names{QStringLiteral("房屋类型与出租状态"), QStringLiteral("入住客户姓名电话"),
                                 QStringLiteral("未收帐单联系人"),   QStringLiteral("入住与帐单的房屋资料"),
                                 QStringLiteral("客户当前房屋"),     QStringLiteral("单据编号")};
  // Stages count from 1 and the list from 0. A number outside the list gives an empty text instead
  // of failing.
  return names.value(stage - 1);
}

HomeRepairResult RunHomeRepair(db::Connection& connection, const HomeRepairProgress& progress) {
  Repair r(connection, progress);
  // The order has to match the names in HomeRepairStageName, because a failure is reported by
  // position.
  const std::function<void()> stages[] = {
      [&] { r.houseTypesAndLetFlags(); },
      [&] { r.contacts(QStringLiteral("client_into"), QStringLiteral("istrue=true"), "zkhname"); },
      [&] { r.contacts(QStringLiteral("cb"), QStringLiteral("isover=false and istrue=true"), "lxr"); },
      [&] { r.houseData(); },
      [&] { r.clientHouses(); },
      [&] { r.runningNumbers(); }};
  int stage = 0;
  for (const auto& body : stages) {
    ++stage;
    try {
      // On an error the guard is destroyed without a commit before the handler returns the result,
      // so only this stage is undone.
      db::Transaction guard(connection);
      body();
      guard.commit();
    } catch (const db::Error& e) {
      return {stage, HomeRepairStageName(stage), e.message()};
    }
    if (progress.stageDone) progress.stageDone(stage);
  }
  return {};
}
