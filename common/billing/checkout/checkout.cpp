#include "common/billing/checkout/checkout.h"

#include <algorithm>

#include "common/billing/bills/bill_compute.h"
#include "common/billing/checkin/checkin.h"
#include "common/billing/bills/ctr_cb.h"
#include "common/billing/bills/money_text.h"
#include "common/engine/dm_api.h"
#include "common/engine/lookup_checks.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace checkout {

namespace {

QString s(const char* text) { return QString::fromLatin1(text); }

const char* const kFeeColumns[] = {"rsfy", "lsfy", "ydfy", "mqfy", "dsf", "swf", "field1", "field2",
                                   "field3", "field4", "field5", "field6"};
const char* const kDepositColumns[] = {"yj1", "yj2", "yj3", "yj4"};
const char* const kPreviousColumns[] = {"uprs", "upls", "upydl", "upmqyl"};
// Columns of a record that are stored as 0 rather than left empty.
const char* const kZeroWhenEmpty[] = {"yj",  "yj1",    "yj2",    "yj3",    "yj4",    "thfz",   "lsfy",
                                      "ydfy", "dsf",   "swf",    "field1", "field2", "field3", "field4",
                                      "field5", "field6", "lsyl1", "ydl1",  "tfje",   "rsfy",   "mqfy",
                                      "rsyl1", "mqyl1", "wyj"};

QString checkoutDateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The condition that keeps on file a client who is still the tenant or a co-tenant of a current
// stay: a client linked to the house may have checked in elsewhere since.
QString notLivingElsewhere() {
  QString where;
  for (const char* column : {"kh_id", "kh_id1", "kh_id2", "kh_id3", "kh_id4", "kh_id5"})
    where += QStringLiteral(" and id not in (select %1 from client_into where istrue=true and %1>0)")
                 .arg(QLatin1String(column));
  return where;
}

// A typed reading or price, read as every typed number is (NumberOfText): "1,250" is 1250.
bool number(const QString& text, double& value) {
  bool ok = false;
  value = NumberOfText(text, &ok);
  return ok;
}

}  // namespace

Money Refund(const RefundAmounts& a, bool roundToYuan) {
  Money r = a.deposits - a.rentOwed - a.penalty - a.balance - a.tvFee - a.otherFee;
  for (Money m : a.custom) r -= m;
  std::array<double, 4> owed{};
  for (size_t m = 0; m < owed.size(); ++m) owed[m] = -a.meterFees[m];
  return bill::SumRounded(r, owed.data(), static_cast<int>(owed.size()), roundToYuan);
}

RefundAmounts RefundAmountsOf(const db::Query& record) {
  RefundAmounts a;
  a.deposits = record.asMoney(s("yj"));
  a.rentOwed = record.asMoney(s("thfz"));
  a.penalty = record.asMoney(s("wyj"));
  a.balance = record.asMoney(s("yskye"));
  for (size_t m = 0; m < a.meterFees.size(); ++m) a.meterFees[m] = record.asFloat(s(kFeeColumns[m]));
  a.tvFee = record.asMoney(s("dsf"));
  a.otherFee = record.asMoney(s("swf"));
  for (int f = 0; f < 6; ++f) a.custom[f] = record.asMoney(s(kFeeColumns[6 + f]));
  return a;
}

void RecomputeRefund(db::Query& record, bool roundToYuan, bool depositsChanged) {
  if (depositsChanged) {
    Money total;
    for (const char* col : kDepositColumns) total += record.asMoney(s(col));
    record.setValue(s("yj"), total.toYuan());
  }
  record.setValue(s("tfje"), Refund(RefundAmountsOf(record), roundToYuan).toYuan());
}

