#include "platform/ui/wrapped_footer.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QStringList>

namespace ui {
namespace {

const char* const kFooterLine = "footerLine";

// The width the label's text is laid out in: its own once its layout gave it one, else (a label
// not laid out yet, also one just shown) its window's less the window's margins.
qreal textWidth(const QLabel* footer) {
  const int own = footer->contentsRect().width() - 2 * footer->margin() - qMax(footer->indent(), 0);
  if (own >= 200) return own;
  return qMax(200, footer->window()->width() - 40);
}

// The items that fit the label's width on each row, the rows joined by line breaks. A row is
// measured as Qt lays it out (in fractions of a pixel) and kept a pixel short of the width, so
// that Qt's own wrapping never breaks it again inside an item.
void WrapFooter(QLabel* footer) {
  const QStringList items = footer->property(kFooterLine).toString().split(kFooterSeparator);
  const QFontMetricsF metrics(footer->font());
  const qreal width = textWidth(footer) - 1;
  QString text;
  QString row;
  for (const QString& item : items) {
    const QString longer = row.isEmpty() ? item : row + kFooterSeparator + item;
    if (!row.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      text += row + QLatin1Char('\n');
      row = item;
    } else {
      row = longer;
    }
  }
  text += row;
  if (footer->text() != text) footer->setText(text);
}

class FooterWrapper : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize || type == QEvent::FontChange || type == QEvent::StyleChange)
      WrapFooter(static_cast<QLabel*>(watched));
    return false;
  }
};

}  // namespace

void SetWrappedFooter(QLabel* footer, const QString& line) {
  if (!footer->property(kFooterLine).isValid()) {
    footer->setWordWrap(true);
    footer->installEventFilter(new FooterWrapper(footer));
  }
  footer->setProperty(kFooterLine, line);
  WrapFooter(footer);
}

}  // namespace ui
