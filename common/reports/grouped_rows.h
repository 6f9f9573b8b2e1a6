#pragma once
// The rows of a grouped select kept by house code, so that a report's lines find their group by
// key instead of searching the select once per line. No widgets.
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/core/money.h"

namespace db {
class Connection;
}

namespace reports {

// One row of a grouped select, by field name; the names are shared by the rows of the select.
struct Group {
  std::shared_ptr<const QHash<QString, int>> names;
  std::vector<QVariant> values;
  Money m(const QString& f) const { return Money::fromYuan((*this)[f].toDouble()); }
  QVariant operator[](const QString& f) const {
    if (!names) return {};
    const auto i = names->constFind(f);
    return i == names->cend() ? QVariant() : values[static_cast<size_t>(*i)];
  }
};

// A house code as the groups are keyed: its text without regard to case, as house codes compare.
QString HouseKey(const QVariant& houseCode);

// The first group of each house of a select ordered by house code and then the group's key.
QHash<QString, Group> FirstGroups(db::Connection& c, const QString& sql);

}  // namespace reports
