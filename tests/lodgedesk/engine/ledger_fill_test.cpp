#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "common/engine/ledger_fill.h"
#include "support/short_names.h"
#include "common/engine/rent_periods.h"
#include "rent_data_fixture.h"
#include "support/test_support.h"

using namespace rentdata;

namespace {

using testsupport::d;

// One document of every kind in March 2024, and a few around it.
class Ledger : public ::testing::Test {
 protected:
  void SetUp() override {
    c = freshDb();
    insertRow(*c, "client_into",
              {{"id", 1}, {"dj_h", u("Rzd0000001")}, {"fw_code", u("1#101")}, {"glc", u("总公司")},
               {"zkhname", u("张三")}, {"kdrq", d(2024, 3, 2)}, {"startdate", d(2024, 3, 1)},
               {"zjyxq_zx", d(2024, 3, 31)}, {"enddate", d(2025, 2, 28)}, {"jzlx_old", u("月交租")},
               {"sbyj", 1000.0}, {"yj1", 800.0}, {"yj2", 200.0}, {"yjfy", 900.0}, {"rzds", 30.0},
               {"hj", 1930.0}, {"ysje", 1930.0}, {"fwzj", 900.0}, {"kdr", u("王")}, {"sflx_type", 5},
               {"is_scxz", true}, {"scxz_rq", QDateTime(d(2024, 3, 3), QTime(9, 0))}});
    insertRow(*c, "client_into", {{"id", 2}, {"dj_h", u("Rzd0000002")}, {"fw_code", u("1#102")},
                                  {"startdate", d(2024, 3, 9)}, {"hj", 500.0}});  // no payment date
    insertRow(*c, "baseinfo", {{"id", 10}, {"flag", 23}, {"name", u("水管维修")}, {"expand12", 150.0},
                               {"expand9", d(2024, 3, 5)}, {"zdb", u("王")}, {"expand20", u("修理")}});
    for (double amount : {50.0, 70.0})
      insertRow(*c, "baseinfo", {{"flag", 8}, {"code", u("1#101")}, {"expand3", u("张三")},
                                 {"expand12", amount}, {"expand9", d(2024, 3, 6)}, {"zdb", u("王")}});
    insertRow(*c, "baseinfo", {{"flag", 29}, {"code", u("2#201")}, {"name", u("李四")}, {"dj_h", u("Djd0000001")},
                               {"expand12", 300.0}, {"expand9", d(2024, 3, 7)}});
    insertRow(*c, "baseinfo", {{"flag", 29}, {"code", u("2#201")}, {"name", u("李四")}, {"dj_h", u("Djd0000002")},
                               {"expand12", -200.0}, {"expand9", d(2024, 3, 8)}});
    insertRow(*c, "tf", {{"id", 1}, {"dj_h", u("Tfd0000001")}, {"fw_code", u("1#101")}, {"lxr", u("张三")},
                         {"thfz", -100.0}, {"yj", 1000.0}, {"yj1", 800.0}, {"tfje", 900.0},
                         {"tfdate", d(2024, 3, 20)}});
    insertRow(*c, "cb", {{"id", 1}, {"dj_h", u("Sfd0000001")}, {"fw_code", u("2#201")}, {"lxr", u("李四")},
                         {"isover", true}, {"cbdatetime", d(2024, 3, 15)}, {"cb_update", d(2024, 3, 1)},
                         {"zjyxq", d(2024, 3, 31)}, {"ssje", 1200.0}, {"ysje", 1250.0}, {"fwzj", 1000.0}});
    insertRow(*c, "cb", {{"id", 2}, {"dj_h", u("Sfd0000002")}, {"fw_code", u("2#202")}, {"isover", true},
                         {"cbdatetime", d(2024, 3, 25)}, {"cldate", d(2024, 4, 2)}, {"ssje", 800.0}});
    insertRow(*c, "cb", {{"id", 3}, {"dj_h", u("Sfd0000003")}, {"fw_code", u("2#203")}, {"isover", false},
                         {"cbdatetime", d(2024, 3, 16)}, {"ssje", 0.0}});  // open bill
    insertRow(*c, "bfy", {{"id", 1}, {"dj_h", u("Bfd0000001")}, {"code", u("1#101")}, {"khname", u("张三")},
                          {"hj", -50.0}, {"expand9", d(2024, 3, 10)}});
  }

  // Every dzday row as "czy|thismonth|fw_code|ssje", in a fixed order.
  QStringList rows() {
    db::Query q(c.get());
    q.open(QStringLiteral("select czy,thismonth,fw_code,ssje from dzday order by thismonth,czy,fw_code"));
    QStringList out;
    for (q.first(); !q.eof(); q.next())
      out << QStringList{q.asString(QStringLiteral("czy")), q.asString(QStringLiteral("thismonth")),
                         q.asString(QStringLiteral("fw_code")), q.asString(QStringLiteral("ssje"))}
                 .join(QLatin1Char('|'));
    return out;
  }

