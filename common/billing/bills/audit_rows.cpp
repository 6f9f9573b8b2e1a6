/*
 * Passes the audit values straight to the records layer on the caller's connection, adding no
 * transaction of its own.
 */
#include "common/billing/bills/audit_rows.h"

#include "common/engine/records.h"

namespace bill {

void WriteAuditRow(db::Connection& c, const QString& function, const QString& action, const QString& key,
                   const QString& tenantName, const QString& operatorName) {
  records::InsertAuditRow(c, function, action, key, tenantName, operatorName);
}

}  // namespace bill
