// The quick import's template keeps what the landlord types into its code columns as text (a room
// 0101, an 18-digit ID number, a phone with its leading 0), and only those: read from the
// workbook's own column formats.
#include <QSet>
#include <QXmlStreamReader>
#include <map>

#include "platform/office/workbook.h"
#include "simulator/world.h"

namespace sim {

namespace {

// The cell formats of the workbook, in order: whether each is text (the number format "@", built
// in as 49 or defined by the workbook).
QList<bool> textFormats(const QByteArray& styles) {
  QList<bool> text;
  QSet<int> textIds{49};
  QXmlStreamReader xml(styles);
  bool inXfs = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QLatin1String("numFmt") &&
        xml.attributes().value(QLatin1String("formatCode")) == QLatin1String("@"))
      textIds.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt());
    if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs")) inXfs = true;
    else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) inXfs = false;
    else if (inXfs && xml.isStartElement() && xml.name() == QLatin1String("xf"))
      text << textIds.contains(xml.attributes().value(QLatin1String("numFmtId")).toInt());
  }
  return text;
}

// The 0-based columns of the first sheet formatted as text.
std::map<int, bool> textColumns(const QByteArray& sheet, const QList<bool>& formats) {
  std::map<int, bool> columns;
  QXmlStreamReader xml(sheet);
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement() || xml.name() != QLatin1String("col")) continue;
    const auto a = xml.attributes();
    const int style = a.value(QLatin1String("style")).toInt();
    for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
      columns[c - 1] = formats.value(style, false);
  }
  return columns;
}

// The width of each 0-based column of the first sheet given one.
std::map<int, double> columnWidths(const QByteArray& sheet) {
  std::map<int, double> widths;
  QXmlStreamReader xml(sheet);
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement() || xml.name() != QLatin1String("col")) continue;
    const auto a = xml.attributes();
    for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
      widths[c - 1] = a.value(QLatin1String("width")).toDouble();
  }
  return widths;
}

}  // namespace

void World::checkTemplateWidths(const QString& file, const QStringList& captions) {
  // A date column shows a whole date (ten characters, one to spare; narrower, the sheet shows ###),
  // the phone column an 11-digit number with one to spare.
  QByteArray sheet;
  if (!office::readZipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"), &sheet)) return;  // named by the text-column check
  const std::map<int, double> widths = columnWidths(sheet);
  QStringList want, got;
  for (int i = 0; i < captions.size(); ++i) {
    const QString& caption = captions.at(i);
    const double needs = caption == QStringLiteral("联系电话") ? 12
                         : caption.endsWith(QStringLiteral("日期")) || caption.endsWith(QStringLiteral("有效期")) ? 11
                                                                                                                 : 0;
    if (needs == 0) continue;
    const auto at = widths.find(i);
    const double width = at == widths.end() ? 0 : at->second;
    want << QStringLiteral("%1>=%2").arg(caption).arg(needs);
    got << QStringLiteral("%1>=%2").arg(caption).arg(width >= needs ? needs : width);
  }
  if (want != got)
    listViolation(QStringLiteral("the quick import's template makes its date and phone columns wide enough for them"), file,
                  want.join(QLatin1Char('|')), got.join(QLatin1Char('|')));
}

void World::checkTemplateTextColumns(const QString& file, const QStringList& captions) {
  QByteArray styles, sheet;
  if (!office::readZipEntry(file, QStringLiteral("xl/styles.xml"), &styles) ||
      !office::readZipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"), &sheet)) {
    listViolation(QStringLiteral("the quick import's template can be read back"), file, QStringLiteral("its styles"),
                  QStringLiteral("none"));
    return;
  }
  const std::map<int, bool> text = textColumns(sheet, textFormats(styles));
  static const QStringList codes{QStringLiteral("楼栋号"), QStringLiteral("房号"), QStringLiteral("内部编码"),
                                 QStringLiteral("身份证号"), QStringLiteral("联系电话")};
  QStringList want, got;
  for (int i = 0; i < captions.size(); ++i) {
    if (codes.contains(captions.at(i))) want << captions.at(i);
    const auto at = text.find(i);
    if (at != text.end() && at->second) got << captions.at(i);
  }
  if (want != got)
    listViolation(QStringLiteral("the quick import's template keeps the code columns, and only those, as text"), file,
                  want.join(QLatin1Char('|')), got.join(QLatin1Char('|')));
}

}  // namespace sim
