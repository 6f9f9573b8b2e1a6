// The quick import's template as the landlord opens it: the band row over the captions, each
// band's caption over its first column and again where the printed page breaks inside it, and
// every cell of the staged rows written as its value is (a date a date, a number a number, a code
// or text as its text).
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <map>

#include "common/billing/fees/quick_import.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "platform/office/workbook.h"
#include "simulator/world.h"

namespace sim {

namespace {

// The columns before which the first sheet's printed pages break, as the workbook stores them.
QList<int> columnBreaks(const QString& file) {
  QByteArray sheet;
  QList<int> breaks;
  if (!office::readZipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"), &sheet)) return breaks;
  QXmlStreamReader xml(sheet);
  bool inBreaks = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("colBreaks")) inBreaks = true;
    else if (xml.isEndElement() && xml.name() == QLatin1String("colBreaks")) inBreaks = false;
    else if (inBreaks && xml.isStartElement() && xml.name() == QLatin1String("brk"))
      breaks << xml.attributes().value(QLatin1String("id")).toInt();
  }
  return breaks;
}

QString cellText(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QStringLiteral("(empty)");
  if (v.typeId() == QMetaType::QDate) return QStringLiteral("date ") + v.toDate().toString(Qt::ISODate);
  if (v.typeId() == QMetaType::Double) return QStringLiteral("number ") + QString::number(v.toDouble(), 'f', 2);
  return QStringLiteral("text ") + v.toString();
}

}  // namespace

void World::checkTemplateBands(const QString& file) {
  office::Sheet sheet;
  if (!office::readFirstSheet(file, &sheet, {3, 64, 200}) || sheet.rows.isEmpty()) return;
  // Row 1: each band's caption over its first column, and again over the first column of a page
  // that starts inside it; every other cell of the row is part of a band's merged range.
  const QList<int> breaks = columnBreaks(file);
  std::map<int, QString> expected, shown;
  int start = 0;
  for (const quickimport::Band& band : quickimport::SheetBands()) {
    expected[start] = band.caption;
    for (int b : breaks)
      if (start < b && b < start + band.columns) expected[b] = band.caption;
    start += band.columns;
  }
  const QVariantList& row = sheet.rows.at(0);
  for (int c = 0; c < row.size(); ++c)
    if (!row.at(c).toString().trimmed().isEmpty()) shown[c] = row.at(c).toString().trimmed();
  auto text = [](const std::map<int, QString>& m) {
    QStringList parts;
    for (const auto& [c, caption] : m) parts << QStringLiteral("%1:%2").arg(c).arg(caption);
    return parts.join(QLatin1Char('|'));
  };
  if (breaks.isEmpty() || shown != expected)
    listViolation(QStringLiteral("the quick import's template heads each band, and each page's part of it, with its caption"),
                  file, text(expected) + QStringLiteral(" (page breaks at ") + QString::number(breaks.value(0)) + QLatin1Char(')'),
                  text(shown));
}

void World::checkTemplateCells(const QString& file, const quickimport::Staged& rows) {
  office::Sheet sheet;
  QString error;
  if (rows.isEmpty() || !office::readFirstSheet(file, &sheet, {quickimport::kLastDataRow, 64, 200}, &error)) return;
  // The code columns keep their text, whatever digits it holds.
  static const QStringList codes{QStringLiteral("楼栋号"), QStringLiteral("房号"), QStringLiteral("内部编码"),
                                 QStringLiteral("身份证号"), QStringLiteral("联系电话")};
  static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"));
  const QList<quickimport::Column> columns = quickimport::SheetColumns(dm_->appSettings());
  db::Query q(&conn());
  q.open(rows.sql());
  int r = quickimport::kFirstDataRow - 1;
  for (q.first(); !q.eof(); q.next(), ++r) {
    const QVariantList cells = sheet.rows.value(r);
    for (int c = 0; c < columns.size(); ++c) {
      const QString text = q.asString(columns.at(c).field).trimmed();
      const QVariant cell = cells.value(c);
      bool number = false;
      const double value = text.toDouble(&number);
      QVariant want;
      if (text.isEmpty()) want = QVariant();
      else if (isoDate.match(text).hasMatch()) want = QDate::fromString(text.left(10), Qt::ISODate);
      else if (number && !codes.contains(columns.at(c).caption)) want = value;
      else want = text;
      const bool same = want.typeId() == QMetaType::Double
                            ? cell.typeId() == QMetaType::Double && qAbs(cell.toDouble() - value) < 0.005
                            : cellText(cell) == cellText(want);
      if (!same)
        listViolation(QStringLiteral("the quick import's template writes each staged value as it is: a date, a number, a code as text"),
                      QStringLiteral("%1 row %2 %3").arg(file).arg(r + 1).arg(columns.at(c).caption), cellText(want),
                      cellText(cell));
    }
  }
}

}  // namespace sim
