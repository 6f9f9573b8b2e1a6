/*
 * Checks the ID-number parser, its check character, the string splitter and the region-code table.
 * Parsing fills kind, birth date, sex, check state and the six-character region code but leaves
 * the region name empty; a separate lookup supplies that name from a loaded table. The RegionFile
 * fixture installs regioncode.dat into a temporary installation and loads it into a table of its
 * own, while one test works on the table shared by FillRegionName and GetRegionName, which has to
 * be loaded before they find a name.
 */
#include "common/clients/ascidnum.h"

#include <QFile>
#include <QStringEncoder>

#include "support/test_support.h"

namespace {

// The fields expected after one parse. In the rows below kind is 1 for 18 characters, even when
// the number is refused, and 0 for other lengths; sex is 1 for an odd digit, 2 for an even one and
// 0 when not filled; check is 2 only where the check character matched.
struct ParseCase {
  const char* number;
  bool valid;
  quint8 kind;
  QDate birth;  // invalid: not filled
  quint8 sex;
  quint8 check;
};

// A wrong but well-formed check character leaves birth date and sex filled, whereas an impossible
// date or a last character that is neither digit nor X leaves them unset. The 15-character
// 110105000229001 reads as 1900-02-29, a day that does not exist, so it is refused.
TEST(ParseIdNumber, DecodesAndValidatesNumbers) {
  const ParseCase cases[] = {
      // 18 characters: check character X, upper and lower case; sex from character 17.
      {"11010519491231002X", true, 1, QDate(1949, 12, 31), 2, 2},
      {"11010519491231002x", true, 1, QDate(1949, 12, 31), 2, 2},
      {"440524188001010014", true, 1, QDate(1880, 1, 1), 1, 2},
      {"310115197001010003", true, 1, QDate(1970, 1, 1), 2, 2},
      // A wrong check character: false, but region, birth date and sex stay filled.
      {"110105194912310021", false, 1, QDate(1949, 12, 31), 2, 0},
      {"11010519491231002Y", false, 1, QDate(), 0, 0},
      // 29 February only in leap years (1900 is not one, 2000 is).
      {"441900200002291234", true, 1, QDate(2000, 2, 29), 1, 2},
      {"110101200102291237", false, 1, QDate(), 0, 0},
      {"110101190002291233", false, 1, QDate(), 0, 0},
      {"110101000001011237", false, 1, QDate(), 0, 0},  // year 0
      {"110101200113011237", false, 1, QDate(), 0, 0},  // month 13
      {"1101012001A1011237", false, 1, QDate(), 0, 0},  // letter among the first 17
      // 15 characters: year 19yy, sex from character 15, never checked.
      {"110105491231002", true, 0, QDate(1949, 12, 31), 2, 0},
      {"110105491231001", true, 0, QDate(1949, 12, 31), 1, 0},
      {"110105000229001", false, 0, QDate(), 0, 0},
      {"11010549123100X", false, 0, QDate(), 0, 0},
      // Other lengths, blanks and digits of other scripts.
      {"", false, 0, QDate(), 0, 0},
      {"11010519491231002", false, 0, QDate(), 0, 0},
      {"11010519491231002X1", false, 0, QDate(), 0, 0},
      {" 11010519491231002X", false, 0, QDate(), 0, 0},
      {"１１０１０５４９１２３１００２", false, 0, QDate(), 0, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.number);
    TIDNumInfo info;
    // The stale name shows that parsing clears what the record held, on refusal as well as on
    // success; otherwise a reused record would carry the region of the number before.
    info.regionName = QStringLiteral("stale");
    EXPECT_EQ(ParseIdNumber(QString::fromUtf8(c.number), info), c.valid);
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.birthDate, c.birth);
    EXPECT_EQ(info.sex, c.sex);
    EXPECT_EQ(info.check, c.check);
    EXPECT_TRUE(info.regionName.isEmpty());
    if (c.birth.isValid()) {
      EXPECT_EQ(info.regionCode, QString::fromLatin1(c.number).left(6));
    }
  }
}

TEST(ParseIdNumber, FifteenAndEighteenCharacterFormsAgree) {
  // The 18-character form of an old number: "19" before the year, the check character after.
  for (const char* old : {"110105491231002", "320102881130451", "441900960229123"}) {
    SCOPED_TRACE(old);
    const QString shortForm = QString::fromLatin1(old);
    // The '?' fills the eighteenth place so that index 17 exists and can be overwritten:
    // 110105491231002 becomes 11010519491231002? and then ends in X.
    QString longForm = shortForm.left(6) + QStringLiteral("19") + shortForm.mid(6) + QLatin1Char('?');
    // The '?' is still in place during this call, so the result has to come from the first 17
    // characters alone.
    longForm[17] = IdCheckChar(longForm);
    TIDNumInfo a, b;
    ASSERT_TRUE(ParseIdNumber(shortForm, a));
    ASSERT_TRUE(ParseIdNumber(longForm, b)) << longForm.toStdString();
    EXPECT_EQ(a.birthDate, b.birthDate);
    EXPECT_EQ(a.sex, b.sex);
    EXPECT_EQ(a.regionCode, b.regionCode);
    EXPECT_EQ(b.check, 2);
  }
}

