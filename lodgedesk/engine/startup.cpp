#include "common/engine/startup.h"

#include <optional>

#include "lodgedesk/engine/dm.h"
#include "common/engine/dm_sql.h"
#include "platform/core/clock.h"
#include "platform/core/money.h"

namespace {

QString quoted(const QString& s) { return QLatin1Char('\'') + s + QLatin1Char('\''); }

// A whole amount of yuan as the summary writes it: the sum plus 0.01, halves to even.
QString wholeYuan(Money m) { return QString::number(m.round(true).fen() / 100); }

}  // namespace

void TDM::runRepairs() {
  db::Query& q = cdsPublic;
  const bool utilitiesMonthly = isOn(settings.UtilitiesMonthly);
  const QString daysAhead = settings.ReadingDaysAhead.trimmed();
  const bool daysAheadValid = db::isNumber(daysAhead);
  QStringList repairs;
  if (utilitiesMonthly)
    repairs << QStringLiteral(
        "update baseinfo set zjyxq_sd=zjyxq where flag=4 and expand10=true and code in (select fw_code from "
        "client_into where istrue=true and jzlx='月交租')");
  repairs << QStringLiteral("update baseinfo set bm_id=9999 where flag=4 and bm_id is null")
          << QStringLiteral("delete * from baseinfo where flag=4 and iif(isnull(code),'',code)=''")
          << QStringLiteral("delete * from baseinfo where flag=2 and iif(isnull(name),'',name)=''")
          << QStringLiteral("update baseinfo set yskye=0 where flag=4 and expand10=false and yskye<>0")
          // A vacant house has nothing due: a date left by an older version's check-out goes.
          << QStringLiteral("update baseinfo set zjyxq_ys=null where flag=4 and expand10=false and zjyxq_ys is not null")
          << QStringLiteral("update baseinfo set zjyxq='2000-01-01' where flag=4 and expand10=true and zjyxq is null")
          << QStringLiteral("update client_into set zjyxq_zx=zjyxq where zjyxq_zx is null")
          << QStringLiteral("update tf set tfdate='2000-01-01' where tfdate is null");
  for (const QString& sql : repairs) ExecuteSql(sql, q);

  // Per house code only the current tenancy with the highest id stays current.
  OpenSql(QStringLiteral(
              "SELECT max(id),fw_code FROM client_into T1 WHERE (fw_code <> '') AND (istrue=true) and ((SELECT "
              "COUNT(*) FROM client_into T2 WHERE t2.fw_code <> '' and t2.istrue=true AND T1.fw_code = T2.fw_code) > "
              "1) group by fw_code"),
          cdsPublic1);
  QList<QPair<qlonglong, QString>> duplicates;
  for (cdsPublic1.first(); !cdsPublic1.eof(); cdsPublic1.next())
    duplicates.append({cdsPublic1.value(0).toLongLong(), cdsPublic1.value(1).toString()});
  for (const auto& [maxId, code] : duplicates)
    ExecuteSql(QStringLiteral("update client_into set istrue=false where id<") + QString::number(maxId) +
                   QStringLiteral(" and fw_code=") + db::quote(code),
               q);

  if (daysAheadValid) {
    ExecuteSql(QStringLiteral("update client_into set tq_ts=") + daysAhead +
                   QStringLiteral(" where istrue=true and tq_ts is null"),
               q);
  }
  ExecuteSql(QStringLiteral("update baseinfo set zjyxq_sd=zjyxq where flag=4 and expand10=true and zjyxq_sd is null"),
             q);
  if (daysAheadValid) {
    ExecuteSql(QStringLiteral("update baseinfo set tq_ts=") + daysAhead +
                   QStringLiteral(" where flag=4 and expand10=true and tq_ts is null"),
               q);
  }
  UpdateReminderDates();
  ExecuteSql(QStringLiteral("update client_into set kdrq=startdate where kdrq is null"), q);

}

