#include "common/engine/dm_api.h"

#include "platform/db/db.h"

void DataModule::DeleteWithLog(db::Query& dataset, const QString&, const QString&) {
  throw db::Error(QStringLiteral("该数据模块不能删除单据"), dataset.sql());
}
