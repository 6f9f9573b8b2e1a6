// The audit rows a bill's save writes: a new bill one row 新增, a corrected one 修改 (with one for a
// later bill its readings carry into), each naming the window's function, the bill's house and
// tenant and the operator.
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::checkBillAudit(const QString& what, qlonglong auditBefore, qlonglong bill, bool added) {
  db::Connection& cn = conn();
  db::Query q(&cn);
  q.open(QStringLiteral("select fw_code,lxr from cb where id=%1").arg(bill));
  if (q.isEmpty()) return;
  const AppState& st = dm_->appState();
  const QString action = added ? QStringLiteral("新增") : QStringLiteral("修改");
  const QString want =
      QStringList{action, st.CurrentFunctionTitle, q.asString("fw_code"), q.asString("lxr"), st.OperatorName}.join(QLatin1Char(' '));
  q.open(QStringLiteral("select dz,gn,fw_code,zkhname,czr from log1 where id>%1 order by id").arg(auditBefore));
  QStringList rows;
  bool others = false;
  for (q.first(); !q.eof(); q.next()) {
    rows << QStringList{q.asString("dz"), q.asString("gn"), q.asString("fw_code"), q.asString("zkhname"), q.asString("czr")}
                .join(QLatin1Char(' '));
    others = others || q.asString("dz") != action;
  }
  if (!rows.contains(want) || others || rows.size() > (added ? 1 : 2))
    listViolation(what + QStringLiteral(" writes its bill's audit row"), QStringLiteral("cb %1").arg(bill), want,
                  rows.isEmpty() ? QStringLiteral("(none)") : rows.join(QStringLiteral("; ")));
}

}  // namespace sim
