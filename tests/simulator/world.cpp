#include "simulator/world.h"
#include "simulator/world_outcomes.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "common/billing/bills/ctr_cb.h"
#include "common/billing/checkin/checkin.h"
#include "common/billing/checkout/checkout.h"
#include "common/billing/checkout/room_change.h"
#include "common/billing/fees/batch_charge.h"
#include "common/billing/fees/extra_fee.h"
#include "common/billing/payment/payment.h"
#include "common/billing/payment/settle.h"
#include "common/billing/readings/batch_reading.h"
#include "common/billing/readings/meter_reading.h"
#include "common/engine/dm_api.h"
#include "common/houses/batch_houses.h"
#include "common/houses/house_records.h"
#include "common/houses/house_upkeep.h"
#include "common/houses/u_df.h"
#include "lodgedesk/engine/dm.h"
#include "lodgehome/engine/dm_home.h"
#include "common/engine/rent_periods.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/remote/connection.h"
#include "platform/remote/head_office_server.h"
#include "support/test_data.h"

namespace sim {

namespace {

const char* const kCycles[] = {"月交租", "双月交租", "季度交租", "半年交租", "年交租"};
const char* const kSettleDays[] = {"0", "00", "1", "5", "10", "15", "20", "28", "29", "30", "31", "-1"};
const char* const kClients[] = {"张三", "李四", "王芳", "赵六", "钱七", "孙八"};

QString u(const char* s) { return QString::fromUtf8(s); }
QString houseKey(qlonglong id) { return QString::number(id); }

}  // namespace

const char* KindName(Kind k) {
  static const char* const names[] = {
      "check-in",          "settle",          "single reading",  "batch reading",   "pay",
      "batch charge",      "correct paid bill", "delete open bill", "delete paid bill", "change payment type",
      "renewal rent",      "extra fee",       "correct extra fee", "delete extra fee", "correct check-in",
      "deferred check-in payment", "change of tenant", "room change", "delete check-in", "check-out",
      "rent step", "booking", "booking offset", "days pass", "check-in with typed boxes", "open bill terms",
      "late fee", "extra fee of other items", "shared meter", "data checks", "quick import", "parking fee",
      "correct parking fee", "delete parking fee",
      "other income or expense", "head-office download",
      "booking corrected or deleted", "backup or restore", "quick import onto a house on file",
      "an old file's rows", "reading sheet",
      "meter data download", "base data download",
      "correct reading", "correct bill periods", "check-in with a typed rent-valid-until date",
      "correct check-out record", "review",
      "payment window's lists and prints", "batch window", "registers and vouchers",
      "reading window's tools", "quick import through its workbook",
      "check-in or check-out download",
      "review from the ledger",
      "check-in correction window", "delete an ended stay", "restore a broken or foreign backup",
      "reading reminders", "settle without a rent date",
      "operators", "house display order", "restore at start",
      "stale open bill deleted",
      "a save without its right", "boxes typed wrong",
      "a let house with its let flag cleared"};
  return names[static_cast<int>(k)];
}

QString Command::text() const {
  QString t = QStringLiteral("%1(%2,%3,%4,%5)").arg(QLatin1String(KindName(kind))).arg(a).arg(b).arg(c).arg(d);
  if (twoOperators)
    t += QStringLiteral(" with another operator's ") + other().text() +
         (sameRow ? QStringLiteral(" on the same row") : QString()) + QStringLiteral(" before its save");
  return t;
}

QString TemplateFile() {
  static QTemporaryDir dir;
  static const QString file = [] {
    const QString path = dir.filePath(QStringLiteral("template.mdb"));
    TDM dm;
    dm.AttachConnection(db::Connection::openOrCreate(path));
    dm.state.RightDataOperation = true;
    dm.state.OperatorName = QStringLiteral("system");
    db::Connection& c = *dm.connection();
    const qlonglong type = testdata::addHouseType(c);
    // Two buildings of two houses each, made as the batch window makes them: deposit 1000, cold
    // water 5 a ton, electricity 1 a unit, TV fee 30 and other fee 20 a month; rents of their own.
    for (const char* building : {"A", "B"}) {
      testdata::Building b;
      b.number = QLatin1String(building);
      // Each building at an address of its own, which its tenants' rows carry.
      b.address = building[0] == 'A' ? u("幸福路1号") : u("幸福路2号");
      b.houseType = building[0] == 'A' ? u("住宅") : u("商铺");
      testdata::addBuilding(c, b);
      houses::BatchHouseInput in;
      in.building = QLatin1String(building);
      in.rooms = QStringLiteral("101,102");
      in.houseType = QString::number(type) + QStringLiteral("$") + u("单间");
      in.numbers = {{"expand5", u("房屋租金"), "1000"}, {"yj1", u("房屋押金"), "1000"}, {"z1", u("热水单价"), "0"},
                    {"z2", u("冷水单价"), "5"},       {"z3", u("电单价"), "1"},       {"z4", u("煤气单价"), "0"},
                    {"expand13", u("电视费"), "30"},   {"expand14", u("其他费"), "20"},
                    {"expand1", u("面积"), building[0] == 'A' ? "35.5" : "48.25"}};
      const houses::BatchHouseResult r = houses::CreateHouses(dm, in);
      if (!r.refusal.isEmpty()) throw std::runtime_error(r.refusal.toStdString());
      // Each house takes its building's rental type, which decides whether a check-out charges meters.
      if (c.scalar(QStringLiteral("select count(*) from baseinfo where flag=4 and expand7=%1 and expand18=%2")
                       .arg(db::quote(b.number), db::quote(b.rentalType)))
              .toInt() != 2)
        throw std::runtime_error("the batch window files each new house under its building's rental type");
    }
    const double rents[] = {1000, 1200, 800, 1500};
    int n = 0;
    for (qlonglong id : [&] {
           QList<qlonglong> all;
           db::Query q(&c);
           q.open(QStringLiteral("select id from baseinfo where flag=4 order by id"));
           for (q.first(); !q.eof(); q.next()) all << q.asInt("id");
           return all;
         }()) {
      // Each house's rent and an inner code of its own (the door card's number); every other house
      // charges two custom fees a month, with odd fen and unequal, and every fourth the last two.
      testdata::updateRow(c, "baseinfo", id,
                          {{"expand5", rents[n % 4]}, {"dxze", QStringLiteral("NB%1").arg(id)},
                           {"field3", n % 2 ? 6.35 : 0.0}, {"field4", n % 2 ? 12.8 : 0.0},
                           {"field5", n % 4 == 2 ? 3.3 : 0.0}, {"field6", n % 4 == 2 ? 7.45 : 0.0}});
      ++n;
    }
    // lodgehome's two parking spaces, let with a house at check-in or paid for on their own.
    for (const char* space : {"P1", "P2"})
      testdata::insertRow(c, "fw_cw", {{"id", space[1] - '0'}, {"code", QLatin1String(space)}, {"expand10", false}});
    // The types of other income and of expenses the editor's drop-downs offer.
    for (const char* type : {"押金没收", "广告位"}) testdata::insertRow(c, "baseinfo", {{"flag", 114}, {"code", u(type)}});
    for (const char* type : {"维修", "水电公摊"}) testdata::insertRow(c, "baseinfo", {{"flag", 22}, {"code", u(type)}});
    for (const char* name : kClients) {
      testdata::Client cl;
      cl.name = u(name);
      cl.current = false;
      testdata::addClient(c, cl);
    }
    // The ways of paying the client window's 收费方式 offers.
    QList<qlonglong> ways;
    for (const char* way : {"现金", "银行托收"}) ways << testdata::insertRow(c, "baseinfo", {{"flag", 305}, {"code", u(way)}});
    // Two of the tenants on file pay a way of their own, which their bills carry.
    for (int i : {1, 4})
      c.execute(QStringLiteral("update baseinfo set sbsl1=%1 where flag=2 and name=%2").arg(ways[i % 2]).arg(db::quote(u(kClients[i]))));
    return path;
  }();
  return file;
}

std::unique_ptr<DataModule> World::makeModule(Program program, const Setup& setup) {
  auto c = db::Connection::open(dir_.filePath(QStringLiteral("fw.mdb")));
  std::unique_ptr<DataModule> dm;
  if (program == Program::Desk) {
    auto d = std::make_unique<TDM>();
    d->AttachConnection(std::move(c));
    d->state.Product = ProductKind::Desk;
    d->settings.CheckinChargeMode = setup.chargeLater ? QStringLiteral("0") : QStringLiteral("1");
    dm = std::move(d);
  } else {
    auto d = std::make_unique<THomeDM>();
    d->AttachConnection(std::move(c));
    d->state.Product = ProductKind::Home;
    d->settings.CheckinChargeMode = setup.chargeLater ? QStringLiteral("0") : QStringLiteral("1");
    dm = std::move(d);
  }
  AppState& s = dm->appState();
  s.OperatorName = QStringLiteral("system");
  s.RightDataOperation = true;
  s.RightReview = true;
  s.RightSettleCharges = true;
  s.RightExtraFees = true;
  s.RightEditContract = true;
  s.RightForceHouseChange = true;
  s.CurrentFunctionTitle = u("房屋信息");
  dm->appSettings().UseRentIncrease = setup.rentSteps ? QStringLiteral("1") : QStringLiteral("0");
  return dm;
}

World::World(Program program, const Setup& setup) : program_(program) {
  ui::setBackend(&operator_);
  QFile::copy(TemplateFile(), dir_.filePath(QStringLiteral("fw.mdb")));
  // Most files start in January; some in December, so their bills run across a year's end.
  today_ = setup.startsInDecember ? QDate(2024, 12, 1) : QDate(2024, 1, 10);
  Clock::setFixed(QDateTime(today_, QTime(9, 0)));
  dm_ = makeModule(program, setup);
  dm2_ = makeModule(program, setup);
  history_.rentSteps = setup.rentSteps;
  history_.monthlyFees = program == Program::Desk;
  history_.tvFee = Money::fromYuan(30);
  history_.otherFee = Money::fromYuan(20);
  applySetup(setup);
  last_ = Snapshot::read(conn());
}

World::~World() {
  ui::setBackend(nullptr);
  Clock::reset();
}

db::Connection& World::conn() { return *dm_->connection(); }

QList<qlonglong> World::ids(const QString& sql) {
  QList<qlonglong> out;
  db::Query q(&conn());
  q.open(sql);
  for (q.first(); !q.eof(); q.next()) out << q.value(0).toLongLong();
  return out;
}

qlonglong World::pick(const QString& sql, int choice) {
  static const QRegularExpression from(QStringLiteral("\\bfrom\\s+(\\w+)"));
  return choose(ids(sql), from.match(sql).captured(1), choice);
}

qlonglong World::pickPreferring(bool prefer, const QString& preferred, const QString& any, int choice) {
  const qlonglong id = prefer ? pick(preferred, choice) : 0;
  return id ? id : pick(any, choice);
}

void World::handOver(qlonglong house) {
  db::Query h(&conn());
  h.open(QStringLiteral("select * from baseinfo where flag=4 and id=%1").arg(house));
  houses::HandOverHouse(dm_->appState(), h);
}

namespace {
// What a failing statement of the database says: never a refusal a window would show.
bool IsDatabaseError(const QString& what) {
  static const char* const signs[] = {"no such column", "no such table", "no such function", "syntax error",
                                      "constraint failed", "datatype mismatch", "database is locked",
                                      "misuse", "SQL logic error", "has no column", "ambiguous column",
                                      "字段不存在",
                                      // The dataset layer's own faults: a dataset used unopened, out of
                                      // its state or beyond its fields, a statement it cannot run.
                                      "数据集未打开", "数据集不在编辑状态", "数据集没有记录可以修改", "字段序号超出范围",
                                      "只能排序已打开且未编辑的数据集", "这个数据集不能写回数据库", "表不存在",
                                      "dataset has no connection", "无法翻译的SQL语句", "empty statement",
                                      "only one statement", "个参数，给了"};
  for (const char* sign : signs)
    if (what.contains(QString::fromUtf8(sign), Qt::CaseInsensitive)) return true;
  return false;
}

// A refusal that calls a well-formed value malformed: a plain number no number, a month of
// yyyymm or a day of yyyymmdd not as they should be.
bool WellFormedCalledMalformed(const QString& what) {
  static const QRegularExpression number(QStringLiteral("[\"“(]\\s*(-?\\d+(?:\\.\\d+)?)\\s*[\"”)](?:为空或)?不是数值"));
  static const QRegularExpression month(QStringLiteral("月份\"(\\d{6})\"不正确"));
  static const QRegularExpression day(QStringLiteral("日期\"(\\d{8})\"不正确"));
  if (number.match(what).hasMatch()) return true;
  const QRegularExpressionMatch m = month.match(what);
  if (m.hasMatch() && QDate::fromString(m.captured(1) + QStringLiteral("01"), QStringLiteral("yyyyMMdd")).isValid()) return true;
  const QRegularExpressionMatch d = day.match(what);
  return d.hasMatch() && QDate::fromString(d.captured(1), QStringLiteral("yyyyMMdd")).isValid();
}
}  // namespace

Outcome World::runCaught(const Command& c, std::vector<Violation>* v) {
  Outcome o;
  auto broke = [&](const QString& what) {
    o.status = Outcome::Status::Refused;
    o.what = what;
    v->push_back({QStringLiteral("a database error is a violation, not a refusal"), c.text(),
                  QStringLiteral("done or a window's refusal"), what});
  };
  try {
    o = run(c);
    if (o.status == Outcome::Status::Refused && IsDatabaseError(o.what)) broke(o.what);
  } catch (const db::RowChanged&) {
    // The stale-row refusal: the window shows its message.
    o.status = Outcome::Status::Refused;
    o.what = db::kRowChangedMessage;
  } catch (const rent::InputError& e) {
    // A typed value the rent engine cannot read: its message is what the window shows.
    o.status = Outcome::Status::Refused;
    o.what = e.message();
  } catch (const std::exception& e) {
    broke(QStringLiteral("exception: ") + QString::fromUtf8(e.what()));
  }
  if (o.status == Outcome::Status::Refused && WellFormedCalledMalformed(o.what))
    v->push_back({QStringLiteral("a value refused as malformed is malformed"), c.text(), QStringLiteral("done"), o.what});
  return o;
}

void World::checkAfter(Outcome& o, Kind kind, const QString& prefix, std::vector<Violation>* v) {
  Snapshot now = Snapshot::read(conn());
  history_.today = today_;
  const Settings& settings = dm_->appSettings();
  history_.roundToYuan = settings.RoundToYuan;
  // lodgehome's bills have no meter multipliers.
  history_.meterMultiplier = program_ != Program::Home && settings.UseMeterMultiplier == QLatin1String("1");
  history_.feesWithBills = settings.FeesMonthly == QLatin1String("1");
  history_.readMetersMonthly = settings.ReadMetersMonthly;
  history_.learn(last_, now);
  Checks checks;
  checks.refused = o.status != Outcome::Status::Done;
  checks.handBalance = o.handBalance;
  if (planted_) checks.handBalance.insert(planted_->house);
  checks.checkIn = (kind == Kind::CheckIn || kind == Kind::CheckInValidUntil) && o.status == Outcome::Status::Done;
  checks.checkOut = kind == Kind::CheckOut && o.status == Outcome::Status::Done;
  checks.home = program_ == Program::Home;
  std::vector<Violation> found = Check(last_, now, history_, checks);
  if (checks.checkIn) CheckSteppedCheckins(conn(), last_, now, history_, &found);
  // Every other income and expense is stored as its window saved it, and nothing else is.
  if (now.otherMoney != otherBook_) {
    auto text = [](const OtherMoneyBook& book) {
      QStringList rows;
      for (const auto& [id, m] : book)
        rows << QStringLiteral("%1:%2%3@%4").arg(id).arg(m.expense ? "-" : "+", m.amount.toText(),
                                                       m.day.toString(Qt::ISODate));
      return rows.join(QLatin1Char(' '));
    };
    found.push_back({QStringLiteral("other income and expenses are stored as their windows saved them"),
                     QStringLiteral("baseinfo flags 8 and 23"), text(otherBook_), text(now.otherMoney)});
  }
  try {
    // The ledger by period costs a second rebuild: every few commands.
    const bool byPeriod = history_.step % kLedgerByPeriodEvery == 0;
    for (Violation& w : CheckLedgers(conn(), program_ == Program::Home, now, otherBook_, byPeriod)) found.push_back(w);
  } catch (const std::exception& e) {
    found.push_back({QStringLiteral("a database error is a violation, not a refusal"), QStringLiteral("the ledger's fill"),
                     QStringLiteral("the ledger"), QString::fromUtf8(e.what())});
  }
  checkBookings(&found);
  checkRunningNumbers(&found);
  checkNewBillDates(last_, now, &found);
  checkBillYearMonth(last_, now, &found);
  checkBillCapitals(last_, now, &found);
  checkSettlementDates(kind, last_, now, &found);
  checkIdsNotReused(kind, last_, now, &found);
  for (Violation& w : found) {
    w.invariant.prepend(prefix);
    v->push_back(w);
  }
  last_ = std::move(now);
  // What the landlord's hand must set after the command is set as the next command.
  for (qlonglong house : o.handBalance) {
    const Outcome hand = handCorrection(house);
    o.what += QStringLiteral("; hand correction: ") + hand.what;
    Snapshot after = Snapshot::read(conn());
    history_.learn(last_, after);
    Checks none;
    none.home = program_ == Program::Home;
    for (Violation& w : Check(last_, after, history_, none)) {
      w.invariant = prefix + QStringLiteral("after the hand correction: ") + w.invariant;
      v->push_back(w);
    }
    last_ = std::move(after);
    // Its audit row is the hand's, not the next command's.
    auditSeen_ = conn().scalar(QStringLiteral("select max(id) from log1")).toLongLong();
  }
}

std::vector<Violation> World::step(const Command& c, Outcome* outcome) {
  std::vector<Violation> v;
  otherViolations_.clear();
  otherWhat_.clear();
  focus_ = {};
  focusChanged_ = false;
  if (c.twoOperators && c.otherKind != Kind::Advance && c.otherKind != Kind::Count) {
    pendingOther_ = c.other();
    pendingOther_->sameRow = c.sameRow;
  }
  Outcome o = runCaught(c, &v);
  checkNotStaleAlone(o, &v);
  checkEarlyReadingMonth(o, &v);
  checkSaveWrote(c, o, &v);
  checkStayRows(c, o, &v);
  checkLivingRows(o, &v);
  checkNewBillFields(c, o, &v);
  checkNewBillTerms(c, o, &v);
  // The payment window's open bills as found by any house text.
  checkOpenBillsOrder(bill::OpenBillsSql(QString(), QString()), QStringLiteral("house '' inner ''"));
  pendingOther_.reset();
  checkNotOverwritten(c, o, &otherViolations_);
  // The other operator's command ran first at the save: its own violations come first.
  v.insert(v.begin(), otherViolations_.begin(), otherViolations_.end());
  // The checks after the command compare with the file as the other operator left it: a refused
  // save must leave that unchanged.
  checkAfter(o, c.kind, QString(), &v);
  // The month reports rebuild a year of work tables: checked every so many commands.
  if (++commands_ % kMonthReportsEvery == 0) {
    try {
      for (Violation& w : CheckMonthReports(conn(), program_ == Program::Home, last_, otherBook_, today_)) v.push_back(w);
    } catch (const std::exception& e) {
      v.push_back({QStringLiteral("a database error is a violation, not a refusal"), QStringLiteral("the month reports"),
                   QStringLiteral("the reports"), QString::fromUtf8(e.what())});
    }
  }
  if (commands_ % kMoreReportsEvery == kMoreReportsEvery / 2) checkMoreReports(&v);
  if (outcome) {
    *outcome = o;
    if (!otherWhat_.isEmpty()) outcome->what.prepend(otherWhat_);
  }
  return v;
}

void World::beforeSave() {
  if (!pendingOther_ || runningOther_) return;
  const Command other = *pendingOther_;
  pendingOther_.reset();  // the other command's own save runs nothing in between
  // The other operator works in a program of their own: their hand-over and windows' datasets.
  // What this window read of its row, before the other operator changes the file.
  const QString read = focus_.id ? rowText(focus_.table, focus_.id) : QString();
  const Focus mine = focus_;
  // The other operator's messages show on their own screen, not in this window.
  const QString shown = operator_.last;
  std::swap(dm_, dm2_);
  steered_ = other.sameRow;
  runningOther_ = true;
  Outcome o = runCaught(other, &otherViolations_);
  runningOther_ = false;
  // A command run as the other operator's may queue an operator of its own; none runs in between
  // here, and none is left for this command's later saves.
  pendingOther_.reset();
  steered_ = false;
  focus_ = mine;
  checkAfter(o, other.kind, QStringLiteral("the other operator's command: "), &otherViolations_);
  std::swap(dm_, dm2_);
  operator_.last = shown;
  focusRead_ = read;
  focusChanged_ = focus_.id && rowText(focus_.table, focus_.id) != focusRead_;
  otherWhat_ = QStringLiteral("[other operator: %1 -> %2] ").arg(other.text(), o.what);
}

void World::checkCommittedStep(Kind kind, const QString& what) {
  Outcome o = done(what);
  checkAfter(o, kind, what + QStringLiteral(": "), &otherViolations_);
}

int World::daysPassing(const Command& c) {
  // Mostly a few days or weeks; now and then the landlord is away most of a year, into the months
  // from October on, whose numbers have two digits.
  return c.b % 40 == 17 ? 240 + c.a % 60 : 1 + c.a % 40;
}

void World::passDaysTo(const QDate& day, const Command& c) {
  if (day <= today_) return;
  today_ = day;
  Clock::setFixed(QDateTime(today_, QTime(9, 0)));
  readingReminders(c);  // lodgehome's home page rebuilds its reading reminders each day
}

Outcome World::run(const Command& c) {
  switch (c.kind) {
    case Kind::CheckIn: return checkIn(c);
    case Kind::Settle: return settle(c);
    case Kind::ReadSingle: return readSingle(c);
    case Kind::ReadBatch: return readBatch(c);
    case Kind::Pay: return pay(c);
    case Kind::ChargeBatch: return chargeBatch(c);
    case Kind::CorrectPaidBill: return correctPaidBill(c);
    case Kind::DeleteOpenBill: return deleteOpenBill(c);
    case Kind::DeletePaidBill: return deletePaidBill(c);
    case Kind::ChangeType: return changeTerms(c, true);
    case Kind::RenewRent: return changeTerms(c, false);
    case Kind::ExtraFee: return extraFee(c);
    case Kind::CorrectExtraFee: return correctExtraFee(c);
    case Kind::DeleteExtraFee: return deleteExtraFee(c);
    case Kind::CorrectCheckin: return correctCheckin(c);
    case Kind::DeferredPayment: return deferredPayment(c);
    case Kind::ChangeTenant: return changeTenant(c);
    case Kind::MoveTenancy: return moveTenancy(c);
    case Kind::DeleteCheckin: return deleteCheckin(c);
    case Kind::CheckOut: return checkOut(c);
    case Kind::RentStep: return rentStep(c);
    case Kind::Book: return book(c);
    case Kind::OffsetBooking: return offsetBooking(c);
    case Kind::Advance: {
      passDaysTo(today_.addDays(daysPassing(c)), c);
      Outcome o;
      o.status = Outcome::Status::Done;
      o.what = QStringLiteral("today is ") + today_.toString(Qt::ISODate);
      return o;
    }
    case Kind::CheckInTyped: return checkInTyped(c);
    case Kind::OpenBillTerms: return openBillTerms(c);
    case Kind::LateFee: return lateFee(c);
    case Kind::ExtraFeeItems: return extraFeeItems(c);
    case Kind::SharedMeter: return sharedMeter(c);
    case Kind::DataChecks: return dataChecks(c);
    case Kind::QuickImport: return quickImport(c);
    case Kind::ParkingFee: return parkingFee(c);
    case Kind::CorrectParkingFee: return correctParkingFee(c);
    case Kind::DeleteParkingFee: return deleteParkingFee(c);
    case Kind::OtherMoney: return otherMoney(c);
    case Kind::Download: return download(c);
    case Kind::EditBooking: return editBooking(c);
    case Kind::BackupRestore: return backupRestore(c);
    case Kind::ImportOnFile: return importOnFile(c);
    case Kind::OldFileRows: return oldFileRows(c);
    case Kind::ReadSheet: return readBatch(c, true);
    case Kind::DownloadOpenBill: return downloadOpenBill(c);
    case Kind::DownloadBaseData: return downloadBaseData(c);
    case Kind::CorrectReading: return correctReading(c);
    case Kind::CorrectPeriods: return correctPeriods(c);
    case Kind::CheckInValidUntil: return checkInValidUntil(c);
    case Kind::CorrectCheckoutRecord: return correctCheckoutRecord(c);
    case Kind::Review: return review(c);
    case Kind::PayFromList: return payFromList(c);
    case Kind::BatchWindow: return batchWindow(c);
    case Kind::FeeLists: return feeLists(c);
    case Kind::ReadingWindow: return readingWindow(c);
    case Kind::ImportSheet: return quickImport(c, true);
    case Kind::DownloadRecord: return downloadRecord(c);
    case Kind::LedgerReview: return ledgerReview(c);
    case Kind::CorrectStayRecord: return correctStayRecord(c);
    case Kind::DeleteEndedStay: return deleteEndedStay(c);
    case Kind::RestoreBrokenBackup: return restoreBrokenBackup(c);
    case Kind::ReadingReminders: return readingReminders(c);
    case Kind::SettleUnsetRentDate: return settleUnsetRentDate(c);
    case Kind::Operators: return operators(c);
    case Kind::HouseOrder: return houseOrder(c);
    case Kind::RestoreAtStart: return restoreAtStart(c);
    case Kind::StaleOpenBill: return staleOpenBill(c);
    case Kind::WithoutRight: return withoutRight(c);
    case Kind::TypedFaults: return typedFaults(c);
    case Kind::LetFlagCleared: return letFlagCleared(c);
    case Kind::Count: break;
  }
  return {};
}


Outcome World::checkIn(const Command& c) {
  // One time in four the tenant who last left a vacant house comes back to it, to one where his
  // stay had bills first: the new stay's first bill reads on from its own check-in, not from the
  // bills of the stay that ended under the same name.
  const bool comesBack = (c.b >> 12) % 4 == 0;
  qlonglong house = 0;
  if (comesBack) {
    const QString left = QStringLiteral("select top 1 a.fw_id from tf a,baseinfo b where b.flag=4 and b.expand10=false and "
                                        "b.id=a.fw_id%1 order by a.tfdate desc,a.id desc");
    house = conn().scalar(left.arg(QStringLiteral(" and exists(select 1 from cb where cb.fw_id=a.fw_id and cb.lxr=a.lxr)"))).toLongLong();
    // Where none stands vacant, a tenant whose stay has bills, all paid, renews by checking out and
    // in again (alone: the check-out is a save of its own).
    const qlonglong renewing =
        house || pendingOther_ || runningOther_
            ? 0
            : pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=true and id in (select fw_id from cb "
                                  "where istrue=true) and id not in (select fw_id from cb where istrue=true and "
                                  "isover=false) order by id"),
                   c.a);
    if (renewing) {
      const Outcome out = checkOut(c, renewing);
      if (out.status == Outcome::Status::Done) checkCommittedStep(Kind::CheckOut, out.what);
    }
    if (!house) house = conn().scalar(left.arg(QString())).toLongLong();
  }
  if (!house) house = pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=false order by id"), c.a);
  if (!house) return nothing(QStringLiteral("no vacant house"));
  stepAheadOfCheckin(house, c, QString::fromLatin1(kSettleDays[c.d % 12]));
  const bool home = program_ == Program::Home;
  const checkin::CheckinPolicy policy = checkin::CheckinPolicy::forProduct(home ? ProductKind::Home : ProductKind::Desk);
  db::Query row;
  QString refusal;
  try {
    refusal = checkin::NewCheckinRow(*dm_, row, houseKey(house), policy);
  } catch (const rent::InputError& e) {
    refusal = e.message();  // the window shows the rent engine's message
  }
  // Its boxes are typed well (a start a month back at most, a cycle, a settlement day of 0 to 31 or
  // as proposed): alone on the file, a check-in of a house vacant as read is saved.
  const auto refusedAlone = [&](const QString& why) {
    if (otherWhat_.isEmpty() && dm_->appState().RightDataOperation)
      listViolation(QStringLiteral("a check-in of a vacant house, its boxes typed well, is saved when no one else works"),
                    QStringLiteral("house %1").arg(house), QStringLiteral("saved"), why);
    return refused(why);
  };
  // The new row holds the settlement day the window proposes.
  if (!refusal.isEmpty()) checkSettleDayRefusal(QStringLiteral("-1"), refusal);
  if (!refusal.isEmpty()) return refusedAlone(refusal);
  checkProposedCheckinRow(row, house);
  checkProposedSettleDay(row, today_);
  const Deposits deposits = houseDeposits(house);
  int client = c.b % 6;
  if (comesBack) {
    const QString left = conn()
                             .scalar(QStringLiteral("select top 1 lxr from tf where fw_id=%1 order by tfdate desc,id desc").arg(house))
                             .toString()
                             .trimmed();
    for (int k = 0; k < 6; ++k)
      if (left == u(kClients[k])) client = k;
  }
  const qlonglong clientId =
      conn().scalar(QStringLiteral("select id from baseinfo where flag=2 and name=") + db::quote(u(kClients[client]))).toLongLong();
  row.setValue("kh_id", clientId);
  row.setValue("zkhname", u(kClients[client]));
  row.setValue("lxdh", QStringLiteral("1390000000%1").arg(client));
  row.setValue("sfzh", QStringLiteral("32010219880101%1").arg(1000 + client));
  // Now and then lodgedesk's contract box typed with the house's last stay's contract number.
  QString contract;
  if (!home && ((c.a >> 10) & 3) == 0) {
    contract = conn()
                   .scalar(QStringLiteral("select top 1 hth from client_into where istrue=false and fw_id=%1 order by id desc")
                               .arg(house))
                   .toString()
                   .trimmed();
    if (!contract.isEmpty()) row.setValue("hth", contract);
  }
  // One to three residents.
  row.setValue("jznum", 1 + (c.a / 7) % 3);
  // A start up to a month back, a cycle and a settlement day.
  QDate start = today_.addDays(-((c.c / 7) % 31));
  // lodgehome's check-in offers 四月交租 too, one time in six.
  QString cycle = home && (c.c / 5) % 6 == 5 ? u("四月交租") : u(kCycles[c.c % 5]);
  const char* settleDay = kSettleDays[c.d % 12];
  // Now and then a monthly stay from last month's last day, a month shorter than its settlement
  // day 31: that day is the month's settlement date, so the first period runs on to the next one's.
  if (((c.a >> 12) & 7) == 0 && today_.addDays(-today_.day()).daysInMonth() < 31) {
    start = today_.addDays(-today_.day());
    cycle = u(kCycles[0]);
    settleDay = "31";
  }
  row.setValue("startdate", start);
  row.setValue("jzlx", cycle);
  QString r;
  try {
    r = checkin::CycleChanged(*dm_, row, policy);
    if (QLatin1String(settleDay) != QLatin1String("-1")) row.setValue("jfdate", QString::fromLatin1(settleDay));
    row.setValue("zjyxq", QVariant());
    if (r.isEmpty()) r = checkin::ComputeDatesAndCharges(*dm_, row, policy);
  } catch (const rent::InputError& e) {
    r = e.message();  // a value the rent engine cannot read: the window shows its message
  }
  if (!r.isEmpty()) checkSettleDayRefusal(QString::fromLatin1(settleDay), r);
  if (!r.isEmpty()) return refusedAlone(r);
  switchOffForStay(row, c);
  checkin::ComputeTotals(row, checkin::CheckinSettings::from(dm_->appSettings()));
  if (!chargeLater()) {
    row.setValue("hj", received(row.asMoney("ysje"), c.d / 12).toYuan());
    checkin::ReceivedChanged(row);
  }
  const QString terms = houseTerms(house);
  beforeSave();
  const bool termsChanged = houseTerms(house) != terms;
  Held held = holdRow(QStringLiteral("client_into"), row);
  checkin::SaveResult s = checkin::SaveCheckin(*dm_, row, policy);
  checkStoredAsHeld(QStringLiteral("a check-in"), held, s.saved, {});
  checkContractRefusal(house, row, s);
  // Refused for a contract another stay of the house holds: the box cleared, the row's own number is saved.
  if (!s.saved && s.message == checkin::ContractTakenMessage(row.asString("hth"))) {
    contract += QStringLiteral(" refused");
    row.setValue("hth", QString());
    held = holdRow(QStringLiteral("client_into"), row);
    s = checkin::SaveCheckin(*dm_, row, policy);
    checkStoredAsHeld(QStringLiteral("a check-in"), held, s.saved, {});
    checkContractRefusal(house, row, s);
  }
  if (s.saved) checkTermsUnchanged(house, termsChanged);
  // The client, cycle and settlement day are typed or left as proposed: none is refused as empty.
  if (!s.saved && s.message.endsWith(QStringLiteral("不能为空!")))
    listViolation(QStringLiteral("a check-in with its boxes typed or proposed is not refused as empty"),
                  QStringLiteral("house %1").arg(house), QStringLiteral("saved"), s.message);
  if (!s.saved) return refusedAlone(s.message);
  checkFeeValidities(house);
  checkNewCheckinRow(house, deposits, QLatin1String(settleDay) != QLatin1String("-1"), false);
  if (home) checkRollAfterCheckin();
  return done(QStringLiteral("%1 checks in on house %2 from %3 (%4, day %5%8): due %6, received %7")
                  .arg(u(kClients[client]))
                  .arg(house)
                  .arg(start.toString(Qt::ISODate), cycle, row.asString("jfdate"), row.asMoney("ysje").toText(),
                       row.asMoney("hj").toText(),
                       contract.isEmpty() ? QString() : QStringLiteral(", the last contract %1").arg(contract)));
}

