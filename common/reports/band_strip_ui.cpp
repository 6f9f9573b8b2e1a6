/*
 * Paints captions above a grid's column headers, each spanning a group of columns. No column
 * position is stored: a paint asks the view's header anew through bandRect, so the signals
 * connected in the constructor need only trigger a repaint. The view must outlive the strip, which
 * keeps a plain pointer to it.
 */
#include "common/reports/band_strip_ui.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>

BandStrip::BandStrip(QTableView* view, std::vector<Band> bands, QWidget* parent)
    : QWidget(parent), view_(view), bands_(std::move(bands)) {
  setObjectName(QStringLiteral("BandStrip"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QHeaderView* header = view->horizontalHeader();
  const auto again = [this] { update(); };
  connect(header, &QHeaderView::sectionResized, this, again);
  connect(header, &QHeaderView::geometriesChanged, this, again);
  connect(header, &QHeaderView::sectionCountChanged, this, again);
  connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, again);
}

QSize BandStrip::sizeHint() const { return {200, view_->horizontalHeader()->sizeHint().height()}; }

QRect BandStrip::bandRect(int band) const {
  if (band < 0 || band >= int(bands_.size())) return {};
  // mapTo needs an ancestor of the grid, so the strip's parent must contain the grid too.
  const QHeaderView* header = view_->horizontalHeader();
  // The grid's columns start after its frame and its row header.
  const int origin = view_->mapTo(parentWidget(), QPoint(0, 0)).x() - pos().x() + view_->frameWidth() +
                     (view_->verticalHeader()->isVisible() ? view_->verticalHeader()->width() : 0);
  int left = 0, right = -1;
  bool any = false;
  for (int c = bands_[size_t(band)].firstColumn; c <= bands_[size_t(band)].lastColumn && c < header->count(); ++c) {
    if (header->isSectionHidden(c)) continue;
    // Positions are relative to the viewport and turn negative once scrolled away. Taking the
    // smallest start and the largest end also covers sections that were moved: 100 to 180 and 180
    // to 240 give a width of 140.
    const int x = header->sectionViewportPosition(c);
    const int end = x + header->sectionSize(c);
    if (!any || x < left) left = x;
    if (!any || end > right) right = end;
    any = true;
  }
  if (!any) return {};
  return QRect(origin + left, 0, right - left, height());
}

void BandStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  for (int b = 0; b < int(bands_.size()); ++b) {
    // A band reaching beyond the strip keeps its caption in the part that shows.
    const QRect r = bandRect(b).intersected(rect());
    if (r.isEmpty()) continue;
    QStyleOptionHeader option;
    option.initFrom(this);
    option.rect = r;
    option.text = bands_[size_t(b)].caption;
    option.textAlignment = Qt::AlignCenter;
    style()->drawControl(QStyle::CE_Header, &option, &p, this);
  }
}
