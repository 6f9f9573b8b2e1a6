#pragma once
// Web listings of vacant houses: the listing of a house row and the publishing of ticked houses
// with its log; the listing fields' choices, rent bands and districts are in common/engine/listing.h.
// No widgets.
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "common/engine/listing.h"
#include "lodgehome/online/online_service.h"

namespace db {
class Connection;
class Query;
}  // namespace db

// The columns ListingFromRow reads, for a select list.
inline const QString kListingColumns = QStringLiteral(
    "id,code,title,list,qy,lc,fwlx,snss,zxqk,fwly,dh,expand1,lxr,body,expand5,photo1,zjfw,qymc1");
// The listing texts of a house row (baseinfo flag 4).
Listing ListingFromRow(const db::Query& house);

// An accepted listing: the house is stamped www_date := now and the listing logged in fbls with
// the day, together; db::Error and nothing written on failure.
void RecordPublished(db::Connection& db, const Listing& listing, const QDateTime& now);

// Reads the typed rent (an amount) and area as the house window reads them and puts back the
// values read in their plain form ("1,500" becomes "1500", a blank "0"). The refusal naming the
// box ("房屋租金输入不正确,请输入数值型!"), or empty.
QString ReadListingNumbers(Listing& edited);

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
