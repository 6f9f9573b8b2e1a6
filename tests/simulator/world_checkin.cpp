// The check-in window with every box the landlord may type, and the payment window's edit of an
// open bill's terms and charges: each box left in the order the window takes it.
#include "common/billing/bills/ctr_cb.h"
#include "common/billing/checkin/checkin.h"
#include "common/billing/payment/payment.h"
#include "common/engine/dm_api.h"
#include "common/engine/rent_periods.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {

// The payment types the program's boxes offer (the daily one and lodgehome's four-monthly among them).
QStringList Cycles(Program p) {
  return p == Program::Home ? rent::HomePaymentTypeTexts() : rent::PaymentTypeTexts();
}

// Whether bit n of the choice is set: which boxes the landlord types.
bool typed(int choice, int n) { return (choice >> n) & 1; }

}  // namespace

std::optional<Outcome> World::openVacantCheckin(const Command& c, const checkin::CheckinPolicy& policy, db::Query& row,
                                                const QString& phonePrefix, qlonglong* picked) {
  const qlonglong house = *picked = pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=false order by id"), c.a);
  if (!house) return nothing(QStringLiteral("no vacant house"));
  const QString r = checkin::NewCheckinRow(*dm_, row, QString::number(house), policy);
  if (!r.isEmpty()) return refused(r);
  checkProposedSettleDay(row, today_);
  const QList<qlonglong> clients = ids(QStringLiteral("select id from baseinfo where flag=2 order by id"));
  const qlonglong client = clients[c.b % clients.size()];
  row.setValue("kh_id", client);
  row.setValue("zkhname", conn().scalar(QStringLiteral("select name from baseinfo where id=%1").arg(client)).toString());
  row.setValue("lxdh", phonePrefix + QString::number(1000 + client));
  row.setValue("sfzh", QStringLiteral("44030119850101%1").arg(1000 + client));
  return std::nullopt;
}

std::optional<Outcome> World::totalAndSaveCheckin(db::Query& row, const checkin::CheckinPolicy& policy,
                                                   const checkin::CheckinSettings& settings, int receivedDraw) {
  // The window's totals, the money received typed where it is taken at check-in, then 保存; now
  // and then the received box is left as the totals filled it, or 保存 is clicked straight after
  // the last box, on the totals that box's recomputation left, or a charge box is left again after
  // the received one.
  const int how = (receivedDraw >> 5) % 4;
  if (how != 3) checkin::ComputeTotals(row, settings);
  if (!chargeLater() && how < 2) {
    row.setValue("hj", received(row.asMoney("ysje"), receivedDraw).toYuan());
    checkin::ReceivedChanged(row);
    // Now and then a charge box is left again after it: the totals, received box too, follow.
    if (how == 1 && (receivedDraw >> 7) % 4 == 0) checkin::ComputeTotals(row, settings);
  }
  const qlonglong house = row.asInt("fw_id");
  const QString terms = houseTerms(house);
  beforeSave();
  const bool termsChanged = houseTerms(house) != terms;
  const Held held = holdRow(QStringLiteral("client_into"), row);
  const checkin::SaveResult s = checkin::SaveCheckin(*dm_, row, policy);
  checkStoredAsHeld(QStringLiteral("a check-in"), held, s.saved, {});
  if (!s.saved) {
    checkSpaceRefusal(row, s.message);
    return refused(s.message);
  }
  checkTermsUnchanged(house, termsChanged);
  return std::nullopt;
}

