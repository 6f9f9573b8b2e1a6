// lodgehome's check-in window: the co-tenant slots follow the residents, the parking spaces come
// from the program's picker, and "确定" stores them with the tenancy.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "common/billing/checkin/urz_ui.h"
#include "lodgehome/engine/dm_home.h"
#include "platform/core/clock.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"

namespace {

using testdata::u;

// Drives one check-in from opening the window to the saved row. The test builds a fresh database
// with one house, two clients and one parking space, attaches it to the data module, and then
// works the real form's widgets. The space picker and the client dialog are scripted: both hand
// their choice over through the module's application state, which the form reads back. The picker
// and the clock are set globally, so the test resets both at the end.
TEST(HomeCheckinWindow, CoTenantsAndParkingSpacesAreSavedWithTheTenancy) {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
  THomeDM dm;
  auto c = testdata::freshDb();
  testdata::House h;
  h.id = 7;
  h.rent = 900;
  testdata::addHouse(*c, h);
  testdata::Client cl;
  cl.name = u("张三");
  testdata::addClient(*c, cl, {{"id", 21}});
  cl.name = u("李四");
  testdata::addClient(*c, cl, {{"id", 22}});
  // This is the only space in the database, and the scripted picker returns it on both calls,
  // which sets up the duplicate case for the second slot.
  testdata::insertRow(*c, "fw_cw", {{"id", 51}, {"code", QStringLiteral("P51")}, {"expand10", false}});
  dm.AttachConnection(std::move(c));
  ASSERT_TRUE(dm.OpenStartupDatasets());
  dm.state.Product = ProductKind::Home;
  dm.state.RightDataOperation = true;
  dm.state.OperatorName = u("王五");
  dm.state.CurHouseId = QStringLiteral("7");
  dm.settings.DefaultSettleDay = QStringLiteral("-1");
  int picked = 0;
  TfrmRz::SetSpacePicker([&picked](DataModule& d, QWidget*) {
    ++picked;
    d.appState().CurSpaceId = QStringLiteral("51");
    d.appState().CurSpaceCode = QStringLiteral("P51");
  });
  {
    TfrmRz form(dm);
    auto* residents = form.findChild<QSpinBox*>("edt_jznum");
    ASSERT_NE(residents, nullptr);
    auto* slot1 = form.findChild<QComboBox*>("cmbClient1");
    auto* slot2 = form.findChild<QComboBox*>("cmbClient2");
    EXPECT_FALSE(slot1->isEnabled());
    // The main tenant counts as one of the residents, so 2 residents open one co-tenant slot:
    // cmbClient1 is enabled and cmbClient2 stays disabled.
    residents->setValue(2);
    EXPECT_TRUE(slot1->isEnabled());
    EXPECT_FALSE(slot2->isEnabled());
    slot1->setCurrentIndex(slot1->findText(u("李四")));
    form.findChild<QPushButton*>("btnSpace1")->click();
    EXPECT_EQ(form.findChild<QLabel*>("lblSpace1")->text(), QString("P51"));
    // The same space cannot fill the second slot too.
    form.findChild<QPushButton*>("btnSpace2")->click();
    EXPECT_EQ(form.findChild<QLabel*>("lblSpace2")->text(), QString());
    // The main tenant, id 21, comes from this dialog and not from a slot. It must be registered
    // before SpeedButton1Click opens the dialog.
    dialogs.onModal([&dm](QObject*) {
      dm.appState().CurClientId = QStringLiteral("21");
      dm.appState().CurClientName = u("张三");
      return static_cast<int>(QDialog::Accepted);
    });
    form.SpeedButton1Click();
    form.BitBtn2Click();
    EXPECT_TRUE(form.Saved()) << dialogs.lastMessage().toStdString();
  }
  // The count is 2 because the refused second slot had also asked the picker; the refusal comes
  // after the choice.
  EXPECT_EQ(picked, 2);
  db::Connection& db = *dm.connection();
  EXPECT_EQ(testdata::text(db, "select kh_id1 from client_into where istrue=true"), QString("22"));
  EXPECT_EQ(testdata::text(db, "select cw_code from client_into where istrue=true"), QString("P51"));
  // The space row carries the main tenant's id, 21, while the co-tenant's 22 goes to kh_id1 of the
  // tenancy.
  EXPECT_EQ(testdata::text(db, "select kh_id from fw_cw where id=51"), QString("21"));
  TfrmRz::SetSpacePicker(nullptr);
  Clock::reset();
}

}  // namespace
