#pragma once
// Pieces shared by the house window and the house picker: the house list's model (the house
// rows with their current tenancy looked up, row and cell colours) and the drop-down list that
// follows a search box as the operator types.
#include <QColor>
#include <QHash>
#include <QListWidget>
#include <functional>
#include <vector>

#include "common/houses/house_records.h"
#include "platform/db/table_model.h"

class QLineEdit;

namespace houses {

// Lookup columns: field names that the house rows do not have, filled from other tables.
inline const QString kTenantColumn = QStringLiteral("@zkhname");
inline const QString kPaymentTypeColumn = QStringLiteral("@jzlx");
inline const QString kSettleDayColumn = QStringLiteral("@jfdate");
inline const QString kStartColumn = QStringLiteral("@startdate");
inline const QString kHouseTypeColumn = QStringLiteral("@housetype");
inline const QString kPhoneColumn = QStringLiteral("@lxdh");

// Colours of the house list, as the data module's grid styles give them.
struct HouseColours {
  QColor let, letOverdue, noRentDateText, dueCell, owedText, highlight;
  static HouseColours standard();
};

class HouseGridModel : public db::TableModel {
 public:
  HouseGridModel(db::Query* houses, std::vector<Column> columns, QObject* parent = nullptr);

  // The current tenancies and house types the lookup columns read; call refresh() afterwards.
  void setStays(QHash<qlonglong, CurrentStay> stays) { stays_ = std::move(stays); }
  void setHouseTypes(QHash<qlonglong, QString> types) { types_ = std::move(types); }
  // Row colours on (the house window) or only the highlighted column (the picker).
  void setColouring(bool rows) { colourRows_ = rows; }
  // lodgehome's rule of row colours (green let, pink overdue or owing, white without a rent
  // date, maroon text) with 结余 and 租金有效期 highlighted on rows the rule leaves alone.
  void setListingColouring(bool on) { listing_ = on; }
  // A column drawn in the highlight colour.
  void setHighlightField(const QString& field) { highlight_ = field; }
  // Reads the looks of every row again (after the dataset was opened or changed).
  void refresh();

  int columnOf(const QString& field) const;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  const HouseLook& lookOf(int row) const { return looks_[size_t(row)]; }

 private:
  std::vector<Column> columns_;
  QHash<qlonglong, CurrentStay> stays_;
  QHash<qlonglong, QString> types_;
  std::vector<HouseLook> looks_;
  std::vector<qlonglong> ids_;
  HouseColours colours_ = HouseColours::standard();
  bool colourRows_ = true;
  bool listing_ = false;
  std::vector<unsigned char> listingStyles_;  // per row: 0 none, 1 white, 2 green, 3 pink
  QString highlight_;
  int balanceColumn_ = -1, dueColumn_ = -1, highlightColumn_ = -1, paidColumn_ = -1;
};

// The list under a search box: filled by the box's text through `lines`, an entry chosen by a
// click (or a double click) goes into the box and the list hides.
class SearchDropDown : public QListWidget {
 public:
  SearchDropDown(QLineEdit* box, std::function<QString(const QString& typed)> lines, bool doubleClick,
                 QWidget* parent);
  void showFor(const QString& typed);

 private:
  QLineEdit* box_;
  std::function<QString(const QString&)> lines_;
};

}  // namespace houses
