/*
 * Copies one row of settings into Settings, column by column, with defaults in place of some blank
 * texts. An empty result still yields those defaults, but a column absent from the query throws
 * db::Error even then, and the fields set before it keep their new values.
 */
#include "lodgedesk/engine/settings.h"
#include "platform/db/db.h"

void LoadSettingsRow(Settings& s, const db::Query& cs) {
  const bool empty = cs.isEmpty();
  // A column the table lacks is an error, as when the dataset's field is missing.
  auto text = [&](const char* column) -> QString {
    const QString name = QLatin1String(column);
    if (cs.fieldIndex(name) < 0) throw db::Error(QStringLiteral("no field %1").arg(name), cs.sql());
    return empty ? QString() : cs.asString(name);
  };
  auto flag = [&](const char* column) -> bool {
    // Called only for its check, so that a yes/no column absent from the query throws even when
    // there is no row.
    text(column);
    return empty ? false : cs.asBool(QLatin1String(column));
  };
  // With zeroToo a stored "0" also counts as unset: "0" in rs gives ReadingDaysAhead "5", while
  // "0" in znl stays "0".
  auto orDefault = [](const QString& v, const char* def, bool zeroToo = false) {
    return (v.isEmpty() || (zeroToo && v == QLatin1String("0"))) ? QString::fromLatin1(def) : v;
  };

  s.DefaultClientCompany = text("comp");
  s.RentLateFeeRate = orDefault(text("znl"), "0");
  s.RentLateGraceDays = orDefault(text("fday"), "0");
  s.FeeLateFeeRate = orDefault(text("khbh"), "0");
  s.FeeLateGraceDays = orDefault(text("start_n"), "0");
  s.AirConPrice = orDefault(text("start_y"), "0");
  s.ReadingDaysAhead = orDefault(text("rs"), "5", true);
  s.ContractExpiryDays = orDefault(text("mq"), "60", true);
  s.DefaultSettleDay = text("mrjz");
  // A yes/no column reads as "True" or "False", the texts the bill computation tests.
  const QString md3 = text("md3");
  s.ElecSurcharge = {text("md1"), text("md2"),
                     md3.isEmpty() ? QString() : (cs.asBool(QStringLiteral("md3")) ? QStringLiteral("True") : QStringLiteral("False"))};
  s.RoundToYuan = flag("ismoney");
  s.ReadMetersMonthly = flag("iscb");
}
