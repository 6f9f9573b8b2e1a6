#pragma once
// House rows (baseinfo flag 4) as the house window and the picker keep them: the code rule, a
// changed code carried into the tables that store it, the list filters, the inner-code test,
// the colours of the list, the defaults of a new house and the whole save.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

class DataModule;
struct AppState;
class BaseEditForm;
struct Settings;

namespace db {
class Connection;
class Query;
}

namespace houses {

inline constexpr int kHouseFlag = 4;
inline constexpr int kBuildingFlag = 16;
inline constexpr int kHouseWindowCode = 14;
inline constexpr int kEmployeeWindowCode = 68;  // lodgehome's employee home window
inline const QString kHouseLabel = QStringLiteral("房屋信息");
inline const QString kLeavingMark = QStringLiteral("准备退房");

// The stored code of a typed one: a text without "#" gets the building number and "#" in front.
QString HouseCode(const QString& buildingNumber, const QString& typed);
// The room part of a code: the text after the first "#", or the whole code.
QString RoomPart(const QString& code);

// The display order of a house that has none of its own (a new house, or after the order was
// cleared): such houses list after the ordered ones, by building and room in natural order.
inline constexpr int kNoDisplayOrder = 9999;

// The columns of whole units, which every bill reads as integers: the extra units billed each
// month (z11, z21, z31, z41) and the minimum usage (zd1 .. zd4). A fraction is refused for them.
bool IsWholeUnitColumn(const QString& column);

// The statements that carry a changed house code into the rows that store it: income and
// booking rows, tenancies, bills, extra fees, check-outs and the active clients' current house.
QStringList RenameStatements(const QString& oldCode, const QString& newCode);
// Runs them all; throws db::Error at the first that fails (run it inside a transaction).
void RenameHouseCode(db::Connection& c, const QString& oldCode, const QString& newCode);

// The list filters. Typed texts are quoted; a tenant name that matches no current tenancy is
// ignored by the house window and empties the picker's list (emptyWhenNoTenant).
QString AllHousesSql(bool letOnly = false);
QString VacantHousesSql();
QString QueryHousesSql(db::Connection& c, const QString& code, const QString& innerCode,
                       const QString& tenantName, bool letOnly = false, bool emptyWhenNoTenant = false);
// "应收房": the statement that recomputes every let house's reminder date, and the list of let
// houses whose reminder date has come and whose rent is paid up to today or later.
QString RecomputeReminderSql(bool utilitiesMonthly);
QString DueHousesSql(const QDate& today);
// The house whose inner code a door card holds.
QString CardHouseSql(const QString& cardNumber);

// True when another house holds the inner code. A blank code and "0" are no code. A new house
// is tested against every house, an edited one against those besides its remembered code.
bool InnerCodeTaken(db::Connection& c, const QString& innerCode, bool newRow, const QString& rememberedCode);

// How a row of the house list looks.
enum class RowLook {
  Plain,       // vacant with a rent date
  Let,         // green
  LetOverdue,  // let, rent paid up to a day before today
  NoRentDate,  // white with dark red text
};
struct HouseLook {
  RowLook row = RowLook::Plain;
  bool dueCell = false;     // 应收日期 in yellow: the reminder date has come, the rent not run out
  bool balanceCell = false; // 结余 in red: money still owed
};
HouseLook LookOf(bool let, const QDate& rentPaidTo, const QDate& reminderDate, double balance, const QDate& today);

// The current tenancy of a house as the lists show it.
struct CurrentStay {
  QString tenant;       // zkhname
  QString paymentType;  // jzlx
  QString settleDay;    // jfdate
  QDate start;          // startdate
  QString phone;        // lxdh
};
// Current tenancies by house id.
QHash<qlonglong, CurrentStay> OpenCurrentStays(db::Connection& c);

// The defaults of a house just added.
void SetNewHouseDefaults(db::Query& house, const Settings& settings);

// What the window remembers when editing of a row starts.
struct EditMemory {
  QString code;       // empty for a new row
  QString innerCode;
  QString title;      // lodgehome: the listing title at the start of the edit
};

// lodgehome's house rows carry the web listing fields.
// The office (管理处) a new lodgehome house gets.
inline const QString kDefaultOffice = QStringLiteral("管理处");
// The listing defaults: on a new house every field, on an edited one only the empty ones; the
// devices' text is built from the ticked devices (names 1..20 as configured).
void SetListingDefaults(db::Query& house, const AppState& state, const std::array<QString, 21>& deviceNames,
                        bool onlyEmpty);
// lodgehome's required fields of a save in their order (房号 … 房源推广详细说明); the first empty one
// shows its label and "不能为空!". houseTypeName is the chosen house type's text.
bool CheckHomeRequiredFields(const db::Query& house, const QString& houseTypeName);
// True when another house holds the listing title: a new house against every house, an edited
// one against those besides the title it had when the edit began.
bool TitleTaken(db::Connection& c, const QString& title, bool newRow, const QString& oldTitle);
inline const QString kTitleTakenMessage = QStringLiteral("该【房源标题】已经存在,请输入其他的房源标题！");
// "已住房": the let houses.
QString LetHousesSql();
// "欠费房": let houses whose rent was paid only up to a day before today, or that owe a balance.
QString ArrearsHousesSql(const QDate& today);

// The save of the house row being added or edited, as "保存" runs it. The row holds the typed
// values; houseTypeName is the chosen house type's text. The list tab's save carries a changed
// code into the other tables in the same transaction; the 客户 tab's save does not. False when
// refused (the message shown) or when the write failed (nothing written). lodgehome's window
// without listing fields (listingFields false) asks only for 房号, 房屋类型, 出租类型, 房屋地址 and 管理处.
bool SaveHouse(DataModule& dm, db::Query& house, BaseEditForm& form, const EditMemory& memory,
               const QString& houseTypeName, bool fromListTab, bool listingFields = true);

// The house picker's hand-over: the house of the row (a select * of baseinfo flag 4) becomes the
// current house of the window opened next, with its meters, balance and paid-until date.
void HandOverHouse(AppState& state, const db::Query& house);

// "删除": refuses a let house and one that is still referred to; otherwise the question.
void DeleteHouse(DataModule& dm, db::Query& house);

// "退房标识开关": the leaving mark on or, when the row has any mark, off; posted at once.
void ToggleLeavingMark(db::Query& house);

// The folder of the house's pictures (created when missing); empty when it cannot be made.
QString HousePicturesFolder(const QString& installDir, const QString& houseCode);

}  // namespace houses
