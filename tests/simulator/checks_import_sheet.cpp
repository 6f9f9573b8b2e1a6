// The quick import's template keeps what the landlord types into its code columns as text (a room
// 0101, an 18-digit ID number, a phone with its leading 0), and only those: read from the
// workbook's own column formats.
#include <QSet>
#include <algorithm>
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

// An attribute of each 0-based column the first sheet describes (its style, its width).
std::map<int, QString> columnAttribute(const QByteArray& sheet, QLatin1String name) {
  std::map<int, QString> columns;
  QXmlStreamReader xml(sheet);
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement() || xml.name() != QLatin1String("col")) continue;
    const auto a = xml.attributes();
    for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
      columns[c - 1] = a.value(name).toString();
  }
  return columns;
}

// The choices of each 0-based column the first sheet offers a list on (a list validation over it),
// from its formula "a,b,c".
std::map<int, QStringList> columnChoices(const QByteArray& sheet) {
  std::map<int, QStringList> choices;
  QXmlStreamReader xml(sheet);
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement() || xml.name() != QLatin1String("dataValidation") ||
        xml.attributes().value(QLatin1String("type")) != QLatin1String("list"))
      continue;
    int column = 0;
    for (const QChar ch : xml.attributes().value(QLatin1String("sqref")).toString()) {
      if (!ch.isLetter()) break;
      column = column * 26 + (ch.toUpper().unicode() - 'A' + 1);
    }
    QString formula;
    while (!xml.atEnd() && !(xml.isEndElement() && xml.name() == QLatin1String("dataValidation"))) {
      xml.readNext();
      if (xml.isStartElement() && xml.name() == QLatin1String("formula1")) formula = xml.readElementText();
    }
    if (formula.startsWith(QLatin1Char('"'))) formula = formula.mid(1, formula.size() - 2);
    choices[column - 1] = formula.split(QLatin1Char(','));
  }
  return choices;
}

int textWidth(const QString& text) {
  int width = 0;
  for (const QChar ch : text) width += ch.unicode() < 0x80 ? 1 : 2;
  return width;
}

}  // namespace

void World::checkTemplateWidths(const QString& file, const QStringList& captions) {
  // A date column shows a whole date (ten characters, one to spare; narrower, the sheet shows ###),
  // the phone column an 11-digit number with one to spare; every column its caption on two lines
  // (a Chinese character two widths), with one to spare, and none much wider.
  QByteArray sheet;
  if (!office::readZipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"), &sheet)) return;  // named by the text-column check
  const std::map<int, QString> widths = columnAttribute(sheet, QLatin1String("width"));
  const std::map<int, QStringList> choices = columnChoices(sheet);
  QStringList want, got;
  for (int i = 0; i < captions.size(); ++i) {
    const QString& caption = captions.at(i);
    const int captionWidth = textWidth(caption);
    // A column with a list shows its longest choice whole.
    int widestChoice = 0;
    if (const auto list = choices.find(i); list != choices.end())
      for (const QString& choice : list->second) widestChoice = std::max(widestChoice, textWidth(choice));
    const double needs = std::max({caption == QStringLiteral("联系电话") ? 12
                                   : caption.endsWith(QStringLiteral("日期")) || caption.endsWith(QStringLiteral("有效期")) ? 11
                                                                                                                           : 0,
                                   (captionWidth + 1) / 2 + 1, widestChoice});
    const auto at = widths.find(i);
    const double width = at == widths.end() ? 0 : at->second.toDouble();
    // Nor wider than its caption on one line or an ID number, with a little to spare.
    const double most = std::max(captionWidth + 2, 21);
    want << QStringLiteral("%1>=%2").arg(caption).arg(needs);
    got << QStringLiteral("%1>=%2").arg(caption).arg(width >= needs && width <= most ? needs : width);
  }
  if (want != got)
    listViolation(QStringLiteral("the quick import's template makes its columns wide enough for their captions, dates, "
                                 "phones and listed choices, and no wider than needed"),
                  file, want.join(QLatin1Char('|')), got.join(QLatin1Char('|')));
  // The payment type column, and only it, offers a list: the payment types, each cycle the bills
  // charge among them.
  static const QStringList kCycles{QStringLiteral("月交租"), QStringLiteral("双月交租"), QStringLiteral("季度交租"),
                                   QStringLiteral("四月交租"), QStringLiteral("半年交租"), QStringLiteral("年交租")};
  QStringList wantLists, gotLists;
  for (int i = 0; i < captions.size(); ++i) {
    if (captions.at(i) == QStringLiteral("收费类型")) wantLists << captions.at(i);
    const auto list = choices.find(i);
    if (list == choices.end()) continue;
    const bool cyclesListed = std::all_of(kCycles.begin(), kCycles.end(), [&](const QString& k) { return list->second.contains(k); });
    gotLists << (cyclesListed ? captions.at(i) : captions.at(i) + QStringLiteral(":") + list->second.join(QLatin1Char(',')));
  }
  if (wantLists != gotLists)
    listViolation(QStringLiteral("the quick import's template offers the payment types as a list on their column, and a "
                                 "list on no other"),
                  file, wantLists.join(QLatin1Char('|')), gotLists.join(QLatin1Char('|')));
}

void World::checkTemplateTextColumns(const QString& file, const QStringList& captions) {
  QByteArray styles, sheet;
  if (!office::readZipEntry(file, QStringLiteral("xl/styles.xml"), &styles) ||
      !office::readZipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"), &sheet)) {
    listViolation(QStringLiteral("the quick import's template can be read back"), file, QStringLiteral("its styles"),
                  QStringLiteral("none"));
    return;
  }
  const QList<bool> formats = textFormats(styles);
  const std::map<int, QString> styleOf = columnAttribute(sheet, QLatin1String("style"));
  static const QStringList codes{QStringLiteral("楼栋号"), QStringLiteral("房号"), QStringLiteral("内部编码"),
                                 QStringLiteral("身份证号"), QStringLiteral("联系电话")};
  QStringList want, got;
  for (int i = 0; i < captions.size(); ++i) {
    if (codes.contains(captions.at(i))) want << captions.at(i);
    const auto at = styleOf.find(i);
    if (at != styleOf.end() && formats.value(at->second.toInt(), false)) got << captions.at(i);
  }
  if (want != got)
    listViolation(QStringLiteral("the quick import's template keeps the code columns, and only those, as text"), file,
                  want.join(QLatin1Char('|')), got.join(QLatin1Char('|')));
}

}  // namespace sim
