// The reading window's small commands and the shared meters' numbers: locking the listed bills,
// the usage charts, the batch reading's error list, a house's meter number saved and the
// allocation's question; each checked against the documents.
#include <QFile>
#include <map>

#include "common/billing/readings/batch_reading.h"
#include "common/billing/readings/meter_reading.h"
#include "common/billing/readings/shared_meters.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {
const char* const kUsageColumns[4] = {"rsyl", "lsyl", "ydl", "mqyl"};
const QString kOpenBills = QStringLiteral("select * from cb where isover=false and istrue=true");
}  // namespace

Outcome World::readingWindow(const Command& c) {
  db::Connection& cn = conn();
  const QString op = dm_->appState().OperatorName;
  switch (c.b % 4) {
    case 0: {
      // "全部加锁" over the list as the window shows it: all open bills, or a house's.
      const QString house = c.c % 2 ? QString() : (c.c / 2 % 2 ? QStringLiteral("A") : QStringLiteral("B#1"));
      db::Query bills(&cn);
      bills.open(kOpenBills + QStringLiteral(" and iif(isnull(fw_code),'',fw_code) like ") +
                 db::quote(QLatin1Char('%') + house + QLatin1Char('%')) + QStringLiteral(" order by bm_id"));
      QList<qlonglong> listed;
      for (bills.first(); !bills.eof(); bills.next()) listed << bills.asInt("id");
      beforeSave();
      // The holders as the other operator's command left them (a download may bring a bill locked at
      // the head office): the lock changes the listed bills only.
      std::map<qlonglong, QString> holdersBefore;
      db::Query all(&cn);
      all.open(QStringLiteral("select id,cb_jsr from cb"));
      for (all.first(); !all.eof(); all.next()) holdersBefore[all.asInt("id")] = all.asString("cb_jsr");
      const qlonglong audits = ids(QStringLiteral("select count(*) from log1")).value(0);
      QString message;
      try {
        message = reading::LockAll(*dm_, bills);
      } catch (const db::Error& e) {
        // As the window shows it: a listed bill another operator deleted or changed meanwhile.
        return refused(e.message());
      }
      all.open(QStringLiteral("select id,cb_jsr from cb"));
      for (all.first(); !all.eof(); all.next()) {
        const qlonglong id = all.asInt("id");
        const auto before = holdersBefore.find(id);
        // The other operator's command may have made or deleted bills at the save: those are its own.
        if (before == holdersBefore.end()) continue;
        const QString want = listed.contains(id) ? op : before->second;
        if (all.asString("cb_jsr") != want)
          listViolation(QStringLiteral("locking the reading list locks each listed bill for the operator, no other"),
                        QStringLiteral("cb %1").arg(id), want, all.asString("cb_jsr"));
      }
      if (ids(QStringLiteral("select count(*) from log1 where dz='%1'").arg(QString::fromUtf8("加锁"))).value(0) == 0 ||
          ids(QStringLiteral("select count(*) from log1")).value(0) < audits + 1)
        listViolation(QStringLiteral("locking the reading list writes its audit row"), house, QStringLiteral("加锁"), QString());
      return done(QStringLiteral("%1 bills of '%2' locked: %3").arg(listed.size()).arg(house, message));
    }
    case 1: {
      // The usage charts of a bill (its tenant's months of the year) and of its house (everyone's).
      QList<qlonglong> open;
      for (const auto& [id, b] : last_.bills)
        if (b.open && b.current) open << id;
      const qlonglong id = choose(open, QStringLiteral("cb"), c.a);
      if (!id) return nothing(QStringLiteral("no bill in the reading window"));
      std::map<qlonglong, QStringList> texts;
      db::Query q(&cn);
      q.open(QStringLiteral("select id,cb_year,cb_month,fw_code,lxr from cb where istrue=true"));
      for (q.first(); !q.eof(); q.next())
        texts[q.asInt("id")] = {q.asString("cb_year").trimmed(), q.asString("cb_month").trimmed(),
                                q.asString("fw_code").trimmed(), q.asString("lxr").trimmed()};
      db::Query bill(&cn);
      bill.open(QStringLiteral("select * from cb where id=%1").arg(id));
      const QStringList& t = texts.at(id);
      const QString year = QString::number(today_.year());
      auto model = [&](const QString& ofYear, int upTo, bool byTenant, int meter) {
        std::map<int, double> perMonth;
        for (const auto& [o, ot] : texts) {
          const auto b = last_.bills.find(o);
          const int month = ot[1].toInt();
          if (b == last_.bills.end() || ot[0] != ofYear || ot[2] != t[2] || (byTenant && ot[3] != t[3]) || month < 1 ||
              month > upTo)
            continue;
          perMonth[month] += b->second.usage[meter];
        }
        QStringList out;
        for (const auto& [m, v] : perMonth) out << QStringLiteral("%1:%2").arg(m).arg(v);
        return out.join(QLatin1Char(' '));
      };
      auto shown = [](const QList<QPair<QString, double>>& usage) {
        QStringList out;
        for (const auto& [m, v] : usage) out << QStringLiteral("%1:%2").arg(m).arg(v);
        return out.join(QLatin1Char(' '));
      };
      for (int m = 0; m < 4; ++m) {
        const QString want = model(t[0], t[1].toInt(), true, m), got = shown(reading::UsagePerMonth(*dm_, bill, kUsageColumns[m]));
        if (want != got)
          listViolation(QStringLiteral("the reading window's chart: the tenant's usage of each month of the year"),
                        QStringLiteral("cb %1 %2").arg(id).arg(QLatin1String(kUsageColumns[m])), want, got);
      }
      for (int m : {1, 2}) {
        const QString want = model(year, 12, false, m);
        const QString got = shown(reading::HouseUsagePerMonth(*dm_, year, t[2], nullptr, 12, kUsageColumns[m]));
        if (want != got)
          listViolation(QStringLiteral("the reading window's house chart: everyone's usage of each month of the year"),
                        t[2] + QLatin1Char(' ') + QLatin1String(kUsageColumns[m]), want, got);
      }
      return done(QStringLiteral("usage charts of bill %1 and house %2").arg(id).arg(t[2]));
    }
    case 2: {
      // The batch reading's list of errors, as the last batch left it.
      const QString file = dir_.filePath(QStringLiteral("cb_error.txt"));
      if (!QFile::exists(file)) return nothing(QStringLiteral("no batch reading yet"));
      const QStringList lines = reading::LoadErrorLines(file);
      if (lines != batchErrors_)
        listViolation(QStringLiteral("the batch reading's error list shows the last batch's errors"), file,
                      batchErrors_.join(QLatin1Char('|')), lines.join(QLatin1Char('|')));
      return done(QStringLiteral("%1 error lines of the last batch").arg(lines.size()));
    }
    default: {
      // The shared meters window: a house's meter number typed and saved, then the question of an
      // allocation over the meter's houses.
      const bool water = c.c % 2;
      const shared::MeterKind kind = water ? shared::MeterKind::Water : shared::MeterKind::Electricity;
      const char* column = shared::TextsOf(kind).houseColumn;
      const QStringList numbers = shared::MeterNumbers(cn, kind);
      const QString number = numbers.isEmpty() || c.c / 2 % 4 == 0
                                 ? QStringLiteral("%1%2").arg(water ? "W" : "E").arg(c.c / 8 % 3 + 1)
                                 : numbers[c.c / 8 % numbers.size()];
      QList<qlonglong> houses = ids(QStringLiteral("select id from baseinfo where flag=4 order by bm_id"));
      const qlonglong house = choose(houses, QStringLiteral("baseinfo"), c.a);
      if (!house) return nothing(QStringLiteral("no house"));
      db::Query list(&cn);
      list.open(QStringLiteral("select * from baseinfo where flag=4 order by bm_id"));
      list.locate(QStringLiteral("id"), house);
      list.setValue(QLatin1String(column), number);
      beforeSave();
      const QString r = shared::SaveMeterNumber(*dm_, list);
      if (!r.isEmpty()) return refused(r);
      if (db::Query stored(&cn); stored.open(QStringLiteral("select %1 from baseinfo where id=%2").arg(QLatin1String(column)).arg(house)),
          stored.asString(QLatin1String(column)) != number)
        listViolation(QStringLiteral("a house's meter number is saved as typed"), QString::number(house), number,
                      stored.asString(QLatin1String(column)));
      // The allocation's question names the amount as typed and the meter's houses, let or vacant.
      const int on = static_cast<int>(ids(QStringLiteral("select count(*) from baseinfo where flag=4 and %1=%2")
                                              .arg(QLatin1String(column), db::quote(number)))
                                          .value(0));
      const QString amount = QString::number(10 + (c.d % 500) + (c.d % 97) / 100.0, 'f', 2);
      const shared::Allocation plan = shared::PlanAllocation(*dm_, kind, number, today_.toString(QStringLiteral("yyyyMM")),
                                                             amount, c.d % 2);
      if (plan.ok()) {
        const QString question = plan.confirmation(kind);
        if (!question.contains(Money::fromText(amount).toPlainText() + QStringLiteral("元，共") + QString::number(on) +
                               QStringLiteral("个房号")))
          listViolation(QStringLiteral("the allocation asks over the amount typed and the meter's houses"), number,
                        QStringLiteral("%1 over %2 houses").arg(amount).arg(on), question);
      }
      return done(QStringLiteral("house %1 on meter %2").arg(house).arg(number));
    }
  }
}

}  // namespace sim
