#include <gtest/gtest.h>

#include <QFile>

#include "bill_rows.h"
#include "billing_support.h"
#include "common/billing/readings/batch_reading.h"
#include "common/billing/readings/meter_reading.h"
#include "common/billing/payment/payment.h"
#include "common/billing/payment/settle.h"
#include "common/billing/readings/shared_meters.h"
#include "platform/office/workbook.h"
#include "support/crafted_xlsx.h"

using namespace billrows;

namespace {

qlonglong count(db::Connection& c, const QString& sql) { return c.scalar(sql).toLongLong(); }

// A sheet row: month, house, client, then previous/current of hot, cold, electricity, gas.
QVariantList sheetRow(const QVariant& month, const QString& code, std::array<double, 8> readings) {
  QVariantList row{month, code, u("张三")};
  for (double r : readings) row << r;
  row << u("一区") << 20 << QDate(2024, 3, 20) << 3;
  return row;
}

class Readings : public BillingDm {
 public:
  Readings() {
    dm.state.RightDataOperation = true;
    dm.state.CurrentFunctionTitle = u("每月抄表");
  }
  QString sheetPath() const { return install.file("readings.xlsx"); }
  QString errorPath() const { return install.file("cb_error.txt"); }
  void writeSheet(const QList<QVariantList>& rows) {
    QString error;
    ASSERT_TRUE(office::writeXlsx(sheetPath(), reading::ReadingSheetHeaders(dm.settings.MeterNames), rows, &error))
        << error.toStdString();
  }
  // A new row of house 7 prepared for month `m` (1-12) of 2024 as the reading window prepares it.
  void startNew(db::Query& bills, int m) {
    bills.open("select * from cb where id=0");
    bills.insert();
    bills.setValue("fw_id", 7);
    bills.setValue("fw_code", "1#101");
    QString message;
    const QString month = QString("2024%1").arg(m, 2, 10, QChar('0'));
    EXPECT_TRUE(bill::StartMeterReading(conn(), bill::BillSettings::of(dm), bills, "7", month, u("月交租"), &message))
        << message.toStdString();
  }
  // A new single reading of house 7 for month `m` (1-12) of 2024: hot, cold, electricity, gas.
  reading::SaveOutcome saveNew(int m, std::array<double, 4> readings) {
    db::Query bills(&conn());
    startNew(bills, m);
    const char* cols[] = {"rs", "ls", "df", "mq"};
    for (int i = 0; i < 4; ++i) bills.setValue(cols[i], readings[i]);
    return reading::SaveReading(dm, bills, true, "2024", QString::number(m));
  }
  // House 7 read for `month` (yyyymm) on the stay's cycle, singly or through a batch sheet, its
  // meters unmoved: why the bill was not made, empty when it was.
  QString readHouse7(const QString& month, const QString& cycle, bool batch) {
    if (batch) {
      writeSheet({sheetRow(month, "1#101", {5, 5, 100, 100, 1000, 1000, 0, 0})});
      if (!reading::ImportReadingSheet(conn(), sheetPath()).ok) return QStringLiteral("the sheet was not read");
      return reading::MakeBatchBills(dm, errorPath()).errors.join("\n");
    }
    db::Query bills(&conn());
    QString refusal;
    if (!startHouse7(bills, month, cycle, &refusal)) return refusal;
    return reading::SaveReading(dm, bills, true, month.left(4), QString::number(month.right(2).toInt())).message;
  }
  // A new row of house 7 prepared in the reading window for `month` on `cycle`.
  bool startHouse7(db::Query& bills, const QString& month, const QString& cycle, QString* refusal) {
    bills.open("select * from cb where id=0");
    bills.insert();
    bills.setValue("fw_id", 7);
    bills.setValue("fw_code", "1#101");
    return bill::StartMeterReading(conn(), bill::BillSettings::of(dm), bills, "7", month, cycle, refusal);
  }
  // House 7's bills of April and May 2024 alone, May reading on from April.
  void readAprilAndMay() {
    conn().execute("delete from cb");
    ASSERT_TRUE(saveNew(4, {6, 110, 1100, 1}).posted);
    ASSERT_TRUE(saveNew(5, {7, 120, 1200, 2}).posted);
  }
  // A second let house "1#102" (id 8) with a priceless tenancy, settlement day 1, paid to 2024-05-01.
  void secondHouse() {
    testdata::House h;
    h.id = 8;
    h.building = QStringLiteral("1");
    h.room = QStringLiteral("102");
    h.state = testdata::HouseState::Let;
    h.rent = 500;
    h.rentPaidTo = QDate(2024, 5, 1);
    h.tenant = u("李四");
    testdata::addHouse(conn(), h, {{"z1", 0}, {"z2", 0}, {"z3", 0}, {"z4", 0}, {"rssh", 0}, {"lssh", 0}, {"dbsh", 0}, {"mqsh", 0}});
  }
};

// The rows of a filled sheet against the checks, in one run: each rejected row is reported with
// its position and reason (also in cb_error.txt), every accepted row gets its bill.
TEST_F(Readings, ImportChecksEveryRowAndMakesTheBillsOfTheAcceptedOnes) {
  secondHouse();
  testdata::addHouse(conn(), {.id = 9, .building = "1", .room = "103"});  // vacant
  testdata::Bill paid;
  paid.houseId = 8;
  paid.houseCode = "1#102";
  paid.month = "202404";
  paid.closed = true;
  testdata::addBill(conn(), paid, {{"istrue", true}});
  testdata::Bill open = paid;
  open.month = "202403";
  open.closed = false;
  testdata::addBill(conn(), open, {{"istrue", true}});

  writeSheet({
      sheetRow("202405", "", {5, 6, 100, 110, 1000, 1100, 0, 1}),           // 1 no house
      sheetRow("20245", "1#101", {5, 6, 100, 110, 1000, 1100, 0, 1}),       // 2 five characters
      sheetRow("2024ab", "1#101", {5, 6, 100, 110, 1000, 1100, 0, 1}),      // 3 not digits
      sheetRow("202413", "1#101", {5, 6, 100, 110, 1000, 1100, 0, 1}),      // 4 no such month
      sheetRow("202405", "1#101", {5, 6, 100, 110, 1000, 999, 0, 1}),       // 5 electricity below
      sheetRow("202405", "1#101", {5, 4, 100, 90, 1000, 1100, 0, 1}),       // 6 hot first
      sheetRow("202404", "1#102", {0, 0, 0, 0, 0, 0, 0, 0}),                // 7 paid bill of the month
      sheetRow("202403", "1#102", {0, 0, 0, 0, 0, 0, 0, 0}),                // 8 open bill of the month
      sheetRow("202405", "1#103", {0, 0, 0, 0, 0, 0, 0, 0}),                // 9 vacant
      sheetRow("202405", "9#999", {0, 0, 0, 0, 0, 0, 0, 0}),                // 10 unknown
      sheetRow(202405.0, "1#101", {5, 6, 100, 110, 1000, 1100, 0, 1}),      // 11 good, month as a number
      sheetRow(QVariant(), "1#102", {0, 0, 0, 0, 0, 0, 0, 0}),              // not read: no month
      sheetRow("202405", "1#102", {0, 0, 0, 2, 0, 30, 0, 0}),               // 12 good
      sheetRow("202405", "1#101", {5, 6, 100, 110, 1000, 1100, 0, 1}),      // 13 made by row 11 already
  });
  const reading::ImportResult imported = reading::ImportReadingSheet(conn(), sheetPath());
  ASSERT_TRUE(imported.ok) << imported.message.toStdString();
  EXPECT_EQ(imported.rows, 13);

  const reading::BatchResult r = reading::MakeBatchBills(dm, errorPath());
  const QStringList expected = {
      u("第1条数据：没房号，处理失败"),
      u("第2条数据：1#101没抄表月份或抄表月份格式错误，处理失败"),
      u("第3条数据：1#101没抄表月份或抄表月份格式错误，处理失败"),
      u("第4条数据：1#101没抄表月份或抄表月份格式错误，处理失败"),
      u("第5条数据：1#101的电表现刻度小于前刻度，处理失败，此数据如果是换表，则要单个抄表处理"),
      u("第6条数据：1#101的热水现刻度小于前刻度，处理失败，此数据如果是换表，则要单个抄表处理"),
      u("第7条数据：1#102的202404已经抄过表，不能再生成数据"),
      u("第8条数据：1#102的202403已经抄过表，不能再生成数据"),
      u("第9条数据：1#103无法识别"),
      u("第10条数据：9#999无法识别"),
      u("第13条数据：1#101的202405已经抄过表，不能再生成数据"),
  };
  EXPECT_EQ(r.errors, expected);
  EXPECT_EQ(r.made, 2);
  EXPECT_EQ(reading::LoadErrorLines(errorPath()), expected);

  db::Query b(&conn());
  b.open("select * from cb where thismonth='202405' order by fw_id");
  ASSERT_EQ(b.recordCount(), 2);
  EXPECT_EQ(b.asString("fw_code"), QString("1#101"));
  EXPECT_EQ(b.asString("cb_month"), QString("5"));
  EXPECT_EQ(b.asString("lxr"), u("张三"));
  EXPECT_EQ(b.asMoney("zj"), Money::fromYuan(1106));  // rent 1000 + 12 + 30 + 60 + 4
  EXPECT_EQ(b.asString("dxze"), u("壹仟壹佰零陆元整"));
  EXPECT_EQ(b.asDate("cbdatetime"), QDate(2024, 5, 20));
  EXPECT_EQ(b.asString("oprman_cb"), u("王五"));
  b.next();
  EXPECT_EQ(b.asString("fw_code"), QString("1#102"));
  EXPECT_EQ(b.asFloat("ls"), 2.0);
  EXPECT_EQ(b.asFloat("df"), 30.0);
  EXPECT_NE(b.asString("dj_h"), QString());
  // One audit row for the run.
  EXPECT_EQ(count(conn(), "select count(*) from log1 where gn='批量抄表'"), 1);
  EXPECT_EQ(count(conn(), "select count(*) from log1"), 1);
}

// A row whose bill cannot be computed leaves nothing and is reported; the others are made.
TEST_F(Readings, ARowWhoseComputationFailsIsSkipped) {
  secondHouse();
  conn().execute("update client_into set jfdate=null where fw_id=8");
  writeSheet({sheetRow("202405", "1#102", {0, 0, 0, 0, 0, 0, 0, 0}),
              sheetRow("202405", "1#101", {5, 6, 100, 110, 1000, 1100, 0, 1})});
  ASSERT_TRUE(reading::ImportReadingSheet(conn(), sheetPath()).ok);
  const qlonglong idsBefore = count(conn(), "select count(*) from maxvalue where tablename='cb'");
  const reading::BatchResult r = reading::MakeBatchBills(dm, errorPath());
  ASSERT_EQ(r.errors.size(), 1);
  EXPECT_TRUE(r.errors[0].startsWith(u("第1条数据：1#102："))) << r.errors[0].toStdString();
  EXPECT_EQ(r.made, 1);
  EXPECT_EQ(count(conn(), "select count(*) from cb where fw_id=8"), 0);
  EXPECT_EQ(count(conn(), "select count(*) from cb where fw_id=7"), 1);
  EXPECT_EQ(count(conn(), "select count(*) from maxvalue where tablename='cb'"), idsBefore + 1);
}

// A meter without a caption read below its previous reading is refused as a captioned one is,
// and leaves no bill.
TEST_F(Readings, ALowerReadingOfAMeterWithoutCaptionIsRefused) {
  writeSheet({sheetRow("202405", "1#101", {5, 6, 100, 110, 1000, 999, 0, 1})});
  ASSERT_TRUE(reading::ImportReadingSheet(conn(), sheetPath()).ok);
  dm.settings.MeterNames = {};
  const reading::BatchResult r = reading::MakeBatchBills(dm, errorPath());
  ASSERT_EQ(r.errors.size(), 1);
  EXPECT_TRUE(r.errors[0].contains(u("现刻度小于前刻度"))) << r.errors[0].toStdString();
  EXPECT_EQ(r.made, 0);
  EXPECT_EQ(count(conn(), "select count(*) from cb"), 0);
}

// A workbook that cannot be read leaves the prepared list as it was.
TEST_F(Readings, AFailedOrCancelledImportKeepsTheList) {
  conn().execute("insert into plcb(ts,fw_code) values('202405','1#101')");
  for (const QString& path : {QString(), install.file("missing.xlsx")}) {
    const reading::ImportResult r = reading::ImportReadingSheet(conn(), path);
    EXPECT_FALSE(r.ok);
    // The reader's own reason follows the request to choose a workbook.
    EXPECT_TRUE(r.message.startsWith(u("请选择EXCEL数据表格！\n"))) << r.message.toStdString();
    EXPECT_GT(r.message.size(), u("请选择EXCEL数据表格！\n").size());
    EXPECT_EQ(count(conn(), "select count(*) from plcb"), 1);
  }
}

// The list of the month, exported, filled in by another program, imported and billed.
TEST_F(Readings, ExportedSheetFilledInComesBackAsBills) {
  secondHouse();
  const int listed = reading::FillReadingList(conn(), "202405", /*utilitiesMonthly=*/false);
  ASSERT_EQ(listed, 2);  // both houses' rent runs to May
  ASSERT_TRUE(reading::ExportReadingSheet(conn(), sheetPath(), dm.settings.MeterNames, nullptr));
  if (qEnvironmentVariableIsSet("LODGE_SCREENSHOTS"))
    QFile::copy(sheetPath(), qEnvironmentVariable("LODGE_SCREENSHOTS") + "/reading_sheet.xlsx");

  QList<office::Sheet> sheets;
  ASSERT_TRUE(office::readXlsx(sheetPath(), &sheets));
  QList<QVariantList> rows = sheets.first().rows;
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].mid(0, 5), (QVariantList{u("抄表月份"), u("房号"), u("客户名称"), u("热水前刻度"), u("热水现刻度")}));
  EXPECT_EQ(rows[1][1].toString(), QString("1#101"));
  EXPECT_EQ(rows[1][3].toDouble(), 5.0);  // check-in readings as previous and current
  EXPECT_EQ(rows[1][6].toDouble(), 100.0);
  // The clerk types the current readings.
  rows[1][4] = 6.0;
  rows[1][6] = 110.0;
  rows[1][8] = 1100.0;
  rows[1][10] = 1.0;
  rows[2][6] = 7.0;
  const QStringList headers = [&] {
    QStringList h;
    for (const QVariant& v : rows[0]) h << v.toString();
    return h;
  }();
  ASSERT_TRUE(office::writeXlsx(sheetPath(), headers, rows.mid(1)));

  ASSERT_TRUE(reading::ImportReadingSheet(conn(), sheetPath()).ok);
  const reading::BatchResult r = reading::MakeBatchBills(dm, errorPath());
  EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join("\n").toStdString();
  EXPECT_EQ(r.made, 2);
  EXPECT_EQ(testdata::text(conn(), "select zj from cb where fw_id=7 and thismonth='202405'"), QString("1106"));
  EXPECT_EQ(testdata::text(conn(), "select lsyl from cb where fw_id=8 and thismonth='202405'"), QString("7"));
  // Listing the month again leaves out the houses that have their bill now.
  EXPECT_EQ(reading::FillReadingList(conn(), "202405", false), 0);
}

