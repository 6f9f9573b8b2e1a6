// Workbooks no spreadsheet program writes, read within an import's bounds: what lies beyond is
// left or refused with a reason, never allocated.
#include <gtest/gtest.h>

#include <functional>

#include "platform/office/workbook.h"
#include "support/crafted_xlsx.h"
#include "support/test_support.h"

using namespace testsupport;

namespace {

// Makes raw sheet rows numbered from 1. The callback gets the row number because each cell
// reference has to repeat it, as in A5 within row 5.
QByteArray manyRows(int rows, const std::function<QByteArray(int row)>& cells) {
  QByteArray data;
  for (int r = 1; r <= rows; ++r) data += "<row r=\"" + QByteArray::number(r) + "\">" + cells(r) + "</row>";
  return data;
}

}  // namespace

TEST(CraftedWorkbook, ReadsOnlyWhatTheBoundsHoldAndRefusesWhatNoSheetHas) {
  TempInstall install;
  // At most 3000 rows, 30 columns and 1000 characters of text per cell; the cases below are built
  // around these numbers.
  const office::ReadLimits limits{3000, 30, 1000};
  const QString huge(1000000, QLatin1Char('x'));
  // Each case builds one workbook and names either part of the expected refusal or a check of the
  // sheet that was read.
  struct Case {
    const char* name;
    std::function<void(CraftedXlsx&)> build;
    const char* refusal;  // empty when the sheet is read
    std::function<void(const office::Sheet&)> check;
  } cases[] = {
      {"a value at XFD1048576",
       [](CraftedXlsx& b) { b.addRawSheet("S", "<row r=\"1\"><c r=\"A1\"><v>7</v></c></row><row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>"); },
       "",
       [](const office::Sheet& s) {
         EXPECT_EQ(s.rows, (QList<QVariantList>{{7.0}}));
         // The far cell is also beyond the last column read, so its row holds nothing of interest
         // and is not counted.
         EXPECT_EQ(s.rowsBeyond, 0);
       }},
      {"column XFD on 3,000 rows",
       [](CraftedXlsx& b) {
         b.addRawSheet("S", manyRows(3000, [](int r) {
                          const QByteArray n = QByteArray::number(r);
                          return "<c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"XFD" + n + "\"><v>1</v></c>";
                        }));
       },
       "",
       [](const office::Sheet& s) {
         // Exactly as many rows as the limit allows, so none may be dropped. The XFD cells are
         // left out and do not widen the rows.
         ASSERT_EQ(s.rows.size(), 3000);
         EXPECT_EQ(s.rows.last(), (QVariantList{3000.0}));
       }},
      {"a value in A1048576",
       [](CraftedXlsx& b) { b.addRawSheet("S", "<row r=\"1\"><c r=\"B1\"><v>2</v></c></row><row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row>"); },
       "",
       [](const office::Sheet& s) {
         // A1 is absent, so an invalid QVariant holds its place and B1 stays in the second column.
         EXPECT_EQ(s.rows, (QList<QVariantList>{{QVariant(), 2.0}}));
         // Unlike XFD1048576 above, this cell lies in a column that is read, so its row counts as
         // data left out.
         EXPECT_EQ(s.rowsBeyond, 1);
       }},
      {"row number 2e9", [](CraftedXlsx& b) { b.addRawSheet("S", "<row r=\"2000000000\"><c><v>1</v></c></row>"); },
       "Excel之外的单元格位置", {}},
      {"cell in row 2e9", [](CraftedXlsx& b) { b.addRawSheet("S", "<row><c r=\"A2000000000\"><v>1</v></c></row>"); },
       "“A2000000000”", {}},
      {"column letters that overflow",
       [](CraftedXlsx& b) { b.addRawSheet("S", "<row r=\"1\"><c r=\"ZZZZZZZZZZZZZZZZZZZZZZZZZZ1\"><v>1</v></c></row>"); },
       "Excel之外的单元格位置", {}},
      {"a sheet that unpacks to 256 MB",
       [](CraftedXlsx& b) { b.addGeneratedSheet("S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", ' ', 256ll << 20); },
       "解压后超过", {}},
      {"error values, formulas without results, numbers Excel cannot hold, a huge text",
       [&](CraftedXlsx& b) {
         // The checks address these cells by position, r[0] to r[5], so their order matters.
         b.addSheet("S", {{xerror("#REF!"), xformula("B1*2"), xrawNumber("1e999"), xtext(huge), xtext("#N/A"), xnumber(-0.5)}});
       },
       "",
       [&](const office::Sheet& s) {
         ASSERT_EQ(s.rows.size(), 1);
         const QVariantList& r = s.rows.at(0);
         ASSERT_EQ(r.size(), 6);
         EXPECT_EQ(office::cellProblem(r[0]), QStringLiteral("是错误值#REF!"));
         EXPECT_EQ(office::cellProblem(r[1]), QStringLiteral("是没有保存计算结果的公式"));
         // A formula without a stored result still shows its own text, with an equals sign in
         // front.
         EXPECT_EQ(office::cellText(r[1]), QStringLiteral("=B1*2"));
         double v = 0;
         // 1e999 is far above the largest double, about 1.8e308, so it must not pass as a number.
         EXPECT_FALSE(office::cellNumber(r[2], &v));
         // The text of a million characters is cut at the limit; it does not make the read fail.
         EXPECT_EQ(r[3].toString().size(), 1000);
         // This cell is plain text, yet it is reported just like a real error value.
         EXPECT_EQ(office::cellProblem(r[4]), QStringLiteral("是错误值#N/A"));
         EXPECT_TRUE(office::cellNumber(r[5], &v));
         // -0.5 has an exact binary form, so comparing for equality is sound.
         EXPECT_EQ(v, -0.5);
       }},
      {"data only on the second sheet",
       [](CraftedXlsx& b) {
         b.addSheet("空表", {});
         b.addSheet("数据", {{xtext("A"), xnumber(101)}});
       },
       "",
       [](const office::Sheet& s) {
         // The first sheet is returned even though it is empty; sheetCount is how a caller learns
         // that there is another.
         EXPECT_EQ(s.name, QStringLiteral("空表"));
         EXPECT_TRUE(s.rows.isEmpty());
         EXPECT_EQ(s.sheetCount, 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CraftedXlsx book;
    c.build(book);
    // The cases share one file name, so each write replaces the workbook of the case before.
    const QString path = install.file(QStringLiteral("crafted.xlsx"));
    ASSERT_TRUE(book.write(path));
    office::Sheet sheet;
    QString error;
    const bool ok = office::readFirstSheet(path, &sheet, limits, &error);
    // A refusal text that starts with the terminating zero means that the read must succeed.
    EXPECT_EQ(ok, !*c.refusal) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
    if (*c.refusal) {
      // A refusal also has to tell the user which file it is about.
      EXPECT_TRUE(error.contains(QStringLiteral("“crafted.xlsx”"))) << error.toStdString();
    }
    // Refused cases carry an empty std::function, and calling one would throw. A failed ASSERT
    // inside a check leaves only that lambda, so the loop goes on to the next case.
    if (ok && c.check) c.check(sheet);
    // Nothing of a far cell or a bomb is ever held: the test stays a small process.
    EXPECT_LT(PeakMemoryMb(), 400);
  }
}

// A number cell keeps 15 digits: an ID number typed as one comes as text with an exponent and
// is named as digits lost, while a 15-digit number keeps every digit.
TEST(CellText, NumbersBeyondFifteenDigitsAreNamedAsDigitsLost) {
  // The second case has 16 digits: 1234567890123456 is rounded to 1.23456789012346 with exponent
  // 15. An exponent alone is no loss, as 1.5e+3 shows, and 110105491231002 has exactly 15 digits
  // and stays whole.
  const struct {
    QVariant cell;
    const char* text;
    bool lost;
  } cases[] = {
      {QVariant(110101199001011234.0), "1.10101199001011e+17", true},
      {QVariant(1234567890123456.0), "1.23456789012346e+15", true},
      {QVariant(QStringLiteral("1.10101199001011E+17")), "1.10101199001011E+17", true},
      {QVariant(110105491231002.0), "110105491231002", false},
      {QVariant(12.5), "12.5", false},
      {QVariant(QStringLiteral("1.5e+3")), "1.5e+3", false},
  };
  for (const auto& c : cases) {
    const QString text = office::cellText(c.cell);
    EXPECT_EQ(text, QLatin1String(c.text));
    // The problem is looked for in the text, not in the original cell, so it must still be
    // recognisable after a number has become a string.
    EXPECT_EQ(office::cellProblem(text).contains(QStringLiteral("超过15位")), c.lost) << c.text;
  }
}

TEST(CraftedWorkbook, AFileThatIsNoWorkbookIsRefusedInChinese) {
  TempInstall install;
  const QString path = install.file(QStringLiteral("notes.xlsx"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The name ends in .xlsx but the content is no workbook, so the extension alone must not be
  // enough.
  f.write("plain text, not a workbook");
  f.close();
  office::Sheet sheet;
  QString error;
  EXPECT_FALSE(office::readFirstSheet(path, &sheet, {}, &error));
  // The whole message is compared, so any change of its wording has to be made here too.
  EXPECT_EQ(error, QStringLiteral("“notes.xlsx”不是可以读取的Excel工作簿（.xlsx或.xls），请选择Excel数据表格。"));
  // A file that cannot be opened gets a different message from one that opens but is no workbook.
  EXPECT_FALSE(office::readFirstSheet(install.file(QStringLiteral("missing.xls")), &sheet, {}, &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("无法打开“missing.xls”"))) << error.toStdString();
}
