/*
 * Converts report templates to JSON and back, looks up and edits their bands and objects, and
 * resolves template file names. loadTemplate() reads a file and passes its bytes to
 * parseTemplate(), which checks the format mark, the paper, each band and finally the fit on one
 * page, and stops at the first problem with a message. saveTemplate() writes what
 * serializeTemplate() builds. The small converters in the unnamed namespace work in pairs, one for
 * writing and one for reading, so a new kind or name has to be added to both sides or saved files
 * will not read back.
 */
#include "platform/report/template.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "platform/core/paths.h"

namespace report {
namespace {

const QString kFormat = QStringLiteral("lodge-report");

// Upright sheet sizes in millimetres; PageSettings::paper() swaps them for landscape.
struct Paper {
  const char* name;
  double w, h;
};
constexpr Paper kPapers[] = {{"A4", 210, 297}, {"A5", 148, 210}, {"B5", 176, 250}};

// Printing order, which is not the order of the enum: the summary comes before the page footer.
// bandKindFromName() searches this list too, so a kind left out here could not be read from a
// file.
const BandKind kBandOrder[] = {BandKind::ReportTitle, BandKind::PageHeader, BandKind::MasterData,
                               BandKind::ReportSummary, BandKind::PageFooter};

// Serves both axes. Either centre flag gives "center", which stays unambiguous because the
// horizontal and vertical values are stored under separate keys.
QString alignName(Qt::Alignment a) {
  if (a & Qt::AlignHCenter || a & Qt::AlignVCenter) return QStringLiteral("center");
  if (a & Qt::AlignRight) return QStringLiteral("right");
  if (a & Qt::AlignBottom) return QStringLiteral("bottom");
  if (a & Qt::AlignTop) return QStringLiteral("top");
  return QStringLiteral("left");
}

// Missing or unknown text gives left, the default of ReportObject::hAlign.
Qt::Alignment hAlignFrom(const QString& s) {
  if (s == QLatin1String("center")) return Qt::AlignHCenter;
  if (s == QLatin1String("right")) return Qt::AlignRight;
  return Qt::AlignLeft;
}

// Missing or unknown text gives the vertical centre, matching the default of ReportObject::vAlign.
Qt::Alignment vAlignFrom(const QString& s) {
  if (s == QLatin1String("top")) return Qt::AlignTop;
  if (s == QLatin1String("bottom")) return Qt::AlignBottom;
  return Qt::AlignVCenter;
}

// Bits 1 and 4 (5 in all) give "left,right"; 15 gives the short form "all".
QString frameName(int frame) {
  if (frame == FrameAll) return QStringLiteral("all");
  QStringList sides;
  if (frame & FrameLeft) sides << QStringLiteral("left");
  if (frame & FrameTop) sides << QStringLiteral("top");
  if (frame & FrameRight) sides << QStringLiteral("right");
  if (frame & FrameBottom) sides << QStringLiteral("bottom");
  return sides.join(QLatin1Char(','));
}

// Reverses frameName(): "left, right" is split, trimmed and combined to 1 | 4 = 5. Unknown sides
// are skipped, and all four sides listed singly also add up to FrameAll.
int frameFrom(const QString& s) {
  if (s == QLatin1String("all")) return FrameAll;
  int f = 0;
  for (const QString& side : s.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString t = side.trimmed();
    if (t == QLatin1String("left")) f |= FrameLeft;
    else if (t == QLatin1String("top")) f |= FrameTop;
    else if (t == QLatin1String("right")) f |= FrameRight;
    else if (t == QLatin1String("bottom")) f |= FrameBottom;
  }
  return f;
}

QString kindName(ReportObject::Kind k) {
  switch (k) {
    case ReportObject::Kind::Text: return QStringLiteral("text");
    case ReportObject::Kind::Line: return QStringLiteral("line");
    case ReportObject::Kind::Rect: return QStringLiteral("rect");
    case ReportObject::Kind::Picture: return QStringLiteral("picture");
  }
  // Reached when k holds a value outside the enumerators; the empty name would be rejected by
  // kindFrom() on reading.
  return {};
}

// An unknown name gives nullopt instead of a default kind, so that objectFromJson() can refuse the
// object. The comparison is case-sensitive.
std::optional<ReportObject::Kind> kindFrom(const QString& s) {
  if (s == QLatin1String("text")) return ReportObject::Kind::Text;
  if (s == QLatin1String("line")) return ReportObject::Kind::Line;
  if (s == QLatin1String("rect")) return ReportObject::Kind::Rect;
  if (s == QLatin1String("picture")) return ReportObject::Kind::Picture;
  return std::nullopt;
}

// Lengths are written with at most two decimals, so a saved file stays readable.
QJsonValue mm(double v) { return std::round(v * 100.0) / 100.0; }

QJsonObject objectToJson(const ReportObject& o) {
  QJsonObject j;
  j[QStringLiteral("type")] = kindName(o.kind);
  if (!o.name.isEmpty()) j[QStringLiteral("name")] = o.name;
  j[QStringLiteral("x")] = mm(o.rect.x());
  j[QStringLiteral("y")] = mm(o.rect.y());
  j[QStringLiteral("width")] = mm(o.rect.width());
  j[QStringLiteral("height")] = mm(o.rect.height());
  // A text box without a frame leaves out the default width of 0.2, which the reader fills in
  // again. Lines, rectangles and pictures write their width even when it is the default.
  if (o.kind != ReportObject::Kind::Text || std::abs(o.lineWidth - 0.2) > 1e-9 || o.frame)
    j[QStringLiteral("lineWidth")] = mm(o.lineWidth);
  if (o.kind == ReportObject::Kind::Text) {
    j[QStringLiteral("text")] = o.text;
    QJsonObject font;
    if (!o.fontFamily.isEmpty()) font[QStringLiteral("family")] = o.fontFamily;
    font[QStringLiteral("size")] = o.fontSize;
    if (o.bold) font[QStringLiteral("bold")] = true;
    if (o.italic) font[QStringLiteral("italic")] = true;
    j[QStringLiteral("font")] = font;
    j[QStringLiteral("align")] = alignName(o.hAlign);
    j[QStringLiteral("valign")] = alignName(o.vAlign);
    if (o.wordWrap) j[QStringLiteral("wordWrap")] = true;
    if (!o.numberFormat.isEmpty()) j[QStringLiteral("format")] = o.numberFormat;
  }
  if (o.kind == ReportObject::Kind::Picture) j[QStringLiteral("field")] = o.pictureField;
  // Frame bits on a line or rectangle are not written, so they do not survive saving.
  if (o.frame && (o.kind == ReportObject::Kind::Text || o.kind == ReportObject::Kind::Picture))
    j[QStringLiteral("frame")] = frameName(o.frame);
  return j;
}

// An unknown type is the one thing that fails here, and it leaves o untouched. A missing type
// means a text box, and other missing keys take the defaults given below, so a short handwritten
// object still loads.
bool objectFromJson(const QJsonObject& j, ReportObject* o, QString* why) {
  const auto kind = kindFrom(j.value(QStringLiteral("type")).toString(QStringLiteral("text")));
  if (!kind) {
    *why = QStringLiteral("未知的对象类型“%1”").arg(j.value(QStringLiteral("type")).toString());
    return false;
  }
  o->kind = *kind;
  o->name = j.value(QStringLiteral("name")).toString();
  o->rect = QRectF(j.value(QStringLiteral("x")).toDouble(), j.value(QStringLiteral("y")).toDouble(),
                   j.value(QStringLiteral("width")).toDouble(),
                   j.value(QStringLiteral("height")).toDouble());
  o->lineWidth = j.value(QStringLiteral("lineWidth")).toDouble(0.2);
  o->text = j.value(QStringLiteral("text")).toString();
  const QJsonObject font = j.value(QStringLiteral("font")).toObject();
  o->fontFamily = font.value(QStringLiteral("family")).toString();
  o->fontSize = font.value(QStringLiteral("size")).toDouble(10);
  // The default of 10 above covers a missing or non-numeric size; a stored 0 or -3 gets past it
  // and is replaced here.
  if (o->fontSize <= 0) o->fontSize = 10;
  o->bold = font.value(QStringLiteral("bold")).toBool();
  o->italic = font.value(QStringLiteral("italic")).toBool();
  o->hAlign = hAlignFrom(j.value(QStringLiteral("align")).toString());
  o->vAlign = vAlignFrom(j.value(QStringLiteral("valign")).toString());
  o->frame = frameFrom(j.value(QStringLiteral("frame")).toString());
  o->wordWrap = j.value(QStringLiteral("wordWrap")).toBool();
  o->numberFormat = j.value(QStringLiteral("format")).toString();
  o->pictureField = j.value(QStringLiteral("field")).toString();
  return true;
}

}  // namespace

// The name is matched without regard to case. An unknown one, such as the caption for custom
// sizes, keeps the 210 x 297 defaults. A5 in landscape starts as 148 x 210 and is swapped to 210 x
// 148.
PageSettings PageSettings::paper(const QString& name, bool landscape) {
  PageSettings p;
  for (const Paper& paper : kPapers) {
    if (name.compare(QLatin1String(paper.name), Qt::CaseInsensitive) == 0) {
      p.width = paper.w;
      p.height = paper.h;
    }
  }
  if (landscape) std::swap(p.width, p.height);
  p.landscape = landscape;
  return p;
}

// Goes by the size alone, not by the landscape flag: 210 x 148 is recognised as A5 turned. The
// tolerance of half a millimetre lets 210.3 x 297 still count as A4.
QString PageSettings::paperName() const {
  for (const Paper& paper : kPapers) {
    const bool portrait = std::abs(width - paper.w) < 0.5 && std::abs(height - paper.h) < 0.5;
    const bool turned = std::abs(width - paper.h) < 0.5 && std::abs(height - paper.w) < 0.5;
    if (portrait || turned) return QLatin1String(paper.name);
  }
  return QStringLiteral("自定义");
}

const Band* ReportTemplate::band(BandKind kind) const {
  for (const Band& b : bands)
    if (b.kind == kind) return &b;
  return nullptr;
}

// The pointer refers into bands, so adding, removing or sorting bands can leave it dangling or
// pointing at another band. With several bands of one kind the first is returned.
Band* ReportTemplate::band(BandKind kind) {
  for (Band& b : bands)
    if (b.kind == kind) return &b;
  return nullptr;
}

ReportObject* ReportTemplate::object(const QString& name) {
  // Unnamed objects have an empty name, so without this check an empty search would return the
  // first of them.
  if (name.isEmpty()) return nullptr;
  for (Band& b : bands)
    for (ReportObject& o : b.objects)
      if (o.name.compare(name, Qt::CaseInsensitive) == 0) return &o;
  return nullptr;
}

const ReportObject* ReportTemplate::object(const QString& name) const {
  return const_cast<ReportTemplate*>(this)->object(name);
}

// Unlike object(), which stops at the first match of any kind, this goes through all bands and
// skips lines, rectangles and pictures of that name. An empty name is refused because it would
// overwrite the text of each unnamed box.
bool ReportTemplate::setMemo(const QString& name, const QString& text) {
  if (name.isEmpty()) return false;
  bool found = false;
  // Every box of that name, should a template repeat one (a copy on each half of a slip).
  for (Band& b : bands)
    for (ReportObject& o : b.objects)
      if (o.kind == ReportObject::Kind::Text && o.name.compare(name, Qt::CaseInsensitive) == 0) {
        o.text = text;
        o.literal = true;
        found = true;
      }
  return found;
}

// Sorts by position in kBandOrder: a page footer ranks 4 and a summary 3, though their enum values
// are the other way round. The stable sort keeps bands of the same kind in their existing order.
void ReportTemplate::sortBands() {
  auto rank = [](BandKind k) {
    return int(std::find(std::begin(kBandOrder), std::end(kBandOrder), k) - std::begin(kBandOrder));
  };
  std::stable_sort(bands.begin(), bands.end(),
                   [&](const Band& a, const Band& b) { return rank(a.kind) < rank(b.kind); });
}

// These names are stored in template files, so changing one makes files saved with the old name
// fail in parseTemplate().
QString bandKindName(BandKind kind) {
  switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("reportTitle");
    case BandKind::PageHeader: return QStringLiteral("pageHeader");
    case BandKind::MasterData: return QStringLiteral("masterData");
    case BandKind::PageFooter: return QStringLiteral("pageFooter");
    case BandKind::ReportSummary: return QStringLiteral("reportSummary");
  }
  return {};
}

