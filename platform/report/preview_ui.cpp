/*
 * Shows a prepared report on screen one page at a time and passes it on to a printer or a PDF
 * file. TFrmPreView owns the report, while its PageView holds a pointer to it and keeps the
 * current page and zoom. Page changes from buttons and keys meet in goTo(), which clamps the
 * number, scrolls to the top and lets updateState() refresh the label and buttons. Painting goes
 * through paintPage() into an image that is kept until the page, zoom or report changes, so
 * scrolling only copies pixels.
 */
#include "platform/report/preview_ui.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/core/paths.h"
#include "platform/report/render.h"
#include "platform/ui/dialogs.h"

namespace report {
namespace {
constexpr int kPaperBorder = 12;  // grey room around the sheet on the screen
}

PageView::PageView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frPreview1"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  setPalette(pal);
}

// The view does not own the report, which must outlive it or be replaced by another call.
void PageView::setReport(const PreparedReport* report) {
  report_ = report;
  page_ = 0;
  // Forces a redraw: a new report may sit at the same address and open on the same page and zoom
  // as the cached image.
  cachedPage_ = -1;
  // The scroll area does not resize its widget, so the view sets its own size and the scroll bars
  // follow from it.
  resize(sizeAt(zoom_));
  update();
}

// Takes the number as given; TFrmPreView::goTo() does the clamping.
void PageView::setPage(int page) {
  page_ = page;
  update();
}

// The zoom is held between 0.1 and 8, so zoom() may differ from the value asked for.
void PageView::setZoom(double zoom) {
  zoom_ = std::clamp(zoom, 0.1, 8.0);
  resize(sizeAt(zoom_));
  update();
}

// The horizontal resolution serves both axes, so the sheet keeps its proportions.
double PageView::pxPerMm() const { return logicalDpiX() / 25.4 * zoom_; }

// At 96 dpi and zoom 1.0 a sheet 210 mm wide takes 794 pixels, plus 12 of border on each side:
// 818.
QSize PageView::sizeAt(double zoom) const {
  // Without a template there is no paper size to work from, so a fixed size stands in.
  if (!report_ || !report_->tpl) return QSize(100, 100);
  const double px = logicalDpiX() / 25.4 * zoom;
  return QSize(qRound(report_->page().width * px) + 2 * kPaperBorder,
               qRound(report_->page().height * px) + 2 * kPaperBorder);
}

void PageView::paintEvent(QPaintEvent*) {
  if (!report_ || report_->pageCount() == 0) return;
  // Draws the page anew only when the cached image no longer matches; other paint events reuse it.
  if (cachedPage_ != page_ || cachedZoom_ != zoom_ || cache_.isNull()) {
    const double px = pxPerMm();
    cache_ = QImage(qRound(report_->page().width * px), qRound(report_->page().height * px),
                    QImage::Format_RGB32);
    // Gives the image the screen's resolution, so with equal dpi on both axes the font scale in
    // paintObject() comes out as the zoom itself.
    cache_.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    cache_.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    cache_.fill(Qt::white);
    QPainter ip(&cache_);
    paintPage(ip, *report_, page_, px);
    cachedPage_ = page_;
    cachedZoom_ = zoom_;
  }
  QPainter p(this);
  const QRect sheet(QPoint(kPaperBorder, kPaperBorder), cache_.size());
  p.fillRect(sheet.translated(3, 3), QColor(0x50, 0x50, 0x50));  // shadow
  p.drawImage(sheet.topLeft(), cache_);
}

