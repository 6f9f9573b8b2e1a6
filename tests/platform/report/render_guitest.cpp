// Rendering the shipped templates over fixture rows: PDF files with the right number of pages,
// and pages that actually carry ink where the texts are.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/core/clock.h"
#include "platform/report/default_templates.h"
#include "platform/report/printing.h"
#include "platform/report/render.h"
#include "report_fixture.h"
#include "support/test_support.h"

using namespace report;

namespace {

// Takes templates and rows through to finished output and inspects the result: prepare or
// prepareJob lays out the pages, then exportPdf writes a file whose page objects are counted, or
// pageImage gives pixels that are probed at millimetre positions. The fixture rows are built here
// with amounts that add up. The temporary install is set up before the templates are installed or
// looked up in it. A file that cannot be opened counts as -1 pages, which matches no expected
// number.
int pdfPageCount(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  // The lookahead skips the /Pages node, which groups the pages and would otherwise add to the
  // count.
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
  return int(QString::fromLatin1(f.readAll()).count(page));
}

// Bills of one month for `n` houses, with the columns the bill query gives.
MemoryRowSource bills(int n) {
  MemoryRowSource rows;
  for (int i = 1; i <= n; ++i) {
    // The figures agree with each other: water is 126 - 120 = 6 units at 25, so 150. The charges
    // 1500 + 150 + 42 + 144 + 12 + 20 + 10 + 5 come to 1883, and the -30 brought forward makes the
    // total 1853. With 1900 paid, -47 is carried on. Keep them in step when changing one.
    rows.addRow(QVariantHash{
        {"dj_h", QStringLiteral("Sfd%1").arg(i, 7, 10, QLatin1Char('0'))},
        {"fw_code", QStringLiteral("3#%1").arg(200 + i)}, {"thismonth", "202603"},
        {"lxr", QStringLiteral("张三%1").arg(i)}, {"lxdh", "13800138000"}, {"jzlx", QStringLiteral("月交租")},
        {"myrq", QStringLiteral("2026-03-01至2026-03-31")}, {"cbrq", QStringLiteral("2026-02-01至2026-03-01")},
        {"uprs", 120.0}, {"rs", 126.0}, {"rsyl", 6.0}, {"rsprice", 25.0}, {"rsfy", 150.0},
        {"upls", 300.0}, {"ls", 312.0}, {"lsyl", 12.0}, {"sfprice", 3.5}, {"lsfy", 42.0},
        {"upydl", 1500.0}, {"df", 1620.0}, {"ydl", 120.0}, {"dfprice", 1.2}, {"ydfy", 144.0},
        {"upmqyl", 50.0}, {"mq", 53.0}, {"mqyl", 3.0}, {"mqprice", 4.0}, {"mqfy", 12.0},
        {"fwzj", 1500.0}, {"dsf", 20.0}, {"swf", 10.0}, {"field1", 5.0}, {"field2", 0.0},
        {"field3", 0.0}, {"field4", 0.0}, {"field5", 0.0}, {"field6", 0.0}, {"znj", 0.0},
        {"ft_sf", 0.0}, {"ft_df", 0.0}, {"up_yskye", -30.0}, {"zj", 1853.0}, {"ysje", 1853.0},
        {"ssje", 1900.0}, {"yskye", -47.0}, {"dxze", QStringLiteral("壹仟捌佰伍拾叁元整")},
        {"memo", QStringLiteral("现金")}, {"oprman_sf", QStringLiteral("管理员")},
        {"kdr", QStringLiteral("管理员")}, {"kdrq", "2026-03-05 10:20:00"}, {"zjyxq_ys", QDate(2026, 3, 5)}});
  }
  return rows;
}

MemoryRowSource tenancy() {
  MemoryRowSource rows;
  // One row serves the receipt, deposit and contract samples, so it carries the fields of all
  // three. Deposits 3000 + 50 make 3050, and with 4500 + 60 + 30 the total is 7640. dxze1 is that
  // total less the deposits, 4590.
  rows.addRow(QVariantHash{
      {"dj_h", "Rzd0000012"}, {"hth", "12"}, {"fh", "3#201"}, {"zkhname", QStringLiteral("李四")},
      {"lxdh", "13900139000"}, {"sfzh", "110101199001011234"}, {"startdate", QDate(2026, 3, 1)},
      {"enddate", QDate(2027, 2, 28)}, {"jzlx", QStringLiteral("季度交租")}, {"fwzj", 1500.0},
      {"jfdate", 1}, {"jznum", 2}, {"zjyxq_zx", QDate(2026, 5, 31)}, {"yjfy", 4500.0}, {"rzds", 60.0},
      {"rzqt", 30.0}, {"field1", 0.0}, {"field2", 0.0}, {"field3", 0.0}, {"field4", 0.0},
      {"field5", 0.0}, {"field6", 0.0}, {"yj1", 3000.0}, {"yj2", 50.0}, {"yj3", 0.0}, {"yj4", 0.0},
      {"sbyj", 3050.0}, {"ysje", 7640.0}, {"hj", 7640.0}, {"yskye", 0.0}, {"dxze1", 4590.0},
      {"kdr", QStringLiteral("管理员")}, {"kdrq", QDate(2026, 3, 1)}, {"memo", ""},
      {"addr", QStringLiteral("和平路18号")}, {"mj", 56.5}, {"fwmemo", QStringLiteral("空调一台、热水器一台、床两张")},
      {"ls", 312.0}, {"rs", 126.0}, {"df", 1620.0}, {"mq", 53.0}});
  return rows;
}

// One document to render: memos maps names to replacement texts for the job, and pages is the
// expected count. The rows are held by value, so the array owns its data while the loop runs.
struct Sample {
  const char* templateName;
  MemoryRowSource rows;
  QHash<QString, QString> memos;
  int pages;
};

}  // namespace

