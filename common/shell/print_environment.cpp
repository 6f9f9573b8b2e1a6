/*
 * Answers the report printing's questions from the data module's settings and state. Each call
 * reads the module afresh and nothing is kept here; only the print notice is written back. The
 * landlord's name and phone come from the cdsCs row first and from the settings otherwise.
 */
#include "common/shell/print_environment.h"

#include "common/engine/dm_api.h"
#include "platform/db/db.h"

namespace {
template <std::size_t N>
QStringList toList(const std::array<QString, N>& a) {
  return QStringList(a.begin(), a.end());
}
}  // namespace

QString DmPrintEnvironment::promptNoticeOnPrint() const { return dm_.appSettings().PromptNoticeOnPrint; }
QString DmPrintEnvironment::feeNameTv() const { return dm_.appSettings().FeeNameTv; }
QString DmPrintEnvironment::feeNameOther() const { return dm_.appSettings().FeeNameOther; }
QStringList DmPrintEnvironment::customFeeNames() const { return toList(dm_.appSettings().CustomFeeNames); }
QStringList DmPrintEnvironment::meterNames() const { return toList(dm_.appSettings().MeterNames); }
QStringList DmPrintEnvironment::depositNames() const { return toList(dm_.appSettings().DepositNames); }
QString DmPrintEnvironment::printNotice() const { return dm_.appState().PrintNotice; }
void DmPrintEnvironment::setPrintNotice(const QString& notice) { dm_.appState().PrintNotice = notice; }

namespace {
QString rowText(const db::Query* cs, const char* column) {
  // A null, closed or empty dataset yields an empty string, the same as a blank column, so callers
  // need one test for the fallback.
  return cs && cs->isOpen() && !cs->isEmpty() ? cs->asString(QLatin1String(column)).trimmed() : QString();
}
}  // namespace

QString DmPrintEnvironment::landlordName() const {
  const QString row = rowText(dm_.dataset(QStringLiteral("cdsCs")), "comp");
  // A row holding only spaces is trimmed to empty and falls back too.
  return row.isEmpty() ? dm_.appSettings().CompanyName.trimmed() : row;
}

QString DmPrintEnvironment::landlordTel() const {
  const QString row = rowText(dm_.dataset(QStringLiteral("cdsCs")), "lxdh");
  return row.isEmpty() ? dm_.appSettings().CompanyTel.trimmed() : row;
}
