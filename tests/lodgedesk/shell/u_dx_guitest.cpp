/*
 * Drives the SMS windows and checks what they leave behind: the messages at the gateway, the tick
 * and counter columns, and the rows in log1. Rows and stored settings a window needs are written
 * before it is built, because opening it loads them and clears old ticks. A send then takes the
 * account fields, a selection and, for the greeting and expiry windows, a text typed into a modal
 * dialog. That dialog opens inside the click on the send button, so its answer has to be queued
 * beforehand.
 */
#include "common/shell/u_dx.h"

#include <QLineEdit>

#include "cs_library/csAllClass.h"
#include "common/shell/ctr_form.h"
#include "u_dx_support.h"

using dxtest::u;

namespace {

struct SmsWindows : dxtest::WindowFixture {
  void account(QObject* w, const char* password = "pw") {
    // The spaces around the number test trimming: the gateway and the stored account are both
    // expected to hold "10086".
    child<QLineEdit>(w, "edtCheck")->setText(" 10086 ");
    child<QLineEdit>(w, "Edit1")->setText("lodge");
    child<QLineEdit>(w, "Edit2")->setText(password);
  }
  // Answers the message-text dialog with a text, or cancels it when text is null.
  void typeMessage(const QString& text) {
    // The text is captured by value because the handler runs during a later click, after this
    // method has returned.
    dialogs.onModal([text](QObject* form) {
      // A null string means cancel, while an empty but non-null one would be typed and confirmed
      // with OK.
      if (text.isNull()) {
        child<QPushButton>(form, "btnCancel")->click();
        return 0;
      }
      child<QPlainTextEdit>(form, "Memo1")->setPlainText(text);
      child<QPushButton>(form, "btnOk")->click();
      return 1;
    });
  }
  QString results(QObject* w) { return child<QPlainTextEdit>(w, "memoResult")->toPlainText(); }
};

TEST_F(SmsWindows, ChargeNoticesGoToTheTickedBillsAndAreKeptInTheHistory) {
  insert("cb", {{"id", 1}, {"fw_code", "A-101"}, {"lxr", "O'Neil"}, {"lxdh", "1391"}, {"thismonth", "202603"},
                {"ysje", 800}, {"isover", false}, {"istrue", true}, {"isqdtf", true}});
  insert("cb", {{"id", 2}, {"fw_code", "A-102"}, {"lxr", u("乙")}, {"lxdh", "1392"}, {"thismonth", "202603"},
                {"ysje", 900}, {"isover", false}, {"istrue", true}, {"isqdtf", true}});
  // These two stored texts become the wording around the amount in the message checked below.
  GetAllClass().FileBase.WriteIniString(install.file("fields.ini"), "Ffield", "dx1", u("月应缴"));
  GetAllClass().FileBase.WriteIniString(install.file("fields.ini"), "Ffield", "dx2", u("谢谢。"));
  {
    // The inner block destroys the window before the stored account is read back and another
    // window is opened.
    TfrmDx w(dm);
    // Opening clears the ticks left from before.
    EXPECT_EQ(column("select isqdtf from cb order by id", "isqdtf"), (QStringList{"False", "False"}));
    click(&w, "btnSend");
    EXPECT_EQ(dialogs.lastMessage(), u("请输入企业编号！"));
    EXPECT_TRUE(gateway.sent.isEmpty());

    account(&w);
    // Finds the bill by its room code in column 2; A-102 stays unticked and must get no message.
    tick(&w, "gridList", "A-101", 2);
    click(&w, "btnSend");
    EXPECT_EQ(dialogs.lastMessage(), u("短信群发发送完毕！"));
    // ASSERT rather than EXPECT, because the next checks index the first message and would read
    // past the end of an empty list.
    ASSERT_EQ(gateway.phones(), QStringList{"1391"});
    // Built as fw_code "A-101", lxr "O'Neil", the greeting, thismonth "202603", the dx1 text, ysje
    // 800, the currency word and the dx2 text. The apostrophe must come through unchanged.
    EXPECT_EQ(gateway.sent[0].text, u("A-101O'Neil你好,202603月应缴800元,谢谢。"));
    EXPECT_EQ(gateway.sent[0].corp, "10086");
    EXPECT_EQ(child<QTableView>(&w, "gridHistory")->model()->rowCount(), 1);

    // Queued before the click because clearing the history asks for confirmation.
    dialogs.answerYes();
    click(&w, "btnClearHistory");
    EXPECT_EQ(child<QTableView>(&w, "gridHistory")->model()->rowCount(), 0);
    w.reject();
  }
  // One row for two clicks on send: the attempt refused for the missing company number is not
  // logged.
  EXPECT_EQ(column("select gn from log1 where dz='短信'", "gn"), QStringList{u("短信群发收费通知")});
  // The account is kept for the next opening, the password is not.
  const QString storage = SmsFormStorageFile();
  EXPECT_EQ(GetAllClass().FileBase.ReadIniString(storage, "TfrmDx", "edtCheck_Text"), "10086");
  EXPECT_EQ(GetAllClass().FileBase.ReadIniString(storage, "TfrmDx", "Edit2_Text"), "");
  TfrmDx again(dm);
  EXPECT_EQ(child<QLineEdit>(&again, "Edit1")->text(), "lodge");
}

TEST_F(SmsWindows, GreetingsSendTheTypedTextOrNothingWhenCancelled) {
  insert("baseinfo", {{"id", 11}, {"flag", 2}, {"name", u("甲")}, {"expand4", "1391"}, {"istrue", true}});
  insert("baseinfo", {{"id", 12}, {"flag", 2}, {"name", u("乙")}, {"expand4", "1392"}, {"istrue", false}});
  TfrmDx1 w(dm);
  account(&w);
  click(&w, "btnSelectAll");
  // Client 12 has istrue false and is not listed, so selecting all reaches client 11 alone.
  EXPECT_EQ(child<QTableView>(&w, "gridList")->model()->rowCount(), 1);

  // Cancelling the text dialog ends the send quietly: nothing reaches the gateway and no message
  // is shown.
  typeMessage(QString());
  click(&w, "btnSend");
  EXPECT_TRUE(gateway.sent.isEmpty());
  EXPECT_TRUE(dialogs.messages().isEmpty());

  typeMessage(u("第一行\n第二行"));
  click(&w, "btnSend");
  ASSERT_EQ(gateway.phones(), QStringList{"1391"});
  // The editor separates lines with a bare newline; the message goes out with carriage return and
  // newline.
  EXPECT_EQ(gateway.sent[0].text, u("第一行\r\n第二行"));
  EXPECT_EQ(dialogs.messages(), QStringList{u("短信群发发送完毕！")});
  // expand24 counts the messages sent to a client; it was unset and becomes 1.
  EXPECT_EQ(column("select expand24 from baseinfo where id=11", "expand24"), QStringList{"1"});
  EXPECT_EQ(column("select gn from log1", "gn"), QStringList{u("短信群发祝福")});
}

// lodgehome's greeting window: clients by tenant type, format "2", and a selection of its own
// that a second operator's window neither clears nor adds to.
TEST_F(SmsWindows, HomeGreetingsGoToThisWindowsSelectionOnly) {
  dm.state.Product = ProductKind::Home;
  insert("baseinfo", {{"id", 11}, {"flag", 2}, {"name", u("甲")}, {"expand4", "1391"}, {"dxze", u("学生")}});
  insert("baseinfo", {{"id", 12}, {"flag", 2}, {"name", u("乙")}, {"expand4", "1392"}, {"dxze", u("白领")}});
  insert("baseinfo", {{"id", 13}, {"flag", 2}, {"name", u("丙")}, {"dxze", u("学生")}, {"expand24", 4}});
  TfrmDx1 first(dm);
  EXPECT_FALSE(child<QPushButton>(&first, "btnAll")->isVisibleTo(&first));
  // The same model is used again after the search, so the window must refill it rather than
  // replace it.
  QAbstractItemModel* list = child<QTableView>(&first, "gridList")->model();
  EXPECT_EQ(list->rowCount(), 3);  // every client, current or not
  EXPECT_EQ(list->headerData(list->columnCount() - 1, Qt::Horizontal).toString(), u("租户类型"));
  child<QLineEdit>(&first, "Edit3")->setText(u("学生"));
  click(&first, "btnSearch");
  EXPECT_EQ(list->rowCount(), 2);
  EXPECT_EQ(column("select expand11 from baseinfo where flag=2 order by id", "expand11"), (QStringList{"False", "False", "False"}));
  click(&first, "btnSelectAll");
  // The selection holds ids from the filtered list: 11 and 13 match the searched type, 12 does
  // not.
  EXPECT_EQ(first.Selection(), (QSet<qlonglong>{11, 13}));
  EXPECT_EQ(column("select expand11 from baseinfo where flag=2 order by id", "expand11"), (QStringList{"True", "False", "True"}));

  // A second operator opens the window (clearing the column) and ticks another client.
  TfrmDx1 second(dm);
  EXPECT_EQ(column("select expand11 from baseinfo where flag=2 order by id", "expand11"), (QStringList{"False", "False", "False"}));
  QAbstractItemModel* other = child<QTableView>(&second, "gridList")->model();
  // The ticking is done by hand because the fixture's tick helper takes the last column for the
  // check box, and in this product the last column is the tenant type. The box is in column 6.
  for (int r = 0; r < other->rowCount(); ++r) {
    if (other->index(r, 0).data().toString() == u("乙")) {
      ASSERT_TRUE(other->setData(other->index(r, 6), Qt::Checked, Qt::CheckStateRole));
    }
  }
  EXPECT_EQ(second.Selection(), QSet<qlonglong>{12});

  account(&first);
  typeMessage(u("节日快乐"));
  click(&first, "btnSend");
  // The first window still has 11 and 13 selected although the second cleared their ticks in the
  // table. Client 13 has no phone number and is reported instead, and client 12, ticked in the
  // other window, gets nothing.
  ASSERT_EQ(gateway.phones(), QStringList{"1391"});
  EXPECT_EQ(gateway.sent[0].format, "2");
  EXPECT_EQ(results(&first), u("客户：丙联系电话为空，不发送"));
  // Client 11 goes from unset to 1, client 12 stays unset, and client 13 keeps its 4 because a
  // skipped client is not counted.
  EXPECT_EQ(column("select expand24 from baseinfo where flag=2 order by id", "expand24"), (QStringList{"1", "", "4"}));
  EXPECT_EQ(column("select gn from log1", "gn"), QStringList{u("短信群发祝福")});
  // The first window shows its own ticks again.
  EXPECT_EQ(column("select expand11 from baseinfo where id in (11,13)", "expand11"), (QStringList{"True", "True"}));
}

TEST_F(SmsWindows, MessageDialogRefusesAnEmptyText) {
  TfrmDxnr d;
  // The function returns a reference to a text that outlives the dialog, and an accepted dialog
  // writes its content there.
  SmsMessageText() = "old";
  click(&d, "btnOk");
  EXPECT_EQ(dialogs.lastMessage(), u("请输入短信内容！"));
  // Zero means the dialog has not been accepted: the refusal leaves it open for another try.
  EXPECT_EQ(d.result(), 0);
  // A lone line break is not an empty text, so it is accepted without trimming.
  d.memo()->setPlainText("\n");
  click(&d, "btnOk");
  EXPECT_EQ(SmsMessageText(), "\r\n");
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(SmsWindows, ExpiryWindowClearsEveryTickAndSendsToTheTickedTenants) {
  // With the clock at 8 March 2026 and a limit of 60 days, this contract ends in 12 days and falls
  // inside the window. The second tenant is not current, yet its old tick must be cleared too.
  insert("client_into", {{"id", 1}, {"fw_code", "A-1"}, {"zkhname", u("甲")}, {"lxdh", "1391"}, {"istrue", true},
                         {"enddate", QDate(2026, 3, 20)}, {"is_field1", true}});
  insert("client_into", {{"id", 2}, {"fw_code", "A-2"}, {"zkhname", u("乙")}, {"istrue", false},
                         {"enddate", QDate(2020, 1, 1)}, {"is_field1", true}});
  TfrmDx3 w(dm);
  EXPECT_EQ(column("select is_field1 from client_into order by id", "is_field1"), (QStringList{"False", "False"}));
  click(&w, "btnSelectAll");
  EXPECT_EQ(column("select is_field1 from client_into order by id", "is_field1"), (QStringList{"True", "False"}));
  account(&w);
  typeMessage(u("合同快到期了"));
  click(&w, "btnSend");
  EXPECT_EQ(gateway.phones(), QStringList{"1391"});
  EXPECT_EQ(column("select gn from log1", "gn"), QStringList{u("短信群发合同到期")});
}

TEST_F(SmsWindows, BirthdayWindowRunsByItselfWhenSwitchedOn) {
  dm.settings.BirthdaySmsAuto = "1";
  // Born on 8 March, the day and month of the fixed clock, so the client is due today.
  insert("baseinfo", {{"id", 11}, {"flag", 2}, {"name", u("甲")}, {"expand4", "1391"}, {"expand9", QDate(1990, 3, 8)}});
  const QString storage = SmsFormStorageFile();
  // An unattended run has nobody to fill in the fields, so account, password and greeting must
  // already be in the file the window loads from.
  for (const auto& [k, v] : std::initializer_list<std::pair<const char*, const char*>>{{"edtCheck_Text", "1"}, {"Edit1_Text", "a"}, {"Edit2_Text", "p"},
                             {"Edit3_Text", "生日快乐"}})
    GetAllClass().FileBase.WriteIniString(storage, "TfrmDx2", k, u(v));
  {
    TfrmDx2 w(dm);
    w.show();
    // Lets the work set off by showing the window run before the checks; no button is pressed.
    QApplication::processEvents();
    EXPECT_EQ(gateway.phones(), QStringList{"1391"});
    // The date of the run is kept in the settings of the data module, which the second window
    // shares, and so it refuses to send again on that day.
    EXPECT_EQ(dm.settings.BirthdaySmsDate, "20260308");
    w.close();
  }
  TfrmDx2 second(dm);
  second.show();
  QApplication::processEvents();
  EXPECT_EQ(gateway.sent.size(), 1);
  EXPECT_EQ(results(&second), u("今天已经发布了生日短信，一天只能发布一次！"));
}

TEST_F(SmsWindows, LauncherOpensANewWindowForEachButton) {
  Tfrm_dx_pt launcher(dm);
  const std::pair<const char*, const char*> cases[] = {
      {"btnGreeting", "TfrmDx1"}, {"btnBirthday", "TfrmDx2"}, {"btnExpiry", "TfrmDx3"}};
  for (const auto& [button, window] : cases) {
    QString opened;
    // Registered anew for each button, since a handler answers one dialog; returning 0 ends the
    // modal call after the name is noted.
    dialogs.onModal([&](QObject* form) {
      opened = form->objectName();
      return 0;
    });
    click(&launcher, button);
    EXPECT_EQ(opened, window);
  }
}

TEST_F(SmsWindows, ChargeNoticeWindowIsFunction300) {
  // A local dispatcher starts without handlers, so the first check shows that it is Register that
  // adds function 300.
  Tclass_ctr_form dispatcher;
  EXPECT_FALSE(dispatcher.HasHandler(300));
  TfrmDx::Register(dispatcher, dm);
  EXPECT_TRUE(dispatcher.HasHandler(300));
}

}  // namespace
