// One reading of a typed number in every billing window: the text the check accepts is the value
// stored, "1,000" (the Chinese locale's thousands separator) is 1000, and what no amount can hold
// ("1e20", "inf") is refused like any non-number, with nothing written.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <iterator>
#include <tuple>
#include <vector>

#include "bill_rows.h"
#include "billing_support.h"
#include "checkin_rows.h"
#include "common/billing/bills/bill_fields_ui.h"
#include "common/billing/bills/u_kd_ui.h"
#include "common/billing/bills/uedit_sdkd_ui.h"
#include "common/billing/checkin/urz_ui.h"
#include "common/billing/checkout/room_change.h"
#include "common/billing/checkout/uhf1_ui.h"
#include "common/billing/payment/settle_ui.h"
#include "common/billing/payment/usf1_ui.h"
#include "common/billing/payment/usf_sub_ui.h"
#include "common/billing/payment/usf_ui.h"
#include "common/houses/baseinfo_page_ui.h"
#include "support/window_support.h"

using namespace billrows;

namespace {

using testsupport::child;
using testsupport::click;
using testsupport::type;

// House 7 "1#101" let to 张三 with its open May bill (due 1060, cold water 30 at reading 110, TV
// fee 0, renewal rent 1000), and the vacant house 8 "1#102".
class TypedNumbers : public BillingDm {
 public:
  TypedNumbers() {
    dm.state.RightDataOperation = true;
    dm.state.CurrentFunctionCode = 28;
    dm.state.CurrentFunctionTitle = u("租户交钱");
    dm.settings.FeeNameTv = u("电视费");
    billId = payableBill(conn(), 1060, {{"lsfy", 30}, {"ydfy", 30}, {"fwzj_new", 1000}, {"dsf", 0}, {"ls", 110}});
    testdata::House h;
    h.id = 8;
    h.building = "1";
    h.room = "102";
    testdata::addHouse(conn(), h);
  }
  QString billValue(const char* column) {
    return testdata::text(conn(), QStringLiteral("select %1 from cb where id=%2").arg(column).arg(billId));
  }
  // The payment window on the bill, in edit.
  void editOpenBill(TfrmSf& window) {
    type(&window, "edtFh", "1#101");
    click(&window, "BitBtn5");
    click(&window, "btnEdit");
  }

