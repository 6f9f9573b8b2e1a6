#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>

#include "houses_fixture.h"
#include "common/houses/ubaseinfo_ui.h"
#include "common/houses/ufw_ui.h"
#include "common/shell/ctr_form.h"
#include "platform/office/opener.h"
#include "support/test_data.h"

namespace {

using testdata::u;

class HouseWindow : public DataModuleTest {
 protected:
  HouseWindow() {
    dm.state.RightDataOperation = true;
    dm.state.CurrentFunctionCode = 14;
    dm.state.PreviousFunctionCode = 68;
    dm.settings.BranchName = u("总公司");
    testdata::addBuilding(conn(), {});
    testdata::addHouseType(conn(), u("单间"));
    testdata::House let;
    let.state = testdata::HouseState::Let;
    let.balance = 120;
    testdata::addHouse(conn(), let);
    testdata::House vacant;
    vacant.room = u("102");
    testdata::addHouse(conn(), vacant);
  }
  template <typename T = QWidget>
  T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  void click(QWidget& w, const char* name) { child<QPushButton>(w, name)->click(); }
  void type(QWidget& w, const char* name, const QString& text) {
    QLineEdit* e = child<QLineEdit>(w, name);
    e->setText(text);
    Q_EMIT e->editingFinished();
  }
  QStringList listed(QWidget& w) {
    auto* grid = child<QTableView>(w, "tvFw");
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, 1).data().toString();
    return out;
  }
  int rowOf(QWidget& w, const char* code) { return int(listed(w).indexOf(u(code))); }
  void select(QWidget& w, const char* code) {
    auto* grid = child<QTableView>(w, "tvFw");
    grid->setCurrentIndex(grid->model()->index(rowOf(w, code), 1));
  }
  // Shows the window and starts editing the house.
  void edit(TfrmFw& w, const char* code) {
    w.show();
    select(w, code);
    click(w, "btnEdit");
  }
};

TEST_F(HouseWindow, AddEditSaveAndDeleteThroughTheWidgets) {
  TfrmFw w(dm);
  w.show();
  EXPECT_EQ(listed(w), (QStringList{u("A#101"), u("A#102")}));
  auto* grid = child<QTableView>(w, "tvFw");
  EXPECT_EQ(grid->model()->index(0, 3).data().toString(), u("张三"));  // 客户 of the let house

  click(w, "btnAdd");
  EXPECT_TRUE(child(w, "grpEdit")->isEnabled());
  EXPECT_TRUE(child(w, "btnSave")->isEnabled());
  EXPECT_FALSE(grid->isEnabled());
  EXPECT_FALSE(child(w, "btnAdd")->isEnabled());
  EXPECT_EQ(child<QLineEdit>(w, "edt_expand2")->text(), u("0"));   // the defaults of a new house
  EXPECT_EQ(child<QLineEdit>(w, "edt_zdb")->text(), u("总电表"));
  EXPECT_EQ(child<QComboBox>(w, "cmb_expand7")->currentText(), u("A")) << "the only building is chosen";
  type(w, "edt_code", u("103"));
  child<QComboBox>(w, "cmb_expand8")->setCurrentIndex(1);
  type(w, "edt_expand1", u("20"));
  type(w, "edt_expand2", u("30"));
  EXPECT_EQ(child<QLineEdit>(w, "edt_expand5")->text(), u("600.00"));
  type(w, "edt_expand5", u("650"));  // a rent typed for a new house is its reference rent too
  type(w, "edt_z3", QString());  // left empty: 0
  EXPECT_EQ(child<QLineEdit>(w, "edt_z3")->text(), u("0"));
  type(w, "edt_z1", u("1.5x"));
  EXPECT_EQ(dialogs.lastMessage(), u("输入不正确,请输入数值型!"));
  click(w, "btnSave");  // refused while a number is wrong
  EXPECT_EQ(count("select count(*) from baseinfo where flag=4"), 2);
  type(w, "edt_z1", u("1.5"));
  type(w, "edt_yj1", u("500"));
  type(w, "edt_yj2", u("100"));
  EXPECT_EQ(child<QLineEdit>(w, "edt_expand4")->text(), u("600")) << "the deposit total follows the deposits";
  click(w, "btnSave");
  EXPECT_FALSE(child(w, "grpEdit")->isEnabled());
  EXPECT_TRUE(grid->isEnabled());
  EXPECT_EQ(listed(w), (QStringList{u("A#101"), u("A#102"), u("A#103")}));
  db::Query h(&conn());
  h.open("select * from baseinfo where code='A#103'");
  EXPECT_EQ(h.asString("expand5"), u("650"));
  EXPECT_EQ(h.asFloat("ckzj"), 650.0);
  EXPECT_EQ(h.asString("expand30"), u("A"));
  EXPECT_EQ(h.asFloat("z1"), 1.5);
  EXPECT_EQ(h.asString("fwlx"), u("单间"));
  EXPECT_EQ(h.asString("expand18"), u("房屋出租"));  // from the building

  // Rename: the tenancy follows only for a let house; here the code alone changes.
  select(w, "A#103");
  click(w, "btnEdit");
  type(w, "edt_code", u("A#104"));
  click(w, "btnSave");
  EXPECT_EQ(count("select count(*) from baseinfo where code='A#104'"), 1);
  EXPECT_EQ(count("select count(*) from log1 where dz='修改' and fw_code='A#104'"), 1);

  // A let house is not deleted; a free one is, after the question.
  select(w, "A#101");
  click(w, "btnDelete");
  EXPECT_EQ(dialogs.lastMessage(), u("该房屋已经租出,不能删除,请先进行退房处理,再进行删除!"));
  select(w, "A#104");
  dialogs.answerYes();
  click(w, "btnDelete");
  EXPECT_EQ(listed(w), (QStringList{u("A#101"), u("A#102")}));
}