TFrmPreView::TFrmPreView(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmPreView"));
  setWindowTitle(QStringLiteral("打印预览"));
  resize(1000, 760);

  auto make = [this](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);  // keys stay with the window's page handling
    // Push buttons in a dialog are auto-default, so Enter could otherwise press one of them.
    b->setAutoDefault(false);
    return b;
  };
  btnFit_ = make("frSpeedButton1", QStringLiteral("适合窗口"));
  btnActual_ = make("frSpeedButton2", QStringLiteral("实际大小"));
  // A click toggles a checkable button by itself; actualSize() checks it again afterwards, so a
  // second click does not leave it up.
  btnActual_->setCheckable(true);
  btnFirst_ = make("frSpeedButton4", QStringLiteral("第一页"));
  btnPrior_ = make("frSpeedButton5", QStringLiteral("上一页"));
  btnNext_ = make("frSpeedButton6", QStringLiteral("下一页"));
  btnLast_ = make("frSpeedButton7", QStringLiteral("最后一页"));
  btnPrint_ = make("frSpeedButton10", QStringLiteral("打印"));
  btnPdf_ = make("btnExportPdf", QStringLiteral("导出PDF"));
  QPushButton* btnClose = make("frSpeedButton11", QStringLiteral("关闭"));

  pageLabel_ = new QLabel(this);
  pageLabel_->setObjectName(QStringLiteral("lblPage"));
  paperLink_ = new QLabel(QStringLiteral("<a href=\"#\">专用打印纸-购买网址</a>"), this);
  paperLink_->setObjectName(QStringLiteral("Label1"));
  paperLink_->setVisible(false);

  auto* bar = new QHBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(btnFit_), static_cast<QWidget*>(btnActual_)}) bar->addWidget(w);
  bar->addSpacing(12);
  for (QPushButton* b : {btnFirst_, btnPrior_, btnNext_, btnLast_}) bar->addWidget(b);
  bar->addWidget(pageLabel_);
  bar->addSpacing(12);
  bar->addWidget(btnPrint_);
  bar->addWidget(btnPdf_);
  bar->addWidget(btnClose);
  bar->addStretch(1);
  bar->addWidget(paperLink_);

  view_ = new PageView;
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("scrollPreview"));
  // The scroll area takes ownership of the view, which is why it was created without a parent.
  scroll_->setWidget(view_);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  scroll_->setFocusPolicy(Qt::NoFocus);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(scroll_, 1);

  connect(btnFit_, &QPushButton::clicked, this, &TFrmPreView::fitPage);
  connect(btnActual_, &QPushButton::clicked, this, &TFrmPreView::actualSize);
  connect(btnFirst_, &QPushButton::clicked, this, &TFrmPreView::firstPage);
  connect(btnPrior_, &QPushButton::clicked, this, &TFrmPreView::previousPage);
  connect(btnNext_, &QPushButton::clicked, this, &TFrmPreView::nextPage);
  connect(btnLast_, &QPushButton::clicked, this, &TFrmPreView::lastPage);
  connect(btnPrint_, &QPushButton::clicked, this, &TFrmPreView::print);
  connect(btnPdf_, &QPushButton::clicked, this, &TFrmPreView::exportPdf);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  // The address is read at the click from the property that setPaperLink() stores; the "#" in the
  // label only makes its text a link.
  connect(paperLink_, &QLabel::linkActivated, this, [this] {
    QDesktopServices::openUrl(QUrl(paperLink_->property("url").toString()));
  });
  // No report is set yet, so this blanks the page label and disables the page, print and PDF
  // buttons.
  updateState();
}

// The first call creates a widget, so the application object must exist by then.
TFrmPreView* TFrmPreView::instance() {
  static TFrmPreView* shared = new TFrmPreView;  // lives until the program ends
  return shared;
}

// The view receives the same member address each time, but the call is still needed: it drops the
// cached page and resizes the sheet to the new paper.
void TFrmPreView::setReport(PreparedReport report) {
  report_ = std::move(report);
  view_->setReport(&report_);
  goTo(0);
}

int TFrmPreView::showPrepared() { return ui::showModal(this); }

int TFrmPreView::currentPage() const { return view_->page(); }
double TFrmPreView::zoom() const { return view_->zoom(); }

void TFrmPreView::setPaperLink(const QString& url) {
  paperLink_->setProperty("url", url);
  paperLink_->setVisible(!url.isEmpty());
}

// Takes the smaller of the two ratios so that both sides fit. A viewport of 1000 x 700 leaves 976
// x 676 inside the border; for a sheet of 794 x 1123 pixels the ratios are 1.23 and 0.60, so the
// zoom becomes 0.60.
void TFrmPreView::fitPage() {
  const QSize border(2 * kPaperBorder, 2 * kPaperBorder);
  const QSize room = scroll_->viewport()->size() - border;
  // Measured at zoom 1.0 rather than the current zoom, so the ratio is the zoom itself and
  // repeated clicks give the same result.
  const QSize paper = view_->sizeAt(1.0) - border;
  if (paper.isEmpty() || room.isEmpty()) return;
  const double zx = double(room.width()) / paper.width();
  const double zy = double(room.height()) / paper.height();
  view_->setZoom(std::min(zx, zy));
  btnActual_->setChecked(false);
  updateState();
}

void TFrmPreView::actualSize() {
  view_->setZoom(1.0);
  btnActual_->setChecked(true);
  updateState();
}

void TFrmPreView::firstPage() { goTo(0); }
void TFrmPreView::previousPage() { goTo(currentPage() - 1); }
void TFrmPreView::nextPage() { goTo(currentPage() + 1); }
void TFrmPreView::lastPage() { goTo(pageCount() - 1); }

