/*
 * Checks reading and writing of ini values against real files. Each test puts exact bytes into a
 * temporary folder through writeFile, calls the profile functions with the path, and compares what
 * a later read returns. Only the write test also looks at the raw bytes, because line order can't
 * be seen through readString.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>

#include "lodgedesk/engine/ini_profile.h"
#include "support/test_support.h"

namespace {

// Returns void because ASSERT_TRUE leaves the function with a plain return. The QFile closes at
// the end of the scope, so the bytes are on disk before the profile code opens the path.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(IniProfile, SectionsAndKeysIgnoreCaseAndMissingOnesReadEmpty) {
  testsupport::TempInstall dir;
  const QString file = dir.file("a.ini");
  // The wrong glc stands first, so a search that ignored sections would return it. The commented
  // ip, the blanks around 东区 and the quotes must not reach the result.
  writeFile(file, "[Other]\r\nglc=wrong\r\n[LOGIN1]\r\n; ip=commented\r\nGLC = 东区 \r\nip=\"10.0.0.1\"\r\n");
  EXPECT_EQ(profile::readString(file, "login1", "glc"), QString("东区"));
  EXPECT_EQ(profile::readString(file, "Login1", "IP"), QString("10.0.0.1"));
  EXPECT_EQ(profile::readString(file, "login1", "dk"), QString());
  EXPECT_EQ(profile::readString(file, "nosection", "glc"), QString());
  EXPECT_EQ(profile::readString(dir.file("missing.ini"), "login1", "glc"), QString());
}

TEST(IniProfile, ReadsGbkFiles) {
  testsupport::TempInstall dir;
  const QString file = dir.file("gbk.ini");
  QStringEncoder gbk("GBK");
  writeFile(file, gbk.encode(QStringLiteral("[Ffield]\r\nfield0=有线电视费\r\n")));
  EXPECT_EQ(profile::readString(file, "Ffield", "field0"), QStringLiteral("有线电视费"));
}

TEST(IniProfile, WriteReplacesTheKeyInItsSectionAndKeepsOtherLines) {
  testsupport::TempInstall dir;
  const QString file = dir.file("w.ini");
  // The key ip stands in three sections, and only the one in [login1] may change.
  writeFile(file, "[a]\r\nip=1\r\n\r\n[login1]\r\nIP=old\r\nkeep=yes\r\n[b]\r\nip=2\r\n");
  ASSERT_TRUE(profile::writeString(file, "LOGIN1", "ip", "new"));
  ASSERT_TRUE(profile::writeString(file, "login1", "dk", "211"));
  ASSERT_TRUE(profile::writeString(file, "fresh", "k", "v"));
  EXPECT_EQ(profile::readString(file, "login1", "ip"), QString("new"));
  EXPECT_EQ(profile::readString(file, "login1", "dk"), QString("211"));
  EXPECT_EQ(profile::readString(file, "login1", "keep"), QString("yes"));
  EXPECT_EQ(profile::readString(file, "a", "ip"), QString("1"));
  EXPECT_EQ(profile::readString(file, "b", "ip"), QString("2"));
  EXPECT_EQ(profile::readString(file, "fresh", "k"), QString("v"));
  // The new key went into its own section, before [b].
  const QByteArray text = readFile(file);
  // indexOf gives -1 for absent text, so this comparison relies on the reads above having found dk
  // and the ip of [b].
  EXPECT_LT(text.indexOf("dk=211"), text.indexOf("[b]"));
}

}  // namespace
