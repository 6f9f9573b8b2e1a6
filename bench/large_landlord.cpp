#include "large_landlord.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "common/billing/fees/batch_charge.h"
#include "common/billing/checkin/checkin.h"
#include "common/billing/checkout/checkout.h"
#include "common/billing/fees/extra_fee.h"
#include "common/billing/payment/settle.h"
#include "common/houses/house_records.h"
#include "lodgedesk/engine/dm.h"
#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"

namespace bench {
namespace {

// Raised whenever what the generator writes changes, so that an older cached file is not used.
constexpr int kVersion = 3;

[[noreturn]] void fail(const QString& what) {
  std::fprintf(stderr, "large landlord file: %s\n", qPrintable(what));
  std::exit(1);
}

void on(const QDate& day) { Clock::setFixed(QDateTime(day, QTime(9, 0))); }

QString monthText(const QDate& d) { return d.toString(QStringLiteral("yyyyMM")); }

// Tenants' names as a landlord's list has them: common surnames and given names, so that a name
// such as 王伟 comes back a dozen times among 5,000 clients.
QString tenantName(int i) {
  static const char* const surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                         "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
  static const char* const given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳",
                                      "杰", "娟", "涛", "明", "超", "秀英", "霞", "平", "刚", "桂英", "建华", "文",
                                      "华", "金凤", "建国", "志强", "海燕", "玉兰", "晓东", "春梅", "子豪", "雨轩",
                                      "欣怡", "浩然", "思远", "晨曦", "嘉怡", "俊杰"};
  constexpr int kSurnames = int(std::size(surnames)), kGiven = int(std::size(given));
  // Surnames weighted towards the first ones, as they are in life.
  const int s = (i * 7 + i / 13) % (kSurnames * 3);
  const int surname = s < kSurnames ? s : (s - kSurnames) % 6;
  return QString::fromUtf8(surnames[surname]) + QString::fromUtf8(given[(i * 11 + i / kGiven) % kGiven]);
}

struct Generator {
  Generator(const LargeLandlordOptions& options, TDM& dataModule)
      : o(options), dm(dataModule), c(*dataModule.connection()) {}
  const LargeLandlordOptions& o;
  TDM& dm;
  db::Connection& c;
  std::vector<qlonglong> houseIds;
  std::vector<qlonglong> clientIds;
  int settled = 0, charged = 0, refused = 0, checkedOut = 0, fees = 0, docs = 0;

  QString houseCode(int i) const { return QStringLiteral("%1#%2").arg(i / 100 + 1).arg(i % 100 + 101); }

  // Buildings' houses and their clients, vacant, with rent, deposit and the four meter prices.
  void housesAndClients() {
    db::Transaction t(c);
    qlonglong id = c.scalarNative(QStringLiteral("SELECT ifnull(max(id),0) FROM baseinfo")).toLongLong();
    for (int i = 0; i < o.houses; ++i) {
      const qlonglong house = ++id;
      houseIds.push_back(house);
      c.executeNative(QStringLiteral(
                          "INSERT INTO baseinfo(id,flag,code,dxze,expand1,expand5,yj1,expand10,expand18,expand30,yskye,"
                          "tq_ts,z1,z2,z3,z4,rssh,lssh,dbsh,mqsh,bl1,bl2,bl3,bl4,bm_id) "
                          "VALUES(?1,4,?2,?3,?4,?5,?6,0,'房屋出租','总公司',0,5,12,3,0.6,4,0,0,0,0,1,1,1,1,?7)"),
                      {house, houseCode(i), QString::number(10000 + i), QString::number(20 + i % 40),
                       QString::number(800 + (i % 20) * 50), 1000, i});
    }
    for (int i = 0; i < o.houses; ++i) {
      const qlonglong client = ++id;
      clientIds.push_back(client);
      c.executeNative(QStringLiteral("INSERT INTO baseinfo(id,flag,code,name,expand4,expand2,istrue) "
                                     "VALUES(?1,2,?2,?3,?4,?5,1)"),
                      {client, QString::number(client), tenantName(i), QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')),
                       QStringLiteral("3201021985%1").arg(i, 8, 10, QLatin1Char('0'))});
    }
    t.commit();
  }

