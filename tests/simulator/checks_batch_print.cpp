// The batch print's order over every open bill, as the batch window lists them and as the landlord
// prints the notices after a batch reading: whichever bills are ticked, the print runs in the
// houses' display order.
#include "common/billing/fees/batch_print.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::checkBatchPrintOfListed(const QList<qlonglong>& listed) {
  db::Query rows;
  batch::OpenPrintDataset(conn(), rows, listed, dm_->appState().OperatorName, dm_->appState().Product);
  checkBatchPrintOrder(rows);
}

}  // namespace sim
