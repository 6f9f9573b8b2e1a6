/*
 * Serves scripted HTTP replies from a thread with its own event loop, while the test's thread runs
 * the code under test. A connection collects bytes until the request's empty line; answer() then
 * records the request and builds a reply from the current Behaviour, and serve() sends the asked
 * part of it, then closes or goes silent. One mutex guards the behaviour and the request list. The
 * port is stored before the constructor returns and read without the lock.
 */
#include "http_server_fixture.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class HttpTestServer::Thread : public QThread {
 public:
  explicit Thread(HttpTestServer& owner) : owner_(owner) {}

 protected:
  void run() override {
    // Made inside run() so that the server belongs to this thread and its signals arrive in the
    // loop exec() starts. Port 0 has the system pick one.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    owner_.port_ = server.serverPort();
    owner_.ready_.release();
    // The context is the server, not this: the QThread object belongs to the thread that created
    // it, and the slot would run there.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
      while (QTcpSocket* socket = server.nextPendingConnection()) serve(socket);
    });
    exec();
  }

 private:
  // Reads the request up to its empty line, then sends the reply.
  void serve(QTcpSocket* socket) {
    auto* buffer = new QByteArray;
    QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      buffer->append(socket->readAll());
      const int end = buffer->indexOf("\r\n\r\n");
      if (end < 0 || buffer->isEmpty()) return;
      const QByteArray request = buffer->left(end + 4);
      buffer->clear();
      const Reply reply = owner_.answer(request);
      socket->write(reply.bytes.left(reply.send));
      socket->flush();
      if (reply.stallMs > 0) {
        // With the socket as context, the call is dropped if the client hangs up first and the
        // socket is deleted.
        QTimer::singleShot(reply.stallMs, socket, [socket] { socket->abort(); });
      } else {
        socket->disconnectFromHost();
      }
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }

  HttpTestServer& owner_;
};

HttpTestServer::HttpTestServer(const Behaviour& behaviour) : behaviour_(behaviour) {
  thread_ = new Thread(*this);
  thread_->start();
  ready_.acquire();
}

HttpTestServer::~HttpTestServer() {
  thread_->quit();
  thread_->wait();
  delete thread_;
}

QString HttpTestServer::address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

void HttpTestServer::setBehaviour(const Behaviour& behaviour) {
  QMutexLocker lock(&mutex_);
  behaviour_ = behaviour;
}

QList<QByteArray> HttpTestServer::requests() const {
  QMutexLocker lock(&mutex_);
  return requests_;
}

HttpTestServer::Reply HttpTestServer::answer(const QByteArray& request) {
  QMutexLocker lock(&mutex_);
  requests_.append(request);
  const Behaviour& b = behaviour_;
  const bool head = request.startsWith("HEAD ");
  Reply reply;
  if (b.notFound) {
    reply.bytes = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\n";
    if (!head) reply.bytes += "not found";
    reply.send = reply.bytes.size();
    return reply;
  }

  // "Range: bytes=N-", the name in any case.
  qint64 first = -1;
  for (const QByteArray& line : request.split('\n')) {
    const QByteArray l = line.trimmed();
    if (l.toLower().startsWith("range:")) {
      const QByteArray spec = l.mid(6).trimmed();
      // "bytes=300-" has 10 characters, so 3 are taken from position 6: 300. A range with an end,
      // such as "bytes=0-99", leaves first at -1 and gets the whole body.
      if (spec.startsWith("bytes=") && spec.endsWith('-')) first = spec.mid(6, spec.size() - 7).toLongLong();
    }
  }
  const qint64 size = b.body.size();
  QByteArray header;
  QByteArray body = b.body;
  if (!head && b.honourRange && first >= 0) {
    if (first >= size) {
      reply.bytes = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + QByteArray::number(size) +
                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      reply.send = reply.bytes.size();
      return reply;
    }
    // For bytes=300- of 50000 bytes the body becomes the last 49700, announced as 300-49999/50000.
    body = b.body.mid(first);
    header = "HTTP/1.1 206 Partial Content\r\ncontent-range: bytes " + QByteArray::number(first) + "-" +
             QByteArray::number(size - 1) + "/" + QByteArray::number(size) + "\r\n";
  } else {
    header = "HTTP/1.1 200 OK\r\n";
  }
  if (head && b.statedLength >= 0) {
    header += "Content-Length: " + QByteArray::number(b.statedLength) + "\r\n";
  } else if (!head && b.chunked) {
    // Chunk framing: the size in hex, the bytes, and a last chunk of size 0.
    header += "Transfer-Encoding: chunked\r\n";
    // 50000 bytes go out as one chunk of size c350. The framing now belongs to body, so closeAfter
    // and stallAfter count it too.
    body = QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n";
  } else if (!(head && b.headWithoutLength) && !(!head && b.getWithoutLength)) {
    header += "content-length:  " + QByteArray::number(body.size()) + "\r\n";
  }
  if (!b.etag.isEmpty()) header += "ETag: " + b.etag + "\r\n";
  if (!b.lastModified.isEmpty()) header += "Last-Modified: " + b.lastModified + "\r\n";
  header += "Connection: close\r\n";
  if (!head && b.closeInHeader) {
    reply.bytes = header;
    reply.send = header.size();
    return reply;
  }
  header += "\r\n";
  reply.bytes = head ? header : header + body;
  reply.send = reply.bytes.size();
  // Both limits count from the end of the header and are capped at the body's size. When both are
  // set, stallAfter wins.
  if (!head && b.closeAfter >= 0) reply.send = header.size() + qMin<qint64>(b.closeAfter, body.size());
  if (!head && b.stallAfter >= 0) {
    reply.send = header.size() + qMin<qint64>(b.stallAfter, body.size());
    reply.stallMs = b.stallMs;
  }
  return reply;
}
