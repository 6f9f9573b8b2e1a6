#pragma once
// A data module on a fresh database with the clock on 2024-05-18 and an operator with the data
// right, for the extra-fee and batch tests; helpers to build open bills of let houses.
#include <gtest/gtest.h>

#include "lodgedesk/engine/dm.h"
#include "platform/core/clock.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"

namespace batchtest {

using testdata::u;

class BatchDm : public ::testing::Test {
 public:
  BatchDm() {
    Clock::setFixed(QDateTime(QDate(2024, 5, 18), QTime(10, 0)));
    dm.AttachConnection(testdata::freshDb());
    dm.state.OperatorName = u("王五");
    dm.state.RightDataOperation = true;
  }
  ~BatchDm() override { Clock::reset(); }

  db::Connection& conn() { return *dm.connection(); }
  QString text(const QString& sql) { return testdata::text(conn(), sql); }
  // Every column of the query's first row as the dataset shows it, joined by "/".
  QString rowText(const QString& sql) { return testdata::rowText(conn(), sql); }
  qlonglong count(const QString& sql) { return conn().scalar(sql).toLongLong(); }

  // A let house "A#<room>" with its tenancy and balance; returns its id.
  qlonglong house(const QString& room, double balance = 0, const QString& tenant = u("张三")) {
    testdata::House h;
    h.room = room;
    h.state = testdata::HouseState::Let;
    h.balance = balance;
    h.tenant = tenant;
    h.rentPaidTo = QDate(2024, 5, 20);
    return testdata::addHouse(conn(), h);
  }
  // An open bill of the house, made by a meter reading, due `total`, bringing in `broughtIn`.
  qlonglong bill(qlonglong houseId, double total, double broughtIn = 0, testdata::Values more = {}) {
    testdata::Bill b;
    b.houseId = houseId;
    b.houseCode = text(QStringLiteral("select code from baseinfo where id=%1").arg(houseId));
    b.total = total;
    const qlonglong id = testdata::addBill(conn(), b,
                                           {{"istrue", true}, {"iscb", true}, {"up_yskye", broughtIn},
                                            {"zjyxq", "2024-06-20"}, {"bm_id", houseId}});
    testdata::updateRow(conn(), "cb", id, more);
    return id;
  }

  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  TDM dm;
};

}  // namespace batchtest
