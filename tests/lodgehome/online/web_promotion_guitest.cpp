// The web promotion window: editing a listing and publishing ticked houses through our service.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>

#include "lodgedesk/engine/dm.h"
#include "lodgehome/online/online_service.h"
#include "lodgehome/online/ufw_web_ui.h"
#include "platform/ui/scripted_dialogs.h"
#include "publishing_fixture.h"
#include "support/test_support.h"
#include "support/window_support.h"

using namespace onlinetest;
using testsupport::child;
using testsupport::click;

namespace {

// Drives the real window over TDM, whose connection is the fixture's data file, while
// ScriptedDialogs records the messages for the checks. The base fixture's wwwDate and logged
// dereference db, which is null after SetUp, so the tests here read through dbText and conn.
class WebPromotionWindow : public PublishingFixture {
 protected:
  void SetUp() override {
    PublishingFixture::SetUp();
    auto a = demoAccount();
    a.city = u("北京");
    // Must come before FetchAccountSettings: the city fetched there decides which districts the
    // window offers.
    server.addAccount(a);
    service_ = std::make_unique<OnlineService>(state);
    ASSERT_TRUE(service_->FetchAccountSettings(dir.path()));
    dm.AttachConnection(std::move(db));
    db.reset();
    // The first test's house has is_field1 and isby1 set, and these two names are what its edtSnss
    // box must then show.
    dm.appSettings().DeviceNames[1] = u("空调");
    dm.appSettings().DeviceNames[7] = u("热水器");
  }
  db::Connection& conn() { return *dm.connection(); }
  OnlineService& service() { return *service_; }
  QString dbText(const QString& sql) { return testdata::text(conn(), sql); }

  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  TDM dm;
  std::unique_ptr<OnlineService> service_;
};

TEST_F(WebPromotionWindow, EditSaveAndPublishATickedHouse) {
  auto& c = conn();
  // addListed works on db, which has been handed to dm, so houses are built here on the live
  // connection. A null title leaves the column untouched.
  auto add = [&](const char* room, const QString& title, testdata::Values more) {
    testdata::House h;
    h.room = QString::fromLatin1(room);
    h.rent = 2000;
    const qlonglong id = testdata::addHouse(c, h, more);
    if (!title.isNull()) testdata::updateRow(c, "baseinfo", id, {{"title", title}});
    return id;
  };
  // Ticked before the window opens, to show that opening it clears old ticks.
  const qlonglong house = add("101", QString(), {{"is_field1", true}, {"isby1", true}, {"xztg", true}});
  add("102", u("别人的标题"), {});
  testdata::House let;
  let.room = QStringLiteral("103");
  let.state = testdata::HouseState::Let;
  testdata::addHouse(c, let);

  TfrmFw_web w(dm, service(), nullptr);
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(dbText(QStringLiteral("select count(*) from baseinfo where xztg=true")), QStringLiteral("0"));
  // Rooms 101 and 102; the let 103 is left out until btnAll is clicked.
  EXPECT_EQ(child<QLabel>(&w, "lblCount")->text(), u("房间数：2"));
  auto* qy = child<QComboBox>(&w, "cmbQy");
  EXPECT_EQ(qy->itemText(0), u("东城区"));  // the account's city is Beijing
  EXPECT_FALSE(child<QWidget>(&w, "grpEdit")->isEnabled());

  // Editing fills the defaults from the house and the account.
  ASSERT_TRUE(w.houses().locate(QStringLiteral("id"), house));
  click(&w, "btnEdit");
  EXPECT_TRUE(child<QWidget>(&w, "grpEdit")->isEnabled());
  EXPECT_FALSE(child<QWidget>(&w, "DBGrid1")->isEnabled());
  EXPECT_EQ(child<QComboBox>(&w, "cmbZxqk")->currentText(), u("简装"));
  EXPECT_EQ(child<QComboBox>(&w, "cmbZjfw")->currentText(), QStringLiteral("2000-3000"));
  EXPECT_EQ(child<QLineEdit>(&w, "edtSnss")->text(), u("空调,热水器"));
  EXPECT_EQ(child<QComboBox>(&w, "cmbFwly")->currentText(), u("诚信企业"));
  EXPECT_EQ(child<QLineEdit>(&w, "edtLxr")->text(), u("张经理"));
  EXPECT_EQ(child<QLineEdit>(&w, "edtQymc1")->text(), u("禾川物业"));

  // House 102 already has this title, so saving must be refused and the editor stay open. The
  // second save changes the title alone, so the other entries have to survive the refusal.
  child<QLineEdit>(&w, "edtTitle")->setText(u("别人的标题"));
  child<QComboBox>(&w, "cmbList")->setCurrentIndex(0);
  qy->setCurrentIndex(4);
  child<QComboBox>(&w, "cmbFwlx")->setEditText(u("一房一厅"));
  child<QPlainTextEdit>(&w, "memBody")->setPlainText(u("近地铁"));
  click(&w, "btnSave");
  EXPECT_EQ(dialogs.lastMessage(), u("该【房源标题】已经存在,请输入其他的房源标题！"));
  EXPECT_TRUE(child<QWidget>(&w, "grpEdit")->isEnabled());

  // Holds both kinds of quote, which could end a literal if the title were pasted into a
  // statement.
  const QString title = u("O'Neil's 海淀\"阳光\"房");
  child<QLineEdit>(&w, "edtTitle")->setText(title);
  click(&w, "btnSave");
  EXPECT_FALSE(child<QWidget>(&w, "grpEdit")->isEnabled());
  EXPECT_EQ(dbText(QStringLiteral("select title from baseinfo where id=%1").arg(house)), title);
  EXPECT_EQ(dbText(QStringLiteral("select qy from baseinfo where id=%1").arg(house)), u("海淀区"));
  EXPECT_EQ(dbText(QStringLiteral("select lxr from baseinfo where id=%1").arg(house)), u("张经理"));

  // Nothing ticked yet.
  click(&w, "btnPublish");
  EXPECT_EQ(dialogs.lastMessage(), u("请选择要发布的房源！"));

  // Tick the house in the grid and the let one through "全部数据"... the let one is refused.
  auto* grid = child<QTableView>(&w, "DBGrid1");
  ASSERT_TRUE(w.houses().locate(QStringLiteral("id"), house));
  // Column 0 holds the tick box, and recNo is used directly as the model row, so locate has to
  // come first.
  ASSERT_TRUE(grid->model()->setData(grid->model()->index(w.houses().recNo(), 0), Qt::Checked, Qt::CheckStateRole));
  // The vacant list does not hold the let house, so its tick is set in the table; expand10 is true
  // for a let house.
  conn().execute(QStringLiteral("update baseinfo set xztg=true where flag=4 and expand10=true"));
  // Drops the earlier messages, so the two counted below come from this publishing alone: first
  // the verdict, then the line for the house that was not sent.
  dialogs.clear();
  click(&w, "btnPublish");
  ASSERT_EQ(dialogs.shown().size(), 2u);
  EXPECT_EQ(dialogs.shown()[0].caption, u("提示信息"));
  EXPECT_EQ(dialogs.shown()[0].text, u("房源发布成功，等待审核，每天审核时间为中午12点和晚上12点！"));
  EXPECT_EQ(dialogs.shown()[1].caption, u("错误提示"));
  EXPECT_EQ(dialogs.shown()[1].text, u("房号：A#103已经出租，不能发布"));
  EXPECT_EQ(dbText(QStringLiteral("select www_date from baseinfo where id=%1").arg(house)),
            QStringLiteral("2026-05-20 10:30:15"));
  ASSERT_EQ(server.listings().size(), 1);
  // The sent title carries the minutes and seconds of the fixed clock: 10:30:15 gives ":30:15".
  EXPECT_EQ(server.listings()[0].fields[0], title + QStringLiteral(":30:15"));
  EXPECT_EQ(server.listings()[0].city, u("北京"));

  // The whole list: the let house is green, its text maroon; the publishing day shows as a date.
  click(&w, "btnAll");
  ASSERT_EQ(w.houses().recordCount(), 3);
  ASSERT_TRUE(w.houses().locate(QStringLiteral("code"), QStringLiteral("A#103")));
  // Taken after locate, because switching the list to all houses can change the row a house is on.
  const QModelIndex letCell = grid->model()->index(w.houses().recNo(), 3);
  EXPECT_EQ(letCell.data(Qt::BackgroundRole).value<QColor>(), QColor(192, 220, 192));
  EXPECT_EQ(letCell.data(Qt::ForegroundRole).value<QColor>(), QColor(128, 0, 0));
  EXPECT_EQ(grid->model()->index(w.houses().recNo(), 10).data().toString(), u("张三"));
  ASSERT_TRUE(w.houses().locate(QStringLiteral("id"), house));
  // Stored as 2026-05-20 10:30:15; the grid shows the day alone.
  EXPECT_EQ(grid->model()->index(w.houses().recNo(), 6).data().toString(), QStringLiteral("2026-05-20"));
  click(&w, "btnVacant");

  child<QTabWidget>(&w, "PageControl1")->setCurrentIndex(1);
  click(&w, "btnRefresh");
  EXPECT_EQ(child<QLabel>(&w, "lblHistoryCount")->text(), u("推广数：1"));
  EXPECT_EQ(child<QPlainTextEdit>(&w, "memHistoryBody")->toPlainText(), u("近地铁"));
  testsupport::screenshot(&w, "web_promotion_history");
  child<QTabWidget>(&w, "PageControl1")->setCurrentIndex(0);
  testsupport::screenshot(&w, "web_promotion");
  EXPECT_TRUE(testsupport::unreachableButtons(&w).isEmpty()) << testsupport::unreachableButtons(&w).join(' ').toStdString();
}

TEST_F(WebPromotionWindow, UnreachableServiceSendsNothing) {
  testdata::House h;
  const qlonglong house = testdata::addHouse(conn(), h, {{"title", u("好房")}});
  TfrmFw_web w(dm, service(), nullptr);
  w.show();
  // Set after show, since opening the window clears the ticks, and without a tick the answer would
  // be about choosing houses instead of the connection.
  conn().execute(QStringLiteral("update baseinfo set xztg=true where id=%1").arg(house));
  // Stopped this late because SetUp needs the service for the account settings.
  server.stop();
  click(&w, "btnPublish");
  EXPECT_EQ(dialogs.lastMessage(), u("服务器连接失败！"));
  EXPECT_EQ(dbText(QStringLiteral("select www_date from baseinfo where id=%1").arg(house)), QString());
}

}  // namespace