Outcome World::checkInTyped(const Command& c) {
  const bool home = program_ == Program::Home;
  const checkin::CheckinPolicy policy = checkin::CheckinPolicy::forProduct(home ? ProductKind::Home : ProductKind::Desk);
  db::Query row;
  qlonglong house = 0;
  if (std::optional<Outcome> o = openVacantCheckin(c, policy, row, QStringLiteral("1380000"), &house)) return *o;
  const Deposits deposits = houseDeposits(house);
  QString r;
  QStringList what;

  // The cycle box first, then the header's dates, settlement day and rent, each left in turn.
  const QStringList cycles = Cycles(program_);
  const QString cycle = cycles[(c.b / 8) % cycles.size()];
  row.setValue("jzlx", cycle);
  r = checkin::CycleChanged(*dm_, row, policy);
  what << cycle;
  checkin::TypedDates dates;
  const int boxes = c.d;
  QDate start = today_.addDays(-((c.c / 3) % 40));
  // Now and then the last 1st, 2nd, 30th or 31st, the days the settlement day's rule turns on.
  if (((c.a >> 12) & 3) == 0) {
    const int day = std::array<int, 4>{1, 2, 30, 31}[(c.a >> 14) & 3];
    for (start = today_; start.day() != day;) start = start.addDays(-1);
  }
  if (r.isEmpty() && typed(boxes, 0)) {
    row.setValue("startdate", start);
    r = checkin::FollowStartDate(*dm_, row, dates, policy);
    if (r.isEmpty()) checkProposedSettleDay(row, start);
    what << QStringLiteral("from ") + start.toString(Qt::ISODate);
  }
  if (r.isEmpty() && typed(boxes, 1)) {
    static const char* const days[] = {"0", "1", "5", "15", "28", "29", "30", "31"};
    // Now and then today's day: the first reading can then fall on the check-in's own reading day.
    const QString day = ((c.d >> 13) & 3) == 1 ? QString::number(today_.day())
                                               : QString::fromLatin1(days[(c.c / 5) % 8]);
    row.setValue("jfdate", day);
    dates.settleDay = true;
    r = checkin::FollowStartDate(*dm_, row, dates, policy);
    what << QStringLiteral("day ") + day;
  }
  if (r.isEmpty() && typed(boxes, 2)) {
    // Now and then a contract that ends on its start day.
    const int months = 6 + (c.c / 7) % 19;
    const QDate end = months == 24 ? row.asDate("startdate") : row.asDate("startdate").addMonths(months).addDays(-1);
    row.setValue("enddate", end);
    dates.endDate = true;
    r = checkin::FollowStartDate(*dm_, row, dates, policy);
    what << QStringLiteral("to ") + end.toString(Qt::ISODate);
    // That contract's settlement day typed again after its end, another day than before.
    if (r.isEmpty() && months == 24 && typed(boxes, 1)) {
      const QString day = QString::number(1 + (c.c / 5) % 27);
      row.setValue("jfdate", day);
      r = checkin::FollowStartDate(*dm_, row, dates, policy);
      what << QStringLiteral("day ") + day;
    }
  }
  if (r.isEmpty() && typed(boxes, 3)) {
    const Money rent = row.asMoney("fwzj") + Money::fromYuan(50 * ((c.c / 11) % 7) - 150);
    row.setValue("fwzj", rent.toYuan());
    r = checkin::FollowStartDate(*dm_, row, dates, policy);
    what << QStringLiteral("rent ") + rent.toText();
  }
  if (!r.isEmpty()) return refused(r);
  // The rent-valid-until box has no handler of its own: what is typed is saved.
  if (typed(boxes, 4) && row.asDate("startdate").isValid()) {
    const QDate paidTo = row.asDate("startdate").addMonths(1 + (c.c / 13) % 6).addDays(-1 - (c.c / 17) % 3);
    row.setValue("zjyxq_zx", paidTo);
    what << QStringLiteral("rent valid until ") + paidTo.toString(Qt::ISODate);
  }
  if (typed(boxes, 5) && isOn(dm_->appSettings().FeeValidityPerItem)) {
    row.setValue("yxq1", row.asDate("startdate").addMonths(1 + (c.c / 19) % 3).addDays(-1));
    row.setValue("yxq2", row.asDate("startdate").addMonths(1 + (c.c / 23) % 3).addDays(-1));
    what << QStringLiteral("fee validities");
  }

  // The charges: fees, custom fees, deposits and the first rent, each recomputing the totals.
  const checkin::CheckinSettings settings = checkin::CheckinSettings::from(dm_->appSettings());
  if (typed(boxes, 6)) {
    row.setValue("rzds", 10.0 * ((c.c / 29) % 5));
    row.setValue("rzqt", 15.0 * ((c.c / 31) % 3));
    // lodgedesk's 合同租金: the contract's total, which the year dashboard measures collection by.
    if (!home) row.setValue("bszj", Money::fromFen(1200000 + 37 * (c.d % 997)).toYuan());
    for (int i = 1; i <= 6; ++i) row.setValue(QStringLiteral("field%1").arg(i), 5.0 * ((c.a >> i) % 4));
    checkin::ComputeTotals(row, settings);
    what << QStringLiteral("fees");
  }
  if (typed(boxes, 7)) {
    const int n = home ? 1 : 4;
    // One check-in in seven takes no deposit at all.
    for (int i = 1; i <= n; ++i)
      row.setValue(QStringLiteral("yj%1").arg(i), c.d % 7 ? 100.0 * ((c.a / (7 * i)) % 6) : 0.0);
    checkin::ComputeTotals(row, settings);
    what << QStringLiteral("deposits");
  }
  if (typed(boxes, 8)) {
    row.setValue("yjfy", (row.asMoney("yjfy") + Money::fromYuan(100 * ((c.c / 37) % 3) - 100)).toYuan());
    checkin::ComputeTotals(row, settings);
    what << QStringLiteral("first rent ") + row.asMoney("yjfy").toText();
  }
  if (typed(boxes, 9)) {
    const char* meters[] = {"rs", "ls", "df", "mq"};
    for (int m = 0; m < 4; ++m) row.setValue(meters[m], row.asFloat(meters[m]) + (c.a >> (2 * m)) % 4);
    what << QStringLiteral("readings");
  }
  // The residents box (1 to 6): the per-person water fee counts them.
  if (typed(boxes, 11)) {
    row.setValue("jznum", 1 + (c.c / 41) % 6);
    what << QStringLiteral("%1 residents").arg(row.asInt("jznum"));
  }
  // lodgehome's co-tenant boxes, one open for each resident but the tenant: clients who rent nothing now.
  if (home && typed(boxes, 12)) {
    // Now and then six residents, the later slots filled first: the fifth co-tenant too.
    if ((c.a >> 5) & 1) row.setValue("jznum", 6);
    const bool fromLast = (c.a >> 6) & 1;
    QList<qlonglong> free = ids(QStringLiteral("select id from baseinfo where flag=2 and id<>%1 and id not in "
                                               "(select kh_id from client_into where istrue=true) order by id")
                                    .arg(row.asInt("kh_id")));
    // Now and then another household's co-tenants first, who then live in this house as well.
    int offset = c.a;
    if ((c.a >> 7) & 1) {
      QList<qlonglong> elsewhere;
      for (int slot = 1; slot <= 5; ++slot)
        for (qlonglong id : ids(QStringLiteral("select kh_id%1 from client_into where istrue=true and kh_id%1>0 order by id").arg(slot)))
          if (free.contains(id) && !elsewhere.contains(id)) elsewhere << id;
      for (qlonglong id : free)
        if (!elsewhere.contains(id)) elsewhere << id;
      free = elsewhere;
      offset = 0;
    }
    const int open = std::clamp(static_cast<int>(row.asInt("jznum")), 1, 6) - 1;
    for (int i = 0; i < open && i < free.size(); ++i)
      row.setValue(QStringLiteral("kh_id%1").arg(fromLast ? open - i : i + 1), free[(offset + i) % free.size()]);
    what << QStringLiteral("%1 co-tenants").arg(std::min<int>(open, free.size()));
  }
  // lodgehome's picker lets a free parking space with the house, now and then in the second slot alone.
  if (home && typed(boxes, 10)) {
    const qlonglong space = pick(QStringLiteral("select id from fw_cw where expand10=false order by id"), c.a);
    const bool second = typed(boxes, 13);
    if (space) {
      row.setValue(second ? "cw_id1" : "cw_id", space);
      row.setValue(second ? "cw_code1" : "cw_code", conn().scalar(QStringLiteral("select code from fw_cw where id=%1").arg(space)));
      what << QStringLiteral("parking space %1%2").arg(space).arg(second ? QStringLiteral(" second") : QString());
    }
  }
  // Now and then the other operator's house window saves a rent step of this very house meanwhile.
  if (pendingOther_ && !home && (c.a >> 9) % 3 == 0) {
    pendingOther_ = Command{Kind::RentStep, c.a, c.b, c.c, c.d};
    pendingOther_->sameRow = true;
  }
  if (std::optional<Outcome> o = totalAndSaveCheckin(row, policy, settings, c.c)) return *o;
  checkUntypedTerms(house, typed(boxes, 1), typed(boxes, 2));
  if (!typed(boxes, 5) || !isOn(dm_->appSettings().FeeValidityPerItem)) checkFeeValidities(house);
  checkDailyCheckin(house, typed(boxes, 6), typed(boxes, 8));
  checkNewCheckinRow(house, deposits, typed(boxes, 1), typed(boxes, 7));
  return done(QStringLiteral("check-in on house %1 typed (%2): due %3, received %4")
                  .arg(house)
                  .arg(what.join(QStringLiteral(", ")), row.asMoney("ysje").toText(), row.asMoney("hj").toText()));
}

