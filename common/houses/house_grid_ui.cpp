/*
 * Paints and fills the house list, and offers suggestions under a search box. HouseGridModel works
 * in two steps: refresh() walks the dataset once and stores each row's id and look, and data()
 * then answers the view from these stores, using one of two colour schemes depending on listing_.
 * Columns whose field starts with "@" are not in the dataset; they are filled from the house types
 * and stays held by the model. SearchDropDown gets its lines from a function the caller passes in.
 */
#include "common/houses/house_grid_ui.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>

#include "common/engine/grid_style.h"
#include "common/engine/listing.h"
#include "platform/core/clock.h"

namespace houses {

HouseColours HouseColours::standard() {
  // Windows colours keep red in the lowest byte and blue in the highest, the reverse of QRgb: 255
  // is red and 0xFFFF yellow. The values are positional and must follow the member order of
  // HouseColours.
  auto c = [](quint32 windowsColor) { return QColor(QRgb(GridStyle::toRgb(windowsColor))); };
  return {c(12639424), c(14010865), c(128), c(0xFFFF), c(255), c(0x80FFFF)};
}

// The base class is initialised first, so it reads columns before the move into columns_ empties
// it.
HouseGridModel::HouseGridModel(db::Query* houses, std::vector<Column> columns, QObject* parent)
    : db::TableModel(houses, columns, parent), columns_(std::move(columns)) {
  balanceColumn_ = columnOf(QStringLiteral("yskye"));
  dueColumn_ = columnOf(QStringLiteral("zjyxq_ys"));
  paidColumn_ = columnOf(QStringLiteral("zjyxq"));
  // The house's amounts kept in general columns: unit price, deposit total, rent, the two fees.
  for (const char* f : {"expand2", "expand4", "expand5", "expand13", "expand14"}) setMoney(QLatin1String(f), true);
}

int HouseGridModel::columnOf(const QString& field) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0) return int(i);
  // A valid index never has column -1, so the colour rule of a column the grid lacks simply never
  // applies.
  return -1;
}

void HouseGridModel::refresh() {
  // The stores run parallel to the dataset rows and are rebuilt together; data() uses the row
  // number as index into them.
  looks_.clear();
  ids_.clear();
  listingStyles_.clear();
  highlightColumn_ = highlight_.isEmpty() ? -1 : columnOf(highlight_);
  db::Query* q = query();
  if (q && q->isOpen()) {
    const int n = q->recordCount();
    looks_.reserve(size_t(n));
    ids_.reserve(size_t(n));
    const int id = q->fieldIndex(QStringLiteral("id")), let = q->fieldIndex(QStringLiteral("expand10")),
              paid = q->fieldIndex(QStringLiteral("zjyxq")), due = q->fieldIndex(QStringLiteral("zjyxq_ys")),
              balance = q->fieldIndex(QStringLiteral("yskye"));
    const QDate today = Clock::today();
    for (int row = 0; row < n; ++row) {
      ids_.push_back(q->valueAt(row, id).toLongLong());
      const bool isLet = q->valueAt(row, let).toBool();
      const QDate paidTo = q->valueAt(row, paid).toDate();
      const double owed = q->valueAt(row, balance).toDouble();
      looks_.push_back(LookOf(isLet, paidTo, q->valueAt(row, due).toDate(), owed, today));
      if (listing_) {
        // A house not let, owing nothing and with a valid paid-to date is stored as 0, meaning no
        // row colour. Other rows store their style plus one, which data() takes off again: style 2
        // is kept as 3.
        const bool untouched = !isLet && owed <= 0 && paidTo.isValid();
        listingStyles_.push_back(untouched ? 0 : 1 + int(ListingRowStyleOf(isLet, paidTo, owed, today)));
      }
    }
  }
  // Comes last so that the stores already match the dataset when the base class refreshes.
  db::TableModel::refresh();
}

