/*
 * Answers printing's questions by reading the data module dm_ on each call, so a changed setting
 * shows in the next answer. The landlord's name and phone prefer the current row of dm_.cdsCs and
 * fall back to the settings.
 */
#include "lodgedesk/shell/print_environment.h"

#include "lodgedesk/engine/dm.h"

namespace {
template <std::size_t N>
QStringList toList(const std::array<QString, N>& a) {
  return QStringList(a.begin(), a.end());
}
}  // namespace

QString DmPrintEnvironment::promptNoticeOnPrint() const { return dm_.settings.PromptNoticeOnPrint; }
QString DmPrintEnvironment::feeNameTv() const { return dm_.settings.FeeNameTv; }
QString DmPrintEnvironment::feeNameOther() const { return dm_.settings.FeeNameOther; }
QStringList DmPrintEnvironment::customFeeNames() const { return toList(dm_.settings.CustomFeeNames); }
QStringList DmPrintEnvironment::meterNames() const { return toList(dm_.settings.MeterNames); }
QStringList DmPrintEnvironment::depositNames() const { return toList(dm_.settings.DepositNames); }
QString DmPrintEnvironment::printNotice() const { return dm_.state.PrintNotice; }
void DmPrintEnvironment::setPrintNotice(const QString& notice) { dm_.state.PrintNotice = notice; }

namespace {
// A closed query, an empty one and a column of blanks alike give an empty string, which is the
// callers' signal to use the settings instead.
QString rowText(const db::Query& cs, const char* column) {
  return cs.isOpen() && !cs.isEmpty() ? cs.asString(QLatin1String(column)).trimmed() : QString();
}
}  // namespace

QString DmPrintEnvironment::landlordName() const {
  const QString row = rowText(dm_.cdsCs, "comp");
  return row.isEmpty() ? dm_.settings.CompanyName.trimmed() : row;
}

QString DmPrintEnvironment::landlordTel() const {
  const QString row = rowText(dm_.cdsCs, "lxdh");
  return row.isEmpty() ? dm_.settings.CompanyTel.trimmed() : row;
}
