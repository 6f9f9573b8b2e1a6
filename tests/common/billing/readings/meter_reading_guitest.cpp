#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "bill_rows.h"
#include "billing_support.h"
#include "common/billing/readings/u_ftsb_ui.h"
#include "common/billing/readings/uoperation2_ui.h"
#include "common/billing/readings/uoperation_ui.h"
#include "platform/office/workbook.h"
#include "platform/ui/qt_dialogs.h"
#include "support/window_support.h"
#include <QPlainTextEdit>

using namespace billrows;

namespace {

class ReadingWindow : public BillingDm {
 public:
  ReadingWindow() {
    dm.state.RightDataOperation = true;
    dm.state.CurrentFunctionTitle = u("每月抄表");
    // Paid bills of February to April of house 7 with their cold-water usage, one of the year before.
    const std::pair<const char*, double> months[] = {{"202402", 8}, {"202403", 11}, {"202404", 9}, {"202312", 40}};
    for (const auto& [month, usage] : months)
      testdata::addBill(conn(), {.houseId = 7, .houseCode = "1#101", .month = month, .closed = true},
                        {{"istrue", true}, {"lxr", u("张三")}, {"cb_year", QString(month).left(4)},
                         {"cb_month", QString(month).mid(4)}, {"lsyl", usage}, {"ydl", usage * 10},
                         {"rs", 5}, {"ls", 100}, {"df", 1000}, {"mq", 0}});
  }
  template <class T>
  T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // The (month, value) bars of a chart, read from its series.
  static QList<QPair<QString, double>> bars(QChart* chart) {
    QList<QPair<QString, double>> out;
    const auto series = chart->series();
    if (series.isEmpty()) return out;
    auto* bar = qobject_cast<QBarSeries*>(series.first());
    auto* axis = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).first());
    for (int i = 0; i < bar->barSets().first()->count(); ++i)
      out.append({axis->categories().at(i), bar->barSets().first()->at(i)});
    return out;
  }
};

// A new reading typed into the window, saved, listed and charted; a second of the same month
// refused; the lock taken over by another operator.
TEST_F(ReadingWindow, NewReadingSavedListedChartedAndLocked) {
  TfrmOperation w(dm);
  w.show();
  EXPECT_EQ(w.bills().recordCount(), 0);

  w.btnAddClick();
  w.bills().setValue("fw_id", 7);
  w.bills().setValue("fw_code", "1#101");
  child<QSpinBox>(w, "RzSpinEdit2")->setValue(4);  // a month change prepares the row
  child<QSpinBox>(w, "RzSpinEdit2")->setValue(5);
  EXPECT_EQ(child<QLineEdit>(w, "edt_upls")->text(), QString("100"));
  child<QLineEdit>(w, "edt_rs")->setText("6");
  child<QLineEdit>(w, "edt_ls")->setText("110");
  child<QLineEdit>(w, "edt_df")->setText("1100");
  child<QLineEdit>(w, "edt_mq")->setText("1");
  // "换表" shows the usage edit of its meter only while ticked.
  QCheckBox* replaced = child<QCheckBox>(w, "isls_box");
  replaced->setChecked(true);
  EXPECT_TRUE(child<QLineEdit>(w, "edt_lsyl")->isVisible());
  replaced->setChecked(false);
  EXPECT_FALSE(child<QLineEdit>(w, "edt_lsyl")->isVisible());
  w.btnSaveClick();
  EXPECT_EQ(dialogs.messages(), QStringList());
  ASSERT_EQ(w.bills().recordCount(), 1);
  EXPECT_EQ(w.bills().asMoney("zj"), Money::fromYuan(1106));
  EXPECT_FALSE(child<QPushButton>(w, "btnSave")->isEnabled());

  // The chart of cold water: this year's months up to the bill's, paid bills included.
  w.CellClick();
  using Bars = QList<QPair<QString, double>>;
  EXPECT_EQ(bars(w.chart(1)), (Bars{{"2", 8}, {"3", 11}, {"4", 9}, {"5", 10}}));
  EXPECT_EQ(bars(w.chart(2)), (Bars{{"2", 80}, {"3", 110}, {"4", 90}, {"5", 100}}));
  EXPECT_TRUE(qobject_cast<QBarSeries*>(w.chart(1)->series().first())->isLabelsVisible());

  // A second reading of May is refused and nothing is added.
  w.btnAddClick();
  w.bills().setValue("fw_id", 7);
  w.bills().setValue("fw_code", "1#101");
  child<QSpinBox>(w, "RzSpinEdit2")->setValue(5);
  child<QLineEdit>(w, "edt_ls")->setText("120");
  w.btnSaveClick();
  EXPECT_EQ(dialogs.lastMessage(), u("一个房号,一个月只能抄表一次，如果是退房，请在退房的地方输入抄表刻度！"));
  w.btnCancelClick();
  EXPECT_EQ(conn().scalar("select count(*) from cb where thismonth='202405'").toInt(), 1);

  // Locked by 王五, the bill cannot be edited by 赵六 until 赵六 takes the lock over.
  dialogs.answerYes();
  w.BitBtn3Click();
  EXPECT_EQ(dialogs.lastMessage(), u("加锁成功！"));
  dm.state.OperatorName = u("赵六");
  w.btnEditClick();
  EXPECT_EQ(dialogs.lastMessage(), u("该数据已经加锁，你没有权力操作数据!"));
  EXPECT_EQ(w.bills().state(), db::Query::State::Browse);
  dialogs.answerYes();
  w.BitBtn3Click();
  w.btnEditClick();
  EXPECT_EQ(w.bills().state(), db::Query::State::Edit);
  w.btnCancelClick();

  w.CellClick();
  QCoreApplication::processEvents();
  if (qEnvironmentVariableIsSet("LODGE_SCREENSHOTS"))
    w.grab().save(qEnvironmentVariable("LODGE_SCREENSHOTS") + "/reading_window.png");
}

