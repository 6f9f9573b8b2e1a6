// Statements in the Jet dialect, as the business code writes them, run against the fixture
// and checked by the rows they leave or return.
#include <sqlite3.h>

#include "tests/platform/db/jet_fixture.h"

using dbtest::DbFixture;
using JetTranslation = DbFixture;

namespace {

// The yyyymm / yyyymmdd text the business code builds from a date inside SQL:
// "M{x}" and "D{x}" in a case stand for the whole expression written out for x.
QString expand(QString sql) {
  // Each pass replaces the leftmost marker and starts over. The loop ends because the inserted
  // text holds no M{ or D{, as long as braces are not nested. A marker has to be upper case and
  // closed by }.
  for (;;) {
    int at = -1;
    bool day = false;
    for (int i = 0; i + 1 < sql.size(); ++i)
      if ((sql[i] == 'M' || sql[i] == 'D') && sql[i + 1] == '{') {
        at = i;
        day = sql[i] == 'D';
        break;
      }
    if (at < 0) return sql;
    const int close = sql.indexOf('}', at);
    // For M{zjyxq} at the start of the text, at is 0 and close is 7, so the 5 characters from
    // position 2 are taken; the replacement below then covers all 8.
    const QString x = sql.mid(at + 2, close - at - 2);
    // A month below 10 gets a leading zero: June 2024 gives 2024, 0 and 6, joined to 202406. The
    // exact spelling matters, since the layer is expected to recognise this form and make one
    // jet_yyyymm call of it.
    QString text = QString("Cstr(year(%1))+Cstr(iif(cint(month(%1))<10,'0'+cstr(month(%1)),cstr(month(%1))))").arg(x);
    // The day is padded the same way, so 2025-01-05 gives 20250105 and the texts sort in date
    // order.
    if (day) text += QString("+Cstr(iif(cint(day(%1))<10,'0'+cstr(day(%1)),cstr(day(%1))))").arg(x);
    sql.replace(at, close - at + 1, text);
  }
}

// One table entry of JetSql. The texts are UTF-8 literals, and prep and check may be empty but not
// null pointers, as the test looks at their first character.
struct Case {
  const char* what;
  // Runs as written, without expand(), so M{x} cannot be used here or in check. The correlated
  // count needs it: client_into has one current row for 1#101, and the added row 9 brings the
  // count above 1.
  const char* prep;      // statement run first (may be empty)
  const char* sql;       // the statement under test
  // Where a write is tested, this reads the table back. In the wcb insert only 1#101 arrives:
  // 2025-01-31 minus 3 days is 20250128, not after 20250130, and 20250131 is not before it, while
  // the date of 2#201 is 20241205.
  const char* check;     // a select that shows the effect; empty when sql is itself a select
  // Compared as one string, so the row order counts. Cases with several rows sort them or read
  // them in the order they were inserted.
  const char* expected;  // rows as "a|b;c|d"
};

// Many of the expected rows hold only under Jet's rules. 100/3 is 33.33, not 33. round() takes
// halves to the even neighbour: 2.5 gives 2, 3.5 gives 4. DateDiff by month counts the month
// borders crossed, so 2025-01-20 to 2025-02-01 is 1 and 2024-06-01 to 2025-05-31 is 11. One month
// after 2025-01-31 is 2025-02-28. A cb_month of 12 is below 2 as text, but not through CLng.
// Sorted without regard to case, a2 stands before B2, which a byte order would reverse.
const Case kCases[] = {
    // select shapes
    {"single table with booleans", "", "select id from baseinfo where flag=4 and expand10=false order by bm_id", "", "2"},
    {"Len counts characters, in a list and an order", "",
     "select len(code) as n from baseinfo where flag=4 and id=1 order by len(code), code", "", "5"},
    {"comma join with aliases", "",
     "select a.id,b.code,b.zjyxq as yxq from client_into a,baseinfo b where a.fw_id=b.id and a.istrue = true and a.fw_id = 1",
     "", "1|1#101|2025-01-31"},
    {"four-way self join", "",
     "select a.id,d.code from client_into a,baseinfo b,baseinfo c,baseinfo d where c.expand7=d.expand4 and c.flag=4 and "
     "a.fw_id=c.id and b.flag=2 and a.kh_id=b.id and a.istrue=true and a.fw_id = 1",
     "", "1|一号楼"},
    {"self join on a code holding #", "",
     "select b.code from baseinfo a,baseinfo b where a.flag=4 and b.flag=16 and a.expand7=b.expand4 and a.code='1#101'", "",
     "一号楼"},
    {"period text joined with +", "",
     "select cb_year as nf,cb_month as yf,id,iif(fwzj<0,'',Cstr(cb_update)+'至'+Cstr(zjyxq)) as myrq from cb where "
     "isover=false and istrue=true and thismonth=202501 and lxr='张三'",
     "", "2025|1|2|2025-01-01至2025-01-31"},
    {"DateDiff with a quoted interval in list and order", "",
     "select id,DateDiff(\"d\", '2025-01-01' , enddate) as cy from client_into where istrue=true order by "
     "DateDiff(\"d\", '2025-01-01' , enddate) desc",
     "", "2|352;1|150"},
    {"DateDiff months of this or next month", "",
     "select id from client_into where DateDiff(\"M\", '2025-01-20' , zjdzrq)>=0 and DateDiff(\"M\", '2025-01-20' , "
     "zjdzrq)<=1",
     "", "2"},
    {"computed column", "", "select id,(ysje-ssje) as hj1 from cb where id=2", "", "2|1300"},
    {"upper case, correlated count", "insert into client_into(id,fw_id,fw_code,istrue) values(9,1,'1#101',true)",
     "SELECT max(id),fw_code FROM client_into T1 WHERE (fw_code <> '') AND (istrue=true) and ((SELECT COUNT(*) FROM "
     "client_into T2 WHERE t2.fw_code <> '' and t2.istrue=true AND T1.fw_code = T2.fw_code) > 1) group by fw_code",
     "", "9|1#101"},
    {"mixed-case table name", "", "select id from Tf order by tfdate desc", "", "1"},
    {"negated sum", "", "select -sum(tfje) from tf", "", "-300"},
    {"sum or zero", "", "select iif(isnull(sum(fwzj)),0,sum(fwzj)) from cb where isover=true and fw_code='9#9'", "", "0"},
    {"top 1 with order", "",
     "select top 1 id from cb where istrue=true and fw_code='1#101' and lxr='张三' order by thismonth desc", "", "2"},
    {"top without order", "", "select top 2 je,-je1 as x from stat_bt where je1>0", "", "1|-2.5;2|-3.5"},
    {"text month against unquoted numbers", "",
     "select id from cb where thismonth >= 202412 and thismonth <= 202501 order by id", "", "1;2;3"},
    {"built yyyymm against an unquoted number", "", "select id from client_into where M{startdate}=202406", "", "1"},
    {"built yyyymm against quoted text", "", "select id from baseinfo where flag=4 and M{zjyxq} = '202501'", "", "1"},
    {"built yyyymmdd range", "",
     "select id from client_into where istrue = true and D{startdate} >='20241201' and D{startdate} <='20241231' "
     "order by startdate",
     "", "2"},
    {"a NULL date is in no range", "", "select id from client_into where D{zjdzrq} >= '20000101'", "", "2"},
    {"correlated subquery with the built month", "",
     "select id from cb where isover=false and istrue=true and fwzj>0 and thismonth<=(select M{a.zjyxq} from baseinfo "
     "a where a.flag=4 and a.code=fw_code) order by id",
     "", "2"},
    {"group and order by the built day", "",
     "select count(*) as hj,D{startdate} as rq from client_into group by D{startdate} order by D{startdate}", "",
     "1|20230101;1|20240601;1|20241220"},
    {"not in subquery", "",
     "select id from client_into a where a.fw_id not in (select id from baseinfo where flag=4 and expand10=true)", "",
     "3"},
    {"in list", "", "select id from cb where id in (1,3) order by id", "", "1;3"},
    {"like on text, number, Chinese and quotes", "",
     "select id from baseinfo where iif(isnull(code),'',code) like '%1#1%' or name like '%张%' or name like '%o''n%' "
     "order by id",
     "", "1;2;5;6"},
    {"like on a number", "", "select id from cb where iif(isnull(id),0,id) like '%3%'", "", "3"},
    {"distinct in parentheses", "",
     "select distinct(zkhname) as zkhname from client_into where istrue=true order by zkhname", "", "O'Neil;张三"},
    {"count, count(col) and max", "", "select count(*) as hj,max(id) as m,count(zjdzrq) as n from client_into", "",
     "3|3|1"},
    {"CDbl on number text", "", "select sum(CDbl(expand5)) from baseinfo where flag=4 and expand10=true", "", "2200"},
    {"CDbl of NULL", "", "select CDbl(b.expand1) as mj from baseinfo b where b.id=2", "", ""},
    {"CLng in where, group and order", "",
     "select cb_month,sum(ysje) as s from cb where CLng(cb_month)<=2 group by cb_month order by CLng(cb_month)", "",
     "1|2300;2|200"},
    {"format mmdd", "", "select id from baseinfo where flag=2 and format(expand9,'mmdd')='0131'", "", "5"},
    {"dateadd clamps to the month end", "", "select dateadd('m',1,zjyxq_sd),dateadd('m',1,zjyxq) from baseinfo where id=1",
     "", "2025-02-15|2025-02-28"},
    {"round halves to even", "", "select je,round(je1,0) as je1 from stat_bt order by je", "", "1|2;2|4;3|-2"},
    {"real division of integers", "", "select 100/3 as x", "", "33.3333333333333"},
    {"date plus days", "", "select a.zjyxq_sd+1 from baseinfo a where a.id=1", "", "2025-01-16"},
    {"numbers added", "", "select fwzj+ysje+1 from cb where id=2", "", "2501"},
    {"texts joined", "", "select '0'+'5', '2025'+'-'+'01', name+'/'+expand2 from baseinfo where id=5", "",
     "05|2025-01|张三/110"},
    {"year, month and day, NULL for NULL", "", "select year(zjyxq),month(zjyxq),day(zjyxq) from baseinfo where id in (1,2) order by id",
     "", "2025|1|31;||"},
    {"cstr of a number", "", "select cstr(ysje)+'元' from cb where id=3", "", "1000元"},
    {"empty text and NULL alike", "", "select count(*) from client_into where iif(isnull(memo),'',memo)=''", "", "2"},
    {"date literal against a column", "",
     "select id from client_into where iif(isnull(zjdzrq),#2000-01-01#,zjdzrq)<>#2000-01-01#", "", "2"},
    {"booleans compared with 1 and 0", "", "select count(*) from cb where isover=0", "", "3"},
    // text compares without regard to case, also where no column carries the collation
    {"iif(isnull()) against text of another case", "", "select id from baseinfo where iif(isnull(dxze),'',dxze)='n1'",
     "", "1"},
    {"joined text against text of another case", "", "select id from baseinfo where name+'x'='BUILDING AX'", "", "4"},
    {"literal against literal", "", "select count(*) from tf where 'abc'<>'ABC'", "", "0"},
    {"iif(isnull()) in a list and between", "",
     "select id from baseinfo where iif(isnull(dxze),'',dxze) in ('n2','x') or iif(isnull(dxze),'',dxze) between 'n1' and 'n1' "
     "order by id",
     "", "1;2"},
    {"ordered by a text expression", "update baseinfo set expand7='a2' where id=2",
     "select id from baseinfo where flag=4 order by iif(isnull(expand7),'',expand7)", "", "1;2;3"},
    {"grouped by a text expression", "update baseinfo set expand7='a1' where id=2",
     "select count(*) from baseinfo where flag=4 group by iif(isnull(expand7),'',expand7) order by 1", "", "1;2"},

    // insert
    {"insert values with Chinese text and a date-time", "",
     "insert into log1(gn,dz,czr,czdate) values('批量收费','收费','admin','2025-1-2 9:05:00')",
     "select gn,czdate from log1", "批量收费|2025-01-02 09:05:00"},
    {"insert values with booleans and a negative number", "",
     "insert into baseinfo(id,flag,name,expand10,istrue,yskye) values(20, 2, 'x', true, false, -12.5)",
     "select expand10,istrue,yskye from baseinfo where id=20", "True|False|-12.5"},
    {"insert select with join, date minus days and built dates", "",
     "insert into wcb(ts,fw_code,zkhname,jfdate,zjyxq,kdrq,zjyxq_ys,is_cb) select M{a.zjyxq},a.code,b.zkhname,b.jfdate,"
     "a.zjyxq,'2025-01-20 08:00:00',a.zjyxq-b.tq_ts,false from baseinfo a,client_into b where a.code=b.fw_code and "
     "a.flag=4 and a.expand10=true and b.istrue=true and D{a.zjyxq-b.tq_ts}<='20250130' and '20250130'<=D{a.zjyxq} "
     "order by a.bm_id",
     "select ts,fw_code,zkhname,jfdate,zjyxq,kdrq,zjyxq_ys,is_cb from wcb",
     "202501|1#101|张三|15|2025-01-31|2025-01-20 08:00:00|2025-01-28|False"},
    {"insert select with DATEDIFF months and iif(isnull())", "",
     "insert into start_month(glc,fw_code,month1) select iif(isnull(a.expand1),'0',a.expand1),a.code,"
     "DATEDIFF(\"m\",b.startdate,b.enddate) from baseinfo a,client_into b where a.flag=4 and a.code=b.fw_code and "
     "b.istrue=true order by a.bm_id",
     "select glc,fw_code,month1,month2 from start_month", "35.5|1#101|11|0;20|2#201|12|0"},
    {"insert select grouped, no blank before select", "",
     "insert into dzday(fw_code,ssje,ysje,thismonth)select name+'/'+expand2,-sum(id),-sum(id),M{expand9} from baseinfo "
     "where flag=2 and M{expand9} = '199001' group by name,expand2,expand9",
     "select fw_code,ssje,ysje,thismonth from dzday", "张三/110|-5|-5|199001"},
    {"insert select of a yyyymmdd day key", "",
     "insert into dzday(thismonth,fw_code,ysje) select D{kdrq},fw_code,1 from client_into where kdrq is not null",
     "select thismonth from dzday order by thismonth", "20240601;20241220"},

    // update
    {"update with a subquery", "",
     "update baseinfo set zjyxq_sd=zjyxq where flag=4 and expand10=true and code in (select fw_code from client_into "
     "where istrue=true and jzlx='月交租')",
     "select id,zjyxq_sd from baseinfo where flag=4 order by id", "1|2025-01-31;2|;3|"},
    {"update a date minus days", "", "update baseinfo set zjyxq_ys=zjyxq-tq_ts where flag=4 and expand10=true",
     "select id,zjyxq_ys from baseinfo where flag=4 order by id", "1|2025-01-28;2|;3|2024-11-30"},
    {"update with DATEDIFF of CDate of built text", "insert into wcb(jfdate) values(15)",
     "update wcb set ts=DATEDIFF(\"d\", '2025-01-10',CDate('2025'+'-'+'1'+'-'+CStr(jfdate)))", "select ts from wcb",
     "5"},
    {"update a sum of columns", "insert into start_month(fw_code,month1,month2) values('a',1.5,2)",
     "update start_month set month3=month1+month2", "select month3 from start_month", "3.5"},
    {"update to NULL", "", "update baseinfo set expand10=false,zjyxq=null where flag=4 and id = 1",
     "select expand10,zjyxq from baseinfo where id=1", "False|"},
    {"update with a literal-only condition", "insert into start_month(fw_code,month1) values('a',0)",
     "update start_month set month1=3 where fw_code='a' and 202412<=202501 and month1=0",
     "select month1 from start_month", "3"},
    {"update a date with unpadded text", "", "update baseinfo set zjyxq='2000-1-1' where flag=4 and zjyxq is null",
     "select id,zjyxq from baseinfo where flag=4 and zjyxq<'2001-01-01'", "2|2000-01-01"},
    {"update with a date literal", "", "update client_into set istrue=false,tfdate=#2025-01-15# where fw_id = 3",
     "select istrue,tfdate from client_into where fw_id=3", "False|2025-01-15"},
    {"update with real division", "", "update cb set ssje=1000/3 where id=4", "select ssje from cb where id=4",
     "333.333333333333"},
    {"update with a text value holding a quote", "", "update cb set lxr='D''Arcy #2' where id=4",
     "select lxr from cb where id=4", "D'Arcy #2"},

    // delete
    {"delete * from", "insert into dzday(fw_code) values('x')", "delete * from dzday", "select count(*) from dzday", "0"},
    {"delete * from with a condition on iif(isnull())", "insert into baseinfo(id,flag) values(30,4)",
     "delete * from baseinfo where flag=4 and iif(isnull(code),'',code)=''", "select count(*) from baseinfo where flag=4",
     "3"},
    {"delete * from with not in list", "", "delete * from baseinfo where flag not in (9,22,13,4)",
     "select count(*) from baseinfo", "3"},
    {"delete without from", "", "delete baseinfo where flag=16", "select count(*) from baseinfo where flag=16", "0"},
    {"delete a whole table without from", "", "delete tf", "select count(*) from tf", "0"},
};

// DbFixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class JetSql : public DbFixture, public ::testing::WithParamInterface<Case> {};

// The fixture is built anew for each case, so a delete or update in one case does not reach the
// next.
TEST_P(JetSql, RunsWithJetResults) {
  const Case& c = GetParam();
  // Runs outside the try block: an error here is a broken setup and shows up as an uncaught
  // exception, not as a failure of the statement under test.
  if (*c.prep) conn->execute(QString::fromUtf8(c.prep));
  const QString sql = expand(QString::fromUtf8(c.sql));
  QString got;
  try {
    // A check text marks sql as a write: it is executed, and the check supplies the rows. Without
    // one, sql is itself opened as a dataset.
    if (*c.check) {
      conn->execute(sql);
      got = rows(QString::fromUtf8(c.check));
    } else {
      got = rows(sql);
    }
  } catch (const db::Error& e) {
    // FAIL() leaves the test body, so the comparison below is not made with an empty result. The
    // translated text shows what SQLite was asked to run.
    FAIL() << c.what << ": " << e.what() << "\n" << conn->translated(sql).toStdString();
  }
  EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.what << "\n" << conn->translated(sql).toStdString();
}

// No name generator is given, so googletest numbers the cases by their position in the table;
// inserting one in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Statements, JetSql, ::testing::ValuesIn(kCases));

}  // namespace

