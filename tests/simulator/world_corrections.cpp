// Corrections of stored documents and their review locks: a reading corrected in the reading
// window (编辑, then 保存; a meter now and then replaced with its usage typed), a bill's rent and
// utility periods corrected, a check-in whose typed 租金有效期 the window confirms, the check-out
// records corrected or added, and documents reviewed; each called as its window calls it, and what
// it writes checked by the simulator's own arithmetic.
#include <QScopeGuard>
#include <algorithm>

#include "common/billing/bills/bill_corrections.h"
#include "common/billing/checkin/checkin.h"
#include "common/billing/checkout/checkout_records.h"
#include "common/billing/fees/batch_approval.h"
#include "common/billing/payment/payment.h"
#include "common/billing/payment/settle.h"
#include "common/billing/readings/meter_reading.h"
#include "common/engine/dm_api.h"
#include "common/engine/records.h"
#include "common/engine/rent_periods.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {

const char* const kReplaced[4] = {"isrs", "isls", "isdb", "ismq"};
const char* const kUsage[4] = {"rsyl", "lsyl", "ydl", "mqyl"};
const char* const kReading[4] = {"rs", "ls", "df", "mq"};
const char* const kPrevious[4] = {"uprs", "upls", "upydl", "upmqyl"};

QString day(const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("(none)"); }

// The operator who reviews documents besides the two at the cashier's desk: a review of theirs
// locks the document for both.
const char* const kReviewer = "审核员";

}  // namespace

void World::checkNotReviewed(const QString& table, qlonglong id) {
  // A correction the window let through when it read the document must not be stored over a
  // review another operator made since: the save refuses, and the document stays as reviewed.
  const QString reviewer =
      conn().scalar(QStringLiteral("select js_man from %1 where id=%2").arg(table).arg(id)).toString();
  if (reviewer.trimmed().isEmpty() || reviewer == dm_->appState().OperatorName) return;
  otherViolations_.push_back({QStringLiteral("review lock: a document another operator reviewed is never corrected"),
                              QStringLiteral("%1 %2").arg(table).arg(id), QStringLiteral("refused"),
                              QStringLiteral("saved, reviewed by ") + reviewer});
}

