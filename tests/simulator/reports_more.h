#pragma once
// The reports beyond the ledgers, the daily report and the monthly report by payment date, each
// against the documents: 对帐审核 by payment and by due date over a range and a house, 收入支出
// per day, 毛利 per month, the monthly report by due date, the year dashboard's money of each let
// house, the profit analysis's dated pages and deposits, and lodgehome's received and unreceived
// details and monthly roll.
#include <QDate>
#include <vector>

#include "simulator/ledger.h"

class DataModule;

namespace sim {

// `turn` picks the house the audit ledger is narrowed to (none every other turn).
std::vector<Violation> CheckMoreReports(db::Connection& c, DataModule& dm, bool home, const Snapshot& s,
                                        const OtherMoneyBook& other, const QDate& today, int turn);

}  // namespace sim
