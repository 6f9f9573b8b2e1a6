/*
 * Reads .xlsx workbooks, which are zip files of XML parts, by streaming each part through the XML
 * reader under a size limit. readBook() runs first and gathers the sheet list, shared texts and
 * date styles in a Book; readSheetPart() needs them to turn raw cell contents into values. Both go
 * through Archive::parse(), which decides between a missing, oversized, damaged and good part and
 * words the error. Positions are checked against Excel's bounds, and only cells within the
 * caller's limits are stored.
 */
#include <zip.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <functional>

#include "platform/office/workbook.h"

namespace office {

namespace {

// What a part of a workbook may unpack to: a data sheet of the imports is a few MB; a zip bomb
// that unpacks to gigabytes is refused once it passes these.
constexpr qint64 kMaxSheetBytes = 128ll << 20;
constexpr qint64 kMaxSharedStringBytes = 64ll << 20;
// Applies to the relationships, the workbook part and the styles.
constexpr qint64 kMaxSmallPartBytes = 16ll << 20;
// Excel's own bounds of a sheet.
constexpr qint64 kExcelRows = 1048576;
constexpr int kExcelColumns = 16384;

QString workbookLabel(const QString& path) { return QStringLiteral("“%1”").arg(QFileInfo(path).fileName()); }

// One member of an open zip file read as a stream that refuses to unpack beyond a limit, so that
// the XML reader takes what it needs without the whole part in memory.
class ZipMemberDevice : public QIODevice {
 public:
  // The device stays closed when the member does not exist, so found() is to be asked before
  // reading. The archive must outlive the device, which closes its member in the destructor.
  ZipMemberDevice(zip_t* archive, const QString& member, qint64 limit) : limit_(limit) {
    file_ = zip_fopen(archive, member.toUtf8().constData(), 0);
    if (file_) open(QIODevice::ReadOnly);
  }
  ~ZipMemberDevice() override {
    if (file_) zip_fclose(file_);
  }
  bool found() const { return file_ != nullptr; }
  bool overLimit() const { return overLimit_; }
  bool failed() const { return failed_; }
  // Without a known size or seeking, the XML reader simply pulls data until readData() reports the
  // end.
  bool isSequential() const override { return true; }

 protected:
  // Returns -1 for the normal end, an unpacking error and a passed limit alike. Only overLimit()
  // and failed() tell them apart afterwards, so a caller has to ask both.
  qint64 readData(char* data, qint64 maxSize) override {
    if (!file_ || done_) return -1;
    if (maxSize <= 0) return 0;
    if (unpacked_ >= limit_) {
      // One byte more than the limit tells a member of exactly that size from a bigger one.
      char probe = 0;
      if (zip_fread(file_, &probe, 1) > 0) overLimit_ = true;
      done_ = true;
      return -1;
    }
    // The request is cut to what the limit still allows: with a limit of 100 and 90 bytes
    // unpacked, a request for 16 reads 10 at most. The call after that goes to the probe above.
    const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(qMin(maxSize, limit_ - unpacked_)));
    if (n < 0) failed_ = true;
    if (n <= 0) {
      done_ = true;
      return -1;
    }
    unpacked_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  zip_file_t* file_ = nullptr;
  qint64 limit_;
  qint64 unpacked_ = 0;
  bool overLimit_ = false;
  bool failed_ = false;
  bool done_ = false;
};

// The open workbook file.
class Archive {
 public:
  explicit Archive(const QString& path) : path_(path) {
    int code = 0;
    // On failure the pointer stays null; callers check isOpen() before they use the other methods.
    archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
  }
  ~Archive() {
    if (archive_) zip_close(archive_);
  }
  bool isOpen() const { return archive_ != nullptr; }
  zip_t* handle() const { return archive_; }
  // Looks the name up in the zip directory without unpacking anything.
  bool has(const QString& member) const {
    zip_stat_t st;
    zip_stat_init(&st);
    return zip_stat(archive_, member.toUtf8().constData(), 0, &st) == 0;
  }