// Each of the first 17 digits is multiplied by the weight of its place, and the remainder of the
// sum by 11 picks the character. 11010519491231002 sums to 167, remainder 2, which stands for X;
// 44052418800101001 sums to 195, remainder 8, which stands for 4.
TEST(IdCheckChar, WeightedSumModEleven) {
  EXPECT_EQ(IdCheckChar(QStringLiteral("11010519491231002X")), QLatin1Char('X'));
  EXPECT_EQ(IdCheckChar(QStringLiteral("440524188001010014")), QLatin1Char('4'));
  EXPECT_EQ(IdCheckChar(QStringLiteral("320102198811304569")), QLatin1Char('9'));
  // A 15-character number and an empty text have no check character; the blank returned for them
  // cannot equal a digit or X.
  EXPECT_EQ(IdCheckChar(QStringLiteral("110105491231002")), QLatin1Char(' '));
  EXPECT_EQ(IdCheckChar(QString()), QLatin1Char(' '));
}

// A text that is not empty gives one part more than it has separators, so "a,,b" gives three parts
// and "," gives two empty ones.
TEST(SplitStr, EverySeparatorEndsAPart) {
  const std::pair<const char*, QStringList> cases[] = {
      {"a,b", {"a", "b"}},  {"a,", {"a", ""}},           {",a", {"", "a"}},
      {"a,,b", {"a", "", "b"}}, {"abc", {"abc"}},        {",", {"", ""}},
  };
  for (const auto& [text, expected] : cases) {
    // The list starts with an entry to show that the call replaces its contents instead of
    // appending.
    TStrArray parts{QStringLiteral("left over")};
    EXPECT_EQ(SplitStr(QString::fromLatin1(text), QLatin1Char(','), parts), expected.size()) << text;
    EXPECT_EQ(parts, expected) << text;
  }
  // Empty text is the exception to the count: it has no separator, yet gives 0 parts and not 1.
  TStrArray parts{QStringLiteral("left over")};
  EXPECT_EQ(SplitStr(QString(), QLatin1Char(','), parts), 0);
  EXPECT_TRUE(parts.isEmpty());
}

// Gives each test a fresh installation and the table read from it. A failed assertion in SetUp
// keeps the test body from running, so the tests can rely on a loaded table.
class RegionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InstallRegionCodeFile());
    ASSERT_TRUE(LoadRegionCodes(install.file(QStringLiteral("regioncode.dat")), table));
  }
  // Writes the text as GBK, replacing a file of the same name. The QFile closes when the function
  // returns, which flushes the data before the caller loads it. A failed open ends only this
  // helper, not the calling test.
  void writeGbk(const QString& name, const QString& text) {
    QFile f(install.file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QStringEncoder gbk("GBK");
    f.write(gbk(text));
  }

  testsupport::TempInstall install;
  TRegionCodeTransArray table;
};

// The name is joined from the levels found: 130102 gives 河北省, then 石家庄市 from 130100, then 长安区. A
// missing lower level only shortens the name, but an unknown province or a code that is not six
// digits gives an empty one.
TEST_F(RegionFile, NamesProvinceCityAndCounty) {
  const std::pair<const char*, const char*> cases[] = {
      {"110000", "北京市"},  // a province code names the province once
      {"130100", "河北省石家庄市"},  // a city code names its city once
      {"130102", "河北省石家庄市长安区"},
      {"110105", "北京市朝阳区"},  // the municipality's "city" level adds nothing
      {"500229", "重庆市城口县"},  // nor does its "county" level
      {"419001", "河南省济源市"},
      {"441900", "广东省东莞市"},
      {"810000", "香港特别行政区"},
      {"110103", "北京市"},          // a county no longer listed: the levels above it
      {"130199", "河北省石家庄市"},
      {"139901", "河北省"},          // an unknown city: the province alone
      {"990101", ""},                // unknown province
      {"100101", ""},                // province part of 10 or less
      {"050101", ""},
      {"11010", ""},
      {"11010a", ""},
      {"1101051", ""},
  };
  for (const auto& [code, name] : cases)
    EXPECT_EQ(RegionNameOfCode(QString::fromLatin1(code), table), QString::fromUtf8(name)) << code;
  EXPECT_EQ(RegionNameOfCode(QStringLiteral("110105"), TRegionCodeTransArray{}), QString());
}