Outcome World::review(const Command& c) {
  // 数据审核 and 取消审核 of the records windows and the ledger, by the reviewer or by this operator,
  // and the batch approval of a date range.
  static const char* const tables[] = {"cb", "client_into", "bfy", "tf"};
  // Steered onto another window's document, the reviewer reviews that document's kind.
  const bool onFocus = steered_ && focus_.id && std::find(std::begin(tables), std::end(tables), focus_.table) != std::end(tables);
  const QString table = onFocus ? focus_.table : QLatin1String(tables[c.b % 4]);
  const bool byReviewer = (c.b / 4) % 3 != 0;
  AppState as = dm_->appState();
  if (byReviewer) as.OperatorName = QString::fromUtf8(kReviewer);
  const int action = c.c % 5;
  if (action == 4) {
    // 批量审核 of the days back to a drawn one.
    const QDate from = today_.addDays(-(c.d % 60)), to = today_.addDays(-((c.d / 60) % 10));
    const QString name = dm_->appState().OperatorName;
    dm_->appState().OperatorName = as.OperatorName;
    beforeSave();
    // The documents without a reviewer, counted from the file: those it reviewed are what it counts.
    const auto unreviewed = [this] {
      qlonglong n = 0;
      for (const char* table : {"client_into", "baseinfo", "tf", "cb", "bfy", "cw_sf"})
        n += conn().scalar(QStringLiteral("select count(*) from %1 where iif(isnull(js_man),'',js_man)=''").arg(QLatin1String(table)))
                 .toLongLong();
      return n;
    };
    const qlonglong waiting = unreviewed();
    const batch::ApprovalResult r = batch::BatchApprove(*dm_, from, to);
    dm_->appState().OperatorName = name;
    if (r.refused) return refused(r.message);
    if (!r.failures.isEmpty()) return refused(r.summary());
    if (r.approved != waiting - unreviewed() || !r.summary().contains(QStringLiteral("共审核 %1 条").arg(r.approved)))
      otherViolations_.push_back({QStringLiteral("the batch review counts the documents it reviewed"),
                                  from.toString(Qt::ISODate) + QStringLiteral("..") + to.toString(Qt::ISODate),
                                  QString::number(waiting - unreviewed()), r.summary()});
    return done(QStringLiteral("%1 approved %2 documents of %3..%4")
                    .arg(as.OperatorName)
                    .arg(r.approved)
                    .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)));
  }
  // A cancel mostly clicks a document someone reviewed.
  qlonglong id = action < 2 && c.d % 4 ? pick(QStringLiteral("select id from %1 where iif(isnull(js_man),'',js_man)<>'' order by id")
                                                 .arg(table),
                                             c.a)
                                       : 0;
  if (!id) id = pick(QStringLiteral("select id from %1 order by id").arg(table), c.a);
  if (!id) return nothing(QStringLiteral("no ") + table);
  db::Query row(&conn());
  row.open(QStringLiteral("select * from %1 where id=%2").arg(table).arg(id));
  const QString before = row.asString(QStringLiteral("js_man"));
  const QString read = rowText(table, id);
  operator_.last.clear();
  beforeSave();
  // Now and then the other of the two reviewers clicks the same document first.
  if (!runningOther_ && (c.d >> 8) % 4 == 0) {
    AppState other = dm_->appState();
    if (!byReviewer) other.OperatorName = QString::fromUtf8(kReviewer);
    db::Query first(&conn());
    first.open(QStringLiteral("select * from %1 where id=%2").arg(table).arg(id));
    const QString shown = operator_.last;
    if (first.asString(QStringLiteral("js_man")).trimmed().isEmpty())
      records::ReviewRecord(other, first, false);
    else
      records::CancelReview(other, first, false);
    operator_.last = shown;
    // Their mark is a save of its own: this command's outcome is checked from the file it left.
    checkCommittedStep(Kind::Review, QStringLiteral("%1 marks %2 %3 first").arg(other.OperatorName, table).arg(id));
  }
  // The row as the other operator left it: changed since the window read it, the mark is refused.
  const bool changed = rowText(table, id) != read;
  const QString stored = conn().scalar(QStringLiteral("select js_man from %1 where id=%2").arg(table).arg(id)).toString();
  try {
    if (action < 2)
      records::CancelReview(as, row, false);
    else
      records::ReviewRecord(as, row, false);
  } catch (const db::RowChanged&) {
    return refused(db::kRowChangedMessage);
  }
  const QString after = conn().scalar(QStringLiteral("select js_man from %1 where id=%2").arg(table).arg(id)).toString();
  // Only the reviewer cancels a review (never the head office's upload lock); a review needs a
  // document nobody reviewed yet.
  const bool may = as.RightReview && (action < 2 ? !before.trimmed().isEmpty() && before == as.OperatorName &&
                                                       before.trimmed() != QStringLiteral("上传")
                                                 : before.trimmed().isEmpty());
  const QString expected = changed ? stored : may ? (action < 2 ? QString() : as.OperatorName) : before;
  if (after != expected)
    otherViolations_.push_back({QStringLiteral("a review or its cancel is made by the rule of who reviewed, on the row as read"),
                                QStringLiteral("%1 %2 by %3").arg(table).arg(id).arg(as.OperatorName),
                                expected.isEmpty() ? QStringLiteral("(none)") : expected,
                                after.isEmpty() ? QStringLiteral("(none)") : after});
  if (after == before) return refused(operator_.last);
  return done(QStringLiteral("%1 %2 %3 %4").arg(as.OperatorName, action < 2 ? QStringLiteral("cancels the review of")
                                                                            : QStringLiteral("reviews"),
                                                table)
                  .arg(id));
}

