#include "common/billing/fees/batch_charge.h"

#include <algorithm>
#include <optional>

#include "common/billing/bills/audit_rows.h"
#include "common/billing/bills/money_text.h"
#include "common/billing/payment/payment.h"
#include "common/engine/dm_api.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace batch {

namespace {

const QString kOpenBills = QStringLiteral("select * from cb where isover=false and istrue=true");

QString SpecialCondition(Special s) {
  switch (s) {
    case Special::WithBankAccount:
      return QStringLiteral(
          "and kh_id in (select id from baseinfo where flag=2 and iif(isnull(expand19),'',expand19)<>'')");
    case Special::WithoutBankAccount:
      return QStringLiteral(
          "and kh_id in (select id from baseinfo where flag=2 and iif(isnull(expand19),'',expand19)='')");
    case Special::None:
      break;
  }
  return QString();
}

QString FilterCondition(const BillFilter& f) {
  return QStringLiteral(" and iif(isnull(glc),'',glc) like ") +
         db::quote(QLatin1Char('%') + f.branch + QLatin1Char('%')) +
         QStringLiteral(" and iif(isnull(fw_code),'',fw_code) like ") +
         db::quote(QLatin1Char('%') + f.houseCode + QLatin1Char('%')) + QLatin1Char(' ') + SpecialCondition(f.special);
}

QString IdList(const QList<qlonglong>& ids) {
  QStringList parts;
  parts.reserve(ids.size());
  for (qlonglong id : ids) parts << QString::number(id);
  return parts.join(QLatin1Char(','));
}

}  // namespace

QStringList SpecialItems() {
  return {QStringLiteral("全部"), QStringLiteral("银行帐号不为空(即银行托收)"), QStringLiteral("银行帐号为空(即现金租户)")};
}

Special SpecialFromText(const QString& text) {
  const QStringList items = SpecialItems();
  if (text == items[1]) return Special::WithBankAccount;
  if (text == items[2]) return Special::WithoutBankAccount;
  return Special::None;
}

QString ListSql(const BillFilter& filter) {
  return kOpenBills + FilterCondition(filter) + QStringLiteral(" order by bm_id");
}

void Selection::set(qlonglong billId, bool ticked) {
  if (ticked)
    ids_.insert(billId);
  else
    ids_.remove(billId);
}

QList<qlonglong> Selection::ids() const {
  QList<qlonglong> list(ids_.begin(), ids_.end());
  std::sort(list.begin(), list.end());
  return list;
}

void SelectMatching(db::Connection& c, const BillFilter& filter, Selection& selection, bool tick) {
  db::Query q(&c);
  q.open(QStringLiteral("select id from cb where isover=false and istrue=true") + FilterCondition(filter));
  for (q.first(); !q.eof(); q.next()) selection.set(q.asInt(QStringLiteral("id")), tick);
}

QString ChargeResult::summary() const {
  // "处理完毕" only when nothing failed; otherwise the count of what failed comes first.
  QString text = failures.isEmpty() ? QStringLiteral("批量收费处理完毕！共收费 %1 张单据。").arg(charged)
                                    : QStringLiteral("批量收费没有全部完成：共收费 %1 张单据，%2 项失败。")
                                          .arg(charged)
                                          .arg(failures.size());
  if (closedElsewhere > 0)
    text += QStringLiteral("\n%1 张单据已在别处收费或已不存在，未再收费。").arg(closedElsewhere);
  if (!failures.isEmpty()) {
    text += QStringLiteral("\n%1 张单据收费失败：").arg(failures.size());
    for (const ChargeFailure& f : failures)
      text += QStringLiteral("\n房号 %1（单据 %2）：%3").arg(f.houseCode).arg(f.billId).arg(f.reason);
  }
  return text;
}

