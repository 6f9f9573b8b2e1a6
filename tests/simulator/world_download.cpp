// The head-office download of one document by its number: a fake head office on this machine's
// loopback serves its own database, which holds the branch's bill or extra fee as the head
// office's program left it, and the download window's routine replaces the local copy.
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

#include <QFile>
#include <functional>

#include "common/billing/fees/extra_fee.h"
#include "common/billing/payment/payment.h"
#include "common/engine/dm_api.h"
#include "common/engine/download.h"
#include "common/engine/records.h"
#include "common/shell/u_data_updown.h"
#include "platform/db/db.h"
#include "platform/remote/connection.h"
#include "platform/remote/head_office_server.h"

namespace sim {

namespace {

const char* const kHeadOfficeDb = "hq";

}  // namespace

void putAtHeadOffice(db::Connection& hq, const QString& table, const db::Query& row, qlonglong id,
                     const QString& number, const QString& branch) {
  hq.executeNative(QStringLiteral("DELETE FROM %1 WHERE dj_h=?1 OR id=?2").arg(table), {number, id});
  QStringList names, marks;
  QVariantList values;
  for (const QString& f : row.fieldNames()) {
    if (f.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0 || f.compare(QLatin1String("dj_h"), Qt::CaseInsensitive) == 0 ||
        f.compare(QLatin1String("glc"), Qt::CaseInsensitive) == 0)
      continue;
    names << f;
    values << row.value(f);
  }
  names << QStringLiteral("id") << QStringLiteral("dj_h") << QStringLiteral("glc");
  values << id << number << branch;
  for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?%1").arg(i + 1);
  hq.executeNative(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(table, names.join(','), marks.join(',')), values);
}

namespace {

// The head office runs and answers: a download fails only for a database it does not hold or for
// operators none of whom can log in, never for a fault of reading or writing what it sent.
void checkDownloadNotFailed(const QString& dbName, const QString& refusal, std::vector<Violation>* v) {
  if (refusal.isEmpty() || refusal.contains(QStringLiteral("没有可登录的操作员名")) ||
      (dbName != QLatin1String("hq") && refusal.contains(QStringLiteral("没有名为"))))
    return;
  v->push_back({QStringLiteral("a download from the head office holding its database fails for no fault of what it sent"),
                dbName, QStringLiteral("downloaded"), refusal});
}

// The rows' progress bar runs from 0 up one row at a time to the packet's size.
struct RowProgress {
  QStringList steps;
  bool broken = false;
  int last = -1;
  void operator()(int done, int total) {
    steps << QStringLiteral("%1/%2").arg(done).arg(total);
    if (done < 0 || done > total || (done != 0 && done != last + 1)) broken = true;
    last = done;
  }
  void check(std::vector<Violation>* v, const QString& what) const {
    if (broken)
      v->push_back({QStringLiteral("a download's row progress runs from 0 up by one row to the packet's size"), what,
                    QStringLiteral("0/n 1/n .. n/n"), steps.join(QLatin1Char(' '))});
  }
};

// One download in ten is of a new extra fee; the others of a local bill or fee.
bool newFeeDrawn(const Command& c) { return c.b % 2 && c.b % 5 == 0; }

}  // namespace

void World::startHeadOffice() {
  if (office_) return;
  const QString file = dir_.filePath(QStringLiteral("hq.mdb"));
  QFile::copy(TemplateFile(), file);
  hq_ = db::Connection::open(file);
  office_ = std::make_unique<remote::HeadOfficeServer>();
  QString error;
  if (!office_->start(&error)) throw std::runtime_error(("the head office did not start: " + error).toStdString());
  office_->addDatabase(QLatin1String(kHeadOfficeDb), hq_.get());
  link_ = std::make_unique<remote::Connection>();
  // The closing notice, taken unless the simulator has the head office refuse it.
  office_->server().addMethod(QStringLiteral("Fup_flag"), [this](QVariantList& args) -> QVariant {
    if (notifyFails_ && args.value(2).toString() == QLatin1String("1")) throw std::runtime_error("notice not taken");
    return QVariant();
  });
}

Outcome World::downloadOpenBill(const Command& c) {
  // The head office reads a branch house's meters for the month: the branch's own reading of it
  // is deleted, and the meter data download brings the head office's bill.
  if (program_ == Program::Home) return nothing(QStringLiteral("no head-office download in lodgehome"));
  const qlonglong id = openBillToRead(c);
  if (!id) return nothing(QStringLiteral("no open bill"));
  // The window reads nothing before it saves: the other operator works before the head office
  // reads the bill, which then brings in the balance the branch holds.
  beforeSave();
  if (!conn().scalar(QStringLiteral("select count(*) from cb where isover=false and istrue=true and id=%1").arg(id)).toInt())
    return nothing(QStringLiteral("the bill was paid or deleted meanwhile"));
  db::Query local(&conn());
  local.open(QStringLiteral("select * from cb where id=%1").arg(id));
  // The head office's bill brings in the balance its copy of the branch shows: one the branch
  // moved since (a fee or payment after the bill was made) is not drawn.
  const Money others = Money::fromVariant(conn().scalar(
      QStringLiteral("select sum(up_yskye) from cb where isover=false and istrue=true and fw_id=%1 and id<>%2")
          .arg(local.asInt("fw_id")).arg(id)));
  const Money house = Money::fromVariant(conn().scalar(QStringLiteral("select yskye from baseinfo where id=%1").arg(local.asInt("fw_id"))));
  if (local.asMoney("up_yskye") != house - others) return nothing(QStringLiteral("the head office's copy would be stale"));
  startHeadOffice();
  const QString branch = dm_->appSettings().BranchName;
  // Under an id past every bill here, as the head office numbers its own; what it sent before
  // and the branch has since taken, paid or deleted is not sent again.
  const qlonglong newId = conn().scalar(QStringLiteral("select max(id) from cb")).toLongLong() + 1 + c.b % 5;
  hq_->executeNative(QStringLiteral("DELETE FROM cb WHERE isover=0"));
  putAtHeadOffice(*hq_, QStringLiteral("cb"), local, newId, QString(), branch);
  hq_->executeNative(QStringLiteral("UPDATE cb SET dj_h=NULL WHERE id=?1"), {newId});
  const QString billHouse = local.asString("fw_code"), billMonth = local.asString("thismonth");
  const QString r = bill::DeleteOpenBill(*dm_, local);
  if (!r.isEmpty()) return refused(r);
  checkCommittedStep(c.kind, QStringLiteral("the branch's reading deleted"));
  // The house holds no bill of the month now: the head office's is taken.
  const bool monthFree =
      !conn().scalar(QStringLiteral("select count(*) from cb where istrue=true and fw_code=%1 and thismonth=%2")
                         .arg(db::quote(billHouse), db::quote(billMonth)))
           .toInt();
  QString result;
  RowProgress progress;
  try {
    ConnectHeadOffice(*link_, office_->address(), QString::number(office_->port()));
    DownloadContext context = DownloadContextFor(*dm_, *link_);
    context.rowProgress = std::ref(progress);
    result = DownloadMeterData(context, QLatin1String(kHeadOfficeDb));
  } catch (const DownloadError& e) {
    checkDownloadNotFailed(QLatin1String(kHeadOfficeDb), e.message, &otherViolations_);
    return refused(e.message);
  }
  if (!conn().scalar(QStringLiteral("select count(*) from cb where id=%1").arg(newId)).toInt()) {
    if (monthFree)
      otherViolations_.push_back({QStringLiteral("the meter data download takes a bill of a month the house has none of"),
                                  billHouse + QLatin1Char(' ') + billMonth,
                                  QStringLiteral("taken"), result});
    return refused(QStringLiteral("bill %1 not taken: %2").arg(newId).arg(result));
  }
  progress.check(&otherViolations_, KindName(c.kind));
  // The bill taken is locked by the head office, so no branch operator corrects or deletes it.
  const QString lockedBy = conn().scalar(QStringLiteral("select cb_jsr from cb where id=%1").arg(newId)).toString();
  if (lockedBy != QStringLiteral("总公司"))
    otherViolations_.push_back({QStringLiteral("a bill the meter data download takes is locked by the head office"),
                                QStringLiteral("B%1").arg(newId), QStringLiteral("总公司"), lockedBy});
  history_.sentNow.insert(QStringLiteral("B%1").arg(newId));
  return done(QStringLiteral("open bill %1 read again at the head office, downloaded as %2").arg(id).arg(newId));
}

void World::withholdSettingsRow(const Command& c) {
  // Now and then the head office holds no settings row for the branch, whose own row is not yet
  // registered: the download keeps the branch's row and marks it registered.
  if ((c.a >> 6) % 5 != 4) return;
  hq_->executeNative(QStringLiteral("DELETE FROM cs"));
  conn().execute(QStringLiteral("update cs set iszc=false"));
}

Outcome World::downloadBaseData(const Command& c) {
  // The head office holds the branch's operators and settings as the branch has them, and now and
  // then a record of other income or of an expense it entered for the branch.
  if (program_ == Program::Home) return nothing(QStringLiteral("no head-office download in lodgehome"));
  startHeadOffice();
  const SentTexts texts = sendSettingsTexts();
  db::Query settings(&conn());
  settings.open(QStringLiteral("select * from cs"));
  QStringList names, marks;
  QVariantList values;
  for (const QString& f : settings.fieldNames()) {
    names << f;
    values << settings.value(f);
    marks << QStringLiteral("?%1").arg(names.size());
  }
  hq_->executeNative(QStringLiteral("DELETE FROM cs"));
  hq_->executeNative(QStringLiteral("INSERT INTO cs(%1) VALUES(%2)").arg(names.join(','), marks.join(',')), values);
  // Now and then the head office's row carries its own date, which the branch's then holds.
  const QDateTime sentDate = c.a % 2 ? QDateTime(today_.addDays(-(c.a % 9)), QTime(8, c.a % 60)) : QDateTime();
  hq_->executeNative(QStringLiteral("UPDATE cs SET currdate=?1"),
                     {sentDate.isValid() ? QVariant(sentDate.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))) : QVariant()});
  withholdSettingsRow(c);
  const QString branch = dm_->appSettings().BranchName;
  std::optional<std::pair<qlonglong, OtherMoney>> sent;
  QString sentNumber;
  // What it sent before is the branch's since: not sent again.
  hq_->executeNative(QStringLiteral("DELETE FROM baseinfo WHERE flag IN (8,23,9)"));
  // One time in four it holds an operator of its own for the branch, who replaces the branch's.
  const QString hqDrawn = c.c % 4 == 3 ? QStringLiteral("总部%1").arg(c.d % 3) : QString();
  if (!hqDrawn.isEmpty()) {
    // Now and then under the id a record of another kind holds here (the head office's own record of
    // that id gone), which the operator must give up.
    qlonglong id =
        (c.d >> 4) % 2 ? conn().scalar(QStringLiteral("select max(id) from baseinfo where flag not in (4,9)")).toLongLong() : 0;
    if (id) hq_->executeNative(QStringLiteral("DELETE FROM baseinfo WHERE id=?1 AND flag<>4"), {id});
    if (id && hq_->scalar(QStringLiteral("select count(*) from baseinfo where id=%1").arg(id)).toInt()) id = 0;
    if (!id) id = hq_->scalar(QStringLiteral("select max(id) from baseinfo")).toLongLong() + 5000;
    hq_->executeNative(QStringLiteral("INSERT INTO baseinfo(id,flag,code,expand1,expand30) VALUES(?1,9,?2,'hq',?3)"),
                       {id, sentOperatorCode(c, hqDrawn), branch});
  }
  // The other operator works on meanwhile; the head office's record comes as it finds the branch.
  beforeSave();
  // The operator the head office holds for the branch as this download finds it: the other
  // operator's own download meanwhile set the head office up afresh.
  const QString hqOperator = db::displayText(hq_->scalarNative(
      QStringLiteral("SELECT code FROM baseinfo WHERE flag=9 AND expand30=?1 ORDER BY id LIMIT 1"), {branch}));
  // Its settings row's date as this download finds it, the other operator's download may have sent
  // the head office's row afresh with a date of its own.
  const QVariant hqDate = hq_->scalarNative(QStringLiteral("SELECT currdate FROM cs LIMIT 1"));
  // Without a row there the branch keeps its own row, and its date.
  const bool hqHasSettings = hq_->scalarNative(QStringLiteral("SELECT count(*) FROM cs")).toInt() > 0;
  const QVariant keptDate = hqHasSettings ? hqDate : conn().scalar(QStringLiteral("select currdate from cs"));
  const QDateTime foundDate =
      keptDate.isNull()                                ? QDateTime()
      : keptDate.typeId() == QMetaType::QDateTime ? keptDate.toDateTime()
                                                       : QDateTime::fromString(keptDate.toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  if (c.b % 3) {
    // Under an id of the head office's own range, past every record of the branch's.
    const qlonglong id = std::max(conn().scalar(QStringLiteral("select max(id) from baseinfo")).toLongLong(),
                                  hq_->scalar(QStringLiteral("select max(id) from baseinfo")).toLongLong()) + 1000;
    const bool expense = c.c % 2;
    const Money amount = Money::fromFen(500 + (qlonglong(c.d) * 41) % 100000);
    const QDate day = today_.addDays(-(c.d % 30));
    // The head office numbers its records as a branch does: the ledger finds them by number.
    sentNumber = QStringLiteral("%1H%2").arg(expense ? QStringLiteral("Zcd") : QStringLiteral("Srd")).arg(id, 7, 10, QLatin1Char('0'));
    hq_->executeNative(
        QStringLiteral("INSERT INTO baseinfo(id,flag,expand12,expand9,expand30,name,dj_h) VALUES(?1,?2,?3,?4,?5,?6,?7)"),
        {id, expense ? 23 : 8, amount.toYuan(), day.toString(Qt::ISODate), branch, QStringLiteral("总公司录入"), sentNumber});
    sent = {id, OtherMoney{expense, amount, day, false}};
  }
  // What the head office holds for the branch as this download reads it: the other operator's
  // download meanwhile may have sent a record there and then failed, and this one brings it.
  OtherMoneyBook hqHolds;
  {
    db::Query q(hq_.get());
    q.open(QStringLiteral("select id, flag, expand12, expand9 from baseinfo where flag in (8,23) and expand30=%1")
               .arg(db::quote(branch)));
    for (q.first(); !q.eof(); q.next())
      hqHolds[q.asInt("id")] = OtherMoney{q.asInt("flag") == 23, q.asMoney("expand12"), q.asDate("expand9"), false};
  }
  const std::vector<SentStay> stays = sendStays(c);
  const std::vector<bool> takeable = stayTakeable(stays);
  const std::map<qlonglong, QString> stayRowsBefore = stayRows();
  const SentOperators sentOps = sentOperators(branch);
  const QString rowsBefore = localRowsText();
  QStringList operatorsBefore;
  db::Query ops(&conn());
  ops.open(QStringLiteral("select code from baseinfo where flag=9 order by code"));
  for (ops.first(); !ops.eof(); ops.next()) operatorsBefore << ops.asString("code");
  QString result;
  const QDateTime from = QDateTime::currentDateTime();
  RowProgress progress;
  try {
    ConnectHeadOffice(*link_, office_->address(), QString::number(office_->port()));
    DownloadContext context = DownloadContextFor(*dm_, *link_);
    // The ini files the download writes go beside this world's data file.
    context.appDir = dir_.path() + QLatin1Char('/');
    context.rowProgress = std::ref(progress);
    notifyFails_ = c.d % 16 == 9;
    result = DownloadBaseData(context, headOfficeDb(c));
    notifyFails_ = false;
    progress.check(&otherViolations_, KindName(c.kind));
  } catch (const DownloadError& e) {
    notifyFails_ = false;
    checkDownloadNotFailed(headOfficeDb(c), e.message, &otherViolations_);
    checkOperatorsRule(sentOps, e.message, rowsBefore);
    return refused(e.message);
  }
  if (!result.contains(QStringLiteral("已取消"))) checkOperatorsRule(sentOps, QString(), rowsBefore);
  if (!result.contains(QStringLiteral("已取消"))) checkNotice(c, c.d % 16 == 9, result);
  if (!result.contains(QStringLiteral("已取消"))) checkSettingsTexts(texts);
  if (!result.contains(QStringLiteral("已取消"))) checkSentStays(stays, takeable, result, from, stayRowsBefore);
  db::Query held(&conn());
  held.open(QStringLiteral("select currdate from cs"));
  const QDateTime heldDate = held.isEmpty() ? QDateTime() : held.asDateTime(QStringLiteral("currdate"));
  if (!result.contains(QStringLiteral("已取消")) && heldDate != foundDate)
    otherViolations_.push_back({QStringLiteral("the base data download takes the head office's settings row as it is"),
                                QStringLiteral("cs currdate"), foundDate.toString(Qt::ISODate), heldDate.toString(Qt::ISODate)});
  if (!sentNumber.isEmpty()) checkDownloadMark(QStringLiteral("baseinfo"), sentNumber, from);
  // The branch's operators are the head office's when it sent some, else its own; the settings
  // row it sent is the branch's, marked registered.
  QStringList operatorsAfter;
  ops.open(QStringLiteral("select code from baseinfo where flag=9 order by code"));
  for (ops.first(); !ops.eof(); ops.next()) operatorsAfter << ops.asString("code");
  const QStringList expected = hqOperator.isEmpty() ? operatorsBefore : QStringList{hqOperator};
  if (operatorsAfter != expected)
    otherViolations_.push_back({QStringLiteral("the base data download replaces the operators with the head office's"),
                                QStringLiteral("baseinfo flag 9"), expected.join(QLatin1Char(',')),
                                operatorsAfter.join(QLatin1Char(','))});
  if (!hqOperator.isEmpty() && !records::FindOperator(conn(), hqOperator, QStringLiteral("hq")))
    otherViolations_.push_back({QStringLiteral("the head office's operator logs in after the base data download"),
                                hqOperator, QStringLiteral("logged in"), QStringLiteral("not found")});
  if (conn().scalar(QStringLiteral("select count(*) from cs where iszc=true")).toInt() != 1)
    otherViolations_.push_back({QStringLiteral("the base data download leaves one settings row, registered"),
                                QStringLiteral("cs"), QStringLiteral("1"),
                                conn().scalar(QStringLiteral("select count(*) from cs where iszc=true")).toString()});
  // What the head office sent is stored here once, as it sent it; nothing else of the branch's
  // money changed.
  for (const auto& [id, money] : hqHolds)
    if (conn().scalar(QStringLiteral("select count(*) from baseinfo where flag in (8,23) and id=%1").arg(id)).toInt() == 1)
      otherBook_[id] = money;
  return done(QStringLiteral("base data downloaded%1%2: %3")
                  .arg(sent ? QStringLiteral(" with %1 %2").arg(sent->second.expense ? "expense" : "other income",
                                                                sent->second.amount.toText())
                            : QString(),
                       stays.empty() ? QString() : QStringLiteral(" with %1 stays").arg(stays.size()), result));
}

