/*
 * Drives the base-data editors, the booking window and the receipt prints through real widgets,
 * found by object name. A test sets the function code or house in dm.state, builds a window on dm,
 * clicks and types, then compares the widgets, the recorded dialogs and the rows in the database.
 * The function codes are shared state: an editor takes the current code when it is built and puts
 * the previous one back when it is destroyed, so codes are set before construction and checked
 * after destruction. Answers to questions and modal windows are queued before the click that needs
 * them.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "baseinfo_fixture.h"
#include "common/houses/baseinfo_page_ui.h"
#include "common/houses/ubaseinfo.h"
#include "common/houses/u_df_ui.h"
#include "common/houses/ubaseinfo1.h"
#include "common/houses/ubaseinfo1_ui.h"
#include "common/houses/ubaseinfo_ui.h"
#include "common/shell/ctr_form.h"
#include "platform/report/default_templates.h"
#include "platform/report/preview_ui.h"
#include "platform/report/query_source.h"
#include "platform/report/render.h"

namespace {

// Adds widget access to the data fixture. The helpers take the form as an argument, so one test
// can work with several windows in turn.
class BaseinfoWindow : public BaseDataTest {
 protected:
  // The picker stands in for choosing a house by hand: it fills the three CurHouse fields of
  // dm.state with house A#102. The pick buttons in the booking and renovation tests therefore
  // always yield that house, with id 102 and branch A.
  BaseinfoWindow() {
    SetHousePicker([this] {
      dm.state.CurHouseId = QStringLiteral("102");
      dm.state.CurHouseCode = QStringLiteral("A#102");
      dm.state.CurHouseBranch = QStringLiteral("A");
    });
  }
  // The picker's lambda captures this fixture, so it is replaced by an empty one before the
  // fixture goes away; otherwise a later pick could call into a destroyed object.
  ~BaseinfoWindow() override { SetHousePicker({}); }

  // Both codes must be in dm.state before the form is constructed. 68 serves as the code to return
  // to, and a test can look for it after destroying the form.
  std::unique_ptr<TfrmBaseinfo> open(int code) {
    dm.state.PreviousFunctionCode = 68;
    dm.state.CurrentFunctionCode = code;
    auto form = std::make_unique<TfrmBaseinfo>(dm);
    form->show();
    return form;
  }
  template <class W>
  W* child(QWidget* form, const QString& name) {
    W* w = form->findChild<W*>(name);
    // EXPECT is used because ASSERT cannot return from a function that has a result. The object
    // name is printed, since a renamed widget would otherwise show up only as a null pointer.
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  void click(QWidget* form, const char* button) { child<QPushButton>(form, QLatin1String(button))->click(); }
  void type(QWidget* form, const char* edit, const QString& text) {
    child<QLineEdit>(form, QLatin1String(edit))->setText(text);
  }
  // Screenshots for looking at the window when LODGE_SCREENSHOTS names a folder.
  void shoot(QWidget* form, const char* name) {
    const QString folder = qEnvironmentVariable("LODGE_SCREENSHOTS");
    // An unset variable also reads as empty, so ordinary runs write no pictures.
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    form->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
  }
};

TEST_F(BaseinfoWindow, BuildingsAreCreatedThroughTheWidgetsAndBuildingsInUseStay) {
  auto form = open(BaseinfoCode::Building);
  QTableView* grid = child<QTableView>(form.get(), "grid81");
  EXPECT_TRUE(grid->isVisible());
  EXPECT_EQ(grid->model()->rowCount(), 1);
  // The edit box and the grid are enabled in turn: while browsing only the grid is, after Add only
  // the box, and after a successful save the grid again.
  EXPECT_FALSE(child<QWidget>(form.get(), "box81")->isEnabled());

  click(form.get(), "btnAdd");
  EXPECT_TRUE(child<QWidget>(form.get(), "box81")->isEnabled());
  EXPECT_FALSE(grid->isEnabled());
  EXPECT_TRUE(child<QPushButton>(form.get(), "btnSave")->isEnabled());
  // A new building starts with its combo boxes already filled. Only the second is changed below,
  // so the stored tp1 proves that the choice, not the default, was saved.
  EXPECT_EQ(child<QComboBox>(form.get(), "edt81_expand18")->currentText(), QStringLiteral("房屋出租"));
  EXPECT_EQ(child<QComboBox>(form.get(), "edt81_tp1")->currentText(), QStringLiteral("住宅"));
  type(form.get(), "edt81_expand4", "B2");
  child<QComboBox>(form.get(), "edt81_tp1")->setCurrentText(QStringLiteral("商铺"));
  type(form.get(), "edt81_code", "西路2号");
  shoot(form.get(), "building-page");
  click(form.get(), "btnSave");
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(text("select tp1 from baseinfo where flag=16 and expand4='B2'"), QStringLiteral("商铺"));
  EXPECT_EQ(grid->model()->rowCount(), 2);
  EXPECT_TRUE(grid->isEnabled());
  EXPECT_FALSE(child<QWidget>(form.get(), "box81")->isEnabled());

  // Building A has houses: refused; editing keeps the number read-only.
  grid->selectRow(0);
  // Selecting a grid row must also move the dataset behind it. This stops the test if another
  // building is current, because the refusal below holds only for one with houses.
  ASSERT_EQ(dm.cdsAdd.asString("expand4"), QStringLiteral("A"));
  click(form.get(), "btnDel");
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("房屋地址已经使用,不能进行删除!"));
  click(form.get(), "btnEdit");
  EXPECT_TRUE(child<QLineEdit>(form.get(), "edt81_expand4")->isReadOnly());
  click(form.get(), "btnCancel");

  // The form has to be destroyed before the code is read, as closing it is what brings back the 68
  // set in open().
  form.reset();
  EXPECT_EQ(dm.state.CurrentFunctionCode, 68);
}

TEST_F(BaseinfoWindow, BookingPageTakesABookingOffsetsItAndPrintsIt) {
  // The templates must be installed before BitBtn1 is clicked, or the deposit note would have no
  // layout to print with.
  report::installDefaultTemplates();
  auto form = open(BaseinfoCode::Booking);
  // A constant date can match only because the page takes its date from the fixture's data and not
  // from the machine's clock.
  EXPECT_EQ(child<QDateEdit>(form.get(), "dtStart4")->date(), QDate(2024, 3, 15));
  EXPECT_TRUE(child<QPushButton>(form.get(), "BitBtn7")->isVisible());

  click(form.get(), "btnAdd");
  EXPECT_EQ(dm.cdsDf.asString("dj_h"), QStringLiteral("Djd0000001"));  // the proposed number
  type(form.get(), "edt4_name", "张三");
  type(form.get(), "edt4_expand1", "13900000000");
  type(form.get(), "edt4_expand12", "800");
  click(form.get(), "btnPick4");
  EXPECT_EQ(child<QLineEdit>(form.get(), "edt4_code")->text(), QStringLiteral("A#102"));
  shoot(form.get(), "booking-page");
  click(form.get(), "btnSave");
  ASSERT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
  // The mark is the prefix 定房 followed directly by the name and the phone number typed above, with
  // no separator.
  EXPECT_EQ(houseMark("A#102"), QStringLiteral("定房张三13900000000"));
  EXPECT_EQ(text("select expand30 from baseinfo where flag=29"), QStringLiteral("A"));
  QTableView* grid = child<QTableView>(form.get(), "grid4");
  ASSERT_EQ(grid->model()->rowCount(), 1);
  EXPECT_TRUE(child<QLabel>(form.get(), "lblCount4")->text().contains(QStringLiteral("800.00")));

  // The offset asks for confirmation, so the answer is set before the click. It leaves the booking
  // of 800 in place and adds a second row of -800, which brings the two to zero.
  dialogs.answerYes();
  click(form.get(), "BitBtn7");
  EXPECT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(text("select expand12 from baseinfo where flag=29 and expand20='定金对冲'"), QStringLiteral("-800"));

  // The deposit note goes to the shared preview with the operator and the landlord.
  exec("update cs set comp='青禾物业', lxdh='0571-88886666'");
  // Row 0 is the original booking, so the note must show 800 in words, 捌佰元整, and not the negative
  // offset.
  grid->selectRow(0);
  QString printed;
  // The handler runs while the preview is open and copies the text of its first page. If some
  // other window opens, the cast gives null, printed stays empty and the checks below fail.
  dialogs.onModal([&printed](QObject* f) {
    if (auto* preview = qobject_cast<report::TFrmPreView*>(f)) printed = preview->report().pageText(0);
    return 0;
  });
  click(form.get(), "BitBtn1");
  for (const char* expected : {"订金收据", "张三", "A#102", "捌佰元整", "王五", "青禾物业  电话：0571-88886666"})
    EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n" << printed.toStdString();
}

TEST_F(BaseinfoWindow, OperatorPageShowsEveryRightAndSavesThem) {
  dm.state.RightDataOperation = false;
  auto form = open(BaseinfoCode::Operator);
  // The size is fixed at 1366 by 708 so that the check below shows whether the rights fit into a
  // small screen.
  form->resize(1366, 768 - 60);
  BaseinfoPage* page = form->CurrentPage();
  ASSERT_NE(page, nullptr);
  const auto boxes = page->box()->findChildren<QCheckBox*>();
  EXPECT_EQ(boxes.size(), 25);
  click(form.get(), "btnAdd");
  // Pending layout events are handled first; without this the positions read below could be those
  // from before the resize.
  QApplication::processEvents();
  int shown = 0;
  for (QCheckBox* box : boxes) {
    if (!box->isVisible()) continue;
    ++shown;
    // A widget's own position is relative to its parent, so the corner is mapped to the form
    // before the two rectangles are compared.
    const QRect r(box->mapTo(form.get(), QPoint(0, 0)), box->size());
    EXPECT_TRUE(form->rect().contains(r)) << box->text().toStdString();
  }
  EXPECT_EQ(shown, 24);  // 闲置房推广 only when the installation promotes vacant houses
  shoot(form.get(), "operator-page");

  type(form.get(), "edt35_code", "clerk");
  type(form.get(), "edt35_expand1", "pw");
  child<QCheckBox>(form.get(), "edt35_isby30")->setChecked(true);
  click(form.get(), "btnSave");
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
  EXPECT_EQ(text("select isby30 from baseinfo where flag=9 and code='clerk'"), QStringLiteral("True"));
  // A box left unticked is stored as the text False, not as an empty value.
  EXPECT_EQ(text("select expand17 from baseinfo where flag=9 and code='clerk'"), QStringLiteral("False"));
}

TEST_F(BaseinfoWindow, DispatcherOpensTheEditorForEveryKind) {
  Tclass_ctr_form dispatcher;
  RegisterBaseinfoForm(dispatcher, dm);
  for (const RecordKind& kind : BaseinfoKinds()) EXPECT_TRUE(dispatcher.HasHandler(kind.code)) << kind.code;
}

// The three prints laid out over fixture rows and written as PDF.
TEST_F(BaseinfoWindow, PrintsRenderToPdf) {
  report::installDefaultTemplates();
  exec("update cs set comp='青禾物业', lxdh='0571-88886666'");
  // The doubled quote is SQL escaping: the stored name is O'Neil, which must reach the page with a
  // single quote.
  exec("insert into baseinfo(id, flag, code, name, expand1, expand12, dxze, dj_h, expand9, expand30, zdb, expand20) "
       "values(600, 29, 'A#101', 'O''Neil', '138', 500, '伍佰元整', 'Djd0000001', '2024-03-15', 'A', '王五', '押一月')");
  exec("insert into baseinfo(id, flag, code, expand3, expand2, expand12, dxze, dj_h, expand9, expand30, zdb) "
       "values(601, 8, 'A#101', '张三', '押金收入', 120.5, '壹佰贰拾元伍角', 'Srd0000001', '2024-03-15', '东区', '王五')");
  exec("insert into baseinfo(id, flag, name, expand2, expand12, dxze, dj_h, expand9, zdb, js_man) "
       "values(602, 23, '买灯泡', '维修', 35, '叁拾伍元整', 'Zcd0000001', '2024-03-15', '五金店', '赵六')");
  struct Case {
    int code;
    qlonglong id;
    std::vector<const char*> expected;
  };
  // Each case pairs a function code with the id of a row inserted above. Amounts are printed with
  // two decimals, so 120.5 becomes 120.50, while the amount in words is expected just as the row
  // holds it.
  const Case cases[] = {{4, 600, {"订金收据", "Djd0000001", "O'Neil", "500.00", "伍佰元整", "押一月"}},
                        {17, 601, {"其他收入收据", "Srd0000001", "押金收入", "120.50", "壹佰贰拾元伍角"}},
                        {84, 602, {"支出单", "Zcd0000001", "买灯泡", "五金店", "赵六", "叁拾伍元整"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const RecordKind& kind = *BaseinfoKindOf(c.code);
    // This one-row query plays the part of the editor's current record, from which OpenPrintRows
    // fetches the rows to print.
    db::Query current(&conn());
    current.open(QStringLiteral("select * from baseinfo where id=%1").arg(c.id));
    db::Query rows(&conn());
    ASSERT_TRUE(OpenPrintRows(kind, current, rows));
    ASSERT_EQ(rows.recordCount(), 1);
    QString error;
    const auto prepared = report::prepareJob(BaseinfoPrintJob(dm, kind), report::QueryRowSource(rows),
                                             report::printEnvironment(), &error);
    ASSERT_TRUE(prepared) << error.toStdString();
    ASSERT_EQ(prepared->pageCount(), 1);
    const QString page = prepared->pageText(0);
    for (const char* e : c.expected) EXPECT_TRUE(page.contains(QString::fromUtf8(e))) << e << "\n" << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("青禾物业  电话：0571-88886666")));
    EXPECT_TRUE(page.contains(QStringLiteral("王五")));  // memo_kdr
    const QString pdf = install.file(QLatin1String(kind.templateName) + QStringLiteral(".pdf"));
    ASSERT_TRUE(report::exportPdf(*prepared, pdf, &error)) << error.toStdString();
    // Exporting may report success and still leave a nearly empty file, so the size is checked as
    // well.
    EXPECT_GT(QFile(pdf).size(), 1000);
    testsupport::KeepReportSample(pdf);
  }
}

TEST_F(BaseinfoWindow, BookingWindowBooksTheHandedOverHouse) {
  // The house is handed over through dm.state, which must be filled before the window is built;
  // the picker plays no part here.
  dm.state.CurHouseId = QStringLiteral("101");
  dm.state.CurHouseCode = QStringLiteral("A#101");
  dm.state.CurHouseBranch = QStringLiteral("东区");
  Tfrm_df form(dm);
  form.show();
  EXPECT_EQ(child<QLabel>(&form, "lblFh")->text(), QStringLiteral("A#101"));
  EXPECT_EQ(child<QDateEdit>(&form, "dtDate")->date(), QDate(2024, 3, 15));
  EXPECT_EQ(child<QLineEdit>(&form, "edtDj")->text(), QStringLiteral("0"));

  click(&form, "btnOk");  // no booker
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("定房人不能为空！"));
  type(&form, "edtDfr", "O'Neil");
  type(&form, "edtLxdh", "138");
  type(&form, "edtDj", "abc");
  click(&form, "btnOk");
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("输入不正确,请输入数值型!"));
  // After both refusals nothing may be half done: no booking row, no mark on the house, and the
  // window still open with its input. Correcting the deposit alone is then enough to book.
  EXPECT_EQ(bookings(), 0);
  EXPECT_EQ(houseMark("A#101"), QString());
  EXPECT_TRUE(form.isVisible());

  type(&form, "edtDj", "300");
  click(&form, "btnOk");
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(bookings(), 1);
  // The apostrophe in the name also shows that quotes survive the writes to the database.
  EXPECT_EQ(houseMark("A#101"), QStringLiteral("定房O'Neil138"));
}

TEST_F(BaseinfoWindow, OfficeRecordsThroughTheSecondEditor) {
  dm.state.PreviousFunctionCode = 68;
  dm.state.CurrentFunctionCode = Baseinfo1Code::RenovationDeposit;
  {
    // The inner block ends the form's life before the function code is checked below.
    TfrmBaseinfo1 form(dm);
    form.show();
    click(&form, "btnAdd");
    EXPECT_EQ(child<QLineEdit>(&form, "edt19_expand3")->text(), QStringLiteral("0"));
    click(&form, "btnPick19");
    EXPECT_EQ(child<QLineEdit>(&form, "edt19_code")->text(), QStringLiteral("A#102"));
    type(&form, "edt19_expand1", "李四");
    type(&form, "edt19_expand3", "1500");
    click(&form, "btnSave");
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.lastMessage().toStdString();
    // The record keeps the picked house's id beside its code, here the 102 supplied by the
    // fixture's picker.
    EXPECT_EQ(text("select bm_id from baseinfo where flag=88"), QStringLiteral("102"));
    EXPECT_EQ(text("select expand3 from baseinfo where flag=88"), QStringLiteral("1500"));
    EXPECT_EQ(child<QTableView>(&form, "grid19")->model()->rowCount(), 1);
  }
  EXPECT_EQ(dm.state.CurrentFunctionCode, 68);

  // The leader comments on a weekly report while browsing.
  exec("insert into baseinfo1(id, flag, code, name, memo1) values(5, 61, '管理员', '王五', '本周')");
  // The code is set again because closing the first form has put 68 back.
  dm.state.CurrentFunctionCode = Baseinfo1Code::WeeklyReportView;
  TfrmBaseinfo1 view(dm);
  view.show();
  // The record itself stays locked in this view; only the leader's comment can be typed, and it is
  // posted without going through Edit and Save.
  EXPECT_FALSE(child<QWidget>(&view, "box193")->isEnabled());
  QPlainTextEdit* comment = view.LeaderComment();
  ASSERT_NE(comment, nullptr);
  EXPECT_TRUE(comment->isEnabled());
  comment->setPlainText(QStringLiteral("同意"));
  view.PostLeaderComment();
  EXPECT_EQ(text("select memo5 from baseinfo1 where id=5"), QStringLiteral("同意"));
  // Sorting by id downwards puts the newest log entry first, so this reads the entry made by
  // posting the comment.
  EXPECT_EQ(text("select dz from log1 order by id desc"), QStringLiteral("修改"));
}

}  // namespace
