/*
 * Runs the client import from an xlsx file to the baseinfo table. ReadClientSheet turns the first
 * worksheet into rows or refuses the whole sheet with a reason; SaveImportedClients then checks
 * the rows, lists the refused ones by position and stores the others together. Some tests build
 * their rows by hand and exercise only the second step. Workbooks come from the ordinary writer or
 * from CraftedXlsx, which can also hold error cells, formulas without a result and oversized
 * sheets.
 */
#include "common/clients/client_import.h"

#include "clients_fixture.h"
#include "platform/office/workbook.h"
#include "support/crafted_xlsx.h"

namespace {

using testdata::u;

// Adds a workbook writer and a client count to the shared fixture. Clients are the baseinfo rows
// with flag=2, the value the import is expected to store.
class ClientImportTest : public ClientsTest {
 protected:
  // Row 1 gets the captions, so the first data row is sheet row 2. A failed write is recorded but
  // the path is still returned, and a second call in the same test replaces the file.
  QString workbook(const QList<QVariantList>& rows) {
    const QString path = install.file(QStringLiteral("clients.xlsx"));
    QString error;
    EXPECT_TRUE(office::writeXlsx(path, {u("客户名称"), u("联系电话"), u("身份证号")}, rows, &error)) << error.toStdString();
    return path;
  }
  qlonglong clientCount() { return count(QStringLiteral("select count(*) from baseinfo where flag=2")); }
};

// A row without a name is dropped while reading and leaves no gap: 王五 in sheet row 5 becomes
// rows[2]. A phone typed as a number has to come back as plain digits, without decimal point or
// exponent, and an ID number keeps the blanks around it.
TEST_F(ClientImportTest, ReadsFirstSheetSkippingRowsWithoutName) {
  // Sheet rows 2 to 5, row 3 without a name (only blanks); phones typed as numbers.
  const QString path = workbook({{u("张三"), 13800000001.0, u("320102198811304569")},
                                 {u("  "), u("13800000002"), u("x")},
                                 {u("李四"), QVariant(), QVariant()},
                                 {u("王五"), u("0571-8888"), u(" 110105491231002 ")}});
  QList<clients::ImportRow> rows;
  QString error;
  ASSERT_TRUE(clients::ReadClientSheet(path, &rows, &error)) << error.toStdString();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].name, u("张三"));
  EXPECT_EQ(rows[0].phone, u("13800000001"));
  EXPECT_EQ(rows[1].name, u("李四"));
  EXPECT_TRUE(rows[1].phone.isEmpty());
  EXPECT_EQ(rows[2].idNumber, u(" 110105491231002 "));

  // The name ends in xlsx but the content is no workbook, so the read has to fail with a message.
  // The file is closed first so that the text is on disk by then.
  const QString notWorkbook = install.file(QStringLiteral("notes.xlsx"));
  QFile f(notWorkbook);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("plain text");
  f.close();
  EXPECT_FALSE(clients::ReadClientSheet(notWorkbook, &rows, &error));
  EXPECT_FALSE(error.isEmpty());
}

