// A stale open bill and its deletion from the data checks: an older program read a house again
// for a month its paid bill already charged (the same month, or the next month of a longer
// period), and left that bill open in the file; the checks list it and the landlord deletes it.
#include "common/billing/bills/bill_corrections.h"
#include "common/billing/commands/data_checks.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {

// The bills' rent starts (cb_update), which the snapshot does not keep.
std::map<qlonglong, QDate> rentStarts(db::Connection& c) {
  std::map<qlonglong, QDate> from;
  db::Query q(&c);
  q.open(QStringLiteral("select id,cb_update from cb"));
  for (q.first(); !q.eof(); q.next()) from[q.asInt("id")] = q.asDate("cb_update");
  return from;
}

}  // namespace

qlonglong World::plantStaleBill(const Command& c, qlonglong paid) {
  db::Connection& cn = conn();
  db::Query p(&cn);
  p.open(QStringLiteral("select * from cb where id=%1").arg(paid));
  // The same month again, or the month after it while the paid period still runs then.
  QDate from = p.asDate("cb_update");
  QDate to = p.asDate("zjyxq");
  // Beside a paid bill that charged no rent, the old file's bill charges rent without a period.
  const bool noRent = p.asMoney("fwzj").isZero();
  if (noRent) from = to = QDate();
  // Now and then beside a paid bill with rent, the old file's bill of the month charged no rent (only
  // its utilities): nothing is charged twice, so it is not stale.
  const bool utilitiesOnly = !noRent && (c.d >> 4) % 4 == 1;
  if (c.b % 2 && from.isValid() && from.addMonths(1) <= to) {
    from = from.addMonths(1);
    to = from.addMonths(1).addDays(-1);
  }
  const QString month = c.b % 2 && from.isValid() ? from.toString(QStringLiteral("yyyyMM")) : p.asString("thismonth");
  const qlonglong id = cn.scalar(QStringLiteral("select max(id) from cb")).toLongLong() + 1;
  QStringList names, marks;
  QVariantList values;
  for (const QString& f : p.fieldNames()) {
    const QString name = f.toLower();
    QVariant v = p.value(f);
    if (name == QLatin1String("id")) v = id;
    else if (name == QLatin1String("isover")) v = false;
    else if (name == QLatin1String("dj_h") || name == QLatin1String("close_seq") || name == QLatin1String("cldate"))
      v = QVariant();
    else if (name == QLatin1String("fwzj") && noRent) v = 123.45;
    else if (name == QLatin1String("fwzj") && utilitiesOnly) v = 0.0;
    else if (name == QLatin1String("thismonth")) v = month;
    else if (name == QLatin1String("cb_year")) v = month.left(4);
    else if (name == QLatin1String("cb_month")) v = month.mid(4, 2);
    else if (name == QLatin1String("cb_update")) v = from.isValid() ? QVariant(from.toString(Qt::ISODate)) : QVariant();
    else if (name == QLatin1String("zjyxq")) v = to.isValid() ? QVariant(to.toString(Qt::ISODate)) : QVariant();
    // Now and then another operator's reading window holds it.
    else if (name == QLatin1String("cb_jsr")) v = c.d % 5 == 4 ? QVariant(QStringLiteral("另一操作员")) : QVariant();
    names << f;
    values << v;
    marks << QStringLiteral("?%1").arg(names.size());
  }
  cn.executeNative(QStringLiteral("INSERT INTO cb(%1) VALUES(%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                   values);
  return id;
}

Outcome World::staleOpenBill(const Command& c) {
  db::Connection& cn = conn();
  // Mostly the stay's latest bill, else one a later bill reads on from.
  const QString latest = c.c % 3 ? QStringLiteral(" and not exists (select 1 from cb l where l.fw_id=cb.fw_id and l.istrue=true "
                                                  "and l.thismonth>cb.thismonth)")
                                 : QString();
  // Now and then beside a paid bill without rent: an open bill with rent of its month that no paid
  // rent covers is still owed, not stale.
  qlonglong paid = (c.c >> 8) % 4 == 0 ? pick(QStringLiteral("select id from cb where isover=true and istrue=true and fwzj=0 order by id"), c.a) : 0;
  if (!paid)
    paid = pick(QStringLiteral("select id from cb where isover=true and istrue=true and fwzj>0") + latest + QStringLiteral(" order by id"), c.a);
  if (!paid) return nothing(QStringLiteral("no paid bill with rent"));
  const Snapshot before = Snapshot::read(cn);
  const qlonglong stale = plantStaleBill(c, paid);
  const Snapshot planted = Snapshot::read(cn);
  const Bill& b = planted.bills.at(stale);
  const House& house = planted.houses.at(b.house);
  // The hand takes the old file's bill out where the checks leave it: no invariant reads it.
  auto takeOut = [&] { cn.executeNative(QStringLiteral("DELETE FROM cb WHERE id=?1"), {stale}); };
  QString what = QStringLiteral("an old file's open bill %1 of %2 %3 beside paid bill %4")
                           .arg(stale).arg(house.code, b.month).arg(paid);

  // The checks' list of stale bills holds it exactly when the model finds its rent charged again,
  // showing its house, month, the house's rent date and its amounts.
  const bool chargedAgain = ChargedAgain(planted, rentStarts(cn), stale);
  const QList<qlonglong> listed = datachecks::StaleBills(cn);
  if (listed.contains(stale) != chargedAgain)
    listViolation(QStringLiteral("the stale-bill scan lists an open bill whose rent a paid bill charged, and no other"),
                  QStringLiteral("cb %1").arg(stale), chargedAgain ? QStringLiteral("listed") : QStringLiteral("not listed"),
                  listed.contains(stale) ? QStringLiteral("listed") : QStringLiteral("not listed"));
  // Now and then the old file left a second such bill, beside a paid bill of another house: the
  // list holds both in the houses' display order, then by id. The hand takes it out again.
  if ((c.c >> 10) % 2) {
    if (const qlonglong paid2 = pick(QStringLiteral("select id from cb where isover=true and istrue=true and fwzj>0 and "
                                                    "fw_id<>%1 order by id").arg(b.house),
                                     c.b)) {
      const qlonglong second = plantStaleBill(c, paid2);
      checkScanOrders({}, datachecks::StaleBills(cn));
      cn.executeNative(QStringLiteral("DELETE FROM cb WHERE id=?1"), {second});
    }
  }
  if (!chargedAgain) {
    takeOut();
    return nothing(what + QStringLiteral(": not stale"));
  }
  const QList<datachecks::ListRow> rows = datachecks::ListRows(cn, datachecks::CheckList::StaleBills, {stale});
  const QStringList shown = rows.isEmpty() ? QStringList() : rows.first().cells;
  const QStringList expected = {house.code,
                                b.tenant,
                                b.month,
                                house.paidTo.toString(Qt::ISODate),
                                b.cycle,
                                b.rent.toText(),
                                b.due.toText()};
  auto amountsAgree = [&] {
    if (shown.size() != expected.size()) return false;
    for (int i = 0; i < 5; ++i)
      if (i != 3 ? shown[i] != expected[i] : !shown[i].startsWith(expected[i])) return false;
    return Money::fromYuan(shown[5].toDouble()) == b.rent && Money::fromYuan(shown[6].toDouble()) == b.due;
  };
  // One caption over each column the list shows.
  const QStringList captions = datachecks::ListCaptions(datachecks::CheckList::StaleBills);
  if (captions.size() != shown.size() || captions.value(2) != QStringLiteral("抄表月份"))
    listViolation(QStringLiteral("the stale-bill list has one caption over each of its columns"), QStringLiteral("cb %1").arg(stale),
                  QString::number(shown.size()), captions.join(QLatin1Char('|')));
  if (!amountsAgree())
    listViolation(QStringLiteral("the stale-bill list shows the bill's house, month, rent date and amounts"),
                  QStringLiteral("cb %1").arg(stale), expected.join(QLatin1Char('|')), shown.join(QLatin1Char('|')));

  // Now and then the payment window first moves the bill's rent start a month back: a move into an
  // earlier month is refused only for another current bill of the house filed from that month up to
  // before the bill's own, naming the latest (the paid bill beside it may stand in its own month).
  const QDate moved = rentStarts(cn)[stale].addMonths(-1);
  const QString to = (moved.day() == 1 ? moved.addDays(-1) : moved).toString(QStringLiteral("yyyyMM"));
  if (program_ == Program::Desk && moved.isValid() && to < b.month && c.d % 5 != 4 && (c.c >> 6) % 2 == 0) {
    QString between;
    for (const auto& [id, x] : planted.bills)
      if (id != stale && x.house == b.house && x.current && x.month >= to && x.month < b.month && x.month > between)
        between = x.month;
    db::Query row(&cn);
    row.open(QStringLiteral("select * from cb where id=%1").arg(stale));
    // The window checks the utilities period it shows first: the paid bill's, copied, may end the
    // day before it starts (a stay's first bill read on its first settlement day).
    const QDate useStart = row.asDate(QStringLiteral("up_cbdatetime")), useEnd = row.asDate(QStringLiteral("cbdatetime"));
    const QString expectedMove =
        useStart.isValid() && useEnd.isValid() && useEnd < useStart ? QStringLiteral("水电结束日期不能小于水电开始日期！")
        : between.isEmpty() ? QString()
                            : QStringLiteral("该房号%1月份还有账单，本账单不能移到%2月份！").arg(between, to);
    const QVariantMap asRead = shownValues(row);
    row.edit();
    row.setValue(QStringLiteral("cb_update"), moved);
    const QString moveRefused = bill::SavePeriodCorrection(*dm_, row);
    bill::CancelPendingEdit(row);
    if (!moveRefused.isEmpty()) checkCancelledAsRead(QStringLiteral("cb %1, its move to %2").arg(stale).arg(to), row, asRead);
    if (moveRefused != expectedMove)
      otherViolations_.push_back({QStringLiteral("a bill's period correction into an earlier month is refused only over another "
                                                 "bill of its house filed between"),
                                  QStringLiteral("cb %1 %2 to %3").arg(stale).arg(b.month, to),
                                  expectedMove.isEmpty() ? QStringLiteral("saved") : expectedMove, moveRefused});
    if (moveRefused.isEmpty()) {
      takeOut();
      return done(what + QStringLiteral(": moved to ") + to + QStringLiteral(", then taken out"));
    }
    what += QStringLiteral(" (its move to %1 refused)").arg(to);
  }

  // A later bill of the stay reads on from it: the deletion refuses, pointing at that month.
  QString later;
  for (const auto& [id, x] : planted.bills)
    if (x.house == b.house && x.current && x.month > b.month && (later.isEmpty() || x.month < later)) later = x.month;
  const bool lockedByOther = c.d % 5 == 4;
  // The other operator deletes the same bill from the bill window meanwhile, or does nothing:
  // anything else of theirs would run over the old file's bill.
  if (pendingOther_) {
    if (c.d % 2 == 0 && later.isEmpty() && !lockedByOther) {
      pendingOther_ = Command{Kind::DeleteOpenBill, 0, c.b, 0, 0};
      pendingOther_->sameRow = true;
      focus_ = {QStringLiteral("cb"), stale, b.house};
    } else {
      pendingOther_.reset();
    }
  }
  const int logged = cn.scalar(QStringLiteral("select count(*) from log1")).toInt();
  beforeSave();
  const bool goneMeanwhile = !cn.scalar(QStringLiteral("select count(*) from cb where id=%1").arg(stale)).toInt();
  const QString r = datachecks::DeleteStaleBill(cn, dm_->appState(), stale);
  const QString where = QStringLiteral("cb %1").arg(stale);
  const QString expectedRefusal = goneMeanwhile ? QStringLiteral("没有数据可以删除！")
                                  : lockedByOther ? QStringLiteral("该数据已经加锁，你没有权力操作数据!")
                                  : !later.isEmpty()
                                      ? QStringLiteral("该房号%1月份还有账单，它的刻度和日期从本账单接续，请先删除以后月份的账单！").arg(later)
                                      : QString();
  if (r != expectedRefusal)
    otherViolations_.push_back({QStringLiteral("a stale bill is deleted unless gone, locked by another operator or read on from"),
                                where, expectedRefusal.isEmpty() ? QStringLiteral("deleted") : expectedRefusal, r});
  const bool gone = !cn.scalar(QStringLiteral("select count(*) from cb where id=%1").arg(stale)).toInt();
  if (!r.isEmpty()) {
    if (!gone) takeOut();
    if (!goneMeanwhile && cn.scalar(QStringLiteral("select count(*) from log1")).toInt() != logged)
      otherViolations_.push_back({QStringLiteral("a refused deletion of a stale bill writes no audit row"), where,
                                  QString::number(logged), cn.scalar(QStringLiteral("select count(*) from log1")).toString()});
    return refused(r);
  }
  // Deleted: the bill gone with its audit row, and every house, stay and document as it was
  // before the old file's bill (the paid bill's period and the readings it ended with included).
  const Snapshot after = Snapshot::read(cn);
  if (!gone || after.digest != before.digest)
    otherViolations_.push_back({QStringLiteral("deleting a stale bill leaves the file as it was without it"), where,
                                QStringLiteral("the bill gone, nothing else changed"),
                                gone ? QStringLiteral("other rows changed") : QStringLiteral("the bill kept")});
  db::Query audit(&cn);
  audit.open(QStringLiteral("select top 1 gn,dz,fw_code,czr from log1 order by id desc"));
  if (cn.scalar(QStringLiteral("select count(*) from log1")).toInt() != logged + 1 || audit.asString("dz") != QStringLiteral("删除抄表") ||
      audit.asString("fw_code") != house.code || audit.asString("czr") != dm_->appState().OperatorName)
    otherViolations_.push_back({QStringLiteral("deleting a stale bill writes one audit row of its house and operator"), where,
                                QStringLiteral("删除抄表 %1 %2").arg(house.code, dm_->appState().OperatorName),
                                QStringLiteral("%1 %2 %3").arg(audit.asString("dz"), audit.asString("fw_code"), audit.asString("czr"))});
  return done(what + QStringLiteral(": deleted"));
}

}  // namespace sim
