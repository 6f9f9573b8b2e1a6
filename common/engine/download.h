#pragma once
// Downloads from the head office's application server into this branch's database: the base
// data, the bills to charge, and one document by its number. No widgets: the window passes its
// progress sinks and shows what comes back.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Connection;
class Query;
}  // namespace db
namespace remote {
class Connection;
class DataPacket;
}  // namespace remote

// The values every downloaded row gets besides the head office's own: this branch and now.
struct DownloadStamp {
  QString branch;
  QDateTime now;
};

// Append row `row` of the packet to the target dataset (open on the table, usually with a
// condition that finds nothing) with the columns of the table's copy list, and post it.
// A column missing in the packet or the table throws (remote::Error or db::Error).
void InsertDownloadedBaseinfo(db::Query& target, const remote::DataPacket& source, int row,
                              const DownloadStamp& stamp);
void InsertDownloadedClientInto(db::Query& target, const remote::DataPacket& source, int row,
                                const DownloadStamp& stamp);
void InsertDownloadedBfy(db::Query& target, const remote::DataPacket& source, int row,
                         const DownloadStamp& stamp);
void InsertDownloadedCb(db::Query& target, const remote::DataPacket& source, int row,
                        const DownloadStamp& stamp);
void InsertDownloadedTf(db::Query& target, const remote::DataPacket& source, int row,
                        const DownloadStamp& stamp);
// Replaces the settings row by the packet's first row (iszc true). An empty packet keeps the
// local row and only sets iszc, so the table never ends up without its row.
void ReplaceSettingsRow(db::Connection& db, const remote::DataPacket& source);

// The keys that down_txt's texts fill, in order: kind "0" fields.ini [Ffield], "1" login.ini
// [login1].
QStringList DownloadedTextKeys(const QString& kind);
// Splits a "|"-joined text over the keys: each key but the last takes the text before the first
// "|" (the empty text when none is left); the last key takes the rest.
QStringList SplitDownloadedText(const QString& text, int keyCount);

// A download failed: the message to show. Nothing of that download was written locally.
struct DownloadError {
  QString message;
};

// What a download needs around it. The branch name is passed to the server by reference, so the
// server may change it; `nextId` records the next id of a table (the data module's NextId).
struct DownloadContext {
  remote::Connection& link;
  db::Connection& db;
  QString& branch;
  QString appDir;  // with trailing separator: appDir + "login.ini"
  std::function<int(const QString& table)> nextId;
  std::function<void(int step)> stepProgress;          // base data: 0..6
  std::function<void(int done, int total)> rowProgress; // rows of the packet being applied
  // Asks once before the base data replaces the local operators and settings row; false
  // leaves everything as it was. None: go ahead.
  std::function<bool(const QString& question)> confirm;
  // Moves the money of a downloaded bill ("cb") or extra fee ("bfy"): called inside the download's
  // transaction with the local copy as it was (`local`, empty when there was none) and the row as
  // downloaded, so the house moves by the document's change as a correction moves it. Set by the
  // window from the billing commands; without it a money document is not downloaded.
  std::function<void(const QString& table, const db::Query& local, const db::Query& downloaded)> moneyOfDocument;
};

// The result when the data was written but the closing note to the head office failed.
QString NotNotifiedText();

// Opens the connection when it is not open: address, port text, server "server_updown.updown".
// Throws DownloadError("连接总公司服务器失败！").
void ConnectHeadOffice(remote::Connection& link, const QString& address, const QString& portText);

// Base data: operators and other records (kinds 0 and 4), check-ins (1), the settings row (2),
// then the fields.ini and login.ini texts. Everything is fetched before anything is written;
// the table writes run in one transaction, and the ini files are written only once it has
// committed. Local operators are replaced only when the head office sends operators of its own,
// and only after confirm() agreed; each of those arrives, under a new id where a local record of
// another kind holds its id, and a download that would leave no operator who can log in is
// refused whole (DownloadError). Returns "基础数据下载完毕！" (NotNotifiedText() when only the
// closing note failed, "基础数据下载已取消，本地数据未改变。" when not confirmed); throws
// DownloadError.
QString DownloadBaseData(DownloadContext& c, const QString& dbName);
// Bills of the months to charge (kind 3). A bill of a house and month that already has a bill of
// its current stay here is not taken (it would charge the month twice): the message names each
// such house and month after "抄表数据下载完成！". Throws DownloadError.
QString DownloadMeterData(DownloadContext& c, const QString& dbName);
// One document by number, replacing the local copy in one transaction; a bill or an extra fee
// moves its house's balance by its change (moneyOfDocument). Returns the result
// lines ("下载覆盖成功！", "总公司数据库里没有该单号！", or none for a number of no known
// kind); throws DownloadError.
QStringList DownloadDocument(DownloadContext& c, const QString& dbName, const QString& number);
