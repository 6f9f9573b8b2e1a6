// The head-office download of a check-in or a check-out by its number: the head office holds the
// branch's document as the branch stored it, and the download replaces the local copy with it;
// every amount, date and term of the document must come back as it was.
#include "common/engine/dm_api.h"
#include "common/engine/download.h"
#include "common/shell/u_data_updown.h"
#include "platform/db/db.h"
#include "platform/remote/connection.h"
#include "platform/remote/head_office_server.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {

QString dateText(const QDate& d) { return d.toString(Qt::ISODate); }
QString numbers(const std::array<double, 4>& a) {
  return QStringLiteral("%1,%2,%3,%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
}

// What a stay's money rests on, as one text.
QString stayText(const Stay& t) {
  QStringList f{t.due.toText(),        t.received.toText(),    t.balance.toText(),   t.deposits.toText(),
                t.rent.toText(),       dateText(t.start),      dateText(t.paidTo),   t.cycle,
                QString::number(t.settleDay), numbers(t.readings), t.contract,        t.tenant,
                dateText(t.contractEnd), dateText(t.paidOn),   t.firstRent.toText(), t.depositTotal.toText(),
                t.tvFee.toText(),      t.otherFee.toText(),    t.dayNumber,          QString::number(t.chargedDays),
                QString::number(t.house), QString::number(t.current), QString::number(t.movedTo)};
  for (const Money& m : t.customFees) f << m.toText();
  for (bool off : t.meterOff) f << QString::number(off);
  return f.join(QLatin1Char('|'));
}

QString checkoutText(const Checkout& t) {
  QStringList f{t.deposits.toText(), t.refund.toText(),  QString::number(t.stay), numbers(t.readings),
                numbers(t.previous), numbers(t.usage),   t.rentOwed.toText(),     t.penalty.toText(),
                t.balance.toText(),  t.fees.toText(),    dateText(t.day),         QString::number(t.house)};
  for (const Money& m : t.meterFees) f << m.toText();
  return f.join(QLatin1Char('|'));
}

}  // namespace

Outcome World::downloadRecord(const Command& c) {
  if (program_ == Program::Home) return nothing(QStringLiteral("no head-office download in lodgehome"));
  const bool checkout = c.b % 2;
  const QString table = checkout ? QStringLiteral("tf") : QStringLiteral("client_into");
  const qlonglong id = pick(QStringLiteral("select id from %1 where dj_h<>'' order by id").arg(table), c.a);
  if (!id) return nothing(QStringLiteral("no %1 with a number").arg(table));
  startHeadOffice();
  // The window reads nothing before it saves: the other operator's command runs first, then the
  // head office holds the document as the branch stores it.
  beforeSave();
  db::Query local(&conn());
  local.open(QStringLiteral("select * from %1 where id=%2").arg(table).arg(id));
  if (local.isEmpty()) return nothing(QStringLiteral("%1 %2 deleted meanwhile").arg(table).arg(id));
  const QString number = local.asString("dj_h");
  putAtHeadOffice(*hq_, table, local, id, number, dm_->appSettings().BranchName);
  const QString before = checkout ? (last_.checkouts.count(id) ? checkoutText(last_.checkouts.at(id)) : QString())
                                  : (last_.stays.count(id) ? stayText(last_.stays.at(id)) : QString());
  QStringList lines;
  const QDateTime from = QDateTime::currentDateTime();
  try {
    ConnectHeadOffice(*link_, office_->address(), QString::number(office_->port()));
    DownloadContext context = DownloadContextFor(*dm_, *link_);
    lines = DownloadDocument(context, QStringLiteral("hq"), number);
  } catch (const DownloadError& e) {
    lines = {e.message};
  }
  // The head office holds the document as the branch stores it now: it always comes down.
  if (lines.value(0) != QStringLiteral("下载覆盖成功！")) {
    otherViolations_.push_back({QStringLiteral("a check-in or check-out the head office holds downloads by its number"),
                                QStringLiteral("%1 %2 %3").arg(table).arg(id).arg(number), QStringLiteral("下载覆盖成功！"),
                                lines.join(QLatin1Char(' '))});
    return refused(lines.join(QLatin1Char(' ')));
  }
  checkDownloadMark(table, number, from);
  const Snapshot now = Snapshot::read(conn());
  const QString after = checkout ? (now.checkouts.count(id) ? checkoutText(now.checkouts.at(id)) : QString())
                                 : (now.stays.count(id) ? stayText(now.stays.at(id)) : QString());
  if (before != after)
    otherViolations_.push_back({QStringLiteral("a check-in or check-out downloaded as the branch stored it comes back "
                                               "with every amount, date and term"),
                                QStringLiteral("%1 %2 %3").arg(table).arg(id).arg(number), before, after});
  return done(QStringLiteral("%1 %2 downloaded as %3").arg(table).arg(id).arg(number));
}

}  // namespace sim
