#pragma once
#include <QString>
#include <QStringList>

struct sqlite3;

// The whole schema of the data file, created when a new data file is made.
//
// Declared types tell the layer how to present a column: yes/no columns are
// "BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0" (or 1), date columns "DATETIME",
// text "TEXT COLLATE NOCASE", whole numbers "INTEGER", amounts and other numbers "REAL",
// columns that hold either numbers or text "NUMERIC", pictures "BLOB".
namespace db {

// The version this program writes and understands (PRAGMA user_version of the file).
int schemaVersion();

// Login of the operator that every new data file gets, with every right.
inline constexpr const char* kAdminCode = "system";
inline constexpr const char* kAdminPassword = "";

// Creates every table and index of a new data file in one transaction, records the schema
// version, and writes the one settings row of cs and the administrator operator.
// False with *error on failure; the file is then left as it was.
bool createSchema(sqlite3* handle, QString* error);

// The base data a new installation starts with, so that its first house, payment, other income
// and expense can be saved at once: the common house types, payment ways, other-income types and
// expense types, which the landlord may change. The program writes them into the data file it has
// just made for a new installation; their ids come from the file's id counter. A file of an older
// version without any other-income or expense types gets these when it is brought up to date.
inline const QStringList kStarterHouseTypes = {QStringLiteral("单间"), QStringLiteral("一房一厅"),
                                               QStringLiteral("两房一厅"), QStringLiteral("三房一厅"),
                                               QStringLiteral("商铺")};
inline const QStringList kStarterPaymentWays = {QStringLiteral("现金"), QStringLiteral("银行转账"),
                                                QStringLiteral("微信"), QStringLiteral("支付宝")};
inline const QStringList kStarterOtherIncomeTypes = {QStringLiteral("维修费"), QStringLiteral("赔偿费"),
                                                     QStringLiteral("违约金"), QStringLiteral("中介费"),
                                                     QStringLiteral("其他收入")};
inline const QStringList kStarterExpenseTypes = {QStringLiteral("维修费"),   QStringLiteral("水电费"),
                                                 QStringLiteral("物业管理费"), QStringLiteral("清洁费"),
                                                 QStringLiteral("办公费"),   QStringLiteral("工资"),
                                                 QStringLiteral("其他支出")};
bool writeStarterData(sqlite3* handle, QString* error);

// The names of every table of the schema this program writes.
QStringList schemaTables();

// The tables whose documents carry a number in dj_h; a data file holds each number once per
// table (rows without a number are many).
QStringList numberedTables();

// What a data file holds, judged without changing it.
enum class SchemaState {
  Usable,      // a file of this program, of this version or an older one
  Empty,       // no tables and no version: a new file
  Newer,       // written by a newer program
  Foreign,     // tables, but no version of this program
  Unreadable,  // the schema could not be read (the handle's error says why)
};
SchemaState inspectSchema(sqlite3* handle, QString* error);
// Creates this connection's own copies of the report and import work tables (dzday,
// start_month_yw, start_month, tmp_xzt, stat_bt, stat_tj, drb, plcb) as temporary tables of the
// same names and columns. They shadow the file's tables of those names for every statement of
// this connection, so two operators building reports at once never see each other's rows.
// Does nothing for tables this connection already has. False with *error on failure.
bool createWorkTables(sqlite3* handle, QString* error);

// Brings an existing data file up to schemaVersion(). An empty file (version 0, no tables) gets
// the whole schema; a file of an older version runs the steps of each later version in order,
// in one transaction; a file written by a newer program is refused.
// False with *error (a message for the user) on failure. What a step changed in the user's data
// (such as document numbers given anew) is added to *notes, one line each.
bool upgradeSchema(sqlite3* handle, QString* error, QStringList* notes = nullptr);

}  // namespace db
