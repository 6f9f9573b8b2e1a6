#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "tests/support/test_support.h"

namespace {

// A raw in-memory SQLite database, so these tests do not depend on the database layer.
class RawDb {
 public:
  RawDb() { sqlite3_open(":memory:", &handle_); }
  ~RawDb() { sqlite3_close(handle_); }
  sqlite3* handle() const { return handle_; }

  void exec(const QString& sql) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(handle_, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    ASSERT_EQ(rc, SQLITE_OK) << (msg ? msg : "") << " in " << sql.toStdString();
  }

  // Every row of a query, each row its columns joined by "|" (NULL as "<null>").
  QStringList rows(const QString& sql) const {
    QStringList out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(handle_) << " in " << sql.toStdString();
      return out;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      QStringList cols;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        cols << (text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
      }
      out << cols.join(QLatin1Char('|'));
    }
    sqlite3_finalize(stmt);
    return out;
  }

  QString value(const QString& sql) const {
    const QStringList r = rows(sql);
    return r.isEmpty() ? QStringLiteral("<no row>") : r.first();
  }

  // Declared type of a column, "<missing>" when the table has no such column.
  QString declaredType(const QString& table, const QString& column) const {
    for (const QString& row : rows(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table))) {
      const QStringList parts = row.split(QLatin1Char('|'));
      if (parts[0].compare(column, Qt::CaseInsensitive) == 0) return parts[1];
    }
    return QStringLiteral("<missing>");
  }

  QStringList columns(const QString& table) const {
    return rows(QStringLiteral("SELECT name || ' ' || type FROM pragma_table_info('%1')").arg(table));
  }

 private:
  sqlite3* handle_ = nullptr;
};

class SchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString error;
    ASSERT_TRUE(db::createSchema(db_.handle(), &error)) << error.toStdString();
  }
  RawDb db_;
};

const char* const kBool0 = "BOOLEAN";
const char* const kInt = "INTEGER";
const char* const kReal = "REAL";
const char* const kText = "TEXT";
const char* const kDate = "DATETIME";

struct ColumnCase {
  const char* table;
  const char* column;
  const char* type;
};