TEST(Render, ShippedDocumentsBecomePdfFilesWithOnePagePerDocument) {
  testsupport::TempInstall install;
  ASSERT_TRUE(installDefaultTemplates());
  // The clock is shared by the whole process, so it is pinned for repeatable output and released
  // again at the end of the test.
  Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(10, 20)));
  SimplePrintEnvironment env;
  env.setPrintNotice(noticeText(QStringLiteral("3月10日停水一天，请提前储水。")));
  env.settings().landlordName = QStringLiteral("青禾物业管理有限公司");
  env.settings().landlordTel = QStringLiteral("0571-88886666");
  // In words 3050, the deposit sum of the tenancy row; the receipt entry below spells out 4590
  // instead.
  const QString capitals = QStringLiteral("叁仟零伍拾元整");
  // The slips take one page per row, so three bills make 3 pages. bill_kh.frf runs its rows on as
  // a list, and 60 of them also fill 3.
  Sample samples[] = {
      {"bill.frf", bills(3), {}, 3},
      {"bill2.frf", bills(1), {}, 1},
      {"receipt.frf", tenancy(), {{"dxze1", QStringLiteral("肆仟伍佰玖拾元整")}}, 1},
      {"yajin.frf", tenancy(), {{"dxze1", capitals}}, 1},
      {"contract.frf", tenancy(), {{"Memofh", QStringLiteral("3#201")}}, 1},
      {"bill_kh.frf", bills(60), {}, 3},
  };
  // LODGE_REPORT_SAMPLES keeps the files for a look at them.
  const QString keep = qEnvironmentVariable("LODGE_REPORT_SAMPLES");
  for (Sample& s : samples) {
    SCOPED_TRACE(s.templateName);
    PrintJob job;
    job.templateName = QString::fromLatin1(s.templateName);
    job.memos = s.memos;
    QString error;
    const auto prepared = prepareJob(job, s.rows, env, &error);
    ASSERT_TRUE(prepared) << error.toStdString();
    EXPECT_EQ(prepared->pageCount(), s.pages);
    // Every document carries the landlord; the contract names it as 甲方 with its phone.
    const QString page = prepared->pageText(0);
    EXPECT_TRUE(page.contains(QStringLiteral("青禾物业管理有限公司"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("0571-88886666"))) << page.toStdString();
    const QString pdf = install.file(job.templateName + QStringLiteral(".pdf"));
    ASSERT_TRUE(exportPdf(*prepared, pdf, &error)) << error.toStdString();
    // Checked on the file as well as on the prepared report, so a page lost or added by the export
    // is noticed.
    EXPECT_EQ(pdfPageCount(pdf), s.pages);
    if (!keep.isEmpty()) {
      QDir().mkpath(keep);
      // QFile::copy does not overwrite, so a sample left from an earlier run has to go first.
      QFile::remove(keep + QLatin1Char('/') + QFileInfo(pdf).fileName());
      QFile::copy(pdf, keep + QLatin1Char('/') + QFileInfo(pdf).fileName());
    }
  }
  Clock::reset();
}