// A previous reading the sheet holds a hair off the stay's last one (within a millionth of it, or
// of one unit) is taken, and the bill reads on from the stay's own last reading: no unit is lost
// or counted twice between it and the bill before.
TEST_F(Readings, APreviousReadingWithinTheSheetsToleranceReadsOnFromTheLastOne) {
  writeSheet({sheetRow("202405", "1#101", {5, 5, 100.00005, 110, 1000, 1100, 1e-6, 1})});
  ASSERT_TRUE(reading::ImportReadingSheet(conn(), sheetPath()).ok);
  const reading::BatchResult r = reading::MakeBatchBills(dm, errorPath());
  ASSERT_EQ(r.made, 1) << r.errors.join("\n").toStdString();
  db::Query b(&conn());
  b.open("select upls,ls,upmqyl,mq from cb where fw_id=7 and thismonth='202405'");
  EXPECT_EQ(b.asFloat("upls"), 100.0);
  EXPECT_EQ(b.asFloat("ls"), 110.0);
  EXPECT_EQ(b.asFloat("upmqyl"), 0.0);
  EXPECT_EQ(b.asFloat("mq"), 1.0);
}

// The single reading: a second reading of a house and month is refused, paid or open; an edit of
// the existing row is allowed; a month before the check-in is refused only for new readings.
TEST_F(Readings, SingleReadingOncePerHouseAndMonth) {
  db::Query bills(&conn());
  bills.open("select * from cb where id=0");
  const auto newReading = [&](const char* month) {
    bills.insert();
    bills.setValue("fw_id", 7);
    bills.setValue("fw_code", "1#101");
    QString message;
    EXPECT_TRUE(bill::StartMeterReading(conn(), bill::BillSettings::from(dm.settings), bills, "7",
                                        QString("2024") + QString(month).rightJustified(2, '0'), u("月交租"), &message))
        << message.toStdString();
    for (const auto& [col, v] : {std::pair{"rs", 6.0}, {"ls", 110.0}, {"df", 1100.0}, {"mq", 1.0}})
      bills.setValue(col, v);
    return reading::SaveReading(dm, bills, true, "2024", month);
  };
  reading::SaveOutcome first = newReading("5");
  ASSERT_TRUE(first.posted) << first.message.toStdString();
  EXPECT_EQ(testdata::text(conn(), "select cb_month from cb"), QString("05"));
  EXPECT_EQ(testdata::text(conn(), "select zj from cb"), QString("1106"));
  EXPECT_EQ(count(conn(), "select count(*) from log1 where dz='新增' and gn='每月抄表'"), 1);

  conn().execute("update cb set isover=true");  // paid meanwhile
  const reading::SaveOutcome second = newReading("5");
  EXPECT_FALSE(second.posted);
  EXPECT_EQ(second.message, u("一个房号,一个月只能抄表一次，如果是退房，请在退房的地方输入抄表刻度！"));
  bills.cancel();
  EXPECT_EQ(count(conn(), "select count(*) from cb"), 1);

  const reading::SaveOutcome early = newReading("2");
  EXPECT_EQ(early.message, u("抄表月份不能小于入住开始月份!"));
  bills.cancel();

  bills.open("select * from cb");
  bills.edit();
  bills.setValue("df", 1200.0);
  const reading::SaveOutcome edit = reading::SaveReading(dm, bills, false, "2024", "05");
  ASSERT_TRUE(edit.posted) << edit.message.toStdString();
  EXPECT_EQ(testdata::text(conn(), "select zj from cb"), QString("1166"));
  EXPECT_EQ(count(conn(), "select count(*) from cb"), 1);

  dm.state.RightDataOperation = false;
  bills.edit();
  EXPECT_EQ(reading::SaveReading(dm, bills, false, "2024", "05").message, u("你没数据操作权力，不能操作数据！"));
}

