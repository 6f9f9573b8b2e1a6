// Bookings in the base-data editor's booking page (订房登记): a booking added for a house, one
// corrected (amount and day) or deleted through the commands its buttons run; and the check that
// every deposit offset gives back exactly what its booking took.
#include "common/engine/dm_api.h"
#include "common/houses/baseinfo_commands.h"
#include "common/houses/baseinfo_pages.h"
#include "common/houses/ubaseinfo.h"
#include "common/houses/u_df.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {

// A booking row as the list shows it: amount, day and the booking it offsets (0 for a booking).
struct BookingRow {
  Money amount;
  QDate day;
  qlonglong offsets = 0;
  bool operator==(const BookingRow&) const = default;
};

std::optional<BookingRow> storedBooking(db::Connection& c, qlonglong id) {
  db::Query q(&c);
  q.open(QStringLiteral("select expand12,expand9,main_tree from baseinfo where flag=29 and id=%1").arg(id));
  if (q.isEmpty()) return std::nullopt;
  return BookingRow{q.asMoney("expand12"), q.asDate("expand9"), q.asInt("main_tree")};
}

}  // namespace

void World::clickOffsetRow(qlonglong booking, bool deleting) {
  const qlonglong row =
      conn().scalar(QStringLiteral("select max(id) from baseinfo where flag=29 and main_tree=%1").arg(booking)).toLongLong();
  if (!row) return;
  const RecordKind& kind =
      *BaseinfoKindOf(BaseinfoCode::Booking, program_ == Program::Home ? ProductKind::Home : ProductKind::Desk);
  EditorForm form;
  BaseinfoCommands commands(*dm_, form);
  db::Query& list = *dm_->dataset(QLatin1String(kind.dataset));
  list.open(QStringLiteral("select * from baseinfo where flag=29 order by id"));
  for (list.first(); !list.eof() && list.asInt("id") != row; list.next()) {
  }
  if (list.eof()) return;
  operator_.last.clear();
  bool allowed = false;
  if (deleting) {
    commands.Delete(kind, list);
  } else {
    allowed = commands.Edit(kind, list);
    if (list.state() != db::Query::State::Browse) list.cancel();
  }
  checkBookingChange(row, true, deleting, allowed, !storedBooking(conn(), row));
}