MeterResult ComputeMeters(const std::array<MeterReading, 4>& meters, const QString& rentalKind,
                          bool useMultiplier, bool perPersonWater, Money perPersonAmount,
                          const QString& payType, bool refuseFallingReading) {
  MeterResult r;
  const bool charged = rentalKind == QStringLiteral("房屋出租");
  for (int m = 0; m < 4; ++m) {
    const MeterReading& mr = meters[m];
    double previous = 0, current = 0, price = 0;
    if (!number(mr.previous, previous) || !number(mr.current, current)) {
      r.message = QStringLiteral("刻度必须是数字：") + (number(mr.previous, previous) ? mr.current : mr.previous);
      return r;
    }
    if (refuseFallingReading && current < previous) {
      r.message = QStringLiteral("第%1个表的现刻度(%2)不能小于前刻度(%3)!").arg(m + 1).arg(mr.current, mr.previous);
      return r;
    }
    double usage = current - previous + mr.addedUnits;
    if (mr.minimum > usage) usage = mr.minimum;
    r.usages[m] = usage;
    if (charged) {
      if (!number(mr.price, price)) {
        r.message = QStringLiteral("单价必须是数字：") + mr.price;
        return r;
      }
      r.fees[m] = price * usage * (useMultiplier ? mr.multiplier : 1.0);
    }
  }
  if (perPersonWater) {
    r.usages[1] = 0;
    r.fees[1] = (perPersonAmount * std::max(1, bill::CycleMonths(payType))).toYuan();
  }
  r.ok = true;
  return r;
}

CheckoutPolicy CheckoutPolicy::forProduct(ProductKind product) {
  CheckoutPolicy p;
  if (product == ProductKind::Home) {
    p.clearHouseMark = false;
    p.feesFromHouse = true;
    p.depositsOneColumn = true;
    p.parkingSpaces = true;
    p.paymentAfterUnpaidBill = false;
  }
  return p;
}

void ResetReadings(AppState& state) {
  for (int m = 0; m < 4; ++m) {
    state.CheckoutPrevReadings[m].clear();
    state.CheckoutReadings[m].clear();
    state.CheckoutUsages[m] = 0;
    state.CheckoutMeterFees[m] = 0;
    state.CheckoutMeterPrices[m].clear();
  }
  state.CheckoutBalance = Money();
  state.CheckoutDepositsTaken.reset();
  state.CheckoutPerPersonWater.reset();
}

namespace {

// Cold water by the head: the house's fee a person (expand12) times the stay's persons; none when
// the house meters cold water (expand11 off).
std::optional<Money> PerPersonWater(const db::Query& stayAndHouse) {
  if (!stayAndHouse.asBool(s("expand11"))) return std::nullopt;
  return Money::fromYuan(stayAndHouse.asFloat(s("expand12")) * stayAndHouse.asFloat(s("jznum")));
}

// The readings a check-out of the stay reads on from (and their day): its newest bill still counted
// to the house, else `stay`'s check-in readings (its columns rs, ls, df, mq, hth, zkhname and
// startdate); an empty reading is "0". Only bills still counted to the house belong to this stay:
// a check-out closes the earlier ones, so a returning tenant's former stay cannot supply the
// readings. Whatever the payment type, the last bill's readings were charged.
std::array<QString, 4> ReadingsReadOnFrom(db::Connection& c, const QString& houseId, const db::Query& stay,
                                          QDate* date = nullptr) {
  const char* readingCols[] = {"rs", "ls", "df", "mq"};
  db::Query last(&c);
  last.open(QStringLiteral("select top 1 rs,ls,df,mq,cbdatetime from cb where ") +
            bill::StayBillsCondition(houseId, stay.asString(s("hth")), stay.asString(s("zkhname"))) +
            QStringLiteral(" order by id desc"));
  const db::Query& from = last.isEmpty() ? stay : last;
  std::array<QString, 4> readings;
  for (int m = 0; m < 4; ++m) {
    readings[m] = from.asString(s(readingCols[m]));
    if (readings[m].isEmpty()) readings[m] = QStringLiteral("0");
  }
  if (date) *date = from.asDate(s(last.isEmpty() ? "startdate" : "cbdatetime"));
  return readings;
}

}  // namespace