// Callers may pass a number one step outside the range: nextPage() on the last page stays there.
void TFrmPreView::goTo(int page) {
  // With no pages the upper bound would be -1, below the lower one, which std::clamp does not
  // allow.
  if (pageCount() == 0) page = 0;
  else page = std::clamp(page, 0, pageCount() - 1);
  view_->setPage(page);
  scroll_->verticalScrollBar()->setValue(0);
  updateState();
}

// Pages count from 0 here and from 1 in the label. On page 0 of 3 it reads 1 / 3, with first and
// previous disabled, next and last enabled.
void TFrmPreView::updateState() {
  const int n = pageCount(), p = currentPage();
  pageLabel_->setText(n ? QStringLiteral("第 %1 / %2 页").arg(p + 1).arg(n) : QString());
  btnFirst_->setEnabled(p > 0);
  btnPrior_->setEnabled(p > 0);
  btnNext_->setEnabled(p + 1 < n);
  btnLast_->setEnabled(p + 1 < n);
  btnPrint_->setEnabled(n > 0);
  btnPdf_->setEnabled(n > 0);
}

void TFrmPreView::print() {
  if (pageCount() == 0) return;
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  // The dialog counts pages from 1, and printReport() compares the chosen ranges on the same
  // basis.
  dialog.setMinMax(1, pageCount());
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  if (ui::showModal(&dialog) != QDialog::Accepted) return;
  QString error;
  if (!printReport(report_, printer, &error)) ui::info(error);
}

void TFrmPreView::exportPdf() {
  if (pageCount() == 0) return;
  // The report's title becomes the suggested file name, with a general word for an untitled
  // report.
  const QString title = report_.tpl && !report_.tpl->title.isEmpty() ? report_.tpl->title : QStringLiteral("报表");
  QString file = ui::saveFile(QStringLiteral("导出PDF"), paths::installFile(title + QStringLiteral(".pdf")),
                              QStringLiteral("PDF文件 (*.pdf)"));
  if (file.isEmpty()) return;
  // The ending is added unless it is there in either case: "bill" becomes "bill.pdf", "bill.v2"
  // becomes "bill.v2.pdf", and "bill.PDF" stays.
  if (QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
    file += QStringLiteral(".pdf");
  QString error;
  // The namespace is spelled out because the member function of the same name hides the free one.
  if (report::exportPdf(report_, file, &error)) ui::info(QStringLiteral("已导出PDF文件：") + file);
  else ui::info(error);
}

void TFrmPreView::showEvent(QShowEvent* event) {
  // Every showing starts at real size, as the operator expects a fresh print to look.
  actualSize();
  QDialog::showEvent(event);
}

// Page keys scroll within the sheet first and change the page only at its edge. Keys not handled
// here go on to QDialog, which closes the window on Escape.
void TFrmPreView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* v = scroll_->verticalScrollBar();
  QScrollBar* h = scroll_->horizontalScrollBar();
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_PageDown:
      // The scroll bar limits the value itself, so a full step near the end stops at the foot of
      // the sheet.
      if (v->value() < v->maximum()) v->setValue(v->value() + v->pageStep());
      else if (currentPage() + 1 < pageCount()) nextPage();
      return;
    case Qt::Key_PageUp:
      if (v->value() > v->minimum()) v->setValue(v->value() - v->pageStep());
      else if (currentPage() > 0) {
        previousPage();
        // Paging back continues from the foot of the previous page. This has to follow
        // previousPage(), since goTo() scrolls to the top.
        v->setValue(v->maximum());
      }
      return;
    case Qt::Key_Home:
      if (ctrl) firstPage(); else v->setValue(v->minimum());
      return;
    case Qt::Key_End:
      if (ctrl) lastPage(); else v->setValue(v->maximum());
      return;
    case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); return;
    case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); return;
    case Qt::Key_Right: h->setValue(h->value() + h->singleStep()); return;
    case Qt::Key_Left: h->setValue(h->value() - h->singleStep()); return;
    case Qt::Key_Plus: case Qt::Key_Equal:
      // Each press multiplies the zoom, 1.0 to 1.25 to 1.5625, until setZoom() stops it at its
      // limit. updateState() is not needed, as the label and the buttons it sets depend on the
      // page alone.
      view_->setZoom(zoom() * 1.25);
      btnActual_->setChecked(false);
      return;
    case Qt::Key_Minus:
      view_->setZoom(zoom() / 1.25);
      btnActual_->setChecked(false);
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

}  // namespace report
