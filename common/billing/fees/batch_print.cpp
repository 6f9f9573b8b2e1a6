#include "common/billing/fees/batch_print.h"

#include "common/billing/fees/batch_charge.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/report/query_source.h"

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

namespace {

// A dataset whose number field reads the row's id.
class NumberedById final : public report::RowSource {
 public:
  explicit NumberedById(const db::Query& q) : rows_(q) {}
  int rowCount() const override { return rows_.rowCount(); }
  QStringList fieldNames() const override { return rows_.fieldNames(); }
  int fieldIndex(const QString& name) const override {
    if (name.compare(QLatin1String("dj_h"), Qt::CaseInsensitive) == 0) {
      const int id = rows_.fieldIndex(QStringLiteral("id"));
      if (id >= 0) return id;
    }
    return rows_.fieldIndex(name);
  }
  QVariant value(int row, int field) const override { return rows_.value(row, field); }

 private:
  report::QueryRowSource rows_;
};

}  // namespace

std::unique_ptr<report::RowSource> BillPrintRows(const db::Query& rows, ProductKind product) {
  if (product == ProductKind::Home) return std::make_unique<NumberedById>(rows);
  return std::make_unique<report::QueryRowSource>(rows);
}

}  // namespace bill
