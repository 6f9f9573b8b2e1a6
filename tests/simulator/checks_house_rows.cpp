// What a stay leaves on the rows around it: its tenant lives in the house with no date of leaving,
// a let parking space is a current stay's and a free one names no tenant or house, the house's rows
// of kind 14 go with the stay while its safety records stay on file, and a stay's readings start on
// its start day.
#include "common/engine/dm_api.h"
#include "common/houses/baseinfo_pages.h"
#include "common/houses/ubaseinfo1.h"
#include "platform/db/db.h"
#include "simulator/world.h"

namespace sim {

void World::checkLivingRows(const Outcome& o, std::vector<Violation>* v) {
  if (o.status != Outcome::Status::Done) return;
  db::Connection& cn = conn();
  // The tenant of a current stay is a current client who has not left: a tenant who comes back
  // loses the day an earlier stay of theirs ended.
  db::Query tenants(&cn);
  tenants.open(QStringLiteral("select c.id,c.istrue,c.js_date,t.id as stay from baseinfo c, client_into t "
                              "where c.flag=2 and t.istrue=true and t.kh_id=c.id and (c.istrue=false or "
                              "not isnull(c.js_date)) order by c.id"));
  for (tenants.first(); !tenants.eof(); tenants.next())
    v->push_back({QStringLiteral("the tenant of a current stay is current, with no day of leaving"),
                  QStringLiteral("client %1 of client_into %2").arg(tenants.asInt("id")).arg(tenants.asInt("stay")),
                  QStringLiteral("current, left on no day"),
                  QStringLiteral("current %1, left on '%2'").arg(tenants.asBool("istrue")).arg(tenants.asString("js_date"))});
  // A parking space marked let is let with a current stay: a stay that ends or is deleted frees it.
  if (program_ == Program::Home) {
    db::Query spaces(&cn);
    // The spaces of stays that hold one: a stay without a space holds NULL, which no "not in" passes.
    spaces.open(QStringLiteral("select id,fw_id from fw_cw where expand10=true and id not in (select cw_id from client_into "
                               "where istrue=true and cw_id>0) and id not in (select cw_id1 from client_into where "
                               "istrue=true and cw_id1>0) order by id"));
    for (spaces.first(); !spaces.eof(); spaces.next())
      v->push_back({QStringLiteral("a let parking space is a current stay's"), QStringLiteral("fw_cw %1").arg(spaces.asInt("id")),
                    QStringLiteral("free, or a current stay's"), QStringLiteral("let with house %1").arg(spaces.asInt("fw_id"))});
    // A free space names no tenant or house: whoever it was let to leaves it with the stay.
    spaces.open(QStringLiteral("select id,kh_id,fw_id,zkhname,fw_code from fw_cw where expand10=false and (coalesce(kh_id,0)<>0 "
                               "or coalesce(fw_id,0)<>0 or coalesce(zkhname,'')<>'' or coalesce(fw_code,'')<>'') order by id"));
    for (spaces.first(); !spaces.eof(); spaces.next())
      v->push_back({QStringLiteral("a free parking space names no tenant or house"), QStringLiteral("fw_cw %1").arg(spaces.asInt("id")),
                    QStringLiteral("0 0 '' ''"),
                    QStringLiteral("%1 %2 '%3' '%4'").arg(spaces.asString("kh_id"), spaces.asString("fw_id"),
                                                       spaces.asString("zkhname"), spaces.asString("fw_code"))});
  }
}

qlonglong World::plantStayEndRows(Kind kind, qlonglong house, int choice) {
  if (choice % 3) return 0;
  db::Connection& cn = conn();
  // A row of kind 14 of the house, which only an older program wrote, numbered by the file's counter
  // as every program numbers its rows: a window of the other operator may hold the next id unsaved.
  const qlonglong kind14 = dm_->NextId(QStringLiteral("baseinfo"));
  cn.executeNative(QStringLiteral("INSERT INTO baseinfo(id,flag,expand8,code) VALUES(?1,14,?2,?3)"),
                   {kind14, house, QStringLiteral("旧记录%1").arg(kind14)});
  // A safety inspection of the house, saved in the office records' editor with the house picked.
  const RecordKind* record = Baseinfo1KindOf(Baseinfo1Code::SafetyInspection);
  qlonglong id = 0;
  db::Query list(&cn);
  list.open(QString::fromLatin1(record->query));
  AddBaseinfo1(*dm_, *record, list);
  handOver(house);
  if (ApplyPickedHouse(*dm_, *record, list)) {
    list.setValue("name", QStringLiteral("消防通道"));
    id = list.asInt("id");
    if (!SaveBaseinfo1(*dm_, *record, list)) id = 0;
  }
  if (list.state() != db::Query::State::Browse) list.cancel();
  // Filed before the command's window opens: a refusal of the command leaves the file as they made it.
  checkCommittedStep(kind, QStringLiteral("the house's own rows filed"));
  return id;
}

void World::checkStayEndRows(qlonglong house, qlonglong inspection) {
  // Another operator's restore may take the file back before the save: only a run alone is judged.
  if (!otherWhat_.isEmpty()) return;
  db::Connection& cn = conn();
  const QString where = QStringLiteral("house %1").arg(house);
  const int kind14 = cn.scalar(QStringLiteral("select count(*) from baseinfo where flag=14 and expand8=%1").arg(house)).toInt();
  if (kind14)
    listViolation(QStringLiteral("a stay that ends takes its house's rows of kind 14 with it"), where, QStringLiteral("0"),
                  QString::number(kind14));
  if (inspection &&
      cn.scalar(QStringLiteral("select count(*) from baseinfo where flag=60 and id=%1 and expand8=%2").arg(inspection).arg(house))
              .toInt() != 1)
    listViolation(QStringLiteral("a stay that ends leaves its house's safety inspections on file"), where,
                  QStringLiteral("baseinfo %1 of the house").arg(inspection), QStringLiteral("gone"));
}

void World::checkReadingsStartOnStart(qlonglong stay) {
  // The check-in's readings are taken on its start day: a stay's first bill reads on from that day.
  db::Query q(&conn());
  q.open(QStringLiteral("select startdate,cs_cb_date from client_into where id=%1").arg(stay));
  if (q.isEmpty() || q.asDate("startdate") == q.asDate("cs_cb_date")) return;
  otherViolations_.push_back({QStringLiteral("a stay's readings start on its start day, after its check-in or correction"),
                              QStringLiteral("client_into %1").arg(stay), q.asDate("startdate").toString(Qt::ISODate),
                              q.asDate("cs_cb_date").toString(Qt::ISODate)});
}

}  // namespace sim