  qlonglong billId = 0;
  db::Query bills;
};

// A window typed into as the clerk does: the text into the box, then the command that stores it;
// `stored` reads back from the file what the box stored.
struct BoxCase {
  const char* name;
  const char* typed;    // the example of the issue
  const char* expected; // what the file then holds
  const char* before;   // what it holds when the text is refused
  const char* refusal;  // the refusal shown for a text that is no number
  std::function<void(TypedNumbers&, const QString&)> enter;
  std::function<QString(TypedNumbers&)> stored;
};

// A box of the payment window on the bill typed into, left or not, then saved.
void typeAndSave(TypedNumbers& t, const char* box, const QString& typed, bool leave) {
  TfrmSf window(t.dm, t.bills);
  t.editOpenBill(window);
  if (leave)
    type(&window, box, typed);
  else
    child<QLineEdit>(&window, box)->setText(typed);
  click(&window, "btnSave");
  click(&window, "btnCancel");
}

// lodgehome's renewal rent typed into, left or not, then saved.
void typeRenewal(TypedNumbers& t, const QString& typed, bool leave) {
  t.dm.state.Product = ProductKind::Home;
  typeAndSave(t, "edtFwzjNew", typed, leave);
}

const std::vector<BoxCase>& boxCases() {
  const auto bill = [](const char* column) { return [column](TypedNumbers& t) { return t.billValue(column); }; };
  const auto orNone = [](const QString& text) { return text.isEmpty() ? QStringLiteral("none") : text; };
  static const std::vector<BoxCase> cases = {
      // 1: the payment window's fee box: the fee and the total.
      {"PaymentFeeLeft", "1,000", "1000", "0", "电视费输入不正确,请输入数值型!",
       [](TypedNumbers& t, const QString& typed) { typeAndSave(t, "edt_dsf", typed, true); }, bill("dsf")},
      {"PaymentFeeNotLeft", "1,000", "1000", "0", "电视费输入不正确,请输入数值型!",
       [](TypedNumbers& t, const QString& typed) { typeAndSave(t, "edt_dsf", typed, false); }, bill("dsf")},
      {"PaymentTotal", "1,000", "2060", "1060", "电视费输入不正确,请输入数值型!",
       [](TypedNumbers& t, const QString& typed) { typeAndSave(t, "edt_dsf", typed, true); }, bill("ysje")},
      // 2: the paid-bill correction's fee box.
      {"PaidBillFee", "1,000", "1000", "30", "冷水费用输入不正确,请输入数值型!",
       [](TypedNumbers& t, const QString& typed) {
         t.conn().execute(QStringLiteral("update cb set isover=true, ssje=1060 where id=%1").arg(t.billId));
         TfrmSf1 window(t.dm, t.bills);
         click(&window, "btnEdit");
         type(&window, "edt_lsfy", typed);
         click(&window, "btnSave");
         click(&window, "btnCancel");
       },
       bill("lsfy")},
      // 3: lodgehome's renewal rent, and the month's rent it makes.
      {"RenewalRentLeft", "1,200", "1200/1200", "1000/1000", "新的每月租金输入不正确,请输入数值型!",
       [](TypedNumbers& t, const QString& typed) { typeRenewal(t, typed, true); },
       [](TypedNumbers& t) { return t.billValue("fwzj_new") + "/" + t.billValue("fwzj"); }},
      {"RenewalRentNotLeft", "1,200", "1200/1200", "1000/1000", "新的每月租金输入不正确,请输入数值型!",
       [](TypedNumbers& t, const QString& typed) { typeRenewal(t, typed, false); },
       [](TypedNumbers& t) { return t.billValue("fwzj_new") + "/" + t.billValue("fwzj"); }},
      // 4: the cashier's amount paid: "确定" closes the bill with it.
      {"Cashier", "1,060", "1060/True", "1060/False", "财务实收金额输入不正确,请输入数值型!",
       [](TypedNumbers& t, const QString& typed) {
         TfrmSf window(t.dm, t.bills);
         type(&window, "edtFh", "1#101");
         click(&window, "BitBtn5");
         t.dialogs.onModal([typed](QObject* form) {
           auto* cashier = dynamic_cast<TfrmSf_sub*>(form);
           EXPECT_NE(cashier, nullptr);
           if (!cashier) return 0;
           child<QLineEdit>(form, "RzDBEdit26")->setText(typed);
           click(form, "btnOk");
           if (!cashier->Paid()) click(form, "btnCancel");
           return static_cast<int>(cashier->result());
         });
         click(&window, "BitBtn7");
       },
       [](TypedNumbers& t) { return t.billValue("ssje") + "/" + t.billValue("isover"); }},
      // 5: the usage of a replaced meter in the reading entry, and the fee it makes (4 a unit).
      {"ReplacedMeterUsage", "1,000", "1000/4000", "none", "燃气用量输入不正确,请输入数值型!",
       [](TypedNumbers& t, const QString& typed) {
         t.conn().execute("delete from cb");
         t.dialogs.onModal([typed](QObject* form) {
           auto* kd = dynamic_cast<Tfrm_kd*>(form);
           EXPECT_NE(kd, nullptr);
           if (!kd) return 0;
           kd->replacedBox(3)->click();
           kd->usageEdit(3)->setText(typed);
           click(form, "btnOk");
           return static_cast<int>(kd->result());
         });
         SettleHouseCharges(t.dm, "7");
       },
       [orNone](TypedNumbers& t) {
         const QString usage = orNone(testdata::text(t.conn(), "select mqyl from cb"));
         return usage == QLatin1String("none") ? usage : usage + "/" + testdata::text(t.conn(), "select mqfy from cb");
       }},
      // 5: the reading correction of a bill.
      {"ReadingCorrection", "1,120", "1120", "110", "冷水现刻度输入不正确,请输入数值型!",
       [](TypedNumbers& t, const QString& typed) {
         t.bills.setConnection(&t.conn());
         t.bills.open(QStringLiteral("select * from cb where id=%1").arg(t.billId));
         TfrmEdit_sdkd edit(t.dm, t.bills);
         edit.edit("ls")->setText(typed);
         click(&edit, "btnOk");
         edit.reject();
       },
       bill("ls")},
      // 6: the room change's start reading on the new house.
      {"RoomChangeReading", "1,250", "1250", "none", "冷水刻度输入不正确,请输入数值型!",
       [](TypedNumbers& t, const QString& typed) {
         t.conn().execute("delete from cb");
         t.dm.state.CurHouseId = "7";
         SetHousePicker([&t] {
           t.dm.state.CurHouseId = "8";
           t.dm.state.CurHouseCode = "1#102";
         });
         TfrmHf1 window(t.dm);
         EXPECT_TRUE(window.FormShow());
         click(&window, "SpeedButton5");
         SetHousePicker({});
         child<QLineEdit>(&window, "edt_ls")->setText(typed);
         click(&window, "btnOk");
       },
       [orNone](TypedNumbers& t) { return orNone(testdata::text(t.conn(), "select ls from client_into where fw_id=8")); }},
  };
  return cases;
}

class TypedNumberBoxes : public TypedNumbers, public ::testing::WithParamInterface<size_t> {};

TEST_P(TypedNumberBoxes, TheLocaleFormIsStoredAsTheNumberTheCheckAccepted) {
  const BoxCase& c = boxCases()[GetParam()];
  c.enter(*this, QString::fromUtf8(c.typed));
  EXPECT_EQ(c.stored(*this), QString::fromUtf8(c.expected)) << dialogs.messages().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, TypedNumberBoxes, ::testing::Range<size_t>(0, boxCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(boxCases()[info.param].name); });

// "0,588" and "-0,250": a comma after a leading zero was typed for the point, not as a thousands
// separator.
const char* const kRefused[] = {"1e20", "-1e15", "inf", "nan", "abc", "１０００", "0,588", "-0,250"};

class RefusedNumberBoxes : public TypedNumbers, public ::testing::WithParamInterface<std::tuple<size_t, size_t>> {};

TEST_P(RefusedNumberBoxes, NoNumberAndBeyondAnyAmountAreRefusedAndNothingIsWritten) {
  const BoxCase& c = boxCases()[std::get<0>(GetParam())];
  const QString typed = QString::fromUtf8(kRefused[std::get<1>(GetParam())]);
  c.enter(*this, typed);
  EXPECT_EQ(c.stored(*this), QString::fromUtf8(c.before));
  EXPECT_TRUE(dialogs.messages().contains(u(c.refusal))) << dialogs.messages().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, RefusedNumberBoxes,
                         ::testing::Combine(::testing::Range<size_t>(0, boxCases().size()),
                                            ::testing::Range<size_t>(0, std::size(kRefused))),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
                           return std::string(boxCases()[std::get<0>(info.param)].name) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

// The room change refuses a start reading that is no number by the meter's name, whoever calls it.
TEST_F(TypedNumbers, TheRoomChangeNamesTheMeterOfAReadingThatIsNoNumber) {
  const tenancy::Outcome r = tenancy::MoveTenancy(dm, {"7", "8", {"1", "1e20", "1", "1"}, QString()});
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.message, u("冷水刻度输入不正确,请输入数值型!"));
  EXPECT_EQ(testdata::text(conn(), "select count(*) from client_into"), "1");
}

// The room change's reading boxes cleared: the new stay starts from what the new house's last
// check-out left, as the command takes an empty first reading, not from 0.
TEST_F(TypedNumbers, ClearedRoomChangeReadingsKeepTheNewHousesLastReadings) {
  conn().execute("delete from cb");
  conn().execute("insert into tf (fw_id,fw_code,tfdate,rskd,lskd,dbkd,mqkd) values (8,'1#102',#2024-04-01#,7,70,700,7)");
  dm.state.CurHouseId = "7";
  SetHousePicker([this] {
    dm.state.CurHouseId = "8";
    dm.state.CurHouseCode = "1#102";
  });
  TfrmHf1 window(dm);
  ASSERT_TRUE(window.FormShow());
  click(&window, "SpeedButton5");
  SetHousePicker({});
  EXPECT_EQ(child<QLineEdit>(&window, "edt_ls")->text(), QString("70"));
  for (const char* box : {"edt_rs", "edt_ls", "edt_df", "edt_mq"}) child<QLineEdit>(&window, box)->clear();
  click(&window, "btnOk");
  EXPECT_EQ(testdata::text(conn(), "select ls from client_into where fw_id=8"), "70")
      << dialogs.messages().join('|').toStdString();
}

// The boxes bound to a row (the reading, check-in and check-out windows) check and store through
// the one reader.
TEST_F(TypedNumbers, BoundBoxesStoreWhatTheirCheckRead) {
  db::Query row(&conn());
  row.open(QStringLiteral("select * from cb where id=%1").arg(billId));
  row.edit();
  QWidget host;
  auto* reading = new QLineEdit(&host);
  auto* date = new QLineEdit(&host);
  bill::RowFields fields;
  fields.bind(reading, "ls");
  fields.bind(date, "cbdatetime", bill::RowFields::Kind::Date);
  fields.setCaption(reading, u("冷水现刻度："));
  fields.setCaption(date, u("抄表日期："));
  date->setText("2024-05-20");
  for (const char* refused : {"1e20", "inf", "abc", "１２"}) {
    reading->setText(refused);
    dialogs.clear();
    EXPECT_EQ(fields.firstInvalid(), reading) << refused;
    EXPECT_FALSE(fields.checkEdits());
    EXPECT_EQ(dialogs.messages(), QStringList(u("冷水现刻度输入不正确,请输入数值型!"))) << refused;
  }
  reading->setText("1,120");
  date->setText("2024-02-30");
  dialogs.clear();
  EXPECT_FALSE(fields.checkEdits());
  EXPECT_EQ(dialogs.messages(), QStringList(u("抄表日期输入不正确，请按 yyyy-mm-dd 输入日期！")));
  date->setText("2024-05-20");
  EXPECT_TRUE(fields.checkEdits());
  fields.store(row);
  EXPECT_EQ(row.asFloat("ls"), 1120);
  // A count of days is a whole number, refused by its caption; left empty it stays empty.
  auto* days = new QLineEdit(&host);
  fields.bind(days, "jfdate", bill::RowFields::Kind::Count, u("每月结算时间："));
  for (const auto& [refused, refusal] : {std::pair{"2.5", "每月结算时间输入不正确,请输入整数!"},
                                         std::pair{"abc", "每月结算时间输入不正确,请输入数值型!"},
                                         std::pair{"1e20", "每月结算时间输入不正确,请输入数值型!"}}) {
    days->setText(refused);
    EXPECT_EQ(fields.firstInvalid(), days) << refused;
    dialogs.clear();
    EXPECT_FALSE(fields.checkEdits());
    EXPECT_EQ(dialogs.messages(), QStringList(u(refusal))) << refused;
  }
  days->setText("");
  fields.store(row);
  EXPECT_TRUE(row.isNull("jfdate"));
  days->setText("15");
  fields.store(row);
  EXPECT_EQ(row.asInt("jfdate"), 15);
  row.cancel();
}

// lodgehome's paid-bill correction: the settlement day is a whole day of the month, and a refusal
// names the box and says what it needs; the bill keeps its day.
TEST_F(TypedNumbers, ThePaidBillsSettlementDayRefusalNamesTheBox) {
  dm.state.Product = ProductKind::Home;
  conn().execute(QStringLiteral("update cb set isover=true, ssje=1060, jfdate1=20 where id=%1").arg(billId));
  const std::pair<const char*, const char*> cases[] = {
      {"15.5", "结算时间输入不正确,请输入整数!"},
      {"abc", "结算时间输入不正确,请输入数值型!"},
      {"0,15", "结算时间输入不正确,请输入数值型!"},
  };
  for (const auto& [typed, refusal] : cases) {
    SCOPED_TRACE(typed);
    TfrmSf1 window(dm, bills);
    click(&window, "btnEdit");
    child<QLineEdit>(&window, "edt_jfdate1")->setText(u(typed));
    dialogs.clear();
    click(&window, "btnSave");
    EXPECT_EQ(dialogs.messages(), QStringList(u(refusal)));
    EXPECT_EQ(billValue("jfdate1"), QString("20"));
    click(&window, "btnCancel");
  }
}

// 12: an impossible date in the check-in is refused as a wrong date of the box it is in.
class TypedCheckinDates : public ::testing::Test {
 public:
  TypedCheckinDates() {
    Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
    auto c = testdata::freshDb();
    checkinrows::vacantHouse(*c);
    checkinrows::attach(dm, std::move(c));
    dm.settings.MeterNames = {u("热水"), u("冷水"), u("电"), u("燃气")};
    dm.state.CurHouseId = QStringLiteral("7");
    dm.state.CurHouseCode = QStringLiteral("1#101");
    dm.state.CurrentFunctionCode = 3;
  }
  ~TypedCheckinDates() override { Clock::reset(); }

  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  TDM dm;
};

TEST_F(TypedCheckinDates, AnImpossibleDateIsNamedAsAWrongDate) {
  const std::pair<const char*, const char*> boxes[] = {
      {"edt_startdate", "合同开始日期"}, {"edt_enddate", "合同结束日期"}, {"edt_kdrq", "财务收费日期"}};
  for (const auto& [box, caption] : boxes) {
    SCOPED_TRACE(box);
    TfrmRz w(dm);
    child<QLineEdit>(&w, box)->setText("2024-02-30");
    dialogs.clear();
    click(&w, "BitBtn2");
    EXPECT_EQ(dialogs.messages(), QStringList(u(caption) + u("输入不正确，请按 yyyy-mm-dd 输入日期！")));
    EXPECT_FALSE(w.Saved());
    EXPECT_EQ(dm.connection()->scalar("select count(*) from client_into").toInt(), 0);
    w.reject();
  }
  // A typed amount of the window is read as the check read it.
  TfrmRz w(dm);
  type(&w, "edt_fwzj", "1,200");
  EXPECT_EQ(child<QLineEdit>(&w, "edt_fwzj")->text(), QString("1200"));
  w.reject();
}

// The reminder days are whole days (an integer column): a fraction is refused by the box's name,
// and nothing is checked in.
TEST_F(TypedCheckinDates, AFractionOfReminderDaysIsRefusedByName) {
  for (const auto& [typed, refusal] : {std::pair{"2.5", "提前收费天数输入不正确,请输入整数!"},
                                       std::pair{"0,5", "提前收费天数输入不正确,请输入数值型!"}}) {
    SCOPED_TRACE(typed);
    TfrmRz w(dm);
    child<QLineEdit>(&w, "edt_tq_ts")->setText(u(typed));
    dialogs.clear();
    click(&w, "BitBtn2");
    EXPECT_EQ(dialogs.messages(), QStringList(u(refusal)));
    EXPECT_FALSE(w.Saved());
    EXPECT_EQ(dm.connection()->scalar("select count(*) from client_into").toInt(), 0);
    w.reject();
  }
}

}  // namespace
