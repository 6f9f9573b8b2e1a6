/*
 * Imports clients from the first sheet of a workbook into the baseinfo table. ReadClientSheet
 * checks the captions and collects the rows, and RefusalOfImportRow says why a single row cannot
 * be taken. SaveImportedClients applies that same check again, then writes the accepted rows in
 * one transaction. A row refused for its content is reported and the others go on, whereas a
 * failed registration check throws and ends the import.
 */
#include "common/clients/client_import.h"

#include <QRegularExpression>

#include "common/clients/client_records.h"
#include "common/engine/dm_api.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/office/workbook.h"

namespace clients {

namespace {

// Both limits count UTF-16 units of the trimmed text.
constexpr int kMaxNameLength = 50;
constexpr int kMaxPhoneLength = 30;

// The captions a column may have: the grid's, then those people commonly give it.
const QList<QStringList>& acceptedCaptions() {
  // The position in the outer list is the sheet column, A to C. The first caption of each list is
  // the one ImportCaptions returns and messages quote, so keep it in front.
  static const QList<QStringList> captions = {
      {QStringLiteral("客户名称"), QStringLiteral("姓名"), QStringLiteral("客户姓名"), QStringLiteral("名称"),
       QStringLiteral("租户姓名"), QStringLiteral("租户名称")},
      {QStringLiteral("联系电话"), QStringLiteral("电话"), QStringLiteral("手机"), QStringLiteral("手机号"),
       QStringLiteral("手机号码"), QStringLiteral("电话号码"), QStringLiteral("联系方式")},
      {QStringLiteral("身份证号"), QStringLiteral("身份证"), QStringLiteral("身份证号码"), QStringLiteral("证件号码"),
       QStringLiteral("证件号")}};
  return captions;
}

// Removes inner spaces and line breaks too, so a caption spaced out as "姓 名" still matches "姓名".
QString bare(const QString& text) {
  QString t = text;
  t.remove(QRegularExpression(QStringLiteral("\\s")));
  return t;
}

// Why row 1 is not the captions of a client sheet, or the empty text. The ID number column may
// be left without a caption.
QString layoutProblem(const QVariantList& captions) {
  // value() yields an empty cell for a short or absent row, so an empty sheet is reported as
  // lacking its first caption.
  for (int c = 0; c < 3; ++c) {
    const QString found = bare(office::cellText(captions.value(c)));
    if (acceptedCaptions().at(c).contains(found) || (c == 2 && found.isEmpty())) continue;
    return QStringLiteral("表格不是客户资料的格式：第1行第%1列的标题应为“%2”，表格中是%3。第1行的标题依次应为：%4。")
        .arg(office::columnName(c), acceptedCaptions().at(c).first(),
             found.isEmpty() ? QStringLiteral("空的") : QStringLiteral("“%1”").arg(found.left(40)),
             ImportCaptions().join(QStringLiteral("、")));
  }
  return QString();
}

// Why a text read from a cell is no value: an Excel error value, or a formula without its
// result (read as its text after "=").
QString textProblem(const QString& text) {
  const QString t = text.trimmed();
  // Wrapped back into a FormulaCell so that cellProblem judges it as a formula and not as ordinary
  // text.
  if (t.startsWith(QLatin1Char('='))) return office::cellProblem(QVariant::fromValue(office::FormulaCell{t.mid(1)}));
  return office::cellProblem(t);
}

}  // namespace

QStringList ImportCaptions() {
  return {acceptedCaptions().at(0).first(), acceptedCaptions().at(1).first(), acceptedCaptions().at(2).first()};
}

// The list is emptied first, and a failure returns false with the reason in error when that is
// given. Cell texts are passed on untrimmed; judging them is left to RefusalOfImportRow.
bool ReadClientSheet(const QString& path, QList<ImportRow>* rows, QString* error, int* rowsBeyond) {
  rows->clear();
  office::Sheet sheet;
  if (!office::readFirstSheet(path, &sheet, {kLastImportRow, 3, 1000}, error)) return false;
  const auto refuse = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (const QString problem = layoutProblem(sheet.rows.value(0)); !problem.isEmpty()) return refuse(problem);
  // Sheet row 2 is index 1.
  for (int r = 1; r < sheet.rows.size(); ++r) {
    const QVariantList& cells = sheet.rows.at(r);
    ImportRow row{office::cellText(cells.value(0)), office::cellText(cells.value(1)), office::cellText(cells.value(2))};
    // Skipped rows leave no gap, so positions in the list differ from sheet rows: with names in
    // rows 2 and 4 and none in row 3, row 4 becomes item 2, the number later messages use.
    if (row.name.trimmed().isEmpty()) continue;
    rows->append(row);
  }
  // Set before the empty check, so the caller gets the count even when no client was found.
  if (rowsBeyond) *rowsBeyond = sheet.rowsBeyond;
  if (rows->isEmpty()) {
    QString why = QStringLiteral("没有找到客户资料：第一个工作表“%1”第2行至第%2行的A列（客户名称）都是空的。")
                      .arg(sheet.name)
                      .arg(kLastImportRow);
    if (sheet.sheetCount > 1)
      why += QStringLiteral("只读取第一个工作表，工作簿中的其他%1个工作表没有读取。").arg(sheet.sheetCount - 1);
    return refuse(why);
  }
  return true;
}

bool IsPhoneText(const QString& text) {
  static const QRegularExpression shape(QStringLiteral("^\\+?[0-9(][0-9 ()/-]*$"));
  // A date such as 2024-01-15 fits the phone shape and has eight digits, enough to pass, so it has
  // to be excluded separately.
  static const QRegularExpression date(QStringLiteral("^\\d{4}[-/.]\\d{1,2}[-/.]\\d{1,2}$"));
  const QString t = text.trimmed();
  if (t.size() > kMaxPhoneLength || !shape.match(t).hasMatch() || date.match(t).hasMatch()) return false;
  int digits = 0;
  for (const QChar ch : t) digits += ch.isDigit() ? 1 : 0;
  // Counts digits without punctuation: "+86 (10) 1234-5678" has 12 and passes, "123-456" has 6 and
  // fails.
  return digits >= 7 && digits <= 20;
}

QString RefusalOfImportRow(const ImportRow& row) {
  const QStringList captions = ImportCaptions();
  const QString texts[] = {row.name, row.phone, row.idNumber};
  // Cell problems come first for all three columns; otherwise a formula text in the name column
  // would pass as a name. The ID number gets no further check here.
  for (int c = 0; c < 3; ++c)
    if (const QString problem = textProblem(texts[c]); !problem.isEmpty()) return captions.at(c) + problem + QStringLiteral("！");
  if (row.name.trimmed().isEmpty()) return QStringLiteral("客户名称不能为空！");
  if (row.name.trimmed().size() > kMaxNameLength) return QStringLiteral("客户名称超过%1个字！").arg(kMaxNameLength);
  if (row.phone.trimmed().isEmpty()) return QStringLiteral("联系电话不能为空！");
  if (!IsPhoneText(row.phone)) return QStringLiteral("联系电话不是电话号码！");
  return QString();
}

// Throws db::Error without the data right or a connection. Otherwise the result holds the new ids
// and a message for each refused row.
ImportResult SaveImportedClients(DataModule& dm, const QList<ImportRow>& rows) {
  if (!dm.appState().RightDataOperation) throw db::Error(kNoDataRight, QString());
  db::Connection* connection = dm.connection();
  if (!connection) throw db::Error(QStringLiteral("没有连接数据库"), QString());
  ImportResult result;
  // Pointers into the caller's list, which stays unchanged during the call; they also let a row's
  // number be recovered later.
  QList<const ImportRow*> accepted;
  for (int i = 0; i < rows.size(); ++i) {
    const QString reason = RefusalOfImportRow(rows.at(i));
    if (reason.isEmpty())
      accepted.append(&rows.at(i));
    else
      result.refused.append(QStringLiteral("第%1条数据，%2").arg(i + 1).arg(reason));
  }
  // With nothing to write, the refusals are returned before a query or transaction is opened.
  if (accepted.isEmpty()) return result;
  // Every new client passes the program's registration check (lodgehome: the alliance blacklist)
  // before anything is written; the first one it refuses stops the import.
  for (const ImportRow* row : accepted) {
    // The subtraction gives the row's index in the full list, refused rows included: the third row
    // is at offset 2 and is reported as 3.
    if (!dm.AllowsClientRegistration(row->name.trimmed(), row->idNumber.trimmed()))
      throw db::Error(QStringLiteral("第%1条数据（%2）没有通过客户登记核对").arg(row - rows.constData() + 1).arg(row->name.trimmed()),
                      QString());
  }
  db::Query clients(connection);
  // The narrow filter provides the table's columns for inserting without loading the stored
  // clients.
  clients.open(QStringLiteral("select * from baseinfo where flag=2 and id=0"));
  // Opened after the registration checks, so a refusal there happens before any transaction
  // exists.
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
  // Reached only when every accepted row has been posted; an exception in the loop skips both the
  // commit and the returned ids.
  transaction.commit();
  return result;
}

}  // namespace clients
