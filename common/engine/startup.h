#pragma once
#include <QDate>

#include "platform/db/change_mark.h"
#include <QString>
#include <QStringList>

// The alarm counters and today's summary that the home page shows, as computed at login.
struct HomeCounters {
  QString overdue;         // Label9  "欠费报警：" + count
  QString contractsEnding; // Label10 "合同到期：" + count
  QString rentReminders;   // Label8  "收租提醒：" + count
  QString vacantHouses;    // Label12 "空房数：" + count
  QStringList memo;        // Memo1, line by line
  bool computed = false;
  // What had been written to the data file, and the day, when they were computed: equal again
  // later, the figures still hold.
  db::ChangeMark mark;
  QDate day;
};

// The yyyymmdd text of a date column inside Jet SQL.
QString SqlDate8(const QString& column);
// The yyyymm text of a date column inside Jet SQL.
QString SqlMonth6(const QString& column);
