#pragma once
// Web listings of vacant houses: the fixed choices of the listing fields, rent bands, the
// districts of the account's city, the row colours of the house lists, and the publishing of
// ticked houses with its log. Shared by the web promotion window, the house windows and the
// batch creation of houses; no widgets.
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "lodgehome/core/online_service.h"

namespace db {
class Connection;
class Query;
}  // namespace db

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

// The columns ListingFromRow reads, for a select list.
inline const QString kListingColumns = QStringLiteral(
    "id,code,title,list,qy,lc,fwlx,snss,zxqk,fwly,dh,expand1,lxr,body,expand5,photo1,zjfw,qymc1");
// The listing texts of a house row (baseinfo flag 4).
Listing ListingFromRow(const db::Query& house);

// An accepted listing: the house is stamped www_date := now and the listing logged in fbls with
// the day, together; db::Error and nothing written on failure.
void RecordPublished(db::Connection& db, const Listing& listing, const QDateTime& now);

// Why an edited listing cannot be saved (the message to show), or empty. `oldTitle` is the
// title the house had when the edit began.
QString ListingProblem(db::Connection& db, const Listing& edited, const QString& oldTitle);

// What became of the window's "发布房源".
struct PublishOutcome {
  bool noneTicked = false;     // nothing ticked: nothing done
  bool connectFailed = false;  // the service could not be reached: nothing sent
  int sent = 0;                // listings the service answered or failed on
  int accepted = 0;            // accepted, stamped and logged
  QStringList lines;           // one per house skipped, refused or not sent, with the reason

  // The final message and its caption: success only when a listing was accepted; empty text
  // when nothing was sent (the lines say why).
  QString message() const;
  QString caption() const;
};

// Sends every ticked house (xztg) through the service, one by one in id order: a let house, one
// without a title and one published today are skipped with their line; an accepted listing is
// stamped and logged, a refused one keeps its date and gets the service's reason. When the link
// breaks, the houses not yet sent get a line. `progress` is told the position of each house.
PublishOutcome PublishTickedHouses(db::Connection& db, OnlineService& service,
                                   const std::function<void(int position, int count)>& progress = {});