Outcome World::correctReading(const Command& c) {
  // The reading window lists the open bills of current stays; 编辑 on one, new readings typed, a
  // meter now and then replaced with its usage typed, 保存.
  db::Query& bills = *dm_->dataset(QStringLiteral("cdsCb"));
  // Now and then on a bill that holds a shared meter's share, else on a bill whose stay has a later
  // bill, which reads on from its readings.
  qlonglong id = (c.d >> 15) & 1 ? pick(QStringLiteral("select id from cb where isover=false and istrue=true and "
                                                       "(coalesce(ft_sf,0)<>0 or coalesce(ft_df,0)<>0) order by id"),
                                        c.a)
                                 : 0;
  // The gas reading corrected alone goes mostly to such a bill: the correction is carried into it.
  if (!id && ((c.d >> 13) & 1 || (gas_ && (c.d >> 12) & 1)))
    id = pick(QStringLiteral("select id from cb a where isover=false and istrue=true and exists "
                             "(select 1 from cb b where b.fw_id=a.fw_id and b.istrue=true and "
                             "b.thismonth>a.thismonth) order by id"),
              c.a);
  if (!id) id = pick(QStringLiteral("select id from cb where isover=false and istrue=true order by id"), c.a);
  if (!id) return nothing(QStringLiteral("no open bill"));
  // Now and then another clerk at this machine corrects it: the bill then names them as its reader.
  const QString clerk = dm_->appState().OperatorName;
  if (((c.a >> 14) & 3) == 0) dm_->appState().OperatorName = QStringLiteral("抄表员乙");
  const auto backToClerk = qScopeGuard([&] { dm_->appState().OperatorName = clerk; });
  bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
  if (program_ != Program::Home)
    if (const QString lock = readingLock(bills); !lock.isEmpty())
      return refused(lock);
  // What a correction of the bill's own month keeps as stored: its periods, terms and the balance
  // it brought in, whatever the window prepared again.
  static const char* const kept[] = {"cb_update", "cb_thisdate", "zjyxq",  "upthismonth", "up_cbdatetime",
                                     "cbdatetime", "up_yskye",   "fwzj",   "jzlx",        "jfdate",
                                     "zfdate",    "kh_id",       "dj_h",   "thismonth"};
  const auto keptText = [&](const db::Query& row) {
    QStringList values;
    for (const char* column : kept) values << QLatin1String(column) + QLatin1Char('=') + row.asString(QLatin1String(column));
    return values.join(QLatin1Char(' '));
  };
  const QString keptBefore = keptText(bills);
  bills.edit();
  QStringList what;
  // Now and then the last metered meter's reading alone corrected, the others left as read.
  const int only = (c.d >> 12) & 1 ? (gas_ ? 3 : 2) : -1;
  // Now and then the month spins moved a month on or back: the window prepares the row for that
  // month again (its periods and previous readings) and the bill is saved under it.
  QString month = bills.asString(QStringLiteral("thismonth"));
  const bool moved = ((c.b >> 13) & 7) == 0 && month.size() == 6;
  if (moved) {
    const QDate own = QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    month = own.addMonths((c.b >> 16) & 1 ? 1 : -1).toString(QStringLiteral("yyyyMM"));
    const QString cycle = spinReadingMonth(bills, month);
    QString message;
    if (!bill::StartMeterReading(conn(), bill::BillSettings::of(*dm_), bills, bills.asString(QStringLiteral("fw_id")),
                                 month, cycle, &message)) {
      bills.cancel();
      return refused(message);
    }
  } else if (const int again = (c.b >> 13) & 3; only < 0 && (again == 1 || again == 2)) {
    // Else now and then the row prepared again before the readings are typed, as the window's
    // 重取前刻度 does, or by the month spun to the next one and back.
    const QDate first = QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    if (again == 2 && first.isValid()) prepareReadingRow(bills, first.addMonths(1).toString(QStringLiteral("yyyyMM")));
    prepareReadingRow(bills, month);
    what << (again == 1 ? QStringLiteral("prepared again") : QStringLiteral("month spun away and back"));
  }
  const std::array<int, 4> usage = drawnUsages(c);
  const bool metered[4] = {hotWater_, true, true, gas_};
  std::array<double, 4> typedUsage{};
  std::array<std::optional<double>, 4> typedReadings;
  bool anyReplaced = false;
  bool unknownUsage = false;
  for (int m = 0; m < 4; ++m) {
    if (!metered[m]) continue;
    if (only >= 0 && m != only) {
      // Left as read: a replaced one keeps the usage typed for it.
      if (bills.asBool(QLatin1String(kReplaced[m]))) {
        if (!history_.typedUsage.contains(id)) unknownUsage = true;
        typedUsage[m] = history_.typedUsage.value(id)[m];
        anyReplaced = true;
      }
      continue;
    }
    // One meter in four replaced (its box ticked, its usage typed, the reading of the new meter);
    // a replaced one now and then put back.
    const bool replace = ((c.d >> (2 * m)) & 3) == 0;
    if (replace) {
      // Now and then a usage below any minimum units.
      const double typed = (c.d >> (8 + m)) % 7 == 0 ? -1
                           : (c.d >> 14) & 1      ? (c.c >> m) % 3
                                                  : usage[m] / 2 + (c.c >> m) % 5;
      bills.setValue(QLatin1String(kReplaced[m]), true);
      bills.setValue(QLatin1String(kUsage[m]), typed);
      bills.setValue(QLatin1String(kReading[m]), static_cast<double>((c.b >> m) % 9));
      typedReadings[m] = bills.asFloat(QLatin1String(kReading[m]));
      typedUsage[m] = typed;
      anyReplaced = true;
      what << QStringLiteral("meter %1 replaced, %2 used").arg(m).arg(typed);
    } else {
      bills.setValue(QLatin1String(kReplaced[m]), false);
      bills.setValue(QLatin1String(kReading[m]), bills.asFloat(QLatin1String(kPrevious[m])) + usage[m]);
      typedReadings[m] = bills.asFloat(QLatin1String(kReading[m]));
    }
  }
  // Now and then another operator reads the house's next month between this window's 编辑 and its
  // save, and always when the gas reading is corrected alone: the correction is then carried into
  // that new bill.
  if (!pendingOther_ && !runningOther_ && ((c.c >> 14) & 1 || only == 3))
    pendingOther_ = Command{Kind::ReadSingle, c.a, c.d, c.b, c.c}, pendingOther_->sameRow = true;
  const QString year = bills.asString(QStringLiteral("cb_year")).isEmpty() ? month.left(4) : bills.asString(QStringLiteral("cb_year"));
  const QString monthText =
      bills.asString(QStringLiteral("cb_month")).isEmpty() ? month.mid(4, 2) : bills.asString(QStringLiteral("cb_month"));
  beforeSave();
  const qlonglong auditBefore = lastAuditId();
  const reading::SaveOutcome o = reading::SaveReading(*dm_, bills, false, year, monthText);
  if (bills.state() != db::Query::State::Browse) bills.cancel();
  if (moved && o.posted)
    listViolation(QStringLiteral("a stored bill's reading is not corrected into another month"),
                  QStringLiteral("cb %1").arg(id), QStringLiteral("refused"), QStringLiteral("filed under ") + month);
  if (!moved && !o.posted && o.message.contains(QStringLiteral("修改抄表不能移到")))
    listViolation(QStringLiteral("a reading correction of the bill's own month is not refused as moved"),
                  QStringLiteral("cb %1").arg(id), QStringLiteral("saved or a refusal of its own"), o.message);
  if (!o.posted) return refused(o.message);
  checkBillAudit(QStringLiteral("a reading correction"), auditBefore, id, false);
  checkCorrectedReader(id);
  checkCorrectedReadings(id, typedReadings);
  db::Query stored(&conn());
  stored.open(QStringLiteral("select * from cb where id=%1").arg(id));
  if (!stored.isEmpty() && keptText(stored) != keptBefore)
    listViolation(QStringLiteral("a reading correction keeps the bill's periods, terms and balance brought in"),
                  QStringLiteral("cb %1").arg(id), keptBefore, keptText(stored));
  if (anyReplaced && !unknownUsage) history_.typedUsage[id] = typedUsage;
  else history_.typedUsage.remove(id);
  return done(QStringLiteral("reading of bill %1 corrected%2%3").arg(id).arg(moved ? QStringLiteral(" into ") + month : QString()).arg(what.isEmpty() ? QString() : QStringLiteral(": ") + what.join(QStringLiteral(", "))));
}

