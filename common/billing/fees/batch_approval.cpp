/*
 * Stamps the operator and today's date on the unapproved rows of several tables within a date
 * range, one update per kind of document. The shorter BatchApprove picks the kinds by product and
 * calls the longer one, which gathers the count and the failures in an ApprovalResult.
 */
#include "common/billing/fees/batch_approval.h"

#include "common/billing/bills/day_text.h"
#include "common/engine/dm_api.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace batch {

QList<ApprovalKind> ApprovalKindsOf(ProductKind product) {
  QList<ApprovalKind> kinds{
      {"client_into", "1=1", "kdrq", "入住登记"},
      {"baseinfo", "flag=23", "expand9", "支出"},
      {"baseinfo", "flag=8", "expand9", "其他收入"},
      {"baseinfo", "flag=29", "expand9", "订金"},
      {"tf", "1=1", "tfdate", "退房"},
      {"cb", "isover=true", "cldate", "已收费单据"},
      {"bfy", "1=1", "expand9", "中途补交费用"},
  };
  // Index 2 places the parking fees right after the expenses, ahead of the other income.
  if (product == ProductKind::Home) kinds.insert(2, {"cw_sf", "1=1", "expand9", "车位费"});
  return kinds;
}

QString ApprovalResult::summary() const {
  if (failures.isEmpty()) return QStringLiteral("批量审核成功！共审核 %1 条数据。").arg(approved);
  return QStringLiteral("批量审核完成，共审核 %1 条数据；以下数据审核失败：\n").arg(approved) +
         failures.join(QLatin1Char('\n'));
}

ApprovalResult BatchApprove(DataModule& dm, const QDate& from, const QDate& to,
                            const std::function<void(int, int)>& progress) {
  return BatchApprove(dm, from, to, ApprovalKindsOf(dm.appState().Product), progress);
}

ApprovalResult BatchApprove(DataModule& dm, const QDate& from, const QDate& to, const QList<ApprovalKind>& kinds,
                            const std::function<void(int, int)>& progress) {
  ApprovalResult r;
  const QString f = from.toString(QStringLiteral("yyyyMMdd"));
  const QString t = to.toString(QStringLiteral("yyyyMMdd"));
  // Dates written as yyyyMMdd sort as text in date order: 20240131 comes before 20240201. Equal
  // dates pass and cover a single day.
  if (f > t) {
    r.refused = true;
    r.message = QStringLiteral("开始日期不能大于结束日期");
    return r;
  }
  db::Connection& c = *dm.connection();
  const QString stamp = QStringLiteral(" set js_man=") + db::quote(dm.appState().OperatorName) +
                        QStringLiteral(",js_date=") + db::quote(Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
  const int total = int(kinds.size());
  int done = 0;
  for (const ApprovalKind& k : kinds) {
    // Rows approved already keep their approver; the upload's lock above all stays.
    const QString sql = QStringLiteral("update ") + QLatin1String(k.table) + stamp + QStringLiteral(" where ") +
                        QLatin1String(k.condition) + QStringLiteral(" and iif(isnull(js_man),'',js_man)=''") +
                        bill::DayRangeSql(QLatin1String(k.dateColumn), f, t);
    try {
      // Each kind has its own transaction, so a failing one is listed and the others keep their
      // approvals.
      db::Transaction guard(c);
      c.execute(sql);
      // Read straight after the update and added to the total only after the commit, so a kind
      // that fails adds nothing.
      const int changed = c.changes();
      guard.commit();
      r.approved += changed;
    } catch (const db::Error& e) {
      r.failures << QString::fromUtf8(k.label) + QStringLiteral("：") + e.message();
    }
    // Failed kinds count as done too, so the progress still reaches the total.
    if (progress) progress(++done, total);
  }
  return r;
}

}  // namespace batch
