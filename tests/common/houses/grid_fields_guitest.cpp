/*
 * Drives the column chooser and a browse window through their widgets and checks what reaches the
 * database and the grid. choose() opens a chooser for one operator, lets the test change ticks and
 * applies the choice, which is kept as rows of cxgrid_fields. The gridcolumns functions then hide
 * columns of the view from those rows. Choosing and hiding have to name the same form, view and
 * operator, or the stored choice is not found.
 */
#include <QDateEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include "tests/lodgedesk/engine/dm_fixture.h"
#include "common/houses/ubaseqry_ui.h"
#include "common/houses/ufields_ui.h"
#include "common/shell/grid_columns.h"
#include "support/test_data.h"

namespace {

using testdata::u;

// An owner window's grid: four columns, the last kept hidden by the window itself.
struct OwnerGrid {
  QStandardItemModel model{0, 4};
  QTableView view;
  OwnerGrid() {
    const char* captions[] = {"房号", "结余", "客户", "审核人"};
    for (int i = 0; i < 4; ++i) model.setHeaderData(i, Qt::Horizontal, u(captions[i]));
    view.setObjectName(QStringLiteral("tvHouses"));
    view.setModel(&model);
    view.setColumnHidden(3, true);
  }
};

class ColumnChooser : public DataModuleTest {
 protected:
  // The operator is quoted with db::quote because one test uses O'Neil, whose apostrophe would
  // otherwise end the SQL literal early.
  QStringList rows(const char* op) {
    return testdata::column(conn(),
                            QStringLiteral("select fields_name from cxgrid_fields where formname='frmFw' and "
                                           "cxgridname='tvHouses' and czy=") +
                                db::quote(u(op)),
                            "fields_name");
  }
  // Opens the chooser as the operator, lets `act` work on it, then applies the choice.
  template <typename Chooser, typename Target>
  void choose(const char* op, Target target, const std::function<void(Chooser&)>& act) {
    dm.state.OperatorName = u(op);
    Chooser chooser(dm);
    chooser.FormName = QStringLiteral("frmFw");
    chooser.TargetView = target;
    // The handler must be registered before ui::showModal below: it is what shows the chooser,
    // runs act and presses BitBtn19. Its return value passes the chooser's own result on as the
    // modal result.
    dialogs.onModal([&](QObject*) {
      chooser.show();
      act(chooser);
      chooser.template findChild<QPushButton*>("BitBtn19")->click();
      return int(chooser.result());
    });
    ui::showModal(&chooser);
  }
  // Unticks 显示 of the row with this caption through the chooser's grid.
  static void untick(TfrmFieldsBase& chooser, const char* caption) {
    auto* grid = chooser.findChild<QTableView*>("cxGrid1");
    auto* model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r) {
      if (model->index(r, 0).data().toString() == u(caption)) {
        // Column 0 holds the caption and column 1 the tick. ASSERT_TRUE needs a void function and
        // leaves this helper alone, not the calling test.
        ASSERT_TRUE(model->setData(model->index(r, 1), Qt::Unchecked, Qt::CheckStateRole));
      }
    }
  }
};

TEST_F(ColumnChooser, FirstUseListsTheVisibleColumnsAndTheChoiceHidesThem) {
  OwnerGrid g;
  choose<TfrmFields>("王五", &g.view, [&](TfrmFields& c) {
    EXPECT_EQ(c.windowTitle(), u("字段显示自定义"));
    untick(c, "结余");
  });
  // 结余 still has its row after being unticked: hiding is recorded as a flag on the row, not by
  // deleting it. 审核人 is missing because the window itself had hidden that column.
  EXPECT_EQ(rows("王五"), (QStringList{u("房号"), u("结余"), u("客户")}));
  gridcolumns::HideGridColumns(QStringLiteral("frmFw"), &g.view, conn(), u("王五"));
  EXPECT_FALSE(g.view.isColumnHidden(0));
  EXPECT_TRUE(g.view.isColumnHidden(1));
  EXPECT_FALSE(g.view.isColumnHidden(2));

  // Another operator keeps his own rows, all shown, and sees every column.
  OwnerGrid other;
  choose<TfrmFields>("O'Neil", &other.view, [](TfrmFields&) {});
  EXPECT_EQ(rows("O'Neil").size(), 3);
  gridcolumns::HideGridColumns(QStringLiteral("frmFw"), &other.view, conn(), u("O'Neil"));
  EXPECT_FALSE(other.view.isColumnHidden(1));

  // Opening again keeps the first operator's choice.
  choose<TfrmFields>("王五", &g.view, [](TfrmFields& c) { EXPECT_EQ(c.cdsCxgrid().recordCount(), 3); });
  // The count covers both operators: of their 3 + 3 rows just one is off, so reopening kept the
  // first choice and the second operator's rows stayed on.
  EXPECT_EQ(testdata::text(conn(), "select count(*) from cxgrid_fields where istrue=false"), u("1"));
}