  // The check-in window on each house: its tenant, a monthly tenancy, everything due received.
  void checkIns(const QDate& first) {
    for (int i = 0; i < o.houses; ++i) {
      // A tenancy settles on the day before the day of its check-in: the day after the billing day.
      on(o.billingDay > 0 ? first.addDays(o.billingDay) : first.addDays(1 + i % 27));
      db::Query row;
      const QString refused = checkin::NewCheckinRow(dm, row, QString::number(houseIds[i]));
      if (!refused.isEmpty()) fail(refused);
      row.setValue(QStringLiteral("kh_id"), clientIds[i]);
      row.setValue(QStringLiteral("zkhname"), tenantName(i));
      row.setValue(QStringLiteral("lxdh"), QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')));
      row.setValue(QStringLiteral("jzlx"), QStringLiteral("月交租"));
      const QString cycle = checkin::CycleChanged(dm, row);
      if (!cycle.isEmpty()) fail(cycle);
      checkin::ComputeTotals(row, checkin::CheckinSettings::from(dm.settings));
      const checkin::SaveResult r = checkin::SaveCheckin(dm, row);
      if (!r.saved) fail(houseCode(i) + QStringLiteral(": ") + r.message);
    }
  }

  // The house window's settling command with the round's readings; the bill's id, 0 when the
  // house has its bill of the month already.
  qlonglong settle(qlonglong houseId, int round, QString* month) {
    db::Query bills;
    const QString id = QString::number(houseId);
    const bill::SettleStart s = bill::StartSettle(dm, bills, id);
    *month = s.month;
    if (s.next == bill::SettleStart::Next::ExistingBill) return 0;
    if (s.next != bill::SettleStart::Next::EnterReadings) fail(id + QStringLiteral(": ") + s.message);
    bills.setValue(QStringLiteral("rs"), round);
    bills.setValue(QStringLiteral("ls"), 8.0 * round + houseId % 5);
    bills.setValue(QStringLiteral("df"), 120.0 * round + houseId % 50);
    bills.setValue(QStringLiteral("mq"), 2.0 * round);
    const bill::SettleResult r = bill::FinishSettle(dm, bills, id, s.month, &s);
    if (!r.posted) fail(id + QStringLiteral(": ") + r.message);
    ++settled;
    return r.billId;
  }

  void charge(QList<qlonglong>& bills, const QDate& day) {
    if (bills.isEmpty()) return;
    on(std::min(day, o.today));
    const batch::ChargeResult r = batch::ChargeBills(dm, bills);
    if (!r.failures.isEmpty()) fail(r.summary());
    charged += r.charged;
    bills.clear();
  }

  // The cashier's batches of a month: on the 10th, the 20th and the month's last day.
  static QDate checkpoint(const QDate& d) {
    if (d.day() <= 10) return QDate(d.year(), d.month(), 10);
    if (d.day() <= 20) return QDate(d.year(), d.month(), 20);
    return QDate(d.year(), d.month(), d.daysInMonth());
  }

  // One month: every let house whose rent runs out by the current month gets its bill on the day
  // it runs out (today at the latest); the bills are charged in the month's batches, those of the
  // current month only for the paid share of the houses.
  struct Due {
    qlonglong id;
    QDate day;
  };
  // The let houses and the day each is billed on, of its rent's end, in the order of that end;
  // those whose day is after `until` wait.
  std::vector<Due> dueHouses(const std::function<QDate(const QDate& paidTo)>& billDay, const QDate& until) {
    std::vector<Due> due;
    db::Query houses(&c);
    houses.open(QStringLiteral("select id,zjyxq from baseinfo where flag=4 and expand10=true order by zjyxq,id"));
    for (; !houses.eof(); houses.next()) {
      const QDate day = billDay(houses.asDate(QStringLiteral("zjyxq")));
      if (day <= until) due.push_back({houses.asInt(QStringLiteral("id")), day});
    }
    return due;
  }

  bool round(int k) {
    if (o.billingDay > 0) return roundOnBillingDay(k);
    // Every house whose rent ran out by this month, billed by today.
    const QDate lastOfMonth(o.today.year(), o.today.month(), o.today.daysInMonth());
    const std::vector<Due> due = dueHouses([](const QDate& paidTo) { return paidTo; }, lastOfMonth);
    if (due.empty()) return false;
    const QString current = monthText(o.today);
    dm.state.CurrentFunctionTitle = QStringLiteral("房屋信息");
    QList<qlonglong> pending, currentMonth;
    QDate batchDay;
    for (const Due& d : due) {
      const QDate day = std::min(d.day, o.today);
      if (!pending.isEmpty() && day > batchDay) charge(pending, batchDay);
      on(day);
      QString month;
      const qlonglong bill = settle(d.id, k, &month);
      if (bill == 0) continue;
      if (month == current) {
        // The paid share of the houses, spread over the list.
        const qlonglong index = d.id - houseIds.front();
        if ((index * 7919) % 1000 < qlonglong(o.paidShareOfCurrentMonth * 1000)) currentMonth << bill;
        continue;
      }
      if (pending.isEmpty()) batchDay = checkpoint(day);
      pending << bill;
    }
    charge(pending, batchDay);
    charge(currentMonth, o.today);
    return true;
  }

  // One month with a billing day: every let house is read and billed on that day of the month its
  // rent runs out in (those whose day is after today wait), and each bill is paid on its own day
  // after the reading (the late payers' the day before the next reading; none after today), the
  // day's bills in one batch.
  bool roundOnBillingDay(int k) {
    std::vector<Due> due = dueHouses(
        [this](const QDate& paidTo) {
          return QDate(paidTo.year(), paidTo.month(), std::min(o.billingDay, paidTo.daysInMonth()));
        },
        o.today);
    if (due.empty()) return false;
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.day < b.day; });
    dm.state.CurrentFunctionTitle = QStringLiteral("房屋信息");
    std::map<QDate, QList<qlonglong>> payments;
    for (const Due& d : due) {
      on(d.day);
      QString month;
      const qlonglong bill = settle(d.id, k, &month);
      if (bill == 0) continue;
      // Spread over houses and months alike, so that no house is always the late one.
      quint64 spread = quint64(d.id) * 0x9E3779B97F4A7C15ull + quint64(k);
      spread = (spread ^ (spread >> 31)) * 0xBF58476D1CE4E5B9ull;
      spread ^= spread >> 29;
      // The late payers pay the day before the next reading, so that their house is billed again.
      const QDate paid = double(spread % 1000) < o.paidShare * 1000
                             ? d.day.addDays(qint64((spread / 1000) % quint64(o.paymentSpreadDays + 1)))
                             : d.day.addMonths(1).addDays(-1);
      if (paid <= o.today) payments[paid] << bill;
    }
    for (auto& [day, bills] : payments) charge(bills, day);
    return true;
  }

