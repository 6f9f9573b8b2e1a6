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

// A bill print's rows as the bill stands: an open bill has received nothing yet, so its amount
// received (which the collection window keeps equal to the amount due) prints empty until paid,
// and its balance is the whole amount due.
// lodgehome keeps no document numbers: its number field reads the row's id.
class BillRows final : public report::RowSource {
 public:
  BillRows(const db::Query& q, bool numberById)
      : rows_(q),
        received_(q.fieldIndex(QStringLiteral("ssje"))),
        balance_(q.fieldIndex(QStringLiteral("yskye"))),
        due_(q.fieldIndex(QStringLiteral("ysje"))),
        paid_(q.fieldIndex(QStringLiteral("isover"))),
        numberById_(numberById) {}
  int rowCount() const override { return rows_.rowCount(); }
  QStringList fieldNames() const override { return rows_.fieldNames(); }
  int fieldIndex(const QString& name) const override {
    if (numberById_ && name.compare(QLatin1String("dj_h"), Qt::CaseInsensitive) == 0) {
      const int id = rows_.fieldIndex(QStringLiteral("id"));
      if (id >= 0) return id;
    }
    return rows_.fieldIndex(name);
  }
  QVariant value(int row, int field) const override {
    if (paid_ >= 0 && (field == received_ || field == balance_) && !paid(row))
      return field == balance_ && due_ >= 0 ? rows_.value(row, due_) : QVariant();
    return rows_.value(row, field);
  }

 private:
  bool paid(int row) const {
    const QString flag = rows_.value(row, paid_).toString().trimmed().toLower();
    return flag == QLatin1String("true") || flag == QLatin1String("1") || flag == QLatin1String("-1");
  }

  report::QueryRowSource rows_;
  int received_;
  int balance_;
  int due_;
  int paid_;
  bool numberById_;
};

}  // namespace

std::unique_ptr<report::RowSource> BillPrintRows(const db::Query& rows, ProductKind product) {
  return std::make_unique<BillRows>(rows, product == ProductKind::Home);
}

}  // namespace bill
