#pragma once
// A database dataset as the rows of a report. Header only, so the report library does not
// depend on the database library's implementation.
#include "platform/db/db.h"
#include "platform/report/row_source.h"

namespace report {

class QueryRowSource final : public RowSource {
 public:
  explicit QueryRowSource(const db::Query& q) : q_(q) {}
  int rowCount() const override { return q_.isOpen() ? q_.recordCount() : 0; }
  QStringList fieldNames() const override { return q_.fieldNames(); }
  int fieldIndex(const QString& name) const override { return q_.fieldIndex(name); }
  QVariant value(int row, int field) const override { return q_.valueAt(row, field); }

 private:
  const db::Query& q_;
};

}  // namespace report
