#pragma once
// Declaration of tenants to the police's declaration server, without widgets: the connection,
// the declaration login and the sending of every ticked client (baseinfo flag 2, expand11).
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
}
namespace remote {
class Connection;
}

// The declaration settings of sb.ini (section login1) in the program directory.
struct DeclarationSettings {
  QString institution;  // jg
  QString address;      // server1
  QString port;         // dk
  QString serverName;   // zjc
};
// `appDir` ends with a separator.
DeclarationSettings ReadDeclarationSettings(const QString& appDir);

// The active clients registered (expand15) from `start` to `end`, both included.
QString DeclarationListSql(const QDate& start, const QDate& end);

// A failure of the declaration that stops it: the message to show.
struct DeclarationError {
  QString message;
};

// Connects when not connected. A refused or unreachable server, or a port that is no number,
// throws DeclarationError("申报网络不通,请检查网络!").
void ConnectDeclaration(remote::Connection& link, const QString& address, const QString& portText,
                        const QString& serverName);

// The institutions, and the buildings of one, as the server lists them.
QStringList DeclarationInstitutions(remote::Connection& link);
QStringList DeclarationBuildings(remote::Connection& link, const QString& institution);
// The login check: the empty text when the building, institution and password match a row of
// the server, else the message to show. Typed texts are quoted.
QString CheckDeclarationLogin(remote::Connection& link, const QString& building, const QString& institution,
                              const QString& password);

struct DeclarationResult {
  QStringList memo;    // one line per client skipped or failed
  int sent = 0;        // clients stored at the server
  QStringList failed;  // names of the clients not stored
  QString message;     // what the window shows at the end
};

// Sends every ticked client, one row each with its photo, through provider "dsClient". A client
// without ID number is skipped with a memo line; a row the server rejects is listed as failed;
// a broken connection stops the run and lists the rest as failed. The ticks stay set.
DeclarationResult DeclareTickedClients(remote::Connection& link, db::Connection& db, const QString& institution,
                                       const QString& building,
                                       const std::function<void(int done, int total)>& progress = {});
