#include "platform/remote/online_server.h"

#include <QDateTime>

#include "platform/db/db.h"
#include "platform/remote/error.h"

namespace remote {

namespace {

[[noreturn]] void refuseOnline(const QString& why) { throw Error(Error::Kind::Remote, why); }

void needOnlineArgs(const QVariantList& args, int count, const QString& method) {
  if (args.size() < count) refuseOnline(QStringLiteral("%1 需要 %2 个参数").arg(method).arg(count));
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

OnlineServer::OnlineServer(const QString& databaseFile) : server_(serverName()) {
  if (databaseFile.isEmpty()) {
    db_ = db::Connection::createInMemory();
  } else {
    QString why;
    db_ = db::Connection::openOrCreate(databaseFile, &why);
    if (!db_) throw Error(Error::Kind::Data, why);
  }
  const char* const tables[] = {
      "create table if not exists online_account (account text primary key collate nocase, password text, "
      "alliance text, company text, phone text, company_name text, photo text, city text, "
      "addr1 text, addr2 text, addr3 text)",
      "create table if not exists online_blacklist (id integer primary key, name text, sfzh text collate nocase, "
      "reason text)",
      "create table if not exists online_listing (id integer primary key, title text, list text, qy text, lc text, "
      "fwlx text, snss text, zxqk text, fwly text, dh text, expand1 text, lxr text, body text, expand5 text, "
      "photo1 text, zjfw text, qymc1 text, city text, received text)",
      "create table if not exists online_upload (id integer primary key, name text, sfzh text, lxdh text, "
      "zh text, flag integer, lycs text, received text)",
  };
  for (const char* sql : tables) db_->executeNative(QString::fromLatin1(sql));

  // The account's settings, one method per column.
  const QList<QPair<QString, const char*>> getters = {
      {QStringLiteral("FComp"), "company"},  {QStringLiteral("FGetLxdh"), "phone"},
      {QStringLiteral("FGetqymc"), "company_name"}, {QStringLiteral("FGetPhoto"), "photo"},
      {QStringLiteral("FGetQy"), "city"},    {QStringLiteral("FAddr1"), "addr1"},
      {QStringLiteral("FAddr2"), "addr2"},   {QStringLiteral("FAddr3"), "addr3"},
  };
  for (const auto& [name, column] : getters) {
    addMethod(name, [this, name, column](QVariantList& args) {
      needOnlineArgs(args, 1, name);
      return QVariant(accountValue(text(args[0]), column));
    });
  }

  addMethod(QStringLiteral("FGetHmd"), [this](QVariantList& args) {
    needOnlineArgs(args, 2, QStringLiteral("FGetHmd"));
    QMutexLocker lock(&mutex_);
    const QVariant password = db_->scalarNative(
        QStringLiteral("select password from online_account where account=?1"), {text(args[0]).trimmed()});
    if (password.isNull() || password.toString() != text(args[1])) return QVariant(QString());
    return QVariant(text(db_->scalarNative(QStringLiteral("select alliance from online_account where account=?1"),
                                           {text(args[0]).trimmed()})));
  });

  addMethod(QStringLiteral("Fwww"), [this](QVariantList&) {
    QMutexLocker lock(&mutex_);
    return QVariant(site_);
  });

  addMethod(QStringLiteral("FIsHmd"), [this](QVariantList& args) {
    needOnlineArgs(args, 3, QStringLiteral("FIsHmd"));
    QMutexLocker lock(&mutex_);
    return QVariant(text(db_->scalarNative(
        QStringLiteral("select group_concat(reason, '；') from online_blacklist where name=?1 and sfzh=?2"),
        {text(args[0]).trimmed(), text(args[1]).trimmed()})));
  });

  addMethod(QStringLiteral("GSend_home"), [this](QVariantList& args) {
    needOnlineArgs(args, 17, QStringLiteral("GSend_home"));
    // The title arrives with ":mm:ss" appended.
    const QString title = text(args[0]);
    const QString refusal = listingRefusal(title);
    if (!refusal.isEmpty()) return QVariant(refusal);
    QVariantList values;
    for (int i = 0; i < 17; ++i) values << text(args[i]);
    values << QDateTime::currentDateTime().toString(Qt::ISODate);
    QMutexLocker lock(&mutex_);
    db_->executeNative(QStringLiteral("insert into online_listing(title,list,qy,lc,fwlx,snss,zxqk,fwly,dh,expand1,"
                                      "lxr,body,expand5,photo1,zjfw,qymc1,city,received) values(?1,?2,?3,?4,?5,?6,"
                                      "?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18)"),
                       values);
    return QVariant(QString());
  });

  addMethod(QStringLiteral("FUpClient"), [this](QVariantList& args) {
    needOnlineArgs(args, 6, QStringLiteral("FUpClient"));
    bool ok = false;
    const int kind = args[4].toInt(&ok);
    if (!ok || kind < 1 || kind > 3) refuseOnline(QStringLiteral("上传类别不对：%1").arg(text(args[4])));
    QMutexLocker lock(&mutex_);
    db_->executeNative(QStringLiteral("insert into online_upload(name,sfzh,lxdh,zh,flag,lycs,received) "
                                      "values(?1,?2,?3,?4,?5,?6,?7)"),
                       {text(args[0]), text(args[1]), text(args[2]), text(args[3]), kind, text(args[5]),
                        QDateTime::currentDateTime().toString(Qt::ISODate)});
    return QVariant();
  });
}

OnlineServer::~OnlineServer() { server_.stop(); }

bool OnlineServer::listen(quint16 port, bool everyAddress, QString* error) {
  return server_.startOn(port, everyAddress, error);
}

void OnlineServer::addMethod(const QString& name, LocalServer::Method method) {
  server_.addMethod(name, [this, name, method = std::move(method)](QVariantList& args) {
    QString error;
    QVariant reply;
    {
      QMutexLocker lock(&mutex_);
      error = methodErrors_.value(name);
      reply = methodReplies_.value(name);
    }
    if (!error.isEmpty()) refuseOnline(error);
    if (reply.isValid()) return reply;
    return method(args);
  });
}

QString OnlineServer::accountValue(const QString& account, const char* column) {
  QMutexLocker lock(&mutex_);
  return text(db_->scalarNative(
      QStringLiteral("select %1 from online_account where account=?1").arg(QLatin1String(column)),
      {account.trimmed()}));
}

QString OnlineServer::listingRefusal(const QString& title) const {
  QMutexLocker lock(&mutex_);
  if (!refusal_.isEmpty()) return refusal_;
  for (const auto& [start, reason] : titleRefusals_) {
    if (title.startsWith(start)) return reason;
  }
  if (title.section(QLatin1Char(':'), 0, 0).trimmed().isEmpty()) return QStringLiteral("房源标题为空");
  return QString();
}

void OnlineServer::addAccount(const Account& a) {
  QMutexLocker lock(&mutex_);
  db_->executeNative(QStringLiteral("insert or replace into online_account(account,password,alliance,company,phone,"
                                    "company_name,photo,city,addr1,addr2,addr3) "
                                    "values(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)"),
                     {a.account, a.password, a.alliance, a.company, a.phone, a.companyName, a.photo, a.city,
                      a.addr1, a.addr2, a.addr3});
}

void OnlineServer::addBlacklisted(const QString& name, const QString& idNo, const QString& reason) {
  QMutexLocker lock(&mutex_);
  db_->executeNative(QStringLiteral("insert into online_blacklist(name,sfzh,reason) values(?1,?2,?3)"),
                     {name, idNo, reason});
}

void OnlineServer::setDefaultSite(const QString& site) {
  QMutexLocker lock(&mutex_);
  site_ = site;
}

QList<OnlineServer::Listing> OnlineServer::listings() const {
  QMutexLocker lock(&mutex_);
  db::Query q(db_.get());
  q.open(QStringLiteral("select * from online_listing order by id"));
  static const char* const columns[] = {"title", "list", "qy",   "lc",      "fwlx", "snss",   "zxqk", "fwly",
                                        "dh",    "expand1", "lxr", "body", "expand5", "photo1", "zjfw", "qymc1"};
  QList<Listing> out;
  for (; !q.eof(); q.next()) {
    Listing l;
    for (const char* c : columns) l.fields << q.asString(QLatin1String(c));
    l.city = q.asString(QStringLiteral("city"));
    out << l;
  }
  return out;
}

QList<OnlineServer::Upload> OnlineServer::uploads() const {
  QMutexLocker lock(&mutex_);
  db::Query q(db_.get());
  q.open(QStringLiteral("select * from online_upload order by id"));
  QList<Upload> out;
  for (; !q.eof(); q.next()) {
    out << Upload{q.asString(QStringLiteral("name")), q.asString(QStringLiteral("sfzh")),
                  q.asString(QStringLiteral("lxdh")), q.asString(QStringLiteral("zh")),
                  int(q.asInt(QStringLiteral("flag"))), q.asString(QStringLiteral("lycs"))};
  }
  return out;
}

void OnlineServer::setRefuseConnections(bool on) {
  server_.setFault(on ? LocalServer::Fault::Hangup : LocalServer::Fault::None, on);
}

void OnlineServer::setStall(bool on) {
  server_.setFault(on ? LocalServer::Fault::Stall : LocalServer::Fault::None, on);
}

void OnlineServer::setMethodError(const QString& method, const QString& message) {
  QMutexLocker lock(&mutex_);
  if (message.isEmpty()) methodErrors_.remove(method);
  else methodErrors_.insert(method, message);
}

void OnlineServer::setMethodReply(const QString& method, const QVariant& reply) {
  QMutexLocker lock(&mutex_);
  if (reply.isValid()) methodReplies_.insert(method, reply);
  else methodReplies_.remove(method);
}

void OnlineServer::setListingRefusal(const QString& reason) {
  QMutexLocker lock(&mutex_);
  refusal_ = reason;
}

void OnlineServer::refuseListingsTitled(const QString& titleStart, const QString& reason) {
  QMutexLocker lock(&mutex_);
  titleRefusals_.append({titleStart, reason});
}

}  // namespace remote
