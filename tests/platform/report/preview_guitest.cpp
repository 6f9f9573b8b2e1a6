// The printing convention end to end with the shared preview, the notice dialog and the
// template editor, driven through the dialog seam on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>

#include "platform/report/default_templates.h"
#include "platform/report/designer_ui.h"
#include "platform/report/preview_ui.h"
#include "platform/report/print_notice_ui.h"
#include "platform/report/printing_ui.h"
#include "platform/report/template_editor_ui.h"
#include "platform/ui/scripted_dialogs.h"
#include "report_fixture.h"
#include "support/test_support.h"

using namespace report;

namespace {

// Drives the printing windows without a user: a test queues handlers or answers in the scripted
// dialogs, then calls printDocument or clicks an editor button. When a window goes modal, the
// queued handler receives it, finds its widgets by object name, works them and returns the dialog
// result. The queue has to be filled before the call that opens the window, in the order the
// windows appear. The list tests share one small template, written afresh for each test into a
// temporary install, and a print environment that is registered globally while the test runs.
QPushButton* button(QObject* form, const char* name) {
  auto* b = form->findChild<QPushButton*>(QLatin1String(name));
  EXPECT_TRUE(b) << name;
  return b;
}

// A list of `rows` lines, 10 to a page, with the notice box in the footer.
void writeList(const QString& name) {
  // The 100 mm body less 10 mm each for page header and footer leaves 80 mm, which holds ten 8 mm
  // rows. The page counts below rest on this: 25 rows make 3 pages and 12 rows make 2. Changing a
  // height here means recounting those.
  ReportTemplate t = reportfixture::shaped({100, 10, 10, 0, 8, 0});
  t.title = QStringLiteral("测试清单");
  t.band(BandKind::PageHeader)->objects << reportfixture::text(QStringLiteral("第[PAGE#]页 共[TOTALPAGES]页"));
  t.band(BandKind::MasterData)->objects << reportfixture::text(QStringLiteral("[name] [amount]"));
  // Memo_tz is the box a notice is written into. Its own text, (无), is what shows up when a job
  // carries no notice, so the notice test can tell an untouched box from an emptied one.
  t.band(BandKind::PageFooter)->objects << reportfixture::text(QStringLiteral("(无)"), 0, 0, 120, 8, QStringLiteral("Memo_tz"));
  // A fatal failure raised during SetUp makes gtest skip the test body, so no test goes on without
  // its template.
  ASSERT_TRUE(saveTemplate(t, templatePath(name), nullptr));
}

}  // namespace

// Gives each test its own install directory, print environment and dialog script. The members are
// built before SetUp runs, so the directory is there when the template is saved.
class PrintingWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    setPrintEnvironment(&env);
    writeList(QStringLiteral("list.frf"));
  }
  // The global holds a pointer to a member of this fixture, so it is cleared before that member is
  // destroyed.
  void TearDown() override { setPrintEnvironment(nullptr); }

  PrintJob listJob() {
    PrintJob job;
    job.templateName = QStringLiteral("report\\list.frf");
    return job;
  }

  // Members are destroyed in reverse order, so the directory outlives the environment and the
  // dialog script.
  testsupport::TempInstall install;
  SimplePrintEnvironment env;
  ui::ScriptedDialogs dialogs;
};