// Captions appear in error messages and are not read back, so they can be reworded without
// affecting saved files.
QString bandKindCaption(BandKind kind) {
  switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("报表标题");
    case BandKind::PageHeader: return QStringLiteral("页眉");
    case BandKind::MasterData: return QStringLiteral("主数据(每行一次)");
    case BandKind::PageFooter: return QStringLiteral("页脚");
    case BandKind::ReportSummary: return QStringLiteral("报表合计");
  }
  return {};
}

// Ignores case, so "masterdata" is accepted for "masterData", unlike the object types and
// alignments above.
std::optional<BandKind> bandKindFromName(const QString& name) {
  for (BandKind k : kBandOrder)
    if (bandKindName(k).compare(name, Qt::CaseInsensitive) == 0) return k;
  return std::nullopt;
}

QByteArray serializeTemplate(const ReportTemplate& t) {
  QJsonObject root;
  root[QStringLiteral("format")] = kFormat;
  root[QStringLiteral("version")] = 1;
  root[QStringLiteral("title")] = t.title;
  QJsonObject page;
  // The name is stored beside the exact width and height, and the sizes win on reading. This is
  // how a custom sheet, whose caption matches no table entry, keeps its dimensions.
  page[QStringLiteral("paper")] = t.page.paperName();
  page[QStringLiteral("orientation")] =
      t.page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
  page[QStringLiteral("width")] = mm(t.page.width);
  page[QStringLiteral("height")] = mm(t.page.height);
  QJsonObject margins;
  margins[QStringLiteral("left")] = mm(t.page.marginLeft);
  margins[QStringLiteral("top")] = mm(t.page.marginTop);
  margins[QStringLiteral("right")] = mm(t.page.marginRight);
  margins[QStringLiteral("bottom")] = mm(t.page.marginBottom);
  page[QStringLiteral("margins")] = margins;
  root[QStringLiteral("page")] = page;
  QJsonArray bands;
  for (const Band& b : t.bands) {
    QJsonObject jb;
    jb[QStringLiteral("type")] = bandKindName(b.kind);
    jb[QStringLiteral("height")] = mm(b.height);
    if (b.newPageEachRow) jb[QStringLiteral("newPageEachRow")] = true;
    QJsonArray objects;
    for (const ReportObject& o : b.objects) objects.append(objectToJson(o));
    jb[QStringLiteral("objects")] = objects;
    bands.append(jb);
  }
  root[QStringLiteral("bands")] = bands;
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<ReportTemplate> parseTemplate(const QByteArray& json, QString* error) {
  // Lets each check below store its message, if the caller wants one, and leave with nullopt in a
  // single statement.
  auto fail = [&](const QString& why) -> std::optional<ReportTemplate> {
    if (error) *error = why;
    return std::nullopt;
  };
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
  if (pe.error != QJsonParseError::NoError)
    return fail(QStringLiteral("格式错误(第%1个字符): %2").arg(pe.offset).arg(pe.errorString()));
  // If the top level is valid JSON but not an object, this yields an empty object, which the
  // format check then rejects.
  const QJsonObject root = doc.object();
  if (root.value(QStringLiteral("format")).toString() != kFormat)
    return fail(QStringLiteral("不是本程序的报表模板"));
  ReportTemplate t;
  t.title = root.value(QStringLiteral("title")).toString();
  const QJsonObject page = root.value(QStringLiteral("page")).toObject();
  const bool landscape = page.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape");
  t.page = PageSettings::paper(page.value(QStringLiteral("paper")).toString(QStringLiteral("A4")), landscape);
  // Stored sizes are those of the sheet after orientation, so they replace the result of paper()
  // without another swap: landscape A4 is saved as 297 x 210 and read as such. A file without them
  // relies on the paper name and orientation.
  if (page.contains(QStringLiteral("width"))) t.page.width = page.value(QStringLiteral("width")).toDouble();
  if (page.contains(QStringLiteral("height"))) t.page.height = page.value(QStringLiteral("height")).toDouble();
  const QJsonObject margins = page.value(QStringLiteral("margins")).toObject();
  // Each margin falls back separately, so a file giving just "left" keeps the defaults for the
  // other three.
  t.page.marginLeft = margins.value(QStringLiteral("left")).toDouble(t.page.marginLeft);
  t.page.marginTop = margins.value(QStringLiteral("top")).toDouble(t.page.marginTop);
  t.page.marginRight = margins.value(QStringLiteral("right")).toDouble(t.page.marginRight);
  t.page.marginBottom = margins.value(QStringLiteral("bottom")).toDouble(t.page.marginBottom);
  // With default margins A4 leaves 210 - 15 - 15 = 180 by 297 - 12 - 12 = 273. Side margins of 110
  // would leave -10 and are refused, as is a non-numeric width, which reads as 0.
  if (t.page.printableWidth() <= 0 || t.page.printableHeight() <= 0)
    return fail(QStringLiteral("纸张尺寸或页边距不正确"));
  for (const QJsonValue& vb : root.value(QStringLiteral("bands")).toArray()) {
    const QJsonObject jb = vb.toObject();
    const auto kind = bandKindFromName(jb.value(QStringLiteral("type")).toString());
    if (!kind) return fail(QStringLiteral("未知的区域类型“%1”").arg(jb.value(QStringLiteral("type")).toString()));
    // band() returns the first match, so a second band of the same kind would be out of its reach.
    if (t.band(*kind)) return fail(QStringLiteral("区域“%1”重复").arg(bandKindCaption(*kind)));
    Band b;
    b.kind = *kind;
    // A missing height reads as 0, not as the 10 a new Band starts with; zero is accepted and
    // negative heights are refused.
    b.height = jb.value(QStringLiteral("height")).toDouble();
    if (b.height < 0) return fail(QStringLiteral("区域“%1”的高度不正确").arg(bandKindCaption(*kind)));
    b.newPageEachRow = jb.value(QStringLiteral("newPageEachRow")).toBool();
    for (const QJsonValue& vo : jb.value(QStringLiteral("objects")).toArray()) {
      ReportObject o;
      QString why;
      if (!objectFromJson(vo.toObject(), &o, &why)) return fail(why);
      b.objects.append(o);
    }
    t.bands.append(b);
  }
  // Bands may stand in any order in the file; from here on they are in printing order.
  t.sortBands();
  // Bands that cannot all fit on one page would never finish laying out.
  double fixed = 0;
  for (const Band& b : t.bands)
    if (b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter) fixed += b.height;
  const Band* data = t.band(BandKind::MasterData);
  // On 273 mm of printable height, a 20 mm header and a 10 mm footer leave 243 mm for a row: 243
  // passes, 244 is refused. The small tolerance keeps rounding in the sums from rejecting an exact
  // fit. Title and summary heights are not counted.
  if (data && fixed + data->height > t.page.printableHeight() + 1e-6)
    return fail(QStringLiteral("主数据区域加页眉页脚高于纸张可打印高度"));
  return t;
}

std::optional<ReportTemplate> loadTemplate(const QString& file, QString* error) {
  const QString shown = QDir::toNativeSeparators(file);
  if (!QFileInfo::exists(file)) {
    if (error) *error = QStringLiteral("报表模板文件不存在：%1").arg(shown);
    return std::nullopt;
  }
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("报表模板文件无法读取：%1(%2)").arg(shown, f.errorString());
    return std::nullopt;
  }
  // The parser knows nothing of the file, so its reason is collected here and wrapped in a message
  // with the path.
  QString why;
  auto t = parseTemplate(f.readAll(), &why);
  if (!t && error) *error = QStringLiteral("报表模板文件无法读取：%1(%2)").arg(shown, why);
  return t;
}