  void handOver(qlonglong houseId) {
    db::Query h(&c);
    h.open(QStringLiteral("select * from baseinfo where id=%1").arg(houseId));
    houses::HandOverHouse(dm.appState(), h);
  }

  // "退房" on the vacant share of the houses, their final readings as last read, nothing owed.
  void checkOuts(const QDate& day) {
    on(day);
    dm.state.CurrentFunctionTitle = QStringLiteral("房屋信息");
    const int step = std::max(1, o.houses / std::max(1, o.vacant));
    for (int i = step - 1; i < o.houses && checkedOut < o.vacant; i += step) {
      // A tenant who left a bill unpaid pays it on leaving.
      QList<qlonglong> open;
      db::Query bills(&c);
      bills.open(QStringLiteral("select id from cb where fw_id=%1 and isover=false").arg(houseIds[i]));
      for (; !bills.eof(); bills.next()) open << bills.asInt(QStringLiteral("id"));
      charge(open, day);
      handOver(houseIds[i]);
      checkout::ResetReadings(dm.appState());
      const checkout::Proposal p = checkout::ProposeReadings(c, dm.appState().CurHouseId);
      if (!p.ok) fail(houseCode(i) + QStringLiteral(": ") + p.message);
      const checkout::MeterResult m = checkout::ConfirmReadings(dm, p, p.previous, p.previous);
      if (!m.ok) fail(houseCode(i) + QStringLiteral(": ") + m.message);
      db::Query record;
      QString message;
      if (!checkout::StartCheckout(dm, record, &message)) fail(houseCode(i) + QStringLiteral(": ") + message);
      record.setValue(QStringLiteral("thfz"), 0);
      checkout::RecomputeRefund(record, false, false);
      const checkout::Result r = checkout::FinishCheckout(dm, record);
      if (r.status != checkout::Result::Status::Posted) fail(houseCode(i) + QStringLiteral(": ") + r.message);
      ++checkedOut;
    }
  }

