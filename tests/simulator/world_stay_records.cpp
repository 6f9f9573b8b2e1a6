// The check-in correction window on current and ended stays: its lists, its review lock, the
// deposits, settlement day and contract end corrected, and an ended stay deleted; what each writes
// checked by the simulator's own arithmetic from the stay as it was.
#include <algorithm>
#include <utility>

#include "common/billing/checkin/checkin.h"
#include "common/billing/checkout/checkout.h"
#include "common/billing/checkout/room_change.h"
#include "common/billing/payment/settle.h"
#include "lodgehome/engine/home_reminders.h"
#include "common/engine/dm_api.h"
#include "common/engine/rent_periods.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {

QString day(const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("(none)"); }

// The columns of a check-in the correction keeps as the check-in's own terms.
struct OwnTerms {
  QString settleDay;  // jfdate_old
  QDate contractEnd;  // enddate_old
};

OwnTerms ownTermsOf(db::Connection& c, qlonglong stay) {
  db::Query q(&c);
  q.open(QStringLiteral("select jfdate_old,enddate_old from client_into where id=%1").arg(stay));
  if (q.isEmpty()) return {};
  return {q.isNull("jfdate_old") ? QString() : QString::number(q.asInt("jfdate_old")), q.asDate("enddate_old")};
}

// Every money column of the houses, bills, fees and check-outs: what deleting an ended stay must
// leave as it is.
QString moneyOfDocuments(const Snapshot& s) {
  QStringList out;
  for (const auto& [id, h] : s.houses)
    out << QStringLiteral("H%1 %2 %3 %4").arg(id).arg(h.let).arg(h.balance.toText(), day(h.paidTo));
  for (const auto& [id, b] : s.bills)
    out << QStringLiteral("B%1 %2 %3 %4 %5").arg(id).arg(b.current).arg(b.total.toText(), b.paid.toText(), b.balance.toText());
  for (const auto& [id, f] : s.fees) out << QStringLiteral("F%1 %2 %3").arg(id).arg(f.received.toText(), f.balance.toText());
  for (const auto& [id, t] : s.checkouts) out << QStringLiteral("T%1 %2 %3").arg(id).arg(t.refund.toText(), t.balance.toText());
  for (const auto& [id, t] : s.stays)
    if (t.current) out << QStringLiteral("I%1 %2 %3").arg(id).arg(t.due.toText(), t.balance.toText());
  return out.join(QLatin1Char('\n'));
}

}  // namespace

// The months of one period of lodgehome's own payment types, counted here: 0 for the daily type
// and for a text lodgehome has no cycle of (五月交租 or 八月交租 brought in from elsewhere), whose
// reminders step one month back. lodgedesk counts these types alike.
int HomePeriodMonths(const QString& cycle) {
  static const std::pair<const char*, int> cycles[] = {{"月交租", 1},  {"双月交租", 2}, {"季度交租", 3},
                                                       {"四月交租", 4}, {"半年交租", 6}, {"年交租", 12}};
  for (const auto& [name, months] : cycles)
    if (cycle == QString::fromUtf8(name)) return months;
  return 0;
}

QDate World::proposedReadingMonth(qlonglong house, const QDate& paidTo) {
  // The month shown, or without monthly utilities the month the house is paid up to; moved on to
  // the first month the stay can be read in, never back.
  const QDate shown = isOn(dm_->appSettings().UtilitiesMonthly) || !paidTo.isValid() ? today_ : paidTo;
  const QString proposed = shown.toString(QStringLiteral("yyyyMM"));
  const QString month = bill::ReadableMonthOf(conn(), QString::number(house), proposed);
  checkProposedReadingMonth(house, proposed, month);
  const QDate first = QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
  const QDate start = currentStayStart(house);
  if (!first.isValid() || month < proposed || (start.isValid() && month < start.toString(QStringLiteral("yyyyMM"))))
    otherViolations_.push_back({QStringLiteral("the reading window proposes a month from the one shown on, of the stay"),
                                QStringLiteral("house %1").arg(house), QStringLiteral("from %1").arg(proposed), month});
  return first.isValid() ? first : shown;
}

