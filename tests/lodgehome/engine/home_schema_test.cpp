// Every table and column that lodgehome reads and writes exists in a new data file.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "platform/db/db.h"

namespace {

// "field1..6" stands for field1 to field6.
QStringList expand(const char* names) {
  // Splits a range into prefix, first and last number: "isby21..35" gives isby, 21 and 35. The
  // prefix admits no digits, so the whole first number lands in the second group. A name such as
  // cw_id1 has no dots and does not match.
  static const QRegularExpression range(QStringLiteral("^([a-z_]+)(\\d+)\\.\\.(\\d+)$"));
  QStringList out;
  // The lists are adjacent string literals joined by the compiler, so each piece needs a space
  // before the next one or two names would fuse into one. Skipping empty parts makes a doubled
  // space harmless.
  for (const QString& n : QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const auto m = range.match(n);
    if (!m.hasMatch()) {
      out << n;
      continue;
    }
    // Both ends are included: "yj1..4" yields yj1, yj2, yj3 and yj4. A range written backwards
    // yields nothing, and its columns would go unchecked without any failure.
    for (int i = m.captured(2).toInt(); i <= m.captured(3).toInt(); ++i) out << m.captured(1) + QString::number(i);
  }
  return out;
}

// One table with its columns, separated by spaces in the notation that expand() reads.
struct TableColumns {
  const char* table;
  const char* columns;
};

// Names must be in lower case, because the database's names are lowered before the comparison and
// these are not. The check runs one way: a column missing from the database fails, while one that
// exists there but is not listed here goes unnoticed. A column that lodgehome starts to use is
// therefore covered only once it is added here.
const TableColumns kLayout[] = {
    {"baseinfo",
     "id flag code name bm_id expand1..30 field1..6 is_field1..6 isby1..9 isby21..35 js_man js_date tp istrue "
     "ckzj zjyxq yskye dxze zkhname cw_id cw_code cw_id1 cw_code1 title list qy lc fwlx snss zxqk fwly dh lxr "
     "body photo1 zjfw qymc1 xztg www_date yj1..4 tp1 z1..4 z11 z21 z31 z41 zd1..4 sbsl1..20"},
    {"client_into",
     "id glc fw_id fw_code fwcode bm_id kh_id zkhname lxdh sfzh kh_id1..5 jzlx jzlx_old jzlx_id sflx_type fwzj "
     "yj1..4 sbyj yjfy rzds rzqt field1..6 rzfzts hj ysje yskye czje zpq dxze startdate enddate kdrq jfdate zjyxq "
     "zjyxq_zx zjdzrq jznum cs_cb_date rs ls df mq isdsf isswf isls memo kdr oprname tfdate cw_id cw_code cw_id1 "
     "cw_code1 js_man js_date istrue"},
    {"cb",
     "id thismonth cb_year cb_month upthismonth glc fw_id fw_code fwcode lxr lxdh sfzh kh_id jzlx jfdate jfdate1 "
     "zfdate enddate uprs rs rsyl upls ls lsyl upydl df ydl upmqyl mq mqyl isrs isls isdb ismq up_rs1 up_ls1 "
     "up_db1 up_mq1 rsprice sfprice dfprice mqprice rsfy lsfy ydfy mqfy fwzj fwzj_new dsf swf field1..6 znj qfday "
     "zj zjdf up_yskye ysje ssje yskye dxze cbdatetime up_cbdatetime cb_update cb_thisdate cldate zjyxq iscb "
     "istrue isqdtf mans zsb zdb sflx_type memo oprman_cb oprman_sf otherfy otherfy_dq js_man js_date isover"},
    {"tf",
     "id glc fw_id fw_code lxr lxdh jzlx fwzj dsf swf field1..6 yj yj1..4 cw_id cw_code cw_id1 cw_code1 rskd lskd "
     "dbkd mqkd uprs upls upydl upmqyl rsyl1 lsyl1 ydl1 mqyl1 rsfy lsfy ydfy mqfy yskye thfz wyj tfje tfdate "
     "cldate kdr dxze memo sflx_type js_man js_date"},
    {"bfy",
     "id fw_id code glc khname expand9 expand20 yj fwzj dsf swf field1..6 rsfy lsfy ydfy mqfy znj hj up_yskye "
     "yskye sflx_type js_man js_date"},
    {"dzday",
     "thismonth czy fw_id fw_code glc khname memo1 dh zj cqgf yj dj wyj rsf lsf df mqf dsf qtf field1..6 znj pcf "
     "wh czf ssje ysje wsfy gz zjyxq enddate jzlx fwzj_new js_man js_date"},
    {"wcb", "fw_id kh_id jfdate ts"},
    {"wcb1", "glc fw_code zkhname fwzj jfdate startdate jzlx kdrq enddate zjyxq"},
    {"log1", "gn dz fw_code zkhname czr czdate"},
    {"maxvalue", "tablename id"},
    {"cs", "comp lxdh znl fday khbh start_n mrjz rs3 ls3 df3 mq3 md1 md2 md3 ismoney iscb"},
    {"fw_cw", "id expand7 code expand1 expand2 expand20 expand10 zjyxq kh_id zkhname fw_id fw_code"},
    {"cw_sf", "id cw_id cw_code zkhname hj dxze expand9 zjyxq memo js_man js_date"},
    {"fbls", "title list qy lc fwlx snss zxqk fwly dh expand1 lxr body expand5 qymc1 fbrq"},
    {"cb1",
     "thismonth fw_code lxr ysje ssje fwzj rsfy lsfy ydfy mqfy dsf swf field1..6 znj rs1 rs2 rsyl ls1 ls2 lsyl "
     "db1 db2 dbyl mq1 mq2 mqyl xzrq xzje tfrq tfje"},
};

TEST(HomeSchema, NewDataFileHasEveryTableAndColumnOfLodgehome) {
  // Nothing is created or inserted here, so the tables under test are those that createInMemory
  // sets up itself.
  auto connection = db::Connection::createInMemory();
  for (const TableColumns& t : kLayout) {
    db::Query q(connection.get());
    // The condition is never true, so no rows come back, but the result still describes its
    // fields. That lets the check work on empty tables.
    q.open(QStringLiteral("select * from %1 where 1=0").arg(QLatin1String(t.table)));
    QSet<QString> have;
    for (int i = 0; i < q.fieldCount(); ++i) have.insert(q.fieldName(i).toLower());
    // Each missing column is reported as table.column and the loop goes on, so one run lists all
    // the gaps.
    for (const QString& column : expand(t.columns))
      EXPECT_TRUE(have.contains(column)) << t.table << "." << column.toStdString();
  }
}

}  // namespace
