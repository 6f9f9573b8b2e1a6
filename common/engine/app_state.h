#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "platform/core/money.h"

// The two programs that host the shared windows: lodgedesk and lodgehome.
enum class ProductKind { Desk, Home };

// The application state shared by every window of lodgedesk for the whole run: the current
// function, the operator and the operator's rights, the house and client handed from one form
// to the next, and a few flags. Everything starts empty, zero or false.
struct AppState {
  // Dispatch.
  int CurrentFunctionCode = 0;
  int PreviousFunctionCode = 0;
  QString CurrentFunctionTitle;  // status bar and the gn column of audit rows
  QString InterfaceMode;         // "1" finance interface, "2" business interface
  // The program whose data module hosts the shared windows, set once by each program's main;
  // the shared windows differ in a few places.
  ProductKind Product = ProductKind::Desk;

  // Operator and rights, set at login.
  QString OperatorName;
  // The role chosen at login in lodgehome: 0 员工 employee, 1 管理员 administrator, 2 领导 leader.
  int LoginRole = 1;
  bool RightDataOperation = false;
  bool RightReview = false;
  bool RightExport = false;
  bool RightSettleCharges = false;
  bool RightExtraFees = false;
  bool RightEditContract = false;
  bool RightForceHouseChange = false;
  bool RightViewHouseDetail = false;
  bool RightBooking = false;

  // Hand-over between forms.
  QString CurHouseId;  // empty after a picker means cancelled
  QString CurHouseCode;
  QString CurHouseInnerCode;
  QString CurHouseBranch;
  QString CurHouseBalance;
  QString CurHouseWaterMeter;
  QString CurHouseElecMeter;
  QDateTime CurHouseRentValidUntil;  // its zjyxq
  QString CurContractPaidTo;
  QString CurClientId;
  QString CurClientName;
  QString CurClientPhone;
  QString CurClientIdNo;
  // The parking space handed over by the parking-space picker (lodgehome); empty id: none picked.
  QString CurSpaceId;
  QString CurSpaceCode;
  QString CurSpaceTenant;
  // Check-out hand-over: hot water, cold water, electricity, gas.
  std::array<QString, 4> CheckoutPrevReadings;
  std::array<QString, 4> CheckoutReadings;
  std::array<double, 4> CheckoutUsages{};
  std::array<double, 4> CheckoutMeterFees{};  // yuan, unrounded
  std::array<QString, 4> CheckoutMeterPrices;  // z1..z4 of the house
  Money CheckoutBalance;                       // the house's yskye
  // Cold water by the head as the readings' fees counted it (the house's fee a person times the
  // stay's persons); unset when the house meters cold water.
  std::optional<Money> CheckoutPerPersonWater;
  // The deposits the stay had taken when the check-out record was started; a save whose stay's
  // deposits changed since is refused as stale. Unset when no record was started.
  std::optional<Money> CheckoutDepositsTaken;
  // The house and its rent, rent steps and fee bases as the check-in window's last computation of
  // the first period's charges read them; a check-in saved after they changed is refused as stale.
  QString CheckinHouseTerms;
  QString PhotoPath;    // last picture taken by a camera form; stored by ReviewRecord
  QString PrintNotice;  // "公告：" and the text, or empty
  // The key of the base-data record whose edit began last (its code, or a building's number);
  // handed back to the record controller's save as the old key.
  QString EditOldCode;
  // lodgehome: the online account's defaults that its login fetches, used by the house windows
  // and the batch creation for the listing fields of new houses; empty until fetched.
  QString ServiceCompany;      // contact
  QString ServicePhone;        // letting phone
  QString ServiceCompanyName;  // company name
  QString ServicePhoto;        // default picture path
  QString ServiceCity;         // chooses the district list
  // Advanced whenever a base-data editor closes: windows holding lists of house types,
  // buildings or payment ways read them again when next activated (ui::refillOnActivation).
  int BaseDataChanges = 0;

