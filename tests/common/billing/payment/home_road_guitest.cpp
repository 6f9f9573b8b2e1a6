// lodgehome's month of a let house through the shared windows: the house window's settle command
// asks for the readings, the payment window prints the bill and hands it to the cashier, the paid
// bill prints, and the batch windows print bills and notices; every print carries lodgehome's
// footer line.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "bill_rows.h"
#include "billing_support.h"
#include "common/shell/ctr_form.h"
#include "common/shell/print_environment.h"
#include "common/billing/fees/batch_print.h"
#include "common/billing/payment/settle_ui.h"
#include "common/billing/fees/upl_sf_ui.h"
#include "common/billing/payment/usf_sub_ui.h"
#include "common/billing/payment/usf_ui.h"
#include "platform/report/default_templates.h"
#include "platform/report/preview_ui.h"
#include "platform/report/render.h"
#include "support/preview_support.h"
#include "support/window_support.h"

using namespace billrows;
using namespace testsupport;

namespace {

class HomeRoad : public BillingDm {
 public:
  HomeRoad() {
    dm.state.Product = ProductKind::Home;
    dm.state.RightDataOperation = true;
    dm.settings.PrintReceiptAtOnce = "1";
    dm.settings.FeeNameTv = u("电视费");
    dm.settings.FeeNameOther = u("卫生费");
    dm.settings.CustomFeeNames = {u("网费"), u("管理费"), u("停车费"), u("费用4"), u("费用5"), u("费用6")};
    EXPECT_TRUE(report::installDefaultTemplates());
    report::setPrintEnvironment(&printEnvironment);
    InstallPaymentWindows(*GetCtrForm(), dm);
  }
  ~HomeRoad() override {
    SetPaymentWindowOpener({});
    report::setPrintEnvironment(nullptr);
  }
  // The next modal window is the preview of a print: its first page's text, and the document as
  // a PDF kept where LODGE_REPORT_SAMPLES says.
  void expectPrint(const char* file, QString* page) {
    testsupport::expectPreview(dialogs, install.file(QString::fromLatin1(file)), page);
  }
  static void expectOnPage(const QString& page, std::initializer_list<QString> texts) {
    for (const QString& t : texts) EXPECT_TRUE(page.contains(t)) << t.toStdString() << "\n" << page.toStdString();
  }

