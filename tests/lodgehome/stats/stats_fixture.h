/*
 * Fills an open database with a small fixed set of records whose totals can be worked out by hand.
 * Houses, expenses, income and deposits share the table baseinfo and are told apart by flag, while
 * check-ins, bills, check-outs and fees have tables of their own. Several records lie just outside
 * May or have one date in May and one outside, so that a statistic going by the wrong date gives a
 * wrong sum. The expected values in the tests rest on these amounts: changing one changes the 4630
 * received in May and the lines of the roll.
 */
#pragma once
// The documents of May 2025 and the months around it that lodgehome's monthly
// statistics are checked against: bills paid and open, check-ins, check-outs,
// other expense, other income, a booking deposit, an extra fee and a parking
// fee, on six houses of office 一处.
#include <QDate>
#include <utility>
#include <vector>

#include "platform/db/db.h"
#include "support/test_data.h"

namespace homestats {

// Expects the tables to exist and to hold none of these records. It only inserts, so a second call
// on the same database would add everything again and double the sums. It is inline because more
// than one test source includes this header.
inline void AddMayDocuments(db::Connection &c) {
  using testdata::u;
  // Counts up inside the loop, giving the houses the bm_id 1 to 6 in the order of the list.
  int order = 0;
  // The areas are text. The empty one and "abc" are no numbers and must be reported by the roll,
  // and 25.5 shows that fractions are kept.
  for (const auto &[code, area] :
       std::vector<std::pair<const char *, const char *>>{{"A#101", "30"},
                                                          {"A#102", ""},
                                                          {"A#103", "abc"},
                                                          {"A#104", "25.5"},
                                                          {"A#105", "40"},
                                                          {"A#106", "20"}})
    testdata::insertRow(c, "baseinfo",
                        {{"flag", 4},
                         {"code", code},
                         {"expand1", area},
                         {"expand30", u("一处")},
                         {"bm_id", ++order}});
  // Starts in May, paid in April; starts and paid in May.
  testdata::insertRow(c, "client_into",
                      {{"fw_code", "A#102"},
                       {"glc", u("一处")},
                       {"zkhname", u("乙")},
                       {"startdate", QDate(2025, 5, 1)},
                       {"kdrq", QDate(2025, 4, 28)},
                       {"hj", 2500},
                       {"ysje", 2500},
                       {"sbyj", 1000},
                       {"yjfy", 1500},
                       {"istrue", true}});
  // Start and payment fall on the same day, so this check-in belongs to May by either date. Its
  // memo is the remark shown after the star in the received detail.
  testdata::insertRow(c, "client_into",
                      {{"fw_code", "A#104"},
                       {"glc", u("一处")},
                       {"zkhname", u("丁")},
                       {"startdate", QDate(2025, 5, 10)},
                       {"kdrq", QDate(2025, 5, 10)},
                       {"hj", 1800},
                       {"ysje", 1800},
                       {"memo", u("新签")},
                       {"istrue", true}});
  // May's bill of A#101 paid in June; May's bill of A#105 open; April's bill
  // paid in May.
  testdata::insertRow(c, "cb",
                      {{"fw_code", "A#101"},
                       {"glc", u("一处")},
                       {"lxr", u("甲")},
                       {"thismonth", "202505"},
                       {"isover", true},
                       {"ysje", 900},
                       {"ssje", 900},
                       {"fwzj", 800},
                       {"ydfy", 100},
                       {"upydl", 100},
                       {"df", 150},
                       {"ydl", 50},
                       {"cldate", QDate(2025, 6, 3)},
                       {"cbdatetime", QDate(2025, 5, 31)},
                       {"bm_id", 1}});
  // An open bill has neither a received amount nor a payment date. It is the one entry of May's
  // unreceived pages, at 700.
  testdata::insertRow(c, "cb",
                      {{"fw_code", "A#105"},
                       {"glc", u("一处")},
                       {"lxr", u("戊")},
                       {"thismonth", "202505"},
                       {"isover", false},
                       {"ysje", 700},
                       {"fwzj", 700},
                       {"cbdatetime", QDate(2025, 5, 31)},
                       {"bm_id", 5}});
  // The opposite of the first bill: money that came in during May for another month. Its 850 must
  // not show up in May's received total.
  testdata::insertRow(c, "cb",
                      {{"fw_code", "A#101"},
                       {"glc", u("一处")},
                       {"lxr", u("甲")},
                       {"thismonth", "202504"},
                       {"isover", true},
                       {"ysje", 850},
                       {"ssje", 850},
                       {"cldate", QDate(2025, 5, 2)},
                       {"cbdatetime", QDate(2025, 4, 30)},
                       {"bm_id", 1}});
  // Check-outs: an unbilled house and the billed one in May, one in June.
  testdata::insertRow(c, "tf",
                      {{"fw_code", "A#103"},
                       {"glc", u("一处")},
                       {"lxr", u("丙")},
                       {"tfje", 600},
                       {"yj", 1000},
                       {"tfdate", QDate(2025, 5, 20)},
                       {"cldate", QDate(2025, 5, 20)}});
  // This refund meets a bill of the same house and month, so the roll has to put the 900 and the
  // 300 on one line. The check-out of A#103 has no bill to join.
  testdata::insertRow(c, "tf",
                      {{"fw_code", "A#101"},
                       {"glc", u("一处")},
                       {"lxr", u("甲")},
                       {"tfje", 300},
                       {"tfdate", QDate(2025, 5, 25)},
                       {"cldate", QDate(2025, 5, 25)}});
  // Dated on the first day after May, which tests the upper end of the month. If it slipped in,
  // A#106 would show a refund of 999 and would no longer count as vacant.
  testdata::insertRow(c, "tf",
                      {{"fw_code", "A#106"},
                       {"lxr", u("己")},
                       {"tfje", 999},
                       {"tfdate", QDate(2025, 6, 1)},
                       {"cldate", QDate(2025, 6, 1)}});
  // An expense, with flag 23. The amount is stored as a positive 80 and the statistics subtract
  // it. It has no house code and appears under its name and expand2 as 水费/公司.
  testdata::insertRow(c, "baseinfo",
                      {{"flag", 23},
                       {"name", u("水费")},
                       {"expand2", u("公司")},
                       {"expand12", 80},
                       {"expand9", QDate(2025, 5, 5)},
                       {"expand20", u("五月水")}});
  // Other income, with flag 8, dated by expand9 and added as 60 on the line of A#101. This house
  // thus has three separate amounts in May: 900, 60 and -300.
  testdata::insertRow(c, "baseinfo",
                      {{"flag", 8},
                       {"code", "A#101"},
                       {"expand3", u("甲")},
                       {"expand30", u("一处")},
                       {"expand12", 60},
                       {"expand9", QDate(2025, 5, 6)}});
  // A booking deposit, with flag 29. It is counted as 300 received on A#102, apart from that
  // house's check-in of 2500.
  testdata::insertRow(c, "baseinfo",
                      {{"flag", 29},
                       {"code", "A#102"},
                       {"name", u("乙")},
                       {"expand30", u("一处")},
                       {"expand12", 300},
                       {"expand9", QDate(2025, 5, 7)}});
  // An extra fee has its own table but is dated by expand9 as well. The house also has the open
  // bill, so its 50 must count as received while its 700 does not.
  testdata::insertRow(c, "bfy",
                      {{"code", "A#105"},
                       {"khname", u("戊")},
                       {"glc", u("一处")},
                       {"hj", 50},
                       {"fwzj", 50},
                       {"expand9", QDate(2025, 5, 8)}});
  // Parking fees stay out of these statistics.
  testdata::insertRow(
      c, "cw_sf",
      {{"cw_code", "P1"}, {"hj", 200}, {"expand9", QDate(2025, 5, 9)}});
}

} // namespace homestats
