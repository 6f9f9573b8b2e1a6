/*
 * Builds an .xlsx workbook through libxlsxwriter in a temporary file beside the target and moves
 * it into place when close() succeeds. Rows go to the current sheet from top to bottom; the row
 * writers add a sheet themselves if there is none, while setHint() and setFormLayout() do nothing
 * without one. Column widths are gathered meanwhile and set when the next addSheet() or close()
 * finishes the sheet. Cell errors don't stop the writing: the first one is kept and makes close()
 * return false, so its result has to be checked.
 */
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <cmath>
#include <vector>

#include "platform/office/workbook.h"

namespace office {
namespace {

// Excel's limit for one cell's text.
constexpr qsizetype kMaxCellText = 32767;

lxw_datetime toLxw(const QDate& date, const QTime& time = QTime(0, 0)) {
  lxw_datetime dt{};
  dt.year = date.year();
  dt.month = date.month();
  dt.day = date.day();
  dt.hour = time.hour();
  dt.min = time.minute();
  // Milliseconds go into the fraction: 12 s and 500 ms become 12.5.
  dt.sec = time.second() + time.msec() / 1000.0;
  return dt;
}

// Display width of a text: Chinese characters take two columns.
int textWidth(const QString& text) {
  int w = 0;
  // Every UTF-16 unit from 0x80 up counts as two, accented letters too, so "Aé中" gives 1 + 2 + 2 =
  // 5.
  for (QChar c : text) w += c.unicode() < 0x80 ? 1 : 2;
  return w;
}

}  // namespace

// The sheet and the formats belong to book and are freed with it, so none of these pointers may be
// used once book is null. A non-empty tempPath means a file on disk that the destructor has to
// delete.
struct XlsxWriter::Impl {
  QString path;
  QString tempPath;
  lxw_workbook* book = nullptr;
  lxw_format* bold = nullptr;
  lxw_format* date = nullptr;
  lxw_format* dateTime = nullptr;
  lxw_worksheet* sheet = nullptr;
  lxw_row_t nextRow = 0;
  QList<int> widths;  // widest text per column of the current sheet
  QMap<int, std::pair<double, bool>> fixedColumns;  // width and text format set by setColumn
  lxw_format* band = nullptr;
  lxw_format* caption = nullptr;
  lxw_format* text = nullptr;
  // Kept in lower case, because Excel treats "Data" and "data" as the same sheet name.
  QSet<QString> sheetNames;
  QString error;

  // Has to run while sheet still points at the sheet just filled. With no sheet yet it returns
  // before clearing anything, so setColumn() calls made ahead of the first addSheet() apply to
  // that first sheet.
  void finishSheet() {
    if (!sheet) return;
    // Measured width plus two, held between 8 and 60: a date of 10 characters gives 12, a text of
    // 3 gives 8, one of 200 gives 60.
    for (int c = 0; c < widths.size(); ++c)
      if (!fixedColumns.contains(c))
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qBound(8, widths[c] + 2, 60), nullptr);
    for (auto it = fixedColumns.cbegin(); it != fixedColumns.cend(); ++it)
      worksheet_set_column(sheet, lxw_col_t(it.key()), lxw_col_t(it.key()), it.value().first,
                           it.value().second ? text : nullptr);
    widths.clear();
    fixedColumns.clear();
  }