// One handler is run against two successive prints. The first run leaves the window zoomed and on
// the last page, and the second repeats the opening checks, so state carried over from the earlier
// print would fail there.
TEST_F(PrintingWindows, PreviewOpensAtRealSizeOnPageOneAndPages) {
  const auto rows = reportfixture::numberedRows(25);  // 10 + 10 + 5
  int shown = 0;
  auto drive = [&](QObject* form) {
    // Counts the runs, because the checks in this handler would pass unnoticed if no window opened
    // at all.
    ++shown;
    auto* preview = qobject_cast<TFrmPreView*>(form);
    EXPECT_TRUE(preview);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("打印预览"));
    preview->show();  // what the modal loop does: the window opens at 100 % on page 1
    EXPECT_DOUBLE_EQ(preview->zoom(), 1.0);
    EXPECT_TRUE(button(form, "frSpeedButton2")->isChecked());
    EXPECT_EQ(preview->currentPage(), 0);
    EXPECT_EQ(preview->pageCount(), 3);
    auto* label = form->findChild<QLabel*>(QStringLiteral("lblPage"));
    EXPECT_EQ(label->text(), QStringLiteral("第 1 / 3 页"));
    // Button 5 steps back, so it is disabled on the first page, as button 6, which steps forward,
    // is on the last.
    EXPECT_FALSE(button(form, "frSpeedButton5")->isEnabled());
    // The paper link shows only where the program names the supplier's page.
    auto* link = form->findChild<QLabel*>(QStringLiteral("Label1"));
    EXPECT_FALSE(link->isVisibleTo(preview));
    preview->setPaperLink(QStringLiteral("https://paper.example/"));
    // isVisibleTo asks whether the label would show if the window did, so the answer depends on
    // the label's own state.
    EXPECT_TRUE(link->isVisibleTo(preview));
    // Clears the link again, since the second run expects to find the label hidden.
    preview->setPaperLink(QString());

    // Forward one page, to the last, back one, to the first. currentPage() counts from 0 and the
    // label from 1, so index 2 reads as page 3 of 3.
    button(form, "frSpeedButton6")->click();
    EXPECT_EQ(preview->currentPage(), 1);
    button(form, "frSpeedButton7")->click();
    EXPECT_EQ(preview->currentPage(), 2);
    EXPECT_FALSE(button(form, "frSpeedButton6")->isEnabled());
    EXPECT_EQ(label->text(), QStringLiteral("第 3 / 3 页"));
    button(form, "frSpeedButton5")->click();
    EXPECT_EQ(preview->currentPage(), 1);
    button(form, "frSpeedButton4")->click();
    EXPECT_EQ(preview->currentPage(), 0);

    button(form, "frSpeedButton1")->click();  // fit page: the whole page just fills the window
    const QSize room = form->findChild<QScrollArea*>(QStringLiteral("scrollPreview"))->viewport()->size();
    const QSize page = form->findChild<PageView*>(QStringLiteral("frPreview1"))->size();
    // One pixel is allowed for rounding from millimetres to pixels.
    EXPECT_LE(page.width(), room.width() + 1);
    EXPECT_LE(page.height(), room.height() + 1);
    // The page keeps its proportions, so as a rule just one side meets the viewport; it is enough
    // that either comes within 2 pixels. Without this check a page shrunk far too small would
    // pass.
    EXPECT_TRUE(std::abs(page.width() - room.width()) <= 2 || std::abs(page.height() - room.height()) <= 2);
    EXPECT_FALSE(button(form, "frSpeedButton2")->isChecked());
    // Ctrl+End and Ctrl+Home page through the keys as the preview control does.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the page can be checked at once.
    QApplication::sendEvent(preview, &end);
    EXPECT_EQ(preview->currentPage(), 2);
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier);
    QApplication::sendEvent(preview, &home);
    EXPECT_EQ(preview->currentPage(), 0);
    // The zoom step multiplies the current value, here the fitted one: a fit of 0.8 would become
    // 1.0.
    const double fitted = preview->zoom();
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier);
    QApplication::sendEvent(preview, &plus);
    EXPECT_DOUBLE_EQ(preview->zoom(), fitted * 1.25);
    // Leaves the window away from its opening state for the second run to undo.
    preview->lastPage();
    // LODGE_REPORT_SAMPLES keeps a picture of the window for a look at it.
    if (const QString keep = qEnvironmentVariable("LODGE_REPORT_SAMPLES"); !keep.isEmpty())
      preview->grab().save(keep + QStringLiteral("/preview.png"));
    button(form, "frSpeedButton11")->click();
    preview->hide();
    return preview->result();
  };
  dialogs.onModal(drive);
  ASSERT_TRUE(printDocument(listJob(), rows));
  // The same window again: back at 100 % on page 1 however it was left.
  dialogs.onModal(drive);
  ASSERT_TRUE(printDocument(listJob(), rows));
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(PrintingWindows, NoticeIsAskedForWhenSwitchedOnAndPrintedInTheNoticeBox) {
  env.settings().promptNoticeOnPrint = QStringLiteral("1");
  const auto rows = reportfixture::numberedRows(3);
  QString printed;
  // Builds a handler that types the given notice. The inner lambda copies the text, because it
  // runs after this call has returned and the reference parameter is gone.
  auto typeNotice = [](const QString& text) {
    return [text](QObject* form) {
      auto* dlg = qobject_cast<TfrmPrint_Tz*>(form);
      EXPECT_TRUE(dlg);
      EXPECT_EQ(dlg->windowTitle(), QStringLiteral("打印单据通知输入框"));
      auto* memo = form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
      EXPECT_TRUE(memo->toPlainText().isEmpty());  // a fresh dialog every print
      memo->setPlainText(text);
      // Three spaces are not isEmpty(), so the blank case still goes through btnOk, and it is the
      // code behind the dialog that must treat the text as no notice.
      button(form, text.isEmpty() ? "btnExit" : "btnOk")->click();
      return dlg->result();
    };
  };
  auto readPreview = [&](QObject* form) {
    // The page text is copied out while the preview is open, for the checks that follow the print.
    printed = qobject_cast<TFrmPreView*>(form)->report().pageText(0);
    return int(QDialog::Accepted);
  };
  // The notice dialog opens before the preview, so its handler is queued first.
  dialogs.onModal(typeNotice(QStringLiteral("周五停电")));
  dialogs.onModal(readPreview);
  ASSERT_TRUE(printDocument(listJob(), rows));
  EXPECT_TRUE(printed.endsWith(QStringLiteral("\n公告：周五停电"))) << printed.toStdString();
  // The environment keeps the notice with its prefix already added, which is the form a later
  // print without the dialog takes over.
  EXPECT_EQ(env.printNotice(), QStringLiteral("公告：周五停电"));

  // Blank notice: the box prints empty.
  dialogs.onModal(typeNotice(QStringLiteral("   ")));
  dialogs.onModal(readPreview);
  ASSERT_TRUE(printDocument(listJob(), rows));
  // The text ends in a bare line break after row 3: the footer box is still there but empty, and
  // the template's (无) is gone.
  EXPECT_TRUE(printed.endsWith(QStringLiteral("租户3 31.5\n"))) << printed.toStdString();

  // Switched off: no dialog, the notice last entered is printed.
  env.settings().promptNoticeOnPrint = QStringLiteral("0");
  env.setPrintNotice(QStringLiteral("公告：上次的通知"));
  dialogs.onModal(readPreview);
  ASSERT_TRUE(printDocument(listJob(), rows));
  EXPECT_TRUE(printed.endsWith(QStringLiteral("\n公告：上次的通知")));
  // A print that carries no notice leaves the template's own text.
  PrintJob plain = listJob();
  // Prompting is switched back on just below, so this shows the job's own flags overriding the
  // setting.
  plain.noticeDialog = plain.noticeMemo = false;
  env.settings().promptNoticeOnPrint = QStringLiteral("1");
  dialogs.onModal(readPreview);
  ASSERT_TRUE(printDocument(plain, rows));
  EXPECT_TRUE(printed.endsWith(QStringLiteral("\n(无)")));
  // A handler left in the queue would mean that an expected window did not open.
  EXPECT_TRUE(dialogs.allAnswersUsed());
}

