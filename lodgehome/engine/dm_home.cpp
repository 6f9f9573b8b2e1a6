/*
 * Holds one database connection and lends it to a fixed set of shared queries, on which the
 * windows' record operations run. The constructor fills the query table and the file settings; a
 * connection comes later, and opening the login queries then completes the settings from cdsCs.
 * The login check turns the operator's row into rights in the shared state, which is passed on to
 * the posting, deleting and review helpers. Several lookups are handed cdsPublic as their working
 * query, so its contents should not be relied on across them.
 */
#include "lodgehome/engine/dm_home.h"

#include "common/engine/shared_datasets.h"
#include "lodgehome/stats/home_ledger.h"

#include "common/engine/dm_sql.h"
#include "common/engine/records.h"
#include "common/engine/settings.h"
#include "common/engine/sqlbuilder.h"
#include "cs_library/csAllClass.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"

namespace {
db::Error notConnected(const QString& sql = QString()) { return db::Error(QStringLiteral("not connected"), sql); }
}  // namespace

THomeDM::THomeDM() {
  struct Design {
    const char* name;
    bool atLogin;
    const char* sql;
    db::Query* q;
  };
  const Design design[] = {
      {"cdsOpr", true, "select * from baseinfo where flag = 9", &cdsOpr},
      {"cdsPublic", false, "", &cdsPublic},
      {"cdsPublic1", false, "", &cdsPublic1},
      {"cdspublic2", false, "", &cdspublic2},
      {"cdsTemp", false, "select * from baseinfo where id=0", &cdsTemp},
      {"cdsTemp1", false, "select * from baseinfo where id=0", &cdsTemp1},
      {"cdsClient", false, "select * from baseinfo where flag=2", &cdsClient},
      {"cdsFw", false, "select * from baseinfo where flag=4", &cdsFw},
      {"cdsWx", false, "select * from baseinfo where flag=6", &cdsWx},
      {"cdsSbpc", false, "select * from baseinfo where flag=8", &cdsSbpc},
      {"cdsKhsj", false, "select * from baseinfo where flag=10 order by expand9 desc", &cdsKhsj},
      {"cdsClient_into", false, "select * from client_into where istrue=1", &cdsClient_into},
      {"cdsCb", false, "select * from cb where isover=0", &cdsCb},
      {"cdsTf", false, "select * from tf", &cdsTf},
      {"cdsHx", true, "select * from baseinfo where flag = 13", &cdsHx},
      {"cdsEmp", false, "select * from baseinfo where flag=15", &cdsEmp},
      {"cdsOprlog", false, "select * from log", &cdsOprlog},
      {"cdsAdd", true, "select * from baseinfo where flag=16", &cdsAdd},
      {"cdsWxtype", true, "select * from baseinfo where flag=21", &cdsWxtype},
      {"cdsWhtype", true, "select * from baseinfo where flag=22", &cdsWhtype},
      {"cdsWh", false, "select * from baseinfo where flag=23", &cdsWh},
      {"cdsCs", true, "select * from cs", &cdsCs},
      {"cdsZj", false, "select * from baseinfo where flag =28", &cdsZj},
      {"cdsDf", false, "select * from baseinfo where flag = 29", &cdsDf},
      {"cdsSq_gg", true, "select * from baseinfo where flag =69", &cdsSq_gg},
      {"cdsTyj", false, "select * from baseinfo where flag=110 order by expand9", &cdsTyj},
      {"cdsQtsr_type", true, "select * from baseinfo where flag=114", &cdsQtsr_type},
      {"cdsSbxx", false, "select * from baseinfo where flag=112", &cdsSbxx},
      {"cdszh_type", true, "select * from baseinfo where flag=115", &cdszh_type},
      {"cdsSflx", true, records::kPaymentWaysSql, &cdsSflx},
      {"cdsTemp_web", false, "select * from baseinfo where id=0", &cdsTemp_web},
      {"cdsPublic_web", false, "", &cdsPublic_web},
  };
  // The table stores the addresses of this object's own queries, which is why the module cannot be
  // copied. Its order is the order in which OpenStartupDatasets works. Only the statement is set
  // here; a connection is bound later.
  for (const Design& d : design) {
    d.q->setSql(QString::fromUtf8(d.sql));
    datasets_.push_back({QString::fromUtf8(d.name), d.atLogin, d.q});
  }
  DataModuleCreate();
}

