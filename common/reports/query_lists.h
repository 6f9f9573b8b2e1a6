#pragma once
// The browse lists' statements (meter readings, closed bills, check-outs, check-ins, house
// devices, operation log), the reprint of a closed bill against its own tenancy, and the
// approval of work requests and the record of staff tasks. No widgets.
#include <QDate>
#include <QString>

class DataModule;
namespace db {
class Connection;
class Query;
}  // namespace db

namespace qry {

// Bills of a month range (yyyymm) by inner code and house code; closedOnly: the paid ones.
// Empty with *message for a range in the wrong order.
QString BillListSql(const QString& from, const QString& to, const QString& innerCode, const QString& houseCode,
                    bool closedOnly, QString* message);
// Check-outs of a date range.
QString CheckoutListSql(const QDate& from, const QDate& to);
// Check-ins paid in a date range; empty with *message for a range in the wrong order.
QString CheckinListSql(const QDate& from, const QDate& to, const QString& innerCode, const QString& houseCode,
                       QString* message);
// Every house with its devices.
QString DeviceListSql();
// Operation-log rows of a date range by house code and tenant.
QString LogListSql(const QDate& from, const QDate& to, const QString& houseCode, const QString& tenant);

// The tenancy a bill was made under: by contract number, else by client, else by tenant name on
// the house; 0 when none is found.
qlonglong BillTenancyId(db::Connection& c, qlonglong billId);
// The print query of a closed bill joined with the tenancy it was made under (not the house's
// current one); empty when the bill or its tenancy is not found.
QString ReprintSql(DataModule& dm, qlonglong billId);

// The amount of the selected fees of a bill row for a pre-printed form: the selector characters
// of SpecialPrint2 pick the fees ("1" rent .. "d" gas), the sum is written in capitals and every
// unit character is replaced by two blanks.
QString SpacedCapitals(const db::Query& bill, const QString& selectors);

// The buttons of work approval and staff tasks.
enum class WorkAction { Approve, CancelApproval, Done, Undo };
// Runs the button on the list's current row with its audit row and the list reopened; the
// message is the one the button shows. False (and nothing written) on an empty list.
bool RunWorkAction(DataModule& dm, db::Query& list, WorkAction action, QString* message);

}  // namespace qry
