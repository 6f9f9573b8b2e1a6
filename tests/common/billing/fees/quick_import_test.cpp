#include "common/billing/fees/quick_import.h"

#include <QDir>
#include <QFileInfo>
#include <map>

#include "tests/lodgedesk/engine/dm_fixture.h"
#include "common/clients/ascidnum.h"
#include "platform/office/workbook.h"
#include "support/crafted_xlsx.h"
#include "support/road_steps.h"
#include "support/test_data.h"

namespace {

using testdata::u;

// An 18-character ID number with its right check character.
QString idNumber(const char* first17) {
  const QString base = QString::fromLatin1(first17);
  return base + IdCheckChar(base + QLatin1Char('0'));
}

// A file of tests/fixtures. This source's path may be relative to the build folder, so the
// folders around the working folder are tried.
QString fixtureFile(const QString& name) {
  const QString here = QFileInfo(QStringLiteral(__FILE__)).path();
  for (QDir dir = QDir::current();; ) {
    for (const QString& candidate : {dir.filePath(here + u("/../../../../fixtures/") + name),
                                     dir.filePath(u("tests/fixtures/") + name)})
      if (QFileInfo::exists(candidate)) return QFileInfo(candidate).canonicalFilePath();
    if (!dir.cdUp()) return name;
  }
}

// A sheet row from 1-based column numbers and values.
using Cells = std::map<int, QVariant>;
QVariantList importRow(const Cells& cells) {
  QVariantList row(30);
  for (const auto& [column, value] : cells) row[column - 1] = value;
  return row;
}

// A let row: building, room, tenant, ID number and the contract; more cells on top.
Cells letRow(const char* building, const char* room, const char* tenant, const QString& id, Cells more = {}) {
  Cells cells = {{1, u(building)},
                 {2, u(room)},
                 {3, u("N-") + u(room)},
                 {4, u(tenant)},
                 {5, id},
                 {6, 13800000001.0},
                 {7, u("季度交租")},
                 {8, 31.0},
                 {9, 100.0},
                 {10, QDate(2024, 3, 31)},
                 {11, 1200.0},
                 {14, 30.0},
                 {20, 4.5},
                 {24, 45.5},
                 {25, QDate(2024, 1, 1)},
                 {26, QDate(2024, 12, 31)},
                 {27, 2400.0},
                 {28, 3600.0},
                 {29, 6000.0},
                 {30, 5400.0}};
  for (const auto& [column, value] : more) cells[column] = value;
  return cells;
}

class QuickImport : public DataModuleTest {
 protected:
  QuickImport() {
    dm.state.RightDataOperation = true;
    dm.state.RightSettleCharges = true;
    dm.settings.CustomFeeNames[0] = u("管理费");
    dm.settings.MeterNames[0] = u("热水");
    InstallRegionCodeFile();
    LoadRegionCodeFile(install.file(QStringLiteral("regioncode.dat")));
  }

