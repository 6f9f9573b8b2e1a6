// The check-ins the head office holds for the branch, as the base data download meets them: the
// copy of a current stay of a house let here, a stay of a house vacant here, and now and then a
// house the head office let itself, sent as a new house with its stay. Only the last comes in; the
// others are named as not downloaded, and the houses here keep their stays.
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

namespace {

// The check-in's money, which a stay the head office made for a house it let anew carries none of.
const char* const kStayMoney[] = {"sbyj", "yj1",  "yj2",  "yj3",    "yj4",    "yjfy",   "ysje",   "hj",
                                  "czje", "yskye", "rzds", "rzqt",  "field1", "field2", "field3", "field4",
                                  "field5", "field6"};

// Copies a row to the head office's table under the given columns, the rest as it is here.
void copyToHeadOffice(db::Connection& hq, const QString& table, const db::Query& row, const QVariantMap& set) {
  QStringList names, marks;
  QVariantList values;
  for (const QString& f : row.fieldNames()) {
    names << f;
    QVariant value = row.value(f);
    for (auto it = set.begin(); it != set.end(); ++it)
      if (it.key().compare(f, Qt::CaseInsensitive) == 0) value = it.value();
    values << value;
    marks << QStringLiteral("?%1").arg(names.size());
  }
  hq.executeNative(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(table, names.join(','), marks.join(',')), values);
}

}  // namespace

std::vector<World::SentStay> World::sendStays(const Command& c) {
  // What the head office sent before is the branch's since: not sent again.
  hq_->executeNative(QStringLiteral("DELETE FROM client_into"));
  hq_->executeNative(QStringLiteral("DELETE FROM baseinfo WHERE flag=4"));
  std::vector<SentStay> sent;
  if (c.c % 5 >= 2) return sent;
  const QString branch = dm_->appSettings().BranchName;
  const qlonglong stayId = pick(QStringLiteral("select id from client_into where istrue=true order by id"), c.d);
  if (!stayId) return sent;
  db::Query stay(&conn());
  stay.open(QStringLiteral("select * from client_into where id=%1").arg(stayId));
  // Under ids of the head office's own range and numbers the branch's numbering never gives.
  qlonglong nextStay = std::max(conn().scalar(QStringLiteral("select max(id) from client_into")).toLongLong(),
                                hq_->scalar(QStringLiteral("select max(id) from client_into")).toLongLong()) + 1000;
  const auto number = [&] { return QStringLiteral("RzdH%1").arg(nextStay, 6, 10, QLatin1Char('0')); };
  const auto send = [&](qlonglong house, const QString& code, bool zeroMoney) {
    QVariantMap set{{QStringLiteral("id"), nextStay}, {QStringLiteral("fw_id"), house}, {QStringLiteral("fw_code"), code},
                    {QStringLiteral("dj_h"), number()},  {QStringLiteral("glc"), branch}};
    if (zeroMoney) {
      for (const char* m : kStayMoney) set.insert(QLatin1String(m), 0.0);
      // Paid until the end of its first period, as a check-in leaves it.
      set.insert(QStringLiteral("zjyxq"), stay.value("zjyxq_zx"));
      // Now and then the head office's own documents renewed its terms since its check-in: the
      // check-in's type, settlement day and contract end differ from those the stay holds.
      if (c.a % 2) {
        set.insert(QStringLiteral("jzlx_old"), stay.asString("jzlx") == QStringLiteral("季度交租") ? QStringLiteral("月交租")
                                                                                                : QStringLiteral("季度交租"));
        set.insert(QStringLiteral("jfdate_old"), stay.asInt("jfdate") == 15 ? 5 : 15);
        const QDate end = stay.asDate("enddate");
        set.insert(QStringLiteral("enddate_old"), end.isValid() ? QVariant(end.addYears(-1)) : QVariant());
      }
    }
    copyToHeadOffice(*hq_, QStringLiteral("client_into"), stay, set);
    sent.push_back({nextStay, house, code, set.value(QStringLiteral("dj_h")).toString(), false});
    ++nextStay;
  };
  // The copy of the stay of a house let here.
  send(stay.asInt("fw_id"), stay.asString("fw_code"), false);
  // A stay of a house vacant here.
  const qlonglong vacant = pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=false order by id"), c.b);
  if (vacant)
    send(vacant, conn().scalar(QStringLiteral("select code from baseinfo where id=%1").arg(vacant)).toString(), false);
  if (c.d % 2 == 0) {
    // A house the head office let itself: sent as a new house, let, with a stay that brought in
    // nothing, so that the house's balance, paid-until dates and monthly rent are its stay's, as a
    // check-in leaves them (not the renewal rent a later bill of the stay copied gave the house here);
    // made there without a first deposit (none typed), which its later balance does not depend on.
    db::Query house(&conn());
    house.open(QStringLiteral("select * from baseinfo where flag=4 and id=%1").arg(stay.asInt("fw_id")));
    if (!house.isEmpty()) {
      const qlonglong id = std::max(conn().scalar(QStringLiteral("select max(id) from baseinfo")).toLongLong(),
                                    hq_->scalar(QStringLiteral("select max(id) from baseinfo")).toLongLong()) + 3000;
      const QString code = house.asString("code") + QStringLiteral("H%1").arg(id);
      copyToHeadOffice(*hq_, QStringLiteral("baseinfo"), house,
                       {{QStringLiteral("id"), id}, {QStringLiteral("code"), code}, {QStringLiteral("expand10"), true},
                        {QStringLiteral("yskye"), 0.0}, {QStringLiteral("expand5"), stay.value("fwzj")},
                        {QStringLiteral("zjyxq"), stay.value("zjyxq_zx")},
                        {QStringLiteral("zjyxq_sd"), stay.value("zjyxq_sd")}, {QStringLiteral("expand30"), branch},
                        {QStringLiteral("yj1"), QVariant()}});
      send(id, code, true);
      sent.back().newHouse = true;
    }
  }
  return sent;
}

