// Boxes typed wrong or left empty in the check-in, booking and quick import windows: each save
// refused with the message that names the box, nothing written; and a check-in whose contract
// number the landlord cleared, which takes its own id as its contract.
#include "common/billing/checkin/checkin.h"
#include "common/billing/fees/quick_import.h"
#include "common/engine/dm_api.h"
#include "common/houses/u_df.h"
#include "platform/db/db.h"
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

namespace sim {

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
}  // namespace

Outcome World::typedFaults(const Command& c) {
  const bool home = program_ == Program::Home;
  // The refusal the window must give, and what it gave.
  auto expectRefusal = [&](const QString& what, const QString& expected, const QString& given, bool saved) {
    if (saved || given != expected)
      otherViolations_.push_back({QStringLiteral("a box typed wrong is refused with the message naming it"), what, expected,
                                  saved ? QStringLiteral("saved") : given});
    return saved ? done(what + QStringLiteral(" saved")) : refused(given);
  };
  switch (c.b % 4) {
    case 0:
    case 1: {
      // The check-in window: no client picked, a contract end before the start, or the contract
      // number cleared.
      const checkin::CheckinPolicy policy = checkin::CheckinPolicy::forProduct(home ? ProductKind::Home : ProductKind::Desk);
      db::Query row;
      qlonglong house = 0;
      if (std::optional<Outcome> o = openVacantCheckin(c, policy, row, QStringLiteral("1360000"), &house)) return *o;
      const int fault = c.c % 3;
      if (fault == 0) {
        row.setValue("kh_id", 0);
        row.setValue("zkhname", QString());
      } else if (fault == 1) {
        row.setValue("enddate", row.asDate("startdate").addDays(-1 - c.d % 30));
      } else {
        row.setValue("hth", QString());
      }
      checkin::ComputeTotals(row, checkin::CheckinSettings::from(dm_->appSettings()));
      const qlonglong id = row.asInt("id");
      beforeSave();
      const checkin::SaveResult r = checkin::SaveCheckin(*dm_, row, policy);
      if (fault == 0)
        return expectRefusal(QStringLiteral("check-in without a client"), u("客户名称不能为空!"), r.message, r.saved);
      if (fault == 1)
        return expectRefusal(QStringLiteral("check-in ending before it starts"), u("开始日期不能大于结束日期"), r.message,
                             r.saved);
      if (!r.saved) return refused(r.message);
      const QString contract = conn().scalar(QStringLiteral("select hth from client_into where id=%1").arg(id)).toString();
      if (contract != QString::number(id))
        otherViolations_.push_back({QStringLiteral("a check-in whose contract number is cleared takes its own id"),
                                    QStringLiteral("stay %1").arg(id), QString::number(id), contract});
      return done(QStringLiteral("house %1 let with its contract number cleared").arg(house));
    }
    case 2: {
      // The booking window without the booker's name.
      const qlonglong house = pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=false order by id"), c.a);
      if (!house) return nothing(QStringLiteral("no vacant house"));
      handOver(house);
      BookingEntry b;
      b.booker = c.c % 2 ? QStringLiteral("  ") : QString();
      b.phone = QStringLiteral("13900000009");
      b.deposit = QStringLiteral("200");
      b.date = today_;
      b.houseId = dm_->appState().CurHouseId;
      b.houseCode = dm_->appState().CurHouseCode;
      b.houseBranch = dm_->appState().CurHouseBranch;
      operator_.last.clear();
      beforeSave();
      const bool saved = SaveBooking(*dm_, b);
      return expectRefusal(QStringLiteral("booking without a booker"), u("定房人不能为空！"), operator_.last, saved);
    }
    default: {
      // The quick import's grid: the sample row typed with one box wrong.
      db::Connection& cn = conn();
      const quickimport::Staged staged = quickimport::StageSampleRow(cn);
      const QString room = QString::number(801 + c.a % 50);
      cn.executeNative(QStringLiteral("UPDATE drb SET expand7='D', code=?1, name=?2, expand5=1234.56, jfdate=5 WHERE id=?3"),
                       {room, QStringLiteral("导入租户%1").arg(room), staged.first});
      struct Fault {
        const char* set;
        QVariant value;
        const char* message;
      };
      const Fault faults[] = {
          {"expand7", QStringLiteral("很长的楼栋名称很长的楼栋名称很长的楼栋名称"), "楼栋号超过20个字！"},
          {"name", QString(), "客户名称不能为空！有身份证号或联系电话的行须填写客户名称"},
          {"expand5", u("八百"), "每月租金填写不正确，请填写数值！"},
          {"expand13", -30, "电视费不能小于0！"},
          {"jfdate", 3.5, "结算时间填写不正确！"},
          {"expand4", u("没有电话"), "联系电话不是电话号码！"},
      };
      const Fault& f = faults[c.c % std::size(faults)];
      cn.executeNative(QStringLiteral("UPDATE drb SET expand4='13700001234', %1=?1 WHERE id=?2").arg(QLatin1String(f.set)),
                       {f.value, staged.first});
      beforeSave();
      const int houses = cn.scalar(QStringLiteral("select count(*) from baseinfo where flag=4")).toInt();
      const quickimport::SaveResult r = quickimport::SaveStaged(*dm_, staged);
      const bool written = r.houses + r.checkins > 0 ||
                           cn.scalar(QStringLiteral("select count(*) from baseinfo where flag=4")).toInt() != houses;
      const QString expected = u("第1条数据，") + u(f.message);
      return expectRefusal(QStringLiteral("quick import row with %1 typed wrong").arg(QLatin1String(f.set)), expected,
                           r.lines.join(QLatin1Char(' ')), written);
    }
  }
}

}  // namespace sim