// No window handler is queued although prompting is on: an empty dataset must be turned down
// before the notice dialog or the preview is reached.
TEST_F(PrintingWindows, EmptyDatasetAndMissingTemplateAreReportedAndNothingIsShown) {
  env.settings().promptNoticeOnPrint = QStringLiteral("1");
  EXPECT_FALSE(printDocument(listJob(), reportfixture::numberedRows(0)));
  PrintJob missing = listJob();
  missing.templateName = QStringLiteral("report\\yajin.frf");
  missing.noticeDialog = false;
  // One row is passed so that the missing template, not an empty dataset, is what stops this job.
  EXPECT_FALSE(printDocument(missing, reportfixture::numberedRows(1)));
  // The messages stand in the order of the two calls, and the path is shown with the platform's
  // own separators.
  EXPECT_EQ(dialogs.messages(),
            (QStringList{QStringLiteral("没有数据打印"),
                         QStringLiteral("报表模板文件不存在：") + QDir::toNativeSeparators(install.file(QStringLiteral("report/yajin.frf")))}));
}

TEST_F(PrintingWindows, PreviewExportsThePagesToPdf) {
  const QString pdf = install.file(QStringLiteral("导出.pdf"));
  dialogs.answerFile(install.file(QStringLiteral("导出")));  // the extension is added
  dialogs.onModal([](QObject* form) {
    button(form, "btnExportPdf")->click();
    return int(QDialog::Accepted);
  });
  // Twelve rows fill one page of ten and put two rows on a second.
  ASSERT_TRUE(printDocument(listJob(), reportfixture::numberedRows(12)));
  ASSERT_TRUE(QFile::exists(pdf));
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Counts page objects in the raw file. The (?!s) keeps out the /Pages tree node, and Latin-1
  // maps each byte to one character, so binary content does not upset the search.
  EXPECT_EQ(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))), 2);
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("已导出PDF文件：") + pdf});
}

