// Ids never handed out twice, refusals only for reasons of their own, and what a stay's deletion, a
// parking fee and a meter's quick setting write, by the model's own reading of the file.
#include <QRegularExpression>

#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

// Commands that bring rows with ids of another file or take the file back to an earlier one: the
// ids after them start from what the file then holds.
bool resetsIds(Kind k) {
  switch (k) {
    case Kind::Download:
    case Kind::DownloadOpenBill:
    case Kind::DownloadBaseData:
    case Kind::DownloadRecord:
    case Kind::BackupRestore:
    case Kind::RestoreBrokenBackup:
    case Kind::RestoreAtStart:
    case Kind::OldFileRows:
    case Kind::StaleOpenBill:
      return true;
    default:
      return false;
  }
}

}  // namespace

void World::checkIdsNotReused(Kind kind, const Snapshot& before, const Snapshot& after, std::vector<Violation>* v) {
  // A new bill, fee, stay or check-out record never takes the id of a document deleted before it,
  // nor, made by one operator alone, one below a document on file (one downloaded under the head
  // office's id among them): documents closed before a later id (close_seq) and every list by id
  // read the order of making. A window takes its id when it opens, so another operator's save
  // meanwhile may file a higher one first.
  const bool alone = otherWhat_.isEmpty();
  auto table = [&](const char* name, char prefix, const auto& was, const auto& now, std::set<qlonglong>& seen) {
    if (resetsIds(kind)) seen.clear();
    else
      for (const auto& [id, row] : now) {
        if (was.count(id) || history_.fromHeadOffice.contains(QStringLiteral("%1%2").arg(prefix).arg(id))) continue;
        if (seen.count(id))
          v->push_back({QStringLiteral("a new document never takes the id of one deleted before it"),
                        QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(id), QStringLiteral("an id not used before"),
                        QString::number(id)});
        else if (alone && !was.empty() && id < was.rbegin()->first)
          v->push_back({QStringLiteral("a new document takes an id above every one on file"),
                        QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(id),
                        QStringLiteral("above %1").arg(was.rbegin()->first), QString::number(id)});
      }
    for (const auto& [id, row] : now) seen.insert(id);
  };
  table("cb", 'B', before.bills, after.bills, idsSeen_[0]);
  table("bfy", 'F', before.fees, after.fees, idsSeen_[1]);
  table("client_into", 'S', before.stays, after.stays, idsSeen_[2]);
  table("tf", 'T', before.checkouts, after.checkouts, idsSeen_[3]);
}

void World::checkParkingFeeSaved(qlonglong space, const QDate& day, const QString& refusal) {
  // A space taken from the picker is never refused as none chosen, and the fee names it as the
  // picker shows it, on the day typed or else the day the entry was started.
  db::Query picked(&conn());
  picked.open(QStringLiteral("select code,zkhname from fw_cw where id=%1").arg(space));
  if (picked.isEmpty()) return;
  const QString where = QStringLiteral("fw_cw %1").arg(space);
  if (!refusal.isEmpty()) {
    if (refusal.contains(QStringLiteral("请选择车位编号")) && !picked.asString("code").trimmed().isEmpty())
      listViolation(QStringLiteral("a parking fee of a space taken from the picker is not refused as of no space"), where,
                    picked.asString("code"), refusal);
    return;
  }
  db::Query fee(&conn());
  fee.open(QStringLiteral("select cw_id,cw_code,zkhname,expand9 from cw_sf order by id desc"));
  const QString want = QStringLiteral("%1 %2 %3 %4")
                           .arg(space)
                           .arg(picked.asString("code"), picked.asString("zkhname"), day.toString(Qt::ISODate));
  const QString got = QStringLiteral("%1 %2 %3 %4")
                          .arg(fee.asInt("cw_id"))
                          .arg(fee.asString("cw_code"), fee.asString("zkhname"),
                               fee.asDate("expand9").toString(Qt::ISODate));
  if (want != got)
    listViolation(QStringLiteral("a parking fee names the space, its code and tenant as the picker shows them, on its day"),
                  where, want, got);
}