  // Parses a member with `parse`, which reads from the XML reader it is given. False and *error
  // when the member is missing (and required), unpacks beyond the limit or is no XML.
  bool parse(const QString& member, qint64 limit, bool required, QString* error,
             const std::function<bool(QXmlStreamReader&, QString*)>& parse) {
    ZipMemberDevice device(archive_, member, limit);
    if (!device.found()) {
      // An optional part that is missing counts as success and the callback does not run, so
      // whatever it would have filled keeps its defaults.
      if (!required) return true;
      return fail(error, QStringLiteral("%1不是完整的Excel工作簿（缺少%2），请选择Excel数据表格。").arg(workbookLabel(path_), member));
    }
    QXmlStreamReader xml(&device);
    QString why;
    const bool ok = parse(xml, &why);
    // The size is checked first, because a part cut off at the limit usually leaves an XML error
    // too and would otherwise be reported as damaged.
    if (device.overLimit())
      return fail(error, QStringLiteral("%1的%2解压后超过%3MB，不是可以导入的数据表格。")
                             .arg(workbookLabel(path_), partName(member))
                             .arg(limit >> 20));
    // A reason given by the callback comes before the general message; the XML itself may be well
    // formed in that case.
    if (!why.isEmpty()) return fail(error, why);
    // The callbacks loop until atEnd(), which is also true after an XML error, and then return
    // true. The reader's own error state therefore has to be looked at here.
    if (!ok || device.failed() || (xml.hasError() && xml.error() != QXmlStreamReader::NoError))
      return fail(error, QStringLiteral("%1的%2已损坏，无法读取（%3）。")
                             .arg(workbookLabel(path_), partName(member),
                                  device.failed() ? QStringLiteral("解压出错") : xml.errorString()));
    return true;
  }

  static bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
  }

 private:
  static QString partName(const QString& member) {
    if (member.contains(QLatin1String("worksheets"))) return QStringLiteral("工作表");
    if (member.contains(QLatin1String("sharedStrings"))) return QStringLiteral("文字表");
    return member;
  }
  QString path_;
  zip_t* archive_ = nullptr;
};

}  // namespace

bool readZipEntry(const QString& zipPath, const QString& entry, QByteArray* bytes, QString* error) {
  Archive archive(zipPath);
  if (!archive.isOpen()) return Archive::fail(error, QStringLiteral("%1不是Excel工作簿。").arg(workbookLabel(zipPath)));
  // Declared after the archive and so destroyed before it, which closes the member while the zip
  // file is still open.
  ZipMemberDevice device(archive.handle(), entry, kMaxSheetBytes);
  if (!device.found()) return Archive::fail(error, QStringLiteral("%1中没有%2。").arg(workbookLabel(zipPath), entry));
  *bytes = device.readAll();
  // Reading ends quietly at the limit or at an error, so *bytes may hold a partial member when
  // this returns false.
  if (device.overLimit() || device.failed())
    return Archive::fail(error, QStringLiteral("%1的%2无法读取。").arg(workbookLabel(zipPath), entry));
  return true;
}

namespace {

// Whether a number format shows a date or time: built-in ids of dates and times (those of
// the Chinese locale included), or a format code with date or time letters outside quotes.
bool isDateFormat(int id, const QString& code) {
  if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
      (id >= 50 && id <= 58))
    return true;
  if (code.isEmpty()) return false;
  QString bare = code;
  // Drops quoted text, bracketed parts, escaped characters and the padding and fill marks with
  // their character, as their letters say nothing about dates. "[Red]0.00" becomes "0.00" and is a
  // number format, although "Red" has a d; "yyyy\"年\"m" becomes "yyyym" and is a date format.
  bare.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.|_.|\\*.")));
  return bare.contains(QRegularExpression(QStringLiteral("[dmyhsDMYHS]")));
}

// "C12" -> column 2, row 11 (both 0-based); false for a reference outside any sheet.
bool cellPosition(QStringView ref, int* column, qint64* row) {
  int c = 0;
  qsizetype i = 0;
  for (; i < ref.size(); ++i) {
    const char16_t ch = ref.at(i).toUpper().unicode();
    if (ch < u'A' || ch > u'Z') break;
    // Letters count from A = 1, so "AB" gives 1 * 26 + 2 = 28, which is column 27 once made
    // 0-based. The check inside the loop stops a long run of letters before the number can
    // overflow.
    c = c * 26 + (ch - u'A' + 1);
    if (c > kExcelColumns) return false;
  }
  // There must be letters and something after them, of at most 7 characters, the length of
  // 1048576. The outputs are set only after all checks have passed.
  if (i == 0 || i == ref.size() || ref.size() - i > 7) return false;
  bool ok = false;
  const qint64 r = ref.mid(i).toLongLong(&ok);
  if (!ok || r < 1 || r > kExcelRows) return false;
  *column = c - 1;
  *row = r - 1;
  return true;
}