TEST_F(ColumnChooser, RebuildingListsEveryColumnAsShownAgain) {
  OwnerGrid g;
  choose<TfrmFields>("王五", &g.view, [&](TfrmFields& c) { untick(c, "客户"); });
  choose<TfrmFields>("王五", &g.view, [&](TfrmFields& c) {
    // BitBtn1 builds the list anew from all four columns, including the one the window hides, and
    // drops the earlier untick of 客户.
    c.findChild<QPushButton*>("BitBtn1")->click();
    EXPECT_EQ(c.cdsCxgrid().recordCount(), 4);
  });
  EXPECT_EQ(rows("王五"), (QStringList{u("房号"), u("结余"), u("客户"), u("审核人")}));
  EXPECT_EQ(testdata::text(conn(), "select count(*) from cxgrid_fields where istrue=false"), u("0"));
}

TEST_F(ColumnChooser, BandedViewsAreKnownByTheirHeader) {
  OwnerGrid g;
  // TfrmFields_1 is given the header instead of the table, so the header has to carry the name
  // under which the choice is stored and looked up.
  g.view.horizontalHeader()->setObjectName(QStringLiteral("tvHouses"));
  choose<TfrmFields_1>("王五", g.view.horizontalHeader(), [&](TfrmFields_1& c) { untick(c, "房号"); });
  gridcolumns::HideBandedGridColumns(QStringLiteral("frmFw"), g.view.horizontalHeader(), conn(), u("王五"));
  EXPECT_TRUE(g.view.isColumnHidden(0));
  EXPECT_FALSE(g.view.isColumnHidden(1));
}

// A browse window of the kind that derives from the base: its query on "本期查询".
class ArrivalsBrowser : public TfrmBase_Qry {
 public:
  explicit ArrivalsBrowser(DataModule& dm) : TfrmBase_Qry(dm) {
    connect(btnRefresh, &QPushButton::clicked, this, [this] {
      ++queries;
      cdsBill.open(QStringLiteral("select fw_code, zkhname from client_into where startdate>=#") +
                   StartDate().toString(Qt::ISODate) + QStringLiteral("# order by fw_code"));
      dsBill.refresh();
    });
  }
  int queries = 0;
};

TEST_F(DataModuleTest, BrowseWindowOpensOnTodayWithItsQueryRun) {
  testdata::Tenancy today;
  today.houseCode = u("A#101");
  today.start = QDate(2024, 3, 15);
  testdata::addTenancy(conn(), today);
  testdata::Tenancy earlier = today;
  earlier.houseCode = u("A#102");
  earlier.start = QDate(2024, 3, 1);
  testdata::addTenancy(conn(), earlier);

  ArrivalsBrowser w(dm);
  w.show();
  EXPECT_EQ(w.findChild<QDateEdit*>("dtStart")->date(), QDate(2024, 3, 15));
  EXPECT_EQ(w.findChild<QDateEdit*>("dtEnd")->date(), QDate(2024, 3, 15));
  // The test never presses btnRefresh, so the single query counted here was started by opening the
  // window.
  EXPECT_EQ(w.queries, 1);
  auto* grid = w.findChild<QTableView*>("cxGrid");
  // The query asks for startdate from 2024-03-15 on, so the tenancy of 03-15 is listed and the one
  // of 03-01 is not.
  ASSERT_EQ(grid->model()->rowCount(), 1);
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), u("A#101"));
  EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

  // Export needs the export right.
  dm.state.RightExport = false;
  w.findChild<QPushButton*>("btnExcel")->click();
  EXPECT_EQ(dialogs.lastMessage(), u("没有导出权力！"));
}

}  // namespace
