// The settings a world runs under: drawn for each run, the landlord's usual values most often, and
// the houses' meter rates they call for.
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "support/test_data.h"

namespace sim {

namespace {

// Reads the drawn number digit by digit: each setting one digit in base n. Index 0 of every
// choice is the landlord's usual value, so a draw shrunk to 0 is the usual world.
class Draw {
 public:
  explicit Draw(quint32 value) : value_(value) {}
  int below(int n) {
    const int r = static_cast<int>(value_ % static_cast<quint32>(n));
    value_ /= static_cast<quint32>(n);
    return r;
  }
  // True one time in n; a draw shrunk to 0 gives false, the usual value.
  bool oneIn(int n) { return below(n) == n - 1; }

 private:
  quint32 value_;
};

QString onOff(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

World::Setup World::Setup::drawn(quint32 bits) {
  Draw d(bits);
  Setup s;
  s.utilitiesMonthly = d.oneIn(3);
  s.roundToYuan = d.oneIn(4);
  static const char* const settleDays[] = {"", "", "", "1", "15", "0", "28"};
  s.defaultSettleDay = QString::fromLatin1(settleDays[d.below(7)]);
  s.rentEveryBill = d.oneIn(3);
  s.feeValidityPerItem = d.oneIn(4);
  s.minimumUsage = d.oneIn(4);
  s.meterMultiplier = d.oneIn(4);
  s.surcharge = d.oneIn(4);
  static const char* const rates[] = {"", "", "0.001", "0.005"};
  s.lateFeeRate = QString::fromLatin1(rates[d.below(4)]);
  static const char* const graces[] = {"", "5", "10"};
  s.lateGraceDays = QString::fromLatin1(graces[d.below(3)]);
  static const double hotWater[] = {0, 0, 12, 25.5};
  s.hotWaterPrice = hotWater[d.below(4)];
  static const double gas[] = {0, 0, 3, 4.2};
  s.gasPrice = gas[d.below(4)];
  if (s.minimumUsage) s.minimum = 3 + d.below(5);
  if (s.meterMultiplier) s.multiplier = d.oneIn(2) ? 2 : 1.5;
  s.feesWithBills = d.oneIn(4);
  s.perPersonWater = d.oneIn(3);
  s.addedUnits = d.oneIn(3);
  s.customFees = d.oneIn(3);
  s.lossRates = d.oneIn(3);
  // The draws above use up the number's bits: the start takes its own from a scramble of them.
  s.startsInDecember = (bits * 2654435761u) >> 30 == 3;
  s.namedFields = (bits * 2246822519u) >> 31 == 1;
  return s;
}

QString World::Setup::text() const {
  QStringList on;
  if (utilitiesMonthly) on << QStringLiteral("utilities monthly");
  if (roundToYuan) on << QStringLiteral("round to the yuan");
  if (!defaultSettleDay.isEmpty()) on << QStringLiteral("settlement day %1").arg(defaultSettleDay);
  if (rentEveryBill) on << QStringLiteral("rent on every bill");
  if (feeValidityPerItem) on << QStringLiteral("fee validity per item");
  if (minimumUsage) on << QStringLiteral("minimum %1 units").arg(minimum);
  if (meterMultiplier) on << QStringLiteral("multiplier %1").arg(multiplier);
  if (surcharge) on << QStringLiteral("electricity surcharge");
  if (!lateFeeRate.isEmpty()) on << QStringLiteral("late fee %1 a day after %2 days").arg(lateFeeRate, lateGraceDays);
  if (hotWaterPrice > 0) on << QStringLiteral("hot water %1").arg(hotWaterPrice);
  if (gasPrice > 0) on << QStringLiteral("gas %1").arg(gasPrice);
  if (feesWithBills) on << QStringLiteral("fees with every bill");
  if (perPersonWater) on << QStringLiteral("cold water by the head");
  if (addedUnits) on << QStringLiteral("units added to the first house's readings");
  if (customFees) on << QStringLiteral("custom fees");
  if (lossRates) on << QStringLiteral("loss rates on the second house");
  if (startsInDecember) on << QStringLiteral("starts in December");
  if (namedFields) on << QStringLiteral("meters, fees and deposits named");
  return on.isEmpty() ? QStringLiteral("usual settings") : on.join(QStringLiteral(", "));
}

void World::applySetup(const Setup& setup) {
  // Both operators' programs run under the same settings.
  for (DataModule* module : {dm_.get(), dm2_.get()}) {
    Settings& s = module->appSettings();
    s.UtilitiesMonthly = onOff(setup.utilitiesMonthly);
    s.RoundToYuan = setup.roundToYuan;
    s.DefaultSettleDay = setup.defaultSettleDay;
    // lodgehome puts rent on every bill when its setting is "0".
    if (program_ == Program::Home) s.BillIncludesRent = setup.rentEveryBill ? QStringLiteral("0") : QStringLiteral("1");
    s.FeeValidityPerItem = onOff(setup.feeValidityPerItem);
    s.UseMinimumUsage = onOff(setup.minimumUsage);
    s.UseMeterMultiplier = onOff(setup.meterMultiplier);
    // Every 100 units of electricity add 5, the first step free.
    s.ElecSurcharge = setup.surcharge ? std::array<QString, 3>{QStringLiteral("100"), QStringLiteral("5"), QStringLiteral("True")}
                                      : std::array<QString, 3>{};
    s.RentLateFeeRate = setup.lateFeeRate;
    s.FeeLateFeeRate = setup.lateFeeRate;
    s.RentLateGraceDays = setup.lateGraceDays;
    s.FeeLateGraceDays = setup.lateGraceDays;
    s.UseSharedMeters = QStringLiteral("1");
    // New clients are filed under the landlord's company unless the window names one.
    s.DefaultClientCompany = QStringLiteral("青禾物业");
    // lodgedesk's fees with every bill (lodgehome has no such setting).
    if (program_ == Program::Desk) s.FeesMonthly = onOff(setup.feesWithBills);
    // The names the settings window gives the meters, the fees and the deposits, shown on every
    // print and list; a new installation has none.
    if (setup.namedFields) {
      s.MeterNames = {QStringLiteral("热水"), QStringLiteral("冷水"), QStringLiteral("电"), QStringLiteral("燃气")};
      s.FeeNameTv = QStringLiteral("有线电视费");
      s.FeeNameOther = QStringLiteral("其他费");
      s.CustomFeeNames = {QStringLiteral("卫生费"), QStringLiteral("网费"), QStringLiteral("管理费"),
                          QStringLiteral("垃圾费"), QStringLiteral("公摊费"), QStringLiteral("电梯费")};
      s.DepositNames = {QStringLiteral("房屋押金"), QStringLiteral("钥匙押金"), QStringLiteral("门卡押金"),
                        QStringLiteral("水电押金")};
    }
  }
  history_.roundToYuan = setup.roundToYuan;
  hotWater_ = setup.hotWaterPrice > 0;
  gas_ = setup.gasPrice > 0;
  // Fees of their own validity are not charged with each month of rent: the check-in's typed fee
  // covers its validity, so the model's fees-with-the-rent check stands aside.
  if (setup.feeValidityPerItem) history_.monthlyFees = false;

  // The settings window keeps the surcharge and the company in the settings row as well.
  db::Connection& c = conn();
  c.executeNative(QStringLiteral("UPDATE cs SET md1=?1, md2=?2, md3=?3, comp=?4"),
                  {setup.surcharge ? QVariant(100) : QVariant(), setup.surcharge ? QVariant(5) : QVariant(),
                   setup.surcharge ? QVariant(1) : QVariant(), dm_->appSettings().DefaultClientCompany});

  // The houses' rates as the house window keeps them: hot water z1, gas z4, minimums zdN, multipliers blN.
  for (qlonglong house : ids(QStringLiteral("select id from baseinfo where flag=4 order by id"))) {
    const int m = setup.minimum;
    const double x = setup.multiplier;
    testdata::updateRow(c, "baseinfo", house,
                        {{"z1", setup.hotWaterPrice}, {"z4", setup.gasPrice}, {"zd1", m}, {"zd2", m}, {"zd3", m},
                         {"zd4", m}, {"bl1", x}, {"bl2", x}, {"bl3", x}, {"bl4", x}});
  }
  // The first house's meters add units to every reading (the house window's 多收).
  if (setup.addedUnits) {
    const QList<qlonglong> houses = ids(QStringLiteral("select id from baseinfo where flag=4 order by id"));
    testdata::updateRow(c, "baseinfo", houses.first(), {{"z11", 1}, {"z21", 2}, {"z31", 3}, {"z41", 1}});
  }
  // Every house's first and sixth custom fee a month, with odd fen.
  if (setup.customFees)
    for (qlonglong house : ids(QStringLiteral("select id from baseinfo where flag=4 order by id")))
      testdata::updateRow(c, "baseinfo", house, {{"field1", 8.8}, {"field6", 12.35}});
  // lodgedesk's second house charges its meters' losses (the house window's 损耗率); lodgehome's
  // houses have none.
  if (setup.lossRates && program_ == Program::Desk) {
    const QList<qlonglong> houses = ids(QStringLiteral("select id from baseinfo where flag=4 order by id"));
    if (houses.size() > 1)
      testdata::updateRow(c, "baseinfo", houses[1], {{"rssh", 0.05}, {"lssh", 0.1}, {"dbsh", 0.08}, {"mqsh", 0.03}});
  }
  // The last house's cold water by the head, 7.35 a person a month.
  if (setup.perPersonWater) {
    const QList<qlonglong> houses = ids(QStringLiteral("select id from baseinfo where flag=4 order by id"));
    testdata::updateRow(c, "baseinfo", houses.last(), {{"expand11", true}, {"expand12", 7.35}});
  }
}

}  // namespace sim
