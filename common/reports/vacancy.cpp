/*
 * Turns check-in and check-out dates into vacant days per house and stores them as one tmp_xzt row
 * per house. Stays are read once and grouped by house, cut down to what one month needs, turned
 * into day flags by VacantDays and inserted by fillMonth. The area ratio runs the same fill month
 * after month, so tmp_xzt afterwards holds only the last month, while stat_bt has a row for each.
 * The list queries read what the latest fill left, so a fill has to come first.
 */
#include "common/reports/vacancy.h"
#include "common/reports/report_text.h"

#include <QHash>

#include "platform/db/db.h"

namespace vacancy {
namespace {

using reports_text::s;

// Both ends are included and clamped to 1..31. A range such as 1 to 0 marks nothing, so callers
// need no test for a check-in on day 1.
void mark(Days& d, int from, int to) {
  for (int day = std::max(from, 1); day <= std::min(to, 31); ++day) d[day] = true;
}

// March 2024 gives 202403, so the numbers compare in calendar order across years.
int monthKey(const QDate& d) { return d.year() * 100 + d.month(); }
// An invalid date gives 0 and sorts before every real one.
int dayKey(const QDate& d) { return d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : 0; }

struct House {
  qlonglong id = 0;
  QString branch, code;
  double area = 0;
};

// Every house's check-ins and check-outs, each list in id order.
struct Stays {
  QHash<qlonglong, QList<QDate>> checkins, checkouts;
};

// Appends in query order, so the "order by id" of the callers becomes the list order. Rows without
// a valid date are dropped.
void loadDates(db::Connection& c, const QString& sql, const QString& field, QHash<qlonglong, QList<QDate>>& out) {
  db::Query q(&c);
  q.open(sql);
  for (q.first(); !q.eof(); q.next()) {
    const QDate d = q.asDate(field);
    if (d.isValid()) out[q.value(s("fw_id")).toLongLong()].append(d);
  }
}

Stays loadStays(db::Connection& c) {
  Stays st;
  loadDates(c, s("select fw_id,startdate from client_into order by id"), s("startdate"), st.checkins);
  loadDates(c, s("select fw_id,tfdate from tf order by id"), s("tfdate"), st.checkouts);
  return st;
}

// The lists run by id, not by date: each earlier-month entry overwrites the previous one, so the
// highest id wins even if its date is older. Later months are ignored.
HouseMonth houseMonth(const Stays& st, qlonglong house, int month) {
  HouseMonth h;
  for (const QDate& d : st.checkins.value(house)) {
    if (monthKey(d) == month) h.checkins.append(d);
    else if (monthKey(d) < month) h.lastCheckinBefore = d;
  }
  for (const QDate& d : st.checkouts.value(house)) {
    if (monthKey(d) == month) h.checkouts.append(d);
    else if (monthKey(d) < month) h.lastCheckoutBefore = d;
  }
  return h;
}

// Null is read as '' so that a blank text, giving the pattern %%, matches every row.
QString containsSql(const char* column, const QString& text) {
  return s("iif(isnull(%1),'',%1) like ").arg(QLatin1String(column)) + db::quote(s("%") + text + s("%"));
}

QList<House> loadHouses(db::Connection& c, const Scope& scope, QStringList* skipped) {
  db::Query q(&c);
  q.open(s("select id,expand30,code,expand1 from baseinfo where flag=4 and ") + containsSql("expand30", scope.office) +
         s(" and ") + containsSql("expand7", scope.building) + s(" order by id"));
  QList<House> out;
  for (q.first(); !q.eof(); q.next()) {
    House h;
    h.id = q.value(s("id")).toLongLong();
    h.branch = q.value(s("expand30")).toString();
    h.code = q.value(s("code")).toString();
    const QString area = q.value(s("expand1")).toString().trimmed();
    bool ok = false;
    h.area = area.toDouble(&ok);
    // A blank area silently counts as 0; only text that is not a number is reported, each house
    // code once.
    if (!ok) {
      h.area = 0;
      if (skipped && !area.isEmpty() && !skipped->contains(h.code)) skipped->append(h.code);
    }
    out.append(h);
  }
  return out;
}

// Refills tmp_xzt for one month; returns the sum of vacant days x area over its houses.
double fillMonth(db::Connection& c, const Stays& st, const QList<House>& houses, int year, int month, bool withArea,
                 const Rules& rules, const std::function<void(int, int)>& progress) {
  c.execute(s("delete * from tmp_xzt"));
  const int days = QDate(year, month, 1).daysInMonth();
  const int key = year * 100 + month;
  double weighted = 0;
  int done = 0;
  for (const House& h : houses) {
    const Days d = VacantDays(houseMonth(st, h.id, key), days, rules);
    QString cols = s("fw_id,glc,fw_code"), vals = QString::number(h.id) + s(",") + db::quote(h.branch) + s(",") + db::quote(h.code);
    for (int day = 1; day <= 31; ++day) {
      cols += s(",day%1").arg(day);
      // Only a let day inside the month can become null. In April day31 is 0 under either rule.
      vals += d[day] ? s(",1") : (rules.letDaysBlank && day <= days ? s(",null") : s(",0"));
    }
    const int n = CountDays(d);
    // A fill writes either mj or hjts, so the hjts filter of VacancyListSql belongs to a fill
    // without area.
    if (withArea) {
      cols += s(",mj");
      vals += s(",") + QString::number(h.area, 'g', 15);
    } else {
      cols += s(",hjts");
      vals += s(",") + QString::number(n);
    }
    c.execute(s("insert into tmp_xzt(") + cols + s(") values(") + vals + s(")"));
    weighted += n * h.area;
    if (progress) progress(++done, houses.size());
  }
  return weighted;
}

}  // namespace

Days VacantDays(const HouseMonth& h, int daysInMonth, const Rules& rules) {
  Days d{};
  const auto& in = h.checkins;
  const auto& out = h.checkouts;
  if (in.isEmpty() && out.isEmpty()) {
    // Nothing happened this month: the state left by the earlier months holds all month.
    const bool vacant = !h.lastCheckinBefore.isValid() ||
                        (h.lastCheckoutBefore.isValid() && dayKey(h.lastCheckinBefore) < dayKey(h.lastCheckoutBefore));
    // The comparison is strict: a check-in and check-out on the same earlier date leave the house
    // let.
    if (vacant) mark(d, 1, 31);
  } else if (in.isEmpty()) {
    // The check-out day itself already counts as vacant.
    mark(d, out.first().day(), 31);
  } else if (in.size() == 1) {
    const int c = in.first().day();
    if (out.isEmpty()) {
      mark(d, 1, c - 1);
    } else if (out.size() == 1) {
      const int o = out.first().day();
      if (o < c) {
        // Out on 5, in on 12: days 5 to 11 are vacant. Equal days mark nothing.
        mark(d, o, c - 1);
      } else if (o > c) {
        // Let from the check-in to the day before the check-out, empty after it (and before it
        // where the window counts those days).
        if (rules.emptyBeforeShortStay) mark(d, 1, c - 1);
        // In on 5, out on 20: days 20 to 31, plus 1 to 4 under emptyBeforeShortStay.
        mark(d, o, 31);
      }
    } else {
      const int o = out.first().day();  // the earliest recorded (lowest id)
      if (o <= c - 1) mark(d, o, c - 1);
      // Out on 3 and 25, in on 10: days 3 to 9 and 25 to 31.
      mark(d, out.last().day(), 31);
    }
  } else {
    // In on 5 and 20, out on 15: days 1 to 4 and 15 to 19.
    mark(d, 1, in.first().day() - 1);
    if (!out.isEmpty()) {
      const int o = out.first().day();
      const int cn = in.last().day();
      if (o <= cn - 1) mark(d, o, cn - 1);
    }
  }
  // The ranges above run to 31 whatever the month, so the surplus days are cleared here, before
  // anything counts them.
  for (int day = daysInMonth + 1; day <= 31; ++day) d[day] = false;
  return d;
}

int CountDays(const Days& days) {
  int n = 0;
  for (int day = 1; day <= 31; ++day) n += days[day] ? 1 : 0;
  return n;
}

void FillVacancy(db::Connection& c, int year, int month, const QString& building, bool withArea, QStringList* skipped,
                 const std::function<void(int, int)>& progress) {
  db::Transaction t(c);
  const Stays st = loadStays(c);
  fillMonth(c, st, loadHouses(c, Scope{building, {}}, skipped), year, month, withArea, Rules{}, progress);
  t.commit();
}

void FillVacancy(db::Connection& c, int year, int month, const Scope& scope, const Rules& rules,
                 const std::function<void(int, int)>& progress) {
  db::Transaction t(c);
  const Stays st = loadStays(c);
  fillMonth(c, st, loadHouses(c, scope, nullptr), year, month, false, rules, progress);
  t.commit();
}

QString VacancyListSql(bool onlyVacant) {
  return onlyVacant ? s("select * from tmp_xzt where hjts>0 order by fw_code") : s("select * from tmp_xzt order by fw_code");
}

QString VacancyPageSql(const QString& office) {
  return s("select * from tmp_xzt where ") + containsSql("glc", office) + s(" order by fw_code");
}

bool FillVacantAreaRatio(db::Connection& c, int year, int fromMonth, int toMonth, const QString& building,
                         QString* message, QStringList* skipped, const std::function<void(int, int)>& monthProgress,
                         const std::function<void(int, int)>& houseProgress) {
  if (fromMonth > toMonth) {
    if (message) *message = s("前面月份不能大于后面的结束月份!");
    return false;
  }
  db::Transaction t(c);
  c.execute(s("delete * from stat_bt"));
  // This changes the house records themselves, not just a work table.
  c.execute(s("update baseinfo set expand1='0' where flag=4 and iif(isnull(expand1),'',expand1)=''"));
  // The total is over every house whatever the building filter; a non-numeric area counts 0.
  double total = 0;
  for (const House& h : loadHouses(c, Scope{}, skipped)) total += h.area;
  // Keeps the divisor above zero when no house has an area.
  total += 0.01;
  const Stays st = loadStays(c);
  // No skipped list here, as the pass over every house has already collected the codes.
  const QList<House> houses = loadHouses(c, Scope{building, {}}, nullptr);
  for (int m = fromMonth; m <= toMonth; ++m) {
    const double weighted = fillMonth(c, st, houses, year, m, true, Rules{}, houseProgress);
    // With a total of 100.01, one house of area 50 empty for all 30 days of April gives 1500 * 100
    // / 30 / 100.01, about 49.995.
    const double percent = weighted * 100 / QDate(year, m, 1).daysInMonth() / total;
    c.execute(s("insert into stat_bt(je,je1) values(%1,%2)").arg(m).arg(QString::number(percent, 'g', 15)));
    if (monthProgress) monthProgress(m, toMonth);
  }
  t.commit();
  return true;
}

// Rounding happens only in this query; stat_bt keeps the unrounded percent.
QString VacantAreaChartSql() { return s("select je,round(je1,0) as je1 from stat_bt order by je"); }

}  // namespace vacancy
