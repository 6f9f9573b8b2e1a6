// A stay's row as a check-in, its correction or its deferred payment must have stored it: who made
// it, the money boxes a new row starts at 0, the house's deposits where none were typed, its balance
// as due less received, the daily cycle's settlement day and day count, the readings dated on the
// start, the amount in capitals of what was received, and in lodgehome the parking spaces named on
// the house's and tenant's rows.
#include <utility>

#include "common/engine/dm_api.h"
#include "common/engine/rent_periods.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

const char* const kDepositColumns[4] = {"yj1", "yj2", "yj3", "yj4"};
const std::pair<const char*, const char*> kSpaceSlots[] = {{"cw_id", "cw_code"}, {"cw_id1", "cw_code1"}};

}  // namespace

bool World::chargeLater() { return dm_->appSettings().CheckinChargeMode == QLatin1String("0"); }

World::Deposits World::houseDeposits(qlonglong house) {
  Deposits d{};
  db::Query h(&conn());
  h.open(QStringLiteral("select yj1,yj2,yj3,yj4 from baseinfo where flag=4 and id=%1").arg(house));
  for (int i = 0; i < 4 && !h.isEmpty(); ++i) d[i] = h.asMoney(QLatin1String(kDepositColumns[i]));
  return d;
}

void World::checkProposedCheckinRow(const db::Query& row, qlonglong house) {
  // The window's new row: its own number as the contract, today's dates, one resident on a monthly
  // rent, the reading days ahead of the settings (5 when none), the house's codes, office,
  // department, rent and deposits, and its meters as its last check-out left them.
  db::Query h(&conn());
  h.open(QStringLiteral("select * from baseinfo where flag=4 and id=%1").arg(house));
  if (h.isEmpty()) return;
  const QString monthly = QStringLiteral("月交租");
  // The meters start where the house's last check-out left them (the latest by its day, then by
  // its record), at 0 on a house never checked out.
  db::Query out(&conn());
  out.open(QStringLiteral("select rskd,lskd,dbkd,mqkd from tf where fw_id=%1 order by tfdate desc,id desc").arg(house));
  auto left = [&](const char* col) { return QString::number(out.isEmpty() ? 0.0 : out.asFloat(QLatin1String(col))); };
  const std::pair<const char*, QString> expected[] = {
      {"hth", row.asString("id")},
      {"fw_id", QString::number(house)},
      {"startdate", today_.toString(Qt::ISODate)},
      {"cs_cb_date", today_.toString(Qt::ISODate)},
      {"kdrq", today_.toString(Qt::ISODate)},
      {"jznum", QStringLiteral("1")},
      {"yjfz", QStringLiteral("1")},
      {"jzlx", monthly},
      {"jzlx_old", monthly},
      {"tq_ts", dm_->appSettings().ReadingDaysAhead.trimmed().isEmpty() ? QStringLiteral("5")
                                                                         : dm_->appSettings().ReadingDaysAhead.trimmed()},
      {"fw_code", h.asString("code")},
      {"fwcode", h.asString("dxze")},
      {"glc", h.asString("expand30")},
      {"bm_id", h.asString("bm_id")},
      {"fwzj", h.asMoney("expand5").toText()},
      {"yj1", h.asMoney("yj1").toText()},
      {"yj2", h.asMoney("yj2").toText()},
      {"yj3", h.asMoney("yj3").toText()},
      {"yj4", h.asMoney("yj4").toText()},
      {"rs", left("rskd")},
      {"ls", left("lskd")},
      {"df", left("dbkd")},
      {"mq", left("mqkd")},
  };
  QStringList want, found;
  for (const auto& [col, value] : expected) {
    const QString column = QLatin1String(col);
    const bool money = column == QLatin1String("fwzj") || (column.size() == 3 && column.startsWith(QLatin1String("yj")));
    const bool number = column == QLatin1String("jznum") || column == QLatin1String("yjfz") || column == QLatin1String("tq_ts") ||
                        column.size() == 2;
    const QString stored = money    ? row.asMoney(column).toText()
                           : number ? QString::number(row.asFloat(column))
                                    : row.asString(column).trimmed();
    if (stored == value) continue;
    want << column + QLatin1Char('=') + value;
    found << column + QLatin1Char('=') + stored;
  }
  if (!want.isEmpty())
    listViolation(QStringLiteral("a new check-in row proposes the contract, dates, cycle and the house's terms"),
                  QStringLiteral("house %1").arg(house), want.join(QLatin1Char(',')), found.join(QLatin1Char(',')));
}

