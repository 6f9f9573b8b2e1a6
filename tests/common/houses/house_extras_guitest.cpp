/*
 * Operates the house windows as a user would, finding widgets by object name, and checks captions,
 * dialogs, the current row and the stored data. The fixture provides the data right, buildings A
 * and B and one house type; tests add houses with house() before opening a window, so that the
 * window finds them when it loads. Signals that Qt emits only on real user input are emitted by
 * hand. Expected dates count from 2024-03-15, the day the windows take as today.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTableView>
#include <QTabWidget>
#include <QTreeWidget>

#include "houses_fixture.h"
#include "common/houses/ufw_tabs_ui.h"
#include "common/houses/ufw_ui.h"
#include "common/houses/ufwsx_ui.h"
#include "common/houses/uyskbg_ui.h"
#include "common/houses/uplfh_ui.h"
#include "common/houses/uzj_dz_ui.h"
#include "platform/devices/simulated_card_reader.h"
#include "support/test_data.h"
#include "support/window_support.h"

namespace {

using testdata::u;
using S = testdata::HouseState;

class HouseExtrasWindow : public DataModuleTest {
 protected:
  HouseExtrasWindow() {
    dm.state.RightDataOperation = true;
    dm.state.CurrentFunctionCode = 14;
    // A default Building has the number A, so the fixture ends up with A here and B below.
    testdata::addBuilding(conn(), {});
    testdata::Building b;
    b.number = u("B");
    testdata::addBuilding(conn(), b);
    testdata::addHouseType(conn(), u("单间"));
  }
  // The tenant is named after the room, for instance 租户103 for room 103, so tests can tell from a
  // tooltip or table cell which house is shown. more sets further columns of the house by name.
  qlonglong house(const char* building, int room, S state, testdata::Values more = {}, double balance = 0,
                  QDate paidTo = {}) {
    testdata::House h;
    h.building = u(building);
    h.room = QString::number(room);
    h.state = state;
    h.balance = balance;
    h.rentPaidTo = paidTo;
    h.tenant = u("租户") + QString::number(room);
    return testdata::addHouse(conn(), h, more);
  }
  template <typename T = QWidget>
  T* child(QWidget& w, const char* name) {
    return testsupport::child<T>(&w, name);
  }
  // Emits itemClicked itself, because making an item current from code does not raise that signal.
  // The assertion leaves this helper only; a building that is not found lets the calling test go
  // on with the old selection.
  void chooseBuilding(TfrmFw& w, const QString& building) {
    auto* tree = child<QTreeWidget>(w, "tvBuilding");
    const auto items = tree->findItems(building, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << qPrintable(building);
    Q_EMIT tree->itemClicked(items.front(), 0);
  }
  // Room buttons are recognised by tag 1. isVisible() also depends on the parents, so the list is
  // empty unless the window is shown and the graphic tab is the current one.
  QStringList visibleCaptions(TfrmFw& w) {
    QStringList out;
    for (QPushButton* b : w.findChildren<QPushButton*>())
      if (b->property("tag").toInt() == 1 && b->isVisible()) out << b->text();
    return out;
  }
};

TEST_F(HouseExtrasWindow, GraphicTabDrawsRoomsAndActsOnThePressedOne) {
  const QDate today(2024, 3, 15);
  house("A", 101, S::Vacant);
  house("A", 102, S::Booked);
  house("A", 103, S::Let, {}, 0, today.addDays(10));
  house("A", 104, S::Let, {}, 0, today);
  house("B", 201, S::Let, {}, 0, today.addDays(10));
  QString commandedCode;
  TfrmFw w(dm);
  // The command reads the code from cdsFw at the moment it runs, which shows that the window has
  // already moved the dataset to the pressed room by then.
  w.SetCommand(QStringLiteral("btnDetails"),
               [&] { commandedCode = w.cdsFw.asString(QStringLiteral("code")); });
  w.show();
  child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);

  chooseBuilding(w, u("A"));
  EXPECT_EQ(visibleCaptions(w), (QStringList{u("101"), u("(订)102"), u("103"), u("104")}));
  const auto& rooms = w.tabs().roomButtons();
  // The size is asserted first because the following lines index into the list.
  ASSERT_EQ(rooms.size(), 4u);
  EXPECT_TRUE(rooms[0]->styleSheet().contains(QStringLiteral("#FFFFFF")));
  // Room 103 is paid ten days ahead and is green; room 104 is paid up to today, which already
  // counts as due, and is red.
  EXPECT_TRUE(rooms[2]->styleSheet().contains(QStringLiteral("#C0DCC0")));
  EXPECT_TRUE(rooms[3]->styleSheet().contains(QStringLiteral("#FF0000")));
  EXPECT_TRUE(rooms[2]->toolTip().startsWith(u("租户名称：租户103\n")));
  EXPECT_EQ(child<QLabel>(w, "pnlStatus0")->text(), u("当前楼栋：A"));
  // A booked house still counts as vacant: 101 and 102 give two vacant, 102 is the one booked, and
  // 103 and 104 are let.
  EXPECT_EQ(child<QLabel>(w, "pnlStatus2")->text(), u("空房数：2"));
  EXPECT_EQ(child<QLabel>(w, "pnlStatus3")->text(), u("订房数：1"));
  EXPECT_EQ(child<QLabel>(w, "pnlStatus4")->text(), u("入住数：2"));

  // A command before any press is refused.
  QAction* details = child<QAction>(w, "room_btnDetails");
  // Earlier messages are dropped so that the next check can require exactly one message.
  dialogs.clear();
  details->trigger();
  EXPECT_EQ(dialogs.messages(), QStringList{u("请选择房号!")});
  EXPECT_TRUE(commandedCode.isEmpty());

  // Press 103 of A, then show B: the command still acts on A#103.
  Q_EMIT rooms[2]->pressed();
  EXPECT_EQ(child<QLabel>(w, "pnlStatus1")->text(), u("103"));
  chooseBuilding(w, u("B"));
  EXPECT_EQ(visibleCaptions(w), QStringList{u("201")});
  details->trigger();
  // The command worked on A#103 although only rooms of B are on screen, so the pressed room
  // outlives a change of building.
  EXPECT_EQ(commandedCode, u("A#103"));
}

TEST_F(HouseExtrasWindow, TenantTreeListsTheHousesOfTheChosenTenant) {
  house("A", 101, S::Let);
  house("A", 102, S::Let);
  TfrmFw w(dm);
  w.show();
  child<QTabWidget>(w, "PageControl1")->setCurrentIndex(2);
  auto* tree = child<QTreeWidget>(w, "tvClients");
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  // Switching to the tab already lists the first tenant's house, before any click in the tree.
  EXPECT_EQ(w.cdsFw.asString(QStringLiteral("code")), u("A#101")) << "the first tenant's houses are listed";
  Q_EMIT tree->itemClicked(tree->topLevelItem(1), 0);
  EXPECT_EQ(w.cdsFw.recordCount(), 1);
  EXPECT_EQ(w.cdsFw.asString(QStringLiteral("code")), u("A#102"));
}

TEST_F(HouseExtrasWindow, BatchCreationWindowCreatesTheTypedRooms) {
  // Room 102 exists beforehand, so that one of the six typed rooms has to be skipped and reported.
  house("A", 102, S::Vacant);
  // Two names are configured and two left empty. The empty ones fall back to the built-in captions
  // 设备押金 and 其他押金, while the built-in 房屋押金 must give way to 押金.
  dm.appSettings().DepositNames = {u("押金"), u("钥匙押金"), QString(), QString()};
  TfrmPlfh w(dm);
  w.show();
  // The house types by name, without their ids; the deposits under the configured names.
  auto* types = child<QComboBox>(w, "cmbHouseType");
  // Only one house type exists, so the second entry comes from an extra one in front; the type
  // itself is at index 1.
  ASSERT_EQ(types->count(), 2);
  EXPECT_EQ(types->itemText(1), u("单间"));
  QStringList captions;
  for (QLabel* l : w.findChildren<QLabel*>()) captions << l->text();
  for (const char* caption : {"押金：", "钥匙押金：", "设备押金：", "其他押金："})
    EXPECT_TRUE(captions.contains(u(caption))) << caption;
  EXPECT_FALSE(captions.contains(u("房屋押金：")));
  child<QComboBox>(w, "cmbBuilding")->setCurrentText(u("A"));
  types->setCurrentIndex(1);
  // Commas of both widths, enumeration commas, blanks and line breaks separate the rooms.
  child<QPlainTextEdit>(w, "memRooms")->setPlainText(u("101， 102 、103,104\n105 106"));
  for (auto [name, value] : {std::pair{"edt_yj1", "500"}, std::pair{"edt_yj2", "50"}, std::pair{"edt_expand1", "12.5"},
                             std::pair{"edt_expand2", "40"}}) {
    auto* e = child<QLineEdit>(w, name);
    e->setText(QLatin1String(value));
    // setText() does not emit editingFinished, and the totals checked below are worked out when
    // editing ends.
    Q_EMIT e->editingFinished();
  }
  // 500 + 50 = 550; the two deposits left alone add nothing.
  EXPECT_EQ(child<QLineEdit>(w, "edtDepositTotal")->text(), QStringLiteral("550"));
  EXPECT_EQ(child<QLineEdit>(w, "edt_expand5")->text(), QStringLiteral("500.00")) << "rent = area × unit price";
  testsupport::screenshot(&w, "batch_houses");
  child<QPushButton>(w, "BitBtn4")->click();
  // Completion and the skipped room are told in one message, not two.
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.messages().front().startsWith(u("批量增加完毕!")));
  EXPECT_TRUE(dialogs.messages().front().contains(u("已存在，未增加：102")));
  EXPECT_EQ(testdata::column(conn(), QStringLiteral("select code from baseinfo where flag=4 order by code"), "code"),
            (QStringList{u("A#101"), u("A#102"), u("A#103"), u("A#104"), u("A#105"), u("A#106")}));
  EXPECT_EQ(testdata::text(conn(), QStringLiteral("select fwlx from baseinfo where code='A#101'")), u("单间"));
  EXPECT_EQ(testdata::text(conn(), QStringLiteral("select expand5 from baseinfo where code='A#101'")).toDouble(), 500);
  EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(HouseExtrasWindow, RentStepWindowFillsAndChecksTheSteps) {
  const qlonglong id = house("A", 101, S::Let, {{"expand5", QStringLiteral("1500")}});
  db::Query row(&conn());
  row.open(QStringLiteral("select * from baseinfo where id=") + QString::number(id));
  Tfrmzj_dz w(dm, row);
  w.show();
  // The window puts the row into edit by itself; the caller hands it over in browse state.
  EXPECT_EQ(row.state(), db::Query::State::Edit);
  child<QCheckBox>(w, "chk_is_dz1")->click();
  // Ticking step one proposes a date one year from today, 2024-03-15 to 2025-03-15, and the
  // current rent from expand5, 1500.
  EXPECT_EQ(child<QLineEdit>(w, "edt_dzrq1")->text(), QStringLiteral("2025-03-15"));
  EXPECT_EQ(child<QLineEdit>(w, "edt_dzzj1")->text(), QStringLiteral("1500"));
  child<QCheckBox>(w, "chk_is_dz2")->click();
  EXPECT_EQ(child<QLineEdit>(w, "edt_dzrq2")->text(), QStringLiteral("2026-03-15"));
  child<QLineEdit>(w, "edt_dzzj2")->setText(QStringLiteral("1650"));
  // One day less than a year after step one, which is enough for the refusal; the window stays
  // open with the typed values.
  child<QLineEdit>(w, "edt_dzrq2")->setText(QStringLiteral("2026-03-14"));
  testsupport::screenshot(&w, "rent_steps");
  child<QPushButton>(w, "btnOk")->click();
  EXPECT_EQ(dialogs.messages().back(), u("递增日期二必须大于递增日期一 : 1年以上"));
  EXPECT_TRUE(w.isVisible());
  // Exactly one year after step one is accepted, so the limit itself belongs to the allowed range.
  child<QLineEdit>(w, "edt_dzrq2")->setText(QStringLiteral("2026-03-15"));
  child<QPushButton>(w, "btnOk")->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(row.asFloat(QStringLiteral("dzzj2")), 1650);
  EXPECT_TRUE(row.asBool(QStringLiteral("is_dz2")));
}

TEST_F(HouseExtrasWindow, DisplayOrderIsChangedOnlyWithTheDataRight) {
  house("A", 101, S::Vacant);
  house("A", 102, S::Vacant);
  // The window is built anew in each pass, after the right has been set, so both of its states are
  // tested from the start.
  for (bool right : {false, true}) {
    dm.state.RightDataOperation = right;
    TfrmFwsx w(dm);
    QAbstractItemModel* model = child<QTableView>(w, "tvOrder")->model();
    const QModelIndex order = model->index(0, 4);
    EXPECT_EQ(bool(model->flags(order) & Qt::ItemIsEditable), right);
    EXPECT_FALSE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable) << "only the order changes";
    if (!right) {
      child<QPushButton>(w, "btnClear")->click();
      EXPECT_EQ(dialogs.messages().back(), u("你没数据操作权力，不能操作数据！"));
      continue;
    }
    ASSERT_TRUE(model->setData(order, 7));
    // The value is in the database right after setData(); there is no separate save step for the
    // order.
    EXPECT_EQ(testdata::text(conn(), QStringLiteral("select bm_id from baseinfo where code='A#101'")), QStringLiteral("7"));
    // The answer has to be set before the click, because the question is asked and answered while
    // the click is handled.
    dialogs.answerYes();
    child<QPushButton>(w, "btnClear")->click();
    EXPECT_EQ(testdata::column(conn(), QStringLiteral("select bm_id from baseinfo where flag=4"), "bm_id"),
              (QStringList{QStringLiteral("9999"), QStringLiteral("9999")}));
  }
}

TEST_F(HouseExtrasWindow, ForcedChangeWindowChecksTheDatesAndSaves) {
  house("A", 101, S::Let, {}, 0, QDate(2024, 3, 20));
  TfrmYskbg w(dm);
  w.SetCode(u("A#101"));
  child<QPushButton>(w, "btnEdit")->click();
  child<QLineEdit>(w, "edt_zjyxq")->setText(QStringLiteral("2024-13-01"));
  child<QComboBox>(w, "cmbType")->setCurrentText(u("半年交租"));
  child<QPushButton>(w, "btnSave")->click();
  // The payment type is already chosen here, so the impossible month 13 is the sole reason for the
  // refusal.
  EXPECT_EQ(dialogs.messages().back(), u("租金有效期不是正确的日期!"));
  EXPECT_TRUE(child<QPushButton>(w, "btnSave")->isEnabled()) << "still editing";
  // Only the date is corrected; the type chosen before the refusal must still be in the window, as
  // 半年交租 is expected in the tenancy below.
  child<QLineEdit>(w, "edt_zjyxq")->setText(QStringLiteral("2024-06-30"));
  testsupport::screenshot(&w, "forced_change");
  child<QPushButton>(w, "btnSave")->click();
  EXPECT_FALSE(child<QPushButton>(w, "btnSave")->isEnabled());
  EXPECT_EQ(testdata::text(conn(), QStringLiteral("select zjyxq from baseinfo where code='A#101'")), QStringLiteral("2024-06-30"));
  EXPECT_EQ(testdata::text(conn(), QStringLiteral("select jzlx from client_into where istrue=true")), u("半年交租"));
  // Saving must not leave another function title behind in the shared state.
  EXPECT_EQ(dm.state.CurrentFunctionTitle, u("客户入住登记"));
}

TEST_F(HouseExtrasWindow, CardTabCountsOnlyCardsTheReaderWrote) {
  dm.settings.CardMode = QStringLiteral("1");
  house("A", 101, S::Let, {{"dxze", QStringLiteral("77")}});
  // The window is not handed this reader; both reach the same simulated device, so holding or
  // removing the card here changes what the window finds.
  devices::SimulatedCardReader reader;  // the reader of the installation folder
  reader.holdCard(QStringLiteral("0A1B2C3D"));
  TfrmFw w(dm);
  w.show();
  child<QTabWidget>(w, "PageControl1")->setCurrentIndex(3);
  auto* cards = child<QTableWidget>(w, "tvCards");
  ASSERT_EQ(cards->rowCount(), 1);
  EXPECT_EQ(cards->item(0, 3)->text(), u("租户101"));
  child<QPushButton>(w, "btnIssueCard")->click();
  EXPECT_EQ(dialogs.messages().back(), u("发卡成功!"));
  // Column 4 shows how many cards were issued for the house. It goes to 1 with the successful
  // write and must stay there when the card is missing.
  EXPECT_EQ(cards->item(0, 4)->text(), QStringLiteral("1"));
  reader.removeCard();
  child<QPushButton>(w, "btnIssueCard")->click();
  EXPECT_NE(dialogs.messages().back(), u("发卡成功!"));
  EXPECT_EQ(cards->item(0, 4)->text(), QStringLiteral("1"));
  EXPECT_EQ(child<QLabel>(w, "lblCardFooter")->text(), u("房间数：1"));

  // "刷卡" lists the house of the card held to the reader.
  reader.holdCard(QStringLiteral("0A1B2C3D"));
  // The card held again still carries the 77 written by the issue above, and the window finds the
  // house whose dxze holds that number.
  child<QTabWidget>(w, "PageControl1")->setCurrentIndex(0);
  child<QPushButton>(w, "btnCard")->click();
  EXPECT_EQ(child<QLineEdit>(w, "edtInner")->text(), QStringLiteral("77"));
  EXPECT_EQ(w.cdsFw.recordCount(), 1);
  EXPECT_EQ(w.cdsFw.asString(QStringLiteral("code")), u("A#101"));
}

// A building of sixty rooms in every state, for a look at the graphic tab.
TEST_F(HouseExtrasWindow, SixtyRoomBuildingStaysReadable) {
  const QDate today(2024, 3, 15);
  for (int i = 0; i < 60; ++i) {
    // Twelve rooms to a floor: i = 0 gives 101, i = 11 gives 112, i = 12 gives 201 and i = 59
    // gives 512.
    const int room = 101 + (i / 12) * 100 + i % 12;
    // Six states take turns, so sixty rooms hold ten of each: vacant, booked, paid ahead, overdue,
    // with a balance, and about to leave.
    switch (i % 6) {
      case 0: house("A", room, S::Vacant); break;
      case 1: house("A", room, S::Booked); break;
      case 2: house("A", room, S::Let, {}, 0, today.addDays(20)); break;
      case 3: house("A", room, S::Let, {}, 0, today.addDays(-3)); break;
      case 4: house("A", room, S::Let, {}, 120, today.addDays(20)); break;
      default: house("A", room, S::Let, {{"tp", u("准备退房")}}, 0, today.addDays(20)); break;
    }
  }
  TfrmFw w(dm);
  w.resize(1180, 760);
  w.show();
  child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
  chooseBuilding(w, u("A"));
  const auto& rooms = w.tabs().roomButtons();
  ASSERT_EQ(rooms.size(), 60u);
  // Laid out in rows: several buttons share a row, none overlaps its neighbour.
  EXPECT_EQ(rooms[1]->y(), rooms[0]->y());
  // The second button starts at or beyond the right edge of the first, and the last one lies
  // lower, so the row does wrap.
  EXPECT_GE(rooms[1]->x(), rooms[0]->x() + rooms[0]->width());
  EXPECT_GT(rooms[59]->y(), rooms[0]->y());
  testsupport::screenshot(&w, "graphic_60");
  // Kept as a value, since the buttons of A are no longer the ones on show once B is chosen.
  const QSize roomSize = rooms[0]->size();

  // Two hundred rooms keep their size and scroll.
  for (int i = 0; i < 200; ++i) house("B", 1000 + i, S::Vacant);
  chooseBuilding(w, u("B"));
  // Pending layout events must be handled first, or the sizes and the scroll range read below
  // could still be the old ones.
  QApplication::processEvents();
  ASSERT_EQ(w.tabs().roomButtons().size(), 200u);
  EXPECT_EQ(w.tabs().roomButtons().back()->size(), roomSize);
  // A maximum above zero means the rooms are taller than the visible area, so they scroll instead
  // of shrinking.
  EXPECT_GT(child<QScrollArea>(w, "scrRooms")->verticalScrollBar()->maximum(), 0);
}

}  // namespace
