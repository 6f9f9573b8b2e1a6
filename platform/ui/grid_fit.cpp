#include "platform/ui/grid_fit.h"

#include <QHeaderView>
#include <QTableView>

namespace ui {

void FitColumns(QTableView* view, int sampleRows) {
  QHeaderView* header = view->horizontalHeader();
  // The view measures its visible rows first and then the further rows up to the header's
  // precision; a hidden view measures from the top.
  header->setResizeContentsPrecision(sampleRows);
  header->setSectionResizeMode(QHeaderView::Interactive);
  view->resizeColumnsToContents();
}

}  // namespace ui