bool saveTemplate(const ReportTemplate& t, const QString& file, QString* error) {
  // The result is not checked, because a folder that could not be created makes the open below
  // fail and be reported there.
  QDir().mkpath(QFileInfo(file).absolutePath());
  QSaveFile f(file);
  // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
  // leaves the previous template in place. The order of the conditions keeps commit() from running
  // after a failed write.
  if (!f.open(QIODevice::WriteOnly) || f.write(serializeTemplate(t)) < 0 || !f.commit()) {
    if (error) *error = QStringLiteral("报表模板文件无法保存：%1(%2)").arg(QDir::toNativeSeparators(file), f.errorString());
    return false;
  }
  return true;
}

// "report\Bill.frf" becomes "report/Bill.frf", loses its first 7 characters and is looked up as
// "Bill.frf" in the report folder. The returned path need not exist, so callers have to check.
QString templatePath(const QString& name) {
  QString n = name;
  n.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (QDir::isAbsolutePath(n)) return n;
  if (n.startsWith(QLatin1String("report/"), Qt::CaseInsensitive)) n.remove(0, 7);
  const QDir dir(paths::installFile(QStringLiteral("report")));
  const QString exact = dir.filePath(n);
  // The scan below lists files directly in the report folder, so a name with a subfolder is
  // returned as it stands.
  if (QFileInfo::exists(exact) || n.contains(QLatin1Char('/'))) return exact;
  // The windows name their templates as a Windows file system would find them: any case.
  for (const QString& entry : dir.entryList(QDir::Files))
    if (entry.compare(n, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  // Without a match the exact path is still useful: loadTemplate() can name it in its message.
  return exact;
}

}  // namespace report