TEST_F(RegionFile, ShippedFileIsSortedAndWellFormed) {
  ASSERT_GT(table.size(), 3000);
  // The comparison is strict, so a duplicate code fails here as well as one out of order.
  for (qsizetype i = 1; i < table.size(); ++i)
    ASSERT_LT(table.at(i - 1).code.toInt(), table.at(i).code.toInt()) << table.at(i).code.toStdString();
  // Every city and county has its province in the table.
  for (const TRegionCodeTransRec& r : table)
    EXPECT_FALSE(RegionNameOfCode(r.code, table).isEmpty()) << r.code.toStdString();
}

// Three of the ten lines survive: 110000, 110105 and 120000. A line needs exactly two parts, a
// code of six digits and a name that is not empty. Lines may end in CRLF or LF, and the last one
// needs no line end.
TEST_F(RegionFile, LoadSkipsLinesOfAnotherForm) {
  writeGbk(QStringLiteral("r.dat"),
           QStringLiteral("# comment,line\r\n"
                          "110000,北京市\r\n"
                          "\r\n"
                          "110100,city,extra\r\n"
                          "11010,五位\n"
                          "11010 ,空格\n"
                          "110102,\n"
                          "110105, 朝阳区 \n"
                          "#110106,丰台区\n"
                          "120000,天津市"));
  TRegionCodeTransArray loaded{{QStringLiteral("999999"), QStringLiteral("old")}};
  ASSERT_TRUE(LoadRegionCodes(install.file(QStringLiteral("r.dat")), loaded));
  ASSERT_EQ(loaded.size(), 3);
  EXPECT_EQ(loaded.at(0).name, QStringLiteral("北京市"));
  EXPECT_EQ(loaded.at(1).code, QStringLiteral("110105"));
  EXPECT_EQ(loaded.at(1).name, QStringLiteral(" 朝阳区 "));  // names keep their blanks
  EXPECT_EQ(loaded.at(2).name, QStringLiteral("天津市"));

  // A failed load also empties the table, so the codes loaded before cannot be used by mistake.
  EXPECT_FALSE(LoadRegionCodes(install.file(QStringLiteral("missing.dat")), loaded));
  EXPECT_TRUE(loaded.isEmpty());
  writeGbk(QStringLiteral("empty.dat"), QStringLiteral("# nothing\n"));
  // A file that opens but holds no usable line counts as a failed load.
  EXPECT_FALSE(LoadRegionCodes(install.file(QStringLiteral("empty.dat")), loaded));
}

TEST_F(RegionFile, ProgramTableFillsTheNativePlace) {
  TIDNumInfo info;
  ASSERT_TRUE(ParseIdNumber(QStringLiteral("11010519491231002X"), info));
  // Before the table is loaded no name is found and the record stays as it was.
  LoadRegionCodeFile(install.file(QStringLiteral("missing.dat")));
  // Loading the missing file has just emptied the shared table, so this holds whatever an earlier
  // test in the same process had loaded.
  EXPECT_FALSE(FillRegionName(info));
  EXPECT_TRUE(info.regionName.isEmpty());
  EXPECT_EQ(info.sex, 2);

  ASSERT_TRUE(LoadRegionCodeFile(install.file(QStringLiteral("regioncode.dat"))));
  EXPECT_TRUE(FillRegionName(info));
  EXPECT_EQ(info.regionName, QStringLiteral("北京市朝阳区"));
  EXPECT_EQ(GetRegionName(QStringLiteral("320102")), QStringLiteral("江苏省南京市玄武区"));

  // A second load replaces the table.
  writeGbk(QStringLiteral("small.dat"), QStringLiteral("110000,京\n"));
  ASSERT_TRUE(LoadRegionCodeFile(install.file(QStringLiteral("small.dat"))));
  EXPECT_EQ(GetRegionName(QStringLiteral("320102")), QString());
  // The small table has the province only, so the lookup of 110105 falls back to it.
  EXPECT_EQ(GetRegionName(QStringLiteral("110105")), QStringLiteral("京"));
}

// SetUp has already installed a file, and writeGbk overwrites it with a single line. The second
// install has to succeed without touching it; a fresh copy would load more than 3000 entries
// instead of 1.
TEST_F(RegionFile, InstallKeepsTheInstallationsOwnFile) {
  writeGbk(QStringLiteral("regioncode.dat"), QStringLiteral("110000,自己的\n"));
  ASSERT_TRUE(InstallRegionCodeFile());
  TRegionCodeTransArray loaded;
  ASSERT_TRUE(LoadRegionCodes(install.file(QStringLiteral("regioncode.dat")), loaded));
  EXPECT_EQ(loaded.size(), 1);
}

}  // namespace