void World::checkoutDepositsTyped(db::Query& record, int choice, qlonglong house) {
  const bool one = checkout::CheckoutPolicy::forProduct(dm_->appState().Product).depositsOneColumn;
  // The window's list of the stay's extra fees with deposits: each a fee of the house with a deposit.
  db::Query fees(&conn());
  fees.open(QStringLiteral("select * from bfy where ") + checkout::StayExtraFeeCondition(conn(), record, one) +
            QStringLiteral(" order by expand9"));
  const Snapshot now = Snapshot::read(conn());
  for (fees.first(); !fees.eof(); fees.next()) {
    const auto f = now.fees.find(fees.asInt("id"));
    if (f == now.fees.end() || f->second.house != house || f->second.deposits == Money())
      otherViolations_.push_back({QStringLiteral("the check-out lists only the stay's extra fees with deposits"),
                                  QStringLiteral("house %1").arg(house), QStringLiteral("fees of the house with deposits"),
                                  QStringLiteral("bfy %1").arg(fees.asInt("id"))});
  }
  // The deposits the landlord types: lodgehome's one box as it stands, lodgedesk's four summed (the
  // check-out marks its stay's deposits as typed once the other operator's command has run).
  const Money round = Money::fromYuan(100 * (choice % 7)) + Money::fromYuan(0.01 * (choice % 97));
  if (one) {
    record.setValue("yj", round.toYuan());
    checkout::RecomputeRefund(record, dm_->appSettings().RoundToYuan, false);
  } else {
    Money sum;
    for (int i = 1; i <= 4; ++i) {
      const Money typed = (choice >> i) & 1 ? round + Money::fromYuan(i * 0.1) : record.asMoney(QStringLiteral("yj%1").arg(i));
      record.setValue(QStringLiteral("yj%1").arg(i), typed.toYuan());
      sum += typed;
    }
    checkout::RecomputeRefund(record, dm_->appSettings().RoundToYuan, true);
    if (record.asMoney("yj") != sum)
      otherViolations_.push_back({QStringLiteral("the check-out's deposit total is the sum of its deposit boxes"),
                                  QStringLiteral("house %1").arg(house), sum.toText(), record.asMoney("yj").toText()});
  }
}

std::optional<std::array<double, 4>> World::typeStartReadings(tenancy::RoomChange& change, int choice) {
  // Now and then the house picked to move to is the one moved from, which the window refuses.
  if ((choice >> 13) % 6 == 5) change.newHouseId = change.oldHouseId;
  const int how = choice % 4;
  if (how < 2) return std::nullopt;
  const std::array<QString, 4> left = tenancy::ReadingsLeftOnHouse(conn(), change.newHouseId);
  std::array<double, 4> typed{};
  for (int m = 0; m < 4; ++m) {
    typed[m] = left[m].toDouble() + 1000 * ((choice >> (m + 2)) & 1) + (choice >> 6) % 50;
    change.readings[m] = QString::number(typed[m], 'f', 0);
    // A reading of thousands typed with its comma now and then.
    if (typed[m] >= 1000 && (choice >> 9) & 1)
      change.readings[m].insert(change.readings[m].size() - 3, QLatin1Char(','));
  }
  if (how == 3 && (choice >> 10) % 3 == 0) {
    change.readings[(choice >> 12) % 4] = QStringLiteral("12a");
    return std::nullopt;
  }
  return typed;
}

void World::checkStartReadings(qlonglong house, const std::optional<std::array<double, 4>>& typed) {
  if (!typed) return;
  const Snapshot now = Snapshot::read(conn());
  const qlonglong stay = now.currentStay(house);
  if (!stay) return;
  const std::array<double, 4>& start = now.stays.at(stay).readings;
  for (int m = 0; m < 4; ++m)
    if (start[m] != (*typed)[m])
      otherViolations_.push_back({QStringLiteral("a room change's new stay starts from the readings typed"),
                                  QStringLiteral("client_into %1 meter %2").arg(stay).arg(m), QString::number((*typed)[m]),
                                  QString::number(start[m])});
}

