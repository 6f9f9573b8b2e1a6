#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QDateTime>
#include <QSet>
#include <cmath>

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
  dt.sec = time.second() + time.msec() / 1000.0;
  return dt;
}

// Display width of a text: Chinese characters take two columns.
int textWidth(const QString& text) {
  int w = 0;
  for (QChar c : text) w += c.unicode() < 0x80 ? 1 : 2;
  return w;
}

}  // namespace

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
  QSet<QString> sheetNames;
  QString error;

  void finishSheet() {
    if (!sheet) return;
    for (int c = 0; c < widths.size(); ++c)
      worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qBound(8, widths[c] + 2, 60), nullptr);
    widths.clear();
  }

  void note(lxw_error e) {
    if (e != LXW_NO_ERROR && error.isEmpty()) error = QString::fromUtf8(lxw_strerror(e));
  }
};

XlsxWriter::XlsxWriter(const QString& path) : d(std::make_unique<Impl>()) {
  d->path = path;
  // Written beside the target under a temporary name, then put in place by close().
  QTemporaryFile temp(QFileInfo(path).absoluteDir().filePath(QStringLiteral(".book-XXXXXX.xlsx")));
  temp.setAutoRemove(false);
  if (!temp.open()) {
    d->error = QStringLiteral("%1: %2").arg(QFileInfo(path).absoluteFilePath(), temp.errorString());
    return;
  }
  d->tempPath = temp.fileName();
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
  for (int n = 2; d->sheetNames.contains(unique.toLower()); ++n) {
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    unique = clean.left(31 - suffix.size()) + suffix;
  }
  d->sheetNames.insert(unique.toLower());
  d->sheet = workbook_add_worksheet(d->book, unique.toUtf8().constData());
  d->nextRow = 0;
  if (!d->sheet && d->error.isEmpty()) d->error = QStringLiteral("cannot add sheet %1").arg(unique);
}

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
        shown = QStringLiteral("FALSE");
        break;
      case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
      case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
      case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort: {
        const double x = v.toDouble();
        if (std::isfinite(x)) {
          d->note(worksheet_write_number(d->sheet, row, col, x, format));
          shown = QString::number(x, 'g', 12);
        }
        break;
      }
      case QMetaType::QDate:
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
  d->book = nullptr;
  if (e != LXW_NO_ERROR) return failed(QString::fromUtf8(lxw_strerror(e)));
  if (!d->error.isEmpty()) return failed(d->error);
  if (QFileInfo::exists(d->path) && !QFile::remove(d->path))
    return failed(QStringLiteral("%1: the file cannot be replaced (is it open?)").arg(d->path));
  if (!QFile::rename(d->tempPath, d->path))
    return failed(QStringLiteral("%1: the file cannot be written").arg(d->path));
  d->tempPath.clear();
  return true;
}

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