// The text inside the current element, cut to maxLength characters: all of it for a value or a
// formula; for rich text only that of its <t> elements, phonetic runs left out.
QString collectText(QXmlStreamReader& xml, int maxLength, bool rich) {
  QString text;
  // depth starts at 1 for the element the reader already stands on. The function returns with its
  // end tag consumed, and readSheetPart() counts on that in its own depth.
  int depth = 1, phonetic = 0, inText = 0;
  while (depth > 0 && !xml.atEnd()) {
    switch (xml.readNext()) {
      case QXmlStreamReader::StartElement:
        ++depth;
        if (xml.name() == u"rPh") ++phonetic;
        else if (xml.name() == u"t") ++inText;
        break;
      case QXmlStreamReader::EndElement:
        --depth;
        // At depth 0 the tag closes the outer element, whose start was not counted here, so the
        // counters are left alone.
        if (depth > 0 && xml.name() == u"rPh") --phonetic;
        else if (depth > 0 && xml.name() == u"t") --inText;
        break;
      case QXmlStreamReader::Characters:
        // Text beyond the limit is still read but not kept, so that the reader reaches the end of
        // the element.
        if ((!rich || (inText > 0 && phonetic == 0)) && text.size() < maxLength)
          text += xml.text().left(maxLength - text.size());
        break;
      default:
        break;
    }
  }
  return text;
}

// A day count of a date cell; the number itself when it is no date Excel can show.
QVariant serialToDate(double serial, bool date1904) {
  // Counted from 1899-12-30, day 2958465 is 9999-12-31, the last one taken as a date.
  if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) return serial;
  // Excel's 1900 calendar has a 29 February 1900 that never existed. Starting at 1899-12-30 makes
  // up for it from 1900-03-01 (day 61) on.
  const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
  const qint64 days = qint64(std::floor(serial));
  // For 45000.5 the days give 2023-03-15 and the half day gives 43200000 ms, so the value is 12:00
  // on that date.
  const qint64 msecs = qint64(std::llround((serial - double(days)) * 86400000.0));
  const QDate date = epoch.addDays(days);
  if (msecs == 0) return date;
  // A fraction just below 1 can round up to a whole day. addMSecs() would wrap that to 0:00 of the
  // same date, so the next date is returned instead.
  if (msecs >= 86400000) return date.addDays(1);
  return QDateTime(date, QTime(0, 0).addMSecs(int(msecs)));
}

// What every sheet of a workbook shares: where the sheets are, the texts and which styles show
// dates.
struct Book {
  QList<std::pair<QString, QString>> sheets;  // name, member
  bool date1904 = false;
  // Cells refer to these texts by position, so each <si> element adds an entry, even an empty one.
  QStringList shared;
  // One entry per <xf> of cellXfs, in file order; the style number of a cell is an index into it.
  QList<bool> dateStyles;
};

