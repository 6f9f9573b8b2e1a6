/*
 * Drives the check-in window through its real widgets against a fresh database and then reads the
 * stored rows back with SQL. The fixture fixes the clock, fills one vacant house and one client,
 * and points the shared state at that house before a window is built. Dialog answers are scripted
 * in advance, because a modal dialog runs inside the click that opens it. One test saves a
 * complete contract; the other is refused and closes without leaving a row.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "checkin_rows.h"
#include "lodgedesk/billing/urz_ui.h"
#include "platform/core/clock.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

using namespace checkinrows;

namespace {

template <class T>
T* child(QObject* form, const char* name) {
  T* w = form->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}
// Types into an edit and leaves it, as the clerk's Tab does.
void typeAndLeave(QObject* form, const char* name, const QString& text) {
  // setText alone does not emit editingFinished, so the signal is sent by hand to run whatever the
  // form recalculates when an edit is left.
  QLineEdit* e = child<QLineEdit>(form, name);
  e->setText(text);
  Q_EMIT e->editingFinished();
}

class CheckinWindow : public ::testing::Test {
 public:
  CheckinWindow() {
    // The expected dates depend on this day: a contract starting on 2024-05-17 settles on the
    // 16th, the day before.
    Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
    auto c = testdata::freshDb();
    vacantHouse(*c);
    testdata::addClient(*c, testdata::Client{u("李四"), QStringLiteral("13700000000"), QString(), QString(), true}, {{"id", 22}});
    testdata::insertRow(*c, "baseinfo", {{"flag", 305}, {"code", u("现金")}, {"id", 90}});
    attach(dm, std::move(c));
    dm.settings.MeterNames = {u("热水"), u("冷水"), u("电"), u("燃气")};
    dm.settings.DepositNames = {u("房屋押金"), u("门卡押金"), u("设备押金"), u("其他押金")};
    dm.state.CurHouseId = QStringLiteral("7");
    dm.state.CurHouseInnerCode = QStringLiteral("N-101");
    dm.state.CurHouseCode = QStringLiteral("1#101");
    dm.state.CurrentFunctionCode = 3;
  }
  ~CheckinWindow() override { Clock::reset(); }
  QString text(const char* sql) { return testdata::text(*dm.connection(), QString::fromUtf8(sql)); }

  // Members are destroyed in reverse order, so dm goes first, while the scripted dialogs and the
  // temporary install still exist.
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  TDM dm;
};

TEST_F(CheckinWindow, ChecksATenantInThroughTheWidgets) {
  {
    // The window lives in its own block because its destruction is part of the test: the function
    // code, 26 while it is open, must be back to 3 afterwards.
    TfrmRz w(dm);
    w.show();
    EXPECT_EQ(dm.state.CurrentFunctionCode, 26);
    EXPECT_EQ(child<QLineEdit>(&w, "edt_fw_code")->text(), QString("1#101"));
    EXPECT_EQ(child<QLineEdit>(&w, "edt_jfdate")->text(), QString("16"));
    EXPECT_EQ(child<QLineEdit>(&w, "edt_rs")->text(), QString("7"));
    EXPECT_EQ(child<QLineEdit>(&w, "edt_ysje")->text(), QString("3030"));

    // The client comes from the picker, searched by name.
    dialogs.onModal([](QObject* form) {
      auto* picker = static_cast<QDialog*>(form);
      picker->show();
      child<QLineEdit>(picker, "Edit1")->setText(u("李"));
      child<QPushButton>(picker, "BitBtn22")->click();
      child<QPushButton>(picker, "btnOk")->click();
      return static_cast<int>(QDialog::Accepted);
    });
    // The handler has to be registered before this click, which returns only after the picker has
    // closed.
    child<QPushButton>(&w, "SpeedButton1")->click();
    EXPECT_EQ(child<QLineEdit>(&w, "edt_zkhname")->text(), u("李四"));

    // A quarterly contract at 1200, a door-card deposit of 300, paid 5000 in cash.
    typeAndLeave(&w, "edt_fwzj", "1200");
    auto* cycle = child<QComboBox>(&w, "RzDBComboBox1");
    cycle->setCurrentText(u("季度交租"));
    // Changing a combo box from code does not emit activated, which Qt sends for a user's choice,
    // so it is emitted here to trigger the recalculation.
    Q_EMIT cycle->activated(cycle->currentIndex());
    // One quarter from 2024-05-17, less a day, is 2024-08-16, and the rent is 3 × 1200 = 3600.
    EXPECT_EQ(child<QLineEdit>(&w, "edt_zjyxq_zx")->text(), QString("2024-08-16"));
    EXPECT_EQ(child<QLineEdit>(&w, "edt_yjfy")->text(), QString("3600"));
    typeAndLeave(&w, "edt_yj2", "300");
    // Deposits 1500 + 300, rent 3600, TV fee 90.
    EXPECT_EQ(child<QLineEdit>(&w, "edt_ysje")->text(), QString("5490"));
    typeAndLeave(&w, "edt_hj", "5000");
    // What stays owed is 5490 - 5000 = 490; the same figure is later expected on both the tenancy
    // and the house.
    EXPECT_EQ(child<QLineEdit>(&w, "edt_yskye")->text(), QString("490"));
    child<QComboBox>(&w, "cmb_sflx_type")->setCurrentText(u("现金"));
    child<QPushButton>(&w, "BitBtn2")->click();
    EXPECT_TRUE(w.Saved()) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(w.result(), QDialog::Accepted);
  }
  // The opener's function code comes back when the window goes.
  EXPECT_EQ(dm.state.CurrentFunctionCode, 3);
  EXPECT_EQ(text("select zkhname from client_into where istrue=true and fw_id=7"), u("李四"));
  EXPECT_EQ(text("select jzlx from client_into"), u("季度交租"));
  // The payment method is stored as the id of its baseinfo row, 90 from the fixture, not as the
  // text shown in the box.
  EXPECT_EQ(text("select sflx_type from client_into"), QString("90"));
  EXPECT_EQ(text("select yskye from client_into"), QString("490"));
  EXPECT_EQ(text("select dj_h from client_into"), QString("Rzd0000001"));
  EXPECT_EQ(text("select expand10 from baseinfo where id=7"), QString("True"));
  EXPECT_EQ(text("select zjyxq from baseinfo where id=7"), QString("2024-08-16"));
  EXPECT_EQ(text("select yskye from baseinfo where id=7"), QString("490"));
  EXPECT_EQ(text("select expand8 from baseinfo where id=22"), QString("7"));
}

TEST_F(CheckinWindow, SavingWithoutAClientIsRefusedAndClosingDropsTheRow) {
  TfrmRz w(dm);
  w.show();
  child<QPushButton>(&w, "BitBtn2")->click();
  EXPECT_EQ(dialogs.lastMessage(), u("客户名称不能为空!"));
  EXPECT_FALSE(w.Saved());
  // The refused save leaves the new record pending in the dataset. Rejecting the window must
  // cancel it, so that the table stays empty and the dataset is back in browse state.
  w.reject();
  EXPECT_EQ(text("select count(*) from client_into"), QString("0"));
  EXPECT_EQ(dm.dataset("cdsClient_into")->state(), db::Query::State::Browse);
}

}  // namespace
