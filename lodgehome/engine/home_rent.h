#pragma once
// lodgehome's rent and date engine: its seven payment cycles over the shared rent engine.
#include <QDate>
#include <QString>
#include <QStringList>

#include "common/engine/charges_checkin.h"

namespace db {
class Connection;
class Query;
}  // namespace db

namespace homerent {

// "月交租", "双月交租", "季度交租", "四月交租", "半年交租", "年交租", "按天交租".
QStringList Cycles();
// True for one of the six monthly cycles above (not "按天交租").
bool IsMonthlyCycle(const QString& cycle);

// The billing month before `month` (yyyymm): one month back, or with readMetersMonthly false the
// whole period of a monthly cycle; texts that are no cycle of lodgehome step one month.
QString PrevPeriodMonth(const QString& month, const QString& cycle, bool readMetersMonthly);

// Paid-up-to date after a bill read on readingDate; `unchanged` for the other cycles.
QString NextBillDueDate(const QString& cycle, const QString& settleDay, const QDate& readingDate,
                        const QString& unchanged = QString());

// The settings lodgehome computes first-period charges with: fees at check-in, no rent
// increases, fees to two decimals, rent and total by the rounding rule.
rent::ChargeSettings CheckinChargeSettings(bool roundToYuan);

// The first-period charges of the tenancy row in insert or edit state (fwzj, startdate, enddate,
// fw_id, jfdate, sbyj): writes rzfzts, yjfy, rzds, rzqt, field1..field6, hj and ysje. A settlement
// day beyond the start month's length counts as its last day. Throws rent::InputError for a
// cycle that is not lodgehome's.
rent::CheckinCharges ComputeCheckinCharges(db::Connection& connection, const QString& cycle, db::Query& tenancy,
                                           bool roundToYuan);

}  // namespace homerent
