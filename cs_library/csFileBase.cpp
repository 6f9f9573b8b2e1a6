/*
 * Appends to a log file per day and reads and writes single values of ini files. LogAndRaise
 * builds on AppendLog, which reports failure through its result and so also suits callers with an
 * error of their own to pass on. Both ini operations load the whole file into lines, find the
 * section's range and then the key inside it. Reading returns that line's value, while writing
 * changes or inserts one line and replaces the file.
 */
#include "cs_library/csFileBase.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>
#include <optional>

#include "cs_library/csDatetimeBase.h"
#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/ui/dialogs.h"

LoggedError::LoggedError(const QString& text)
    : std::runtime_error(text.toStdString()), text_(text) {}

QString TclassFileBase::LogFileName(const QDate& day) {
  QString date = day.toString(TclassDatetimeBase::ShortDateFormat());
  // A format with "/" or ":" would name a folder or a drive: such characters become "-".
  for (QChar& c : date)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
      c = QLatin1Char('-');
  return paths::dayLogFile(date);
}

bool TclassFileBase::AppendLog(const QString& text, QString* error) {
  const QString name = LogFileName(Clock::today());
  QFile log(name);
  const QByteArray bytes = (text + QStringLiteral("\r\n")).toUtf8();
  // Append mode creates the day's file on its first entry and keeps earlier ones; a short write
  // counts as a failure too.
  if (!log.open(QIODevice::WriteOnly | QIODevice::Append) || log.write(bytes) != bytes.size()) {
    // The two-argument arg() fills both places in one pass, so a "%2" inside the path is not taken
    // for a place.
    if (error) *error = QStringLiteral("%1: %2").arg(QFileInfo(name).absoluteFilePath(), log.errorString());
    return false;
  }
  return true;
}

void TclassFileBase::LogAndRaise(const QString& text) {
  QString error;
  // A failed log changes the type thrown: the caller gets the log's error in place of the text,
  // and a handler for LoggedError alone does not catch it.
  if (!AppendLog(text, &error)) throw std::runtime_error(error.toStdString());
  throw LoggedError(text + QStringLiteral("\r\n"));
}

namespace {

// An ini file as lines, kept whole so that a write changes nothing but the one value.
struct IniText {
  QStringList lines;
  QString newline = QStringLiteral("\r\n");
  bool endsWithNewline = true;
};

// UTF-8 is tried first because its strict byte patterns seldom fit GBK text, whereas GBK accepts
// much UTF-8 as wrong characters. GBK depends on the codecs Qt has at hand; Latin-1 takes any
// byte, so some text is returned in every case.
QString decode(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  QStringDecoder gbk("GBK");
  if (gbk.isValid()) {
    text = gbk.decode(bytes);
    if (!gbk.hasError()) return text;
  }
  return QString::fromLatin1(bytes);
}

// False when the file exists but cannot be read.
bool loadIni(const QString& fileName, IniText* ini) {
  QFile file(fileName);
  // A missing file counts as an empty one: reading then finds no section, and writing creates the
  // file.
  if (!file.exists()) return true;
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QString text = decode(file.readAll());
  if (text.isEmpty()) return true;
  // One CR LF anywhere selects CR LF for the whole file when it is written back, so mixed line
  // ends become uniform.
  ini->newline = text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n")
                                                       : QStringLiteral("\n");
  ini->endsWithNewline = text.endsWith(QLatin1Char('\n'));
  QString body = text;
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  ini->lines = body.split(QLatin1Char('\n'));
  // Splitting "a=1\n" gives "a=1" and an empty string. Without dropping the latter, each write,
  // which adds a final newline itself, would leave one more blank line.
  if (ini->endsWithNewline) ini->lines.removeLast();
  return true;
}

// The section name of a "[name]" line, or nullopt for other lines.
std::optional<QString> sectionOf(const QString& line) {
  const QString t = line.trimmed();
  if (!t.startsWith(QLatin1Char('['))) return std::nullopt;
  const qsizetype close = t.indexOf(QLatin1Char(']'));
  // Text after the bracket is ignored, and a header without a closing bracket takes the rest of
  // the line as its name.
  return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

// The key of a "key=value" line, or nullopt for other lines.
std::optional<QString> keyOf(const QString& line) {
  const qsizetype eq = line.indexOf(QLatin1Char('='));
  if (eq < 0) return std::nullopt;
  // Comment lines get no special treatment: ";name=x" has the key ";name" and so does not match
  // "name".
  return line.left(eq).trimmed();
}

QString valueOf(const QString& line) {
  // Cuts at the first "=", so the value may hold more of them. Trimming comes before the quotes
  // are removed, which keeps blanks inside the quotes.
  QString v = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
  // One pair of enclosing quotes is taken off, as Windows does.
  if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
      v.back() == v.front())
    v = v.mid(1, v.size() - 2);
  return v;
}

bool sameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index range [begin, end) of the body of the first section of that name; begin = -1 if none.
std::pair<qsizetype, qsizetype> findSection(const QStringList& lines, const QString& section) {
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const auto name = sectionOf(lines.at(i));
    if (!name || !sameName(*name, section.trimmed())) continue;
    // The body runs to the next header or the end of the file. For "[a]", "x=1", "[b]" the section
    // "a" gives {1, 2}; an empty section gives begin equal to end.
    qsizetype end = i + 1;
    while (end < lines.size() && !sectionOf(lines.at(end))) ++end;
    return {i + 1, end};
  }
  return {-1, -1};
}