// The refusals count positions in the list passed in, starting at 1, so 李四 is number 2 and the
// blank name number 3. A malformed ID number does not refuse a row here; it is stored as read.
TEST_F(ClientImportTest, SavesAcceptedRowsAndListsRefusedOnes) {
  const QList<clients::ImportRow> rows = {
      {u("张三"), u("13800000001"), u(" 320102198811304569 ")},  // kept as read
      {u("李四"), u("  "), u("320102198811304569")},             // no phone
      {u(" "), u("13800000003"), QString()},                      // no name
      {u("赵六"), u("13800000004"), u("32010219881130456X")},    // wrong check character: as read
      {u("钱七"), u("13800000005"), u("12345")},                  // not an ID number: as read
      {u("孙八"), u("13800000006"), QString()},                   // no ID number: accepted
  };
  const auto result = clients::SaveImportedClients(dm, rows);
  EXPECT_EQ(result.refused, QStringList({u("第2条数据，联系电话不能为空！"), u("第3条数据，客户名称不能为空！")}));
  // The ids follow the accepted rows, not the input: index 0 is 张三, 1 is 赵六, 2 is 钱七 and 3 is 孙八.
  // The asserted size also keeps the indexing below in range.
  ASSERT_EQ(result.ids.size(), 4);
  EXPECT_EQ(field(result.ids[1], "expand2"), u("32010219881130456X"));
  EXPECT_EQ(field(result.ids[2], "expand2"), u("12345"));
  EXPECT_EQ(field(result.ids[0], "name"), u("张三"));
  EXPECT_EQ(field(result.ids[0], "expand4"), u("13800000001"));
  EXPECT_EQ(field(result.ids[0], "expand2"), u(" 320102198811304569 "));
  EXPECT_EQ(field(result.ids[0], "flag"), u("2"));
  EXPECT_TRUE(field(result.ids[0], "expand15").startsWith(u("2024-03-15"))) << field(result.ids[0], "expand15").toStdString();
  EXPECT_EQ(field(result.ids[3], "name"), u("孙八"));
  // The ids are recorded: the next one comes after them.
  EXPECT_GT(dm.NextId(QStringLiteral("baseinfo")), *std::max_element(result.ids.begin(), result.ids.end()));

  // No test for clients on file: a second import makes them again.
  const auto again = clients::SaveImportedClients(dm, rows);
  EXPECT_EQ(again.ids.size(), 4);
  EXPECT_EQ(count(u("select count(*) from baseinfo where flag=2 and name='张三'")), 2);
}

// Covers a missing data right and a database error halfway through. Both arrive as db::Error
// instead of entries in the refused list, and both must leave the table as it was.
TEST_F(ClientImportTest, WritesAllOrNothing) {
  const QList<clients::ImportRow> rows = {{u("张三"), u("13800000001"), QString()}, {u("坏行"), u("13800000002"), QString()}};
  const qlonglong before = clientCount();

  dm.state.RightDataOperation = false;
  try {
    clients::SaveImportedClients(dm, rows);
    // Reached only when the call does not throw; without this line a save that went through would
    // not be reported here.
    ADD_FAILURE() << "saved without the data right";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.message(), clients::kNoDataRight);
  }
  EXPECT_EQ(clientCount(), before);

  // The second row fails in the database: the first is not kept either, nor its id.
  dm.state.RightDataOperation = true;
  // Taken before the failing import, because the id counter has to return to its old value along
  // with the rows.
  const int nextBefore = testdata::nextId(conn(), "baseinfo");
  // In SQLite raise(abort) undoes only the statement that fired the trigger, and earlier inserts
  // of the same transaction stay. The unchanged count below therefore shows that the import itself
  // takes 张三 back.
  conn().executeNative(QStringLiteral(
      "create trigger refuse_row before insert on baseinfo when new.name='坏行' begin select raise(abort,'refused'); end"));
  EXPECT_THROW(clients::SaveImportedClients(dm, rows), db::Error);
  EXPECT_EQ(clientCount(), before);
  EXPECT_EQ(testdata::nextId(conn(), "baseinfo"), nextBefore);
}

}  // namespace

