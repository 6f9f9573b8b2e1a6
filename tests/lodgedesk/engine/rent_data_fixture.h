#pragma once
// Test data for the rent, charge and ledger engine: a fresh database per test and rows written
// by column name.
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>

#include "platform/db/db.h"
#include "support/short_names.h"

namespace rentdata {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

std::unique_ptr<db::Connection> freshDb();

// Inserts one row with the given columns; the others keep their defaults.
void insertRow(db::Connection& c, const char* table, Values values);

// A house (baseinfo flag 4) with its code and monthly rent, plus further columns.
void insertHouse(db::Connection& c, int id, const char* code, const char* rent, Values more = {});

// The values of one column over the rows of a Jet query, as dataset texts.
QStringList column(db::Connection& c, const QString& sql, const char* field);

using testsupport::u;

}  // namespace rentdata
