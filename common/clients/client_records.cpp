/*
 * Builds the SQL of the client, picker, history and stay lists, and turns ID numbers and card data
 * into client values. The query texts share one containing-text condition, so a typed filter
 * behaves alike in each list. On the card path ReadIdCard fetches the raw data, EntryOfCard turns
 * it into an entry, CardEntryRefusal judges that entry and CreateClientFromCard stores it.
 * CreateClientFromCard does not run the refusal checks itself, so a caller has to ask for them
 * first. Picture names pass through SafeFileName before they join the image folder's path.
 */
#include "common/clients/client_records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/clients/ascidnum.h"
#include "common/engine/dm_api.h"
#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "platform/devices/id_card_reader.h"

namespace clients {
namespace {

// Ends inside its where clause, so PickerClientsSql can narrow it by appending " and ..." and can
// also use it unchanged.
const QString kPickerColumns =
    QStringLiteral("select id,expand8,name,expand1,expand2,expand4,expand5,expand9,code,expand7,expand15,flag "
                   "from baseinfo where flag=2 and istrue=true");

}  // namespace

// For field "name" and text "张" the result is iif(isnull(name),'',name) like '%张%'. An empty text
// gives '%%', which matches every row, nulls included because they become ''. The field goes into
// the SQL unquoted, so it must be a fixed column name and not typed text. The pattern is appended
// after arg() has run, so a "%1" typed by the user is not taken for a placeholder.
QString ContainsCondition(const QString& field, const QString& text) {
  return QStringLiteral("iif(isnull(%1),'',%1) like ").arg(field) + db::quote(QLatin1Char('%') + text + QLatin1Char('%'));
}

QString ActiveClientsSql() {
  return QStringLiteral("select * from baseinfo where flag=2 and istrue=true order by zdb");
}

// Both conditions are always present; a box left empty simply restricts nothing.
QString ActiveClientsQuerySql(const QString& name, const QString& idNumber) {
  return QStringLiteral("select * from baseinfo where flag=2 and istrue=true and ") +
         ContainsCondition(QStringLiteral("name"), name) + QStringLiteral(" and ") +
         ContainsCondition(QStringLiteral("expand2"), idNumber) + QStringLiteral(" order by zdb");
}

QString PickerClientsSql(const QString& name, bool filtered) {
  if (!filtered) return kPickerColumns;
  return kPickerColumns + QStringLiteral(" and ") + ContainsCondition(QStringLiteral("name"), name);
}

QString HistorySql() { return QStringLiteral("select * from baseinfo where flag=2 order by id desc"); }

// Has no istrue condition, unlike the active lists, which is what keeps former clients in the
// result.
QString HistoryQuerySql(const QString& name, const QString& phone, const QString& idNumber) {
  return QStringLiteral("select * from baseinfo where flag=2 and ") + ContainsCondition(QStringLiteral("name"), name) +
         QStringLiteral(" and ") + ContainsCondition(QStringLiteral("expand4"), phone) + QStringLiteral(" and ") +
         ContainsCondition(QStringLiteral("expand2"), idNumber) + QStringLiteral(" order by id desc");
}

QString TenantTypesSql() { return QStringLiteral("select * from baseinfo where flag=115"); }

// The row must already be in insert state with its id drawn, since the code is that id as text.
// Nothing is posted here; that stays with the caller.
void SetCreationDefaults(db::Query& row, DataModule& dm, qlonglong id, bool withBranch) {
  row.setValue(QStringLiteral("code"), QString::number(id));
  row.setValue(QStringLiteral("expand7"), dm.appSettings().DefaultClientCompany);
  row.setValue(QStringLiteral("expand8"), 1);
  row.setValue(QStringLiteral("expand15"), Clock::today());
  if (withBranch) row.setValue(QStringLiteral("expand30"), dm.appSettings().BranchName);
}

// The region lookup is separate from validity: a number that parses but whose region is not found
// still returns valid with birth date and sex, only with an empty native place.
IdNumberValues ValuesOfIdNumber(const QString& idNumber) {
  IdNumberValues v;
  TIDNumInfo info;
  if (idNumber.isEmpty() || !ParseIdNumber(idNumber, info)) return v;
  v.valid = true;
  if (FillRegionName(info)) v.nativePlace = info.regionName;
  v.birth = info.birthDate;
  if (info.sex == 1) v.sex = QStringLiteral("男");
  if (info.sex == 2) v.sex = QStringLiteral("女");
  return v;
}

bool RentsHouse(const db::Query& row) { return !row.asString(QStringLiteral("zdb")).trimmed().isEmpty(); }

// For client 7 the condition reads kh_id=7 or kh_id1=7 and so on up to kh_id5=7. The brackets
// around it are needed because "and" binds tighter than "or": without them istrue=true would apply
// to kh_id alone and ended tenancies would count through the other columns.
bool InCurrentTenancy(db::Connection& c, qlonglong clientId) {
  const QString id = QString::number(clientId);
  QString any = QStringLiteral("kh_id=") + id;
  for (int i = 1; i <= 5; ++i) any += QStringLiteral(" or kh_id%1=").arg(i) + id;
  return c.scalar(QStringLiteral("select count(*) from client_into where istrue=true and (") + any + QLatin1Char(')'))
             .toLongLong() > 0;
}

// The checks run in order and the first failure gives the message, so a blank name is reported
// before a bad number. The birth text must match yyyy-MM-dd exactly, the form EntryOfCard
// produces.
QString CardEntryRefusal(const CardEntry& card) {
  if (card.name.trimmed().isEmpty()) return QStringLiteral("姓名不能为空！");
  if (!ValuesOfIdNumber(card.idNumber.trimmed()).valid) return QStringLiteral("身份证号不正确,请先读身份证！");
  if (!QDate::fromString(card.birth.trimmed(), QStringLiteral("yyyy-MM-dd")).isValid())
    return QStringLiteral("出生日期不正确,请先读身份证！");
  return QString();
}

// Replaces character by character, so the length stays the same: "a/b:c" becomes "a_b_c" and ".."
// becomes "__". An empty name stays empty.
QString SafeFileName(const QString& name) {
  QString out = name;
  for (QChar& c : out) {
    // Codes below 0x20 are control characters, which Windows does not allow in file names either.
    if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
  }
  // "." and ".." alone would name a folder.
  if (out == QLatin1String(".") || out == QLatin1String("..")) out.fill(QLatin1Char('_'));
  return out;
}

QString ImageFolder() {
  const QString folder = paths::installFile(QStringLiteral("image"));
  QDir().mkpath(folder);
  return folder;
}

QString PhotoFileName(const QString& photoName, const QDateTime& at) {
  return ImageFolder() + QLatin1Char('/') + SafeFileName(photoName) + QLatin1Char('_') +
         at.toString(QStringLiteral("yyyyMMddhhssmm")) + QStringLiteral(".jpg");
}

// The variable r carries the result of Authenticate or, after a reopening, that of InitComm; both
// report success as 1, so one test serves both ways. A result other than 0 or 1 fails at once
// without touching the port. On failure *card keeps its old content, and *portOpen is written only
// when a reopening was tried.
bool ReadIdCard(devices::IdCardReader& reader, devices::IdCardData* card, bool* portOpen) {
  int r = reader.Authenticate();
  if (r == 0) {
    reader.CloseComm();
    r = reader.InitComm(kIdCardReaderPort);
    if (portOpen) *portOpen = r == 1;
  }
  QByteArray record;
  if (r != 1 || reader.ReadBaseMsg(&record) != 1) return false;
  *card = devices::DecodeIdCardRecord(record);
  return true;
}

CardEntry EntryOfCard(const devices::IdCardData& card) {
  CardEntry e;
  e.name = card.name;
  e.sex = card.sex;
  // Eight characters are taken as yyyymmdd: "19900131" becomes "1990-01-31".
  e.birth = card.birth.size() == 8
                ? card.birth.left(4) + QLatin1Char('-') + card.birth.mid(4, 2) + QLatin1Char('-') + card.birth.mid(6, 2)
                : card.birth;
  e.idNumber = card.idNumber;
  // For "湖南省长沙市" the index is 2, so the native place is "湖南", without the "省" itself.
  const qsizetype province = card.address.indexOf(QStringLiteral("省"));
  e.nativePlace = province >= 0 ? card.address.left(province) : QString();
  return e;
}

// A null connection is thrown as db::Error inside the try, so it reaches the caller as 0 and a
// message like a database failure does. The dataset is the caller's and may already be open on
// other rows; the new row is then inserted there.
qlonglong CreateClientFromCard(DataModule& dm, db::Query& clients, const CardEntry& card, QString* error) {
  db::Connection* connection = dm.connection();
  try {
    if (!connection) throw db::Error(QStringLiteral("没有连接数据库"), QString());
    if (!clients.isOpen()) {
      clients.setConnection(connection);
      clients.open(QStringLiteral("select * from baseinfo where id=0"));
    }
    // The card photo's copy, named after the ID number; a failed copy leaves the picture empty.
    QString picture;
    const QString photo = devices::IdCardPhotoFile();
    if (QFileInfo::exists(photo)) {
      // QFile::copy refuses to overwrite, so an earlier picture of the same ID number has to be
      // removed first.
      const QString copy = ImageFolder() + QLatin1Char('/') + SafeFileName(card.idNumber) + QStringLiteral(".bmp");
      QFile::remove(copy);
      if (QFile::copy(photo, copy)) picture = copy;
    }
    db::Transaction transaction(*connection);
    // The id is needed before the defaults are set, because the code is derived from it.
    const qlonglong id = dm.NextId(QStringLiteral("baseinfo"));
    clients.insert();
    clients.setValue(QStringLiteral("id"), id);
    clients.setValue(QStringLiteral("flag"), kFlagClient);
    SetCreationDefaults(clients, dm, id, false);
    clients.setValue(QStringLiteral("name"), card.name);
    clients.setValue(QStringLiteral("expand2"), card.idNumber);
    clients.setValue(QStringLiteral("expand1"), card.sex);
    // A birth label that is no date leaves expand9 unset instead of failing the save.
    const QDate birth = QDate::fromString(card.birth, QStringLiteral("yyyy-MM-dd"));
    if (birth.isValid()) clients.setValue(QStringLiteral("expand9"), birth);
    clients.setValue(QStringLiteral("expand5"), card.nativePlace);
    clients.setValue(QStringLiteral("expand4"), card.phone);
    // Employer and tenant type go where the client window keeps them.
    clients.setValue(QStringLiteral("qymc"), card.employer);
    clients.setValue(QStringLiteral("expand19"), card.bankAccount);
    clients.setValue(QStringLiteral("dxze"), card.tenantType);
    if (!picture.isEmpty()) clients.setValue(QStringLiteral("tp"), picture);
    // Must come before the commit, so that the row and its log entry are stored together.
    dm.PostWithLog(clients, QString(), card.name);
    transaction.commit();
    return id;
  } catch (const db::Error& e) {
    // A failure between insert() and the post leaves the dataset in an edit state. Cancelling
    // brings the caller's dataset back to browsing, and an error from the cancel is swallowed so
    // that the first cause is the one reported.
    if (clients.state() != db::Query::State::Browse) {
      try {
        clients.cancel();
      } catch (const db::Error&) {
      }
    }
    if (error) *error = QStringLiteral("客户资料保存失败，数据未作任何修改：") + e.message();
    return 0;
  }
}

}  // namespace clients

