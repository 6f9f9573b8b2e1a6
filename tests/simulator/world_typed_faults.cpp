// Boxes typed wrong or left empty in the check-in, booking and quick import windows: each save
// refused with the message that names the box, nothing written (the import's rent past what an
// amount holds with each); the landlord's own workbook imported; and a check-in whose contract
// number the landlord cleared, which takes its own id as its contract.
#include "common/billing/checkin/checkin.h"
#include "common/billing/checkout/room_change.h"
#include "common/billing/fees/quick_import.h"
#include "common/engine/dm_api.h"
#include "common/engine/rent_periods.h"
#include "common/houses/u_df.h"
#include "platform/db/db.h"
#include "platform/office/workbook.h"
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
  // lodgehome has no room change or change of tenant: its draws go to the other windows.
  const int road = home && c.b % 7 >= 5 ? c.b % 5 : c.b % 7;
  switch (road) {
    case 4:
      return importTypedSheet(c);
    case 5:
    case 6: {
      // lodgedesk's room change without the new house picked, and its change of tenant with the
      // new tenant's name or ID number left empty.
      const qlonglong house = pick(QStringLiteral("select id from baseinfo where flag=4 and expand10=true order by id"), c.a);
      if (!house) return nothing(QStringLiteral("no let house"));
      if (road == 5) {
        tenancy::RoomChange change{QString::number(house), QString(), {}, QStringLiteral("moved")};
        change.stayRead = tenancy::CurrentStayOf(conn(), QString::number(house));
        beforeSave();
        const tenancy::Outcome r = tenancy::MoveTenancy(*dm_, change);
        return expectRefusal(QStringLiteral("room change without a new house"), u("房号不能为空!"), r.message, r.done);
      }
      db::Query client(&conn());
      client.open(QStringLiteral("select * from baseinfo where flag=2 and istrue=true and id=0"));
      client.insert();
      const bool noName = c.c % 2;
      client.setValue("name", noName ? QString() : QStringLiteral("无证租户"));
      client.setValue("expand2", noName ? QStringLiteral("110101199005171234") : QStringLiteral(" "));
      const QString code = conn().scalar(QStringLiteral("select code from baseinfo where id=%1").arg(house)).toString();
      const tenancy::StayAsRead read = tenancy::CurrentStayOf(conn(), QString::number(house));
      beforeSave();
      const tenancy::Outcome r = tenancy::ChangeTenant(*dm_, client, QString::number(house), code, read);
      if (client.state() != db::Query::State::Browse) client.cancel();
      return expectRefusal(QStringLiteral("change of tenant without the new tenant's %1").arg(noName ? "name" : "ID number"),
                           noName ? u("客户名称不能为空!") : u("身份证号不能为空!"), r.message, r.done);
    }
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
      } else if (fault == 1 && c.d % 3 == 0) {
        // The contract end emptied: its box's recompute takes that for any type but the daily one,
        // which every other time is picked first.
        if ((c.d / 3) % 2) {
          row.setValue("jzlx", rent::DailyPaymentType());
          checkin::CycleChanged(*dm_, row, policy);
        }
        row.setValue("enddate", QVariant());
        checkin::TypedDates typed;
        typed.endDate = true;
        const QString shown = checkin::FollowStartDate(*dm_, row, typed, policy);
        const QString expected = row.asString("jzlx") == rent::DailyPaymentType() ? u("请输入结束日期，按天计算租金!") : QString();
        if (shown != expected)
          otherViolations_.push_back({QStringLiteral("a contract end left empty is refused while typing for a daily rent alone"),
                                      row.asString("jzlx"), expected, shown});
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
      // First the rent past what an amount holds: refused as out of range.
      cn.executeNative(QStringLiteral("UPDATE drb SET expand5=1e20 WHERE id=?1"), {staged.first});
      const quickimport::SaveResult pastRange = quickimport::SaveStaged(*dm_, staged);
      expectRefusal(QStringLiteral("quick import row with its rent past what an amount holds"), u("第1条数据，每月租金超出范围！"),
                    pastRange.lines.join(QLatin1Char(' ')), pastRange.houses + pastRange.checkins > 0);
      cn.executeNative(QStringLiteral("UPDATE drb SET expand5=1234.56 WHERE id=?1"), {staged.first});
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
      // The fee's box is named as the settings window names the fee, 电视费 when it has no name.
      const QString tv = dm_->appSettings().FeeNameTv;
      const QString message = QLatin1String(f.set) == QLatin1String("expand13") && !tv.isEmpty()
                                  ? tv + u("不能小于0！")
                                  : u(f.message);
      const QString expected = u("第1条数据，") + message;
      return expectRefusal(QStringLiteral("quick import row with %1 typed wrong").arg(QLatin1String(f.set)), expected,
                           r.lines.join(QLatin1Char(' ')), written);
    }
  }
}