  // The template's caption row.
  QVariantList captions() const {
    QVariantList list;
    for (const auto& column : quickimport::SheetColumns(dm.settings)) list << column.caption;
    return list;
  }
  // A workbook of two caption rows and the given rows from sheet row 3.
  QString workbook(const QList<Cells>& rows) {
    const QString path = install.file(QStringLiteral("import.xlsx"));
    office::XlsxWriter book(path);
    book.writeRow({u("客户资料")}, true);
    book.writeRow(captions(), true);
    for (const Cells& row : rows) book.writeRow(importRow(row));
    QString error;
    EXPECT_TRUE(book.close(&error)) << error.toStdString();
    return path;
  }
  quickimport::Staged read(const QString& path) {
    quickimport::ReadResult result;
    QString error;
    EXPECT_TRUE(quickimport::ReadSheet(conn(), path, &result, &error)) << error.toStdString();
    return result.rows;
  }
  quickimport::SaveResult importRows(const QList<Cells>& rows) {
    return quickimport::SaveStaged(dm, read(workbook(rows)));
  }
  QString text(const QString& sql) { return testdata::text(conn(), sql); }
  QString house(const QString& code, const char* column) {
    return text(QStringLiteral("select %1 from baseinfo where flag=4 and code='%2'").arg(QLatin1String(column), code));
  }
  QString client(const QString& name, const char* column) {
    return text(QStringLiteral("select %1 from baseinfo where flag=2 and name='%2' order by id desc")
                    .arg(QLatin1String(column), name));
  }
  QString tenancy(const QString& code, const char* column) {
    return text(QStringLiteral("select %1 from client_into where istrue=true and fw_code='%2'").arg(QLatin1String(column), code));
  }
  // What a failed or refused row must not have left: the counts of everything it writes.
  QList<qlonglong> footprint() {
    return {count("select count(*) from baseinfo"), count("select count(*) from client_into"),
            count("select count(*) from maxvalue"), count("select count(*) from log1")};
  }
  // Every key written is recorded: no id of the table lies above its highest maxvalue row.
  void expectIdsRecorded(const char* table, const QString& where = {}) {
    const qlonglong top = count(QStringLiteral("select max(id) from %1 %2").arg(QLatin1String(table), where));
    const qlonglong recorded =
        count(QStringLiteral("select max(id) from maxvalue where tablename='%1'").arg(QLatin1String(table)));
    EXPECT_GE(recorded, top) << table;
  }
};

TEST_F(QuickImport, ImportsBuildingsHousesClientsAndTenanciesEndToEnd) {
  const QString zhang = idNumber("32010219881130456");  // a woman born 1988-11-30 in 南京市玄武区
  const qlonglong oldZhang = testdata::addClient(conn(), {u("张三"), u("1"), idNumber("11010519900307123")});
  const qlonglong vacantOnFile = testdata::addHouse(conn(), {.building = u("C栋"), .room = u("101")});
  const QString doneBefore = text("select count(*) from log1");

  const auto result = importRows({
      letRow("A", "101", "张三", zhang),                                                    // 1
      {{2, u("999")}, {4, u("没有楼栋号的行")}},                                              // skipped
      {{1, u("A")}, {2, u("102")}, {11, 900.0}, {10, u("2024/2/29")}, {24, u("38")}},       // 2 vacant
      letRow("2栋", "201", "李四", QString(), {{7, QVariant()}, {8, 5.0}, {25, u("2024.2.1")}}),  // 3
      letRow("A", "101", "王五", QString()),                                                // 4 same house
      letRow("B", "301", "张三", zhang),                                                    // 5 same client
      letRow("C栋", "101", "赵六", QString()),                                              // 6 vacant on file
  });
  EXPECT_EQ(result.lines, QStringList({u("第4条数据，A栋#101房号已经存在，不进行处理！"),
                                       u("第5条数据，张三该客户资料已经存在，不进行处理！"),
                                       u("第6条数据，C栋#101房号已经存在，不进行处理！")}));
  EXPECT_EQ(result.refused, 0);
  EXPECT_EQ(result.buildings, 3);  // A栋, 2栋, B栋; C栋's house was on file
  EXPECT_EQ(result.houses, 4);
  EXPECT_EQ(result.clients, 3);    // 张三 once, 李四, 赵六
  EXPECT_EQ(result.checkins, 4);

  // Buildings once each, a one-character number named with 栋.
  EXPECT_EQ(testdata::column(conn(), "select expand4 from baseinfo where flag=16 order by id", "expand4"),
            QStringList({u("A栋"), u("2栋"), u("B栋")}));
  // The let house with the row's amounts.
  const QString a101 = u("A栋#101");
  EXPECT_EQ(house(a101, "expand10"), u("True"));
  EXPECT_EQ(house(a101, "expand7"), u("A栋"));
  EXPECT_EQ(house(a101, "dxze"), u("N-101"));
  EXPECT_EQ(house(a101, "zjyxq"), u("2024-03-31"));
  EXPECT_EQ(house(a101, "zjyxq_sd"), u("2024-03-31"));
  EXPECT_EQ(house(a101, "expand5"), u("1200"));
  EXPECT_EQ(house(a101, "field1"), u("30"));
  EXPECT_EQ(house(a101, "z1"), u("4.5"));
  EXPECT_EQ(house(a101, "expand1"), u("45.5"));
  EXPECT_EQ(house(a101, "yj1"), u("2400"));
  EXPECT_EQ(house(a101, "yskye"), u("100"));
  // The vacant house, its text cells read as numbers and dates.
  EXPECT_EQ(house(u("A栋#102"), "expand10"), u("False"));
  EXPECT_EQ(house(u("A栋#102"), "zjyxq"), u("2024-02-29"));
  EXPECT_EQ(house(u("A栋#102"), "expand1"), u("38"));
  EXPECT_EQ(count("select count(*) from client_into where fw_code='A栋#102'"), 0);

  // The new client with what the ID number tells, linked to the house as a check-in links it.
  const QString zhangId = tenancy(a101, "kh_id");
  EXPECT_NE(zhangId.toLongLong(), oldZhang);
  EXPECT_EQ(text("select expand2 from baseinfo where id=" + zhangId), zhang);
  EXPECT_EQ(text("select expand1 from baseinfo where id=" + zhangId), u("女"));
  EXPECT_EQ(text("select expand9 from baseinfo where id=" + zhangId), u("1988-11-30"));
  EXPECT_TRUE(text("select expand5 from baseinfo where id=" + zhangId).contains(u("南京"))) << text("select expand5 from baseinfo where id=" + zhangId).toStdString();
  EXPECT_EQ(text("select expand4 from baseinfo where id=" + zhangId), u("13800000001"));
  EXPECT_EQ(text("select istrue from baseinfo where id=" + zhangId), u("True"));
  // The second row of 张三 with the same ID number rents B栋#301 as the same client.
  EXPECT_EQ(tenancy(u("B栋#301"), "kh_id"), zhangId);
  EXPECT_EQ(text("select zdb from baseinfo where id=" + zhangId), u("B栋#301"));
  EXPECT_EQ(text("select js_man from baseinfo where id=" + zhangId), u("B栋#301"));
  EXPECT_EQ(text("select zjyxq from baseinfo where id=" + zhangId), u("2024-01-01"));
  EXPECT_EQ(client(u("李四"), "js_man"), u("2栋#201"));
  EXPECT_EQ(client(u("李四"), "expand1"), QString());  // no ID number, nothing derived

  // The tenancy as the row gives it.
  EXPECT_EQ(tenancy(a101, "jzlx"), u("季度交租"));
  EXPECT_EQ(tenancy(a101, "jzlx_old"), u("季度交租"));
  EXPECT_EQ(tenancy(a101, "jfdate"), u("0"));  // day 31 settles at month end
  // Kept apart as the check-in's own: payments overwrite the settlement day and contract end.
  EXPECT_EQ(tenancy(a101, "jfdate_old"), u("0"));
  EXPECT_FALSE(tenancy(a101, "enddate").isEmpty());
  EXPECT_EQ(tenancy(a101, "enddate_old"), tenancy(a101, "enddate"));
  EXPECT_EQ(tenancy(a101, "hth"), tenancy(a101, "id"));
  EXPECT_EQ(tenancy(a101, "fwcode"), u("N-101"));
  EXPECT_EQ(tenancy(a101, "glc"), u("A栋"));
  EXPECT_EQ(tenancy(a101, "startdate"), u("2024-01-01"));
  EXPECT_EQ(tenancy(a101, "kdrq"), u("2024-01-01"));
  EXPECT_EQ(tenancy(a101, "zjyxq_zx"), u("2024-03-31"));
  EXPECT_EQ(tenancy(a101, "yskye"), u("600"));
  EXPECT_EQ(tenancy(a101, "sfzh"), zhang);
  EXPECT_EQ(tenancy(u("2栋#201"), "jzlx"), u("月交租"));
  EXPECT_EQ(tenancy(u("2栋#201"), "jfdate"), u("5"));
  EXPECT_EQ(tenancy(u("2栋#201"), "startdate"), u("2024-02-01"));
  // The house on file gets the tenancy and becomes let.
  EXPECT_EQ(tenancy(u("C栋#101"), "fw_id"), QString::number(vacantOnFile));
  EXPECT_EQ(house(u("C栋#101"), "expand10"), u("True"));
  EXPECT_EQ(client(u("赵六"), "zdb"), u("C栋#101"));

  // Document numbers in row order, one audit row each; every id recorded.
  EXPECT_EQ(testdata::column(conn(), "select dj_h from client_into order by id", "dj_h"),
            QStringList({u("Rzd0000001"), u("Rzd0000002"), u("Rzd0000003"), u("Rzd0000004")}));
  EXPECT_EQ(count("select count(*) from log1") - doneBefore.toLongLong(), 4);
  EXPECT_EQ(count("select count(*) from log1 where gn='快速创建资料' and dz='新增'"), 4);
  EXPECT_EQ(dm.state.CurrentFunctionTitle, u("客户入住登记"));
  expectIdsRecorded("baseinfo");
  expectIdsRecorded("client_into");
  EXPECT_GT(dm.NextId(QStringLiteral("baseinfo")), count("select max(id) from baseinfo"));

  // The same sheet again: every house exists and has its tenant; nothing new is written.
  const auto before = footprint();
  const auto again = importRows({letRow("A", "101", "张三", zhang), {{1, u("A")}, {2, u("102")}}});
  EXPECT_EQ(again.lines, QStringList({u("第1条数据，A栋#101房号已经存在，不进行处理！"),
                                      u("第2条数据，A栋#102房号已经存在，不进行处理！")}));
  EXPECT_EQ(footprint(), before);
}

// A let row paid to 2024-03-20 with a balance of 100 leaves the house let with that date and
// balance whether the house is new or a vacant one on file, and its first bill follows on.
// A let row onto a vacant house on file lets it as a new house would be: the row's paid-up-to
// date, balance and terms (rent 1200 where the house said 1000, its fees), so that its bills
// charge and renew the rent the stay says.
TEST_F(QuickImport, ALetRowOnAVacantHouseOnFileTakesItsTermsDateAndBalance) {
  struct Case {
    const char* name;
    const char* room;
    bool onFile;
  };
  const Case cases[] = {{"new house", "101", false}, {"vacant house on file", "102", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString code = u("A栋#") + u(c.room);
    if (c.onFile)
      testdata::addHouse(conn(), {.building = u("A栋"), .room = u(c.room), .rent = 1000},
                         {{"z1", 0}, {"z2", 0}, {"z3", 0}, {"z4", 0}, {"rssh", 0}, {"lssh", 0}, {"dbsh", 0}, {"mqsh", 0},
                          {"expand13", 0}, {"expand14", 0}, {"field1", 0}});
    const auto result = importRows({letRow("A", c.room, "张三", QString(),
                                           {{7, u("月交租")}, {8, 20.0}, {9, 100.0}, {10, QDate(2024, 3, 20)},
                                            {11, 1200.0}, {12, 30.0}, {13, 20.0}, {14, 15.0}, {20, QVariant()}})});
    EXPECT_EQ(result.refused, 0) << result.lines.join(u("\n")).toStdString();
    EXPECT_EQ(house(code, "expand10"), u("True"));
    EXPECT_EQ(house(code, "zjyxq"), u("2024-03-20"));
    EXPECT_EQ(house(code, "zjyxq_sd"), u("2024-03-20"));
    EXPECT_EQ(Money::fromText(house(code, "yskye")), Money::fromYuan(100));
    EXPECT_EQ(house(code, "expand5") + u("/") + house(code, "expand4"), u("1200/2400"));
    EXPECT_EQ(tenancy(code, "fwzj"), u("1200"));

    const bill::SettleResult settled = roadsteps::settle(dm, code, 0, 0);
    ASSERT_TRUE(settled.posted) << settled.message.toStdString();
    db::Query b(&conn());
    b.open(QStringLiteral("select * from cb where id=%1").arg(settled.billId));
    EXPECT_EQ(b.asMoney("fwzj"), Money::fromYuan(1200));
    EXPECT_EQ(b.asMoney("fwzj_new"), Money::fromYuan(1200));
    EXPECT_EQ(b.asMoney("dsf") + b.asMoney("swf") + b.asMoney("field1"), Money::fromYuan(65));
    EXPECT_EQ(b.asMoney("up_yskye"), Money::fromYuan(100));
    EXPECT_EQ(b.asDate("zjyxq"), QDate(2024, 4, 20));
  }
}

// The run decides each row on the file as it is when the row is saved: a vacant house on file
// that another operator let, or a house code another operator made, after the run began is not
// written over; the row is refused with the stale-row message and the other rows go on.
TEST_F(QuickImport, ARowOnAHouseLetOrMadeMeanwhileIsRefused) {
  const qlonglong vacant = testdata::addHouse(conn(), {.building = u("A栋"), .room = u("102"), .rent = 1000});
  const quickimport::Staged staged =
      read(workbook({letRow("A", "101", "张三", QString()), letRow("A", "102", "李四", QString()),
                     letRow("A", "103", "王五", QString())}));
  const auto result = quickimport::SaveStaged(dm, staged, [&](int done, int) {
    if (done != 1) return;
    conn().execute(QStringLiteral("insert into client_into(id,fw_id,fw_code,zkhname,hth,istrue,fwzj) "
                                  "values(900,%1,'%2','%3','HT-900',true,1000)")
                       .arg(vacant)
                       .arg(u("A栋#102"), u("赵六")));
    testdata::addHouse(conn(), {.building = u("A栋"), .room = u("103"), .rent = 800});
  });
  EXPECT_EQ(result.refused, 2) << result.lines.join(u("\n")).toStdString();
  EXPECT_EQ(result.lines.filter(u("该记录已被其他操作员修改，请刷新后再试!")).size(), 2)
      << result.lines.join(u("\n")).toStdString();
  EXPECT_EQ(count(u("select count(*) from client_into where istrue=true and fw_code='A栋#102'")), 1);
  EXPECT_EQ(tenancy(u("A栋#102"), "zkhname"), u("赵六"));
  EXPECT_EQ(house(u("A栋#102"), "expand5"), u("1000"));
  EXPECT_EQ(count(u("select count(*) from baseinfo where flag=4 and code='A栋#103'")), 1);
  EXPECT_EQ(house(u("A栋#103"), "expand5"), u("800"));
  EXPECT_EQ(tenancy(u("A栋#101"), "zkhname"), u("张三"));
}

TEST_F(QuickImport, RefusesRowsWithAReasonBeforeWritingAnything) {
  testdata::addHouse(conn(), {.building = u("A栋"), .room = u("101"), .state = testdata::HouseState::Let});
  const QString good = idNumber("11010519900307123");
  const QString wrongCheck = good.left(17) + (good.endsWith(QLatin1Char('0')) ? u("1") : u("0"));
  struct Case {
    Cells row;
    const char* reason;
  };
  const Case cases[] = {
      {letRow("A", "201", "钱一", wrongCheck), "身份证号不正确！"},
      {letRow("A", "202", "钱二", u("12345")), "身份证号不正确！"},
      {letRow("A", "203", "钱三", good, {{10, u("2024-13-45")}}), "租金有效期日期格式错误！"},
      {letRow("A", "204", "钱四", good, {{25, u("下个月")}}), "开始日期格式错误！"},
      {letRow("A", "205", "钱五", good, {{26, u("2024-02-30")}}), "结束日期格式错误！"},
      {letRow("A", "206", "钱六", good, {{11, u("八百")}}), "每月租金填写不正确，请填写数值！"},
      {letRow("A", "207", "钱七", good, {{14, u("三十")}}), "管理费填写不正确，请填写数值！"},
      {letRow("A", "208", "钱八", good, {{30, u("5,400元")}}), "入住实收金额填写不正确，请填写数值！"},
      {letRow("A", "209", "钱九", good, {{8, QVariant()}}), "结算时间填写不正确！"},
      {letRow("A", "210", "钱十", good, {{8, u("15.5")}}), "结算时间填写不正确！"},
      {letRow("A", "211", "孙一", good, {{7, u("周交租")}}), "收费类型填写不正确！"},
      {letRow("A", "212", "孙二", good, {{25, QDate(2025, 1, 1)}}), "合同开始日期不能大于合同结束日期！"},
      {letRow("A", "213", "", good), "客户名称不能为空！有身份证号或联系电话的行须填写客户名称"},
      {{{1, u("A")}, {2, u(" ")}, {4, u("孙四")}}, "房号不能为空！"},
      {{{1, u("A")}, {2, u("214")}, {9, u("欠五十")}}, "目前结余填写不正确，请填写数值！"},
      {letRow("A", "101", "孙五", good), nullptr},  // the house on file is let: reported, not written
  };
  QList<Cells> rows;
  QStringList expected;
  for (const Case& c : cases) {
    rows << c.row;
    expected << (c.reason ? u("第%1条数据，").arg(rows.size()) + u(c.reason)
                          : u("第%1条数据，A栋#101房号已经存在，不进行处理！").arg(rows.size()));
  }
  // A good row after them is written.
  rows << letRow("A", "220", "周一", good);
  const auto before = footprint();
  const auto result = importRows(rows);
  EXPECT_EQ(result.lines, expected);
  EXPECT_EQ(result.refused, int(std::size(cases)) - 1);
  EXPECT_EQ(result.houses, 1);
  EXPECT_EQ(result.checkins, 1);
  // Only the good row's building, house, client and tenancy (and their ids and audit row).
  const auto after = footprint();
  EXPECT_EQ(after[0] - before[0], 3);
  EXPECT_EQ(after[1] - before[1], 1);
  EXPECT_EQ(after[2] - before[2], 4);
  EXPECT_EQ(after[3] - before[3], 1);
  EXPECT_EQ(count("select count(*) from baseinfo where flag=4 and code like 'A栋#2%'"), 1);
}

TEST_F(QuickImport, MatchesAnExistingClientByNameAndIdNumber) {
  const QString first = idNumber("11010519900307123"), second = idNumber("11010519850101456");
  const qlonglong one = testdata::addClient(conn(), {u("张三"), u("1"), first});
  const qlonglong two = testdata::addClient(conn(), {u("张三"), u("2"), second});
  testdata::addClient(conn(), {u("李四"), u("3"), QString()});
  // An ID number ending in the check letter X, on file in capitals and typed in small letters.
  QString withX;
  for (int n = 0; !withX.endsWith(QLatin1Char('X')); ++n) withX = idNumber(QStringLiteral("11010519800101%1").arg(n, 3, 10, QLatin1Char('0')).toLatin1().constData());
  const qlonglong wang = testdata::addClient(conn(), {u("王五"), u("4"), withX});
  const auto result = importRows({letRow("A", "101", "张三", second), letRow("A", "102", "张三", idNumber("11010519700101001")),
                                  letRow("A", "103", "李四", QString()), letRow("A", "104", "张三", QString()),
                                  letRow("A", "105", "王五", withX.toLower())});
  EXPECT_EQ(result.lines.size(), 3);
  EXPECT_EQ(tenancy(u("A栋#105"), "kh_id"), QString::number(wang));
  EXPECT_EQ(tenancy(u("A栋#101"), "kh_id"), QString::number(two));
  EXPECT_EQ(text("select zdb from baseinfo where id=" + QString::number(two)), u("A栋#101"));
  EXPECT_EQ(text("select zdb from baseinfo where id=" + QString::number(one)), QString());
  // Another ID number, or none where the client on file has one, is another person.
  const QString third = tenancy(u("A栋#102"), "kh_id");
  EXPECT_NE(third.toLongLong(), one);
  EXPECT_NE(third.toLongLong(), two);
  EXPECT_EQ(tenancy(u("A栋#103"), "kh_id"), client(u("李四"), "min(id)"));
  EXPECT_EQ(count("select count(*) from baseinfo where flag=2 and name='李四'"), 1);
  EXPECT_EQ(count("select count(*) from baseinfo where flag=2 and name='张三'"), 4);
  EXPECT_EQ(result.clients, 2);
}

// Only a current client is on file: a tenant who has left comes back as a new client, and the
// record of the one who left stays as it was.
TEST_F(QuickImport, ATenantWhoLeftIsNotTakenAsOnFile) {
  const QString id = idNumber("11010519900307123");
  testdata::Client left{u("张三"), u("1"), id};
  left.current = false;
  const qlonglong gone = testdata::addClient(conn(), left);
  const auto result = importRows({letRow("A", "101", "张三", id)});
  EXPECT_EQ(result.clients, 1);
  const QString taken = tenancy(u("A栋#101"), "kh_id");
  EXPECT_NE(taken.toLongLong(), gone);
  EXPECT_EQ(text("select expand2 from baseinfo where id=" + taken), id);
  EXPECT_EQ(text("select istrue from baseinfo where id=" + QString::number(gone)), u("False"));
  EXPECT_EQ(text("select zdb from baseinfo where id=" + QString::number(gone)), QString());
}

TEST_F(QuickImport, EachRowIsWrittenWholeOrNotAtAll) {
  conn().executeNative(QStringLiteral(
      "create trigger refuse_client before insert on baseinfo when new.name='坏客户' "
      "begin select raise(abort,'refused'); end"));
  const auto result = importRows({letRow("D", "101", "坏客户", QString()), letRow("D", "102", "好客户", QString())});
  ASSERT_EQ(result.lines.size(), 1);
  EXPECT_TRUE(result.lines.first().startsWith(u("第1条数据，保存失败，此行没有写入："))) << result.lines.first().toStdString();
  EXPECT_EQ(result.refused, 1);
  // The failed row left no building, house, tenancy or id; the next row made the building.
  EXPECT_EQ(count("select count(*) from baseinfo where flag=4 and code='D栋#101'"), 0);
  EXPECT_EQ(count("select count(*) from baseinfo where flag=16 and expand4='D栋'"), 1);
  EXPECT_EQ(count("select count(*) from client_into"), 1);
  EXPECT_EQ(tenancy(u("D栋#102"), "dj_h"), u("Rzd0000001"));
  EXPECT_EQ(count("select count(*) from maxvalue where tablename='client_into'"), 1);
  expectIdsRecorded("baseinfo");
}

TEST_F(QuickImport, SavingNeedsTheDataRight) {
  const quickimport::Staged staged = read(workbook({letRow("A", "101", "张三", QString())}));
  dm.state.RightDataOperation = false;
  const auto before = footprint();
  try {
    quickimport::SaveStaged(dm, staged);
    ADD_FAILURE() << "saved without the data right";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.message(), quickimport::kNoDataRight);
  }
  EXPECT_EQ(footprint(), before);
}

TEST_F(QuickImport, ReadsFromRowThreeIntoTheStagingTable) {
  // Rows 1 and 2 hold the captions; rows without a building are skipped, not ended at; a bad
  // date is staged as written and left to the checks.
  const QString path = install.file(QStringLiteral("rows.xlsx"));
  office::XlsxWriter book(path);
  book.writeRow({u("客户资料")}, true);
  book.writeRow(captions(), true);
  book.writeRow(importRow({{1, u("A")}, {2, 101.0}, {10, u("3/4/2024")}}));
  book.writeRow(importRow({{2, u("102")}}));
  book.writeRow(importRow({{1, u(" B ")}, {2, u("0201")}, {8, u(" 15 ")}, {10, 20240331.0}, {25, 45383.0}}));
  ASSERT_TRUE(book.close());
  const quickimport::Staged staged = read(path);
  db::Query q(&conn());
  q.open(staged.sql());
  ASSERT_EQ(q.recordCount(), 2);
  EXPECT_EQ(q.asString("expand7"), u("A"));
  EXPECT_EQ(q.asString("glc"), u("A"));
  EXPECT_EQ(q.asString("code"), u("101"));
  EXPECT_EQ(q.asString("zjyxq"), u("3/4/2024"));
  EXPECT_EQ(quickimport::RowProblem(q, dm.settings), u("租金有效期日期格式错误！"));
  q.next();
  EXPECT_EQ(q.asString("code"), u("0201"));
  EXPECT_EQ(q.asInt("jfdate"), 15);
  EXPECT_EQ(q.asDate("zjyxq"), QDate(2024, 3, 31));       // yyyymmdd typed as a number
  EXPECT_EQ(q.asDate("startdate"), QDate(2024, 4, 1));    // a spreadsheet day number
  EXPECT_EQ(quickimport::RowProblem(q, dm.settings), QString());

  // Rows after row 3000 are counted, not read.
  const QString longSheet = install.file(QStringLiteral("long.xlsx"));
  {
    office::XlsxWriter many(longSheet);
    many.writeRow({u("客户资料")}, true);
    many.writeRow(captions(), true);
    for (int r = 3; r <= 3002; ++r) many.writeRow({r % 2 || r > 3000 ? QVariant(u("A")) : QVariant(), r});
    ASSERT_TRUE(many.close());
  }
  quickimport::ReadResult longRead;
  QString longError;
  ASSERT_TRUE(quickimport::ReadSheet(conn(), longSheet, &longRead, &longError)) << longError.toStdString();
  q.open(longRead.rows.sql());
  EXPECT_EQ(q.recordCount(), 1499);  // the odd rows 3 to 2999
  q.last();
  EXPECT_EQ(q.asString("code"), u("2999"));
  EXPECT_EQ(longRead.rowsBeyond, 2);

  // A file that is no workbook stages nothing.
  QFile notes(install.file(QStringLiteral("notes.xlsx")));
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("plain text");
  notes.close();
  quickimport::ReadResult none;
  QString error;
  EXPECT_FALSE(quickimport::ReadSheet(conn(), notes.fileName(), &none, &error));
  EXPECT_TRUE(none.rows.isEmpty());
  EXPECT_EQ(count("select count(*) from drb"), 2 + 1499);
}

TEST_F(QuickImport, ReadsAnXlsFileOfASpreadsheetProgram) {
  // Written by a spreadsheet program: two caption rows, a let row, a row without building and a
  // vacant row; ID number and phone typed as text, dates as dates.
  const QString fixture = fixtureFile(u("quick_import.xls"));
  ASSERT_TRUE(QFileInfo::exists(fixture)) << fixture.toStdString();
  const quickimport::Staged staged = read(fixture);
  db::Query q(&conn());
  q.open(staged.sql());
  ASSERT_EQ(q.recordCount(), 2);
  EXPECT_EQ(q.asString("name"), u("陈晨"));
  EXPECT_EQ(q.asString("expand2"), u("320102198811304569"));
  EXPECT_EQ(q.asString("expand4"), u("13900001111"));
  EXPECT_EQ(q.asDate("zjyxq"), QDate(2024, 6, 9));
  EXPECT_EQ(q.asDate("enddate"), QDate(2025, 3, 9));
  EXPECT_EQ(q.asFloat("z2"), 3.5);

  const auto result = quickimport::SaveStaged(dm, staged);
  EXPECT_EQ(result.lines, QStringList());
  EXPECT_EQ(tenancy(u("B栋#201"), "zkhname"), u("陈晨"));
  EXPECT_EQ(tenancy(u("B栋#201"), "jfdate"), u("10"));
  EXPECT_EQ(tenancy(u("B栋#201"), "hj"), u("7500"));
  EXPECT_EQ(house(u("B栋#202"), "expand5"), u("1400"));
  EXPECT_EQ(house(u("B栋#202"), "expand10"), u("False"));
}

TEST_F(QuickImport, TemplateIsAWorkbookToFillInAndItsSampleImports) {
  const quickimport::Staged sample = quickimport::StageSampleRow(conn());
  EXPECT_EQ(count("select count(*) from drb"), 1);
  EXPECT_EQ(text("select glc from drb"), u("管理处"));
  const QString path = install.file(QStringLiteral("template.xlsx"));
  QString error;
  ASSERT_TRUE(quickimport::WriteTemplate(conn(), dm.settings, sample, path, &error)) << error.toStdString();
  testsupport::KeepReportSample(path);

  QList<office::Sheet> sheets;
  ASSERT_TRUE(office::readXlsx(path, &sheets, &error)) << error.toStdString();
  ASSERT_EQ(sheets.size(), 2);
  const QList<QVariantList>& rows = sheets[0].rows;
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].value(0).toString(), u("客户资料"));
  EXPECT_EQ(rows[0].value(6).toString(), u("目前房屋情况"));
  EXPECT_EQ(rows[0].value(24).toString(), u("入住合同信息"));
  QStringList captions;
  for (const QVariant& v : rows[1]) captions << v.toString();
  ASSERT_EQ(captions.size(), 30);
  EXPECT_EQ(captions.first(), u("楼栋号"));
  EXPECT_EQ(captions[13], u("管理费"));
  EXPECT_EQ(captions[19], u("热水单价"));
  EXPECT_EQ(captions.last(), u("入住实收金额"));
  EXPECT_EQ(rows[2].value(0).toString(), u("A栋"));
  EXPECT_EQ(rows[2].value(3).toString(), u("张三"));
  EXPECT_EQ(rows[2].value(7).toDouble(), 15.0);
  EXPECT_EQ(rows[2].value(24).toDate(), QDate(2024, 3, 15));
  // The explanation sheet lists every column with how to fill it in.
  EXPECT_EQ(sheets[1].name, u("填写说明"));
  EXPECT_EQ(sheets[1].rows.size(), 5 + 30);
  EXPECT_EQ(sheets[1].rows.last().value(1).toString(), u("入住实收金额"));
  EXPECT_EQ(sheets[1].rows.last().value(0).toString(), u("AD"));

  // Saving right after the template command writes the sample.
  const auto result = quickimport::SaveStaged(dm, sample);
  EXPECT_EQ(result.lines, QStringList());
  EXPECT_EQ(tenancy(u("A栋#101"), "zkhname"), u("张三"));
  EXPECT_EQ(tenancy(u("A栋#101"), "jfdate"), u("15"));
  // The filled template reads back as the same row.
  const quickimport::Staged again = read(path);
  db::Query q(&conn());
  q.open(again.sql());
  ASSERT_EQ(q.recordCount(), 1);
  EXPECT_EQ(q.asString("expand7"), u("A栋"));
  EXPECT_EQ(q.asDate("startdate"), QDate(2024, 3, 15));
}

}  // namespace

