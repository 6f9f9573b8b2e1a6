/*
 * Sends one local document row to the head office and then locks it locally. The order carries the
 * meaning: refusals and the local read come first, then the connection, the replacement of the
 * remote copy, the local lock, and last a closing log call. Failures up to the lock are turned
 * into UploadError, while a failure of the closing call only adds a note to the success message.
 * Both the remote row and the local lock carry the same timestamp.
 */
#include "common/engine/upload.h"

#include <QDateTime>

#include "common/engine/document_columns.h"
#include "common/engine/download.h"
#include "platform/db/db.h"
#include "platform/remote/connection.h"
#include "platform/remote/data_packet.h"
#include "platform/remote/error.h"
#include "platform/remote/head_office_server.h"

namespace {

// An uploaded bill carries its own meter reader and no approver: js_man is cleared on the way.
const DocumentColumns& uploadedCbColumns() {
  static const DocumentColumns l = [] {
    DocumentColumns c = CbColumns();
    c.text.removeAll(QStringLiteral("js_man"));
    c.text.insert(c.text.indexOf(QStringLiteral("sf_jsr")), QStringLiteral("cb_jsr"));
    c.dateTime.removeAll(QStringLiteral("js_date"));
    return c;
  }();
  return l;
}

// The columns copied for a document table (see HeadOfficeServer::documentTable for the prefixes).
const DocumentColumns& columnsOf(const QString& table) {
  const QString t = table.toLower();
  if (t == QLatin1String("baseinfo")) return BaseinfoColumns();
  if (t.startsWith(QLatin1String("client_into"))) return ClientIntoColumns();
  if (t.startsWith(QLatin1String("tf"))) return TfColumns();
  if (t.startsWith(QLatin1String("bfy"))) return BfyColumns();
  return uploadedCbColumns();
}

// One row for the head office's table: the local row's columns, this branch as office, no lock.
remote::DataPacket copyForHeadOffice(remote::DataPacket shape, const db::Query& local, const DocumentColumns& cols,
                                     const QString& officeColumn, const QString& branch, const QDateTime& now) {
  const int row = shape.appendRow();
  // Null and empty text both arrive as null.
  for (const QString& c : cols.text) {
    const QString t = local.asString(c);
    shape.setValue(row, c, t.isEmpty() ? QVariant() : QVariant(t));
  }
  for (const QString& c : cols.yesNo) shape.setValue(row, c, local.asBool(c));
  for (const QString& c : cols.dateTime) {
    // A null date, or one that does not read as valid, is sent as null.
    const QDateTime d = local.isNull(c) ? QDateTime() : local.asDateTime(c);
    shape.setValue(row, c, d.isValid() ? QVariant(d) : QVariant());
  }
  // These three come after the column loops so that they override whatever the local row supplied.
  shape.setValue(row, officeColumn, branch);
  shape.setValue(row, QStringLiteral("js_man"), QVariant());
  shape.setValue(row, QStringLiteral("js_date"), now);
  return shape;
}

}  // namespace

QString UploadTableOf(const QString& docNo) {
  QString table, office;
  return remote::HeadOfficeServer::documentTable(docNo, &table, &office) ? table : QString();
}

QString UploadDocument(UploadContext& c, const UploadLine& line) {
  // Checks the ledger line as the caller holds it, before any database work.
  if (!line.lock.isEmpty()) throw UploadError{QStringLiteral("该单已经审核上传，无需再上传！")};
  if (line.docNo.isEmpty()) throw UploadError{QStringLiteral("请选择要上传的单号！")};
  QString table, officeColumn;
  if (!remote::HeadOfficeServer::documentTable(line.docNo, &table, &officeColumn)) throw UploadError{QStringLiteral("单号") + line.docNo + QStringLiteral("不是可以上传的单据，未上传。")};

  // The local row is read before anything is sent, so a vanished document costs the head office
  // nothing.
  db::Query local(&c.db);
  try {
    local.open(QStringLiteral("select * from ") + table + QStringLiteral(" where dj_h=") + db::quote(line.docNo));
  } catch (const db::Error& e) {
    throw UploadError{QStringLiteral("读取本地单据失败：") + e.message()};
  }
  if (local.isEmpty()) throw UploadError{QStringLiteral("本地没有找到单号") + line.docNo + QStringLiteral("，未上传。")};
  // The ledger line may be out of date, so the lock is tested again on the row just read.
  if (!local.asString(QStringLiteral("js_man")).isEmpty())
    throw UploadError{QStringLiteral("该单已经审核上传，无需再上传！")};

  try {
    // A connection failure is rethrown as UploadError, so the caller has one error type to handle.
    ConnectHeadOffice(c.link, c.address, c.portText);
  } catch (const DownloadError& e) {
    throw UploadError{e.message};
  }

  const QDateTime now = QDateTime::currentDateTime();
  // A separate copy goes to the by-reference parameter, while the uploaded row takes its office
  // from c.branch.
  QString branch = c.branch;
  // The local row is still unlocked during these calls, so after a failure here the upload can be
  // started again.
  try {
    c.link.call(QStringLiteral("Fup_flag"), {remote::byRef(branch), QStringLiteral("上传单号：") + line.docNo, "0"});
    c.link.call(QStringLiteral("FOnExecData"),
                {QStringLiteral("delete * from ") + table + QStringLiteral(" where ") + officeColumn + QStringLiteral("=") +
                 db::quote(line.office) + QStringLiteral(" and dj_h=") + db::quote(line.docNo)});
    remote::DataPacket shape;
    // Asks for id 0 to learn the table's columns; the row to insert is then built on that shape.
    c.link.call(QStringLiteral("FOnOpenData"),
                {QStringLiteral("select * from ") + table + QStringLiteral(" where id=0"), remote::byRef(shape)});
    const remote::DataPacket rows = copyForHeadOffice(shape, local, columnsOf(table), officeColumn, c.branch, now);
    // Any result but 0 counts as a refusal. The UploadError thrown here is not a remote::Error, so
    // it passes the catch below with its own message.
    if (c.link.applyInserts(QStringLiteral("dsTemp"), rows) != 0)
      throw UploadError{QStringLiteral("总公司没有接受单号") + line.docNo + QStringLiteral("，上传失败！")};
  } catch (const remote::Error& e) {
    throw UploadError{QStringLiteral("上传失败：") + e.message()};
  }

  // Stored at the head office: the local document is now locked for every operator.
  try {
    local.edit();
    local.setValue(QStringLiteral("js_man"), QStringLiteral("上传"));
    local.setValue(QStringLiteral("js_date"), now);
    local.post();
  } catch (const db::Error& e) {
    throw UploadError{QStringLiteral("单据已上传总公司，但本地未能锁定：") + e.message()};
  }

  // The document is stored and locked by now, so an error here must not be reported as a failed
  // upload: a second attempt would be refused by the lock.
  try {
    c.link.call(QStringLiteral("Fup_flag"), {remote::byRef(branch), QStringLiteral("单号上传完毕：") + line.docNo, "1"});
  } catch (const remote::Error& e) {
    return QStringLiteral("上传成功！（未能通知总公司：") + e.message() + QStringLiteral("）");
  }
  return QStringLiteral("上传成功！");
}
