#pragma once
#include <QString>
#include <memory>
#include <vector>

#include "common/engine/app_state.h"
#include "common/engine/dm_api.h"
#include "lodgedesk/engine/login.h"
#include "common/engine/startup.h"
#include "common/engine/grid_style.h"
#include "common/engine/records.h"
#include "platform/db/db.h"

// The main window as the data module needs it: its child windows and itself.
class MainWindowApi {
 public:
  virtual ~MainWindowApi() = default;
  virtual int childWindowCount() const = 0;
  virtual void closeChildWindow(int index) = 0;
  virtual void closeMainWindow() = 0;
};

// A shared dataset with its design: Tag 0 datasets are opened at login, in this order.
struct SharedDataset {
  QString name;
  int tag;
  QString designSql;
  QString dataSource;  // "ds" + name without "cds"; empty for scratch queries
  db::Query* query;
};

// The one data module of lodgedesk: the connection to fw.mdb, the shared datasets, the grid
// styles, the shared application state and settings, and the data engine's routines.
class TDM : public DataModule {
 public:
  // Creation: settings files into the settings, grid styles, flags cleared; no database access.
  TDM();
  ~TDM() override;
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  void DataModuleCreate();

  AppState state;
  Settings settings;
  // The alarm counters of the home page, filled by StartupMaintenance.
  HomeCounters homeCounters;
  // The toolbar and home-page commands, decided by the last successful CheckLogin.
  LoginCommands loginCommands;

  // The shared datasets, in component order.
  db::Query cdsOpr, cdsPublic, cdsPublic1, cdsTemp, cdsClient, cdsFw, cdsWx, cdsSbpc, cdsKhsj,
      cdsClient_into, cdsCb, cdsTf, cdsHx, cdsEmp, cdspublic2, cdsAdd, cdsWxtype, cdsWhtype, cdsWh,
      cdsCs, cdsZj, cdsDf, cdsSq_gg, cdsTyj, cdsQtsr_type, cdsSbxx, cdszh_type, cdsTemp1, cdsHmd,
      cdsSflx, cdsCxgrid;
  const std::vector<SharedDataset>& datasets() const { return datasets_; }
  db::Query* dataset(const QString& name) const override;

  // Remote server of the police-declaration forms (address and port set by those forms).
  QString Socket_sbAddress = QStringLiteral("127.0.0.1");
  int Socket_sbPort = 1010;

  const std::vector<GridStyle>& gridStyles() const { return gridStyles_; }
  const GridStyle& StyleYellow() const { return gridStyles_[0]; }
  const GridStyle& StyleGreen() const { return gridStyles_[1]; }
  const GridStyle& StylePink() const { return gridStyles_[2]; }
  const GridStyle& StyleWhite() const { return gridStyles_[3]; }
  // The same styles under the names the billing and house windows use.
  const GridStyle& HighlightColumnStyle() const { return StyleYellow(); }
  const GridStyle& MarkColumnStyle() const { return StyleGreen(); }
  const GridStyle& AlertRowStyle() const { return StylePink(); }

  // Connects to AppDir() + "fw.mdb", writes the server text into login.ini (key ip) and opens
  // the start-up datasets. False when the file cannot be opened or the settings row cannot be
  // loaded; a start-up dataset that fails shows its own message and still gives true.
  bool ConnectDatabase(const QString& serverText);
  // Why the last ConnectDatabase failed (a message naming the file), and what kind of failure.
  QString ConnectError() const { return connectError_; }
  db::OpenProblem ConnectProblem() const { return connectProblem_; }
  // True while the data file cannot be used at all (missing, empty, damaged or not one of this
  // program's): the only way on is restoring a backup.
  bool DataFileUnusable() const;
  // Records that reading the data file found it damaged (after it opened).
  void MarkDataFileDamaged(const QString& why);
  // What opening the file changed in its data while bringing it up to this program's version.
  QStringList UpgradeNotes() const { return upgradeNotes_; }
  // Takes an open connection in place of the file (tests and tools); closes every dataset.
  void AttachConnection(std::unique_ptr<db::Connection> connection);
  // Closes every dataset and the connection.
  void Disconnect();
  // Opens the Tag 0 datasets in order, then loads the settings row; a dataset that fails shows
  // "<name>Data Error!" and stops there.
  void OpenStartupDatasets();
  // Closes every child window of the main window, then the main window.
  void CloseAllAndExit(MainWindowApi& mainWindow);

