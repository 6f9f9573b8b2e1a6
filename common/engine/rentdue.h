#pragma once
// The rent-due list of the home page: the let houses whose rent falls due now, built in the work
// table wcb with the meter readings to take, and the SMS reminder to the ticked tenants.
// No widgets.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

#include "common/engine/smsrun.h"

namespace db {
class Connection;
class Query;
}  // namespace db

// Mode 0 lists a house from its receivable date, mode 1 from its rent-valid-until date less the
// tenancy's notice days; both up to and including the rent-valid-until date. With
// `utilitiesMonthly` "1" the month is the one after the utilities-valid-until date. Rows carry the
// latest readings and is_cb true when the house has a bill of the current month. Rebuilds wcb in
// one transaction; `perRow` runs after each row (the window processes its events there).
// Throws db::Error, leaving wcb as it was.
void FillRentDueList(db::Connection& db, int mode, const QString& utilitiesMonthly, const QDate& today,
                     const std::function<void()>& perRow = {});
// The same by the notice-day rule alone, the month being that of the rent-valid-until date.
void CheckRentValidity(db::Connection& db, const QDate& today, const std::function<void()>& perRow = {});

// The two lists over wcb: not yet read (editable, is_cb the tick box) and read.
QString RentDueUnreadSql();
QString RentDueReadSql();

// The reminder of one row: house, tenant, "你好,租金在", the date, "就到期了,", dx2.
QString RentDueNoticeText(const QString& houseCode, const QString& tenant, const QDate& paidUntil,
                          const QString& dx2);
// Sends the reminder to each ticked row of the open unread list (phone in jzlx), then writes the
// audit row. The account is checked by the caller.
SmsRunResult SendRentDueReminders(db::Query& unreadList, const SmsAccount& account, const QString& dx2,
                                  const QString& operatorName, const QDateTime& now, const SmsRunSink& sink);
