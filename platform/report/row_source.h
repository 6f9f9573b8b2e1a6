#pragma once
// The rows a report prints: one dataset, read by row number and field name.
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace report {

class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual int rowCount() const = 0;
  virtual QStringList fieldNames() const = 0;
  // -1 when the dataset has no such field (names compare without regard to case).
  virtual int fieldIndex(const QString& name) const = 0;
  virtual QVariant value(int row, int field) const = 0;
};

// Rows held in memory: fixtures, reports computed in code, the designer's sample row.
class MemoryRowSource final : public RowSource {
 public:
  MemoryRowSource() = default;
  explicit MemoryRowSource(QStringList fields) : fields_(std::move(fields)) {}
  void addRow(QVariantList values) { rows_.append(std::move(values)); }
  // A row given as field -> value; fields not yet known are added as columns.
  void addRow(const QVariantHash& values);

  int rowCount() const override { return int(rows_.size()); }
  QStringList fieldNames() const override { return fields_; }
  int fieldIndex(const QString& name) const override;
  QVariant value(int row, int field) const override;

 private:
  QStringList fields_;
  QList<QVariantList> rows_;
};

}  // namespace report
