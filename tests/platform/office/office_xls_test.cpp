/*
 * Reads Excel 97-2003 workbooks that the test assembles itself. XlsBuilder first writes the
 * records of the workbook and its one sheet, joins them into a single stream and then wraps that
 * in a compound file of 512-byte sectors. The tests save the result and check cell types, that
 * content and not the extension decides the format, and that a sheet's stated size does not drive
 * memory use. Offsets, sector numbers and sizes in the builder depend on one another, so a change
 * in one place usually needs others.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include "platform/office/workbook.h"
#include "support/crafted_xlsx.h"
#include "support/test_support.h"

namespace {

// Builds a small Excel 97-2003 file: a compound document holding one "Workbook" stream of
// BIFF8 records, written byte by byte so the test needs no spreadsheet program.
class XlsBuilder {
 public:
  // Row 0: two text headers; rows 1..rows: the row number and row * 1.5; cell C2 a date. The
  // sheet's stated size is rows + 1 by 3 unless given.
  static QByteArray build(int rows, quint32 statedRows = 0, int statedColumns = 3) {
    const QStringList strings = {QStringLiteral("房号"), QStringLiteral("读数")};
    QByteArray globals, sheet;
    record(&globals, 0x0809, bof(0x0005));
    record(&globals, 0x0042, u16(1200));
    // Cells refer to these two formats by position: 0 is plain, 1 is the date format.
    record(&globals, 0x00E0, xf(0));
    record(&globals, 0x00E0, xf(14));  // a built-in date format
    // The table starts with two counts, equal here, and then holds each text as its length, a flag
    // byte for 16-bit characters and the characters. Header cells name a text by its index, 0 or
    // 1.
    QByteArray sst = u32(strings.size()) + u32(strings.size());
    for (const QString& s : strings) sst += u16(s.size()) + char(1) + utf16(s);
    record(&globals, 0x00FC, sst);
    const QByteArray name = QByteArray(1, char(3)) + char(1) + utf16(QStringLiteral("抄表单"));
    // Taken before the record is appended, so it is the offset where that record starts.
    const int boundSheetAt = int(globals.size());
    record(&globals, 0x0085, u32(0) + char(0) + char(0) + name);
    record(&globals, 0x000A, QByteArray());

    record(&sheet, 0x0809, bof(0x0010));
    // The size is given as first row and last row plus one, then the same for columns. statedRows
    // lets it differ from the rows really written.
    record(&sheet, 0x0200, u32(0) + u32(statedRows ? statedRows : quint32(rows + 1)) + u16(0) + u16(statedColumns) + u16(0));
    record(&sheet, 0x00FD, u16(0) + u16(0) + u16(0) + u32(0));
    record(&sheet, 0x00FD, u16(0) + u16(1) + u16(0) + u32(1));
    for (int r = 1; r <= rows; ++r) {
      record(&sheet, 0x0203, u16(r) + u16(0) + u16(0) + f64(r));
      record(&sheet, 0x0203, u16(r) + u16(1) + u16(0) + f64(r * 1.5));
    }
    // This cell of row 1 comes after the last row's records, so a reader has to place cells by
    // their coordinates and not by the order in which they arrive.
    record(&sheet, 0x0203, u16(1) + u16(2) + u16(1) + f64(36832));  // 2000-11-02
    record(&sheet, 0x000A, QByteArray());

    // The sheet's position in the stream goes into its BOUNDSHEET record.
    qToLittleEndian<quint32>(quint32(globals.size()), globals.data() + boundSheetAt + 4);
    return compoundFile(globals + sheet);
  }

 private:
  // Values are cut to 16 bits, so row numbers must stay below 65536.
  static QByteArray u16(int v) { QByteArray b(2, 0); qToLittleEndian<quint16>(quint16(v), b.data()); return b; }
  static QByteArray u32(quint32 v) { QByteArray b(4, 0); qToLittleEndian<quint32>(v, b.data()); return b; }
  static QByteArray f64(double v) { QByteArray b(8, 0); qToLittleEndian<double>(v, b.data()); return b; }
  static QByteArray utf16(const QString& s) {
    QByteArray b;
    for (QChar c : s) b += u16(c.unicode());
    return b;
  }
  // The length field has 16 bits and long bodies are not split, so bodies have to stay short.
  static void record(QByteArray* out, int type, const QByteArray& body) {
    *out += u16(type) + u16(int(body.size())) + body;
  }
  static QByteArray bof(int kind) { return u16(0x0600) + u16(kind) + u16(0x0DBB) + u16(0x07CC) + u32(0) + u32(6); }
  static QByteArray xf(int format) { return u16(0) + u16(format) + QByteArray(16, 0); }

  static QByteArray compoundFile(const QByteArray& stream) {
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
    // Rounds up to whole sectors: 512 bytes need one, 513 need two.
    const int streamSectors = int((stream.size() + 511) / 512);
    QByteArray header;
    header += QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(16, 0);
    header += u16(0x3E) + u16(3) + u16(0xFFFE) + u16(9) + u16(6) + QByteArray(6, 0);
    header += u32(0) + u32(1) + u32(1) + u32(0) + u32(4096) + u32(kEnd) + u32(0) + u32(kEnd) + u32(0);
    header += u32(0);  // the FAT is sector 0
    // The header must be exactly 512 bytes: 76 come before the sector list, whose 109 entries of 4
    // bytes make up the other 436.
    for (int i = 1; i < 109; ++i) header += u32(kFree);

    QByteArray fat = u32(kFatSector) + u32(kEnd);  // sector 0 FAT, sector 1 directory
    // The stream starts at sector 2, so entry i describes sector i + 2 and points to i + 3; the
    // last one ends the chain. One FAT sector has 128 entries, two of them taken, which limits the
    // stream to 126 sectors or 64512 bytes.
    for (int i = 0; i < streamSectors; ++i) fat += u32(i + 1 < streamSectors ? quint32(i + 3) : kEnd);
    while (fat.size() < 512) fat += u32(kFree);

    // Each entry must come to 128 bytes, so that four fill the directory sector. The name gets 64
    // of them, including its closing zero.
    const auto entry = [](const QString& name, int type, quint32 child, quint32 start, quint32 size) {
      QByteArray e = utf16(name);
      e += QByteArray(64 - e.size(), 0);
      // The name's length is in bytes and counts the closing zero: Workbook has 8 characters,
      // giving 18.
      e += u16(name.isEmpty() ? 0 : int(name.size() + 1) * 2) + char(type) + char(1);
      e += u32(0xFFFFFFFF) + u32(0xFFFFFFFF) + u32(child) + QByteArray(16, 0) + u32(0) + QByteArray(16, 0);
      e += u32(start) + u32(size) + u32(0);
      return e;
    };
    // The root's child is entry 1, the Workbook stream, which starts at sector 2 and states its
    // size without padding. Two unused entries fill the sector.
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0) +
                     entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, quint32(stream.size())) +
                     entry(QString(), 0, 0xFFFFFFFF, 0, 0) + entry(QString(), 0, 0xFFFFFFFF, 0, 0);
    QByteArray body = stream;
    body += QByteArray(streamSectors * 512 - stream.size(), 0);
    // This order fixes the sector numbers used above: FAT 0, directory 1, stream from 2 on. The
    // header comes before sector 0 and is not counted.
    return header + fat + dir + body;
  }
};

}  // namespace

TEST(XlsReading, ReadsCellsInTheirTypes) {
  testsupport::TempInstall install;
  const QString path = install.file(QStringLiteral("meters.xls"));
  {
    // The inner block closes the file, so its buffered bytes are on disk before the reader opens
    // it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each row adds two records of 18 bytes, so 200 rows alone take 7200 bytes.
    f.write(XlsBuilder::build(200));  // a stream above 4096 bytes, as real workbooks are
  }
  QList<office::Sheet> sheets;
  QString error;
  ASSERT_TRUE(office::readWorkbook(path, &sheets, &error)) << error.toStdString();
  ASSERT_EQ(sheets.size(), 1);
  EXPECT_EQ(sheets[0].name, QStringLiteral("抄表单"));
  // One header row and 200 data rows.
  ASSERT_EQ(sheets[0].rows.size(), 201);
  EXPECT_EQ(sheets[0].rows[0], (QVariantList{QStringLiteral("房号"), QStringLiteral("读数")}));
  EXPECT_EQ(sheets[0].rows[1], (QVariantList{1.0, 1.5, QDate(2000, 11, 2)}));
  // Only row 1 has a third cell; the others end after two and are not padded.
  EXPECT_EQ(sheets[0].rows[200], (QVariantList{200.0, 300.0}));
}

TEST(XlsReading, TheContentDecidesTheFormat) {
  testsupport::TempInstall install;
  // An .xlsx workbook under an .xls name, as the grid export writes it.
  const QString path = install.file(QStringLiteral("book1.xls"));
  ASSERT_TRUE(office::writeXlsx(path, {}, {{QStringLiteral("1#101"), 2.5}}));
  QList<office::Sheet> sheets;
  ASSERT_TRUE(office::readWorkbook(path, &sheets));
  EXPECT_EQ(sheets.value(0).rows, (QList<QVariantList>{{QStringLiteral("1#101"), 2.5}}));

  QFile f(install.file(QStringLiteral("text.xls")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a workbook");
  f.close();
  QString error;
  // The extension says .xls here too, but neither known format is found inside, so reading must
  // fail with a reason.
  EXPECT_FALSE(office::readWorkbook(f.fileName(), &sheets, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(XlsReading, AStatedSizeBeyondTheBoundsIsNotRead) {
  testsupport::TempInstall install;
  const QString path = install.file(QStringLiteral("huge.xls"));
  // The largest sheet Excel 97-2003 has, and a size no sheet has.
  for (const quint32 stated : {65536u, 0x7fffffffu}) {
    SCOPED_TRACE(stated);
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      // Four rows are really written, whatever size is stated.
      f.write(XlsBuilder::build(3, stated, 256));
    }
    office::Sheet sheet;
    QString error;
    // Both outcomes are accepted: reading the rows that exist, or refusing with a message that
    // names the file. What may not happen is rows being made up to reach the stated size.
    if (office::readFirstSheet(path, &sheet, {3000, 30, 1000}, &error)) {
      ASSERT_EQ(sheet.rows.size(), 4);
      EXPECT_EQ(sheet.rows.value(3), (QVariantList{3.0, 4.5}));
    } else {
      EXPECT_TRUE(error.contains(QStringLiteral("“huge.xls”"))) << error.toStdString();
    }
    // Checked after either outcome, because space for the stated rows could be reserved before a
    // refusal as well.
    EXPECT_LT(testsupport::PeakMemoryMb(), 400);
  }
}
