#pragma once
// Cell backgrounds of a grid: a delegate asks a rule for the colour of each cell, and an optional
// rule for a text shown in place of the value (a look-up).
#include <QColor>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <utility>

namespace ui {

class CellColourDelegate : public QStyledItemDelegate {
 public:
  // The rule gets the cell and returns the background, or an invalid colour for none.
  using Rule = std::function<QColor(const QModelIndex&)>;
  CellColourDelegate(Rule rule, QObject* parent) : QStyledItemDelegate(parent), rule_(std::move(rule)) {}
  // The colour the rule gives a cell (tests read it without painting).
  QColor colourOf(const QModelIndex& index) const { return rule_(index); }
  // The text shown in place of a cell's value; a null text keeps the value.
  void setTextRule(std::function<QString(const QModelIndex&)> text) { text_ = std::move(text); }
  QString textOf(const QModelIndex& index) const { return text_ ? text_(index) : QString(); }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor c = rule_(index);
    if (c.isValid()) option->backgroundBrush = c;
    if (text_) {
      const QString t = text_(index);
      if (!t.isNull()) option->text = t;
    }
  }

 private:
  Rule rule_;
  std::function<QString(const QModelIndex&)> text_;
};

// Sets a colouring delegate on `view` and returns it.
inline CellColourDelegate* ColourCells(QTableView* view, CellColourDelegate::Rule rule) {
  auto* delegate = new CellColourDelegate(std::move(rule), view);
  view->setItemDelegate(delegate);
  return delegate;
}

}  // namespace ui
