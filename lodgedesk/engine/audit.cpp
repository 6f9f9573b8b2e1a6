/*
 * Forwards audit, save, delete and review calls to the shared record functions, adding the
 * connection and the operator state that TDM holds. Without a connection the logged writes throw,
 * while DeleteWhere does nothing.
 */
#include "lodgedesk/engine/dm.h"
#include "common/engine/records.h"
#include "platform/ui/dialogs.h"

void TDM::writeAuditRow(const QString& action, const QString& key, const QString& tenantName) {
  if (!ADO) throw db::Error(QStringLiteral("not connected"), QString());
  records::WriteAuditRow(*ADO, state, action, key, tenantName);
}

// Fills in the branch only where the field exists and is empty, so a branch already set is kept.
void TDM::fillBranch(db::Query& dataset) {
  const QString branchField = QStringLiteral("expand30");
  if (dataset.hasField(branchField) && dataset.asString(branchField).isEmpty())
    dataset.setValue(branchField, settings.BranchName);
}

void TDM::PostWithLog(db::Query& dataset, const QString& key, const QString& tenantName) {
  const db::Query::State before = dataset.state();
  // A dataset that is neither inserting nor editing has nothing to post: the call returns quietly,
  // even without a connection.
  if (before != db::Query::State::Insert && before != db::Query::State::Edit) return;
  if (!ADO) throw db::Error(QStringLiteral("not connected"), dataset.sql());
  fillBranch(dataset);
  records::PostWithLog(*ADO, state, dataset, key, tenantName);
}

// If the post throws, the reopen is not reached and the dataset stays as it was left.
void TDM::PostWithLogReopen(db::Query& dataset, const QString& key, const QString& tenantName) {
  PostWithLog(dataset, key, tenantName);
  ReopenDataset(dataset);
}

void TDM::ConfirmDelete(db::Query& dataset, const QString& label, const QString& key) {
  if (!ui::askDestructive(QStringLiteral("是否要删除该") + label)) return;
  if (!dataset.isOpen() || dataset.isEmpty()) return;
  if (!ADO) throw db::Error(QStringLiteral("not connected"), dataset.sql());
  records::DeleteAsRead(*ADO, state, dataset, key, QString());
}

void TDM::DeleteWithLog(db::Query& dataset, const QString& key, const QString& tenantName) {
  if (!ADO) throw db::Error(QStringLiteral("not connected"), dataset.sql());
  records::DeleteWithLog(*ADO, state, dataset, key, tenantName);
}

// Only the table name is checked. The condition joins the SQL as given, so it needs its own
// "where", and an empty one deletes every row. Table bfy with "where id=5" gives "delete * from
// bfy where id=5" in the Access dialect, else "delete bfy where id=5".
void TDM::DeleteWhere(const QString& table, const QString& condition, bool accessDialect) {
  if (!ADO || !IsSqlName(table.trimmed())) return;
  ADO->tryExecute((accessDialect ? QStringLiteral("delete * from ") : QStringLiteral("delete ")) + table.trimmed() +
                  QLatin1Char(' ') + condition);
}

bool TDM::CheckReviewLock(db::Query& dataset) { return records::CheckReviewLock(state, dataset); }

void TDM::ReviewRecord(db::Query& dataset) { records::ReviewRecord(state, dataset, true); }

void TDM::CancelReview(db::Query& dataset) { records::CancelReview(state, dataset, true); }
