/*
 * Lists stored check-out records and writes corrections to them through one open dataset.
 * RecordsSql supplies the select; AddRecord puts that dataset into insert state, or the caller
 * puts a loaded row into edit state; SaveRecord or SaveReadings then stores it. Both saves return
 * an empty text on success and a message to show otherwise, and write the record and its log in
 * one transaction.
 */
#include "common/billing/checkout/checkout_records.h"

#include "common/billing/checkin/checkin.h"
#include "common/billing/checkout/checkout.h"
#include "common/billing/bills/money_text.h"
#include "common/engine/dm_api.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace checkout {

namespace {

QString latin(const char* text) { return QString::fromLatin1(text); }

}  // namespace

QString RecordsSql(bool byDocNumber, const QString& docNumber, const QString& houseCode, ProductKind product) {
  // For lodgehome a document number that isn't blank decides alone, whatever byDocNumber says, and
  // is looked up as a row id.
  if (product == ProductKind::Home && !docNumber.trimmed().isEmpty())
    return checkin::RowByIdSql(QStringLiteral("tf"), docNumber);
  if (byDocNumber) return QStringLiteral("select * from tf where dj_h=") + db::quote(docNumber.trimmed());
  const QString like = houseCode.trimmed();
  // A null house code is compared as empty text, so a blank search ('%%') lists such records too.
  // The id settles the order of check-outs on the same day.
  return QStringLiteral("select * from tf where iif(isnull(fw_code),'',fw_code) like ") +
         db::quote(QLatin1Char('%') + like + QLatin1Char('%')) + QStringLiteral(" order by tfdate desc,id desc");
}

void AddRecord(DataModule& dm, db::Query& records) {
  const QDate today = Clock::today();
  // SaveRecord later tests for this insert state. House, tenant and payment type stay blank here,
  // and it refuses the record until they are filled.
  records.insert();
  records.setValue(latin("cldate"), today);
  records.setValue(latin("tfdate"), today);
  for (const char* col : {"thfz", "rsyl1", "lsyl1", "ydl1", "mqyl1", "lsfy", "rsfy", "ydfy", "mqfy", "yskye", "wyj", "dsf",
                          "swf", "field1", "field2", "field3", "field4", "field5", "field6", "tfje", "yj1", "yj2", "yj3",
                          "yj4", "fwzj", "yj", "uprs", "upls", "upydl", "upmqyl", "rskd", "lskd", "dbkd", "mqkd"})
    records.setValue(latin(col), 0.0);
  records.setValue(latin("kdr"), dm.appState().OperatorName);
  records.setValue(latin("memo"), QStringLiteral("补退房数据"));
}

QString SaveRecord(DataModule& dm, db::Query& records) {
  if (!dm.appState().RightDataOperation) return QStringLiteral("你没数据操作权力，不能操作数据！");
  const db::Query::State state = records.state();
  if (state != db::Query::State::Insert && state != db::Query::State::Edit) return QStringLiteral("没有可保存的数据!");
  if (records.asString(latin("fw_code")).trimmed().isEmpty()) return QStringLiteral("请选择要退房的房号！");
  if (records.asString(latin("lxr")).trimmed().isEmpty()) return QStringLiteral("请输入联系人！");
  if (records.asString(latin("jzlx")).trimmed().isEmpty()) return QStringLiteral("请选择收费类型！");
  const bool home = dm.appState().Product == ProductKind::Home;
  // The total deposit is summed anew from its four parts: 1000 + 200 + 0 + 0 gives yj = 1200, and
  // tfje follows from that.
  if (!home) RecomputeRefund(records, dm.appSettings().RoundToYuan, true);
  // Must come after the recomputation, so that the amount in words matches the tfje being stored.
  records.setValue(latin("dxze"), bill::Capitals(records.asMoney(latin("tfje"))));
  try {
    db::Transaction transaction(*dm.connection());
    // Only an edited row has a stored version to compare with; the check runs inside the
    // transaction, before anything is written.
    if (state == db::Query::State::Edit) records.requireUnchanged();
    if (home) {
      dm.PostWithLog(records, records.asString(latin("fw_code")), records.asString(latin("lxr")));
    } else if (state == db::Query::State::Insert) {
      // A new record takes its document number like every check-out.
      dm.PostDocument(records, 5, records.asString(latin("fw_code")), records.asString(latin("lxr")),
                      QStringLiteral("新增退房数据"));
    } else {
      WriteAuditRow(dm, QStringLiteral("修改退房数据"), records.asString(latin("fw_code")), records.asString(latin("lxr")));
      records.post();
    }
    transaction.commit();
  } catch (const db::RowChanged& e) {
    // Caught ahead of the general db::Error so that its message is shown without the "not saved"
    // prefix.
    return e.message();
  } catch (const db::Error& e) {
    return QStringLiteral("退房数据没有保存：") + e.message();
  }
  return QString();
}

QString SaveReadings(DataModule& dm, db::Query& records) {
  if (!dm.appState().RightDataOperation) return QStringLiteral("你没数据操作权力，不能操作数据！");
  // A newly inserted record is refused here; it has to go through SaveRecord first.
  if (records.state() != db::Query::State::Edit) return QStringLiteral("没有可编辑的数据!");
  try {
    db::Transaction transaction(*dm.connection());
    // A record reviewed or corrected by another operator since the window read it stays as stored.
    records.requireUnchanged();
    WriteAuditRow(dm, QStringLiteral("修改退房水电刻度"), records.asString(latin("fw_code")), records.asString(latin("lxr")));
    // Neither the refund nor its capitals are derived again before this post, so corrected usages
    // leave the settled amounts alone.
    records.post();
    transaction.commit();
  } catch (const db::RowChanged& e) {
    return e.message();
  } catch (const db::Error& e) {
    return QStringLiteral("水电刻度没有保存：") + e.message();
  }
  return QString();
}

}  // namespace checkout