// House 7 is paid up to 2024-05-20 (settlement day 20, checked in and read on 2024-03-20): a
// reading whose period does not move that date on charges no rent, and a reading dated before the
// stay or before the previous reading is refused.
TEST_F(Readings, ReadingsBeforeThePaidUpToMonthAndBackwardsReadings) {
  db::Query bills(&conn());
  bills.open("select * from cb where id=0");
  const auto newReading = [&](const char* month) {
    if (bills.state() != db::Query::State::Browse) bills.cancel();
    bills.insert();
    bills.setValue("fw_id", 7);
    bills.setValue("fw_code", "1#101");
    QString message;
    EXPECT_TRUE(bill::StartMeterReading(conn(), bill::BillSettings::from(dm.settings), bills, "7",
                                        QString("2024") + QString(month).rightJustified(2, '0'), u("月交租"), &message))
        << message.toStdString();
    for (const auto& [col, v] : {std::pair{"rs", 6.0}, {"ls", 110.0}, {"df", 1100.0}, {"mq", 1.0}})
      bills.setValue(col, v);
    return reading::SaveReading(dm, bills, true, "2024", month);
  };
  // March, the check-in month: read on the check-in day, the rent already paid to May.
  reading::SaveOutcome o = newReading("3");
  ASSERT_TRUE(o.posted) << o.message.toStdString();
  EXPECT_EQ(testdata::text(conn(), "select fwzj from cb"), QString("0"));
  EXPECT_EQ(testdata::text(conn(), "select zj from cb"), QString("106"));  // 12 + 30 + 60 + 4
  EXPECT_EQ(testdata::text(conn(), "select zjyxq from cb"), QString("2024-05-20"));
  EXPECT_EQ(testdata::text(conn(), "select dxze from cb"), u("壹佰零陆元整"));
  conn().execute("delete from cb");

  // Checked in a day after the settlement day: March's reading would lie before the stay.
  conn().execute("update client_into set startdate='2024-03-21',cs_cb_date='2024-03-21' where id=31");
  o = newReading("3");
  EXPECT_FALSE(o.posted);
  EXPECT_EQ(o.message, u("抄表日期2024-03-20早于入住开始日期2024-03-21，请选择2024-04或以后的抄表月份!"));
  EXPECT_EQ(bill::ReadableMonthOf(conn(), "7", "202403"), "202404") << "the window proposes that month";
  conn().execute("update client_into set startdate='2024-03-20',cs_cb_date='2024-03-20' where id=31");

  // April is read; a March reading entered afterwards would run backwards.
  ASSERT_TRUE(newReading("4").posted);
  o = newReading("3");
  EXPECT_FALSE(o.posted);
  EXPECT_EQ(o.message, u("抄表日期2024-03-20早于上次抄表日期2024-04-20，请选择2024-05或以后的抄表月份!"));
  EXPECT_EQ(count(conn(), "select count(*) from cb"), 1);

  // May's reading moves the paid-up-to date on to June and charges the month's rent.
  o = newReading("5");
  ASSERT_TRUE(o.posted) << o.message.toStdString();
  EXPECT_EQ(testdata::text(conn(), "select fwzj from cb where thismonth='202405'"), QString("1000"));
}

// The month of a new reading's date, and the first month a stay can be read in: a settlement day
// beyond the month (or 0) reads on its last day; a reading on the stay's start day counts.
TEST(ReadingMonths, TheFirstMonthReadOnOrAfterADate) {
  struct Case {
    QDate earliest;
    int settleDay;
    const char* month;
  };
  const Case cases[] = {
      {QDate(2026, 12, 5), 4, "202701"},   // checked in on the 5th, settled the day before
      {QDate(2026, 12, 5), 5, "202612"},   // read on the check-in day itself
      {QDate(2026, 12, 5), 0, "202612"},   // settled at the month's end
      {QDate(2027, 1, 31), 30, "202702"},  // February reads on its last day
      {QDate(2024, 2, 29), 31, "202402"},
      {QDate(), 4, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bill::FirstMonthReadFrom(c.earliest, c.settleDay), QString(c.month)) << c.earliest.toString().toStdString();
  EXPECT_EQ(bill::ReadingDateOfMonth("202702", 31), QDate(2027, 2, 28));
  EXPECT_EQ(bill::ReadingDateOfMonth("202702", 0), QDate(2027, 2, 28));
  EXPECT_EQ(bill::ReadingDateOfMonth("202702", 4), QDate(2027, 2, 4));
}

// The month the reading windows propose for house 7 (settlement day 20, checked in 2024-03-20):
// the month asked for, moved on past the stay's start and its last reading; a house without a stay
// keeps it.
TEST_F(Readings, TheProposedMonthLiesWithinTheStayAndAfterItsLastReading) {
  EXPECT_EQ(bill::ReadableMonthOf(conn(), "7", "202403"), "202403");
  EXPECT_EQ(bill::ReadableMonthOf(conn(), "7", "202406"), "202406");
  conn().execute("update client_into set startdate='2024-03-21' where id=31");
  EXPECT_EQ(bill::ReadableMonthOf(conn(), "7", "202403"), "202404");
  conn().execute("update client_into set startdate='2024-03-20' where id=31");
  ASSERT_TRUE(saveNew(4, {6, 110, 1100, 1}).posted);
  EXPECT_EQ(bill::ReadableMonthOf(conn(), "7", "202403"), "202405");
  EXPECT_EQ(bill::ReadableMonthOf(conn(), "7", "202407"), "202407");
  EXPECT_EQ(bill::ReadableMonthOf(conn(), "999", "202403"), "202403");
}

// April (electricity 1000 -> 1100) and May (1100 -> 1200) are both read when April's reading is
// corrected: May goes on from the corrected reading, so the 200 units are on the two bills once.
// A paid May, or a May read below the corrected reading, refuses the correction.
TEST_F(Readings, ACorrectedReadingIsCarriedIntoTheNextBill) {
  struct Case {
    const char* name;
    double april;
    bool mayPaid;
    const char* may;      // upydl/ydl/ydfy of May's bill after the save
    double mayRise;       // change of May's total
    const char* refused;  // the message's start; empty when saved
  };
  const Case cases[] = {
      {"lower", 1050, false, "1050/150/90", 30, ""},
      {"higher", 1150, false, "1150/50/30", -30, ""},
      {"unchanged", 1100, true, "1100/100/60", 0, ""},
      {"May paid", 1050, true, "1100/100/60", 0, "202405的账单已收费"},
      {"above May's reading", 1250, false, "1100/100/60", 0, "202405的账单从本账单的现刻度起算：(电表刻度)"},
  };
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    dm.state.Product = product;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (product == ProductKind::Home ? "lodgehome " : "lodgedesk ") << c.name);
      ASSERT_NO_FATAL_FAILURE(readAprilAndMay());
      if (c.mayPaid) conn().execute("update cb set isover=true where thismonth='202405'");
      const Money mayBefore = Money::fromYuan(conn().scalar("select zj from cb where thismonth='202405'").toDouble());
      conn().execute("delete from log1");

      db::Query april(&conn());
      april.open("select * from cb where thismonth='202404'");
      april.edit();
      april.setValue("df", c.april);
      const reading::SaveOutcome o = reading::SaveReading(dm, april, false, "2024", "04");
      EXPECT_EQ(o.posted, !*c.refused);
      EXPECT_TRUE(*c.refused ? o.message.startsWith(u(c.refused)) : o.message.isEmpty()) << o.message.toStdString();
      EXPECT_EQ(testdata::rowText(conn(), "select upydl,ydl,ydfy from cb where thismonth='202405'"), c.may);
      EXPECT_EQ(Money::fromYuan(conn().scalar("select zj from cb where thismonth='202405'").toDouble()) - mayBefore,
                Money::fromYuan(c.mayRise));
      if (o.posted) {
        EXPECT_EQ(testdata::text(conn(), "select sum(ydl) from cb"), QString("200"));
        EXPECT_EQ(testdata::text(conn(), "select ssje from cb where thismonth='202405'"),
                  testdata::text(conn(), "select zj from cb where thismonth='202405'"));
      } else {
        EXPECT_EQ(testdata::text(conn(), "select df from cb where thismonth='202404'"), QString("1100"));
        EXPECT_EQ(count(conn(), "select count(*) from log1"), 0);
      }
    }
  }
}

// 编辑 on a stored bill, then 重取前刻度 or the month spun away and back: the row is prepared again
// and reads on from the stay's bill before it, never from itself or from a later bill, and its
// terms stay as stored.
TEST_F(Readings, ABillPreparedAgainForItsCorrectionReadsOnFromTheBillBeforeIt) {
  struct Case {
    const char* name;
    int month;
    bool spunAway;  // prepared for the next month first
    double electricity;
    const char* after;  // upydl/df/ydl of the corrected bill
    const char* units;  // electricity of both bills
  };
  const Case cases[] = {
      {"the newest bill", 5, false, 1250, "1100/1250/150", "250"},
      {"the newest bill, its month spun away and back", 5, true, 1250, "1100/1250/150", "250"},
      {"a bill the next one reads on from", 4, false, 1050, "1000/1050/50", "200"},
  };
  const QString terms = "select cb_update,cb_thisdate,upthismonth,up_cbdatetime,up_yskye,zfdate,jzlx,fwzj from cb where id=";
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    dm.state.Product = product;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (product == ProductKind::Home ? "lodgehome " : "lodgedesk ") << c.name);
      ASSERT_NO_FATAL_FAILURE(readAprilAndMay());
      const QString month = QString("2024%1").arg(c.month, 2, 10, QChar('0'));
      const QString id = testdata::text(conn(), "select id from cb where thismonth='" + month + "'");
      const QString termsBefore = testdata::rowText(conn(), terms + id);

      db::Query bill(&conn());
      bill.open("select * from cb where id=" + id);
      bill.edit();
      QString message;
      if (c.spunAway)
        ASSERT_TRUE(bill::StartMeterReading(conn(), bill::BillSettings::of(dm), bill, "7", "202406", u("月交租"), &message));
      ASSERT_TRUE(bill::StartMeterReading(conn(), bill::BillSettings::of(dm), bill, "7", month, u("月交租"), &message))
          << message.toStdString();
      bill.setValue("df", c.electricity);
      const reading::SaveOutcome o = reading::SaveReading(dm, bill, false, "2024", QString::number(c.month));
      ASSERT_TRUE(o.posted) << o.message.toStdString();
      EXPECT_EQ(testdata::rowText(conn(), "select upydl,df,ydl from cb where id=" + id), c.after);
      EXPECT_EQ(testdata::text(conn(), "select sum(ydl) from cb"), c.units);
      EXPECT_EQ(testdata::text(conn(), "select upydl from cb where thismonth='202405'"),
                testdata::text(conn(), "select df from cb where thismonth='202404'"));
      EXPECT_EQ(testdata::rowText(conn(), terms + id), termsBefore);
    }
  }
}

