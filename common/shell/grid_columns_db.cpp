/*
 * Reads an operator's switched-off captions for one form and view from the database and applies
 * them to that view's header. The two entry points differ only in which object supplies the header
 * and the name used as key.
 */
#include "common/shell/grid_columns.h"

#include <QHeaderView>
#include <QTableView>

#include "platform/db/db.h"

namespace gridcolumns {

QStringList HiddenColumnCaptions(db::Connection& connection, const QString& formName,
                                 const QString& viewName, const QString& operatorName) {
  db::Query q(&connection);
  // The three-argument arg() fills the markers in one pass, so a quoted name containing %2 is not
  // substituted again.
  q.open(QStringLiteral("select * from cxgrid_fields where formname=%1 and cxgridname=%2 and "
                        "istrue=false and czy=%3")
             .arg(db::quote(formName), db::quote(viewName), db::quote(operatorName)));
  QStringList captions;
  // No matching row gives an empty list, which hides nothing.
  for (q.first(); !q.eof(); q.next())
    captions << q.asString(QStringLiteral("fields_name")).trimmed();
  return captions;
}

void HideGridColumns(const QString& formName, QTableView* view, db::Connection& connection,
                     const QString& operatorName) {
  if (!view) return;
  ApplyHiddenCaptions(view->horizontalHeader(),
                      HiddenColumnCaptions(connection, formName, view->objectName(), operatorName));
}

void HideBandedGridColumns(const QString& formName, QHeaderView* bandedHeader,
                           db::Connection& connection, const QString& operatorName) {
  if (!bandedHeader) return;
  ApplyHiddenCaptions(bandedHeader, HiddenColumnCaptions(connection, formName,
                                                         bandedHeader->objectName(), operatorName));
}

}  // namespace gridcolumns
