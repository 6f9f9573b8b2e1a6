/*
 * Fills and lists the ledger table dzday, and leads from a ledger line back to the document it
 * came from. The table kKinds links a line's kind to the select of its source row and to the
 * window that corrects it. Reviewing and cancelling both check the operator's right and the line's
 * lock first, then open the source row on the data module's shared dataset and let the data module
 * change it. Success is read from the row's js_man afterwards.
 */
#include "lodgedesk/reports/stat_mx.h"

#include "common/engine/dm_api.h"
#include "common/engine/form_codes.h"
#include "common/engine/ledger_fill.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

namespace ledger {

namespace {

// Null is replaced by the SQL literal nullAs, so an empty filter, whose pattern is %%, also keeps
// rows where the column is null. The typed text is joined on after arg() has run, so a percent
// sign in it is not taken for a placeholder.
QString containsOrNull(const QString& column, const QString& text, const char* nullAs = "''") {
  return QStringLiteral("iif(isnull(%1),%2,%1) like ").arg(column, QLatin1String(nullAs)) +
         db::quote(QLatin1Char('%') + text + QLatin1Char('%'));
}

// The texts are UTF-8 literals and need fromUtf8 before they are compared or shown.
struct KindRow {
  const char* kind;
  const char* source;  // select of the source row, followed by the quoted number
  int code;            // function code the correction window runs under; 0: unchanged
  const char* caption;
  int formCode;
};

// Each select must end in "dj_h=", because SourceRowSql appends the quoted number directly. Kinds
// that share baseinfo are told apart by flag.
const KindRow kKinds[] = {
    {"入住", "select * from client_into where dj_h=", 26, "入住纠正", 26},
    {"其他支出", "select * from baseinfo where flag=23 and dj_h=", 84, "其他支出", 84},
    {"其他收入", "select * from baseinfo where flag=8 and dj_h=", 17, "其他收入", 17},
    {"定金", "select * from baseinfo where flag=29 and dj_h=", 4, "定金管理", 4},
    {"退房", "select * from Tf where dj_h=", 87, "退房纠正", 87},
    {"收租水电", "select * from cb where dj_h=", 112, "收租水电纠正", 112},
    {"中途补费", "select * from bfy where dj_h=", 0, "中途补费", formcode::kExtraFeeRecords},
};

// Matches the kind exactly and returns null for an unknown one. The pointer refers to the static
// table, so it stays valid.
const KindRow* kindRow(const QString& kind) {
  for (const KindRow& row : kKinds)
    if (kind == QString::fromUtf8(row.kind)) return &row;
  return nullptr;
}

const QString kNoRight = QStringLiteral("你没数据审核权力，不能审核或取消审核！");

// Opens the source row on the scratch dataset; false when the kind is unknown.
bool openSource(DataModule& dm, const QString& kind, const QString& docNo) {
  // True only means that the select was opened; it may have found no row, so callers still test
  // isEmpty().
  const QString sql = SourceRowSql(kind, docNo);
  if (sql.isEmpty()) return false;
  dm.publicDataset().open(sql);
  return true;
}

}  // namespace

// The dates become yyyyMMdd text, which compares in date order; a single day, with both dates
// equal, is allowed. The message is optional and is written only on failure.
bool FillLedger(db::Connection& c, const LedgerFilter& f, bool byDueDate, QString* message) {
  const QString from = f.start.toString(QStringLiteral("yyyyMMdd"));
  const QString to = f.end.toString(QStringLiteral("yyyyMMdd"));
  if (from > to) {
    if (message) *message = QStringLiteral("开始日期不能大于结束日期");
    return false;
  }
  if (byDueDate)
    FillLedgerByPeriodDate(c, from, to, f.house);
  else
    FillLedgerByDocDate(c, from, to, f.house);
  return true;
}

// The five filters must all match, and one left empty excludes nothing. The item is searched in
// czy, and a null dh is compared as 0.
QString LedgerListSql(const LedgerFilter& f) {
  return QStringLiteral("select * from dzday  where ") + containsOrNull(QStringLiteral("fw_code"), f.house) +
         QStringLiteral(" and ") + containsOrNull(QStringLiteral("khname"), f.client) + QStringLiteral(" and ") +
         containsOrNull(QStringLiteral("czy"), f.item) + QStringLiteral(" and ") +
         containsOrNull(QStringLiteral("dh"), f.docNo, "0") + QStringLiteral(" and ") +
         containsOrNull(QStringLiteral("memo1"), f.memo) + QStringLiteral(" order by thismonth,fw_code");
}

// An empty result means an unknown kind, and openSource relies on that.
QString SourceRowSql(const QString& kind, const QString& docNo) {
  const KindRow* row = kindRow(kind);
  return row ? QString::fromUtf8(row->source) + db::quote(docNo) : QString();
}

// The target is left as it was when the kind is unknown.
bool DrillDownTarget(const QString& kind, DrillTarget* target) {
  const KindRow* row = kindRow(kind);
  if (!row) return false;
  *target = {row->code, QString::fromUtf8(row->caption), row->formCode};
  return true;
}

// Returns true only if this call put the operator's name on a source row that had none. The
// voucher window is optional and is shown after the source row is opened and before it is
// reviewed.
bool ReviewLine(DataModule& dm, const LedgerLine* line, const std::function<void(const QString&)>& voucherWindow) {
  AppState& s = dm.appState();
  if (!s.RightReview) return ui::info(kNoRight), false;
  if (!line) return ui::info(QStringLiteral("没有需要审核的信息!")), false;
  if (!line->lock.trimmed().isEmpty()) return ui::info(QStringLiteral("该数据已经锁定，不可重复审核!")), false;
  if (!openSource(dm, line->kind, line->docNo)) return false;
  if (voucherWindow) voucherWindow(line->docNo);
  db::Query& source = dm.publicDataset();
  // Read before ReviewRecord, because the ledger line's lock may be older than the source row: a
  // document that already has a reviewer gives false, even if the name is the operator's own.
  const QString before = source.isEmpty() ? QString() : source.asString(QStringLiteral("js_man"));
  dm.ReviewRecord(source);
  return !source.isEmpty() && before.trimmed().isEmpty() &&
         source.asString(QStringLiteral("js_man")) == s.OperatorName;
}

// Only the operator whose name is the lock may cancel, and that comparison uses the untrimmed
// text.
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
  dm.CancelReview(source);
  // A source row that was not found counts as a failure, not as an unlocked document.
  return !source.isEmpty() && source.asString(QStringLiteral("js_man")).isEmpty();
}

}  // namespace ledger
