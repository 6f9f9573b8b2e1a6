#pragma once
// Printing many bills, or many payment notices, into one report: one bill per page.
#include <QList>
#include <QString>
#include <memory>

#include "common/engine/app_state.h"
#include "platform/report/printing.h"

namespace db {
class Connection;
class Query;
}  // namespace db

namespace batch {

// Opens the print dataset of the ticked bills into q (the printable ones, in list order).
void OpenPrintDataset(db::Connection& c, db::Query& q, const QList<qlonglong>& billIds, const QString& operatorName,
                      ProductKind product = ProductKind::Desk);
// The job of a batch print: "bill.frf" for bills, "bill2.frf" for payment notices.
report::PrintJob BatchPrintJob(bool notices);
// The message of a bill print refused in the special bill mode.
inline const QString kSpecialModeMessage = QStringLiteral("特殊收费单模式不具备批量打印收费单功能");

}  // namespace batch

namespace bill {

// The product line lodgehome prints at the foot of its bills and notices (Memo_sys).
inline const QString kHomeFooter = QStringLiteral("云栖宝(安居版) 房屋租赁管理系统 打印");
// Sets Memo_sys on a print of lodgehome; lodgedesk's prints have none.
void AddProductFooter(report::PrintJob& job, ProductKind product);
// The rows of a bill print (kept open by the caller) as the product prints them: an open bill's
// amount received is empty until it is paid; lodgehome keeps no document numbers, so its bills
// show their id where the templates print the number (dj_h).
std::unique_ptr<report::RowSource> BillPrintRows(const db::Query& rows, ProductKind product);

}  // namespace bill
