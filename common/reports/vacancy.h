#pragma once
// Vacancy of houses by day: which days of a month each house stood empty, derived from its
// check-ins (client_into.startdate) and check-outs (tf.tfdate) only, written to tmp_xzt (one row
// per house, day1..day31, hjts). The vacant-area ratio weighs those days by the house area per
// month into stat_bt. Each fill rebuilds its work table in one transaction. No widgets.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace db {
class Connection;
}

namespace vacancy {

// What one house's vacancy in a month depends on. Lists are in id order.
struct HouseMonth {
  QList<QDate> checkins;       // check-ins starting in the month
  QList<QDate> checkouts;      // check-outs in the month
  QDate lastCheckinBefore;     // start of the highest-id check-in of an earlier month (or invalid)
  QDate lastCheckoutBefore;    // date of the highest-id check-out of an earlier month (or invalid)
};

// Day d of the month is vacant when result[d] is true (index 0 unused); days past the month's
// length are never vacant.
using Days = std::array<bool, 32>;

// Where the two vacancy windows read a month differently.
struct Rules {
  // One check-in and one later check-out in the month: the day grid also counts the days before
  // the check-in as empty; the profit-analysis page counts only the days from the check-out on.
  bool emptyBeforeShortStay = true;
  // Let days are stored empty (no value) instead of 0; days past the month's end are 0 either way.
  bool letDaysBlank = false;
};
// The houses a fill covers: building number (expand7) and office (expand30) contain these texts.
struct Scope {
  QString building;
  QString office;
};

Days VacantDays(const HouseMonth& h, int daysInMonth, const Rules& rules = {});
int CountDays(const Days& days);

// Rebuilds tmp_xzt for the month with the houses whose building number contains `building`
// (blank: every house). withArea: mj carries the house area, non-numeric areas count as 0 and
// their house codes go to *skipped. progress(done, total) steps per house.
void FillVacancy(db::Connection& c, int year, int month, const QString& building, bool withArea = false,
                 QStringList* skipped = nullptr, const std::function<void(int, int)>& progress = {});

// The same for the houses of a scope, read by the given rules (the profit-analysis page).
void FillVacancy(db::Connection& c, int year, int month, const Scope& scope, const Rules& rules,
                 const std::function<void(int, int)>& progress = {});

// The houses with at least one vacant day, or all houses, as the day grid lists them.
QString VacancyListSql(bool onlyVacant);
// The rows whose office contains the text, by house code (the profit-analysis page's grid).
QString VacancyPageSql(const QString& office);

// The vacant-area ratio for months from..to of a year: stores "0" as the area of every house
// without one, then per month the vacant days x area x 100 / days of month / (total area + 0.01)
// into stat_bt (je month, je1 percent). False with the message when from > to (nothing changed).
// Houses whose area is not a number count with area 0 and are listed in *skipped.
bool FillVacantAreaRatio(db::Connection& c, int year, int fromMonth, int toMonth, const QString& building,
                         QString* message, QStringList* skipped = nullptr,
                         const std::function<void(int, int)>& monthProgress = {},
                         const std::function<void(int, int)>& houseProgress = {});

// What the ratio chart shows: month and whole percent.
QString VacantAreaChartSql();

}  // namespace vacancy
