// The tenant a quick import files: the sex and birth date its ID number gives, read by the
// simulator from the digits (the 15-character numbers of old cards too).
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

QString OldIdNumber(int serial) {
  // Region, a birth date of 1990 in six digits and a serial of three; no check character.
  return QStringLiteral("1101059004%1%2").arg(1 + serial % 28, 2, 10, QLatin1Char('0')).arg(serial % 1000, 3, 10, QLatin1Char('0'));
}

void World::checkImportedClient(const QString& idNumber) {
  if (idNumber.size() != 15 && idNumber.size() != 18) return;
  const bool old = idNumber.size() == 15;
  const QDate birth = old ? QDate::fromString(QStringLiteral("19") + idNumber.mid(6, 6), QStringLiteral("yyyyMMdd"))
                          : QDate::fromString(idNumber.mid(6, 8), QStringLiteral("yyyyMMdd"));
  const QString sex = idNumber.at(old ? 14 : 16).digitValue() % 2 ? QStringLiteral("男") : QStringLiteral("女");
  db::Query q(&conn());
  q.open(QStringLiteral("select expand1,expand9 from baseinfo where flag=2 and expand2=") + db::quote(idNumber) +
         QStringLiteral(" order by id desc"));
  if (q.isEmpty()) return;
  const QString want = sex + QLatin1Char(' ') + birth.toString(Qt::ISODate);
  const QString got = q.asString("expand1") + QLatin1Char(' ') + q.asDate("expand9").toString(Qt::ISODate);
  if (want != got)
    listViolation(QStringLiteral("the quick import files its tenant's sex and birth date from the ID number"), idNumber,
                  want, got);
}

}  // namespace sim