// A house type added in the base-data editor while the house window is open is offered when the
// house window is active again; rooms are listed in natural order with rents of two decimals.
TEST_F(HouseWindow, HouseTypesFollowTheEditorAndRoomsComeInNaturalOrder) {
  exec(QStringLiteral("update baseinfo set expand5='1800' where flag=4"));
  for (const char* room : {"1001", "99"}) {
    testdata::House h;
    h.room = u(room);
    h.rent = 1500.5;
    testdata::addHouse(conn(), h);
  }
  exec(QStringLiteral("update baseinfo set bm_id=%1 where flag=4").arg(houses::kNoDisplayOrder));
  TfrmFw w(dm);
  w.show();
  EXPECT_EQ(listed(w), (QStringList{u("A#99"), u("A#101"), u("A#102"), u("A#1001")}));
  auto* grid = child<QTableView>(w, "tvFw");
  int rent = -1;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (grid->model()->headerData(c, Qt::Horizontal).toString() == u("每月租金")) rent = c;
  ASSERT_GE(rent, 0);
  EXPECT_EQ(grid->model()->index(0, rent).data().toString(), u("1500.50"));
  EXPECT_EQ(grid->model()->index(1, rent).data().toString(), u("1800.00"));

  auto* types = child<QComboBox>(w, "cmb_expand8");
  EXPECT_EQ(types->count(), 2);
  {
    dm.state.CurrentFunctionCode = 66;
    TfrmBaseinfo editor(dm);
    editor.show();
    click(editor, "btnAdd");
    type(editor, "edt66_code", u("两房一厅"));
    click(editor, "btnSave");
    ASSERT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
  }
  QApplication::processEvents();  // the editor closed over the house window
  ASSERT_EQ(types->count(), 3);
  EXPECT_EQ(types->itemText(2), u("两房一厅"));
}

// "递增" keeps what was typed in the edit panel, and the steps start from the typed rent.
TEST_F(HouseWindow, RentStepsStartFromTheTypedRentAndKeepTheTypedValues) {
  dm.settings.UseRentIncrease = "1";
  TfrmFw w(dm);
  edit(w, "A#102");
  type(w, "edt_expand5", u("1800"));
  type(w, "edt_expand1", u("45"));
  QString offered;
  dialogs.onModal([&](QObject* form) {
    auto* tick = form->findChild<QCheckBox*>("chk_is_dz1");
    tick->click();
    offered = form->findChild<QLineEdit*>("edt_dzzj1")->text();
    form->findChild<QPushButton*>("btnOk")->click();
    return int(QDialog::Accepted);
  });
  click(w, "btnStep");
  EXPECT_EQ(offered, u("1800"));
  EXPECT_EQ(child<QLineEdit>(w, "edt_expand5")->text(), u("1800"));
  EXPECT_EQ(child<QLineEdit>(w, "edt_expand1")->text(), u("45"));
  click(w, "btnSave");
  db::Query h(&conn());
  h.open("select * from baseinfo where code='A#102'");
  EXPECT_EQ(h.asString("expand5"), u("1800"));
  EXPECT_EQ(h.asString("expand1"), u("45"));
  EXPECT_TRUE(h.asBool("is_dz1"));
  EXPECT_EQ(h.asMoney("dzzj1"), Money::fromYuan(1800));
}

