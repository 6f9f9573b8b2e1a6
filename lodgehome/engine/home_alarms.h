#pragma once
// The rent-due work table and the alarm counts of lodgehome's administrator home page.
#include <QString>

namespace db {
class Connection;
}

// Empties and refills wcb with the let houses whose rent is paid up to this month and that have
// no bill of this month, with their settlement day (0 and days beyond the month's length become
// its last day) and the days from today to it; returns the count of those due within 0 to 5
// days. All in one transaction: a statement that fails rolls the table back and throws db::Error.
int FillRentDueTable(db::Connection& connection);

// The counters of the administrator's home page, label texts included.
struct HomeAlarms {
  QString overdue;          // Label9  "欠费报警：" + let houses paid up to a day before today
  QString contractsEnding;  // Label10 "合同到期报警：" + contracts ending within two months
  QString readingsDue;      // Label1  "五天内抄表提醒：" + FillRentDueTable
  QString vacant;           // Label12 "空房数：" + vacant houses
  QString rentIncreases;    // Label4  "一月内租金递增：" + tenancies of kind 8
};

// Computes the counters; throws db::Error when a count cannot be read.
HomeAlarms HomeAlarmCounts(db::Connection& connection);