namespace clients {

QString StaysSql() { return QStringLiteral("select * from client_into where istrue=true order by fw_code"); }

QString StaysQuerySql(const QString& houseCode, const QString& tenant) {
  return QStringLiteral("select * from client_into where istrue=true and ") + ContainsCondition(QStringLiteral("fw_code"), houseCode) +
         QStringLiteral(" and ") + ContainsCondition(QStringLiteral("zkhname"), tenant) + QStringLiteral(" order by fw_code");
}

QString StayHouseSql(qlonglong houseId) {
  return QStringLiteral("select * from baseinfo where flag=4 and id=") + QString::number(houseId);
}

QString StayClientSql(qlonglong clientId) {
  return QStringLiteral("select * from baseinfo where flag=2 and id=") + QString::number(clientId);
}

// The tenant must equal lxr exactly here, whereas StaysQuerySql accepts a part of the name.
QString StayBillsSql(qlonglong houseId, const QString& tenant, bool byMonth) {
  return QStringLiteral("select * from cb where istrue=true and fw_id=") + QString::number(houseId) +
         QStringLiteral(" and lxr=") + db::quote(tenant) +
         (byMonth ? QStringLiteral(" order by thismonth") : QStringLiteral(" order by cb_update desc"));
}

}  // namespace clients
