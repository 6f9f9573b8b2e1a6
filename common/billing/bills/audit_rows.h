#pragma once
// Audit rows (log1) that billing commands write themselves, inside their own transaction.
#include <QString>

namespace db {
class Connection;
}

namespace bill {

// One log1 row stamped with the clock's now; throws db::Error when it cannot be written.
void WriteAuditRow(db::Connection& c, const QString& function, const QString& action, const QString& key,
                   const QString& tenantName, const QString& operatorName);

}  // namespace bill