std::map<qlonglong, QString> World::stayRows() {
  std::map<qlonglong, QString> rows;
  db::Query q(&conn());
  q.open(QStringLiteral("select id from client_into"));
  for (q.first(); !q.eof(); q.next()) rows[q.asInt("id")] = storedRowText(QStringLiteral("client_into"), q.asInt("id"));
  return rows;
}

namespace {

// A value as the head office holds it and as the branch stored it: NULL as the empty text, a
// number by its value, a date by its day.
bool sameValue(const QVariant& a, const QVariant& b) {
  const QString x = a.isNull() ? QString() : a.toString().trimmed(), y = b.isNull() ? QString() : b.toString().trimmed();
  if (x == y) return true;
  bool xn = false, yn = false;
  const double dx = x.toDouble(&xn), dy = y.toDouble(&yn);
  if (xn && yn) return qAbs(dx - dy) < 0.005;
  const QDate ax = QDate::fromString(x.left(10), Qt::ISODate), ay = QDate::fromString(y.left(10), Qt::ISODate);
  return ax.isValid() && ax == ay;
}

}  // namespace

void World::checkTakenStayRow(const SentStay& s) {
  // Every column as the head office sent it, but the download's own marks and the check-in's
  // terms, which are the terms it sent.
  static const QStringList kStamps{"glc", "js_man", "js_date", "is_scxz", "scxz_rq"};
  static const std::pair<const char*, const char*> kOwnTerms[] = {
      {"jzlx_old", "jzlx"}, {"jfdate_old", "jfdate"}, {"enddate_old", "enddate"}};
  db::Query sent(hq_.get()), stored(&conn());
  sent.open(QStringLiteral("select * from client_into where id=%1").arg(s.id));
  stored.open(QStringLiteral("select * from client_into where id=%1").arg(s.id));
  if (sent.isEmpty() || stored.isEmpty()) return;
  QStringList want, got;
  for (int f = 0; f < sent.fieldCount(); ++f) {
    const QString name = sent.fieldName(f).toLower();
    if (kStamps.contains(name)) continue;
    QString from = name;
    for (const auto& [own, term] : kOwnTerms)
      if (name == QLatin1String(own)) from = QLatin1String(term);
    const QVariant expected = sent.value(from), actual = stored.value(name);
    if (sameValue(expected, actual)) continue;
    want << name + QLatin1Char('=') + expected.toString();
    got << name + QLatin1Char('=') + actual.toString();
  }
  if (!want.isEmpty())
    otherViolations_.push_back({QStringLiteral("a downloaded stay is stored as the head office sent it, its terms as sent "
                                               "standing as its check-in's own"),
                                QStringLiteral("client_into %1 on %2").arg(s.id).arg(s.code), want.join(QLatin1Char(' ')),
                                got.join(QLatin1Char(' '))});
}

void World::checkSentStays(const std::vector<SentStay>& sent, const std::vector<bool>& takeable, const QString& result,
                           const QDateTime& from, const std::map<qlonglong, QString>& rowsBefore) {
  // The stays on file before stay as they were: the download only adds.
  for (const auto& [id, before] : rowsBefore) {
    const QString now = storedRowText(QStringLiteral("client_into"), id);
    if (now != before)
      otherViolations_.push_back({QStringLiteral("the base data download changes no stay on file"),
                                  QStringLiteral("client_into %1").arg(id), before, now});
  }
  for (size_t i = 0; i < sent.size(); ++i) {
    const SentStay& s = sent[i];
    const bool taken = conn().scalar(QStringLiteral("select count(*) from client_into where id=%1").arg(s.id)).toInt() == 1;
    const bool named = result.contains(s.code + QLatin1Char(' ') + s.number);
    if (taken) checkDownloadMark(QStringLiteral("client_into"), s.number, from);
    if (taken) checkTakenStayRow(s);
    if (taken != takeable[i] || named == takeable[i])
      otherViolations_.push_back(
          {QStringLiteral("the base data download takes a stay only onto a house let here without a current stay, "
                          "and names each other one as not downloaded"),
           QStringLiteral("client_into %1 on %2").arg(s.id).arg(s.code),
           takeable[i] ? QStringLiteral("taken") : QStringLiteral("refused, named"),
           QStringLiteral("%1, %2").arg(taken ? "taken" : "refused", named ? "named" : "not named")});
  }
}

std::vector<bool> World::stayTakeable(const std::vector<SentStay>& sent) {
  // As the file stands when the download starts: the house let, by the file or as the head office
  // sends it, and no current stay on it.
  std::vector<bool> out;
  for (const SentStay& s : sent) {
    const bool held = conn().scalar(QStringLiteral("select count(*) from baseinfo where id=%1").arg(s.house)).toInt() == 1;
    const bool let = held ? conn().scalar(QStringLiteral("select count(*) from baseinfo where flag=4 and expand10=true and id=%1")
                                              .arg(s.house)).toInt() == 1
                          : s.newHouse;
    const bool occupied =
        conn().scalar(QStringLiteral("select count(*) from client_into where istrue=true and fw_id=%1").arg(s.house)).toInt() > 0;
    out.push_back(let && !occupied);
  }
  return out;
}

}  // namespace sim
