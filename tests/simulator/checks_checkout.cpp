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
  const qlonglong client = q.asInt("kh_id");
  if (!client) return;
  const int livesOn =
      conn().scalar(QStringLiteral("select count(*) from client_into where istrue=true and kh_id=%1").arg(client)).toInt();
  q.open(QStringLiteral("select istrue,expand8 from baseinfo where flag=2 and id=%1").arg(client));
  if (q.isEmpty()) return;
  const bool onFile = q.asBool("istrue");
  if ((livesOn > 0 && !onFile) || (livesOn == 0 && q.asInt("expand8") == house && onFile))
    listViolation(QStringLiteral("a check-out leaves a client on file exactly while they live in another house"),
                  QStringLiteral("client %1 of house %2").arg(client).arg(house),
                  livesOn > 0 ? QStringLiteral("on file") : QStringLiteral("left"),
                  onFile ? QStringLiteral("on file") : QStringLiteral("left"));
}

}  // namespace sim