Outcome World::editBooking(const Command& c) {
  const RecordKind& kind =
      *BaseinfoKindOf(BaseinfoCode::Booking, program_ == Program::Home ? ProductKind::Home : ProductKind::Desk);
  const QList<qlonglong> rows = ids(QStringLiteral("select id from baseinfo where flag=29 order by id"));
  // 0 add (always while there is none), 1 and 2 correct, 3 delete.
  const int action = rows.isEmpty() ? 0 : c.b % 4;
  const int index = rows.isEmpty() ? 0 : c.c % rows.size();
  const qlonglong picked = action >= 1 ? rows[index] : 0;
  // The other operator works on the same booking most of the time: its offset, its correction or
  // its deletion picks the row this window shows.
  if (pendingOther_ && picked && (pendingOther_->kind == Kind::OffsetBooking || pendingOther_->kind == Kind::EditBooking) &&
      c.d % 4 != 0) {
    if (pendingOther_->kind == Kind::OffsetBooking) pendingOther_->a = index;
    else pendingOther_->c = index;
  }
  EditorForm form;
  BaseinfoCommands commands(*dm_, form);
  db::Query& list = *dm_->dataset(QLatin1String(kind.dataset));
  list.open(QStringLiteral("select * from baseinfo where flag=29 order by id"));
  // An amount typed with its fen; every fourth one a yuan or less.
  const Money amount = Money::fromFen(c.d % 4 == 0 ? 1 + (c.d / 4) % 100 : 100 + (qlonglong(c.d) * 53) % 200000);
  const QDate day = today_.addDays(-(c.d % 20));
  operator_.last.clear();

  if (!picked) {
    commands.Add(kind, list);
    const qlonglong house = pick(QStringLiteral("select id from baseinfo where flag=4 order by id"), c.a);
    handOver(house);
    ApplyPickedHouse(*dm_, kind, list);
    const QString booker = QStringLiteral("订房人%1").arg(c.a % 5), phone = QStringLiteral("1380000%1").arg(1000 + c.a % 5);
    list.setValue("name", booker);
    list.setValue("expand1", phone);
    list.setValue("expand12", amount.toPlainText());
    list.setValue("expand9", day);
    const qlonglong id = list.asInt("id");
    beforeSave();
    if (!commands.Save(kind, list)) {
      if (list.state() != db::Query::State::Browse) list.cancel();
      return refused(operator_.last);
    }
    const std::optional<BookingRow> stored = storedBooking(conn(), id);
    checkBookingMark(house, booker, phone);
    if (!stored || *stored != BookingRow{amount, day, 0})
      otherViolations_.push_back({QStringLiteral("a booking is stored as its window saved it"), QStringLiteral("booking %1").arg(id),
                                  QStringLiteral("%1 on %2").arg(amount.toText(), day.toString(Qt::ISODate)),
                                  stored ? QStringLiteral("%1 on %2").arg(stored->amount.toText(), stored->day.toString(Qt::ISODate))
                                         : QStringLiteral("(none)")});
    return done(QStringLiteral("booking %1 of %2 on house %3").arg(id).arg(amount.toText()).arg(house));
  }

  for (list.first(); !list.eof() && list.asInt("id") != picked; list.next()) {
  }
  if (list.eof()) return nothing(QStringLiteral("no booking"));
  const std::optional<BookingRow> shown = storedBooking(conn(), picked);
  // A booking with its offset, or an offset row, stays as the ledger took and gave it back.
  const bool offset = shown && (shown->offsets > 0 ||
                                conn().scalar(QStringLiteral("select count(*) from baseinfo where flag=29 and main_tree=%1")
                                                  .arg(picked)).toInt() > 0);
  // What was stored when the save ran: a save that went through decided on the row as the window
  // read it, never on an offset made meanwhile.
  auto decidedOnStored = [&](const QString& what, const std::optional<BookingRow>& atSave, bool offsetAtSave) {
    if (atSave != shown || offsetAtSave)
      otherViolations_.push_back({QStringLiteral("a booking is changed only as the window read it and while no offset "
                                                 "gives it back"),
                                  QStringLiteral("booking %1").arg(picked), QStringLiteral("refused"), what});
  };
  auto offsetNow = [&] {
    return conn().scalar(QStringLiteral("select count(*) from baseinfo where flag=29 and (main_tree=%1 or (id=%1 and main_tree>0))")
                             .arg(picked)).toInt() > 0;
  };
  if (action == 3) {
    beforeSave();
    const std::optional<BookingRow> atSave = storedBooking(conn(), picked);
    const bool offsetAtSave = offsetNow();
    commands.Delete(kind, list);
    checkBookingChange(picked, offsetAtSave, true, false, !storedBooking(conn(), picked));
    // A refusal says so: the booking may be gone all the same, when the other operator's restore
    // gave back a file without it (a refused command must then leave that file as it was).
    if (storedBooking(conn(), picked) || !operator_.last.isEmpty())
      return refused(operator_.last.isEmpty() ? QStringLiteral("not deleted") : operator_.last);
    decidedOnStored(QStringLiteral("deleted"), atSave, offsetAtSave);
    return done(QStringLiteral("booking %1 deleted").arg(picked));
  }
  const bool editable = commands.Edit(kind, list);
  checkBookingChange(picked, offset, false, editable, false);
  if (!editable) {
    if (!offset)
      otherViolations_.push_back({QStringLiteral("a booking without an offset may be corrected"), QStringLiteral("booking %1").arg(picked),
                                  QStringLiteral("edited"), operator_.last});
    return refused(operator_.last);
  }
  BookingRow typed = *shown;
  if (c.c % 3 != 1) typed.amount = amount;
  if (c.c % 3 != 0) typed.day = day;
  list.setValue("expand12", typed.amount.toPlainText());
  list.setValue("expand9", typed.day);
  beforeSave();
  const std::optional<BookingRow> atSave = storedBooking(conn(), picked);
  const bool offsetAtSave = offsetNow();
  if (!commands.Save(kind, list)) {
    if (list.state() != db::Query::State::Browse) list.cancel();
    return refused(operator_.last);
  }
  decidedOnStored(QStringLiteral("saved"), atSave, offsetAtSave);
  const std::optional<BookingRow> stored = storedBooking(conn(), picked);
  if (stored != typed)
    otherViolations_.push_back({QStringLiteral("a booking is stored as its window saved it"), QStringLiteral("booking %1").arg(picked),
                                QStringLiteral("%1 on %2").arg(typed.amount.toText(), typed.day.toString(Qt::ISODate)),
                                stored ? QStringLiteral("%1 on %2").arg(stored->amount.toText(), stored->day.toString(Qt::ISODate))
                                       : QStringLiteral("(none)")});
  return done(QStringLiteral("booking %1 corrected to %2 on %3").arg(picked).arg(typed.amount.toText(),
                                                                               typed.day.toString(Qt::ISODate)));
}

void World::checkBookings(std::vector<Violation>* out) {
  // Each offset gives back its booking's amount, negated, once: the ledger's deposit column nets
  // the booking to 0.
  db::Query q(&conn());
  q.open(QStringLiteral("select id,expand12,main_tree from baseinfo where flag=29 order by id"));
  std::map<qlonglong, Money> bookings;
  std::map<qlonglong, QList<Money>> offsets;
  for (q.first(); !q.eof(); q.next()) {
    if (q.asInt("main_tree") > 0) offsets[q.asInt("main_tree")] << q.asMoney("expand12");
    else bookings[q.asInt("id")] = q.asMoney("expand12");
  }
  for (const auto& [booking, amounts] : offsets) {
    const auto b = bookings.find(booking);
    const QString expected = b == bookings.end() ? QStringLiteral("(its booking)") : (-b->second).toText();
    if (amounts.size() != 1 || b == bookings.end() || amounts.first() != -b->second) {
      QStringList got;
      for (Money m : amounts) got << m.toText();
      out->push_back({QStringLiteral("a booking offset gives back the booking's amount, negated, once"),
                      QStringLiteral("booking %1").arg(booking), expected, got.join(QLatin1Char(','))});
    }
  }
}

}  // namespace sim