TEST(Render, TextIsDrawnInsideItsBoxAndScalesWithTheZoom) {
  ReportTemplate t = reportfixture::shaped({100, 0, 0, 0, 20, 0});
  ReportObject box = reportfixture::text(QStringLiteral("[name]"), 40, 5, 60, 10);
  box.fontSize = 20;
  box.hAlign = Qt::AlignHCenter;
  box.frame = FrameAll;
  t.band(BandKind::MasterData)->objects << box;
  const PreparedReport r = prepare(t, reportfixture::numberedRows(1));
  // Doubling the resolution must leave the ink at the same millimetre positions, so the same
  // bounds serve both passes.
  for (double dpi : {96.0, 192.0}) {
    SCOPED_TRACE(dpi);
    const QImage img = pageImage(r, 0, dpi);
    const double px = dpi / 25.4;
    // The sheet is 150 mm wide. At 96 dpi a millimetre is about 3.78 pixels, which gives 567
    // pixels, and 192 dpi gives 1134.
    EXPECT_EQ(img.width(), qRound(150 * px));
    // Ink inside the box (sheet mm 50..110 x 15..25), none far outside it.
    int inside = 0, outside = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        // Counts just the darker half of the grey scale, so faint edge smoothing is not taken for
        // ink.
        if (qGray(img.pixel(x, y)) > 128) continue;
        // Pixels are turned back into millimetres, and the bounds below allow 1 mm around the box
        // for the width of its frame line.
        const double mx = x / px, my = y / px;
        (mx >= 49 && mx <= 111 && my >= 14 && my <= 26 ? inside : outside)++;
      }
    // Guards against a blank page, which would pass the check for stray ink.
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
  }
}

TEST(Render, EveryShippedSlipPrintsOnePagePerRow) {
  testsupport::TempInstall install;
  ASSERT_TRUE(installDefaultTemplates());
  const QString keep = qEnvironmentVariable("LODGE_REPORT_SAMPLES");
  for (const QString& name : defaultTemplateNames()) {
    SCOPED_TRACE(name.toStdString());
    QString error;
    const auto t = loadTemplate(templatePath(name), &error);
    ASSERT_TRUE(t) << error.toStdString();
    // The template itself tells which result to expect: with a new page for each row the two rows
    // give 2 pages, otherwise they share one.
    const bool slip = t->band(BandKind::MasterData)->newPageEachRow;
    // Fields the fixture lacks print as written, which shows on a sample where each one goes.
    const PreparedReport r = prepare(*t, reportfixture::numberedRows(2));
    EXPECT_EQ(r.pageCount(), slip ? 2 : 1);
    const QString pdf = install.file(name + QStringLiteral(".pdf"));
    ASSERT_TRUE(exportPdf(r, pdf, &error));
    EXPECT_EQ(pdfPageCount(pdf), r.pageCount());
    if (!keep.isEmpty()) {
      // The prefix keeps these files apart from the documents saved by the earlier test under the
      // same template names.
      QFile::remove(keep + QStringLiteral("/sample-") + name + QStringLiteral(".pdf"));
      QFile::copy(pdf, keep + QStringLiteral("/sample-") + name + QStringLiteral(".pdf"));
    }
  }
}

TEST(Render, PicturesComeFromTheFilePathInTheirField) {
  testsupport::TempInstall install;
  QDir(install.path()).mkpath(QStringLiteral("image"));
  // The shape differs from the box on purpose: stretching the picture to fill 60 x 40 mm would
  // colour the strip that is checked below.
  QImage red(40, 20, QImage::Format_RGB32);  // 2:1, drawn 60 x 30 mm in a 60 x 40 mm box
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(install.file(QStringLiteral("image/tenant.png"))));

  ReportTemplate t = reportfixture::shaped({100, 0, 0, 0, 50, 0});
  ReportObject photo;
  photo.kind = ReportObject::Kind::Picture;
  photo.rect = QRectF(0, 0, 60, 40);
  photo.pictureField = QStringLiteral("photo");
  t.band(BandKind::MasterData)->objects << photo;
  MemoryRowSource rows;
  // The path is relative to the install directory and uses backslashes, and must still find the
  // file saved above.
  rows.addRow(QVariantHash{{QStringLiteral("photo"), QStringLiteral("image\\tenant.png")}});
  rows.addRow(QVariantHash{{QStringLiteral("photo"), QStringLiteral("image\\missing.png")}});
  const PreparedReport r = prepare(t, rows);
  // Two rows of 50 mm fill the 100 mm body exactly and must not spill onto a second page.
  ASSERT_EQ(r.pageCount(), 1);

  const double px = 96 / 25.4;
  const QImage img = pageImage(r, 0, 96);
  // Probes one point given in sheet millimetres. The first box spans 10 to 70 across and 10 to 50
  // down, so the centred 30 mm picture lies from 15 to 45. The second row starts at 60, which
  // makes (40, 80) the middle of its box.
  auto isRed = [&](double xmm, double ymm) { return img.pixelColor(qRound(xmm * px), qRound(ymm * px)) == QColor(Qt::red); };
  // First row: centred vertically in its box on the sheet (10 mm margins).
  EXPECT_TRUE(isRed(40, 30));
  EXPECT_FALSE(isRed(40, 13));  // the 5 mm strip above the picture stays white
  // Close to the picture's top left corner, which shows that it takes the full width of the box.
  EXPECT_TRUE(isRed(12, 18));
  // Second row: no file, nothing drawn and nothing thrown.
  EXPECT_FALSE(isRed(40, 80));
}
