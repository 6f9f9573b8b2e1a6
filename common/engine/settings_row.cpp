#include "common/engine/settings.h"
#include "platform/db/db.h"

namespace {

// Columns of the settings row that get a value when still empty at saving.
const char* const kSaveDefaults[][2] = {{"rs", "5"},  {"ls", "0"},  {"df", "0"},  {"mq", "60"},
                                        {"rs2", "0"}, {"ls2", "0"}, {"df2", "0"}, {"mq2", "0"},
                                        {"rs3", "0"}, {"ls3", "0"}, {"df3", "0"}, {"mq3", "0"}};

}  // namespace

void SaveSettingsRow(db::Query& cs, ProductKind product) {
  if (cs.asString(QStringLiteral("ClientFlag")).isEmpty()) cs.setValue(QStringLiteral("ClientFlag"), QStringLiteral("6666666666"));
  for (const auto& d : kSaveDefaults) {
    const QString column = QString::fromLatin1(d[0]);
    if (cs.asString(column).trimmed().isEmpty())
      cs.setValue(column, product == ProductKind::Home ? 0.0 : QString::fromLatin1(d[1]).toDouble());
  }
  cs.post();
}

void LoadSettingsRow(Settings& s, const db::Query& cs) {
  const bool empty = cs.isEmpty();
  // A column the table lacks is an error, as when the dataset's field is missing.
  auto text = [&](const char* column) -> QString {
    const QString name = QLatin1String(column);
    if (cs.fieldIndex(name) < 0) throw db::Error(QStringLiteral("no field %1").arg(name), cs.sql());
    return empty ? QString() : cs.asString(name);
  };
  auto flag = [&](const char* column) -> bool {
    text(column);
    return empty ? false : cs.asBool(QLatin1String(column));
  };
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
