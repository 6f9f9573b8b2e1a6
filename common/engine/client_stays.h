#pragma once
// Which stay gives a client's current house, for the data repairs of both programs.
#include <QDate>
#include <QHash>
#include <QString>

namespace db {
class Connection;
}

struct ClientStay {
  QString houseCode;
  QDate start;  // invalid when the check-in has no start date
};

// For every client a check-in names as tenant or as one of the five co-tenants: the stay that
// gives his current house, which is his active check-in or, where none is active, the newest of
// his ended ones (latest start, then latest id). One pass over client_into; throws db::Error.
QHash<qlonglong, ClientStay> ClientCurrentStays(db::Connection& connection);

// The statement that files the client's current house and that stay's start date in his record
// (js_man, zjyxq), or, without a stay, clears his house (expand8, js_man).
QString ClientHouseSql(qlonglong clientId, const ClientStay* stay);
