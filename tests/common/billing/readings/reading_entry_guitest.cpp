/*
 * Drives the meter reading form and the two bill correction forms through their widgets and checks
 * what lands in the database. Where a form opens modally, a handler is queued on `dialogs` first,
 * because the settling call does not return until the form is closed; the handler types, clicks
 * and returns the dialog's result. The other forms are built directly on a query and clicked
 * without a modal loop. Results are then read back from `cb` and `log1`, and from the messages
 * `dialogs` recorded.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "bill_rows.h"
#include "billing_support.h"
#include "common/billing/commands/house_commands_ui.h"
#include "common/billing/payment/settle_ui.h"
#include "common/houses/ufw_ui.h"
#include "common/billing/bills/u_kd_ui.h"
#include "common/billing/bills/uedit_sdkd_ui.h"
#include "common/billing/bills/uedit_zj_ui.h"
#include "lodgedesk/engine/dm.h"
#include "platform/core/clock.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

using namespace billrows;

namespace {

class ReadingEntry : public BillingDm {
 protected:
  template <class W>
  static W* child(QObject* form, const char* name) {
    // A missing widget is reported by name, yet the null pointer is still returned: gtest's fatal
    // ASSERT macros need a void function, so a template returning a pointer can only use EXPECT.
    W* w = form->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static void type(QObject* form, const char* name, const QString& text) { child<QLineEdit>(form, name)->setText(text); }
  static void click(QObject* form, const char* name) { child<QPushButton>(form, name)->click(); }
};

TEST_F(ReadingEntry, SettlingFromTheHouseTakesTheTypedReadings) {
  dialogs.onModal([](QObject* form) {
    auto* kd = dynamic_cast<Tfrm_kd*>(form);
    EXPECT_NE(kd, nullptr);
    EXPECT_EQ(kd->windowTitle(), u("水电刻度输入窗体"));
    // Captions from the meter names; the readings start at the previous ones.
    EXPECT_EQ(child<QLineEdit>(form, "edt_upls")->text(), QString("100"));
    EXPECT_EQ(child<QLineEdit>(form, "edt_ls")->text(), QString("100"));
    bool captioned = false;
    for (QLabel* l : form->findChildren<QLabel*>()) captioned |= l->text() == u("电表现刻度：");
    EXPECT_TRUE(captioned);

    type(form, "edt_rs", "6");
    // Ten units above the 100 the form starts with; at 3 a unit they make the 30 in the total
    // checked below.
    type(form, "edt_ls", "110");
    type(form, "edt_df", "1100");
    type(form, "edt_mq", "");  // an empty reading counts as 0
    // The gas meter was replaced: its usage is typed in.
    auto* gas = child<QCheckBox>(form, "RzDBCheckBox19");
    auto* gasUsage = child<QLineEdit>(form, "edt_mqyl");
    // `isHidden` tells whether the field itself was hidden, whatever the state of its parent
    // window.
    EXPECT_TRUE(gasUsage->isHidden());
    gas->click();
    EXPECT_FALSE(gasUsage->isHidden());
    type(form, "edt_mqyl", "3");
    click(form, "btnOk");
    return static_cast<int>(kd->result());
  });
  SettleHouseCharges(dm, "7");

  EXPECT_TRUE(dialogs.lastMessage().contains(u("账单Sfd0000001已生成，应收金额1114.00元"))) << dialogs.lastMessage().toStdString();
  EXPECT_TRUE(dialogs.lastMessage().contains(u("收费窗口尚在建设中")));
  db::Query b(&conn());
  b.open("select * from cb");
  ASSERT_EQ(b.recordCount(), 1);
  EXPECT_TRUE(b.asBool("ismq"));
  EXPECT_EQ(b.asFloat("mq"), 0);
  // The fee follows the typed usage, not the reading: the reading is stored as 0, while 3 units at
  // 4 give 12.
  EXPECT_EQ(b.asFloat("mqyl"), 3);
  EXPECT_EQ(b.asMoney("mqfy"), Money::fromYuan(12));  // 3 x 4
  EXPECT_EQ(b.asMoney("zj"), Money::fromYuan(1114));  // 1000 + 12 + 30 + 60 + 12
  EXPECT_EQ(dm.state.CurrentFunctionCode, 14);
}

TEST_F(ReadingEntry, TheHouseWindowSettlesTheSelectedHouse) {
  TfrmFw houses(dm);
  AddBillingCommands(houses, dm);
  houses.show();
  ASSERT_TRUE(houses.cdsFw.locate("code", "1#101"));
  dialogs.onModal([](QObject* form) {
    // Only cold water is typed. The other meters keep the readings they were proposed with, so
    // they add nothing and the bill is 1000 + 30.
    type(form, "edt_ls", "110");
    click(form, "btnOk");
    return static_cast<int>(qobject_cast<QDialog*>(form)->result());
  });
  click(&houses, "btnSettle");
  EXPECT_EQ(conn().scalar("select count(*) from cb where fw_id=7 and thismonth='202405'").toInt(), 1);
  EXPECT_EQ(conn().scalar("select zj from cb").toDouble(), 1030);  // rent and ten units of cold water
  EXPECT_EQ(dm.state.CurrentFunctionCode, 14);
}

TEST_F(ReadingEntry, ARefusedReadingIsCorrectedInTheSameEntry) {
  int shown = 0;
  auto enter = [&shown](const char* cold) {
    // `cold` is captured by value because the handler runs after `enter` has returned; `shown` is
    // by reference so both handlers count together.
    return [&shown, cold](QObject* form) {
      ++shown;
      type(form, "edt_ls", cold);
      click(form, "btnOk");
      return static_cast<int>(qobject_cast<QDialog*>(form)->result());
    };
  };
  // Handlers are used in the order queued: 90 goes to the first showing and 105 to the one that
  // follows the refusal.
  dialogs.onModal(enter("90"));   // below the check-in reading 100
  dialogs.onModal(enter("105"));
  SettleHouseCharges(dm, "7");
  EXPECT_EQ(shown, 2);
  // Searches all messages, since settling goes on after the refusal and may report more.
  EXPECT_TRUE(dialogs.messages().contains(u("冷水刻度本月刻度不能小于上月或初始刻度,请核对!")));
  EXPECT_EQ(conn().scalar("select ls from cb").toDouble(), 105);
}

TEST_F(ReadingEntry, LeavingTheEntryMakesNoBill) {
  dialogs.onModal([](QObject*) { return static_cast<int>(QDialog::Rejected); });
  SettleHouseCharges(dm, "7");
  EXPECT_EQ(conn().scalar("select count(*) from cb").toInt(), 0);
  EXPECT_EQ(conn().scalar("select count(*) from log1").toInt(), 0);
  EXPECT_EQ(dialogs.lastMessage(), u("没有输入水电刻度，账单没有生成。"));
}

TEST_F(ReadingEntry, ReplacedBoxTickedAndUntickedKeepsTheTypedUsage) {
  db::Query bills(&conn());
  // No row has this id, so the query opens empty and `insert` supplies a blank row for the form;
  // nothing is posted.
  bills.open("select * from cb where id=-1");
  bills.insert();
  Tfrm_kd kd(bills, dm.settings);
  kd.replacedBox(0)->click();
  kd.usageEdit(0)->setText("4");
  kd.replacedBox(0)->click();
  // The form is never shown, so `isVisible` would be false either way; only `isHidden` shows that
  // unticking hid the field.
  EXPECT_TRUE(kd.usageEdit(0)->isHidden());
  EXPECT_EQ(kd.usageEdit(0)->text(), QString("4"));
  kd.readingEdit(1)->setText("abc");
  kd.findChild<QPushButton*>("btnOk")->click();
  EXPECT_EQ(dialogs.lastMessage(), u("冷水现刻度输入不正确,请输入数值型!"));
  EXPECT_NE(kd.result(), QDialog::Accepted);
}

TEST_F(ReadingEntry, CorrectingReadingsKeepsTheAmounts) {
  testdata::Bill bill;
  bill.houseId = 7;
  bill.houseCode = "1#101";
  bill.month = "202405";
  bill.total = 1106;
  const qlonglong id = testdata::addBill(conn(), bill, {{"ls", 110.0}, {"upls", 100.0}, {"lsyl", 10.0}, {"lsfy", 30.0}});
  db::Query bills(&conn());
  bills.open(QStringLiteral("select * from cb where id=%1").arg(id));

  TfrmEdit_sdkd edit(dm, bills);
  EXPECT_EQ(edit.edit("fw_code")->text(), QString("1#101"));
  EXPECT_TRUE(edit.edit("fw_code")->isReadOnly());
  // From 100 to 112 would be 12 units, or 36 at the bill's rate of 3, but the fee must stay 30 and
  // the total 1106: correcting a reading does not reprice the bill.
  edit.edit("ls")->setText("112");
  edit.edit("lsyl")->setText("");
  edit.findChild<QPushButton*>("btnOk")->click();

  db::Query b(&conn());
  b.open(QStringLiteral("select * from cb where id=%1").arg(id));
  EXPECT_EQ(b.asFloat("ls"), 112);
  EXPECT_EQ(b.asFloat("lsyl"), 0);
  EXPECT_EQ(b.asMoney("lsfy"), Money::fromYuan(30));
  EXPECT_EQ(b.asMoney("zj"), Money::fromYuan(1106));
  EXPECT_EQ(conn().scalar("select dz from log1").toString(), u("修改"));
}

TEST_F(ReadingEntry, CorrectingPeriodsFilesTheBillByItsRentStart) {
  testdata::Bill bill;
  bill.houseId = 7;
  bill.houseCode = "1#101";
  bill.month = "202405";
  const qlonglong id = testdata::addBill(conn(), bill,
                                         {{"cb_update", "2024-05-21"}, {"zjyxq", "2024-06-20"},
                                          {"up_cbdatetime", "2024-04-21"}, {"cbdatetime", "2024-05-20"}});
  dm.settings.UtilitiesMonthly = "1";
  struct Case { const char* start; const char* end; const char* useEnd; const char* message; const char* month; };
  // The cases share one stored bill, so order matters. The first two are saved and move it to
  // 202402, then 202403; the three refused ones expect the 202403 left by the second. The saved
  // months match the day before the rent start: 2024-03-01 gives 29 February, 2024-03-02 gives 1
  // March. In the fourth case 2024-04-01 lies before the bill's utilities start, 2024-04-21.
  const Case cases[] = {
      {"2024-03-01", "2024-03-31", "2024-05-20", nullptr, "202402"},
      {"2024-03-02", "2024-04-01", "2024-05-20", nullptr, "202403"},
      {"2024-03-02", "2024-03-01", "2024-05-20", "收租结束日期不能小于收租开始日期！", "202403"},
      {"2024-03-02", "2024-04-01", "2024-04-01", "水电结束日期不能小于水电开始日期！", "202403"},
      {"2024-03-02", "2024-13-01", "2024-05-20", "日期输入不正确，请按 yyyy-mm-dd 输入！", "202403"},
  };
  for (const Case& c : cases) {
    db::Query bills(&conn());
    bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
    TfrmEdit_zj zj(dm, bills);
    type(&zj, "edt_cb_update", c.start);
    type(&zj, "edt_zjyxq", c.end);
    type(&zj, "edt_cbdatetime", c.useEnd);
    // Drops the messages of earlier cases, so the checks below see only what this click produced.
    dialogs.clear();
    click(&zj, "btnOk");
    if (c.message) {
      EXPECT_EQ(dialogs.lastMessage(), u(c.message)) << c.start;
      zj.reject();
    } else {
      EXPECT_TRUE(dialogs.messages().isEmpty()) << c.start;
    }
    db::Query b(&conn());
    b.open(QStringLiteral("select * from cb where id=%1").arg(id));
    EXPECT_EQ(b.asString("thismonth"), QString(c.month)) << c.start;
    if (!c.message) {
      // `mid(4)` keeps the month digits: "202403" gives "03".
      EXPECT_EQ(b.asString("cb_month"), QString(c.month).mid(4)) << c.start;
      // The typed end dates are also stored in second columns: the rent end in `cb_thisdate`, the
      // utilities end in `zjyxq_sd`.
      EXPECT_EQ(b.asString("cb_thisdate"), QString(c.end)) << c.start;
      EXPECT_EQ(b.asString("zjyxq_sd"), QString(c.useEnd)) << c.start;
    }
  }
}

}  // namespace
