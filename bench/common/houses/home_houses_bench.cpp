// lodgehome's house window on 5,000 houses with 10,000 tenancies: the window's first open (list,
// current tenancies, listing colours), a reopen of every house and "闲置房"; then 500 rooms
// created by one batch. Prints the time of each.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <cstdio>

#include "lodgedesk/engine/dm.h"
#include "common/houses/batch_houses.h"
#include "common/houses/ufw_ui.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace {

constexpr int kHouses = 5000;
constexpr int kTenancies = 10000;

// Writes all rows in one transaction. Ids 90001 and 90002 lie well above the houses' 101 to 5100,
// and the batch input in main refers to both rows: the building through its 'B', the house type
// through its id.
void fill(db::Connection& c) {
  const QDate today = Clock::today();
  db::Transaction t(c);
  c.executeNative("insert into baseinfo(id, flag, code, expand4, expand18) values(90001, 16, '东路', 'B', '房屋出租')", {});
  c.executeNative("insert into baseinfo(id, flag, code) values(90002, 13, '单间')", {});
  for (int i = 1; i <= kHouses; ++i) {
    // Every fifth house is vacant, which leaves 4,000 let and 1,000 empty ones.
    const bool let = i % 5 != 0;
    // Spreads the dates of let houses from 19 days ago to 39 days ahead, so that some are past and
    // some still to come whatever day the bench runs; a vacant house gets null.
    const QDate paidTo = today.addDays(i % 60 - 20);
    c.executeNative(
        "insert into baseinfo(id, flag, code, expand7, dxze, bm_id, expand10, zjyxq, yskye, expand5, fwlx, expand30, "
        "title, qy, lxr, dh, body) values(?1, 4, ?2, ?3, ?4, ?1, ?5, ?6, ?7, '800', '单间', '管理处', ?8, '南山区', "
        "'陈', '1', '说明')",
        {i + 100, QStringLiteral("%1#%2").arg(i % 20).arg(i), QString::number(i % 20), QString::number(50000 + i),
         let, let ? QVariant(paidTo.toString(Qt::ISODate)) : QVariant(), double(i % 7 - 3) * 10,
         QStringLiteral("房源%1").arg(i)});
  }
  for (int i = 1; i <= kTenancies; ++i) {
    // Goes round the houses twice: tenancy 1 and tenancy 5001 both belong to house 1.
    const int house = (i - 1) % kHouses + 1;
    // Only the first round can be current, and only for a let house, so no house has more than one
    // current tenancy.
    const bool current = i <= kHouses && house % 5 != 0;
    c.executeNative(
        "insert into client_into(id, fw_id, fw_code, zkhname, jzlx, jfdate, startdate, istrue, lxdh) "
        "values(?1, ?2, ?3, ?4, '月交租', 1, '2023-01-01', ?5, '138')",
        {i, house + 100, QStringLiteral("%1#%2").arg(house % 20).arg(house), QStringLiteral("租户%1").arg(i), current});
  }
  t.commit();
}

// Reads every visible row's colours and texts, as painting the grid would.
void touch(QTableView* grid) {
  QAbstractItemModel* m = grid->model();
  // Goes through the model's whole row count, not just the rows that fit on screen, so the time
  // grows with the list.
  for (int r = 0; r < m->rowCount(); ++r)
    for (int c = 0; c < 8; ++c) {
      m->index(r, c).data(Qt::BackgroundRole);
      m->index(r, c).data(Qt::DisplayRole);
    }
}

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QApplication is constructed, which is when Qt picks its platform plugin. A
  // value already in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TDM dm;
  dm.AttachConnection(db::Connection::createInMemory());
  dm.state.Product = ProductKind::Home;
  dm.state.RightDataOperation = true;
  fill(*dm.connection());

  QElapsedTimer timer;
  // Started before the window is constructed, so the first figure includes building the window as
  // well as loading and reading the list.
  timer.start();
  TfrmFw w(dm);
  w.show();
  // The grid, like the buttons below, is looked up by object name; findChild returns null if a
  // name is changed in the window, and the result is used unchecked by touch.
  auto* grid = w.findChild<QTableView*>(QStringLiteral("tvFw"));
  touch(grid);
  std::printf("house window, first open (%d houses, %d tenancies): %.3f s\n", grid->model()->rowCount(), kTenancies,
              timer.nsecsElapsed() / 1e9);
  for (const char* button : {"btnAll", "btnVacant", "btnLet"}) {
    timer.restart();
    w.findChild<QPushButton*>(QLatin1String(button))->click();
    touch(grid);
    std::printf("%s (%d houses): %.3f s\n", button, grid->model()->rowCount(), timer.nsecsElapsed() / 1e9);
  }

  houses::BatchHouseInput input;
  input.building = QStringLiteral("B");
  // The id before the dollar sign is that of the house type row inserted by fill.
  input.houseType = QStringLiteral("90002$单间");
  input.office = QStringLiteral("管理处");
  input.listing = {{QStringLiteral("qy"), QStringLiteral("南山区")}, {QStringLiteral("lxr"), QStringLiteral("陈")}};
  QStringList rooms;
  // Rooms 1001 to 1500, handed over as one comma-separated text.
  for (int i = 1; i <= 500; ++i) rooms << QString::number(1000 + i);
  input.rooms = rooms.join(QLatin1Char(','));
  input.numbers = {{QStringLiteral("expand5"), QStringLiteral("房屋租金"), QStringLiteral("1200")},
                   {QStringLiteral("yj1"), QStringLiteral("房屋押金"), QStringLiteral("500")}};
  // Restarted after the input is built, so only CreateHouses is timed.
  timer.restart();
  const houses::BatchHouseResult r = houses::CreateHouses(dm, input);
  std::printf("batch of 500 rooms (%lld created%s): %.3f s\n", qlonglong(r.created.size()),
              r.refusal.isEmpty() ? "" : qPrintable(QStringLiteral(", ") + r.refusal), timer.nsecsElapsed() / 1e9);
  // The targets are printed for comparison by eye; the exit code does not depend on the times.
  std::printf("targets: each list under 0.300 s; the batch under 2 s\n");
  return 0;
}
