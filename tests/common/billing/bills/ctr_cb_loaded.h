#pragma once
// The bill controller's steps on a house and its current tenancy read first, as the reading and
// settlement windows call them.
#include "common/billing/bills/ctr_cb.h"
#include "platform/db/db.h"

namespace testbill {

inline void PrepareReading(Tclass_ctr_CB& k, db::Query& row, const QString& month, const QString& houseId,
                           const QString& tenantName, const QString& cycle, const QString& settleDay) {
  bill::HouseAndTenancy h(*row.connection());
  bill::LoadHouseAndTenancy(houseId, h);
  k.PrepareReading(h, row, month, houseId, tenantName, cycle, settleDay);
}

inline bool ComputeBill(Tclass_ctr_CB& k, db::Query& row, const QString& houseId, const QString& month,
                        QString* message) {
  bill::HouseAndTenancy h(*row.connection());
  bill::LoadHouseAndTenancy(houseId, h);
  return k.ComputeBill(h, row, month, message);
}

inline Money RentForMonthStepped(Tclass_ctr_CB& k, db::Query& row, const QString& houseId, const QString& month,
                                 const QString& cycle) {
  bill::HouseAndTenancy h(*row.connection());
  bill::LoadHouseAndTenancy(houseId, h);
  return k.RentForMonthStepped(h, row, houseId, month, cycle);
}

}  // namespace testbill
