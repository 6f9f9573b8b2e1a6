#include "common/billing/fees/extra_fee.h"

#include "common/billing/bills/audit_rows.h"
#include "common/billing/bills/ctr_cb.h"
#include "common/billing/fees/batch_print.h"
#include "common/billing/bills/day_text.h"
#include "common/billing/bills/money_text.h"
#include "common/billing/bills/stale_guard.h"
#include "common/billing/checkout/checkout.h"
#include "common/engine/dm_api.h"
#include "common/engine/settings.h"
#include "platform/db/db.h"

namespace extrafee {

const QStringList& ItemColumns(ProductKind product) {
  static const QStringList desk = {
      QStringLiteral("yj"),     QStringLiteral("yj1"),    QStringLiteral("yj2"),    QStringLiteral("yj3"),
      QStringLiteral("fwzj"),   QStringLiteral("rsfy"),   QStringLiteral("lsfy"),   QStringLiteral("ydfy"),
      QStringLiteral("mqfy"),   QStringLiteral("dsf"),    QStringLiteral("swf"),    QStringLiteral("field1"),
      QStringLiteral("field2"), QStringLiteral("field3"), QStringLiteral("field4"), QStringLiteral("field5"),
      QStringLiteral("field6"), QStringLiteral("znj")};
  static const QStringList home = [] {
    QStringList c = desk;
    for (const char* further : {"yj1", "yj2", "yj3"}) c.removeOne(QLatin1String(further));
    return c;
  }();
  return product == ProductKind::Home ? home : desk;
}

Policy Policy::forProduct(ProductKind product) {
  if (product == ProductKind::Home) return {false, false};
  return {};
}

Money Owed(const db::Query& row) {
  Money sum = row.asMoney(QStringLiteral("up_yskye"));
  for (const QString& c : ItemColumns()) sum += row.asMoney(c);
  return sum;
}

void ItemChanged(db::Query& row) {
  row.setValue(QStringLiteral("hj"), Owed(row).toYuan());
  row.setValue(QStringLiteral("yskye"), 0.0);
}

void ReceivedChanged(db::Query& row) {
  row.setValue(QStringLiteral("yskye"), (Owed(row) - row.asMoney(QStringLiteral("hj"))).toYuan());
}

void StartEntry(DataModule& dm, db::Query& row, const QDateTime& when) {
  row.setConnection(dm.connection());
  row.open(QStringLiteral("select * from bfy where id=0"));
  row.insert();
  for (const QString& c : ItemColumns(dm.appState().Product)) row.setValue(c, 0.0);
  for (const char* c : {"hj", "up_yskye", "yskye"}) row.setValue(QString::fromLatin1(c), 0.0);
  row.setValue(QStringLiteral("sfr"), dm.appState().OperatorName);
  row.setValue(QStringLiteral("expand9"), when);
}

void FillHouse(DataModule& dm, db::Query& row) {
  const AppState& s = dm.appState();
  row.setValue(QStringLiteral("fw_id"), s.CurHouseId.toLongLong());
  row.setValue(QStringLiteral("code"), s.CurHouseCode);
  row.setValue(QStringLiteral("glc"), s.CurHouseBranch);
  // The part of the house's balance that an open bill already asks for is not asked for twice.
  const Money balance = Money::fromText(s.CurHouseBalance) -
                        bill::BalanceHeldByOpenBills(*dm.connection(), s.CurHouseId.toLongLong());
  row.setValue(QStringLiteral("up_yskye"), balance.toYuan());
  row.setValue(QStringLiteral("hj"), balance.toYuan());
  row.setValue(QStringLiteral("yskye"), 0.0);
  db::Query tenancy(dm.connection());
  tenancy.open(QStringLiteral("select zkhname,hth from client_into where istrue=true and fw_code=") +
               db::quote(s.CurHouseCode));
  row.setValue(QStringLiteral("khname"), tenancy.isEmpty() ? QVariant() : tenancy.value(QStringLiteral("zkhname")));
  // The stay's contract ties the fee to the stay (lodgehome neither shows nor prints it): its
  // deposits go back with that stay's check-out, whatever its tenant's name by then.
  row.setValue(QStringLiteral("hth"), tenancy.isEmpty() ? QVariant() : tenancy.value(QStringLiteral("hth")));
}

namespace {

// Whether the fee belongs to its house's current stay: that stay's contract, or without a
// contract its tenant. An ended stay's balance was settled at its check-out.
bool ofCurrentStay(db::Connection& c, const db::Query& fee) {
  // A fee of a check-in that was deleted belongs to no stay.
  if (bill::OfDeletedStay(fee)) return false;
  db::Query stay(&c);
  stay.open(QStringLiteral("select id,hth,zkhname from client_into where istrue=true and fw_id=? order by id desc"),
            {fee.value(QStringLiteral("fw_id"))});
  if (stay.isEmpty()) return false;
  const QString contract = fee.asString(QStringLiteral("hth")).trimmed();
  // A stay without a contract has its fees by its tenant's name, whatever number they were filed
  // under (an older file's correction cleared the number and left them), as its check-out counts them.
  if (!contract.isEmpty() && !stay.asString(QStringLiteral("hth")).trimmed().isEmpty()) {
    if (contract != stay.asString(QStringLiteral("hth")).trimmed()) return false;
    // An older file may hold the number twice in the house: a fee dated up to the check-out of the
    // ended stay of that number was that stay's, and went back with its check-out.
    if (!bill::AnotherStayHoldsContract(c, fee.value(QStringLiteral("fw_id")), contract, stay.value(QStringLiteral("id"))))
      return true;
    return !c.scalar(QStringLiteral("select top 1 id from bfy where id=") + QString::number(fee.asInt(QStringLiteral("id"))) +
                     QStringLiteral(" and ") +
                     checkout::ContractTiedExtraFees(c, fee.asString(QStringLiteral("code")), contract))
                .isNull();
  }
  // By the tenant's name, as the check-out counts the stay's fees: a fee of the same tenant's
  // earlier stay in the house, dated up to its check-out, went back with that check-out.
  return !c.scalar(QStringLiteral("select top 1 id from bfy where id=") + QString::number(fee.asInt(QStringLiteral("id"))) +
                   QStringLiteral(" and ") +
                   checkout::NameTiedExtraFees(c, fee.asString(QStringLiteral("code")),
                                               stay.asString(QStringLiteral("zkhname")),
                                               stay.asString(QStringLiteral("hth"))))
              .isNull();
}

}  // namespace

bill::ClosedDocument ClosedFee(db::Connection& c, const db::Query& fee) {
  const QVariant closeSeq =
      fee.fieldIndex(QStringLiteral("close_seq")) >= 0 ? fee.value(QStringLiteral("close_seq")) : QVariant();
  return {fee.value(QStringLiteral("fw_id")), fee.asString(QStringLiteral("hth")), fee.asString(QStringLiteral("khname")),
          ofCurrentStay(c, fee), closeSeq, QDate(), bill::OfDeletedStay(fee)};
}

namespace {

// The balance the fee had as stored, before this correction. A correction of its amounts (an item
// or the amount received) takes the balance they give again; one of its other boxes keeps it.
Money correctedBalance(db::Connection& c, db::Query& row) {
  db::Query stored(&c);
  stored.open(QStringLiteral("select * from bfy where id=?"), {row.value(QStringLiteral("id"))});
  if (stored.isEmpty()) throw db::RowChanged(row.sql());
  QStringList amounts = ItemColumns();
  amounts << QStringLiteral("hj");
  for (const QString& column : amounts)
    if (row.asMoney(column) != stored.asMoney(column)) {
      ReceivedChanged(row);
      break;
    }
  return stored.asMoney(QStringLiteral("yskye"));
}

}  // namespace

SaveResult Save(DataModule& dm, db::Query& row) {
  SaveResult r;
  AppState& s = dm.appState();
  if (!s.RightDataOperation) {
    r.message = kNoDataRightMessage;
    return r;
  }
  if (row.asString(QStringLiteral("code")).trimmed().isEmpty()) {
    r.message = QStringLiteral("请选择房号！");
    return r;
  }
  const bool isNew = row.state() == db::Query::State::Insert;
  db::Connection& c = *dm.connection();
  try {
    db::Transaction guard(c);
    const QVariant houseId = row.value(QStringLiteral("fw_id"));
    if (isNew) {
      // Taken on the stay and the balance the window read: not on a stay that ended meanwhile (its
      // deposits would go back with no check-out), nor at an amount received proposed for a balance
      // that a bill or payment since then asks for or took.
      bill::StaleGuard(c)
          .currentStay(houseId, row.asString(QStringLiteral("hth")), row.asString(QStringLiteral("khname")))
          .broughtIn(houseId, row.asMoney(QStringLiteral("up_yskye")));
      // The house's balance moves by what this fee changes, so a balance moved meanwhile by
      // another document is kept.
      bill::MoveHouseBalance(c, houseId,
                             row.asMoney(QStringLiteral("yskye")) - row.asMoney(QStringLiteral("up_yskye")));
      // The bills made from now on bring its balance in.
      row.setValue(QStringLiteral("close_seq"), bill::BillSequence(c));
    } else {
      // A correction only of the fee as this window read it; the house (and the open bill that
      // brought the fee's balance in) moves by the change of its balance.
      row.requireUnchanged();
      const Money before = correctedBalance(c, row);
      bill::MoveStayBalance(c, ClosedFee(c, row), row.asMoney(QStringLiteral("yskye")) - before,
                            dm.appSettings().RoundToYuan);
    }
    // A corrected amount gets its words again: one amount on the voucher.
    row.setValue(QStringLiteral("dxze"), bill::Capitals(row.asMoney(QStringLiteral("hj"))));
    s.CurrentFunctionTitle = kTitle;
    r.docNumber = dm.PostDocument(row, kDocKind, row.asString(QStringLiteral("code")),
                                  row.asString(QStringLiteral("khname")));
    guard.commit();
    r.posted = true;
  } catch (const db::RowChanged& e) {
    r.message = e.message();
  } catch (const db::Error& e) {
    r.message = QStringLiteral("保存失败：") + e.message();
  }
  return r;
}

bool Delete(DataModule& dm, db::Query& row, QString* message) {
  if (!row.isOpen() || row.isEmpty()) {
    if (message) *message = QStringLiteral("没有可删除的数据!");
    return false;
  }
  db::Connection& c = *dm.connection();
  try {
    db::Transaction guard(c);
    // The fee as this window read it: a fee another operator changed meanwhile is not deleted.
    row.requireUnchanged();
    // The house moves back by what the fee moved it (yskye - up_yskye); whatever else moved it stays.
    bill::MoveStayBalance(c, ClosedFee(c, row),
                          row.asMoney(QStringLiteral("up_yskye")) - row.asMoney(QStringLiteral("yskye")),
                          dm.appSettings().RoundToYuan);
    if (Policy::forProduct(dm.appState().Product).auditDelete)
      bill::WriteAuditRow(c, kTitle, QStringLiteral("删除"), row.asString(QStringLiteral("code")),
                          row.asString(QStringLiteral("khname")), dm.appState().OperatorName);
    row.remove();
    guard.commit();
    return true;
  } catch (const db::RowChanged& e) {
    if (message) *message = e.message();
    return false;
  } catch (const db::Error& e) {
    if (message) *message = QStringLiteral("删除失败：") + e.message();
    return false;
  }
}

QString ListSql(const QDate& from, const QDate& to, const QString& houseCode, const QString& client,
                const QString& docNo, ProductKind product) {
  const QString number = docNo.trimmed();
  if (!number.isEmpty() && Policy::forProduct(product).numbered)
    return QStringLiteral("select * from bfy where dj_h=") + db::quote(number);
  if (!number.isEmpty())
    return QStringLiteral("select * from bfy where id=") + (db::isNumber(number) ? number : QStringLiteral("0"));
  const QString f = from.toString(QStringLiteral("yyyyMMdd"));
  const QString t = to.toString(QStringLiteral("yyyyMMdd"));
  return QStringLiteral("select * from bfy where iif(isnull(code),'',code) like ") +
         db::quote(QLatin1Char('%') + houseCode + QLatin1Char('%')) +
         QStringLiteral(" and iif(isnull(khname),'',khname) like ") +
         db::quote(QLatin1Char('%') + client + QLatin1Char('%')) + bill::DayRangeSql(QStringLiteral("expand9"), f, t) +
         QStringLiteral(" order by ") + bill::DayTextSql(QStringLiteral("expand9")) + QStringLiteral(",id");
}

QString VoucherSql(qlonglong id, ProductKind product) {
  if (Policy::forProduct(product).numbered)
    return QStringLiteral("select * from bfy where id = ") + QString::number(id);
  return QStringLiteral("select id,id as dj_h,code,glc,khname,'' as hth,expand9,expand20,sfr,dxze,sflx_type,") +
         ItemColumns(product).join(QLatin1Char(',')) +
         QStringLiteral(",'' as yj1,'' as yj2,'' as yj3,up_yskye,hj,yskye,js_man,js_date from bfy where id = ") +
         QString::number(id);
}

report::PrintJob VoucherJob(const Settings& settings, ProductKind product) {
  report::PrintJob job;
  job.templateName = QStringLiteral("bfy.frf");
  job.noticeDialog = false;
  job.noticeMemo = false;
  // The voucher's meter lines are fees: "name费用：".
  const char* meterMemos[] = {"Memo_rs", "Memo_ls", "Memo_db", "Memo_mq"};
  for (int m = 0; m < 4; ++m)
    job.memos.insert(QLatin1String(meterMemos[m]), settings.MeterNames[m] + QStringLiteral("费用："));
  if (product == ProductKind::Home) {
    job.memos.insert(QStringLiteral("Memo_glc"), QStringLiteral("管理处："));
    job.memos.insert(QStringLiteral("Memo_hth"), QString());
    job.memos.insert(QStringLiteral("Memo_yj1"), QStringLiteral("押金："));
    for (int i = 2; i <= 4; ++i) job.memos.insert(QStringLiteral("Memo_yj%1").arg(i), QString());
  }
  bill::AddProductFooter(job, product);
  return job;
}

}  // namespace extrafee
