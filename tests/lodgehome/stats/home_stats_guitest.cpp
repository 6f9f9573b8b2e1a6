// lodgehome's 实收未收 and 收费统计表 through the main window, on the documents of May 2025.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QLineEdit>

#include "common/engine/settings.h"
#include "common/reports/uylfx_ui.h"
#include "common/reports/ylfx.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/shell/home_shell_ui.h"
#include "lodgehome/stats/ustat_ysss_ui.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "stats_fixture.h"
#include "support/test_data.h"
#include "support/test_support.h"
#include "support/window_support.h"

namespace {

using testdata::u;

// Shares one database file between the test and the main window. The shell is built on *dm, so dm
// is declared before it and outlives it when the members are destroyed in reverse order.
struct HomeStatWindows : ::testing::Test {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  std::unique_ptr<THomeDM> dm;
  std::unique_ptr<home::HomeShell> shell;
  Tclass_ctr_form ctr;

  void SetUp() override {
    auto file = db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"));
    ASSERT_TRUE(file);
    // May's figures come from here alone, as the loop below skips month 5. It bills each house
    // once in every other month: house 3 owes 600 + 30 = 630. Bills up to October are paid on the
    // 5th of their own month, and those of November and December stay open. None of this may
    // change a total for May.
    homestats::AddMayDocuments(*file);
    // The rest of the year: each house's bill paid in its month, for the pictures.
    for (int m = 1; m <= 12; ++m)
      for (int h = 1; h <= 6 && m != 5; ++h)
        testdata::insertRow(*file, "cb", {{"fw_code", QStringLiteral("A#10%1").arg(h)}, {"glc", u("一处")},
                                          {"lxr", u("租客%1").arg(h)}, {"thismonth", QStringLiteral("2025%1").arg(m, 2, 10, QLatin1Char('0'))},
                                          {"isover", m < 11}, {"ysje", 600 + 10 * h}, {"ssje", m < 11 ? 600 + 10 * h : 0},
                                          {"fwzj", 600}, {"ydfy", 10 * h}, {"cldate", QDate(2025, m, 5)},
                                          {"cbdatetime", QDate(2025, m, 28)}});
    // All rows must be inserted before this point, because the connection is moved into dm and
    // file is empty afterwards.
    dm = std::make_unique<THomeDM>();
    dm->AttachConnection(std::move(file));
    shell = std::make_unique<home::HomeShell>(*dm, ctr);
  }
};

TEST_F(HomeStatWindows, TheRollOpensFromItsToolButtonAndListsEveryHouse) {
  QStringList got, messages;
  QString footer;
  QColor let, vacant;
  // The handler is queued before the action is triggered, since it runs while the roll is open as
  // a modal window. The captured values are checked once trigger() has returned.
  dialogs.onModal([&](QObject* form) {
    auto* w = dynamic_cast<TfrmQry_sd1*>(form);
    EXPECT_NE(w, nullptr);
    if (!w) return 0;
    w->RzSpinEdit1->setValue(2025);
    w->RzSpinEdit2->setValue(5);
    w->btnQuery->click();
    for (int r = 0; r < w->Roll().recordCount(); ++r)
      got << w->Roll().valueAt(r, w->Roll().fieldIndex("fw_code")).toString() + "|" +
                 db::displayText(w->Roll().valueAt(r, w->Roll().fieldIndex("mj1")));
    footer = w->Footer->text();
    // Rows follow the house order, so row 0 is the let A#101 and row 5 the vacant A#106.
    let = w->RowColour(0);
    vacant = w->RowColour(5);
    testsupport::screenshot(w, "home_roll");
    return 0;
  });
  shell->window().Action("act_sd")->trigger();
  // The part after the bar is the vacant area. A#106 alone has one: its single check-out is dated
  // 1 June, so May finds nothing for it and its whole 20 counts.
  EXPECT_EQ(got, (QStringList{"A#101|0", "A#102|0", "A#103|0", "A#104|0", "A#105|0", "A#106|20"}));
  EXPECT_TRUE(footer.contains(u("记录数：6"))) << footer.toStdString();
  EXPECT_TRUE(footer.contains(u("未租面积：20.00"))) << footer.toStdString();
  // May's bill of A#101 is the only bill of the month with money received, so the roll's total is
  // 900.
  EXPECT_TRUE(footer.contains(u("财务实收：900.00"))) << footer.toStdString();
  EXPECT_EQ(let, QColor(192, 220, 192));
  // An invalid colour means that the vacant row gets no colour of its own.
  EXPECT_FALSE(vacant.isValid());
  // The two houses whose area is no number are named.
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.messages().first().contains(u("A#102、A#103")));
}

