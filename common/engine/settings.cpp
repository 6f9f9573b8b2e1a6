/*
 * Moves the display names and switches between the program directory's two ini files and the
 * Settings record. Reads and writes share the class library's FileBase object, with names in
 * fields.ini and switches in login.ini. On a new installation InstallDefaultFieldNames() has to
 * run before LoadFileSettings() for the default names to be loaded. Saving changes the files
 * alone, so a Settings record already in memory keeps its old values until it is loaded again or
 * set by the caller.
 */
#include "common/engine/settings.h"

#include <QDir>
#include <QFileInfo>

#include "cs_library/csAllClass.h"
#include "platform/core/paths.h"

// Callers append a bare file name, so the result has to end in a slash; one is added only when it
// is absent.
QString AppDir() {
  QString dir = QDir::fromNativeSeparators(paths::installDir());
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

// The keys are written as given, so a value comes back through LoadFileSettings() only under a key
// that routine reads, such as field1 or is_sb.
void WriteSettingsFiles(const QString& appDir, const QList<std::pair<QString, QString>>& names,
                        const QList<std::pair<QString, bool>>& switches) {
  auto& files = GetAllClass().FileBase;
  for (const auto& [key, name] : names)
    files.WriteIniString(appDir + QStringLiteral("fields.ini"), QStringLiteral("Ffield"), key, name);
  for (const auto& [key, on] : switches)
    files.WriteIniString(appDir + QStringLiteral("login.ini"), QStringLiteral("login1"), key,
                         on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool InstallDefaultFieldNames(const QString& appDir) {
  const QString fields = appDir + QStringLiteral("fields.ini");
  // Any existing file is left alone, even one lacking some names, so names the user has chosen are
  // not overwritten.
  if (QFileInfo::exists(fields)) return false;
  static const char* const kNames[][2] = {
      {"field0", "电视费"},   {"field01", "卫生费"},  {"field1", "管理费"},   {"field2", "网络费"},
      {"field3", "垃圾费"},   {"field4", "停车费"},   {"field5", "物业费"},   {"field6", "其他费"},
      {"rs", "热水"},         {"ls", "冷水"},         {"db", "电"},           {"mq", "燃气"},
      {"yjname1", "房屋押金"}, {"yjname2", "水电押金"}, {"yjname3", "钥匙押金"}, {"yjname4", "其他押金"},
      {"sb1", "空调"},        {"sb2", "热水器"},      {"sb3", "冰箱"},        {"sb4", "洗衣机"},
      {"sb5", "电视机"},      {"sb6", "床"},          {"sb7", "衣柜"},        {"sb8", "书桌"},
      {"sb9", "椅子"},        {"sb10", "沙发"},       {"sb11", "燃气灶"},     {"sb12", "抽油烟机"},
      {"sb13", "微波炉"},     {"sb14", "宽带"},       {"sb15", "窗帘"},       {"sb16", "台灯"},
      {"sb17", "餐桌"},       {"sb18", "鞋柜"},       {"sb19", "门锁"},       {"sb20", "钥匙"},
  };
  TclassFileBase& ini = GetAllClass().FileBase;
  for (const auto& [key, name] : kNames)
    ini.WriteIniString(fields, QStringLiteral("Ffield"), QLatin1String(key), QString::fromUtf8(name));
  // Tells that the file now exists, not that each pair was written.
  return QFileInfo::exists(fields);
}

// Values stay the texts found in the file: a switch is "1", "0" or whatever else stands there, and
// is not turned into a bool. Only glc and is_rzsf get a default here.
void LoadFileSettings(Settings& s, const QString& appDir) {
  TclassFileBase& ini = GetAllClass().FileBase;
  const QString login = appDir + QStringLiteral("login.ini");
  const QString section = QStringLiteral("login1");
  auto read = [&](const char* key) { return ini.ReadIniString(login, section, QLatin1String(key)); };

  s.HeadOfficeAddress = read("server_ip");
  s.HeadOfficeDbName = read("server_dataname");
  s.ServerIp = read("ip");
  s.ServicePort = read("dk");
  s.FeesMonthly = read("fyx_sf");
  s.PrintCheckoutAtOnce = read("dy_tf");
  s.PromptNoticeOnPrint = read("is_dy_tz");
  s.PrintReceiptAtOnce = read("is_dy_sf");
  s.UseRoomDevices = read("is_sb");
  s.UseExtraUnits = read("is_ds");
  s.UseMinimumUsage = read("is_zd");
  s.BirthdaySmsAuto = read("is_dx_zd");
  s.BirthdaySmsDate = read("dx_date");
  s.UtilitiesMonthly = read("qxcb");
  s.ShowVacantPromotion = read("xzf");
  s.AboutCompanyName = read("compname");
  s.AirConFeeMode = read("ktf");
  s.SpecialPrint1 = read("ts_dy1");
  s.SpecialPrint2 = read("ts_dy2");
  s.FeeValidityPerItem = read("rzts");
  s.BranchName = read("glc");
  s.CheckinChargeMode = read("is_rzsf");
  s.CompanyName = read("comp");
  s.CompanyTel = read("tel");
  s.CompanyEmail = read("email");
  s.CompanyWeb = read("www");
  s.CompanyMobile = read("sj");
  s.UseMeterMultiplier = read("is_sdbl");
  s.UseSharedMeters = read("sd_ft");
  s.CardMode = read("is_card");
  s.UseRentIncrease = read("is_dz");

  if (s.BranchName.isEmpty()) {
    s.BranchName = kHeadOffice;
    ini.WriteIniString(login, section, QStringLiteral("glc"), kHeadOffice);  // a failure shows its own message
  }
  // Unlike the branch name, this default is set in memory only; the file keeps its empty entry and
  // the default is applied again at the next load.
  if (s.CheckinChargeMode.isEmpty()) s.CheckinChargeMode = QStringLiteral("1");

  const QString fields = appDir + QStringLiteral("fields.ini");
  const QString ff = QStringLiteral("Ffield");
  auto readField = [&](const QString& key) { return ini.ReadIniString(fields, ff, key); };
  s.FeeNameTv = readField(QStringLiteral("field0"));
  s.FeeNameOther = readField(QStringLiteral("field01"));
  // Key numbers start at 1 and array indexes at 0, so field1 goes to CustomFeeNames[0] and field6
  // to CustomFeeNames[5]. field0 and field01 are separate fees with members of their own.
  for (int i = 0; i < 6; ++i) s.CustomFeeNames[i] = readField(QStringLiteral("field%1").arg(i + 1));
  for (int i = 0; i < 4; ++i) s.DepositNames[i] = readField(QStringLiteral("yjname%1").arg(i + 1));
  // The order fixes the indexes of MeterNames: hot water, cold water, electricity, gas. The
  // electricity key is db here, while the reading columns call it df.
  const char* meters[] = {"rs", "ls", "db", "mq"};
  for (int i = 0; i < 4; ++i) s.MeterNames[i] = readField(QLatin1String(meters[i]));
  // Devices keep their key number as index, sb1 in DeviceNames[1] up to sb20 in DeviceNames[20],
  // so the array needs 21 places and place 0 stays empty.
  s.DeviceNames[0].clear();
  for (int i = 1; i <= 20; ++i) s.DeviceNames[i] = readField(QStringLiteral("sb%1").arg(i));
  s.DefaultChargeMemo = readField(QStringLiteral("sf_memo"));
}