void World::checkParkingEntry(db::Query& rows, const QString& code, const QString& tenant) {
  // A new parking fee shows today, no amount received yet (0, not blank) and the space picked.
  const QString want = QStringLiteral("%1 0 %2 %3").arg(today_.toString(Qt::ISODate), code, tenant);
  const QVariant amount = rows.value(QStringLiteral("hj"));
  const QString got = QStringLiteral("%1 %2 %3 %4")
                          .arg(rows.asDate("expand9").toString(Qt::ISODate),
                               amount.isNull() ? QStringLiteral("(blank)") : QString::number(amount.toDouble()),
                               rows.asString("cw_code"), rows.asString("zkhname"));
  if (want != got)
    listViolation(QStringLiteral("a new parking fee starts on today with nothing received and shows the space picked"),
                  QStringLiteral("cw_sf"), want, got);
}

void World::checkStayDeleted(qlonglong house) {
  // A house whose stay was deleted is vacant, owes nothing and is paid until no date, and no client
  // lives in it any more.
  db::Query h(&conn());
  h.open(QStringLiteral("select expand10,zjyxq,zjyxq_ys,yskye from baseinfo where flag=4 and id=%1").arg(house));
  if (h.isEmpty()) return;
  const QString where = QStringLiteral("house %1").arg(house);
  const QString got = QStringLiteral("let %1, paid until '%2', reminder '%3', balance %4")
                          .arg(h.asBool("expand10"))
                          .arg(h.asString("zjyxq"), h.asString("zjyxq_ys"), h.asMoney("yskye").toText());
  const QString want = QStringLiteral("let 0, paid until '', reminder '', balance 0.00");
  if (got != want)
    listViolation(QStringLiteral("a deleted stay leaves its house vacant, owing nothing, paid until no date"), where, want, got);
  const int living =
      conn().scalar(QStringLiteral("select count(*) from baseinfo where flag in (2,14) and expand8=%1").arg(house)).toInt();
  if (living)
    listViolation(QStringLiteral("a deleted stay's clients no longer live in its house"), where, QStringLiteral("0"),
                  QString::number(living));
}

void World::checkDeletedStayDocuments(qlonglong house, const QString& contract, const QString& tenant, bool ended) {
  // A deleted stay's documents are marked as of a deleted stay, so that a later correction of one
  // moves no other stay of the tenant: a current stay's fees by its contract (by its tenant when it
  // has none); an ended stay's bills and fees by its contract, when no stay of the house keeps it.
  const QString key = contract.trimmed();
  if (ended && (key.isEmpty() || conn()
                                     .scalar(QStringLiteral("select count(*) from client_into where fw_id=%1 and trim(hth)=%2")
                                                 .arg(house)
                                                 .arg(db::quote(key)))
                                     .toInt()))
    return;
  const QString owner = key.isEmpty() ? QStringLiteral("trim(coalesce(hth,''))='' and khname=%1").arg(db::quote(tenant))
                                      : QStringLiteral("trim(coalesce(hth,''))=%1").arg(db::quote(key));
  for (const char* table : {"bfy", "cb"}) {
    if (!ended && QLatin1String(table) == QLatin1String("cb")) continue;  // its bills are no longer current instead
    const QList<qlonglong> unmarked =
        ids(QStringLiteral("select id from %1 where fw_id=%2 and coalesce(stay_deleted,0)=0 and %3 order by id")
                .arg(QLatin1String(table))
                .arg(house)
                .arg(owner));
    if (!unmarked.isEmpty())
      listViolation(QStringLiteral("a deleted stay's documents are marked as of a deleted stay"),
                    QStringLiteral("house %1 contract '%2' %3").arg(house).arg(key, QLatin1String(table)), QStringLiteral("none unmarked"),
                    QString::number(unmarked.first()));
  }
}