Proposal ProposeReadings(db::Connection& c, const QString& houseId) {
  Proposal p;
  if (!db::isNumber(houseId.trimmed())) {
    p.message = QStringLiteral("没有选择房号!");
    return p;
  }
  db::Query stay(&c);
  stay.open(QStringLiteral(
                "select a.rs,a.ls,a.df,a.mq,a.zkhname,a.hth,a.startdate,a.jzlx,a.jznum,b.code,b.yskye,b.expand18,"
                "b.expand12,b.expand11,b.z1,b.z2,b.z3,b.z4,b.z11,b.z21,b.z31,b.z41,b.zd1,b.zd2,b.zd3,b.zd4,"
                "b.bl1,b.bl2,b.bl3,b.bl4 from client_into a,baseinfo b where a.istrue=true and a.fw_id=b.id "
                "and a.fw_id=") +
            houseId.trimmed() + QStringLiteral(" order by a.id desc"));
  if (stay.isEmpty()) {
    p.message = QStringLiteral("该房间还未出租,不能退房!");
    return p;
  }
  p.houseCode = stay.asString(s("code"));
  p.tenant = stay.asString(s("zkhname"));
  p.rentalKind = stay.asString(s("expand18"));
  const std::optional<Money> perPerson = PerPersonWater(stay);
  p.perPersonWater = perPerson.has_value();
  p.perPersonAmount = perPerson.value_or(Money());
  p.payType = stay.asString(s("jzlx"));
  p.balance = stay.asMoney(s("yskye"));
  p.previous = ReadingsReadOnFrom(c, houseId, stay, &p.lastReadingDate);
  for (int m = 0; m < 4; ++m) {
    MeterReading& meter = p.meters[m];
    const QString n = QString::number(m + 1);
    meter.price = stay.asString(QStringLiteral("z") + n);
    meter.addedUnits = static_cast<int>(stay.asInt(QStringLiteral("z") + n + QStringLiteral("1")));
    meter.minimum = static_cast<int>(stay.asInt(QStringLiteral("zd") + n));
    meter.multiplier = stay.isNull(QStringLiteral("bl") + n) ? 1.0 : stay.asFloat(QStringLiteral("bl") + n);
    meter.previous = p.previous[m];
    meter.current = p.previous[m];
  }
  p.ok = true;
  return p;
}

MeterResult ConfirmReadings(DataModule& dm, const Proposal& p, const std::array<QString, 4>& previous,
                            const std::array<QString, 4>& finals) {
  auto meters = p.meters;
  for (int m = 0; m < 4; ++m) {
    meters[m].previous = previous[m];
    meters[m].current = finals[m];
  }
  // The final meter fees follow the bills' rule: lodgehome's bills have no multipliers.
  const MeterResult r = ComputeMeters(meters, p.rentalKind, bill::BillSettings::of(dm).useMeterMultiplier, p.perPersonWater,
                                      p.perPersonAmount, p.payType, dm.appState().Product == ProductKind::Home);
  if (r.ok) StoreReadings(dm.appState(), p, finals, r);
  return r;
}

void StoreReadings(AppState& state, const Proposal& p, const std::array<QString, 4>& finalReadings,
                   const MeterResult& r) {
  for (int m = 0; m < 4; ++m) {
    state.CheckoutPrevReadings[m] = p.previous[m];
    state.CheckoutReadings[m] = finalReadings[m];
    state.CheckoutUsages[m] = r.usages[m];
    state.CheckoutMeterFees[m] = r.fees[m];
    state.CheckoutMeterPrices[m] = p.meters[m].price;
  }
  state.CheckoutPerPersonWater = p.perPersonWater ? std::optional<Money>(p.perPersonAmount) : std::nullopt;
  state.CheckoutBalance = p.balance;
}

