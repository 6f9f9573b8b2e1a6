/*
 * Re-files a bill under corrected periods and saves it with its log row. The correction only sets
 * values on the row being edited; posting is a separate, later step, and a pending edit can be
 * cancelled instead.
 */
#include "common/billing/bills/bill_corrections.h"

#include "common/engine/dm_api.h"
#include "common/engine/records.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace bill {

QString MonthOfRentStart(const QDate& rentStart) {
  // A start of 2024-03-01 gives 202402, 2024-03-15 gives 202403, and January 1st falls back to
  // December of the year before.
  const QDate month = rentStart.day() == 1 ? rentStart.addMonths(-1) : rentStart;
  return month.toString(QStringLiteral("yyyyMM"));
}

QString ApplyPeriodCorrection(db::Query& row) {
  const QDate rentStart = row.asDate(QStringLiteral("cb_update"));
  const QDate rentEnd = row.asDate(QStringLiteral("zjyxq"));
  if (!rentStart.isValid() || !rentEnd.isValid()) return QStringLiteral("收租开始日期和结束日期不能为空！");
  if (rentEnd < rentStart) return QStringLiteral("收租结束日期不能小于收租开始日期！");
  // Utility dates may be blank; their order is checked only when both are valid. Every check
  // precedes the first setValue, so a refusal leaves the row unchanged.
  const QDate useStart = row.asDate(QStringLiteral("up_cbdatetime"));
  const QDate useEnd = row.asDate(QStringLiteral("cbdatetime"));
  if (useStart.isValid() && useEnd.isValid() && useEnd < useStart)
    return QStringLiteral("水电结束日期不能小于水电开始日期！");

  const QString month = MonthOfRentStart(rentStart);
  row.setValue(QStringLiteral("thismonth"), month);
  row.setValue(QStringLiteral("cb_year"), month.left(4));
  row.setValue(QStringLiteral("cb_month"), month.mid(4, 2));
  row.setValue(QStringLiteral("cb_thisdate"), rentEnd);
  // A blank utility end overwrites the old value with null.
  row.setValue(QStringLiteral("zjyxq_sd"), useEnd.isValid() ? QVariant(useEnd) : QVariant());
  return QString();
}

void WriteAuditRow(DataModule& dm, const QString& function, const QString& action, const QString& key,
                   const QString& tenantName) {
  records::InsertAuditRow(*dm.connection(), function, action, key, tenantName, dm.appState().OperatorName);
}

void PostBillWithAudit(DataModule& dm, db::Query& row) {
  db::Transaction transaction(*dm.connection());
  // Read before post(), which ends the insert state that tells the two actions apart.
  const QString action =
      row.state() == db::Query::State::Insert ? QStringLiteral("新增") : QStringLiteral("修改");
  row.post();
  WriteAuditRow(dm, dm.appState().CurrentFunctionTitle, action, row.asString(QStringLiteral("fw_code")),
                row.asString(QStringLiteral("lxr")));
  transaction.commit();
}

void CancelPendingEdit(db::Query& row) {
  // Does nothing for a row in neither state.
  if (row.state() == db::Query::State::Edit || row.state() == db::Query::State::Insert) row.cancel();
}

}  // namespace bill
