#pragma once

#include <QString>

#include "platform/db/db.h"

// The shared datasets of a data module, kept as records with at least a `name` and a `query`.
namespace shared_datasets {

// The dataset of that name (compared without regard to case), or nullptr.
template <class Records>
db::Query* Find(const Records& records, const QString& name) {
  for (const auto& d : records)
    if (d.name.compare(name, Qt::CaseInsensitive) == 0) return d.query;
  return nullptr;
}

// Binds every dataset to the connection, closed; nullptr leaves them unbound.
template <class Records>
void Bind(Records& records, db::Connection* connection) {
  for (auto& d : records) {
    d.query->close();
    d.query->setConnection(connection);
  }
}

}  // namespace shared_datasets
