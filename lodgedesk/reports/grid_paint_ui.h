#pragma once
// Cell backgrounds of the report grids: a delegate asks a rule for the colour of each cell.
#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

class CellColourDelegate : public QStyledItemDelegate {
 public:
  // The rule gets the cell and returns the background, or an invalid colour for none.
  using Rule = std::function<QColor(const QModelIndex&)>;
  CellColourDelegate(Rule rule, QObject* parent) : QStyledItemDelegate(parent), rule_(std::move(rule)) {}
  // The colour the rule gives a cell (tests read it without painting).
  QColor colourOf(const QModelIndex& index) const { return rule_(index); }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor c = rule_(index);
    if (c.isValid()) option->backgroundBrush = c;
  }

 private:
  Rule rule_;
};