// A stored bill corrected in the reading window under another month would read on from its own
// readings and charge its rent period twice: the save is refused and the file kept as it was.
TEST_F(Readings, AStoredBillIsNotCorrectedIntoAnotherMonth) {
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    dm.state.Product = product;
    for (const char* month : {"03", "05"}) {
      SCOPED_TRACE(testing::Message() << (product == ProductKind::Home ? "lodgehome " : "lodgedesk ") << month);
      conn().execute("delete from cb");
      ASSERT_TRUE(saveNew(4, {6, 110, 1100, 1}).posted);
      const QString before = testdata::rowText(conn(), "select * from cb");
      conn().execute("delete from log1");

      db::Query april(&conn());
      april.open("select * from cb where thismonth='202404'");
      april.edit();
      QString message;
      ASSERT_TRUE(bill::StartMeterReading(conn(), bill::BillSettings::from(dm.settings), april, "7",
                                          QString("2024") + month, u("月交租"), &message))
          << message.toStdString();
      april.setValue("df", april.asFloat("upydl") + 50);
      const reading::SaveOutcome o = reading::SaveReading(dm, april, false, "2024", month);
      EXPECT_FALSE(o.posted);
      EXPECT_EQ(o.message, u("本账单是202404月份的账单，修改抄表不能移到2024%1月份，请用“修改收租、收水电时间段”改变账单的月份！")
                               .arg(month));
      april.cancel();
      EXPECT_EQ(testdata::rowText(conn(), "select * from cb"), before);
      EXPECT_EQ(count(conn(), "select count(*) from log1"), 0);
    }
  }
}

// A new reading goes on from the readings its window prepared the row with: another operator's
// correction of the bill it reads on from that keeps the usage (a meter replaced) but moves the
// reading refuses the save as stale; a previous reading the operator typed over is saved as typed.
TEST_F(Readings, ANewReadingIsRefusedWhenTheReadingsItWentOnFromChangedMeanwhile) {
  struct Case {
    const char* name;
    double typedPrevious;  // the electricity's previous reading typed over; 0 leaves it
    bool aprilMoved;       // April's electricity reading moved meanwhile, its usage kept
    const char* may;       // upydl/df of May's bill; empty when refused
  };
  const Case cases[] = {
      {"as prepared", 0, false, "1100/1200"},
      {"its previous reading typed over", 1150, false, "1150/1200"},
      {"April's reading moved meanwhile", 0, true, ""},
  };
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    dm.state.Product = product;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (product == ProductKind::Home ? "lodgehome " : "lodgedesk ") << c.name);
      conn().execute("delete from cb");
      ASSERT_TRUE(saveNew(4, {6, 110, 1100, 1}).posted);
      db::Query may(&conn());
      ASSERT_NO_FATAL_FAILURE(startNew(may, 5));
      const bill::PreparedReadings prepared = bill::PreparedReadingsOf(may);
      if (c.typedPrevious) may.setValue("upydl", c.typedPrevious);
      may.setValue("df", 1200);
      if (c.aprilMoved) conn().execute("update cb set df=1090 where thismonth='202404'");
      const reading::SaveOutcome o = reading::SaveReading(dm, may, true, "2024", "5", &prepared);
      EXPECT_EQ(o.posted, *c.may != 0);
      if (o.posted)
        EXPECT_EQ(testdata::rowText(conn(), "select upydl,df from cb where thismonth='202405'"), c.may);
      else
        EXPECT_EQ(o.message, db::kRowChangedMessage);
      EXPECT_EQ(count(conn(), "select count(*) from cb where thismonth='202405'"), o.posted ? 1 : 0);
    }
  }
}

// Settlement day 0 reads on the month's last day (29 in February 2024); settlement day 1 moves the
// next settlement back a day on the single road only.
TEST_F(Readings, SettlementDayOfTheReadingDateOnBothRoads) {
  struct Case {
    int settleDay;
    bool batch;
    QDate reading;
    int day;
    QDate nextSettle;
  } cases[] = {
      {0, false, QDate(2024, 2, 29), 29, QDate(2024, 3, 31)},
      {0, true, QDate(2024, 2, 29), 29, QDate(2024, 3, 31)},
      {1, false, QDate(2024, 2, 1), 1, QDate(2024, 2, 29)},
      {1, true, QDate(2024, 2, 1), 1, QDate(2024, 3, 1)},
  };
  conn().execute("update client_into set startdate='2024-01-10',cs_cb_date='2024-01-10' where fw_id=7");
  for (const Case& c : cases) {
    conn().execute("delete from cb");
    conn().execute(QString("update client_into set jfdate=%1 where fw_id=7").arg(c.settleDay));
    const std::string what = std::to_string(c.settleDay) + (c.batch ? " batch" : " single");
    if (c.batch) {
      writeSheet({sheetRow("202402", "1#101", {5, 6, 100, 110, 1000, 1100, 0, 1})});
      ASSERT_TRUE(reading::ImportReadingSheet(conn(), sheetPath()).ok);
      const reading::BatchResult r = reading::MakeBatchBills(dm, errorPath());
      ASSERT_EQ(r.made, 1) << what << r.errors.join("").toStdString();
    } else {
      const reading::SaveOutcome o = saveNew(2, {5, 100, 1000, 0});  // the check-in's readings
      ASSERT_TRUE(o.posted) << what << o.message.toStdString();
    }
    db::Query b(&conn());
    b.open("select * from cb");
    EXPECT_EQ(b.asDate("cbdatetime"), c.reading) << what;
    EXPECT_EQ(b.asInt("jfdate1"), c.day) << what;
    EXPECT_EQ(b.asDate("cb_thisdate"), c.nextSettle) << what;
  }
}

// With a scheduled rent increase the amount in words follows the final total on both roads.
TEST_F(Readings, CapitalsFollowTheStepRentOnBothRoads) {
  dm.settings.UseRentIncrease = "1";
  conn().execute("update baseinfo set is_dz1=true, dzrq1='2024-05-01', dzzj1=1200 where id=7");
  for (const bool batch : {false, true}) {
    conn().execute("delete from cb");
    if (batch) {
      writeSheet({sheetRow("202405", "1#101", {5, 6, 100, 110, 1000, 1100, 0, 1})});
      ASSERT_TRUE(reading::ImportReadingSheet(conn(), sheetPath()).ok);
      ASSERT_EQ(reading::MakeBatchBills(dm, errorPath()).made, 1);
    } else {
      ASSERT_TRUE(saveNew(5, {6, 110, 1100, 1}).posted);
    }
    db::Query b(&conn());
    b.open("select * from cb");
    EXPECT_EQ(b.asMoney("fwzj"), Money::fromYuan(1200)) << batch;
    EXPECT_EQ(b.asMoney("ssje"), Money::fromYuan(1306)) << batch;
    EXPECT_EQ(b.asString("dxze"), u("壹仟叁佰零陆元整")) << batch;
  }
}

// A bill moves the paid-up-to date only over rent it charges, in both programs. House 7 is paid to
// 2024-05-20 at 1000 a month, settlement day 20. May is settled from the house window and left
// open, or never read; then June is read. The June bill's rent runs from where the house and its
// open May bill leave it; once both are paid in order the rent charged is 1000 for every month the
// house's date moved on.
TEST_F(Readings, RentChargedCoversEveryMonthThePaidUpToDateMoves) {
  struct Case {
    ProductKind product;
    const char* cycle;
    bool mayOpen;
    double juneRent;
    QDate juneStart;  // the June bill's rent period start, where it charges rent
    QDate paidTo;     // the June bill's, and the house's once both are paid
  } cases[] = {
      // May's open bill already takes the house to 20 June: June charges its own month.
      {ProductKind::Home, "月交租", true, 1000, QDate(2024, 6, 20), QDate(2024, 7, 20)},
      {ProductKind::Desk, "月交租", true, 1000, QDate(2024, 6, 21), QDate(2024, 7, 20)},
      // May's quarter runs to 20 August: June neither charges rent nor moves the date.
      {ProductKind::Home, "季度交租", true, 0, QDate(), QDate(2024, 8, 20)},
      {ProductKind::Desk, "季度交租", true, 0, QDate(), QDate(2024, 8, 20)},
      // May never read: June charges May's month as well as its own period.
      {ProductKind::Home, "月交租", false, 2000, QDate(2024, 5, 20), QDate(2024, 7, 20)},
      {ProductKind::Desk, "月交租", false, 2000, QDate(2024, 5, 21), QDate(2024, 7, 20)},
      {ProductKind::Home, "季度交租", false, 4000, QDate(2024, 5, 20), QDate(2024, 9, 20)},
      {ProductKind::Desk, "季度交租", false, 4000, QDate(2024, 5, 21), QDate(2024, 9, 20)},
  };
  db::Query bills(&conn());
  const auto typeReadings = [&](double step) {
    for (const auto& [col, v] : {std::pair{"rs", 5.0}, {"ls", 100.0}, {"df", 1000.0}, {"mq", 0.0}})
      bills.setValue(col, v + step);
  };
  const auto readJune = [&](const char* cycle) {
    bills.open("select * from cb where id=0");
    bills.insert();
    bills.setValue("fw_id", 7);
    bills.setValue("fw_code", "1#101");
    QString message;
    EXPECT_TRUE(bill::StartMeterReading(conn(), bill::BillSettings::of(dm), bills, "7", "202406", u(cycle), &message))
        << message.toStdString();
    typeReadings(2);
    return reading::SaveReading(dm, bills, true, "2024", "6");
  };
  const auto startOver = [&](ProductKind product, const char* cycle, const char* housePaidTo) {
    dm.state.Product = product;
    conn().execute("delete from cb");
    conn().execute(QStringLiteral("update baseinfo set zjyxq='%1',yskye=0 where id=7").arg(housePaidTo));
    testdata::updateRow(conn(), "client_into", 31, {{"jzlx", u(cycle)}});
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.product == ProductKind::Home ? "home " : "desk ") + c.cycle +
                             (c.mayOpen ? " May open" : " May skipped");
    startOver(c.product, c.cycle, "2024-05-20");
    if (c.mayOpen) {
      const bill::SettleStart start = bill::StartSettle(dm, bills, "7");
      ASSERT_EQ(start.next, bill::SettleStart::Next::EnterReadings) << what << start.message.toStdString();
      typeReadings(1);
      const bill::SettleResult may = bill::FinishSettle(dm, bills, "7", start.month);
      ASSERT_TRUE(may.posted) << what << may.message.toStdString();
    }
    const reading::SaveOutcome june = readJune(c.cycle);
    ASSERT_TRUE(june.posted) << what << june.message.toStdString();

    db::Query b(&conn());
    b.open("select * from cb where thismonth='202406'");
    EXPECT_EQ(b.asMoney("fwzj"), Money::fromYuan(c.juneRent)) << what;
    const auto day = [](const QDate& d) { return d.toString(Qt::ISODate).toStdString(); };
    EXPECT_EQ(day(b.asDate("zjyxq")), day(c.paidTo)) << what;
    if (c.juneStart.isValid()) EXPECT_EQ(day(b.asDate("cb_update")), day(c.juneStart)) << what;

    db::Query open(&conn());
    open.open("select id from cb where isover=false order by thismonth");
    QList<qlonglong> ids;
    for (open.first(); !open.eof(); open.next()) ids << open.asInt("id");
    for (qlonglong id : ids) {
      db::Query row(&conn());
      row.open(QStringLiteral("select * from cb where id=%1").arg(id));
      const Money due = row.asMoney("ssje");
      row.edit();
      row.setValue("cldate", Clock::today());
      const bill::PaymentResult paid = bill::ConfirmPayment(dm, row, due);
      ASSERT_TRUE(paid.paid) << what << paid.message.toStdString();
    }
    db::Query house(&conn());
    house.open("select zjyxq from baseinfo where id=7");
    const QDate housePaidTo = house.asDate("zjyxq");
    EXPECT_EQ(day(housePaidTo), day(c.paidTo)) << what;
    const int months = (housePaidTo.year() - 2024) * 12 + housePaidTo.month() - 5;
    EXPECT_EQ(Money::fromVariant(conn().scalar("select sum(fwzj) from cb")), Money::fromYuan(1000.0 * months)) << what;
  }
  // A house whose paid-up-to date was never set gives no start to count months from: June charges
  // its own month, not every month since 2000.
  startOver(ProductKind::Desk, "月交租", "2000-01-01");
  ASSERT_TRUE(readJune("月交租").posted);
  EXPECT_EQ(Money::fromVariant(conn().scalar("select fwzj from cb")), Money::fromYuan(1000));
}