// Members are destroyed in reverse order of declaration, so ADO would go before the queries that
// point to it; Disconnect unbinds them first.
THomeDM::~THomeDM() { Disconnect(); }

void THomeDM::DataModuleCreate() {
  state.Product = ProductKind::Home;
  state.PickRentedOnly = false;
  state.OpenByDocNo = false;
  // These colours are 0xBBGGRR: 0x80FFFF is red 255, green 255, blue 128, and the text 0x000080 is
  // red 128, maroon. The listing row colours in web_promotion.h are 0xRRGGBB, where the same
  // maroon reads 0x800000, so values cannot be moved between the two unchanged.
  gridStyles_ = {{QStringLiteral("StyleYellow"), 0x80FFFF, 0x000080},
                 {QStringLiteral("StyleGreen"), 0xC0DCC0, 0x000080},
                 {QStringLiteral("StylePink"), 0xD5C9F1, 0x000080},
                 {QStringLiteral("StyleWhite"), 0xFFFFFF, 0x000080}};
  LoadFileSettings(settings, AppDir());
  TclassFileBase& ini = GetAllClass().FileBase;
  const QString login = AppDir() + QStringLiteral("login.ini");
  // These keys are read after LoadFileSettings, so for the fields assigned below the login1
  // section of login.ini has the last word.
  auto read = [&](const char* key) { return ini.ReadIniString(login, QStringLiteral("login1"), QLatin1String(key)); };
  settings.ServiceAddress1 = read("server1");
  settings.ServiceAddress2 = read("server2");
  settings.ServiceAddress3 = read("server3");
  settings.IdReaderModel = read("dk4");
  settings.ServiceServerName = read("zjc");
  settings.BillIncludesRent = read("sf_zj");
  settings.BirthdaySmsEnabled = read("is_dx");
}

db::Query* THomeDM::dataset(const QString& name) const { return shared_datasets::Find(datasets_, name); }

// The queries must let go of the connection before it is destroyed. Without a connection this does
// no more than unbind again.
void THomeDM::Disconnect() {
  shared_datasets::Bind(datasets_, nullptr);
  ADO.reset();
}

void THomeDM::AttachConnection(std::unique_ptr<db::Connection> connection) {
  Disconnect();
  ADO = std::move(connection);
  shared_datasets::Bind(datasets_, ADO.get());
}

// The old connection is dropped before the new one is tried, so a file that cannot be opened
// leaves the module disconnected. When a login dataset fails instead, the new connection stays
// attached and the server text is already saved. That text plays no part in opening the file.
bool THomeDM::ConnectDatabase(const QString& serverText) {
  Disconnect();
  connectError_.clear();
  auto connection = db::Connection::open(AppDir() + QStringLiteral("fw.mdb"), &connectError_);
  if (!connection) return false;
  AttachConnection(std::move(connection));
  GetAllClass().FileBase.WriteIniString(AppDir() + QStringLiteral("login.ini"), QStringLiteral("login1"),
                                        QStringLiteral("ip"), serverText);
  return OpenStartupDatasets();
}

bool THomeDM::OpenStartupDatasets() {
  connectError_.clear();
  // Closing before opening lets this run again to refresh the data. If cdsHx fails, the error
  // reads "cdsHxData Error!", cdsOpr stays open and the later login datasets, cdsCs among them,
  // are not reached.
  for (SharedDataset& d : datasets_) {
    if (!d.openedAtLogin) continue;
    try {
      d.query->close();
      d.query->open();
    } catch (const db::Error&) {
      // Without every login dataset the settings row stays unread: the login must not go on.
      connectError_ = d.name + QStringLiteral("Data Error!");
      return false;
    }
  }
  try {
    // Must follow the loop, because the settings are read from the row of cdsCs that it has
    // opened.
    LoadSettingsRow(settings, cdsCs);
  } catch (const db::Error&) {
    connectError_ = QStringLiteral("cdsCsData Error!");
    return false;
  }
  return true;
}