QString World::headOfficeCopy(const Command& c, QString* what) {
  const bool fee = c.b % 2;
  const QString table = fee ? QStringLiteral("bfy") : QStringLiteral("cb");
  const QString branch = dm_->appSettings().BranchName;
  if (newFeeDrawn(c)) {
    // A new extra fee the head office took for a let house, as the extra fee window makes it,
    // under an id past the branch's and a number of the head office's own, which the branch's
    // numbering (digits after the prefix) never gives.
    const qlonglong newId = conn().scalar(QStringLiteral("select max(id) from bfy")).toLongLong() + 1;
    const QString newNumber = QStringLiteral("BfdH%1").arg(++headOfficeNumbers_, 6, 10, QLatin1Char('0'));
    db::Query row;
    const qlonglong house = startExtraFee(c.a, row);
    if (!house) return {};
    const char* item = c.c % 2 ? "yj" : "swf";
    row.setValue(item, 100.0 * (1 + c.c % 5));
    extrafee::ItemChanged(row);
    row.setValue("hj", received(extrafee::Owed(row), c.d).toYuan());
    extrafee::ReceivedChanged(row);
    putAtHeadOffice(*hq_, table, row, newId, newNumber, branch);
    *what = QStringLiteral("new extra fee %1 on house %2: %3, received %4").arg(newNumber).arg(house).arg(QLatin1String(item), row.asMoney("hj").toText());
    row.cancel();
    return newNumber;
  }
  // A local document: a paid bill or an extra fee.
  const QString which = fee ? QStringLiteral("select id from bfy where dj_h<>'' order by id")
                            : QStringLiteral("select id from cb where isover=true and dj_h<>'' order by id");
  const qlonglong id = pick(which, c.a);
  if (!id) return {};
  db::Query local(&conn());
  local.open(QStringLiteral("select * from %1 where id=%2").arg(table).arg(id));
  const QString number = local.asString("dj_h");
  putAtHeadOffice(*hq_, table, local, id, number, branch);
  // What the head office changed on its copy, through its own program's routines.
  db::Query copy(hq_.get());
  copy.open(QStringLiteral("select * from %1 where dj_h=%2").arg(table, db::quote(number)));
  copy.edit();
  QString change = QStringLiteral("as it is");
  switch (c.c % 3) {
    case 0:
      if (fee) {
        copy.setValue("hj", (copy.asMoney("hj") + Money::fromYuan((c.d % 5) * 50 - 100)).toYuan());
        extrafee::ReceivedChanged(copy);
      } else {
        const Money paid = copy.asMoney("ssje") + Money::fromYuan((c.d % 7) * 50 - 150);
        copy.setValue("ssje", paid.toYuan());
        copy.setValue("yskye", (copy.asMoney("ysje") - paid).toYuan());
      }
      change = QStringLiteral("received %1").arg(copy.asMoney(fee ? "hj" : "ssje").toText());
      break;
    case 1:
      if (fee) {
        copy.setValue("swf", copy.asFloat("swf") + 10.0 * (1 + c.d % 10));
        extrafee::ItemChanged(copy);
        change = QStringLiteral("other fee %1").arg(copy.asFloat("swf"));
      } else {
        copy.setValue("lsfy", 10.0 * (c.d % 10));
        bill::RecomputePaidBill(copy, dm_->appSettings().RoundToYuan);
        change = QStringLiteral("cold water %1").arg(copy.asFloat("lsfy"));
      }
      break;
    default: break;
  }
  copy.post();
  *what = QStringLiteral("copy of %1 %2 at the head office %3").arg(table).arg(id).arg(change);
  return number;
}

