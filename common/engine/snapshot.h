#pragma once
// The daily collection snapshot (table ws_zs, one row per day, read by the collection-rate
// chart) and the reminder date of a rented house.
#include <QDate>
#include <QString>
#include <optional>

#include "platform/core/money.h"

namespace db {
class Connection;
}

namespace snapshot {

// The figures of one day's snapshot row.
struct DailyFigures {
  QDate day;            // tjrq
  Money rentCounted;    // hj_zj: monthly rent of the rented houses that count this month
  Money rentDue;        // wsf: monthly rent of the rented houses whose rent falls due this month
  Money outstanding;    // yskye: balances of the rented houses plus their overdue rent
  std::int64_t rateHundredths = 0;  // wcl in hundredths of a percent (8333 = 83.33)
  QString rateText() const;         // wcl as written: "83.33", "100", "-5.5"
};

// Computes today's figures without writing them; nothing when no rented house counts this
// month or their rent totals 0.
std::optional<DailyFigures> ComputeDailySnapshot(db::Connection& connection, const QDate& today);

// Writes today's row of ws_zs, replacing a row written earlier today, in one transaction.
// Writes nothing (and keeps an earlier row of today) when there is nothing to count.
// Returns the figures written. Throws db::Error when the database fails.
std::optional<DailyFigures> SaveDailySnapshot(db::Connection& connection, const QDate& today);
// The same for the clock's today.
std::optional<DailyFigures> SaveDailySnapshot(db::Connection& connection);

// Sets the reminder date zjyxq_ys of the rented house with this code: its rent paid-until date
// (its utilities paid-until date when utilities are charged monthly) less its reminder days.
// False when the statement failed; a house that is not rented is left alone.
bool UpdateReminderDate(db::Connection& connection, const QString& houseCode,
                        bool utilitiesMonthly);

}  // namespace snapshot
