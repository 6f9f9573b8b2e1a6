/*
 * Keeps the rules for house rows, the baseinfo rows with flag 4: the SQL of the house lists, the
 * tests for codes and titles already in use, the defaults of a new row, the save and the delete.
 * Most list functions only return text for the caller to open; QueryHousesSql also reads
 * client_into while it builds. SaveHouse ties much of the rest together: it checks the row, forms
 * the code and hands BaseSave a callback that renames the code elsewhere. It needs the EditMemory
 * taken when editing began, because by then the row holds the typed values. The column expand10
 * marks a let house throughout.
 */
#include "common/houses/house_records.h"

#include <QDir>

#include "common/engine/app_state.h"
#include "common/engine/dm_api.h"
#include "common/engine/listing.h"
#include "common/engine/lookup_checks.h"
#include "common/houses/ctr_baseinfo.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

namespace houses {

// The row must come from a select of all columns: the list of HouseOrderSql, for one, lacks the
// meters, the balance and the paid-until date. Column names do not tell their content here: on a
// house row zdb is the electricity meter, dxze the inner code and yskye the balance.
void HandOverHouse(AppState& s, const db::Query& house) {
  s.CurHouseId = house.asString(QStringLiteral("id"));
  s.CurHouseCode = house.asString(QStringLiteral("code"));
  s.CurHouseBranch = house.asString(QStringLiteral("expand30"));
  s.CurHouseWaterMeter = house.asString(QStringLiteral("expand6"));
  s.CurHouseElecMeter = house.asString(QStringLiteral("zdb"));
  s.CurHouseInnerCode = house.asString(QStringLiteral("dxze"));
  s.CurHouseBalance = house.asString(QStringLiteral("yskye"));
  s.CurHouseRentValidUntil = house.asDateTime(QStringLiteral("zjyxq"));
}

namespace {

// Ends inside the where clause, so a filter is added as " and ..." and kByOrder must come last.
const QString kSelectHouses = QStringLiteral("select * from baseinfo where flag=4");
// By display order; houses of one order (new ones have none) by building, then room in natural
// order (101 before 1001; a building's codes share their prefix, so the shorter code comes first).
const QString kByOrder = QStringLiteral(" order by bm_id, expand7, len(code), code");

// The condition that a column, NULL read as empty, contains the text.
QString contains(const QString& column, const QString& text) {
  // An empty text gives like '%%', which keeps every house, so callers need not test for blank
  // input. Without the iif a NULL column would fail even that pattern and its house would drop out
  // of the list. The column is put in before the typed text is joined on, so a "%1" in the text is
  // not taken for a placeholder.
  return QStringLiteral(" and iif(isnull(%1),'',%1) like ").arg(column) +
         db::quote(QLatin1Char('%') + text + QLatin1Char('%'));
}

bool isNoCode(const QString& innerCode) { return innerCode.isEmpty() || innerCode == QLatin1String("0"); }

}  // namespace

// Building "3" and typed "101" give "3#101", while a typed "5#101" is kept whole and the building
// number is not looked at.
QString HouseCode(const QString& buildingNumber, const QString& typed) {
  const QString code = typed.trimmed();
  if (code.contains(QLatin1Char('#'))) return code;
  return buildingNumber.trimmed() + QLatin1Char('#') + code;
}

// Without a "#" indexOf gives -1 and the whole code comes back. Only the first "#" splits: "3#101"
// gives "101" and "3#1#2" gives "1#2".
QString RoomPart(const QString& code) {
  const int hash = code.indexOf(QLatin1Char('#'));
  return hash < 0 ? code : code.mid(hash + 1);
}

// The house's own flag 4 row is not among these, since SaveHouse writes it through BaseSave. A new
// table that stores house codes needs its statement here, or its rows keep the old code. In the
// last statement zdb is the client's current house, not the meter it is on a house row.
QStringList RenameStatements(const QString& oldCode, const QString& newCode) {
  const QString to = db::quote(newCode), from = db::quote(oldCode);
  // Both values go into a single arg call, which replaces the two markers in one pass; chained
  // calls would also replace a "%2" that happened to stand in the new code.
  return {
      QStringLiteral("update baseinfo set code=%1 where flag in (8,29) and code=%2").arg(to, from),
      QStringLiteral("update client_into set fw_code=%1 where fw_code=%2").arg(to, from),
      QStringLiteral("update cb set fw_code=%1 where fw_code=%2").arg(to, from),
      QStringLiteral("update bfy set code=%1 where code=%2").arg(to, from),
      QStringLiteral("update tf set fw_code=%1 where fw_code=%2").arg(to, from),
      QStringLiteral("update baseinfo set zdb=%1 where flag=2 and istrue=true and zdb=%2").arg(to, from),
  };
}

void RenameHouseCode(db::Connection& c, const QString& oldCode, const QString& newCode) {
  for (const QString& statement : RenameStatements(oldCode, newCode)) c.execute(statement);
}

QString AllHousesSql(bool letOnly) {
  return kSelectHouses + (letOnly ? QStringLiteral(" and expand10=true") : QString()) + kByOrder;
}

QString VacantHousesSql() { return kSelectHouses + QStringLiteral(" and expand10=false") + kByOrder; }

QString LetHousesSql() { return AllHousesSql(true); }

// The dates are compared as yyyymmdd text, which sorts like the dates themselves. On 2024-05-10 a
// house paid up to 05-09 is listed, and one paid up to 05-10 only when yskye is above 0. The
// parentheses keep the "or" from letting vacant houses in.
QString ArrearsHousesSql(const QDate& today) {
  return kSelectHouses + QStringLiteral(" and expand10=true and (format(zjyxq,'yyyymmdd')<") +
         db::quote(today.toString(QStringLiteral("yyyyMMdd"))) + QStringLiteral(" or yskye>0)") + kByOrder;
}

// The tenant's name is not on the house row, so it is first turned into house ids from the active
// tenancies: matches in houses 12 and 15 add " and id in (12,15)". The ids are fixed when the text
// is built, so a tenancy begun later shows only after the SQL is built again.
QString QueryHousesSql(db::Connection& c, const QString& code, const QString& innerCode, const QString& tenantName,
                       bool letOnly, bool emptyWhenNoTenant) {
  QString sql = kSelectHouses + (letOnly ? QStringLiteral(" and expand10=true") : QString()) +
                contains(QStringLiteral("code"), code.trimmed());
  const QString name = tenantName.trimmed();
  if (!name.isEmpty()) {
    db::Query stays(&c);
    stays.open(QStringLiteral("select fw_id from client_into where istrue=true") +
               contains(QStringLiteral("zkhname"), name));
    QStringList ids;
    // A tenancy without a house id is skipped, as it would otherwise put a number in the list that
    // stands for no house.
    for (stays.first(); !stays.eof(); stays.next())
      if (!stays.isNull(QStringLiteral("fw_id"))) ids << QString::number(stays.asInt(QStringLiteral("fw_id")));
    if (!ids.isEmpty())
      sql += QStringLiteral(" and id in (") + ids.join(QLatin1Char(',')) + QLatin1Char(')');
    else if (emptyWhenNoTenant)
      sql += QStringLiteral(" and 1=0");
  }
  return sql + contains(QStringLiteral("dxze"), innerCode.trimmed()) + kByOrder;
}

// Run this before opening DueHousesSql, which reads the zjyxq_ys written here. Subtracting tq_ts
// moves the date back by that many days: 2024-05-20 with tq_ts 5 gives 2024-05-15, so the house is
// due from 05-15.
QString RecomputeReminderSql(bool utilitiesMonthly) {
  return QStringLiteral("update baseinfo set zjyxq_ys=%1-tq_ts where flag=4 and expand10=true")
      .arg(utilitiesMonthly ? QStringLiteral("zjyxq_sd") : QStringLiteral("zjyxq"));
}

// Both ends count: with a reminder on 2024-05-15 and rent paid up to 05-20 the house is listed
// from 05-15 through 05-20, and from 05-21 it falls to ArrearsHousesSql instead.
QString DueHousesSql(const QDate& today) {
  const QString day = db::quote(today.toString(QStringLiteral("yyyyMMdd")));
  return kSelectHouses + QStringLiteral(" and expand10=true and format(zjyxq_ys,'yyyymmdd')<=") + day +
         QStringLiteral(" and format(zjyxq,'yyyymmdd')>=") + day + kByOrder;
}

// Matches the whole code, not a part of it as the search does. SaveHouse stores dxze trimmed,
// which is what the trimmed card number is compared with.
QString CardHouseSql(const QString& cardNumber) {
  return kSelectHouses + QStringLiteral(" and dxze=") + db::quote(cardNumber.trimmed());
}

bool InnerCodeTaken(db::Connection& c, const QString& innerCode, bool newRow, const QString& rememberedCode) {
  const QString code = innerCode.trimmed();
  if (isNoCode(code)) return false;
  QString sql = QStringLiteral("select count(*) from baseinfo where flag=4 and dxze=") + db::quote(code);
  // An unchanged code asks for dxze='88' and dxze<>'88' at once, which counts 0, so a house is not
  // refused for its own code.
  if (!newRow) sql += QStringLiteral(" and dxze<>") + db::quote(rememberedCode.trimmed());
  return c.scalar(sql).toLongLong() > 0;
}

// The row look and the two cell marks are worked out apart, so a cell can be marked on a row of
// any look. With today 2024-05-10, a let house paid up to 05-10 is Let and one paid up to 05-09 is
// LetOverdue. A missing rent date wins over let, and a vacant house with a date stays Plain.
HouseLook LookOf(bool let, const QDate& rentPaidTo, const QDate& reminderDate, double balance, const QDate& today) {
  HouseLook look;
  if (!rentPaidTo.isValid())
    look.row = RowLook::NoRentDate;
  else if (let)
    look.row = rentPaidTo < today ? RowLook::LetOverdue : RowLook::Let;
  // With the reminder on 05-08 and rent paid up to 05-12, the cell is marked on 05-10 but no
  // longer on 05-13, when the row itself turns LetOverdue.
  look.dueCell = let && reminderDate.isValid() && reminderDate <= today && rentPaidTo.isValid() && rentPaidTo >= today;
  look.balanceCell = balance > 0;
  return look;
}

QHash<qlonglong, CurrentStay> OpenCurrentStays(db::Connection& c) {
  db::Query q(&c);
  q.open(QStringLiteral("select id,fw_id,zkhname,jzlx,jfdate,startdate,lxdh from client_into where istrue=true"));
  QHash<qlonglong, CurrentStay> stays;
  stays.reserve(q.recordCount());
  // The field positions are looked up once, so the loop reads by row and index without a search by
  // name for each tenancy.
  const int fwId = q.fieldIndex(QStringLiteral("fw_id")), name = q.fieldIndex(QStringLiteral("zkhname")),
            type = q.fieldIndex(QStringLiteral("jzlx")), day = q.fieldIndex(QStringLiteral("jfdate")),
            start = q.fieldIndex(QStringLiteral("startdate")), phone = q.fieldIndex(QStringLiteral("lxdh"));
  for (int row = 0; row < q.recordCount(); ++row) {
    const qlonglong house = q.valueAt(row, fwId).toLongLong();
    if (stays.contains(house)) continue;  // the first current tenancy of a house counts
    stays.insert(house, CurrentStay{q.valueAt(row, name).toString(), q.valueAt(row, type).toString(),
                                    db::displayText(q.valueAt(row, day)), q.valueAt(row, start).toDate(),
                                    q.valueAt(row, phone).toString()});
  }
  return stays;
}

// The match is exact and case-sensitive, so the caller must pass the column name as written here.
bool IsWholeUnitColumn(const QString& column) {
  static const QStringList kWholeUnits = {"z11", "z21", "z31", "z41", "zd1", "zd2", "zd3", "zd4"};
  return kWholeUnits.contains(column);
}

// Only sets values on a row already in insert state; posting is left to the caller. The four
// deposits yj1 to yj4 start at 0 so that SaveHouse can add them up, and expand10 false puts the
// house among the vacant ones.
void SetNewHouseDefaults(db::Query& house, const Settings& settings) {
  const QString zero = QStringLiteral("0");
  // The unit price starts at 0 too: a price of 1 would be taken for a real one.
  for (const char* f : {"expand1", "expand2", "expand4", "expand5", "expand19", "expand13", "expand14"})
    house.setValue(QLatin1String(f), zero);
  house.setValue(QStringLiteral("expand30"), settings.BranchName);
  house.setValue(QStringLiteral("expand6"), QStringLiteral("总水表"));
  house.setValue(QStringLiteral("zdb"), QStringLiteral("总电表"));
  for (const char* f : {"field1", "field2", "field3", "field4", "field5", "field6", "yj1", "yj2", "yj3", "yj4",
                        "z1", "z2", "z3", "z4", "z11", "z21", "z31", "z41", "zd1", "zd2", "zd3", "zd4", "rssh",
                        "lssh", "dbsh", "mqsh"})
    house.setValue(QLatin1String(f), 0);
  for (const char* f : {"bl1", "bl2", "bl3", "bl4"}) house.setValue(QLatin1String(f), 1);
  house.setValue(QStringLiteral("name"), settings.DefaultClientCompany);
  house.setValue(QStringLiteral("expand10"), false);
}

// The rent and the ticked devices must be in the row before this runs, because the rent band and
// the device text are built from them.
void SetListingDefaults(db::Query& house, const AppState& state, const std::array<QString, 21>& deviceNames,
                        bool onlyEmpty) {
  const auto set = [&](const char* column, const QString& value) {
    const QString f = QLatin1String(column);
    // A field of blanks alone counts as empty and is filled.
    if (!onlyEmpty || house.asString(f).trimmed().isEmpty()) house.setValue(f, value);
  };
  set("zxqk", QStringLiteral("简装"));
  set("zjfw", RentBand(house.asString(QStringLiteral("expand5"))));
  set("snss", TickedDevicesText(house, deviceNames));
  set("fwly", QStringLiteral("诚信企业"));
  set("lxr", state.ServiceCompany);
  set("dh", state.ServicePhone);
  set("qymc1", state.ServiceCompanyName);
  set("photo1", state.ServicePhoto);
}

bool CheckHomeRequiredFields(const db::Query& house, const QString& houseTypeName) {
  // Trimming makes a field of blanks fail like an empty one. Values and labels are paired by
  // position, so a field added to one list needs its label at the same place in the other.
  const auto s = [&house](const char* f) { return house.asString(QLatin1String(f)).trimmed(); };
  return CheckAllNotEmpty({s("code"), houseTypeName.trimmed(), s("expand18"), s("expand7"), s("expand30"), s("title"),
                           s("qy"), s("lxr"), s("dh"), s("body")},
                          {QStringLiteral("房号"), QStringLiteral("房屋类型"), QStringLiteral("出租类型"),
                           QStringLiteral("房屋地址"), QStringLiteral("管理处"), QStringLiteral("房源标题"),
                           QStringLiteral("所在区域"), QStringLiteral("联系人"), QStringLiteral("联系电话"),
                           QStringLiteral("房源推广详细说明")});
}

// Unlike the inner code, a blank title gets no exemption; SaveHouse calls this after the
// required-field check has refused blank titles.
bool TitleTaken(db::Connection& c, const QString& title, bool newRow, const QString& oldTitle) {
  QString sql = QStringLiteral("select count(*) from baseinfo where flag=4 and title=") + db::quote(title.trimmed());
  if (!newRow) sql += QStringLiteral(" and title<>") + db::quote(oldTitle.trimmed());
  return c.scalar(sql).toLongLong() > 0;
}

// All checks come before the first change to the row, so a refused save leaves the typed values as
// they were. Which fields are required depends on the product and, for Home, on whether the window
// has the listing fields.
bool SaveHouse(DataModule& dm, db::Query& house, BaseEditForm& form, const EditMemory& memory,
               const QString& houseTypeName, bool fromListTab, bool listingFields) {
  AppState& state = dm.appState();
  if (!state.RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return false;
  }
  const QString typed = house.asString(QStringLiteral("code")).trimmed();
  const QString building = house.asString(QStringLiteral("expand7")).trimmed();
  // Read before the edit() below and used for the duplicate tests, the display order and the
  // rename alike.
  const bool newRow = house.state() == db::Query::State::Insert;
  if (state.Product == ProductKind::Home && !listingFields) {
    const auto f = [&house](const char* c) { return house.asString(QLatin1String(c)).trimmed(); };
    if (!CheckAllNotEmpty({typed, houseTypeName.trimmed(), f("expand18"), building, f("expand30")},
                          {QStringLiteral("房号"), QStringLiteral("房屋类型"), QStringLiteral("出租类型"),
                           QStringLiteral("房屋地址"), QStringLiteral("管理处")}))
      return false;
  } else if (state.Product == ProductKind::Home) {
    if (!CheckHomeRequiredFields(house, houseTypeName)) return false;
    if (TitleTaken(*dm.connection(), house.asString(QStringLiteral("title")), newRow, memory.title)) {
      ui::info(kTitleTakenMessage);
      return false;
    }
  } else if (!CheckAllNotEmpty({typed, houseTypeName, building},
                               {QStringLiteral("房号"), QStringLiteral("房屋类型"), QStringLiteral("楼栋号")})) {
    return false;
  }
  const QString inner = house.asString(QStringLiteral("dxze")).trimmed();
  // "0" stands for no inner code on both tabs.
  if (InnerCodeTaken(*dm.connection(), inner, newRow, memory.innerCode)) {
    ui::info(QStringLiteral("内部编码已经存在,请输入其他编码!"));
    return false;
  }
  // A row not yet in edit or insert state must enter edit before the setValue calls that follow.
  if (house.state() == db::Query::State::Browse) house.edit();
  const QString code = HouseCode(building, typed);
  house.setValue(QStringLiteral("code"), code);
  // The room part is kept in its own column and must follow every change of code: "3#101" stores
  // "101" here.
  house.setValue(QStringLiteral("expand23"), RoomPart(code));
  house.setValue(QStringLiteral("dxze"), inner);
  if (house.asString(QStringLiteral("expand19")).trimmed().isEmpty())
    house.setValue(QStringLiteral("expand19"), QStringLiteral("0"));
  house.setValue(QStringLiteral("fwlx"), houseTypeName);
  // The deposit total is kept equal to the four deposits it sums.
  Money deposits;
  // Deposits of 500, 500, 200 and 0 store 1200 in expand4, replacing whatever total the row held.
  for (int i = 1; i <= 4; ++i) deposits += house.asMoney(QStringLiteral("yj%1").arg(i));
  house.setValue(QStringLiteral("expand4"), deposits.toPlainText());
  // A new house of lodgedesk has no display order of its own: it lists among the others by its
  // room number. lodgehome lists by the order alone: a new house comes after those before it.
  if (newRow)
    house.setValue(QStringLiteral("bm_id"),
                   state.Product == ProductKind::Home ? house.value(QStringLiteral("id")) : QVariant(kNoDisplayOrder));

  // An empty remembered code must not get through, since the rename would then match rows whose
  // code is blank. The comparison uses the full code with its building part, so a change of
  // building alone can also rename.
  const bool renamed = fromListTab && !newRow && !memory.code.isEmpty() && code != memory.code;
  db::Connection* c = dm.connection();
  // The callback refers to locals of this function, so it must run before BaseSave returns.
  return GetCtrBaseinfo().BaseSave(dm, kHouseFlag, house, code, state.EditOldCode, kHouseLabel, code, QString(),
                                   form, true, [&] {
                                     if (renamed) RenameHouseCode(*c, memory.code, code);
                                   });
}

void DeleteHouse(DataModule& dm, db::Query& house) {
  if (!dm.appState().RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return;
  }
  if (!house.isOpen() || house.isEmpty()) return;
  // Tested before the review lock and the delete, so the operator is told to check the tenant out
  // first.
  if (house.asBool(QStringLiteral("expand10"))) {
    ui::info(QStringLiteral("该房屋已经租出,不能删除,请先进行退房处理,再进行删除!"));
    return;
  }
  if (!dm.CheckReviewLock(house)) return;
  GetCtrBaseinfo().BaseDelete(dm, kHouseFlag, house, kHouseLabel, house.asString(QStringLiteral("code")), true);
}

void ToggleLeavingMark(db::Query& house) {
  if (!house.isOpen() || house.isEmpty()) return;
  // Any text in tp other than blanks counts as a mark, so a mark that differs from kLeavingMark is
  // cleared, not replaced.
  const bool marked = !house.asString(QStringLiteral("tp")).trimmed().isEmpty();
  house.edit();
  house.setValue(QStringLiteral("tp"), marked ? QString() : kLeavingMark);
  house.post();
}

// The code "3/101" becomes the folder image_dj/3_101 under the install directory.
QString HousePicturesFolder(const QString& installDir, const QString& houseCode) {
  QString name = houseCode.trimmed();
  // A code is one folder name: separators and ".." cannot lead out of image_dj.
  name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return QString();
  const QString folder = QDir(installDir).filePath(QStringLiteral("image_dj/") + name);
  // mkpath also succeeds when the folder already exists, so repeated calls give the same path.
  return QDir().mkpath(folder) ? folder : QString();
}

}  // namespace houses