void World::checkContractRefusal(qlonglong house, const db::Query& row, const checkin::SaveResult& s) {
  // A check-in is refused for its contract number exactly when another stay of the house holds it.
  const QString contract = row.asString("hth").trimmed().isEmpty() ? row.asString("id") : row.asString("hth").trimmed();
  const bool refusedForIt = !s.saved && s.message == checkin::ContractTakenMessage(contract);
  if (!s.saved && !refusedForIt) return;
  const bool taken = conn()
                         .scalarNative(QStringLiteral("SELECT count(*) FROM client_into WHERE fw_id=?1 AND trim(hth)=?2 "
                                                      "COLLATE NOCASE AND id<>?3"),
                                       {house, contract, row.asInt("id")})
                         .toLongLong() > 0;
  if (taken != refusedForIt)
    listViolation(QStringLiteral("a check-in is refused for its contract number when another stay of the house holds it"),
                  QStringLiteral("house %1").arg(house), taken ? QStringLiteral("refused") : QStringLiteral("saved"),
                  s.saved ? QStringLiteral("saved as contract %1").arg(contract) : s.message);
}

Outcome World::settle(const Command& c) {
  // Now and then a house let again whose ended stay billed the month its rent runs to.
  const qlonglong again = (c.b >> 13) & 1 ? houseBilledByEndedStay(c.a) : 0;
  const qlonglong house =
      again ? again : pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=true order by id"), c.a);
  if (!house) return nothing(QStringLiteral("no let house"));
  stepAheadOfSettle(house, c);
  handOver(house);
  db::Query& bills = *dm_->dataset(QStringLiteral("cdsCb"));
  const bill::SettleStart s = bill::StartSettle(*dm_, bills, houseKey(house));
  if (s.next == bill::SettleStart::Next::ExistingBill) checkSettleBilledRefusal(house, s.month);
  if (s.next != bill::SettleStart::Next::EnterReadings) {
    if (bills.state() != db::Query::State::Browse) bills.cancel();
    return refused(s.next == bill::SettleStart::Next::ExistingBill ? QStringLiteral("the month is billed") : s.message);
  }
  typeReadings(bills, c);
  const std::array<double, 4> typed = readingsOf(bills);
  beforeSave();
  const bill::SettleResult r = bill::FinishSettle(*dm_, bills, houseKey(house), s.month, &s);
  if (bills.state() != db::Query::State::Browse) bills.cancel();
  if (!r.posted) return refused(r.message);
  checkSettledReadings(r.billId, typed);
  checkSettledBillRow(r.billId, house);
  return done(QStringLiteral("house %1 settled for %2: bill %3 asks %4").arg(house).arg(s.month).arg(r.billId).arg(r.due.toText()));
}

