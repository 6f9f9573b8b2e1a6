#pragma once
// The head office's application server "server_updown.updown" on 127.0.0.1, over databases of
// its own (the suite's schema): the methods branches call to download their base data, bills
// and single documents, to log their runs, and to replace documents they upload, with the
// provider "dsTemp" through which uploaded rows are inserted.
//
// What it serves, per branch (the office column is `expand30` of baseinfo, `glc` elsewhere):
//   down_data kind "0": baseinfo records but houses, of the branch or of no branch
//             kind "4": the branch's houses (baseinfo flag 4)
//             kind "1": the branch's check-ins (client_into)
//             kind "2": the settings row (cs)
//             kind "3": the branch's open bills (cb, isover false)
//   down_data_dh: the rows of the branch's document with that number, by its prefix
//   down_txt "0"/"1": the settings texts set with setSettingsText()
//   Fup_flag: recorded in notes()
//   FOnExecData / FOnOpenData and "dsTemp": run on the first database added.
#include <QList>
#include <QMutex>
#include <QString>

#include "platform/remote/local_server.h"

namespace db {
class Connection;
}

namespace remote {

// Inserts a packet's rows into its table on the database; returns how many were rejected.
// A packet without a plain table name throws Error::Kind::Remote.
int insertPacketRows(db::Connection& database, const DataPacket& rows);

class HeadOfficeServer {
 public:
  static QString serverName() { return QStringLiteral("server_updown.updown"); }

  struct Note {
    QString branch, text, phase;
  };

  HeadOfficeServer();
  ~HeadOfficeServer();

  // A database by the name branches pass; the first one added also serves the statements and
  // queries that name none. The connection must outlive the server.
  void addDatabase(const QString& name, db::Connection* connection);
  // The texts of down_txt: "0" the fields.ini values, "1" the login.ini values, each joined by "|".
  void setSettingsText(const QString& kind, const QString& text);

  bool start(QString* error = nullptr) { return server_.start(error); }
  void stop() { server_.stop(); }
  LocalServer& server() { return server_; }
  QString address() const { return server_.address(); }
  quint16 port() const { return server_.port(); }

  QList<Note> notes() const;

  // The table and office column of a document number's prefix (case-sensitive); false for a
  // prefix of no document.
  static bool documentTable(const QString& number, QString* table, QString* officeColumn);

 private:
  db::Connection& database(const QString& name) const;
  db::Connection& defaultDatabase() const;
  int insertRows(const DataPacket& rows);

  LocalServer server_;
  mutable QMutex mutex_;
  QList<QPair<QString, db::Connection*>> databases_;
  QHash<QString, QString> texts_;
  QList<Note> notes_;
};

}  // namespace remote
