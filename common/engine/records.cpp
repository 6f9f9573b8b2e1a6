#include "common/engine/records.h"

#include <algorithm>
#include <optional>
#include <sqlite3.h>

#include "common/engine/app_state.h"
#include "common/engine/dm_sql.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

bool IsSqlName(const QString& name) {
  // [A-Za-z_][A-Za-z0-9_]*, checked by hand: ids are taken by the thousand.
  if (name.isEmpty() || name.front().isDigit()) return false;
  for (QChar ch : name) {
    const char16_t c = ch.unicode();
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

namespace records {

int NextId(db::Connection& connection, const QString& table) {
  const QString name = table.trimmed();
  // The look-ups and the counter row go together: inside the caller's transaction they do
  // already, else in a transaction of their own.
  std::optional<db::Transaction> guard;
  if (!connection.inTransaction()) guard.emplace(connection);
  const QString counter = QStringLiteral("SELECT max(id) FROM maxvalue WHERE tablename = ?1");
  // The table's own keys count too: rows that came from a download or survived a data clearing
  // must not be handed out again. Both in one look-up.
  std::optional<qlonglong> highest;
  if (IsSqlName(name)) {
    try {
      highest = connection
                    .scalarNative(QStringLiteral("SELECT max(ifnull((") + counter + QStringLiteral("), 0), "
                                                                                 "ifnull((SELECT max(id) FROM ") +
                                      name + QStringLiteral("), 0))"),
                                  {name})
                    .toLongLong();
    } catch (const db::Error&) {
      // A name without a table of its own counts by its counter rows alone.
    }
  }
  const qlonglong next = 1 + (highest ? *highest : connection.scalarNative(counter, {name}).toLongLong());
  connection.executeNative(QStringLiteral("INSERT INTO maxvalue(tablename, id) VALUES(?1, ?2)"), {name, next});
  if (guard) guard->commit();
  return int(next);
}

void InsertAuditRow(db::Connection& connection, const QString& function, const QString& action, const QString& key,
                    const QString& tenantName, const QString& operatorName) {
  const QString sql =
      QStringLiteral("INSERT INTO log1(gn, dz, fw_code, zkhname, czr, czdate) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  // Empty texts are written as empty texts, never as NULL; a text with a NUL character, which no
  // statement text can hold, is refused as a pasted one would be.
  const auto text = [&sql](const QString& s) {
    if (s.contains(QChar(0))) throw db::Error(QStringLiteral("日志文字中有空字符，不能保存"), sql);
    return s.isNull() ? QString(QLatin1String("")) : s;
  };
  connection.executeNative(sql, {text(function), text(action), text(key), text(tenantName), text(operatorName),
                                 Clock::nowText()});
}

void WriteAuditRow(db::Connection& connection, const AppState& state, const QString& action, const QString& key,
                   const QString& tenantName) {
  InsertAuditRow(connection, state.CurrentFunctionTitle, action, key, tenantName, state.OperatorName);
}

void PostWithLog(db::Connection& connection, const AppState& state, db::Query& dataset, const QString& key,
                 const QString& tenantName) {
  const db::Query::State before = dataset.state();
  if (before != db::Query::State::Insert && before != db::Query::State::Edit) return;
  // The record and its audit row are written together or not at all: the audit row goes first,
  // so a post that fails takes it back and leaves the dataset in its edit state.
  db::Transaction guard(connection);
  WriteAuditRow(connection, state,
                before == db::Query::State::Insert ? QStringLiteral("新增") : QStringLiteral("修改"), key,
                tenantName);
  dataset.post();
  guard.commit();
}

void DeleteWithLog(db::Connection& connection, const AppState& state, db::Query& dataset, const QString& key,
                   const QString& tenantName) {
  db::Transaction guard(connection);
  WriteAuditRow(connection, state, QStringLiteral("删除"), key, tenantName);
  dataset.remove();
  guard.commit();
}

void DeleteAsRead(db::Connection& connection, const AppState& state, db::Query& dataset, const QString& key,
                  const QString& tenantName) {
  db::Transaction guard(connection);
  dataset.requireUnchanged();
  DeleteWithLog(connection, state, dataset, key, tenantName);
  guard.commit();
}

namespace {
// The head-office upload locks a document under this name for every operator, an operator who
// happens to carry the same name included.
bool uploadLocked(const QString& reviewer) { return reviewer.trimmed() == QStringLiteral("上传"); }
}  // namespace

bool CheckReviewLock(const AppState& state, db::Query& dataset) {
  const QString reviewer = dataset.asString(QStringLiteral("js_man"));
  if (reviewer.trimmed().isEmpty() || (reviewer == state.OperatorName && !uploadLocked(reviewer))) return true;
  ui::info(QStringLiteral("该数据已经审核，你没有权力操作数据!"));
  return false;
}

namespace {
// Posts the review mark on the row as the window read it: one another operator changed or deleted
// meanwhile is refused with the stale-row message. A failure leaves the row as it was read, not
// half-reviewed in edit. False when nothing was posted.
bool postReview(db::Query& dataset) {
  try {
    db::Transaction t(*dataset.connection());
    dataset.requireUnchanged();
    dataset.post();
    t.commit();
    return true;
  } catch (const db::RowChanged&) {
    dataset.cancel();
    ui::info(db::kRowChangedMessage);
    return false;
  } catch (const db::Error&) {
    dataset.cancel();
    throw;
  }
}
}  // namespace

void ReviewRecord(const AppState& state, db::Query& dataset, bool keepPhoto) {
  if (!state.RightReview) return ui::info(QStringLiteral("你没数据审核权力，不能审核或取消审核！"));
  if (!dataset.isOpen() || dataset.isEmpty()) return ui::info(QStringLiteral("没有需要审核的信息!"));
  if (!dataset.asString(QStringLiteral("js_man")).trimmed().isEmpty())
    return ui::info(QStringLiteral("该数据已经锁定，不可重复审核!"));
  dataset.edit();
  dataset.setValue(QStringLiteral("js_man"), state.OperatorName);
  dataset.setValue(QStringLiteral("js_date"), Clock::now());
  if (keepPhoto) dataset.setValue(QStringLiteral("dj_dir"), state.PhotoPath);
  if (postReview(dataset)) ui::info(QStringLiteral("审核成功！"));
}

void CancelReview(const AppState& state, db::Query& dataset, bool keepPhoto) {
  if (!state.RightReview) return ui::info(QStringLiteral("你没数据审核权力，不能审核或取消审核！"));
  if (!dataset.isOpen() || dataset.isEmpty()) return ui::info(QStringLiteral("没有需要取消审核的信息!"));
  const QString reviewer = dataset.asString(QStringLiteral("js_man"));
  if (reviewer.trimmed().isEmpty()) return ui::info(QStringLiteral("该数据没有锁定，不需要取消审核!"));
  if (reviewer != state.OperatorName || uploadLocked(reviewer))
    return ui::info(QStringLiteral("解铃还需系铃人，你没权力取消审核!"));
  dataset.edit();
  dataset.setValue(QStringLiteral("js_man"), QString());
  dataset.setValue(QStringLiteral("js_date"), Clock::now());
  if (keepPhoto) dataset.setValue(QStringLiteral("dj_dir"), QString());
  if (postReview(dataset)) ui::info(QStringLiteral("取消审核成功！"));
}

qlonglong FindOperator(db::Connection& connection, const QString& code, const QString& password) {
  // Bound values compared byte for byte: neither quotes nor letter case in a typed code or
  // password can change what the statement matches.
  static const char* kSql =
      "SELECT id FROM baseinfo WHERE flag = 9 AND code = ?1 COLLATE BINARY "
      "AND COALESCE(expand1, '') = ?2 COLLATE BINARY ORDER BY id LIMIT 1";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(connection.handle(), kSql, -1, &stmt, nullptr) != SQLITE_OK) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(connection.handle()));
    sqlite3_finalize(stmt);
    throw db::Error(message, QString::fromLatin1(kSql));
  }
  const QByteArray c = code.toUtf8();
  const QByteArray p = password.toUtf8();
  sqlite3_bind_text(stmt, 1, c.constData(), int(c.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(stmt, 2, p.constData(), int(p.size()), SQLITE_TRANSIENT);
  const int rc = sqlite3_step(stmt);
  const qlonglong id = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
  const QString message = QString::fromUtf8(sqlite3_errmsg(connection.handle()));
  sqlite3_finalize(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw db::Error(message, QString::fromLatin1(kSql));
  return id;
}

int ChangePassword(db::Connection& connection, const QString& code, const QString& newPassword,
                   const QString& oldPassword) {
  // The old password checked and the new one written in one transaction: the operator the check
  // found is the one whose password changes. A file that stays busy or refuses the write is a failure.
  try {
    db::Transaction guard(connection);
    if (FindOperator(connection, code, oldPassword) == 0) return 1;
    connection.executeNative(
        QStringLiteral("UPDATE baseinfo SET expand1 = ?1 WHERE flag = 9 AND code = ?2 COLLATE BINARY"),
        {newPassword, code});
    guard.commit();
  } catch (const db::Error&) {
    return 2;
  }
  return 0;
}

namespace {
QString firstValue(db::Query& q, const QString& column) { return q.isEmpty() ? QString() : q.asString(column); }
}  // namespace

QString BuildingRentalType(db::Query& scratch, const QString& buildingNumber) {
  if (buildingNumber.isEmpty()) return QString();
  OpenSql(QStringLiteral("select expand18 from baseinfo where flag=16 and expand4=") + db::quote(buildingNumber),
          scratch);
  return firstValue(scratch, QStringLiteral("expand18"));
}

QString BuildingHouseType(db::Query& scratch, const QString& buildingNumber) {
  if (buildingNumber.isEmpty()) return QString();
  OpenSql(QStringLiteral("select tp1 from baseinfo where flag=16 and expand4=") + db::quote(buildingNumber), scratch);
  return firstValue(scratch, QStringLiteral("tp1"));
}

bool HouseIsVacant(db::Query& scratch, const QString& houseId) {
  if (!db::isNumber(houseId.trimmed())) return false;
  return HasRowsSql(QStringLiteral("select * from baseinfo where flag=4 and expand10=false and id = ") +
                        houseId.trimmed(),
                    scratch);
}

void PaymentCycleOf(db::Query& scratch, const QString& condition, QString& paymentType) {
  OpenSql(QStringLiteral("select * from client_into ") + condition, scratch);
  const QString type = firstValue(scratch, QStringLiteral("jzlx"));
  if (!type.isEmpty()) {
    paymentType = type;
    return;
  }
  ui::info(QStringLiteral(
      "客户入住的地方存在没有设置[收费类型]的记录,请先在客户入住功能里进行纠正,再进行处理!"));
}

namespace {
// Buildings are keyed by their number; every other kind by its code.
QString keyColumn(int flag) { return flag == 16 ? QStringLiteral("expand4") : QStringLiteral("code"); }
}  // namespace

bool BaseCodeUnused(db::Query& scratch, int flag, const QString& code, const QString& oldCode) {
  const QString column = keyColumn(flag);
  return !HasRowsSql(QStringLiteral("select * from baseinfo where flag = ") + QString::number(flag) +
                         QStringLiteral(" and ") + column + QStringLiteral(" = ") + db::quote(code) +
                         QStringLiteral(" and ") + column + QStringLiteral(" <> ") + db::quote(oldCode),
                     scratch);
}

bool BaseKeyUnused(db::Query& scratch, int flag, const QString& key) {
  const QString column = keyColumn(flag);
  return !HasRowsSql(QStringLiteral("select * from baseinfo where flag = ") + QString::number(flag) +
                         QStringLiteral(" and ") + column + QStringLiteral(" = ") + db::quote(key),
                     scratch);
}

}  // namespace records
