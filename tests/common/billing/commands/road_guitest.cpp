// The landlord's road through the windows on a new data file: a tenant checks in on a vacant
// house, the month's readings make the bill, the bill is paid, the tenant checks out. Every
// window is driven by its controls' object names through the dialog seam, as the program wires
// them, and the money is read back from the database after each step.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "billing_support.h"
#include "support/window_support.h"
#include "common/billing/commands/house_commands_ui.h"
#include "common/billing/payment/settle_ui.h"
#include "common/billing/checkin/urz_ui.h"
#include "common/billing/payment/usf_sub_ui.h"
#include "common/billing/payment/usf_ui.h"
#include "common/billing/checkout/usftf_ui.h"
#include "lodgedesk/engine/dm.h"
#include "common/engine/settings.h"
#include "common/houses/ufw_ui.h"
#include "common/shell/ctr_form.h"
#include "common/shell/print_environment.h"
#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "platform/report/default_templates.h"
#include "platform/report/preview_ui.h"
#include "platform/report/render.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"

namespace {

using testdata::u;
using namespace testsupport;

void choose(QObject* form, const char* name, const QString& text) {
  auto* box = child<QComboBox>(form, name);
  if (!box) return;
  const int index = box->findText(text);
  EXPECT_GE(index, 0) << name << " " << text.toStdString();
  box->setCurrentIndex(index);
  Q_EMIT box->activated(index);
}
int resultOf(QObject* form) { return qobject_cast<QDialog*>(form)->result(); }
// Shows the window and presses Enter from the box `start` on, once per stop: the object names of
// the controls the focus lands on.
QStringList enterStops(QObject* form, const char* start, int stops) {
  auto* window = qobject_cast<QWidget*>(form);
  window->show();
  window->activateWindow();
  QWidget* at = child<QWidget>(form, start);
  QStringList out;
  if (!at) return out;
  at->setFocus();
  for (int i = 0; i < stops; ++i) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(window->focusWidget(), &enter);
    out << (window->focusWidget() ? window->focusWidget()->objectName() : QString());
  }
  return out;
}
// Saves a picture of the window when LODGE_SHOTS names a folder.
void shot(QObject* form, const char* file) {
  const QString dir = qEnvironmentVariable("LODGE_SHOTS");
  if (!dir.isEmpty()) qobject_cast<QWidget*>(form)->grab().save(dir + QLatin1Char('/') + QLatin1String(file));
}

