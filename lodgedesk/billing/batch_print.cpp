/*
 * Prepares the printing of bills: opens the print query for a list of bill ids, names the report
 * template and adds the footer memo. The product matters only as Home or not Home, and other
 * products get no footer memo here.
 */
#include "lodgedesk/billing/batch_print.h"

#include "lodgedesk/billing/batch_charge.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace batch {

void OpenPrintDataset(db::Connection& c, db::Query& q, const QList<qlonglong>& billIds, const QString& operatorName,
                      ProductKind product) {
  q.setConnection(&c);
  q.open(PrintSql(billIds, operatorName, Clock::nowText(),
                  product == ProductKind::Home));
}

report::PrintJob BatchPrintJob(bool notices) {
  report::PrintJob job;
  job.templateName = notices ? QStringLiteral("bill2.frf") : QStringLiteral("bill.frf");
  return job;
}

}  // namespace batch

namespace bill {

void AddProductFooter(report::PrintJob& job, ProductKind product) {
  if (product == ProductKind::Home) job.memos.insert(QStringLiteral("Memo_sys"), kHomeFooter);
}

}  // namespace bill