void THomeDM::CheckLogin(const QString& code, const QString& password, LoginRole role, int& operatorId,
                         QString& operatorName, QString& loginDate) {
  if (!ADO) throw notConnected();
  const qlonglong id = records::FindOperator(*ADO, code, password);
  // Cleared before the first early return, since an empty date is how the caller recognises a
  // refusal; the id and name arguments then keep their old values. On success they are filled, but
  // nothing here copies them into state.
  loginDate.clear();
  if (id == 0) return;
  db::Query op(ADO.get());
  op.open(QStringLiteral("select * from baseinfo where id = ") + QString::number(id));
  if (op.isEmpty()) return;
  auto on = [&op](const char* column) { return op.asBool(QLatin1String(column)); };

  loginDate = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
  operatorId = int(id);
  operatorName = op.asString(QStringLiteral("name"));

  // Every role: the tool-bar buttons and two rights.
  const std::pair<const char*, const char*> toolbar[] = {
      {"ToolButton17", "isby1"}, {"ToolButton6", "isby2"},    {"ToolButton4", "isby3"},  {"ToolButton5", "isby4"},
      {"ToolButton3", "isby5"},  {"ToolButton15", "isby6"},   {"ToolButton2", "isby7"},  {"toolbtn_hmd", "isby8"},
      {"ToolButton1", "isby9"},  {"ToolButton8", "isby21"},   {"ToolButton18", "isby22"}};
  // Emptied first so that no entry of an earlier operator remains. Two columns do double duty:
  // isby7 drives ToolButton2 and RightViewHouseDetail, isby21 drives ToolButton8 and
  // RightEditContract.
  toolbarEnabled.clear();
  for (const auto& [button, column] : toolbar) toolbarEnabled.insert(QLatin1String(button), on(column));
  state.RightViewHouseDetail = on("isby7");
  state.RightEditContract = on("isby21");

  // Cleared before the role is looked at, so for an employee or leader the map stays empty, and
  // QHash::value gives false for a caption that is absent.
  homePageEnabled.clear();
  const bool administrator = role == LoginRole::Administrator;
  toolbarVisible = administrator;
  if (!administrator) {
    // The employee and the leader work in their house windows: no other right, whatever the
    // operator's record says.
    state.RightDataOperation = state.RightReview = state.RightExport = false;
    // Switched off explicitly because state outlives a login: the rights of an administrator
    // checked earlier would otherwise stay in force.
    state.RightSettleCharges = state.RightExtraFees = state.RightBooking = state.RightForceHouseChange = false;
    return;
  }
  const std::pair<const char*, const char*> home[] = {
      {"客户资料", "isby23"},       {"房屋信息", "isby24"},       {"房屋信息顺序调整", "isby25"},
      {"每月抄表", "isby26"},       {"批量抄表", "isby27"},       {"中途补交费用", "isby28"},
      {"租户交钱", "isby29"},       {"订房登记", "isby30"},       {"信息综合查询", "isby31"},
      {"经营分析图解", "isby32"},   {"房屋信息强行变更", "isby33"}, {"短信群发收费通知", "isby34"},
      {"短信祝福", "isby35"},       {"租户生日群发祝福", "isby35"}, {"其他收入", "is_field1"},
      {"其他支出", "is_field2"},    {"设备资料管理", "is_field4"}, {"客户事件", "is_field5"}};
  // isby35 governs two captions, so the two greeting functions are switched together. Columns
  // isby26, isby28, isby30 and isby33 also set a right below, which keeps button and right in
  // step.
  for (const auto& [caption, column] : home) homePageEnabled.insert(QString::fromUtf8(caption), on(column));
  state.RightSettleCharges = on("isby26");
  state.RightExtraFees = on("isby28");
  state.RightBooking = on("isby30");
  state.RightForceHouseChange = on("isby33");
  state.RightDataOperation = on("expand17");
  state.RightReview = on("expand25");
  state.RightExport = on("is_sc");
}