QString World::spinReadingMonth(db::Query& bills, const QString& month) {
  // The reading window's spins set to the month; the stay's payment type the row is prepared with.
  bills.setValue(QStringLiteral("cb_year"), month.left(4));
  bills.setValue(QStringLiteral("cb_month"), QString::number(month.mid(4, 2).toInt()));
  QString cycle;
  dm_->PaymentCycleOf(QStringLiteral(" where istrue=true and fw_id=") + bills.asString(QStringLiteral("fw_id")), cycle);
  return cycle;
}

void World::prepareReadingRow(db::Query& bills, const QString& month) {
  // The reading window's PrepareReadingRow: the spins' month on the row, the stay's payment type,
  // then the row started again for that month (a refusal is shown and the row stays as it is).
  const QString cycle = spinReadingMonth(bills, month);
  if (cycle.isEmpty()) {
    bills.setValue(QStringLiteral("fw_id"), QVariant());
    return;
  }
  QString message;
  bill::StartMeterReading(conn(), bill::BillSettings::of(*dm_), bills, bills.asString(QStringLiteral("fw_id")), month,
                          cycle, &message);
}

Outcome World::correctPeriods(const Command& c) {
  // 修改收租、收水电时间段: from the payment window or the reading window on an open bill, from the
  // paid bills on a paid one. lodgehome's three windows have no such button: its bills keep the
  // periods they were read with and carry no utilities date.
  if (program_ == Program::Home) return nothing(QStringLiteral("no period correction in lodgehome"));
  const bool paid = c.b % 3 == 0;
  // A paid bill half the time the last of its house with rent, whose end no later bill holds.
  const bool lastPaid = paid && (c.b / 3) % 2;
  const qlonglong id = lastPaid ? lastPaidBillWithRent(c.a)
                       : pick(paid ? QStringLiteral("select id from cb where isover=true order by id")
                                   : QStringLiteral("select id from cb where isover=false and istrue=true order by id"),
                              c.a);
  if (!id) return nothing(paid ? QStringLiteral("no paid bill") : QStringLiteral("no open bill"));
  db::Query& bills = *dm_->dataset(QStringLiteral("cdsCb"));
  bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
  if (const QString lock = readingLock(bills); !lock.isEmpty())
    return refused(lock);
  if (paid && !dm_->CheckReviewLock(bills)) return refused(operator_.last);
  const Bill before = last_.bills.count(id) ? last_.bills.at(id) : Bill();
  const QVariantMap asRead = shownValues(bills);
  bills.edit();
  // The rent period: its end a month or two on or a month back on its own day, or kept; its start
  // kept, or moved a few days (the month the bill is filed under follows it).
  const QDate end = bills.asDate(QStringLiteral("zjyxq"));
  const int settleDay = static_cast<int>(bills.asInt(QStringLiteral("jfdate")));
  QDate newEnd = end;
  // The last paid bill's end is moved back half the time, to where the bill before it ended.
  if (end.isValid()) switch (lastPaid && (c.d / 7) % 2 ? 3 : c.c % 4) {
      case 1: newEnd = NextPeriodEnd(end, end, settleDay); break;
      case 2: newEnd = NextPeriodEnd(NextPeriodEnd(end, end, settleDay), end, settleDay); break;
      case 3: {
        // A month back as the months run from where the current stay's bill's rent begins; the
        // same day a month earlier where its period is not whole months from there.
        const QDate back = bills.asBool(QStringLiteral("istrue"))
                               ? PeriodEndMonthBack(paidRentBegins(id, QString()), end, settleDay)
                               : QDate();
        newEnd = back.isValid() ? back : NextPeriodEnd(end.addMonths(-2), end, settleDay);
        break;
      }
      default: break;
    }
  const QDate start = bills.asDate(QStringLiteral("cb_update"));
  QDate newStart = start.isValid() && (c.c / 4) % 3 == 1 ? start.addDays(1 + (c.d % 5)) : start;
  // Now and then its start moved back to New Year's Day: the bill goes into the year before.
  if (start.isValid() && (c.c / 4) % 3 == 2 && (c.b / 6) % 4 == 0) newStart = QDate(start.year(), 1, 1);
  bills.setValue(QStringLiteral("cb_update"), newStart.isValid() ? QVariant(newStart) : QVariant());
  bills.setValue(QStringLiteral("zjyxq"), newEnd.isValid() ? QVariant(newEnd) : QVariant());
  // The utility period (its boxes shown when utilities are read monthly): its end moved a few days.
  if (isOn(dm_->appSettings().UtilitiesMonthly) && (c.c / 12) % 2) {
    const QDate useEnd = bills.asDate(QStringLiteral("cbdatetime"));
    if (useEnd.isValid()) bills.setValue(QStringLiteral("cbdatetime"), useEnd.addDays((c.d / 5) % 7 - 3));
  }
  const QString what = QStringLiteral("bill %1 (%2) rent %3..%4, utilities %5..%6")
                           .arg(id)
                           .arg(paid ? QStringLiteral("paid") : QStringLiteral("open"), day(newStart), day(newEnd),
                                day(bills.asDate(QStringLiteral("up_cbdatetime"))),
                                day(bills.asDate(QStringLiteral("cbdatetime"))));
  beforeSave();
  const qlonglong auditBefore = lastAuditId();
  const Held held = holdRow(QStringLiteral("cb"), bills);
  const QString r = bill::SavePeriodCorrection(*dm_, bills);
  checkStoredAsHeld(QStringLiteral("a period correction"), held, r.isEmpty(),
                    {"cb_thisdate", "zjyxq_sd", "cb_year", "cb_month", "thismonth"});
  bill::CancelPendingEdit(bills);
  if (!r.isEmpty()) checkCancelledAsRead(QStringLiteral("cb %1, its periods' correction").arg(id), bills, asRead);
  if (paid && !r.isEmpty()) checkPaidPeriodRefusal(id, newEnd, r);
  checkLaterBillRefusal(before, end, newEnd, r);
  if (!r.isEmpty()) return refused(r + QStringLiteral(" (") + what + QLatin1Char(')'));
  history_.termsEdited.insert(id);
  Outcome o = done(QStringLiteral("periods of ") + what);
  checkBillAudit(QStringLiteral("a period correction"), auditBefore, id, false);
  checkPeriodCorrection(id, before);
  if (paid) checkPaidPeriodTaken(id, before, newEnd);
  if (paid) checkNotReviewed(QStringLiteral("cb"), id);
  return o;
}