std::map<qlonglong, QString> World::houseMeters(const char* column) {
  std::map<qlonglong, QString> meters;
  db::Query q(&conn());
  q.open(QStringLiteral("select id,%1 from baseinfo where flag=4").arg(QLatin1String(column)));
  for (q.first(); !q.eof(); q.next()) meters[q.asInt("id")] = q.asString(column);
  return meters;
}

void World::checkQuickSet(const char* column, const QString& building, const QString& meter,
                          const std::map<qlonglong, QString>& before) {
  // The quick setting puts every house of the building on the meter and leaves the others' meters.
  std::set<qlonglong> inBuilding;
  for (qlonglong id : ids(QStringLiteral("select id from baseinfo where flag=4 and expand7=") + db::quote(building)))
    inBuilding.insert(id);
  for (const auto& [id, now] : houseMeters(column)) {
    const auto was = before.find(id);
    const QString want = inBuilding.count(id) ? meter : was == before.end() ? now : was->second;
    if (now != want)
      listViolation(QStringLiteral("the quick setting puts the building's houses on the meter, no other"),
                    QStringLiteral("house %1 %2").arg(id).arg(QLatin1String(column)), want, now);
  }
}

std::pair<qlonglong, QString> World::houseLetAgain(int choice) const {
  QList<std::pair<qlonglong, QString>> found;
  for (const auto& [id, b] : last_.bills) {
    const qlonglong stay = last_.currentStay(b.house);
    if (!b.current && stay && b.month >= last_.stays.at(stay).start.toString(QStringLiteral("yyyyMM")))
      found.push_back({b.house, b.month});
  }
  return found.isEmpty() ? std::pair<qlonglong, QString>() : found[choice % found.size()];
}

qlonglong World::houseBilledByEndedStay(int choice) const {
  // A let house whose ended stay, of the current stay's tenant or contract, left a bill of the month
  // the house's rent runs to: the month a settle of the house bills.
  std::vector<qlonglong> found;
  for (const auto& [id, b] : last_.bills) {
    const qlonglong stay = last_.currentStay(b.house);
    const auto h = last_.houses.find(b.house);
    if (b.current || !stay || h == last_.houses.end() || b.month != h->second.paidTo.toString(QStringLiteral("yyyyMM")))
      continue;
    const Stay& s = last_.stays.at(stay);
    if (b.tenant == s.tenant || (!b.contract.trimmed().isEmpty() && b.contract == s.contract)) found.push_back(b.house);
  }
  return found.empty() ? 0 : found[choice % found.size()];
}

void World::checkSettleBilledRefusal(qlonglong house, const QString& month) {
  // A settle finds its month billed only over a current bill of the month: an ended stay's is not
  // the current stay's.
  for (const auto& [id, b] : last_.bills)
    if (b.house == house && b.month == month && b.current) return;
  listViolation(QStringLiteral("a settle finds its month billed only over a current bill of the month"),
                QStringLiteral("house %1 %2").arg(house).arg(month), QStringLiteral("a bill to read"),
                QStringLiteral("the month is billed"));
}

void World::checkOncePerMonthRefusal(qlonglong house, const QString& month, const QString& refusal) {
  // A reading is refused as the month's second only when the house has a current bill of that month.
  if (!refusal.contains(QStringLiteral("一个月只能抄表一次"))) return;
  for (const auto& [id, b] : last_.bills)
    if (b.house == house && b.month == month && b.current) return;
  listViolation(QStringLiteral("a reading is refused as the month's second only over a current bill of the month"),
                QStringLiteral("house %1 %2").arg(house).arg(month), QStringLiteral("read"), refusal);
}

