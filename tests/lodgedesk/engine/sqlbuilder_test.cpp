#include "dm_fixture.h"
#include "lodgedesk/engine/sqlbuilder.h"

namespace {

const int kKinds[] = {1, 2, 3, 4, 5, 7, 8, 12, 13, 18, 19, 20, 22, 24, 41, 42, 43, 69};

using SqlBuilder = DataModuleTest;

TEST_F(SqlBuilder, NumbersThatAreNoKindGiveTheEmptyText) {
  for (int kind : {0, 6, 71, -1, 23, 52}) {
    QString statement = "select * from tf";
    dm.BuildSql(kind, "1", "2", true, statement);
    EXPECT_EQ(statement, QString()) << kind;
  }
}

TEST_F(SqlBuilder, DialectFlagDoesNotChangeTheText) {
  for (int kind : kKinds) {
    QString access, other;
    dm.BuildSql(kind, "3", "", true, access);
    dm.BuildSql(kind, "3", "", false, other);
    EXPECT_EQ(access, other) << kind;
  }
  QString s;
  dm.BuildSql(4, "17", "", true, s);
  EXPECT_EQ(s, QString("select * from tf where id=17"));
  dm.BuildSql(43, "5", "", false, s);
  EXPECT_EQ(s, QString("select * from baseinfo where flag=2 and id=5"));
}

TEST_F(SqlBuilder, OperatorCheckQuotesItsTexts) {
  QString s;
  dm.BuildSql(5, "admin", "", true, s);
  EXPECT_EQ(s, QString("select * from baseinfo where flag = 9 and code = 'admin' and iif(isnull(expand1),'',expand1) =''"));
  dm.BuildSql(5, "a'b", "x' or '1'='1", true, s);
  EXPECT_EQ(s, QString("select * from baseinfo where flag = 9 and code = 'a''b' and "
                       "iif(isnull(expand1),'',expand1) ='x'' or ''1''=''1'"));
}

TEST_F(SqlBuilder, IdsArePastedOnlyWhenTheyAreNumbers) {
  QString s;
  dm.BuildSql(7, "", "", true, s);
  EXPECT_TRUE(s.endsWith("a.fw_id = ")) << s.toStdString();
  dm.BuildSql(7, "1 or 1=1", "", true, s);
  EXPECT_TRUE(s.endsWith("a.fw_id = ")) << s.toStdString();
  dm.BuildSql(12, "42", "", true, s);
  EXPECT_EQ(s, QString("update client_into set istrue=false where fw_id = 42"));
  dm.BuildSql(2, "202403", "", true, s);
  EXPECT_TRUE(s.endsWith("=202403 order by bm_id"));
}

TEST_F(SqlBuilder, PrintKindsCarryTheOperatorAndTheTimeOfTheCall) {
  dm.state.OperatorName = "O'Neil";
  for (int kind : {20, 22, 24}) {
    QString first, second;
    dm.BuildSql(kind, "1", "", true, first);
    EXPECT_TRUE(first.contains("'O''Neil' as kdr,'2024-03-15 09:30:00' as kdrq ")) << kind;
    Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 30, 1)));
    dm.BuildSql(kind, "1", "", true, second);
    EXPECT_NE(first, second);
    Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 30, 0)));
  }
}

// Every statement opens (or runs) on the schema.
TEST_F(SqlBuilder, EveryKindRunsOnTheSchema) {
  dm.settings.ContractExpiryDays = "60";
  for (int kind : kKinds) {
    QString s;
    dm.BuildSql(kind, kind == 2 ? "202403" : "1", "pw", true, s);
    db::Query q(&conn());
    q.setSql(s);
    EXPECT_NO_THROW(kind == 12 ? q.execute() : q.open()) << kind << ": " << s.toStdString();
  }
}

TEST_F(SqlBuilder, ContractExpiryListsEndedContractsFirstWithinTheSetting) {
  exec("insert into client_into(id, fw_code, istrue, enddate) values(1, 'A', 1, '2024-04-30')");  // 46 days
  exec("insert into client_into(id, fw_code, istrue, enddate) values(2, 'B', 1, '2024-03-01')");  // ended
  exec("insert into client_into(id, fw_code, istrue, enddate) values(3, 'C', 1, '2024-06-30')");  // 107 days
  exec("insert into client_into(id, fw_code, istrue, enddate) values(4, 'D', 0, '2024-03-20')");  // not current
  auto listed = [&] {
    QString s;
    dm.BuildSql(41, "", "", true, s);
    db::Query q(&conn());
    q.open(s);
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) rows << q.asString("fw_code") + ":" + q.asString("cy");
    return rows;
  };
  dm.settings.ContractExpiryDays = "60";
  EXPECT_EQ(listed(), (QStringList{"B:-14", "A:46"}));
  dm.settings.ContractExpiryDays = "120";
  EXPECT_EQ(listed(), (QStringList{"B:-14", "A:46", "C:107"}));
}

TEST(SqlBuilderText, DateMacrosOfTheSummary) {
  EXPECT_EQ(SqlMonth6("zjyxq"),
            QString("Cstr(year(zjyxq))+Cstr(iif(cint(month(zjyxq))<10,'0'+cstr(month(zjyxq)),cstr(month(zjyxq))))"));
  EXPECT_EQ(SqlDate8("kdrq"),
            QString("Cstr(year(kdrq))+Cstr(iif(cint(month(kdrq))<10,'0'+cstr(month(kdrq)),cstr(month(kdrq))))+"
                    "Cstr(iif(cint(day(kdrq))<10,'0'+cstr(day(kdrq)),cstr(day(kdrq))))"));
}

}  // namespace
