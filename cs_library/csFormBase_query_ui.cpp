/*
 * Copies the whole query into code and caption pairs, then leaves every decision about tree levels
 * to the row-based FillCodeTree.
 */
#include <QTreeWidget>

#include "cs_library/csFormBase.h"
#include "platform/db/db.h"

void TclassFormBase::FillCodeTree(QTreeWidget* tree, db::Query& query, const QString& codeField,
                                  const QString& captionField, int topLength) {
  QList<std::pair<QString, QString>> rows;
  for (query.first(); !query.eof(); query.next())
    rows.append({query.asString(codeField), query.asString(captionField)});
  FillCodeTree(tree, rows, topLength);
}