  // The month's extra fees on let houses (one in ten paid in part, so balances move) and its
  // income and expense documents.
  void extras(int k, const QDate& day) {
    on(std::min(day, o.today));
    const int feesNow = o.extraFees * k / o.months - o.extraFees * (k - 1) / o.months;
    static const char* const items[] = {"dsf", "swf", "yj2", "field1"};
    dm.state.CurrentFunctionTitle = QStringLiteral("中途补交费用");
    for (int n = 0; n < feesNow; ++n, ++fees) {
      // The next let house from a spread-out start.
      int i = (fees * 37) % o.houses;
      while (!c.scalar(QStringLiteral("select expand10 from baseinfo where id=%1").arg(houseIds[i])).toBool())
        i = (i + 1) % o.houses;
      handOver(houseIds[i]);
      db::Query row;
      extrafee::StartEntry(dm, row, Clock::now());
      extrafee::FillHouse(dm, row);
      const double amount = 50 + (fees % 10) * 20;
      row.setValue(QLatin1String(items[fees % 4]), amount);
      extrafee::ItemChanged(row);
      row.setValue(QStringLiteral("hj"), fees % 10 == 0 ? amount / 2 : amount);
      extrafee::ReceivedChanged(row);
      const extrafee::SaveResult r = extrafee::Save(dm, row);
      if (!r.posted) fail(houseCode(i) + QStringLiteral(": ") + r.message);
    }
    const int docsNow = o.otherDocs * k / o.months - o.otherDocs * (k - 1) / o.months;
    for (int n = 0; n < docsNow; ++n, ++docs) {
      const bool income = docs % 2 == 0;
      dm.state.CurrentFunctionTitle = income ? QStringLiteral("其他收入") : QStringLiteral("其他支出");
      db::Query row(&c);
      row.open(QStringLiteral("select * from baseinfo where id=0"));
      row.insert();
      row.setValue(QStringLiteral("flag"), income ? 8 : 23);
      row.setValue(QStringLiteral("code"), income ? houseCode((docs * 13) % o.houses) : QStringLiteral("维修"));
      row.setValue(QStringLiteral("expand12"), 100 + (docs % 30) * 10);
      row.setValue(QStringLiteral("expand9"), Clock::today());
      row.setValue(QStringLiteral("expand30"), QStringLiteral("总公司"));
      dm.PostDocument(row, income ? 2 : 3, row.asString(QStringLiteral("code")), QString());
    }
  }

