#include "common/billing/checkin/checkin.h"

#include "common/billing/bills/bill_compute.h"
#include "common/billing/bills/ctr_cb.h"
#include "common/billing/bills/money_text.h"
#include "common/billing/bills/stale_guard.h"
#include "common/billing/checkout/checkout.h"
#include "common/engine/app_state.h"
#include "common/engine/charges_checkin.h"
#include "common/engine/dm_api.h"
#include "common/engine/rent_increase.h"
#include "common/engine/rent_periods.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

namespace checkin {

namespace {

const QString kNoRow = QStringLiteral("select * from client_into where id=0");

QString day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QVariant checkinDateValue(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
QString moneyText(const db::Query& row, const char* column) {
  return row.asMoney(QString::fromLatin1(column)).toPlainText();
}
QString dateSql(const QDate& d) { return d.isValid() ? db::quote(day(d)) : QStringLiteral("null"); }
// A key taken from a row for an unquoted SQL number; 0 when it is none.
QString rowKey(const db::Query& row, const char* column) {
  const QString v = row.asString(QString::fromLatin1(column)).trimmed();
  return db::isNumber(v) ? v : QStringLiteral("0");
}

// The house columns that follow the contract: reminder days, the four deposits and their total
// (押金合计), which stays their sum.
QString reminderAndDeposits(const db::Query& row) {
  QString set = QStringLiteral("tq_ts=") + QString::number(row.asInt(QStringLiteral("tq_ts")));
  Money total;
  for (const char* col : {"yj1", "yj2", "yj3", "yj4"}) {
    set += QLatin1Char(',') + QLatin1String(col) + QLatin1Char('=') + moneyText(row, col);
    total += row.asMoney(QString::fromLatin1(col));
  }
  return set + QStringLiteral(",expand4=") + db::quote(total.toPlainText());
}


rent::ChargeSettings chargeSettings(const CheckinSettings& s, const CheckinPolicy& policy) {
  rent::ChargeSettings c;
  c.feesMonthly = policy.homeCharges ? false : s.feesMonthly;
  c.useRentIncrease = policy.homeCharges ? false : s.useRentIncrease;
  c.roundToYuan = s.roundToYuan;
  c.feesInFen = policy.homeCharges;
  return c;
}

void applyChargeMode(db::Query& row, bool chargeLater) {
  row.setValue(QStringLiteral("yskye"), 0);
  if (chargeLater) {
    row.setValue(QStringLiteral("hj"), 0);
    row.setValue(QStringLiteral("yskye"), row.asMoney(QStringLiteral("ysje")).toYuan());
  }
}

// The deposit total follows the four deposits before any total is computed.
Money sumDeposits(db::Query& row) {
  Money deposits;
  for (int i = 1; i <= 4; ++i) deposits += row.asMoney(QStringLiteral("yj%1").arg(i));
  row.setValue(QStringLiteral("sbyj"), deposits.toYuan());
  return deposits;
}

// Links a client row to the house the tenancy is in.
void linkClient(db::Connection& c, const QString& clientId, const db::Query& row, const QString& address) {
  LinkClientToHouse(c, clientId, rowKey(row, "fw_id"), row.asString(QStringLiteral("fw_code")),
                    row.asDate(QStringLiteral("startdate")), address);
}

// The main client and the co-tenants of the row.
void linkClients(db::Connection& c, const db::Query& row, const QString& address) {
  linkClient(c, rowKey(row, "kh_id"), row, address);
  for (int i = 1; i <= 5; ++i) linkClient(c, rowKey(row, QStringLiteral("kh_id%1").arg(i).toLatin1().constData()), row, address);
}

bool editing(const db::Query& row) {
  return row.state() == db::Query::State::Insert || row.state() == db::Query::State::Edit;
}

// Whether the tenancy of the row is current in the file now, whatever the row says.
bool isCurrentAsStored(db::Connection& c, const db::Query& row) {
  return c.scalar(QStringLiteral("select count(*) from client_into where istrue=true and id=") + rowKey(row, "id"))
             .toLongLong() > 0;
}

// The check-in's own settlement day and contract end, kept apart from jfdate and enddate, which
// payments overwrite: a deleted payment takes the stay's terms back to these.
void keepCheckinTerms(db::Query& row) {
  row.setValue(QStringLiteral("jfdate_old"), row.value(QStringLiteral("jfdate")));
  row.setValue(QStringLiteral("enddate_old"), row.value(QStringLiteral("enddate")));
}

// A correction that changes the settlement day or contract end changes the check-in's own; one
// that leaves them keeps what the check-in kept (the boxes may show what a payment wrote).
void keepCorrectedTerms(db::Connection& c, db::Query& row) {
  db::Query stored(&c);
  stored.open(QStringLiteral("select jfdate,enddate from client_into where id=?"), {row.value(QStringLiteral("id"))});
  if (stored.isEmpty()) return;
  if (row.isNull(QStringLiteral("jfdate")) != stored.isNull(QStringLiteral("jfdate")) ||
      row.asInt(QStringLiteral("jfdate")) != stored.asInt(QStringLiteral("jfdate")))
    row.setValue(QStringLiteral("jfdate_old"), row.value(QStringLiteral("jfdate")));
  if (row.asDate(QStringLiteral("enddate")) != stored.asDate(QStringLiteral("enddate")))
    row.setValue(QStringLiteral("enddate_old"), row.value(QStringLiteral("enddate")));
}

// Moves what the tenancy leaves owing by its change since it was stored, as a correction of any
// other document of the stay: the house the stay lives in now (this one, or another after room
// changes) and the open bill that brought the check-in's balance in. A stay that ended moves nothing.
void carryBalanceChange(db::Connection& c, const db::Query& row, bool roundToYuan) {
  db::Query stored(&c);
  stored.open(QStringLiteral("select * from client_into where id=?"), {row.value(QStringLiteral("id"))});
  if (stored.isEmpty()) return;
  const Money change = row.asMoney(QStringLiteral("yskye")) - stored.asMoney(QStringLiteral("yskye"));
  bill::MoveStayBalance(c, ClosedCheckin(stored), change, roundToYuan);
}

// The stored tenancy's spaces are released and cleared from its client and house; the corrected
// slots are let again. False (nothing let) when a corrected slot names a space let to another.
bool reletParkingSpaces(db::Connection& c, const db::Query& row);

}  // namespace

QString ContractTakenMessage(const QString& contract) {
  return QStringLiteral("该房号的其他入住信息已使用合同号%1,请输入其他合同号!").arg(contract.trimmed());
}


bill::ClosedDocument ClosedCheckin(const db::Query& stay) {
  // Every bill of the stay came after its check-in: the first one brought its balance in.
  return {stay.value(QStringLiteral("fw_id")), stay.asString(QStringLiteral("hth")),
          stay.asString(QStringLiteral("zkhname")), stay.asBool(QStringLiteral("istrue")), QVariant(0),
          stay.asDate(QStringLiteral("startdate")), false};
}

QString BuildingAddress(db::Connection& c, const QString& houseCode) {
  return db::displayText(c.scalar(
      QStringLiteral("select b.code from baseinfo a,baseinfo b where a.flag=4 and b.flag=16 and a.expand7=b.expand4 "
                     "and a.code=") +
      db::quote(houseCode)));
}

void LinkClientToHouse(db::Connection& c, const QString& clientId, const QString& houseId, const QString& houseCode,
                       const QDate& start, const QString& address) {
  if (!db::isNumber(clientId) || clientId == QLatin1String("0") || !db::isNumber(houseId)) return;
  c.execute(QStringLiteral("update baseinfo set expand8=") + houseId + QStringLiteral(",zjyxq=") + dateSql(start) +
            QStringLiteral(",zdb=") + db::quote(houseCode) + QStringLiteral(",expand6=") + db::quote(address) +
            QStringLiteral(",js_man=") + db::quote(houseCode) +
            // A returning tenant lives here again: current, with no check-out date of this stay yet.
            QStringLiteral(",istrue=true,js_date=null where flag=2 and id=") + clientId);
}

CheckinPolicy CheckinPolicy::forProduct(ProductKind product) {
  CheckinPolicy p;
  if (product == ProductKind::Home) {
    p.coTenants = true;
    p.parkingSpaces = true;
    p.houseFollowsContract = false;
    p.homeCharges = true;
    p.auditAction.clear();
  }
  return p;
}

void LetParkingSpaces(db::Connection& c, const db::Query& tenancy) {
  const QString clientId = rowKey(tenancy, "kh_id");
  const QString houseId = rowKey(tenancy, "fw_id");
  const std::pair<const char*, const char*> slots[] = {{"cw_id", "cw_code"}, {"cw_id1", "cw_code1"}};
  for (const auto& [idCol, codeCol] : slots) {
    const QString spaceId = rowKey(tenancy, idCol);
    const QString code = tenancy.asString(QString::fromLatin1(codeCol)).trimmed();
    if (code.isEmpty() || spaceId == QLatin1String("0")) continue;
    c.execute(QStringLiteral("update fw_cw set expand10=true,kh_id=") + clientId + QStringLiteral(",zkhname=") +
              db::quote(tenancy.asString(QStringLiteral("zkhname"))) + QStringLiteral(",fw_id=") + houseId +
              QStringLiteral(",fw_code=") + db::quote(tenancy.asString(QStringLiteral("fw_code"))) +
              QStringLiteral(" where id=") + spaceId);
    const QString set = QStringLiteral("update baseinfo set %1=%2,%3=%4")
                            .arg(QLatin1String(idCol), spaceId, QLatin1String(codeCol), db::quote(code));
    c.execute(set + QStringLiteral(" where flag=2 and id=") + clientId);
    c.execute(set + QStringLiteral(" where flag=4 and id=") + houseId);
  }
}

void ReleaseParkingSpaces(db::Connection& c, const QString& houseId, const QString& spaceId1, const QString& spaceId2) {
  if (db::isNumber(houseId))
    c.execute(QStringLiteral("update baseinfo set cw_id=0,cw_id1=0,cw_code='',cw_code1='' where flag=4 and id=") +
              houseId);
  for (const QString& id : {spaceId1.trimmed(), spaceId2.trimmed()})
    if (db::isNumber(id) && id != QLatin1String("0"))
      c.execute(QStringLiteral("update fw_cw set expand10=false,kh_id=0,fw_id=0,zkhname='',fw_code='' where id=") + id);
}

namespace {

bool reletParkingSpaces(db::Connection& c, const db::Query& row) {
  const QString id = rowKey(row, "id");
  db::Query stored(&c);
  stored.open(QStringLiteral("select kh_id,fw_id,cw_id,cw_id1 from client_into where id=") + id);
  if (stored.isEmpty()) return true;
  const QString keptClient = rowKey(stored, "kh_id"), keptHouse = rowKey(stored, "fw_id");
  const QString kept1 = rowKey(stored, "cw_id"), kept2 = rowKey(stored, "cw_id1");
  for (const auto& [idCol, codeCol] : {std::pair{"cw_id", "cw_code"}, std::pair{"cw_id1", "cw_code1"}}) {
    const QString space = rowKey(row, idCol);
    if (space == QLatin1String("0") || row.asString(QString::fromLatin1(codeCol)).trimmed().isEmpty()) continue;
    if (space == kept1 || space == kept2) continue;
    if (c.scalar(QStringLiteral("select count(*) from fw_cw where expand10=true and id=") + space).toLongLong() > 0)
      return false;
  }
  const QString clear = QStringLiteral("update baseinfo set cw_id=0,cw_id1=0,cw_code='',cw_code1=''");
  c.execute(clear + QStringLiteral(" where flag=2 and id=") + keptClient);
  ReleaseParkingSpaces(c, keptHouse, kept1, kept2);
  LetParkingSpaces(c, row);
  return true;
}

}  // namespace

CheckinSettings CheckinSettings::from(const Settings& s) {
  CheckinSettings c;
  c.chargeLater = s.CheckinChargeMode == QLatin1String("0");
  c.roundToYuan = s.RoundToYuan;
  c.feesMonthly = isOn(s.FeesMonthly);
  c.useRentIncrease = isOn(s.UseRentIncrease);
  c.defaultSettleDay = s.DefaultSettleDay.trimmed();
  c.readingDaysAhead = s.ReadingDaysAhead.trimmed().isEmpty() ? QStringLiteral("5") : s.ReadingDaysAhead.trimmed();
  return c;
}

QString SettleDayFor(const QDate& start, const QString& defaultSettleDay) {
  if (!defaultSettleDay.isEmpty() && defaultSettleDay != QLatin1String("-1")) return defaultSettleDay;
  const int d = start.day();
  if (d == 1 || d == 30 || d == 31) return QStringLiteral("0");
  return QString::number(d - 1);
}

QDate DefaultEndDate(const QDate& start) {
  const int y = start.year() + 1;
  const QDate first(y, start.month(), 1);
  const int d = qMin(start.day(), first.daysInMonth());
  return QDate(y, start.month(), d).addDays(-1);
}

namespace {
// The house and what the first period's charges are computed from: its rent, rent steps and fee
// bases, as stored now.
QString houseChargeTerms(db::Connection& c, const QString& houseId) {
  static const QStringList columns = [] {
    QStringList list{QStringLiteral("expand5"), QStringLiteral("expand13"), QStringLiteral("expand14")};
    for (int i = 1; i <= 6; ++i)
      list << QStringLiteral("field%1").arg(i) << QStringLiteral("is_dz%1").arg(i) << QStringLiteral("dzrq%1").arg(i)
           << QStringLiteral("dzzj%1").arg(i);
    return list;
  }();
  db::Query house(&c);
  house.open(QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from baseinfo where flag=4 and id=?"),
             {houseId});
  QStringList terms{houseId};
  for (const QString& column : columns) terms << (house.isEmpty() ? QString() : db::displayText(house.value(column)));
  return terms.join(QLatin1Char('|'));
}
}  // namespace

QString NewCheckinRow(DataModule& dm, db::Query& row, const QString& houseId, const CheckinPolicy& policy) {
  db::Connection& c = *dm.connection();
  const CheckinSettings s = CheckinSettings::from(dm.appSettings());
  AppState& st = dm.appState();
  if (row.connection() != &c) row.setConnection(&c);
  if (!row.isOpen()) row.open(kNoRow);
  if (editing(row)) row.cancel();
  if (!db::isNumber(houseId.trimmed())) throw db::Error(QStringLiteral("房屋编号不正确"), houseId);
  db::Query house(&c);
  house.open(QStringLiteral("select * from baseinfo where flag=4 and id = ") + houseId.trimmed());
  if (house.isEmpty()) throw db::Error(QStringLiteral("找不到编号为%1的房屋!").arg(houseId), house.sql());

  const QDate today = Clock::today();
  row.insert();
  const int id = dm.NextId(QStringLiteral("client_into"));
  row.setValue(QStringLiteral("id"), id);
  row.setValue(QStringLiteral("hth"), QString::number(id));
  row.setValue(QStringLiteral("startdate"), today);
  row.setValue(QStringLiteral("cs_cb_date"), today);
  row.setValue(QStringLiteral("enddate"), DefaultEndDate(today));
  row.setValue(QStringLiteral("jfdate"), SettleDayFor(today, s.defaultSettleDay).toInt());
  for (const char* col : {"sbyj", "fwzj", "bszj", "ls", "rs", "df", "mq", "czje", "yjfy", "yskye", "zpq"})
    row.setValue(QString::fromLatin1(col), 0);
  row.setValue(QStringLiteral("jznum"), 1);
  row.setValue(QStringLiteral("yjfz"), 1);
  row.setValue(QStringLiteral("jzlx"), QStringLiteral("月交租"));
  row.setValue(QStringLiteral("jzlx_old"), QStringLiteral("月交租"));
  row.setValue(QStringLiteral("kdrq"), today);
  row.setValue(QStringLiteral("tq_ts"), s.readingDaysAhead.toInt());
  for (int i = 1; i <= 5; ++i) row.setValue(QStringLiteral("kh_id%1").arg(i), 0);

  // The house.
  row.setValue(QStringLiteral("fw_id"), house.value(QStringLiteral("id")));
  row.setValue(QStringLiteral("fwcode"), st.CurHouseId == houseId ? st.CurHouseInnerCode : house.asString(QStringLiteral("dxze")));
  row.setValue(QStringLiteral("fw_code"), house.asString(QStringLiteral("code")));
  row.setValue(QStringLiteral("glc"), house.asString(QStringLiteral("expand30")));
  row.setValue(QStringLiteral("bm_id"), house.value(QStringLiteral("bm_id")));
  row.setValue(QStringLiteral("sbyj"), house.asMoney(QStringLiteral("expand4")).toYuan());
  row.setValue(QStringLiteral("fwzj"), house.asMoney(QStringLiteral("expand5")).toYuan());
  row.setValue(QStringLiteral("yjfy"), house.asMoney(QStringLiteral("expand5")).toYuan());
  for (int i = 1; i <= 4; ++i)
    row.setValue(QStringLiteral("yj%1").arg(i), house.asMoney(QStringLiteral("yj%1").arg(i)).toYuan());

  // The readings the house was left with at its last check-out.
  db::Query out(&c);
  out.open(QStringLiteral("select * from tf where fw_id=") + houseId.trimmed() + QStringLiteral(" order by tfdate desc,id desc"));
  const bool checkedOut = !out.isEmpty();
  row.setValue(QStringLiteral("rs"), checkedOut ? out.asFloat(QStringLiteral("rskd")) : 0.0);
  row.setValue(QStringLiteral("ls"), checkedOut ? out.asFloat(QStringLiteral("lskd")) : 0.0);
  row.setValue(QStringLiteral("df"), checkedOut ? out.asFloat(QStringLiteral("dbkd")) : 0.0);
  row.setValue(QStringLiteral("mq"), checkedOut ? out.asFloat(QStringLiteral("mqkd")) : 0.0);

  const QString refused = ComputeDatesAndCharges(dm, row, policy);
  if (!refused.isEmpty()) applyChargeMode(row, s.chargeLater);
  return refused;
}

namespace {
// The whole months a typed rent-valid-until date adds to a first period ending on `proposed`; -1
// when it ends no period: before it, or not on the settlement day of its month.
int monthsAddedBy(const QDate& typed, const QDate& proposed, const QString& settleDay) {
  if (!typed.isValid() || !proposed.isValid() || typed < proposed) return -1;
  try {
    if (typed != bill::SettleDateInMonth(typed.year(), typed.month(), settleDay)) return -1;
  } catch (const rent::InputError&) {
    return -1;
  }
  return rent::MonthsMoved(proposed, typed);
}
}  // namespace

QString ComputeDatesAndCharges(DataModule& dm, db::Query& row, const CheckinPolicy& policy, const TypedDates& typed) {
  dm.appState().CheckinHouseTerms = houseChargeTerms(*dm.connection(), rowKey(row, "fw_id"));
  sumDeposits(row);
  const CheckinSettings s = CheckinSettings::from(dm.appSettings());
  const QString cycle = row.asString(QStringLiteral("jzlx"));
  const QString settleDay = row.asString(QStringLiteral("jfdate"));
  const QDate start = row.asDate(QStringLiteral("startdate"));
  const bool daily = cycle == rent::DailyPaymentType();
  const QDate wanted = typed.rentValidUntil ? row.asDate(QStringLiteral("zjyxq_zx")) : QDate();
  // A daily rent is counted to the day the clerk says it is paid to.
  if (daily && wanted.isValid()) row.setValue(QStringLiteral("enddate"), wanted);
  QDate paidTo = daily ? row.asDate(QStringLiteral("enddate"))
                       : rent::DueDateFromText(rent::FirstPeriodDueDate(cycle, settleDay, start));
  int extraMonths = 0;
  QString refused;
  if (!daily && wanted.isValid() && paidTo.isValid() && wanted != paidTo) {
    extraMonths = monthsAddedBy(wanted, paidTo, settleDay);
    if (extraMonths < 0) {
      refused = QStringLiteral("租金有效期%1不正确：应是首期租金到期日%2，或其后某月的结算日，已恢复为%2!")
                    .arg(wanted.toString(QStringLiteral("yyyy-MM-dd")), paidTo.toString(QStringLiteral("yyyy-MM-dd")));
      extraMonths = 0;
    } else {
      paidTo = wanted;
    }
  }
  row.setValue(QStringLiteral("zjyxq"), checkinDateValue(paidTo));
  row.setValue(QStringLiteral("zjyxq_zx"), checkinDateValue(paidTo));
  // The check-in charges the TV and other fee for the first period, so they are valid to its end
  // and the bills charge them from there on.
  row.setValue(QStringLiteral("yxq1"), checkinDateValue(paidTo));
  row.setValue(QStringLiteral("yxq2"), checkinDateValue(paidTo));
  row.setValue(QStringLiteral("zjyxq_sd"),
               checkinDateValue(rent::DueDateFromText(rent::NextSettleDate(cycle, settleDay, start))));
  try {
    rent::ComputeCheckinCharges(*dm.connection(), cycle, row, row.asMoney(QStringLiteral("fwzj")),
                                chargeSettings(s, policy), extraMonths);
  } catch (const rent::InputError& e) {
    return e.message();
  }
  applyChargeMode(row, s.chargeLater);
  return refused;
}

QString FollowStartDate(DataModule& dm, db::Query& row, const TypedDates& typed, const CheckinPolicy& policy) {
  const QDate start = row.asDate(QStringLiteral("startdate"));
  if (start.isValid()) {
    const bool daily = row.asString(QStringLiteral("jzlx")) == rent::DailyPaymentType();
    if (!typed.settleDay && !daily)
      row.setValue(QStringLiteral("jfdate"),
                   SettleDayFor(start, CheckinSettings::from(dm.appSettings()).defaultSettleDay).toInt());
    if (!typed.endDate) row.setValue(QStringLiteral("enddate"), daily ? start : DefaultEndDate(start));
  }
  return ComputeDatesAndCharges(dm, row, policy, typed);
}

QString CycleChanged(DataModule& dm, db::Query& row, const CheckinPolicy& policy, const TypedDates& typed) {
  if (row.asString(QStringLiteral("jzlx")) == rent::DailyPaymentType()) {
    row.setValue(QStringLiteral("jfdate"), 0);
    row.setValue(QStringLiteral("rzfzts"), 0);
    row.setValue(QStringLiteral("enddate"), row.value(QStringLiteral("startdate")));
  }
  return ComputeDatesAndCharges(dm, row, policy, typed);
}

namespace {
// The first-period charges of the row, deposits aside.
Money firstPeriodSum(const db::Query& row) {
  Money sum = row.asMoney(QStringLiteral("yjfy")) + row.asMoney(QStringLiteral("rzds")) + row.asMoney(QStringLiteral("rzqt"));
  for (int i = 1; i <= 6; ++i) sum += row.asMoney(QStringLiteral("field%1").arg(i));
  return sum;
}
// The deposits and the sum of the first-period charges of the row.
Money chargesSum(db::Query& row) { return sumDeposits(row) + firstPeriodSum(row); }

// What the stored row's amount due holds beyond its own deposits and charges: the balance a room
// change brought in with the stay. 0 for a row not stored.
Money balanceBroughtIn(const db::Query& row, bool roundToYuan) {
  if (!row.connection()) return Money();
  db::Query stored(row.connection());
  stored.open(RowByIdSql(QStringLiteral("client_into"), row.asString(QStringLiteral("id"))));
  if (stored.isEmpty()) return Money();
  Money charges = firstPeriodSum(stored);
  for (int i = 1; i <= 4; ++i) charges += stored.asMoney(QStringLiteral("yj%1").arg(i));
  return stored.asMoney(QStringLiteral("ysje")) - rent::RoundAmount(charges, roundToYuan);
}
}  // namespace

void ComputeTotals(db::Query& row, const CheckinSettings& settings) {
  const Money due = rent::RoundAmount(chargesSum(row), settings.roundToYuan);
  row.setValue(QStringLiteral("hj"), due.toYuan());
  row.setValue(QStringLiteral("ysje"), due.toYuan());
  applyChargeMode(row, settings.chargeLater);
}

void ReceivedChanged(db::Query& row) {
  if (!editing(row)) return;
  row.setValue(QStringLiteral("yskye"),
               (row.asMoney(QStringLiteral("ysje")) - row.asMoney(QStringLiteral("hj"))).toYuan());
}

SaveResult SaveCheckin(DataModule& dm, db::Query& row, const CheckinPolicy& policy) {
  SaveResult r;
  AppState& st = dm.appState();
  if (!st.RightDataOperation) {
    r.message = kNoDataRightMessage;
    return r;
  }
  if (row.state() != db::Query::State::Insert) {
    r.message = QStringLiteral("没有要保存的入住信息!");
    return r;
  }
  const std::pair<const char*, const char*> required[] = {
      {"zkhname", "客户名称"}, {"jzlx", "收费类型"}, {"jfdate", "收费时间"}};
  for (const auto& [column, label] : required) {
    if (row.asString(QString::fromLatin1(column)).trimmed().isEmpty()) {
      r.message = QString::fromUtf8(label) + QStringLiteral("不能为空!");
      return r;
    }
  }
  if (row.asDate(QStringLiteral("startdate")) > row.asDate(QStringLiteral("enddate"))) {
    r.message = QStringLiteral("开始日期不能大于结束日期");
    return r;
  }
  const CheckinSettings s = CheckinSettings::from(dm.appSettings());
  db::Connection& c = *dm.connection();
  const QString houseId = rowKey(row, "fw_id");
  const QString houseCode = row.asString(QStringLiteral("fw_code"));
  const QString tenant = row.asString(QStringLiteral("zkhname"));
  try {
    db::Transaction transaction(c);
    // Another operator may have checked a tenant into the house since this window opened.
    db::Query house(&c);
    house.open(QStringLiteral("select id,expand10 from baseinfo where flag=4 and id=") + houseId);
    if (house.isEmpty()) {
      r.message = QStringLiteral("找不到编号为%1的房屋!").arg(houseId);
      return r;
    }
    const qlonglong current =
        c.scalar(QStringLiteral("select count(*) from client_into where istrue=true and fw_id=") + houseId).toLongLong();
    if (current > 0 || house.asBool(QStringLiteral("expand10"))) {
      r.message = houseCode + QStringLiteral("房号已出租,不能再入住!");
      return r;
    }
    // The contract typed (or the row's own number) is the new stay's alone in the house.
    const QString typedContract = row.asString(QStringLiteral("hth")).trimmed().isEmpty()
                                      ? row.asString(QStringLiteral("id"))
                                      : row.asString(QStringLiteral("hth"));
    if (bill::AnotherStayHoldsContract(c, row.value(QStringLiteral("fw_id")), typedContract, row.value(QStringLiteral("id")))) {
      r.message = ContractTakenMessage(typedContract);
      return r;
    }
    // The first period's charges as the window computed them: not on a rent, rent step or fee of
    // the house that another operator changed since.
    const QString& seen = st.CheckinHouseTerms;
    if (seen.section(QLatin1Char('|'), 0, 0) == houseId && seen != houseChargeTerms(c, houseId))
      throw db::RowChanged(row.sql());
    const QString contract = policy.houseFollowsContract
                                 ? QStringLiteral(",zjyxq_sd=") + dateSql(row.asDate(QStringLiteral("zjyxq_sd"))) +
                                       QLatin1Char(',') + reminderAndDeposits(row)
                                 : QString();
    c.execute(QStringLiteral("update baseinfo set expand10=true,expand5=") + db::quote(moneyText(row, "fwzj")) +
              QStringLiteral(",zjyxq=") + dateSql(row.asDate(QStringLiteral("zjyxq_zx"))) + contract +
              QStringLiteral(",yskye=") + moneyText(row, "yskye") + QStringLiteral(",tp=''") +
              QStringLiteral(" where flag=4 and id = ") + houseId);
    // A slot that names no client is none ("0"); lodgedesk's window registers the main client only.
    for (int i = 1; i <= 5; ++i) {
      const QString slot = QStringLiteral("kh_id%1").arg(i);
      row.setValue(slot, policy.coTenants ? rowKey(row, slot.toLatin1().constData()).toLongLong() : 0);
    }
    linkClients(c, row, BuildingAddress(c, houseCode));
    if (policy.parkingSpaces) {
      // A space let to someone else meanwhile is not taken from them.
      for (const char* col : {"cw_id", "cw_id1"}) {
        const QString space = rowKey(row, col);
        if (space != QLatin1String("0") &&
            c.scalar(QStringLiteral("select count(*) from fw_cw where expand10=true and id=") + space).toLongLong() > 0) {
          r.message = QStringLiteral("车位已出租,请重新选择车位!");
          return r;
        }
      }
      LetParkingSpaces(c, row);
    }
    row.setValue(QStringLiteral("istrue"), true);

    row.setValue(QStringLiteral("kdr"), st.OperatorName);
    row.setValue(QStringLiteral("oprname"), st.OperatorName);
    row.setValue(QStringLiteral("cs_cb_date"), row.value(QStringLiteral("startdate")));
    row.setValue(QStringLiteral("dxze"),
                 bill::Capitals(row.asMoney(s.chargeLater ? QStringLiteral("ysje") : QStringLiteral("hj"))));
    row.setValue(QStringLiteral("jzlx_old"), row.value(QStringLiteral("jzlx")));
    keepCheckinTerms(row);
    if (row.asString(QStringLiteral("hth")).trimmed().isEmpty())
      row.setValue(QStringLiteral("hth"), row.asString(QStringLiteral("id")));
    // The audit row names the action: a check-in, not a plain new record.
    r.docNumber = dm.PostDocument(row, 4, houseCode, tenant, policy.auditAction);
    transaction.commit();
    r.saved = true;
    st.CheckinHouseTerms.clear();
    // Outside the transaction: the service is told after the tenancy is stored, whatever it answers.
    dm.ReportTenant(1, tenant, row.asString(QStringLiteral("sfzh")).trimmed(),
                    row.asString(QStringLiteral("lxdh")).trimmed());
  } catch (const db::RowChanged& e) {
    r.message = e.message();
  } catch (const db::Error& e) {
    r.message = QStringLiteral("入住信息没有保存：") + e.message();
  }
  return r;
}

// ---- Records ----

QString RowByIdSql(const QString& table, const QString& id) {
  bool ok = false;
  const qlonglong n = id.trimmed().toLongLong(&ok);
  return QStringLiteral("select * from ") + table + QStringLiteral(" where ") +
         (ok ? QStringLiteral("id=") + QString::number(n) : QStringLiteral("1=0"));
}

QString RecordsSql(const QString& houseCode, const QString& innerCode, const QString& client, bool history,
                   const QString& docNo, ProductKind product) {
  if (!docNo.trimmed().isEmpty()) {
    if (product == ProductKind::Home) return RowByIdSql(QStringLiteral("client_into"), docNo);
    return QStringLiteral("select * from client_into where dj_h=") + db::quote(docNo.trimmed());
  }
  auto like = [](const char* column, const QString& text) {
    return QStringLiteral(" and iif(isnull(%1),'',%1) like ").arg(QLatin1String(column)) +
           db::quote(QLatin1Char('%') + text.trimmed() + QLatin1Char('%'));
  };
  return QStringLiteral("select * from client_into where istrue=") +
         (history ? QStringLiteral("false") : QStringLiteral("true")) + like("fw_code", houseCode) +
         like("fwcode", innerCode) + like("zkhname", client) + QStringLiteral(" order by bm_id");
}

void SumDeposits(db::Query& row) { sumDeposits(row); }

void ComputeCorrectionTotals(db::Query& row, bool roundToYuan) {
  const Money due = rent::RoundAmount(chargesSum(row), roundToYuan) + balanceBroughtIn(row, roundToYuan);
  row.setValue(QStringLiteral("ysje"), due.toYuan());
  row.setValue(QStringLiteral("yskye"), (due - row.asMoney(QStringLiteral("hj"))).toYuan());
}

SaveResult SaveCorrection(DataModule& dm, db::Query& row, const CheckinPolicy& policy) {
  SaveResult r;
  if (!dm.appState().RightDataOperation) {
    r.message = kNoDataRightMessage;
    return r;
  }
  if (row.state() != db::Query::State::Edit) {
    r.message = QStringLiteral("没有要保存的入住信息!");
    return r;
  }
  const CheckinSettings s = CheckinSettings::from(dm.appSettings());
  db::Connection& c = *dm.connection();
  const QString houseId = rowKey(row, "fw_id");
  const QString houseCode = row.asString(QStringLiteral("fw_code"));
  try {
    db::Transaction transaction(c);
    if (row.asString(QStringLiteral("tq_ts")).trimmed().isEmpty())
      row.setValue(QStringLiteral("tq_ts"), s.readingDaysAhead.toInt());
    // An ended tenancy is a record of the past: the house and its current tenants stay as they are.
    // Decided on the row as stored now: another operator may have changed it since it was loaded.
    row.requireUnchanged();
    const bool current = isCurrentAsStored(c, row);
    // A stay ends by its check-out, which refunds the deposits and frees the house.
    if (current && !row.asBool(QStringLiteral("istrue"))) {
      r.message = kCurrentTenancyEndsByCheckout;
      return r;
    }
    // Nor does an ended stay become current again: the house, its tenant and balance would stay
    // as the check-out left them.
    if (!current && row.asBool(QStringLiteral("istrue"))) {
      r.message = c.scalar(QStringLiteral("select count(*) from client_into where istrue=true and fw_id=") + houseId +
                           QStringLiteral(" and id<>") + rowKey(row, "id"))
                              .toLongLong() > 0
                      ? kAnotherCurrentTenancy
                      : kEndedTenancyStaysEnded;
      return r;
    }
    // A contract number changed to one another stay of the house holds is refused; one kept as
    // stored is not (an older file may hold it twice).
    const QString storedContract =
        db::displayText(c.scalar(QStringLiteral("select hth from client_into where id=") + rowKey(row, "id")));
    // A number cleared takes the stay's own, as a check-in's empty box does: the stay's documents
    // stay its by number, never by a name an earlier stay of the house may share.
    if (row.asString(QStringLiteral("hth")).trimmed().isEmpty() && !storedContract.trimmed().isEmpty())
      row.setValue(QStringLiteral("hth"), row.asString(QStringLiteral("id")));
    const QString contract = row.asString(QStringLiteral("hth")).trimmed();
    if (contract != storedContract.trimmed() &&
        bill::AnotherStayHoldsContract(c, row.value(QStringLiteral("fw_id")), contract, row.value(QStringLiteral("id")))) {
      r.message = ContractTakenMessage(contract);
      return r;
    }
    if (current) {
      c.execute(QStringLiteral("update baseinfo set expand8=0,js_man='' where flag=2 and expand8=") + houseId);
      linkClients(c, row, BuildingAddress(c, houseCode));
      if (policy.houseFollowsContract)
        c.execute(QStringLiteral("update baseinfo set ") + reminderAndDeposits(row) +
                  QStringLiteral(" where flag=4 and id=") + houseId);
      if (policy.parkingSpaces && !reletParkingSpaces(c, row)) {
        r.message = QStringLiteral("车位已出租,请重新选择车位!");
        return r;
      }
      // A number changed (or cleared, which took the stay's own above) keeps the stay's documents
      // filed under the former one.
      checkout::RefileStayContract(c, houseId, houseCode, storedContract, row.asString(QStringLiteral("hth")));
      // Another client picked for the stay keeps the deposits paid under the former name.
      checkout::RefileStayDocuments(
          c, houseId, houseCode, row.asString(QStringLiteral("hth")),
          db::displayText(c.scalar(QStringLiteral("select zkhname from client_into where id=") + rowKey(row, "id"))),
          row.asString(QStringLiteral("zkhname")));
    }
    // What is owed on the tenancy is owed on its stay, wherever the stay moved since.
    carryBalanceChange(c, row, s.roundToYuan);
    row.setValue(QStringLiteral("cs_cb_date"), row.value(QStringLiteral("startdate")));
    row.setValue(QStringLiteral("dxze"), bill::Capitals(row.asMoney(QStringLiteral("hj"))));
    keepCorrectedTerms(c, row);
    dm.PostWithLog(row, houseCode, row.asString(QStringLiteral("zkhname")));
    transaction.commit();
    r.saved = true;
  } catch (const db::RowChanged& e) {
    r.message = e.message();
  } catch (const db::Error& e) {
    r.message = QStringLiteral("入住信息没有保存：") + e.message();
  }
  return r;
}

bool DeleteTenancy(DataModule& dm, db::Query& row, QString* message) {
  auto refuse = [&](const QString& text) {
    if (message) *message = text;
    return false;
  };
  if (!dm.appState().RightDataOperation) return refuse(kNoDataRightMessage);
  if (!row.isOpen() || row.isEmpty()) return refuse(QStringLiteral("没有可删除的数据!"));
  if (!dm.CheckReviewLock(row)) return false;  // the lock has said why
  db::Connection& c = *dm.connection();
  const QString houseId = rowKey(row, "fw_id");
  const QString openBills =
      QStringLiteral("select count(*) from cb where isover=false and istrue=true and fw_id=") + houseId;
  const QString refusedText =
      QStringLiteral("房号有抄表信息,不能删除入住,请先删除抄表或进行收费处理,再删除入住信息!");
  const bool current = row.asBool(QStringLiteral("istrue"));
  if (current && c.scalar(openBills).toLongLong() > 0) return refuse(refusedText);
  if (!ui::askDestructive(QStringLiteral("是否要删除该入住信息"))) return false;
  try {
    db::Transaction transaction(c);
    // The stay as the window read it: one checked out, made current or corrected meanwhile is not
    // deleted on what the window showed (its house may hold the next tenant's stay by now).
    bill::StaleGuard(c).row(row);
    if (!current) {
      // An ended stay's balance left the house at its check-out: the row and its audit row go alone.
      // Its bills and fees keep a contract no stay holds then, which alone would let a later
      // correction of one find the same tenant's stay that moved on from the house by its name:
      // they are marked as of a deleted stay, so that correction moves no stay.
      const QString contract = row.asString(QStringLiteral("hth")).trimmed();
      if (!contract.isEmpty() &&
          !c.scalarNative(QStringLiteral("SELECT 1 FROM client_into WHERE fw_id=?1 AND trim(hth)=?2 AND id<>?3 LIMIT 1"),
                          {row.value(QStringLiteral("fw_id")), contract, row.value(QStringLiteral("id"))})
               .isValid())
        for (const char* table : {"bfy", "cb"})
          c.executeNative(QStringLiteral("UPDATE %1 SET stay_deleted=1 WHERE fw_id=?1 AND stay_deleted=0 AND "
                                         "trim(coalesce(hth,''))=?2")
                              .arg(QLatin1String(table)),
                          {row.value(QStringLiteral("fw_id")), contract});
      dm.DeleteWithLog(row, houseId, QString());
      transaction.commit();
      return true;
    }
    // A bill may have been made since the question.
    if (c.scalar(openBills).toLongLong() > 0) return refuse(refusedText);
    const AppState& st = dm.appState();
    c.execute(QStringLiteral("insert into log1(gn,dz,fw_code,zkhname,czr,czdate) values(") +
              db::quote(st.CurrentFunctionTitle) + QStringLiteral(",'删除',") + db::quote(houseId) +
              QStringLiteral(",'',") + db::quote(st.OperatorName) + QLatin1Char(',') +
              db::quote(Clock::nowText()) + QLatin1Char(')'));
    const QString space1 = rowKey(row, "cw_id");
    const QString space2 = rowKey(row, "cw_id1");
    // Its paid bills and its fees stay as documents of a stay that no longer exists: a later
    // correction or deletion of one moves no other stay of the same tenant.
    c.executeNative(QStringLiteral("UPDATE bfy SET stay_deleted=1 WHERE fw_id=?1 AND stay_deleted=0 AND "
                                   "CASE WHEN trim(coalesce(hth,''))<>'' THEN trim(hth)=trim(?2) ELSE khname=?3 END"),
                    {row.value(QStringLiteral("fw_id")), row.asString(QStringLiteral("hth")),
                     row.asString(QStringLiteral("zkhname"))});
    row.remove();
    // The removed stay's balance leaves the house with it, as at a check-out: a vacant house owes nothing.
    c.execute(QStringLiteral("update baseinfo set expand10=false,zjyxq=null,zjyxq_ys=null,yskye=0 where flag=4 and id = ") + houseId);
    // Its bills no longer count to the house, as a check-out closes them: a correction of one then
    // moves no house, and the next stay's readings and month checks do not take them for its own.
    c.execute(QStringLiteral("update cb set istrue=false,stay_deleted=true where istrue=true and fw_id = ") + houseId);
    // The tenancy's parking spaces go with it, as at a check-out.
    if (space1 != QLatin1String("0") || space2 != QLatin1String("0")) ReleaseParkingSpaces(c, houseId, space1, space2);
    c.execute(QStringLiteral("update baseinfo set expand8=0 where flag=2 and expand8=") + houseId);
    c.execute(QStringLiteral("delete from baseinfo where expand8 = ") + houseId + QStringLiteral(" and flag=14"));
    transaction.commit();
  } catch (const db::RowChanged& e) {
    row.reopen();
    return refuse(e.message());
  } catch (const db::Error& e) {
    row.reopen();
    return refuse(QStringLiteral("入住信息没有删除：") + e.message());
  }
  return true;
}

// ---- Deferred check-in payment ----

QString UnpaidCheckinsSql() {
  return QStringLiteral("select * from client_into where istrue=true and hj=0 order by kdrq desc");
}

void BeginDeferredPayment(db::Query& row) {
  row.edit();
  row.setValue(QStringLiteral("hj"), row.asMoney(QStringLiteral("ysje")).toYuan());
  row.setValue(QStringLiteral("yskye"), 0);
}

SaveResult SaveDeferredPayment(DataModule& dm, db::Query& row) {
  SaveResult r;
  if (!dm.appState().RightDataOperation) {
    if (editing(row)) row.cancel();
    r.message = kNoDataRightMessage;
    return r;
  }
  db::Connection& c = *dm.connection();
  try {
    db::Transaction transaction(c);
    // Taken on the check-in as the list showed it: one ended or changed since is not paid at an
    // amount it no longer owes.
    if (!isCurrentAsStored(c, row)) {
      if (editing(row)) row.cancel();
      r.message = kEndedMeanwhile;
      return r;
    }
    row.requireUnchanged();
    // The house was charged the whole check-in amount; what is paid now is no longer owed.
    carryBalanceChange(c, row, dm.appSettings().RoundToYuan);
    row.setValue(QStringLiteral("dxze"), bill::Capitals(row.asMoney(QStringLiteral("hj"))));
    row.post();
    transaction.commit();
    r.saved = true;
  } catch (const db::RowChanged& e) {
    if (editing(row)) row.cancel();
    r.message = e.message();
  } catch (const db::Error& e) {
    r.message = QStringLiteral("入住财务收费没有保存：") + e.message();
  }
  return r;
}

}  // namespace checkin