namespace {

QString depositRows(bool oneColumn) {
  return oneColumn ? QStringLiteral("iif(isnull(yj),0,yj)<>0")
                   : QStringLiteral("iif(isnull(yj),0,yj)+iif(isnull(yj1),0,yj1)+iif(isnull(yj2),0,yj2)+"
                                    "iif(isnull(yj3),0,yj3)<>0");
}

// The day a check-out record settled its stay's documents: a record that ended a stay, the day it
// was saved (its check-out day is typed, and may lie before or after fees taken that very stay);
// one added by hand for a check-out never registered, or one of an older file without that day,
// its check-out day.
const char* const kSettledDay =
    "iif(iif(isnull(client_into_id),0,client_into_id)>0 and not isnull(cldate),cldate,tfdate)";

// " and expand9>=#the day after#" the house's last check-out that `who` (a condition on tf) picks,
// whose rows up to the day it settled that check-out refunded; "" when there is none.
QString afterLastCheckout(db::Connection& c, const QString& houseCode, const QString& who) {
  db::Query lastOut(&c);
  lastOut.open(QStringLiteral("select max(") + QLatin1String(kSettledDay) + QStringLiteral(") as d from tf where fw_code=") +
               db::quote(houseCode) + QStringLiteral(" and ") + who);
  const QDate settled = lastOut.isEmpty() ? QDate() : lastOut.asDate(s("d"));
  return settled.isValid() ? QStringLiteral(" and expand9>=#") + checkoutDateText(settled.addDays(1)) + QLatin1Char('#')
                           : QString();
}

}  // namespace

QString NameTiedExtraFees(db::Connection& c, const QString& houseCode, const QString& tenant, const QString& contract) {
  return (contract.trimmed().isEmpty() ? QString() : QStringLiteral("iif(isnull(hth),'',hth)='' and ")) +
         QStringLiteral("khname=") + db::quote(tenant) +
         afterLastCheckout(c, houseCode, QStringLiteral("lxr=") + db::quote(tenant));
}

QString ContractTiedExtraFees(db::Connection& c, const QString& houseCode, const QString& contract) {
  return QStringLiteral("hth=") + db::quote(contract) +
         afterLastCheckout(c, houseCode, QStringLiteral("hth=") + db::quote(contract));
}

QString StayExtraFeeCondition(db::Connection& c, const QString& houseCode, const QString& tenant,
                              const QString& contract, bool oneColumn) {
  QString stay = NameTiedExtraFees(c, houseCode, tenant, contract);
  // A row filed under the stay's contract is the stay's, whoever paid it and whatever the day,
  // unless an earlier stay of the same contract number was checked out after it.
  if (!contract.trimmed().isEmpty())
    stay = QStringLiteral("((") + ContractTiedExtraFees(c, houseCode, contract) + QStringLiteral(") or (") + stay +
           QStringLiteral("))");
  return depositRows(oneColumn) + QStringLiteral(" and code=") + db::quote(houseCode) + QStringLiteral(" and ") + stay;
}

void RefileStayDocuments(db::Connection& c, const QString& houseId, const QString& houseCode, const QString& contract,
                         const QString& formerTenant, const QString& tenant) {
  if (formerTenant == tenant) return;
  c.execute(QStringLiteral("update bfy set khname=") + db::quote(tenant) + QStringLiteral(" where code=") +
            db::quote(houseCode) + QStringLiteral(" and ") + NameTiedExtraFees(c, houseCode, formerTenant, contract));
  // The house's current bills are the current stay's; those found by the name alone follow it.
  if (!db::isNumber(houseId.trimmed())) return;
  c.execute(QStringLiteral("update cb set lxr=") + db::quote(tenant) + QStringLiteral(" where istrue=true and fw_id=") +
            houseId.trimmed() + QStringLiteral(" and lxr=") + db::quote(formerTenant) +
            (contract.trimmed().isEmpty() ? QString() : QStringLiteral(" and iif(isnull(hth),'',hth)=''")));
}