// Every local table, with a few key columns each and the type the program relies on.
const ColumnCase kColumns[] = {
    {"baseinfo", "id", kInt},         {"baseinfo", "flag", kInt},          {"baseinfo", "code", kText},
    {"baseinfo", "expand5", kText},   {"baseinfo", "expand8", kInt},       {"baseinfo", "expand10", kBool0},
    {"baseinfo", "isby35", kBool0},   {"baseinfo", "zjyxq", kDate},        {"baseinfo", "sbsl20", kInt},
    {"baseinfo", "dzzj6", kReal},     {"baseinfo", "tp2", "BLOB"},         {"baseinfo", "expand29", kText},
    {"baseinfo", "zkhname", kText},   {"client_into", "istrue", kBool0},   {"client_into", "jfdate", kInt},
    {"client_into", "zjdzrq3", kDate}, {"client_into", "next_zj3", kReal}, {"client_into", "hth", kText},
    {"cb", "thismonth", kText},       {"cb", "cb_month", kText},           {"cb", "iscb", kBool0},
    {"cb", "cb_jsr", kText},          {"cb", "field61", kReal},            {"cb", "up_cbdatetime", kDate},
    {"tf", "istq", kBool0},           {"tf", "mqkd", kReal},               {"tf", "client_into_id", kInt},
    {"bfy", "id", kInt},              {"bfy", "up_yskye", kReal},          {"bfy", "expand9", kDate},
    {"cs", "iszc", kBool0},           {"cs", "ClientFlag", kText},         {"cs", "mrjz", kInt},
    {"cs", "znl", kReal},             {"cs", "currdate", kDate},           {"cs", "xjl", kBool0},
    {"maxvalue", "tablename", kText}, {"maxvalue", "id", kInt},            {"log1", "id", kInt},
    {"log1", "czdate", kDate},        {"baseinfo1", "memo5", kText},       {"baseinfo1", "expand10", kDate},
    {"baseinfo1", "expand11", kBool0}, {"cxgrid_fields", "fields_name", kText},
    {"cxgrid_fields", "istrue", kBool0}, {"dx", "fbrq", kDate},            {"dx", "ysje", kReal},
    {"ws_zs", "tjrq", kDate},         {"ws_zs", "wcl", kReal},             {"fw_cw", "expand10", kBool0},
    {"fw_cw", "fw_id", kInt},         {"cw_sf", "cw_id", kInt},            {"cw_sf", "hj", kReal},
    {"fbls", "qymc1", kText},         {"fbls", "fbrq", kDate},             {"cb_zj", "thismonth", kText},
    {"cb_yz", "cb_jsr", kText},       {"client_into_yz", "istrue", kBool0}, {"Tf_yz", "istq", kBool0},
    {"bfy_yz", "hj", kReal},          {"emp", "emptype_id", kInt},         {"emp", "dept_id", kInt},
    {"dzday", "thismonth", kText},    {"dzday", "dh", "NUMERIC"},          {"dzday", "fwzj_new", kReal},
    {"dzday", "is_scxz", kBool0},     {"wcb", "ts", "NUMERIC"},            {"wcb", "is_cb", kBool0},
    {"wcb", "zjyxq_ys", kDate},       {"wcb1", "kdrq", kDate},             {"plcb", "ts", kText},
    {"plcb", "mqyl", kReal},          {"drb", "id", kInt},                 {"drb", "nbbm", kText},
    {"drb", "sbyj", kReal},           {"start_month_yw", "month12", kInt}, {"start_month_yw", "ht_wcl", kReal},
    {"start_month_yw", "expand10", kBool0}, {"start_month_yw", "sflx", kText},
    {"start_month", "month12", kReal}, {"stat_bt", "je1", kReal},          {"stat_tj", "thismonth", kInt},
    {"tmp_xzt", "day31", kInt},       {"tmp_xzt", "hjts", kInt},           {"cb1", "dbyl", kReal},
    {"cb1", "tfrq", kDate},           {"log", "id", kInt},                 {"mon", "id", kInt},
    {"yb", "id", kInt},               {"gz", "id", kInt},                  {"dz", "id", kInt},
    {"fwcz_wt", "id", kInt},          {"sfyk", "id", kInt},                {"tf1", "id", kInt},
    {"stat_fy", "id", kInt},
};

TEST_F(SchemaTest, EveryTableHasItsKeyColumnsWithTheirTypes) {
  for (const ColumnCase& c : kColumns) {
    const QString type = db_.declaredType(QString::fromLatin1(c.table), QString::fromLatin1(c.column));
    EXPECT_TRUE(type.startsWith(QLatin1String(c.type))) << c.table << "." << c.column << " is " << type.toStdString();
  }
  // Text compares without regard to case; the head-office copies carry their table's columns.
  EXPECT_EQ(db_.value("SELECT count(*) FROM baseinfo WHERE code = 'SYSTEM'"), "1");
  EXPECT_EQ(db_.columns("cb_zj"), db_.columns("cb"));
  EXPECT_EQ(db_.columns("cb_yz"), db_.columns("cb"));
  EXPECT_EQ(db_.columns("client_into_yz"), db_.columns("client_into"));
  EXPECT_EQ(db_.columns("tf_yz"), db_.columns("tf"));
  EXPECT_EQ(db_.columns("bfy_yz"), db_.columns("bfy"));
  // Tables that live elsewhere are not created here.
  EXPECT_EQ(db_.value("SELECT count(*) FROM sqlite_master WHERE name IN ('client', 'usename', 'gly_ld')"), "0");
}

TEST_F(SchemaTest, RecordsTheSchemaVersion) {
  EXPECT_EQ(db_.value("PRAGMA user_version"), QString::number(db::schemaVersion()));
  EXPECT_GE(db::schemaVersion(), 1);
}

