#pragma once
#include <QList>

class QAbstractItemModel;

// Writes the given columns of every row of the model to the export file and opens it; the
// messages and result of TclassForm::GridToExcel.
bool exportGrid(const QAbstractItemModel* grid, const QList<int>& columns, bool rightExport);
