// The house order window: the houses' display order typed, which every list follows (the year
// dashboard's lists checked on it), or cleared.
// The operators of the base-data editor: one added, its password changed as the password window
// changes it (the old one typed wrong first) and logged in with, or its code typed as another
// operator's, which the editor refuses; or a building's number typed as another building's.
#include <limits>
#include <optional>

#include "common/engine/dm_api.h"
#include "common/engine/records.h"
#include "common/houses/baseinfo_commands.h"
#include "common/houses/house_upkeep.h"
#include "common/houses/ubaseinfo.h"
#include "common/reports/year_dashboard.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {

struct EditorList {
  const RecordKind& kind;
  db::Query& list;
};

// The base-data editor's list of one kind (baseinfo flag) as its window opens it: the program's
// shared dataset where it keeps one, else `own`.
EditorList openEditorList(DataModule& dm, int code, bool home, int flag, db::Query& own) {
  const RecordKind& kind = *BaseinfoKindOf(code, home ? ProductKind::Home : ProductKind::Desk);
  db::Query* shared = dm.dataset(QLatin1String(kind.dataset));
  db::Query& list = shared ? *shared : own;
  list.open(QStringLiteral("select * from baseinfo where flag=%1 order by id").arg(flag));
  return {kind, list};
}

}  // namespace

Outcome World::operators(const Command& c) {
  EditorForm form;
  BaseinfoCommands commands(*dm_, form);
  db::Query own(&conn());
  auto [kind, list] = openEditorList(*dm_, BaseinfoCode::Operator, program_ == Program::Home, 9, own);
  const QString code = QStringLiteral("op%1").arg(c.a % 3);
  auto violation = [&](const QString& invariant, const QString& expected, const QString& actual) {
    otherViolations_.push_back({QStringLiteral("operators: ") + invariant, code, expected, actual});
  };
  auto idOf = [&](const QString& name) {
    return conn().scalar(QStringLiteral("select id from baseinfo where flag=9 and code=") + db::quote(name)).toLongLong();
  };
  // The operator added when the file has none of the code, as the editor adds one.
  auto ensure = [&](const QString& name) -> std::optional<Outcome> {
    if (idOf(name)) return std::nullopt;
    const QString password = QStringLiteral("pw%1").arg(c.b % 100);
    operator_.last.clear();
    commands.Add(kind, list);
    list.setValue("code", name);
    list.setValue("expand1", password);
    if (!commands.Save(kind, list)) {
      if (list.state() != db::Query::State::Browse) list.cancel();
      return refused(operator_.last);
    }
    if (!idOf(name) || records::FindOperator(conn(), name, password) != idOf(name))
      violation(QStringLiteral("a new operator logs in with the password typed"), QString::number(idOf(name)),
                QString::number(records::FindOperator(conn(), name, password)));
    list.open(QStringLiteral("select * from baseinfo where flag=9 order by id"));
    return std::nullopt;
  };
  if (std::optional<Outcome> o = ensure(code)) return *o;
  const qlonglong mine = idOf(code);
  if (c.b % 2 == 0) {
    // The password window: the old password typed wrong is refused, typed right the new one
    // (quotes and letter case kept) logs in and the old one no longer does.
    const QString old = conn().scalar(QStringLiteral("select expand1 from baseinfo where id=%1").arg(mine)).toString();
    const QString fresh = QStringLiteral("P'w%1").arg(c.c % 1000);
    if (const int r = dm_->ChangePassword(code, fresh, old + QStringLiteral("x")); r != 1)
      violation(QStringLiteral("a wrong old password is refused"), QStringLiteral("1"), QString::number(r));
    if (records::FindOperator(conn(), code, old) != mine)
      violation(QStringLiteral("an operator logs in with the password stored"), QString::number(mine),
                QString::number(records::FindOperator(conn(), code, old)));
    const int r = dm_->ChangePassword(code, fresh, old);
    if (r != 0) {
      violation(QStringLiteral("the right old password changes the password"), QStringLiteral("0"), QString::number(r));
      return refused(QStringLiteral("password not changed"));
    }
    if (records::FindOperator(conn(), code, fresh) != mine)
      violation(QStringLiteral("the new password logs in"), QString::number(mine),
                QString::number(records::FindOperator(conn(), code, fresh)));
    if (old != fresh && records::FindOperator(conn(), code, old) != 0)
      violation(QStringLiteral("the old password no longer logs in"), QStringLiteral("0"), QStringLiteral("logged in"));
    return done(QStringLiteral("operator %1's password changed").arg(code));
  }
  // Now and then the building editor instead: one building's number typed as another's.
  if ((c.b >> 1) % 4 == 0) return buildingNumberTaken(c);
  // Another operator's code typed over this one's: refused, the row as it was.
  const QString other = QStringLiteral("op%1").arg((c.a + 1) % 3);
  if (std::optional<Outcome> o = ensure(other)) return *o;
  operator_.last.clear();
  // Half the time a new operator typed with that code instead: refused, no row added.
  if ((c.b >> 3) % 2) {
    const int before = conn().scalar(QStringLiteral("select count(*) from baseinfo where flag=9")).toInt();
    commands.Add(kind, list);
    list.setValue("code", other);
    list.setValue("expand1", QStringLiteral("pw%1").arg(c.c % 100));
    if (commands.Save(kind, list)) {
      violation(QStringLiteral("a new operator with a code another operator has is refused"), QStringLiteral("refused"),
                QStringLiteral("added as ") + other);
      return done(QStringLiteral("operator %1 added again").arg(other));
    }
    if (list.state() != db::Query::State::Browse) list.cancel();
    const int after = conn().scalar(QStringLiteral("select count(*) from baseinfo where flag=9")).toInt();
    if (after != before)
      violation(QStringLiteral("a refused new operator adds no row"), QString::number(before), QString::number(after));
    return done(QStringLiteral("operator %1 not added again: %2").arg(other, operator_.last));
  }
  for (list.first(); !list.eof() && list.asInt("id") != mine; list.next()) {
  }
  if (list.eof() || !commands.Edit(kind, list)) return refused(operator_.last);
  list.setValue("code", other);
  if (commands.Save(kind, list)) {
    violation(QStringLiteral("an operator code another operator has is refused"), QStringLiteral("refused"),
              QStringLiteral("saved as ") + other);
    return done(QStringLiteral("operator %1 renamed %2").arg(code, other));
  }
  if (list.state() != db::Query::State::Browse) list.cancel();
  // Refused as the editor refuses it, with the operators this command may have added kept.
  if (idOf(code) != mine)
    violation(QStringLiteral("a refused rename leaves the operator's code"), code, QStringLiteral("renamed"));
  return done(QStringLiteral("operator %1 not renamed %2: %3").arg(code, other, operator_.last));
}

