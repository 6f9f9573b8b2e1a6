/*
 * Checks that columns are hidden by caption, first with lists given directly and then with
 * captions read from the cxgrid_fields table. A stored row counts for one form, one view and one
 * operator, and hides its column when istrue is false. The tests compare the hidden flags of a
 * five-column grid whose last column starts out hidden, which shows that applying the list does
 * not bring such a column back.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include "common/shell/grid_columns.h"
#include "support/short_names.h"
#include "platform/db/db.h"
#include "support/test_support.h"

namespace {

using testsupport::u;

// The model is declared before the view, so the view, which does not own it, is destroyed first.
struct Grid {
  QStandardItemModel model{0, 5};
  QTableView view;
  Grid() {
    const char* captions[] = {"房号", "应收金额", "金额", "联系人", "备注"};
    for (int i = 0; i < 5; ++i) model.setHeaderData(i, Qt::Horizontal, u(captions[i]));
    view.setModel(&model);
    view.setColumnHidden(4, true);  // a column the window keeps hidden itself
  }
  QList<bool> hidden() const {
    QList<bool> out;
    for (int i = 0; i < 5; ++i) out << view.isColumnHidden(i);
    return out;
  }
};

}  // namespace

TEST(HiddenGridColumns, HidesWholeCaptionsAndKeepsTheWindowsOwnHiddenColumns) {
  Grid g;
  gridcolumns::ApplyHiddenCaptions(g.view.horizontalHeader(), {u("应收金额"), u("联系人")});
  EXPECT_EQ(g.hidden(), (QList<bool>{false, true, false, true, true}));

  Grid none;
  gridcolumns::ApplyHiddenCaptions(none.view.horizontalHeader(), {});
  EXPECT_EQ(none.hidden(), (QList<bool>{false, false, false, false, true}));

  // A caption that is only part of a hidden one, or that contains one, stays visible.
  Grid part;
  // The second entry is one caption with a comma inside, not two captions, so it matches neither
  // column.
  gridcolumns::ApplyHiddenCaptions(part.view.horizontalHeader(), {u("金"), u("房号,联系人")});
  EXPECT_EQ(part.hidden(), (QList<bool>{false, false, false, false, true}));
}

TEST(HiddenGridColumns, ReadsTheOperatorsHiddenCaptionsOfThisViewOfThisForm) {
  auto c = db::Connection::createInMemory();
  // The operator's name holds an apostrophe, so the values must pass through db::quote or the
  // statement would break at O'Neil.
  auto add = [&](const char* form, const char* view, const char* caption, const char* op, bool shown) {
    c->execute(QStringLiteral("insert into cxgrid_fields(formname,cxgridname,fields_name,czy,istrue) "
                              "values(%1,%2,%3,%4,%5)")
                   .arg(db::quote(u(form)), db::quote(u(view)), db::quote(u(caption)), db::quote(u(op)),
                        shown ? QStringLiteral("true") : QStringLiteral("false")));
  };
  add("frmLedger", "tvMain", "应收金额", "O'Neil", false);
  add("frmLedger", "tvMain", "联系人", "O'Neil", false);
  add("frmLedger", "tvMain", "房号", "O'Neil", true);      // shown
  add("frmLedger", "tvMain", "房号", "admin", false);      // another operator
  add("frmLedger", "tvOther", "金额", "O'Neil", false);    // another view
  add("frmBill", "tvMain", "金额", "O'Neil", false);       // another form

  // Of the six rows the first two match on form, view and operator and are marked as not shown.
  EXPECT_EQ(gridcolumns::HiddenColumnCaptions(*c, u("frmLedger"), u("tvMain"), u("O'Neil")),
            (QStringList{u("应收金额"), u("联系人")}));

  Grid g;
  g.view.setObjectName(QStringLiteral("tvMain"));
  gridcolumns::HideGridColumns(u("frmLedger"), &g.view, *c, u("O'Neil"));
  // Columns 1 and 3 come from the table, column 4 from the grid itself.
  EXPECT_EQ(g.hidden(), (QList<bool>{false, true, false, true, true}));

  Grid banded;
  // For a banded grid the header carries the view name, so the name goes on the header here and
  // not on the table view. The tvOther row then hides column 2.
  banded.view.horizontalHeader()->setObjectName(QStringLiteral("tvOther"));
  gridcolumns::HideBandedGridColumns(u("frmLedger"), banded.view.horizontalHeader(), *c, u("O'Neil"));
  EXPECT_EQ(banded.hidden(), (QList<bool>{false, false, true, false, true}));
}
