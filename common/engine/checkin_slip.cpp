/*
 * Builds the data of a printed slip from a house's active stay: one joined select brings the stay,
 * client and house columns, and the rows are copied into an in-memory source that no longer
 * depends on the query.
 */
#include "common/engine/checkin_slip.h"

namespace {

// The joins are inner ones: a stay whose client (flag 2) or house (flag 4) record is missing gives
// no row, and LoadCheckinSlip then returns false.
QString CheckinSlipSql(qlonglong houseId) {
  return QStringLiteral(
             "select a.*,b.expand2,b.expand3,b.expand4,b.name,c.expand20,c.code as fh,c.expand13 as dsf,"
             "c.expand14 as qtf from client_into a,baseinfo b,baseinfo c where a.istrue=true and "
             "a.kh_id=b.id and b.flag=2 and a.fw_id=c.id and c.flag=4 and a.fw_id = ") +
         QString::number(houseId);
}

}  // namespace

bool LoadCheckinSlip(db::Connection& c, qlonglong houseId, bool receipt, CheckinSlip& slip) {
  db::Query print(&c);
  print.open(CheckinSlipSql(houseId));
  if (print.isEmpty()) return false;
  const QStringList columns = print.fieldNames();
  // dxze1 stands first in the column list, so its value must also go first into each row below.
  slip.rows = report::MemoryRowSource(receipt ? QStringList{QStringLiteral("dxze1")} + columns : columns);
  const int hj = print.fieldIndex(QStringLiteral("hj")), deposit = print.fieldIndex(QStringLiteral("sbyj"));
  for (int r = 0; r < print.recordCount(); ++r) {
    const Money taken = Money::fromVariant(print.valueAt(r, hj)) - Money::fromVariant(print.valueAt(r, deposit));
    // The first row alone sets the amount in words: hj 1500 and sbyj 1000 give 500 on a receipt
    // and 1000 on a deposit note.
    if (r == 0) slip.inWords = receipt ? taken : Money::fromVariant(print.valueAt(r, deposit));
    QVariantList values;
    if (receipt) values << taken.toYuan();
    for (int f = 0; f < columns.size(); ++f) values << print.valueAt(r, f);
    slip.rows.addRow(values);
  }
  return true;
}
