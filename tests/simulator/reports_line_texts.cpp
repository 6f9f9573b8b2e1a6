// The year dashboard's lines beyond their amounts: what each line copies of its house (code, id,
// inner code, office, display order, booking mark, date, area, rent and rent date) and, on a let
// house, of its current stay (tenant, contract, cycle, settlement day, contract dates and deposit);
// and what the house overview's lines, its check-in and check-out lines too, copy of their house.
#include <map>

#include "platform/db/db.h"
#include "simulator/reports_more.h"

namespace sim {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }
QString dayText(const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); }

}  // namespace

void CheckDashboardLineTexts(db::Connection& c, const Snapshot& s, std::vector<Violation>* out) {
  std::map<QString, int> currentStays;
  for (const auto& [id, t] : s.stays)
    if (t.current) ++currentStays[QString::number(t.house)];
  // Each line by its house code and column.
  std::map<QString, QString> want, got;
  db::Query q(&c);
  q.open(QStringLiteral("select id,code,dxze,expand30,bm_id,tp,expand9,expand1 from baseinfo where flag=4"));
  for (q.first(); !q.eof(); q.next()) {
    const qlonglong id = q.asInt("id");
    const auto h = s.houses.find(id);
    // A let house without exactly one current stay has as many lines as stays, or none.
    if (h == s.houses.end() || (h->second.let && currentStays[QString::number(id)] != 1)) continue;
    const QString k = h->second.code.toLower() + QLatin1Char(' ');
    want[k + u("房屋")] = QString::number(id);
    want[k + u("内部编码")] = q.asString("dxze");
    want[k + u("分店")] = q.asString("expand30");
    want[k + u("顺序")] = QString::number(q.asInt("bm_id"));
    want[k + u("定房")] = q.asString("tp");
    want[k + u("日期")] = dayText(q.asDate("expand9"));
    bool number = false;
    const double area = q.asString("expand1").trimmed().toDouble(&number);
    want[k + u("面积")] = Money::fromYuan(number ? area : 0).toText();
    if (!h->second.let) continue;
    const Stay& t = s.stays.at(s.currentStay(id));
    want[k + u("租金")] = h->second.rent.toText();
    want[k + u("租金有效期")] = dayText(h->second.paidTo);
    want[k + u("客户")] = t.tenant;
    want[k + u("合同")] = t.contract;
    want[k + u("收费类型")] = t.cycle;
    want[k + u("结算日")] = t.settleDay < 0 ? QString() : QString::number(t.settleDay);
    want[k + u("合同开始")] = dayText(t.start);
    want[k + u("合同结束")] = dayText(t.contractEnd);
    want[k + u("押金")] = t.depositTotal.toText();
  }
  q.open(QStringLiteral("select * from start_month_yw"));
  for (q.first(); !q.eof(); q.next()) {
    const QString k = q.asString("fw_code").toLower() + QLatin1Char(' ');
    if (!want.count(k + u("房屋"))) continue;
    got[k + u("房屋")] = QString::number(q.asInt("fw_id"));
    got[k + u("内部编码")] = q.asString("nbbm");
    got[k + u("分店")] = q.asString("glc");
    got[k + u("顺序")] = QString::number(q.asInt("bm_id"));
    got[k + u("定房")] = q.asString("tp");
    got[k + u("日期")] = dayText(q.asDate("tfdate"));
    got[k + u("面积")] = q.asMoney("mj").toText();
    if (!q.asBool("expand10")) continue;
    got[k + u("租金")] = q.asMoney("zj").toText();
    got[k + u("租金有效期")] = dayText(q.asDate("zjyxq"));
    got[k + u("客户")] = q.asString("khname");
    got[k + u("合同")] = q.asString("hth");
    got[k + u("收费类型")] = q.asString("jzlx");
    got[k + u("结算日")] = q.isNull(QStringLiteral("jfdate")) ? QString() : QString::number(q.asInt("jfdate"));
    got[k + u("合同开始")] = dayText(q.asDate("startdate"));
    got[k + u("合同结束")] = dayText(q.asDate("enddate"));
    got[k + u("押金")] = q.asMoney("yj").toText();
  }
  for (const auto& [key, value] : want) {
    const auto g = got.find(key);
    const QString shown = g == got.end() ? QStringLiteral("(no line)") : g->second;
    if (shown != value)
      out->push_back({QStringLiteral("reports: the year dashboard's line copies its house and its current stay"), key,
                      value, shown});
  }
}

void CheckOverviewLineCopies(db::Connection& c, const Snapshot& s, std::vector<Violation>* out) {
  struct Copied {
    QString id, order, office;
  };
  std::map<QString, Copied> houses;
  db::Query q(&c);
  q.open(QStringLiteral("select id,code,bm_id,expand30 from baseinfo where flag=4"));
  for (q.first(); !q.eof(); q.next())
    houses[q.asString("code").toLower()] = {QString::number(q.asInt("id")), QString::number(q.asInt("bm_id")),
                                            q.asString("expand30")};
  q.open(QStringLiteral("select * from start_month_yw"));
  for (q.first(); !q.eof(); q.next()) {
    const QString line = q.asString("fw_code");
    const bool checkin = line.endsWith(u("(入)")), checkout = line.endsWith(u("(退)"));
    const QString code = checkin || checkout ? line.chopped(3) : line;
    const auto at = houses.find(code.toLower());
    const qlonglong id = at == houses.end() ? 0 : at->second.id.toLongLong();
    if (!s.houses.count(id)) continue;
    const House& h = s.houses.at(id);
    QStringList want{at->second.id, at->second.order, at->second.office};
    QStringList got{QString::number(q.asInt("fw_id")), QString::number(q.asInt("bm_id")), q.asString("glc")};
    if (h.let) {
      // The rent on each let line; the rent date on the house's own, the end of the first period
      // on its check-in line, none on its check-out line.
      const qlonglong stay = s.currentStay(id);
      want << h.rent.toText()
           << dayText(checkout ? QDate() : checkin ? (stay ? s.stays.at(stay).paidTo : QDate()) : h.paidTo);
      got << q.asMoney("zj").toText() << dayText(q.asDate("zjyxq"));
    }
    if (want != got)
      out->push_back({QStringLiteral("reports: each line of 房屋综合情况 copies its house's id, order, office, rent and "
                                     "rent date"),
                      line, want.join(QLatin1Char('|')), got.join(QLatin1Char('|'))});
  }
}

}  // namespace sim
