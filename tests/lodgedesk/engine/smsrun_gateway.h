/*
 * Constructing a Gateway opens a listening socket and points SetSmsGateway at it; destroying it
 * calls ResetSmsGateway. Bytes from each connection collect in a buffer of their own until a whole
 * HTTP request is there, which is then decoded, added to sent and answered according to refused
 * and unreadable. The slots run from the Qt event loop, so a sender on the same thread has to let
 * events through while it waits for its reply.
 */
#pragma once
// An SMS gateway on 127.0.0.1 for the bulk-SMS tests: records each message (number and text,
// decoded from GBK) and accepts it, unless its number is one of those told to fail.
#include <QHostAddress>
#include <QSet>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>

#include "common/engine/sms_gateway.h"

namespace smstest {

class Gateway {
 public:
  struct Message {
    QString phone, text, corp, login, password, format;
  };
  QList<Message> sent;           // every request, in order
  QSet<QString> refused;         // numbers answered with an error code
  QSet<QString> unreadable;      // numbers answered with an HTTP error

  Gateway() {
    // Port 0 lets the system pick a free one, so serverPort() is only meaningful after this call.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection())
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { read(s); });
    });
    SetSmsGateway({QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())), 3000});
  }
  ~Gateway() { ResetSmsGateway(); }
  quint16 port() const { return server_.serverPort(); }
  QStringList phones() const {
    QStringList out;
    for (const Message& m : sent) out << m.phone;
    return out;
  }

 private:
  static QString field(const QByteArray& body, const char* name) {
    for (const QByteArray& pair : body.split('&')) {
      const int eq = pair.indexOf('=');
      if (pair.left(eq) == name) {
        QStringDecoder d("GBK");
        // Percent-decoding comes after the split, so an encoded & or = inside a value survives.
        return d.decode(QByteArray::fromPercentEncoding(pair.mid(eq + 1)));
      }
    }
    return {};
  }
  void read(QTcpSocket* s) {
    QByteArray& buf = buffers_[s];
    buf += s->readAll();
    const int end = buf.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QByteArray head = buf.left(end).toLower();
    const int at = head.indexOf("content-length:");
    // 15 is the length of "content-length:"; a request without that header counts as having no
    // body.
    const int length = at < 0 ? 0 : head.mid(at + 15, head.indexOf('\n', at) - at - 15).trimmed().toInt();
    if (buf.size() < end + 4 + length) return;
    const QByteArray body = buf.mid(end + 4, length);
    // buf refers into the hash and is invalid from here on; body is already a copy.
    buffers_.remove(s);
    Message m{field(body, "Mobs"), field(body, "Msg"), field(body, "CorpID"), field(body, "LoginName"),
              field(body, "Password"), field(body, "MsgFormat")};
    sent.append(m);
    QByteArray status = "200 OK", reply = "100";
    if (refused.contains(m.phone)) reply = "101";
    // Checked last, so a number in both sets gets the HTTP error.
    if (unreadable.contains(m.phone)) status = "500 Internal Server Error", reply = "x";
    s->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
             QByteArray::number(reply.size()) + "\r\nConnection: close\r\n\r\n" + reply);
    s->disconnectFromHost();
  }
  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> buffers_;
};

}  // namespace smstest
