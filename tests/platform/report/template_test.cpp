// Template files (reading, writing, errors), named boxes and the preparing half of the
// printing convention, and the shipped templates.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/report/default_templates.h"
#include "platform/report/printing.h"
#include "platform/report/template.h"
#include "report_fixture.h"
#include "support/test_support.h"

using namespace report;

namespace {

// Missing folders are made first, and WriteOnly truncates, so a shorter text leaves no tail of a
// longer one. The file is closed on return, ready for loadTemplate(). A failed ASSERT_TRUE leaves
// only this helper; the calling test runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A one-row slip with the common named boxes and one of the window's own.
ReportTemplate slip() {
  // The braces fill Shape by position: 100 mm printable, no header, footer or title, a 40 mm data
  // band, no summary. Reordering Shape's fields would silently change this slip.
  ReportTemplate t = reportfixture::shaped({100, 0, 0, 0, 40, 0});
  auto& objects = t.band(BandKind::MasterData)->objects;
  // The order of the boxes matters: the expected page texts below list them in this order, one per
  // line, even though the first two share the line at y = 0. The [dsf] box has no name, so its
  // text comes from the row and not from a memo.
  objects << reportfixture::text(QStringLiteral("电视费："), 0, 0, 20, 6, QStringLiteral("Memo_f1"))
          << reportfixture::text(QStringLiteral("[dsf]"), 20, 0, 20, 6)
          << reportfixture::text(QStringLiteral("费用6："), 0, 6, 20, 6, QStringLiteral("Memo_f8"))
          << reportfixture::text(QStringLiteral("冷水："), 0, 12, 20, 6, QStringLiteral("Memo_ls"))
          << reportfixture::text(QStringLiteral("(通知)"), 0, 18, 60, 6, QStringLiteral("Memo_tz"))
          << reportfixture::text(QString(), 0, 24, 60, 6, QStringLiteral("dxze1"));
  return t;
}

}  // namespace

TEST(TemplateFile, SavesAndReadsBackEverySetting) {
  testsupport::TempInstall install;
  ReportTemplate t;
  t.title = QStringLiteral("收费单");
  // The second argument turns the sheet on its side: A5 is 148 by 210 mm, so the width read back
  // must be 210.
  t.page = PageSettings::paper(QStringLiteral("A5"), true);
  t.page.marginLeft = 8.5;
  Band data;
  data.kind = BandKind::MasterData;
  data.height = 100;
  data.newPageEachRow = true;
  ReportObject box = reportfixture::text(QStringLiteral("房号：[fw_code]"), 5, 6.25, 70, 8, QStringLiteral("Memofh"));
  box.fontFamily = QStringLiteral("宋体");
  box.fontSize = 12.5;
  box.bold = true;
  box.italic = true;
  box.hAlign = Qt::AlignRight;
  box.vAlign = Qt::AlignBottom;
  box.frame = FrameLeft | FrameBottom;
  box.lineWidth = 0.5;
  box.wordWrap = true;
  box.numberFormat = QStringLiteral("0.00");
  ReportObject line;
  line.kind = ReportObject::Kind::Line;
  // A horizontal line is a box of height 0, which QRectF counts as empty; the line must survive
  // the file all the same.
  line.rect = QRectF(0, 20, 190, 0);
  ReportObject photo;
  photo.kind = ReportObject::Kind::Picture;
  photo.rect = QRectF(150, 0, 30, 40);
  photo.pictureField = QStringLiteral("dj_dir");
  photo.frame = FrameAll;
  data.objects << box << line << photo;
  Band footer;
  footer.kind = BandKind::PageFooter;
  footer.height = 8;
  t.bands << footer << data;  // out of order: loading puts them in printing order

  const QString file = templatePath(QStringLiteral("report\\bill.frf"));
  EXPECT_EQ(file, install.file(QStringLiteral("report/bill.frf")));
  QString error;
  ASSERT_TRUE(saveTemplate(t, file, &error)) << error.toStdString();
  // Asked again once the file exists, the name in other letter case must lead to the same path, so
  // names typed in either case share one template.
  EXPECT_EQ(templatePath(QStringLiteral("REPORT\\Bill.FRF")), file);
  const auto back = loadTemplate(file, &error);
  ASSERT_TRUE(back) << error.toStdString();
  EXPECT_EQ(back->title, t.title);
  EXPECT_EQ(back->page.paperName(), QStringLiteral("A5"));
  EXPECT_TRUE(back->page.landscape);
  EXPECT_DOUBLE_EQ(back->page.width, 210);
  EXPECT_DOUBLE_EQ(back->page.marginLeft, 8.5);
  // ASSERT rather than EXPECT, because the lines below index into the bands and would read past
  // the end of a shorter list.
  ASSERT_EQ(back->bands.size(), 2);
  EXPECT_EQ(back->bands[0].kind, BandKind::MasterData);
  EXPECT_TRUE(back->bands[0].newPageEachRow);
  const ReportObject& b = back->bands[0].objects[0];
  EXPECT_EQ(b.name, QStringLiteral("Memofh"));
  EXPECT_EQ(b.text, box.text);
  EXPECT_EQ(b.rect, box.rect);
  EXPECT_EQ(b.fontFamily, box.fontFamily);
  EXPECT_DOUBLE_EQ(b.fontSize, 12.5);
  EXPECT_TRUE(b.bold && b.italic && b.wordWrap);
  EXPECT_EQ(b.hAlign, Qt::AlignRight);
  EXPECT_EQ(b.vAlign, Qt::AlignBottom);
  EXPECT_EQ(b.frame, FrameLeft | FrameBottom);
  EXPECT_DOUBLE_EQ(b.lineWidth, 0.5);
  EXPECT_EQ(b.numberFormat, box.numberFormat);
  EXPECT_EQ(back->bands[0].objects[1].kind, ReportObject::Kind::Line);
  EXPECT_EQ(back->bands[0].objects[2].pictureField, QStringLiteral("dj_dir"));
  EXPECT_EQ(back->bands[0].objects[2].frame, int(FrameAll));
  // Saving what was read gives the same file: nothing is lost or reinterpreted.
  EXPECT_EQ(serializeTemplate(*back), serializeTemplate(*parseTemplate(serializeTemplate(t), &error)));
}