TEST_F(HomeStatWindows, ReceivedAndUnreceivedOpenFromTheMainWindowWithEachPage) {
  QStringList footers;
  dialogs.onModal([&](QObject* form) {
    auto* w = dynamic_cast<TfrmStat_ysss*>(form);
    EXPECT_NE(w, nullptr);
    if (!w) return 0;
    // Each page has its own year, month, query button and footer, so the month is set again on
    // every one of them.
    for (int i = 0; i < 4; ++i) {
      w->PageControl1->setCurrentIndex(i);
      w->page(i).year->setValue(2025);
      w->page(i).month->setValue(5);
      w->page(i).query->click();
      footers << w->page(i).footer->text();
      testsupport::screenshot(w, QStringLiteral("home_ysss_%1").arg(i));
    }
    return 0;
  });
  shell->window().Button("toolbtn_hmd")->click();
  // This has to be a fatal check, because the lines below index footers up to 3.
  ASSERT_EQ(footers.size(), 4);
  EXPECT_TRUE(footers[0].contains(u("财务实收金额：4630.00"))) << footers[0].toStdString();
  // The bills of November and December are open too, but only A#105's bill of 700 belongs to May.
  EXPECT_TRUE(footers[1].startsWith(u("记录数：1"))) << footers[1].toStdString();
  EXPECT_TRUE(footers[1].contains(u("应收金额：700.00")));
  // The page by month and the page by document must reach the same sum from the same records.
  EXPECT_TRUE(footers[2].contains(u("财务实收金额：4630.00"))) << footers[2].toStdString();
  EXPECT_TRUE(footers[3].contains(u("应收金额：700.00"))) << footers[3].toStdString();
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
}

// The vacancy page analyses every house and narrows only what it shows to the office typed.
TEST_F(HomeStatWindows, TheVacancyPageFiltersByOfficeAfterAnalysingEveryHouse) {
  // The seventh house separates an empty filter from a matching one: 7 rows without a filter, 6
  // for the office that the others share, 0 for an office without houses.
  testdata::insertRow(*dm->connection(), "baseinfo", {{"flag", 4}, {"code", "B#1"}, {"bm_id", 7}});  // no office
  Tfrm_ylfx w(*dm);
  auto* office = w.findChild<QLineEdit*>("edtOffice");
  ASSERT_NE(office, nullptr);
  for (const auto& [filter, shown] : std::vector<std::pair<QString, int>>{{"", 7}, {u("一处"), 6}, {u("二处"), 0}}) {
    SCOPED_TRACE(filter.toStdString());
    office->setText(filter);
    w.Query(ylfx::PageKind::Vacancy);
    EXPECT_EQ(w.grid(ylfx::PageKind::Vacancy)->model()->rowCount(), shown);
    // The work table keeps all 7 houses whatever is typed. Narrowing the analysis itself instead
    // of the display would fail here.
    EXPECT_EQ(testdata::text(*dm->connection(), "select count(*) from tmp_xzt"), "7");
  }
  EXPECT_EQ(w.grid(ylfx::PageKind::Vacancy)->model()->headerData(0, Qt::Horizontal).toString(), u("管理处"));
}

}  // namespace
