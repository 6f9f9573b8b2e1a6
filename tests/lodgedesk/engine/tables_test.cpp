/*
 * Checks the data file's schema by running a query against each listed table and column, and
 * checks that the maintenance run leaves rows of an unknown kind alone. Both tests use the
 * database the fixture provides.
 */
#include "dm_fixture.h"

namespace {

// The tables and columns the shell reads and writes, each present in a new data file.
TEST_F(DataModuleTest, SchemaHoldsTheShellsTablesAndColumns) {
  // Column names are split at single spaces and adjacent literals are joined, so a continued line
  // must end in a space: without it expand5 and expand6 would become one unknown name. A double
  // space would yield an empty name and a failing query.
  const std::pair<const char*, const char*> tables[] = {
      {"baseinfo",
       "id flag code name istrue bm_id main_tree clientflag glbm louc expand1 expand2 expand3 expand4 expand5 "
       "expand6 expand7 expand8 expand9 expand10 expand11 expand12 expand13 expand14 expand15 expand16 expand17 "
       "expand18 expand19 expand20 expand21 expand22 expand23 expand24 expand25 expand30 field1 field6 is_field1 "
       "is_field6 isby1 isby9 isby21 isby35 is_sc tp tp1 fwlx qymc dxze zdb ckzj bszj wsfy yskye yj1 yj4 z1 z4 "
       "z11 z21 z31 z41 zd1 zd4 rssh lssh dbsh mqsh bl1 bl4 sbsl1 sbsl20 zjyxq zjyxq_sd zjyxq_ys tq_ts ft_sb "
       "ft_db fkcs bysf byws dqqf dqys is_dz1 is_dz6 dzrq1 dzrq6 dzzj1 dzzj6 dj_h dj_dir js_man js_date is_scxz "
       "scxz_rq cw_id cw_code cw_id1 cw_code1 list qy lc snss zxqk fwly dh lxr qymc1 zjfw photo1 body www_date "
       "xztg title"},
      {"maxvalue", "tablename id"},
      {"log1", "gn dz fw_code zkhname czr czdate"},
      {"emp", "emptype_id dept_id"},
      {"cs",
       "comp lxdh mrjz znl fday khbh start_n start_y rs mq ls df md1 md2 md3 rs2 ls2 df2 mq2 rs1 ls1 db1 mq1 rs11 "
       "ls11 db11 mq11 rs3 ls3 df3 mq3 ismoney iscb iszc ClientFlag currdate"},
      {"client_into",
       "id fw_id fw_code istrue jzlx jzlx_id zjyxq zjyxq_zx kdrq startdate enddate tq_ts hj dj_h js_man js_date "
       "dj_dir zjdzrq isdsf isswf isls kh_id fwzj jfdate jznum rzds rzqt bm_id"},
      {"cb", "id fw_id fw_code isover iscb thismonth cldate ssje fwzj cb_update zjyxq up_cbdatetime cbdatetime "
             "cb_year cb_month dj_h js_man js_date dj_dir"},
      {"tf", "id fw_code tfdate tfje dj_h js_man js_date dj_dir"},
      {"bfy", "id code expand9 hj dj_h js_man js_date dj_dir"},
      {"cb_zj", "id dj_h"}, {"client_into_yz", "id dj_h"}, {"Tf_yz", "id dj_h"}, {"bfy_yz", "id dj_h"},
      {"cb_yz", "id dj_h"},
  };
  for (const auto& [table, columns] : tables)
    for (const QString& column : QString(columns).split(' ')) {
      // The condition 1=0 returns no rows, but SQLite still resolves the names when preparing, so
      // a missing column throws. Expecting rather than asserting lets one run report each missing
      // column.
      db::Query q(&conn());
      EXPECT_NO_THROW(q.open(QStringLiteral("select %1 from %2 where 1=0").arg(column, table)))
          << table << "." << column.toStdString();
    }
  for (const char* legacy : {"log", "mon", "yb", "gz", "dz", "fwcz_wt", "sfyk", "tf1", "cb1", "wcb1"}) {
    db::Query q(&conn());
    EXPECT_NO_THROW(q.open(QStringLiteral("select * from %1").arg(legacy))) << legacy;
  }
}

// A row of a kind no operation knows stays and is counted nowhere.
TEST_F(DataModuleTest, UnknownKindsAreLeftAlone) {
  // An empty code and expand10 of 0 would get a row of flag 4 deleted; with a code it would count
  // as vacant. Flag 77 must prevent both.
  exec("insert into baseinfo(id, flag, code, expand10) values(77, 77, '', 0)");
  // The run is skipped while this flag is set, and the test would then pass without checking
  // anything.
  dm.state.StartupMaintenanceDone = false;
  dm.settings.ReadingDaysAhead = "5";
  dm.settings.ContractExpiryDays = "60";
  dm.StartupMaintenance();
  EXPECT_EQ(count("select count(*) from baseinfo where id=77"), 1);
  EXPECT_EQ(dm.homeCounters.vacantHouses, QStringLiteral("空房数：0"));
}

}  // namespace