TEST(TemplateFile, ErrorsNameTheFileAndTheReason) {
  testsupport::TempInstall install;
  const QString file = install.file(QStringLiteral("report/bill.frf"));
  // The messages show the path with the platform's own separators, so the expected text has to be
  // converted the same way.
  const QString shown = QDir::toNativeSeparators(file);
  QString error;
  // This must run before the first writeFile() below: a missing file has its own message, compared
  // here in full, while a file that exists but cannot be used gets another prefix.
  EXPECT_FALSE(loadTemplate(file, &error));
  EXPECT_EQ(error, QStringLiteral("报表模板文件不存在：") + shown);

  // Each entry is the whole content of a template file and a part of the message it must cause.
  // The sizes are chosen to be impossible: a 300 mm data band exceeds even A5's longer side of 210
  // mm, and side margins of 100 + 100 mm exceed its 148 mm width.
  const struct {
    const char* what;
    QByteArray bytes;
    const char* reason;
  } cases[] = {
      {"not JSON", "\x01\x02binary template", "格式错误"},
      {"someone else's JSON", R"({"bands": []})", "不是本程序的报表模板"},
      {"unknown band", R"({"format":"lodge-report","bands":[{"type":"groupHeader","height":5}]})", "未知的区域类型“groupHeader”"},
      {"band twice", R"({"format":"lodge-report","bands":[{"type":"pageHeader","height":5},{"type":"pageHeader","height":5}]})", "区域“页眉”重复"},
      {"unknown object", R"({"format":"lodge-report","bands":[{"type":"masterData","height":5,"objects":[{"type":"chart"}]}]})", "未知的对象类型“chart”"},
      {"data band taller than the page", R"({"format":"lodge-report","page":{"paper":"A5"},"bands":[{"type":"masterData","height":300}]})", "主数据区域加页眉页脚高于纸张可打印高度"},
      {"margins eat the page", R"({"format":"lodge-report","page":{"paper":"A5","margins":{"left":100,"right":100}}})", "纸张尺寸或页边距不正确"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(file, c.bytes);
    // Without this, a load that failed but set no message could pass on the text left by the case
    // before.
    error.clear();
    EXPECT_FALSE(loadTemplate(file, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("报表模板文件无法读取：") + shown)) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
  }
}

// Box names match without regard to case, so MEMO_TZ reaches Memo_tz, and setMemo() returns false
// when no box has the name. A field in a memo's new text is not filled in: [dsf] stays as typed in
// the notice, while the template's own [dsf] box prints 20.
TEST(NamedMemos, SettingOneReplacesItsWholeTextAndPrintsItAsGiven) {
  ReportTemplate t = slip();
  EXPECT_FALSE(t.setMemo(QStringLiteral("memofh"), QStringLiteral("x")));
  EXPECT_TRUE(t.setMemo(QStringLiteral("MEMO_TZ"), QStringLiteral("公告：[dsf] 月底前交清")));
  EXPECT_TRUE(t.setMemo(QStringLiteral("dxze1"), QStringLiteral("壹佰元整")));
  MemoryRowSource rows;
  rows.addRow(QVariantHash{{QStringLiteral("dsf"), 20.0}});
  const PreparedReport r = prepare(t, rows);
  EXPECT_EQ(r.pageText(0), QStringLiteral("电视费：\n20\n费用6：\n冷水：\n公告：[dsf] 月底前交清\n壹佰元整"));
}

TEST(PrintConvention, CommonMemosComeFromTheConfiguredNamesAndTheNotice) {
  testsupport::TempInstall install;
  // Saved under the bare name but requested below as report\bill.frf; both forms have to resolve
  // to the same file.
  ASSERT_TRUE(saveTemplate(slip(), templatePath(QStringLiteral("bill.frf")), nullptr));
  SimplePrintEnvironment env;
  env.settings().feeNameTv = QStringLiteral("有线电视");
  // The position in the list picks the box: the sixth name replaces the caption 费用6 in Memo_f8. In
  // the meter names below, the second entry replaces 冷水 in Memo_ls.
  env.settings().customFeeNames = QStringList{"a", "b", "c", "d", "e", QStringLiteral("卫生费")};
  env.settings().meterNames = QStringList{QStringLiteral("热水表"), QStringLiteral("自来水"), "", ""};
  env.setPrintNotice(noticeText(QStringLiteral(" 本月起水费调整 ")));
  MemoryRowSource rows;
  rows.addRow(QVariantHash{{QStringLiteral("dsf"), 15.5}});

  PrintJob job;
  job.templateName = QStringLiteral("report\\bill.frf");
  job.memos.insert(QStringLiteral("dxze1"), QStringLiteral("拾伍元伍角"));
  QString error;
  auto r = prepareJob(job, rows, env, &error);
  ASSERT_TRUE(r) << error.toStdString();
  EXPECT_EQ(r->pageText(0), QStringLiteral("有线电视：\n15.5\n卫生费：\n自来水：\n公告： 本月起水费调整 \n拾伍元伍角"));

  // A print without the caption boxes (the special bill layout) keeps the template's captions.
  job.captionMemos = false;
  // An empty notice still replaces the box's text: (通知) gives way to an empty line, seen as the
  // double line break in the expected text. The job's own memo dxze1 is also still set; only the
  // captions revert to the template's.
  env.setPrintNotice(QString());
  // The same row source serves a second time, so preparing a report must not use up its rows.
  r = prepareJob(job, rows, env, &error);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->pageText(0), QStringLiteral("电视费：\n15.5\n费用6：\n冷水：\n\n拾伍元伍角"));

  job.templateName = QStringLiteral("nosuch.frf");
  EXPECT_FALSE(prepareJob(job, rows, env, &error));
  EXPECT_EQ(error, QStringLiteral("报表模板文件不存在：") +
                       QDir::toNativeSeparators(install.file(QStringLiteral("report/nosuch.frf"))));
}