std::array<int, 4> World::drawnUsages(const Command& c) const {
  return {hotWater_ ? (c.b / 20) % 15 : 0, c.b % 20, c.c % 200, gas_ ? (c.c / 200) % 40 : 0};
}

std::array<double, 4> World::readingsOf(const db::Query& row) {
  std::array<double, 4> r{};
  for (int m = 0; m < 4; ++m) r[m] = row.asFloat(std::array{"rs", "ls", "df", "mq"}[m]);
  return r;
}

void World::checkSettledReadings(qlonglong bill, const std::array<double, 4>& typed) {
  // The settled bill holds the readings typed, also when another operator wrote meanwhile and the
  // bill read its previous readings again; a meter off for the stay stores 0 for both readings.
  db::Query q(&conn());
  q.open(QStringLiteral("select rs,ls,df,mq,uprs,upls,upydl,upmqyl from cb where id=%1").arg(bill));
  if (q.isEmpty()) return;
  const std::array<double, 4> stored = readingsOf(q);
  QStringList want, got;
  for (int m = 0; m < 4; ++m) {
    const bool off = stored[m] == 0 && q.asFloat(std::array{"uprs", "upls", "upydl", "upmqyl"}[m]) == 0;
    want << QString::number(typed[m], 'f', 2);
    got << QString::number(off ? typed[m] : stored[m], 'f', 2);
  }
  if (got != want)
    listViolation(QStringLiteral("a settled bill holds the readings typed"), QStringLiteral("cb %1").arg(bill),
                  want.join(QLatin1Char('|')), got.join(QLatin1Char('|')));
}

