#pragma once
// A declaration server on 127.0.0.1 that keeps what it receives: FOnSQl runs a query on its
// database and hands the rows back as a packet; the provider "dsClient" inserts the declared
// client rows (photos included) into its table `client`; "dsPublic" reads any query.
// createTables() makes the tables it serves (each with an id): usename(usename),
// gly_ld(usename, ld, sb_pwd) and
// client(xm, xb, jg, csrq, sfzh, zp, djrq, usename, sb_ld).
#include <QString>

#include "platform/remote/local_server.h"

namespace db {
class Connection;
}

namespace remote {

class DeclarationServer {
 public:
  // The connection must outlive the server.
  DeclarationServer(const QString& serverName, db::Connection* database);
  ~DeclarationServer();

  void createTables();
  bool start(QString* error = nullptr) { return server_.start(error); }
  void stop() { server_.stop(); }
  LocalServer& server() { return server_; }
  QString address() const { return server_.address(); }
  quint16 port() const { return server_.port(); }

 private:
  LocalServer server_;
  db::Connection* db_;
};

}  // namespace remote
