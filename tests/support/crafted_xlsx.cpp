/*
 * Builds .xlsx files from hand-made XML and packs them with libzip. The cell helpers produce XML
 * fragments, the add methods queue sheets in order, and write() turns the queue into sheet members
 * plus the workbook and relationship parts that point to them. A sheet is held either as finished
 * XML or as a recipe which generate() expands while libzip packs the archive. Sheets must
 * therefore be added before write(), which leaves the queue as it was.
 */
#include "crafted_xlsx.h"

#include <sys/resource.h>
#include <zip.h>

#include <QFile>
#include <cstring>

namespace testsupport {

namespace {

QByteArray escaped(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

// Column letters count from A with no zero digit, hence the n - 1 in both steps. Index 27 starts
// as n = 28: 27 % 26 gives B, then n = 27 / 26 = 1 gives A, so "AB".
QByteArray column(int c) {
  QByteArray name;
  for (int n = c + 1; n > 0; n = (n - 1) / 26) name.prepend(char('A' + (n - 1) % 26));
  return name;
}

const QByteArray kSheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray kSheetTail = "</sheetData></worksheet>";

// Generates head, fill bytes and tail on demand for libzip.
struct Generated {
  QByteArray head;
  char fill;
  // Counts the fill alone; total() adds head and tail to it.
  qint64 bytes;
  qint64 at = 0;
  qint64 total() const { return head.size() + bytes + kSheetTail.size(); }
};

// libzip calls this with one command at a time, and `at` carries the position from one read to the
// next. A read returning 0 bytes marks the end.
zip_int64_t generate(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* g = static_cast<Generated*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN: g->at = 0; return 0;
    case ZIP_SOURCE_READ: {
      char* out = static_cast<char*>(data);
      zip_uint64_t n = 0;
      while (n < len && g->at < g->total()) {
        const qint64 at = g->at;
        if (at < g->head.size()) {
          out[n++] = g->head.at(at);
        } else if (at < g->head.size() + g->bytes) {
          // The run stops at the end of the buffer or of the fill, whichever is nearer: with 8192
          // bytes free and 100 of fill left it is 100. It advances `at` itself, so it must skip
          // the single step below.
          const qint64 run = qMin<qint64>(qint64(len - n), g->head.size() + g->bytes - at);
          std::memset(out + n, g->fill, size_t(run));
          n += zip_uint64_t(run);
          g->at += run;
          continue;
        } else {
          out[n++] = kSheetTail.at(at - g->head.size() - g->bytes);
        }
        ++g->at;
      }
      return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = zip_uint64_t(g->total());
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    // The source owns its Generated, so it is freed here and not in write().
    case ZIP_SOURCE_FREE: delete g; return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_FREE, -1);
    default: return -1;
  }
}

// libzip reads the data only in zip_close(), when the caller's array may be gone, so it gets a
// heap copy; the last argument, 1, has libzip free it.
bool addBytes(zip_t* z, const char* name, const QByteArray& bytes) {
  void* copy = std::malloc(size_t(qMax<qsizetype>(bytes.size(), 1)));
  std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
  zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(bytes.size()), 1);
  return src && zip_file_add(z, name, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) >= 0;
}

}  // namespace

XCell xtext(const QString& text) { return {"inlineStr", "<is><t>" + escaped(text) + "</t></is>"}; }
// 17 significant digits bring any finite double back unchanged.
XCell xnumber(double value) { return {"", "<v>" + QByteArray::number(value, 'g', 17) + "</v>"}; }
XCell xrawNumber(const QByteArray& text) { return {"", "<v>" + text + "</v>"}; }
XCell xerror(const QByteArray& value) { return {"e", "<v>" + value + "</v>"}; }
XCell xformula(const QString& formula) { return {"", "<f>" + escaped(formula) + "</f>"}; }

void CraftedXlsx::addSheet(const QString& name, const QList<XRow>& rows, const QByteArray& moreRows) {
  QByteArray data;
  for (int r = 0; r < rows.size(); ++r) {
    data += "<row r=\"" + QByteArray::number(r + 1) + "\">";
    for (int c = 0; c < rows.at(r).size(); ++c) {
      const XCell& cell = rows.at(r).at(c);
      // A skipped cell still counts in c, so the third cell of the second row stays C2.
      if (cell.isEmpty()) continue;
      data += "<c r=\"" + column(c) + QByteArray::number(r + 1) + "\"";
      if (!cell.type.isEmpty()) data += " t=\"" + cell.type + "\"";
      data += ">" + cell.inner + "</c>";
    }
    data += "</row>";
  }
  addRawSheet(name, data + moreRows);
}

void CraftedXlsx::addRawSheet(const QString& name, const QByteArray& sheetData) {
  sheets_.append({name, kSheetHead + sheetData + kSheetTail, {}, ' ', 0});
}

// `head` continues inside the opened <sheetData>. `bytes` must be above 0, as write() takes 0 to
// mean finished XML.
void CraftedXlsx::addGeneratedSheet(const QString& name, const QByteArray& head, char fill, qint64 bytes) {
  sheets_.append({name, {}, kSheetHead + head, fill, bytes});
}

bool CraftedXlsx::write(const QString& path) const {
  QFile::remove(path);
  int code = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!z) return false;
  QByteArray workbook =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workbook "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
  QByteArray rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  bool ok = true;
  for (int i = 0; i < sheets_.size(); ++i) {
    const Part& p = sheets_.at(i);
    // One number ties the parts together: the second sheet is sheetId 2, rId2 and sheet2.xml.
    const QByteArray n = QByteArray::number(i + 1);
    workbook += "<sheet name=\"" + escaped(p.name) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet" + n + ".xml\"/>";
    const QByteArray member = "xl/worksheets/sheet" + n + ".xml";
    if (p.bytes > 0) {
      zip_source_t* src = zip_source_function(z, generate, new Generated{p.head, p.fill, p.bytes});
      ok = ok && src && zip_file_add(z, member.constData(), src, ZIP_FL_OVERWRITE) >= 0;
    } else {
      ok = ok && addBytes(z, member.constData(), p.xml);
    }
  }
  workbook += "</sheets></workbook>";
  rels += "</Relationships>";
  ok = ok && addBytes(z, "xl/workbook.xml", workbook) && addBytes(z, "xl/_rels/workbook.xml.rels", rels);
  if (!ok) {
    zip_discard(z);
    return false;
  }
  // The packing happens here, generate() included, so a write error may first show now.
  return zip_close(z) == 0;
}

qint64 PeakMemoryMb() {
  // Linux gives ru_maxrss in kilobytes. It is a peak that does not fall when memory is freed.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace testsupport