void World::checkPeriodCorrection(qlonglong id, const Bill& before) {
  // What the dialog writes, by the model's own reading of the dates: the bill is filed under the
  // month of its rent start (the month before when it starts on the 1st), the next settlement is
  // its rent end, the utilities are valid to the utility end; no amount changes.
  db::Query row(&conn());
  row.open(QStringLiteral("select * from cb where id=%1").arg(id));
  if (row.isEmpty()) return;
  const QString where = row.asString(QStringLiteral("fw_code")) + QStringLiteral(" cb %1").arg(id);
  auto fail = [&](const QString& what, const QString& expected, const QString& actual) {
    otherViolations_.push_back({QStringLiteral("period correction: ") + what, where, expected, actual});
  };
  const QDate start = row.asDate(QStringLiteral("cb_update"));
  QDate filed = start;
  if (start.day() == 1) filed = QDate(start.year(), start.month(), 1).addDays(-1);
  const QString month = QStringLiteral("%1%2").arg(filed.year()).arg(filed.month(), 2, 10, QLatin1Char('0'));
  if (row.asString(QStringLiteral("thismonth")) != month)
    fail(QStringLiteral("the bill is filed under the month of its rent start"), month, row.asString(QStringLiteral("thismonth")));
  if (row.asString(QStringLiteral("cb_year")) + row.asString(QStringLiteral("cb_month")) != month)
    fail(QStringLiteral("its year and month are those of the month it is filed under"), month,
         row.asString(QStringLiteral("cb_year")) + row.asString(QStringLiteral("cb_month")));
  if (row.asDate(QStringLiteral("cb_thisdate")) != row.asDate(QStringLiteral("zjyxq")))
    fail(QStringLiteral("the next settlement is the rent end"), day(row.asDate(QStringLiteral("zjyxq"))),
         day(row.asDate(QStringLiteral("cb_thisdate"))));
  if (row.asDate(QStringLiteral("zjyxq_sd")) != row.asDate(QStringLiteral("cbdatetime")))
    fail(QStringLiteral("the utilities are valid to the utility end"), day(row.asDate(QStringLiteral("cbdatetime"))),
         day(row.asDate(QStringLiteral("zjyxq_sd"))));
  const Money items = [&] {
    Money m;
    for (const char* col : {"fwzj", "rsfy", "lsfy", "ydfy", "mqfy", "dsf", "swf", "field1", "field2", "field3", "field4",
                            "field5", "field6", "ft_sf", "ft_df", "znj"})
      m += row.asMoney(QLatin1String(col));
    return m;
  }();
  auto amounts = [](Money a, Money b, Money c, Money d) {
    return QStringLiteral("items %1, brought in %2, due %3, paid %4").arg(a.toText(), b.toText(), c.toText(), d.toText());
  };
  const QString was = amounts(before.items, before.broughtIn, before.due, before.paid);
  const QString now = amounts(items, row.asMoney(QStringLiteral("up_yskye")), row.asMoney(QStringLiteral("ysje")),
                              row.asMoney(QStringLiteral("ssje")));
  // The other operator may have changed the amounts meanwhile.
  if (!otherWhat_.isEmpty()) return;
  if (was != now) fail(QStringLiteral("no amount changes"), was, now);
}

