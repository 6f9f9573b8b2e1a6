/*
 * Serves one database connection to remote clients: the method FOnSQl and the providers dsClient
 * and dsPublic turn a command text into a data packet, and both providers also take rows to
 * insert. These handlers hold the same lock while they use the connection. createTables sets up
 * the tables in that database.
 */
#include "platform/remote/declaration_server.h"

#include <QMutex>

#include "platform/db/db.h"
#include "platform/remote/error.h"
#include "platform/remote/head_office_server.h"

namespace remote {

namespace {
// One mutex for the whole process, shared by every DeclarationServer. It is not recursive, so a
// handler holding it must not lock it again.
QMutex& databaseLock() {
  static QMutex m;
  return m;
}
}  // namespace

DeclarationServer::DeclarationServer(const QString& serverName, db::Connection* database)
    : server_(serverName), db_(database) {
  server_.addMethod(QStringLiteral("FOnSQl"), [this](QVariantList& args) {
    if (args.size() < 2) throw Error(Error::Kind::Remote, QStringLiteral("FOnSQl 需要 2 个参数"));
    QMutexLocker lock(&databaseLock());
    // The packet travels back in the second argument; the method's own result is null.
    args[1] = QVariant::fromValue(DataPacket::fromSql(*db_, args[0].toString()));
    return QVariant();
  });
  auto fetch = [this](const QString& command) {
    QMutexLocker lock(&databaseLock());
    return DataPacket::fromSql(*db_, command);
  };
  auto apply = [this](const DataPacket& rows) {
    QMutexLocker lock(&databaseLock());
    return insertPacketRows(*db_, rows);
  };
  server_.addProvider(QStringLiteral("dsClient"), {fetch, apply});
  server_.addProvider(QStringLiteral("dsPublic"), {fetch, apply});
}

// The handlers capture this, so the server is stopped before the members are destroyed.
DeclarationServer::~DeclarationServer() { server_.stop(); }

void DeclarationServer::createTables() {
  db_->executeNative(QStringLiteral("create table usename (id integer primary key, usename text)"));
  db_->executeNative(QStringLiteral("create table gly_ld (id integer primary key, usename text, ld text, sb_pwd text)"));
  db_->executeNative(QStringLiteral("create table client (id integer primary key, xm text, xb text, jg text, "
                                    "csrq text, sfzh text, zp blob, djrq text, usename text, sb_ld text)"));
}

}  // namespace remote
