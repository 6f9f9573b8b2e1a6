#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include "tests/lodgedesk/engine/dm_fixture.h"
#include "common/billing/fees/upldr_ui.h"
#include "common/engine/form_codes.h"
#include "common/shell/ctr_form.h"
#include "platform/office/opener.h"
#include "platform/office/workbook.h"
#include "support/test_data.h"

namespace {

using testdata::u;

class QuickImportWindow : public DataModuleTest {
 protected:
  QuickImportWindow() {
    dm.state.RightDataOperation = true;
    // Records the path instead of launching a program, and reports success. The lambda holds this,
    // so the destructor has to clear it before the fixture's members go.
    office::setFileOpener([this](const QString& path) {
      opened << path;
      return true;
    });
  }
  ~QuickImportWindow() override { office::setFileOpener({}); }

  // A missing child fails the test but does not stop it: null is still returned, and the caller's
  // dereference would then crash.
  template <class T>
  static T* child(QObject* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // Grid column 0 holds the check result, so sheet columns sit one to the right: the tenant
  // written at good[3] is read at column 4.
  static QString cell(QObject* w, int row, int column) {
    auto* view = child<QTableView>(w, "cxGrid1");
    return view->model()->index(row, column).data().toString();
  }

  QStringList opened;
};

TEST_F(QuickImportWindow, TemplateImportAndSaveFromTheConsoleCode) {
  // A filled workbook: one good let row, one with a rent that is no number.
  const QString sheet = install.file(QStringLiteral("filled.xlsx"));
  {
    // The inner scope ends the writer's life before the window reads the file.
    office::XlsxWriter book(sheet);
    book.writeRow({u("客户资料")}, true);
    QVariantList captions;
    for (const auto& column : quickimport::SheetColumns(dm.settings)) captions << column.caption;
    book.writeRow(captions, true);
    // Indexes are 0-based over the 30 sheet columns, so index 10 is the monthly rent.
    QVariantList good(30), bad(30);
    good[0] = u("A");
    good[1] = u("101");
    good[3] = u("张三");
    good[7] = 5.0;
    good[10] = 800.0;
    bad[0] = u("A");
    bad[1] = u("102");
    bad[10] = u("八百");
    book.writeRow(good);
    book.writeRow(bad);
    ASSERT_TRUE(book.close());
  }
  const QString templatePath = install.file(QStringLiteral("模板.xlsx"));
  Tclass_ctr_form dispatcher;
  RegisterQuickImportForm(dispatcher, dm);

  // Answers are used in order: the first goes to the template's file dialog, the second to the
  // import's.
  dialogs.answerFile(templatePath);
  dialogs.answerFile(sheet);
  // Runs while the form is open, so it must be registered before OpenForm below.
  dialogs.onModal([&](QObject* form) {
    auto* w = qobject_cast<QWidget*>(form);
    w->resize(w->sizeHint());
    EXPECT_FALSE(child<QPushButton>(form, "BitBtn3")->isEnabled());

    // The template: the sample row in the grid, the workbook written and opened.
    child<QPushButton>(form, "BitBtn1")->click();
    EXPECT_EQ(opened, QStringList({templatePath}));
    EXPECT_TRUE(QFileInfo::exists(templatePath));
    EXPECT_EQ(cell(form, 0, 1), u("A栋"));
    EXPECT_EQ(cell(form, 0, 0), u("正确"));
    EXPECT_EQ(child<QLabel>(form, "lblCount")->text(), u("共 1 条"));

    // The import shows the sheet's rows with their checks; the sample is gone from the grid.
    child<QPushButton>(form, "BitBtn2")->click();
    EXPECT_EQ(dialogs.lastMessage(), u("数据导入完毕！其中1条数据填写有误，见处理结果。"));
    EXPECT_EQ(child<QLabel>(form, "lblCount")->text(), u("共 2 条"));
    EXPECT_EQ(cell(form, 0, 4), u("张三"));
    EXPECT_EQ(cell(form, 1, 11), u("八百"));
    EXPECT_EQ(cell(form, 1, 0), u("每月租金填写不正确，请填写数值！"));
    auto* result = child<QPlainTextEdit>(form, "Memo1");
    // Data rows are numbered from 1 after the two caption rows, so sheet row 4 is reported as row
    // 2.
    EXPECT_EQ(result->toPlainText(), u("第2条数据，每月租金填写不正确，请填写数值！"));
    testsupport::KeepReportSample([&] {
      const QString shot = install.file(QStringLiteral("quick_import_window.png"));
      w->grab().save(shot);
      return shot;
    }());

    // Without the data right nothing is saved.
    dm.state.RightDataOperation = false;
    child<QPushButton>(form, "BitBtn3")->click();
    EXPECT_EQ(dialogs.lastMessage(), u("你没数据操作权力，不能操作数据！"));
    // Even the good row must not have produced a house.
    EXPECT_EQ(count("select count(*) from baseinfo where flag=4"), 0);

    dm.state.RightDataOperation = true;
    child<QPushButton>(form, "BitBtn3")->click();
    EXPECT_EQ(dialogs.lastMessage(), u("处理完毕！"));
    // The summary is added below the import's complaint, which stays in the memo.
    EXPECT_EQ(result->toPlainText(), u("第2条数据，每月租金填写不正确，请填写数值！\n"
                                       "新建楼栋1个，房屋1间，客户1个，入住1条；没有写入1条。"));
    // Progress counts both rows, the refused one included.
    EXPECT_EQ(child<QProgressBar>(form, "ProgressBar1")->value(), 2);
    return 0;
  });
  EXPECT_EQ(dispatcher.OpenForm(formcode::kQuickImport, u("快速创建资料")), 0);
  EXPECT_TRUE(dialogs.allAnswersUsed());
  EXPECT_EQ(testdata::text(conn(), u("select zkhname from client_into where fw_code='A栋#101'")), u("张三"));
  // The refused row left no house behind.
  EXPECT_EQ(count("select count(*) from baseinfo where flag=4 and code='A栋#102'"), 0);
}

}  // namespace

namespace {

// The window shows why a workbook was not taken, in the reader's or the import's own words.
TEST_F(QuickImportWindow, ShowsWhyAWorkbookIsRefused) {
  const QString notes = install.file(QStringLiteral("notes.xlsx"));
  {
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("plain text");
  }
  const QString clients = install.file(QStringLiteral("clients.xlsx"));
  // The captions land in row 1 and the client in row 2, where the import expects its own captions;
  // hence the reason quotes 张三 as the title found.
  ASSERT_TRUE(office::writeXlsx(clients, {u("客户名称"), u("联系电话")}, {{u("张三"), u("13800000001")}}));
  struct Case {
    QString path;
    const char* reason;
  } cases[] = {
      {notes, "“notes.xlsx”不是可以读取的Excel工作簿"},
      {clients, "第2行第A列的标题应为“楼栋号”，表格中是“张三”"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // A fresh form for each case keeps one refusal from affecting the next.
    TfrmPldr form(dm);
    EXPECT_FALSE(form.ImportFile(c.path));
    EXPECT_TRUE(dialogs.lastMessage().startsWith(u("请选择EXCEL数据表格！\n"))) << dialogs.lastMessage().toStdString();
    EXPECT_TRUE(dialogs.lastMessage().contains(QString::fromUtf8(c.reason))) << dialogs.lastMessage().toStdString();
  }
}

}  // namespace