bool readBook(Archive& archive, const QString& path, const ReadLimits& limits, Book* book, QString* error) {
  // Maps a relationship id to the member name. It has to be complete before the workbook part is
  // read, because the sheets there carry only the id.
  QHash<QString, QString> targets;
  const bool relsOk = archive.parse(
      QStringLiteral("xl/_rels/workbook.xml.rels"), kMaxSmallPartBytes, true, error, [&](QXmlStreamReader& xml, QString*) {
        while (!xml.atEnd()) {
          if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
            QString target = xml.attributes().value(QLatin1String("Target")).toString();
            // A target with a leading slash starts at the root of the zip, others at "xl/":
            // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            targets.insert(xml.attributes().value(QLatin1String("Id")).toString(), target);
          }
        }
        return true;
      });
  if (!relsOk) return false;
  const bool workbookOk = archive.parse(
      QStringLiteral("xl/workbook.xml"), kMaxSmallPartBytes, true, error, [&](QXmlStreamReader& xml, QString*) {
        while (!xml.atEnd()) {
          if (xml.readNext() != QXmlStreamReader::StartElement) continue;
          if (xml.name() == u"workbookPr") {
            const auto v = xml.attributes().value(QLatin1String("date1904"));
            book->date1904 = v == u"1" || v == u"true";
          } else if (xml.name() == u"sheet") {
            QString id;
            // The attribute usually carries a namespace prefix ("r:id"), so it is compared by its
            // local name.
            for (const auto& a : xml.attributes())
              if (a.name() == u"id") id = a.value().toString();
            book->sheets.append({xml.attributes().value(QLatin1String("name")).toString(), targets.value(id)});
          }
        }
        return true;
      });
  if (!workbookOk) return false;
  if (book->sheets.isEmpty())
    return Archive::fail(error, QStringLiteral("%1中没有工作表，请选择Excel数据表格。").arg(workbookLabel(path)));

  // Not required, since a workbook without shared texts may lack this part; the styles below are
  // optional as well.
  const bool sharedOk = archive.parse(
      QStringLiteral("xl/sharedStrings.xml"), kMaxSharedStringBytes, false, error, [&](QXmlStreamReader& xml, QString*) {
        while (!xml.atEnd())
          if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            book->shared.append(collectText(xml, limits.cellLength, true));
        return true;
      });
  if (!sharedOk) return false;

  return archive.parse(
      QStringLiteral("xl/styles.xml"), kMaxSmallPartBytes, false, error, [&](QXmlStreamReader& xml, QString*) {
        QHash<int, QString> codes;
        // <xf> elements also occur in cellStyleXfs, which cells do not index. Counting those would
        // shift the positions in dateStyles.
        bool inCellXfs = false;
        while (!xml.atEnd()) {
          const auto token = xml.readNext();
          if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"numFmt")
              codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                           xml.attributes().value(QLatin1String("formatCode")).toString().left(256));
            else if (xml.name() == u"cellXfs")
              inCellXfs = true;
            else if (xml.name() == u"xf" && inCellXfs) {
              const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
              // Styles that show no date are added too, which keeps the positions equal to the
              // style numbers. The format codes stand before cellXfs in the part, so they are
              // known by now.
              book->dateStyles.append(isDateFormat(id, codes.value(id)));
            }
          } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
            inCellXfs = false;
          }
        }
        return true;
      });
}

// The value of a cell from its type, style and raw text.
QVariant cellValue(const Book& book, const QString& type, int style, const QString& raw) {
  // The raw text is a position in the shared texts; one outside the list, or one that is no
  // number, gives an empty text.
  if (type == u"s") {
    bool ok = false;
    const int index = raw.trimmed().toInt(&ok);
    return ok ? book.shared.value(index) : QString();
  }
  if (type == u"b") return raw == u"1" || raw == u"true";
  // An error value stays its text ("#REF!"), the form in which cellProblem() recognises it.
  if (type == u"str" || type == u"inlineStr" || type == u"e") return raw;
  bool ok = false;
  const double number = raw.trimmed().toDouble(&ok);
  // A number Excel cannot hold stays its text, which no import takes as a number.
  if (!ok || !std::isfinite(number)) return raw;
  // A style number outside the list is treated as no date, and the cell stays a number.
  if (style >= 0 && style < book.dateStyles.size() && book.dateStyles.at(style)) return serialToDate(number, book.date1904);
  return number;
}

