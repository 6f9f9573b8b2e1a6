// What the head-office downloads write beyond the amounts: the mark of a downloaded document
// (is_scxz, scxz_rq) and the head office's texts of the branch's names and switches, each in its
// ini file under its own key.
#include <QFile>

#include "common/engine/app_state.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "platform/remote/head_office_server.h"
#include "simulator/world.h"

namespace sim {

void World::checkDownloadMark(const QString& table, const QString& number, const QDateTime& from) {
  // A downloaded document carries the download's mark and the head office's review, both stamped
  // with the download's moment: stored to the second, between the second it began and now.
  db::Query q(&conn());
  q.open(QStringLiteral("select is_scxz,scxz_rq,js_man,js_date from %1 where dj_h=%2").arg(table, db::quote(number)));
  if (q.isEmpty()) return;
  auto inTime = [&](const QDateTime& at) {
    return at.isValid() && at >= from.addMSecs(-from.time().msec()) && at <= QDateTime::currentDateTime();
  };
  const QDateTime marked = q.asDateTime(QStringLiteral("scxz_rq")), reviewed = q.asDateTime(QStringLiteral("js_date"));
  if (!q.asBool(QStringLiteral("is_scxz")) || !inTime(marked))
    otherViolations_.push_back({QStringLiteral("a downloaded document carries the download's mark and moment"),
                                QStringLiteral("%1 %2").arg(table, number),
                                QStringLiteral("is_scxz, from ") + from.toString(Qt::ISODate),
                                QStringLiteral("%1, %2").arg(q.asBool(QStringLiteral("is_scxz"))).arg(marked.toString(Qt::ISODate))});
  if (q.asString(QStringLiteral("js_man")) != kHeadOffice || !inTime(reviewed))
    otherViolations_.push_back({QStringLiteral("a downloaded document comes reviewed by the head office at the download"),
                                QStringLiteral("%1 %2").arg(table, number), kHeadOffice + QStringLiteral(", from ") + from.toString(Qt::ISODate),
                                q.asString(QStringLiteral("js_man")) + QStringLiteral(", ") + reviewed.toString(Qt::ISODate)});
}

World::SentTexts World::sendSettingsTexts() {
  // The head office holds the branch's own names and switches, as the branch has them.
  const Settings& s = dm_->appSettings();
  const QStringList fieldKeys{"rs", "ls", "db", "mq", "field0", "field01", "field1", "field2",
                              "field3", "field4", "field5", "field6"};
  QStringList fieldValues{s.MeterNames[0], s.MeterNames[1], s.MeterNames[2], s.MeterNames[3], s.FeeNameTv,
                          s.FeeNameOther};
  for (const QString& name : s.CustomFeeNames) fieldValues << name;
  const QStringList loginKeys{"qxcb", "fyx_sf", "dy_tf", "is_dy_tz", "sd_ft", "is_dy_sf", "is_ds",
                              "is_zd", "is_sb", "is_sdbl", "rzts", "fw_js", "is_card", "is_dz"};
  QStringList loginValues{s.UtilitiesMonthly, s.FeesMonthly,   s.PrintCheckoutAtOnce, s.PromptNoticeOnPrint,
                          s.UseSharedMeters,  s.PrintReceiptAtOnce, s.UseExtraUnits,  s.UseMinimumUsage,
                          s.UseRoomDevices,   s.UseMeterMultiplier, s.FeeValidityPerItem, QString(),
                          s.CardMode,         s.UseRentIncrease};
  for (QString& v : loginValues)
    if (v.isEmpty()) v = QStringLiteral("0");
  office_->setSettingsText(QStringLiteral("0"), fieldValues.join(QLatin1Char('|')));
  office_->setSettingsText(QStringLiteral("1"), loginValues.join(QLatin1Char('|')));
  SentTexts sent;
  for (int i = 0; i < fieldKeys.size(); ++i) sent.fields[QStringLiteral("ffield/") + fieldKeys[i]] = fieldValues[i].trimmed();
  for (int i = 0; i < loginKeys.size(); ++i) sent.login[QStringLiteral("login1/") + loginKeys[i]] = loginValues[i].trimmed();
  // The files hold only what this download writes.
  QFile::remove(dir_.filePath(QStringLiteral("fields.ini")));
  QFile::remove(dir_.filePath(QStringLiteral("login.ini")));
  return sent;
}

namespace {

// Every "section/key" of an ini file with its value, the section's name in lower case.
std::map<QString, QString> iniValues(const QString& path) {
  std::map<QString, QString> values;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return values;
  QString section;
  for (QString line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
    line = line.trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      section = line.mid(1, line.indexOf(QLatin1Char(']')) - 1).trimmed().toLower();
    } else if (const qsizetype eq = line.indexOf(QLatin1Char('=')); eq > 0) {
      values[section + QLatin1Char('/') + line.left(eq).trimmed()] = line.mid(eq + 1).trimmed();
    }
  }
  return values;
}

QString mapText(const std::map<QString, QString>& m) {
  QStringList t;
  for (const auto& [k, v] : m) t << k + QLatin1Char('=') + v;
  return t.join(QLatin1Char(' '));
}

}  // namespace

void World::checkSettingsTexts(const SentTexts& sent) {
  for (const auto& [file, expected] : {std::pair{QStringLiteral("fields.ini"), &sent.fields},
                                       std::pair{QStringLiteral("login.ini"), &sent.login}}) {
    const std::map<QString, QString> written = iniValues(dir_.filePath(file));
    if (written != *expected)
      otherViolations_.push_back({QStringLiteral("the base data download writes the head office's texts, each under its key"),
                                  file, mapText(*expected), mapText(written)});
  }
}

qlonglong World::openBillToRead(const Command& c) {
  // Now and then the head office reads a house that holds bills of other months too: only its
  // own month then keeps the download out.
  const QString open = QStringLiteral("select id from cb where isover=false and istrue=true");
  const QString withOthers = QStringLiteral(
      " and exists (select 1 from cb b where b.istrue=true and b.fw_code=cb.fw_code and b.thismonth<>cb.thismonth)");
  if (c.b % 2 == 0)
    if (const qlonglong id = pick(open + withOthers + QStringLiteral(" order by id"), c.a)) return id;
  return pick(open + QStringLiteral(" order by id"), c.a);
}

QString World::headOfficeDb(const Command& c) const {
  return c.d % 16 == 5 ? QStringLiteral("hq_old") : QStringLiteral("hq");
}

void World::checkNotice(const Command& c, bool refusedNotice, const QString& result) {
  if (refusedNotice != result.contains(QStringLiteral("未能通知总公司")))
    otherViolations_.push_back({QStringLiteral("a download whose closing notice the head office does not take keeps its data and says so"),
                                KindName(c.kind), refusedNotice ? QStringLiteral("not notified") : QStringLiteral("notified"), result});
}

}  // namespace sim
