/*
 * Empties the business tables and rebuilds the id counters in one transaction. The order matters:
 * the counted table names are read from maxvalue before the statements delete its rows, and the
 * highest ids are taken after the deletes, when just the kept rows are left. A return before the
 * commit drops the transaction, so a failing statement undoes those before it and is reported with
 * its error text.
 */
#include "common/engine/clearing.h"

#include <QRegularExpression>
#include <QSet>

const QStringList& ClearingStatements() {
  static const QStringList statements = {
      QStringLiteral("delete * from baseinfo where flag not in (9,22,13)"),
      QStringLiteral("delete * from cb"),
      QStringLiteral("delete * from cb1"),
      QStringLiteral("delete * from client_into"),
      QStringLiteral("delete * from dz"),
      QStringLiteral("delete * from dzday"),
      QStringLiteral("delete * from fwcz_wt"),
      QStringLiteral("delete * from gz"),
      QStringLiteral("delete * from log"),
      QStringLiteral("delete * from maxvalue"),
      QStringLiteral("delete * from mon"),
      QStringLiteral("delete * from sfyk"),
      QStringLiteral("delete * from tf"),
      QStringLiteral("delete * from tf1"),
      QStringLiteral("delete * from wcb"),
      QStringLiteral("delete * from wcb1"),
      QStringLiteral("delete * from bfy"),
  };
  return statements;
}

namespace {

// Table names taken from maxvalue are pasted into SQL as names: only plain identifiers pass.
bool isPlainName(const QString& name) {
  // "cb_yz" passes; "1cb", "cb;x" and the empty text do not.
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return plain.match(name).hasMatch();
}

}  // namespace

ClearingResult ClearBusinessData(db::Connection& connection, bool rightDataOperation) {
  ClearingResult result;
  if (!rightDataOperation) {
    result.error = QStringLiteral("你没数据操作权力，不能操作数据！");
    return result;
  }
  try {
    db::Transaction transaction(connection);

    // The tables whose ids the counter issues: those it holds rows for, and the two that keep
    // rows in any case.
    QStringList counted{QStringLiteral("baseinfo"), QStringLiteral("baseinfo1")};
    // Holds lower-case names, so that "CB" and "cb" count as one table and get one counter row;
    // the spelling met first is the one used.
    QSet<QString> seen{QStringLiteral("baseinfo"), QStringLiteral("baseinfo1")};
    db::Query names(&connection);
    names.open(QStringLiteral("select distinct tablename from maxvalue"));
    for (names.first(); !names.eof(); names.next()) {
      const QString name = names.asString(QStringLiteral("tablename")).trimmed();
      // A name that is no plain identifier is passed over silently and gets no new counter row.
      if (isPlainName(name) && !seen.contains(name.toLower())) {
        seen.insert(name.toLower());
        counted << name;
      }
    }
    names.close();

    for (const QString& statement : ClearingStatements()) {
      QString error;
      if (!connection.tryExecute(statement, &error)) {
        result.failedStatement = statement;
        result.error = error;
        return result;  // the transaction rolls back
      }
    }

    for (const QString& table : counted) {
      QVariant highest;
      try {
        highest = connection.scalar(QStringLiteral("select max(id) from ") + table);
      } catch (const db::Error&) {
        continue;  // a counter name without a table of that name
      }
      // An empty table has no highest id and is left without a counter row.
      if (highest.isNull()) continue;
      // With 57 as the highest kept id of baseinfo, the row written is ('baseinfo', 57).
      const QString statement = QStringLiteral("insert into maxvalue(tablename, id) values(%1,%2)")
                                    .arg(db::quote(table))
                                    .arg(highest.toLongLong());
      QString error;
      if (!connection.tryExecute(statement, &error)) {
        result.failedStatement = statement;
        result.error = error;
        return result;
      }
    }
    transaction.commit();
  } catch (const db::Error& e) {
    result.failedStatement = e.sql();
    result.error = e.message();
    return result;
  }
  result.ok = true;
  return result;
}