void RefileStayContract(db::Connection& c, const QString& houseId, const QString& houseCode,
                        const QString& formerContract, const QString& contract) {
  if (formerContract.trimmed().isEmpty() || formerContract.trimmed() == contract.trimmed()) return;
  c.execute(QStringLiteral("update bfy set hth=") + db::quote(contract) + QStringLiteral(" where code=") +
            db::quote(houseCode) + QStringLiteral(" and ") + ContractTiedExtraFees(c, houseCode, formerContract));
  // The house's current bills are the current stay's.
  if (!db::isNumber(houseId.trimmed())) return;
  c.execute(QStringLiteral("update cb set hth=") + db::quote(contract) + QStringLiteral(" where istrue=true and fw_id=") +
            houseId.trimmed() + QStringLiteral(" and hth=") + db::quote(formerContract));
}

QString StayExtraFeeCondition(db::Connection& c, const db::Query& record, bool oneColumn) {
  return StayExtraFeeCondition(c, record.asString(s("fw_code")), record.asString(s("lxr")), record.asString(s("hth")),
                               oneColumn);
}

std::array<Money, 4> StayExtraFeeDeposits(db::Connection& c, const QString& houseCode, const QString& tenant,
                                          const QString& contract, bool oneColumn) {
  std::array<Money, 4> sums{};
  db::Query q(&c);
  q.open(QStringLiteral("select sum(yj) as s0,sum(yj1) as s1,sum(yj2) as s2,sum(yj3) as s3 from bfy where ") +
         StayExtraFeeCondition(c, houseCode, tenant, contract, oneColumn));
  for (int i = 0; i < (oneColumn ? 1 : 4); ++i) sums[i] = q.isEmpty() ? Money() : Money::fromVariant(q.value(i));
  return sums;
}

namespace {
// What the stay took as deposits: its check-in's and its extra fees', as the record proposes them.
Money DepositsTaken(const QVariant& stayDeposits, const std::array<Money, 4>& extra,
                    bool oneColumn) {
  Money total = Money::fromVariant(stayDeposits);
  for (int i = 0; i < (oneColumn ? 1 : 4); ++i) total += extra[i];
  return total;
}
}  // namespace