TEST_F(SchemaTest, YesNoColumnsTurnOmittedAndNullIntoTheirDefault) {
  db_.exec("INSERT INTO client_into(id, fw_id) VALUES(10, 1)");
  db_.exec("INSERT INTO client_into(id, fw_id, istrue, isls) VALUES(11, 1, NULL, NULL)");
  EXPECT_EQ(db_.rows("SELECT id, istrue, isls, is_scxz FROM client_into ORDER BY id"),
            QStringList({"10|1|0|0", "11|1|0|0"}));

  db_.exec("INSERT INTO baseinfo(id, flag, name) VALUES(20, 2, 'client')");
  db_.exec("INSERT INTO cxgrid_fields(formname, cxgridname, fields_name, czy) VALUES('f', 'g', 'c', 'system')");
  db_.exec("INSERT INTO cb(id, thismonth) VALUES(30, '202501')");
  EXPECT_EQ(db_.value("SELECT istrue || expand10 FROM baseinfo WHERE id = 20"), "10");
  EXPECT_EQ(db_.value("SELECT istrue FROM cxgrid_fields"), "1");
  EXPECT_EQ(db_.value("SELECT isover || istrue || iscb FROM cb WHERE id = 30"), "000");

  // An update that writes NULL keeps the column answering col=false.
  db_.exec("UPDATE cb SET isover = NULL WHERE id = 30");
  EXPECT_EQ(db_.value("SELECT count(*) FROM cb WHERE isover = false"), "1");
  db_.exec("UPDATE client_into SET istrue = false WHERE id = 10");
  EXPECT_EQ(db_.value("SELECT count(*) FROM client_into WHERE istrue = true"), "1");
}

TEST_F(SchemaTest, UnwrittenNumbersOfTheReportTablesStartAtZero) {
  // Each row of the monthly report names one month; the year total must still add up.
  db_.exec("INSERT INTO start_month(glc, fw_code, month3) VALUES('A', '1#101', 120)");
  db_.exec("INSERT INTO start_month(glc, fw_code, month7) VALUES('A', '1#101', 80.5)");
  EXPECT_EQ(db_.value("SELECT sum(month1+month2+month3+month4+month5+month6+month7+month8+month9+"
                      "month10+month11+month12) FROM start_month"),
            "200.5");

  db_.exec("INSERT INTO start_month_yw(glc, fw_code, zj, month5) VALUES('A', '1#101', 900, 2)");
  EXPECT_EQ(db_.value("SELECT month1 || '|' || month12 || '|' || hj || '|' || dqqf || '|' || fw_id "
                      "FROM start_month_yw"),
            "0|0|0.0|0.0|0");
  EXPECT_EQ(db_.value("SELECT count(*) FROM start_month_yw WHERE fw_code = '1#101' AND month1 = 0"), "1");

  // An expense row of the ledger writes no balance; ysje-wsfy must still count it.
  db_.exec("INSERT INTO dzday(fw_code, ssje, ysje, thismonth) VALUES('rent', -50, -50, '20250105')");
  db_.exec("INSERT INTO dzday(fw_code, ssje, ysje, wsfy, thismonth) VALUES('1#101', 100, 100, 30, '20250105')");
  EXPECT_EQ(db_.value("SELECT sum(ysje - wsfy) FROM dzday"), "20.0");
}

TEST_F(SchemaTest, MonthAndDayColumnsCompareTheWayQueriesWriteThem) {
  // Bill months are text, compared with unquoted six-digit numbers and with quoted texts.
  db_.exec("INSERT INTO cb(id, fw_code, thismonth) VALUES(1, '1#101', '202412'), (2, '1#101', '202501'),"
           " (3, '1#101', '202502')");
  EXPECT_EQ(db_.rows("SELECT id FROM cb WHERE thismonth = 202501"), QStringList({"2"}));
  EXPECT_EQ(db_.rows("SELECT id FROM cb WHERE thismonth >= 202501 AND thismonth <= 202502 ORDER BY id"),
            QStringList({"2", "3"}));
  EXPECT_EQ(db_.rows("SELECT id FROM cb WHERE thismonth = '202412'"), QStringList({"1"}));

  // wcb.ts holds day counts and yyyymm months: a day window must not catch the months.
  db_.exec("INSERT INTO wcb(ts, fw_code) VALUES(5, 'a'), ('10', 'b'), ('202501', 'c'), (0, 'd')");
  EXPECT_EQ(db_.rows("SELECT fw_code FROM wcb WHERE ts >= 0 AND ts <= 5 ORDER BY fw_code"),
            QStringList({"a", "d"}));

  // A settle day written as text is a number; plcb months keep their six characters.
  db_.exec("INSERT INTO client_into(id, jfdate) VALUES(5, '00')");
  EXPECT_EQ(db_.value("SELECT count(*) FROM client_into WHERE id = 5 AND jfdate = 0"), "1");
  db_.exec("INSERT INTO plcb(ts, fw_code) VALUES(202501, '0731')");
  EXPECT_EQ(db_.value("SELECT length(ts) || '|' || fw_code FROM plcb"), "6|0731");
}