Outcome World::checkInValidUntil(const Command& c) {
  // A check-in whose 租金有效期 the clerk types and leaves: the window recomputes the first period
  // to it. A settlement day some months after the proposed end adds those months; any other day
  // is refused and the proposed date put back, and the check-in is saved as it then stands.
  const bool home = program_ == Program::Home;
  const checkin::CheckinPolicy policy = checkin::CheckinPolicy::forProduct(home ? ProductKind::Home : ProductKind::Desk);
  db::Query row;
  qlonglong house = 0;
  if (std::optional<Outcome> o = openVacantCheckin(c, policy, row, QStringLiteral("1360000"), &house)) return *o;
  const Deposits deposits = houseDeposits(house);
  QString r;
  const QStringList cycles = home ? rent::HomePaymentTypeTexts() : rent::PaymentTypeTexts();
  const QString cycle = cycles[(c.b / 8) % cycles.size()];
  row.setValue("jzlx", cycle);
  checkin::TypedDates typed;
  r = checkin::CycleChanged(*dm_, row, policy, typed);
  const QDate start = today_.addDays(-((c.c / 3) % 40));
  row.setValue("startdate", start);
  if (r.isEmpty()) r = checkin::FollowStartDate(*dm_, row, typed, policy);
  if (r.isEmpty()) checkProposedSettleDay(row, start);
  static const char* const days[] = {"0", "1", "5", "15", "20", "28", "29", "30", "31"};
  const bool daily = cycle == rent::DailyPaymentType();
  if (r.isEmpty() && !daily) {
    row.setValue("jfdate", QString::fromLatin1(days[(c.c / 5) % 9]));
    typed.settleDay = true;
    r = checkin::FollowStartDate(*dm_, row, typed, policy);
  }
  if (!r.isEmpty()) return refused(r);
  // The date typed: the proposed end's settlement day 0 to 3 months on (one time in five two years
  // more, a period over the whole of next year), or (one time in five) a day off it; a daily rent
  // to a day some weeks on.
  const QDate proposed = row.asDate("zjyxq_zx");
  if (!proposed.isValid()) return refused(QStringLiteral("no rent-valid-until date proposed"));
  QDate wanted;
  const bool offDay = c.d % 5 == 0;
  if (daily) {
    wanted = start.addDays(1 + c.d % 60);
  } else {
    const QDate month = QDate(proposed.year(), proposed.month(), 1).addMonths((c.d / 5) % 4 + ((c.d / 20) % 5 ? 0 : 24));
    const int settle = row.asString("jfdate").toInt();
    const int d = settle == 0 ? month.daysInMonth() : std::min(settle, month.daysInMonth());
    wanted = QDate(month.year(), month.month(), d).addDays(offDay ? (d == 1 ? 1 : -1) : 0);
  }
  row.setValue("zjyxq_zx", wanted);
  typed.rentValidUntil = true;
  const QString message = checkin::ComputeDatesAndCharges(*dm_, row, policy, typed);
  QString what = QStringLiteral("%1 from %2, day %3, rent valid until %4 typed")
                     .arg(cycle, start.toString(Qt::ISODate), row.asString("jfdate"), wanted.toString(Qt::ISODate));
  if (!message.isEmpty()) what += QStringLiteral(" (put back: ") + message + QLatin1Char(')');
  const checkin::CheckinSettings settings = checkin::CheckinSettings::from(dm_->appSettings());
  if (std::optional<Outcome> o = totalAndSaveCheckin(row, policy, settings, c.c)) return *o;
  // The model takes the months of the first period from the stored dates: more than the cycle's
  // where the typed date added some.
  history_.typedValidity.insert(
      conn().scalar(QStringLiteral("select id from client_into where istrue=true and fw_id=%1").arg(house)).toLongLong());
  // The date typed is kept (for a daily rent the contract end moves to it), or the proposed one put back as said.
  {
    db::Query stay(&conn());
    stay.open(QStringLiteral("select zjyxq_zx,enddate from client_into where istrue=true and fw_id=%1").arg(house));
    const QDate kept = message.isEmpty() ? wanted : proposed;
    if (!stay.isEmpty() && (stay.asDate("zjyxq_zx") != kept || (daily && stay.asDate("enddate") != wanted)))
      listViolation(QStringLiteral("a check-in keeps the rent-valid-until date typed, or puts back the proposed one it says"),
                    QStringLiteral("house %1 %2").arg(house).arg(what),
                    QStringLiteral("paid until %1%2").arg(day(kept), daily ? QStringLiteral(", ends ") + day(wanted) : QString()),
                    QStringLiteral("paid until %1, ends %2").arg(day(stay.asDate("zjyxq_zx")), day(stay.asDate("enddate"))));
  }
  checkNewCheckinRow(house, deposits, !daily, false);
  return done(QStringLiteral("check-in on house %1: %2; paid until %3, first rent %4, due %5")
                  .arg(house)
                  .arg(what, row.asDate("zjyxq_zx").toString(Qt::ISODate), row.asMoney("yjfy").toText(),
                       row.asMoney("ysje").toText()));
}