bool StartCheckout(DataModule& dm, db::Query& record, QString* message, const CheckoutPolicy& policy) {
  AppState& st = dm.appState();
  db::Connection& c = *dm.connection();
  record.setConnection(&c);
  if (record.state() == db::Query::State::Insert || record.state() == db::Query::State::Edit) record.cancel();
  record.open(QStringLiteral("select * from tf where id=0"));

  db::Query stay(&c);
  if (db::isNumber(st.CurHouseId.trimmed()))
    stay.open(QStringLiteral("select a.id,a.kh_id,a.zkhname,a.jzlx,a.hth,a.sbyj,a.yj1,a.yj2,a.yj3,a.yj4,a.startdate,"
                             "a.cw_id,a.cw_code,a.cw_id1,a.cw_code1,a.sfzh,b.expand5,b.expand13,b.expand14,b.field1,b.field2,b.field3,"
                             "b.field4,b.field5,b.field6 from client_into a,baseinfo b where a.fw_id=b.id and a.istrue=true and a.fw_id=") +
              st.CurHouseId.trimmed() + QStringLiteral(" order by a.id desc"));
  if (!stay.isOpen() || stay.isEmpty()) {
    if (message) *message = QStringLiteral("该房间还未出租,不能退房!");
    return false;
  }

  const QDate today = Clock::today();
  record.insert();
  record.setValue(s("cldate"), today);
  record.setValue(s("tfdate"), today);
  record.setValue(s("fw_id"), st.CurHouseId.trimmed().toLongLong());
  record.setValue(s("fw_code"), st.CurHouseCode);
  record.setValue(s("glc"), st.CurHouseBranch);
  for (const char* col : {"thfz", "wyj", "dsf", "swf", "field1", "field2", "field3", "field4", "field5", "field6"})
    record.setValue(s(col), 0.0);
  const char* usageCols[] = {"rsyl1", "lsyl1", "ydl1", "mqyl1"};
  const char* readingCols[] = {"rskd", "lskd", "dbkd", "mqkd"};
  for (int m = 0; m < 4; ++m) {
    record.setValue(s(usageCols[m]), st.CheckoutUsages[m]);
    record.setValue(s(kFeeColumns[m]), st.CheckoutMeterFees[m]);
    double previous = 0, reading = 0;
    number(st.CheckoutPrevReadings[m], previous);
    number(st.CheckoutReadings[m], reading);
    record.setValue(s(kPreviousColumns[m]), previous);
    record.setValue(s(readingCols[m]), reading);
  }
  record.setValue(s("yskye"), st.CheckoutBalance.toYuan());
  record.setValue(s("kdr"), st.OperatorName);
  record.setValue(s("lxr"), stay.asString(s("zkhname")));
  const QString clientId = stay.asString(s("kh_id")).trimmed();
  if (db::isNumber(clientId))
    record.setValue(s("lxdh"),
                    db::displayText(c.scalar(QStringLiteral("select expand4 from baseinfo where flag=2 and id=") + clientId)));
  record.setValue(s("jzlx"), stay.asString(s("jzlx")));
  record.setValue(s("hth"), stay.asString(s("hth")));
  record.setValue(s("fwzj"), stay.asFloat(s("expand5")));
  record.setValue(s("kh_id"), stay.value(s("kh_id")));
  record.setValue(s("client_into_id"), stay.value(s("id")));

  if (policy.feesFromHouse) {
    record.setValue(s("dsf"), stay.asMoney(s("expand13")).toYuan());
    record.setValue(s("swf"), stay.asMoney(s("expand14")).toYuan());
    for (int i = 1; i <= 6; ++i)
      record.setValue(QStringLiteral("field%1").arg(i), stay.asMoney(QStringLiteral("field%1").arg(i)).toYuan());
  }
  if (policy.parkingSpaces)
    for (const char* col : {"cw_id", "cw_code", "cw_id1", "cw_code1"}) record.setValue(s(col), stay.value(s(col)));

  // The deposits paid with extra fees: by the record's house code and tenant, in both programs.
  const std::array<Money, 4> extra = StayExtraFeeDeposits(c, record.asString(s("fw_code")), record.asString(s("lxr")),
                                                          record.asString(s("hth")), policy.depositsOneColumn);
  st.CheckoutDepositsTaken = DepositsTaken(stay.value(s("sbyj")), extra, policy.depositsOneColumn);
  Money total = stay.asMoney(s("sbyj"));
  if (policy.depositsOneColumn) {
    for (int i = 0; i < 4; ++i) record.setValue(s(kDepositColumns[i]), stay.asMoney(s(kDepositColumns[i])).toYuan());
    total += extra[0];
    record.setValue(s("yj"), total.toYuan());
    RecomputeRefund(record, dm.appSettings().RoundToYuan, false);
    return true;
  }
  std::array<Money, 4> deposits{};
  for (int i = 0; i < 4; ++i) deposits[i] = stay.asMoney(s(kDepositColumns[i]));
  for (int i = 0; i < 4; ++i) {
    total += extra[i];
    deposits[i] += extra[i];
  }
  record.setValue(s("yj"), total.toYuan());
  for (int i = 0; i < 4; ++i) record.setValue(s(kDepositColumns[i]), deposits[i].toYuan());
  RecomputeRefund(record, dm.appSettings().RoundToYuan, false);
  return true;
}

void WriteAuditRow(DataModule& dm, const QString& action, const QString& houseCode, const QString& tenant) {
  const AppState& st = dm.appState();
  dm.connection()->execute(QStringLiteral("insert into log1(gn,dz,fw_code,zkhname,czr,czdate) values(") +
                           db::quote(st.CurrentFunctionTitle) + QLatin1Char(',') + db::quote(action) + QLatin1Char(',') +
                           db::quote(houseCode) + QLatin1Char(',') + db::quote(tenant) + QLatin1Char(',') +
                           db::quote(st.OperatorName) + QLatin1Char(',') +
                           db::quote(Clock::nowText()) + QLatin1Char(')'));
}

bool HasUnpaidBill(db::Connection& c, const QString& houseId) {
  if (!db::isNumber(houseId.trimmed())) return false;
  return !c.scalar(QStringLiteral("select top 1 id from cb where istrue=true and isover=false and fw_id=") +
                   houseId.trimmed())
              .isNull();
}