  // Operator check at login: on success loginDate is today "yyyy-mm-dd", id and name are the
  // operator's, and rights and commands are set; on failure loginDate is empty. The code and
  // password are matched exactly, as bound parameters.
  void CheckLogin(const QString& code, const QString& password, int& operatorId, QString& operatorName,
                  QString& loginDate);

  // Data repairs and home-page counters, once per run (finance interface).
  void StartupMaintenance();
  // The home page's alarm counters and today's summary, as the data file holds them now.
  void ComputeHomeCounters();
  // Brings the counters up to date after a command: the reminder dates and the counters again
  // when something was written to the data file since they were computed, or the day changed;
  // otherwise nothing is read. True when they were computed again.
  bool RefreshHomeCounters();
  // "本月未收": the rent of the houses paid up to a day still ahead in this month and without a
  // paid bill of the month.
  static QString DueThisMonthSql(const QDate& today);
  // Every let house's reminder date: its paid-up date less its reminder days.
  void UpdateReminderDates();

  // DataModule.
  db::Connection* connection() override { return ADO.get(); }
  AppState& appState() override { return state; }
  Settings& appSettings() override { return settings; }
  db::Query& publicDataset() override { return cdsPublic; }
  int NextId(const QString& table) override;
  void NextDocNumber(int kind, QString& number) override;
  void PostWithLog(db::Query& dataset, const QString& key, const QString& tenantName) override;
  QString PostDocument(db::Query& dataset, int kind, const QString& key, const QString& tenantName,
                       const QString& action = QString()) override;
  void PostWithLogReopen(db::Query& dataset, const QString& key, const QString& tenantName) override;
  void ConfirmDelete(db::Query& dataset, const QString& label, const QString& key) override;
  void DeleteWithLog(db::Query& dataset, const QString& key, const QString& tenantName) override;
  void DeleteWhere(const QString& table, const QString& condition, bool accessDialect) override;
  void ReopenDataset(db::Query& dataset) override;
  bool CheckReviewLock(db::Query& dataset) override;
  void ReviewRecord(db::Query& dataset) override;
  void CancelReview(db::Query& dataset) override;
  void BuildSql(int kind, const QString& p1, const QString& p2, bool accessDialect,
                QString& statement) override;
  int ChangePassword(const QString& code, const QString& newPassword, const QString& oldPassword) override;
  void BuildingRentalType(const QString& buildingNumber, QString& rentalType) override;
  void BuildingHouseType(const QString& buildingNumber, QString& houseType) override;
  bool HouseIsVacant(const QString& houseId) override;
  void PaymentCycleOf(const QString& condition, QString& paymentType) override;
  bool BaseCodeUnused(int flag, const QString& code, const QString& oldCode) override;
  bool BaseKeyUnused(int flag, const QString& key) override;
  bool RowUnreferenced(int kind, int id) override;

 private:
  // The data repairs of StartupMaintenance; a statement that fails is skipped.
  void runRepairs();
  // Writes one log1 row; throws db::Error when it cannot.
  void writeAuditRow(const QString& action, const QString& key, const QString& tenantName);
  // An empty expand30 of the row being posted gets the branch name.
  void fillBranch(db::Query& dataset);
  // The id of the operator whose code and password match exactly; 0 when none does.
  qlonglong findOperator(const QString& code, const QString& password);

  std::unique_ptr<db::Connection> ADO;
  QString connectError_;
  db::OpenProblem connectProblem_ = db::OpenProblem::None;
  QStringList upgradeNotes_;
  std::vector<SharedDataset> datasets_;
  std::vector<GridStyle> gridStyles_;
};

// The program's one data module, created by the program entry before the main window.
extern TDM* DM;

// True when the installation folder is new: it holds no data file (or an empty one) and none of
// what a used installation leaves (settings files, backups, a data file set aside). Only a new
// installation gets a new data file with the administrator; one that lost its data file is
// offered a restore at login instead.
bool IsNewInstallation(const QString& dir);

