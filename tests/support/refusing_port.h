#pragma once
// A port of 127.0.0.1 that refuses every connection while the object lives: bound, never
// listening, and not shared, so no other process on the machine can take it meanwhile (a port
// that was listened on and closed may be any other program's next one).
#include <QHostAddress>
#include <QTcpSocket>

namespace testsupport {

class RefusingPort {
 public:
  RefusingPort() { socket_.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress); }
  quint16 port() const { return socket_.localPort(); }

 private:
  QTcpSocket socket_;
};

}  // namespace testsupport
