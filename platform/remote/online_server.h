#pragma once
// lodgehome's online application server "OnlineService" on 127.0.0.1, for tests and for trying
// the online features by hand: accounts with their settings, the landlords' shared tenant
// blacklist, the web listings and the tenant uploads it received. Everything it keeps lives in
// a database of its own (in memory, or a file), written with bound values only.
//
// Methods, as lodgehome calls them (texts; "&" marks a by-reference argument):
//   FGetHmd(&account, &password)  the alliance switch of the account ("1"/"0"); "" for a wrong password
//   FComp / FGetLxdh / FGetqymc / FGetPhoto / FGetQy (&account)  company, phone, company name,
//                                 photo path, city; "" for an unknown account
//   Fwww()                        the default listing site
//   FAddr1 / FAddr2 / FAddr3 (&account)  the service addresses the account should use
//   FIsHmd(name, idNo, &account)  the blacklist reason, "" when not listed
//   GSend_home(16 listing texts, &city)  "" when the listing is accepted, else the reason
//   FUpClient(name, idNo, phone, account, kind, location)  one tenant upload (kind 1 check-in,
//                                 2 check-out, 3 booking); nothing returned
//
// Switches make it refuse connections, stall, raise an error from one method, or refuse listings.
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/remote/local_server.h"

namespace db {
class Connection;
}

namespace remote {

class OnlineServer {
 public:
  static QString serverName() { return QStringLiteral("OnlineService"); }

  struct Account {
    QString account, password;
    QString alliance = QStringLiteral("1");
    QString company, phone, companyName, photo, city;
    QString addr1, addr2, addr3;
  };
  struct Listing {
    QStringList fields;  // the 16 texts in the order sent
    QString city;
  };
  struct Upload {
    QString name, idNo, phone, account;
    int kind = 0;
    QString location;
  };

  // A database file to keep what it receives between runs; empty: in memory.
  explicit OnlineServer(const QString& databaseFile = QString());
  ~OnlineServer();
  OnlineServer(const OnlineServer&) = delete;
  OnlineServer& operator=(const OnlineServer&) = delete;

  bool start(QString* error = nullptr) { return server_.start(error); }
  // Listens on the given port of 127.0.0.1, or of every address (the program started by hand).
  bool listen(quint16 port, bool everyAddress, QString* error = nullptr);
  void stop() { server_.stop(); }
  LocalServer& server() { return server_; }
  QString address() const { return server_.address(); }
  quint16 port() const { return server_.port(); }

  void addAccount(const Account& account);
  void addBlacklisted(const QString& name, const QString& idNo, const QString& reason);
  void setDefaultSite(const QString& site);

  QList<Listing> listings() const;
  QList<Upload> uploads() const;

  // Misbehaviour on demand.
  void setRefuseConnections(bool on);  // every new connection is hung up at once
  void setStall(bool on);              // no reply at all (connections still open)
  void setReplyDelay(int ms) { server_.setReplyDelay(ms); }
  // The method raises this error (an empty message stops it).
  void setMethodError(const QString& method, const QString& message);
  // The method answers this value whatever it is asked, e.g. a data packet where a text belongs
  // (an invalid QVariant stops it).
  void setMethodReply(const QString& method, const QVariant& reply);
  // Every listing is refused with the reason (empty: accepted).
  void setListingRefusal(const QString& reason);
  // Listings whose title starts with the text are refused with the reason.
  void refuseListingsTitled(const QString& titleStart, const QString& reason);

 private:
  void addMethod(const QString& name, LocalServer::Method method);
  QString accountValue(const QString& account, const char* column);
  QString listingRefusal(const QString& title) const;

  LocalServer server_;
  std::unique_ptr<db::Connection> db_;
  mutable QMutex mutex_;  // the database and the switches
  QString site_ = QStringLiteral("http://127.0.0.1/");
  QHash<QString, QString> methodErrors_;
  QHash<QString, QVariant> methodReplies_;
  QString refusal_;
  QList<QPair<QString, QString>> titleRefusals_;
};

}  // namespace remote