Result FinishCheckout(DataModule& dm, db::Query& record, const CheckoutPolicy& policy) {
  Result r;
  AppState& st = dm.appState();
  if (!st.RightDataOperation) {
    r.status = Result::Status::NoRight;
    r.message = QStringLiteral("你没数据操作权力，不能操作数据！");
    return r;
  }
  db::Connection& c = *dm.connection();
  const QString houseId = record.asString(s("fw_id")).trimmed();
  if (!db::isNumber(houseId)) {
    r.message = QStringLiteral("请选择要退房的房号！");
    return r;
  }
  if (HasUnpaidBill(c, houseId)) {
    r.status = Result::Status::UnpaidBill;
    r.message = QStringLiteral("该房有抄表未收费的记录,请先进行收费处理或者删除抄表,再进行退房!");
    return r;
  }
  QDate outDate = record.asDate(s("tfdate"));
  if (!outDate.isValid()) {
    r.message = QStringLiteral("退房日期不正确!");
    return r;
  }
  for (const char* col : kZeroWhenEmpty)
    if (record.asString(s(col)).trimmed().isEmpty()) record.setValue(s(col), 0.0);
  record.setValue(s("sfr"), st.OperatorName);

  const QString houseCode = record.asString(s("fw_code"));
  const QString tenant = record.asString(s("lxr"));
  const QString out = QStringLiteral("#") + checkoutDateText(outDate) + QLatin1Char('#');
  QString idNo;
  try {
    db::Transaction transaction(c);
    // Checked again inside the transaction: another operator may have read the meters meanwhile.
    if (HasUnpaidBill(c, houseId)) {
      r.status = Result::Status::UnpaidBill;
      r.message = QStringLiteral("该房有抄表未收费的记录,请先进行收费处理或者删除抄表,再进行退房!");
      return r;
    }
    // The stay the record was opened on must still be the house's current one: another operator
    // may have checked it out (and let the house again) since. So must its tenant: after a change
    // of tenant meanwhile, the record names the former one, and whether the household leaves would
    // be decided on where the former one lives. So must its payment type: the months of cold water
    // by the head were counted by it (a payment meanwhile may have renewed the stay's type).
    db::Query currentStay(&c);
    currentStay.open(
        QStringLiteral("select top 1 id,kh_id,jzlx,cw_id,cw_code,cw_id1,cw_code1 from client_into where istrue=true and "
                       "fw_id=? order by id desc"),
        {houseId});
    if (currentStay.isEmpty() || currentStay.asInt(QStringLiteral("id")) != record.asInt(s("client_into_id")) ||
        currentStay.asString(QStringLiteral("kh_id")).trimmed() != record.asString(s("kh_id")).trimmed() ||
        currentStay.asString(QStringLiteral("jzlx")).trimmed() != record.asString(s("jzlx")).trimmed())
      throw db::RowChanged();
    const QVariant current = currentStay.value(QStringLiteral("id"));
    // The parking spaces the stay leaves with are those it holds as stored: a correction meanwhile
    // may have moved it to another space, which must not stay let without a stay.
    for (const char* col : {"cw_id", "cw_code", "cw_id1", "cw_code1"})
      record.setValue(s(col), currentStay.value(QLatin1String(col)));
    // So must the readings the dialog read on from: a bill of the stay deleted meanwhile leaves
    // other ones, and the usages, fees and refund the window showed would not follow on from them.
    if (!st.CheckoutPrevReadings[0].isEmpty()) {
      db::Query stay(&c);
      stay.open(QStringLiteral("select rs,ls,df,mq,hth,zkhname,startdate from client_into where id=?"), {current});
      const std::array<QString, 4> now = ReadingsReadOnFrom(c, houseId, stay);
      for (int m = 0; m < 4; ++m) {
        double reading = 0;
        number(now[m], reading);  // read as the record's were
        if (reading != record.asFloat(s(kPreviousColumns[m]))) throw db::RowChanged();
      }
      // So must cold water by the head: a correction of the stay's persons or of the house's fee
      // a person meanwhile changes the fee the readings counted.
      db::Query water(&c);
      water.open(QStringLiteral("select a.jznum,b.expand11,b.expand12 from client_into a,baseinfo b "
                                "where a.fw_id=b.id and a.id=?"),
                 {current});
      if (PerPersonWater(water) != st.CheckoutPerPersonWater) throw db::RowChanged();
    }
    // So must the deposits it took: an extra fee or check-in correction meanwhile changes the refund.
    if (st.CheckoutDepositsTaken) {
      const std::array<Money, 4> extra =
          StayExtraFeeDeposits(c, houseCode, tenant, record.asString(s("hth")), policy.depositsOneColumn);
      const QVariant stayDeposits =
          c.scalarNative(QStringLiteral("SELECT sbyj FROM client_into WHERE id=?1"), {current});
      if (DepositsTaken(stayDeposits, extra, policy.depositsOneColumn) != *st.CheckoutDepositsTaken)
        throw db::RowChanged();
    }
    // The refund is owed against the balance as it is now (a payment meanwhile moved it).
    record.setValue(s("yskye"), Money::fromVariant(c.scalarNative(
                                    QStringLiteral("SELECT coalesce(yskye,0) FROM baseinfo WHERE flag=4 AND id=?1"),
                                    {houseId})).toYuan());
    RecomputeRefund(record, dm.appSettings().RoundToYuan, false);
    record.setValue(s("dxze"), bill::Capitals(record.asMoney(s("tfje"))));
    const QString clientId = record.asString(s("kh_id")).trimmed();
    idNo = db::displayText(c.scalar(QStringLiteral("select sfzh from client_into where id=") + current.toString()));
    // The stay ends; stays that ended earlier keep their own dates.
    c.execute(QStringLiteral("update client_into set istrue=false,tfdate=") + out +
              QStringLiteral(" where istrue=true and fw_id=") + houseId);
    // The refund settled the house's balance: it leaves the house with the tenant.
    c.execute(QStringLiteral("update baseinfo set expand10=false,zjyxq=null,zjyxq_ys=null,yskye=0,") +
              (policy.clearHouseMark ? QStringLiteral("tp='',") : QString()) + QStringLiteral("expand9=") +
              db::quote(checkoutDateText(outDate)) + QStringLiteral(" where flag=4 and id=") + houseId);
    c.execute(QStringLiteral("update cb set istrue=false where fw_id=") + houseId);
    // The household leaves unless the tenant still lives in another house.
    const bool elsewhere = db::isNumber(clientId) &&
                           !c.scalar(QStringLiteral("select top 1 id from client_into where istrue=true and kh_id=") +
                                     clientId)
                                .isNull();
    if (!elsewhere)
      c.execute(QStringLiteral("update baseinfo set istrue=false,js_date=") + out +
                QStringLiteral(" where flag=2 and istrue=true and expand8=") + houseId + notLivingElsewhere());
    c.execute(QStringLiteral("delete * from baseinfo where expand8=") + houseId + QStringLiteral(" and flag=14"));
    if (policy.parkingSpaces)
      checkin::ReleaseParkingSpaces(c, houseId, record.asString(s("cw_id")), record.asString(s("cw_id1")));
    // One audit row names the check-out.
    r.docNumber = dm.PostDocument(record, 5, houseCode, tenant, QStringLiteral("退房处理"));
    transaction.commit();
    st.CheckoutDepositsTaken.reset();
    r.status = Result::Status::Posted;
    dm.ReportTenant(2, tenant, idNo.trimmed(), record.asString(s("lxdh")).trimmed());
  } catch (const db::RowChanged& e) {
    r.status = Result::Status::Failed;
    r.message = e.message();
  } catch (const db::Error& e) {
    r.status = Result::Status::Failed;
    r.message = QStringLiteral("退房没有保存：") + e.message();
  }
  return r;
}

}  // namespace checkout