namespace {

using testsupport::xerror;
using testsupport::xformula;
using testsupport::xnumber;
using testsupport::xtext;
using XRowList = QList<testsupport::XRow>;

// The captions 姓名 and 手机 differ from those the other tests use and are accepted for the name and
// phone columns as well.
TEST_F(ClientImportTest, CraftedCellsAreRefusedWithTheirReasons) {
  const QString huge(1000000, QLatin1Char('x'));
  testsupport::CraftedXlsx book;
  book.addSheet(u("客户"), {{xtext(u("姓名")), xtext(u("手机")), xtext(u("身份证号"))},
                            {xtext(u("张三")), xnumber(13800000001.0)},
                            {xerror("#REF!"), xtext(u("13800000002"))},
                            {xtext(u("#REF!")), xtext(u("13800000003"))},
                            {xformula(u("D5")), xtext(u("13800000004"))},
                            {xtext(huge), xtext(u("13800000005"))},
                            {xtext(u("李四")), xerror("#N/A")},
                            {xtext(u("王五")), xnumber(-1)},
                            {xtext(u("赵六")), xtext(u("2024-03-01"))},
                            {xtext(u("钱七")), xtext(u("+86 (010) 8888-6666"))}});
  const QString path = install.file(QStringLiteral("crafted.xlsx"));
  ASSERT_TRUE(book.write(path));
  QList<clients::ImportRow> rows;
  QString error;
  // Reading succeeds in spite of the bad cells. They travel with their rows and are refused only
  // on saving, so each gets its own reason and the good rows still go in.
  ASSERT_TRUE(clients::ReadClientSheet(path, &rows, &error)) << error.toStdString();
  const qlonglong before = clientCount();
  const auto result = clients::SaveImportedClients(dm, rows);
  // No row is skipped here, so the position is the sheet row less 1: the #N/A phone in sheet row 7
  // is number 6. An error cell and the typed text "#REF!" get the same reason.
  EXPECT_EQ(result.refused, QStringList({u("第2条数据，客户名称是错误值#REF!！"), u("第3条数据，客户名称是错误值#REF!！"),
                                         u("第4条数据，客户名称是没有保存计算结果的公式！"), u("第5条数据，客户名称超过50个字！"),
                                         u("第6条数据，联系电话是错误值#N/A！"), u("第7条数据，联系电话不是电话号码！"),
                                         u("第8条数据，联系电话不是电话号码！")}));
  // The two are 张三, whose phone is a number cell, and 钱七, whose phone shows that a plus sign,
  // brackets, blanks and hyphens are allowed.
  EXPECT_EQ(result.ids.size(), 2);
  EXPECT_EQ(clientCount(), before + 2);
}

// An ID number held as a number cell keeps 15 digits: an 18-digit one has lost its last digits
// and its row is refused saying so; a 15-digit one and any ID number held as text keep every digit.
TEST_F(ClientImportTest, AnIdNumberThatLostItsDigitsIsRefused) {
  // The literal is already rounded as a double: at this size doubles lie 16 apart, so
  // 110101199001011234 becomes 110101199001011232. The 15-digit 110105491231002 is below 2^53 and
  // stays exact.
  testsupport::CraftedXlsx book;
  book.addSheet(u("客户"), {{xtext(u("客户名称")), xtext(u("联系电话")), xtext(u("身份证号"))},
                            {xtext(u("张三")), xtext(u("13800000001")), xnumber(110101199001011234.0)},
                            {xtext(u("李四")), xtext(u("13800000002")), xnumber(110105491231002.0)},
                            {xtext(u("王五")), xtext(u("13800000003")), xtext(u("110101199001011234"))}});
  const QString path = install.file(QStringLiteral("ids.xlsx"));
  ASSERT_TRUE(book.write(path));
  QList<clients::ImportRow> rows;
  QString error;
  ASSERT_TRUE(clients::ReadClientSheet(path, &rows, &error)) << error.toStdString();
  const auto result = clients::SaveImportedClients(dm, rows);
  EXPECT_EQ(result.refused,
            QStringList{u("第1条数据，身份证号是超过15位的数值，末尾的数字已经丢失（请把该列设为文本格式后重新输入）！")});
  ASSERT_EQ(result.ids.size(), 2);
  EXPECT_EQ(field(result.ids[0], "expand2"), u("110105491231002"));
  EXPECT_EQ(field(result.ids[1], "expand2"), u("110101199001011234"));
  EXPECT_EQ(count(u("select count(*) from baseinfo where flag=2 and name='张三'")), 0);
}

// Each refused layout must give its own reason, and the last case is the counterpart that must be
// read.
TEST_F(ClientImportTest, ASheetOfAnotherLayoutOrWithoutRowsIsRefusedSayingWhy) {
  const XRowList captions{{xtext(u("客户名称")), xtext(u("联系电话")), xtext(u("身份证号"))}};
  // The refusal is a part of the expected message, and an empty one means that the sheet must be
  // read. rowsBeyond is the expected number of rows with content past the range read, compared
  // only on success.
  struct Case {
    const char* name;
    std::function<void(testsupport::CraftedXlsx&)> build;
    const char* refusal;
    int rowsBeyond;
  } cases[] = {
      {"the quick import sheet",
       [](auto& b) { b.addSheet(u("S"), {{xtext(u("客户资料"))}, {xtext(u("楼栋号")), xtext(u("房号"))}, {xtext(u("A")), xtext(u("101"))}}); },
       "第1行第A列的标题应为“客户名称”，表格中是“客户资料”", 0},
      {"the reading sheet",
       [](auto& b) { b.addSheet(u("S"), {{xtext(u("抄表月份")), xtext(u("房号"))}, {xtext(u("202501")), xtext(u("A栋#101"))}}); },
       "表格中是“抄表月份”", 0},
      {"phones in the name column",
       [](auto& b) { b.addSheet(u("S"), {{xtext(u("联系电话")), xtext(u("客户名称"))}, {xtext(u("13800000001")), xtext(u("张三"))}}); },
       "第1行第A列的标题应为“客户名称”，表格中是“联系电话”", 0},
      {"an empty first column",
       [&](auto& b) { b.addSheet(u("客户"), captions + XRowList{{testsupport::XCell(), xtext(u("13800000001"))}}); },
       "第一个工作表“客户”第2行至第1000行的A列（客户名称）都是空的", 0},
      {"the data on the second sheet",
       [&](auto& b) {
         // The first sheet has captions and no data. The second is not read in its place; the
         // message only mentions that one other sheet was left out.
         b.addSheet(u("说明"), captions);
         b.addSheet(u("客户"), captions + XRowList{{xtext(u("张三")), xtext(u("13800000001"))}});
       },
       "其他1个工作表没有读取", 0},
      {"a sheet that unpacks to 256 MB",
       [](auto& b) { b.addGeneratedSheet(u("S"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", ' ', 256ll << 20); },
       "解压后超过", 0},
      {"a name in row 1048576",
       [&](auto& b) {
         // Row 1048576 is the last row an xlsx sheet can have. The name there must not become a
         // client, but it has to be counted, so the result is one row read and one beyond.
         b.addSheet(u("客户"), captions + XRowList{{xtext(u("张三")), xtext(u("13800000001"))}},
                    "<row r=\"1048576\"><c r=\"A1048576\" t=\"inlineStr\"><is><t>李四</t></is></c></row>");
       },
       "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::CraftedXlsx book;
    c.build(book);
    const QString path = install.file(QStringLiteral("crafted.xlsx"));
    ASSERT_TRUE(book.write(path));
    QList<clients::ImportRow> rows;
    QString error;
    // Starts at a value no case expects, so the comparison below passes only if the reader sets
    // it.
    int beyond = -1;
    const bool ok = clients::ReadClientSheet(path, &rows, &error, &beyond);
    EXPECT_EQ(ok, !*c.refusal) << error.toStdString();
    // For the case with an empty refusal this holds for whatever text error contains; there the
    // checks on ok, rows and beyond do the work.
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
    if (ok) {
      EXPECT_EQ(rows.size(), 1);
      EXPECT_EQ(beyond, c.rowsBeyond);
    } else {
      // A refused sheet must not hand over part of its rows, since a caller could otherwise save
      // them.
      EXPECT_TRUE(rows.isEmpty());
    }
  }
}

}  // namespace