// Another operator renews the stay to a quarterly type while the reading window is open on its
// monthly one: the new bill is of the stored type, and so are its next settlement date (the 20th
// three months on) and its previous month (a whole quarter back, utilities not monthly).
TEST_F(Readings, ANewBillTakesItsDatesFromThePaymentTypeStoredAtItsSave) {
  dm.settings.UtilitiesMonthly = "0";
  for (ProductKind product : {ProductKind::Home, ProductKind::Desk}) {
    SCOPED_TRACE(product == ProductKind::Home ? "lodgehome" : "lodgedesk");
    dm.state.Product = product;
    conn().execute("delete from cb");
    conn().execute("update baseinfo set zjyxq='2024-05-20',yskye=0 where id=7");
    testdata::updateRow(conn(), "client_into", 31, {{"jzlx", u("月交租")}});
    db::Query bills(&conn());
    QString message;
    ASSERT_TRUE(startHouse7(bills, "202406", u("月交租"), &message)) << message.toStdString();
    for (const auto& [col, v] : {std::pair{"rs", 6.0}, {"ls", 101.0}, {"df", 1001.0}, {"mq", 1.0}}) bills.setValue(col, v);
    testdata::updateRow(conn(), "client_into", 31, {{"jzlx", u("季度交租")}});
    const reading::SaveOutcome o = reading::SaveReading(dm, bills, true, "2024", "6");
    ASSERT_TRUE(o.posted) << o.message.toStdString();
    EXPECT_EQ(testdata::rowText(conn(), "select jzlx,cb_thisdate,upthismonth from cb where thismonth='202406'"),
              u("季度交租/2024-09-20/202403"));
  }
}

// The months a reading moves the house's paid-up-to date over are each charged at the rent in
// force on their first day, with their fees, on the single reading and the batch alike; a house
// whose date was never set gets no bill without rent. House 7 at 1000 a month, no meter moving.
TEST_F(Readings, EveryMonthAReadingMovesOverIsChargedAtItsOwnRentWithItsFees) {
  struct Step {
    bool inForce;
    const char* date;
    double rent;
  };
  struct Case {
    const char* name;
    ProductKind product;
    const char* cycle;
    int settleDay;
    const char* housePaidTo;
    const char* month;       // the bill read
    std::array<Step, 2> steps;
    std::array<double, 3> fees;  // TV, other, custom 1 a month
    bool perItem;            // fees kept per item, valid until 2024-05-20
    double rent;             // fwzj; -1: refused
    double renewal;          // fwzj_new
    std::array<double, 3> charged;  // dsf, swf, field1
    const char* paidTo;      // zjyxq
  };
  const Step none{false, "", 0};
  const Case cases[] = {
      // A step inside the month left without a bill: May at 1000, June at 1200.
      {"monthly, May skipped, step 06-01", ProductKind::Desk, "月交租", 20, "2024-05-20", "202406",
       {Step{true, "2024-06-01", 1200}, none}, {}, false, 2200, 1200, {}, "2024-07-20"},
      {"two-monthly, May skipped, step 05-21", ProductKind::Desk, "双月交租", 20, "2024-05-20", "202406",
       {Step{true, "2024-05-21", 1100}, none}, {}, false, 3300, 1100, {}, "2024-08-20"},
      {"two-monthly, May skipped, step 06-21", ProductKind::Desk, "双月交租", 20, "2024-05-20", "202406",
       {Step{true, "2024-06-21", 1100}, none}, {}, false, 3200, 1100, {}, "2024-08-20"},
      {"two-monthly, month end, step 05-01", ProductKind::Desk, "双月交租", 0, "2024-04-30", "202405",
       {Step{true, "2024-05-01", 1100}, none}, {}, false, 3300, 1100, {}, "2024-07-31"},
      // A step on the first day of the bill's own period: charged from that month.
      {"monthly, step on the period's first day", ProductKind::Desk, "月交租", 20, "2024-06-20", "202406",
       {Step{true, "2024-06-21", 1200}, none}, {}, false, 1200, 1200, {}, "2024-07-20"},
      // The first step switched off: the second, in force, is charged.
      {"first step off, second on", ProductKind::Desk, "月交租", 20, "2024-06-20", "202406",
       {Step{false, "2023-06-01", 1100}, Step{true, "2024-06-01", 1200}}, {}, false, 1200, 1200, {}, "2024-07-20"},
      // The fees of the month left without a bill come with its rent.
      {"monthly fees, May skipped", ProductKind::Desk, "月交租", 20, "2024-05-20", "202406", {none, none},
       {30, 20, 10}, false, 2000, 1000, {60, 40, 20}, "2024-07-20"},
      {"monthly fees per item, May skipped", ProductKind::Desk, "月交租", 20, "2024-05-20", "202406", {none, none},
       {30, 20, 10}, true, 2000, 1000, {60, 40, 20}, "2024-07-20"},
      {"quarterly fees, May skipped", ProductKind::Desk, "季度交租", 20, "2024-05-20", "202406", {none, none},
       {30, 20, 10}, false, 4000, 1000, {120, 80, 40}, "2024-09-20"},
      {"monthly fees, one month", ProductKind::Desk, "月交租", 20, "2024-06-20", "202406", {none, none},
       {30, 20, 10}, false, 1000, 1000, {30, 20, 10}, "2024-07-20"},
      // A house whose date was never set: refused, as settling it is.
      {"quarterly, date never set", ProductKind::Desk, "季度交租", 20, "2000-01-01", "202406", {none, none}, {},
       false, -1, 0, {}, ""},
      {"home quarterly, date never set", ProductKind::Home, "季度交租", 20, "2000-01-01", "202406", {none, none},
       {}, false, -1, 0, {}, ""},
  };
  for (const Case& c : cases) {
    for (const bool batch : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (batch ? " (batch)" : " (single)"));
      dm.state.Product = c.product;
      dm.settings.UseRentIncrease = "1";
      dm.settings.FeeValidityPerItem = c.perItem ? "1" : "0";
      conn().execute("delete from cb");
      conn().execute("delete from plcb");
      testdata::updateRow(conn(), "baseinfo", 7,
                          {{"zjyxq", c.housePaidTo}, {"expand5", "1000"}, {"yskye", 0}, {"expand13", c.fees[0]},
                           {"expand14", c.fees[1]}, {"field1", c.fees[2]}});
      for (int k = 0; k < 2; ++k)
        conn().execute(QStringLiteral("update baseinfo set is_dz%1=%2, dzrq%1=%3, dzzj%1=%4 where id=7")
                           .arg(k + 1)
                           .arg(c.steps[k].inForce ? "true" : "false")
                           .arg(*c.steps[k].date ? db::quote(c.steps[k].date) : QStringLiteral("null"))
                           .arg(c.steps[k].rent));
      testdata::updateRow(conn(), "client_into", 31,
                          {{"jzlx", u(c.cycle)}, {"jfdate", c.settleDay}, {"yxq1", "2024-05-20"}, {"yxq2", "2024-05-20"}});
      const QString refusal = readHouse7(c.month, u(c.cycle), batch);
      if (c.rent < 0) {
        EXPECT_TRUE(refusal.contains(u("1#101房号的租金有效期没有设置，不能确定结算月份！"))) << refusal.toStdString();
        EXPECT_EQ(count(conn(), "select count(*) from cb"), 0);
        continue;
      }
      EXPECT_EQ(refusal, QString());
      db::Query b(&conn());
      b.open("select * from cb");
      ASSERT_FALSE(b.isEmpty());
      EXPECT_EQ(b.asMoney("fwzj"), Money::fromYuan(c.rent));
      EXPECT_EQ(b.asMoney("fwzj_new"), Money::fromYuan(c.renewal));
      EXPECT_EQ(b.asMoney("dsf"), Money::fromYuan(c.charged[0]));
      EXPECT_EQ(b.asMoney("swf"), Money::fromYuan(c.charged[1]));
      EXPECT_EQ(b.asMoney("field1"), Money::fromYuan(c.charged[2]));
      EXPECT_EQ(b.asDate("zjyxq").toString(Qt::ISODate), QString(c.paidTo));
      EXPECT_EQ(b.asMoney("ysje"), Money::fromYuan(c.rent + c.charged[0] + c.charged[1] + c.charged[2]));
    }
  }
}

