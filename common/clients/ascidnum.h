#pragma once
// National ID numbers (GB 11643): the check character, birth date and sex of 15- and
// 18-character numbers, and the name of the region of their first six digits from the region
// file regioncode.dat (GB/T 2260 codes).
#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

struct TIDNumInfo {
  quint8 kind = 0;     // 0: 15 characters, 1: 18 characters
  QString regionCode;  // the first six characters
  QString regionName;  // filled only by FillRegionName
  QDate birthDate;
  quint8 sex = 0;      // 0 unknown, 1 male, 2 female
  quint8 check = 0;    // 0 not checked (15 characters), 2 the check character matches
};

struct TRegionCodeTransRec {
  QString code;  // six digits
  QString name;
};
using TRegionCodeTransArray = QList<TRegionCodeTransRec>;

// The province, city and county parts of a code, two digits each.
struct TSepRegionCode {
  QString province;
  QString city;
  QString county;
};
using TStrArray = QStringList;

bool IsDigitChar(QChar c);
// True when the text is not empty and all digits.
bool IsAllDigits(const QString& s);
// The check character of an 18-character number ('0'..'9' or 'X'); a blank for any other length.
QChar IdCheckChar(const QString& number);
// Validates and decodes a number; the caller trims it. The record is cleared first; an
// 18-character number keeps region, birth date and sex even when its check character is wrong.
bool ParseIdNumber(const QString& number, TIDNumInfo& info);
// Splits at every separator: "a,,b" gives three parts, "a," two, "" none.
int SplitStr(const QString& s, QChar separator, TStrArray& parts);

// Reads a region file ("code,name" lines, sorted by code; "#" lines and lines of another form
// are skipped). True when at least one entry was taken.
bool LoadRegionCodes(const QString& fileName, TRegionCodeTransArray& table);
// Loads the program's region table, replacing what it held.
bool LoadRegionCodeFile(const QString& fileName);
// Province, city and county names of a six-digit code joined; empty when the province is unknown.
QString RegionNameOfCode(const QString& code, const TRegionCodeTransArray& table);
// RegionNameOfCode against the program's region table.
QString GetRegionName(const QString& code);
// Sets info.regionName from info.regionCode; false, the record unchanged, when no name is found.
bool FillRegionName(TIDNumInfo& info);

// The region file shipped with the program.
QByteArray ShippedRegionCodeFile();
// Writes the shipped region file into the installation folder as "regioncode.dat" unless the
// installation has one. False with a message when it cannot be written.
bool InstallRegionCodeFile(QString* error = nullptr);