namespace {

using testsupport::XCell;
using testsupport::XRow;

// A sheet row of crafted cells from 1-based column numbers: texts, numbers and dates as a
// spreadsheet writes them, or a crafted cell as it stands.
XRow craftedRow(const Cells& cells, const std::map<int, XCell>& crafted = {}) {
  XRow row(30);
  for (const auto& [column, value] : cells) {
    if (value.typeId() == QMetaType::Double) row[column - 1] = testsupport::xnumber(value.toDouble());
    else if (value.typeId() == QMetaType::QDate) row[column - 1] = testsupport::xtext(value.toDate().toString(Qt::ISODate));
    else row[column - 1] = testsupport::xtext(value.toString());
  }
  for (const auto& [column, cell] : crafted) row[column - 1] = cell;
  return row;
}

}  // namespace

TEST_F(QuickImport, CraftedCellsAreRowErrorsWithTheirReasons) {
  const QString id = idNumber("32010219881130456");
  const QString huge(1000000, QLatin1Char('x'));
  struct Case {
    const char* name;
    int column;
    XCell cell;
    const char* reason;
  } cases[] = {
      {"an error value as the name", 4, testsupport::xerror("#REF!"), "客户名称是错误值#REF!！"},
      {"#REF! typed as the name", 4, testsupport::xtext(u("#REF!")), "客户名称是错误值#REF!！"},
      {"a rent formula without its value", 11, testsupport::xformula(u("K3*2")), "每月租金是没有保存计算结果的公式！"},
      {"a negative rent", 11, testsupport::xnumber(-1000), "每月租金不能小于0！"},
      {"a negative amount received", 30, testsupport::xnumber(-500), "入住实收金额不能小于0！"},
      {"an infinite rent", 11, testsupport::xrawNumber("1e999"), "每月租金填写不正确，请填写数值！"},
      {"a rent beyond any amount", 11, testsupport::xnumber(1e16), "每月租金超出范围！"},
      {"a price with a comma typed for the point", 20, testsupport::xtext(u("0,588")), "热水单价填写不正确，请填写数值！"},
      {"a balance with a comma after a leading zero", 9, testsupport::xtext(u("-0,250")), "目前结余填写不正确，请填写数值！"},
      {"a name of a million characters", 4, testsupport::xtext(huge), "客户名称超过50个字！"},
      {"#N/A as the phone", 6, testsupport::xerror("#N/A"), "联系电话是错误值#N/A！"},
      {"-1 as the phone", 6, testsupport::xnumber(-1), "联系电话不是电话号码！"},
      {"a date as the phone", 6, testsupport::xtext(u("2024-03-01")), "联系电话不是电话号码！"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A good row and the crafted one, in houses of their own.
    const QString building = u("C%1").arg(++n);
    testsupport::CraftedXlsx book;
    XRow captionRow;
    for (const auto& column : quickimport::SheetColumns(dm.settings)) captionRow << testsupport::xtext(column.caption);
    book.addSheet(u("快速创建"), {{testsupport::xtext(u("客户资料"))},
                                  captionRow,
                                  craftedRow(letRow("X", "101", "张三", id, {{1, building}, {4, u("租户") + building}})),
                                  craftedRow(letRow("X", "102", "李四", QString(), {{1, building}}), {{c.column, c.cell}})});
    const QString path = install.file(QStringLiteral("crafted.xlsx"));
    ASSERT_TRUE(book.write(path));
    const auto result = quickimport::SaveStaged(dm, read(path));
    EXPECT_EQ(result.lines, QStringList{u("第2条数据，") + QString::fromUtf8(c.reason)});
    EXPECT_EQ(result.houses, 1);
    EXPECT_EQ(house(building + u("#102"), "id"), QString());
    EXPECT_EQ(house(building + u("#101"), "expand5"), u("1200"));
  }
}

// A number written as text in a cell is read as a number typed in a window: the locale's form
// "1,500" is 1500; text beyond any amount is refused.
TEST_F(QuickImport, ATextNumberIsReadAsATypedOne) {
  const QString id = idNumber("32010219881130456");
  XRow captionRow;
  for (const auto& column : quickimport::SheetColumns(dm.settings)) captionRow << testsupport::xtext(column.caption);
  testsupport::CraftedXlsx book;
  book.addSheet(u("快速创建"), {{testsupport::xtext(u("客户资料"))},
                                captionRow,
                                craftedRow(letRow("T", "101", "张三", id), {{11, testsupport::xtext(u("1,500"))}}),
                                craftedRow(letRow("T", "102", "李四", QString()), {{11, testsupport::xtext(u("1e20"))}})});
  const QString path = install.file(QStringLiteral("text_numbers.xlsx"));
  ASSERT_TRUE(book.write(path));
  const auto result = quickimport::SaveStaged(dm, read(path));
  EXPECT_EQ(result.lines, QStringList{u("第2条数据，每月租金超出范围！")});
  EXPECT_EQ(result.houses, 1);
  EXPECT_EQ(house(u("T栋#101"), "expand5"), u("1500"));
}

TEST_F(QuickImport, ASheetOfAnotherLayoutOrWithoutRowsIsRefusedSayingWhy) {
  const QString id = idNumber("32010219881130456");
  XRow captionRow;
  for (const auto& column : quickimport::SheetColumns(dm.settings)) captionRow << testsupport::xtext(column.caption);
  const XRow band{testsupport::xtext(u("客户资料"))};
  const XRow good = craftedRow(letRow("A", "101", "张三", id));
  using testsupport::xtext;
  struct Case {
    const char* name;
    std::function<void(testsupport::CraftedXlsx&)> build;
    const char* refusal;  // empty when the sheet is read
    int rowsBeyond;
  } cases[] = {
      {"the client sheet",
       [](auto& b) { b.addSheet(u("S"), {{xtext(u("客户名称")), xtext(u("联系电话"))}, {xtext(u("张三")), xtext(u("13800000001"))}}); },
       "第2行第A列的标题应为“楼栋号”，表格中是“张三”", 0},
      {"the reading sheet",
       [](auto& b) { b.addSheet(u("S"), {{xtext(u("抄表月份")), xtext(u("房号"))}, {xtext(u("202501")), xtext(u("A栋#101"))}}); },
       "第2行第A列的标题应为“楼栋号”，表格中是“202501”", 0},
      {"a caption moved", [&](auto& b) {
         XRow moved = captionRow;
         std::swap(moved[3], moved[5]);
         b.addSheet(u("S"), {band, moved, good});
       }, "第D列的标题应为“客户名称”，表格中是“联系电话”", 0},
      {"column letters that overflow",
       [](auto& b) { b.addRawSheet(u("S"), "<row r=\"3\"><c r=\"AAAAAAAAAAAAAAAA3\"><v>1</v></c></row>"); },
       "Excel之外的单元格位置", 0},
      {"a sheet that unpacks to 256 MB",
       [](auto& b) { b.addGeneratedSheet(u("S"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", ' ', 256ll << 20); },
       "解压后超过", 0},
      {"an empty first column", [&](auto& b) {
         XRow noBuilding = good;
         noBuilding[0] = XCell();
         b.addSheet(u("快速创建"), {band, captionRow, noBuilding});
       }, "第一个工作表“快速创建”第3行至第3000行的A列（楼栋号）都是空的", 0},
      {"the data on the second sheet", [&](auto& b) {
         b.addSheet(u("说明"), {band, captionRow});
         b.addSheet(u("数据"), {band, captionRow, good});
       }, "其他1个工作表没有读取", 0},
      {"a value at XFD1048576", [&](auto& b) {
         b.addSheet(u("S"), {band, captionRow, good}, "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>");
       }, "", 0},
      {"a building in row 1048576", [&](auto& b) {
         b.addSheet(u("S"), {band, captionRow, good},
                    "<row r=\"1048576\"><c r=\"A1048576\" t=\"inlineStr\"><is><t>B</t></is></c></row>");
       }, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::CraftedXlsx book;
    c.build(book);
    const QString path = install.file(QStringLiteral("crafted.xlsx"));
    ASSERT_TRUE(book.write(path));
    const auto before = footprint();
    const qlonglong staged = count("select count(*) from drb");
    quickimport::ReadResult result;
    QString error;
    const bool ok = quickimport::ReadSheet(conn(), path, &result, &error);
    EXPECT_EQ(ok, !*c.refusal) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
    if (!ok) {
      EXPECT_EQ(count("select count(*) from drb"), staged);
      EXPECT_TRUE(result.rows.isEmpty());
    } else {
      EXPECT_EQ(count("select count(*) from drb"), staged + 1);
      EXPECT_EQ(result.rowsBeyond, c.rowsBeyond);
    }
    EXPECT_EQ(footprint(), before);
  }
}