// The cycles both programs know, with their months.
const std::pair<const char*, int> kSharedCycles[] = {{"月交租", 1},  {"双月交租", 2}, {"季度交租", 3},
                                                     {"四月交租", 4}, {"半年交租", 6}, {"年交租", 12}};

// A reading after a month left without a bill charges every month it moves the house's date over
// with that month's fees, in both programs, on the single reading and the batch, whatever the
// cycle: house 7 at 1000, TV 30, other 20, custom 15 a month, settlement day 5, paid to
// 2024-05-05; May never read, June read on the 5th. Its notice asks by the next settlement day
// (07-05) less the 5 reminder days, whatever period the bill pays for.
TEST_F(Readings, ASkippedMonthsFeesComeWithItsRentInEveryCycle) {
  for (const ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    for (const auto& [cycle, months] : kSharedCycles) {
      for (const bool batch : {false, true}) {
        SCOPED_TRACE(std::string(product == ProductKind::Home ? "lodgehome " : "lodgedesk ") + cycle +
                     (batch ? " (batch)" : " (single)"));
        dm.state.Product = product;
        conn().execute("delete from cb");
        conn().execute("delete from plcb");
        testdata::updateRow(conn(), "baseinfo", 7,
                            {{"zjyxq", "2024-05-05"}, {"expand5", 1000}, {"yskye", 0}, {"expand13", 30},
                             {"expand14", 20}, {"field1", 15}});
        testdata::updateRow(conn(), "client_into", 31, {{"jzlx", u(cycle)}, {"jfdate", 5}, {"tq_ts", 5}});
        const QString refusal = readHouse7("202406", u(cycle), batch);
        ASSERT_EQ(refusal, QString());
        db::Query b(&conn());
        b.open("select * from cb");
        ASSERT_EQ(b.recordCount(), 1);
        const int charged = months + 1;
        EXPECT_EQ(b.asDate("zjyxq"), QDate(2024, 6, 5).addMonths(months));
        EXPECT_EQ(b.asMoney("fwzj"), Money::fromYuan(1000 * charged));
        EXPECT_EQ(b.asMoney("dsf"), Money::fromYuan(30 * charged));
        EXPECT_EQ(b.asMoney("swf"), Money::fromYuan(20 * charged));
        EXPECT_EQ(b.asMoney("field1"), Money::fromYuan(15 * charged));
        EXPECT_EQ(b.asMoney("ysje"), Money::fromYuan(1065 * charged));
        EXPECT_EQ(b.asDate("zjyxq_ys"), QDate(2024, 6, 30));
      }
    }
  }
}

// The notice of a bill settled from the house window asks by the next settlement day less the
// reminder days, in both programs and whatever the cycle: house 7 paid to 2024-05-20, settlement
// day 20, 5 reminder days; May's bill charges from 05-20 and asks by 06-15.
TEST_F(Readings, ASettledBillsNoticeAsksByTheNextSettlementDayInEveryCycle) {
  for (const ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    for (const auto& [cycle, months] : kSharedCycles) {
      SCOPED_TRACE(std::string(product == ProductKind::Home ? "lodgehome " : "lodgedesk ") + cycle);
      dm.state.Product = product;
      conn().execute("delete from cb");
      testdata::updateRow(conn(), "baseinfo", 7, {{"zjyxq", "2024-05-20"}, {"yskye", 0}});
      testdata::updateRow(conn(), "client_into", 31, {{"jzlx", u(cycle)}, {"jfdate", 20}, {"tq_ts", 5}});
      db::Query bills(&conn());
      const bill::SettleStart start = bill::StartSettle(dm, bills, "7");
      ASSERT_EQ(start.next, bill::SettleStart::Next::EnterReadings) << start.message.toStdString();
      const bill::SettleResult may = bill::FinishSettle(dm, bills, "7", start.month);
      ASSERT_TRUE(may.posted) << may.message.toStdString();
      db::Query b(&conn());
      b.open("select * from cb");
      EXPECT_EQ(b.asDate("zjyxq"), QDate(2024, 5, 20).addMonths(months));
      EXPECT_EQ(b.asDate("zjyxq_ys"), QDate(2024, 6, 15));
    }
  }
}

TEST(ReadingValidity, RentPaidUpToDateOfTheBill) {
  using bill::ValidityRule;
  const QDate due(2024, 6, 20);
  struct Case {
    ValidityRule rule;
    QDate house;
    QDate expected;
  } cases[] = {
      {ValidityRule::SingleReading, QDate(2024, 7, 10), QDate(2024, 7, 10)},  // later month: the house's
      {ValidityRule::SingleReading, QDate(2024, 4, 30), due},                  // earlier month: the computed
      {ValidityRule::SingleReading, QDate(2024, 5, 31), due},                  // same month: the later
      {ValidityRule::SingleReading, QDate(2024, 5, 1), due},
      {ValidityRule::BatchReading, QDate(2024, 7, 10), QDate(2024, 7, 10)},
      {ValidityRule::BatchReading, QDate(2024, 5, 31), due},
      {ValidityRule::LaterOfBoth, QDate(2024, 7, 10), QDate(2024, 7, 10)},
      {ValidityRule::LaterOfBoth, QDate(2024, 4, 30), due},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bill::BillRentValidUntil(c.rule, c.house, due, "202405"), c.expected)
        << int(c.rule) << " " << c.house.toString().toStdString();
  // With the house's date in the reading month and later than the computed date, it stays.
  EXPECT_EQ(bill::BillRentValidUntil(ValidityRule::SingleReading, QDate(2024, 5, 31), QDate(2024, 5, 20), "202405"),
            QDate(2024, 5, 31));
  EXPECT_EQ(bill::BillRentValidUntil(ValidityRule::BatchReading, QDate(2024, 5, 31), QDate(2024, 5, 20), "202405"),
            QDate(2024, 5, 20));
}

// Locks: another operator's lock blocks edits; locking all takes over, under the right, audited.
TEST_F(Readings, LockAllTakesOverUnderTheRightWithAnAuditRow) {
  testdata::addBill(conn(), {.houseId = 7, .houseCode = "1#101", .month = "202404"}, {{"istrue", true}, {"cb_jsr", u("赵六")}});
  db::Query bills(&conn());
  bills.open("select * from cb where isover=false and istrue=true");
  EXPECT_EQ(bill::ReadingLockMessage(bills, u("王五")), u("该数据已经加锁，你没有权力操作数据!"));
  EXPECT_EQ(bill::ReadingLockMessage(bills, u("赵六")), QString());

  dm.state.RightDataOperation = false;
  EXPECT_EQ(reading::LockAll(dm, bills), u("你没数据操作权力，不能操作数据！"));
  EXPECT_EQ(testdata::text(conn(), "select cb_jsr from cb"), u("赵六"));

  dm.state.RightDataOperation = true;
  EXPECT_EQ(reading::LockAll(dm, bills), u("加锁成功！"));
  EXPECT_EQ(testdata::text(conn(), "select cb_jsr from cb"), u("王五"));
  EXPECT_EQ(count(conn(), "select count(*) from log1 where dz='加锁'"), 1);
  EXPECT_EQ(bill::ReadingLockMessage(bills, u("王五")), QString());
}

// ---- Shared meters ----

class SharedMeters : public Readings {
 public:
  // Houses 101.. on meter "S1", each with a bill of 202405 of the given hot-water fee.
  void houses(const std::vector<std::pair<double, bool>>& bills, int withoutBill = 0) {
    int n = 0;
    for (const auto& [fee, paid] : bills) {
      const qlonglong id = 101 + n;
      const QString code = QString("2#%1").arg(201 + n++);
      testdata::addHouse(conn(), {.id = id, .building = "2", .code = code}, {{"ft_sb", "S1"}, {"ft_db", "D1"}});
      testdata::addBill(conn(), {.houseId = id, .houseCode = code, .month = "202405", .rent = 100, .closed = paid},
                        {{"istrue", true}, {"rsfy", fee}, {"ydfy", fee}, {"znj", 5}, {"ft_df", 1}});
    }
    for (int i = 0; i < withoutBill; ++i)
      testdata::addHouse(conn(), {.id = 101 + n, .building = "2", .code = QString("2#%1").arg(201 + n++)},
                         {{"ft_sb", "S1"}});
  }
  QStringList shares() {
    return testdata::column(conn(), "select ft_sf from cb where thismonth='202405' order by fw_code", "ft_sf");
  }
  shared::Allocation allocate(const char* amount, bool equal) {
    shared::Allocation a = shared::PlanAllocation(dm, shared::MeterKind::Water, " S1 ", "202405", amount, equal);
    if (a.ok()) shared::ApplyAllocation(dm, shared::MeterKind::Water, "S1", "202405", a);
    return a;
  }
};