Outcome World::editTenant(const Command& c) {
  const qlonglong house = pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=true order by id"), c.a);
  if (!house) return nothing(QStringLiteral("no let house"));
  const qlonglong client =
      conn().scalar(QStringLiteral("select top 1 kh_id from client_into where istrue=true and fw_id=%1 order by id desc").arg(house))
          .toLongLong();
  db::Query row(&conn());
  row.open(QStringLiteral("select * from baseinfo where flag=2 and istrue=true and id=%1").arg(client));
  if (row.isEmpty()) return nothing(QStringLiteral("no tenant on file for house %1").arg(house));
  row.edit();
  const QString phone = QStringLiteral("1390000%1").arg(c.c % 10000, 4, 10, QLatin1Char('0'));
  const QString idNumber = QStringLiteral("44030119900101%1").arg(c.d % 10000, 4, 10, QLatin1Char('0'));
  row.setValue("expand4", phone);
  row.setValue("expand2", idNumber);
  // Now and then the way of paying picked or cleared: the tenant's next bills carry it.
  if (c.b % 2) {
    const QList<qlonglong> ways = ids(QStringLiteral("select id from baseinfo where flag=305 order by id"));
    const int way = (c.b / 2) % (ways.size() + 1);
    row.setValue("sbsl1", way < ways.size() ? QVariant(ways[way]) : QVariant());
  }
  // Now and then the other operator corrects the same tenant's particulars before the save.
  if (!runningOther_ && c.d % 3 == 0) {
    pendingOther_ = Command{Kind::ChangeTenant, c.a, 3 + 4 * (c.b / 4), c.c + 1, c.d + 1};
    pendingOther_->sameRow = true;
  }
  focus_ = {QStringLiteral("baseinfo"), client, house};
  beforeSave();
  const QString before = moneyOfDocuments(Snapshot::read(conn()));
  const tenancy::Outcome r = tenancy::EditTenant(*dm_, row);
  if (row.state() != db::Query::State::Browse) row.cancel();
  if (r.done && focusChanged_)
    otherViolations_.push_back({QStringLiteral("a save decides on what is stored: a tenant another operator corrected after the "
                                               "window read him is refused"),
                                QStringLiteral("client %1").arg(client), QStringLiteral("the stale-row refusal"),
                                QStringLiteral("saved")});
  if (!r.done) return refused(r.message);
  db::Query stays(&conn());
  stays.open(QStringLiteral("select id,lxdh,sfzh from client_into where istrue=true and kh_id=%1").arg(client));
  for (stays.first(); !stays.eof(); stays.next())
    if (stays.asString("lxdh") != phone || stays.asString("sfzh") != idNumber)
      otherViolations_.push_back({QStringLiteral("the tenant's corrected phone and ID number reach their current stays"),
                                  QStringLiteral("client_into %1").arg(stays.asInt("id")), phone + QLatin1Char(' ') + idNumber,
                                  stays.asString("lxdh") + QLatin1Char(' ') + stays.asString("sfzh")});
  if (moneyOfDocuments(Snapshot::read(conn())) != before)
    otherViolations_.push_back({QStringLiteral("correcting a tenant's particulars moves no money"),
                                QStringLiteral("client %1").arg(client), QStringLiteral("unchanged"), QStringLiteral("changed")});
  return done(QStringLiteral("tenant %1 of house %2 corrected").arg(client).arg(house));
}