TEST_F(JetTranslation, StarAnywhereInTheListAndWhatDatasetsOfJoinsMayDo) {
  db::Query q(conn.get());
  q.open("select thismonth as nf,*,1 as x from cb where id=4");
  EXPECT_EQ(q.fieldName(0), "nf");
  EXPECT_EQ(q.asString("nf"), "202502");
  EXPECT_EQ(q.asInt("id"), 4);
  EXPECT_EQ(q.asInt("x"), 1);
  EXPECT_EQ(q.fieldCount(), 16);  // nf, the 14 columns of cb, x: the row key stays hidden
  q.open("select a.*,b.code from client_into a,baseinfo b where a.fw_id=b.id");
  // Setting a field of a joined dataset raises at once, without waiting for post.
  EXPECT_THROW(q.setValue("zkhname", "x"), db::Error);
}

// The statements cover an inner join, an open quote, a where and a set with nothing after them, an
// impossible date, top with percent, a union and an unknown verb. Each has to raise db::Error from
// execute().
TEST_F(JetTranslation, StatementsItCannotTranslateRaiseWithTheText) {
  for (const char* bad : {"select * from cb inner join tf on cb.id=tf.id", "select 'open", "select id from cb where",
                          "select #2025-13-45#", "update cb set where id=1", "select top 5 percent * from cb",
                          "select a from b union select c from d", "merge into x"}) {
    try {
      conn->execute(bad);
      // ADD_FAILURE records the miss and goes on, so the remaining statements are still tried;
      // FAIL would end the loop.
      ADD_FAILURE() << "no error for " << bad;
    } catch (const db::Error& e) {
      // The error carries the Jet text as the caller wrote it, not the translated one.
      EXPECT_EQ(e.sql(), QString::fromUtf8(bad));
    }
  }
}

