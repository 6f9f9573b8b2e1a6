#include <QHeaderView>
#include <QTableView>

#include "cs_library/csForm.h"
#include "cs_library/csFormExport.h"

bool TclassForm::GridToExcel(const QTableView* grid, bool rightExport) {
  const QAbstractItemModel* model = grid ? grid->model() : nullptr;
  QList<int> columns;
  // Columns in the order the view shows them, hidden ones left out.
  for (int visual = 0; model && visual < model->columnCount(); ++visual) {
    const int logical = grid->horizontalHeader()->logicalIndex(visual);
    if (logical >= 0 && !grid->isColumnHidden(logical)) columns << logical;
  }
  return exportGrid(model, columns, rightExport);
}
