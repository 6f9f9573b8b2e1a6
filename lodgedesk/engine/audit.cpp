#include "lodgedesk/engine/dm.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"

void TDM::writeAuditRow(const QString& action, const QString& key, const QString& tenantName) {
  if (!ADO) throw db::Error(QStringLiteral("not connected"), QString());
  const QString now = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  ADO->execute(QStringLiteral("insert into log1(gn,dz,fw_code,zkhname,czr,czdate) values(") +
                  db::quote(state.CurrentFunctionTitle) + QLatin1Char(',') + db::quote(action) + QLatin1Char(',') +
                  db::quote(key) + QLatin1Char(',') + db::quote(tenantName) + QLatin1Char(',') +
                  db::quote(state.OperatorName) + QLatin1Char(',') + db::quote(now) + QLatin1Char(')'));
}

void TDM::fillBranch(db::Query& dataset) {
  const QString branchField = QStringLiteral("expand30");
  if (dataset.hasField(branchField) && dataset.asString(branchField).isEmpty())
    dataset.setValue(branchField, settings.BranchName);
}

void TDM::PostWithLog(db::Query& dataset, const QString& key, const QString& tenantName) {
  const db::Query::State before = dataset.state();
  if (before != db::Query::State::Insert && before != db::Query::State::Edit) return;
  if (!ADO) throw db::Error(QStringLiteral("not connected"), dataset.sql());
  fillBranch(dataset);
  // The record and its audit row are written together or not at all: the audit row goes first,
  // so a post that fails takes it back and leaves the dataset in its edit state.
  db::Transaction guard(*ADO);
  writeAuditRow(before == db::Query::State::Insert ? QStringLiteral("新增") : QStringLiteral("修改"), key,
                tenantName);
  dataset.post();
  guard.commit();
}

void TDM::PostWithLogReopen(db::Query& dataset, const QString& key, const QString& tenantName) {
  PostWithLog(dataset, key, tenantName);
  ReopenDataset(dataset);
}

void TDM::ConfirmDelete(db::Query& dataset, const QString& label, const QString& key) {
  if (!ui::askDestructive(QStringLiteral("是否要删除该") + label)) return;
  if (!dataset.isOpen() || dataset.isEmpty()) return;
  DeleteWithLog(dataset, key, QString());
}

void TDM::DeleteWithLog(db::Query& dataset, const QString& key, const QString& tenantName) {
  if (!ADO) throw db::Error(QStringLiteral("not connected"), dataset.sql());
  db::Transaction guard(*ADO);
  writeAuditRow(QStringLiteral("删除"), key, tenantName);
  dataset.remove();
  guard.commit();
}

void TDM::DeleteWhere(const QString& table, const QString& condition, bool accessDialect) {
  if (!ADO || !IsSqlName(table.trimmed())) return;
  ADO->tryExecute((accessDialect ? QStringLiteral("delete * from ") : QStringLiteral("delete ")) + table.trimmed() +
                  QLatin1Char(' ') + condition);
}

namespace {
// The head-office upload locks a document under this name for every operator, an operator who
// happens to carry the same name included.
bool uploadLocked(const QString& reviewer) { return reviewer.trimmed() == QStringLiteral("上传"); }
}  // namespace

bool TDM::CheckReviewLock(db::Query& dataset) {
  const QString reviewer = dataset.asString(QStringLiteral("js_man"));
  if (reviewer.trimmed().isEmpty() || (reviewer == state.OperatorName && !uploadLocked(reviewer))) return true;
  ui::info(QStringLiteral("该数据已经审核，你没有权力操作数据!"));
  return false;
}

void TDM::ReviewRecord(db::Query& dataset) {
  if (!state.RightReview) return ui::info(QStringLiteral("你没数据审核权力，不能审核或取消审核！"));
  if (!dataset.isOpen() || dataset.isEmpty()) return ui::info(QStringLiteral("没有需要审核的信息!"));
  if (!dataset.asString(QStringLiteral("js_man")).trimmed().isEmpty())
    return ui::info(QStringLiteral("该数据已经锁定，不可重复审核!"));
  dataset.edit();
  dataset.setValue(QStringLiteral("js_man"), state.OperatorName);
  dataset.setValue(QStringLiteral("js_date"), Clock::now());
  dataset.setValue(QStringLiteral("dj_dir"), state.PhotoPath);
  dataset.post();
  ui::info(QStringLiteral("审核成功！"));
}

void TDM::CancelReview(db::Query& dataset) {
  if (!state.RightReview) return ui::info(QStringLiteral("你没数据审核权力，不能审核或取消审核！"));
  if (!dataset.isOpen() || dataset.isEmpty()) return ui::info(QStringLiteral("没有需要取消审核的信息!"));
  const QString reviewer = dataset.asString(QStringLiteral("js_man"));
  if (reviewer.trimmed().isEmpty()) return ui::info(QStringLiteral("该数据没有锁定，不需要取消审核!"));
  if (reviewer != state.OperatorName || uploadLocked(reviewer))
    return ui::info(QStringLiteral("解铃还需系铃人，你没权力取消审核!"));
  dataset.edit();
  dataset.setValue(QStringLiteral("js_man"), QString());
  dataset.setValue(QStringLiteral("js_date"), Clock::now());
  dataset.setValue(QStringLiteral("dj_dir"), QString());
  dataset.post();
  ui::info(QStringLiteral("取消审核成功！"));
}
