// What a check-out writes on the house it empties: the house row is vacant from the record's day
// with no balance, rent date or parking space left, its current stay ends on that day and its
// bills stop counting; every other column of these rows stays as it was.
#include "common/billing/checkout/checkout.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : db::displayText(v); }

// A stored value against the one the model sets: a flag, a day or an amount by its meaning, however
// the file presents it; any other by its text.
bool same(const QVariant& expected, const QVariant& found) {
  if (expected.isNull() || found.isNull()) return expected.isNull() == found.isNull();
  switch (expected.typeId()) {
    case QMetaType::Bool: return found.toBool() == expected.toBool();
    case QMetaType::QDate: return found.toDate() == expected.toDate();
    case QMetaType::Double: return found.toDouble() == expected.toDouble();
    default: return text(found) == text(expected);
  }
}

}  // namespace

void World::DiffRows(const Rows& expected, const Rows& after, QStringList* want, QStringList* got) {
  for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
    const QVariantMap now = after.value(it.key());
    for (auto col = it.value().cbegin(); col != it.value().cend(); ++col) {
      if (same(col.value(), now.value(col.key()))) continue;
      *want << QStringLiteral("%1.%2=%3").arg(it.key(), col.key(), text(col.value()));
      *got << QStringLiteral("%1.%2=%3").arg(it.key(), col.key(), text(now.value(col.key())));
    }
  }
}

World::Rows World::houseRows(qlonglong house) {
  Rows rows;
  const QString tables[][2] = {{QStringLiteral("baseinfo"), QStringLiteral("flag=4 and id")},
                               {QStringLiteral("client_into"), QStringLiteral("fw_id")},
                               {QStringLiteral("cb"), QStringLiteral("fw_id")}};
  for (const auto& [table, key] : tables) ReadRows(conn(), table, QStringLiteral("%1=%2").arg(key).arg(house), &rows);
  return rows;
}

void World::checkCheckoutRows(qlonglong house, const Rows& before, const QDate& out) {
  const checkout::CheckoutPolicy policy =
      checkout::CheckoutPolicy::forProduct(program_ == Program::Home ? ProductKind::Home : ProductKind::Desk);
  Rows expected = before;
  const QString houseKey = QStringLiteral("baseinfo %1").arg(house);
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    QVariantMap& row = it.value();
    if (it.key() == houseKey) {
      row[QStringLiteral("expand10")] = false;
      row[QStringLiteral("zjyxq")] = QVariant();
      row[QStringLiteral("zjyxq_ys")] = QVariant();
      row[QStringLiteral("yskye")] = 0.0;
      row[QStringLiteral("expand9")] = out;
      if (policy.clearHouseMark) row[QStringLiteral("tp")] = QStringLiteral("");
      // The parking spaces leave with the stay.
      if (policy.parkingSpaces) {
        for (const char* col : {"cw_id", "cw_id1"}) row[QLatin1String(col)] = 0;
        for (const char* col : {"cw_code", "cw_code1"}) row[QLatin1String(col)] = QStringLiteral("");
      }
    } else if (row.value(QStringLiteral("istrue")).toBool()) {
      // The current stay ends on the day; the bills stop counting and keep their dates.
      row[QStringLiteral("istrue")] = false;
      if (it.key().startsWith(QLatin1String("client_into"))) row[QStringLiteral("tfdate")] = out;
    }
  }
  QStringList want, got;
  DiffRows(expected, houseRows(house), &want, &got);
  if (!want.isEmpty())
    listViolation(QStringLiteral("a check-out vacates the house from its day, ends its stay and bills, and keeps "
                                 "every other column"),
                  QStringLiteral("house %1").arg(house), want.join(QLatin1Char(' ')), got.join(QLatin1Char(' ')));
}

}  // namespace sim
