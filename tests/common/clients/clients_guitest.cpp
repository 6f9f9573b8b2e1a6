/*
 * Drives the client windows through their named controls and compares the grids, the dialogs and
 * the stored rows with what is expected. A modal window runs inside the callback queued with
 * dialogs.onModal, so the callback has to be queued before the click that opens the window, and
 * its return value stands for the dialog's result. A client chosen or created in a dialog is
 * handed over through dm.state, in CurClientId and the fields beside it. The last test adds a
 * declaration server with a database of its own and sends it a ticked client.
 */
#include <QCheckBox>
#include <QListWidget>
#include <QTest>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTemporaryDir>

#include "clients_fixture.h"
#include "common/clients/clients_forms_ui.h"
#include "common/clients/uclient_dr_ui.h"
#include "platform/office/workbook.h"
#include <QPlainTextEdit>
#include <QTableWidget>
#include "common/clients/uclient1_ui.h"
#include "common/clients/uclient_sb_ui.h"
#include "common/clients/uclient_ui.h"
#include "common/shell/ctr_form.h"
#include "common/clients/uga_ui.h"
#include "common/clients/upz_ui.h"
#include "common/clients/usel_client_ui.h"
#include "common/clients/usfz_ui.h"
#include "platform/devices/jpeg.h"
#include "common/clients/declaration.h"
#include "platform/remote/connection.h"
#include "platform/remote/declaration_server.h"

namespace {

using testdata::u;

// Position of the name in cxGridEmpType; names() reads the wrong cells if the window's column
// order changes.
constexpr int kNameColumn = 0;
constexpr int kIdColumn = 5;

// The window is built after the fixture has set the rights, settings and devices, and is shown
// before the test body runs. Rows a test adds therefore come later than the window, and the list
// has to be read again, by BitBtn2Click or a search, before they appear.
class ClientWindow : public ClientsTest {
 protected:
  void SetUp() override { w.show(); }
  QStringList names() { return gridColumn(&w, "cxGridEmpType", kNameColumn); }
  // The save button is enabled only while a client is being added or edited, so it stands for the
  // edit state.
  bool editing() { return child<QPushButton>(&w, "btnSave")->isEnabled(); }

