#pragma once
// The vacant house of the check-in tests and a data module on it.
#include <QDate>

#include "lodgedesk/engine/dm.h"
#include "support/test_data.h"

namespace checkinrows {

using testdata::u;

// Vacant house 7 "1#101" of building "1" (address 幸福路8号): rent 1000, deposit total 2000
// (yj1 1500, yj2 500), TV fee 30, booked (tp), left by its last tenant with readings
// hot 7, cold 120, electricity 1500, gas 3; client 21 张三, not in any house.
inline void vacantHouse(db::Connection& c) {
  testdata::Building b;
  b.number = QStringLiteral("1");
  b.address = u("幸福路8号");
  testdata::addBuilding(c, b);
  testdata::House h;
  h.id = 7;
  h.building = QStringLiteral("1");
  h.room = QStringLiteral("101");
  h.innerCode = QStringLiteral("N-101");
  h.rent = 1000;
  h.order = 3;
  h.balance = -40;
  testdata::addHouse(c, h,
                     {{"expand4", "2000"}, {"yj1", 1500}, {"yj2", 500}, {"expand13", 30}, {"expand14", 0},
                      {"expand30", u("一区")}, {"tp", u("预定")}});
  testdata::addCheckout(c, 7, QStringLiteral("1#101"),
                        {{"tfdate", QDate(2024, 1, 5)}, {"rskd", 2.0}, {"lskd", 100.0}, {"dbkd", 900.0}, {"mqkd", 1.0}});
  testdata::addCheckout(c, 7, QStringLiteral("1#101"),
                        {{"tfdate", QDate(2024, 4, 30)}, {"rskd", 7.0}, {"lskd", 120.0}, {"dbkd", 1500.0}, {"mqkd", 3.0}});
  testdata::Client cl;
  cl.name = u("张三");
  cl.phone = QStringLiteral("13911112222");
  cl.idNumber = QStringLiteral("110101199001011234");
  testdata::addClient(c, cl, {{"id", 21}});
}

inline void attach(TDM& dm, std::unique_ptr<db::Connection> c) {
  dm.AttachConnection(std::move(c));
  dm.state.OperatorName = u("王五");
  dm.state.CurrentFunctionTitle = u("房屋信息");
  dm.state.RightDataOperation = true;
  dm.state.RightEditContract = true;
  dm.settings.DefaultSettleDay = QStringLiteral("-1");
  dm.settings.ReadingDaysAhead = QStringLiteral("5");
  dm.settings.CheckinChargeMode = QStringLiteral("1");
}

}  // namespace checkinrows