// The result is an index into all lines, not an offset in the range, so callers can use it on the
// list directly.
qsizetype findKey(const QStringList& lines, std::pair<qsizetype, qsizetype> range,
                  const QString& key) {
  for (qsizetype i = range.first; i < range.second; ++i) {
    const auto k = keyOf(lines.at(i));
    if (k && sameName(*k, key.trimmed())) return i;
  }
  return -1;
}

bool hasLineBreak(const QString& s) {
  return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

}  // namespace

QString TclassFileBase::ReadIniString(const QString& fileName, const QString& section,
                                      const QString& key) {
  IniText ini;
  if (!loadIni(paths::mapWindowsPath(fileName), &ini)) return QString();
  const auto range = findSection(ini.lines, section);
  if (range.first < 0) return QString();
  const qsizetype at = findKey(ini.lines, range, key);
  return at < 0 ? QString() : valueOf(ini.lines.at(at));
}

bool TclassFileBase::WriteIniString(const QString& fileName, const QString& section,
                                    const QString& key, const QString& value) {
  const auto fail = [] {
    ui::plain(QStringLiteral("写InI文件错误，请查看输入信息是否正确！"));
    return false;
  };
  const QString sectionName = section.trimmed();
  const QString keyName = key.trimmed();
  // Refuses names that would not be found again: "]" ends a section name early, "=" ends a key
  // early, and a key starting with "[" reads as a header. A line break would put extra lines into
  // the file.
  if (sectionName.isEmpty() || keyName.isEmpty() || sectionName.contains(QLatin1Char(']')) ||
      keyName.contains(QLatin1Char('=')) || keyName.startsWith(QLatin1Char('[')) ||
      hasLineBreak(sectionName) || hasLineBreak(keyName) || hasLineBreak(value))
    return fail();

  const QString path = paths::mapWindowsPath(fileName);
  IniText ini;
  if (!loadIni(path, &ini)) return fail();
  const auto range = findSection(ini.lines, sectionName);
  if (range.first < 0) {
    ini.lines << QLatin1Char('[') + sectionName + QLatin1Char(']')
              << keyName + QLatin1Char('=') + value;
  } else {
    const qsizetype at = findKey(ini.lines, range, keyName);
    if (at >= 0) {
      // The key keeps the spelling it has in the file.
      ini.lines[at] = *keyOf(ini.lines.at(at)) + QLatin1Char('=') + value;
    } else {
      // After the section's last non-blank line, so blank lines keep separating sections.
      qsizetype insertAt = range.second;
      while (insertAt > range.first && ini.lines.at(insertAt - 1).trimmed().isEmpty()) --insertAt;
      ini.lines.insert(insertAt, keyName + QLatin1Char('=') + value);
    }
  }

  // QSaveFile writes to a temporary file and replaces the old one at commit(), so a failure leaves
  // the old file as it was. An error in write() also makes commit() return false, which is why
  // only commit() is checked.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail();
  QString text = ini.lines.join(ini.newline);
  text += ini.newline;
  file.write(text.toUtf8());
  if (!file.commit()) return fail();
  return true;
}
