/*
 * Runs the data check window once over a house prepared to have several faults at the same time,
 * then deletes the bill it lists. The scan both repairs the settlement day and fills the grids, so
 * the database and the widgets are checked after the same click.
 */
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "../engine/dm_fixture.h"
#include "lodgedesk/billing/ucwfx_ui.h"
#include "support/test_data.h"

namespace {

using testdata::u;

class DataChecksWindow : public DataModuleTest {};

TEST_F(DataChecksWindow, ScanRepairsListsAndDeletesAStaleBill) {
  // Deleting a bill needs this right; without it the bill would stay.
  dm.state.RightDataOperation = true;
  testdata::House h;
  h.state = testdata::HouseState::Let;
  h.rentPaidTo = QDate(2024, 12, 5);
  const qlonglong house = testdata::addHouse(conn(), h);
  testdata::Bill b;
  b.houseId = house;
  b.houseCode = testdata::houseCode(h);
  // October lies before the month the house is paid to, December 2024, so this open bill counts as
  // stale.
  b.month = u("202410");
  testdata::addBill(conn(), b, {{"istrue", true}});
  exec(u("update client_into set jzlx='' where fw_code='A#101'"));

  TfrmCwfx w(dm);
  w.show();
  w.findChild<QPushButton*>(QStringLiteral("btnScan"))->click();
  EXPECT_EQ(dialogs.lastMessage(), u("扫描完毕！"));
  // Settlement day 5 from the house's 2024-12-05 (the house has no building on file).
  EXPECT_EQ(count(u("select jfdate from client_into where fw_code='A#101'")), 5);
  EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("lblSummary"))->text().contains(u("1 条入住记录")));
  EXPECT_EQ(w.findChild<QTableWidget*>(QStringLiteral("grid2"))->rowCount(), 1);
  EXPECT_EQ(w.findChild<QTableWidget*>(QStringLiteral("grid3"))->rowCount(), 1);
  auto* bills = w.findChild<QTableWidget*>(QStringLiteral("grid4"));
  ASSERT_EQ(bills->rowCount(), 1);
  EXPECT_EQ(bills->item(0, 2)->text(), u("202410"));
  bills->setCurrentCell(0, 0);
  // The answer is queued before the click because the confirmation is asked inside it, and the
  // current cell set above picks the bill to delete.
  dialogs.answerYes();
  w.findChild<QPushButton*>(QStringLiteral("btnDelete"))->click();
  EXPECT_EQ(bills->rowCount(), 0);
  EXPECT_EQ(count(u("select count(*) from cb")), 0);
}

}  // namespace
