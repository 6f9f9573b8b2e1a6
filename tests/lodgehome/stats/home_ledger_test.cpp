// lodgehome's charge ledger: one row per document of every source, by document or period date.
#include <gtest/gtest.h>

#include "lodgehome/stats/home_ledger.h"
#include "common/engine/rent_periods.h"
#include "platform/db/db.h"
#include "support/test_data.h"

namespace {

using testdata::u;

// Each test starts from a freshly seeded database, runs a fill over a yyyymmdd range, and reads
// back the dzday table the fill wrote. Seed ids carry the expectations: the first digit stands for
// the source and the last is 1 for March or 2 for April, so ordering by dh lists the sources in
// seeding order.
struct HomeLedger : ::testing::Test {
  std::unique_ptr<db::Connection> db = testdata::freshDb();
  void SetUp() override {
    // One document of each source on 2025-03-10 (a check-in and a bill dated otherwise by period),
    // and one more of each outside the range.
    for (const QDate d : {QDate(2025, 3, 10), QDate(2025, 4, 2)}) {
      const bool in = d.month() == 3;
      // Check-in 11 has document date 10 March but starts on 20 February, so the two date bases
      // place it in different months.
      testdata::insertRow(*db, "client_into",
                          {{"id", in ? 11 : 12}, {"fw_code", "A#1"}, {"zkhname", u("甲")}, {"kdrq", d},
                           {"startdate", in ? QDate(2025, 2, 20) : d}, {"hj", 1500}, {"ysje", 1500}, {"sflx_type", 3},
                           {"istrue", true}});
      testdata::insertRow(*db, "cw_sf", {{"id", in ? 21 : 22}, {"cw_code", "A#P1"}, {"zkhname", u("甲")}, {"hj", 200},
                                         {"expand9", d}});
      // Three sources share baseinfo and are told apart by flag: 23 for expenses, 8 for other
      // income, 29 for deposits. Their document number is the text in expand24, not an id.
      testdata::insertRow(*db, "baseinfo", {{"flag", 23}, {"name", u("水费")}, {"expand2", u("公司")},
                                            {"expand24", in ? "31" : "32"}, {"expand12", 80}, {"expand9", d}});
      testdata::insertRow(*db, "baseinfo", {{"flag", 8}, {"code", "A#1"}, {"expand24", in ? "41" : "42"},
                                            {"expand12", 60}, {"expand9", d}});
      testdata::insertRow(*db, "baseinfo", {{"flag", 29}, {"code", "A#2"}, {"name", u("乙")},
                                            {"expand24", in ? "51" : "52"}, {"expand12", 300}, {"expand9", d}});
      // The amounts differ on purpose: the ledger must take tfje (700), not yj (1000).
      testdata::insertRow(*db, "tf", {{"id", in ? 61 : 62}, {"fw_code", "A#3"}, {"lxr", u("丙")}, {"tfje", 700},
                                      {"yj", 1000}, {"tfdate", d}, {"sflx_type", 4}});
      testdata::insertRow(*db, "cb", {{"id", in ? 71 : 72}, {"fw_code", "A#1"}, {"lxr", u("甲")}, {"ssje", 900},
                                      {"ysje", 900}, {"isover", true}, {"cldate", d},
                                      {"cbdatetime", in ? QDate(2025, 2, 25) : d}, {"sflx_type", 3}});
      testdata::insertRow(*db, "bfy", {{"id", in ? 81 : 82}, {"code", "A#1"}, {"khname", u("甲")}, {"hj", 50},
                                       {"expand9", d}, {"sflx_type", 5}});
    }
    // An unpaid bill with both dates inside March; a fill that ignored isover would list it as a
    // ninth row.
    testdata::insertRow(*db, "cb", {{"id", 73}, {"fw_code", "A#9"}, {"ssje", 1}, {"isover", false},
                                    {"cldate", QDate(2025, 3, 10)}, {"cbdatetime", QDate(2025, 3, 10)}});
  }
  QStringList rows() {
    // Each row is flattened to one string for comparison. fw_id receives the source's sflx_type,
    // and a null is shown as '-' so that rows without a charge type stay readable.
    return testdata::column(*db,
                            "select thismonth+'|'+czy+'|'+cstr(dh)+'|'+cstr(ssje)+'|'+iif(isnull(fw_id),'-',cstr(fw_id)) "
                            "as r from dzday order by dh",
                            "r");
  }
};

TEST_F(HomeLedger, ByDocumentDateEachSourceGivesOneRowWithItsIdAndChargeType) {
  homeledger::FillLedgerByDocDate(*db, "20250301", "20250331");
  // Money paid out is negated: expense 80 becomes -80 and refund 700 becomes -700.
  EXPECT_EQ(rows(), (QStringList{u("20250310|入住|11|1500|3"), u("20250310|车位费|21|200|-"),
                                 u("20250310|其他支出|31|-80|-"), u("20250310|其他收入|41|60|-"),
                                 u("20250310|定金|51|300|-"), u("20250310|退房|61|-700|4"),
                                 u("20250310|收租水电|71|900|3"), u("20250310|中途补费|81|50|5")}));
  EXPECT_EQ(testdata::text(*db, "select fw_code from dzday where czy='其他支出'"), u("水费/公司"));
}

// A paid bill whose payment date was left empty is money received all the same: listed by its
// reading date, as lodgedesk's ledger lists it.
TEST_F(HomeLedger, APaidBillWithoutPaymentDateCountsOnItsReadingDate) {
  testdata::insertRow(*db, "cb", {{"id", 74}, {"fw_code", "A#1"}, {"lxr", u("甲")}, {"ssje", 400}, {"ysje", 400},
                                  {"isover", true}, {"cbdatetime", QDate(2025, 3, 12)}, {"sflx_type", 3}});
  // Starting on the 11th keeps out the seeded 10 March rows, and the reading date equal to the end
  // date shows that the range includes its last day.
  homeledger::FillLedgerByDocDate(*db, "20250311", "20250312");
  EXPECT_EQ(rows(), QStringList{u("20250312|收租水电|74|400|3")});
}

TEST_F(HomeLedger, ByPeriodDateCheckinsAndBillsFollowTheirPeriod) {
  homeledger::FillLedgerByPeriodDate(*db, "20250201", "20250228");
  // The bill's label ends with its reading date; the expected text comes from the database's own
  // cstr, so the test does not depend on the date format.
  EXPECT_EQ(testdata::column(*db, "select czy from dzday order by dh", "czy"),
            (QStringList{u("入住"), u("收租水电★正常结算时间") +
                                        testdata::text(*db, "select cstr(cbdatetime) from cb where id=71")}));
  // thismonth stays the day the money came in.
  EXPECT_EQ(testdata::column(*db, "select thismonth from dzday order by dh", "thismonth"),
            (QStringList{"20250310", "20250310"}));
}

TEST_F(HomeLedger, AFailingSourceLeavesTheLedgerAsItWas) {
  homeledger::FillLedgerByDocDate(*db, "20250301", "20250331");
  // With one source table gone, the April fill must fail as a whole.
  db->executeNative(QStringLiteral("DROP TABLE cw_sf"));
  EXPECT_THROW(homeledger::FillLedgerByDocDate(*db, "20250401", "20250430"), db::Error);
  // Eight rows are the March result: the failed fill neither emptied the ledger nor added April
  // rows.
  EXPECT_EQ(rows().size(), 8);
  // A seven-digit date is rejected while the statements are being built, with no connection
  // involved.
  EXPECT_THROW(homeledger::LedgerFillStatements(ledger::DateBasis::Document, "2025031", "20250331"), rent::InputError);
}

}  // namespace
