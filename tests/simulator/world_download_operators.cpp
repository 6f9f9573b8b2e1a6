// The operators a base data download brings: now and then the head office's operator for the
// branch sent under a code the login box cannot take (padded with a space, or empty). A download
// whose operators are all such is refused and leaves the file as it was; any other download is
// never refused for its operators, one without operators least of all.
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

QString World::sentOperatorCode(const Command& c, const QString& code) {
  switch ((c.d >> 6) % 8) {
    case 1: return QLatin1Char(' ') + code;
    case 2: return QString();
    case 7: return code + QLatin1Char(' ');
    default: return code;
  }
}

World::SentOperators World::sentOperators(const QString& branch) {
  SentOperators sent;
  db::Query q(hq_.get());
  q.open(QStringLiteral("select code from baseinfo where flag=9 and (expand30=%1 or expand30 is null or expand30='')")
             .arg(db::quote(branch)));
  for (q.first(); !q.eof(); q.next()) {
    const QString code = q.asString("code");
    sent.any = true;
    sent.usable = sent.usable || (!code.isEmpty() && code == code.trimmed());
  }
  return sent;
}

QString World::localRowsText() {
  db::Query q(&conn());
  q.open(QStringLiteral("select count(*) as n, sum(id) as ids from baseinfo"));
  QStringList operators;
  db::Query ops(&conn());
  ops.open(QStringLiteral("select code from baseinfo where flag=9 order by id"));
  for (ops.first(); !ops.eof(); ops.next()) operators << QLatin1Char('"') + ops.asString("code") + QLatin1Char('"');
  return QStringLiteral("%1 rows (ids %2), operators %3").arg(q.asInt("n")).arg(q.asInt("ids")).arg(operators.join(QLatin1Char(',')));
}

void World::checkOperatorsRule(const SentOperators& sent, const QString& refusal, const QString& before) {
  static const QString kNoLogin = QStringLiteral("没有可登录的操作员名");
  const bool mustRefuse = sent.any && !sent.usable;
  const bool refusedForOperators = refusal.contains(kNoLogin);
  // A download refused for another reason (no such database, the link down) says nothing of them.
  const bool otherRefusal = !refusal.isEmpty() && !refusedForOperators;
  if (!otherRefusal && mustRefuse != refusedForOperators)
    otherViolations_.push_back({QStringLiteral("a base data download is refused for its operators exactly when it sends "
                                               "some and none has a code the login takes"),
                                sent.any ? QStringLiteral("operators sent, none usable") : QStringLiteral("no operator sent"),
                                mustRefuse ? QStringLiteral("refused: ") + kNoLogin : QStringLiteral("downloaded"),
                                refusal.isEmpty() ? QStringLiteral("downloaded") : refusal});
  else if (refusedForOperators && localRowsText() != before)
    otherViolations_.push_back({QStringLiteral("a refused base data download leaves the file as it was"),
                                QStringLiteral("baseinfo"), before, localRowsText()});
}

}  // namespace sim
