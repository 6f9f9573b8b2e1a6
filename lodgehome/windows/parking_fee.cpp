/*
 * The SQL and the row changes behind the parking fee window, without widgets. A new fee passes
 * through StartEntry, TakeSpace and Save in that order, all on the caller's query, which holds the
 * values until Save posts them. Save and Delete work inside a transaction and turn database errors
 * into text for the caller.
 */
#include "lodgehome/windows/parking_fee.h"

#include "common/engine/dm_api.h"
#include "common/billing/fees/batch_print.h"
#include "common/billing/bills/day_text.h"
#include "common/billing/bills/money_text.h"
#include "platform/db/db.h"

namespace parkingfee {

namespace {
// A null column is compared as empty text. An empty filter gives '%%', which then matches each
// row, those with null included; without the iif a null would match no pattern and its row would
// drop out.
QString containsOrEmpty(const QString& column, const QString& text) {
  return QStringLiteral("iif(isnull(%1),'',%1) like ").arg(column) + db::quote(QLatin1Char('%') + text + QLatin1Char('%'));
}
}  // namespace

QString ListSql(const QDate& from, const QDate& to, const QString& spaceCode, const QString& tenant,
                const QString& receipt) {
  const QString number = receipt.trimmed();
  // A receipt text that is not a number is not put into the SQL; the id 0 is asked for in its
  // place.
  if (!number.isEmpty())
    return QStringLiteral("select * from cw_sf where id=") + (db::isNumber(number) ? number : QStringLiteral("0"));
  // No " and " is written before the day range: DayRangeSql has to bring its own.
  return QStringLiteral("select * from cw_sf where ") + containsOrEmpty(QStringLiteral("cw_code"), spaceCode) +
         QStringLiteral(" and ") + containsOrEmpty(QStringLiteral("zkhname"), tenant) +
         bill::DayRangeSql(QStringLiteral("expand9"), from.toString(QStringLiteral("yyyyMMdd")),
                           to.toString(QStringLiteral("yyyyMMdd"))) +
         QStringLiteral(" order by ") + bill::DayTextSql(QStringLiteral("expand9")) + QStringLiteral(",id");
}

void StartEntry(db::Query& rows, const QDate& today) {
  rows.insert();
  rows.setValue(QStringLiteral("hj"), 0.0);
  rows.setValue(QStringLiteral("expand9"), today);
}

bool TakeSpace(const AppState& state, db::Query& row) {
  if (state.CurSpaceId.trimmed().isEmpty()) return false;
  row.setValue(QStringLiteral("cw_id"), state.CurSpaceId.toLongLong());
  row.setValue(QStringLiteral("cw_code"), state.CurSpaceCode);
  row.setValue(QStringLiteral("zkhname"), state.CurSpaceTenant);
  row.setValue(QStringLiteral("hj"), 0.0);
  return true;
}

QString Save(DataModule& dm, db::Query& row) {
  AppState& s = dm.appState();
  if (!s.RightDataOperation) return kNoDataRightMessage;
  if (row.asString(QStringLiteral("cw_code")).trimmed().isEmpty()) return QStringLiteral("请选择车位编号！");
  const bool isNew = row.state() == db::Query::State::Insert;
  try {
    // A return through one of the handlers leaves the block before commit, so the check, the
    // lookup and the post stand or fall together.
    db::Transaction guard(*dm.connection());
    if (!isNew) row.requireUnchanged();
    // A new fee names its space's code and tenant as stored now: another operator may have let the
    // space since the picker showed it; a space deleted meanwhile takes no fee.
    if (isNew) {
      db::Query space(dm.connection());
      space.open(QStringLiteral("select code,zkhname from fw_cw where id=?"), {row.value(QStringLiteral("cw_id"))});
      // Caught below like a changed row: the caller gets the exception's own message, without the
      // prefix for other errors.
      if (space.isEmpty()) throw db::RowChanged();
      row.setValue(QStringLiteral("cw_code"), space.asString(QStringLiteral("code")));
      row.setValue(QStringLiteral("zkhname"), space.asString(QStringLiteral("zkhname")));
    }
    // The amount in capitals is derived from hj at each save, so a corrected amount does not keep
    // its old wording.
    row.setValue(QStringLiteral("dxze"), bill::Capitals(row.asMoney(QStringLiteral("hj"))));
    s.CurrentFunctionTitle = kTitle;
    dm.PostWithLog(row, row.asString(QStringLiteral("cw_code")), row.asString(QStringLiteral("zkhname")));
    guard.commit();
  } catch (const db::RowChanged& e) {
    return e.message();
  } catch (const db::Error& e) {
    return QStringLiteral("保存失败：") + e.message();
  }
  return {};
}

// message may be null; the reason is then dropped and only false is returned.
bool Delete(DataModule& dm, db::Query& row, QString* message) {
  if (!row.isOpen() || row.isEmpty()) {
    if (message) *message = QStringLiteral("没有可删除的数据!");
    return false;
  }
  try {
    db::Transaction guard(*dm.connection());
    // Checked inside the same transaction as the removal, so a fee changed since it was read is
    // not deleted.
    row.requireUnchanged();
    row.remove();
    guard.commit();
    return true;
  } catch (const db::RowChanged& e) {
    if (message) *message = e.message();
  } catch (const db::Error& e) {
    if (message) *message = QStringLiteral("删除失败：") + e.message();
  }
  return false;
}

QString ReceiptSql(qlonglong id) { return QStringLiteral("select * from cw_sf where id = ") + QString::number(id); }

report::PrintJob ReceiptJob() {
  report::PrintJob job;
  job.templateName = QStringLiteral("cwf.frf");
  job.noticeDialog = false;
  job.captionMemos = false;
  job.noticeMemo = false;
  bill::AddProductFooter(job, ProductKind::Home);
  return job;
}

}  // namespace parkingfee