  // The formats of a form to fill in, made when first needed.
  void formFormats() {
    // A non-null band stands for all three formats, so they must be made together. Needs a
    // workbook, which the callers check first.
    if (band) return;
    band = workbook_add_format(book);
    format_set_bold(band);
    format_set_align(band, LXW_ALIGN_CENTER);
    format_set_align(band, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(band, LXW_BORDER_THIN);
    format_set_bg_color(band, 0xD9E1F2);
    caption = workbook_add_format(book);
    format_set_bold(caption);
    format_set_align(caption, LXW_ALIGN_CENTER);
    format_set_align(caption, LXW_ALIGN_VERTICAL_CENTER);
    format_set_text_wrap(caption);
    format_set_border(caption, LXW_BORDER_THIN);
    format_set_bg_color(caption, 0xF2F2F2);
    text = workbook_add_format(book);
    // With "@" Excel keeps typed input as text, so an entry of 007 does not turn into 7.
    format_set_num_format(text, "@");
  }
  // After close() sheet still holds its old pointer; the test of book is what stops calls then.
  bool ready() const { return book && sheet; }

  void note(lxw_error e) {
    if (e != LXW_NO_ERROR && error.isEmpty()) error = QString::fromUtf8(lxw_strerror(e));
  }
};

XlsxWriter::XlsxWriter(const QString& path) : d(std::make_unique<Impl>()) {
  d->path = path;
  // Written beside the target under a temporary name, then put in place by close().
  QTemporaryFile temp(QFileInfo(path).absoluteDir().filePath(QStringLiteral(".book-XXXXXX.xlsx")));
  // The file has to outlive this local object, which would otherwise delete it at the end of the
  // constructor.
  temp.setAutoRemove(false);
  if (!temp.open()) {
    d->error = QStringLiteral("%1: %2").arg(QFileInfo(path).absoluteFilePath(), temp.errorString());
    return;
  }
  d->tempPath = temp.fileName();
  // libxlsxwriter opens the path itself, so the handle is released first; the empty file keeps the
  // name taken.
  temp.close();
  d->book = workbook_new(QFile::encodeName(d->tempPath).constData());
  if (!d->book) {
    d->error = QStringLiteral("%1: cannot create the workbook").arg(path);
    return;
  }
  d->bold = workbook_add_format(d->book);
  format_set_bold(d->bold);
  d->date = workbook_add_format(d->book);
  format_set_num_format(d->date, "yyyy-mm-dd");
  d->dateTime = workbook_add_format(d->book);
  format_set_num_format(d->dateTime, "yyyy-mm-dd hh:mm:ss");
}

// Without a close() the workbook still has to be closed here to free it. That writes to tempPath,
// so the file is removed afterwards, not before.
XlsxWriter::~XlsxWriter() {
  if (d->book) {
    workbook_close(d->book);
    d->book = nullptr;
  }
  if (!d->tempPath.isEmpty()) QFile::remove(d->tempPath);
}

void XlsxWriter::addSheet(const QString& name) {
  if (!d->book) return;
  d->finishSheet();
  QString clean;
  for (QChar c : name)
    if (!QStringLiteral("[]:*?/\\").contains(c)) clean += c;
  clean = clean.left(31);
  if (clean.isEmpty()) clean = QStringLiteral("Sheet%1").arg(d->sheetNames.size() + 1);
  QString unique = clean;
  // The number is fitted into Excel's 31 characters by shortening the name: a repeated name of 31
  // characters keeps its first 27 and gets " (2)".
  for (int n = 2; d->sheetNames.contains(unique.toLower()); ++n) {
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    unique = clean.left(31 - suffix.size()) + suffix;
  }
  d->sheetNames.insert(unique.toLower());
  d->sheet = workbook_add_worksheet(d->book, unique.toUtf8().constData());
  d->nextRow = 0;
  if (!d->sheet && d->error.isEmpty()) d->error = QStringLiteral("cannot add sheet %1").arg(unique);
}

// Values land by their index, so a null leaves its cell empty without shifting the rest, and an
// empty list still uses up a row. Types without a case of their own are written as text through
// QVariant::toString().
void XlsxWriter::writeRow(const QVariantList& values, bool header) {
  if (!d->book) return;
  if (!d->sheet) addSheet(QStringLiteral("Sheet1"));
  if (!d->sheet) return;
  const lxw_row_t row = d->nextRow++;
  for (int c = 0; c < values.size(); ++c) {
    const QVariant& v = values.at(c);
    const lxw_col_t col = lxw_col_t(c);
    lxw_format* format = header ? d->bold : nullptr;
    QString shown;
    if (v.isNull() || !v.isValid()) continue;
    switch (v.typeId()) {
      case QMetaType::Bool:
        d->note(worksheet_write_boolean(d->sheet, row, col, v.toBool(), format));
        // The longer of the two words, so the column fits either value.
        shown = QStringLiteral("FALSE");
        break;
      case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
      case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
      case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort: {
        const double x = v.toDouble();
        // A cell can't hold NaN or infinity as a number, so it stays empty.
        if (std::isfinite(x)) {
          d->note(worksheet_write_number(d->sheet, row, col, x, format));
          shown = QString::number(x, 'g', 12);
        }
        break;
      }
      case QMetaType::QDate:
        // Excel's date numbers start in 1900, so an earlier date such as 1899-12-31 goes in as ISO
        // text.
        if (v.toDate().year() >= 1900) {
          lxw_datetime dt = toLxw(v.toDate());
          d->note(worksheet_write_datetime(d->sheet, row, col, &dt, header ? d->bold : d->date));
          shown = QStringLiteral("0000-00-00");
        } else {
          shown = v.toDate().toString(Qt::ISODate);
          d->note(worksheet_write_string(d->sheet, row, col, shown.toUtf8().constData(), format));
        }
        break;
      case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        if (t.date().year() >= 1900) {
          lxw_datetime dt = toLxw(t.date(), t.time());
          d->note(worksheet_write_datetime(d->sheet, row, col, &dt, header ? d->bold : d->dateTime));
          shown = QStringLiteral("0000-00-00 00:00:00");
        } else {
          shown = t.toString(Qt::ISODate);
          d->note(worksheet_write_string(d->sheet, row, col, shown.toUtf8().constData(), format));
        }
        break;
      }
      default: {
        shown = v.toString().left(kMaxCellText);
        if (!shown.isEmpty())
          d->note(worksheet_write_string(d->sheet, row, col, shown.toUtf8().constData(), format));
      }
    }
    while (d->widths.size() <= c) d->widths.append(0);
    d->widths[c] = qMax(d->widths[c], textWidth(shown));
  }
}

