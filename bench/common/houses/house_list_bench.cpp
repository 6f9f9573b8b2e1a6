// The house window's list on 5,000 houses with 10,000 tenancies: the list query, the current
// tenancies, the model with its colours; and "应收房", which first recomputes every let house's
// reminder date. Prints the time of each.
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <string_view>

#include "common/houses/house_grid_ui.h"
#include "common/houses/house_records.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "raw_replay.h"

namespace {

constexpr int kHouses = 5000;
constexpr int kTenancies = 10000;

void fill(db::Connection& c) {
  const QDate today = Clock::today();
  db::Transaction t(c);
  for (int i = 1; i <= kHouses; ++i) {
    const bool let = i % 5 != 0;
    const QDate paidTo = today.addDays(i % 60 - 20);
    c.executeNative(
        "insert into baseinfo(id, flag, code, expand7, dxze, bm_id, expand10, zjyxq, tq_ts, yskye, expand5, fwlx) "
        "values(?1, 4, ?2, ?3, ?4, ?1, ?5, ?6, 5, ?7, '800', '单间')",
        {i + 100, QStringLiteral("%1#%2").arg(i % 20).arg(i), QString::number(i % 20), QString::number(50000 + i),
         let, let ? QVariant(paidTo.toString(Qt::ISODate)) : QVariant(), double(i % 7 - 3) * 10});
  }
  // Every let house has its current tenancy; the rest are ended ones.
  for (int i = 1; i <= kTenancies; ++i) {
    const int house = (i - 1) % kHouses + 1;
    const bool current = i <= kHouses && house % 5 != 0;
    c.executeNative(
        "insert into client_into(id, fw_id, fw_code, zkhname, jzlx, jfdate, startdate, istrue) "
        "values(?1, ?2, ?3, ?4, '月交租', 1, '2023-01-01', ?5)",
        {i, house + 100, QStringLiteral("%1#%2").arg(house % 20).arg(house), QStringLiteral("租户%1").arg(i), current});
  }
  t.commit();
}

// Opens the list, reads the current tenancies, fills the model and reads every row's colours.
int showList(db::Connection& c, db::Query& houses, houses::HouseGridModel& model, const QString& sql) {
  houses.open(sql);
  model.setStays(houses::OpenCurrentStays(c));
  model.refresh();
  int coloured = 0;
  for (int row = 0; row < model.rowCount(); ++row) {
    if (model.data(model.index(row, 1), Qt::BackgroundRole).isValid()) ++coloured;
    model.data(model.index(row, 2), Qt::DisplayRole);  // the tenant looked up
  }
  return coloured;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  auto c = db::Connection::createInMemory();
  fill(*c);
  db::Query houses(c.get());
  houses::HouseGridModel model(&houses, {{QStringLiteral("code"), QStringLiteral("房号")},
                                         {QStringLiteral("zjyxq_ys"), QStringLiteral("应收日期")},
                                         {houses::kTenantColumn, QStringLiteral("客户")},
                                         {QStringLiteral("yskye"), QStringLiteral("结余")}});
  // The first open of a dataset this wide also pays for the memory of its rows; a reopen of the
  // same dataset does not. Both are shown.
  QElapsedTimer timer;
  for (const char* when : {"first open", "reopen"}) {
    timer.restart();
    const int coloured = showList(*c, houses, model, houses::AllHousesSql());
    const double ms = timer.nsecsElapsed() / 1e6;
    std::printf("house list, %s (%d houses, %d tenancies, %d coloured rows): %.3f s\n", when, houses.recordCount(),
                kTenancies, coloured, ms / 1e3);
    if (std::string_view(when) == "reopen")
      bench::printRaw(ms, bench::rawFigureMs(c->handle(), [&] { showList(*c, houses, model, houses::AllHousesSql()); }));
  }

  timer.restart();
  c->execute(houses::RecomputeReminderSql(false));
  showList(*c, houses, model, houses::DueHousesSql(Clock::today()));
  const double dueSeconds = timer.nsecsElapsed() / 1e9;
  std::printf("应收房 (reminder dates recomputed, %d houses due): %.3f s\n", houses.recordCount(), dueSeconds);
  bench::printRaw(dueSeconds * 1e3, bench::rawFigureMs(c->handle(), [&] {
                    c->execute(houses::RecomputeReminderSql(false));
                    showList(*c, houses, model, houses::DueHousesSql(Clock::today()));
                  }));
  std::printf("target: each under 0.300 s\n");
  return 0;
}