  std::unique_ptr<db::Connection> c;
};

}  // namespace

TEST_F(Ledger, ByDocumentDateListsEveryDocumentOfTheRange) {
  ledger::FillLedgerByDocDate(*c, QStringLiteral("20240301"), QStringLiteral("20240331"), QString());
  EXPECT_EQ(rows(), (QStringList{u("入住|20240302|1#101|1930"), u("其他支出|20240305|水管维修|-150"),
                                 u("其他收入|20240306|1#101|120"), u("定金|20240307|2#201|300"),
                                 u("定金|20240308|2#201|-200"), u("中途补费|20240310|1#101|-50"),
                                 u("收租水电|20240315|2#201|1200"), u("退房|20240320|1#101|-900")}));
  // The paid bill without a payment date is dated by its reading; the bill itself is unchanged.
  EXPECT_EQ(column(*c, QStringLiteral("select cldate from cb where id=1"), "cldate"), QStringList{QString()});
  EXPECT_EQ(column(*c, QStringLiteral("select cldate from cb where id=3"), "cldate"), QStringList{QString()});
}

TEST_F(Ledger, RowsCarryTheAmountsOfTheirKind) {
  ledger::FillLedgerByDocDate(*c, QStringLiteral("20240301"), QStringLiteral("20240331"), QString());
  struct Case {
    const char* czy;
    const char* columns;
    const char* values;
  };
  const Case cases[] = {
      {"入住", "memo1,khname,cqgf,yj,yj1,yj2,zj,dsf,ysje,srxm,sfr,jzlx,dh,fw_id,is_scxz",
       "2024-03-01至2024-03-31租金、|张三|1000|1000|800|200|900|30|1930|1930|王|月交租|Rzd0000001|5|True"},
      {"其他支出", "wh,ysje,zcxm,srxm,sfr,memo1,khname", "150|-150|150|0|王|修理|"},
      {"其他收入", "pcf,ysje,srxm,khname", "120|120|120|张三"},
      {"退房", "zj,ysje,srxm,zcxm,cqgf,yj,yj1", "-100|-900|200|1100|-1000|0|-800"},
      {"收租水电", "memo1,zj,ysje,srxm,khname", "2024-03-01至2024-03-31租金|1000|1250|1200|李四"},
      {"中途补费", "ysje,srxm,zcxm,khname", "-50|0|50|张三"},
  };
  for (const auto& k : cases) {
    db::Query q(c.get());
    q.open(QStringLiteral("select %1 from dzday where czy=%2").arg(QString::fromLatin1(k.columns), db::quote(u(k.czy))));
    ASSERT_EQ(q.recordCount(), 1) << k.czy;
    QStringList got;
    for (const QString& f : QString::fromLatin1(k.columns).split(QLatin1Char(','))) got << q.asString(f);
    EXPECT_EQ(got.join(QLatin1Char('|')), u(k.values)) << k.czy;
  }
  // A booking deposit set off: dj, ssje and ysje -200 and the expense side 200.
  EXPECT_EQ(column(*c, QStringLiteral("select zcxm from dzday where czy='定金' and dj=-200 and ysje=-200"), "zcxm"),
            QStringList{u("200")});
}

// An extra fee paid in part is due in full, as a bill is: its due less what it brought in is
// the sum of its charges, and the rest is its new balance.
TEST_F(Ledger, AnExtraFeePaidInPartIsDueInFull) {
  insertRow(*c, "bfy", {{"id", 2}, {"code", u("1#101")}, {"fwzj", 380.0}, {"up_yskye", 20.0}, {"hj", 300.0},
                        {"yskye", 100.0}, {"expand9", d(2024, 3, 11)}});
  ledger::FillLedgerByDocDate(*c, QStringLiteral("20240311"), QStringLiteral("20240311"), QString());
  EXPECT_EQ(column(*c, QStringLiteral("select cstr(ysje)+'|'+cstr(ssje)+'|'+cstr(ysje-wsfy)+'|'+cstr(zj)+'|'+cstr(gz) as r "
                                      "from dzday"),
                   "r"),
            QStringList{QStringLiteral("400|300|380|380|100")});
}

// A check-out whose rent amount was left empty is money paid back all the same: the ledger lists
// its refund as it lists one that kept no rent.
TEST_F(Ledger, ACheckoutWithoutRentAmountIsListed) {
  insertRow(*c, "tf", {{"id", 2}, {"fw_code", u("1#103")}, {"lxr", u("王五")}, {"yj", 500.0}, {"tfje", 300.0},
                       {"tfdate", d(2024, 3, 21)}});
  ledger::FillLedgerByDocDate(*c, QStringLiteral("20240321"), QStringLiteral("20240321"), QString());
  EXPECT_EQ(column(*c, QStringLiteral("select czy+'|'+fw_code+'|'+cstr(ssje)+'|'+cstr(srxm)+'|'+cstr(zcxm) as r from dzday"),
                   "r"),
            QStringList{u("退房|1#103|-300|200|500")});
}