TEST_F(SchemaTest, DatabaseGivesIdsWhereWritersNameNone) {
  const std::pair<const char*, const char*> inserts[] = {
      {"bfy", "glc"}, {"fw_cw", "zkhname"}, {"cw_sf", "zkhname"}, {"drb", "code"}, {"log1", "gn"}, {"fbls", "title"}};
  for (const auto& [table, column] : inserts) {
    db_.exec(QStringLiteral("INSERT INTO %1(%2) VALUES('x'), ('y')").arg(table, column));
    EXPECT_EQ(db_.rows(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table)), QStringList({"1", "2"}))
        << table;
  }
}

TEST_F(SchemaTest, NewInstallationHasOneSettingsRow) {
  EXPECT_EQ(db_.value("SELECT count(*) FROM cs"), "1");
  // iszc false: the basic-settings window shows at the first login.
  EXPECT_EQ(db_.value("SELECT iszc FROM cs"), "0");
  EXPECT_EQ(db_.value("SELECT rs || '|' || mq || '|' || mrjz || '|' || znl || '|' || ClientFlag FROM cs"),
            "5.0|60.0|-1|0.0|6666666666");
  EXPECT_EQ(db_.value("SELECT ismoney || iscb || md3 || rs1 || ls1 || db11 || mq1 FROM cs"), "0001110");
}

TEST_F(SchemaTest, NewInstallationHasAnAdministratorWithEveryRight) {
  // The login query: code and password, a missing password read as empty.
  const QString login = QStringLiteral(
                            "SELECT id FROM baseinfo WHERE flag = 9 AND code = '%1' AND coalesce(expand1, '') = '%2'")
                            .arg(QString::fromUtf8(db::kAdminCode), QString::fromUtf8(db::kAdminPassword));
  ASSERT_EQ(db_.rows(login), QStringList({"1"}));

  // Every right and command column the operator editor offers is on.
  QStringList rights = {"expand17", "expand25", "is_sc", "expand21", "expand22"};
  for (int i = 1; i <= 9; ++i) rights << QStringLiteral("isby%1").arg(i);
  for (int i = 21; i <= 35; ++i) rights << QStringLiteral("isby%1").arg(i);
  for (int i = 1; i <= 6; ++i) rights << QStringLiteral("is_field%1").arg(i);
  for (const QString& right : rights)
    EXPECT_EQ(db_.value(QStringLiteral("SELECT %1 FROM baseinfo WHERE id = 1").arg(right)), "1") << right.toStdString();

  // The id counter already covers the administrator, so the next id of baseinfo is 2.
  EXPECT_EQ(db_.value("SELECT max(id) + 1 FROM maxvalue WHERE tablename = 'baseinfo'"), "2");
}

TEST_F(SchemaTest, FrequentLookupsSearchAnIndexOnAllTheirKeys) {
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT * FROM cb WHERE thismonth = 202501 AND fw_code = '1#101'", "(fw_code=? AND thismonth=?)"},
      {"SELECT * FROM cb WHERE thismonth >= '202401' AND thismonth <= '202412'", "(thismonth>? AND thismonth<?)"},
      {"SELECT * FROM baseinfo WHERE flag = 4 AND code = '1#101'", "(flag=? AND code=?)"},
      {"SELECT * FROM client_into WHERE fw_id = 7 AND istrue = true", "(fw_id=? AND istrue=?)"},
      {"SELECT * FROM client_into WHERE istrue = true AND fw_code = '1#101'", "(fw_code=? AND istrue=?)"},
      {"SELECT max(id) FROM maxvalue WHERE tablename = 'cb'", "(tablename=?)"},
      // The month's paid bills by reading date (reports by due date).
      {"SELECT sum(ssje) FROM cb WHERE isover = 1 AND cbdatetime >= '2024-07-01' AND cbdatetime < '2024-08-01'",
       "(isover=? AND cbdatetime>? AND cbdatetime<?)"},
      // What a house's open bills brought in, subtracted by every new bill.
      {"SELECT sum(round(coalesce(up_yskye,0)*100)) FROM cb INDEXED BY cb_open_bills WHERE fw_id=7 AND isover=0 AND "
       "istrue=1 AND id IS NOT 3",
       "INDEX cb_open_bills (fw_id=?)"},
      // The stay's open bills of earlier months (where a new bill's rent starts).
      {"SELECT zjyxq FROM cb WHERE istrue=1 AND isover=0 AND fw_id=7 AND thismonth<'202501' AND id<>3 AND lxr='x'",
       "INDEX cb_open_bills (fw_id=? AND thismonth<?)"},
      // The stay a room change moved on to a given one (a payment walks a stay's chain back).
      {"SELECT id FROM client_into WHERE moved_to = 12 ORDER BY id DESC", "INDEX client_into_moved_to (moved_to=?)"},
  };
  for (const auto& [sql, search] : cases) {
    const QString plan = db_.rows(QStringLiteral("EXPLAIN QUERY PLAN %1").arg(sql)).join(' ');
    EXPECT_TRUE(plan.contains("INDEX") && plan.contains(search)) << sql << " -> " << plan.toStdString();
  }
}

