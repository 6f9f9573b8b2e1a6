/*
 * Supplies the fixed choices and derived values of a house's listing from constants in the code;
 * the only stored data it reads is a house row handed to it. The choice lists are built on first
 * call and then returned by reference to the same static object. The device columns' order ties
 * each column to its configured name by index. A rent given as text goes through NumberOfText
 * before its band is chosen.
 */
#include "common/engine/listing.h"

#include "common/engine/lookup_checks.h"
#include "platform/db/db.h"

namespace {

QStringList words(const char* utf8) { return QString::fromUtf8(utf8).split(QLatin1Char(',')); }

// ListingHouseKinds splits this text and HouseKindSupported searches it whole, so a kind added
// here is offered and accepted together. No entry may contain a comma.
const char kHouseKinds[] = "单房,套房,一房一厅,二房一厅,二房二厅,三房一厅,三房二厅,四房二厅,阁楼,商铺,写字楼,整层厂房,整栋厂房,床铺";

}  // namespace

const QStringList& ListingHouseForms() {
  static const QStringList v = words("普通住宅,平房,写字楼,商住楼,商铺,厂房,仓库,宿舍,其他");
  return v;
}

const QStringList& ListingHouseKinds() {
  static const QStringList v = words(kHouseKinds);
  return v;
}

const QStringList& ListingDecorations() {
  static const QStringList v = words("毛坯,简装,精装");
  return v;
}

const QStringList& ListingSources() {
  static const QStringList v = words("诚信企业,房东,中介");
  return v;
}

QString RentBand(double r) {
  static const QList<QPair<double, const char*>> bands = {
      {500, "500以下"},     {1000, "500-1000"},  {2000, "1000-2000"},  {3000, "2000-3000"},
      {5000, "3000-5000"},  {8000, "5000-8000"}, {10000, "8000-10000"},
  };
  // The first bound above the rent wins, so the bounds must stay ascending: 999 passes over 500
  // and stops at 1000, giving "500-1000", while 10000 falls through to the last name. A negative
  // rent lands in the first band.
  for (const auto& [below, name] : bands) {
    if (r < below) return QString::fromUtf8(name);
  }
  return QStringLiteral("1万以上");
}

QString RentBand(const QString& monthlyRent) { return RentBand(NumberOfText(monthlyRent)); }

QStringList DistrictsOfCity(const QString& city) {
  const QString c = city.trimmed();
  if (c == QStringLiteral("北京"))
    return words("东城区,西城区,朝阳区,崇文区,海淀区,宣武区,石景山区,门头沟区,丰台区,房山区,大兴区,通州区,顺义区,"
                 "平谷区,昌平区,怀柔区,延庆县,密云县");
  if (c == QStringLiteral("广州"))
    return words("荔湾区,越秀区,海珠区,天河区,芳村区,东山区,白云区,黄埔区,番禺区,花都区");
  if (c == QStringLiteral("南京"))
    return words("玄武区,鼓楼区,建邺区,白下区,秦淮区,下关区,雨花台区,浦口区,栖霞区,江宁区,六合区");
  return words("福田区,罗湖区,南山区,盐田区,宝安区,龙岗区");
}

bool HouseKindSupported(const QString& fwlx) {
  return !fwlx.isEmpty() && QString::fromUtf8(kHouseKinds).contains(fwlx);
}

const QStringList& DeviceColumns() {
  static const QStringList v = [] {
    QStringList out;
    for (int i = 1; i <= 6; ++i) out << QStringLiteral("is_field%1").arg(i);
    for (int i = 1; i <= 9; ++i) out << QStringLiteral("isby%1").arg(i);
    for (int i = 21; i <= 25; ++i) out << QStringLiteral("isby%1").arg(i);
    return out;
  }();
  return v;
}

QString TickedDevicesText(const db::Query& house, const std::array<QString, 21>& names) {
  QStringList ticked;
  const QStringList& columns = DeviceColumns();
  for (int i = 0; i < columns.size(); ++i) {
    // names[0] is not used, hence the shift by one: is_field1 at index 0 takes names[1], isby1 at
    // index 6 takes names[7], isby25 at index 19 takes names[20], the array's last entry.
    if (house.asBool(columns[i])) ticked << names[size_t(i + 1)];
  }
  return ticked.join(QLatin1Char(','));
}

ListingRowStyle ListingRowStyleOf(bool let, const QDate& rentValidUntil, double balance, const QDate& today) {
  ListingRowStyle style = ListingRowStyle::White;
  if (let) style = ListingRowStyle::Green;
  if (let && rentValidUntil.isValid() && rentValidUntil <= today) style = ListingRowStyle::Pink;
  if (balance > 0) style = ListingRowStyle::Pink;
  // This must stay last: a house with a balance of 50 but no valid date was just made pink and
  // turns white here.
  if (!rentValidUntil.isValid()) style = ListingRowStyle::White;
  return style;
}

unsigned ListingRowBackground(ListingRowStyle style) {
  switch (style) {
    case ListingRowStyle::Green: return 0xC0DCC0;
    case ListingRowStyle::Pink: return 0xF1C9D5;
    case ListingRowStyle::White: break;
  }
  return 0xFFFFFF;
}

