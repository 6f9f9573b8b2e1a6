/*
 * Reads clients from the first sheet of a workbook, checks them and stores the good ones in
 * baseinfo. ReadClientSheet turns cells into text rows; SaveImportedClients sorts these with
 * RefusalOfImportRow and inserts the accepted ones in one transaction. A refused row does not hold
 * up the others, but a failing insert stops the whole import before its commit.
 */
#include "lodgedesk/clients/client_import.h"

#include "lodgedesk/clients/ascidnum.h"
#include "lodgedesk/clients/client_records.h"
#include "common/engine/dm_api.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/office/workbook.h"

namespace clients {

namespace {

QString cellText(const QVariantList& row, int column) {
  // Rows can be shorter than three cells; a missing cell reads as empty text, like a null one.
  if (column >= row.size() || row.at(column).isNull()) return QString();
  const QVariant& v = row.at(column);
  // Phones and ID numbers typed as numbers come back as doubles: write them without exponent.
  if (v.typeId() == QMetaType::Double) {
    const double d = v.toDouble();
    // A whole number is written digit by digit: 13800138000.0 gives "13800138000". A value such as
    // 12.5 fails the comparison and keeps its fraction below.
    if (d == static_cast<double>(static_cast<qlonglong>(d))) return QString::number(static_cast<qlonglong>(d));
    return QString::number(d, 'g', 15);
  }
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  return v.toString();
}

}  // namespace

bool ReadClientSheet(const QString& path, QList<ImportRow>* rows, QString* error) {
  QList<office::Sheet> sheets;
  if (!office::readWorkbook(path, &sheets, error)) return false;
  // Cleared only after a successful read, so a failure leaves the caller's list as it was. A
  // workbook without sheets counts as success with no rows.
  rows->clear();
  if (sheets.isEmpty()) return true;
  const QList<QVariantList>& sheet = sheets.first().rows;
  // Sheet row 2 is index 1.
  for (int r = 1; r < sheet.size() && r < kLastImportRow; ++r) {
    const QVariantList& cells = sheet.at(r);
    ImportRow row{cellText(cells, 0), cellText(cells, 1), cellText(cells, 2)};
    // Nameless rows are dropped here without a message, so the row number in a later refusal
    // counts the rows kept, not the sheet's rows.
    if (row.name.trimmed().isEmpty()) continue;
    rows->append(row);
  }
  return true;
}

QString RefusalOfImportRow(const ImportRow& row) {
  if (row.name.trimmed().isEmpty()) return QStringLiteral("客户名称不能为空！");
  if (row.phone.trimmed().isEmpty()) return QStringLiteral("联系电话不能为空！");
  const QString id = row.idNumber.trimmed();
  TIDNumInfo info;
  // The ID number may be missing, but one that is given has to parse, and for kind 1 its check
  // must also be 2.
  if (!id.isEmpty() && (!ParseIdNumber(id, info) || (info.kind == 1 && info.check != 2)))
    return QStringLiteral("身份证号不正确！");
  return QString();
}

ImportResult SaveImportedClients(DataModule& dm, const QList<ImportRow>& rows) {
  if (!dm.appState().RightDataOperation) throw db::Error(kNoDataRight, QString());
  db::Connection* connection = dm.connection();
  if (!connection) throw db::Error(QStringLiteral("没有连接数据库"), QString());
  ImportResult result;
  // Holds pointers into the caller's list, which must stay unchanged until the inserts are done.
  QList<const ImportRow*> accepted;
  for (int i = 0; i < rows.size(); ++i) {
    const QString reason = RefusalOfImportRow(rows.at(i));
    if (reason.isEmpty())
      accepted.append(&rows.at(i));
    else
      result.refused.append(QStringLiteral("第%1条数据，%2").arg(i + 1).arg(reason));
  }
  if (accepted.isEmpty()) return result;
  db::Query clients(connection);
  // Opened for its columns, as a target for the inserts below.
  clients.open(QStringLiteral("select * from baseinfo where flag=2 and id=0"));
  db::Transaction transaction(*connection);
  for (const ImportRow* row : accepted) {
    const qlonglong id = dm.NextId(QStringLiteral("baseinfo"));
    clients.insert();
    clients.setValue(QStringLiteral("id"), id);
    clients.setValue(QStringLiteral("flag"), kFlagClient);
    clients.setValue(QStringLiteral("expand15"), Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    clients.setValue(QStringLiteral("name"), row->name);
    clients.setValue(QStringLiteral("expand4"), row->phone);
    clients.setValue(QStringLiteral("expand2"), row->idNumber);
    clients.post();
    result.ids.append(id);
  }
  // Reached only when every accepted row was posted. An exception before it also loses the result,
  // so the caller never gets ids of uncommitted clients.
  transaction.commit();
  return result;
}

}  // namespace clients
