/*
 * Keeps each operator's column choices for a grid view in table cxgrid_fields and loads them into
 * the caller's dataset. Both entry points write through the dataset's own connection inside a
 * transaction, and read the rows again after the commit. Form name, view name and operator
 * together select the rows, through the one condition built by ownRows.
 */
#include "common/houses/grid_fields.h"

#include "platform/db/db.h"

namespace gridfields {

namespace {

QString ownRows(const QString& formName, const QString& viewName, const QString& operatorName) {
  return QStringLiteral(" where formname=") + db::quote(formName) + QStringLiteral(" and cxgridname=") +
         db::quote(viewName) + QStringLiteral(" and czy=") + db::quote(operatorName);
}

// One row per caption, written whole or not at all.
void insertRows(db::Connection& c, const QString& formName, const QString& viewName, const QString& operatorName,
                const QStringList& captions) {
  // The statement does not name the shown flag, so a new row takes whatever default the table
  // gives it. Being all or nothing depends on the transaction the callers open around this call.
  for (const QString& caption : captions)
    c.execute(QStringLiteral("insert into cxgrid_fields(formname,cxgridname,fields_name,czy) values(") +
              db::quote(formName) + QLatin1Char(',') + db::quote(viewName) + QLatin1Char(',') + db::quote(caption) +
              QLatin1Char(',') + db::quote(operatorName) + QLatin1Char(')'));
}

db::Connection& connectionOf(db::Query& rows) {
  if (!rows.connection()) throw db::Error(QStringLiteral("dataset has no connection"), QString());
  return *rows.connection();
}

}  // namespace

QString ChooserSql(const QString& formName, const QString& viewName, const QString& operatorName) {
  return QStringLiteral("select * from cxgrid_fields") + ownRows(formName, viewName, operatorName);
}

void OpenChooserRows(db::Query& rows, const QString& formName, const QString& viewName,
                     const QString& operatorName, const QStringList& visibleCaptions) {
  rows.open(ChooserSql(formName, viewName, operatorName));
  // Existing rows are left as they are, so the captions passed in matter only on first use.
  if (!rows.isEmpty()) return;
  db::Connection& c = connectionOf(rows);
  db::Transaction t(c);
  insertRows(c, formName, viewName, operatorName, visibleCaptions);
  t.commit();
  rows.open();
}

void RebuildChooserRows(db::Query& rows, const QString& formName, const QString& viewName,
                        const QString& operatorName, const QStringList& allCaptions) {
  db::Connection& c = connectionOf(rows);
  db::Transaction t(c);
  // Delete and inserts share the transaction: if an insert fails, the operator's earlier choices
  // are not lost.
  c.execute(QStringLiteral("delete * from cxgrid_fields") + ownRows(formName, viewName, operatorName));
  insertRows(c, formName, viewName, operatorName, allCaptions);
  t.commit();
  rows.open(ChooserSql(formName, viewName, operatorName));
}

}  // namespace gridfields