ChargeResult ChargeBills(DataModule& dm, const QList<qlonglong>& billIds, const std::function<void(int, int)>& progress) {
  ChargeResult r;
  db::Connection& c = *dm.connection();
  const QString op = dm.appState().OperatorName;
  const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
  const int total = int(billIds.size());
  if (billIds.isEmpty()) return r;

  db::Query bills(&c);
  const bool home = dm.appState().Product == ProductKind::Home;
  // Two bills of one house are charged oldest first, so the house ends paid up to the newer one.
  bills.open(QStringLiteral("select id,fw_id,fw_code,lxr,thismonth,fwzj,zjyxq,zjyxq_sd,ysje,up_yskye from cb where id in (") +
             IdList(billIds) + QStringLiteral(") order by bm_id,thismonth,id"));
  r.closedElsewhere = total - bills.recordCount();  // deleted meanwhile
  int done = r.closedElsewhere;
  const int idField = bills.fieldIndex(QStringLiteral("id"));
  // The bills are written a few hundred to a transaction, each one in a savepoint of its own: a
  // bill that fails still rolls back alone, and the file is not committed once per bill.
  constexpr int kBillsPerCommit = 250;
  std::optional<db::Transaction> chunk;
  QList<ChargeFailure> inChunk;  // the bills charged in the open transaction
  bool chunkAudited = false;     // lodgehome: the open transaction holds its "批量收费" row
  const auto commitChunk = [&] {
    if (!chunk) return;
    try {
      chunk->commit();
    } catch (const db::Error& e) {
      for (ChargeFailure f : std::as_const(inChunk)) {
        f.reason = e.message();
        r.failures.push_back(f);
        --r.charged;
      }
    }
    chunk.reset();
    inChunk.clear();
    chunkAudited = false;
  };
  for (bills.first(); !bills.eof(); bills.next()) {
    const qlonglong id = bills.value(idField).toLongLong();
    const QString houseCode = bills.asString(QStringLiteral("fw_code"));
    const Money due = bills.asMoney(QStringLiteral("ysje"));
    const QDate validUntil = bill::PaidUntilOfPayment(bills);
    try {
      if (!chunk) chunk.emplace(c);
      db::Transaction guard(c);
      // Charged only as listed: the amount in capitals and the house's balance come from the list,
      // read before this transaction; a bill another operator corrected since is left open.
      c.executeNative(QStringLiteral("update cb set ssje=ysje,yskye=0,cldate=?1,oprman_sf=?2,dxze=?3,isover=1,"
                                     "close_seq=(select max(id) from cb) where isover=0 and istrue=1 and id=?4 and ysje=?5 and up_yskye is ?6"),
                      {today, op, bill::Capitals(due), id, bills.value(QStringLiteral("ysje")),
                       bills.value(QStringLiteral("up_yskye"))});
      if (c.changes() == 1) {
        // The bill settled what it brought in: the house's balance moves by that, so a balance
        // another document moved meanwhile is kept; rounded to the fen as the cashier's is.
        // As the cashier's payment does, the house also takes the bill's utilities date.
        const QDate utilitiesUntil = bills.asDate(QStringLiteral("zjyxq_sd"));
        auto day = [](const QDate& d) { return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(); };
        // lodgedesk finds the house by its code, lodgehome by its id.
        const auto house = [home](int parameter) {
          return (home ? QStringLiteral("id=?%1") : QStringLiteral("code=?%1")).arg(parameter);
        };
        const QVariant houseKey = home ? bills.value(QStringLiteral("fw_id")) : QVariant(houseCode);
        // The house is never moved back to an older bill's dates past a later one already paid.
        c.executeNative(QStringLiteral("update baseinfo set ") + bill::PaidUntilAssignment(QStringLiteral("zjyxq"), 1) +
                            QStringLiteral(",") + bill::PaidUntilAssignment(QStringLiteral("zjyxq_sd"), 4) +
                            QStringLiteral(",yskye=round(coalesce(yskye,0)-?2,2) where flag=4 and ") + house(3),
                        {day(validUntil), bills.asMoney(QStringLiteral("up_yskye")).toYuan(), houseKey,
                         day(utilitiesUntil)});
        // The house's rent and the stay's terms come from its documents, as after the cashier's
        // payment: a bill charged in the batch is paid as at the cashier, and a later bill of the
        // stay paid already keeps the terms it renewed.
        bill::ApplyStayTerms(c, bills.value(QStringLiteral("fw_id")), dm.appState().Product, bill::StayTermDates());
        // Each bill's audit row goes with it: a batch stopped half-way leaves none without.
        // lodgehome writes one row for the bills of each transaction, with the first of them.
        if (!home)
          bill::WriteAuditRow(c, QStringLiteral("批量收费"), QStringLiteral("收费"), houseCode,
                              bills.asString(QStringLiteral("lxr")), op);
        else if (!chunkAudited)
          bill::WriteAuditRow(c, QStringLiteral("批量收费"), QStringLiteral("收费"), QString(), QString(), op);
        ++r.charged;
        inChunk.push_back({id, houseCode, QString()});
      } else if (c.scalarNative(QStringLiteral("select count(*) from cb where isover=0 and istrue=1 and id=?1"), {id})
                     .toInt() > 0) {
        r.failures.push_back({id, houseCode, db::kRowChangedMessage});
      } else {
        ++r.closedElsewhere;
      }
      guard.commit();
      if (home && !inChunk.isEmpty()) chunkAudited = true;
    } catch (const db::Error& e) {
      r.failures.push_back({id, houseCode, e.message()});
    }
    if (inChunk.size() >= kBillsPerCommit) commitChunk();
    if (progress) {
      try {
        progress(++done, total);
      } catch (...) {
        // Stopped from the progress report: the bills charged so far stay charged.
        commitChunk();
        throw;
      }
    }
  }
  commitChunk();
  return r;
}

QHash<qlonglong, QString> BankAccounts(db::Connection& c) {
  QHash<qlonglong, QString> accounts;
  db::Query clients(&c);
  clients.open(QStringLiteral("select id,expand19 from baseinfo where flag=2 and iif(isnull(expand19),'',expand19)<>''"));
  for (clients.first(); !clients.eof(); clients.next())
    accounts.insert(clients.asInt(QStringLiteral("id")), clients.asString(QStringLiteral("expand19")));
  return accounts;
}

QString PrintSql(const QList<qlonglong>& billIds, const QString& operatorName, const QString& now, bool home) {
  return QStringLiteral(
             "select a.cb_year as nf,a.cb_month as yf,c.expand20 as cmemo,c.expand1 as mj,b.startdate,b.enddate,a.*,") +
         bill::RentPeriodColumn(home) +
         QStringLiteral(",iif(a.fwzj<0,'',Cstr(a.up_cbdatetime)+'至'+Cstr(a.cbdatetime)) as cbrq,") +
         db::quote(operatorName) + QStringLiteral(" as kdr,") + db::quote(now) +
         QStringLiteral(" as kdrq from cb a,client_into b,baseinfo c where a.id in (") +
         (billIds.isEmpty() ? QStringLiteral("0") : IdList(billIds)) +
         QStringLiteral(") and b.istrue=true and a.fw_id=b.fw_id and a.isover=false and a.iscb=true and c.flag=4 "
                        "and a.fw_id=c.id order by a.bm_id");
}

void WritePrintAuditRow(db::Connection& c, bool notices, const QString& operatorName) {
  bill::WriteAuditRow(c, notices ? QStringLiteral("批量打印通知单") : QStringLiteral("批量打印收费单"),
                      QStringLiteral("打印"), QString(), QString(), operatorName);
}

}  // namespace batch
