#include "platform/remote/local_server.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <exception>

#include "platform/remote/error.h"
#include "platform/remote/wire.h"

namespace remote {

// Lives on the server thread: the listening socket and the state of each connection.
struct LocalServer::Worker {
  LocalServer* owner;
  QTcpServer server;
  struct Peer {
    QByteArray buffer;
    bool opened = false;
  };
  QHash<QTcpSocket*, Peer> peers;

  explicit Worker(LocalServer* o) : owner(o) {
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this] { accept(); });
  }

  ~Worker() {
    // Aborting a socket emits disconnected(), whose handler edits `peers`: take them out first.
    const QList<QTcpSocket*> sockets = peers.keys();
    peers.clear();
    for (QTcpSocket* s : sockets) {
      QObject::disconnect(s, nullptr, &server, nullptr);
      s->abort();
      delete s;
    }
  }

  void accept() {
    while (QTcpSocket* s = server.nextPendingConnection()) {
      s->setParent(nullptr);
      peers.insert(s, Peer());
      QObject::connect(s, &QTcpSocket::readyRead, &server, [this, s] { read(s); });
      QObject::connect(s, &QTcpSocket::disconnected, &server, [this, s] {
        if (peers.remove(s)) s->deleteLater();
      });
    }
  }

  void read(QTcpSocket* s) {
    if (!peers.contains(s)) return;
    peers[s].buffer += s->readAll();
    for (;;) {
      if (!peers.contains(s)) return;
      QJsonObject message;
      QString why;
      const wire::ReadResult r = wire::takeMessage(peers[s].buffer, &message, &why);
      if (r == wire::ReadResult::NeedMore) return;
      if (r == wire::ReadResult::Broken) {
        s->disconnectFromHost();
        return;
      }
      handle(s, message);
    }
  }

  static QJsonObject failure(const QJsonValue& id, const QString& why) {
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("ok"), false}, {QStringLiteral("error"), why}};
  }

  void handle(QTcpSocket* s, const QJsonObject& message) {
    const QString op = message.value(QStringLiteral("op")).toString();
    const QJsonValue id = message.value(QStringLiteral("id"));
    Fault fault;
    bool faultAtOpen;
    int delay;
    QString failText;
    {
      QMutexLocker lock(&owner->mutex_);
      fault = owner->fault_;
      faultAtOpen = owner->faultAtOpen_;
      delay = owner->replyDelay_;
      failText = owner->failMessage_;
      if (op == u"call") owner->requests_.append(message.value(QStringLiteral("method")).toString());
      else if (op == u"fetch" || op == u"apply")
        owner->requests_.append(op + u':' + message.value(QStringLiteral("provider")).toString());
    }
    if (fault != Fault::None && (op != u"open" || faultAtOpen)) {
      misbehave(s, fault, id, failText);
      return;
    }
    QJsonObject reply;
    if (op == u"open") {
      const QString name = message.value(QStringLiteral("server")).toString();
      QMutexLocker lock(&owner->mutex_);
      if (owner->names_.contains(name, Qt::CaseInsensitive)) {
        peers[s].opened = true;
        ++owner->opened_;
        reply = QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("ok"), true}};
      } else {
        reply = failure(id, QStringLiteral("服务器上没有注册 %1").arg(name));
      }
    } else if (!peers[s].opened) {
      reply = failure(id, QStringLiteral("连接尚未打开服务器对象"));
    } else {
      reply = run(op, id, message);
    }
    send(s, wire::frame(reply), delay);
  }

  QJsonObject run(const QString& op, const QJsonValue& id, const QJsonObject& message) {
    try {
      QJsonObject ok{{QStringLiteral("id"), id}, {QStringLiteral("ok"), true}};
      if (op == u"call") {
        const QString name = message.value(QStringLiteral("method")).toString();
        Method method;
        {
          QMutexLocker lock(&owner->mutex_);
          method = owner->methods_.value(name);
        }
        if (!method) return failure(id, QStringLiteral("服务器没有方法 %1").arg(name));
        QVariantList args;
        for (const QJsonValue& v : message.value(QStringLiteral("args")).toArray()) {
          QVariant value;
          QString why;
          if (!wire::decodeValue(v, &value, &why)) return failure(id, why);
          args.append(value);
        }
        const QVariant result = method(args);
        QJsonArray back;
        for (const QVariant& a : args) back.append(wire::encodeValue(a));
        ok.insert(QStringLiteral("result"), wire::encodeValue(result));
        ok.insert(QStringLiteral("args"), back);
        return ok;
      }
      if (op == u"fetch" || op == u"apply") {
        const QString name = message.value(QStringLiteral("provider")).toString();
        Provider provider;
        {
          QMutexLocker lock(&owner->mutex_);
          provider = owner->providers_.value(name);
        }
        if (op == u"fetch") {
          if (!provider.fetch) return failure(id, QStringLiteral("服务器没有提供者 %1").arg(name));
          ok.insert(QStringLiteral("result"), provider.fetch(message.value(QStringLiteral("command")).toString()).toJson());
          return ok;
        }
        if (!provider.apply) return failure(id, QStringLiteral("提供者 %1 不接受更新").arg(name));
        DataPacket rows;
        QString why;
        if (!DataPacket::fromJson(message.value(QStringLiteral("packet")).toObject(), &rows, &why))
          return failure(id, why);
        ok.insert(QStringLiteral("result"), provider.apply(rows));
        return ok;
      }
      return failure(id, QStringLiteral("无法识别的请求 %1").arg(op));
    } catch (const Error& e) {
      return failure(id, e.message());
    } catch (const std::exception& e) {
      return failure(id, QString::fromUtf8(e.what()));
    }
  }

  void send(QTcpSocket* s, const QByteArray& bytes, int delay) {
    if (delay <= 0) {
      s->write(bytes);
      return;
    }
    QPointer<QTcpSocket> guard(s);
    QTimer::singleShot(delay, &server, [guard, bytes] {
      if (guard) guard->write(bytes);
    });
  }

  void misbehave(QTcpSocket* s, Fault fault, const QJsonValue& id, const QString& failText) {
    switch (fault) {
      case Fault::None:
      case Fault::Stall: return;
      case Fault::Fail:
        s->write(wire::frame(failure(id, failText.isEmpty() ? QStringLiteral("服务器内部错误") : failText)));
        return;
      case Fault::Rubbish: {
        const QByteArray junk = "<html>502 Bad Gateway</html>";
        QByteArray out(4, '\0');
        out[3] = char(junk.size());
        s->write(out + junk);
        return;
      }
      case Fault::BadPacket: {
        const QJsonObject broken{{QStringLiteral("p"),
                                  QJsonObject{{QStringLiteral("columns"),
                                               QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("id")},
                                                                      {QStringLiteral("type"), QStringLiteral("integer")}}}},
                                              {QStringLiteral("rows"), QJsonArray{QJsonArray{QStringLiteral("x")}}}}}};
        s->write(wire::frame(QJsonObject{{QStringLiteral("id"), id},
                                         {QStringLiteral("ok"), true},
                                         {QStringLiteral("result"), broken},
                                         {QStringLiteral("args"), QJsonArray{broken, broken, broken, broken}}}));
        return;
      }
      case Fault::BadLength: s->write(QByteArray("\xff\xff\xff\xf0{}", 6)); return;
      case Fault::CloseMidReply: {
        const QByteArray whole = wire::frame(QJsonObject{{QStringLiteral("id"), id},
                                                         {QStringLiteral("ok"), true},
                                                         {QStringLiteral("result"), QStringLiteral("half of a reply")},
                                                         {QStringLiteral("args"), QJsonArray()}});
        s->write(whole.left(whole.size() / 2));
        s->flush();
        s->disconnectFromHost();
        return;
      }
      case Fault::Hangup: s->disconnectFromHost(); return;
    }
  }
};