QVariant HouseGridModel::data(const QModelIndex& index, int role) const {
  // Rows not covered by the last refresh() have no stored look, so the base class answers for
  // them.
  if (!index.isValid() || size_t(index.row()) >= ids_.size()) return db::TableModel::data(index, role);
  const QString& field = columns_[size_t(index.column())].field;
  if (field.startsWith(QLatin1Char('@')) && role == Qt::DisplayRole) {
    const qlonglong id = ids_[size_t(index.row())];
    if (field == kHouseTypeColumn)
      return types_.value(query()->valueAt(index.row(), query()->fieldIndex(QStringLiteral("expand8"))).toLongLong());
    // A house without a stay shows blank cells here. The house type is answered earlier because it
    // depends on expand8 and not on a stay.
    const auto it = stays_.constFind(id);
    if (it == stays_.constEnd()) return QVariant();
    if (field == kTenantColumn) return it->tenant;
    if (field == kPaymentTypeColumn) return it->paymentType;
    if (field == kSettleDayColumn) return it->settleDay;
    if (field == kPhoneColumn) return it->phone;
    if (field == kStartColumn) return it->start.isValid() ? it->start.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    return QVariant();
  }
  // The listing scheme replaces the normal one completely: one text colour for all rows, and a
  // highlight on the balance and paid-to cells only where the row has no style of its own.
  if (listing_ && size_t(index.row()) < listingStyles_.size()) {
    const int style = listingStyles_[size_t(index.row())];
    if (role == Qt::ForegroundRole) return QColor(QRgb(kListingRowText));
    if (role == Qt::BackgroundRole) {
      if (style > 0) return QColor(QRgb(ListingRowBackground(ListingRowStyle(style - 1))));
      if (index.column() == balanceColumn_ || index.column() == paidColumn_) return colours_.highlight;
      return QVariant();
    }
    return db::TableModel::data(index, role);
  }
  const HouseLook& look = looks_[size_t(index.row())];
  if (role == Qt::BackgroundRole) {
    // The order sets the priority: the highlighted column wins even with row colouring off, then
    // the due cell, then the colour of the row.
    if (index.column() == highlightColumn_) return colours_.highlight;
    if (!colourRows_) return QVariant();
    if (index.column() == dueColumn_ && look.dueCell) return colours_.dueCell;
    switch (look.row) {
      case RowLook::Let: return colours_.let;
      case RowLook::LetOverdue: return colours_.letOverdue;
      case RowLook::NoRentDate: return QColor(Qt::white);
      case RowLook::Plain: return QVariant();
    }
  }
  if (role == Qt::ForegroundRole && colourRows_) {
    // The balance cell is tested before the row, so an owed amount keeps its colour in a row
    // without a rent date.
    if (index.column() == balanceColumn_ && look.balanceCell) return colours_.owedText;
    if (look.row == RowLook::NoRentDate) return colours_.noRentDateText;
    return QVariant();
  }
  return db::TableModel::data(index, role);
}

SearchDropDown::SearchDropDown(QLineEdit* box, std::function<QString(const QString&)> lines, bool doubleClick,
                               QWidget* parent)
    : QListWidget(parent), box_(box), lines_(std::move(lines)) {
  hide();
  auto choose = [this](QListWidgetItem* item) {
    box_->setText(item->text());
    hide();
  };
  if (doubleClick)
    connect(this, &QListWidget::itemDoubleClicked, this, choose);
  else
    connect(this, &QListWidget::itemClicked, this, choose);
  // textEdited fires on typing but not on setText, so putting the chosen line into the box does
  // not open the list again.
  connect(box, &QLineEdit::textEdited, this, [this](const QString& t) { showFor(t); });
}

void SearchDropDown::showFor(const QString& typed) {
  clear();
  const QString text = lines_(typed);
  if (!text.isEmpty()) addItems(text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts));
  if (count() == 0) {
    hide();
    return;
  }
  // Under the box, in the box's window.
  QWidget* host = parentWidget();
  // mapTo needs the list's parent to be an ancestor of the box.
  const QPoint below = box_->mapTo(host, QPoint(0, box_->height()));
  // Three lines give a height of 66; from eleven lines on (226) the height stops at 220 and the
  // list scrolls. The width is at least 160, even under a narrower box.
  setGeometry(below.x(), below.y(), std::max(box_->width(), 160), std::min(220, 20 * count() + 6));
  show();
  raise();
}

}  // namespace houses