TEST_F(JetTranslation, TranslationIsCachedAndLeavesLiteralsAlone) {
  // Three things a careless scan would spoil: a # inside a quoted text, which starts no date; a
  // doubled quote, which does not end its text; and a real date literal, which becomes the padded
  // text '2025-01-05'.
  const QString jet = "select * from baseinfo where code='1#101' and name<>'it''s' and expand9=#2025-1-5#";
  const QString once = conn->translated(jet);
  EXPECT_TRUE(once.contains("'1#101'")) << once.toStdString();
  EXPECT_TRUE(once.contains("'it''s'")) << once.toStdString();
  EXPECT_TRUE(once.contains("'2025-01-05'")) << once.toStdString();
  EXPECT_EQ(conn->translated(jet), once);
  // The built yyyymm text becomes one function call.
  const QString idiom = conn->translated(expand("select id from cb where M{zjyxq}=202501"));
  EXPECT_TRUE(idiom.contains("jet_yyyymm(zjyxq)")) << idiom.toStdString();
  // A jet_cstr left over would mean that only part of the built expression was folded into the
  // call.
  EXPECT_FALSE(idiom.contains("jet_cstr")) << idiom.toStdString();
}

namespace {

// Two statements of one shape (or of shapes that differ only in a literal the translation
// depends on), run one after the other on one connection: each gives its own rows, whichever
// of them was translated first.
struct ShapePair {
  const char* what;
  const char* first;
  // Both row texts have the form rowsOf() gives; an empty one means that no row is expected, as
  // for fwzj between -1300 and -1100.
  const char* firstRows;
  const char* second;
  const char* secondRows;
};

// The two results of each pair differ, so reusing the first translation unchanged would show.
// '1'+'2' joins to 12 while 1+2 adds to 3. A month pad of '9' gives 202591, so the look-alike must
// not become the yyyymm call. In order by, 1 and 2 name columns; a bound parameter there would be
// a constant that sorts nothing. '2025-5-1' has to be read as a date: as text it is greater than
// the stored 2025-05-31, and row 1 would be lost.
const ShapePair kShapePairs[] = {
    {"pasted text with a quote", "select id from cb where lxr='张三' order by id", "1;2",
     "select id from cb where lxr='O''Neil' order by id", "3;4"},
    {"number against a text column", "select id from cb where thismonth >= 202501 order by id", "2;3;4",
     "select id from cb where thismonth >= 202502 order by id", "4"},
    {"negative numbers", "select id from cb where fwzj > -2 and fwzj < 0", "4",
     "select id from cb where fwzj > -1300 and fwzj < -1100", ""},
    {"date literals", "select id from client_into where startdate < #2024-7-1# order by id", "1;3",
     "select id from client_into where startdate < #2023-6-1# order by id", "3"},
    {"text compared with a date is read as a date", "select id from client_into where enddate > '2025-5-1' order by id",
     "1;2", "select id from client_into where enddate > '2025-12-1' order by id", "2"},
    {"+ joins texts and adds numbers", "select id, ('1' + '2') as v from cb where id = 1", "1|12",
     "select id, (1 + 2) as v from cb where id = 1", "1|3"},
    {"top n", "select top 1 id from cb order by id", "1", "select top 3 id from cb order by id", "1;2;3"},
    {"like patterns", "select id from cb where lxr like '张%' order by id", "1;2",
     "select id from cb where lxr like 'O%' order by id", "3;4"},
    {"an item without a name", "select 5 from cb where id=2", "5", "select 6 from cb where id=3", "6"},
    {"a number compared with a built text", "select id from client_into where M{startdate}=202406", "1",
     "select id from client_into where M{startdate}=202412", "2"},
    {"built yyyymm and a look-alike", "select id, M{zjyxq} as m from cb where id=2", "2|202501",
     "select id, Cstr(year(zjyxq))+Cstr(iif(cint(month(zjyxq))<10,'9'+cstr(month(zjyxq)),cstr(month(zjyxq)))) as m "
     "from cb where id=2",
     "2|202591"},
    {"order by a position", "select id, thismonth as m from cb where id < 3 order by 1 desc", "2|202501;1|202412",
     "select id, thismonth as m from cb where id < 3 order by 2", "1|202412;2|202501"},
    {"empty text and a text of spaces", "select count(*) from baseinfo where iif(isnull(code),'',code)=''", "2",
     "select count(*) from baseinfo where iif(isnull(code),'',code)=' '", "0"},
};

class JetShapes : public DbFixture, public ::testing::WithParamInterface<ShapePair> {};

// Both statements run on the connection of one test, so the second meets whatever the first left
// in the translation cache.
TEST_P(JetShapes, SameShapeWithOtherLiteralsGivesItsOwnRows) {
  const ShapePair& p = GetParam();
  EXPECT_EQ(rows(expand(QString::fromUtf8(p.first))), QString::fromUtf8(p.firstRows)) << p.what;
  EXPECT_EQ(rows(expand(QString::fromUtf8(p.second))), QString::fromUtf8(p.secondRows)) << p.what;
  // And the first again, now that the second's translation is cached as well.
  EXPECT_EQ(rows(expand(QString::fromUtf8(p.first))), QString::fromUtf8(p.firstRows)) << p.what;
}

INSTANTIATE_TEST_SUITE_P(Pairs, JetShapes, ::testing::ValuesIn(kShapePairs));

}  // namespace

