/*
 * Declares ticked clients to a remote server and provides the steps before it.
 * ReadDeclarationSettings gets the connection values from an ini file, and ConnectDeclaration must
 * succeed before the functions that take the link can be used. The institution and building lists
 * feed the login check, which the caller has to run itself, since DeclareTickedClients does not
 * repeat it. Failed remote reads surface as DeclarationError, while a failure during sending is
 * recorded in the result.
 */
#include "common/clients/declaration.h"

#include "cs_library/csAllClass.h"
#include "platform/db/db.h"
#include "platform/remote/connection.h"
#include "platform/remote/data_packet.h"
#include "platform/remote/error.h"

namespace {

const char* kNetworkDown = "申报网络不通,请检查网络!";

// Translates a remote error into DeclarationError, with the network message first and the cause in
// brackets, so callers of the reading functions have one error type to handle.
remote::DataPacket query(remote::Connection& link, const QString& sql) {
  remote::DataPacket rows;
  try {
    link.call(QStringLiteral("FOnSQl"), {sql, remote::byRef(rows)});
  } catch (const remote::Error& e) {
    throw DeclarationError{QString::fromUtf8(kNetworkDown) + QStringLiteral("（") + e.message() + QStringLiteral("）")};
  }
  return rows;
}

QStringList columnOf(const remote::DataPacket& rows, const QString& column) {
  QStringList out;
  for (int r = 0; r < rows.rowCount(); ++r) out << rows.text(r, column);
  return out;
}

// A null date becomes an empty text instead of the text of some default date.
QString dateText(const db::Query& q, const QString& field) {
  return q.isNull(field) ? QString() : q.asDate(field).toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

// The folder is joined without a separator, so appDir must end in one: "C:/app/" gives
// "C:/app/sb.ini". The four values fill DeclarationSettings by position, so their order has to
// follow its fields.
DeclarationSettings ReadDeclarationSettings(const QString& appDir) {
  const QString file = appDir + QStringLiteral("sb.ini");
  auto read = [&](const char* key) {
    return GetAllClass().FileBase.ReadIniString(file, QStringLiteral("login1"), QString::fromLatin1(key));
  };
  return DeclarationSettings{read("jg"), read("server1"), read("dk"), read("zjc")};
}

// Month and day are padded to two digits, so 5 March 2024 becomes "20240305" and text order equals
// date order. Unpadded it would be "202435", which sorts wrongly. Both end dates are included.
QString DeclarationListSql(const QDate& start, const QDate& end) {
  // The registration date as yyyymmdd text, compared with the two dates as text.
  const QString day = QStringLiteral(
      "Cstr(year(expand15))+Cstr(iif(cint(month(expand15))<10,'0'+cstr(month(expand15)),cstr(month(expand15))))"
      "+Cstr(iif(cint(day(expand15))<10,'0'+cstr(day(expand15)),cstr(day(expand15))))");
  return QStringLiteral("select * from baseinfo where flag=2 and istrue=true and ") + day + QStringLiteral(" >=") +
         db::quote(start.toString(QStringLiteral("yyyyMMdd"))) + QStringLiteral(" and ") + day + QStringLiteral(" <=") +
         db::quote(end.toString(QStringLiteral("yyyyMMdd")));
}

void ConnectDeclaration(remote::Connection& link, const QString& address, const QString& portText,
                        const QString& serverName) {
  if (!link.connectTo(address, portText, serverName)) throw DeclarationError{QString::fromUtf8(kNetworkDown)};
}

QStringList DeclarationInstitutions(remote::Connection& link) {
  return columnOf(query(link, QStringLiteral("select * from usename")), QStringLiteral("usename"));
}

QStringList DeclarationBuildings(remote::Connection& link, const QString& institution) {
  return columnOf(query(link, QStringLiteral("select * from gly_ld where usename=") + db::quote(institution)),
                  QStringLiteral("ld"));
}

// Returns an empty text when the login is accepted. Blank entries are refused before the server is
// asked. One row must match institution, password and building together, so a mismatch in any of
// them gives the same message.
QString CheckDeclarationLogin(remote::Connection& link, const QString& building, const QString& institution,
                              const QString& password) {
  if (building.trimmed().isEmpty()) return QStringLiteral("申报楼栋名称不能为空！");
  if (institution.trimmed().isEmpty()) return QStringLiteral("申报机构不能为空！");
  if (password.trimmed().isEmpty()) return QStringLiteral("申报密码不能为空！");
  const remote::DataPacket rows =
      query(link, QStringLiteral("select * from gly_ld where usename=") + db::quote(institution.trimmed()) +
                      QStringLiteral(" and sb_pwd=") + db::quote(password.trimmed()) + QStringLiteral(" and ld=") +
                      db::quote(building.trimmed()));
  return rows.isEmpty() ? QStringLiteral("申报密码错误！") : QString();
}

// Goes through the ticked clients by id and sends each on its own, so a refusal affects that
// client alone. The outcome is gathered in the result: sent counts the accepted ones, failed names
// the others, and memo holds the reasons.
DeclarationResult DeclareTickedClients(remote::Connection& link, db::Connection& db, const QString& institution,
                                       const QString& building,
                                       const std::function<void(int done, int total)>& progress) {
  DeclarationResult result;
  db::Query clients(&db);
  clients.open(QStringLiteral("select * from baseinfo where expand11=true and flag=2 order by id"));
  const int total = clients.recordCount();
  if (progress) progress(0, total);
  // Holds the message of a broken connection. Once it is set, the remaining clients are listed as
  // failed without another call. With five clients and an error at the third, sent is 2 and failed
  // has three names.
  QString broken;
  int done = 0;
  for (clients.first(); !clients.eof(); clients.next(), ++done) {
    const QString name = clients.asString(QStringLiteral("name"));
    // Tested before the broken connection, so a missing ID number is noted even after a break.
    // Such a client goes into memo only, not into sent or failed.
    if (clients.asString(QStringLiteral("expand2")).trimmed().isEmpty()) {
      result.memo << QStringLiteral("租户：") + name + QStringLiteral("身份证号为空，不能申报");
    } else if (!broken.isEmpty()) {
      result.failed << name;
    } else {
      remote::DataPacket row({{"xm", remote::FieldType::Text},
                              {"xb", remote::FieldType::Text},
                              {"jg", remote::FieldType::Text},
                              {"csrq", remote::FieldType::Text},
                              {"sfzh", remote::FieldType::Text},
                              {"zp", remote::FieldType::Blob},
                              {"djrq", remote::FieldType::Text},
                              {"usename", remote::FieldType::Text},
                              {"sb_ld", remote::FieldType::Text}},
                             QStringLiteral("client"));
      const QByteArray photo = clients.value(QStringLiteral("tp2")).toByteArray();
      // The values must stand in the order of the columns declared above. An empty photo is passed
      // as null.
      row.appendRow({name, clients.asString(QStringLiteral("expand1")), clients.asString(QStringLiteral("expand5")),
                     dateText(clients, QStringLiteral("expand9")), clients.asString(QStringLiteral("expand2")),
                     photo.isEmpty() ? QVariant() : QVariant(photo), dateText(clients, QStringLiteral("expand15")),
                     institution, building});
      try {
        // A result of 0 counts as accepted; any other is a refusal by the server and does not stop
        // the loop.
        if (link.applyInserts(QStringLiteral("dsClient"), row) == 0) {
          ++result.sent;
        } else {
          result.failed << name;
          result.memo << QStringLiteral("租户：") + name + QStringLiteral("申报失败，服务器没有接受");
        }
      } catch (const remote::Error& e) {
        broken = e.message();
        result.failed << name;
        result.memo << QStringLiteral("申报中断：") + broken;
      }
    }
    // Reported for skipped and failed clients too, so the count still reaches the total. The loop
    // raises done only after this call, hence the + 1.
    if (progress) progress(done + 1, total);
  }
  if (result.failed.isEmpty())
    result.message = QStringLiteral("流动人口申报完成，谢谢合作！");
  else
    result.message = QStringLiteral("已申报%1人，以下租户申报失败：%2").arg(result.sent).arg(result.failed.join(QStringLiteral("、")));
  return result;
}