TEST_F(SharedMeters, ProportionalSharesAddUpToTheAmount) {
  houses({{10, false}, {20, false}, {30, false}});
  const shared::Allocation a = allocate("300", false);
  ASSERT_TRUE(a.ok()) << a.message.toStdString();
  EXPECT_EQ(a.houses, 3);
  EXPECT_EQ(a.confirmation(shared::MeterKind::Water),
            u("本次分摊水费300元，共3个房号分摊此费用,是否确认要开始分摊水费？"));
  EXPECT_EQ(shares(), (QStringList{"50", "100", "150"}));
  // Totals from the parts: rent 100, hot water and electricity fee, both shares and the late fee 5.
  EXPECT_EQ(testdata::column(conn(), "select zj from cb order by fw_code", "zj"), (QStringList{"176", "246", "316"}));
  EXPECT_EQ(testdata::text(conn(), "select ssje from cb where fw_code='2#201'"), QString("176"));
  EXPECT_EQ(testdata::text(conn(), "select dxze from cb where fw_code='2#201'"), u("壹佰柒拾陆元整"));
  EXPECT_EQ(count(conn(), "select count(*) from log1 where dz='修改' and fw_code='S1'"), 1);

  // Again with an amount that does not divide: the last share takes the remainder.
  allocate("100", false);
  EXPECT_EQ(shares(), (QStringList{"16.67", "33.33", "50"}));
  allocate("0.1", false);
  EXPECT_EQ(shares(), (QStringList{"0.02", "0.03", "0.05"}));
}

// The fen left after the exact parts go to the largest remainders among the bills with a basis.
TEST(SharedMeterSplit, LargestRemainderNeverBelowZeroAndExact) {
  struct Case { const char* name; double amount; QList<double> bases; QList<double> shares; };
  const Case cases[] = {
      {"a basis of 0 gets nothing", 1.01, {1, 1, 0}, {0.51, 0.5, 0}},
      {"remainder to the largest part left", 1, {1, 1, 1}, {0.34, 0.33, 0.33}},
      {"largest remainder, not the last", 100, {10, 20, 30}, {16.67, 33.33, 50}},
      {"two fen over two remainders", 0.05, {1, 1, 1}, {0.02, 0.02, 0.01}},
      {"a negative basis counts as none", 10, {-5, 5, 5}, {0, 5, 5}},
      {"a negative amount mirrored", -1.01, {1, 1, 0}, {-0.51, -0.5, 0}},
      {"no basis", 10, {0, 0}, {}},
  };
  for (const Case& c : cases) {
    QList<Money> bases, expected;
    for (double b : c.bases) bases << Money::fromYuan(b);
    for (double e : c.shares) expected << Money::fromYuan(e);
    const QList<Money> got = shared::SplitProportionally(Money::fromYuan(c.amount), bases);
    EXPECT_EQ(got, expected) << c.name;
  }
}

// The amount to share is read as every typed amount is: "1,200" is 1200.
TEST_F(SharedMeters, TheAmountInTheLocaleFormIsItsNumber) {
  houses({{10, false}, {20, false}, {30, false}});
  const shared::Allocation a = allocate("1,200", true);
  ASSERT_TRUE(a.ok()) << a.message.toStdString();
  EXPECT_EQ(a.amount, Money::fromYuan(1200));
  EXPECT_EQ(shares(), (QStringList{"400", "400", "400"}));
}

TEST_F(SharedMeters, APaidBillKeepsItsShareOfTheBasisAndTheRestIsShownUnplaced) {
  houses({{10, false}, {20, false}, {30, true}});
  const shared::Allocation a = allocate("300", false);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(shares(), (QStringList{"50", "100", ""}));
  EXPECT_EQ(a.unplaced, Money::fromYuan(150));
  EXPECT_EQ(testdata::text(conn(), "select zj from cb where fw_code='2#203'"), QString("800"));  // paid: untouched
}

// House A pays its bill with its share; the allocation is run again for the same amount after
// a late reading or a corrected one: A's paid share stays, the rest goes over the open bills, and
// the month's shares add up to the amount once.
TEST_F(SharedMeters, ARunAgainAsksForTheAmountOnce) {
  struct Case {
    const char* name;
    shared::MeterKind kind;
    bool lateReading;       // else B's basis is corrected from 8 to 7
    QStringList after;      // A (paid), B, C
  };
  const Case cases[] = {
      {"water, C read late", shared::MeterKind::Water, true, {"180", "90", "90"}},
      {"electricity, C read late", shared::MeterKind::Electricity, true, {"180", "90", "90"}},
      {"water, B corrected", shared::MeterKind::Water, false, {"180", "180"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conn().execute("delete from cb");
    conn().execute("delete from baseinfo where flag=4");
    houses({{8, false}, {8, false}});
    const shared::KindTexts& t = shared::TextsOf(c.kind);
    const QString meter = c.kind == shared::MeterKind::Water ? "S1" : "D1";
    const auto run = [&] {
      const shared::Allocation a = shared::PlanAllocation(dm, c.kind, meter, "202405", "360", false);
      ASSERT_TRUE(a.ok()) << a.message.toStdString();
      EXPECT_TRUE(a.unplaced.isZero());
      shared::ApplyAllocation(dm, c.kind, meter, "202405", a);
    };
    run();
    conn().execute("update cb set isover=true where fw_code='2#201'");
    if (c.lateReading) {
      testdata::addHouse(conn(), {.id = 103, .building = "2", .code = "2#203"}, {{"ft_sb", "S1"}, {"ft_db", "D1"}});
      testdata::addBill(conn(), {.houseId = 103, .houseCode = "2#203", .month = "202405", .rent = 100},
                        {{"istrue", true}, {"rsfy", 8}, {"ydfy", 8}});
    } else {
      conn().execute(QString("update cb set %1=7 where fw_code='2#202'").arg(QLatin1String(t.basisColumn)));
    }
    run();
    const QString sql = QString("select %1 from cb where thismonth='202405' order by fw_code").arg(QLatin1String(t.shareColumn));
    EXPECT_EQ(testdata::column(conn(), sql, t.shareColumn), c.after);
  }
}

TEST_F(SharedMeters, EqualSharesPerHouseWithTheRemainderOnTheLast) {
  houses({{10, false}, {20, false}, {30, false}}, /*withoutBill=*/1);
  shared::Allocation a = allocate("300", true);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.houses, 4);
  EXPECT_EQ(shares(), (QStringList{"75", "75", "75"}));
  EXPECT_EQ(a.unplaced, Money::fromYuan(75));

  a = allocate("100", true);
  EXPECT_EQ(shares(), (QStringList{"25", "25", "25"}));
  conn().execute("update baseinfo set ft_sb='' where code='2#204'");
  a = allocate("100", true);
  EXPECT_EQ(shares(), (QStringList{"33.33", "33.33", "33.34"}));
  EXPECT_TRUE(a.unplaced.isZero());
}

// Thirty houses share the meter: the equal shares add up to the amount, differ by one fen at most
// and none is below 0, the extra fen going to the last houses.
TEST_F(SharedMeters, EqualSharesDifferByAtMostAFen) {
  houses(std::vector<std::pair<double, bool>>(30, {10, false}));
  struct Case {
    const char* amount;
    const char* first;  // the share of the first house
    const char* last;   // the share of the last house
  };
  for (const Case& c : {Case{"2", "0.06", "0.07"}, Case{"50", "1.66", "1.67"}, Case{"0.29", "0", "0.01"},
                        Case{"300", "10", "10"}}) {
    SCOPED_TRACE(c.amount);
    ASSERT_TRUE(allocate(c.amount, true).ok());
    const QStringList got = shares();
    ASSERT_EQ(got.size(), 30);
    Money sum, low = Money::fromYuan(got[0].toDouble()), high = low;
    for (const QString& share : got) {
      const Money m = Money::fromYuan(share.toDouble());
      sum += m;
      low = std::min(low, m);
      high = std::max(high, m);
    }
    EXPECT_EQ(sum, Money::fromYuan(QString(c.amount).toDouble()));
    EXPECT_LE((high - low).fen(), 1);
    EXPECT_GE(low, Money());
    EXPECT_EQ(got.first(), c.first);
    EXPECT_EQ(got.last(), c.last);
  }
}

TEST_F(SharedMeters, RefusalsWriteNothing) {
  houses({{0, false}, {0, false}});
  const struct {
    const char* meter;
    const char* amount;
    bool equal;
    bool right;
    const char* message;
  } cases[] = {
      {"S1", "300", false, false, "你没数据操作权力，不能操作数据！"},
      {" ", "300", false, true, "请选择分摊水表编号"},
      {"S1", "3o0", true, true, "分摊水费总额不是有效的金额，请输入数值！"},
      {"S1", "", true, true, "分摊水费总额不是有效的金额，请输入数值！"},
      {"S1", "300", false, true, "合计金额为0，非法分摊"},
      {"S9", "300", true, true, "没有选择需要分摊水费的房号！"},
  };
  for (const auto& c : cases) {
    dm.state.RightDataOperation = c.right;
    const shared::Allocation a =
        shared::PlanAllocation(dm, shared::MeterKind::Water, c.meter, "202405", c.amount, c.equal);
    EXPECT_EQ(a.message, u(c.message)) << c.meter << " " << c.amount;
  }
  EXPECT_EQ(shares(), (QStringList{"", ""}));
  EXPECT_EQ(shared::MeterNumbers(conn(), shared::MeterKind::Water), QStringList{"S1"});
}

TEST_F(SharedMeters, QuickSetAndSaveOfAMeterNumber) {
  houses({{10, false}});
  testdata::addHouse(conn(), {.id = 140, .building = "3", .code = "3#301"});
  EXPECT_EQ(shared::QuickSet(dm, shared::MeterKind::Electricity, "", "E1"), u("请选择楼栋号!"));
  EXPECT_EQ(shared::QuickSet(dm, shared::MeterKind::Electricity, "2", " "), u("请输入分摊电表编号!"));
  // The data right is asked for as by the single house's meter number below.
  dm.state.RightDataOperation = false;
  EXPECT_EQ(shared::QuickSet(dm, shared::MeterKind::Electricity, "2", "E1"), u("你没数据操作权力，不能操作数据！"));
  EXPECT_EQ(testdata::column(conn(), "select ft_db from baseinfo where flag=4 order by code", "ft_db"),
            (QStringList{"", "D1", ""}));
  dm.state.RightDataOperation = true;
  EXPECT_EQ(shared::QuickSet(dm, shared::MeterKind::Electricity, "2", " E1 "), QString());
  EXPECT_EQ(testdata::column(conn(), "select ft_db from baseinfo where flag=4 order by code", "ft_db"),
            (QStringList{"", "E1", ""}));

  db::Query list(&conn());
  list.open("select * from baseinfo where flag=4 and code='3#301'");
  list.edit();
  list.setValue("ft_sb", "S2");
  dm.state.RightDataOperation = false;
  EXPECT_EQ(shared::SaveMeterNumber(dm, list), u("你没数据操作权力，不能操作数据！"));
  dm.state.RightDataOperation = true;
  EXPECT_EQ(shared::SaveMeterNumber(dm, list), QString());
  EXPECT_EQ(testdata::text(conn(), "select ft_sb from baseinfo where code='3#301'"), QString("S2"));
  EXPECT_EQ(count(conn(), "select count(*) from log1 where fw_code='3#301' and dz='修改'"), 1);
}

}  // namespace

