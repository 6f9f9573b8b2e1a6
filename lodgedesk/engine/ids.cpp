#include <algorithm>

#include "lodgedesk/engine/dm.h"

int TDM::NextId(const QString& table) {
  if (!ADO) throw db::Error(QStringLiteral("not connected"), QString());
  const QString name = table.trimmed();
  db::Transaction guard(*ADO);
  qlonglong next = ADO->scalar(QStringLiteral("select max(id) from maxvalue where tablename = ") + db::quote(name))
                       .toLongLong();
  // The table's own keys count too: rows that came from a download or survived a data clearing
  // must not be handed out again.
  if (IsSqlName(name)) {
    try {
      next = std::max(next, ADO->scalar(QStringLiteral("select max(id) from ") + name).toLongLong());
    } catch (const db::Error&) {
      // A name without a table of its own counts by its counter rows alone.
    }
  }
  ++next;
  ADO->execute(QStringLiteral("insert into maxvalue(tablename, id) values(") + db::quote(name) +
               QLatin1Char(',') + QString::number(next) + QLatin1Char(')'));
  guard.commit();
  return int(next);
}

namespace {

struct DocKind {
  int kind;
  const char* table;
  const char* filter;
  const char* prefix;
};

const DocKind kDocKinds[] = {
    {1, "baseinfo", "flag=29 and ", "Djd"}, {2, "baseinfo", "flag=8 and ", "Srd"},
    {3, "baseinfo", "flag=23 and ", "Zcd"}, {4, "client_into", "", "Rzd"},
    {5, "tf", "", "Tfd"},                   {6, "bfy", "", "Bfd"},
    {7, "cb", "", "Sfd"},                   {8, "cb_zj", "", "Szd"},
    {44, "client_into_yz", "", "RzY"},      {55, "Tf_yz", "", "TfY"},
    {66, "bfy_yz", "", "BfY"},              {77, "cb_yz", "", "SfY"},
};

}  // namespace

void TDM::NextDocNumber(int kind, QString& number) {
  const auto it = std::find_if(std::begin(kDocKinds), std::end(kDocKinds),
                               [kind](const DocKind& k) { return k.kind == kind; });
  if (it == std::end(kDocKinds)) return;
  const QString prefix = QLatin1String(it->prefix);
  // The highest number of this kind's own prefix (case counts) and seven digits; numbers of other
  // prefixes, such as downloaded ones, do not restart or steer the count. The range reads the
  // document-number index from its top, so the look-up stays quick however many documents exist.
  const QVariant highestNumber = ADO->scalarNative(
      QStringLiteral("SELECT dj_h FROM %1 WHERE %2dj_h >= ?1 AND dj_h <= ?2 AND dj_h GLOB ?3 "
                     "ORDER BY dj_h DESC LIMIT 1")
          .arg(QLatin1String(it->table), QLatin1String(it->filter)),
      {prefix + QStringLiteral("0000000"), prefix + QStringLiteral("9999999"),
       prefix + QStringLiteral("[0-9][0-9][0-9][0-9][0-9][0-9][0-9]")});
  const qlonglong highest = highestNumber.isNull() ? 0 : highestNumber.toString().mid(3).toLongLong();
  number = prefix + QStringLiteral("%1").arg(highest + 1, 7, 10, QLatin1Char('0'));
}
