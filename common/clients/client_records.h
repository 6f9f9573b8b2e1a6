#pragma once
// The client record (table baseinfo, flag 2) as the client windows use it, without widgets: the
// SQL of their lists, the defaults of a new client, the values an ID number fills in, the picture
// files of tenants, and the whole save of a client read from an ID card.
#include <QDateTime>
#include <QString>

class DataModule;

namespace db {
class Connection;
class Query;
}
namespace devices {
class IdCardReader;
struct IdCardData;
}  // namespace devices

namespace clients {

constexpr int kFlagClient = 2;
constexpr int kFlagTenantType = 115;
constexpr int kFlagPaymentWay = 305;
// The function code of the client window.
constexpr int kClientFunction = 13;

inline const QString kClientRentsHouse = QStringLiteral("该客户有对应的房号，不能删除！");

// "iif(isnull(field),'',field) like '%text%'": rows whose field contains the typed text, a
// missing value counting as empty. The text is quoted.
QString ContainsCondition(const QString& field, const QString& text);

// The client window's lists: every active client, or those whose name and ID number contain
// the typed texts; both ordered by house code.
QString ActiveClientsSql();
QString ActiveClientsQuerySql(const QString& name, const QString& idNumber);
// The picker's lists of active clients (every one, or by name).
QString PickerClientsSql(const QString& name = QString(), bool filtered = false);
// The rental history: every client present and past, newest first, or those whose name, phone
// and ID number contain the typed texts.
QString HistorySql();
QString HistoryQuerySql(const QString& name, const QString& phone, const QString& idNumber);
// The tenant types (their codes, in query order).
QString TenantTypesSql();

// The defaults of a new client row being inserted: code = the id, the installation's company,
// expand8 1 and today as registration date; with withBranch also the branch.
void SetCreationDefaults(db::Query& row, DataModule& dm, qlonglong id, bool withBranch);

// What a (trimmed) ID number fills in: birth date and sex ("男", "女"), and the native place
// when the region table names the number's region. Nothing for an invalid number.
struct IdNumberValues {
  bool valid = false;
  QDate birth;
  QString sex;
  QString nativePlace;  // empty: leave the native place as it is
};
IdNumberValues ValuesOfIdNumber(const QString& idNumber);

// True when the client rents a house now (its house code zdb is not blank).
bool RentsHouse(const db::Query& row);
// True when a current tenancy names the client, as main tenant or co-tenant: it cannot be deleted.
bool InCurrentTenancy(db::Connection& c, qlonglong clientId);

// A name safe as part of a file name: path separators and characters a file name cannot hold
// become "_".
QString SafeFileName(const QString& name);
// The folder of tenant pictures, "image" in the installation folder, created when missing.
QString ImageFolder();
// The file a camera photo is saved to: image/<name>_<yyyymmddhhssnn>.jpg (hour, then seconds,
// then minutes), the name made safe.
QString PhotoFileName(const QString& photoName, const QDateTime& at);

// What the ID-card window collected: the card's labels and the typed entries.
struct CardEntry {
  QString name;
  QString sex;
  QString birth;        // the birth label "yyyy-mm-dd"; not a date: the birth date stays empty
  QString idNumber;
  QString nativePlace;
  QString phone;
  QString employer;
  QString bankAccount;
  QString tenantType;
};

// Why an ID-card entry cannot make a client: no name, no valid ID number or no birth date
// (nothing read from a card). Empty when it can.
QString CardEntryRefusal(const CardEntry& card);

// The port of the first USB ID-card reader.
constexpr int kIdCardReaderPort = 1001;
// One read of the card on the reader: a reader that lost its port (Authenticate gives 0) gets
// it opened again. True with the card's fields when a card was read (the reader has then written
// the card's photo file); *portOpen tells whether the port was (re)opened, when it was tried.
bool ReadIdCard(devices::IdCardReader& reader, devices::IdCardData* card, bool* portOpen = nullptr);
// What a card fills into the client entry: name, sex, ID number, the birth label "yyyy-mm-dd"
// (the card's text as it is when it is no yyyymmdd) and the native place, the address up to its
// province ("省"), empty without one.
CardEntry EntryOfCard(const devices::IdCardData& card);

// Creates the client of an ID card in the clients dataset (opened on an empty selection when
// closed): the new row with its defaults and the card's values, the card photo copied to
// image/<ID number>.bmp (replacing an earlier copy) as its picture, and the post with its audit
// row, all in one transaction. Returns the new id; 0 with a message when nothing was stored.
qlonglong CreateClientFromCard(DataModule& dm, db::Query& clients, const CardEntry& card, QString* error);

}  // namespace clients

namespace clients {

// The information query: the current check-ins (every one, or those whose house code and
// tenant name contain the typed texts), and the house, client and current bills of one.
QString StaysSql();
QString StaysQuerySql(const QString& houseCode, const QString& tenant);
QString StayHouseSql(qlonglong houseId);
QString StayClientSql(qlonglong clientId);
// lodgehome lists a stay's bills by month, lodgedesk the latest period first.
QString StayBillsSql(qlonglong houseId, const QString& tenant, bool byMonth = false);

}  // namespace clients