Outcome World::importTypedSheet(const Command& c) {
  // The landlord's own workbook with the template's captions: a let house of building E whose
  // rent is typed as text with a thousands comma or as a number with fen, whose dates are typed
  // as numbers (yyyymmdd or the spreadsheet's day count) or as text; now and then a caption
  // changed, which the read refuses.
  db::Connection& cn = conn();
  const QList<quickimport::Column> columns = quickimport::SheetColumns(dm_->appSettings());
  const QString room = QString::number(901 + ids(QStringLiteral("select id from baseinfo where flag=4")).size());
  const Money rent = Money::fromFen(80000 + (qlonglong(c.c) * 37) % 90000);
  const QDate paidTo = today_.addMonths(c.d % 3).addDays(c.d % 13);
  const QDate start = today_.addMonths(-1 - c.c % 5);
  QVariantList cells(columns.size());
  auto set = [&](const char* field, const QVariant& v) {
    for (int i = 0; i < columns.size(); ++i)
      if (columns.at(i).field == QLatin1String(field)) cells[i] = v;
  };
  set("expand7", QStringLiteral("E"));
  set("code", room);
  set("name", QStringLiteral("表格租户%1").arg(room));
  set("jzlx", u("月交租"));
  set("jfdate", c.c % 2 ? QVariant(double(c.d % 28 + 1)) : QVariant(QString::number(c.d % 28 + 1)));
  set("yskye", QStringLiteral(" "));
  set("expand5", c.d % 2 ? QVariant(rent.toYuan()) : QVariant(QLocale(QLocale::English).toString(rent.toYuan(), 'f', 2)));
  switch (c.a % 4) {
    case 0: set("zjyxq", double(paidTo.year() * 10000 + paidTo.month() * 100 + paidTo.day())); break;
    case 1: set("zjyxq", double(QDate(1899, 12, 30).daysTo(paidTo))); break;
    case 2: set("zjyxq", paidTo.toString(u("yyyy年M月d日"))); break;
    default: set("zjyxq", paidTo.toString(QStringLiteral("yyyy/M/d"))); break;
  }
  set("startdate", start.toString(QStringLiteral("yyyy.M.d")));
  // The fees and prices every house of the file has, as the other imports type them.
  set("expand13", QStringLiteral("30"));
  set("expand14", 20.0);
  set("z1", c.b % 2 ? 12.0 : 0.0);
  set("z2", 5.0);
  set("z3", QStringLiteral("1"));
  set("z4", c.c % 2 ? 3.0 : 0.0);
  const bool wrongCaption = c.a % 7 == 3;
  QStringList captions;
  for (const quickimport::Column& col : columns) captions << col.caption;
  if (wrongCaption) captions[1] = u("房间");
  const QString file = dir_.filePath(QStringLiteral("typed.xlsx"));
  {
    office::XlsxWriter book(file);
    book.addSheet(u("快速创建基础资料"));
    QList<QPair<QString, int>> bands;
    for (const quickimport::Band& b : quickimport::SheetBands()) bands.append({b.caption, b.columns});
    book.writeBandRow(bands);
    book.writeCaptionRow(captions);
    book.writeRow(cells);
    QString error;
    if (!book.close(&error)) return refused(error);
  }
  quickimport::ReadResult read;
  QString error;
  const bool ok = quickimport::ReadSheet(cn, file, &read, &error);
  if (wrongCaption) {
    if (ok || !error.startsWith(u("表格不是快速创建资料的模板：第2行第B列")))
      otherViolations_.push_back({QStringLiteral("a sheet whose captions are not the template's is refused"), file,
                                  QStringLiteral("refused, naming column B"), ok ? QStringLiteral("read") : error});
    return refused(ok ? QStringLiteral("read") : error);
  }
  if (!ok) {
    otherViolations_.push_back({QStringLiteral("the landlord's workbook of the template's layout is read"), file,
                                QStringLiteral("read"), error});
    return refused(error);
  }
  // The base-data editor's building list, open beside the import, shows the new building after it.
  db::Query* buildings = dm_->dataset(QStringLiteral("cdsAdd"));
  if (buildings) buildings->open(QStringLiteral("select * from baseinfo where flag=16 order by id"));
  beforeSave();
  const quickimport::SaveResult r = quickimport::SaveStaged(*dm_, read.rows);
  const QString code = u("E栋#") + room;
  if (r.checkins == 0) {
    otherViolations_.push_back({QStringLiteral("the landlord's workbook of the template's layout is imported"), file,
                                QStringLiteral("imported"), r.lines.join(QLatin1Char(' '))});
    return refused(r.lines.join(QLatin1Char(' ')));
  }
  db::Query house(&cn);
  house.open(QStringLiteral("select expand5,zjyxq from baseinfo where flag=4 and code=") + db::quote(code));
  const QString expected = rent.toText() + QLatin1Char(' ') + paidTo.toString(Qt::ISODate);
  const QString found =
      house.isEmpty() ? QStringLiteral("(none)")
                      : house.asMoney("expand5").toText() + QLatin1Char(' ') + house.asDate("zjyxq").toString(Qt::ISODate);
  if (found != expected)
    otherViolations_.push_back({QStringLiteral("the quick import stores the rent and paid-until date typed in the landlord's "
                                               "workbook"),
                                code, expected, found});
  if (buildings && buildings->isOpen()) {
    bool listed = false;
    for (buildings->first(); !buildings->eof(); buildings->next()) listed = listed || buildings->asString("expand4") == u("E栋");
    if (!listed)
      otherViolations_.push_back({QStringLiteral("the building list open beside the quick import shows its new building"),
                                  code, u("E栋"), QStringLiteral("not listed")});
  }
  return done(QStringLiteral("house %1 imported from the landlord's workbook at %2").arg(code, expected));
}

}  // namespace sim
