// Bookings as their windows stored them: the row a booking window's save wrote holds what was
// typed and its house shows the booking's mark; an offset booking's 编辑 and 删除 are refused by
// the window itself, and a deletion the window did not refuse takes the booking away.
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// The refusal the window shows for a booking that an offset gives back, or for an offset row.
QString offsetRefusal(db::Connection& c, qlonglong booking, const QString& what) {
  const bool offsetRow =
      c.scalar(QStringLiteral("select main_tree from baseinfo where flag=29 and id=%1").arg(booking)).toLongLong() > 0;
  return (offsetRow ? u8("该记录是订金对冲,不能") : u8("该订金已经对冲,不能")) + what + QLatin1Char('!');
}

}  // namespace

void World::checkBookingStored(qlonglong lastBefore, const BookingTyped& typed) {
  db::Connection& cn = conn();
  db::Query q(&cn);
  q.open(QStringLiteral("select * from baseinfo where flag=29 and id>%1 order by id").arg(lastBefore));
  const QString where = QStringLiteral("booking of house %1").arg(typed.house);
  QStringList got;
  if (!q.isEmpty())
    got << q.asMoney("expand12").toText() << q.asString("name") << q.asString("expand1")
        << q.asDate("expand9").toString(Qt::ISODate) << q.asString("bm_id") << q.asString("code") << q.asString("expand30");
  const QStringList want = {typed.amount.toText(), typed.booker, typed.phone, typed.day.toString(Qt::ISODate),
                            QString::number(typed.house), typed.code, typed.branch};
  if (q.recordCount() != 1 || got != want)
    otherViolations_.push_back({QStringLiteral("a booking saved is stored once with its amount, booker, phone, day and house"),
                                where, want.join(QLatin1Char('|')),
                                QStringLiteral("%1 rows: %2").arg(q.recordCount()).arg(got.join(QLatin1Char('|')))});
  // lodgedesk files the booking as a document of its operator.
  if (!q.isEmpty() && program_ == Program::Desk &&
      (q.asString("zdb") != dm_->appState().OperatorName || q.asString("dj_h").isEmpty()))
    otherViolations_.push_back({QStringLiteral("lodgedesk's booking names its operator and takes a document number"), where,
                                dm_->appState().OperatorName, q.asString("zdb") + QLatin1Char(' ') + q.asString("dj_h")});
  checkBookingMark(typed.house, typed.booker, typed.phone);
}

void World::checkBookingMark(qlonglong house, const QString& booker, const QString& phone) {
  // The house shows who booked it: 定房, the booker and the phone.
  const QString mark = conn().scalar(QStringLiteral("select tp from baseinfo where flag=4 and id=%1").arg(house)).toString();
  const QString want = u8("定房") + booker.trimmed() + phone.trimmed();
  if (mark != want)
    otherViolations_.push_back({QStringLiteral("a new booking marks its house with its booker and phone"),
                                QStringLiteral("house %1").arg(house), want, mark});
}

void World::checkBookingChange(qlonglong booking, bool offset, bool deleting, bool allowed, bool goneAfter) {
  const QString what = deleting ? u8("删除") : u8("修改");
  const QString where = QStringLiteral("booking %1").arg(booking);
  // An offset booking or offset row is refused by the button itself, with the offset named.
  if (offset && (allowed || operator_.last != offsetRefusal(conn(), booking, what)))
    otherViolations_.push_back({QStringLiteral("a booking an offset gives back, or an offset, is refused its ") + what +
                                    QStringLiteral(" by the window, naming the offset"),
                                where, offsetRefusal(conn(), booking, what), allowed ? QStringLiteral("let through") : operator_.last});
  // A deletion the window did not refuse took the booking away.
  if (deleting && operator_.last.isEmpty() && !goneAfter)
    otherViolations_.push_back({QStringLiteral("a booking's deletion that shows no refusal deletes it"), where,
                                QStringLiteral("deleted"), QStringLiteral("still stored")});
}

}  // namespace sim
