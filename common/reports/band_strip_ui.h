#pragma once
// The bands of a grid: a strip above its column headers naming groups of columns ("基础资料",
// "年度收租情况", ...), kept over their columns as they are resized, hidden or scrolled.
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

class QTableView;

class BandStrip : public QWidget {
 public:
  struct Band {
    QString caption;
    int firstColumn;
    int lastColumn;
  };
  BandStrip(QTableView* view, std::vector<Band> bands, QWidget* parent);

  const std::vector<Band>& bands() const { return bands_; }
  // Where a band stands in the strip: from its first to its last shown column; empty when none
  // of its columns is shown.
  QRect bandRect(int band) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTableView* view_;
  std::vector<Band> bands_;
};