  // Flags.
  bool LoginCancelled = false;
  bool PickRentedOnly = false;
  bool OpenByDocNo = false;
  bool StartupMaintenanceDone = false;
};

// The message of data-changing actions for an operator without the data right.
inline const QString kNoDataRightMessage = QStringLiteral("你没数据操作权力，不能操作数据！");
// The message of grid export without the export right.
inline const QString kNoExportRightMessage = QStringLiteral("没有导出权力！");

// Settings of this machine (login.ini, section login1), of the display names (fields.ini,
// section Ffield) and of the installation (the settings row of table cs). A switch is on only
// when its value is exactly "1".
struct Settings {
  // login.ini, in the order they are read.
  QString HeadOfficeAddress;   // server_ip
  QString HeadOfficeDbName;    // server_dataname
  QString ServerIp;            // ip
  QString ServicePort;         // dk
  QString FeesMonthly;         // fyx_sf
  QString PrintCheckoutAtOnce; // dy_tf
  QString PromptNoticeOnPrint; // is_dy_tz
  QString PrintReceiptAtOnce;  // is_dy_sf
  QString UseRoomDevices;      // is_sb
  QString UseExtraUnits;       // is_ds
  QString UseMinimumUsage;     // is_zd
  QString BirthdaySmsAuto;     // is_dx_zd
  QString BirthdaySmsDate;     // dx_date
  QString UtilitiesMonthly;    // qxcb
  QString ShowVacantPromotion; // xzf
  QString AboutCompanyName;    // compname
  QString AirConFeeMode;       // ktf
  QString SpecialPrint1;       // ts_dy1
  QString SpecialPrint2;       // ts_dy2
  QString FeeValidityPerItem;  // rzts
  QString BranchName;          // glc, "总公司" when empty
  QString CheckinChargeMode;   // is_rzsf, "1" when empty
  QString CompanyName;         // comp
  QString CompanyTel;          // tel
  QString CompanyEmail;        // email
  QString CompanyWeb;          // www
  QString CompanyMobile;       // sj
  // lodgehome's online service and its own switches.
  QString ServiceAddress1;     // server1
  QString ServiceAddress2;     // server2
  QString ServiceAddress3;     // server3
  QString ServiceServerName;   // zjc
  QString IdReaderModel;       // dk4
  QString BillIncludesRent;    // sf_zj
  QString BirthdaySmsEnabled;  // is_dx
  QString UseMeterMultiplier;  // is_sdbl
  QString UseSharedMeters;     // sd_ft
  QString CardMode;            // is_card
  QString UseRentIncrease;     // is_dz

  // fields.ini.
  QString FeeNameTv;                       // field0
  QString FeeNameOther;                    // field01
  std::array<QString, 6> CustomFeeNames;   // field1..field6
  std::array<QString, 4> DepositNames;     // yjname1..yjname4
  std::array<QString, 4> MeterNames;       // rs, ls, db, mq
  std::array<QString, 21> DeviceNames;     // sb1..sb20 at index 1..20; index 0 unused
  QString DefaultChargeMemo;               // sf_memo

  // The settings row of cs.
  QString DefaultClientCompany;  // comp
  QString RentLateFeeRate;       // znl, "0" when empty
  QString RentLateGraceDays;     // fday
  QString FeeLateFeeRate;        // khbh
  QString FeeLateGraceDays;      // start_n
  QString AirConPrice;           // start_y
  QString ReadingDaysAhead;      // rs, "5" when empty or 0
  QString ContractExpiryDays;    // mq, "60" when empty or 0
  QString DefaultSettleDay;      // mrjz
  std::array<QString, 3> ElecSurcharge;  // md1, md2, md3
  bool RoundToYuan = false;      // ismoney
  bool ReadMetersMonthly = false;// iscb
};

// True for a switch setting that is on: exactly "1".
inline bool isOn(const QString& setting) { return setting == QLatin1String("1"); }

// The branch name of the head office; it enables the head-office functions.
inline const QString kHeadOffice = QStringLiteral("总公司");
