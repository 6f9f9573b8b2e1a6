// lodgehome's 实收明细表 check-in lines beside their amounts: the rent-valid-until, contract end and
// payment type each line shows are those of the stays it counts.
#include <QSet>

#include "lodgehome/stats/home_stats.h"
#include "platform/db/db.h"
#include "simulator/reports_more.h"

namespace sim {

namespace {

QString text(const db::Query& q, const char* col) { return q.asString(QLatin1String(col)); }
// An invalid date becomes empty text, so a missing date on both sides compares equal.
QString date(const db::Query& q, const char* col) {
  const QDate d = q.asDate(QLatin1String(col));
  return d.isValid() ? d.toString(Qt::ISODate) : QString();
}
QString day(const db::Query& q, const char* col) {
  const QDate d = q.asDate(QLatin1String(col));
  return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

}  // namespace

// Joins each stay and each check-in line into one text and compares the two as sets, so identical
// lines collapse and their number is not checked. CheckHomeStatLines builds the detail last, so
// this can follow it for the same month.
void CheckHomeCheckinLineDates(db::Connection& c, const QString& month, std::vector<Violation>* out) {
  const QString kind = QString::fromUtf8("入住") + QChar(0x2605);
  QSet<QString> want, got;
  db::Query q(&c);
  q.open(QStringLiteral("select * from client_into"));
  for (q.first(); !q.eof(); q.next()) {
    const QDate start = q.asDate("startdate");
    // The start date picks the month, while the line's day comes from kdrq: a stay starting
    // 2024-03-01 with kdrq 2024-02-28 counts in 202403 under day 20240228.
    if (!start.isValid() || start.toString(QStringLiteral("yyyyMM")) != month) continue;
    // The order of parts must match the texts put into got below, where zkhname is compared with
    // khname and sflx_type with fw_id.
    want << QStringList{kind + text(q, "memo"), text(q, "fw_code"), text(q, "zkhname"), text(q, "glc"), day(q, "kdrq"),
                        text(q, "sflx_type"), date(q, "zjyxq_zx"), date(q, "enddate"), text(q, "jzlx_old")}
                .join(QLatin1Char('|'));
  }
  // The page the stat lines built last is the detail.
  q.open(home::LedgerListSql());
  for (q.first(); !q.eof(); q.next()) {
    if (!text(q, "czy").startsWith(kind)) continue;
    got << QStringList{text(q, "czy"), text(q, "fw_code"), text(q, "khname"), text(q, "glc"), text(q, "thismonth"),
                       text(q, "fw_id"), date(q, "zjyxq"), date(q, "enddate"), text(q, "jzlx")}
               .join(QLatin1Char('|'));
  }
  if (want == got) return;
  // A line with one wrong date appears in both lists, as expected and as shown.
  QStringList missing = (want - got).values(), extra = (got - want).values();
  // QSet has no fixed order; sorting keeps the message stable.
  missing.sort();
  extra.sort();
  out->push_back({QStringLiteral("reports: lodgehome's 实收明细表 of %1 shows each check-in's rent-valid-until, contract "
                                 "end and payment type")
                      .arg(month),
                  QStringLiteral("kind|house|tenant|office|day|type|zjyxq|enddate|jzlx"), missing.join(QStringLiteral("; ")),
                  extra.join(QStringLiteral("; "))});
}

}  // namespace sim
