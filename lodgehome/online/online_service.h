#pragma once
// lodgehome's channel to its online application server "OnlineService", for the calls a user
// waits for (login settings, blacklist look-up, the web promotion window): one connection on the
// calling thread, made on demand, with short time-outs so that an unreachable service blocks
// the window no longer than those. The unattended jobs (publishing timer, tenant uploads) go
// through ServiceWorker on a thread of their own.
#include <QString>
#include <QStringList>
#include <QUrl>

#include "lodgehome/online/online_state.h"
#include "platform/remote/connection.h"

// Connects the link to the endpoint unless it is already connected to it; false (*error says why)
// when the port is no number or the service cannot be reached within the endpoint's time-out.
bool ConnectOnDemand(remote::Connection& link, const ServiceEndpoint& endpoint, QString* error = nullptr);

// The listing texts of a house as the service takes them (GSend_home's first 16 arguments).
struct Listing {
  qlonglong houseId = 0;
  QString code;  // the house number, for messages
  QString title, list, qy, lc, fwlx, snss, zxqk, fwly, dh, expand1, lxr, body, expand5, photo1, zjfw, qymc1;

  // The sixteen texts in the order sent; the title gets ":" and the minutes and seconds of `now`.
  QList<remote::Arg> arguments(const QDateTime& now) const;
};

// The service's answer to one listing.
struct ListingReply {
  enum Kind { Accepted, Refused, Failed } kind = Failed;
  QString text;  // the refusal reason, or why the call failed
};

// Sends one listing on a connected link; `city` is passed by reference and may come back changed.
// Never throws: a failed call is a Failed reply (its kind says whether the link is still usable).
ListingReply SendListing(remote::Connection& link, const Listing& listing, QString& city, const QDateTime& now,
                         bool* linkBroken = nullptr);

// The listing-site address of the four cities that have a fixed one; empty for any other city.
QString FixedCitySite(const QString& city);
// The address a listing site may be shown from: an http or https address as typed ("www.x.cn"
// reads as http); an invalid QUrl for anything else (a file, a script, an empty text).
QUrl ListingSiteUrl(const QString& text);

class OnlineService {
 public:
  explicit OnlineService(OnlineState& state);

  OnlineState& state() { return state_; }
  remote::Connection& Socket() { return socket_; }

  // Connects when not connected (address, port and server name from the endpoint). False
  // when the service cannot be reached within the time-out; *error says why.
  bool Connect(QString* error = nullptr);
  // Closes the connection, ignoring errors (the main window's close).
  void Disconnect();

  // The login-time fetches for OnlineAccount: the alliance switch, company, phone, company name,
  // photo, city and listing site, then the service addresses, written to server.ini and
  // login.ini in appDir when they changed (the next start uses them). Connects first. All or
  // nothing: when the connection or any call fails, every setting keeps its previous value and
  // false comes back with *error; nothing is thrown.
  bool FetchAccountSettings(const QString& appDir, QString* error = nullptr);

  // The blacklist reason for a client as the service gave it, empty when not listed. Throws
  // remote::Error when the service cannot be reached, the call fails or the answer is no text.
  QString LookUpBlacklist(const QString& name, const QString& idNo);

  // One listing on this connection (connected first); the reply, never an exception.
  ListingReply PublishListing(const Listing& listing);

 private:
  OnlineState& state_;
  remote::Connection socket_;
};

// The most of a blacklist reason that the question shows.
inline constexpr int kBlacklistReasonShown = 200;
// The reason as the question shows it: trimmed, and cut to kBlacklistReasonShown characters
// followed by "……" when longer.
QString BlacklistReasonShown(const QString& reason);

// The blacklist question before registering a client: with AllianceEnabled other than "1" no
// call is made and the answer is yes. Any non-empty reason (even blanks) lists the client: Yes/No
// with the reason on the second line. A failing look-up shows its error and answers no (nothing
// is saved).
bool BlacklistAllowsRegistration(OnlineService& service, const QString& name, const QString& idNo);
