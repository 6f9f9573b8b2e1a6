#pragma once
// Per-operator hidden grid columns: the captions an operator switched off in a view of a form
// (table cxgrid_fields) are hidden when the window opens and after the column chooser.
#include <QString>
#include <QStringList>

class QHeaderView;
class QTableView;

namespace db {
class Connection;
}

namespace gridcolumns {

// Captions of the columns this operator has hidden in this view of this form.
QStringList HiddenColumnCaptions(db::Connection& connection, const QString& formName,
                                 const QString& viewName, const QString& operatorName);

// Hides every visible section whose caption is one of the captions (whole captions: hiding
// "应收金额" leaves "金额" shown); sections hidden already stay hidden.
void ApplyHiddenCaptions(QHeaderView* header, const QStringList& hiddenCaptions);

// The view is known by its object name.
void HideGridColumns(const QString& formName, QTableView* view, db::Connection& connection,
                     const QString& operatorName);
// A banded view: the header of its columns, known by the header's object name.
void HideBandedGridColumns(const QString& formName, QHeaderView* bandedHeader,
                           db::Connection& connection, const QString& operatorName);

}  // namespace gridcolumns