Outcome World::openBillTerms(const Command& c) {
  // Every other time on a bill whose stay has a later bill, which reads on from its date.
  const qlonglong id =
      pickPreferring(c.d % 2, kOpenBillWithLaterBill, QStringLiteral("select id from cb where isover=false order by id"), c.a);
  if (!id) return nothing(QStringLiteral("no open bill"));
  const bool round = dm_->appSettings().RoundToYuan;
  db::Query& bills = *dm_->dataset(QStringLiteral("cdsCb"));
  bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
  bills.edit();
  QString what, r;
  switch (c.b % 3) {
    case 0: {
      // The type box: a refused change puts the type back, and the bill is saved as it stands.
      const QStringList cycles = Cycles(program_);
      const QString before = bills.asString("jzlx");
      const QString cycle = cycles[(c.b / 3) % cycles.size()];
      bills.setValue("jzlx", cycle);
      r = bill::ChangePaymentType(bills, bill::BillSettings::of(*dm_));
      if (!r.isEmpty()) bills.setValue("jzlx", before);
      what = QStringLiteral("type ") + cycle;
      break;
    }
    case 1: {
      // The typed rent-valid-until date, recomputed as a type change.
      const QDate to = bills.asDate("zjyxq").isValid() ? bills.asDate("zjyxq") : today_;
      const QDate typedTo = to.addMonths((c.b / 3) % 4 - 1).addDays((c.c % 3) - 1);
      bills.setValue("zjyxq", typedTo);
      r = bill::ChangePaymentType(bills, bill::BillSettings::of(*dm_));
      what = QStringLiteral("rent valid until ") + typedTo.toString(Qt::ISODate);
      break;
    }
    default: {
      // The custom fee boxes, each recomputing the bill.
      for (int i = 1; i <= 6; ++i)
        if ((c.c >> i) & 1) bills.setValue(QStringLiteral("field%1").arg(i), 10.0 * ((c.c >> (i + 6)) % 5) + 0.1 * i);
      bill::RecomputeOpenBill(bills, round);
      what = QStringLiteral("charges, due ") + bills.asMoney("ysje").toText();
    }
  }
  if (!r.isEmpty()) what += QStringLiteral(" (refused: %1)").arg(r);
  beforeSave();
  const Held held = holdRow(QStringLiteral("cb"), bills);
  const QString saved = bill::SaveOpenBill(*dm_, bills);
  checkStoredAsHeld(QStringLiteral("an open bill's edit"), held, saved.isEmpty(), {"dxze"});
  if (bills.state() != db::Query::State::Browse) bills.cancel();
  if (!saved.isEmpty()) return refused(saved);
  // The rent checks take a bill whose terms were typed as it stands.
  if (c.b % 3 != 2) history_.termsEdited.insert(id);
  else history_.feesTyped.insert(id);
  return done(QStringLiteral("open bill %1: ").arg(id) + what);
}

}  // namespace sim
