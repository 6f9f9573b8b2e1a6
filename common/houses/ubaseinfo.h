#pragma once
// The generic base-data editor's kinds and commands without the window: bookings, other income,
// client events, operators, house types, buildings, expense types, expenses, other-income types,
// charge types and tenant types, each chosen by its function code.
#include <QDate>
#include <QString>
#include <utility>
#include <functional>
#include <vector>

#include "common/engine/app_state.h"
#include "common/houses/baseinfo_pages.h"
#include "platform/report/printing.h"

// Function codes of the editor's kinds.
namespace BaseinfoCode {
inline constexpr int Booking = 4;
inline constexpr int TenantType = 11;
inline constexpr int OtherIncome = 17;
inline constexpr int ClientEvent = 18;
inline constexpr int Operator = 35;
inline constexpr int HouseType = 66;
inline constexpr int Building = 81;
inline constexpr int ExpenseType = 83;
inline constexpr int Expense = 84;
inline constexpr int OtherIncomeType = 203;
inline constexpr int ChargeType = 305;
inline constexpr int Device = 200;  // lodgehome: "设备资料管理"
}  // namespace BaseinfoCode

// The kinds in page order; KindOf gives nullptr for a code the editor does not serve. lodgehome's
// editor has kinds of its own: no document numbers but the running number expand24 on bookings,
// other income and expenses, devices, and its own operator rights.
const std::vector<RecordKind>& BaseinfoKinds();
const std::vector<RecordKind>& BaseinfoKinds(ProductKind product);
const RecordKind* BaseinfoKindOf(int code);
const RecordKind* BaseinfoKindOf(int code, ProductKind product);

// lodgehome's operator rights: caption and column, in the order of its operator page.
const std::vector<std::pair<const char*, const char*>>& HomeOperatorRights();

// lodgehome's running number of a kind: the highest expand24 of the flag plus one, 1 for the
// first. The column is REAL: the numbers are compared as integers, never as text.
qlonglong NextRunningNumber(db::Connection& c, int flag);
// lodgehome's list of bookings, other income or expenses: every row, or (the ledger's
// drill-down) only the row of that number; a text that is no whole number lists nothing.
QString RunningNumberQuery(int flag, const QString& number);

// The operator right shown only when the installation promotes vacant houses.
inline const QString kVacantPromotionColumn = QStringLiteral("isby6");
// The yes/no columns of an operator record that a new operator starts with false.
QStringList OperatorRightColumns();

// Defaults of a new row that the record controller has just inserted and given its id and flag.
void SetBaseinfoDefaults(DataModule& dm, const RecordKind& kind, db::Query& dataset);

// The save of the editor after the input was written into the row: the data right (operators
// excepted), the required fields, then by kind. keyedSave runs the record controller's save for
// the kinds with a unique key, given the flag, the trimmed key text and the label, and gives its
// result; the other kinds are posted here with their audit row. True when saved.
using KeyedSave = std::function<bool(int flag, const QString& key, const QString& label)>;
bool SaveBaseinfo(DataModule& dm, const RecordKind& kind, db::Query& dataset, const KeyedSave& keyedSave);

// A building number must be at least 2 bytes in GBK (two digits or one Chinese character);
// otherwise "楼栋号太短，至少2个字节！".
bool CheckBuildingNumber(const QString& number);

// The checks before the record controller's delete: the data right, the review lock of approved
// income and expense rows, an offset booking and its offset row, and the operator "system",
// which is never deleted.
bool MayDeleteBaseinfo(DataModule& dm, const RecordKind& kind, db::Query& dataset);
// The audit text of a delete: the kind's column of the current row, or empty.
QString DeleteAuditText(const RecordKind& kind, const db::Query& dataset);

// The list queries of the pages with a query box (both dates inclusive, typed texts quoted).
QString BookingQuery(const QString& houseCode, const QString& booker, const QDate& from, const QDate& to);
QString OtherIncomeQuery(const QString& houseCode, const QDate& from, const QDate& to);
QString ExpenseQuery(const QString& title, const QDate& from, const QDate& to);
// The row of a document number (the ledger's drill-down), whatever its date.
QString DocumentNumberQuery(int flag, const QString& number);

// The printed document of the current row: its rows and the job with the named boxes
// (memo_kdr the operator, Memo_comp the landlord's name and phone from the settings row). False
// when the row has no id; the rows may still be empty ("没有数据打印").
bool OpenPrintRows(const RecordKind& kind, const db::Query& dataset, db::Query& rows);
report::PrintJob BaseinfoPrintJob(DataModule& dm, const RecordKind& kind);