TEST(SchemaCreate, FailureLeavesTheFileAsItWas) {
  RawDb db;
  db.exec("CREATE TABLE dx(x)");  // a clash part-way through the tables
  QString error;
  EXPECT_FALSE(db::createSchema(db.handle(), &error));
  EXPECT_TRUE(error.contains("dx")) << error.toStdString();
  EXPECT_EQ(db.value("SELECT group_concat(name) FROM sqlite_master"), "dx");
  EXPECT_EQ(db.value("PRAGMA user_version"), "0");
}

TEST(SchemaUpgrade, CreatesEmptyFilesAcceptsCurrentOnesAndRefusesOthers) {
  QString error;
  {
    RawDb db;
    ASSERT_TRUE(db::upgradeSchema(db.handle(), &error)) << error.toStdString();
    EXPECT_EQ(db.value("SELECT count(*) FROM cs"), "1");
    EXPECT_EQ(db.value("PRAGMA user_version"), QString::number(db::schemaVersion()));
    // A second run on the current version changes nothing.
    ASSERT_TRUE(db::upgradeSchema(db.handle(), &error)) << error.toStdString();
    EXPECT_EQ(db.value("SELECT count(*) FROM cs"), "1");
  }
  {
    RawDb db;
    ASSERT_TRUE(db::createSchema(db.handle(), &error));
    const int newer = db::schemaVersion() + 1;
    db.exec(QStringLiteral("PRAGMA user_version = %1").arg(newer));
    error.clear();
    EXPECT_FALSE(db::upgradeSchema(db.handle(), &error));
    EXPECT_TRUE(error.contains(QString::number(newer))) << error.toStdString();
    EXPECT_EQ(db.value("PRAGMA user_version"), QString::number(newer));
  }
  {
    RawDb db;
    db.exec("CREATE TABLE other(a)");
    error.clear();
    EXPECT_FALSE(db::upgradeSchema(db.handle(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(db.value("SELECT count(*) FROM sqlite_master"), "1");
  }
}

TEST_F(SchemaTest, DocumentNumbersAreUniquePerTableWhileRowsWithoutOneAreMany) {
  for (const char* table : {"baseinfo", "client_into", "cb", "tf", "bfy", "cb_zj", "cb_yz", "client_into_yz",
                            "Tf_yz", "bfy_yz"}) {
    const QString t = QString::fromLatin1(table);
    db_.exec(QStringLiteral("INSERT INTO %1(id, dj_h) VALUES(101, 'Xyz0000001')").arg(t));
    for (int id : {102, 103}) db_.exec(QStringLiteral("INSERT INTO %1(id, dj_h) VALUES(%2, NULL)").arg(t).arg(id));
    for (int id : {104, 105}) db_.exec(QStringLiteral("INSERT INTO %1(id, dj_h) VALUES(%2, '')").arg(t).arg(id));
    // The same number again, in any letter case, is refused.
    for (const char* again : {"Xyz0000001", "XYZ0000001"}) {
      char* msg = nullptr;
      const QByteArray sql = QStringLiteral("INSERT INTO %1(id, dj_h) VALUES(200, '%2')").arg(t, again).toUtf8();
      EXPECT_EQ(sqlite3_exec(db_.handle(), sql.constData(), nullptr, nullptr, &msg), SQLITE_CONSTRAINT) << table;
      sqlite3_free(msg);
    }
  }
}

// Turns a file of the current schema back into one of the first version: no unique document
// numbers, the monthly summary tables with a key only, and none of the later bill indexes.
void makeFirstVersion(RawDb& db) {
  db.exec("DROP INDEX cb_fw_id_month");
  db.exec("DROP INDEX cb_over_contract");
  db.exec("DROP INDEX cb_over_period");
  db.exec("DROP INDEX cb_over_paid");
  db.exec("DROP INDEX cb_over_reading");
  db.exec("DROP INDEX cb_open_bills");
  db.exec("DROP INDEX client_into_moved_to");
  for (const QString& index : db.rows("SELECT name FROM sqlite_master WHERE name LIKE '%dj_h_unique'"))
    db.exec(QStringLiteral("DROP INDEX %1").arg(index));
  for (const char* t : {"mon", "yb", "gz"}) {
    db.exec(QStringLiteral("DROP TABLE %1").arg(t));
    db.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY)").arg(t));
  }
  db.exec("CREATE INDEX cb_fw_id ON cb(fw_id)");
  db.exec("PRAGMA user_version = 1");
}

// A file of the first version with repeated document numbers.
TEST(SchemaUpgrade, RepeatedNumbersAreRenumberedKeepingTheLowestIdsNumberAndReported) {
  RawDb db;
  QString error;
  ASSERT_TRUE(db::createSchema(db.handle(), &error)) << error.toStdString();
  makeFirstVersion(db);
  db.exec("INSERT INTO bfy(id, dj_h) VALUES(7, 'Bfd0000003'), (3, 'Bfd0000003'), (9, 'bfd0000003'),"
          " (4, 'Bfd0000005'), (5, NULL), (6, NULL), (8, 'odd'), (10, 'odd')");
  db.exec("INSERT INTO cb(id, dj_h) VALUES(1, 'Sfd0000001'), (2, 'Sfd0000002')");
  db.exec("INSERT INTO baseinfo(id, flag, code, dj_h) VALUES(50, 29, 'a', 'Djd0000001'), (51, 8, 'b', 'Djd0000001')");

  QStringList notes;
  ASSERT_TRUE(db::upgradeSchema(db.handle(), &error, &notes)) << error.toStdString();
  EXPECT_EQ(db.value("PRAGMA user_version"), QString::number(db::schemaVersion()));
  EXPECT_EQ(db.rows("SELECT id || ' ' || ifnull(dj_h, '-') FROM bfy ORDER BY id"),
            (QStringList{"3 Bfd0000003", "4 Bfd0000005", "5 -", "6 -", "7 Bfd0000006", "8 odd", "9 bfd0000004",
                         "10 odd-10"}));
  EXPECT_EQ(db.rows("SELECT dj_h FROM cb ORDER BY id"), (QStringList{"Sfd0000001", "Sfd0000002"}));
  EXPECT_EQ(db.value("SELECT dj_h FROM baseinfo WHERE id = 51"), "Djd0000002");
  // Every change is told to the user and kept in the audit log.
  ASSERT_EQ(notes.size(), 4) << notes.join('\n').toStdString();
  EXPECT_TRUE(notes[0].contains("Djd0000001") && notes[0].contains("51") && notes[0].contains("Djd0000002"));
  EXPECT_EQ(db.value("SELECT count(*) FROM log1 WHERE gn = '单号重复修正'"), "4");
  EXPECT_EQ(db.value("SELECT zkhname FROM log1 WHERE fw_code = 'odd-10'"), "bfy 原单号 odd (id 10)");
  EXPECT_EQ(db.value("SELECT count(*) FROM sqlite_master WHERE name LIKE '%dj_h_unique'"), "10");
}

// A file of the version before the starter other-income and expense types: a list left empty gets
// the common types (other income can then be saved at once), a list the landlord filled keeps
// its own; the new ids follow the file's highest id.
TEST(SchemaUpgrade, AnOlderFileWithoutIncomeOrExpenseTypesGetsTheCommonOnes) {
  for (const bool ownExpenseTypes : {false, true}) {
    SCOPED_TRACE(ownExpenseTypes ? "own expense types" : "no types");
    RawDb db;
    QString error;
    ASSERT_TRUE(db::createSchema(db.handle(), &error)) << error.toStdString();
    db.exec("INSERT INTO baseinfo(id, flag, code) VALUES(40, 13, '单间')");
    if (ownExpenseTypes) db.exec("INSERT INTO baseinfo(id, flag, code) VALUES(41, 22, '杂费')");
    db.exec("PRAGMA user_version = 13");
    ASSERT_TRUE(db::upgradeSchema(db.handle(), &error)) << error.toStdString();
    EXPECT_EQ(db.rows("SELECT code FROM baseinfo WHERE flag = 114 ORDER BY id"), db::kStarterOtherIncomeTypes);
    EXPECT_EQ(db.rows("SELECT code FROM baseinfo WHERE flag = 22 ORDER BY id"),
              ownExpenseTypes ? QStringList{"杂费"} : db::kStarterExpenseTypes);
    EXPECT_EQ(db.value("SELECT min(id) FROM baseinfo WHERE flag = 114"), ownExpenseTypes ? "42" : "41");
    EXPECT_EQ(db.value("SELECT id FROM maxvalue WHERE tablename = 'baseinfo'"), db.value("SELECT max(id) FROM baseinfo"));
    EXPECT_EQ(db.value("SELECT count(*) FROM baseinfo WHERE flag = 13"), "1") << "other lists stay as they were";
  }
}

// First value of a native query on a raw handle, "<no row>" when none.
QString nativeValue(sqlite3* handle, const QString& sql) {
  sqlite3_stmt* st = nullptr;
  QString out = QStringLiteral("<no row>");
  if (sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    out = text ? QString::fromUtf8(text) : QStringLiteral("<null>");
  }
  sqlite3_finalize(st);
  return out;
}

// Two operators on one data file: each connection's report work tables are its own, the
// file's tables stay untouched, and datasets edit and roll back the connection's rows.
TEST(WorkTables, TwoConnectionsBuildTheirReportsWithoutMixingRows) {
  QTemporaryDir dir;
  const QString file = dir.filePath("fw.mdb");
  QString error;
  auto first = db::Connection::openOrCreate(file, &error);  // the path that creates the file
  ASSERT_TRUE(first) << error.toStdString();
  auto second = db::Connection::open(file, &error);  // the path that opens an existing one
  ASSERT_TRUE(second) << error.toStdString();

  struct Work {
    const char* table;
    const char* column;
  };
  const Work works[] = {{"dzday", "glc"},   {"start_month_yw", "glc"}, {"start_month", "glc"},
                        {"tmp_xzt", "glc"}, {"stat_bt", "je"},         {"stat_tj", "je"},
                        {"drb", "glc"},     {"plcb", "glc"}};
  const QString layout = QStringLiteral(
      "SELECT group_concat(name || ' ' || type, ',') FROM pragma_table_info('%1', '%2')");
  for (const Work& w : works) {
    SCOPED_TRACE(w.table);
    first->execute(QStringLiteral("insert into %1(%2) values(1)").arg(w.table, w.column));
    second->execute(QStringLiteral("delete * from %1").arg(w.table));
    EXPECT_EQ(first->scalar(QStringLiteral("select count(*) from %1").arg(w.table)).toInt(), 1);
    EXPECT_EQ(second->scalar(QStringLiteral("select count(*) from %1").arg(w.table)).toInt(), 0);
    // The connection's copy has the columns and types of the file's table.
    const QString own = nativeValue(second->handle(), layout.arg(w.table, "temp"));
    EXPECT_FALSE(own.isEmpty());
    EXPECT_EQ(own, nativeValue(second->handle(), layout.arg(w.table, "main")));
  }

  // The ledger of each operator: the second's rebuild leaves the first's rows alone.
  first->execute("delete * from dzday");
  first->execute("insert into dzday(fw_code, dh, ssje) values('A#101', 'Sfd0000001', 100)");
  second->execute("insert into dzday(fw_code, dh, ssje) values('B#201', 'Sfd0000002', 200)");
  second->execute("insert into dzday(fw_code, dh, ssje) values('B#202', 'Sfd0000003', 300)");
  EXPECT_EQ(first->scalar("select sum(ssje) from dzday").toDouble(), 100);
  EXPECT_EQ(second->scalar("select sum(ssje) from dzday").toDouble(), 500);

  // A dataset edits its own connection's row; a rebuild rolled back restores the rows.
  db::Query q(second.get());
  q.open("select * from dzday where fw_code='B#201'");
  ASSERT_EQ(q.recordCount(), 1);
  q.setValue("ssje", 250.0);
  q.post();
  EXPECT_EQ(second->scalar("select sum(ssje) from dzday").toDouble(), 550);
  {
    db::Transaction t(*second);
    second->execute("delete * from dzday");
    second->execute("insert into baseinfo(flag, code) values(4, 'X#1')");
  }
  EXPECT_EQ(second->scalar("select sum(ssje) from dzday").toDouble(), 550);
  EXPECT_EQ(second->scalar("select count(*) from baseinfo where code='X#1'").toInt(), 0);
  EXPECT_EQ(first->scalar("select sum(ssje) from dzday").toDouble(), 100);

  // Business tables stay shared: a house written by one operator is seen by the other.
  first->execute("insert into baseinfo(flag, code) values(4, 'C#301')");
  EXPECT_EQ(second->scalar("select count(*) from baseinfo where code='C#301'").toInt(), 1);

  // The file's own tables of those names hold nothing.
  for (const Work& w : works)
    EXPECT_EQ(nativeValue(first->handle(), QStringLiteral("SELECT count(*) FROM main.%1").arg(w.table)), "0")
        << w.table;
}

}  // namespace

TEST(SchemaUpgrade, AFileOfTheFirstVersionGetsTheColumnsOfANewOne) {
  QString error;
  RawDb fresh;
  ASSERT_TRUE(db::createSchema(fresh.handle(), &error)) << error.toStdString();
  RawDb old;
  ASSERT_TRUE(db::createSchema(old.handle(), &error)) << error.toStdString();
  makeFirstVersion(old);
  old.exec("INSERT INTO gz(id) VALUES(7)");
  ASSERT_TRUE(db::upgradeSchema(old.handle(), &error)) << error.toStdString();
  EXPECT_EQ(old.value("PRAGMA user_version"), QString::number(db::schemaVersion()));
  for (const char* t : {"mon", "yb", "gz"}) {
    const QString info = QStringLiteral("PRAGMA table_info(%1)").arg(t);
    EXPECT_EQ(old.rows(info), fresh.rows(info)) << t;
  }
  EXPECT_EQ(old.value("SELECT id || '|' || je FROM gz"), "7|0.0");
  const char* indexes = "SELECT name || ' ' || sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name";
  EXPECT_EQ(old.rows(indexes), fresh.rows(indexes));
}

// A file of version 5 still has the bill index on fw_id alone; the upgrade drops it, keeps the
// bills and leaves the indexes of a new file.
TEST(SchemaUpgrade, AFileOfVersionFiveLosesTheRedundantBillIndex) {
  QString error;
  RawDb fresh;
  ASSERT_TRUE(db::createSchema(fresh.handle(), &error)) << error.toStdString();
  RawDb old;
  ASSERT_TRUE(db::createSchema(old.handle(), &error)) << error.toStdString();
  old.exec("CREATE INDEX cb_fw_id ON cb(fw_id)");
  old.exec("INSERT INTO cb(id, fw_id, thismonth) VALUES(1, 7, '202501'), (2, 7, '202502')");
  old.exec("PRAGMA user_version = 5");
  ASSERT_TRUE(db::upgradeSchema(old.handle(), &error)) << error.toStdString();
  EXPECT_EQ(old.value("PRAGMA user_version"), QString::number(db::schemaVersion()));
  EXPECT_EQ(old.value("SELECT count(*) FROM sqlite_master WHERE name = 'cb_fw_id'"), "0");
  EXPECT_EQ(old.value("SELECT count(*) FROM cb WHERE fw_id = 7"), "2");
  const char* indexes = "SELECT name || ' ' || sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name";
  EXPECT_EQ(old.rows(indexes), fresh.rows(indexes));
}