// Every number box is stored as it is read: "1,000" (the locale's thousands separator) is 1000 in
// the rent, the deposits and their total, so a check-in lets at that rent; a box holding what no
// number is (or no amount holds) stops the save with its caption, and nothing is written.
TEST_F(HouseWindow, TypedNumbersAreStoredAsTheyAreRead) {
  TfrmFw w(dm);
  edit(w, "A#102");
  type(w, "edt_expand1", u("1,000"));
  type(w, "edt_expand2", u("2.5"));
  EXPECT_EQ(child<QLineEdit>(w, "edt_expand5")->text(), u("2500.00")) << "area × unit price";
  type(w, "edt_expand5", u("1,000"));
  type(w, "edt_yj1", u("1,000"));
  type(w, "edt_yj2", u("500"));
  EXPECT_EQ(child<QLineEdit>(w, "edt_expand4")->text(), u("1500")) << "the deposit total follows the deposits";
  const QString before = testdata::text(conn(), "select expand5 from baseinfo where code='A#102'");
  for (const char* refused : {"1e20", "inf", "１０００", "1,0x"}) {
    dialogs.clear();
    type(w, "edt_expand1", u(refused));
    click(w, "btnSave");
    EXPECT_EQ(dialogs.lastMessage(), u("面积输入不正确,请输入数值型!")) << refused;
    EXPECT_TRUE(child(w, "grpEdit")->isEnabled()) << refused;
    EXPECT_EQ(testdata::text(conn(), "select expand5 from baseinfo where code='A#102'"), before) << refused;
  }
  type(w, "edt_expand1", u("1,000.25"));
  click(w, "btnSave");
  ASSERT_FALSE(child(w, "grpEdit")->isEnabled()) << dialogs.lastMessage().toStdString();
  db::Query h(&conn());
  h.open("select * from baseinfo where code='A#102'");
  EXPECT_EQ(h.asString("expand1"), u("1000.25"));
  EXPECT_EQ(h.asString("expand2"), u("2.5"));
  EXPECT_EQ(h.asString("expand5"), u("1000"));
  EXPECT_EQ(h.asMoney("yj1"), Money::fromYuan(1000));
  EXPECT_EQ(h.asString("expand4"), u("1500"));
}

// Extra units and minimum usage are whole units, read by every bill as integers: a fraction is
// refused with its box named (never shown back as 2.5 and billed as 2), and a comma typed for the
// point ("0,588") is no number, not 588. Both programs' house windows; nothing is written.
TEST_F(HouseWindow, WholeUnitRatesRefuseAFractionAndACommaAfterALeadingZeroIsNoNumber) {
  dm.settings.MeterNames = {u("热水"), u("冷水"), u("电"), u("燃气")};
  dm.settings.UseExtraUnits = "1";
  dm.settings.UseMinimumUsage = "1";
  const struct {
    const char* box;
    const char* typed;
    const char* refusal;
  } cases[] = {
      {"edt_z21", "0.5", "每月多收冷水输入不正确,请输入整数!"},
      {"edt_zd2", "2.5", "冷水最低用量输入不正确,请输入整数!"},
      {"edt_zd4", "1,000.5", "燃气最低用量输入不正确,请输入整数!"},
      {"edt_z41", "两", "每月多收燃气输入不正确,请输入数值型!"},
      {"edt_z3", "0,588", "电单价输入不正确,请输入数值型!"},
      {"edt_z3", "-0,250", "电单价输入不正确,请输入数值型!"},
  };
  for (const ProductKind product : {ProductKind::Home, ProductKind::Desk}) {
    dm.state.Product = product;
    TfrmFw w(dm);
    edit(w, "A#102");
    const QString stored = "select z21,zd2,zd4,z41,z3 from baseinfo where code='A#102'";
    const QString before = testdata::rowText(conn(), stored);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.box) + " " + c.typed);
      type(w, c.box, u(c.typed));
      dialogs.clear();
      click(w, "btnSave");
      EXPECT_EQ(dialogs.messages(), QStringList{u(c.refusal)});
      EXPECT_TRUE(child(w, "grpEdit")->isEnabled());
      EXPECT_EQ(testdata::rowText(conn(), stored), before);
      type(w, c.box, u("0"));
    }
    // Whole units are kept; "1,000" is still 1000 (lodgehome's save asks for its listing besides).
    if (product == ProductKind::Home) continue;
    type(w, "edt_z21", u("3"));
    type(w, "edt_zd2", u("1,000"));
    type(w, "edt_z3", u("0.588"));
    click(w, "btnSave");
    ASSERT_FALSE(child(w, "grpEdit")->isEnabled()) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(testdata::rowText(conn(), "select z21,zd2,z3 from baseinfo where code='A#102'"), u("3/1000/0.588"));
  }
}

