// A row of the quick import's sheet without a tenant: the import makes a vacant house of its
// building, which a later sheet can let to a tenant on file.
#include "common/billing/fees/quick_import.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

qlonglong World::importVacantHouse(const Command& c) {
  db::Connection& cn = conn();
  const quickimport::Staged staged = quickimport::StageSampleRow(cn);
  const QString room = QString::number(freeImportRoom());
  const QString code = QStringLiteral("C栋#") + room;
  // Only the house's own columns typed: its rent, its monthly fees (every house of the file charges
  // the same ones) and prices; the tenant's and contract's left empty.
  cn.executeNative(
      QStringLiteral("UPDATE drb SET expand7='C', code=?1, name=NULL, expand2=NULL, expand4=NULL, jzlx=NULL, jfdate=NULL, "
                     "yskye=NULL, zjyxq=NULL, expand5=?2, expand13=?4, expand14=?5, startdate=NULL, enddate=NULL, "
                     "sbyj=NULL, yjfy=NULL, ysje=NULL, hj=NULL WHERE id=?3"),
      {room, 600.0 + 100 * (c.d % 9), staged.first, history_.tvFee.toYuan(), history_.otherFee.toYuan()});
  const quickimport::SaveResult r = quickimport::SaveStaged(*dm_, staged);
  db::Query house(&cn);
  house.open(QStringLiteral("select id,expand10 from baseinfo where flag=4 and code=") + db::quote(code));
  if (r.houses != 1 || r.checkins != 0 || house.recordCount() != 1 || house.asBool("expand10")) {
    otherViolations_.push_back({QStringLiteral("the quick import makes a row without a tenant one vacant house"), code,
                                QStringLiteral("1 house, vacant, no check-in"),
                                QStringLiteral("%1 houses (%2 on file), %3 check-ins %4")
                                    .arg(r.houses)
                                    .arg(house.recordCount())
                                    .arg(r.checkins)
                                    .arg(r.lines.join(QLatin1Char(' ')))});
    return 0;
  }
  checkCommittedStep(Kind::QuickImport, QStringLiteral("vacant house %1 imported").arg(code));
  return house.asInt("id");
}

}  // namespace sim