Outcome World::readingReminders(const Command&) {
  if (program_ != Program::Home) return nothing(QStringLiteral("no reading reminders in lodgedesk"));
  const bool monthly = dm_->appSettings().ReadMetersMonthly;
  RebuildReadingReminders(conn(), monthly);
  const Snapshot now = Snapshot::read(conn());
  db::Query due(&conn());
  due.open(QStringLiteral("select fw_id,jzlx,rs,ls,df,mq from wcb order by fw_id"));
  int n = 0;
  for (due.first(); !due.eof(); due.next(), ++n) {
    const qlonglong house = due.asInt("fw_id");
    const qlonglong stay = now.currentStay(house);
    if (!stay) continue;
    // The period before this month: one month back when read monthly or paid monthly (a daily or
    // unknown type counts as monthly), else the payment type's months back.
    const int months = HomePeriodMonths(due.asString("jzlx"));
    const QString before = today_.addMonths(monthly || months <= 1 ? -1 : -months).toString(QStringLiteral("yyyyMM"));
    std::array<double, 4> expected = now.stays.at(stay).readings;
    qlonglong newest = 0;
    for (const auto& [id, b] : now.bills)
      if (b.house == house && b.current && b.month == before && id > newest) newest = id, expected = b.readings;
    const char* const meters[4] = {"rs", "ls", "df", "mq"};
    for (int m = 0; m < 4; ++m)
      if (due.asFloat(meters[m]) != expected[m])
        otherViolations_.push_back({QStringLiteral("reading reminders: a house starts from its newest bill of the period before"),
                                    QStringLiteral("house %1 meter %2 (%3, bill %4)").arg(house).arg(m).arg(before).arg(newest),
                                    QString::number(expected[m]), QString::number(due.asFloat(meters[m]))});
  }
  return done(QStringLiteral("reading reminders: %1 houses due").arg(n));
}

Outcome World::settleUnsetRentDate(const Command& c) {
  const qlonglong house = pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=true order by id"), c.a);
  if (!house) return nothing(QStringLiteral("no let house"));
  // The landlord's hand clears the rent date (强行变更); the settle window then refuses; the hand
  // puts the date back. Nothing of the settle may stay written.
  const QVariant paidTo = conn().scalar(QStringLiteral("select zjyxq from baseinfo where id=%1").arg(house));
  conn().executeNative(QStringLiteral("UPDATE baseinfo SET zjyxq=NULL WHERE id=?1"), {house});
  handOver(house);
  db::Query& bills = *dm_->dataset(QStringLiteral("cdsCb"));
  const bill::SettleStart s = bill::StartSettle(*dm_, bills, QString::number(house));
  if (bills.state() != db::Query::State::Browse) bills.cancel();
  conn().executeNative(QStringLiteral("UPDATE baseinfo SET zjyxq=?1 WHERE id=?2"), {paidTo, house});
  const QString code = conn().scalar(QStringLiteral("select code from baseinfo where id=%1").arg(house)).toString();
  if (s.next == bill::SettleStart::Next::EnterReadings || !s.message.startsWith(code) ||
      !s.message.contains(QStringLiteral("租金有效期没有设置")))
    otherViolations_.push_back({QStringLiteral("a house without a rent date is not settled"), code,
                                QStringLiteral("refused: the rent date is not set"), s.message});
  return refused(s.message);
}

bool World::reviewLockLets(db::Query& row) {
  operator_.last.clear();
  return dm_->CheckReviewLock(row);
}

