/*
 * Default behaviour for data modules that do not override it: deleting with a log is refused, and
 * the ledger fill goes to the function for the chosen date.
 */
#include "common/engine/dm_api.h"

#include "common/engine/ledger_fill.h"

#include "platform/db/db.h"

void DataModule::DeleteWithLog(db::Query& dataset, const QString&, const QString&) {
  throw db::Error(QStringLiteral("该数据模块不能删除单据"), dataset.sql());
}

void DataModule::FillChargeLedger(bool byPeriod, const QString& from, const QString& to, const QString& houseFilter) {
  if (byPeriod)
    ledger::FillLedgerByPeriodDate(*connection(), from, to, houseFilter);
  else
    ledger::FillLedgerByDocDate(*connection(), from, to, houseFilter);
}
