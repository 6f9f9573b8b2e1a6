/*
 * Writes workbooks, reads them back and compares values, types, sheet names and the files left on
 * disk. Most of the tests go through writeXlsx, while the one with several sheets uses XlsxWriter
 * directly and must close it before reading. The last test covers handing a file to the desktop;
 * it changes the PATH variable and the installed file opener, both process-wide, and puts them
 * back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/office/opener.h"
#include "platform/office/workbook.h"
#include "support/test_support.h"

TEST(Workbook, WritesValuesInTheirOwnTypesAndReadsThemBack) {
  testsupport::TempInstall install;
  const QString path = install.file(QStringLiteral("out.xls"));
  // 007 is text and must keep its zeros. The empty QVariant stands before a filled cell, so it has
  // to keep its column.
  const QList<QVariantList> rows = {
      {QStringLiteral("1#101"), 1234.5, 3, true, QDate(2024, 1, 31),
       QDateTime(QDate(2024, 2, 1), QTime(8, 30, 15))},
      {QStringLiteral("007"), -0.01, qlonglong(10000000000), false, QVariant(), QStringLiteral("张三")},
  };
  QString error;
  ASSERT_TRUE(office::writeXlsx(path, {QStringLiteral("房号"), QStringLiteral("金额")}, rows, &error))
      << error.toStdString();

  QList<office::Sheet> sheets;
  ASSERT_TRUE(office::readXlsx(path, &sheets, &error)) << error.toStdString();
  ASSERT_EQ(sheets.size(), 1);
  EXPECT_EQ(sheets[0].name, QStringLiteral("Sheet1"));
  // Numbers come back as double whatever integer type was written: 3 as 3.0 and 10000000000 as
  // 1e10. Booleans, dates and times keep their types.
  const QList<QVariantList> expected = {
      {QStringLiteral("房号"), QStringLiteral("金额")},  // a row ends at its last cell
      {QStringLiteral("1#101"), 1234.5, 3.0, true, QDate(2024, 1, 31),
       QDateTime(QDate(2024, 2, 1), QTime(8, 30, 15))},
      {QStringLiteral("007"), -0.01, 1e10, false, QVariant(), QStringLiteral("张三")},
  };
  ASSERT_EQ(sheets[0].rows.size(), expected.size());
  for (int r = 0; r < expected.size(); ++r) {
    // Lengths are asserted first because the loop below indexes both rows.
    ASSERT_EQ(sheets[0].rows[r].size(), expected[r].size()) << r;
    for (int c = 0; c < expected[r].size(); ++c) {
      const QVariant& got = sheets[0].rows[r][c];
      // Types are compared separately because QVariant treats an int 3 and a double 3.0 as equal.
      EXPECT_EQ(got.typeId(), expected[r][c].typeId()) << r << "," << c;
      EXPECT_EQ(got, expected[r][c]) << r << "," << c << " " << got.toString().toStdString();
    }
  }
}

TEST(Workbook, ReplacesAnEarlierFileAndReportsAFailedWrite) {
  testsupport::TempInstall install;
  const QString path = install.file(QStringLiteral("book1.xls"));
  ASSERT_TRUE(office::writeXlsx(path, {}, {{1}, {2}}));
  ASSERT_TRUE(office::writeXlsx(path, {}, {{QStringLiteral("new")}}));
  QList<office::Sheet> sheets;
  ASSERT_TRUE(office::readXlsx(path, &sheets));
  // The earlier file had two rows; one row now shows that it was replaced, not written over in
  // part.
  EXPECT_EQ(sheets[0].rows, (QList<QVariantList>{{QStringLiteral("new")}}));
  // No temporary file stays behind.
  EXPECT_EQ(QDir(install.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("book1.xls")});

  QString error;
  // The folder is missing, and the writer must neither create it nor leave a file.
  EXPECT_FALSE(office::writeXlsx(install.file(QStringLiteral("missing/book1.xls")), {}, {{1}}, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(install.file(QStringLiteral("missing/book1.xls"))));

  EXPECT_FALSE(office::readXlsx(install.file(QStringLiteral("none.xlsx")), &sheets, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(Workbook, SeveralSheetsKeepTheirOrderAndAcceptableNames) {
  testsupport::TempInstall install;
  const QString path = install.file(QStringLiteral("two.xlsx"));
  office::XlsxWriter writer(path);
  // Excel allows no slash in a sheet name, so it is dropped, and the second, equal name gets a
  // number to stay unique.
  writer.addSheet(QStringLiteral("2024/01 收费"));
  // Rows go to the sheet added last.
  writer.writeRow({1});
  writer.addSheet(QStringLiteral("2024/01 收费"));
  writer.writeRow({2});
  // The workbook is complete only after a successful close, so reading has to wait for it.
  ASSERT_TRUE(writer.close());
  QList<office::Sheet> sheets;
  ASSERT_TRUE(office::readXlsx(path, &sheets));
  ASSERT_EQ(sheets.size(), 2);
  EXPECT_EQ(sheets[0].name, QStringLiteral("202401 收费"));
  EXPECT_EQ(sheets[1].name, QStringLiteral("202401 收费 (2)"));
  EXPECT_EQ(sheets[1].rows, (QList<QVariantList>{{2.0}}));
}

TEST(DesktopOpener, FailsWhenTheDesktopHasNoProgram) {
  testsupport::TempInstall install;
  const QString path = install.file(QStringLiteral("book1.xls"));
  ASSERT_TRUE(office::writeXlsx(path, {}, {{1}}));
  // PATH belongs to the whole process. The check before it is restored is an EXPECT, so a failure
  // there still reaches the line that puts it back.
  const QByteArray savedPath = qgetenv("PATH");
  qputenv("PATH", install.path().toLocal8Bit());  // neither xdg-mime nor xdg-open to be found
  EXPECT_FALSE(office::desktopOpen(path));
  qputenv("PATH", savedPath);

  QStringList opened;
  // The lambda refers to the local list, so it must be removed before this test returns. While it
  // is set, openInDesktop calls it with the unchanged path.
  office::setFileOpener([&](const QString& p) { opened << p; return true; });
  EXPECT_TRUE(office::openInDesktop(path));
  office::setFileOpener({});
  EXPECT_EQ(opened, QStringList{path});
}
