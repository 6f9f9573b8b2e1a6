#pragma once
// A connection to an application server: address, port and the registered name of the server
// object; methods called late-bound by name with positional arguments, some of which the
// method may change (by reference); remote datasets through the server's named providers.
//
// Every call blocks the calling thread until the reply or the time-out, and failures throw
// remote::Error. After a time-out, a lost connection or a broken reply the connection is
// closed, so "connect when not connected" on the next use starts afresh; an error that the
// server reports for one call leaves the connection open.
//
//   remote::Connection c;
//   c.setAddress(ip); c.setPort(portText); c.setServerName("server_updown.updown");
//   if (!c.isConnected()) c.open();                       // Error::Kind::ConnectFailed
//   QString branch = ...; remote::DataPacket data;
//   c.call("down_data", {remote::byRef(branch), dbName, "0", remote::byRef(data)});
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/remote/data_packet.h"
#include "platform/remote/error.h"

namespace remote {

// One argument of a call: a value, or a variable of the caller passed by reference that
// receives what the method leaves in it.
class Arg {
 public:
  Arg(const QVariant& value) : value_(value) {}
  Arg(const QString& value) : value_(value) {}
  Arg(const char* utf8) : value_(QString::fromUtf8(utf8)) {}
  Arg(int value) : value_(qlonglong(value)) {}
  Arg(qlonglong value) : value_(value) {}
  Arg(double value) : value_(value) {}
  Arg(bool value) : value_(value) {}
  Arg(const DataPacket& packet) : value_(QVariant::fromValue(packet)) {}

  // The variable's value is sent; the method's value for it is written back after the call.
  // A value that cannot be read as T makes the call throw Error::Kind::Data.
  template <class T>
  static Arg ref(T& variable);

  const QVariant& value() const { return value_; }
  bool byReference() const { return bool(writeBack_); }
  void writeBack(const QVariant& value) const { writeBack_(value); }

 private:
  Arg() = default;
  QVariant value_;
  std::function<void(const QVariant&)> writeBack_;
};

// Reads a reply value as T for a by-reference argument; throws Error::Kind::Data.
QString refAsString(const QVariant& value);
DataPacket refAsPacket(const QVariant& value);

template <class T>
Arg Arg::ref(T& variable) {
  Arg a;
  a.value_ = QVariant::fromValue(variable);
  a.writeBack_ = [&variable](const QVariant& v) {
    if constexpr (std::is_same_v<T, QString>) {
      variable = refAsString(v);
    } else if constexpr (std::is_same_v<T, DataPacket>) {
      variable = refAsPacket(v);
    } else if constexpr (std::is_same_v<T, QVariant>) {
      variable = v;
    } else {
      if (!v.canConvert<T>())
        throw Error(Error::Kind::Data, QStringLiteral("返回的参数类型不对：%1").arg(QString::fromUtf8(v.typeName())));
      variable = v.value<T>();
    }
  };
  return a;
}

template <class T>
Arg byRef(T& variable) {
  return Arg::ref(variable);
}

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Take effect at the next open().
  void setAddress(const QString& hostOrIp) { address_ = hostOrIp; }
  void setPort(quint16 port) { port_ = port; }
  // A port written as text, as the settings hold it; false (port unchanged) when the text is
  // no port number.
  bool setPort(const QString& text);
  void setServerName(const QString& name) { serverName_ = name; }
  QString address() const { return address_; }
  quint16 port() const { return port_; }
  QString serverName() const { return serverName_; }

  // Milliseconds allowed for connecting (with the server's acceptance of the server name)
  // and for each call.
  void setConnectTimeout(int ms) { connectTimeout_ = ms; }
  void setCallTimeout(int ms) { callTimeout_ = ms; }
  int connectTimeout() const { return connectTimeout_; }
  int callTimeout() const { return callTimeout_; }

  // Connects and asks the server for its object by name. Throws Error::Kind::ConnectFailed
  // with the reason (refused, unknown host, time-out, name not served). Reopens when open.
  void open();
  bool isConnected() const;
  // Connected, and the server has not closed its end meanwhile (looked at without waiting);
  // a connection found closed is closed here too.
  bool checkAlive();
  void close();
  // Unless already connected: the address, the port as text and the server name, then open().
  // False when the port is no number or the server cannot be reached.
  bool connectTo(const QString& hostOrIp, const QString& portText, const QString& name);

  // Calls a method; returns its result (a null QVariant when it has none) and writes the
  // by-reference arguments back.
  QVariant call(const QString& method, const QList<Arg>& args = {});
  // Rows of a provider's dataset for a command text.
  DataPacket fetch(const QString& provider, const QString& commandText = QString());
  // Sends the rows of the packet to a provider to be inserted into the packet's table;
  // returns how many rows the server rejected.
  int applyInserts(const QString& provider, const DataPacket& rows);

 private:
  QJsonObject request(QJsonObject message);
  [[noreturn]] void failAndClose(Error::Kind kind, const QString& message);

  struct Impl;
  std::unique_ptr<Impl> d;
  QString address_;
  quint16 port_ = 0;
  QString serverName_;
  int connectTimeout_ = 10000;
  int callTimeout_ = 30000;
  qint64 nextId_ = 1;
};

}  // namespace remote