bool readSheetPart(Archive& archive, const QString& path, const QString& member, const Book& book,
                   const ReadLimits& limits, Sheet* sheet, QString* error) {
  return archive.parse(member, kMaxSheetBytes, true, error, [&](QXmlStreamReader& xml, QString* why) {
    // Sets the reason and returns false in one step; Archive::parse() then passes this reason on
    // to the caller.
    const auto badReference = [&](const QString& ref) {
      *why = QStringLiteral("%1的工作表中有Excel之外的单元格位置“%2”，文件已损坏或不是Excel保存的，请选择Excel数据表格。")
                 .arg(workbookLabel(path), ref.left(40));
      return false;
    };
    // Starts at -1 so that a first row without a number of its own becomes row 0.
    qint64 currentRow = -1, lastRowBeyond = -1;
    int nextColumn = 0;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      if (xml.name() == u"row") {
        const auto r = xml.attributes().value(QLatin1String("r"));
        if (r.isEmpty()) {
          ++currentRow;
        } else {
          bool ok = false;
          currentRow = r.toLongLong(&ok) - 1;
          if (!ok || currentRow < 0 || currentRow >= kExcelRows) return badReference(QStringLiteral("第%1行").arg(r.toString().left(20)));
        }
        nextColumn = 0;
        continue;
      }
      if (xml.name() != u"c") continue;
      // A cell without a reference stands right after the previous one, in the current row. A
      // reference, where given, overrides both column and row.
      int column = nextColumn;
      qint64 row = qMax<qint64>(currentRow, 0);
      const QString ref = xml.attributes().value(QLatin1String("r")).toString();
      if (!ref.isEmpty() && !cellPosition(ref, &column, &row)) return badReference(ref);
      // Only cells without a reference can get here with a column this high, as cellPosition() has
      // already refused such references.
      if (column >= kExcelColumns) return badReference(columnName(column) + QString::number(row + 1));
      nextColumn = column + 1;
      const QString type = xml.attributes().value(QLatin1String("t")).toString();
      const int style = xml.attributes().value(QLatin1String("s")).toInt();
      QString raw, formula;
      bool hasValue = false, hasFormula = false;
      // At least 64 characters are kept, so that a small cellLength does not cut the digits of a
      // number or a shared text's position.
      const int textLimit = qMax(limits.cellLength, 64);
      // Reads on to the end tag of the cell. <v>, <is> and <f> do not raise the depth, because
      // collectText() consumes their end tags; other elements do.
      int depth = 1;
      while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
          --depth;
        } else if (token == QXmlStreamReader::StartElement) {
          if (xml.name() == u"v") {
            raw = collectText(xml, textLimit, false);
            hasValue = true;
          } else if (xml.name() == u"is") {
            raw = collectText(xml, textLimit, true);
            hasValue = true;
          } else if (xml.name() == u"f") {
            formula = collectText(xml, textLimit, false);
            hasFormula = true;
          } else {
            ++depth;
          }
        }
      }
      // Checked only after the whole cell has been read, so that the XML reader is at the next
      // one. A row past the limit counts once, and only when its first column holds a value or a
      // formula.
      if (row >= limits.rows) {
        if (column == 0 && (hasValue || hasFormula) && row != lastRowBeyond) {
          ++sheet->rowsBeyond;
          lastRowBeyond = row;
        }
        continue;
      }
      if (column >= limits.columns || column < 0) continue;
      QVariant value;
      // A saved result wins over the formula; a FormulaCell is made only when there is no value.
      if (hasValue) value = cellValue(book, type, style, raw);
      else if (hasFormula) value = QVariant::fromValue(FormulaCell{formula});
      else continue;  // an empty cell (a style only) is not kept
      while (sheet->rows.size() <= row) sheet->rows.append(QVariantList());
      // Taken after the list has grown to this row, because appending may move the rows in memory.
      // Both paddings stay within the limits checked above.
      QVariantList& cells = sheet->rows[row];
      while (cells.size() <= column) cells.append(QVariant());
      cells[column] = value;
    }
    return true;
  });
}

bool readXlsxSheets(const QString& path, QList<Sheet>* sheets, QString* error, const ReadLimits& limits,
                    bool firstOnly) {
  sheets->clear();
  Archive archive(path);
  if (!archive.isOpen())
    return Archive::fail(error, QStringLiteral("%1不是可以读取的Excel工作簿，请选择Excel数据表格。").arg(workbookLabel(path)));
  Book book;
  if (!readBook(archive, path, limits, &book, error)) return false;
  for (const auto& [name, member] : book.sheets) {
    Sheet sheet;
    sheet.name = name;
    // Counts the sheets the workbook lists, also those skipped below for want of a part.
    sheet.sheetCount = int(book.sheets.size());
    // When all sheets are read, a listed one without its part is passed over. When only the first
    // is wanted, readSheetPart() reports the missing part as an error.
    if (!archive.has(member) && !firstOnly) continue;
    if (!readSheetPart(archive, path, member, book, limits, &sheet, error)) return false;
    sheets->append(sheet);
    if (firstOnly) break;
  }
  return true;
}

}  // namespace

bool readXlsx(const QString& path, QList<Sheet>* sheets, QString* error, const ReadLimits& limits) {
  return readXlsxSheets(path, sheets, error, limits, false);
}

// On failure *sheet is left as it was; readFirstSheet() has reset it before calling.
bool readFirstXlsxSheet(const QString& path, Sheet* sheet, QString* error, const ReadLimits& limits) {
  QList<Sheet> sheets;
  if (!readXlsxSheets(path, &sheets, error, limits, true)) return false;
  *sheet = sheets.value(0);
  return true;
}

}  // namespace office