  // Logins spread over the months fill the audit log.
  void auditRows(const QDate& first) {
    const qlonglong have = c.scalar(QStringLiteral("select count(*) from log1")).toLongLong();
    const int span = std::max<qint64>(1, first.daysTo(o.today));
    db::Transaction t(c);
    for (qlonglong n = have; n < o.auditRows; ++n)
      c.executeNative(QStringLiteral("INSERT INTO log1(gn,dz,fw_code,zkhname,czr,czdate) VALUES('系统登录','登录','','',?1,?2)"),
                      {dm.state.OperatorName,
                       QDateTime(first.addDays(n % span), QTime(8, 0).addSecs(int(n % 36000)))
                           .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    t.commit();
  }
};

void generate(const QString& dir, const LargeLandlordOptions& o) {
  QString error;
  {
    auto connection = db::Connection::openOrCreate(dir + QStringLiteral("/fw.mdb"), &error);
    if (!connection) fail(error);
    connection->execute(QStringLiteral("update cs set iszc=true"));
  }
  TDM dm;
  if (!dm.ConnectDatabase(QStringLiteral("127.0.0.1"))) fail(dm.ConnectError());
  int operatorId = 0;
  QString operatorName, date;
  dm.CheckLogin(QString::fromUtf8(db::kAdminCode), QString::fromUtf8(db::kAdminPassword), operatorId, operatorName, date);
  AppState& state = dm.state;
  state.OperatorName = operatorName.isEmpty() ? QStringLiteral("system") : operatorName;
  state.CurrentFunctionTitle = QStringLiteral("房屋信息");
  state.RightDataOperation = state.RightReview = state.RightExport = state.RightSettleCharges = true;
  state.RightExtraFees = state.RightEditContract = state.RightForceHouseChange = true;
  state.RightViewHouseDetail = state.RightBooking = true;

  Generator g(o, dm);
  QElapsedTimer t;
  t.start();
  const QDate first = QDate(o.today.year(), o.today.month(), 1).addMonths(-o.months);
  on(first);
  g.housesAndClients();
  g.checkIns(first);
  const QString checkOutMonth = monthText(o.today.addMonths(-6));
  for (int k = 1; k <= o.months + 2; ++k) {
    const QDate month = first.addMonths(k);
    if (!g.round(k)) break;
    if (k <= o.months) g.extras(k, QDate(month.year(), month.month(), 15));
    if (monthText(month) == checkOutMonth) g.checkOuts(QDate(month.year(), month.month(), month.daysInMonth()));
  }
  g.auditRows(first);
  Clock::reset();
  std::printf("large landlord file: %d houses (%d checked out), %d bills (%d charged), %d extra fees, %d documents, "
              "%s audit rows, made in %lld s\n",
              o.houses, g.checkedOut, g.settled, g.charged, g.fees, g.docs,
              qPrintable(dm.connection()->scalar(QStringLiteral("select count(*) from log1")).toString()),
              t.elapsed() / 1000);
  std::fflush(stdout);
}

}  // namespace

QString LargeLandlordCacheFile(const LargeLandlordOptions& o) {
  QString key = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                          .arg(kVersion)
                          .arg(o.houses)
                          .arg(o.vacant)
                          .arg(o.months)
                          .arg(o.extraFees)
                          .arg(o.otherDocs)
                          .arg(o.auditRows)
                          .arg(o.paidShareOfCurrentMonth)
                          .arg(o.today.toString(Qt::ISODate));
  // Files billed on the day the rent runs out keep the key they had.
  if (o.billingDay > 0) key += QStringLiteral(" %1 %2 %3").arg(o.billingDay).arg(o.paymentSpreadDays).arg(o.paidShare);
  const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  return QDir::tempPath() + QStringLiteral("/lodge-large-landlord-") + QString::fromLatin1(hash) + QStringLiteral(".mdb");
}

void MakeLargeLandlordFile(const QString& path, const LargeLandlordOptions& options) {
  const QString cached = LargeLandlordCacheFile(options);
  if (!QFile::exists(cached)) {
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/lodge-large-landlord-XXXXXX"));
    if (!work.isValid()) fail(QStringLiteral("no temporary folder"));
    const QString before = paths::installDir();
    paths::setInstallDir(work.path());
    generate(work.path(), options);
    paths::setInstallDir(before);
    // Moved into place whole, so that a benchmark started meanwhile never copies half a file.
    const QString part = cached + QStringLiteral(".part") + QString::number(QCoreApplication::applicationPid());
    if (!QFile::rename(work.filePath(QStringLiteral("fw.mdb")), part)) fail(QStringLiteral("cannot write ") + part);
    if (!QFile::rename(part, cached) && !QFile::exists(cached)) fail(QStringLiteral("cannot write ") + cached);
    QFile::remove(part);
  }
  for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
  if (!QFile::copy(cached, path)) fail(QStringLiteral("cannot copy to ") + path);
  QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace bench
