// The check-out window against the products' rules and the clients on file: lodgehome refuses a
// final reading below the previous one and lodgedesk takes it (a meter replaced); a client who
// still lives in a house stays on file, one who lives nowhere any more leaves it.
#include "common/billing/checkout/checkout.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::probeFallingReading(const checkout::Proposal& p, const std::array<QString, 4>& shown, int meter) {
  // The reading dialog with one final typed below its previous reading, then corrected.
  std::array<QString, 4> finals = shown;
  if (shown[meter].toDouble() < 1) return;
  finals[meter] = QString::number(shown[meter].toDouble() - 1);
  const checkout::MeterResult r = checkout::ConfirmReadings(*dm_, p, shown, finals);
  const bool home = program_ == Program::Home;
  if (r.ok == home)
    listViolation(QStringLiteral("a final reading below the previous one: lodgehome refuses it, lodgedesk takes it"),
                  QStringLiteral("meter %1: %2 after %3").arg(meter).arg(finals[meter], shown[meter]),
                  home ? QStringLiteral("refused") : QStringLiteral("taken"), r.ok ? QStringLiteral("taken") : r.message);
}

void World::checkClientAfterCheckout(qlonglong house) {
  db::Query q(&conn());
  q.open(QStringLiteral("select kh_id from client_into where istrue=false and fw_id=%1 order by id desc").arg(house));
  const qlonglong tenant = q.asInt("kh_id");
  if (!tenant) return;
  // The stay's tenant, and every client the house still links (one who checked in here, then
  // elsewhere, is linked to the house it checked into last).
  QList<qlonglong> clients{tenant};
  q.open(QStringLiteral("select id from baseinfo where flag=2 and expand8=%1 and id<>%2 order by id").arg(house).arg(tenant));
  for (q.first(); !q.eof(); q.next()) clients.append(q.asInt("id"));
  for (const qlonglong client : clients) {
    const int livesOn =
        conn().scalar(QStringLiteral("select count(*) from client_into where istrue=true and (kh_id=%1 or kh_id1=%1 or "
                                     "kh_id2=%1 or kh_id3=%1 or kh_id4=%1 or kh_id5=%1)")
                          .arg(client))
            .toInt();
    q.open(QStringLiteral("select istrue,expand8 from baseinfo where flag=2 and id=%1").arg(client));
    if (q.isEmpty()) continue;
    const bool onFile = q.asBool("istrue");
    if ((livesOn > 0 && !onFile) || (client == tenant && livesOn == 0 && q.asInt("expand8") == house && onFile))
      listViolation(QStringLiteral("a check-out leaves a client on file exactly while they live in another house"),
                    QStringLiteral("client %1 of house %2").arg(client).arg(house),
                    livesOn > 0 ? QStringLiteral("on file") : QStringLiteral("left"),
                    onFile ? QStringLiteral("on file") : QStringLiteral("left"));
  }
}

}  // namespace sim
