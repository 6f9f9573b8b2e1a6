#include "common/reports/stat_mx.h"

#include <QStringList>
#include <string_view>

#include "common/engine/dm_api.h"
#include "common/engine/form_codes.h"
#include "common/engine/ledger_fill.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

namespace ledger {

namespace {

QString containsOrNull(const QString& column, const QString& text, const char* nullAs = "''") {
  return QStringLiteral("iif(isnull(%1),%2,%1) like ").arg(column, QLatin1String(nullAs)) +
         db::quote(QLatin1Char('%') + text + QLatin1Char('%'));
}

struct KindRow {
  const char* kind;
  const char* source;  // select of the source row, followed by the quoted number
  int code;            // function code the correction window runs under; 0: unchanged
  const char* caption;
  int formCode;
};

const KindRow kKinds[] = {
    {"入住", "select * from client_into where dj_h=", 26, "入住纠正", 26},
    {"其他支出", "select * from baseinfo where flag=23 and dj_h=", 84, "其他支出", 84},
    {"其他收入", "select * from baseinfo where flag=8 and dj_h=", 17, "其他收入", 17},
    {"定金", "select * from baseinfo where flag=29 and dj_h=", 4, "定金管理", 4},
    {"退房", "select * from Tf where dj_h=", 87, "退房纠正", 87},
    {"收租水电", "select * from cb where dj_h=", 112, "收租水电纠正", 112},
    {"中途补费", "select * from bfy where dj_h=", 0, "中途补费", formcode::kExtraFeeRecords},
};

// lodgehome's drill-down: its own parking fees; check-out and the base-data kinds run without
// OpenByDocNo.
struct HomeKindRow {
  const char* kind;
  int code;
  int formCode;
  bool byDocNo;
};

const HomeKindRow kHomeKinds[] = {
    {"入住", 26, 26, true},
    {"车位费", 0, formcode::kParkingFeeRecords, false},
    {"其他支出", 84, 84, false},
    {"其他收入", 17, 17, false},
    {"定金", 4, 4, false},
    {"退房", 87, 87, false},
    {"收租水电", 112, 112, true},
    {"中途补费", 112, formcode::kExtraFeeRecords, true},
};

const KindRow* kindRow(const QString& kind) {
  for (const KindRow& row : kKinds)
    if (kind == QString::fromUtf8(row.kind)) return &row;
  return nullptr;
}

// The window's name for the "not available yet" message of a lodgehome kind.
QString homeCaption(const QString& kind) {
  if (kind == QStringLiteral("车位费")) return QStringLiteral("车位费用管理");
  const KindRow* row = kindRow(kind);
  return row ? QString::fromUtf8(row->caption) : kind;
}

const QString kNoRight = QStringLiteral("你没数据审核权力，不能审核或取消审核！");

// Opens the source row on the scratch dataset; false when the kind is unknown.
bool openSource(DataModule& dm, const QString& kind, const QString& docNo) {
  const QString sql = SourceRowSql(kind, docNo);
  if (sql.isEmpty()) return false;
  dm.publicDataset().open(sql);
  return true;
}

}  // namespace

namespace {

// Checks the range, then fills by the yyyymmdd days.
bool fillRange(const LedgerFilter& f, QString* message,
               const std::function<void(const QString& from, const QString& to)>& fill) {
  const QString from = f.start.toString(QStringLiteral("yyyyMMdd"));
  const QString to = f.end.toString(QStringLiteral("yyyyMMdd"));
  if (from > to) {
    if (message) *message = QStringLiteral("开始日期不能大于结束日期");
    return false;
  }
  fill(from, to);
  return true;
}

}  // namespace

bool FillLedger(DataModule& dm, const LedgerFilter& f, bool byDueDate, QString* message) {
  return fillRange(f, message,
                   [&](const QString& from, const QString& to) { dm.FillChargeLedger(byDueDate, from, to, f.house); });
}

namespace {

// The list's select without its order, the lines read as dzday holds them.
QString ledgerSelect(const LedgerFilter& f, ProductKind product) {
  // An empty filter matches every line: leaving it out spares a year's list a scan of each.
  QStringList where;
  const std::pair<const char*, const QString*> filters[] = {
      {"fw_code", &f.house}, {"khname", &f.client}, {"czy", &f.item}, {"dh", &f.docNo}, {"memo1", &f.memo}};
  for (const auto& [column, text] : filters)
    if (!text->isEmpty())
      where << containsOrNull(QLatin1String(column), *text, column == std::string_view("dh") ? "0" : "''");
  // The columns each ledger shows or reads, never the whole line: a year holds tens of thousands.
  const QString columns =
      product == ProductKind::Home
          ? QStringLiteral("thismonth,glc,dh,fw_code,khname,czy,memo1,wsfy,ysje,ssje,gz,fw_id,zjyxq,enddate,jzlx,"
                           "fwzj_new,zj,cqgf,dj,wyj,rsf,lsf,df,mqf,dsf,qtf,field1,field2,field3,field4,field5,field6,"
                           "znj,pcf,wh,js_man,js_date,(ysje-wsfy) as hj1")
          : QStringLiteral("thismonth,glc,fw_code,khname,czy,dh,memo1,wsfy,ysje,ssje,gz,srxm,zcxm,zjyxq,enddate,jzlx,"
                           "zj,yj1,yj2,yj3,yj4,dj,wyj,rsf,lsf,df,mqf,dsf,qtf,field1,field2,field3,field4,field5,field6,"
                           "znj,pcf,wh,sfr,js_man,js_date,dj_dir");
  return QStringLiteral("select ") + columns + QStringLiteral(" from dzday ") +
         (where.isEmpty() ? QString() : QStringLiteral(" where ") + where.join(QStringLiteral(" and ")));
}

const QStringList kListOrder = {QStringLiteral("thismonth"), QStringLiteral("fw_code")};

}  // namespace

QString LedgerListSql(const LedgerFilter& f, ProductKind product) {
  return ledgerSelect(f, product) + QStringLiteral(" order by ") + kListOrder.join(QLatin1Char(','));
}

void OpenLedgerList(db::Query& list, const LedgerFilter& f, ProductKind product) {
  // Read in dzday's own order (a scan by rowid, which costs no sort) and sorted in memory.
  list.open(ledgerSelect(f, product) + QStringLiteral(" order by rowid"));
  list.sortRows(kListOrder);
}

QString SourceRowSql(const QString& kind, const QString& docNo) {
  const KindRow* row = kindRow(kind);
  return row ? QString::fromUtf8(row->source) + db::quote(docNo) : QString();
}

bool DrillDownTarget(const QString& kind, DrillTarget* target, ProductKind product) {
  if (product == ProductKind::Home) {
    for (const HomeKindRow& row : kHomeKinds)
      if (kind == QString::fromUtf8(row.kind)) {
        *target = {row.code, homeCaption(kind), row.formCode, row.byDocNo, true};
        return true;
      }
    return false;
  }
  const KindRow* row = kindRow(kind);
  if (!row) return false;
  *target = {row->code, QString::fromUtf8(row->caption), row->formCode};
  return true;
}

bool ReviewLine(DataModule& dm, const LedgerLine* line, const std::function<void(const QString&)>& voucherWindow) {
  AppState& s = dm.appState();
  if (!s.RightReview) return ui::info(kNoRight), false;
  if (!line) return ui::info(QStringLiteral("没有需要审核的信息!")), false;
  if (!line->lock.trimmed().isEmpty()) return ui::info(QStringLiteral("该数据已经锁定，不可重复审核!")), false;
  if (!openSource(dm, line->kind, line->docNo)) return false;
  if (voucherWindow) voucherWindow(line->docNo);
  db::Query& source = dm.publicDataset();
  const QString before = source.isEmpty() ? QString() : source.asString(QStringLiteral("js_man"));
  dm.ReviewRecord(source);
  return !source.isEmpty() && before.trimmed().isEmpty() &&
         source.asString(QStringLiteral("js_man")) == s.OperatorName;
}

bool CancelReviewLine(DataModule& dm, const LedgerLine* line) {
  AppState& s = dm.appState();
  if (!s.RightReview) return ui::info(kNoRight), false;
  if (!line) return ui::info(QStringLiteral("没有需要取消审核的信息!")), false;
  const QString lock = line->lock.trimmed();
  if (lock.isEmpty()) return ui::info(QStringLiteral("该数据没有锁定，不需要取消审核!")), false;
  // A document uploaded to the head office stays locked, whoever is named like the lock.
  if (line->lock != s.OperatorName || lock == kUploadLock)
    return ui::info(QStringLiteral("解铃还需系铃人，你没权力取消审核!")), false;
  if (!openSource(dm, line->kind, line->docNo)) return false;
  db::Query& source = dm.publicDataset();
  // Freed by this cancel: a row whose review another operator cancelled since the ledger was filled
  // is only told it is not locked.
  const bool locked = !source.isEmpty() && !source.asString(QStringLiteral("js_man")).trimmed().isEmpty();
  dm.CancelReview(source);
  return locked && source.asString(QStringLiteral("js_man")).isEmpty();
}

}  // namespace ledger
