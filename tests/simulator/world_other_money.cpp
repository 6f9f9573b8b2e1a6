// Other income and other expenses: a record added, corrected or deleted in the base-data editor,
// through the commands its buttons run; the simulator keeps what each save stored in its book.
#include "common/engine/dm_api.h"
#include "common/houses/baseinfo_commands.h"
#include "common/houses/baseinfo_pages.h"
#include "common/houses/ubaseinfo.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {

// An amount typed with its fen, from ten yuan up.
Money typedAmount(int choice) { return Money::fromFen(1000 + (qlonglong(choice) * 37) % 300000); }

}  // namespace

Outcome World::otherMoney(const Command& c) {
  // A new record (always while there is none), a correction (half the time) or a deletion of a
  // record of either kind: 0 add, 1 and 2 correct, 3 delete.
  const QList<qlonglong> records = ids(QStringLiteral("select id from baseinfo where flag in (8,23) order by id"));
  const int action = records.isEmpty() ? 0 : c.b % 4;
  const qlonglong picked = action >= 1 ? choose(records, QStringLiteral("baseinfo"), c.c) : 0;
  const bool expense =
      picked ? conn().scalar(QStringLiteral("select flag from baseinfo where id=%1").arg(picked)).toInt() == 23 : c.a % 2;
  const RecordKind& kind = *BaseinfoKindOf(expense ? BaseinfoCode::Expense : BaseinfoCode::OtherIncome,
                                           program_ == Program::Home ? ProductKind::Home : ProductKind::Desk);
  const QString what = expense ? QStringLiteral("expense") : QStringLiteral("other income");
  EditorForm form;
  BaseinfoCommands commands(*dm_, form);
  db::Query own(&conn());
  db::Query* shared = dm_->dataset(QLatin1String(kind.dataset));
  db::Query& list = shared ? *shared : own;
  // The window's list of the kind's records.
  list.open(QStringLiteral("select * from baseinfo where flag=%1 order by id").arg(kind.flag));
  const Money amount = typedAmount(c.d);
  const QDate day = today_.addDays(-(c.d % 50));
  operator_.last.clear();

  if (action >= 1) {
    // The row the landlord clicks.
    for (list.first(); !list.eof() && list.asInt("id") != picked; list.next()) {
    }
    if (list.eof()) return nothing(QStringLiteral("no ") + what);
    const qlonglong id = picked;
    const auto read = otherBook_.find(id);
    const std::optional<OtherMoney> shown = read == otherBook_.end() ? std::nullopt : std::optional(read->second);
    // A save that went through decided on the row as the window read it: another operator's
    // change in between must have refused it.
    auto decidedOnStored = [&](const QString& done) {
      const auto now = otherBook_.find(id);
      if (now == otherBook_.end() || !shown || now->second != *shown)
        otherViolations_.push_back({QStringLiteral("a save decides on what is stored: a row another operator changed "
                                                   "after the window read it is refused"),
                                    QStringLiteral("%1 %2").arg(what).arg(id), QStringLiteral("the stale-row refusal"),
                                    done});
    };
    if (action == 3) {
      beforeSave();
      commands.Delete(kind, list);
      // Deleted without a word; a refusal says why (the row may be gone by another's delete).
      if (!operator_.last.isEmpty()) return refused(operator_.last);
      if (conn().scalar(QStringLiteral("select count(*) from baseinfo where id=%1").arg(id)).toInt() != 0) {
        listViolation(QStringLiteral("a deletion the window confirmed without a word removes the row"),
                      QStringLiteral("%1 %2").arg(what).arg(id), QStringLiteral("deleted"), QStringLiteral("still stored"));
        return refused(QStringLiteral("not deleted"));
      }
      decidedOnStored(QStringLiteral("deleted"));
      otherBook_.erase(id);
      return done(QStringLiteral("%1 %2 deleted").arg(what).arg(id));
    }
    if (!commands.Edit(kind, list)) return refused(operator_.last);
    OtherMoney fresh;
    fresh.expense = expense;
    OtherMoney typed = shown.value_or(fresh);
    // A new amount, a new day, or both.
    if (c.c % 3 != 1) typed.amount = amount;
    if (c.c % 3 != 0) typed.day = day;
    list.setValue("expand12", typed.amount.toPlainText());
    list.setValue("expand9", typed.day);
    beforeSave();
    if (!commands.Save(kind, list)) {
      if (list.state() != db::Query::State::Browse) list.cancel();
      return refused(operator_.last);
    }
    decidedOnStored(QStringLiteral("saved"));
    otherBook_[id] = typed;
    return done(QStringLiteral("%1 %2 corrected to %3 on %4").arg(what).arg(id).arg(typed.amount.toText(),
                                                                                    typed.day.toString(Qt::ISODate)));
  }

  commands.Add(kind, list);
  const qlonglong id = list.asInt("id");
  OtherMoney typed{expense, amount, day, false};
  // Income of a house picked in the house list, now and then income of no house.
  if (!expense && c.c % 3 != 0) {
    const qlonglong house = pick(QStringLiteral("select id from baseinfo where flag=4 order by id"), c.c);
    handOver(house);
    typed.ofHouse = ApplyPickedHouse(*dm_, kind, list);
  }
  if (expense) list.setValue("name", QStringLiteral("支出%1").arg(c.c % 7));
  // The type from the drop-down of the kind's types.
  const int typeFlag = expense ? 22 : 114;
  const QList<qlonglong> types = ids(QStringLiteral("select id from baseinfo where flag=%1 order by id").arg(typeFlag));
  if (!types.isEmpty()) {
    const qlonglong type = types[c.c % types.size()];
    list.setValue("main_tree", type);
    list.setValue("expand2", conn().scalar(QStringLiteral("select code from baseinfo where id=%1").arg(type)));
  }
  list.setValue("expand12", amount.toPlainText());
  list.setValue("expand9", day);
  const QString houseCode = list.asString("code");
  beforeSave();
  if (!commands.Save(kind, list)) {
    if (list.state() != db::Query::State::Browse) list.cancel();
    return refused(operator_.last);
  }
  otherBook_[id] = typed;
  return done(QStringLiteral("%1 %2 of %3 on %4%5")
                  .arg(what)
                  .arg(id)
                  .arg(amount.toText(), day.toString(Qt::ISODate),
                       typed.ofHouse ? QStringLiteral(" for house ") + houseCode : QString()));
}

}  // namespace sim