  TfrmClient w{dm};
};

TEST_F(ClientWindow, NewClientFilledFromTheIdNumberAndSaved) {
  client(u("乙"), u("1"), QString(), u("A#101"));
  client(u("旧客户"), u("2"), QString(), QString(), false);
  w.BitBtn2Click();
  EXPECT_EQ(names(), QStringList{u("乙")});  // inactive clients never appear

  click(&w, "btnAdd");
  ASSERT_TRUE(editing());
  EXPECT_FALSE(child<QPushButton>(&w, "btnAdd")->isEnabled());
  EXPECT_FALSE(child<QTableView>(&w, "cxGridEmpType")->isEnabled());
  // The registration date is today's, which the fixture's fixed clock keeps at 2024-03-15.
  EXPECT_EQ(text(&w, "edtRegistered"), "2024-03-15");
  type(&w, "name2", u("张三"));
  // The blanks around the number must not stop the filling. Digits 7 to 14, 19491231, give the
  // birth date, and the 17th digit, 2, is even, hence 女.
  type(&w, "RzDBEdit3", u(" 11010519491231002X "));
  EXPECT_EQ(child<QComboBox>(&w, "cbSex")->currentText(), u("女"));
  EXPECT_EQ(text(&w, "edtBirth"), "1949-12-31");
  EXPECT_EQ(text(&w, "edtNativePlace"), u("北京市朝阳区"));
  // Saving trims the ends but keeps the inner blanks: 138 0000 0000 is what expand4 holds below.
  type(&w, "edtPhone", u("  138 0000 0000 "));
  click(&w, "btnSave");
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
  EXPECT_FALSE(editing());

  const qlonglong id = testdata::text(conn(), "select id from baseinfo where name='张三'").toLongLong();
  ASSERT_GT(id, 0);
  EXPECT_EQ(field(id, "expand1"), u("女"));
  EXPECT_EQ(field(id, "expand9"), "1949-12-31");
  EXPECT_EQ(field(id, "expand5"), u("北京市朝阳区"));
  EXPECT_EQ(field(id, "expand4"), u("138 0000 0000"));
  // The code isn't typed by anyone; the save sets it to the row's own id.
  EXPECT_EQ(field(id, "code"), QString::number(id));
  EXPECT_EQ(field(id, "expand8"), "1");
  EXPECT_EQ(field(id, "expand7"), u("青禾物业"));
  EXPECT_EQ(field(id, "expand30"), u("总公司"));
  EXPECT_EQ(field(id, "zdb"), QString());
  EXPECT_EQ(count("select count(*) from log1 where dz='新增' and zkhname='张三'"), 1);
  // No reload was asked for: the save itself brings the new client into the list and the count.
  EXPECT_EQ(names().size(), 2);
  EXPECT_EQ(child<QLabel>(&w, "lblCount")->text(), u("客户数：2"));
  for (QAction* a : child<QMenu>(&w, "PopupMenu1")->actions()) EXPECT_TRUE(a->isEnabled());
}

TEST_F(ClientWindow, RequiredFieldsRightsAndBadCheckCharacters) {
  w.BitBtn2Click();
  click(&w, "btnAdd");
  // The menu is locked during an edit as the grid is; the test above shows it free again after a
  // save.
  for (QAction* a : child<QMenu>(&w, "PopupMenu1")->actions()) EXPECT_FALSE(a->isEnabled());
  type(&w, "RzDBEdit3", u("110105194912310021"));  // wrong check character: nothing filled
  EXPECT_EQ(text(&w, "edtBirth"), QString());
  EXPECT_EQ(child<QComboBox>(&w, "cbSex")->currentText(), QString());
  click(&w, "btnSave");
  EXPECT_EQ(dialogs.lastMessage(), u("客户名称不能为空!"));
  type(&w, "name2", u("张三"));
  // The name is filled now, so emptying the number is what brings up the next message. The
  // required fields are checked one at a time, name first.
  type(&w, "RzDBEdit3", QString());
  click(&w, "btnSave");
  EXPECT_EQ(dialogs.lastMessage(), u("身份证号不能为空!"));
  type(&w, "RzDBEdit3", u("110105194912310021"));
  // The text has the right shape, but February has no 30th, so the check has to go by the calendar
  // and not by the pattern.
  type(&w, "edtBirth", u("1949-02-30"));
  click(&w, "btnSave");
  EXPECT_TRUE(dialogs.lastMessage().startsWith(u("日期输入不正确"))) << dialogs.lastMessage().toStdString();
  // The impossible date is still in its box, yet the message is about the right: the right is
  // checked before the date.
  dm.state.RightDataOperation = false;
  click(&w, "btnSave");
  EXPECT_EQ(dialogs.lastMessage(), kNoDataRightMessage);
  // Refused saves leave the window in edit mode with the typed text, until the clerk cancels.
  EXPECT_TRUE(editing());
  click(&w, "btnCancel");
  EXPECT_FALSE(editing());
  EXPECT_EQ(count("select count(*) from baseinfo where flag=2"), 0);
}

TEST_F(ClientWindow, ARentingClientKeepsItsNameAndCannotBeDeleted) {
  // The house code is what makes this client a tenant; the one below has none and so may be
  // renamed and deleted.
  const qlonglong renting = client(u("甲"), u("1"), u("1"), u("A#101"));
  const qlonglong free = client(u("乙"), u("2"), u("2"));
  w.BitBtn2Click();

  ASSERT_TRUE(selectRow(&w, "cxGridEmpType", kNameColumn, u("甲")));
  click(&w, "btnEdit");
  // Only the name is locked for a tenant. Other fields, such as the contact below, can still be
  // changed.
  EXPECT_FALSE(child<QLineEdit>(&w, "name2")->isEnabled());
  type(&w, "edtContact", u("联系人甲"));
  click(&w, "btnSave");
  EXPECT_EQ(field(renting, "expand3"), u("联系人甲"));
  EXPECT_EQ(count("select count(*) from log1 where dz='修改'"), 1);

  click(&w, "btnDel");
  EXPECT_EQ(dialogs.lastMessage(), u("该客户有对应的房号，不能删除！"));
  EXPECT_EQ(count("select count(*) from baseinfo where flag=2"), 2);

  ASSERT_TRUE(selectRow(&w, "cxGridEmpType", kNameColumn, u("乙")));
  click(&w, "btnEdit");
  EXPECT_TRUE(child<QLineEdit>(&w, "name2")->isEnabled());
  click(&w, "btnCancel");
  // Answers No first, then Yes, to the same question, so the test shows that the row survives the
  // one and goes with the other.
  dialogs.answerNo();
  click(&w, "btnDel");
  EXPECT_EQ(field(free, "name"), u("乙"));
  dialogs.answerYes();
  click(&w, "btnDel");
  EXPECT_EQ(field(free, "name"), QString());
  // A deletion leaves no log row, unlike adding and editing.
  EXPECT_EQ(count("select count(*) from log1 where dz='删除'"), 0);
  EXPECT_EQ(names(), QStringList{u("甲")});
}

TEST_F(ClientsTest, OperatorsHiddenColumnsAndTheWindowsOwn) {
  // A setting is found by form, grid, column title and operator. It has to be stored before the
  // window is built, so the test makes its own window instead of using ClientWindow.
  exec(u("insert into cxgrid_fields(formname,cxgridname,fields_name,istrue,czy) "
         "values('frmClient','cxGridEmpType','联系人',false,'王五')"));
  TfrmClient w(dm);
  w.show();
  auto* view = child<QTableView>(&w, "cxGridEmpType");
  QStringList shown;
  for (int c = 0; c < view->model()->columnCount(); ++c)
    if (!view->isColumnHidden(c)) shown << view->model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_FALSE(shown.contains(u("联系人")));
  // No stored setting names this column or the next one; the window hides them by itself.
  EXPECT_FALSE(shown.contains(u("车位一")));
  EXPECT_FALSE(shown.contains(u("租户类型")));
  EXPECT_TRUE(shown.contains(u("身份证号")));
  // The total catches a column shown or hidden by mistake that isn't named above.
  EXPECT_EQ(shown.size(), 12);
}

TEST_F(ClientWindow, QueryByNameAndIdNumber) {
  client(u("O'Neil"), u("1"), u("320102198811304569"));
  client(u("王五"), u("2"), u("110105194912310021"));
  client(u("王六"), u("3"), QString());
  type(&w, "Edit3", u("王"));
  click(&w, "BitBtn22");
  EXPECT_EQ(names().size(), 2);
  // Both boxes count together: 王 alone finds two clients, and 1101 leaves 王五, since 王六 has no
  // number.
  type(&w, "Edit4", u("1101"));
  click(&w, "BitBtn22");
  EXPECT_EQ(names(), QStringList{u("王五")});
  type(&w, "Edit3", u("O'N"));
  // Emptied because a number left here would still narrow the search for O'N, whose client's
  // number begins with 3201.
  type(&w, "Edit4", QString());
  click(&w, "BitBtn22");
  EXPECT_EQ(names(), QStringList{u("O'Neil")});
  // The name box still holds O'N, yet all three clients come back: this button lists without the
  // search texts.
  click(&w, "BitBtn2");
  EXPECT_EQ(names().size(), 3);
}

// The name box's lookup: typed pinyin initials list the current clients whose names begin with
// them, taken from the window's own list of clients.
TEST_F(ClientsTest, InitialsInTheNameBoxListTheClientsTheyBegin) {
  // Two current clients share this name and both must be listed, so the list may not drop
  // namesakes.
  client(u("王伟"), u("1"), QString());
  client(u("王伟"), u("2"), QString());
  client(u("吴伟"), u("3"), QString());
  client(u("王五"), u("4"), QString());
  client(u("王伟"), u("5"), QString(), QString(), false);  // no longer a client
  TfrmClient w(dm);
  w.show();
  auto* list = child<QListWidget>(&w, "ResultList");
  // Sends real key presses, one per letter, because the lookup follows the typing. The letters ww
  // fit 王伟, 吴伟 and 王五 alike.
  QTest::keyClicks(child<QLineEdit>(&w, "Edit3"), QStringLiteral("ww"));
  ASSERT_TRUE(list->isVisible());
  QStringList shown;
  for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
  // Sorted so that the check doesn't depend on the order in which the lookup lists the names.
  shown.sort();
  EXPECT_EQ(shown, (QStringList{u("吴伟"), u("王五"), u("王伟"), u("王伟")}));
  QTest::keyClicks(child<QLineEdit>(&w, "Edit3"), QStringLiteral("w"));  // "www": no name that long
  EXPECT_EQ(list->count(), 0);
}

TEST_F(ClientWindow, PhotoFromTheCameraIsAJpegThatDecodes) {
  client(u("张三"), u("1"), u("320102198811304569"));
  w.BitBtn2Click();
  click(&w, "btnEdit");

  // Leaving the camera with 退出 keeps the picture path.
  dialogs.onModal([](QObject* form) {
    // The callback takes the place of the dialog's own loop, so it has to show the form itself
    // before clicking in it.
    static_cast<QWidget*>(form)->show();
    click(form, "BitBtn4");
    return 0;
  });
  click(&w, "SpeedButton1");
  EXPECT_EQ(text(&w, "edtPicture"), QString());

  dialogs.onModal([this](QObject* form) {
    // Name and ID number joined by an underscore; the window adds the folder and the time when the
    // picture is stored.
    EXPECT_EQ(static_cast<TfrmPz*>(form)->PhotoName, u("张三_320102198811304569"));
    static_cast<QWidget*>(form)->show();
    // No path may be left from an earlier picture, or confirming without a shot would hand over
    // the old one.
    EXPECT_TRUE(dm.state.PhotoPath.isEmpty());
    click(form, "BitBtn3");  // nothing taken yet
    EXPECT_EQ(dialogs.lastMessage(), u("还没有拍照，请先点击“拍照”！"));
    // BitBtn1 takes the picture and BitBtn3 accepts it; the same BitBtn3 was refused just before
    // because nothing had been taken.
    click(form, "BitBtn1");
    click(form, "BitBtn3");
    return 1;
  });
  click(&w, "SpeedButton1");
  const QString path = text(&w, "edtPicture");
  // The fixed clock stands at 09:30:00, and the name puts seconds before minutes, hence 090030.
  EXPECT_EQ(path, install.file(u("image/张三_320102198811304569_20240315090030.jpg")));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Decoding the bytes shows that the content is a JPEG and not merely the file's ending; 320 by
  // 240 is the simulated camera's picture.
  EXPECT_EQ(devices::DecodeJpeg(f.readAll()).size(), QSize(320, 240));
  EXPECT_FALSE(child<QLabel>(&w, "imgPhoto")->pixmap().isNull());
  // The path is only in the edit box until now; the save writes it to tp.
  click(&w, "btnSave");
  EXPECT_EQ(testdata::text(conn(), "select tp from baseinfo where flag=2"), path);
}

TEST_F(ClientWindow, CameraWindowWithoutACameraOrRight) {
  // Replaces the fixture's working camera before the window is made, since the window looks for
  // its camera on opening and reports a missing one at once.
  devices::setCameraFactory([] { return std::make_unique<devices::SimulatedCamera>(false); });
  TfrmPz pz(dm);
  pz.show();
  EXPECT_EQ(dialogs.lastMessage(), devices::NoCameraMessage());
  click(&pz, "BitBtn1");
  EXPECT_EQ(dialogs.lastMessage(), u("拍摄照片失败"));
  dm.state.RightDataOperation = false;
  // Nothing has been taken here either, but the message is about the right, so the right is
  // checked before the picture.
  click(&pz, "BitBtn3");
  EXPECT_EQ(dialogs.lastMessage(), kNoDataRightMessage);
  EXPECT_TRUE(dm.state.PhotoPath.isEmpty());
}

TEST_F(ClientWindow, ImportButtonReadsAWorkbookAndSavesTheClients) {
  const QString path = install.file(QStringLiteral("import.xlsx"));
  // The second row lacks phone and ID number, the third only the ID number. Together they show
  // that the import requires the phone but not the number.
  ASSERT_TRUE(office::writeXlsx(path, {u("客户名称"), u("联系电话"), u("身份证号")},
                                {{u("甲一"), u("13800000001"), u("320102198811304569")},
                                 {u("乙二"), QVariant(), QVariant()},
                                 {u("丙三"), u("13800000003"), QVariant()}}));
  w.BitBtn2Click();
  // The file dialog's answer has to be in place before the button that asks for the file is
  // clicked.
  dialogs.answerFile(path);
  dialogs.onModal([this](QObject* form) {
    static_cast<QWidget*>(form)->show();
    // The first button only reads the workbook into the grid; the second one stores the rows and
    // empties it.
    click(form, "BitBtn1");
    EXPECT_EQ(dialogs.lastMessage(), u("数据导入完毕！"));
    // The heading row isn't counted as data, so 乙二 is number 2 in the message below.
    EXPECT_EQ(child<QTableWidget>(form, "DBGridEh1")->rowCount(), 3);
    click(form, "BitBtn2");
    EXPECT_EQ(child<QPlainTextEdit>(form, "Memo1")->toPlainText(), u("第2条数据，联系电话不能为空！"));
    EXPECT_EQ(child<QTableWidget>(form, "DBGridEh1")->rowCount(), 0);
    return 1;
  });
  click(&w, "BitBtn5");
  // One refused row doesn't hold back the others: the rows before and after it are stored.
  EXPECT_EQ(count(u("select count(*) from baseinfo where flag=2 and name in ('甲一','丙三')")), 2);
  EXPECT_EQ(count(u("select count(*) from baseinfo where name='乙二'")), 0);
}

TEST_F(ClientWindow, IdCardReaderCreatesTheClientAndTheListFindsIt) {
  client(u("乙"), u("1"), QString());
  w.BitBtn2Click();
  // Attached before the dialog appears, because the dialog opens the port when it is shown, as
  // isOpen confirms below.
  reader.attach();
  devices::IdCardData card;
  card.name = u("赵六");
  card.sex = u("男");
  card.nation = u("汉");
  card.birth = u("19881130");
  card.address = u("江苏省南京市玄武区中山路1号");
  card.idNumber = u("320102198811304569");
  card.issuer = u("南京市公安局玄武分局");
  reader.putCard(card);

  dialogs.onModal([this](QObject* form) {
    static_cast<QWidget*>(form)->show();
    EXPECT_TRUE(reader.isOpen());
    // Saving before a card has been read finds no name and stops there, with the dialog still
    // usable.
    click(form, "RzBitBtn1");
    EXPECT_EQ(dialogs.lastMessage(), u("姓名不能为空！"));
    click(form, "RzBitBtn5");
    EXPECT_EQ(child<QLabel>(form, "lblName")->text(), u("赵六"));
    EXPECT_EQ(child<QLabel>(form, "lblBirth")->text(), u("1988-11-30"));
    // Cut from the card's address at the province, where typing the number into the client window
    // gives the whole region.
    EXPECT_EQ(child<QLabel>(form, "lblNativePlace")->text(), u("江苏"));
    // Phone and employer aren't on the card, so the clerk types them after the read.
    type(form, "edtPhone", u("13900000000"));
    type(form, "edtEmployer", u("青禾公司"));
    click(form, "RzBitBtn1");
    return 1;
  });
  click(&w, "BitBtn4");
  // Closing the dialog must free the port it opened, or the reader would stay occupied.
  EXPECT_FALSE(reader.isOpen());
  // The new id comes back through dm.state, and the window uses it to find the client in its
  // reloaded list.
  const QString id = dm.state.CurClientId;
  ASSERT_FALSE(id.isEmpty());
  EXPECT_EQ(dm.state.CurClientName, u("赵六"));
  EXPECT_EQ(dm.state.CurClientPhone, u("13900000000"));
  EXPECT_EQ(dm.state.CurClientIdNo, u("320102198811304569"));
  EXPECT_EQ(names().size(), 2);
  // The window stands on the new client, employer shown as employer.
  EXPECT_EQ(text(&w, "name2"), u("赵六"));
  // Employer and contact are separate fields; the empty contact shows that the employer wasn't
  // stored in its place.
  EXPECT_EQ(text(&w, "edtEmployer"), u("青禾公司"));
  EXPECT_EQ(text(&w, "edtContact"), QString());
  EXPECT_EQ(field(id.toLongLong(), "expand9"), "1988-11-30");
}

TEST_F(ClientWindow, NoReaderGivesFourSilentTries) {
  dialogs.onModal([](QObject* form) {
    static_cast<QWidget*>(form)->show();
    click(form, "RzBitBtn5");
    EXPECT_EQ(child<QLabel>(form, "lblName")->text(), QString());
    return 0;
  });
  click(&w, "BitBtn4");
  // With no reader, opening the dialog and pressing the read button both stay without a message,
  // and the labels stay empty.
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

// The picker on three stored clients, one of them inactive. The rows are stored before the window
// is shown, so its first list already has them, and a leftover choice is planted to see whether
// opening clears it.
class ClientPicker : public ClientsTest {
 protected:
  void SetUp() override {
    houseId = testdata::addHouse(conn(), {});
    // Here expand8 holds the id of a house, which the grid has to turn into a house code.
    client(u("张三"), u("138"), u("110105194912310021"), QString(), true, {{"expand8", houseId}});
    client(u("李四"), u("139"), u("320102198811304569"));
    client(u("旧客户"), u("2"), QString(), QString(), false);
    // A leftover choice from an earlier window; if showing the picker kept it, closing without
    // choosing would hand over this client.
    dm.state.CurClientId = "999";
    w.show();
  }
  qlonglong houseId = 0;
  TfrmSel_client w{dm};
};

TEST_F(ClientPicker, ListsActiveClientsAndChoosesOne) {
  EXPECT_TRUE(dm.state.CurClientId.isEmpty());
  EXPECT_EQ(gridColumn(&w, "cxGrid1", 1), (QStringList{u("张三"), u("李四")}));
  // The house id is shown by its code.
  auto* view = child<QTableView>(&w, "cxGrid1");
  // The model holds the raw id and only the column's delegate turns it into A#101, so the test
  // asks the delegate for the text.
  const QModelIndex house = view->model()->index(0, 0);
  EXPECT_EQ(static_cast<QStyledItemDelegate*>(view->itemDelegateForColumn(0))->displayText(house.data(), QLocale()),
            u("A#101"));
  type(&w, "Edit1", u("李"));
  click(&w, "BitBtn22");
  ASSERT_EQ(gridColumn(&w, "cxGrid1", 1), QStringList{u("李四")});
  // No row is selected by hand: after the search the only row left is the current one and is
  // taken.
  click(&w, "btnOk");
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(dm.state.CurClientName, u("李四"));
  EXPECT_EQ(dm.state.CurClientPhone, u("139"));
  EXPECT_EQ(dm.state.CurClientIdNo, u("320102198811304569"));
  EXPECT_EQ(field(dm.state.CurClientId.toLongLong(), "name"), u("李四"));
}

TEST_F(ClientPicker, ClosingWithoutChoosingLeavesNothingChosen) {
  // Leaving by reject must not fall back on the current row, although the list isn't empty.
  w.reject();
  EXPECT_TRUE(dm.state.CurClientId.isEmpty());
  type(&w, "Edit1", u("无此人"));
  click(&w, "BitBtn22");
  click(&w, "btnOk");  // an empty list closes without choosing
  EXPECT_TRUE(dm.state.CurClientId.isEmpty());
}

TEST_F(ClientPicker, QuickAddStoresThenHandsOver) {
  click(&w, "btnAdd");
  // Choosing and searching are locked during the quick add, so the new client can't be mixed up
  // with a listed one.
  EXPECT_FALSE(child<QPushButton>(&w, "btnOk")->isEnabled());
  EXPECT_FALSE(child<QLineEdit>(&w, "Edit1")->isEnabled());
  click(&w, "btnSave");
  EXPECT_EQ(dialogs.lastMessage(), u("客户名称必须输入"));
  EXPECT_TRUE(dm.state.CurClientId.isEmpty());

  type(&w, "edtName", u("王 五"));
  // The 15-digit form: 491231 gives 1949-12-31, and the odd last digit 1 means 男.
  type(&w, "RzDBEdit3", u("110105491231001"));
  EXPECT_EQ(child<QComboBox>(&w, "cbSex")->currentText(), u("男"));
  EXPECT_EQ(text(&w, "edtBirth"), "1949-12-31");
  // The blanks are handed over as typed, whereas the client window trims the phone.
  type(&w, "edtPhone", u(" 137 "));

  // A refused post hands nothing over and keeps the quick add open.
  conn().executeNative("create trigger refuse before insert on baseinfo begin select raise(abort, 'locked'); end");
  click(&w, "btnSave");
  EXPECT_TRUE(dialogs.lastMessage().contains(u("locked")));
  EXPECT_TRUE(dm.state.CurClientId.isEmpty());
  EXPECT_TRUE(child<QPushButton>(&w, "btnSave")->isEnabled());
  // The typed values are still in the boxes, so once the trigger is gone the same click succeeds
  // without typing again.
  conn().executeNative("drop trigger refuse");

  click(&w, "btnSave");
  EXPECT_EQ(w.result(), QDialog::Accepted);
  const qlonglong id = dm.state.CurClientId.toLongLong();
  ASSERT_GT(id, 0);
  EXPECT_EQ(dm.state.CurClientName, u("王 五"));
  EXPECT_EQ(dm.state.CurClientPhone, u(" 137 "));
  EXPECT_EQ(dm.state.CurClientIdNo, u("110105491231001"));
  EXPECT_EQ(field(id, "name"), u("王 五"));
  EXPECT_EQ(field(id, "expand9"), "1949-12-31");
  EXPECT_EQ(field(id, "expand5"), u("北京市朝阳区"));
  EXPECT_EQ(field(id, "expand8"), "1");
  // The quick add leaves the branch empty and writes no log row, where the client window's save
  // fills in the one and writes the other.
  EXPECT_EQ(field(id, "expand30"), QString());
  EXPECT_EQ(count("select count(*) from log1"), 0);
}

// lodgehome registers new clients only where the alliance blacklist is asked: its picker has no
// quick add, neither shown nor run.
TEST_F(ClientPicker, LodgehomesPickerOnlyChooses) {
  // Set before the second picker is built; the fixture's own w was made for the other product and
  // keeps its quick add.
  dm.state.Product = ProductKind::Home;
  TfrmSel_client home{dm};
  home.show();
  for (const char* name : {"GroupBox1", "btnAdd", "btnSave", "btnCancel"})
    EXPECT_FALSE(child<QWidget>(&home, name)->isVisible()) << name;
  const qlonglong before = count("select count(*) from baseinfo where flag=2");
  // The handlers are called directly because the buttons are hidden: hiding alone isn't enough,
  // the handlers must refuse as well.
  home.btnAddClick();
  child<QLineEdit>(&home, "edtName")->setText(u("王五"));
  home.btnSaveClick();
  EXPECT_EQ(count("select count(*) from baseinfo where flag=2"), before);
  EXPECT_TRUE(dm.state.CurClientId.isEmpty());
  EXPECT_NE(home.result(), QDialog::Accepted);
  // Choosing an existing client still works, and takes the current row.
  click(&home, "btnOk");
  EXPECT_EQ(home.result(), QDialog::Accepted);
  EXPECT_FALSE(dm.state.CurClientId.isEmpty());
}

TEST_F(ClientPicker, CancelledQuickAddStoresNothing) {
  click(&w, "btnAdd");
  type(&w, "edtName", u("临时"));
  click(&w, "btnCancel");
  EXPECT_TRUE(child<QPushButton>(&w, "btnOk")->isEnabled());
  EXPECT_EQ(count("select count(*) from baseinfo where name='临时'"), 0);
  EXPECT_EQ(gridColumn(&w, "cxGrid1", 1).size(), 2);
}

class RentalHistory : public ClientsTest {
 protected:
  void SetUp() override { w.show(); }
  TfrmGa w{dm};
};

TEST_F(RentalHistory, ListsPastClientsCorrectsDatesAndRefusesDeletingATenant) {
  // The row of a past tenant: js_man keeps the house code, and zjyxq is the date that edtCheckIn
  // shows below.
  const qlonglong gone = client(u("旧客户"), u("2"), u("1"), QString(), false,
                                             {{"js_man", "A#102"}, {"zjyxq", QDate(2023, 1, 1)}});
  client(u("甲"), u("1"), u("2"), u("A#101"));
  w.BitBtn2Click();
  // The history lists present and past clients together, where the client window leaves out the
  // inactive ones.
  EXPECT_EQ(gridColumn(&w, "cxGridEmpType", 0), (QStringList{u("甲"), u("旧客户")}));

  ASSERT_TRUE(selectRow(&w, "cxGridEmpType", 0, u("甲")));
  click(&w, "btnDel");
  EXPECT_EQ(dialogs.lastMessage(), u("该客户有对应的房号，不能删除！"));
  EXPECT_EQ(count("select count(*) from baseinfo where flag=2"), 2);

  ASSERT_TRUE(selectRow(&w, "cxGridEmpType", 0, u("旧客户")));
  EXPECT_EQ(text(&w, "edtCheckIn"), "2023-01-01");
  click(&w, "btnEdit");
  // Deleting is locked while the row is being edited and comes back after the save.
  EXPECT_FALSE(child<QPushButton>(&w, "btnDel")->isEnabled());
  type(&w, "edtCheckOut", u("2023-06-30"));
  child<QCheckBox>(&w, "chkStillHere")->setChecked(false);
  click(&w, "btnSave");
  EXPECT_EQ(field(gone, "js_date"), "2023-06-30");
  // Correcting a date here writes no log row, unlike a change in the client window.
  EXPECT_EQ(count("select count(*) from log1"), 0);
  EXPECT_TRUE(child<QPushButton>(&w, "btnDel")->isEnabled());

  dialogs.answerYes();
  click(&w, "btnDel");
  // The text shows that the past tenant's row went only after a question, where the present tenant
  // was refused outright.
  EXPECT_EQ(dialogs.shown().back().text, u("是否要删除该租户资料？"));
  EXPECT_EQ(field(gone, "name"), QString());
}

TEST_F(ClientsTest, InformationQueryShowsTheChosenStayWithItsBills) {
  testdata::House a;
  a.room = "101";
  a.state = testdata::HouseState::Let;
  a.tenant = u("张三");
  const qlonglong houseA = testdata::addHouse(conn(), a);
  testdata::House b;
  b.room = "202";
  b.state = testdata::HouseState::Let;
  b.tenant = u("李四");
  const qlonglong houseB = testdata::addHouse(conn(), b);
  // Bills of house A: the current tenant's current bill, a cancelled one, and a former tenant's.
  testdata::addBill(conn(), {houseA, "A#101", "202402", u("张三"), 800, 810, 0, false, {}}, {{"istrue", true}});
  testdata::addBill(conn(), {houseA, "A#101", "202401", u("张三"), 800, 820, 0, false, {}}, {{"istrue", false}});
  testdata::addBill(conn(), {houseA, "A#101", "202312", u("前租客"), 800, 830, 0, false, {}}, {{"istrue", true}});
  testdata::addBill(conn(), {houseB, "A#202", "202402", u("李四"), 900, 840, 0, false, {}}, {{"istrue", true}});

  TfrmClient1 w(dm);
  w.show();
  EXPECT_EQ(gridColumn(&w, "cxGridEmpType", 1), (QStringList{"A#101", "A#202"}));
  // Nothing has been clicked yet: the first row is current on opening, so the panels and the bills
  // are filled for it.
  EXPECT_EQ(text(&w, "pnlHouse_code"), "A#101");
  EXPECT_EQ(text(&w, "pnlClient_name"), u("张三"));
  // The bills of house A come to 810, 820 and 830, so 810.00 alone proves that the cancelled one
  // and the former tenant's are left out.
  EXPECT_EQ(gridColumn(&w, "cxGridBills", 3), QStringList{"810.00"});

  ASSERT_TRUE(selectRow(&w, "cxGridEmpType", 1, "A#202"));
  EXPECT_EQ(text(&w, "pnlClient_name"), u("李四"));
  EXPECT_EQ(gridColumn(&w, "cxGridBills", 3), QStringList{"840.00"});

  // The text is found inside the code, not just at its start: #2 fits A#202 but not A#101.
  type(&w, "Edit1", "#2");
  click(&w, "BitBtn22");
  EXPECT_EQ(gridColumn(&w, "cxGridEmpType", 1), QStringList{"A#202"});
  // Emptied because house and name are searched together; #2 would rule out 张三 in A#101.
  type(&w, "Edit1", QString());
  type(&w, "Edit2", u("张"));
  click(&w, "BitBtn22");
  EXPECT_EQ(gridColumn(&w, "cxGridEmpType", 3), QStringList{u("张三")});
  type(&w, "Edit2", u("O'Neil"));
  click(&w, "BitBtn22");
  EXPECT_TRUE(gridColumn(&w, "cxGridEmpType", 1).isEmpty());
  // With no row left the panel has to be cleared, or it would still show the house of the last
  // search.
  EXPECT_EQ(text(&w, "pnlHouse_code"), QString());
}

TEST_F(ClientsTest, DispatcherOpensTheClientWindows) {
  int current = 0, previous = 0;
  QString title;
  FunctionState functions{current, previous, title};
  Tclass_ctr_form ctr;
  ctr.SetState(&functions);
  RegisterClientForms(ctr, dm);
  QStringList opened;
  // One callback for each Dispatch below; every opened window uses up one of them.
  for (int i = 0; i < 2; ++i)
    dialogs.onModal([&opened](QObject* form) {
      // Name and title are copied here, while the window still exists; after the dispatch it may
      // be gone.
      opened << form->objectName() + QLatin1Char(':') + static_cast<QWidget*>(form)->windowTitle();
      return 0;
    });
  ctr.Dispatch(QStringLiteral("act_client_lr"));
  ctr.Dispatch(QStringLiteral("act_client_fh"));
  EXPECT_EQ(opened, (QStringList{u("frmClient:客户资料"), u("frmClient1:信息综合查询")}));
}

}  // namespace

namespace {

// The declaration window against a declaration server on 127.0.0.1: ticks, login, sending.
TEST_F(ClientsTest, DeclarationWindowTicksLogsInAndSends) {
  // The server gets a database apart from the client's own, so a name found there can only have
  // come by sending.
  std::unique_ptr<db::Connection> police = testdata::freshDb();
  remote::DeclarationServer server("sb.server", police.get());
  server.createTables();
  testdata::insertRow(*police, "usename", {{"usename", u("城东派出所")}});
  testdata::insertRow(*police, "gly_ld", {{"usename", u("城东派出所")}, {"ld", u("一号楼")}, {"sb_pwd", "pw"}});
  // The server has to run before the ini file is written, because the file needs the port it
  // listens on.
  ASSERT_TRUE(server.start());
  QTemporaryDir dir;
  QFile ini(dir.filePath("sb.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write(QStringLiteral("[login1]\r\njg=%1\r\nserver1=127.0.0.1\r\ndk=%2\r\nzjc=sb.server\r\n")
                .arg(u("城东派出所")).arg(server.port()).toUtf8());
  // Closed before the window is made, so that the buffered text is in the file when it is read.
  ini.close();
  const QDate today = Clock::today();
  testdata::insertRow(conn(), "baseinfo", {{"id", 301}, {"flag", 2}, {"name", u("张三")}, {"istrue", true},
                                           {"expand2", "110101199001011234"}, {"expand15", today}});
  testdata::insertRow(conn(), "baseinfo", {{"id", 302}, {"flag", 2}, {"name", u("李四")}, {"istrue", true},
                                           {"expand2", "110101199001015678"}, {"expand15", today}});

  Tfrmclient_sb w(conn(), dir.path() + "/");
  w.show();
  ASSERT_EQ(w.grid->rowCount(), 2);
  EXPECT_EQ(w.grid->item(0, 1)->text(), u("张三"));
  EXPECT_EQ(w.findChild<QLabel*>("Footer")->text(), u("记录数：2"));
  // Ticking stores the mark at once, with no save, and the mark decides who is sent: 张三 goes and
  // 李四 stays.
  w.grid->item(0, 0)->setCheckState(Qt::Checked);
  EXPECT_EQ(testdata::text(conn(), "select expand11 from baseinfo where id=301"), "True");

  // A wrong password keeps the login open; "退出" then sends nothing.
  dialogs.onModal([](QObject* form) {
    auto* login = static_cast<TfrmClient_up*>(form);
    login->ComboBox2->setCurrentText(u("一号楼"));
    login->Edit1->setText("bad");
    login->Button1Click();
    // Rejected stands for leaving the login, so the window must not go on to send.
    return int(QDialog::Rejected);
  });
  w.BitBtn7Click();
  EXPECT_EQ(dialogs.lastMessage(), u("申报密码错误！"));
  EXPECT_TRUE(testdata::column(*police, "select xm from client", "xm").isEmpty());

  dialogs.onModal([](QObject* form) {
    auto* login = static_cast<TfrmClient_up*>(form);
    // The station comes preset from jg in the ini file; only building and password are left to
    // enter.
    EXPECT_EQ(login->ComboBox1->currentText(), u("城东派出所"));
    login->ComboBox2->setCurrentText(u("一号楼"));
    login->Edit1->setText("pw");
    login->Button1Click();
    // Passes on the result the login set for itself, so the sending below depends on the password
    // having been accepted.
    return login->result();
  });
  w.BitBtn7Click();
  EXPECT_EQ(dialogs.lastMessage(), u("流动人口申报完成，谢谢合作！"));
  EXPECT_EQ(testdata::column(*police, "select xm from client", "xm"), QStringList{u("张三")});
  // The tick stays after sending.
  EXPECT_EQ(w.grid->item(0, 0)->checkState(), Qt::Checked);
  // The next login offers the building of the last one.
  remote::Connection link;
  // A new link to the same server, so the login window starts afresh and can know the building
  // only from what the last login left behind.
  ConnectDeclaration(link, server.address(), QString::number(server.port()), "sb.server");
  TfrmClient_up again(link, "");
  EXPECT_EQ(again.ComboBox2->currentText(), u("一号楼"));
  // A picture of the window is saved only when the variable names a folder; an ordinary run writes
  // none.
  const QString shots = qEnvironmentVariable("LODGE_SCREENSHOTS");
  if (!shots.isEmpty()) w.grab().save(shots + "/declaration.png");
}

}  // namespace
