#include "platform/remote/head_office_server.h"

#include <stdexcept>

#include "platform/db/db.h"
#include "platform/db/schema.h"
#include "platform/remote/error.h"

namespace remote {

namespace {

[[noreturn]] void refuse(const QString& why) { throw Error(Error::Kind::Remote, why); }

void needArgs(const QVariantList& args, int count, const char* method) {
  if (args.size() < count) refuse(QStringLiteral("%1 需要 %2 个参数").arg(QLatin1String(method)).arg(count));
}

bool isPlainName(const QString& name) {
  if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_')) return false;
  for (QChar c : name) {
    if (!(c.isLetterOrNumber() || c == u'_')) return false;
  }
  return true;
}

}  // namespace

HeadOfficeServer::HeadOfficeServer() : server_(serverName()) {
  server_.addMethod(QStringLiteral("Fup_flag"), [this](QVariantList& args) {
    needArgs(args, 3, "Fup_flag");
    QMutexLocker lock(&mutex_);
    notes_.append({args[0].toString(), args[1].toString(), args[2].toString()});
    return QVariant();
  });

  server_.addMethod(QStringLiteral("down_data"), [this](QVariantList& args) {
    needArgs(args, 4, "down_data");
    const QString branch = db::quote(args[0].toString());
    const QString kind = args[2].toString();
    QString sql;
    if (kind == u"0")
      sql = QStringLiteral("select * from baseinfo where flag<>4 and (expand30=%1 or expand30 is null or expand30='') order by id").arg(branch);
    else if (kind == u"4")
      sql = QStringLiteral("select * from baseinfo where flag=4 and expand30=%1 order by id").arg(branch);
    else if (kind == u"1")
      sql = QStringLiteral("select * from client_into where glc=%1 order by id").arg(branch);
    else if (kind == u"2")
      sql = QStringLiteral("select * from cs");
    else if (kind == u"3")
      sql = QStringLiteral("select * from cb where glc=%1 and isover=false order by id").arg(branch);
    else
      refuse(QStringLiteral("没有第 %1 类下载数据").arg(kind));
    args[3] = QVariant::fromValue(DataPacket::fromSql(database(args[1].toString()), sql));
    return QVariant();
  });

  server_.addMethod(QStringLiteral("down_txt"), [this](QVariantList& args) {
    needArgs(args, 1, "down_txt");
    QMutexLocker lock(&mutex_);
    return QVariant(texts_.value(args[0].toString()));
  });

  server_.addMethod(QStringLiteral("down_data_dh"), [this](QVariantList& args) {
    needArgs(args, 4, "down_data_dh");
    db::Connection& c = database(args[1].toString());
    const QString number = args[2].toString();
    QString table, office;
    DataPacket packet;
    if (documentTable(number, &table, &office)) {
      packet = DataPacket::fromSql(c, QStringLiteral("select * from %1 where dj_h=%2 and %3=%4")
                                          .arg(table, db::quote(number), office, db::quote(args[0].toString())));
    }
    args[3] = QVariant::fromValue(packet);
    return QVariant();
  });

  server_.addMethod(QStringLiteral("FOnExecData"), [this](QVariantList& args) {
    needArgs(args, 1, "FOnExecData");
    defaultDatabase().execute(args[0].toString());
    return QVariant();
  });

  server_.addMethod(QStringLiteral("FOnOpenData"), [this](QVariantList& args) {
    needArgs(args, 2, "FOnOpenData");
    args[1] = QVariant::fromValue(DataPacket::fromSql(defaultDatabase(), args[0].toString()));
    return QVariant();
  });

  server_.addProvider(QStringLiteral("dsTemp"),
                      {[this](const QString& command) { return DataPacket::fromSql(defaultDatabase(), command); },
                       [this](const DataPacket& rows) { return insertRows(rows); }});
}

HeadOfficeServer::~HeadOfficeServer() { server_.stop(); }

void HeadOfficeServer::addDatabase(const QString& name, db::Connection* connection) {
  // The head office keeps the documents of all its branches, each numbered by its branch: a
  // number is unique within its office, not within the table.
  for (const QString& table : db::numberedTables()) {
    const QString office = table == QLatin1String("baseinfo") ? QStringLiteral("expand30") : QStringLiteral("glc");
    connection->executeNative(QStringLiteral("DROP INDEX IF EXISTS %1_dj_h_unique").arg(table));
    connection->executeNative(
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1_dj_h_office ON %1(%2, dj_h) WHERE trim(dj_h) <> ''")
            .arg(table, office));
  }
  QMutexLocker lock(&mutex_);
  databases_.append({name, connection});
}

void HeadOfficeServer::setSettingsText(const QString& kind, const QString& text) {
  QMutexLocker lock(&mutex_);
  texts_.insert(kind, text);
}

QList<HeadOfficeServer::Note> HeadOfficeServer::notes() const {
  QMutexLocker lock(&mutex_);
  return notes_;
}

db::Connection& HeadOfficeServer::database(const QString& name) const {
  QMutexLocker lock(&mutex_);
  for (const auto& [n, c] : databases_) {
    if (n.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return *c;
  }
  refuse(QStringLiteral("总公司没有名为“%1”的数据库").arg(name));
}

db::Connection& HeadOfficeServer::defaultDatabase() const {
  QMutexLocker lock(&mutex_);
  if (databases_.isEmpty()) refuse(QStringLiteral("总公司没有数据库"));
  return *databases_.first().second;
}

bool HeadOfficeServer::documentTable(const QString& number, QString* table, QString* officeColumn) {
  static const QList<std::pair<QString, QString>> prefixes = {
      {"Djd", "baseinfo"}, {"Srd", "baseinfo"},       {"Zcd", "baseinfo"}, {"Rzd", "client_into"},
      {"Tfd", "tf"},       {"Bfd", "bfy"},            {"Sfd", "cb"},       {"Szd", "cb_zj"},
      {"RzY", "client_into_yz"}, {"TfY", "Tf_yz"},    {"BfY", "bfy_yz"},   {"SfY", "cb_yz"},
  };
  const QString prefix = number.left(3);
  for (const auto& [p, t] : prefixes) {
    if (p == prefix) {
      *table = t;
      *officeColumn = t == u"baseinfo" ? QStringLiteral("expand30") : QStringLiteral("glc");
      return true;
    }
  }
  return false;
}

// Inserts every row of the packet into its table, each on its own; a row the database refuses
// is counted and the others still go in.
int HeadOfficeServer::insertRows(const DataPacket& rows) { return insertPacketRows(defaultDatabase(), rows); }

int insertPacketRows(db::Connection& database, const DataPacket& rows) {
  const QString table = rows.tableName();
  if (!isPlainName(table)) refuse(QStringLiteral("数据包没有可写入的表"));
  db::Query target(&database);
  target.open(QStringLiteral("select * from %1 where 1=0").arg(table));
  int rejected = 0;
  for (int r = 0; r < rows.rowCount(); ++r) {
    try {
      rows.appendRowTo(r, target);
    } catch (const std::exception&) {
      ++rejected;
    }
  }
  return rejected;
}

}  // namespace remote
