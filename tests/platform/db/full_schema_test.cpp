// The layer on the full schema of a new data file: declared types, defaults and work tables
// as the business statements meet them.
#include "tests/platform/db/jet_fixture.h"

namespace {

// Adds no tables or rows of its own, so the first statement of a test already meets what
// createInMemory sets up, the settings row of cs among it.
class FullSchema : public ::testing::Test {
 protected:
  void SetUp() override { conn = db::Connection::createInMemory(); }
  QString rows(const QString& jet) {
    db::Query q(conn.get());
    q.open(jet);
    return dbtest::rowsOf(q);
  }
  std::unique_ptr<db::Connection> conn;
};

TEST_F(FullSchema, SettingsRowShowsBooleansAndTenanciesDefaultToCurrent) {
  db::Query q(conn.get());
  q.open("select * from cs");
  ASSERT_EQ(q.recordCount(), 1);
  EXPECT_EQ(q.value("md3").typeId(), QMetaType::Bool);
  EXPECT_EQ(q.asString("md3"), "False");  // a yes/no setting read as text
  EXPECT_FALSE(q.asBool("iszc"));
  EXPECT_EQ(q.asString("ClientFlag"), "6666666666");

  // A tenancy saved without istrue is current, through the dataset and through SQL.
  q.open("select * from client_into where id=0");
  // Neither istrue nor isdsf is set before post; both are read from the same dataset afterwards,
  // so the row has to show its defaults once it is posted.
  q.append();
  q.setValue("fw_code", "1#101");
  q.setValue("startdate", QDate(2025, 1, 2));
  q.post();
  EXPECT_TRUE(q.asBool("istrue"));
  EXPECT_FALSE(q.asBool("isdsf"));
  // The SQL path leaves istrue out too, and its unpadded date has to come back as 2025-01-03.
  conn->execute("insert into client_into(fw_code,startdate) values('1#102','2025-1-3')");
  EXPECT_EQ(rows("select fw_code,startdate from client_into where istrue=true order by id"),
            "1#101|2025-01-02;1#102|2025-01-03");
  EXPECT_EQ(rows("select count(*) from client_into where istrue=1"), "2");
  // Writing NULL to a yes/no column puts the column's default in its place, so the tenancy stays
  // current.
  conn->execute("update client_into set istrue=null where fw_code='1#102'");
  EXPECT_EQ(rows("select istrue from client_into where fw_code='1#102'"), "True");
}

TEST_F(FullSchema, MonthColumnsNotNamedByAnInsertAddUpAsZero) {
  conn->execute("insert into dzday(glc,fw_code,ssje,thismonth) values('A','1#101',100,'20250105')");
  // ssje is left out here and ysje in the row above, so the closing check sums (0-100) + (40-0) =
  // -60; a NULL in either would drop its row from the sum.
  conn->execute("insert into dzday(glc,fw_code,ysje,thismonth) values('A','1#101',40,'20250106')");
  conn->execute("insert into start_month(glc,fw_code,month2) select glc,fw_code,sum(ssje) from dzday group by glc,fw_code");
  conn->execute("insert into start_month(glc,fw_code,month12) values('A','1#101',7.5)");
  // The two start_month rows add up to 100 and 7.5. A NULL in one of the twelve columns would turn
  // that row's whole sum into NULL, and sum() would skip it.
  EXPECT_EQ(rows("select glc,fw_code,sum(month1) as month1,sum(month2) as month2,sum(month1+month2+month3+month4+month5+"
                 "month6+month7+month8+month9+month10+month11+month12) as hj from start_month group by glc,fw_code "
                 "order by fw_code"),
            "A|1#101|0|100|107.5");
  // An amount a writer leaves out counts as 0 in the ledger's differences.
  EXPECT_EQ(rows("select sum(ysje-ssje) from dzday"), "-60");
}

TEST_F(FullSchema, RentDueWorkTableHoldsMonthsAndDayCounts) {
  conn->execute("insert into baseinfo(id,flag,code,expand10,zjyxq,bm_id) values(100,4,'1#101',true,'2025-01-31',1)");
  conn->execute("insert into client_into(fw_id,fw_code,zkhname,tq_ts,jfdate,startdate) "
                "values(100,'1#101','张三',3,15,'2024-06-01')");
  const QString M = "Cstr(year(a.zjyxq))+Cstr(iif(cint(month(a.zjyxq))<10,'0'+cstr(month(a.zjyxq)),cstr(month(a.zjyxq))))";
  conn->execute("delete * from wcb");
  conn->execute("insert into wcb(ts,fw_code,zkhname,zjyxq_ys,is_cb) select " + M +
                ",a.code,b.zkhname,a.zjyxq-b.tq_ts,false from baseinfo a,client_into b where a.code=b.fw_code and "
                "a.flag=4 and a.expand10=true and b.istrue=true order by a.bm_id");
  EXPECT_EQ(rows("select ts,zjyxq_ys,is_cb from wcb"), "202501|2025-01-28|False");
  EXPECT_EQ(rows("select count(*) from wcb where ts=202501"), "1");
  // ts held the month text 202501 until now and takes a day count here: 10 to 15 January is 5
  // days.
  conn->execute("update wcb set ts=DATEDIFF(\"d\", '2025-01-10',CDate('2025'+'-'+'01'+'-'+'15'))");
  // This row shows that ts compares as a number: 10 lies outside 0 to 5, but as text '10' would
  // sort before '5' and be returned.
  conn->execute("insert into wcb(ts,fw_code) values(10,'x')");
  EXPECT_EQ(rows("select ts,fw_code from wcb where ts>=0 and ts<=5"), "5|1#101");
}

}  // namespace
