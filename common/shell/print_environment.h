#pragma once
#include "platform/report/printing.h"

class DataModule;

// The printing settings as the data module holds them: the notice switch, the fee and meter
// names, the notice of the last print and the landlord's company.
class DmPrintEnvironment final : public report::PrintEnvironment {
 public:
  explicit DmPrintEnvironment(DataModule& dm) : dm_(dm) {}
  QString promptNoticeOnPrint() const override;
  QString feeNameTv() const override;
  QString feeNameOther() const override;
  QStringList customFeeNames() const override;
  QStringList meterNames() const override;
  QStringList depositNames() const override;
  QString printNotice() const override;
  void setPrintNotice(const QString& notice) override;
  // The settings row's company name and phone, else those of login.ini.
  QString landlordName() const override;
  QString landlordTel() const override;

 private:
  DataModule& dm_;
};