bool World::listedAsWindowLists(bool history, qlonglong house) {
  // The window's list: the stays of the history or the current ones, filtered by a house code;
  // each the model knows of that kind and house appears once.
  const QString code = house ? conn().scalar(QStringLiteral("select code from baseinfo where id=%1").arg(house)).toString()
                             : QString();
  db::Query list(&conn());
  list.open(checkin::RecordsSql(code, QString(), QString(), history, QString(), dm_->appState().Product));
  QList<qlonglong> listed, expected;
  for (list.first(); !list.eof(); list.next()) listed << list.asInt("id");
  const Snapshot now = Snapshot::read(conn());
  for (const auto& [id, t] : now.stays) {
    const QString stayCode = now.houses.count(t.house) ? now.houses.at(t.house).code : QString();
    if (t.current != history && (code.isEmpty() || stayCode.contains(code))) expected << id;
  }
  std::sort(listed.begin(), listed.end());
  // lodgehome's number box finds a stay by its id: a number typed with letters finds none.
  if (dm_->appState().Product == ProductKind::Home) {
    list.open(checkin::RecordsSql(QString(), QString(), QString(), history, QStringLiteral("No.%1").arg(house),
                                  ProductKind::Home));
    if (!list.isEmpty())
      otherViolations_.push_back({QStringLiteral("lodgehome's check-in records by a number with letters find none"),
                                  QStringLiteral("No.%1").arg(house), QStringLiteral("no stay"),
                                  QStringLiteral("client_into %1").arg(list.asInt("id"))});
  }
  if (listed == expected) return true;
  auto text = [](const QList<qlonglong>& ids) {
    QStringList t;
    for (qlonglong id : ids) t << QString::number(id);
    return t.join(QLatin1Char(' '));
  };
  otherViolations_.push_back({QStringLiteral("the check-in correction lists each stay of its kind and house once"),
                              QStringLiteral("%1 stays of house %2").arg(history ? "ended" : "current").arg(house),
                              text(expected), text(listed)});
  return false;
}

