#pragma once
// A small application server on 127.0.0.1 for tests and demonstrations: it speaks the wire
// protocol of remote::Connection, serves methods and providers registered by name, and can
// be told to misbehave (report failures, stall, answer rubbish, hang up mid-reply).
//
// It runs on a thread of its own, so that a client blocking in a call on the test's thread is
// answered. Methods and providers run on that thread, one request at a time.
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/remote/data_packet.h"

class QThread;
class QObject;

namespace remote {

class LocalServer {
 public:
  // Changes its arguments in place where they are passed by reference; throws (any
  // std::exception) to report an error to the caller.
  using Method = std::function<QVariant(QVariantList& args)>;
  struct Provider {
    std::function<DataPacket(const QString& commandText)> fetch;
    // Inserts the rows; returns how many were rejected.
    std::function<int(const DataPacket& rows)> apply;
  };

  enum class Fault {
    None,
    Fail,           // every request gets an error reply (failMessage())
    Stall,          // no reply at all
    Rubbish,        // a well-framed message whose bytes are no JSON
    BadPacket,      // a well-formed reply whose result and arguments are broken data packets
    BadLength,      // a length prefix far over the limit
    CloseMidReply,  // half a reply, then the connection is closed
    Hangup,         // the connection is closed at once
  };

  // `serverName` is the name clients ask for when they open the connection.
  explicit LocalServer(const QString& serverName);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  void addServerName(const QString& name);
  void addMethod(const QString& name, Method method);
  void addProvider(const QString& name, Provider provider);

  // Listens on 127.0.0.1 on a free port; false with *error when it cannot.
  bool start(QString* error = nullptr);
  // Listens on the port (0: a free one), of every address when `anyAddress`, else of 127.0.0.1.
  bool startOn(quint16 port, bool anyAddress, QString* error = nullptr);
  // Closes every connection and stops listening; the port is then refused.
  void stop();
  QString address() const { return QStringLiteral("127.0.0.1"); }
  quint16 port() const;

  // A fault applies to every later request (calls, fetches, applies); with `atOpen` also to
  // the opening of a connection. Methods do not run while a fault is set.
  void setFault(Fault fault, bool atOpen = false);
  void setFailMessage(const QString& message);
  QString failMessage() const;
  // Answers every request this many milliseconds late (methods run first).
  void setReplyDelay(int ms);

  // What was asked, in order: method names, "fetch:<provider>", "apply:<provider>".
  QStringList requests() const;
  int connectionsOpened() const;

 private:
  struct Worker;
  friend struct Worker;
  mutable QMutex mutex_;
  QStringList names_;
  QHash<QString, Method> methods_;
  QHash<QString, Provider> providers_;
  Fault fault_ = Fault::None;
  bool faultAtOpen_ = false;
  QString failMessage_;
  int replyDelay_ = 0;
  QStringList requests_;
  int opened_ = 0;
  quint16 port_ = 0;
  QThread* thread_ = nullptr;
  QObject* context_ = nullptr;
  Worker* worker_ = nullptr;
};

}  // namespace remote
