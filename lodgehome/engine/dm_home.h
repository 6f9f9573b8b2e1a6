#pragma once
// The data module of lodgehome: the connection to fw.mdb, its shared datasets, the settings of
// this machine and installation, the operator check by role, and the record operations it
// shares with lodgedesk's data module.
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "common/engine/app_state.h"
#include "common/engine/dm_api.h"
#include "common/engine/grid_style.h"
#include "platform/db/db.h"

// The roles of the login: the item index of the role group.
enum class LoginRole { Employee = 0, Administrator = 1, Leader = 2 };

class THomeDM : public DataModule {
 public:
  // Creation: settings files into the settings, grid styles, flags cleared; nothing is opened.
  THomeDM();
  ~THomeDM() override;
  THomeDM(const THomeDM&) = delete;
  THomeDM& operator=(const THomeDM&) = delete;

  void DataModuleCreate();

  AppState state;
  Settings settings;

  // The shared datasets, in creation order.
  db::Query cdsOpr, cdsPublic, cdsPublic1, cdspublic2, cdsTemp, cdsTemp1, cdsClient, cdsFw, cdsWx, cdsSbpc,
      cdsKhsj, cdsClient_into, cdsCb, cdsTf, cdsHx, cdsEmp, cdsOprlog, cdsAdd, cdsWxtype, cdsWhtype, cdsWh, cdsCs,
      cdsZj, cdsDf, cdsSq_gg, cdsTyj, cdsQtsr_type, cdsSbxx, cdszh_type, cdsSflx, cdsTemp_web, cdsPublic_web;
  struct SharedDataset {
    QString name;
    bool openedAtLogin;
    db::Query* query;
  };
  const std::vector<SharedDataset>& datasets() const { return datasets_; }

  // Light yellow, light green, pink and white, all with maroon text.
  const std::vector<GridStyle>& gridStyles() const { return gridStyles_; }

  // What the last accepted operator check decided: the tool-bar buttons of the main window (by
  // object name) and the home-page buttons (by caption) it enabled or disabled, and whether the
  // tool bar shows at all (administrator only).
  QHash<QString, bool> toolbarEnabled;
  QHash<QString, bool> homePageEnabled;
  bool toolbarVisible = true;

  // Opens AppDir() + "fw.mdb", writes the server text into login.ini, opens the login datasets
  // and loads the settings row. False when the file cannot be opened or a login dataset or the
  // settings row cannot be read; connectError() then says what failed ("cdsCsData Error!").
  bool ConnectDatabase(const QString& serverText);
  QString connectError() const { return connectError_; }
  // Takes an open connection in place of the file (tests and tools); closes every dataset.
  void AttachConnection(std::unique_ptr<db::Connection> connection);
  void Disconnect();
  // Opens the login datasets in order, then loads the settings row; false at the first failure,
  // with connectError() naming the dataset.
  bool OpenStartupDatasets();

  // The operator check of the role: on success loginDate is today "yyyy-mm-dd", the operator's
  // id and name are given and the rights and buttons are set (every role: 对帐审核 with
  // RightViewHouseDetail, 错误纠正 with RightEditContract; the administrator: the home page
  // and the other seven rights; the other roles: no tool bar, the seven rights off). Refused:
  // loginDate is empty and nothing changes. Code and password are bound values; a null password
  // matches the empty one.
  void CheckLogin(const QString& code, const QString& password, LoginRole role, int& operatorId,
                  QString& operatorName, QString& loginDate);

  // DataModule.
  db::Connection* connection() override { return ADO.get(); }
  AppState& appState() override { return state; }
  Settings& appSettings() override { return settings; }
  db::Query& publicDataset() override { return cdsPublic; }
  db::Query* dataset(const QString& name) const override;
  int NextId(const QString& table) override;
  // lodgehome keeps no document numbers: the number is left alone.
  void NextDocNumber(int kind, QString& number) override;
  void PostWithLog(db::Query& dataset, const QString& key, const QString& tenantName) override;
  // Through the online session the shell hands over (none: nothing reported, every client allowed).
  void ReportTenant(int kind, const QString& name, const QString& idNo, const QString& phone) override;
  bool AllowsClientRegistration(const QString& name, const QString& idNo) override;
  std::function<void(int kind, const QString& name, const QString& idNo, const QString& phone)> tenantReporter;
  std::function<bool(const QString& name, const QString& idNo)> registrationCheck;
  // A document is found by its id: a new row gets its id, the row and its audit row are written
  // in one transaction, and the id comes back as text.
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
  void BuildSql(int kind, const QString& p1, const QString& p2, bool accessDialect, QString& statement) override;
  int ChangePassword(const QString& code, const QString& newPassword, const QString& oldPassword) override;
  void BuildingRentalType(const QString& buildingNumber, QString& rentalType) override;
  void BuildingHouseType(const QString& buildingNumber, QString& houseType) override;
  bool HouseIsVacant(const QString& houseId) override;
  void PaymentCycleOf(const QString& condition, QString& paymentType) override;
  bool BaseCodeUnused(int flag, const QString& code, const QString& oldCode) override;
  bool BaseKeyUnused(int flag, const QString& key) override;
  // Kinds 1 (employee type), 3 (department), 12 (payment type) and 13 (building); any other
  // kind counts as unreferenced.
  bool RowUnreferenced(int kind, int id) override;
  // Every house with its parking fees; the house filter is left to the ledger's list.
  void FillChargeLedger(bool byPeriod, const QString& from, const QString& to, const QString& houseFilter) override;

 private:
  std::unique_ptr<db::Connection> ADO;
  QString connectError_;
  std::vector<SharedDataset> datasets_;
  std::vector<GridStyle> gridStyles_;
};