void TDM::StartupMaintenance() {
  if (state.StartupMaintenanceDone) return;

  // Repairs, in one transaction. When another operator holds the file longer than one busy
  // wait, they are left for the next login and the counters follow at once. Inside, a
  // statement that fails is skipped and the rest still run.
  std::optional<db::Transaction> repairing;
  try {
    if (ADO) repairing.emplace(*ADO);
  } catch (const db::Error& e) {
    if (!e.isBusy()) throw;
  }
  if (repairing) {
    runRepairs();
    repairing->commit();
  }

  OpenSql(QStringLiteral("select * from baseinfo where flag=69 order by expand15 desc"), cdsSq_gg);

  ComputeHomeCounters();
  state.StartupMaintenanceDone = true;
}

void TDM::UpdateReminderDates() {
  // Only the rows whose date is not yet right are written, so a home page that refreshes after
  // every command writes nothing when nothing changed.
  const QString date = isOn(settings.UtilitiesMonthly) ? QStringLiteral("zjyxq_sd-tq_ts") : QStringLiteral("zjyxq-tq_ts");
  ExecuteSql(QStringLiteral("update baseinfo set zjyxq_ys=%1 where flag=4 and expand10=true and "
                            "(zjyxq_ys is null or (%1) is null or zjyxq_ys<>%1)")
                 .arg(date),
             cdsPublic);
}

QString TDM::DueThisMonthSql(const QDate& today) {
  const QString today8 = quoted(today.toString(QStringLiteral("yyyyMMdd")));
  const QString today6 = quoted(today.toString(QStringLiteral("yyyyMM")));
  // The month's paid bills through the month's index: "+0" keeps the paid flag from steering
  // SQLite to the index of every paid bill of every month.
  return QStringLiteral("select sum(CDbl(expand5)) from baseinfo where flag=4 and expand10=true and ") +
         SqlMonth6(QStringLiteral("zjyxq")) + QStringLiteral("=") + today6 + QStringLiteral(" and ") +
         SqlDate8(QStringLiteral("zjyxq")) + QStringLiteral(">=") + today8 +
         QStringLiteral(" and code not in (select fw_code from cb where thismonth=") + today6 +
         QStringLiteral(" and isover+0=true)");
}

bool TDM::RefreshHomeCounters() {
  if (!ADO || !homeCounters.computed) return false;
  if (db::CommittedFileMark(*ADO) == homeCounters.mark && homeCounters.day == Clock::today()) return false;
  UpdateReminderDates();  // houses let since the login have none yet
  ComputeHomeCounters();
  return true;
}