TEST_F(JetTranslation, WritesOfOneShapeStoreTheirOwnValues) {
  // Empty text and, two statements down, text of blanks become NULL in a date column. Between them
  // '2025-3-5' is stored padded as 2025-03-05, which keeps the stored texts in date order.
  conn->execute("update cb set zjyxq='' where id=1");
  conn->execute("update cb set zjyxq='2025-3-5' where id=2");
  conn->execute("update cb set zjyxq='  ' where id=3");
  // stored() is used because rows() would show NULL and an empty text alike.
  EXPECT_EQ(stored("select zjyxq as x from cb where id=1"), "null:");
  EXPECT_EQ(stored("select zjyxq as x from cb where id=2"), "text:2025-03-05");
  EXPECT_EQ(stored("select zjyxq as x from cb where id=3"), "null:");
  conn->execute("insert into tf(id,fw_code,tfdate,tfje) values(7,'a''b','2025-1-2',1.5)");
  // The empty date comes out as nothing between the bars of row 8, and the whole number 2 goes
  // into a REAL column, hence real:2.0 below.
  conn->execute("insert into tf(id,fw_code,tfdate,tfje) values(8,'c','',2)");
  conn->execute("insert into tf(id,fw_code,tfdate,tfje) values(9,'12',#2025-2-3#,300)");
  EXPECT_EQ(rows("select id,fw_code,tfdate,tfje from tf where id>=7 order by id"),
            "7|a'b|2025-01-02|1.5;8|c||2;9|12|2025-02-03|300");
  // '12' looks like a number but is quoted and goes into a text column, so it has to stay text.
  EXPECT_EQ(stored("select fw_code as x from tf where id=9"), "text:12");
  EXPECT_EQ(stored("select tfje as x from tf where id=8"), "real:2.0");
}