Outcome World::correctCheckoutRecord(const Command& c) {
  // 退房信息纠正: a record added for a check-out never registered (补退房数据), or a stored one
  // edited: its amounts and deposits (the refund recomputed; lodgehome keeps the refund typed), or
  // its readings and usages alone (no amount changes).
  const bool home = program_ == Program::Home;
  db::Query records(&conn());
  // Steered onto another window's record, the other operator edits that record.
  const bool adding = !steered_ && c.b % 4 == 0;
  const bool readingsOnly = !adding && c.b % 4 == 1;
  qlonglong id = 0;
  if (adding) {
    records.open(checkout::RecordsSql(false, QString(), QStringLiteral("#no such house#"),
                                      home ? ProductKind::Home : ProductKind::Desk));
    checkout::AddRecord(*dm_, records);
    const qlonglong house = pick(QStringLiteral("select id from baseinfo where flag=4 order by id"), c.a);
    handOver(house);
    const AppState& st = dm_->appState();
    records.setValue("fw_id", house);
    records.setValue("fw_code", st.CurHouseCode);
    records.setValue("glc", st.CurHouseBranch);
    records.setValue("lxr", QString::fromUtf8("补录租户"));
    records.setValue("jzlx", QString::fromUtf8("月交租"));
  } else {
    id = pick(QStringLiteral("select id from tf order by id"), c.a);
    if (!id) return nothing(QStringLiteral("no check-out record"));
    records.open(QStringLiteral("select * from tf where id=%1").arg(id));
    if (!dm_->CheckReviewLock(records)) return refused(operator_.last);
    records.edit();
  }
  QString what;
  const int meter = c.c % 4;
  double typedReading = 0, typedUsage = 0;
  if (readingsOnly) {
    const char* const readings[4] = {"rskd", "lskd", "dbkd", "mqkd"};
    const char* const usages[4] = {"rsyl1", "lsyl1", "ydl1", "mqyl1"};
    const int m = meter;
    typedReading = records.asFloat(QLatin1String(readings[m])) + 1 + c.d % 9;
    typedUsage = records.asFloat(QLatin1String(usages[m])) + 1 + c.d % 9;
    records.setValue(QLatin1String(readings[m]), typedReading);
    records.setValue(QLatin1String(usages[m]), typedUsage);
    what = QStringLiteral("meter %1 reading and usage").arg(m);
    // Now and then the reviewer reviews this very record between the window's read and its save.
    if (!pendingOther_ && !runningOther_ && (c.d >> 12) % 2 == 0) {
      pendingOther_ = Command{Kind::Review, c.a, 4, 2, 256};
      pendingOther_->sameRow = true;
    }
  } else {
    // Amounts with odd fen; the deposits retyped one time in two.
    auto odd = [&](int n) { return Money::fromFen(100 * (n % 300) + (n % 97)); };
    records.setValue("thfz", odd(c.c).toYuan());
    records.setValue("wyj", odd(c.c / 3 % 50).toYuan());
    records.setValue("dsf", odd(c.d % 40).toYuan());
    if (adding || c.d % 2)
      for (int i = 1; i <= (home ? 1 : 4); ++i)
        records.setValue(QStringLiteral("yj%1").arg(i), odd((c.d >> i) % 800 + 1).toYuan());
    // lodgehome's refund is typed; it derives the deposit total from its one deposit box.
    if (home) {
      records.setValue("yj", records.asMoney("yj1").toYuan());
      records.setValue("tfje", odd(c.a % 1000).toYuan());
    }
    what = QStringLiteral("owed %1, penalty %2, TV %3, deposits %4")
               .arg(records.asMoney("thfz").toText(), records.asMoney("wyj").toText(), records.asMoney("dsf").toText(),
                    records.asMoney("yj1").toText());
  }
  const Money typedRefund = records.asMoney("tfje");
  const char* const typedColumns[3] = {"thfz", "wyj", "dsf"};
  std::array<Money, 3> typed;
  for (int i = 0; i < 3; ++i) typed[i] = records.asMoney(QLatin1String(typedColumns[i]));
  const Checkout before = last_.checkouts.count(id) ? last_.checkouts.at(id) : Checkout();
  beforeSave();
  const qlonglong lastBefore = conn().scalar(QStringLiteral("select max(id) from tf")).toLongLong();
  const qlonglong auditBefore = lastAuditId();
  const Held held = holdRow(QStringLiteral("tf"), records);
  const QString r = readingsOnly ? checkout::SaveReadings(*dm_, records) : checkout::SaveRecord(*dm_, records);
  checkStoredAsHeld(QStringLiteral("a check-out record's correction"), held, r.isEmpty(), {"tfje", "dxze", "yj"});
  if (records.state() != db::Query::State::Browse) records.cancel();
  if (!r.isEmpty()) return refused(r);
  if (adding) id = records.asInt("id");
  if (adding && !id) id = conn().scalar(QStringLiteral("select max(id) from tf")).toLongLong();
  // A record added and saved without a word is stored, as a new row.
  if (adding && id <= lastBefore)
    otherViolations_.push_back({QStringLiteral("check-out record correction: an added record is stored"),
                                QStringLiteral("tf"), QStringLiteral("a row after %1").arg(lastBefore),
                                QStringLiteral("none")});
  if (!adding) checkNotReviewed(QStringLiteral("tf"), id);
  if (adding) checkAddedCheckoutRecord(id);
  const QString action = readingsOnly ? QStringLiteral("修改退房水电刻度")
                         : home       ? (adding ? QStringLiteral("新增") : QStringLiteral("修改"))
                                      : (adding ? QStringLiteral("新增退房数据") : QStringLiteral("修改退房数据"));
  checkAuditRow(QStringLiteral("a check-out record's correction"), auditBefore, action,
                conn().scalar(QStringLiteral("select fw_code from tf where id=%1").arg(id)).toString());
  if (readingsOnly) checkRecordReadingsStored(id, meter, typedReading, typedUsage);
  // What was stored, by the model's own arithmetic.
  db::Query stored(&conn());
  stored.open(QStringLiteral("select * from tf where id=%1").arg(id));
  const QString where = stored.asString("fw_code") + QStringLiteral(" tf %1").arg(id);
  auto fail = [&](const QString& invariant, Money expected, Money actual) {
    otherViolations_.push_back({QStringLiteral("check-out record correction: ") + invariant, where, expected.toText(),
                                actual.toText()});
  };
  auto sum = [&](std::initializer_list<const char*> columns) {
    Money m;
    for (const char* col : columns) m += stored.asMoney(QLatin1String(col));
    return m;
  };
  if (readingsOnly) {
    const Money fees = sum({"rsfy", "lsfy", "ydfy", "mqfy"});
    Money was;
    for (const Money& f : before.meterFees) was += f;
    if (otherWhat_.isEmpty()) {
      if (stored.asMoney("tfje") != before.refund) fail(QStringLiteral("a readings correction keeps the refund"), before.refund, stored.asMoney("tfje"));
      if (fees != was) fail(QStringLiteral("a readings correction keeps the meter fees"), was, fees);
    }
  } else if (home) {
    if (stored.asMoney("tfje") != typedRefund) fail(QStringLiteral("lodgehome keeps the refund as typed"), typedRefund, stored.asMoney("tfje"));
  } else {
    const Money deposits = sum({"yj1", "yj2", "yj3", "yj4"});
    if (stored.asMoney("yj") != deposits) fail(QStringLiteral("the deposits are the four deposits"), deposits, stored.asMoney("yj"));
    const Money refund = (deposits - sum({"thfz", "wyj", "yskye", "dsf", "swf", "field1", "field2", "field3", "field4",
                                          "field5", "field6", "rsfy", "lsfy", "ydfy", "mqfy"}))
                             .round(dm_->appSettings().RoundToYuan);
    if (stored.asMoney("tfje") != refund)
      fail(QStringLiteral("the refund is the deposits less what the stay still owes"), refund, stored.asMoney("tfje"));
  }
  if (!readingsOnly)
    for (int i = 0; i < 3; ++i)
      if (stored.asMoney(QLatin1String(typedColumns[i])) != typed[i])
        fail(QStringLiteral("the amounts typed are stored (%1)").arg(QLatin1String(typedColumns[i])), typed[i],
             stored.asMoney(QLatin1String(typedColumns[i])));
  return done(QStringLiteral("check-out record %1 %2: %3").arg(id).arg(adding ? QStringLiteral("added") : QStringLiteral("corrected"), what));
}

}  // namespace sim