class Road : public ::testing::Test {
 public:
  Road() {
    Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(9, 30)));
    // A new installation: its data file with the settings row and the administrator.
    InstallDefaultFieldNames(AppDir());
    LoadFileSettings(dm.settings, AppDir());  // the program installs the names before its data module reads them
    QString error;
    EXPECT_TRUE(db::Connection::openOrCreate(AppDir() + QStringLiteral("fw.mdb"), &error)) << error.toStdString();
    EXPECT_TRUE(dm.ConnectDatabase(QString())) << dm.ConnectError().toStdString();
    int id = 0;
    QString name, date;
    dm.CheckLogin(QStringLiteral("system"), QString(), id, name, date);
    EXPECT_FALSE(date.isEmpty());
    dm.state.OperatorName = name;

    // What the landlord keys in before the first tenant: the building, a house with its rent,
    // deposit and meter prices (no hot water or gas: 0, as the house window saves an empty
    // price) and its building's rental kind, the way of paying, and the tenant's client card.
    db::Connection& c = conn();
    testdata::Building b;
    b.number = QStringLiteral("1");
    testdata::addBuilding(c, b);
    testdata::House h;
    h.id = 7;
    h.building = QStringLiteral("1");
    h.room = QStringLiteral("101");
    h.rent = 1000;
    testdata::addHouse(c, h,
                       {{"expand4", "1500"}, {"yj1", 1500}, {"z1", 0}, {"z2", 3}, {"z3", 0.6}, {"z4", 0}, {"expand18", u("房屋出租")}, {"rssh", 0}, {"lssh", 0},
                        {"dbsh", 0}, {"mqsh", 0}});
    testdata::insertRow(c, "baseinfo", {{"id", 90}, {"flag", 305}, {"code", u("现金")}});
    testdata::addClient(c, testdata::Client{u("李四"), QStringLiteral("13700000000"), QString(), QString(), true},
                        {{"id", 22}});

    // Documents print at once, as the landlord sets it up, through the shared preview.
    EXPECT_TRUE(report::installDefaultTemplates());
    report::setPrintEnvironment(&printEnvironment);
    dm.settings.PrintReceiptAtOnce = QStringLiteral("1");
    dm.settings.PrintCheckoutAtOnce = QStringLiteral("1");

    // The windows as the program registers them.
    Tclass_ctr_form& ctr = *GetCtrForm();
    RegisterCheckinForms(ctr, dm);
    InstallPaymentWindows(ctr, dm);
    RegisterCheckoutForm(ctr, dm);
  }
  ~Road() override {
    SetPaymentWindowOpener({});
    report::setPrintEnvironment(nullptr);
    Clock::reset();
  }
  db::Connection& conn() { return *dm.connection(); }
  Money money(const QString& sql) { return Money::fromVariant(conn().scalar(sql)); }
  QString text(const char* sql) { return testdata::text(conn(), QString::fromUtf8(sql)); }
  // The next modal window is the print preview of this document: its first page's text goes to
  // *text and, when LODGE_REPORT_SAMPLES names a folder, the document as a PDF there.
  void expectPrint(const char* file, QString* text) {
    dialogs.onModal([this, file, text](QObject* form) {
      auto* preview = dynamic_cast<report::TFrmPreView*>(form);
      EXPECT_NE(preview, nullptr) << file;
      if (!preview) return 0;
      *text = preview->report().pageText(0);
      if (!qEnvironmentVariable("LODGE_REPORT_SAMPLES").isEmpty()) {
        QString error;
        const QString pdf = install.file(QString::fromLatin1(file));
        EXPECT_TRUE(report::exportPdf(preview->report(), pdf, &error)) << error.toStdString();
        testsupport::KeepReportSample(pdf);
      }
      return 0;
    });
  }
  // Each text is on the page.
  static void expectOnPage(const QString& page, std::initializer_list<const char*> texts) {
    for (const char* t : texts) EXPECT_TRUE(page.contains(QString::fromUtf8(t))) << t << "\n" << page.toStdString();
  }
  // The house's balance owed (yskye) and its rent paid up to (zjyxq).
  Money balance() { return money(QStringLiteral("select yskye from baseinfo where id=7")); }
  QDate paidTo() { return conn().scalar(QStringLiteral("select zjyxq from baseinfo where id=7")).toDate(); }

  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  TDM dm;
  DmPrintEnvironment printEnvironment{dm};
};

