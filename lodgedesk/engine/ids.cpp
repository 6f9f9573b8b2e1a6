#include <algorithm>

#include "lodgedesk/engine/dm.h"
#include "common/engine/records.h"

int TDM::NextId(const QString& table) {
  if (!ADO) throw db::Error(QStringLiteral("not connected"), QString());
  return records::NextId(*ADO, table);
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

const DocKind* docKind(int kind) {
  const auto it = std::find_if(std::begin(kDocKinds), std::end(kDocKinds),
                               [kind](const DocKind& k) { return k.kind == kind; });
  return it == std::end(kDocKinds) ? nullptr : it;
}

QString docNumber(const QString& prefix, qlonglong counter) {
  return prefix + QStringLiteral("%1").arg(counter, 7, 10, QLatin1Char('0'));
}

// How often a post takes the next number after a collision before it gives up.
constexpr int kNumberAttempts = 100;

}  // namespace

void TDM::NextDocNumber(int kind, QString& number) {
  const DocKind* k = docKind(kind);
  if (!k) return;
  if (!ADO) throw db::Error(QStringLiteral("not connected"), QString());
  const QString prefix = QLatin1String(k->prefix);
  // The highest number of this kind's own prefix (case counts) and seven digits; numbers of other
  // prefixes, such as downloaded ones, do not restart or steer the count. The range reads the
  // document-number index from its top, so the look-up stays quick however many documents exist.
  // The pattern stands in the text: a bound pattern would make SQLite prepare the statement again
  // on every run.
  const QVariant highestNumber = ADO->scalarNative(
      QStringLiteral("SELECT dj_h FROM %1 WHERE %2dj_h >= ?1 AND dj_h <= ?2 AND dj_h GLOB '%3' "
                     "ORDER BY dj_h DESC LIMIT 1")
          .arg(QLatin1String(k->table), QLatin1String(k->filter),
               prefix + QStringLiteral("[0-9][0-9][0-9][0-9][0-9][0-9][0-9]")),
      {prefix + QStringLiteral("0000000"), prefix + QStringLiteral("9999999")});
  const qlonglong highest = highestNumber.isNull() ? 0 : highestNumber.toString().mid(3).toLongLong();
  number = docNumber(prefix, highest + 1);
}

QString TDM::PostDocument(db::Query& dataset, int kind, const QString& key, const QString& tenantName,
                          const QString& action) {
  const DocKind* k = docKind(kind);
  if (!k) throw db::Error(QStringLiteral("没有这种单据：%1").arg(kind), dataset.sql());
  const db::Query::State before = dataset.state();
  if (before != db::Query::State::Insert && before != db::Query::State::Edit)
    throw db::Error(QStringLiteral("数据集不在编辑状态"), dataset.sql());
  const QString table = QLatin1String(k->table);
  if (dataset.tableName().compare(table, Qt::CaseInsensitive) != 0)
    throw db::Error(QStringLiteral("这种单据保存在表 %1 中").arg(table), dataset.sql());
  if (!ADO || dataset.connection() != ADO.get()) throw db::Error(QStringLiteral("not connected"), dataset.sql());

  const QString idField = QStringLiteral("id"), numberField = QStringLiteral("dj_h");
  const QString given = dataset.asString(numberField).trimmed();
  const bool keepNumber = before == db::Query::State::Edit && !given.isEmpty();
  const bool takeId = before == db::Query::State::Insert && dataset.isNull(idField);
  fillBranch(dataset);
  const QString auditAction = !action.isEmpty() ? action
                              : before == db::Query::State::Insert ? QStringLiteral("新增")
                                                                   : QStringLiteral("修改");
  try {
    db::Transaction guard(*ADO);
    if (takeId) dataset.setValue(idField, NextId(table));
    QString number = given;
    if (!keepNumber) NextDocNumber(kind, number);
    for (int attempt = 1;; ++attempt) {
      dataset.setValue(numberField, number);
      try {
        db::Transaction step(*ADO);
        writeAuditRow(auditAction, key, tenantName);
        dataset.post();
        step.commit();
        break;
      } catch (const db::Error& e) {
        // Another operator stored this number first: take the next one.
        if (keepNumber || attempt >= kNumberAttempts || !e.isUniqueViolation(numberField)) throw;
        number = docNumber(number.left(3), number.mid(3).toLongLong() + 1);
      }
    }
    guard.commit();
    return number;
  } catch (...) {
    // Nothing was written: the row goes back to what the caller gave.
    if (takeId) dataset.setValue(idField, QVariant());
    if (!keepNumber) dataset.setValue(numberField, given.isEmpty() ? QVariant() : QVariant(given));
    throw;
  }
}