// lodgehome files a house under its rent band, read from the rent as typed ("2,500" is 2500).
TEST_F(HouseWindow, HomeRentBandFollowsTheRentAsRead) {
  dm.state.Product = ProductKind::Home;
  TfrmFw w(dm);
  edit(w, "A#102");
  type(w, "edt_expand5", u("2,500"));
  EXPECT_EQ(child<QLineEdit>(w, "edt_zjfw")->text(), u("2000-3000"));
  type(w, "edt_expand5", u("９００"));  // full-width digits are no number: the band stays
  EXPECT_EQ(dialogs.lastMessage(), u("输入不正确,请输入数值型!"));
  EXPECT_EQ(child<QLineEdit>(w, "edt_zjfw")->text(), u("2000-3000"));
}

// Coming back to the list tab shows every house again, whatever subset was loaded before.
TEST_F(HouseWindow, BackOnTheListTabEveryHouseIsListed) {
  TfrmFw w(dm);
  w.show();
  w.ShowVacant();
  EXPECT_EQ(listed(w), QStringList{u("A#102")});
  auto* pages = child<QTabWidget>(w, "PageControl1");
  pages->setCurrentIndex(2);
  pages->setCurrentIndex(0);
  EXPECT_EQ(listed(w), (QStringList{u("A#101"), u("A#102")}));
}

TEST_F(HouseWindow, RenameOfALetHouseReachesItsTenancyAndCancelRestores) {
  TfrmFw w(dm);
  w.show();
  select(w, "A#101");
  click(w, "btnEdit");
  type(w, "edt_code", u("A#909"));
  click(w, "btnCancel");
  EXPECT_EQ(child<QLineEdit>(w, "edt_code")->text(), u("A#101"));
  click(w, "btnEdit");
  type(w, "edt_code", u("909"));
  click(w, "btnSave");
  EXPECT_EQ(testdata::text(conn(), "select fw_code from client_into"), u("A#909"));
  EXPECT_EQ(testdata::text(conn(), "select zdb from baseinfo where flag=2"), u("A#909"));
}

