#pragma once
// The one preview window every print goes through: pages of a prepared report, zoom, page
// navigation, printing through the system print dialog and export to PDF.
#include <QDialog>
#include <QImage>
#include <QWidget>

#include "platform/report/layout.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace report {

// One page of a prepared report drawn on paper at a zoom (1.0 = real size on the screen).
class PageView : public QWidget {
  Q_OBJECT
 public:
  explicit PageView(QWidget* parent = nullptr);
  void setReport(const PreparedReport* report);
  void setPage(int page);
  void setZoom(double zoom);
  int page() const { return page_; }
  double zoom() const { return zoom_; }
  // The page's size on the screen at a zoom, paper border included.
  QSize sizeAt(double zoom) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double pxPerMm() const;
  const PreparedReport* report_ = nullptr;
  int page_ = 0;
  double zoom_ = 1.0;
  QImage cache_;  // the page drawn at the current zoom
  int cachedPage_ = -1;
  double cachedZoom_ = 0;
};

class TFrmPreView : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmPreView(QWidget* parent = nullptr);

  // The window shared by every print, created on first use and kept for the whole run.
  static TFrmPreView* instance();

  // Takes the prepared pages and shows the first.
  void setReport(PreparedReport report);
  const PreparedReport& report() const { return report_; }
  // Shows the window modally (through the dialog seam) with the prepared report.
  int showPrepared();

  int currentPage() const;  // 0-based
  int pageCount() const { return report_.pageCount(); }
  double zoom() const;
  // The supplier's page for special print paper behind the link label; the label is hidden
  // while there is none (the sister program sets none).
  void setPaperLink(const QString& url);

  // Buttons of the tool bar.
  void fitPage();      // "适合窗口": the whole page in the window
  void actualSize();   // "实际大小": 100 %
  void firstPage();
  void previousPage();
  void nextPage();
  void lastPage();
  void print();        // "打印": the system print dialog, then the pages it asks for
  void exportPdf();    // "导出PDF"

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void goTo(int page);
  void updateState();

  PreparedReport report_;
  PageView* view_;
  QScrollArea* scroll_;
  QLabel* pageLabel_;
  QLabel* paperLink_;
  QPushButton* btnFit_;
  QPushButton* btnActual_;
  QPushButton* btnFirst_;
  QPushButton* btnPrior_;
  QPushButton* btnNext_;
  QPushButton* btnLast_;
  QPushButton* btnPrint_;
  QPushButton* btnPdf_;
};

}  // namespace report