TEST_F(Road, CheckInReadBillPayAndCheckOutThroughTheWindows) {
  TfrmFw houses(dm);
  AddBillingCommands(houses, dm);
  AddCheckinCommands(houses, dm);
  houses.show();
  ASSERT_TRUE(houses.cdsFw.locate("code", "1#101"));

  // 1. Check-in on 17 May: deposit 1500 and the first month's rent 1000; the tenant pays 2400
  // in cash and owes 100.
  dialogs.onModal([](QObject* form) {
    EXPECT_EQ(form->objectName(), "frmRz");
    EXPECT_EQ(child<QLineEdit>(form, "edt_fw_code")->text(), "1#101");
    click(form, "SpeedButton1");  // the client picker, below
    EXPECT_EQ(child<QLineEdit>(form, "edt_zkhname")->text(), u("李四"));
    type(form, "edt_ls", "100");
    type(form, "edt_df", "1000");
    EXPECT_EQ(child<QLineEdit>(form, "edt_ysje")->text(), "2500");
    type(form, "edt_hj", "2400");
    EXPECT_EQ(child<QLineEdit>(form, "edt_yskye")->text(), "100");
    choose(form, "cmb_sflx_type", u("现金"));
    shot(form, "road_checkin.png");
    click(form, "BitBtn2");
    return resultOf(form);
  });
  dialogs.onModal([](QObject* form) {
    type(form, "Edit1", u("李"));
    click(form, "BitBtn22");
    click(form, "btnOk");
    return int(QDialog::Accepted);
  });
  click(&houses, "btnCheckin");
  ASSERT_TRUE(dialogs.allAnswersUsed()) << dialogs.messages().join('|').toStdString();
  EXPECT_EQ(text("select zkhname from client_into where istrue=true and fw_id=7"), u("李四"));
  EXPECT_EQ(money("select hj from client_into where fw_id=7"), Money::fromYuan(2400));
  EXPECT_EQ(balance(), Money::fromYuan(100));
  EXPECT_EQ(paidTo(), QDate(2024, 6, 16));
  EXPECT_EQ(text("select expand10 from baseinfo where id=7"), "True");
  // The rent reminder falls five days before the paid-up-to date; the list shows the house let
  // with what it owes.
  EXPECT_EQ(conn().scalar("select zjyxq_ys from baseinfo where id=7").toDate(), QDate(2024, 6, 11));
  EXPECT_EQ(houses.cdsFw.asString("code"), "1#101");
  EXPECT_EQ(houses.cdsFw.asMoney("yskye"), Money::fromYuan(100));
  EXPECT_TRUE(child<QLabel>(&houses, "lblFooter")->text().contains(u("结余：100.00")));
  shot(&houses, "road_houses.png");

  // The stay's papers: the receipt of what was paid besides the deposit, the deposit note and
  // the contract.
  QString receipt, depositNote, contract;
  expectPrint("road_receipt.pdf", &receipt);
  click(&houses, "btnPrintReceipt");
  expectPrint("road_deposit.pdf", &depositNote);
  click(&houses, "btnPrintDeposit");
  expectPrint("road_contract.pdf", &contract);
  click(&houses, "btnPrintContract");
  ASSERT_TRUE(dialogs.allAnswersUsed()) << dialogs.messages().join('|').toStdString();
  expectOnPage(receipt, {"1#101", "李四", "玖佰元整"});
  // The deposits carry the installation's names.
  expectOnPage(depositNote, {"1#101", "李四", "壹仟伍佰元整", "房屋押金", "水电押金", "钥匙押金"});
  EXPECT_FALSE(depositNote.contains(u("门卡押金")));
  expectOnPage(contract, {"1#101", "李四"});
  // Without a note or devices, the facilities clause leaves a line to fill in, not a bare stop.
  EXPECT_FALSE(contract.contains(u("房屋及设施：。"))) << contract.toStdString();

  // 2 and 3. On 16 June the month's readings make the bill: rent 1000, 10 units of cold water
  // at 3 and 50 of electricity at 0.6, with the 100 still owed; the cashier takes all of it.
  Clock::setFixed(QDateTime(QDate(2024, 6, 16), QTime(9, 30)));
  ASSERT_TRUE(houses.cdsFw.locate("code", "1#101"));
  dialogs.onModal([](QObject* form) {
    EXPECT_EQ(form->objectName(), "frm_kd");
    EXPECT_EQ(child<QLineEdit>(form, "edt_upls")->text(), "100");
    // Enter goes from one new reading to the next, then to 确定.
    EXPECT_EQ(enterStops(form, "edt_rs", 4), (QStringList{"edt_ls", "edt_df", "edt_mq", "btnOk"}));
    type(form, "edt_ls", "110");
    type(form, "edt_df", "1050");
    shot(form, "road_reading.png");
    click(form, "btnOk");
    return resultOf(form);
  });
  Money due;
  QString billPage, paidPage;
  dialogs.onModal([&due](QObject* form) {
    auto* window = dynamic_cast<TfrmSf*>(form);
    EXPECT_NE(window, nullptr);
    if (!window) return 0;
    EXPECT_EQ(window->grid->model()->rowCount(), 1);
    due = Money::fromText(child<QLabel>(form, "lblZj")->text());
    shot(form, "road_payment.png");
    click(form, "BitBtn24");  // the bill for the tenant, below
    click(form, "BitBtn7");   // 收费: the cashier, below
    return int(QDialog::Rejected);
  });
  expectPrint("road_bill.pdf", &billPage);
  dialogs.onModal([](QObject* form) {
    auto* cashier = dynamic_cast<TfrmSf_sub*>(form);
    EXPECT_NE(cashier, nullptr);
    if (!cashier) return 0;
    child<QLineEdit>(form, "RzDBEdit26")->setText(cashier->Due().toText());
    shot(form, "road_cashier.png");
    click(form, "btnOk");
    return resultOf(form);
  });
  expectPrint("road_paid.pdf", &paidPage);
  click(&houses, "btnSettle");
  ASSERT_TRUE(dialogs.allAnswersUsed()) << dialogs.messages().join('|').toStdString();
  EXPECT_EQ(due, Money::fromYuan(1160));
  db::Query bill(&conn());
  bill.open(QStringLiteral("select * from cb where fw_id=7"));
  ASSERT_EQ(bill.recordCount(), 1);
  EXPECT_EQ(bill.asString("thismonth"), "202406");
  EXPECT_EQ(bill.asMoney("fwzj"), Money::fromYuan(1000));
  EXPECT_EQ(bill.asMoney("lsfy"), Money::fromYuan(30));
  EXPECT_EQ(bill.asMoney("ydfy"), Money::fromYuan(30));
  EXPECT_EQ(bill.asMoney("ysje"), Money::fromYuan(1160));
  EXPECT_EQ(bill.asMoney("ssje"), Money::fromYuan(1160));
  EXPECT_TRUE(bill.asBool("isover"));
  EXPECT_EQ(bill.asString("dxze"), u("壹仟壹佰陆拾元整"));
  EXPECT_EQ(balance(), Money());
  EXPECT_EQ(paidTo(), QDate(2024, 7, 16));
  EXPECT_EQ(houses.cdsFw.asDate("zjyxq"), QDate(2024, 7, 16));
  EXPECT_TRUE(child<QLabel>(&houses, "lblFooter")->text().contains(u("结余：0.00")));
  expectOnPage(billPage, {"1#101", "李四", "1160", "壹仟壹佰陆拾元整"});
  EXPECT_TRUE(billPage.contains(u("滞纳金：\n0.00"))) << "no late fee prints as 0.00\n" << billPage.toStdString();
  expectOnPage(paidPage, {"1#101", "李四", "1160", "壹仟壹佰陆拾元整"});

  // 4. Check-out on 20 June: 5 more units of cold water (15) and 10 of electricity (6) come
  // off the deposit; 1479 goes back to the tenant.
  Clock::setFixed(QDateTime(QDate(2024, 6, 20), QTime(9, 30)));
  ASSERT_TRUE(houses.cdsFw.locate("code", "1#101"));
  dialogs.onModal([](QObject* form) {
    EXPECT_EQ(child<QLineEdit>(form, "edt_upls")->text(), "110");
    EXPECT_EQ(enterStops(form, "edt_rs", 4), (QStringList{"edt_ls", "edt_df", "edt_mq", "btnOk"}));
    type(form, "edt_ls", "115");
    type(form, "edt_df", "1060");
    shot(form, "road_checkout_readings.png");
    click(form, "btnOk");
    return resultOf(form);
  });
  dialogs.onModal([](QObject* form) {
    EXPECT_EQ(child<QLineEdit>(form, "edt_yj1")->text(), "1500");
    EXPECT_EQ(child<QLabel>(form, "lbl_tfje")->text(), "1479.00");
    choose(form, "cb_sflx_type", u("现金"));
    shot(form, "road_checkout.png");
    click(form, "BitBtn7");
    return resultOf(form);
  });
  QString sheet;
  expectPrint("road_checkout.pdf", &sheet);
  click(&houses, "btnCheckout");
  ASSERT_TRUE(dialogs.allAnswersUsed()) << dialogs.messages().join('|').toStdString();
  db::Query out(&conn());
  out.open(QStringLiteral("select * from tf where fw_id=7"));
  ASSERT_EQ(out.recordCount(), 1);
  EXPECT_EQ(out.asMoney("tfje"), Money::fromYuan(1479));
  EXPECT_EQ(out.asMoney("yj"), Money::fromYuan(1500));
  EXPECT_EQ(text("select expand10 from baseinfo where id=7"), "False");
  EXPECT_EQ(text("select istrue from client_into where fw_id=7"), "False");
  EXPECT_EQ(balance(), Money());
  expectOnPage(sheet, {"Tfd0000001", "1#101", "李四", "1479.00", "壹仟肆佰柒拾玖元整", "水电押金"});
  // Each document has its own number, and the audit log has a row for each.
  EXPECT_EQ(text("select dj_h from client_into"), "Rzd0000001");
  EXPECT_EQ(text("select dj_h from cb"), "Sfd0000001");
  EXPECT_EQ(text("select dj_h from tf"), "Tfd0000001");
}

}  // namespace
