/*
 * Drives three analysis windows the way a user reaches them: the ranking of late and early payers,
 * the list of late days and the collection rate charts. Each test first writes houses, bills or
 * snapshots, then hands dialogs.onModal a callback and only then calls OpenForm with the window's
 * code. The callback works on the open window and mostly copies what it shows into local
 * variables, so those checks after OpenForm do not need the window to be still alive.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarSet>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "lodgedesk/engine/dm_fixture.h"
#include "common/engine/form_codes.h"
#include "common/reports/analysis_forms_ui.h"
#include "common/reports/u_qffx_ui.h"
#include "common/reports/u_sfwcl_ui.h"
#include "common/shell/ctr_form.h"
#include "support/test_data.h"
#include "support/window_support.h"

using testdata::u;

namespace {

using testsupport::child;
using testsupport::screenshot;

// Copies the bars into a list so that a whole series, its order and its length are compared at
// once.
QList<double> values(const QBarSet* set) {
  QList<double> out;
  for (int i = 0; i < set->count(); ++i) out << set->at(i);
  return out;
}

// The windows opened by their codes, as the dashboard and the main window's drop-down open them;
// today is 15 March 2024, so the quality analysis looks at February.
class PaymentWindows : public DataModuleTest {
 protected:
  // The window codes must be registered before a test calls OpenForm with them.
  PaymentWindows() { RegisterAnalysisForms(dispatcher, dm); }

  // A let house of the tenant (contract "HT" + code) with one settled bill per payment delay,
  // monthly from the first period start.
  void let(const QString& room, const QString& tenant, const QList<int>& delays, QDate start = QDate(2023, 9, 1)) {
    testdata::House h;
    // The first letter is the building and the rest the room, so "A101" becomes the house code
    // A#101.
    h.building = room.left(1);
    h.room = room.mid(1);
    h.state = testdata::HouseState::Let;
    h.rentPaidTo = QDate(2024, 4, 30);
    h.tenant = tenant;
    const qlonglong id = testdata::addHouse(conn(), h);
    const QString code = testdata::houseCode(h);
    // The contract number has to equal the hth given to the bills below, since it ties them to
    // this tenancy.
    exec(u("update client_into set hth=%1 where fw_id=%2").arg(db::quote(u("HT") + code)).arg(id));
    for (int delay : delays) {
      testdata::Bill b;
      b.houseId = id;
      b.houseCode = code;
      b.month = start.toString("yyyyMM");
      b.tenant = tenant;
      b.paid = 800;
      b.closed = true;
      // Each bill covers one month from start, and the delay counts from its first day: with start
      // on 1 September, a delay of 3 is paid on 4 September and a delay of -2 on 30 August.
      testdata::addBill(conn(), b, {{"hth", u("HT") + code}, {"cb_update", start}, {"zjyxq", start.addMonths(1).addDays(-1)},
                                    {"cldate", start.addDays(delay)}});
      start = start.addMonths(1);
    }
  }

  Tclass_ctr_form dispatcher;
};

TEST_F(PaymentWindows, TheQualityChartsRankTheLateAndTheEarlyPayers) {
  // The bills date from autumn 2023 although February 2024 is analysed, so the sums are not
  // limited to the bills of that month. Delays are netted per tenancy: -6 and 1 make 5 days ahead.
  let(u("A101"), u("张三"), {3, 4});   // 7 late
  let(u("A102"), u("李四"), {9});      // 9 late
  let(u("A103"), u("张三"), {2});      // 2 late, a second 张三
  let(u("A104"), u("王五"), {0, 0});   // on time: in neither chart
  let(u("A105"), u("赵六"), {-6, 1});  // 5 ahead
  QList<double> worst, best;
  QStringList worstNames, bestNames;
  QString month;
  dialogs.onModal([&](QObject* form) {
    // The cast is unchecked and holds only while kClientQuality opens a Tfrm_qffx.
    auto* w = static_cast<Tfrm_qffx*>(form);
    child<QPushButton>(w, "BitBtn22")->click();
    worst = values(w->worst());
    best = values(w->best());
    worstNames = w->worstClients();
    bestNames = w->bestClients();
    month = child<QLabel>(w, "lblMonth")->text();
    return 0;
  });
  EXPECT_EQ(dispatcher.OpenForm(formcode::kClientQuality, u("客户优劣分析")), 0);
  EXPECT_EQ(worst, (QList<double>{9, 7, 2}));
  // Two tenancies share a name, so they stay separate bars of 7 and 2 and carry their house code.
  // A name that occurs once stands alone.
  EXPECT_EQ(worstNames, (QStringList{u("李四"), u("张三(A#101)"), u("张三(A#103)")}));
  EXPECT_EQ(best, QList<double>{5});
  EXPECT_EQ(bestNames, QStringList{u("赵六")});
  EXPECT_TRUE(month.startsWith(u("分析月份：2024年2月"))) << month.toStdString();
}

// The dashboard's "迟缴天数明细" fills house and client; the list runs when the window is shown.
TEST_F(PaymentWindows, TheLateDayListRunsWhenShown) {
  let(u("A101"), u("张三"), {3, 0, -2, 10});
  QStringList months, days;
  QString footer;
  dialogs.onModal([&](QObject* form) {
    auto* w = static_cast<QWidget*>(form);
    w->show();
    // Lets the work started by showing the window finish before the model is read.
    QApplication::processEvents();
    auto* m = child<QTableView>(w, "cxGrid")->model();
    for (int r = 0; r < m->rowCount(); ++r) {
      months << m->index(r, 0).data().toString();
      days << m->index(r, 6).data().toString();
    }
    footer = child<QLabel>(w, "lblFooter")->text();
    return 0;
  });
  EXPECT_EQ(dispatcher.OpenForm(formcode::kLateDays, u("迟缴天数明细"),
                                [](QDialog* form) {
                                  // House and client have to be filled in here, before the window
                                  // is shown, because showing it runs the query.
                                  child<QLineEdit>(form, "edtCheck")->setText(u("A#101"));
                                  child<QLineEdit>(form, "Edit1")->setText(u("张三"));
                                }),
            0);
  // October is missing because its bill was paid on the first day. The early payment of November
  // stays, so the footer adds 3 - 2 + 10 = 11.
  EXPECT_EQ(months, (QStringList{"202309", "202311", "202312"}));
  EXPECT_EQ(days, (QStringList{"3", "-2", "10"}));
  EXPECT_EQ(footer, u("记录数：3    天数差合计：11"));
}

// The snapshots of March: the rate leaves out the day with 0, the arrears keep it; February's
// snapshot is not shown.
TEST_F(PaymentWindows, TheCollectionRateChartsShowTheMonthsSnapshots) {
  const struct {
    const char* day;
    double rate, arrears;
  } rows[] = {{"2024-02-28", 90, 100}, {"2024-03-01", 0, 5000}, {"2024-03-02", 40.5, 3000}, {"2024-03-14", 80, 1000}};
  for (const auto& r : rows)
    exec(u("insert into ws_zs(tjrq,wcl,yskye) values(#%1#,%2,%3)").arg(u(r.day)).arg(r.rate).arg(r.arrears));
  QList<QPointF> rate, arrears;
  QString heading;
  dialogs.onModal([&](QObject* form) {
    auto* w = static_cast<Tfrm_sfwcl*>(form);
    w->show();
    QApplication::processEvents();
    rate = w->rate()->points();
    arrears = w->arrears()->points();
    heading = child<QLabel>(w, "lblTitle")->text();
    return 0;
  });
  EXPECT_EQ(dispatcher.OpenForm(formcode::kCollectionRate, u("收费完成率")), 0);
  // The x value is the day of the month. 1 March is left out for its rate of 0 but keeps its
  // arrears of 5000 below; the February snapshot would otherwise stand at 28.
  EXPECT_EQ(rate, (QList<QPointF>{{2, 40.5}, {14, 80}}));
  EXPECT_EQ(arrears, (QList<QPointF>{{1, 5000}, {2, 3000}, {14, 1000}}));
  EXPECT_EQ(heading, u("2024年3月---收费完成率、欠费情况走势图"));
}

// 200 houses in five buildings, 170 of them let with a year of bills paid up to nine days early
// or late, and the snapshots of March: the charts as a user sees them on a full database.
TEST_F(PaymentWindows, TheChartsOfTwoHundredHouses) {
  QList<std::pair<double, QString>> lateness;  // days summed per tenant, as the generator pays
  int firstHouseLateBills = 0;                 // bills of A#101 not paid on their first day
  for (int i = 0; i < 200; ++i) {
    // Forty rooms go to a building: i = 0 is A101, i = 40 is B101.
    const QString room = QString(QChar('A' + i / 40)) + QString::number(101 + i % 40);
    if (i % 20 == 7) {  // vacant
      testdata::House h;
      h.building = room.left(1);
      h.room = room.mid(1);
      testdata::addHouse(conn(), h);
      continue;
    }
    // The numbered names are unique, so one entry in lateness stands for one tenancy; i = 0 gives
    // the name that the late day list is opened with further down.
    const QString tenant = u("租客") + QString::number(i + 1).rightJustified(3, '0');
    QList<int> delays;
    int sum = 0;
    for (int m = 0; m < 12; ++m) {
      // The remainder runs from 0 to 18, which gives -9 to 9 days; every tenth house is shifted by
      // 3 and so reaches from -6 to 12.
      delays << (i * 7 + m * 5) % 19 - 9 + (i % 10 == 3 ? 3 : 0);
      sum += delays.last();
    }
    // Early payments count too, as only a delay of 0 is left out of the list. For i = 0 no delay
    // is 0, so all twelve bills are expected.
    if (i == 0) firstHouseLateBills = static_cast<int>(delays.size() - delays.count(0));
    // Twelve months from March 2023 end with February 2024, the month analysed on 15 March 2024.
    let(room, tenant, delays, QDate(2023, 3, 1));
    lateness.append({sum, tenant});
    // The loop ends with the 170th let house, at i = 178, after nine vacant ones.
    if (lateness.size() == 170) break;
  }
  for (int d = 1; d <= 15; ++d)
    exec(u("insert into ws_zs(tjrq,wcl,yskye) values(#2024-03-%1#,%2,%3)")
             .arg(d, 2, 10, QChar('0'))
             .arg(55 + d * 2.5)
             .arg(180000 - d * 9000));
  // The largest sum comes first, so the late payers are read from the front and the early ones
  // from the back.
  std::stable_sort(lateness.begin(), lateness.end(), [](auto& a, auto& b) { return a.first > b.first; });
  QList<double> worst, best;
  dialogs.onModal([&](QObject* form) {
    auto* w = static_cast<Tfrm_qffx*>(form);
    child<QPushButton>(w, "BitBtn22")->click();
    worst = values(w->worst());
    best = values(w->best());
    screenshot(w, "client_quality");
    return 0;
  });
  EXPECT_EQ(dispatcher.OpenForm(formcode::kClientQuality, u("客户优劣分析")), 0);
  QList<double> expectedWorst, expectedBest;
  for (int k = 0; k < 10; ++k) {
    if (lateness[k].first > 0) expectedWorst << lateness[k].first;
    // The sign is turned because the chart shows days ahead as positive bars.
    const double ahead = -lateness[lateness.size() - 1 - k].first;
    if (ahead > 0) expectedBest << ahead;
  }
  EXPECT_EQ(worst, expectedWorst);
  EXPECT_EQ(best, expectedBest);
  // Makes sure that the data fills both charts; without it, two equally short lists would pass as
  // well.
  EXPECT_EQ(worst.size(), 10);
  EXPECT_EQ(best.size(), 10);

  dialogs.onModal([&](QObject* form) {
    auto* w = static_cast<QWidget*>(form);
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(child<QTableView>(w, "cxGrid")->model()->rowCount(), firstHouseLateBills);
    screenshot(w, "late_days");
    return 0;
  });
  dispatcher.OpenForm(formcode::kLateDays, u("迟缴天数明细"), [](QDialog* form) {
    child<QLineEdit>(form, "edtCheck")->setText(u("A#101"));
    child<QLineEdit>(form, "Edit1")->setText(u("租客001"));
  });
  dialogs.onModal([&](QObject* form) {
    auto* w = static_cast<Tfrm_sfwcl*>(form);
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(w->rate()->count(), 15);
    // Index 14 is the fifteenth snapshot: 180000 - 15 * 9000 = 45000.
    EXPECT_EQ(w->arrears()->at(14), QPointF(15, 45000));
    screenshot(w, "collection_rate");
    return 0;
  });
  dispatcher.OpenForm(formcode::kCollectionRate, u("收费完成率"));
}

}  // namespace
