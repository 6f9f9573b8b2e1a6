/*
 * Reads and changes single values in ini files, working on the whole file as a list of lines. No
 * state is kept between calls: readLines decodes the file anew each time, and sectionOf and
 * keyMatches decide what a line is for both the reader and the writer. A write puts one entry in
 * place and saves all the lines again.
 */
#include "lodgedesk/engine/ini_profile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>

namespace profile {
namespace {

QStringList readLines(const QString& file, bool* exists) {
  QFile f(file);
  *exists = f.open(QIODevice::ReadOnly);
  if (!*exists) return {};
  const QByteArray bytes = f.readAll();
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  // Bytes that are not valid UTF-8 are taken as GBK; without a GBK decoder the first result
  // stands.
  if (utf8.hasError()) {
    QStringDecoder gbk("GBK");
    if (gbk.isValid()) text = gbk.decode(bytes);
  }
  // A byte-order mark left here would stick to the first line and hide a section header there.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QStringList lines = text.split(QLatin1Char('\n'));
  // The final line break leaves an empty last piece; if kept, it would add a blank line with every
  // write.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

// The section name of a "[name]" line, or a null string for any other line.
QString sectionOf(const QString& line) {
  const QString t = line.trimmed();
  if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
    return t.mid(1, t.size() - 2).trimmed();
  return QString();
}

bool keyMatches(const QString& line, const QString& key, QString* value = nullptr) {
  // The first equals sign splits the line, so a=b=c has key a and value b=c.
  const int eq = line.indexOf(QLatin1Char('='));
  if (eq < 0) return false;
  if (line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) != 0) return false;
  if (value) {
    QString v = line.mid(eq + 1).trimmed();
    // Like the system reader: one pair of surrounding double quotes is dropped.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
      v = v.mid(1, v.size() - 2);
    *value = v;
  }
  return true;
}

}  // namespace

QString readString(const QString& file, const QString& section, const QString& key) {
  bool exists = false;
  const QStringList lines = readLines(file, &exists);
  bool inSection = false;
  for (const QString& line : lines) {
    const QString s = sectionOf(line);
    if (!s.isNull()) {
      inSection = s.compare(section.trimmed(), Qt::CaseInsensitive) == 0;
      continue;
    }
    if (line.trimmed().startsWith(QLatin1Char(';'))) continue;
    QString value;
    if (inSection && keyMatches(line, key, &value)) return value;
  }
  return QString();
}

bool writeString(const QString& file, const QString& section, const QString& key,
                 const QString& value) {
  bool exists = false;
  QStringList lines = readLines(file, &exists);
  const QString entry = key.trimmed() + QLatin1Char('=') + value;
  int sectionLine = -1;
  int lastOfSection = -1;
  bool done = false;
  for (int i = 0; i < lines.size() && !done; ++i) {
    const QString s = sectionOf(lines[i]);
    if (!s.isNull()) {
      if (sectionLine >= 0) break;  // the section ended without the key
      if (s.compare(section.trimmed(), Qt::CaseInsensitive) == 0) {
        sectionLine = i;
        lastOfSection = i;
      }
      continue;
    }
    if (sectionLine < 0) continue;
    // Blank lines do not move this mark, so a new key lands above the gap before the next section:
    // with [login1], a=1, a blank and [x] at 0 to 3, it goes in at index 2.
    if (!lines[i].trimmed().isEmpty()) lastOfSection = i;
    if (!lines[i].trimmed().startsWith(QLatin1Char(';')) && keyMatches(lines[i], key)) {
      lines[i] = entry;
      done = true;
    }
  }
  if (!done) {
    if (sectionLine < 0) {
      lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << entry;
    } else {
      lines.insert(lastOfSection + 1, entry);
    }
  }
  // The old file stays until commit replaces it, so a failed write leaves it whole.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  out.write((lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8());
  return out.commit();
}

}  // namespace profile
