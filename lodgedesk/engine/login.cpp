/*
 * Signs an operator in and turns the operator's row into what the main window may offer.
 * CheckLogin gets an id from findOperator, opens that baseinfo row in the shared cdsPublic and
 * copies its yes/no columns into loginCommands and the rights in state. BranchName,
 * CheckinChargeMode and InterfaceMode shape the result, so they must be filled before the login.
 */
#include "lodgedesk/engine/login.h"
#include "common/engine/records.h"

#include "lodgedesk/engine/dm.h"
#include "platform/core/clock.h"

qlonglong TDM::findOperator(const QString& code, const QString& password) {
  if (!ADO) throw db::Error(QStringLiteral("not connected"), QString());
  return records::FindOperator(*ADO, code, password);
}

void TDM::CheckLogin(const QString& code, const QString& password, int& operatorId, QString& operatorName,
                     QString& loginDate) {
  const qlonglong id = findOperator(code, password);
  if (id == 0) {
    // An empty loginDate tells the caller of a refusal; operatorId and operatorName keep the
    // values passed in.
    loginDate.clear();
    return;
  }
  cdsPublic.open(QStringLiteral("select * from baseinfo where id = ") + QString::number(id));
  if (cdsPublic.isEmpty()) {
    loginDate.clear();
    return;
  }
  // op is cdsPublic itself, not a copy: opening another query on it before the last on() would
  // take rights from the wrong row.
  const db::Query& op = cdsPublic;
  auto on = [&op](const char* column) { return op.asBool(QLatin1String(column)); };
  auto set = [](CommandState& c, bool enabled) { c.enabled = enabled; };

  loginDate = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
  operatorId = int(op.asInt(QStringLiteral("id")));
  operatorName = op.asString(QStringLiteral("name"));

  LoginCommands& cmd = loginCommands;
  // Outside the head office the console is hidden and analysisCharts stays unset, so isby1 has no
  // effect there.
  if (settings.BranchName != kHeadOffice) {
    cmd.console.visible = false;
  } else {
    set(cmd.analysisCharts, on("isby1"));
    set(cmd.console, on("isby2"));
  }
  set(cmd.monthlyReport, on("isby3"));
  set(cmd.dailyReport, on("isby4"));
  set(cmd.receivableOverview, on("isby5"));
  set(cmd.ledgerAudit, on("isby7"));
  set(cmd.dataBrowse, on("isby9"));
  set(cmd.chargeCorrection, on("isby21"));
  state.RightViewHouseDetail = on("isby7");
  state.RightEditContract = on("isby21");
  state.RightDataOperation = on("expand17");
  state.RightReview = on("expand25");
  state.RightExport = on("is_sc");
  // In mode 2 the home page commands stay unset and the four rights below keep their earlier
  // values.
  if (state.InterfaceMode == QLatin1String("2")) return;

  if (settings.CheckinChargeMode == QLatin1String("1")) cmd.checkinCharge.visible = false;
  set(cmd.checkinCharge, on("isby32"));
  set(cmd.clientData, on("isby23"));
  set(cmd.houseInfo, on("isby24"));
  set(cmd.buildings, on("isby25"));
  set(cmd.meterReading, on("isby26"));
  set(cmd.extraFees, on("isby28"));
  set(cmd.tenantPays, on("isby29"));
  set(cmd.booking, on("isby30"));
  set(cmd.infoQuery, on("isby31"));
  set(cmd.forceHouseChange, on("isby33"));
  set(cmd.smsPlatform, on("isby34"));
  set(cmd.otherIncome, on("is_field1"));
  set(cmd.otherExpense, on("is_field2"));
  set(cmd.clientEvents, on("is_field5"));
  state.RightSettleCharges = on("isby26");
  state.RightExtraFees = on("isby28");
  state.RightBooking = on("isby30");
  state.RightForceHouseChange = on("isby33");
  cmd.sharedMetersVisible = isOn(settings.UseSharedMeters);
}

// The new password comes before the old one; a swapped call would still compile.
int TDM::ChangePassword(const QString& code, const QString& newPassword, const QString& oldPassword) {
  if (!ADO) throw db::Error(QStringLiteral("not connected"), QString());
  return records::ChangePassword(*ADO, code, newPassword, oldPassword);
}
