#pragma once
// The listing fields of a house (the web listing that lodgehome keeps with every house): the
// fixed choices, rent bands, the districts of the account's city, the ticked devices as text and
// the row colours of lodgehome's house lists. Shared by the house windows, the batch creation of
// houses and the web promotion; no widgets.
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>

namespace db {
class Query;
}

// The choices of the listing's drop-downs.
const QStringList& ListingHouseForms();   // list: "普通住宅" … "其他"
const QStringList& ListingHouseKinds();   // fwlx: "单房" … "床铺"
const QStringList& ListingDecorations();  // zxqk: "毛坯", "简装", "精装"
const QStringList& ListingSources();      // fwly: "诚信企业", "房东", "中介"

// The rent band zjfw of a monthly rent: "500以下", "500-1000", … "1万以上"; a bound belongs to
// the higher band. A missing or unreadable rent counts as 0.
QString RentBand(double monthlyRent);
QString RentBand(const QString& monthlyRent);

// The districts offered for the account's city; any city but 北京, 广州 and 南京 gets Shenzhen's.
QStringList DistrictsOfCity(const QString& city);

// True when the house kind is part of the supported kinds' list (so "一房" passes); empty: false.
bool HouseKindSupported(const QString& fwlx);

// The twenty device columns of a house in their order (is_field1..6, isby1..9, isby21..25).
const QStringList& DeviceColumns();
// The names of the ticked devices of the row, joined with ","; names[1..20] as configured.
QString TickedDevicesText(const db::Query& house, const std::array<QString, 21>& names);

// Colour of a house row in the listing and house grids. Decided in this order, a later rule
// overriding an earlier one: let → green; let and rent paid only up to today or earlier → pink;
// balance above 0 → pink; no rent-valid-until date → white.
enum class ListingRowStyle { White, Green, Pink };
ListingRowStyle ListingRowStyleOf(bool let, const QDate& rentValidUntil, double balance, const QDate& today);
// Background as 0xRRGGBB; every style writes its text in maroon (kListingRowText).
unsigned ListingRowBackground(ListingRowStyle style);
inline constexpr unsigned kListingRowText = 0x800000;