bool XlsxWriter::close(QString* error) {
  const auto failed = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!d->book) return failed(d->error);
  if (!d->sheet) addSheet(QStringLiteral("Sheet1"));
  d->finishSheet();
  const lxw_error e = workbook_close(d->book);
  // workbook_close() frees the workbook even when it reports an error, so the pointer is dropped
  // before e is looked at; otherwise the destructor would close it again.
  d->book = nullptr;
  if (e != LXW_NO_ERROR) return failed(QString::fromUtf8(lxw_strerror(e)));
  // An error recorded while writing cells ends here, before the old file at the target is touched;
  // the destructor then deletes the temporary one.
  if (!d->error.isEmpty()) return failed(d->error);
  // QFile::rename() does not overwrite, which is why an existing target has to go first.
  if (QFileInfo::exists(d->path) && !QFile::remove(d->path))
    return failed(QStringLiteral("%1: the file cannot be replaced (is it open?)").arg(d->path));
  if (!QFile::rename(d->tempPath, d->path))
    return failed(QStringLiteral("%1: the file cannot be written").arg(d->path));
  d->tempPath.clear();
  return true;
}

// Each band starts where the one before ended: spans 3, 1 and 2 cover columns 0 to 2, 3, and 4 to
// 5. Titles are not measured for the column widths, so a long one doesn't widen its first column.
void XlsxWriter::writeBandRow(const QList<QPair<QString, int>>& bands) {
  if (!d->book) return;
  if (!d->sheet) addSheet(QStringLiteral("Sheet1"));
  if (!d->ready()) return;
  d->formFormats();
  const lxw_row_t row = d->nextRow++;
  int column = 0;
  for (const auto& [title, span] : bands) {
    const QByteArray utf8 = title.toUtf8();
    // The library refuses to merge a single cell, so a span of 1 is written as a plain string.
    if (span > 1)
      d->note(worksheet_merge_range(d->sheet, row, lxw_col_t(column), row, lxw_col_t(column + span - 1),
                                    utf8.constData(), d->band));
    else if (span == 1)
      d->note(worksheet_write_string(d->sheet, row, lxw_col_t(column), utf8.constData(), d->band));
    // A span of zero or less writes nothing and takes up no column.
    column += qMax(span, 0);
  }
}

void XlsxWriter::writeCaptionRow(const QStringList& captions) {
  if (!d->book) return;
  if (!d->sheet) addSheet(QStringLiteral("Sheet1"));
  if (!d->ready()) return;
  d->formFormats();
  const lxw_row_t row = d->nextRow++;
  // Room for two lines of wrapped caption.
  worksheet_set_row(d->sheet, row, 30, nullptr);
  for (int c = 0; c < captions.size(); ++c) {
    d->note(worksheet_write_string(d->sheet, row, lxw_col_t(c), captions.at(c).toUtf8().constData(), d->caption));
    while (d->widths.size() <= c) d->widths.append(0);
    // Measured as one line although the caption wraps: ten Chinese characters make 20, so the
    // column gets at least 22 unless setColumn() fixed it.
    d->widths[c] = qMax(d->widths[c], textWidth(captions.at(c)));
  }
}

