/*
 * Checks how login.ini and fields.ini in an installation folder become a Settings object, and when
 * they are written. TempInstall supplies the folder that AppDir() then names, so a test places or
 * omits files there, calls LoadFileSettings and compares the fields. Loading fills in a missing
 * branch name and saves it, while a file that names its own branch has to stay the same byte for
 * byte. Default field names are installed by a separate call, made before the load that reads
 * them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "cs_library/csAllClass.h"
#include "common/engine/settings.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

namespace {

// ASSERT_TRUE leaves just this helper, not the calling test, when the file cannot be opened.
// WriteOnly truncates, so earlier contents are replaced as a whole.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A file that cannot be opened gives the same result as an empty one.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(FileSettings, MissingLoginIniGivesHeadOfficeWrittenBackAndChargeModeOne) {
  testsupport::TempInstall dir;
  Settings s;
  // The old value shows that a missing key resets its field and does not leave what was there.
  s.ServerIp = "stale";
  LoadFileSettings(s, AppDir());
  EXPECT_EQ(s.BranchName, QStringLiteral("总公司"));
  // This default exists in the Settings object alone; unlike the branch name, it is not saved to
  // the file.
  EXPECT_EQ(s.CheckinChargeMode, QString("1"));
  EXPECT_EQ(s.ServerIp, QString());
  EXPECT_EQ(s.UtilitiesMonthly, QString());
  EXPECT_EQ(GetAllClass().FileBase.ReadIniString(dir.file("login.ini"), "login1", "glc"), QStringLiteral("总公司"));
  // Nothing else was written back.
  EXPECT_EQ(GetAllClass().FileBase.ReadIniString(dir.file("login.ini"), "login1", "is_rzsf"), QString());
}

TEST(FileSettings, ReadsEveryKeyAndLeavesAnOwnBranchUntouched) {
  testsupport::TempInstall dir;
  const QByteArray login =
      "[login1]\r\nserver_ip=1.2.3.4\r\nserver_dataname=hq\r\nip=srv\r\ndk=211\r\nfyx_sf=1\r\ndy_tf=1\r\n"
      "is_dy_tz=0\r\nis_dy_sf=1\r\nis_sb=1\r\nis_ds=1\r\nis_zd=1\r\nis_dx_zd=1\r\ndx_date=20240105\r\n"
      "qxcb=1\r\nxzf=1\r\ncompname=About Co\r\nktf=3\r\nts_dy1=1\r\nts_dy2=1a\r\nrzts=1\r\nglc=东区\r\n"
      "is_rzsf=2\r\ncomp=Own\r\ntel=123\r\nemail=e@x\r\nwww=w.x\r\nsj=139\r\nis_sdbl=1\r\nsd_ft=1\r\n"
      "is_card=1\r\nis_dz=1\r\n";
  writeFile(dir.file("login.ini"), login);
  QByteArray fields = "[Ffield]\r\nfield0=TV\r\nfield01=Other\r\nfield3=F3\r\nfield6=F6\r\nyjname2=D2\r\n"
                      "rs=Hot\r\nls=Cold\r\ndb=Elec\r\nmq=Gas\r\nsf_memo=memo\r\n";
  // Key sb7 is left out to show that a gap stays empty and does not shift later names: sb8 is
  // still DeviceNames[8].
  for (int i = 1; i <= 20; ++i)
    if (i != 7) fields += QStringLiteral("sb%1=dev%1\r\n").arg(i).toUtf8();
  writeFile(dir.file("fields.ini"), fields);

  Settings s;
  LoadFileSettings(s, AppDir());
  EXPECT_EQ(s.HeadOfficeAddress, QString("1.2.3.4"));
  EXPECT_EQ(s.HeadOfficeDbName, QString("hq"));
  EXPECT_EQ(s.ServerIp, QString("srv"));
  EXPECT_EQ(s.ServicePort, QString("211"));
  EXPECT_EQ(s.PromptNoticeOnPrint, QString("0"));
  EXPECT_EQ(s.BirthdaySmsDate, QString("20240105"));
  EXPECT_EQ(s.AboutCompanyName, QString("About Co"));
  EXPECT_EQ(s.AirConFeeMode, QString("3"));
  EXPECT_EQ(s.SpecialPrint2, QString("1a"));
  EXPECT_EQ(s.BranchName, QStringLiteral("东区"));
  EXPECT_EQ(s.CheckinChargeMode, QString("2"));
  EXPECT_EQ(s.CompanyMobile, QString("139"));
  EXPECT_EQ(s.UseRentIncrease, QString("1"));
  EXPECT_EQ(readFile(dir.file("login.ini")), login);  // not rewritten

  EXPECT_EQ(s.FeeNameTv, QString("TV"));
  EXPECT_EQ(s.FeeNameOther, QString("Other"));
  // Numbered fee and deposit keys start at 1 but their arrays at 0, so field3 lands in
  // CustomFeeNames[2] and yjname2 in DepositNames[1]. Device names use the key's number itself as
  // the index.
  EXPECT_EQ(s.CustomFeeNames[2], QString("F3"));
  EXPECT_EQ(s.CustomFeeNames[0], QString());
  EXPECT_EQ(s.CustomFeeNames[5], QString("F6"));
  EXPECT_EQ(s.DepositNames[1], QString("D2"));
  EXPECT_EQ(s.MeterNames, (std::array<QString, 4>{"Hot", "Cold", "Elec", "Gas"}));
  EXPECT_EQ(s.DefaultChargeMemo, QString("memo"));
  EXPECT_EQ(s.DeviceNames[6], QString("dev6"));
  EXPECT_EQ(s.DeviceNames[7], QString());
  EXPECT_EQ(s.DeviceNames[8], QString("dev8"));
  EXPECT_EQ(s.DeviceNames[20], QString("dev20"));
}

TEST(FileSettings, UnwritableLoginIniShowsTheWriteErrorAndKeepsTheHeadOffice) {
  testsupport::TempInstall dir;
  // A folder in place of the file: unreadable and unwritable whatever the user's rights.
  ASSERT_TRUE(QDir(dir.path()).mkdir("login.ini"));
  // Has to exist before the load, because the load itself raises the message.
  ui::ScriptedDialogs dialogs;
  Settings s;
  LoadFileSettings(s, AppDir());
  // The branch name holds in memory even though it could not be saved.
  EXPECT_EQ(s.BranchName, QStringLiteral("总公司"));
  EXPECT_EQ(dialogs.messages(), QStringList{kIniWriteError});
}

}  // namespace

TEST(FileSettings, ANewInstallationGetsCommonFieldNamesButAnOwnFileStays) {
  testsupport::TempInstall dir;
  ASSERT_TRUE(InstallDefaultFieldNames(AppDir()));
  Settings s;
  LoadFileSettings(s, AppDir());
  EXPECT_EQ(s.MeterNames[0], QStringLiteral("热水"));
  EXPECT_EQ(s.MeterNames[3], QStringLiteral("燃气"));
  EXPECT_EQ(s.FeeNameTv, QStringLiteral("电视费"));
  EXPECT_EQ(s.FeeNameOther, QStringLiteral("卫生费"));
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(s.CustomFeeNames[i].isEmpty()) << i;
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(s.DepositNames[i].isEmpty()) << i;
  // Starts at 1 because the device names are indexed by their key number.
  for (int i = 1; i <= 20; ++i) EXPECT_FALSE(s.DeviceNames[i].isEmpty()) << i;

  // A file of the user's, even one without some names, is never rewritten.
  writeFile(dir.file("fields.ini"), "[Ffield]\r\nrs=Hot\r\n");
  // The file's presence decides, not its contents: one that holds just the rs key still gives
  // false and gains no other names.
  EXPECT_FALSE(InstallDefaultFieldNames(AppDir()));
  EXPECT_EQ(readFile(dir.file("fields.ini")), QByteArray("[Ffield]\r\nrs=Hot\r\n"));
}