Outcome World::correctStayRecord(const Command& c) {
  // 入住纠正: the list of current stays or (历史) of ended ones, now and then of one house; 编辑 on
  // a stay (refused when another operator reviewed it), its deposits, settlement day or contract
  // end typed, the totals recomputed as the window does on leaving the boxes, 保存.
  const bool home = program_ == Program::Home;
  const bool history = c.b % 3 == 0;
  const qlonglong id = pick(QStringLiteral("select id from client_into where istrue=%1 order by id")
                                .arg(history ? QStringLiteral("false") : QStringLiteral("true")),
                            c.a);
  if (!id) return nothing(history ? QStringLiteral("no ended stay") : QStringLiteral("no current stay"));
  const qlonglong house = conn().scalar(QStringLiteral("select fw_id from client_into where id=%1").arg(id)).toLongLong();
  listedAsWindowLists(history, (c.b / 3) % 2 ? house : 0);
  db::Query row(&conn());
  row.open(checkin::RowByIdSql(QStringLiteral("client_into"), QString::number(id)));
  if (!reviewLockLets(row)) return refused(operator_.last);
  const Snapshot was = Snapshot::read(conn());
  const Stay& stay = was.stays.at(id);
  const OwnTerms ownBefore = ownTermsOf(conn(), id);
  row.edit();
  QStringList what;
  const int boxes = c.c % 8;
  if (boxes & 1) {
    // The deposits, with odd fen.
    for (int i = 1; i <= 4; ++i)
      if ((c.d >> i) & 1) row.setValue(QStringLiteral("yj%1").arg(i), 100.0 * ((c.d >> (i + 4)) % 5) + 0.35 * i);
    if (home) checkin::SumDeposits(row);
    else checkin::ComputeCorrectionTotals(row, dm_->appSettings().RoundToYuan);
    what << QStringLiteral("deposits %1").arg(row.asMoney("sbyj").toText());
  }
  // The terms only where no paid bill with rent renewed them: a current stay's terms are then the
  // check-in's, and the model takes the corrected ones as the check-in's own.
  bool renewed = false;
  if (!history)
    for (const Bill* b : PaidBillsOfStay(was, history_, id))
      if (b->rent > Money()) renewed = true;
  const bool termsFree = history || !renewed;
  if ((boxes & 2) && termsFree) {
    static const int days[] = {0, 1, 5, 10, 15, 20, 28};
    const int d = days[(c.d / 7) % 7];
    row.setValue("jfdate", QString::number(d));
    what << QStringLiteral("day %1").arg(d);
  }
  if ((boxes & 4) && termsFree) {
    const QDate end = (stay.contractEnd.isValid() ? stay.contractEnd : stay.start.addYears(1)).addMonths((c.d / 49) % 7 - 2);
    row.setValue("enddate", end);
    what << QStringLiteral("contract end ") + day(end);
  }
  // lodgehome's co-tenant boxes of a current stay: the first filled slot emptied, the fifth given
  // a client who rents no house now.
  QList<qlonglong> dropped;
  const bool coTenants = home && !history && (c.c / 8) % 4 == 3;
  if (coTenants) {
    for (int i = 1; i <= 5 && dropped.isEmpty(); ++i)
      if (row.asInt(QStringLiteral("kh_id%1").arg(i)) > 0) {
        dropped << row.asInt(QStringLiteral("kh_id%1").arg(i));
        row.setValue(QStringLiteral("kh_id%1").arg(i), 0);
      }
    const QList<qlonglong> free = ids(QStringLiteral("select id from baseinfo where flag=2 and id not in "
                                                     "(select kh_id from client_into where istrue=true) order by id"));
    if (!free.isEmpty()) {
      row.setValue("jznum", 6);
      row.setValue("kh_id5", free[c.d % free.size()]);
    }
    what << QStringLiteral("co-tenants");
  }
  // The tenant box of a current stay: another client on file, one no current stay names, picked as
  // the window's picker fills the stay's name, phone and ID number. The stay's bills and the
  // deposits the former tenant paid with extra fees stay the stay's; the former tenant no longer
  // lives in the house.
  bool newTenant = false;
  if (!history && (c.c / 32) % 4 == 1) {
    QString slots;
    for (const char* slot : {"kh_id", "kh_id1", "kh_id2", "kh_id3", "kh_id4", "kh_id5"})
      slots += QStringLiteral(" and id not in (select %1 from client_into where istrue=true)").arg(QLatin1String(slot));
    const QList<qlonglong> free = ids(QStringLiteral("select id from baseinfo where flag=2%1 order by id").arg(slots));
    if (!free.isEmpty()) {
      const qlonglong client = free[(c.d / 3) % free.size()];
      db::Query k(&conn());
      k.open(QStringLiteral("select name,expand4,expand2 from baseinfo where id=%1").arg(client));
      dropped << row.asInt("kh_id");
      newTenant = true;
      row.setValue("kh_id", client);
      row.setValue("zkhname", k.asString("name"));
      row.setValue("lxdh", k.asString("expand4"));
      row.setValue("sfzh", k.asString("expand2"));
      what << QStringLiteral("tenant %1").arg(client);
    }
  }
  // Now and then 实收 typed, a little less than the amount due or more, the balance worked out as
  // the window does on leaving the box.
  if ((c.c >> 9) % 4 == 1) {
    const Money received = row.asMoney("ysje") + Money::fromFen(3550 * ((c.d >> 10) % 4) - 7035);
    row.setValue("hj", (received < Money() ? Money() : received).toYuan());
    checkin::ReceivedChanged(row);
    what << QStringLiteral("received %1").arg(row.asMoney("hj").toText());
  }
  if (what.isEmpty()) {
    row.setValue("memo", QStringLiteral("memo %1").arg(c.c));
    what << QStringLiteral("memo");
  }
  const QString typedDay = row.asString("jfdate");
  const QDate typedEnd = row.asDate("enddate");
  // Now and then 有效 ticked on an ended stay of a house another stay lets now.
  const QString othersLetting =
      QStringLiteral("select count(*) from client_into where istrue=true and fw_id=%1 and id<>%2").arg(house).arg(id);
  const bool revived = history && (c.c / 128) % 4 == 2 && conn().scalar(othersLetting).toInt() > 0;
  if (revived) {
    row.setValue("istrue", true);
    what << QStringLiteral("有效");
  }
  beforeSave();
  const bool currentAtSave =
      conn().scalar(QStringLiteral("select count(*) from client_into where istrue=true and id=%1").arg(id)).toInt() > 0;
  const Held held = holdRow(QStringLiteral("client_into"), row);
  const checkin::SaveResult r =
      checkin::SaveCorrection(*dm_, row, checkin::CheckinPolicy::forProduct(home ? ProductKind::Home : ProductKind::Desk));
  checkStoredAsHeld(QStringLiteral("a check-in's correction"), held, r.saved, {"dxze", "tq_ts", "cs_cb_date", "enddate_old", "jfdate_old"});
  if (revived && r.saved && conn().scalar(othersLetting).toInt() > 0)
    listViolation(QStringLiteral("an ended stay is not made current again while another stay lets its house"),
                  QStringLiteral("client_into %1").arg(id), checkin::kAnotherCurrentTenancy, QStringLiteral("saved"));
  // Refused, it says the house is let to another stay, which it is.
  if (revived && !r.saved && r.message == checkin::kEndedTenancyStaysEnded && conn().scalar(othersLetting).toInt() > 0)
    listViolation(QStringLiteral("an ended stay made current is refused as its house is let to another"),
                  QStringLiteral("client_into %1").arg(id), checkin::kAnotherCurrentTenancy, r.message);
  // A refusal as of an ended or a current stay is decided on the stay as stored at the save.
  const bool asEnded = r.message == checkin::kAnotherCurrentTenancy || r.message == checkin::kEndedTenancyStaysEnded;
  if (!r.saved && (asEnded ? currentAtSave : r.message == checkin::kCurrentTenancyEndsByCheckout && !currentAtSave))
    listViolation(QStringLiteral("a check-in correction is refused as of an ended or current stay only when it is one as stored"),
                  QStringLiteral("client_into %1").arg(id), currentAtSave ? QStringLiteral("current") : QStringLiteral("ended"),
                  r.message);
  if (revived && r.saved) return done(QStringLiteral("ended stay %1 made current").arg(id));
  if (!r.saved) return refused(r.message + QStringLiteral(" (") + what.join(QStringLiteral(", ")) + QLatin1Char(')'));
  checkNotReviewed(QStringLiteral("client_into"), id);
  checkReadingsStartOnStart(id);
  if ((coTenants || newTenant) && otherWhat_.isEmpty()) checkCoTenantsLinked(id, house, dropped);

  // What the save stored, by the model's arithmetic from the stay as it was.
  const Snapshot now = Snapshot::read(conn());
  const Stay& t = now.stays.at(id);
  const QString where = QStringLiteral("client_into %1").arg(id);
  auto fail = [&](const QString& invariant, const QString& expected, const QString& actual) {
    otherViolations_.push_back({invariant, where, expected, actual});
  };
  if (t.depositTotal != t.deposits)
    fail(QStringLiteral("check-in correction: the deposit total is the sum of the deposits"), t.deposits.toText(),
         t.depositTotal.toText());
  // The other operator may have changed the stay before the save: the save refuses then, so the
  // stay is compared with itself as this window read it.
  const bool round = dm_->appSettings().RoundToYuan;
  Money charges = stay.firstRent + stay.tvFee + stay.otherFee;
  for (const Money& f : stay.customFees) charges += f;
  const Money due = home ? stay.due
                         : stay.due - (charges + stay.deposits).round(round) + (charges + t.deposits).round(round);
  if (t.due != due)
    fail(QStringLiteral("check-in correction: the amount due changes by the deposits' change only"), due.toText(),
         t.due.toText());
  if (t.balance != t.due - t.received && !home)
    fail(QStringLiteral("check-in correction: the balance is the amount due less what was received"),
         (t.due - t.received).toText(), t.balance.toText());
  // The check-in's own terms follow a corrected settlement day or contract end, else stay as kept.
  const OwnTerms own = ownTermsOf(conn(), id);
  const QString storedDay = stay.settleDay >= 0 ? QString::number(stay.settleDay) : QString();
  const QString wantDay = typedDay.trimmed() != storedDay ? QString::number(typedDay.toInt()) : ownBefore.settleDay;
  const QDate wantEnd = typedEnd != stay.contractEnd ? typedEnd : ownBefore.contractEnd;
  if (own.settleDay != wantDay || own.contractEnd != wantEnd)
    fail(QStringLiteral("check-in correction: the check-in's own terms follow a corrected day or contract end"),
         wantDay + QLatin1Char(' ') + day(wantEnd), own.settleDay + QLatin1Char(' ') + day(own.contractEnd));
  // The other operator may have paid a bill with rent of the stay meanwhile without changing its
  // row: its renewed terms then stand, and the landlord corrects the terms back by hand.
  bool renewedNow = false;
  if (!history)
    for (const Bill* b : PaidBillsOfStay(now, history_, id))
      if (b->rent > Money()) renewedNow = true;
  if (renewedNow && !renewed && (t.settleDay != stay.settleDay || t.contractEnd != stay.contractEnd)) {
    db::Query back(&conn());
    back.open(checkin::RowByIdSql(QStringLiteral("client_into"), QString::number(id)));
    back.edit();
    back.setValue("jfdate", stay.settleDay >= 0 ? QVariant(stay.settleDay) : QVariant());
    back.setValue("enddate", stay.contractEnd.isValid() ? QVariant(stay.contractEnd) : QVariant());
    back.setValue("jfdate_old", ownBefore.settleDay.isEmpty() ? QVariant() : QVariant(ownBefore.settleDay.toInt()));
    back.setValue("enddate_old", ownBefore.contractEnd.isValid() ? QVariant(ownBefore.contractEnd) : QVariant());
    back.post();
    what << QStringLiteral("terms put back by hand after the other operator's payment");
  } else if (!history && !renewed && !renewedNow && history_.checkinTerms.contains(id)) {
    // A current stay no paid bill renewed holds its check-in's terms: corrected, they are the
    // check-in's own now, and a deleted payment takes it back to them.
    History::Terms& terms = history_.checkinTerms[id];
    terms.settleDay = t.settleDay;
    terms.contractEnd = t.contractEnd;
  }
  return done(QStringLiteral("%1 stay %2 corrected: %3").arg(history ? "ended" : "current").arg(id).arg(what.join(QStringLiteral(", "))));
}