int THomeDM::NextId(const QString& table) {
  if (!ADO) throw notConnected();
  return records::NextId(*ADO, table);
}

void THomeDM::NextDocNumber(int, QString&) {}

// A dataset that is neither inserting nor editing is left alone without an error, even when there
// is no connection. PostDocument throws in that case, as it has an id to return.
void THomeDM::PostWithLog(db::Query& dataset, const QString& key, const QString& tenantName) {
  const db::Query::State before = dataset.state();
  if (before != db::Query::State::Insert && before != db::Query::State::Edit) return;
  if (!ADO) throw notConnected(dataset.sql());
  records::PostWithLog(*ADO, state, dataset, key, tenantName);
}

// The callback may be unset, and calling an empty std::function would throw.
void THomeDM::ReportTenant(int kind, const QString& name, const QString& idNo, const QString& phone) {
  if (tenantReporter) tenantReporter(kind, name, idNo, phone);
}

bool THomeDM::AllowsClientRegistration(const QString& name, const QString& idNo) {
  return !registrationCheck || registrationCheck(name, idNo);
}

QString THomeDM::PostDocument(db::Query& dataset, int, const QString& key, const QString& tenantName,
                              const QString& action) {
  const db::Query::State before = dataset.state();
  if (before != db::Query::State::Insert && before != db::Query::State::Edit)
    throw db::Error(QStringLiteral("数据集不在编辑状态"), dataset.sql());
  // The transaction below covers ADO only; a dataset bound to another connection would be posted
  // outside it and could not be rolled back with the audit row.
  if (!ADO || dataset.connection() != ADO.get()) throw notConnected(dataset.sql());
  const QString idField = QStringLiteral("id");
  // An id the caller has already put into a new row is kept; an edited row keeps its own.
  const bool takeId = before == db::Query::State::Insert && dataset.isNull(idField);
  try {
    db::Transaction guard(*ADO);
    if (takeId) dataset.setValue(idField, NextId(dataset.tableName()));
    const QString word = !action.isEmpty() ? action
                         : before == db::Query::State::Insert ? QStringLiteral("新增")
                                                              : QStringLiteral("修改");
    // The audit row and the document share the transaction, so a failing post also takes back the
    // audit row written just before it. A given action is logged as it is; otherwise the word
    // follows the state on entry, "新增" for an insert and "修改" for an edit.
    records::WriteAuditRow(*ADO, state, word, key, tenantName);
    const QString id = dataset.asString(idField);
    dataset.post();
    guard.commit();
    return id;
  } catch (...) {
    // The guard has already gone out of scope here, uncommitted. The id is emptied so that a retry
    // finds it null and takes a new one, instead of posting a number that may have been used
    // meanwhile.
    if (takeId) dataset.setValue(idField, QVariant());
    throw;
  }
}

// The dataset is reopened even when there was nothing to post; an exception from the post skips
// the reopening.
void THomeDM::PostWithLogReopen(db::Query& dataset, const QString& key, const QString& tenantName) {
  PostWithLog(dataset, key, tenantName);
  ReopenDataset(dataset);
}

void THomeDM::ConfirmDelete(db::Query& dataset, const QString& label, const QString& key) {
  if (!ui::askDestructive(QStringLiteral("是否要删除该") + label)) return;
  if (!dataset.isOpen() || dataset.isEmpty()) return;
  if (!ADO) throw notConnected(dataset.sql());
  records::DeleteAsRead(*ADO, state, dataset, key, QString());
}