void World::checkNewCheckinRow(qlonglong house, const Deposits& houseRead, bool settleDayTyped, bool depositsTyped) {
  db::Query stay(&conn());
  stay.open(QStringLiteral("select * from client_into where istrue=true and fw_id=%1 order by id desc").arg(house));
  if (stay.isEmpty()) return;
  const qlonglong id = stay.asInt("id");
  const QString where = QStringLiteral("client_into %1 of house %2").arg(id).arg(house);
  auto fail = [&](const QString& invariant, const QString& expected, const QString& actual) {
    listViolation(invariant, where, expected, actual);
  };
  // The check-in names the operator who entered it.
  const QString op = dm_->appState().OperatorName;
  if (stay.asString("kdr") != op || stay.asString("oprname") != op)
    fail(QStringLiteral("a check-in names the operator who entered it"), op,
         stay.asString("kdr") + QLatin1Char('/') + stay.asString("oprname"));
  // The new row's money boxes and co-tenant slots start at 0, not empty (the stays list shows the slots).
  QStringList empty;
  for (const char* col : {"czje", "zpq", "bszj", "kh_id1", "kh_id2", "kh_id3", "kh_id4", "kh_id5"})
    if (stay.value(QLatin1String(col)).isNull()) empty << QLatin1String(col);
  if (!empty.isEmpty())
    fail(QStringLiteral("a new check-in stores 0 in the money boxes it does not charge and the co-tenant slots it leaves"),
         QStringLiteral("0"), empty.join(QLatin1Char(',')) + QStringLiteral(" empty"));
  // Its deposits are the house's unless typed, and their total is their sum.
  Money total;
  QStringList stored, ofHouse;
  for (int i = 0; i < 4; ++i) {
    const Money m = stay.asMoney(QLatin1String(kDepositColumns[i]));
    total += m;
    stored << m.toText();
    ofHouse << houseRead[i].toText();
  }
  if (!depositsTyped && stored != ofHouse)
    fail(QStringLiteral("a check-in whose deposits were not typed takes its house's"), ofHouse.join(QLatin1Char('/')),
         stored.join(QLatin1Char('/')));
  if (stay.asMoney("sbyj") != total)
    fail(QStringLiteral("a check-in's deposit total is the sum of its deposits"), total.toText(), stay.asMoney("sbyj").toText());
  // Its balance is what it was due less what it received: 0 when the received box followed the totals.
  if (stay.asMoney("yskye") != stay.asMoney("ysje") - stay.asMoney("hj"))
    fail(QStringLiteral("a check-in's balance is its amount due less what it received"),
         (stay.asMoney("ysje") - stay.asMoney("hj")).toText(), stay.asMoney("yskye").toText());
  // The daily cycle settles on no day of the month and counts the days from its start to its end.
  if (stay.asString("jzlx") == rent::DailyPaymentType()) {
    if (!settleDayTyped && stay.asString("jfdate").trimmed() != QLatin1String("0"))
      fail(QStringLiteral("a daily check-in's settlement day left untyped is 0"), QStringLiteral("0"), stay.asString("jfdate"));
    const qint64 days = stay.asDate("startdate").daysTo(stay.asDate("enddate"));
    if (stay.asDate("enddate").isValid() && stay.asInt("rzfzts") != days)
      fail(QStringLiteral("a daily check-in counts the days from its start to its end"), QString::number(days),
           stay.asString("rzfzts"));
  }
  checkReadingsStartOnStart(id);
  checkStaySpaces(id);
}