namespace {

using testsupport::XCell;
using testsupport::xnumber;
using testsupport::xtext;

// A crafted reading row of house 1#101 (previous readings 5, 100, 1000, 0): month, house,
// client, then previous and current of the four meters; a cell of columns 4 to 11 replaced.
testsupport::XRow craftedReading(int column = 0, const XCell& cell = {}) {
  testsupport::XRow row{xtext(u("202405")), xtext(u("1#101")), xtext(u("张三"))};
  for (double r : {5.0, 6.0, 100.0, 110.0, 1000.0, 1100.0, 0.0, 1.0}) row << xnumber(r);
  if (column > 0) row[column - 1] = cell;
  return row;
}

}  // namespace

// A meter cell that holds no finite number, or a previous reading other than the stay's last,
// is a row error: never a reading of 0, never a bill of an infinite usage.
TEST_F(Readings, CraftedMeterCellsAreRowErrors) {
  testsupport::XRow captions;
  for (const QString& caption : reading::ReadingSheetHeaders(dm.settings.MeterNames)) captions << xtext(caption);
  testsupport::CraftedXlsx book;
  book.addSheet(u("抄表"), {captions,
                            craftedReading(5, xtext(u("abc"))),
                            craftedReading(5, testsupport::xerror("#VALUE!")),
                            craftedReading(7, xtext(u("1，240"))),  // a full-width comma
                            craftedReading(9, testsupport::xformula(u("I2*2"))),
                            craftedReading(9, testsupport::xrawNumber("1e999")),
                            craftedReading(4, testsupport::xerror("#N/A")),
                            craftedReading(11, xnumber(1e12)),
                            craftedReading(4, xnumber(3)),
                            craftedReading()});
  ASSERT_TRUE(book.write(sheetPath()));
  const reading::ImportResult imported = reading::ImportReadingSheet(conn(), sheetPath());
  ASSERT_TRUE(imported.ok) << imported.message.toStdString();
  const reading::BatchResult r = reading::MakeBatchBills(dm, errorPath());
  const QStringList expected = {
      u("第1条数据：1#101的热水现刻度“abc”不是数值"),
      u("第2条数据：1#101的热水现刻度“#VALUE!”不是数值"),
      u("第3条数据：1#101的冷水前刻度"),  // a line of its own below
      u("第4条数据：1#101的电表前刻度"),
      u("第5条数据：1#101的电表前刻度"),
      u("第6条数据：1#101的热水前刻度“#N/A”不是数值"),
      u("第7条数据：1#101的燃气现刻度1e+12超出范围"),
      u("第8条数据：1#101：热水前刻度3与上次抄表的现刻度5不符（如果是换表，请单个抄表处理），处理失败"),
  };
  ASSERT_EQ(r.errors.size(), expected.size()) << r.errors.join(u("\n")).toStdString();
  EXPECT_EQ(r.errors[0], expected[0]);
  EXPECT_EQ(r.errors[1], expected[1]);
  EXPECT_EQ(r.errors[2], u("第3条数据：1#101的") + dm.settings.MeterNames[1] + u("现刻度“1，240”不是数值"));
  EXPECT_TRUE(r.errors[3].startsWith(u("第4条数据：1#101的") + dm.settings.MeterNames[2] + u("现刻度“=I2*2”不是数值")))
      << r.errors[3].toStdString();
  EXPECT_TRUE(r.errors[4].startsWith(u("第5条数据：1#101的") + dm.settings.MeterNames[2] + u("现刻度")))
      << r.errors[4].toStdString();
  EXPECT_TRUE(r.errors[4].endsWith(u("不是数值"))) << r.errors[4].toStdString();
  EXPECT_EQ(r.errors[5], expected[5]);
  EXPECT_EQ(r.errors[6], u("第7条数据：1#101的") + dm.settings.MeterNames[3] + u("现刻度1e+12超出范围"));
  EXPECT_EQ(r.errors[7], expected[7]);
  // Only the last row makes its bill, from the readings of the sheet.
  EXPECT_EQ(r.made, 1);
  db::Query b(&conn());
  b.open("select * from cb where thismonth='202405'");
  ASSERT_EQ(b.recordCount(), 1);
  EXPECT_EQ(b.asFloat("df"), 1100.0);
  EXPECT_EQ(b.asMoney("zj"), Money::fromYuan(1106));
}

// A reading beyond any meter is said to be out of range, whether the cell holds it as a number or
// as text; a comma typed for the point after a leading zero is no number, not a reading of 588.
TEST_F(Readings, AReadingBeyondAnyMeterIsOutOfRangeAndACommaForThePointIsNoNumber) {
  testsupport::XRow captions;
  for (const QString& caption : reading::ReadingSheetHeaders(dm.settings.MeterNames)) captions << xtext(caption);
  const struct {
    XCell cell;
    const char* problem;
  } cases[] = {
      {xnumber(1e10), "现刻度1e+10超出范围"},
      {xnumber(-2e9), "现刻度-2e+09超出范围"},
      {xtext(u("10000000000")), "现刻度1e+10超出范围"},
      {xtext(u("12,000,000,000")), "现刻度1.2e+10超出范围"},
      {xtext(u("0,588")), "现刻度“0,588”不是数值"},
  };
  testsupport::CraftedXlsx book;
  QList<testsupport::XRow> sheet{captions};
  for (const auto& c : cases) sheet << craftedReading(9, c.cell);
  book.addSheet(u("抄表"), sheet);
  ASSERT_TRUE(book.write(sheetPath()));
  ASSERT_TRUE(reading::ImportReadingSheet(conn(), sheetPath()).ok);
  const reading::BatchResult r = reading::MakeBatchBills(dm, errorPath());
  ASSERT_EQ(r.errors.size(), qsizetype(std::size(cases))) << r.errors.join(u("\n")).toStdString();
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(r.errors[qsizetype(i)], u("第%1条数据：1#101的").arg(int(i) + 1) + dm.settings.MeterNames[2] + u(cases[i].problem));
  EXPECT_EQ(r.made, 0);
}

// A reading written as text in the locale's form is the number a window reads from it: "1,240"
// is 1240, as typed in the reading entry.
TEST_F(Readings, AReadingCellInTheLocaleFormIsItsNumber) {
  testsupport::XRow captions;
  for (const QString& caption : reading::ReadingSheetHeaders(dm.settings.MeterNames)) captions << xtext(caption);
  testsupport::CraftedXlsx book;
  book.addSheet(u("抄表"), {captions, craftedReading(9, xtext(u("1,240")))});
  ASSERT_TRUE(book.write(sheetPath()));
  const reading::ImportResult imported = reading::ImportReadingSheet(conn(), sheetPath());
  ASSERT_TRUE(imported.ok) << imported.message.toStdString();
  const reading::BatchResult r = reading::MakeBatchBills(dm, errorPath());
  EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join(u("\n")).toStdString();
  EXPECT_EQ(r.made, 1);
  EXPECT_EQ(testdata::text(conn(), "select df from cb where thismonth='202405'"), QString("1240"));
}

// A workbook that is refused, or holds no reading, leaves the prepared list and says why.
TEST_F(Readings, ASheetWithoutReadingsIsRefusedSayingWhereItLooked) {
  testsupport::XRow captions;
  for (const QString& caption : reading::ReadingSheetHeaders(dm.settings.MeterNames)) captions << xtext(caption);
  struct Case {
    const char* name;
    std::function<void(testsupport::CraftedXlsx&)> build;
    const char* message;
  } cases[] = {
      {"an empty first column", [&](auto& b) { b.addSheet(u("抄表"), {captions, craftedReading(1, XCell())}); },
       "第一个工作表“抄表”第2行起的第1列（抄表月份）都是空的"},
      {"the data on the second sheet",
       [&](auto& b) {
         b.addSheet(u("说明"), {captions});
         b.addSheet(u("抄表"), {captions, craftedReading()});
       },
       "其他1个工作表没有读取"},
      {"a sheet that unpacks to 256 MB",
       [](auto& b) { b.addGeneratedSheet(u("S"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", ' ', 256ll << 20); },
       "解压后超过"},
      {"column letters that overflow",
       [](auto& b) { b.addRawSheet(u("S"), "<row r=\"2\"><c r=\"AAAAAAAAAAAAAAAAAAA2\"><v>1</v></c></row>"); },
       "Excel之外的单元格位置"},
      {"a month in row 1048576",
       [&](auto& b) {
         b.addSheet(u("抄表"), {captions, craftedReading()},
                    "<row r=\"1048576\"><c r=\"A1048576\" t=\"inlineStr\"><is><t>202405</t></is></c></row>");
       },
       "一次最多导入10000条"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conn().execute("delete * from plcb");
    conn().execute("insert into plcb(ts,fw_code) values('202405','1#101')");
    testsupport::CraftedXlsx book;
    c.build(book);
    ASSERT_TRUE(book.write(sheetPath()));
    const reading::ImportResult r = reading::ImportReadingSheet(conn(), sheetPath());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.message))) << r.message.toStdString();
    EXPECT_EQ(count(conn(), "select count(*) from plcb"), 1);
  }
}