Outcome World::download(const Command& c) {
  // lodgehome offers no download from a head office, and keeps no document numbers.
  if (program_ == Program::Home) return nothing(QStringLiteral("no head-office download in lodgehome"));
  startHeadOffice();
  // The window reads nothing before it saves: another operator's command runs between the head
  // office's copy of a local document and its download. A new fee the head office makes from the
  // house as the branch holds it when it downloads.
  const bool newFee = newFeeDrawn(c);
  if (newFee) beforeSave();
  QString what;
  const QString number = headOfficeCopy(c, &what);
  if (number.isEmpty()) return nothing(QStringLiteral("no document to download"));
  if (!newFee) beforeSave();
  const LocalMarks marks = readLocalMarks(number);
  const QDateTime from = QDateTime::currentDateTime();
  try {
    ConnectHeadOffice(*link_, office_->address(), QString::number(office_->port()));
    DownloadContext context = DownloadContextFor(*dm_, *link_);
    notifyFails_ = c.d % 16 == 9;
    const QStringList lines = DownloadDocument(context, headOfficeDb(c), number);
    notifyFails_ = false;
    if (lines.value(0) != QStringLiteral("下载覆盖成功！")) return refused(what + QStringLiteral(": ") + lines.join(QLatin1Char(' ')));
    checkNotice(c, c.d % 16 == 9, lines.join(QLatin1Char(' ')));
  } catch (const DownloadError& e) {
    notifyFails_ = false;
    return refused(what + QStringLiteral(": ") + e.message);
  }
  // A fee comes marked as downloaded (a bill keeps the mark the branch gave it).
  if (c.b % 2) checkDownloadMark(QStringLiteral("bfy"), number, from);
  checkDownloadedMarks(number, marks);
  // A document is the head office's as it sent it, also one the branch had deleted meanwhile: a
  // bill's charges, rent and type and a fee's balance brought in are not this file's to propose.
  for (const auto& [table, key] : {std::pair{"cb", 'B'}, std::pair{"bfy", 'F'}})
    if (const qlonglong id = conn().scalar(QStringLiteral("select id from %1 where dj_h=").arg(QLatin1String(table)) +
                                           db::quote(number)).toLongLong())
      history_.sentNow.insert(QLatin1Char(key) + QString::number(id));
  return done(QStringLiteral("downloaded ") + what);
}

}  // namespace sim