Outcome World::buildingNumberTaken(const Command& c) {
  // Buildings are keyed by their number (楼栋号), whatever their address: a number another building
  // has is refused, the building keeps its own.
  EditorForm form;
  BaseinfoCommands commands(*dm_, form);
  db::Query own(&conn());
  auto [kind, list] = openEditorList(*dm_, BaseinfoCode::Building, program_ == Program::Home, 16, own);
  const int n = list.recordCount();
  if (n < 2) return nothing(QStringLiteral("fewer than two buildings"));
  list.first();
  for (int i = 0; i < (c.a + 1) % n; ++i) list.next();
  const QString other = list.asString("expand4");
  list.first();
  for (int i = 0; i < c.a % n; ++i) list.next();
  const qlonglong mine = list.asInt("id");
  const QString number = list.asString("expand4");
  if (number.trimmed().compare(other.trimmed(), Qt::CaseInsensitive) == 0) return nothing(QStringLiteral("one number"));
  operator_.last.clear();
  if (!commands.Edit(kind, list)) return refused(operator_.last);
  list.setValue("expand4", other);
  const QString where = QStringLiteral("building %1 '%2'").arg(mine).arg(number);
  if (commands.Save(kind, list)) {
    otherViolations_.push_back({QStringLiteral("a building number another building has is refused"), where,
                                QStringLiteral("refused"), QStringLiteral("saved as ") + other});
    return done(QStringLiteral("building %1 renumbered %2").arg(number, other));
  }
  if (list.state() != db::Query::State::Browse) list.cancel();
  const QString kept = conn().scalar(QStringLiteral("select expand4 from baseinfo where flag=16 and id=%1").arg(mine)).toString();
  if (kept != number)
    otherViolations_.push_back({QStringLiteral("a refused building number leaves the building's own"), where, number, kept});
  return done(QStringLiteral("building %1 not renumbered %2: %3").arg(number, other, operator_.last));
}

Outcome World::houseOrder(const Command& c) {
  // "清除全部顺序序号" one time in five; else each house's 顺序序号 typed and saved.
  if (c.b % 5 == 0) {
    houses::ClearDisplayOrder(conn());
    return done(QStringLiteral("display order cleared"));
  }
  db::Query houses(&conn());
  houses.open(houses::HouseOrderSql());
  QStringList typed;
  int i = 0;
  for (houses.first(); !houses.eof(); houses.next(), ++i) {
    const int order = (c.a + 5 * i) % 7;
    houses.edit();
    houses.setValue("bm_id", order);
    houses.post();
    typed << QStringLiteral("%1=%2").arg(houses.asString("code")).arg(order);
  }
  checkDashboardOrder();
  return done(QStringLiteral("display order ") + typed.join(QLatin1Char(' ')));
}

void World::checkDashboardOrder() {
  // The year dashboard opened on the order just typed, each house's line refreshed in turn from the
  // last shown to the first (written anew at the end of its table): the full list and every list
  // but the contracts ending still run in the houses' display order.
  dash::Options o;
  o.year = QString::number(today_.year());
  o.utilitiesMonthly = dm_->appSettings().UtilitiesMonthly == QLatin1String("1");
  dash::BuildYearDashboard(conn(), o);
  db::Query q(&conn());
  QStringList codes;
  q.open(dash::ListSql(dash::ListFilter::All, QString(), today_, 60));
  for (q.first(); !q.eof(); q.next()) codes.prepend(q.asString("fw_code"));
  for (const QString& code : codes) dash::RefreshHouseRow(conn(), code, o);
  using Filter = dash::ListFilter;
  for (const Filter filter : {Filter::All, Filter::Vacant, Filter::Booked, Filter::Overdue, Filter::DueNow}) {
    q.open(dash::ListSql(filter, QString(), today_, 60));
    QStringList shown;
    bool sorted = true;
    qlonglong last = std::numeric_limits<qlonglong>::min();
    for (q.first(); !q.eof(); q.next()) {
      sorted = sorted && q.asInt("bm_id") >= last;
      last = q.asInt("bm_id");
      shown << QStringLiteral("%1=%2").arg(q.asString("fw_code")).arg(last);
    }
    if (!sorted)
      listViolation(QStringLiteral("the year dashboard's lists run in the houses' display order, refreshed lines too"),
                    QStringLiteral("start_month_yw bm_id, list %1").arg(static_cast<int>(filter)), QStringLiteral("by bm_id"),
                    shown.join(QLatin1Char(' ')));
  }
}

}  // namespace sim