  DmPrintEnvironment printEnvironment{dm};
};

TEST_F(HomeRoad, SettleReadPayAndPrint) {
  update(conn(), "baseinfo", 21, "expand19", "6222-0001");
  dialogs.onModal([](QObject* form) {
    EXPECT_EQ(form->objectName(), "frm_kd");
    EXPECT_EQ(child<QLineEdit>(form, "edt_upls")->text(), "100");
    type(form, "edt_rs", "6");
    type(form, "edt_ls", "110");
    type(form, "edt_df", "1100");
    type(form, "edt_mq", "1");
    screenshot(qobject_cast<QWidget*>(form), "home_reading");
    click(form, "btnOk");
    return qobject_cast<QDialog*>(form)->result();
  });
  QString billPage, paidPage;
  dialogs.onModal([this](QObject* form) {
    auto* window = dynamic_cast<TfrmSf*>(form);
    EXPECT_NE(window, nullptr);
    if (!window) return 0;
    // lodgehome: the open bills by house only, one bill's late fee, 管理处 for the office.
    EXPECT_EQ(window->grid->model()->rowCount(), 1);
    EXPECT_TRUE(child<QPushButton>(form, "BitBtn6")->isVisibleTo(window));
    EXPECT_FALSE(child<QPushButton>(form, "BitBtn14")->isVisibleTo(window));
    EXPECT_FALSE(window->findChild<QTabWidget*>()->isTabVisible(1));
    EXPECT_EQ(window->grid->model()->headerData(1, Qt::Horizontal).toString(), u("管理处"));
    EXPECT_EQ(window->grid->model()->headerData(6, Qt::Horizontal).toString(), u("银行帐号"));
    EXPECT_EQ(window->grid->model()->index(0, 6).data().toString(), "6222-0001");
    EXPECT_EQ(child<QLabel>(form, "lblZj")->text(), "1106.00");
    // The detail panel shows the four meters' usages and the days overdue, none of them typed in.
    const auto shown = [form](const char* column) {
      QLineEdit* box = child<QLineEdit>(form, (std::string("edt_") + column).c_str());
      EXPECT_TRUE(box && box->isReadOnly()) << column;
      return box ? box->text() : QString();
    };
    EXPECT_EQ(shown("lsyl"), "10");
    for (const char* usage : {"rsyl", "ydl", "mqyl"})
      EXPECT_EQ(shown(usage), testdata::text(conn(), QStringLiteral("select %1 from cb where fw_id=7").arg(usage))) << usage;
    click(form, "BitBtn6");  // the late fee: its days overdue shown as it stored them
    EXPECT_FALSE(shown("qfday").isEmpty());
    EXPECT_EQ(shown("qfday"), testdata::text(conn(), "select qfday from cb where fw_id=7"));
    // A renewal rent typed into the edited bill recomputes the month's rent and the total.
    click(form, "btnEdit");
    auto* renewal = child<QLineEdit>(form, "edtFwzjNew");
    EXPECT_EQ(renewal->text(), "1000");
    renewal->setText("1200");
    Q_EMIT renewal->editingFinished();
    EXPECT_EQ(child<QLabel>(form, "lblZj")->text(), "1306.00");
    // A type typed in that lodgehome's list leaves out ("四月交租") charges its four months.
    window->RzDBComboBox1->setCurrentText(u("四月交租"));
    window->RzDBComboBox1Exit();
    EXPECT_EQ(child<QLabel>(form, "lblZj")->text(), "4906.00");
    EXPECT_EQ(child<QLineEdit>(form, "edtZjyxq")->text(), "2024-09-20");
    screenshot(qobject_cast<QWidget*>(form), "home_payment");
    click(form, "btnCancel");
    EXPECT_EQ(child<QLabel>(form, "lblZj")->text(), "1106.00");
    click(form, "BitBtn24");  // the bill, below
    click(form, "BitBtn7");   // 收费: the cashier, below
    return int(QDialog::Rejected);
  });
  expectPrint("home_bill.pdf", &billPage);
  dialogs.onModal([](QObject* form) {
    EXPECT_NE(dynamic_cast<TfrmSf_sub*>(form), nullptr);
    type(form, "RzDBEdit26", "1000");
    screenshot(qobject_cast<QWidget*>(form), "home_cashier");
    click(form, "btnOk");
    return qobject_cast<QDialog*>(form)->result();
  });
  expectPrint("home_paid.pdf", &paidPage);
  SettleHouseCharges(dm, "7");
  ASSERT_TRUE(dialogs.allAnswersUsed()) << dialogs.messages().join('|').toStdString();

  db::Query bill(&conn());
  bill.open("select * from cb where fw_id=7");
  ASSERT_EQ(bill.recordCount(), 1);
  EXPECT_TRUE(bill.asBool("isover"));
  EXPECT_EQ(bill.asMoney("ysje"), Money::fromYuan(1106));
  EXPECT_EQ(bill.asMoney("ssje"), Money::fromYuan(1000));
  EXPECT_EQ(bill.asMoney("yskye"), Money::fromYuan(106));
  EXPECT_EQ(testdata::text(conn(), "select yskye from baseinfo where id=7"), "106");
  EXPECT_EQ(testdata::text(conn(), "select zjyxq from baseinfo where id=7"), "2024-06-20");
  EXPECT_EQ(conn().scalar("select count(*) from log1 where gn='租户交钱' and dz='收费'").toInt(), 1);
  EXPECT_EQ(dm.state.CurrentFunctionCode, 14);
  // lodgehome keeps no document numbers: its bills print their id as 单号.
  const QString number = u("单号：") + bill.asString("id");
  expectOnPage(billPage, {"1#101", u("张三"), "1106", bill::kHomeFooter, number});
  expectOnPage(paidPage, {number});
  expectOnPage(paidPage, {"1#101", u("张三"), u("壹仟元整"), bill::kHomeFooter});
  // lodgehome's rent period runs to the end of the charged period.
  expectOnPage(billPage, {"2024-05-20至2024-06-20"});
  EXPECT_FALSE(paidPage.contains(u("公告")));
}

TEST_F(HomeRoad, BatchPrintsTheTicksOfThisWindowWithTheOffice) {
  const qlonglong id = payableBill(conn(), 1106, {{"iscb", true}, {"glc", u("一区")}});
  payableBill(conn(), 900, {{"iscb", true}, {"glc", u("二区")}, {"thismonth", "202404"}});
  for (bool notices : {false, true}) {
    QString page;
    dialogs.onModal([this, &page, notices, id](QObject* form) {
      auto* window = dynamic_cast<TfrmPl_base*>(form);
      EXPECT_NE(window, nullptr);
      if (!window) return 0;
      // The picture first: showing the window starts it with nothing ticked.
      screenshot(window, notices ? "home_batch_notices" : "home_batch_bills");
      EXPECT_TRUE(child<QLineEdit>(form, "edtGlc")->isVisibleTo(window));
      EXPECT_EQ(child<QTableView>(form, "cxGrid1")->model()->headerData(1, Qt::Horizontal).toString(), u("管理处"));
      type(form, "edtGlc", u("一区"));
      click(form, "BitBtn1");  // 选择全部: the bills of 一区 only
      EXPECT_EQ(window->Selection().ids(), QList<qlonglong>{id});
      // Nothing of the ticks lands in the shared bill rows.
      EXPECT_EQ(conn().scalar("select count(*) from cb where isqdtf=true").toInt(), 0);
      expectPrint(notices ? "home_bill2.pdf" : "home_bill_batch.pdf", &page);
      click(form, "BitBtn2");
      return 0;
    });
    if (notices)
      OpenBatchNoticePrint(dm);
    else
      OpenBatchBillPrint(dm);
    ASSERT_TRUE(dialogs.allAnswersUsed()) << dialogs.messages().join('|').toStdString();
    expectOnPage(page, {"1#101", "1106", bill::kHomeFooter, u("单号：") + QString::number(id)});
    EXPECT_FALSE(page.contains("900"));
  }
}

}  // namespace