void THomeDM::DeleteWithLog(db::Query& dataset, const QString& key, const QString& tenantName) {
  if (!ADO) throw notConnected(dataset.sql());
  records::DeleteWithLog(*ADO, state, dataset, key, tenantName);
}

// The condition is appended as it stands, so it must bring its own "where"; an empty one deletes
// every row of the table. With table "tf" and condition "where id=5" the text is "delete * from tf
// where id=5" in the Access dialect and "delete tf where id=5" otherwise. A table text that is not
// a plain SQL name ends the call without a message.
void THomeDM::DeleteWhere(const QString& table, const QString& condition, bool accessDialect) {
  if (!ADO || !IsSqlName(table.trimmed())) return;
  ADO->tryExecute((accessDialect ? QStringLiteral("delete * from ") : QStringLiteral("delete ")) + table.trimmed() +
                  QLatin1Char(' ') + condition);
}

void THomeDM::ReopenDataset(db::Query& dataset) {
  dataset.close();
  dataset.open();
}

bool THomeDM::CheckReviewLock(db::Query& dataset) { return records::CheckReviewLock(state, dataset); }
void THomeDM::ReviewRecord(db::Query& dataset) { records::ReviewRecord(state, dataset, false); }
void THomeDM::CancelReview(db::Query& dataset) { records::CancelReview(state, dataset, false); }

// The dialect flag is ignored. Operator name and expiry days are taken at the moment of the call,
// so a statement built before they change keeps the old values.
void THomeDM::BuildSql(int kind, const QString& p1, const QString& p2, bool, QString& statement) {
  statement = BuildSqlTextFor(ProductKind::Home, kind, p1, p2, {state.OperatorName, settings.ContractExpiryDays});
}

int THomeDM::ChangePassword(const QString& code, const QString& newPassword, const QString& oldPassword) {
  if (!ADO) throw notConnected();
  return records::ChangePassword(*ADO, code, newPassword, oldPassword);
}

void THomeDM::BuildingRentalType(const QString& buildingNumber, QString& rentalType) {
  rentalType = records::BuildingRentalType(cdsPublic, buildingNumber);
}

void THomeDM::BuildingHouseType(const QString& buildingNumber, QString& houseType) {
  houseType = records::BuildingHouseType(cdsPublic, buildingNumber);
}

bool THomeDM::HouseIsVacant(const QString& houseId) { return records::HouseIsVacant(cdsPublic, houseId); }

void THomeDM::PaymentCycleOf(const QString& condition, QString& paymentType) {
  records::PaymentCycleOf(cdsPublic, condition, paymentType);
}

bool THomeDM::BaseCodeUnused(int flag, const QString& code, const QString& oldCode) {
  return records::BaseCodeUnused(cdsPublic, flag, code, oldCode);
}

bool THomeDM::BaseKeyUnused(int flag, const QString& key) { return records::BaseKeyUnused(cdsPublic, flag, key); }

// Looks for one row that still uses the id: kind 13 with id 7 asks for houses with expand8 = 7,
// and a hit returns false. Kind 12 borrows statement 3 of BuildSql, a separate numbering. Unlisted
// kinds return before cdsPublic is touched.
bool THomeDM::RowUnreferenced(int kind, int id) {
  const QString n = QString::number(id);
  QString sql;
  switch (kind) {
    case 1: sql = QStringLiteral("select * from emp where emptype_id = ") + n; break;
    case 3: sql = QStringLiteral("select * from emp where dept_id = ") + n; break;
    case 12: BuildSql(3, n, QString(), true, sql); break;
    case 13: sql = QStringLiteral("select * from baseinfo where flag=4 and expand8 = ") + n; break;
    default: return true;
  }
  return !HasRowsSql(sql, cdsPublic);
}

void THomeDM::FillChargeLedger(bool byPeriod, const QString& from, const QString& to, const QString&) {
  if (byPeriod)
    homeledger::FillLedgerByPeriodDate(*ADO, from, to);
  else
    homeledger::FillLedgerByDocDate(*ADO, from, to);
}