TEST_F(HouseWindow, FiltersDropDownsAndTheLeavingMark) {
  TfrmFw w(dm);
  w.show();
  click(w, "btnVacant");
  EXPECT_EQ(listed(w), QStringList{u("A#102")});
  click(w, "btnDue");  // the let house's rent runs 20 days more: not due yet
  EXPECT_TRUE(listed(w).isEmpty());
  click(w, "btnAll");
  EXPECT_EQ(listed(w).size(), 2);

  // Typing in 房号 offers the codes that contain the text; a click takes one.
  auto* code = child<QLineEdit>(w, "edtCode");
  code->setText(u("02"));
  Q_EMIT code->textEdited(u("02"));
  auto* codes = child<QListWidget>(w, "lstCodes");
  ASSERT_EQ(codes->count(), 1);
  Q_EMIT codes->itemClicked(codes->item(0));
  EXPECT_EQ(code->text(), u("A#102"));
  EXPECT_FALSE(codes->isVisible());
  click(w, "btnQuery");
  EXPECT_EQ(listed(w), QStringList{u("A#102")});

  // Pinyin initials of the current tenants' names.
  code->clear();
  auto* client = child<QLineEdit>(w, "edtClient");
  Q_EMIT client->textEdited(u("zs"));
  auto* names = child<QListWidget>(w, "lstClients");
  ASSERT_EQ(names->count(), 1);
  Q_EMIT names->itemDoubleClicked(names->item(0));
  EXPECT_EQ(client->text(), u("张三"));
  click(w, "btnQuery");
  EXPECT_EQ(listed(w), QStringList{u("A#101")});

  // The leaving mark works without the data right.
  dm.state.RightDataOperation = false;
  child<QAction>(w, "N5")->trigger();
  EXPECT_EQ(testdata::text(conn(), "select tp from baseinfo where code='A#101'"), u("准备退房"));
  // Row colour of the let house: green.
  auto* grid = child<QTableView>(w, "tvFw");
  EXPECT_EQ(grid->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xC0, 0xDC, 0xC0));
  EXPECT_EQ(grid->model()->index(0, 6).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));  // 结余 owed
}

TEST_F(HouseWindow, OpenedWithACodeListsOnlyTheHousesContainingIt) {
  TfrmFw w(dm);
  w.SetCodeFilter(u("102"));
  w.show();
  EXPECT_EQ(listed(w), QStringList{u("A#102")});
}

TEST_F(HouseWindow, ClientTabSaveChecksTheInnerCodeAndZeroIsNoCode) {
  exec("update baseinfo set dxze='0' where code='A#101'");
  TfrmFw w(dm);
  w.show();
  auto* grid = child<QTableView>(w, "tvClient");
  grid->setCurrentIndex(grid->model()->index(1, 1));  // A#102
  click(w, "btnEdit2");
  EXPECT_TRUE(child(w, "grpEdit2")->isEnabled());
  child<QLineEdit>(w, "edtDxze2")->setText(u("0"));
  click(w, "btnSave2");
  EXPECT_EQ(testdata::text(conn(), "select dxze from baseinfo where code='A#102'"), u("0"));
  EXPECT_FALSE(child(w, "grpEdit2")->isEnabled());
}

TEST_F(HouseWindow, CommandsNotBuiltSaySoAndSuppliedOnesRun) {
  TfrmFw w(dm);
  w.show();
  click(w, "btnSettle");
  EXPECT_EQ(dialogs.lastMessage(), u("“结算租金水电及收费”功能尚在建设中，暂不可用。"));
  QString tenant;
  w.SetCommand(QStringLiteral("btnSettle"), [&] { tenant = w.SelectedTenant(); });
  select(w, "A#101");
  click(w, "btnSettle");
  EXPECT_EQ(tenant, u("张三"));

  // Pictures: the house's folder is made and opened.
  QString opened;
  office::setFileOpener([&](const QString& path) {
    opened = path;
    return true;
  });
  click(w, "btnPictures");
  office::setFileOpener({});
  EXPECT_TRUE(opened.endsWith(u("image_dj/A#101"))) << opened.toStdString();
}

TEST_F(HouseWindow, OpensFromTheDispatcherAndRestoresTheFunctionCode) {
  FunctionState functions{dm.state.CurrentFunctionCode, dm.state.PreviousFunctionCode,
                          dm.state.CurrentFunctionTitle};
  Tclass_ctr_form dispatcher;
  dispatcher.SetState(&functions);
  RegisterHouseWindow(dispatcher, dm);
  dm.state.CurrentFunctionCode = 68;
  bool opened = false;
  dialogs.onModal([&](QObject* form) {
    auto* w = dynamic_cast<TfrmFw*>(form);
    EXPECT_NE(w, nullptr);
    if (w) {
      EXPECT_EQ(w->windowTitle(), u("房屋信息"));
    }
    EXPECT_EQ(dm.state.CurrentFunctionCode, 14);
    opened = true;
    return 0;
  });
  dispatcher.Dispatch(QStringLiteral("act_client_fw"));
  EXPECT_TRUE(opened);
  EXPECT_EQ(dm.state.CurrentFunctionTitle, u("房屋信息"));
  EXPECT_EQ(dm.state.CurrentFunctionCode, 68);  // restored when the window closed
}

}  // namespace
