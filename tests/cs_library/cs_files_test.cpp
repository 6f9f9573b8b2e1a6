/*
 * Checks the file side of the class library against real files: the dated error log, ini reading
 * and writing, path splitting, renaming and copying. Tests that touch the disk create a
 * TempInstall first and take their paths from install.file(), then compare the bytes on disk with
 * the expected ones. The log tests also fix the clock, because the log's file name comes from the
 * current date, and they reset it at the end. Failed ini writes are reported in a message, which
 * ScriptedDialogs records.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include "cs_library/csAllClass.h"
#include "platform/core/clock.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does, so tests that
// care about absence ask QFile::exists instead.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so earlier content is replaced. The function must return void for
// ASSERT_TRUE to compile; a failed open is recorded, but the calling test goes on.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

const QString kIniMessage = QStringLiteral("写InI文件错误，请查看输入信息是否正确！");

}  // namespace

TEST(Facade, AccessorsReturnTheSameObjects) {
  // Addresses are compared, not contents: callers must share one facade and its parts, so state
  // kept in one is seen by the next caller.
  TclassAllClass& facade = GetAllClass();
  EXPECT_EQ(&GetAllClass(), &facade);
  EXPECT_EQ(&GetAllClass().FileBase, &facade.FileBase);
  EXPECT_EQ(&GetAllClass().FileBase.File, &facade.FileBase.File);
  EXPECT_EQ(&GetFileBase(), &GetFileBase());
  EXPECT_NE(&GetFileBase(), &facade.FileBase);  // the log's file part is a separate one
  EXPECT_EQ(&GetRestrictBase(), &GetRestrictBase());
}

TEST(ErrorLog, AppendsTheDaysEntriesAndRaisesTheText) {
  testsupport::TempInstall install;
  // The date must be fixed before the first entry, because it decides which file the entry goes
  // to.
  Clock::setFixed(QDate(2000, 11, 2));
  const QString day1 = install.file(QStringLiteral("2000-11-02Log.Txt"));

  // LogAndRaise leaves by exception once the entry is written. The text it raises carries the same
  // line end as the line in the file.
  try {
    GetFileBase().LogAndRaise(QStringLiteral("select * from nosuch"));
    FAIL() << "LogAndRaise returned";
  } catch (const LoggedError& e) {
    EXPECT_EQ(e.text(), QStringLiteral("select * from nosuch\r\n"));
    EXPECT_STREQ(e.what(), "select * from nosuch\r\n");
  }
  EXPECT_THROW(GetFileBase().LogAndRaise(QStringLiteral("update 房屋 set x=")), LoggedError);
  // The second entry was appended after the first, and the Chinese text is stored as UTF-8.
  EXPECT_EQ(readAll(day1), QStringLiteral("select * from nosuch\r\nupdate 房屋 set x=\r\n").toUtf8());

  // The next day starts a new file.
  Clock::setFixed(QDate(2000, 11, 3));
  EXPECT_THROW(GetFileBase().LogAndRaise(QStringLiteral("delete from x")), LoggedError);
  EXPECT_EQ(readAll(install.file(QStringLiteral("2000-11-03Log.Txt"))), QByteArray("delete from x\r\n"));
  // Still two line ends: the entry of the next day left this file alone.
  EXPECT_EQ(readAll(day1).count('\n'), 2);

  // A short date format with "/" still names a file of the installation folder.
  TclassDatetimeBase::SetShortDateFormat(QStringLiteral("yyyy/M/d"));
  EXPECT_THROW(GetFileBase().LogAndRaise(QStringLiteral("x")), LoggedError);
  TclassDatetimeBase::SetShortDateFormat(QStringLiteral("yyyy-MM-dd"));
  // Slashes from the date would be read as folders, so the name has dashes instead. The format M/d
  // does not pad, which makes the day 3 and not 03.
  EXPECT_EQ(readAll(install.file(QStringLiteral("2000-11-3Log.Txt"))), QByteArray("x\r\n"));
  Clock::reset();
}

TEST(ErrorLog, ALogThatCannotBeWrittenRaisesItsOwnError) {
  testsupport::TempInstall install;
  Clock::setFixed(QDate(2000, 11, 2));
  // A folder in the log's place: the file cannot be opened.
  ASSERT_TRUE(QDir(install.path()).mkdir(QStringLiteral("2000-11-02Log.Txt")));
  // The handler for LoggedError stands first, so that such an error cannot be taken for the file
  // error expected below it.
  try {
    GetFileBase().LogAndRaise(QStringLiteral("select 1"));
    FAIL() << "LogAndRaise returned";
  } catch (const LoggedError&) {
    FAIL() << "the query's error was raised although nothing was logged";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("2000-11-02Log.Txt"), std::string::npos) << e.what();
  }
  Clock::reset();
}

TEST(IniFiles, ReadsLikeWindowsPrivateProfiles) {
  testsupport::TempInstall install;
  const QString ini = install.file(QStringLiteral("login.ini"));
  // The fixture gathers the awkward cases: a comment line, blanks around the equals sign, a quoted
  // value, a second section whose name differs only in case, and a value that itself contains an
  // equals sign.
  writeAll(ini, "; settings\r\n[Login1]\r\nUserName = admin \r\nPath=\"c:\\fw.mdb\"\r\n"
                "[login1]\r\nUserName=second\r\n[Other]\r\nKey=v=w\r\n");
  TclassFileBase& files = GetAllClass().FileBase;
  EXPECT_EQ(files.ReadIniString(ini, QStringLiteral("LOGIN1"), QStringLiteral("username")),
            QStringLiteral("admin"));  // first section of the name wins; blanks trimmed
  EXPECT_EQ(files.ReadIniString(ini, QStringLiteral("login1"), QStringLiteral("PATH")),
            QStringLiteral("c:\\fw.mdb"));  // enclosing quotes taken off
  // Only the first equals sign splits the line, so Key=v=w yields v=w.
  EXPECT_EQ(files.ReadIniString(ini, QStringLiteral("other"), QStringLiteral("key")),
            QStringLiteral("v=w"));
  // A missing key, section or file gives an empty result and no error. Null and empty QStrings
  // compare equal, so callers cannot tell a missing key from an empty value by this comparison.
  EXPECT_EQ(files.ReadIniString(ini, QStringLiteral("login1"), QStringLiteral("nosuch")), QString());
  EXPECT_EQ(files.ReadIniString(ini, QStringLiteral("nosuch"), QStringLiteral("UserName")), QString());
  // A byte-order mark in front of the first section does not hide it.
  const QString bom = install.file(QStringLiteral("bom.ini"));
  writeAll(bom, "\xEF\xBB\xBF[sms]\nuser=\xE5\xBC\xA0\n");
  EXPECT_EQ(files.ReadIniString(bom, QStringLiteral("SMS"), QStringLiteral("user")), QStringLiteral("张"));
  EXPECT_EQ(files.ReadIniString(install.file(QStringLiteral("missing.ini")), QStringLiteral("a"),
                                QStringLiteral("b")),
            QString());
}

TEST(IniFiles, ReadsAndRewritesAGbkFile) {
  testsupport::TempInstall install;
  const QString ini = install.file(QStringLiteral("fields.ini"));
  QStringEncoder gbk("GBK");
  // Not every Qt build can encode GBK by name; without the codec there is no fixture to test with.
  ASSERT_TRUE(gbk.isValid());
  const QByteArray bytes = gbk.encode(QStringLiteral("[Ffield]\r\nrs=热水\r\nls=冷水\r\n"));
  QStringDecoder utf8(QStringDecoder::Utf8);
  // decode() does its work only when the result is turned into a QString, so this assignment has
  // to come before hasError() is asked.
  const QString asUtf8 = utf8.decode(bytes);
  ASSERT_TRUE(utf8.hasError()) << "the fixture must not be valid UTF-8";
  writeAll(ini, bytes);
  TclassFileBase& files = GetAllClass().FileBase;
  // These bytes are not valid UTF-8, so a right answer shows that the reader falls back to GBK.
  EXPECT_EQ(files.ReadIniString(ini, QStringLiteral("ffield"), QStringLiteral("RS")), QStringLiteral("热水"));

  // A write keeps the other values and leaves the file in UTF-8.
  EXPECT_TRUE(files.WriteIniString(ini, QStringLiteral("Ffield"), QStringLiteral("dian"), QStringLiteral("电")));
  EXPECT_EQ(readAll(ini), QStringLiteral("[Ffield]\r\nrs=热水\r\nls=冷水\r\ndian=电\r\n").toUtf8());
  EXPECT_EQ(files.ReadIniString(ini, QStringLiteral("Ffield"), QStringLiteral("ls")), QStringLiteral("冷水"));
}

TEST(IniFiles, WritesCreateFileSectionAndKey) {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;  // a successful write shows nothing
  const QString ini = install.file(QStringLiteral("server.ini"));
  TclassFileBase& files = GetAllClass().FileBase;

  // The first write creates the file and its section, the second adds a key to that section, the
  // third adds a new section at the end.
  EXPECT_TRUE(files.WriteIniString(ini, QStringLiteral("server"), QStringLiteral("ip"), QStringLiteral("127.0.0.1")));
  EXPECT_TRUE(files.WriteIniString(ini, QStringLiteral("server"), QStringLiteral("port"), QStringLiteral("211")));
  EXPECT_TRUE(files.WriteIniString(ini, QStringLiteral("sms"), QStringLiteral("user"), QStringLiteral("张三")));
  // A key of another case replaces the value and keeps the file's spelling.
  EXPECT_TRUE(files.WriteIniString(ini, QStringLiteral("SERVER"), QStringLiteral("IP"), QStringLiteral("10.0.0.2")));
  // SERVER and IP found the existing [server] and ip: the value changed in place, and the port
  // line and the order of sections stayed.
  EXPECT_EQ(QString::fromUtf8(readAll(ini)),
            QStringLiteral("[server]\r\nip=10.0.0.2\r\nport=211\r\n[sms]\r\nuser=张三\r\n"));

  // A new key goes to the end of its section, before the blank line that separates sections.
  writeAll(ini, "[a]\nx=1\n\n[b]\ny=2\n");
  EXPECT_TRUE(files.WriteIniString(ini, QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3")));
  // The file's own bare line feeds are kept, whereas a newly created file gets CR LF.
  EXPECT_EQ(readAll(ini), QByteArray("[a]\nx=1\nz=3\n\n[b]\ny=2\n"));
  EXPECT_EQ(files.ReadIniString(ini, QStringLiteral("a"), QStringLiteral("Z")), QStringLiteral("3"));

  // A Windows path names a file of the installation folder.
  EXPECT_TRUE(files.WriteIniString(QStringLiteral("c:\\lodgx_sb.ini"), QStringLiteral("sb"), QStringLiteral("k"), QStringLiteral("1")));
  // The drive is dropped, so c:\lodgx_sb.ini becomes lodgx_sb.ini in the installation folder.
  // Reading maps the path in the same way, otherwise the value written here would not be found
  // again.
  EXPECT_EQ(readAll(install.file(QStringLiteral("lodgx_sb.ini"))), QByteArray("[sb]\r\nk=1\r\n"));
  EXPECT_EQ(files.ReadIniString(QStringLiteral("c:\\lodgx_sb.ini"), QStringLiteral("SB"), QStringLiteral("K")), QStringLiteral("1"));
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST(IniFiles, AFailedWriteShowsTheMessageAndReturnsFalse) {
  testsupport::TempInstall install;
  TclassFileBase& files = GetAllClass().FileBase;
  const QString ini = install.file(QStringLiteral("login.ini"));
  struct Case { QString file, section, key, value; };
  // One case for each reason to refuse: a missing folder, an empty section, an empty key, an
  // equals sign in the key and a line break in the value. A key b=c would read back as key b with
  // a value starting with c, and a line break would split the value over two lines.
  const Case cases[] = {
      {install.file(QStringLiteral("no/such/folder/login.ini")), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
      {ini, QString(), QStringLiteral("b"), QStringLiteral("c")},
      {ini, QStringLiteral("a"), QString(), QStringLiteral("c")},
      {ini, QStringLiteral("a"), QStringLiteral("b=c"), QStringLiteral("c")},
      {ini, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("two\nlines")},
  };
  ui::setProgramTitle(QStringLiteral("青禾舍"));
  for (const Case& c : cases) {
    ui::ScriptedDialogs dialogs;
    EXPECT_FALSE(files.WriteIniString(c.file, c.section, c.key, c.value)) << c.key.toStdString();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].caption, QStringLiteral("青禾舍"));
    EXPECT_EQ(dialogs.shown()[0].text, kIniMessage);
  }
  // Four of the cases name this file, and none of them may leave it behind, not even empty.
  EXPECT_FALSE(QFile::exists(ini));
}

TEST(FileNames, NameAndExtensionOfAPath) {
  TclassFileBase_File& f = GetAllClass().FileBase.File;
  struct Case { const char* path; const char* name; const char* ext; };
  // Backslash, slash and the colon after a drive letter all end the folder part, so c:fw.mdb gives
  // fw.mdb. The extension runs from the last dot of the name, which makes it .mdb for b.c.mdb; the
  // dot in the folder a.b does not count, so readme has none. A path that ends in a separator has
  // no name.
  const Case cases[] = {
      {"a\\b.c.mdb", "b.c.mdb", ".mdb"}, {"c:fw.mdb", "fw.mdb", ".mdb"},
      {"/home/u/BackUp/fw.jbk", "fw.jbk", ".jbk"}, {"fw", "fw", ""},
      {"a.b\\readme", "readme", ""}, {"d:\\BackUp\\", "", ""}, {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.FileNameOf(QString::fromLatin1(c.path)), QString::fromLatin1(c.name)) << c.path;
    EXPECT_EQ(f.FileExtOf(QString::fromLatin1(c.path)), QString::fromLatin1(c.ext)) << c.path;
  }
}

TEST(FileNames, RenameReportsItsOutcome) {
  testsupport::TempInstall install;
  TclassFileBase_File& f = GetAllClass().FileBase.File;
  const QString a = install.file(QStringLiteral("a.mdb")), b = install.file(QStringLiteral("b.mdb"));
  writeAll(a, "A");
  writeAll(b, "B");
  EXPECT_FALSE(f.FileRename(a, b));  // the target exists: both names stay
  EXPECT_EQ(readAll(a), QByteArray("A"));
  EXPECT_EQ(readAll(b), QByteArray("B"));
  // A missing source fails and must not leave an empty target.
  EXPECT_FALSE(f.FileRename(install.file(QStringLiteral("none.mdb")), install.file(QStringLiteral("c.mdb"))));
  EXPECT_FALSE(QFile::exists(install.file(QStringLiteral("c.mdb"))));
  EXPECT_TRUE(f.FileRename(a, install.file(QStringLiteral("c.mdb"))));
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_EQ(readAll(install.file(QStringLiteral("c.mdb"))), QByteArray("A"));
}

TEST(FileCopy, CopiesWithoutOverwriting) {
  testsupport::TempInstall install;
  TclassFileBase_Copy& copy = GetAllClass().FileBase.Copy;
  const QString source = install.file(QStringLiteral("fw.mdb"));
  writeAll(source, "new");
  const QString target = install.file(QStringLiteral("BackUp/fw.jbk"));

  EXPECT_TRUE(copy.ShellCopy(source, target));  // the missing folder is made
  EXPECT_EQ(readAll(target), QByteArray("new"));

  // Content that differs from the source makes an overwrite visible.
  writeAll(target, "old");
  // The target exists now, so each copy goes beside it under a free name: first with the suffix,
  // then with the suffix and (2). Both calls return true, so the result does not tell the caller
  // which name was used.
  EXPECT_TRUE(copy.ShellCopy(source, target));
  EXPECT_TRUE(copy.ShellCopy(source, target));
  EXPECT_EQ(readAll(target), QByteArray("old"));
  EXPECT_EQ(readAll(install.file(QStringLiteral("BackUp/fw - 副本.jbk"))), QByteArray("new"));
  EXPECT_EQ(readAll(install.file(QStringLiteral("BackUp/fw - 副本 (2).jbk"))), QByteArray("new"));

  // A folder as target receives the file under its own name.
  EXPECT_TRUE(copy.ShellCopy(source, install.file(QStringLiteral("BackUp"))));
  EXPECT_EQ(readAll(install.file(QStringLiteral("BackUp/fw.mdb"))), QByteArray("new"));

  // A missing source fails although the target exists, so success always refers to a copy made
  // now.
  EXPECT_FALSE(copy.ShellCopy(install.file(QStringLiteral("none.mdb")), target));
}
