// The report windows' own commands: review and cancelled review of a document from its line in
// the charge ledger (对帐审核), after the window's fill and list.
#include <optional>

#include "simulator/world.h"
#include "simulator/world_outcomes.h"

#include "common/engine/dm_api.h"
#include "common/engine/form_codes.h"
#include "common/reports/house_overview.h"
#include "common/reports/stat_mx.h"
#include "platform/db/db.h"

namespace sim {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// The source of each kind of ledger line: its table and rows, the amount received the line
// must show, as a statement over the row, and the window its drill-down opens.
struct LineSource {
  const char* kind;
  const char* table;
  const char* rows;
  const char* received;
  int window;
};
const LineSource kSources[] = {
    {"入住", "client_into", "", "hj", 26},
    {"收租水电", "cb", "", "ssje", 112},
    {"退房", "tf", "", "-tfje", 87},
    {"中途补费", "bfy", "", "hj", formcode::kExtraFeeRecords},
    {"定金", "baseinfo", "flag=29 and ", "expand12", 4},
    {"其他收入", "baseinfo", "flag=8 and ", "expand12", 17},
    {"其他支出", "baseinfo", "flag=23 and ", "-expand12", 84},
    {"车位费", "", "", "", formcode::kParkingFeeRecords},  // lodgehome's own
};

const LineSource* sourceOf(const QString& kind) {
  for (const LineSource& s : kSources)
    if (kind == u(s.kind)) return &s;
  return nullptr;
}

// What lodgedesk's ledger line shows of its document beside the amounts, read from the stored row:
// its house, tenant, office and 详细说明 (a check-in's first rent period before its note, none for a
// stay that charged no rent; a bill's rent period; the others' note). A NULL part leaves it empty.
QString shownTexts(const QString& kind, const db::Query& row) {
  auto text = [&](const char* column) { return row.isNull(QLatin1String(column)) ? QString() : row.asString(QLatin1String(column)); };
  auto period = [&](const char* from, const char* to, const char* rent) {
    const QDate a = row.asDate(QLatin1String(from)), b = row.asDate(QLatin1String(to));
    if (!a.isValid() || !b.isValid()) return std::optional<QString>();
    return std::optional<QString>(a.toString(Qt::ISODate) + u("至") + b.toString(Qt::ISODate) + u(rent));
  };
  QStringList t;
  if (kind == u("入住")) {
    const bool noRent = !row.isNull(QStringLiteral("yjfy")) && row.asMoney("yjfy").isZero();
    const std::optional<QString> rent = noRent ? std::optional<QString>(QString()) : period("startdate", "zjyxq_zx", "租金、");
    t << text("fw_code") << text("zkhname") << text("glc") << (rent ? *rent + text("memo") : QString());
  } else if (kind == u("收租水电")) {
    t << text("fw_code") << text("lxr") << text("glc") << period("cb_update", "zjyxq", "租金").value_or(QString());
  } else if (kind == u("退房")) {
    t << text("fw_code") << text("lxr") << text("glc") << text("memo");
  } else if (kind == u("中途补费")) {
    t << text("code") << text("khname") << text("glc") << text("expand20");
  } else if (kind == u("定金")) {
    t << text("code") << text("name") << text("expand30") << text("expand20");
  } else if (kind == u("其他收入")) {
    t << text("code") << text("expand3") << text("expand30") << text("expand20");
  } else {
    t << text("name") << QString() << QString() << text("expand20");
  }
  return t.join(QLatin1Char('|'));
}

const char* const kLedgerReviewer = "审核员";  // the reviewer of the records windows too

}  // namespace