LocalServer::LocalServer(const QString& serverName) { names_.append(serverName); }

LocalServer::~LocalServer() { stop(); }

void LocalServer::addServerName(const QString& name) {
  QMutexLocker lock(&mutex_);
  names_.append(name);
}

void LocalServer::addMethod(const QString& name, Method method) {
  QMutexLocker lock(&mutex_);
  methods_.insert(name, std::move(method));
}

void LocalServer::addProvider(const QString& name, Provider provider) {
  QMutexLocker lock(&mutex_);
  providers_.insert(name, std::move(provider));
}

bool LocalServer::start(QString* error) { return startOn(0, false, error); }

bool LocalServer::startOn(quint16 port, bool anyAddress, QString* error) {
  if (thread_) return true;
  thread_ = new QThread;
  context_ = new QObject;
  context_->moveToThread(thread_);
  thread_->start();
  bool ok = false;
  QString why;
  QMetaObject::invokeMethod(
      context_,
      [&] {
        worker_ = new Worker(this);
        ok = worker_->server.listen(anyAddress ? QHostAddress(QHostAddress::Any) : QHostAddress(QHostAddress::LocalHost),
                                    port);
        if (ok) port_ = worker_->server.serverPort();
        else why = worker_->server.errorString();
      },
      Qt::BlockingQueuedConnection);
  if (!ok) {
    stop();
    if (error) *error = why;
  }
  return ok;
}

void LocalServer::stop() {
  if (!thread_) return;
  QMetaObject::invokeMethod(
      context_,
      [this] {
        delete worker_;
        worker_ = nullptr;
        delete context_;
        context_ = nullptr;
      },
      Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
}

quint16 LocalServer::port() const { return port_; }

void LocalServer::setFault(Fault fault, bool atOpen) {
  QMutexLocker lock(&mutex_);
  fault_ = fault;
  faultAtOpen_ = atOpen;
}

void LocalServer::setFailMessage(const QString& message) {
  QMutexLocker lock(&mutex_);
  failMessage_ = message;
}

QString LocalServer::failMessage() const {
  QMutexLocker lock(&mutex_);
  return failMessage_;
}

void LocalServer::setReplyDelay(int ms) {
  QMutexLocker lock(&mutex_);
  replyDelay_ = ms;
}

QStringList LocalServer::requests() const {
  QMutexLocker lock(&mutex_);
  return requests_;
}

int LocalServer::connectionsOpened() const {
  QMutexLocker lock(&mutex_);
  return opened_;
}

}  // namespace remote