// Only stores the setting; finishSheet() applies it later in place of the measured width, so it
// counts for the sheet that is current now. The formats are made here because finishSheet() would
// pass a null text format and lose the text flag.
void XlsxWriter::setColumn(int column, double width, bool text) {
  if (!d->book) return;
  d->formFormats();
  d->fixedColumns[column] = {width, text};
}

// Rows and columns count from 0, and lastRow is included. Without choices any input is accepted
// and only the hint is shown; with choices Excel offers them as a list.
void XlsxWriter::setHint(int column, int firstRow, int lastRow, const QString& title, const QString& hint,
                         const QStringList& choices) {
  if (!d->ready()) return;
  QList<QByteArray> utf8;
  for (const QString& c : choices) utf8 << c.toUtf8();
  // These pointers borrow the bytes held in utf8, which must stay unchanged until the validation
  // call. The null at the end tells the library where the list stops.
  std::vector<const char*> list;
  for (const QByteArray& c : utf8) list.push_back(c.constData());
  list.push_back(nullptr);
  // Excel's limits: a title of 32 characters, a message of 255.
  QByteArray t = title.left(32).toUtf8(), m = hint.left(255).toUtf8();
  lxw_data_validation v{};
  v.validate = choices.isEmpty() ? LXW_VALIDATION_TYPE_ANY : LXW_VALIDATION_TYPE_LIST;
  if (!choices.isEmpty()) v.value_list = const_cast<char**>(list.data());
  v.ignore_blank = LXW_VALIDATION_ON;
  if (!title.isEmpty()) v.input_title = t.data();
  if (!hint.isEmpty()) v.input_message = m.data();
  d->note(worksheet_data_validation_range(d->sheet, lxw_row_t(firstRow), lxw_col_t(column), lxw_row_t(lastRow),
                                          lxw_col_t(column), &v));
}

// With captionRows at 2, rows 0 and 1 stay in view and are repeated on each printed page.
// scalePercent matters only when there are column breaks.
void XlsxWriter::setFormLayout(int captionRows, const QList<int>& columnBreaks, int scalePercent) {
  if (!d->ready()) return;
  worksheet_freeze_panes(d->sheet, lxw_row_t(captionRows), 0);
  worksheet_set_landscape(d->sheet);
  worksheet_set_paper(d->sheet, 9);  // A4
  worksheet_set_margins(d->sheet, 0.3, 0.3, 0.5, 0.5);
  if (captionRows > 0) d->note(worksheet_repeat_rows(d->sheet, 0, lxw_row_t(captionRows - 1)));
  if (columnBreaks.isEmpty()) {
    // One page wide and as many pages high as the rows need.
    worksheet_fit_to_pages(d->sheet, 1, 0);
    return;
  }
  std::vector<lxw_col_t> breaks;
  for (int column : columnBreaks)
    if (column > 0) breaks.push_back(lxw_col_t(column));
  // The library reads the array up to a 0, so a break at column 0 would cut the list short and is
  // left out above.
  breaks.push_back(0);
  d->note(worksheet_set_v_pagebreaks(d->sheet, breaks.data()));
  worksheet_set_print_scale(d->sheet, uint16_t(qBound(10, scalePercent, 400)));
}

// A failed constructor needs no check here: the calls in between do nothing without a workbook,
// and close() hands back the stored error. Empty headers leave no blank first row.
bool writeXlsx(const QString& path, const QStringList& headers, const QList<QVariantList>& rows,
               QString* error, const QString& sheetName) {
  XlsxWriter writer(path);
  writer.addSheet(sheetName);
  if (!headers.isEmpty()) {
    QVariantList header;
    for (const QString& h : headers) header << h;
    writer.writeRow(header, true);
  }
  for (const QVariantList& row : rows) writer.writeRow(row);
  return writer.close(error);
}

}  // namespace office
