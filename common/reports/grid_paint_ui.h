#pragma once
// Helpers of the report grids: cell colours, ledger texts, current fields and footer sums.
#include <QColor>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <utility>
#include <vector>

#include "platform/db/table_model.h"
#include "platform/ui/cell_colours.h"

using ui::CellColourDelegate;

// Grids over the charge ledger work table: its day is yyyymmdd text, and besides the fields
// that are money everywhere its deposit on a booking, electricity fee, balance, expense and
// difference are amounts too.
inline void ShowChargeLedgerTexts(db::TableModel* model) {
  model->setDayText(QStringLiteral("thismonth"));
  for (const char* f : {"dj", "df", "gz", "wh", "cy"}) model->setMoney(QString::fromLatin1(f), true);
}

// The text of a field in the grid's current row, or in the dataset's current record when the
// grid has no current cell; empty when the dataset is closed, empty or lacks the field.
inline QString CurrentFieldText(const QTableView* grid, const db::Query& q, const char* name) {
  const QModelIndex i = grid->currentIndex();
  const int column = q.fieldIndex(QString::fromLatin1(name));
  if (!q.isOpen() || q.isEmpty() || column < 0) return QString();
  return db::displayText(q.valueAt(i.isValid() ? i.row() : q.recNo(), column));
}

// The sums of money columns of a dataset as "caption：0.00" texts after a head, for a footer.
inline QString SumsText(const db::Query& q, const std::vector<std::pair<QString, QString>>& columns,
                        const QString& head) {
  QStringList parts{head};
  for (const auto& [field, caption] : columns) {
    double total = 0;
    const int index = q.fieldIndex(field);
    for (int r = 0; index >= 0 && r < q.recordCount(); ++r) total += q.valueAt(r, index).toDouble();
    parts << caption + QStringLiteral("：") + QString::number(total, 'f', 2);
  }
  return parts.join(QStringLiteral("    "));
}