Outcome World::ledgerReview(const Command& c) {
  const bool home = program_ == Program::Home;
  const ProductKind product = home ? ProductKind::Home : ProductKind::Desk;
  // The range back to a drawn day, now and then one that starts after it ends; every other time
  // the code of one house; by payment or by due date.
  ledger::LedgerFilter f;
  f.end = today_;
  // The range the other windows open the ledger with: a year back to today.
  f.start = c.d % 13 == 0  ? today_.addDays(1 + c.d % 3)
            : c.d % 5 == 0 ? overview::OneYearBack(today_)
                           : today_.addDays(-(c.d % 150));
  if (c.b % 2) {
    const qlonglong house = pick(QStringLiteral("select id from baseinfo where flag=4 order by id"), c.a);
    f.house = conn().scalar(QStringLiteral("select code from baseinfo where id=%1").arg(house)).toString();
  }
  const bool byDue = (c.b / 2) % 2;
  QString message;
  if (!ledger::FillLedger(*dm_, f, byDue, &message)) {
    if (f.start <= f.end || message != u("开始日期不能大于结束日期"))
      otherViolations_.push_back({QStringLiteral("对帐审核 refuses a range only when it starts after its end"),
                                  f.start.toString(Qt::ISODate) + QStringLiteral("..") + f.end.toString(Qt::ISODate),
                                  u("开始日期不能大于结束日期 for a reversed range"), message});
    return refused(message);
  }
  db::Query list(&conn());
  ledger::OpenLedgerList(list, f, product);
  // Every line's kind is one the drill-down knows, and the document it names is on file once,
  // with the amount received the line shows.
  struct Line {
    ledger::LedgerLine line;
    QString table;
    qlonglong id = 0;
    QString where;  // the document's row by its number
  };
  std::vector<Line> lines;
  for (list.first(); !list.eof(); list.next()) {
    Line l{{list.asString("czy"), list.asString("dh"), list.asString("js_man")}, QString(), 0};
    ledger::DrillTarget target;
    // lodgehome's lines by due date carry their kind with "★" and more: no window opens on them.
    const bool opens = !l.line.kind.contains(QChar(0x2605));
    const LineSource* kind = sourceOf(l.line.kind);
    const int window = opens && kind ? kind->window : 0;
    if (ledger::DrillDownTarget(l.line.kind, &target, product) != opens || (opens && target.formCode != window))
      otherViolations_.push_back({QStringLiteral("对帐审核 opens the correction window of every plain kind it lists, "
                                                 "the window of its kind"),
                                  l.line.kind + QLatin1Char(' ') + l.line.docNo, QString::number(window),
                                  QString::number(target.formCode)});
    // lodgehome numbers its lines by the rows' ids and sums some rows on one line; its ledger
    // has no review of a single line.
    if (const LineSource* s = home ? nullptr : sourceOf(l.line.kind)) {
      l.table = QLatin1String(s->table);
      db::Query source(&conn());
      source.open(ledger::SourceRowSql(l.line.kind, l.line.docNo));
      const QString where = QStringLiteral("%1dj_h=%2").arg(QLatin1String(s->rows), db::quote(l.line.docNo));
      const Money received = Money::fromVariant(conn().scalar(
          QStringLiteral("select %1 from %2 where %3").arg(QLatin1String(s->received), l.table, where)));
      // A bill the head office prepared comes without a number here: nothing on file is found by it.
      if (!l.line.docNo.isEmpty() && (source.recordCount() != 1 || received != list.asMoney("ssje")))
        otherViolations_.push_back({QStringLiteral("对帐审核: a line's document is on file once, with the amount received "
                                                   "the line shows"),
                                    l.line.kind + QLatin1Char(' ') + l.line.docNo,
                                    QStringLiteral("1 row, %1").arg(list.asMoney("ssje").toText()),
                                    QStringLiteral("%1 rows, %2").arg(source.recordCount()).arg(received.toText())});
      if (!l.line.docNo.isEmpty()) {
        l.id = conn().scalar(QStringLiteral("select id from %1 where %2").arg(l.table, where)).toLongLong();
        l.where = where;
      }
      // Beside its amounts the line names its document's house, tenant and office and says what it was for.
      db::Query doc(&conn());
      if (!l.line.docNo.isEmpty()) doc.open(QStringLiteral("select * from %1 where %2").arg(l.table, where));
      if (doc.recordCount() == 1) {
        const QString want = shownTexts(l.line.kind, doc);
        const QString got = QStringList{list.asString("fw_code"), list.asString("khname"), list.asString("glc"),
                                        list.asString("memo1")}
                                .join(QLatin1Char('|'));
        if (got != want)
          otherViolations_.push_back({QStringLiteral("对帐审核: a line shows its document's house, tenant, office and "
                                                     "详细说明"),
                                      l.line.kind + QLatin1Char(' ') + l.line.docNo, want, got});
      }
    }
    lines.push_back(l);
  }
  if (home) return done(QStringLiteral("the ledger lists %1 lines").arg(lines.size()));
  const bool cancel = c.c % 3 == 0;
  const bool byReviewer = (c.c / 3) % 3 != 0;
  const bool noRight = c.c % 11 == 10;
  AppState& as = dm_->appState();
  const QString name = as.OperatorName;
  const bool right = as.RightReview;
  // The line the choice picks; the other operator's command picks the line of the row it is steered to.
  const Line* picked = nullptr;
  Line reviewedFirst;
  if (!lines.empty()) {
    picked = &lines[c.a % lines.size()];
    if (steered_ && focus_.id)
      for (const Line& l : lines)
        if (l.table == focus_.table && l.id == focus_.id) picked = &l;
    // A cancel goes every other time to a line the cancelling operator locked; with none listed, to
    // an unlocked line that operator reviews first, the ledger filled again between.
    if (cancel && !steered_ && (c.a / 7) % 2 && !noRight) {
      const QString canceller = byReviewer ? u(kLedgerReviewer) : name;
      std::vector<const Line*> own;
      for (const Line& l : lines)
        if (l.id && l.line.lock == canceller) own.push_back(&l);
      if (!own.empty()) {
        picked = own[(c.a / 14) % own.size()];
      } else if (picked->id && picked->line.lock.trimmed().isEmpty()) {
        as.OperatorName = canceller;
        try {
          ledger::ReviewLine(*dm_, &picked->line, nullptr);
        } catch (const db::RowChanged&) {
        }
        as.OperatorName = name;
        checkCommittedStep(Kind::LedgerReview, QStringLiteral("a line reviewed before its review is cancelled"));
        reviewedFirst = *picked;
        reviewedFirst.line.lock =
            conn().scalar(QStringLiteral("select js_man from %1 where id=%2").arg(picked->table).arg(picked->id)).toString();
        picked = &reviewedFirst;
      }
    }
    if (!steered_ && picked->id) focus_ = {picked->table, picked->id, placeOf(picked->table, picked->id)};
  }
  const QString what = picked ? QStringLiteral("%1 %2 of %3").arg(picked->line.kind, picked->line.docNo,
                                                                  picked->table)
                              : QStringLiteral("an empty list");
  beforeSave();
  // The line names its document by number: after the other operator restored an older file, the
  // number may be another row's, which the review then takes.
  const qlonglong docId =
      picked && picked->id
          ? conn().scalar(QStringLiteral("select id from %1 where %2").arg(picked->table, picked->where)).toLongLong()
          : 0;
  const QString lockBefore =
      docId ? conn().scalar(QStringLiteral("select js_man from %1 where id=%2").arg(picked->table).arg(docId)).toString()
            : QString();
  // The other operator may have deleted the line's document meanwhile: nothing is left to lock.
  const bool onFile = docId != 0;
  if (byReviewer) as.OperatorName = u(kLedgerReviewer);
  if (noRight) as.RightReview = false;
  operator_.last.clear();
  QString voucherOf;
  bool recorded = false;
  try {
    if (cancel)
      recorded = ledger::CancelReviewLine(*dm_, picked ? &picked->line : nullptr);
    else
      recorded = ledger::ReviewLine(*dm_, picked ? &picked->line : nullptr, [&](const QString& docNo) {
        voucherOf = docNo;
        // The voucher window: the document's picture taken now and then, its path kept for the review.
        as.PhotoPath = (c.d / 7) % 2 ? QStringLiteral("image_dj/%1_%2.jpg").arg(docNo).arg(commands_) : QString();
      });
  } catch (const db::RowChanged&) {
    as.OperatorName = name;
    as.RightReview = right;
    return refused(db::kRowChangedMessage);
  }
  const QString reviewer = as.OperatorName;
  const QString photo = as.PhotoPath;
  as.OperatorName = name;
  as.RightReview = right;
  as.PhotoPath.clear();
  if (recorded && docId) checkVoucherPicture(picked->table, docId, cancel ? QString() : photo);
  const QString lockAfter =
      docId ? conn().scalar(QStringLiteral("select js_man from %1 where id=%2").arg(picked->table).arg(docId)).toString()
            : QString();
  // What the window must do, by the line as listed and the row as it stands at the click.
  QString expected;
  if (!onFile || noRight)
    expected = lockBefore;
  else if (cancel)
    expected = picked->line.lock.trimmed().isEmpty() || picked->line.lock != reviewer ||
                       picked->line.lock.trimmed() == u("上传") || lockBefore != reviewer
                   ? lockBefore
                   : QString();
  else
    expected = picked->line.lock.trimmed().isEmpty() && lockBefore.trimmed().isEmpty() ? reviewer : lockBefore;
  if (lockAfter.trimmed() != expected.trimmed() || recorded != (lockAfter != lockBefore) ||
      (!cancel && recorded && voucherOf != picked->line.docNo))
    otherViolations_.push_back(
        {QStringLiteral("对帐审核's %1 from a ledger line locks or frees its document as the line and the row allow")
             .arg(cancel ? u("取消审核") : u("审核")),
         what + QStringLiteral(" by ") + reviewer, QStringLiteral("lock '%1'").arg(expected),
         QStringLiteral("lock '%1' (%2)").arg(lockAfter, recorded ? u("recorded") : u("not recorded"))});
  if (!recorded) return refused(operator_.last.isEmpty() ? u("nothing recorded") : operator_.last);
  return done(QStringLiteral("%1 %2 %3 from the ledger").arg(reviewer, cancel ? u("cancels the review of") : u("reviews"),
                                                              what));
}

}  // namespace sim
