#include <zip.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>

#include "platform/office/workbook.h"

namespace office {

bool readZipEntry(const QString& zipPath, const QString& entry, QByteArray* bytes,
                  QString* error) {
  int code = 0;
  zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
  if (!archive) {
    if (error) *error = QStringLiteral("%1: not a readable workbook").arg(zipPath);
    return false;
  }
  const QByteArray name = entry.toUtf8();
  zip_stat_t st;
  zip_stat_init(&st);
  bool ok = false;
  if (zip_stat(archive, name.constData(), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
    if (zip_file_t* f = zip_fopen(archive, name.constData(), 0)) {
      bytes->resize(qsizetype(st.size));
      ok = zip_fread(f, bytes->data(), st.size) == zip_int64_t(st.size);
      zip_fclose(f);
    }
  }
  zip_close(archive);
  if (!ok && error) *error = QStringLiteral("%1: no member %2").arg(zipPath, entry);
  return ok;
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
  bare.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.|_.|\\*.")));
  return bare.contains(QRegularExpression(QStringLiteral("[dmyhsDMYHS]")));
}

// "C12" -> column 2 (0-based), row 11.
void cellPosition(const QString& ref, int* column, int* row) {
  int c = 0;
  qsizetype i = 0;
  while (i < ref.size() && ref.at(i).isLetter()) {
    c = c * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
    ++i;
  }
  *column = c - 1;
  *row = ref.mid(i).toInt() - 1;
}

// Text of the current element's <t> descendants, phonetic runs left out.
QString readRichText(QXmlStreamReader& xml) {
  QString text;
  int depth = 1;
  bool phonetic = false;
  while (depth > 0 && !xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (xml.name() == u"t" && !phonetic) {
        text += xml.readElementText();  // consumes the closing tag as well
        continue;
      }
      ++depth;
      if (xml.name() == u"rPh") phonetic = true;
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
      if (xml.name() == u"rPh") phonetic = false;
    }
  }
  return text;
}

QVariant serialToDate(double serial, bool date1904) {
  const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
  const qint64 days = qint64(std::floor(serial));
  const qint64 msecs = qint64(std::llround((serial - double(days)) * 86400000.0));
  const QDate date = epoch.addDays(days);
  if (msecs == 0) return date;
  return QDateTime(date, QTime(0, 0).addMSecs(int(msecs)));
}

}  // namespace

bool readXlsx(const QString& path, QList<Sheet>* sheets, QString* error) {
  sheets->clear();
  QByteArray workbook, rels;
  if (!readZipEntry(path, QStringLiteral("xl/workbook.xml"), &workbook, error) ||
      !readZipEntry(path, QStringLiteral("xl/_rels/workbook.xml.rels"), &rels, error))
    return false;

  QHash<QString, QString> targets;
  for (QXmlStreamReader xml(rels); !xml.atEnd();) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
      QString target = xml.attributes().value(QLatin1String("Target")).toString();
      target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
      targets.insert(xml.attributes().value(QLatin1String("Id")).toString(), target);
    }
  }

  bool date1904 = false;
  QList<std::pair<QString, QString>> sheetParts;  // name, member
  for (QXmlStreamReader xml(workbook); !xml.atEnd();) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"workbookPr") {
      const auto v = xml.attributes().value(QLatin1String("date1904"));
      date1904 = v == u"1" || v == u"true";
    } else if (xml.name() == u"sheet") {
      QString id;
      for (const auto& a : xml.attributes())
        if (a.name() == u"id") id = a.value().toString();
      sheetParts.append({xml.attributes().value(QLatin1String("name")).toString(), targets.value(id)});
    }
  }

  QStringList shared;
  QByteArray bytes;
  if (readZipEntry(path, QStringLiteral("xl/sharedStrings.xml"), &bytes)) {
    for (QXmlStreamReader xml(bytes); !xml.atEnd();)
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
        shared.append(readRichText(xml));
  }

  QList<bool> dateStyles;
  if (readZipEntry(path, QStringLiteral("xl/styles.xml"), &bytes)) {
    QHash<int, QString> codes;
    bool inCellXfs = false;
    for (QXmlStreamReader xml(bytes); !xml.atEnd();) {
      const auto token = xml.readNext();
      if (token == QXmlStreamReader::StartElement) {
        if (xml.name() == u"numFmt")
          codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                       xml.attributes().value(QLatin1String("formatCode")).toString());
        else if (xml.name() == u"cellXfs")
          inCellXfs = true;
        else if (xml.name() == u"xf" && inCellXfs) {
          const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
          dateStyles.append(isDateFormat(id, codes.value(id)));
        }
      } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
        inCellXfs = false;
      }
    }
  }

  for (const auto& [name, member] : sheetParts) {
    if (!readZipEntry(path, member, &bytes, error)) return false;
    Sheet sheet;
    sheet.name = name;
    int width = 0;
    int currentRow = -1;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      if (xml.name() == u"row") {
        const auto r = xml.attributes().value(QLatin1String("r"));
        currentRow = r.isEmpty() ? currentRow + 1 : r.toInt() - 1;
        continue;
      }
      if (xml.name() != u"c") continue;
      int column = -1, row = currentRow;
      const QString ref = xml.attributes().value(QLatin1String("r")).toString();
      if (!ref.isEmpty()) cellPosition(ref, &column, &row);
      const QString type = xml.attributes().value(QLatin1String("t")).toString();
      const int style = xml.attributes().value(QLatin1String("s")).toInt();
      QString raw;
      bool hasValue = false;
      while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"c") break;
        if (token != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"v") {
          raw = xml.readElementText();
          hasValue = true;
        } else if (xml.name() == u"is") {
          raw = readRichText(xml);
          hasValue = true;
        }
      }
      if (row < 0) continue;
      while (sheet.rows.size() <= row) sheet.rows.append(QVariantList());
      QVariantList& cells = sheet.rows[row];
      if (column < 0) column = int(cells.size());
      while (cells.size() <= column) cells.append(QVariant());
      if (!hasValue) continue;
      QVariant value;
      if (type == u"s") value = shared.value(raw.toInt());
      else if (type == u"b") value = raw == u"1" || raw == u"true";
      else if (type == u"str" || type == u"inlineStr" || type == u"e") value = raw;
      else if (style >= 0 && style < dateStyles.size() && dateStyles.at(style))
        value = serialToDate(raw.toDouble(), date1904);
      else value = raw.toDouble();
      cells[column] = value;
      width = qMax(width, column + 1);
    }
    for (QVariantList& cells : sheet.rows)
      while (cells.size() < width) cells.append(QVariant());
    sheets->append(sheet);
  }
  return true;
}

}  // namespace office
