/*
 * Ties a fixed table of shared queries to one database connection, which the module owns and the
 * queries borrow. The constructor gives the queries their design SQL and reads the settings files.
 * ConnectDatabase then opens fw.mdb, binds the queries through AttachConnection and has
 * OpenStartupDatasets open the Tag 0 ones before the settings row is loaded. A failure is kept in
 * connectError_ and connectProblem_, from which DataFileUnusable judges whether the file itself is
 * at fault.
 */
#include "lodgedesk/engine/dm.h"
#include "common/engine/records.h"

#include "common/engine/shared_datasets.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include "cs_library/csAllClass.h"
#include "common/engine/settings.h"
#include "common/engine/sqlbuilder.h"
#include "platform/ui/dialogs.h"

TDM* DM = nullptr;


// Each trace of earlier use gives false at once, so true needs every check to pass. A missing
// BackUp folder yields no entries and counts as no backups.
bool IsNewInstallation(const QString& dir) {
  const QDir d(dir);
  const QFileInfo data(d.filePath(QStringLiteral("fw.mdb")));
  // A zero-byte fw.mdb does not count as data, so the checks below still decide.
  if (data.exists() && data.size() > 0) return false;
  for (const char* name : {"login.ini", "fields.ini", "yqb.ini"})
    if (QFileInfo::exists(d.filePath(QLatin1String(name)))) return false;
  if (!d.entryList({QStringLiteral("fw.mdb.damaged-*"), QStringLiteral("*.jbk")}, QDir::Files).isEmpty()) return false;
  QDirIterator backups(d.filePath(QStringLiteral("BackUp")), {QStringLiteral("*.jbk")}, QDir::Files,
                       QDirIterator::Subdirectories);
  return !backups.hasNext();
}

TDM::TDM() {
  struct Design { const char* name; int tag; const char* sql; bool hasSource; db::Query* q; };
  const Design design[] = {
      {"cdsOpr", 0, "select * from baseinfo where flag = 9", true, &cdsOpr},
      {"cdsPublic", 1, "", false, &cdsPublic},
      {"cdsPublic1", 1, "", false, &cdsPublic1},
      {"cdsTemp", 1, "select * from baseinfo where id=0", false, &cdsTemp},
      {"cdsClient", 1, "select * from baseinfo where flag=2", true, &cdsClient},
      {"cdsFw", 1, "select * from baseinfo where flag=4", true, &cdsFw},
      {"cdsWx", 1, "select * from baseinfo where flag=6", true, &cdsWx},
      {"cdsSbpc", 1, "select * from baseinfo where flag=8", true, &cdsSbpc},
      {"cdsKhsj", 1, "select * from baseinfo where flag=10 order by expand9 desc", true, &cdsKhsj},
      {"cdsClient_into", 1, "select * from client_into where istrue=1", true, &cdsClient_into},
      {"cdsCb", 1, "select * from cb where isover=0", true, &cdsCb},
      {"cdsTf", 1, "select * from tf", true, &cdsTf},
      {"cdsHx", 0, "select * from baseinfo where flag = 13", true, &cdsHx},
      {"cdsEmp", 1, "select * from baseinfo where flag=15", true, &cdsEmp},
      {"cdspublic2", 1, "", false, &cdspublic2},
      {"cdsAdd", 0, "select * from baseinfo where flag=16", true, &cdsAdd},
      {"cdsWxtype", 0, "select * from baseinfo where flag=21", true, &cdsWxtype},
      {"cdsWhtype", 0, "select * from baseinfo where flag=22", true, &cdsWhtype},
      {"cdsWh", 1, "select * from baseinfo where flag=23", true, &cdsWh},
      {"cdsCs", 0, "select * from cs", true, &cdsCs},
      {"cdsZj", 1, "select * from baseinfo where flag =28", true, &cdsZj},
      {"cdsDf", 1, "select * from baseinfo where flag = 29", true, &cdsDf},
      {"cdsSq_gg", 0, "select * from baseinfo where flag =69", true, &cdsSq_gg},
      {"cdsTyj", 1, "select * from baseinfo where flag=110 order by expand9", true, &cdsTyj},
      {"cdsQtsr_type", 0, "select * from baseinfo where flag=114", true, &cdsQtsr_type},
      {"cdsSbxx", 1, "select * from baseinfo where flag=112", true, &cdsSbxx},
      {"cdszh_type", 0, "select * from baseinfo where flag=115", true, &cdszh_type},
      {"cdsTemp1", 1, "select * from baseinfo where id=0", false, &cdsTemp1},
      {"cdsHmd", 1, "select * from baseinfo where flag=111", true, &cdsHmd},
      {"cdsSflx", 0, records::kPaymentWaysSql, true, &cdsSflx},
      {"cdsCxgrid", 1, "select * from baseinfo where flag=23", true, &cdsCxgrid},
  };
  // The row order becomes the order of datasets_, which OpenStartupDatasets follows, so moving a
  // Tag 0 row changes what is already open when a later one fails.
  for (const Design& d : design) {
    const QString name = QLatin1String(d.name);
    const QString sql = QLatin1String(d.sql);
    d.q->setSql(sql);
    // mid(3) drops the leading cds: cdsOpr gives dsOpr, while cdsTemp has no source and gets an
    // empty name.
    datasets_.push_back({name, d.tag, sql, d.hasSource ? QStringLiteral("ds") + name.mid(3) : QString(), d.q});
  }
  DataModuleCreate();
}