// The room typed into the house box and left (Enter moves on) is picked as "选" picks it; a room
// that names no let house opens the picker on what was typed and, cancelled, leaves the row alone.
TEST_F(ReadingWindow, ATypedRoomIsPickedAsTheButtonPicksIt) {
  TfrmOperation w(dm);
  w.show();
  w.btnAddClick();
  auto* box = child<QLineEdit>(w, "edt_fw_code");
  EXPECT_FALSE(box->isReadOnly());
  box->setText(QStringLiteral("101"));
  Q_EMIT box->editingFinished();
  EXPECT_EQ(w.bills().asInt("fw_id"), 7);
  EXPECT_EQ(w.bills().asString("fw_code"), QStringLiteral("1#101"));
  EXPECT_EQ(box->text(), QStringLiteral("1#101"));

  QString listed;
  dialogs.onModal([&](QObject* form) {
    listed = form->findChild<QLineEdit*>(QStringLiteral("edtCode"))->text();
    return 0;
  });
  box->setText(QStringLiteral("999"));
  Q_EMIT box->editingFinished();
  EXPECT_EQ(listed, QStringLiteral("999"));
  EXPECT_EQ(w.bills().asString("fw_code"), QStringLiteral("1#101"));
  EXPECT_EQ(box->text(), QStringLiteral("1#101"));
  w.btnCancelClick();
  EXPECT_TRUE(box->text().isEmpty()) << "with no bill listed, the cancelled reading is not shown";
  EXPECT_TRUE(child<QLineEdit>(w, "edt_upls")->text().isEmpty());
}

// At 1366×768 the window opens whole, with every chart at its least height.
TEST_F(ReadingWindow, FitsAScreenOf768Pixels) {
  TfrmOperation w(dm);
  const QRect screen(0, 0, 1366, 768);
  ui::placeOnScreen(&w, screen);
  w.show();
  QCoreApplication::processEvents();
  EXPECT_LE(w.height() + ui::kFrameAllowance.height(), 768);
  EXPECT_LE(w.minimumSizeHint().height() + ui::kFrameAllowance.height(), 768);
  for (const char* chart : {"DBChart1", "DBChart2", "DBChart3", "DBChart4"})
    EXPECT_GE(child<QWidget>(w, chart)->height(), 150) << chart;
  testsupport::screenshot(&w, "reading_window_768");
}

