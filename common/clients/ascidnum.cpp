/*
 * Validates and decodes 15- and 18-character ID numbers and turns six-digit region codes into
 * joined place names. ParseIdNumber leaves the region code in the record, and FillRegionName later
 * looks it up in a table shared by the whole program. Until LoadRegionCodeFile has filled that
 * table, lookups return an empty name. InstallRegionCodeFile puts the shipped table on disk and
 * loads nothing itself.
 */
#include "common/clients/ascidnum.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "platform/core/paths.h"

// The resource lives in a static library: it must be registered by hand, outside any namespace.
static void registerRegionResource() { Q_INIT_RESOURCE(region_codes); }

namespace {

// The program's region table: empty until LoadRegionCodeFile runs after login.
TRegionCodeTransArray& regionTable() {
  // Built on the first call; LoadRegionCodeFile rewrites this one object and GetRegionName reads
  // it.
  static TRegionCodeTransArray table;
  return table;
}

// Entries with these names mark a level that exists in the table but adds no text to the joined
// name.
const QString kNoOwnCity = QStringLiteral("city");
const QString kNoOwnCounty = QStringLiteral("county");

bool hasOwnName(const QString& name) { return name != kNoOwnCity && name != kNoOwnCounty; }

// Binary search on the numeric code; the table is sorted by ascending code.
QString lookupRegion(const QString& code, const TRegionCodeTransArray& table) {
  // Comparing numbers works because LoadRegionCodes admits only six-digit codes. The search relies
  // on the file's order, since loading does not sort.
  const int wanted = code.toInt();
  qsizetype low = 0;
  // Signed on purpose: an empty table gives -1, so the loop is skipped and the result is empty.
  qsizetype high = table.size() - 1;
  while (low <= high) {
    const qsizetype middle = (low + high) / 2;
    const int here = table.at(middle).code.toInt();
    if (wanted == here) return table.at(middle).name;
    if (wanted < here)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return QString();
}

// "320583" becomes "32", "05" and "83".
TSepRegionCode splitRegionCode(const QString& code) {
  return {code.mid(0, 2), code.mid(2, 2), code.mid(4, 2)};
}

QString decodeRegionFile(const QByteArray& bytes) {
  // The file is GBK; one saved by an editor as UTF-8 with a byte-order mark is read as such.
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  QStringDecoder gbk("GBK");
  return gbk(bytes);
}

}  // namespace

// ASCII digits only, unlike QChar::isDigit, because the ID arithmetic subtracts '0' from the
// character code.
bool IsDigitChar(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool IsAllDigits(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (!IsDigitChar(c)) return false;
  return true;
}

// The first 17 characters must already be known to be digits; only the length is tested here. The
// weighted sum modulo 11 picks the character: a 1 followed by sixteen zeros sums to 7 and gives
// '5', while remainder 2 gives 'X'. The 18th character is not read.
QChar IdCheckChar(const QString& number) {
  if (number.size() != 18) return QLatin1Char(' ');
  static constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  static constexpr char kCheck[] = "10X98765432";
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += (number.at(i).unicode() - '0') * kWeights[i];
  return QLatin1Char(kCheck[sum % 11]);
}

// Fills the record step by step, so a false result can leave it partly set: a bad length leaves it
// cleared, an impossible date leaves kind and region code.
bool ParseIdNumber(const QString& number, TIDNumInfo& info) {
  info = TIDNumInfo{};
  const qsizetype length = number.size();
  if (length != 15 && length != 18) return false;
  if (length == 15) {
    if (!IsAllDigits(number)) return false;
    info.kind = 0;
  } else {
    info.kind = 1;
    const QChar last = number.at(17);
    if (!IsAllDigits(number.left(17)) || !(IsDigitChar(last) || last == QLatin1Char('X') || last == QLatin1Char('x')))
      return false;
  }
  info.regionCode = number.left(6);
  const bool longForm = info.kind == 1;
  // The short form has a two-digit year, read as 19xx: "85" is 1985. Its month and day therefore
  // start two places earlier.
  const int year = longForm ? number.mid(6, 4).toInt() : 1900 + number.mid(6, 2).toInt();
  const int month = number.mid(longForm ? 10 : 8, 2).toInt();
  const int day = number.mid(longForm ? 12 : 10, 2).toInt();
  const QDate birth(year, month, day);
  if (year == 0 || !birth.isValid()) return false;
  info.birthDate = birth;
  // The last digit before the check character, or the last digit of the short form: odd is male,
  // so 7 gives 1 and 4 gives 2.
  const int sexDigit = number.at(longForm ? 16 : 14).unicode() - '0';
  info.sex = sexDigit % 2 == 1 ? 1 : 2;
  if (!longForm) return true;
  // Upper-casing lets a typed "x" match the computed 'X'.
  if (IdCheckChar(number) != number.at(17).toUpper()) return false;
  info.check = 2;
  return true;
}

int SplitStr(const QString& s, QChar separator, TStrArray& parts) {
  parts.clear();
  // QString::split would return one empty part for an empty text, not none.
  if (s.isEmpty()) return 0;
  parts = s.split(separator);
  return int(parts.size());
}

bool LoadRegionCodes(const QString& fileName, TRegionCodeTransArray& table) {
  // Cleared before the file is looked for, so a failed load leaves an empty table, not the former
  // one.
  table.clear();
  QFile file(fileName);
  if (!file.exists()) return false;
  QString text;
  if (file.open(QIODevice::ReadOnly)) text = decodeRegionFile(file.readAll());
  const QStringList lines = text.split(QLatin1Char('\n'));
  TStrArray parts;
  for (QString line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);  // a line ending, not trimming
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    // A name that itself contains a comma makes three parts, and its line is dropped.
    if (SplitStr(line, QLatin1Char(','), parts) != 2) continue;
    if (parts.at(0).size() != 6 || !IsAllDigits(parts.at(0)) || parts.at(1).isEmpty()) continue;
    table.append({parts.at(0), parts.at(1)});
  }
  return !table.isEmpty();
}

bool LoadRegionCodeFile(const QString& fileName) { return LoadRegionCodes(fileName, regionTable()); }

QString RegionNameOfCode(const QString& code, const TRegionCodeTransArray& table) {
  if (code.size() != 6 || !IsAllDigits(code) || table.isEmpty()) return QString();
  const TSepRegionCode parts = splitRegionCode(code);
  // Provinces up to 10 are refused before any lookup.
  if (parts.province.toInt() <= 10) return QString();
  // The name is built from up to three lookups: "320583" asks for "320000", "320500" and "320583",
  // while "320500" stops after the city.
  QString name = lookupRegion(parts.province + QStringLiteral("0000"), table);
  if (name.isEmpty()) return QString();
  // A code ending in "00" names a province or a city: its zero parts add nothing of their own.
  if (parts.city != QLatin1String("00")) {
    const QString city = lookupRegion(parts.province + parts.city + QStringLiteral("00"), table);
    // With an unknown city the county is not tried; the province name alone is returned.
    if (city.isEmpty()) return name;
    if (hasOwnName(city)) name += city;
  }
  if (parts.county != QLatin1String("00")) {
    const QString county = lookupRegion(code, table);
    if (!county.isEmpty() && hasOwnName(county)) name += county;
  }
  return name;
}

QString GetRegionName(const QString& code) { return RegionNameOfCode(code, regionTable()); }

// Run it after ParseIdNumber, which clears the whole record, regionName included.
bool FillRegionName(TIDNumInfo& info) {
  const QString name = GetRegionName(info.regionCode);
  if (name.isEmpty()) return false;
  info.regionName = name;
  return true;
}

QByteArray ShippedRegionCodeFile() {
  registerRegionResource();
  QFile f(QStringLiteral(":/clients/regioncode.dat"));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool InstallRegionCodeFile(QString* error) {
  const QString target = paths::installFile(QStringLiteral("regioncode.dat"));
  // An existing file is kept as it is, so a region table changed on site survives.
  if (QFileInfo::exists(target)) return true;
  // QFile does not create missing folders when it opens a file for writing.
  QDir().mkpath(QFileInfo(target).absolutePath());
  QFile out(target);
  if (!out.open(QIODevice::WriteOnly) || out.write(ShippedRegionCodeFile()) < 0) {
    if (error)
      *error = QStringLiteral("行政区划代码文件无法写入：%1(%2)").arg(QDir::toNativeSeparators(target), out.errorString());
    return false;
  }
  return true;
}