void World::typeReadings(db::Query& row, const Command& c) const {
  const std::array<int, 4> usage = drawnUsages(c);
  const char* const now[4] = {"rs", "ls", "df", "mq"};
  const char* const previous[4] = {"uprs", "upls", "upydl", "upmqyl"};
  const bool typed[4] = {hotWater_, true, true, gas_};
  for (int m = 0; m < 4; ++m)
    if (typed[m]) row.setValue(now[m], row.asFloat(previous[m]) + usage[m]);
}

Outcome World::readSingle(const Command& c) {
  // Now and then a house let again whose ended stay has a bill of a month of the new stay: that month.
  const auto [again, againMonth] = (c.b >> 14) & 1 ? houseLetAgain(c.a) : std::pair<qlonglong, QString>();
  const qlonglong renewing = again ? 0 : houseOfRenewal(c);
  // Now and then a stay's first reading on its check-in's reading day: that house and month.
  const auto [firstRead, firstReadDay] =
      !again && !renewing && ((c.d >> 12) & 3) == 2 ? firstReadingOnCheckinDay(c.a) : std::pair<qlonglong, QDate>();
  const qlonglong house = again      ? again
                          : renewing ? renewing
                          : firstRead ? firstRead
                                     : pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=true order by id"), c.a);
  if (!house) return nothing(QStringLiteral("no let house"));
  db::Connection& cn = conn();
  // Now and then the house window first sets a rent step on the second day of the house's next
  // rent period: a click of its own. That period's first month is at the rent before the step.
  if (program_ == Program::Desk && history_.rentSteps && (c.a / 1024) % 4 == 0)
    stepAfterRentDate(house, 1 + (c.a / 4096) % 6, 2, 1);
  db::Query bills(&cn);
  bills.open(QStringLiteral("select * from cb where id=0"));
  bills.insert();
  bills.setValue("cb_year", QString::number(today_.year()));
  bills.setValue("cb_month", QString::number(today_.month()));
  bills.setValue("cbdatetime", today_);
  handOver(house);
  const AppState& st = dm_->appState();
  bills.setValue("fw_id", house);
  bills.setValue("fwcode", st.CurHouseInnerCode);
  bills.setValue("fw_code", st.CurHouseCode);
  bills.setValue("glc", st.CurHouseBranch);
  bills.setValue("zsb", st.CurHouseWaterMeter);
  bills.setValue("zdb", st.CurHouseElecMeter);
  // The month of the house's rent, or the one after it.
  const QDate paidTo = cn.scalar(QStringLiteral("select zjyxq from baseinfo where id=%1").arg(house)).toDate();
  QDate m = (paidTo.isValid() ? paidTo : today_).addMonths(c.d % 2);
  if ((c.d / 2) % 2) m = proposedReadingMonth(house, paidTo);
  // Now and then the first month the stay can be read in: a stay paid ahead read for a month its
  // rent already covers.
  if ((c.d / 4) % 4 == 3) {
    const QString readable = bill::ReadableMonthOf(cn, houseKey(house), QString());
    checkProposedReadingMonth(house, QString(), readable);
    const QDate first = QDate::fromString(readable + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    if (first.isValid()) m = first;
  }
  if (again) m = QDate::fromString(againMonth + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
  if (firstRead) m = firstReadDay;
  // Now and then the stay's start month, or the month before it (refused as before the start).
  if (!again && (c.c >> 11) % 8 == 3) {
    const QDate start = currentStayStart(house);
    if (start.isValid()) m = QDate(start.year(), start.month(), 1).addMonths((c.c >> 14) & 1 ? 0 : -1);
  }
  QString month = m.toString(QStringLiteral("yyyyMM"));
  QString cycle, message;
  dm_->PaymentCycleOf(QStringLiteral(" where istrue=true and fw_id=%1").arg(house), cycle);
  if (!bill::StartMeterReading(cn, bill::BillSettings::of(*dm_), bills, houseKey(house), month, cycle, &message))
    return refused(message);
  // The window keeps the previous readings it prepared the row with, as its save checks them.
  bill::PreparedReadings prepared = bill::PreparedReadingsOf(bills);
  typeReadings(bills, c);
  // Now and then the electricity typed 1 below its previous reading: refused, as any fall is.
  if (((c.d >> 14) & 3) == 1 && bills.asFloat("upydl") >= 1) bills.setValue("df", bills.asFloat("upydl") - 1);
  // Now and then the hot-water or gas meter replaced (换表): its usage typed, often below the
  // houses' minimum units, which a replaced meter of these two keeps as typed.
  std::optional<std::array<double, 4>> typedUsage;
  if ((hotWater_ || gas_) && (c.d >> 4) & 1) {
    static const char* const replacedBox[4] = {"isrs", "isls", "isdb", "ismq"};
    static const char* const usageBox[4] = {"rsyl", "lsyl", "ydl", "mqyl"};
    static const char* const readingBox[4] = {"rs", "ls", "df", "mq"};
    const int meter = hotWater_ && (!gas_ || (c.d >> 5) & 1) ? 0 : 3;
    typedUsage.emplace();
    (*typedUsage)[meter] = (c.d >> 6) % 3;
    bills.setValue(replacedBox[meter], true);
    bills.setValue(usageBox[meter], (*typedUsage)[meter]);
    bills.setValue(readingBox[meter], static_cast<double>((c.d >> 8) % 9));
  }
  steerOtherOntoRenewal(house, c);
  // The other operator on the same row works on the bill this reading goes on from.
  if (const qlonglong from = cn.scalar(QStringLiteral("select top 1 id from cb where istrue=true and fw_id=%1 "
                                                      "order by cbdatetime desc, id desc").arg(house)).toLongLong())
    focus_ = {QStringLiteral("cb"), from, house};
  // Now and then the other operator checks the house out between the window's start and its save.
  const bool checkedOutMeanwhile = ((c.b >> 10) & 7) == 7 && !again;
  if (checkedOutMeanwhile) pendingOther_ = Command{Kind::CheckOut, c.a, c.b, c.c, c.d}, pendingOther_->sameRow = true;
  if (!again) settleDayCorrectedMeanwhile(house, c);
  beforeSave();
  qlonglong auditBefore = lastAuditId();
  reading::SaveOutcome o =
      reading::SaveReading(*dm_, bills, true, QString::number(m.year()), QString::number(m.month()), &prepared);
  if (checkedOutMeanwhile) checkReadingOfVacated(house, o.posted, o.message);
  if (!o.posted) checkBelowRefusal(bills, o.message);
  // A reading refused as dated too early names the first month it can take: the month spun on to
  // it, the readings typed again and 保存 again, while another operator makes a bill meanwhile.
  static const QRegularExpression namedMonth(QStringLiteral("请选择(\\d{4})-(\\d{2})或以后"));
  if (const QRegularExpressionMatch next = namedMonth.match(o.message);
      !o.posted && next.hasMatch() && bills.state() == db::Query::State::Insert && !checkedOutMeanwhile &&
      !runningOther_) {
    // The refusal the clerk saw before spinning on, checked as any refusal of a command is.
    const Outcome seen = refused(o.message);
    checkEarlyReadingMonth(seen, &otherViolations_);
    checkNotStaleAlone(seen, &otherViolations_);
    m = QDate(next.captured(1).toInt(), next.captured(2).toInt(), 1);
    month = m.toString(QStringLiteral("yyyyMM"));
    prepareReadingRow(bills, month);
    prepared = bill::PreparedReadingsOf(bills);
    typeReadings(bills, c);
    pendingOther_ = Command{Kind::Settle, c.a / 2 + 1, c.b, c.c, c.d};
    beforeSave();
    auditBefore = lastAuditId();
    o = reading::SaveReading(*dm_, bills, true, QString::number(m.year()), QString::number(m.month()), &prepared);
  }
  if (o.posted && typedUsage) history_.typedUsage[bills.asInt("id")] = *typedUsage;
  // A house with a current stay is let: its reading is never refused as of a vacant house.
  if (!o.posted && o.message.contains(QStringLiteral("还未出租")) &&
      cn.scalar(QStringLiteral("select count(*) from client_into where istrue=true and fw_id=%1").arg(house)).toInt())
    otherViolations_.push_back({QStringLiteral("a reading of a let house is not refused as vacant"),
                                QString::number(house), QStringLiteral("read"), o.message});
  checkOncePerMonthRefusal(house, month, o.message);
  checkStartMonthRefusal(house, month, o.posted, o.message);
  if (!o.posted) return refused(o.message);
  checkPostedNotBelow(bills.asInt("id"));
  checkBillAudit(QStringLiteral("a single reading"), auditBefore, bills.asInt("id"), true);
  checkReadingShares(bills.asInt("id"));
  return done(QStringLiteral("house %1 read for %2: bill %3").arg(house).arg(month).arg(bills.asInt("id")));
}

Outcome World::readBatch(const Command& c, bool throughSheet) {
  db::Connection& cn = conn();
  const QString month = batchMonth(c);
  if ((c.d >> 4) % 4 == 1) numberHousesBackwards();
  const int rows = reading::FillReadingList(
      cn, month, reading::ListsEveryLetHouse(dm_->appSettings(), dm_->appState().Product));
  checkReadingList(month);
  checkReadingListRows(month);
  if (rows == 0) return nothing(QStringLiteral("no house to read for ") + month);
  // The landlord types each house's readings into the sheet; now and then a month without cold water.
  std::array<int, 4> usage = drawnUsages(c);
  if ((c.b >> 13) % 4 == 0) usage[1] = 0;
  cn.executeNative(QStringLiteral("UPDATE plcb SET rs=coalesce(rsyl,0)+?1, ls=coalesce(lsyl,0)+?2, "
                                  "df=coalesce(ydl,0)+?3, mq=coalesce(mqyl,0)+?4"),
                   {usage[0], usage[1], usage[2], usage[3]});
  if (throughSheet && c.a % 4 == 0) importEmptyFirstSheet((c.a / 4) % 4);
  if (throughSheet)
    if (std::optional<Outcome> refusal = passThroughSheet(rows, c)) return *refusal;
  const QString nudged = c.b % 5 == 0 ? nudgePreviousReading(c) : QString();
  const QString words = (c.c >> 7) % 8 == 0 ? typeWordsForReading(c) : QString();
  const LimitReadings limits = (c.c >> 7) % 8 == 1 ? typeReadingsAtLimit(c, nudged.isEmpty()) : LimitReadings{};
  const QString badMonth = (c.c >> 7) % 8 == 2 ? typeMonthOutOfRange(c) : QString();
  // Now and then the other operator makes the same month's batch first, from the same list and
  // with no usage: the rows still read on from the last readings, and only the month's bill stops them.
  if (pendingOther_ && (c.c >> 13) % 2 == 0) pendingOther_ = Command{Kind::ReadBatch, c.a, 1, 0, c.d};
  beforeSave();
  const qlonglong lastBill = cn.scalar(QStringLiteral("select max(id) from cb")).toLongLong();
  const qlonglong auditBefore = lastAuditId();
  const reading::BatchResult r = reading::MakeBatchBills(*dm_, dir_.filePath(QStringLiteral("cb_error.txt")));
  checkBatchBillsAlone(lastBill);
  checkBatchBillsNameMeters(lastBill);
  checkBatchBillsReadSheet(lastBill);
  batchErrors_ = r.errors;
  checkBatchRecognised(linesNotOf(r.errors, badMonth));
  checkMonthRefused(badMonth, r.errors, lastBill);
  checkNudgeTaken(nudged, r.errors);
  checkWordsRefused(words, r.errors, lastBill);
  checkReadingsAtLimit(limits, r.errors);
  checkBatchReadsOn(r.errors);
  checkBatchReasons(r.errors, auditBefore, lastBill);
  checkBatchPrintOfListed(ids(QStringLiteral("select id from cb where isover=false and istrue=true order by id")));
  if (r.made == 0) return refused(r.errors.join(QLatin1Char(' ')));
  return done(QStringLiteral("batch of %1: %2 bills made %3").arg(month).arg(r.made).arg(r.errors.join(QLatin1Char(' '))));
}

Outcome World::pay(const Command& c) {
  const qlonglong id = pick(QStringLiteral("select id from cb where isover=false order by id"), c.a);
  if (!id) return nothing(QStringLiteral("no open bill"));
  // A bill past its grace where the file charges a late fee: now and then the cashier works the fee
  // out first and takes it with the bill.
  if (!pendingOther_ && !dm_->appSettings().RentLateFeeRate.trimmed().isEmpty() && (c.d >> 7) % 2 && daysPastGrace(id) > 0)
    if (std::optional<Outcome> o = computeLateFee(id)) return *o;
  db::Query bills(&conn());
  bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
  const Money due = bills.asMoney("ssje");
  const Money paid = received(due, c.b);
  const bill::PaymentResult r = payRow(bills, due, paid);
  if (!r.paid) return refused(r.message);
  return done(QStringLiteral("bill %1 of %2 paid %3").arg(id).arg(due.toText(), paid.toText()));
}

bill::PaymentResult World::payRow(db::Query& bills, Money due, Money paid) {
  bills.edit();
  bills.setValue("ssje", paid.toYuan());
  bills.setValue("cldate", today_);
  beforeSave();
  const qlonglong audits = lastAuditId();
  const qlonglong house = bills.asInt("fw_id");
  const Rows rows = houseRows(house);
  const QVariant closeSeq = conn().scalar(QStringLiteral("select max(id) from cb"));
  const bill::PaymentResult r = bill::ConfirmPayment(*dm_, bills, due);
  checkPaymentAudit(audits, r);
  checkPaymentRows(house, bills.asInt("id"), rows, due, paid, closeSeq, r);
  return r;
}

Outcome World::chargeBatch(const Command& c) {
  QList<qlonglong> open = ids(QStringLiteral("select id from cb where isover=false order by id"));
  if (open.isEmpty()) return nothing(QStringLiteral("no open bill"));
  QList<qlonglong> ticked;
  for (int i = 0; i < open.size(); ++i)
    if ((c.a >> (i % 16)) & 1) ticked << open[i];
  if (ticked.isEmpty()) ticked << open.first();
  steerOntoTicked(c, ticked);
  beforeSave();
  const batch::ChargeResult r = chargeTicked(ticked);
  if (r.charged == 0) return refused(r.summary());
  QStringList list;
  for (qlonglong id : ticked) list << QString::number(id);
  return done(QStringLiteral("batch charge of bills ") + list.join(QLatin1Char(',')));
}

Outcome World::correctPaidBill(const Command& c) {
  const qlonglong id = pick(QStringLiteral("select id from cb where isover=true order by id"), c.a);
  if (!id) return nothing(QStringLiteral("no paid bill"));
  const bool home = program_ == Program::Home;
  db::Query bills(&conn());
  bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
  if (!home)
    if (const QString lock = readingLock(bills); !lock.isEmpty())
      return refused(lock);
  if (!reviewLockLets(bills)) return refused(operator_.last);
  bills.edit();
  QString what;
  if (!home && c.b % 2) {
    const double water = 10 * (c.c % 10);
    bills.setValue("lsfy", water);
    bill::RecomputePaidBill(bills, dm_->appSettings().RoundToYuan);
    what = QStringLiteral("cold water %1").arg(water);
  } else {
    const Money paid = bills.asMoney("ssje") + Money::fromYuan((c.c % 7) * 50 - 150);
    bills.setValue("ssje", paid.toYuan());
    // lodgehome recomputes nothing: the landlord types the balance the payment now leaves.
    bills.setValue("yskye", (bills.asMoney("ysje") - paid).toYuan());
    what = QStringLiteral("received %1").arg(paid.toText());
  }
  beforeSave();
  const Held held = holdRow(QStringLiteral("cb"), bills);
  const QString r = bill::SavePaidBill(*dm_, bills);
  checkStoredAsHeld(QStringLiteral("a paid bill's correction"), held, r.isEmpty(), {"dxze"});
  if (!r.isEmpty()) return refused(r);
  checkNotReviewed(QStringLiteral("cb"), id);
  return done(QStringLiteral("paid bill %1 corrected: ").arg(id) + what);
}

Outcome World::deleteOpenBill(const Command& c) {
  const qlonglong id = pick(QStringLiteral("select id from cb where isover=false order by id"), c.a);
  if (!id) return nothing(QStringLiteral("no open bill"));
  db::Query bills(&conn());
  bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
  beforeSave();
  const Held held = holdRow(QStringLiteral("cb"), bills);
  const QString r = bill::DeleteOpenBill(*dm_, bills);
  checkDeletedAlone(QStringLiteral("an open bill's deletion"), held, r.isEmpty());
  if (!r.isEmpty()) return refused(r);
  return done(QStringLiteral("open bill %1 deleted").arg(id));
}

Outcome World::deletePaidBill(const Command& c) {
  // Now and then the old house's bill of a tenant who moved on by a room change.
  qlonglong id = (c.b & 3) == 3 ? pickMovedStayBill(c.a) : 0;
  if (!id) id = pick(QStringLiteral("select id from cb where isover=true order by id"), c.a);
  if (!id) return nothing(QStringLiteral("no paid bill"));
  db::Query bills(&conn());
  bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
  const qlonglong house = bills.asInt("fw_id");
  const bool current = bills.asBool("istrue");
  beforeSave();
  const Held held = holdRow(QStringLiteral("cb"), bills);
  const QString r = bill::DeletePaidBill(*dm_, bills);
  checkDeletedAlone(QStringLiteral("a paid bill's deletion"), held, r.isEmpty());
  if (!r.isEmpty()) return refused(r);
  checkMovedStayBillDeleted(id);
  Outcome o = done(QStringLiteral("paid bill %1 deleted").arg(id));
  // lodgehome leaves the house to the landlord's hand.
  if (program_ == Program::Home && current) o.handBalance.insert(house);
  return o;
}

Outcome World::changeTerms(const Command& c, bool type) {
  // Now and then a type change on a bill whose stay has a later bill, which reads on from its date.
  const qlonglong id = pickPreferring(type && (c.d >> 13) & 1, kOpenBillWithLaterBill,
                                      QStringLiteral("select id from cb where isover=false order by id"), c.a);
  if (!id) return nothing(QStringLiteral("no open bill"));
  db::Query& bills = *dm_->dataset(QStringLiteral("cdsCb"));
  bills.open(QStringLiteral("select * from cb where id=%1").arg(id));
  bills.edit();
  QString what;
  if (type) {
    what = QStringLiteral("type ") + u(kCycles[c.b % 5]);
  } else {
    const Money rent = bills.asMoney("fwzj_new") + Money::fromYuan(100 * (1 + c.b % 3));
    bills.setValue("fwzj_new", rent.toYuan());
    what = QStringLiteral("renewal rent ") + rent.toText();
  }
  const QString typeBefore = bills.asString("jzlx");
  if (type) bills.setValue("jzlx", u(kCycles[c.b % 5]));
  if (const QString no = bill::ChangePaymentType(bills, bill::BillSettings::of(*dm_)); !no.isEmpty()) {
    // As the window: the message shown and the type put back.
    if (type) bills.setValue("jzlx", typeBefore);
    what += QStringLiteral(" (refused: %1)").arg(no);
  }
  beforeSave();
  const Held held = holdRow(QStringLiteral("cb"), bills);
  const QString r = bill::SaveOpenBill(*dm_, bills);
  checkStoredAsHeld(QStringLiteral("an open bill's edit"), held, r.isEmpty(), {"dxze"});
  if (bills.state() != db::Query::State::Browse) bills.cancel();
  if (!r.isEmpty()) return refused(r);
  history_.termsEdited.insert(id);
  return done(QStringLiteral("open bill %1: ").arg(id) + what);
}

Outcome World::extraFee(const Command& c) {
  db::Query row;
  const qlonglong house = startExtraFee(c.a, row);
  if (!house) return nothing(QStringLiteral("no let house"));
  const char* item = c.b % 2 ? "yj" : "swf";
  const double amount = 100 * (1 + c.b % 5);
  row.setValue(item, amount);
  // Now and then two deposits of one amount on one fee in lodgedesk: the house's and a key's or
  // another's.
  if (c.b % 4 == 3 && program_ == Program::Desk) row.setValue(c.b % 8 == 3 ? "yj2" : "yj1", amount);
  extrafee::ItemChanged(row);
  // Now and then the landlord pays back less than a yuan, odd fen, or the tenant pays only fen; now
  // and then the received box is left as the item's change filled it: the whole amount owed.
  const Money fen = Money::fromFen(1 + c.d % 97);
  const bool proposed = c.d % 8 == 5;
  if (!proposed) {
    row.setValue("hj", (c.d % 8 == 7 ? -fen : c.d % 8 == 3 ? fen : received(extrafee::Owed(row), c.c)).toYuan());
    extrafee::ReceivedChanged(row);
  }
  beforeSave();
  const Held held = holdRow(QStringLiteral("bfy"), row);
  const extrafee::SaveResult r = extrafee::Save(*dm_, row);
  checkStoredAsHeld(QStringLiteral("a new extra fee"), held, r.posted, {});
  if (!r.posted) return refused(r.message);
  checkFeeRegisterOrder();
  if (proposed) {
    // The balance brought in and each amount typed, the deposit's twice where two were typed.
    db::Query fee(&conn());
    fee.open(QStringLiteral("select hj,yskye,up_yskye from bfy where id=(select max(id) from bfy)"));
    const Money owed = fee.asMoney("up_yskye") + Money::fromYuan(amount) * (c.b % 4 == 3 && program_ == Program::Desk ? 2 : 1);
    if (fee.asMoney("hj") != owed || !fee.asMoney("yskye").isZero())
      listViolation(QStringLiteral("an extra fee whose received box is left as proposed takes the whole amount owed"),
                    QStringLiteral("house %1 %2 %3").arg(house).arg(QLatin1String(item)).arg(amount),
                    QStringLiteral("received %1, balance 0").arg(owed.toText()),
                    QStringLiteral("received %1, balance %2").arg(fee.asMoney("hj").toText(), fee.asMoney("yskye").toText()));
  }
  return done(QStringLiteral("extra fee on house %1: %2 %3, received %4").arg(house).arg(QLatin1String(item)).arg(amount).arg(row.asMoney("hj").toText()));
}

Outcome World::correctExtraFee(const Command& c) {
  const qlonglong id = pick(QStringLiteral("select id from bfy order by id"), c.a);
  if (!id) return nothing(QStringLiteral("no extra fee"));
  db::Query row(&conn());
  row.open(QStringLiteral("select * from bfy where id=%1").arg(id));
  if (!reviewLockLets(row)) return refused(operator_.last);
  row.edit();
  row.setValue("hj", (row.asMoney("hj") + Money::fromYuan((c.b % 5) * 50 - 100)).toYuan());
  extrafee::ReceivedChanged(row);
  // Now and then the other operator corrects this very fee between the window's read and its save.
  if (pendingOther_ && c.d % 2 == 0) {
    pendingOther_ = Command{Kind::CorrectExtraFee, c.a, 3 + c.b % 2, 0, 0};  // 50 or 100 yuan more
    pendingOther_->sameRow = true;
  }
  beforeSave();
  const Held held = holdRow(QStringLiteral("bfy"), row);
  const extrafee::SaveResult r = extrafee::Save(*dm_, row);
  checkStoredAsHeld(QStringLiteral("an extra fee's correction"), held, r.posted, {"dxze"});
  if (!r.posted) return refused(r.message);
  checkNotReviewed(QStringLiteral("bfy"), id);
  checkFeeRegisterOrder();
  return done(QStringLiteral("extra fee %1 corrected: received %2").arg(id).arg(row.asMoney("hj").toText()));
}

Outcome World::deleteExtraFee(const Command& c) {
  const qlonglong id = pick(QStringLiteral("select id from bfy order by id"), c.a);
  if (!id) return nothing(QStringLiteral("no extra fee"));
  db::Query row(&conn());
  row.open(QStringLiteral("select * from bfy where id=%1").arg(id));
  QString message;
  beforeSave();
  const Held held = holdRow(QStringLiteral("bfy"), row);
  const bool deleted = extrafee::Delete(*dm_, row, &message);
  checkDeletedAlone(QStringLiteral("an extra fee's deletion"), held, deleted);
  if (!deleted) return refused(message);
  return done(QStringLiteral("extra fee %1 deleted").arg(id));
}

Outcome World::correctCheckin(const Command& c) {
  const qlonglong id = pick(QStringLiteral("select id from client_into where istrue=true order by id"), c.a);
  if (!id) return nothing(QStringLiteral("no current stay"));
  const bool home = program_ == Program::Home;
  db::Query row(&conn());
  row.open(checkin::RowByIdSql(QStringLiteral("client_into"), QString::number(id)));
  if (!reviewLockLets(row)) return refused(operator_.last);
  row.edit();
  if (c.b % 2) {
    row.setValue("yj4", 100.0 * (c.c % 4));
    // lodgehome's window sums the deposits alone; lodgedesk's recomputes the amount due.
    if (home) checkin::SumDeposits(row);
    else checkin::ComputeCorrectionTotals(row, dm_->appSettings().RoundToYuan);
  } else if (home && c.b % 4 == 2) {
    // lodgehome's space picker on the stay: any space, now and then one let to another stay.
    // The picker refuses the space the other slot holds (该车位已选择).
    const QList<qlonglong> spaces = ids(QStringLiteral("select id from fw_cw order by id"));
    if (!spaces.isEmpty() && spaces[c.c % spaces.size()] != row.asInt("cw_id1")) {
      const qlonglong space = spaces[c.c % spaces.size()];
      row.setValue("cw_id", space);
      row.setValue("cw_code", conn().scalar(QStringLiteral("select code from fw_cw where id=%1").arg(space)));
    }
  } else if (!correctCheckinGas(row, c)) {
    row.setValue("memo", QStringLiteral("memo %1").arg(c.c));
    // Now and then lodgedesk's contract box cleared (the save gives the stay its own number, as a
    // check-in does) or typed anew: the stay's current bills and fees follow the number.
    if (!home && (c.c >> 10) % 8 == 7) row.setValue("hth", QString());
    if (!home && (c.c >> 10) % 8 == 6) row.setValue("hth", QStringLiteral("HT%1-%2").arg(id).arg(c.c % 97));
  }
  beforeSave();
  Held held = holdRow(QStringLiteral("client_into"), row);
  if (row.asString("hth").trimmed().isEmpty() &&
      !conn().scalar(QStringLiteral("select hth from client_into where id=%1").arg(id)).toString().trimmed().isEmpty())
    held.row[QStringLiteral("hth")] = QString::number(id);
  const checkin::SaveResult r =
      checkin::SaveCorrection(*dm_, row, checkin::CheckinPolicy::forProduct(home ? ProductKind::Home : ProductKind::Desk));
  checkStoredAsHeld(QStringLiteral("a check-in's correction"), held, r.saved,
                    {"dxze", "tq_ts", "cs_cb_date", "enddate_old", "jfdate_old"});
  if (!r.saved) return refused(r.message);
  checkNotReviewed(QStringLiteral("client_into"), id);
  checkHouseFollowsCorrection(id);
  checkReadingsStartOnStart(id);
  checkStayAfterPayment(id);
  checkStaySpaces(id, true);
  return done(QStringLiteral("stay %1 corrected").arg(id));
}

Outcome World::deferredPayment(const Command& c) {
  db::Query unpaid(&conn());
  unpaid.open(checkin::UnpaidCheckinsSql());
  QList<qlonglong> listed;
  for (unpaid.first(); !unpaid.eof(); unpaid.next()) listed << unpaid.asInt("id");
  checkUnpaidCheckinList(listed);
  if (unpaid.isEmpty()) return nothing(QStringLiteral("no unpaid check-in"));
  const qlonglong id = choose(listed, QStringLiteral("client_into"), c.a);
  for (unpaid.first(); unpaid.asInt("id") != id; unpaid.next()) {
  }
  checkin::BeginDeferredPayment(unpaid);
  unpaid.setValue("kdrq", today_);
  beforeSave();
  const Held held = holdRow(QStringLiteral("client_into"), unpaid);
  const checkin::SaveResult r = checkin::SaveDeferredPayment(*dm_, unpaid);
  checkStoredAsHeld(QStringLiteral("a deferred check-in payment"), held, r.saved, {"dxze"});
  if (!r.saved) return refused(r.message);
  checkStayAfterPayment(id);
  checkDeferredPaid(id);
  return done(QStringLiteral("check-in %1 paid").arg(id));
}

Outcome World::changeTenant(const Command& c) {
  // lodgehome's house window has no change of tenant and no room change.
  if (program_ == Program::Home) return nothing(QStringLiteral("no change of tenant in lodgehome"));
  if (c.b % 4 == 3) return editTenant(c);
  // Every other time a house whose stay holds no contract, when one does.
  const qlonglong house =
      pickPreferring(c.d % 2,
                     QStringLiteral("select id from baseinfo where flag=4 and expand10=true and id in (select fw_id from "
                                    "client_into where istrue=true and coalesce(trim(hth),'')='') order by id"),
                     QStringLiteral("select id from baseinfo where flag=4 and expand10=true order by id"), c.a);
  if (!house) return nothing(QStringLiteral("no let house"));
  db::Query client(&conn());
  client.open(QStringLiteral("select * from baseinfo where flag=2 and istrue=true and id=0"));
  client.insert();
  ++clients_;
  client.setValue("name", QStringLiteral("新租户%1").arg(clients_));
  client.setValue("expand4", QStringLiteral("1370000%1").arg(1000 + clients_));
  client.setValue("expand2", QStringLiteral("11010119900517%1").arg(1000 + clients_));
  const QString code = conn().scalar(QStringLiteral("select code from baseinfo where id=%1").arg(house)).toString();
  // The window reads the stay it renames when it opens; the save refuses when it is no longer current.
  const tenancy::StayAsRead read = tenancy::CurrentStayOf(conn(), houseKey(house));
  const QString currentStay =
      QStringLiteral("select top 1 id from client_into where istrue=true and fw_id=%1 order by id desc").arg(house);
  const qlonglong stayRead = conn().scalar(currentStay).toLongLong();
  tenantReplacedMeanwhile(c, ((c.c >> 12) & 3) == 3);
  beforeSave();
  const qlonglong stayAtSave = conn().scalar(currentStay).toLongLong();
  // The stay's current bills found by its tenant's name alone: those of no contract, every one when the stay holds none.
  const QList<qlonglong> byName =
      ids(QStringLiteral("select id from cb where istrue=true and fw_id=%1 and lxr=%2%3 order by id")
              .arg(house)
              .arg(db::quote(read.tenant),
                   read.contract.trimmed().isEmpty() ? QString() : QStringLiteral(" and coalesce(trim(hth),'')=''")));
  const tenancy::Outcome r = tenancy::ChangeTenant(*dm_, client, houseKey(house), code, read);
  checkTenantChangeRefusal(code, r.message);
  if (r.done && stayAtSave != stayRead)
    listViolation(QStringLiteral("a change of tenant renames the stay its window read, or is refused"),
                  QStringLiteral("house %1").arg(house), QStringLiteral("client_into %1").arg(stayRead),
                  QStringLiteral("client_into %1").arg(stayAtSave));
  if (!r.done) return refused(r.message);
  checkTenantChangeColumns(house, client);
  for (const qlonglong bill : byName) {
    const QVariant named = conn().scalar(QStringLiteral("select lxr from cb where id=%1").arg(bill));
    if (named.isValid() && named.toString() != client.asString("name"))
      listViolation(QStringLiteral("a change of tenant renames the stay's bills found by its tenant's name"),
                    QStringLiteral("house %1 cb %2").arg(house).arg(bill), client.asString("name"), named.toString());
  }
  return done(QStringLiteral("house %1 changes tenant").arg(house));
}

Outcome World::moveTenancy(const Command& c) {
  if (program_ == Program::Home) return nothing(QStringLiteral("no room change in lodgehome"));
  const qlonglong from = pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=true order by id"), c.a);
  // Now and then to a house another stay has left, whose last check-out the new stay reads on from.
  const qlonglong to = pickPreferring(
      c.d % 2, QStringLiteral("select id from baseinfo where flag=4 and expand10=false and id in (select fw_id from tf) order by id"),
      QStringLiteral("select id from baseinfo where flag=4 and expand10=false order by id"), c.b);
  if (!from || !to) return nothing(QStringLiteral("no let and vacant pair"));
  // The other operator's command on the same row works on the house moved from, the stay's.
  if (!steered_) focus_ = {QStringLiteral("baseinfo"), from, placeOf(QStringLiteral("baseinfo"), from)};
  tenancy::RoomChange change{houseKey(from), houseKey(to), {}, QStringLiteral("moved")};
  change.stayRead = tenancy::CurrentStayOf(conn(), houseKey(from));
  const std::optional<std::array<double, 4>> typed = typeStartReadings(change, c.c);
  const QString currentStay =
      QStringLiteral("select top 1 id from client_into where istrue=true and fw_id=%1 order by id desc").arg(from);
  const qlonglong stayRead = conn().scalar(currentStay).toLongLong();
  // Now and then another operator checks the house out and lets it again before the save.
  tenantReplacedMeanwhile(c, ((c.d >> 8) & 7) == 7);
  beforeSave();
  const int clients = clientsOn(from);
  const RoomChangeRead read = readRoomChange(from, to);
  const tenancy::Outcome r = tenancy::MoveTenancy(*dm_, change);
  checkRoomChange(change, r, from, to, clients);
  checkRoomChangeRows(change, r, from, to);
  if (!r.done) return refused(r.message);
  const qlonglong moved = conn().scalar(QStringLiteral("select top 1 id from client_into where fw_id=%1 and moved_to is not null "
                                                       "order by id desc").arg(from)).toLongLong();
  if (moved != stayRead)
    listViolation(QStringLiteral("a room change moves the stay its window read, or is refused"),
                  QStringLiteral("house %1").arg(from), QStringLiteral("client_into %1").arg(stayRead),
                  QStringLiteral("client_into %1").arg(moved));
  checkRoomChangeColumns(change, read, from, to);
  checkStartReadings(to, typed);
  return done(QStringLiteral("stay of house %1 moves to house %2").arg(from).arg(to));
}

Outcome World::deleteCheckin(const Command& c) {
  // In lodgehome every other time a stay let with a parking space, when one is.
  qlonglong id = program_ == Program::Home && c.b % 2
                     ? pick(QStringLiteral("select id from client_into where istrue=true and (cw_id>0 or cw_id1>0) order by id"), c.a)
                     : 0;
  if (!id) id = pick(QStringLiteral("select id from client_into where istrue=true order by id"), c.a);
  if (!id) return nothing(QStringLiteral("no current stay"));
  db::Query row(&conn());
  row.open(checkin::RowByIdSql(QStringLiteral("client_into"), QString::number(id)));
  const qlonglong house = row.asInt("fw_id");
  const qlonglong inspection = plantStayEndRows(c.kind, house, c.d);
  const QString contract = row.asString("hth"), tenant = row.asString("zkhname");
  QString message;
  const QString asRead = storedRowText(QStringLiteral("client_into"), id);
  // Now and then the other operator corrects the stay's gas reading or parking space, or changes its tenant, meanwhile.
  gasCorrectedMeanwhile(house, c);
  spaceMovedMeanwhile(house, c);
  tenantChangedMeanwhile(c);
  beforeSave();
  const QString atSave = storedRowText(QStringLiteral("client_into"), id);
  const qlonglong auditBefore = lastAuditId();
  const HeldBills bills = currentBillsOf(house);
  const bool openBill = conn()
                            .scalar(QStringLiteral("select count(*) from cb where isover=false and istrue=true and fw_id=%1").arg(house))
                            .toLongLong() > 0;
  const int asked = operator_.questions;
  const bool deleted = checkin::DeleteTenancy(*dm_, row, &message);
  checkDeleteOverChange(QStringLiteral("client_into %1").arg(id), asRead, atSave, deleted);
  // What the file holds when 删除 is clicked decides before any question is asked.
  if (openBill && (deleted || operator_.questions != asked))
    listViolation(QStringLiteral("a stay's delete is refused before its question while its house holds an open bill"),
                  QStringLiteral("house %1").arg(house), QStringLiteral("refused, nothing asked"),
                  deleted ? QStringLiteral("deleted") : QStringLiteral("asked, then: ") + message);
  if (!deleted) {
    // Refused for open bills only while the house holds one.
    if (message.startsWith(QStringLiteral("房号有抄表信息")) &&
        conn()
                .scalar(QStringLiteral("select count(*) from cb where isover=false and istrue=true and fw_id=%1").arg(house))
                .toLongLong() == 0)
      listViolation(QStringLiteral("a stay's delete is refused for open bills only while its house holds one"),
                    QStringLiteral("house %1").arg(house), QStringLiteral("deleted"), message);
    return refused(message);
  }
  checkStayDeleted(house);
  checkDeletedStayDocuments(house, contract, tenant, false);
  checkAuditRow(QStringLiteral("deleting a current stay"), auditBefore, QStringLiteral("删除"), QString::number(house));
  checkDeletedStayBills(house, bills);
  checkStayEndRows(house, inspection);
  return done(QStringLiteral("stay %1 deleted").arg(id));
}

Outcome World::checkOut(const Command& c, qlonglong onHouse) {
  // A house whose cold water goes by the head is checked out more often than at random, and so is
  // one with a bill whose rent runs out this month (the house overview's vacant line shows it).
  const QDate month(today_.year(), today_.month(), 1);
  const QString perHead = c.b % 3 == 0 ? QStringLiteral(" and expand11=true")
                          : c.b % 3 == 1
                              ? QStringLiteral(" and id in (select fw_id from cb where zjyxq>=#%1# and zjyxq<#%2#)")
                                    .arg(month.toString(Qt::ISODate), month.addMonths(1).toString(Qt::ISODate))
                              : QString();
  qlonglong house =
      onHouse ? onHouse : pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=true%1 order by id").arg(perHead), c.a);
  if (!house && !perHead.isEmpty()) house = pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=true order by id"), c.a);
  if (!house) return nothing(QStringLiteral("no let house"));
  const qlonglong inspection = plantStayEndRows(c.kind, house, c.d);
  if ((c.d >> 12) % 4 == 1) plantFourthDeposit(c.kind, house, c.c);
  const bool home = program_ == Program::Home;
  const checkout::CheckoutPolicy policy = checkout::CheckoutPolicy::forProduct(home ? ProductKind::Home : ProductKind::Desk);
  handOver(house);
  checkout::ResetReadings(dm_->appState());
  const checkout::Proposal p = checkout::ProposeReadings(conn(), houseKey(house));
  if (!p.ok) {
    checkProposalOfLetHouse(house, p.message);
    return refused(p.message);
  }
  // The final readings: a part month's usage, about half a bill's.
  const std::array<int, 4> usage = drawnUsages(c);
  // The reading dialog's boxes: the previous readings as its proposal shows them, the finals typed.
  std::array<QString, 4> shown, finals;
  for (int m = 0; m < 4; ++m) {
    shown[m] = p.meters[m].previous.trimmed();
    finals[m] = QString::number(shown[m].toDouble() + usage[m] % (m == 2 ? 100 : 10));
  }
  if (c.b % 4 == 0) probeFallingReading(p, shown, (c.b / 4) % 4);
  const checkout::MeterResult mr = checkout::ConfirmReadings(*dm_, p, shown, finals);
  if (!mr.ok) return refused(mr.message);
  db::Query record;
  QString message;
  if (!checkout::StartCheckout(*dm_, record, &message, policy)) return refused(message);
  checkCheckoutDepositBoxes(record);
  checkCheckoutBalanceShown(record, house);
  // Rent kept, now and then rent given back (negative, at times less than a yuan) or a penalty, with
  // odd fen.
  const int terms = (c.d / 5) % 7;
  record.setValue("thfz", terms == 6 ? -10.0 * (c.d % 5) - 0.37 : 10.0 * (c.d % 5));
  // A penalty now and then of less than a yuan.
  if (terms == 4 || terms == 5) record.setValue("wyj", (terms == 5 ? 50.0 : 0.0) + (c.d % 9) * 0.13);
  checkout::RecomputeRefund(record, false, false);
  const bool depositsTyped = (c.d / 35) % 4 == 0;
  if (depositsTyped) checkoutDepositsTyped(record, c.d / 140, house);
  // Now and then the tenant left days before the check-out is saved: its day typed back, not
  // before the stay began.
  if ((c.c >> 13) == 5) {
    const QDate began = conn()
                            .scalar(QStringLiteral("select startdate from client_into where id=%1").arg(record.asInt("client_into_id")))
                            .toDate();
    const QDate left = today_.addDays(-1 - (c.a >> 11) % 20);
    record.setValue("tfdate", began.isValid() && left < began ? began : left);
  }
  gasCorrectedMeanwhile(house, c);
  spaceMovedMeanwhile(house, c);
  tenantChangedMeanwhile(c);
  beforeSave();
  // Marked after the other operator's command: a restore takes the model's history back to its
  // backup's, and the deposits typed are this window's all the same.
  if (depositsTyped) history_.depositsTyped.insert(record.asInt("client_into_id"));
  const Rows rowsBefore = houseRows(house);
  const checkout::Result r = checkout::FinishCheckout(*dm_, record, policy);
  if (r.status != checkout::Result::Status::Posted) return refused(r.message);
  checkCheckoutRows(house, rowsBefore, record.asDate("tfdate"));
  // The record is on file under the stay it ends.
  const qlonglong stay = record.asInt("client_into_id");
  const int filed = conn()
                        .scalar(QStringLiteral("select count(*) from tf where id=%1 and client_into_id=%2")
                                    .arg(record.asInt("id"))
                                    .arg(stay))
                        .toInt();
  if (filed != 1)
    listViolation(QStringLiteral("a check-out files its record under the stay it ends"),
                  QStringLiteral("house %1 stay %2").arg(house).arg(stay), QStringLiteral("1"), QString::number(filed));
  checkCheckoutRecordPhone(record.asInt("id"));
  checkCheckoutRecordStay(record.asInt("id"));
  checkClientAfterCheckout(house);
  checkStayEndRows(house, inspection);
  // The overview of this month, or of the month the house's rent was last paid up to, whose
  // vacant line shows the bill that paid it.
  const QDate lastPaidTo = conn().scalar(QStringLiteral("select max(zjyxq) from cb where fw_id=%1").arg(house)).toDate();
  if (!home) checkVacantOverview(c.d % 2 && lastPaidTo.isValid() ? lastPaidTo : today_);
  return done(QStringLiteral("house %1 checked out on %2: refund %3")
                  .arg(house)
                  .arg(record.asDate("tfdate").toString(Qt::ISODate), record.asMoney("tfje").toText()));
}

Outcome World::rentStep(const Command& c) {
  // The house window's rent steps: step n on a house from a day in the months ahead, ticked or not.
  // lodgehome's house window has no rent steps.
  if (program_ == Program::Home) return nothing(QStringLiteral("no rent steps in lodgehome"));
  const qlonglong house = pick(QStringLiteral("select id from baseinfo where flag=4 order by id"), c.a);
  db::Query row(&conn());
  row.open(QStringLiteral("select * from baseinfo where flag=4 and id=%1").arg(house));
  const int n = 1 + c.b % 6;  // any of the window's six steps
  QDate from = today_.addMonths(c.c % 8 - 2).addDays(-(c.d % 3 == 0 ? today_.day() - 1 : c.d % 28));
  // Now and then on the day of another ticked step, which the spacing check lets through when the
  // step before this one is empty: of two steps on one day the later-numbered one governs.
  for (int k = 1; k <= 6 && (c.b / 6) % 5 == 0; ++k)
    if (k != n && row.asBool(QStringLiteral("is_dz%1").arg(k)) && row.asDate(QStringLiteral("dzrq%1").arg(k)).isValid()) {
      from = row.asDate(QStringLiteral("dzrq%1").arg(k));
      break;
    }
  const Money rent = row.asMoney("expand5") + Money::fromYuan(100 * (1 + c.d % 4));
  const bool ticked = c.c % 5 != 0;
  // Now and then the house's building picked again in the window on the way.
  const bool buildingPicked = (c.c / 40) % 3 == 0 && !row.asString("expand7").trimmed().isEmpty();
  return saveRentStep(row, n, from, rent, ticked, true, buildingPicked);
}

Outcome World::saveRentStep(db::Query& row, int n, const QDate& from, Money rent, bool ticked, bool raced,
                            bool buildingPicked) {
  const qlonglong house = row.asInt("id");
  // The house window's edit: what it holds of the house when editing starts.
  dm_->appState().EditOldCode = row.asString("code");
  const houses::EditMemory memory{row.asString("code"), row.asString("dxze"), QString()};
  row.edit();
  if (buildingPicked) {
    const QString building = row.asString("expand7").trimmed();
    // As the window does on leaving the building box: the house takes the building's rental and
    // house types, and lodgedesk files it under the building.
    QString rentalType, houseType;
    dm_->BuildingRentalType(building, rentalType);
    dm_->BuildingHouseType(building, houseType);
    row.setValue(QStringLiteral("expand7"), building);
    row.setValue(QStringLiteral("expand18"), rentalType);
    row.setValue(QStringLiteral("tp1"), houseType);
    if (program_ != Program::Home) row.setValue(QStringLiteral("expand30"), building);
  }
  row.setValue(QStringLiteral("is_dz%1").arg(n), ticked);
  row.setValue(QStringLiteral("dzrq%1").arg(n), from);
  row.setValue(QStringLiteral("dzzj%1").arg(n), rent.toYuan());
  // The window's own check: ticked steps a year apart at least.
  if (const QString spacing = houses::CheckRentStepSpacing(row); !spacing.isEmpty()) {
    row.cancel();
    return refused(spacing);
  }
  if (raced) beforeSave();
  // Saved as the house window saves: over the row as it read it, or refused.
  EditorForm form;
  if (!houses::SaveHouse(*dm_, row, form, memory, row.asString("fwlx"), true, true)) return refused(operator_.last);
  if (buildingPicked) {
    // The house holds its building's types as the building row stores them.
    db::Query h(&conn());
    h.open(QStringLiteral("select expand7,expand18,tp1 from baseinfo where id=%1").arg(house));
    db::Query b(&conn());
    b.open(QStringLiteral("select expand18,tp1 from baseinfo where flag=16 and expand4=") + db::quote(h.asString("expand7")));
    const QString stored = h.asString("expand18") + QLatin1Char('/') + h.asString("tp1");
    const QString expected = b.asString("expand18") + QLatin1Char('/') + b.asString("tp1");
    if (stored != expected)
      listViolation(QStringLiteral("a house whose building is picked takes the building's rental and house types"),
                    QStringLiteral("house %1").arg(house), expected, stored);
  }
  return done(QStringLiteral("house %1 step %2 %3 from %4 at %5")
                  .arg(house)
                  .arg(n)
                  .arg(ticked ? QStringLiteral("on") : QStringLiteral("off"), from.toString(Qt::ISODate), rent.toText()));
}

Outcome World::book(const Command& c) {
  const qlonglong house = pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=false order by id"), c.a);
  if (!house) return nothing(QStringLiteral("no vacant house"));
  handOver(house);
  BookingEntry b;
  b.booker = u(kClients[c.b % 6]);
  b.phone = QStringLiteral("1390000000%1").arg(c.b % 6);
  // Half the bookings without a deposit take one of fen under a yuan instead.
  b.deposit = c.c % 6 == 0 && c.d % 2 ? QStringLiteral("0.%1").arg(10 + c.d % 90) : QString::number(100 * (c.c % 6));
  b.date = today_;
  b.houseId = dm_->appState().CurHouseId;
  b.houseCode = dm_->appState().CurHouseCode;
  b.houseBranch = dm_->appState().CurHouseBranch;
  beforeSave();
  const qlonglong lastBooking = conn().scalar(QStringLiteral("select max(id) from baseinfo")).toLongLong();
  if (!SaveBooking(*dm_, b)) return refused(operator_.last);
  const Money amount = c.c % 6 == 0 && c.d % 2 ? Money::fromFen(10 + c.d % 90) : Money::fromFen(10000 * (c.c % 6));
  checkBookingStored(lastBooking, {house, b.houseCode, b.houseBranch, b.booker, b.phone, amount, b.date});
  return done(QStringLiteral("house %1 booked by %2 with %3").arg(house).arg(b.booker, b.deposit));
}

Outcome World::offsetBooking(const Command& c) {
  db::Query& bookings = *dm_->dataset(QStringLiteral("cdsDf"));
  bookings.open(QStringLiteral("select * from baseinfo where flag=29 order by id"));
  if (bookings.isEmpty()) return nothing(QStringLiteral("no booking"));
  const int n = c.a % bookings.recordCount();
  bookings.first();
  for (int i = 0; i < n; ++i) bookings.next();
  const qlonglong id = bookings.asInt("id");
  const Money shown = bookings.asMoney("expand12");
  beforeSave();
  operator_.last.clear();
  if (!OffsetDeposit(*dm_, bookings)) {
    checkOffsetRefusal(id, shown, operator_.last);
    return refused(operator_.last);
  }
  // Now and then the landlord clicks 编辑 or 删除 on the offset row the list then shows.
  if ((c.b >> 3) % 2) clickOffsetRow(id, (c.b >> 4) % 2);
  return done(QStringLiteral("booking %1 offset").arg(id));
}

Outcome World::handCorrection(qlonglong house) {
  restorePlantedRow(house);
  // The balance the landlord works out from the stay's documents, typed into the forced change.
  const Snapshot s = Snapshot::read(conn());
  const qlonglong stay = s.currentStay(house);
  const Money balance = stay ? StayBalance(s, history_, stay) : Money();
  const QDate paidTo = stay ? StayPaidUntil(s, history_, stay) : QDate();
  db::Query houses(&conn());
  houses.open(QStringLiteral("select * from baseinfo where flag=4 and id=%1").arg(house));
  houses::ForcedChange change;
  change.balance = balance.toText();
  change.rentPaidTo = paidTo.toString(Qt::ISODate);
  change.paymentType = conn().scalar(QStringLiteral("select jzlx from client_into where istrue=true and fw_id=%1").arg(house)).toString();
  const QString r = houses::SaveForcedChange(*dm_, houses, change);
  return r.isEmpty() ? done(QStringLiteral("house %1 balance set to %2").arg(house).arg(balance.toText())) : refused(r);
}

}  // namespace sim