// Without monthly utilities the picked house's paid-up-to month is proposed; a month the operator
// then chooses stays chosen.
TEST_F(ReadingWindow, TheMonthSpinsKeepWhatWasSet) {
  dm.settings.UtilitiesMonthly = "0";
  TfrmOperation w(dm);
  w.show();
  w.btnAddClick();
  EXPECT_EQ(child<QSpinBox>(w, "RzSpinEdit2")->value(), 5);  // today's month
  dialogs.onModal([this](QObject*) {
    dm.state.CurHouseId = "7";
    dm.state.CurHouseCode = "1#101";
    dm.state.CurHouseRentValidUntil = QDateTime(QDate(2024, 7, 20), QTime());
    return 1;
  });
  w.SpeedButton5Click();
  EXPECT_EQ(child<QSpinBox>(w, "RzSpinEdit1")->value(), 2024);
  EXPECT_EQ(child<QSpinBox>(w, "RzSpinEdit2")->value(), 7);
  child<QSpinBox>(w, "RzSpinEdit2")->setValue(6);
  EXPECT_EQ(child<QSpinBox>(w, "RzSpinEdit2")->value(), 6);
  EXPECT_EQ(w.bills().asString("cb_month"), QString("6"));
  child<QSpinBox>(w, "RzSpinEdit1")->setValue(2025);
  EXPECT_EQ(child<QSpinBox>(w, "RzSpinEdit1")->value(), 2025);
  EXPECT_EQ(child<QSpinBox>(w, "RzSpinEdit2")->value(), 6);
  w.btnCancelClick();
}

TEST_F(ReadingWindow, SharedMeterWindowAllocatesThroughItsDialogs) {
  testdata::updateRow(conn(), "baseinfo", 7, {{"ft_sb", "S1"}});
  testdata::addBill(conn(), {.houseId = 7, .houseCode = "1#101", .month = "202405", .rent = 100, .total = 100},
                    {{"istrue", true}, {"rsfy", 20}});
  Tfrm_ftsb list(dm);
  list.show();
  EXPECT_EQ(child<QTableView>(list, "cxGrid1")->model()->rowCount(), 1);
  if (qEnvironmentVariableIsSet("LODGE_SCREENSHOTS"))
    list.grab().save(qEnvironmentVariable("LODGE_SCREENSHOTS") + "/shared_meters.png");

  TfrmZdft allocation(dm, shared::MeterKind::Water);
  EXPECT_EQ(allocation.meter()->currentText(), QString("S1"));
  allocation.amount()->setText("35.5");
  dialogs.answerYes();
  allocation.allocate(false);
  ASSERT_FALSE(dialogs.shown().empty());
  EXPECT_EQ(dialogs.shown().back().text, u("本次分摊水费35.5元，共1个房号分摊此费用,是否确认要开始分摊水费？"))
      << dialogs.messages().join("\n").toStdString();
  EXPECT_EQ(testdata::text(conn(), "select zj from cb where thismonth='202405'"), QString("155.5"));
  if (qEnvironmentVariableIsSet("LODGE_SCREENSHOTS"))
    allocation.grab().save(qEnvironmentVariable("LODGE_SCREENSHOTS") + "/allocation.png");
}

// The batch window: a cancelled file choice keeps the prepared list; an imported sheet makes its
// bills and shows the rejected rows.
TEST_F(ReadingWindow, BatchWindowImportsAndReportsRows) {
  TfrmOperation2 w(dm);
  child<QSpinBox>(w, "RzSpinEdit2")->setValue(5);
  w.btnRefreshClick();
  ASSERT_EQ(w.list().recordCount(), 1);
  dialogs.answerFile(QString());
  w.BitBtn1Click();
  EXPECT_EQ(w.list().recordCount(), 1);
  EXPECT_EQ(conn().scalar("select count(*) from plcb").toInt(), 1);

  const QString sheet = install.file("filled.xlsx");
  ASSERT_TRUE(office::writeXlsx(sheet, {"ts", "fw_code"},
                                {{"202405", "1#101", u("张三"), 5, 6, 100, 110, 1000, 1100, 0, 1},
                                 {"202405", "7#777", u("李四"), 0, 0, 0, 0, 0, 0, 0, 0}}));
  dialogs.answerFile(sheet);
  w.BitBtn1Click();
  EXPECT_EQ(dialogs.lastMessage(), u("数据导入完毕！"));
  EXPECT_EQ(w.list().recordCount(), 2);
  w.BitBtn2Click();
  EXPECT_EQ(dialogs.lastMessage(), u("处理完毕！"));
  EXPECT_EQ(child<QPlainTextEdit>(w, "Memo1")->toPlainText(), u("第2条数据：7#777无法识别"));
  EXPECT_EQ(testdata::text(conn(), "select zj from cb where thismonth='202405'"), QString("1106"));
}

}  // namespace
