#pragma once
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>

// A small HTTP server on 127.0.0.1 for the updater's tests. It runs on its own thread, so that
// the code under test may block on its socket. It answers HEAD and GET of any path with one body,
// honours "Range: bytes=N-" unless told not to, and can answer 404, close early or stall.
// Every connection is closed after its reply.
class HttpTestServer {
 public:
  struct Behaviour {
    QByteArray body;
    QByteArray etag = "\"1\"";
    bool honourRange = true;
    bool notFound = false;
    bool headWithoutLength = false;
    bool closeInHeader = false;   // GET: the connection closes before the header's empty line
    qint64 closeAfter = -1;       // GET: the connection closes after this many body bytes
    qint64 stallAfter = -1;       // GET: after this many body bytes the server goes silent ...
    int stallMs = 0;              // ... for this long (bounded), then closes
    qint64 statedLength = -1;     // HEAD: this length instead of the body's
    bool chunked = false;         // GET: the body in chunks, without a Content-Length
    bool getWithoutLength = false;  // GET: no Content-Length
    QByteArray lastModified;      // sent when not empty, as the ETag is
  };

  explicit HttpTestServer(const Behaviour& behaviour);
  ~HttpTestServer();

  // "127.0.0.1:port"
  QString address() const;
  QString url() const { return QStringLiteral("http://") + address() + QStringLiteral("/lodgedesk.rar"); }
  void setBehaviour(const Behaviour& behaviour);
  // The requests received so far, each the raw text up to its empty line.
  QList<QByteArray> requests() const;

 private:
  class Thread;
  friend class Thread;
  // The bytes of one reply, how many of them go out, and how long the server then stays
  // silent before it closes.
  struct Reply {
    QByteArray bytes;
    qint64 send = 0;
    int stallMs = 0;
  };
  Reply answer(const QByteArray& request);

  mutable QMutex mutex_;
  Behaviour behaviour_;
  QList<QByteArray> requests_;
  quint16 port_ = 0;
  QSemaphore ready_;
  Thread* thread_ = nullptr;
};