TEST_F(JetTranslation, PastedIdsShareOnePreparedStatement) {
  // Counts the prepared statements SQLite holds open on this connection. A null statement asks for
  // the first one, and the walk ends when null comes back.
  auto prepared = [&] {
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(conn->handle(), nullptr); s; s = sqlite3_next_stmt(conn->handle(), s)) ++n;
    return n;
  };
  db::Query q(conn.get());
  // This first open puts the shape's statement in place before the count is taken; otherwise the
  // loop's first pass would add one.
  q.open("select * from baseinfo where id=1");
  const int before = prepared();
  for (int id = 1; id <= 6; ++id) {
    q.open(QStringLiteral("select * from baseinfo where id=%1").arg(id));
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.asInt("id"), id);
  }
  // An id pasted into the prepared text would have left one more statement for each new id.
  EXPECT_EQ(prepared(), before);
  // An item without a name is named by its text.
  q.open("select 6 from cb where id=1");
  // The name follows the literal, so it cannot come from a translation shared with another number.
  EXPECT_EQ(q.fieldName(0), "6");
  EXPECT_EQ(q.asInt("6"), 6);
  // Two datasets of one shape hold their own rows.
  db::Query other(conn.get());
  // other is opened first and read last. If a dataset fetched its rows from the shared statement
  // only when asked, opening id=5 would disturb it.
  other.open("select * from baseinfo where id=6");
  q.open("select * from baseinfo where id=5");
  EXPECT_EQ(q.asString("name"), "张三");
  EXPECT_EQ(other.asString("name"), "O'Neil");
}