TEST_F(Ledger, HouseFilterBoundsAndPeriodDates) {
  ledger::FillLedgerByDocDate(*c, QStringLiteral("20240301"), QStringLiteral("20240331"), u("1#"));
  EXPECT_EQ(rows(), (QStringList{u("入住|20240302|1#101|1930"), u("其他支出|20240305|水管维修|-150"),
                                 u("其他收入|20240306|1#101|120"), u("中途补费|20240310|1#101|-50"),
                                 u("退房|20240320|1#101|-900")}));
  // A quote in the filter is a character of the filter, not of the statement.
  ledger::FillLedgerByDocDate(*c, QStringLiteral("20240301"), QStringLiteral("20240331"), u("1#1'0"));
  EXPECT_EQ(rows(), QStringList{u("其他支出|20240305|水管维修|-150")});

  ledger::FillLedgerByDocDate(*c, QStringLiteral("20240315"), QStringLiteral("20240315"), QString());
  EXPECT_EQ(rows(), QStringList{u("收租水电|20240315|2#201|1200")});

  // By period: check-ins by contract start (also the one not yet paid), bills by reading date.
  ledger::FillLedgerByPeriodDate(*c, QStringLiteral("20240301"), QStringLiteral("20240331"), u("#10"));
  EXPECT_EQ(rows(), (QStringList{u("入住|20240301|1#101|1930"), u("其他支出|20240305|水管维修|-150"),
                                 u("其他收入|20240306|1#101|120"), u("入住|20240309|1#102|500"),
                                 u("中途补费|20240310|1#101|-50"), u("退房|20240320|1#101|-900")}));
  ledger::FillLedgerByPeriodDate(*c, QStringLiteral("20240320"), QStringLiteral("20240331"), u("2#"));
  EXPECT_EQ(rows(), QStringList{u("收租水电|20240325|2#202|800")});
}

TEST_F(Ledger, AFailedFillKeepsTheTableAsItWas) {
  ledger::FillLedgerByDocDate(*c, QStringLiteral("20240315"), QStringLiteral("20240315"), QString());
  c->executeNative(QStringLiteral("DROP TABLE bfy"));
  EXPECT_THROW(ledger::FillLedgerByDocDate(*c, QStringLiteral("20240301"), QStringLiteral("20240331"), QString()),
               db::Error);
  EXPECT_EQ(rows(), QStringList{u("收租水电|20240315|2#201|1200")});
  EXPECT_FALSE(c->inTransaction());

  for (const char* bad : {"2024031", "2024-03-01", "20241301", ""})
    EXPECT_THROW(ledger::FillLedgerByDocDate(*c, u(bad), QStringLiteral("20240331"), QString()), rent::InputError)
        << bad;
}

// The plan SQLite takes for a statement of the fill, its steps joined by " | ".
QString planOf(db::Connection& c, const QString& jetSql) {
  const QByteArray sql = (QStringLiteral("EXPLAIN QUERY PLAN ") + c.translated(jetSql)).toUtf8();
  sqlite3_stmt* st = nullptr;
  QStringList steps;
  if (sqlite3_prepare_v2(c.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
    return QString::fromUtf8(sqlite3_errmsg(c.handle()));
  while (sqlite3_step(st) == SQLITE_ROW) steps << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
  sqlite3_finalize(st);
  return steps.join(QStringLiteral(" | "));
}

// A year's fill reads the paid bills of its days alone: by payment day those without one are
// found by their reading date inside the payment-day index, never by a pass over every paid bill
// by reading date; by due date through the reading-date index.
TEST_F(Ledger, PaidBillsOfTheRangeAreFoundThroughOneIndex) {
  const std::pair<ledger::DateBasis, const char*> cases[] = {
      {ledger::DateBasis::Document, "cb_over_paid"}, {ledger::DateBasis::Period, "cb_over_reading"}};
  for (const auto& [basis, index] : cases) {
    const QStringList statements =
        ledger::LedgerFillStatements(basis, QStringLiteral("20240101"), QStringLiteral("20241231"), QString());
    const auto bills = std::find_if(statements.begin(), statements.end(),
                                    [](const QString& sql) { return sql.contains(QStringLiteral(" from cb ")); });
    ASSERT_NE(bills, statements.end());
    const QStringList searches = planOf(*c, *bills).split(QStringLiteral(" | ")).filter(QStringLiteral("cb "));
    ASSERT_FALSE(searches.isEmpty()) << bills->toStdString();
    for (const QString& search : searches)
      EXPECT_TRUE(search.startsWith(QStringLiteral("SEARCH cb USING INDEX ") + QLatin1String(index)))
          << index << ": " << search.toStdString();
  }
}
