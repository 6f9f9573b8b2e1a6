/*
 * Checks what Form.GridToExcel does with an item model: if the caller has the export right, the
 * header and rows go to book1.xlsx in the installation folder and that path is handed to the file
 * opener. The saved file is read back in two ways, as raw sheet XML for the cell types and through
 * office::readXlsx for the values. ScriptedDialogs records the messages and RecordingOpener
 * replaces the program that would open the file, so both are set up before the export is called.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QXmlStreamReader>

#include "cs_library/csAllClass.h"
#include "platform/office/opener.h"
#include "platform/office/workbook.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

namespace {

// Setting the value under EditRole keeps its type, so a double, an integer and a boolean stay
// distinct for the export. The caller gets a bare pointer, which the model owns once the row is
// appended.
QStandardItem* item(const QVariant& value) {
  auto* i = new QStandardItem;
  i->setData(value, Qt::EditRole);
  return i;
}

// A grid of houses: code, rent, months, let; the second house has one sub-row.
void fillHouses(QStandardItemModel* model) {
  model->setHorizontalHeaderLabels({QStringLiteral("房号"), QStringLiteral("租金"),
                                    QStringLiteral("月数"), QStringLiteral("出租")});
  model->appendRow({item(QStringLiteral("1#101")), item(1234.5), item(3), item(true)});
  model->appendRow({item(QStringLiteral("1#102")), item(800.0), item(12), item(false)});
  // item(1) is the first cell of the second row, and the sub-row hangs under it. The model is thus
  // a tree, and an export that walked the top level alone would lose this row.
  model->item(1)->appendRow({item(QStringLiteral("1#102-A")), item(0.01), item(1), item(true)});
}

// Cells of a sheet's XML: reference -> (type attribute, value text).
QHash<QString, std::pair<QString, QString>> sheetCells(const QByteArray& xml) {
  QHash<QString, std::pair<QString, QString>> cells;
  QXmlStreamReader r(xml);
  QString ref, type;
  while (!r.atEnd()) {
    // End tags and text are passed over. A v element lies inside its c element, so the reference
    // and type noted at c still belong to the value read next.
    if (r.readNext() != QXmlStreamReader::StartElement) continue;
    if (r.name() == u"c") {
      ref = r.attributes().value(QLatin1String("r")).toString();
      // An absent attribute reads as an empty string, which is how number cells appear in the
      // result.
      type = r.attributes().value(QLatin1String("t")).toString();
    } else if (r.name() == u"v") {
      cells.insert(ref, {type, r.readElementText()});
    }
  }
  return cells;
}

// Records the files the export opens instead of starting a program.
struct RecordingOpener {
  // The opener keeps a pointer to this object, so the object must stay in place until its
  // destructor clears the opener. The given result plays whether a program could open the file.
  explicit RecordingOpener(bool result) {
    office::setFileOpener([this, result](const QString& p) { opened << p; return result; });
  }
  ~RecordingOpener() { office::setFileOpener({}); }
  QStringList opened;
};

}  // namespace

TEST(GridExport, WithoutTheRightNothingIsWritten) {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  ui::setProgramTitle(QStringLiteral("青禾舍"));
  RecordingOpener opener(true);
  const QString file = install.file(QStringLiteral("book1.xlsx"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Known content in the file's place makes a write without the right visible.
    f.write("earlier");
  }
  QStandardItemModel model;
  fillHouses(&model);
  // The second argument is the export right. Without it the call stops before the file or the
  // opener is touched.
  EXPECT_FALSE(GetAllClass().Form.GridToExcel(&model, false));
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("青禾舍"));
  EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("没有导出权力！"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("earlier"));
  EXPECT_TRUE(opener.opened.isEmpty());
}

TEST(GridExport, WritesEveryRowWithItsOwnTypesAndOpensTheFile) {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  RecordingOpener opener(true);
  QStandardItemModel model;
  fillHouses(&model);

  EXPECT_TRUE(GetAllClass().Form.GridToExcel(&model, true));
  const QString file = install.file(QStringLiteral("book1.xlsx"));
  EXPECT_EQ(TclassForm::ExportFileName(), file);
  EXPECT_EQ(opener.opened, QStringList{file});
  EXPECT_TRUE(dialogs.shown().empty());

  // Numbers are number cells (no type attribute), text goes to shared strings, booleans are "b".
  QByteArray xml;
  ASSERT_TRUE(office::readZipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"), &xml));
  const auto cells = sheetCells(xml);
  // Row 1 holds the header, so the first house is in row 2 and the sub-row in row 4.
  EXPECT_EQ(cells.value(QStringLiteral("B2")), std::make_pair(QString(), QStringLiteral("1234.5")));
  EXPECT_EQ(cells.value(QStringLiteral("C3")), std::make_pair(QString(), QStringLiteral("12")));
  EXPECT_EQ(cells.value(QStringLiteral("B4")), std::make_pair(QString(), QStringLiteral("0.01")));
  // Only the type is checked, since the value of a shared-string cell is an index into the string
  // table and not the text.
  EXPECT_EQ(cells.value(QStringLiteral("A2")).first, QStringLiteral("s"));
  EXPECT_EQ(cells.value(QStringLiteral("D2")), std::make_pair(QStringLiteral("b"), QStringLiteral("1")));

  QList<office::Sheet> sheets;
  ASSERT_TRUE(office::readXlsx(file, &sheets));
  // Number cells do not tell integers from doubles, so the months 3 and 12 are expected as 3.0 and
  // 12.0.
  const QList<QVariantList> expected = {
      {QStringLiteral("房号"), QStringLiteral("租金"), QStringLiteral("月数"), QStringLiteral("出租")},
      {QStringLiteral("1#101"), 1234.5, 3.0, true},
      {QStringLiteral("1#102"), 800.0, 12.0, false},
      {QStringLiteral("1#102-A"), 0.01, 1.0, true},  // the sub-row follows its row
  };
  EXPECT_EQ(sheets.value(0).rows, expected);
}

TEST(GridExport, ReportsWhenNothingCanOpenTheFileOrItCannotBeWritten) {
  testsupport::TempInstall install;
  QStandardItemModel model;
  fillHouses(&model);
  {
    ui::ScriptedDialogs dialogs;
    RecordingOpener opener(false);
    // False although the workbook was saved: the result covers the opening too. The file stays,
    // and the message says where it is.
    EXPECT_FALSE(GetAllClass().Form.GridToExcel(&model, true));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("提示信息"));
    EXPECT_EQ(dialogs.shown()[0].text,
              QStringLiteral("未发现安装了 Excel !\n表格已保存在：") + install.file(QStringLiteral("book1.xlsx")));
    EXPECT_TRUE(QFile::exists(install.file(QStringLiteral("book1.xlsx"))));
  }
  {
    // A folder in the file's place: the workbook cannot replace it.
    ASSERT_TRUE(QFile::remove(install.file(QStringLiteral("book1.xlsx"))));
    // The subfolder makes the folder non-empty, so it cannot simply be removed or replaced by a
    // file. The workbook of the block above had to go first, as a folder cannot take the name of
    // an existing file.
    ASSERT_TRUE(QDir(install.path()).mkpath(QStringLiteral("book1.xlsx/x")));
    ui::ScriptedDialogs dialogs;
    RecordingOpener opener(true);
    EXPECT_FALSE(GetAllClass().Form.GridToExcel(&model, true));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QStringLiteral("book1.xlsx")))
        << dialogs.shown()[0].text.toStdString();
    // After a failed save nothing may be opened, even though the opener would have reported
    // success.
    EXPECT_TRUE(opener.opened.isEmpty());
  }
}
