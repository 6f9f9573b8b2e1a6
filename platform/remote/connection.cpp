/*
 * Client side of a request and reply protocol that carries JSON messages over a blocking TCP
 * socket. open() connects and sends a first "open" request; after that call(), fetch() and
 * applyInserts() build their messages and pass them through request(), which waits for the
 * matching answer before it returns. Failures are thrown as Error, though connectTo() turns them
 * into false. Transport faults and unreadable replies close the connection first, while an error
 * reported by the server leaves it open.
 */
#include "platform/remote/connection.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QTcpSocket>

#include "platform/remote/wire.h"

namespace remote {

// Null becomes an empty string and a number its text form, but a packet or raw bytes throw instead
// of being turned into text.
QString refAsString(const QVariant& v) {
  if (v.isNull()) return QString();
  if (v.metaType() == QMetaType::fromType<DataPacket>() || v.metaType().id() == QMetaType::QByteArray)
    throw Error(Error::Kind::Data, QStringLiteral("返回的参数不是文字"));
  return v.toString();
}

// Only null and an exact DataPacket pass; no conversion is tried.
DataPacket refAsPacket(const QVariant& v) {
  if (v.isNull()) return DataPacket();
  if (v.metaType() != QMetaType::fromType<DataPacket>())
    throw Error(Error::Kind::Data, QStringLiteral("返回的参数不是数据包"));
  return v.value<DataPacket>();
}

struct Connection::Impl {
  std::unique_ptr<QTcpSocket> socket;
  // Bytes received but not yet taken as a message, since a reply may arrive in several pieces.
  QByteArray buffer;
};

Connection::Connection() : d(std::make_unique<Impl>()) {}

Connection::~Connection() { close(); }

// Takes 1 to 65535, so "0" and "65536" fail. On failure port_ keeps its former value.
bool Connection::setPort(const QString& text) {
  bool ok = false;
  const uint p = text.trimmed().toUInt(&ok);
  if (!ok || p == 0 || p > 65535) return false;
  port_ = quint16(p);
  return true;
}

bool Connection::isConnected() const {
  return d->socket && d->socket->state() == QAbstractSocket::ConnectedState;
}

bool Connection::checkAlive() {
  if (!isConnected()) return false;
  // Lets the socket notice a close of the other end that arrived while it was idle.
  d->socket->waitForReadyRead(0);
  if (isConnected()) return true;
  close();
  return false;
}

void Connection::close() {
  if (d->socket) {
    d->socket->abort();
    d->socket.reset();
  }
  // Leftover bytes would otherwise be read as the start of a reply on the next connection.
  d->buffer.clear();
}

// Always throws, so callers need no return after it. The message is built before the call, which
// lets it quote the socket's errorString() although the socket is destroyed here.
void Connection::failAndClose(Error::Kind kind, const QString& message) {
  close();
  throw Error(kind, message);
}

// An open connection is kept as it is, even if another address or name is passed. Otherwise both
// are stored before the port is checked, so they change even when the port is refused.
bool Connection::connectTo(const QString& hostOrIp, const QString& portText, const QString& name) {
  if (isConnected()) return true;
  setAddress(hostOrIp);
  setServerName(name);
  if (!setPort(portText.trimmed())) return false;
  try {
    open();
  } catch (const Error&) {
    return false;
  }
  return true;
}

// Connecting and the first request each get the full connectTimeout_, so at 3000 ms the two
// together may take about 6 seconds.
void Connection::open() {
  close();
  if (address_.trimmed().isEmpty()) throw Error(Error::Kind::ConnectFailed, QStringLiteral("没有服务器地址"));
  if (port_ == 0) throw Error(Error::Kind::ConnectFailed, QStringLiteral("没有服务器端口"));
  d->socket = std::make_unique<QTcpSocket>();
  d->socket->connectToHost(address_.trimmed(), port_);
  if (!d->socket->waitForConnected(connectTimeout_)) {
    const QString why = d->socket->error() == QAbstractSocket::SocketTimeoutError
                            ? QStringLiteral("连接超时（%1 毫秒）").arg(connectTimeout_)
                            : d->socket->errorString();
    failAndClose(Error::Kind::ConnectFailed,
                 QStringLiteral("无法连接服务器 %1:%2：%3").arg(address_).arg(port_).arg(why));
  }
  const int callTimeout = callTimeout_;
  // request() takes its time limit from callTimeout_, so the value is swapped for this one request
  // and put back on success and on Error.
  callTimeout_ = connectTimeout_;
  try {
    request(QJsonObject{{QStringLiteral("op"), QStringLiteral("open")}, {QStringLiteral("server"), serverName_}});
    callTimeout_ = callTimeout;
  } catch (const Error& e) {
    callTimeout_ = callTimeout;
    // request() leaves the socket open when the server refuses, so it is closed here. Whatever
    // kind the Error had, the caller sees ConnectFailed.
    failAndClose(Error::Kind::ConnectFailed,
                 QStringLiteral("服务器 %1:%2 未接受连接：%3").arg(address_).arg(port_).arg(e.message()));
  }
}

QJsonObject Connection::request(QJsonObject message) {
  if (!isConnected()) throw Error(Error::Kind::NotConnected, QStringLiteral("尚未连接服务器"));
  const qint64 id = nextId_++;
  message.insert(QStringLiteral("id"), QJsonValue(id));
  // One limit covers sending and waiting together: of 5000 ms, a send that takes 2000 leaves 3000
  // for the reply.
  QDeadlineTimer deadline(callTimeout_);
  QTcpSocket& s = *d->socket;
  s.write(wire::frame(message));
  while (s.bytesToWrite() > 0) {
    if (!s.waitForBytesWritten(int(deadline.remainingTime()))) {
      if (deadline.hasExpired() || s.error() == QAbstractSocket::SocketTimeoutError)
        failAndClose(Error::Kind::Timeout, QStringLiteral("服务器在 %1 毫秒内没有收下请求").arg(callTimeout_));
      failAndClose(Error::Kind::ConnectionLost, QStringLiteral("与服务器的连接已断开：%1").arg(s.errorString()));
    }
  }
  QJsonObject reply;
  for (;;) {
    // Bytes are read and parsed before the socket's state is tested, so a full reply that arrives
    // just before the server hangs up still counts.
    d->buffer += s.readAll();
    QString why;
    const wire::ReadResult r = wire::takeMessage(d->buffer, &reply, &why);
    if (r == wire::ReadResult::Message) break;
    if (r == wire::ReadResult::Broken) failAndClose(Error::Kind::BadReply, QStringLiteral("服务器的应答无法识别：%1").arg(why));
    if (s.state() != QAbstractSocket::ConnectedState)
      failAndClose(Error::Kind::ConnectionLost, QStringLiteral("服务器在应答完成前断开了连接"));
    if (!s.waitForReadyRead(int(std::max<qint64>(0, deadline.remainingTime())))) {
      // Data can be there although the wait failed; it is parsed before giving up.
      if (s.bytesAvailable() > 0) continue;
      if (deadline.hasExpired() || s.error() == QAbstractSocket::SocketTimeoutError)
        failAndClose(Error::Kind::Timeout, QStringLiteral("服务器在 %1 毫秒内没有应答").arg(callTimeout_));
      failAndClose(Error::Kind::ConnectionLost, QStringLiteral("服务器在应答完成前断开了连接"));
    }
  }
  const QJsonValue replyId = reply.value(QStringLiteral("id"));
  const QJsonValue ok = reply.value(QStringLiteral("ok"));
  // A different id means that requests and replies are out of step, and later answers could no
  // longer be matched.
  if (!ok.isBool() || !replyId.isDouble() || replyId.toInteger() != id)
    failAndClose(Error::Kind::BadReply, QStringLiteral("服务器的应答无法识别：缺少编号或结果标志"));
  // The reply was complete and in step, so this throws without closing and the next request can
  // use the same connection.
  if (!ok.toBool()) {
    const QString error = reply.value(QStringLiteral("error")).toString();
    throw Error(Error::Kind::Remote, error.isEmpty() ? QStringLiteral("服务器报告错误") : error);
  }
  return reply;
}

// The server has to send back every argument in the order sent, also those passed by value,
// because results are matched by position alone.
QVariant Connection::call(const QString& method, const QList<Arg>& args) {
  QJsonArray sent;
  for (const Arg& a : args) sent.append(wire::encodeValue(a.value()));
  const QJsonObject reply = request(QJsonObject{{QStringLiteral("op"), QStringLiteral("call")},
                                                {QStringLiteral("method"), method},
                                                {QStringLiteral("args"), sent}});
  QString why;
  QVariant result;
  if (!wire::decodeValue(reply.value(QStringLiteral("result")), &result, &why))
    failAndClose(Error::Kind::BadReply, QStringLiteral("%1 的结果无法识别：%2").arg(method, why));
  const QJsonValue back = reply.value(QStringLiteral("args"));
  if (!back.isArray() || back.toArray().size() != args.size())
    failAndClose(Error::Kind::BadReply, QStringLiteral("%1 的应答参数个数不对").arg(method));
  // All values are decoded before the first one is written back: if the third of three can't be
  // read, the caller's first two are still unchanged.
  QVariantList values;
  for (const QJsonValue& v : back.toArray()) {
    QVariant value;
    if (!wire::decodeValue(v, &value, &why))
      failAndClose(Error::Kind::BadReply, QStringLiteral("%1 的应答参数无法识别：%2").arg(method, why));
    values.append(value);
  }
  for (int i = 0; i < args.size(); ++i) {
    if (args[i].byReference()) args[i].writeBack(values[i]);
  }
  return result;
}

DataPacket Connection::fetch(const QString& provider, const QString& commandText) {
  const QJsonObject reply = request(QJsonObject{{QStringLiteral("op"), QStringLiteral("fetch")},
                                                {QStringLiteral("provider"), provider},
                                                {QStringLiteral("command"), commandText}});
  DataPacket p;
  QString why;
  // A result that is not an object becomes an empty one here, which leaves it to fromJson() to
  // accept or refuse it.
  if (!DataPacket::fromJson(reply.value(QStringLiteral("result")).toObject(), &p, &why))
    failAndClose(Error::Kind::BadReply, QStringLiteral("%1 的数据包无法识别：%2").arg(provider, why));
  return p;
}

// The server's number is returned as it is; a nonzero one does not throw, so the caller has to
// look at it.
int Connection::applyInserts(const QString& provider, const DataPacket& rows) {
  const QJsonObject reply = request(QJsonObject{{QStringLiteral("op"), QStringLiteral("apply")},
                                                {QStringLiteral("provider"), provider},
                                                {QStringLiteral("packet"), rows.toJson()}});
  const QJsonValue errors = reply.value(QStringLiteral("result"));
  if (!errors.isDouble()) failAndClose(Error::Kind::BadReply, QStringLiteral("%1 的应答无法识别").arg(provider));
  return int(errors.toInteger());
}

}  // namespace remote