TEST_F(PrintingWindows, EditorOpensTheDesignerAndSavesWhatWasChanged) {
  Tfrmxgdj editor(false);
  EXPECT_EQ(editor.windowTitle(), QStringLiteral("修改各种单据(包括入住收据、收费单等等)"));
  const QString bill = templatePath(QStringLiteral("bill.frf"));
  ASSERT_FALSE(QFile::exists(bill));  // missing: the shipped template is put back first
  dialogs.onModal([](QObject* form) {
    auto* d = qobject_cast<TemplateDesigner*>(form);
    EXPECT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("报表设计 - bill.frf"));
    auto* fields = form->findChild<QListWidget*>(QStringLiteral("lstFields"));
    EXPECT_FALSE(fields->findItems(QStringLiteral("fw_code"), Qt::MatchExactly).isEmpty());
    // The arguments are band and object index. Selecting in band 0 first puts the new box there,
    // which is why it is looked up in bands[0] below.
    d->select(0, 0);
    button(form, "btnAddText")->click();
    const int added = d->selectedObject();
    form->findChild<QPlainTextEdit*>(QStringLiteral("edtText"))->setPlainText(QStringLiteral("楼栋：[glc]"));
    form->findChild<QLineEdit*>(QStringLiteral("edtName"))->setText(QStringLiteral("Memo_ld"));
    // QLineEdit::setText does not emit textEdited, which Qt reserves for typing, so the signal is
    // sent by hand to have the name taken over.
    Q_EMIT form->findChild<QLineEdit*>(QStringLiteral("edtName"))->textEdited(QStringLiteral("Memo_ld"));
    // Arrow keys move the selected box by half millimetres.
    const QPointF before = d->currentTemplate().bands[0].objects[added].rect.topLeft();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(d, &right);
    EXPECT_EQ(d->currentTemplate().bands[0].objects[added].rect.topLeft(), before + QPointF(0.5, 0));
    // Dragged with the mouse: the box lands on half millimetres and stays inside its band.
    auto* view = form->findChild<QGraphicsView*>(QStringLiteral("viewPage"));
    const auto selected = view->scene()->selectedItems();
    EXPECT_EQ(selected.size(), 1) << "the added box is selected";
    if (selected.size() == 1) {
      const double pxPerMm = 96.0 / 25.4;
      // The arrow key already moved the box by 0.5 mm, so 10.2 mm more makes 10.7, which snaps to
      // 10.5 from the starting point. The 500 mm downwards is far past the band, so the box stops
      // with its bottom on the band's edge.
      selected.first()->setPos(selected.first()->pos() + QPointF(10.2 * pxPerMm, 500 * pxPerMm));
      const QRectF moved = d->currentTemplate().bands[0].objects[added].rect;
      EXPECT_DOUBLE_EQ(moved.x(), before.x() + 10.5);
      EXPECT_DOUBLE_EQ(moved.bottom(), d->currentTemplate().bands[0].height);
    }
    EXPECT_TRUE(d->isModified());
    if (const QString keep = qEnvironmentVariable("LODGE_REPORT_SAMPLES"); !keep.isEmpty()) {
      d->show();
      d->grab().save(keep + QStringLiteral("/designer.png"));
      d->hide();
    }
    button(form, "btnSave")->click();
    // Saving clears the modified state, so the close that follows needs no answer queued.
    EXPECT_FALSE(d->isModified());
    button(form, "btnClose")->click();
    return d->result();
  });
  button(&editor, "BitBtn3")->click();
  QString error;
  // Reads the file back from disk, so the check covers what was written and not the designer's
  // copy in memory.
  const auto saved = loadTemplate(bill, &error);
  ASSERT_TRUE(saved) << error.toStdString();
  const ReportObject* box = saved->object(QStringLiteral("Memo_ld"));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, QStringLiteral("楼栋：[glc]"));
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(PrintingWindows, DesignerAsksBeforeDroppingChangesAndRefusesATemplateTheEngineWouldNot) {
  Tfrmxgdj editor(false);
  QString asked;
  // The provider is handed the template's file name and passes ownership of the sample rows to the
  // caller.
  editor.setSampleProvider([&](const QString& name) {
    asked = name;
    auto rows = std::make_unique<MemoryRowSource>();
    rows->addRow(QVariantHash{{QStringLiteral("lxr"), QStringLiteral("王五")}, {QStringLiteral("tfje"), 880.0}});
    return std::unique_ptr<RowSource>(std::move(rows));
  });
  // This answers the question raised when the designer closes with unsaved changes, which happens
  // inside the handler queued next.
  dialogs.answerNo();  // "save?" on close: no
  dialogs.onModal([](QObject* form) {
    auto* d = qobject_cast<TemplateDesigner*>(form);
    auto* fields = form->findChild<QListWidget*>(QStringLiteral("lstFields"));
    // The sample's own fields first, then those only the template uses.
    const QSet<QString> first{fields->item(0)->text(), fields->item(1)->text()};
    // Compared as a set because the sample row is a hash, whose field order is not defined.
    EXPECT_EQ(first, (QSet<QString>{QStringLiteral("lxr"), QStringLiteral("tfje")}));
    EXPECT_FALSE(fields->findItems(QStringLiteral("dj_h"), Qt::MatchExactly).isEmpty());
    button(form, "btnPreview")->click();
    d->deleteSelected();  // nothing selected: nothing happens
    EXPECT_FALSE(d->isModified());
    // Index -1 selects the band itself with no object in it.
    d->select(0, -1);
    d->addBand(BandKind::PageFooter);
    EXPECT_TRUE(d->isModified());
    // Page settings: margins and paper as the panel sets them.
    form->findChild<QDoubleSpinBox*>(QStringLiteral("spnMarginLeft"))->setValue(20);
    EXPECT_DOUBLE_EQ(d->currentTemplate().page.marginLeft, 20);
    form->findChild<QCheckBox*>(QStringLiteral("chkLandscape"))->setChecked(false);
    // Leaving landscape turns the A5 sheet so that its 148 mm side becomes the width, while the
    // left margin keeps the 20 mm just entered.
    EXPECT_DOUBLE_EQ(d->currentTemplate().page.width, 148);
    EXPECT_DOUBLE_EQ(d->currentTemplate().page.marginLeft, 20);
    button(form, "btnClose")->click();
    return d->result();
  });
  QString previewed;
  // Queued second, yet it runs while the designer's handler is still active, when that handler
  // clicks btnPreview. It sees the template before the footer band is added.
  dialogs.onModal([&](QObject* form) {
    previewed = qobject_cast<TFrmPreView*>(form)->report().pageText(0);
    return int(QDialog::Accepted);
  });
  button(&editor, "BitBtn6")->click();
  EXPECT_EQ(asked, QStringLiteral("Check-out.frf"));
  EXPECT_TRUE(previewed.contains(QStringLiteral("租户：王五"))) << previewed.toStdString();
  EXPECT_TRUE(previewed.contains(QStringLiteral("财务退还金额：880.00")));
  const auto kept = loadTemplate(templatePath(QStringLiteral("Check-out.frf")), nullptr);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->band(BandKind::PageFooter));  // not saved

  TemplateDesigner d(templatePath(QStringLiteral("Check-out.frf")), *kept);
  d.select(0, -1);
  d.addBand(BandKind::PageHeader);
  // The new header took index 0 and moved the data band down, so selecting 0 again is what points
  // the height field at the header.
  d.select(0, -1);  // the header comes first
  auto* height = d.findChild<QDoubleSpinBox*>(QStringLiteral("spnBandHeight"));
  height->setValue(100);  // header + data band no longer fit on the sheet
  EXPECT_FALSE(d.save());
  EXPECT_TRUE(dialogs.lastMessage().startsWith(QStringLiteral("模板不能保存：")));
  // The refused save leaves the changes pending, so reject() asks about them and needs an answer.
  dialogs.answerNo();
  d.reject();
}

TEST_F(PrintingWindows, PrintGoesThroughThePrintDialogAndPrintsTheChosenPages) {
  const QString out = install.file(QStringLiteral("printed.pdf"));
  // Runs in the preview; its click opens the print dialog, which takes the second handler before
  // this one returns.
  dialogs.onModal([](QObject* form) {
    button(form, "frSpeedButton10")->click();
    return int(QDialog::Accepted);
  });
  dialogs.onModal([&](QObject* form) {
    auto* dlg = qobject_cast<QPrintDialog*>(form);
    EXPECT_TRUE(dlg);
    // The operator picks pages 2 to 3 of the three; the printer here is a PDF file.
    dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
    dlg->printer()->setOutputFileName(out);
    dlg->printer()->setPageRanges(QPageRanges::fromString(QStringLiteral("2-3")));
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(printDocument(listJob(), reportfixture::numberedRows(25)));
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Two page objects out of three prepared pages show that the range set in the dialog reached the
  // output.
  EXPECT_EQ(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))), 2);
  EXPECT_TRUE(dialogs.allAnswersUsed());
  EXPECT_TRUE(dialogs.messages().isEmpty());
}
