#include "lodgedesk/engine/login.h"

#include <sqlite3.h>

#include "lodgedesk/engine/dm.h"
#include "platform/core/clock.h"

qlonglong TDM::findOperator(const QString& code, const QString& password) {
  if (!ADO) throw db::Error(QStringLiteral("not connected"), QString());
  // Bound values compared byte for byte: neither quotes nor letter case in a typed code or
  // password can change what the statement matches.
  static const char* kSql =
      "SELECT id FROM baseinfo WHERE flag = 9 AND code = ?1 COLLATE BINARY "
      "AND COALESCE(expand1, '') = ?2 COLLATE BINARY ORDER BY id LIMIT 1";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(ADO->handle(), kSql, -1, &stmt, nullptr) != SQLITE_OK) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(ADO->handle()));
    sqlite3_finalize(stmt);
    throw db::Error(message, QString::fromLatin1(kSql));
  }
  const QByteArray c = code.toUtf8();
  const QByteArray p = password.toUtf8();
  sqlite3_bind_text(stmt, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(stmt, 2, p.constData(), int(p.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(stmt);
  const qlonglong id = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
  const QString message = QString::fromUtf8(sqlite3_errmsg(ADO->handle()));
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw db::Error(message, QString::fromLatin1(kSql));
  return id;
}

void TDM::CheckLogin(const QString& code, const QString& password, int& operatorId, QString& operatorName,
                     QString& loginDate) {
  const qlonglong id = findOperator(code, password);
  if (id == 0) {
    loginDate.clear();
    return;
  }
  cdsPublic.open(QStringLiteral("select * from baseinfo where id = ") + QString::number(id));
  if (cdsPublic.isEmpty()) {
    loginDate.clear();
    return;
  }
  const db::Query& op = cdsPublic;
  auto on = [&op](const char* column) { return op.asBool(QLatin1String(column)); };
  auto set = [](CommandState& c, bool enabled) { c.enabled = enabled; };

  loginDate = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
  operatorId = int(op.asInt(QStringLiteral("id")));
  operatorName = op.asString(QStringLiteral("name"));

  LoginCommands& cmd = loginCommands;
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

int TDM::ChangePassword(const QString& code, const QString& newPassword, const QString& oldPassword) {
  if (findOperator(code, oldPassword) == 0) return 1;
  try {
    ADO->executeNative(QStringLiteral("UPDATE baseinfo SET expand1 = ?1 WHERE flag = 9 AND code = ?2 COLLATE BINARY"),
                       {newPassword, code});
  } catch (const db::Error&) {
    return 2;
  }
  return ADO->changes() > 0 ? 0 : 2;
}