// Blanks only decide whether there is a notice at all; they are not trimmed from one that has
// text, hence the line break kept after 停水通知. QString compares null and empty as equal, so either
// result passes the first two checks.
TEST(PrintConvention, NoticeIsEmptyWhenNothingButBlanksWasTyped) {
  EXPECT_EQ(noticeText(QString()), QString());
  EXPECT_EQ(noticeText(QStringLiteral(" \n\t ")), QString());
  EXPECT_EQ(noticeText(QStringLiteral("停水通知\n")), QStringLiteral("公告：停水通知\n"));
}

TEST(DefaultTemplates, ShippedForEveryDocumentAndInstalledOnlyWhenMissing) {
  testsupport::TempInstall install;
  const QStringList names = defaultTemplateNames();
  for (const char* needed : {"bill.frf", "bill2.frf", "bill3.frf", "bill_1.frf", "receipt.frf",
                             "yajin.frf", "contract.frf", "Check-out.frf", "bfy.frf", "Deposit.frf",
                             "Other.frf", "Other1.frf", "cwf.frf"})
    EXPECT_TRUE(names.contains(QLatin1String(needed))) << needed;

  const QString bill = templatePath(QStringLiteral("bill.frf"));
  // Written before the installation, so that bill.frf already exists and must come through with
  // its bytes unchanged.
  writeFile(bill, "changed by the clerk");
  QString error;
  ASSERT_TRUE(installDefaultTemplates(&error)) << error.toStdString();
  QFile kept(bill);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("changed by the clerk"));

  for (const QString& name : names) {
    // bill.frf now holds the clerk's plain text, which would not load as a template.
    if (name == QLatin1String("bill.frf")) continue;
    SCOPED_TRACE(name.toStdString());
    // Loading by name shows both that the installation wrote the file and that it passes the
    // reader's own checks. The ASSERT below stops at the first template that fails, before t is
    // dereferenced.
    const auto t = loadTemplate(templatePath(name), &error);
    ASSERT_TRUE(t) << error.toStdString();
    EXPECT_FALSE(t->title.isEmpty());
    EXPECT_TRUE(t->band(BandKind::MasterData));
    // Every box lies within the printable width of its page.
    for (const Band& b : t->bands)
      for (const ReportObject& o : b.objects) {
        // The 0.01 mm allows for rounding in the sum of left edge and width: on a 130 mm printable
        // width, a right edge of 130.005 passes and 130.02 fails. The next check holds each box to
        // its band's height in the same way.
        EXPECT_LE(o.rect.right(), t->page.printableWidth() + 0.01) << o.text.toStdString();
        EXPECT_LE(o.rect.bottom(), b.height + 0.01) << o.text.toStdString();
      }
  }
}