void World::checkReadingList(const QString& month) {
  // The batch list holds each let house with a current stay and no bill of the month yet: every one
  // where the meters go with every bill or lodgehome puts the rent on every bill, else those whose
  // rent runs to the month.
  const auto& settings = dm_->appSettings();
  const bool everyLetHouse = settings.UtilitiesMonthly == QLatin1String("1") ||
                             (program_ == Program::Home && settings.BillIncludesRent == QLatin1String("0"));
  std::set<QString> want;
  for (const auto& [id, h] : last_.houses) {
    if (!h.let || !last_.currentStay(id)) continue;
    bool billed = false;
    for (const auto& [b, bill] : last_.bills) billed = billed || (bill.house == id && bill.month == month);
    if (!billed && (everyLetHouse || h.paidTo.toString(QStringLiteral("yyyyMM")) == month)) want.insert(h.code);
  }
  std::set<QString> listed;
  db::Query q(&conn());
  q.open(QStringLiteral("select fw_code from plcb"));
  for (q.first(); !q.eof(); q.next()) listed.insert(q.asString("fw_code"));
  if (listed != want) {
    auto text = [](const std::set<QString>& s) { return QStringList(s.begin(), s.end()).join(QLatin1Char(' ')); };
    listViolation(QStringLiteral("the batch reading lists each let house due for the month"), QStringLiteral("plcb ") + month,
                  text(want), text(listed));
  }
}

void World::checkBatchReasons(const QStringList& errors, qlonglong auditBefore, qlonglong lastBill) {
  // A row is refused as read already only when the house's current stay holds a bill of that month.
  static const QRegularExpression read(QStringLiteral("条数据：(.+?)的(\\d{6})已经抄过表"));
  for (const QString& line : errors) {
    const QRegularExpressionMatch m = read.match(line);
    if (m.hasMatch() &&
        !conn().scalar(QStringLiteral("select count(*) from cb where istrue=true and id<=%1 and thismonth=%2 and trim(fw_code)=%3")
                           .arg(lastBill)
                           .arg(db::quote(m.captured(2)), db::quote(m.captured(1))))
             .toInt())
      listViolation(QStringLiteral("the batch reading refuses a month as read only when the current stay has its bill"),
                    m.captured(1), QStringLiteral("a bill"), line);
  }
  // And a house whose current stay holds a bill of a month gets no second one from the batch.
  const QVariant twice = conn().scalar(
      QStringLiteral("select min(a.id) from cb a where a.id>%1 and a.istrue=true and exists (select 1 from cb b where "
                     "b.id<=%1 and b.istrue=true and b.fw_id=a.fw_id and b.thismonth=a.thismonth)")
          .arg(lastBill));
  if (!twice.isNull())
    listViolation(QStringLiteral("the batch reading makes no second bill of a month the current stay has"),
                  QStringLiteral("cb ") + twice.toString(), QStringLiteral("none"), QStringLiteral("a second bill"));
  // A row is refused as a reading below its previous one only when one of its meters is.
  static const QRegularExpression lower(QStringLiteral("条数据：(.+?)的.*现刻度小于前刻度"));
  for (const QString& line : errors) {
    const QRegularExpressionMatch m = lower.match(line);
    if (!m.hasMatch()) continue;
    db::Query row(&conn());
    row.open(QStringLiteral("select rsyl,rs,lsyl,ls,ydl,df,mqyl,mq from plcb where trim(fw_code)=") + db::quote(m.captured(1)));
    bool below = row.isEmpty();
    for (int k = 0; k < 8 && !below; k += 2) below = row.value(k).toDouble() > row.value(k + 1).toDouble();
    if (!below)
      listViolation(QStringLiteral("the batch reading refuses a row as lower only when a reading is below its previous"),
                    m.captured(1), QStringLiteral("a bill"), line);
  }
  // Every run writes its audit row.
  if (conn()
          .scalar(QStringLiteral("select count(*) from log1 where id>%1 and gn='%2' and dz='%3'")
                      .arg(auditBefore)
                      .arg(QString::fromUtf8("批量抄表"), QString::fromUtf8("新增")))
          .toInt() == 0)
    listViolation(QStringLiteral("a batch reading writes its audit row"), QStringLiteral("log1"), QStringLiteral("批量抄表 新增"),
                  QStringLiteral("none"));
}

}  // namespace sim
