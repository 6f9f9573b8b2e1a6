#pragma once
// Batch charging and batch printing of open bills. The bills a window acts on are the ones that
// window ticked: its own selection in memory, never a column shared by every operator.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class DataModule;
namespace db {
class Connection;
}

namespace batch {

// The 特殊查询 box.
enum class Special {
  None,                // "不处理" or "全部"
  WithBankAccount,     // "银行帐号不为空(即银行托收)"
  WithoutBankAccount,  // "银行帐号为空(即现金租户)"
};
Special SpecialFromText(const QString& text);
QStringList SpecialItems();  // the box's items in order

struct BillFilter {
  QString branch;     // 管理处, matched anywhere in glc
  QString houseCode;  // 楼栋号, matched anywhere in fw_code
  Special special = Special::None;
};

// The clients' bank accounts (expand19) by client id, of the clients that have one.
QHash<qlonglong, QString> BankAccounts(db::Connection& c);

// The open bills the filter matches ("查询显示").
QString ListSql(const BillFilter& filter);

// The bills one window has ticked.
class Selection {
 public:
  void set(qlonglong billId, bool ticked);
  bool isTicked(qlonglong billId) const { return ids_.contains(billId); }
  int count() const { return int(ids_.size()); }
  void clear() { ids_.clear(); }
  // The ticked ids in ascending order.
  QList<qlonglong> ids() const;

 private:
  QSet<qlonglong> ids_;
};

// "选择全部" / "选择取消": ticks or unticks every open bill the filter matches.
void SelectMatching(db::Connection& c, const BillFilter& filter, Selection& selection, bool tick);

struct ChargeFailure {
  qlonglong billId = 0;
  QString houseCode;
  QString reason;
};
struct ChargeResult {
  int charged = 0;        // closed by this run, their houses moved
  int closedElsewhere = 0;  // ticked bills found already paid (or gone): left alone
  QList<ChargeFailure> failures;
  // The closing message: how many were charged, which were left, which failed.
  QString summary() const;
};

// "确定收费" on the ticked bills, in the order of the list (bm_id): each open bill is closed as
// paid in full (ssje = ysje, balance 0, today, the operator, the amount in capitals) together
// with its house (rent and utilities valid until the bill's, the bill's monthly rent when it has
// one, balance moved by what the bill settles), a few hundred bills to a transaction and each
// bill in a savepoint of its own; a bill closed elsewhere meanwhile is skipped and its house
// untouched; a bill that fails is rolled back alone and listed. Each charged bill writes its audit
// row ("批量收费", "收费", its house and tenant) in its savepoint; lodgehome writes one row
// ("批量收费", "收费") per transaction, with its first charged bill, so that every committed bill
// has its row. progress is called after each bill with (done, total).
ChargeResult ChargeBills(DataModule& dm, const QList<qlonglong>& billIds,
                         const std::function<void(int, int)>& progress = {});

// The print dataset of "确定打印": the ticked open bills made by a meter reading, of houses with a
// current check-in, with the print's derived columns; in bm_id order.
// lodgehome shows the rent period up to the end of the charged period (cb_thisdate).
QString PrintSql(const QList<qlonglong>& billIds, const QString& operatorName, const QString& now,
                 bool home = false);
// The audit row of a batch print: "批量打印收费单" (bills) or "批量打印通知单" (notices).
void WritePrintAuditRow(db::Connection& c, bool notices, const QString& operatorName);

}  // namespace batch
