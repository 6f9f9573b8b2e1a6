/*
 * Ties the rent calculation to the database. A house's steps are read into a plain schedule, the
 * period's rent is worked out from that, and a split is set on the row being charged. That row
 * must already be in insert or edit state, and posting it is left to the caller.
 */
#include "common/engine/rent_increase.h"
#include "common/engine/rent_periods.h"
#include "platform/db/db.h"

namespace rent {

IncreaseSchedule LoadIncreaseSchedule(db::Connection& connection, const QString& houseId) {
  // The id is pasted into the statement text, so only a number may pass.
  if (!db::isNumber(houseId.trimmed()))
    throw InputError(QStringLiteral("房屋编号\"%1\"不正确!").arg(houseId));
  db::Query q(&connection);
  q.open(QStringLiteral("select id,code,is_dz1,is_dz2,is_dz3,is_dz4,is_dz5,is_dz6,dzrq1,dzrq2,dzrq3,"
                        "dzrq4,dzrq5,dzrq6,dzzj1,dzzj2,dzzj3,dzzj4,dzzj5,dzzj6,expand5 from baseinfo "
                        "where flag=4 and id=") +
         houseId.trimmed());
  if (q.isEmpty()) throw InputError(QStringLiteral("找不到编号为%1的房屋!").arg(houseId.trimmed()));
  bool ok = false;
  IncreaseSchedule s;
  s.baseRent = Money::fromText(q.asString(QStringLiteral("expand5")), &ok);
  if (!ok)
    throw InputError(QStringLiteral("房屋%1的月租金\"%2\"不是数值!")
                         .arg(q.asString(QStringLiteral("code")), q.asString(QStringLiteral("expand5"))));
  for (int n = 1; n <= 6; ++n) {
    // Order matters: of two steps in force with the same date, the higher number wins.
    IncreaseStep& step = s.steps[n - 1];
    step.inForce = q.asBool(QStringLiteral("is_dz%1").arg(n));
    step.date = q.asDate(QStringLiteral("dzrq%1").arg(n));
    step.rent = Money::fromVariant(q.value(QStringLiteral("dzzj%1").arg(n)));
  }
  return s;
}

// Later rents merge under the last one: months at 1000, 1100 and 1200 give 1 month at 1000 and 2
// at 1200, while the charged amount stays 3300.
void WriteSplitRecord(db::Query& row, const SplitRecord& split) {
  row.setValue(QStringLiteral("dz_month1"), split.months1);
  row.setValue(QStringLiteral("dz_day1"), split.days1);
  row.setValue(QStringLiteral("dz_oldzj"), split.oldRent.toYuan());
  row.setValue(QStringLiteral("dz_month2"), split.months2);
  row.setValue(QStringLiteral("dz_day2"), split.days2);
  row.setValue(QStringLiteral("dz_sjd"), split.stepDate);
  row.setValue(QStringLiteral("dz_newzj"), split.newRent.toYuan());
}

IncreaseRent RentWithIncreases(db::Connection& connection, const QString& houseId, db::Query& row,
                               const QDate& start, const QDate& end) {
  const IncreaseSchedule schedule = LoadIncreaseSchedule(connection, houseId);
  const IncreaseRent r =
      RentWithIncreases(schedule, row.asString(QStringLiteral("jzlx")), start, end,
                        SettleDayNumber(row.asString(QStringLiteral("jfdate"))));
  // Without a split the row's dz_ columns keep their earlier values.
  if (r.split) WriteSplitRecord(row, *r.split);
  return r;
}

}  // namespace rent
