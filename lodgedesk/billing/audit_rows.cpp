/*
 * Adds one row to log1 with a single insert on the caller's connection, stamped with the clock's
 * current text. Each value goes through db::quote because it is joined into the SQL text.
 */
#include "lodgedesk/billing/audit_rows.h"

#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace bill {

void WriteAuditRow(db::Connection& c, const QString& function, const QString& action, const QString& key,
                   const QString& tenantName, const QString& operatorName) {
  const QString now = Clock::nowText();
  c.execute(QStringLiteral("insert into log1(gn,dz,fw_code,zkhname,czr,czdate) values(") + db::quote(function) +
            QLatin1Char(',') + db::quote(action) + QLatin1Char(',') + db::quote(key) + QLatin1Char(',') +
            db::quote(tenantName) + QLatin1Char(',') + db::quote(operatorName) + QLatin1Char(',') +
            db::quote(now) + QLatin1Char(')'));
}

}  // namespace bill