TEST_F(JetTranslation, LongListsOfPastedValuesRunWithPlainParameters) {
  // A batch's list of ids: numbered parameters would make SQLite search its names once per id.
  const auto idList = [](int n) {
    QStringList ids;
    for (int id = n; id >= 1; --id) ids << QString::number(id);
    return ids.join(',');
  };
  // Hides the fixture's rows() and walks the dataset with eof() and next() instead of reading by
  // index.
  const auto rows = [&](const QString& jet) {
    db::Query q(conn.get());
    q.open(jet);
    QStringList out;
    for (; !q.eof(); q.next()) out << q.asString("id") + '|' + q.asString("name");
    return out.join(';');
  };
  // arg() fills only %1; the other % signs are followed by no digit and stay. The question mark
  // inside the pattern is text, not a parameter. name<>'nobody' puts a value before the ids and
  // also drops the houses, whose name is NULL, so ids 4, 5 and 6 remain.
  const QString shape = "select id,name from baseinfo where name<>'nobody' and name not like '%?%' and id in (%1) order by id";
  const QString shortRows = rows(shape.arg(idList(6)));
  // Two empty results would also be equal, so the comparison below needs this first.
  EXPECT_FALSE(shortRows.isEmpty());
  // Ids 7 to 500 match no row, so the longer list returns the same rows.
  EXPECT_EQ(rows(shape.arg(idList(500))), shortRows);
  // The statements SQLite holds for the two lists: the long one's parameters are plain, though the
  // text puts the name's before the ids'.
  QStringList texts;
  // The like pattern stays in the SQL text, and that picks these two statements out from the
  // others open on the connection.
  for (sqlite3_stmt* s = sqlite3_next_stmt(conn->handle(), nullptr); s; s = sqlite3_next_stmt(conn->handle(), s))
    if (QString t = QString::fromUtf8(sqlite3_sql(s)); t.contains("'%?%'")) texts << t;
  // SQLite's order of the statements is not relied on: the shorter text is the list of 6, the
  // longer the list of 500.
  std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) { return a.size() < b.size(); });
  ASSERT_EQ(texts.size(), 2);
  EXPECT_TRUE(texts[0].contains("?2")) << texts[0].toStdString();
  EXPECT_FALSE(texts[1].contains("?2")) << texts[1].left(300).toStdString();
  // 500 ids and 'nobody' make 501 parameters; the one more is the question mark inside the like
  // pattern.
  EXPECT_EQ(texts[1].count('?'), 501 + 1) << texts[1].left(300).toStdString();
}