TDM::~TDM() {
  // ADO is declared after the queries and so is destroyed before them; unbinding here keeps them
  // from holding a pointer to a connection that is gone.
  Disconnect();
  if (DM == this) DM = nullptr;
}

void TDM::DataModuleCreate() {
  state.StartupMaintenanceDone = false;
  state.PickRentedOnly = false;
  state.OpenByDocNo = false;
  // StyleYellow() to StyleWhite() read this list by index 0 to 3, so its order and length must
  // stay in step with them.
  gridStyles_ = {{QStringLiteral("StyleYellow"), 0x80FFFF, 0x000080},
                 {QStringLiteral("StyleGreen"), 0xC0DCC0, 0x000080},
                 {QStringLiteral("StylePink"), 0xD5C9F1, 0x000080},
                 {QStringLiteral("StyleWhite"), 0xFFFFFF, 0x000080}};
  LoadFileSettings(settings, AppDir());
}

db::Query* TDM::dataset(const QString& name) const { return shared_datasets::Find(datasets_, name); }

void TDM::Disconnect() {
  shared_datasets::Bind(datasets_, nullptr);
  ADO.reset();
}

void TDM::AttachConnection(std::unique_ptr<db::Connection> connection) {
  Disconnect();
  ADO = std::move(connection);
  shared_datasets::Bind(datasets_, ADO.get());
}

bool TDM::ConnectDatabase(const QString& serverText) {
  Disconnect();
  // Cleared first, so that DataFileUnusable judges this attempt and not an earlier one.
  connectError_.clear();
  connectProblem_ = db::OpenProblem::None;
  auto connection = db::Connection::open(AppDir() + QStringLiteral("fw.mdb"), &connectError_, &connectProblem_);
  if (!connection) return false;
  // Taken before the move below, after which connection is empty.
  upgradeNotes_ = connection->upgradeNotes();
  AttachConnection(std::move(connection));
  // A failed write shows its own message and is no connection failure.
  GetAllClass().FileBase.WriteIniString(AppDir() + QStringLiteral("login.ini"), QStringLiteral("login1"),
                                        QStringLiteral("ip"), serverText);
  try {
    OpenStartupDatasets();
  } catch (const db::Error& e) {
    // The settings row could not be read; the connection stays open.
    connectError_ = e.message();
    // Other read errors leave the problem at None, so the result is false while DataFileUnusable
    // is false too.
    if (e.isDamaged()) connectProblem_ = db::OpenProblem::Damaged;
    return false;
  } catch (const std::exception& e) {
    connectError_ = QString::fromUtf8(e.what());
    return false;
  }
  return true;
}

bool TDM::DataFileUnusable() const {
  return connectProblem_ == db::OpenProblem::Missing || connectProblem_ == db::OpenProblem::Damaged ||
         connectProblem_ == db::OpenProblem::Foreign;
}

void TDM::MarkDataFileDamaged(const QString& why) {
  connectError_ = why;
  connectProblem_ = db::OpenProblem::Damaged;
}

void TDM::OpenStartupDatasets() {
  for (SharedDataset& d : datasets_) {
    if (d.tag != 0) continue;
    try {
      d.query->close();
      d.query->open();
    } catch (const db::Error&) {
      ui::info(d.name + QStringLiteral("Data Error!"));
      // No exception leaves here, so ConnectDatabase still returns true. If cdsHx fails, cdsOpr
      // stays open, cdsAdd and the later ones are not reached, and the settings row is not loaded.
      return;
    }
  }
  // Comes last because it reads cdsCs, a Tag 0 dataset opened in the loop.
  LoadSettingsRow(settings, cdsCs);
}

void TDM::ReopenDataset(db::Query& dataset) {
  dataset.close();
  dataset.open();
}

void TDM::CloseAllAndExit(MainWindowApi& mainWindow) {
  const int count = mainWindow.childWindowCount();
  for (int i = 0; i < count; ++i) mainWindow.closeChildWindow(i);
  mainWindow.closeMainWindow();
}

// The unnamed flag is ignored. Operator name and expiry days are taken as they stand at the call,
// so a statement built earlier does not follow later changes.
void TDM::BuildSql(int kind, const QString& p1, const QString& p2, bool, QString& statement) {
  statement = BuildSqlText(kind, p1, p2, {state.OperatorName, settings.ContractExpiryDays});
}
