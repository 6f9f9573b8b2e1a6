#pragma once
// lodgehome's data repair "数据整理": re-derives the links between houses, tenancies, open bills
// and clients after house codes were changed or check-ins were entered wrongly.
#include <QString>
#include <functional>

namespace db {
class Connection;
}

struct HomeRepairProgress {
  std::function<void(int stage)> stageDone;           // 1..6 once a stage is written
  std::function<void(int done, int total)> rowDone;   // the rows of the current stage
};

struct HomeRepairResult {
  int failedStage = 0;  // 0: every stage ran
  QString stageName;    // the stage that stopped the repair
  QString error;        // and why
  bool ok() const { return failedStage == 0; }
};

// The six stages in order, each in its own transaction: house types and let flags; tenants'
// names and phones of active tenancies; contacts of open bills; house data carried into the
// active tenancy and open bills; clients' current house; running numbers of other income,
// expenses and bookings. A stage that fails writes nothing and the later stages do not run;
// the stages before stay written. A tenancy or bill whose client row is gone keeps its stored
// name and phone.
HomeRepairResult RunHomeRepair(db::Connection& connection, const HomeRepairProgress& progress = {});

// The stage names as the repair reports them ("房屋类型与出租状态"...), 1-based.
QString HomeRepairStageName(int stage);
