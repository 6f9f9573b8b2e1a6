#pragma once
// The collection rate and arrears of a month from the daily snapshots (ws_zs): one point per day
// that has a snapshot. No widgets.
#include <QDate>
#include <QString>

namespace collection {

// "2024年3月---收费完成率、欠费情况走势图"
QString Heading(const QDate& month);
// Day of the month (Frq) and collection rate (wcl) of the month's snapshots, a rate of 0 left out.
QString RateSql(const QDate& month);
// Day of the month (Frq) and outstanding balance (yskye) of the month's snapshots.
QString ArrearsSql(const QDate& month);

}  // namespace collection