Outcome World::deleteEndedStay(const Command& c) {
  // 删除 on a stay of the history list: the record of a past stay goes alone, its money stays
  // where its check-out settled it. A stay a room change moved on is left: its documents count to
  // the stay it moved into, through it.
  const qlonglong id = pick(
      QStringLiteral("select id from client_into where istrue=false and coalesce(moved_to,0)=0 order by id"), c.a);
  if (!id) return nothing(QStringLiteral("no ended stay"));
  listedAsWindowLists(true, 0);
  db::Query row(&conn());
  row.open(checkin::RowByIdSql(QStringLiteral("client_into"), QString::number(id)));
  QString message;
  operator_.last.clear();
  beforeSave();
  const QString before = moneyOfDocuments(Snapshot::read(conn()));
  const qlonglong house = row.asInt("fw_id");
  const QString contract = row.asString("hth");
  if (!checkin::DeleteTenancy(*dm_, row, &message)) return refused(message.isEmpty() ? operator_.last : message);
  checkDeletedStayDocuments(house, contract, QString(), true);
  const Snapshot now = Snapshot::read(conn());
  if (now.stays.count(id))
    otherViolations_.push_back({QStringLiteral("an ended stay deleted is gone"), QStringLiteral("client_into %1").arg(id),
                                QStringLiteral("deleted"), QStringLiteral("still stored")});
  // Only the stay's row (and its audit row) goes: the other operator's command ran before this
  // snapshot, so any change is the deletion's.
  const QString after = moneyOfDocuments(now);
  if (after != before)
    otherViolations_.push_back({QStringLiteral("deleting an ended stay moves no money"), QStringLiteral("client_into %1").arg(id),
                                before, after});
  return done(QStringLiteral("ended stay %1 deleted").arg(id));
}

}  // namespace sim