void World::checkStayAfterPayment(qlonglong id) {
  // What the stay's own paper says it received, in capitals: a correction or a payment taken later
  // writes it again.
  db::Query stay(&conn());
  stay.open(QStringLiteral("select hj,dxze from client_into where id=%1").arg(id));
  if (stay.isEmpty()) return;
  if (capitalDigitsOnly(stay.asString("dxze")) != capitalDigitsOf(stay.asMoney("hj")))
    listViolation(QStringLiteral("a stay corrected or paid later stores what it received in capitals"),
                  QStringLiteral("client_into %1").arg(id), stay.asMoney("hj").toText(), stay.asString("dxze"));
}

void World::checkStaySpaces(qlonglong id, bool corrected) {
  // lodgehome's house row names the spaces its current stay holds (0 and empty in a slot it holds
  // none), and the stay's tenant's row each space the stay holds; after a correction, which clears
  // the tenant's row first, every slot as the stay does (none left from an earlier stay).
  if (program_ != Program::Home) return;
  db::Query stay(&conn());
  stay.open(QStringLiteral("select fw_id,kh_id,cw_id,cw_code,cw_id1,cw_code1 from client_into where istrue=true and id=%1").arg(id));
  if (stay.isEmpty()) return;
  // Each slot as "id 'code'": of the stay, what the rows must hold; of a row, what it holds.
  auto slots = [&stay](const db::Query* row, bool heldOnly) {
    QStringList out;
    for (const auto& [idCol, codeCol] : kSpaceSlots) {
      const qlonglong space = stay.asInt(QLatin1String(idCol));
      const QString code = stay.asString(QLatin1String(codeCol)).trimmed();
      const bool held = space != 0 && !code.isEmpty();
      if (heldOnly && !held) continue;
      if (row)
        out << QStringLiteral("%1 '%2'").arg(row->asInt(QLatin1String(idCol))).arg(row->asString(QLatin1String(codeCol)).trimmed());
      else
        out << (held ? QStringLiteral("%1 '%2'").arg(space).arg(code) : QStringLiteral("0 ''"));
    }
    return out.join(QStringLiteral(", "));
  };
  // The house row holds every slot as the stay does; the tenant's row the slots the stay holds.
  auto compare = [&](const QString& invariant, int flag, qlonglong rowId, bool heldOnly, const QString& where) {
    db::Query row(&conn());
    row.open(QStringLiteral("select cw_id,cw_code,cw_id1,cw_code1 from baseinfo where flag=%1 and id=%2").arg(flag).arg(rowId));
    if (!row.isEmpty() && slots(&row, heldOnly) != slots(nullptr, heldOnly))
      listViolation(invariant, where.arg(rowId).arg(id), slots(nullptr, heldOnly), slots(&row, heldOnly));
  };
  compare(QStringLiteral("lodgehome's house row names its current stay's parking spaces"), 4, stay.asInt("fw_id"), false,
          QStringLiteral("house %1 of client_into %2"));
  compare(corrected ? QStringLiteral("lodgehome's tenant row names the parking spaces of the stay it corrected, and no other")
                    : QStringLiteral("lodgehome's tenant row names the parking spaces of the stay"),
          2, stay.asInt("kh_id"), !corrected, QStringLiteral("client %1 of client_into %2"));
}

void World::checkSpaceRefusal(const db::Query& row, const QString& message) {
  if (program_ != Program::Home || message != QStringLiteral("车位已出租,请重新选择车位!")) return;
  // The refusal was decided in the save's own transaction, after whatever the other operator did:
  // at least one of the spaces the window named must be let now.
  QStringList named;
  for (const auto& slot : kSpaceSlots) {
    const qlonglong space = row.asInt(QLatin1String(slot.first));
    if (space == 0) continue;
    named << QString::number(space);
    if (conn().scalar(QStringLiteral("select count(*) from fw_cw where expand10=true and id=%1").arg(space)).toLongLong() > 0)
      return;
  }
  listViolation(QStringLiteral("a check-in is refused for a let parking space only when one it names is let"),
                QStringLiteral("house %1").arg(row.asInt("fw_id")), QStringLiteral("a let space among ") + named.join(QLatin1Char(',')),
                QStringLiteral("all free"));
}

}  // namespace sim
