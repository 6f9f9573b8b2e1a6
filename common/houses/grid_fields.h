#pragma once
// The rows of the column chooser: one row of table cxgrid_fields per form, grid view, column
// caption and operator, saying whether the operator shows the column.
#include <QString>
#include <QStringList>

namespace db {
class Query;
}

namespace gridfields {

// The operator's rows of the view of the form.
QString ChooserSql(const QString& formName, const QString& viewName, const QString& operatorName);

// Opens the operator's rows into the dataset; on first use (no rows) first writes one shown row
// per caption given (the columns visible at that moment, in column order).
void OpenChooserRows(db::Query& rows, const QString& formName, const QString& viewName,
                     const QString& operatorName, const QStringList& visibleCaptions);

// Forgets the operator's choices for the view and lists every caption given as shown.
void RebuildChooserRows(db::Query& rows, const QString& formName, const QString& viewName,
                        const QString& operatorName, const QStringList& allCaptions);

}  // namespace gridfields
