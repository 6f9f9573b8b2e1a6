/*
 * Hides the sections of a header whose displayed captions are in a given list, without ever
 * showing one again.
 */
#include "common/shell/grid_columns.h"

#include <QAbstractItemModel>
#include <QHeaderView>

namespace gridcolumns {

void ApplyHiddenCaptions(QHeaderView* header, const QStringList& hiddenCaptions) {
  if (!header || !header->model()) return;
  const QAbstractItemModel* model = header->model();
  for (int section = 0; section < header->count(); ++section) {
    if (header->isSectionHidden(section)) continue;
    // Padding spaces in the model's caption would otherwise defeat the exact match.
    const QString caption =
        model->headerData(section, header->orientation(), Qt::DisplayRole).toString().trimmed();
    if (hiddenCaptions.contains(caption)) header->setSectionHidden(section, true);
  }
}

}  // namespace gridcolumns