void TDM::ComputeHomeCounters() {
  db::Query& q = cdsPublic;
  const QDate today = Clock::today();
  // Taken before anything is read: a write while the figures are read makes the next refresh
  // read them again.
  const db::ChangeMark mark = db::CommittedFileMark(*ADO);
  const QString today8 = quoted(today.toString(QStringLiteral("yyyyMMdd")));
  const QString today6 = today.toString(QStringLiteral("yyyyMM"));
  const QString today10 = quoted(today.toString(QStringLiteral("yyyy-MM-dd")));
  auto count = [&](const QString& sql) {
    OpenSql(sql, q);
    return q.isEmpty() || q.value(0).isNull() ? QStringLiteral("0") : q.value(0).toString();
  };
  auto sum = [&](const QString& sql) {
    OpenSql(sql, q);
    return q.isEmpty() ? Money() : Money::fromVariant(q.value(0));
  };
  const QString expiryDays = db::isNumber(settings.ContractExpiryDays.trimmed()) ? settings.ContractExpiryDays.trimmed()
                                                                                : QString();

  HomeCounters c;
  c.overdue = QStringLiteral("欠费报警：") +
              count(QStringLiteral("select count(*) from baseinfo where flag=4 and expand10=true  and DATEDIFF(\"d\", "
                                   "zjyxq, ") + today10 + QStringLiteral(")>0"));
  c.contractsEnding = QStringLiteral("合同到期：") +
                      count(QStringLiteral("select count(*) from client_into where istrue=true and DateDiff(\"d\", ") +
                            today10 + QStringLiteral(" , enddate) <= ") + expiryDays);
  c.rentReminders = QStringLiteral("收租提醒：") +
                    count(QStringLiteral("select count(*) from baseinfo where flag=4 and expand10=true and ") +
                          SqlDate8(QStringLiteral("zjyxq_ys")) + QStringLiteral("<=") + today8 +
                          QStringLiteral(" and ") + today8 + QStringLiteral("<=") + SqlDate8(QStringLiteral("zjyxq")));
  c.vacantHouses =
      QStringLiteral("空房数：") + count(QStringLiteral("select count(*) from baseinfo where flag=4 and expand10=false"));

  c.memo << QStringLiteral("【今天租房情况】") << c.vacantHouses;
  // Today's rows as a range of the stored date text: a plain comparison, no text built per row
  // (the paid bills of five years took half a second that way).
  const QString tomorrow = QLatin1Char('#') + today.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#');
  const QString todayLiteral = QLatin1Char('#') + today.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#');
  auto onToday = [&](const char* column) {
    const QString c = QString::fromLatin1(column);
    return c + QStringLiteral(">=") + todayLiteral + QStringLiteral(" and ") + c + QStringLiteral("<") + tomorrow;
  };
  c.memo << QStringLiteral("今天定房：") +
                count(QStringLiteral("select count(*) from baseinfo where flag=29 and expand12>0 and ") +
                      onToday("expand9"));
  c.memo << QStringLiteral("今天入住：") +
                count(QStringLiteral("select count(*) from client_into where istrue=true and ") + onToday("kdrq"));
  c.memo << QStringLiteral("今天退房：") + count(QStringLiteral("select count(*) from tf where ") + onToday("tfdate"));

  struct Taking { const char* head; const char* column; };
  const Taking takings[] = {
      {"select sum(hj) from client_into", "kdrq"},
      {"select -sum(tfje) from tf", "tfdate"},
      {"select sum(ssje) from cb where isover=true", "cldate"},
      {"select -sum(expand12) from baseinfo where flag=23", "expand9"},
      {"select sum(expand12) from baseinfo where flag=8", "expand9"},
      {"select sum(expand12) from baseinfo where flag=29", "expand9"},
      {"select sum(hj) from bfy", "expand9"},
  };
  Money taken;
  for (const Taking& t : takings) {
    const QString head = QString::fromLatin1(t.head);
    taken += sum(head + (head.contains(QLatin1String(" where ")) ? QStringLiteral(" and ") : QStringLiteral(" where ")) +
                 onToday(t.column));
  }
  c.memo << QStringLiteral("今天实收：") + wholeYuan(taken);

  const Money dueThisMonth = sum(DueThisMonthSql(today));
  c.memo << QStringLiteral("本月未收：") + wholeYuan(dueThisMonth);

  // Houses paid up to an earlier month owe the whole months and their balance; every other let
  // house adds its balance alone, so no balance is counted twice.
  const QString overdue = SqlMonth6(QStringLiteral("zjyxq")) + QStringLiteral("<>") + quoted(today6) +
                          QStringLiteral(" and ") + SqlDate8(QStringLiteral("zjyxq")) + QStringLiteral("<") + today8;
  const Money arrears =
      sum(QStringLiteral("select sum(DATEDIFF(\"m\",zjyxq,") + today10 +
          QStringLiteral(")*CDbl(expand5)+iif(isnull(yskye),0,yskye)) from baseinfo where flag=4 and expand10=true  and ") +
          overdue) +
      sum(QStringLiteral("select sum(iif(isnull(yskye),0,yskye)) from baseinfo where flag=4 and expand10=true "
                         "and (zjyxq is null or not (") + overdue + QStringLiteral("))"));
  c.memo << QStringLiteral("当前欠费：") + wholeYuan(arrears) << c.contractsEnding;
  c.computed = true;
  c.mark = mark;
  c.day = today;

  homeCounters = c;
}
