#include "common/houses/u_df.h"

#include <functional>

#include "cs_library/csAllClass.h"
#include "common/engine/dm_api.h"
#include "common/houses/baseinfo_pages.h"
#include "common/houses/ubaseinfo.h"
#include "common/engine/lookup_checks.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QString capitals(Money amount) { return GetAllClass().FormBase.MoneyToChinese(amount.toPlainText()); }

QString markStatement(const QString& code, const QString& booker, const QString& phone) {
  return QStringLiteral("update baseinfo set tp=") + db::quote(BookingMark(booker, phone)) +
         QStringLiteral(" where flag=4 and code=") + db::quote(code);
}

// Stops the command's transaction when the booked house is no longer on file (another operator
// deleted it, or restored a backup without it): the booking would mark no house.
void requireHouse(db::Connection& c, const QString& code) {
  if (c.scalar(QStringLiteral("select top 1 id from baseinfo where flag=4 and code=") + db::quote(code)).isNull())
    throw db::Error(QStringLiteral("找不到房号为%1的房屋!").arg(code), QString());
}

// True when an offset row refers to the booking.
bool hasOffset(db::Connection& c, qlonglong bookingId) {
  return !c.scalar(QStringLiteral("select top 1 id from baseinfo where flag=29 and main_tree=") +
                   QString::number(bookingId))
              .isNull();
}

// Stops the command's transaction with the refusal of an offset booking or offset row.
void refuseOffset(db::Connection& c, qlonglong id, BookingChange change) {
  const QString refusal = OffsetBookingRefusal(c, id, change);
  if (!refusal.isEmpty()) throw db::Error(refusal, QString());
}

QString idOrNull(const QString& id) { return db::isNumber(id.trimmed()) ? id.trimmed() : QStringLiteral("null"); }

// Runs the statements of a new booking row in one transaction, given its new id and number.
// A failure shows what failed and leaves nothing written.
bool storeBooking(DataModule& dm, const QString& what,
                  const std::function<QStringList(int id, const QString& number)>& statements) {
  db::Connection& c = *dm.connection();
  try {
    db::Transaction guard(c);
    const int id = dm.NextId(QStringLiteral("baseinfo"));
    // lodgedesk numbers bookings as documents, lodgehome by its running number expand24.
    QString number;
    if (dm.appState().Product == ProductKind::Home) number = QString::number(NextRunningNumber(c, kBookingFlag));
    else dm.NextDocNumber(kBookingDocKind, number);
    for (const QString& sql : statements(id, number)) c.execute(sql);
    guard.commit();
  } catch (const db::Error& e) {
    ui::info(what + QStringLiteral("失败：") + e.message());
    return false;
  }
  return true;
}

}  // namespace

QString BookingMark(const QString& booker, const QString& phone) {
  return QStringLiteral("定房") + booker + phone;
}

bool SaveBooking(DataModule& dm, const BookingEntry& entry) {
  if (!dm.appState().RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return false;
  }
  const QString booker = entry.booker.trimmed();
  if (booker.isEmpty()) {
    ui::info(QStringLiteral("定房人不能为空！"));
    return false;
  }
  if (!CheckNotEmpty(entry.houseCode, QStringLiteral("房号"))) return false;
  if (!CheckNumeric(entry.deposit)) return false;
  const Money deposit = AmountOfText(entry.deposit);
  const QString phone = entry.phone.trimmed();
  const bool home = dm.appState().Product == ProductKind::Home;

  const bool stored = storeBooking(dm, QStringLiteral("订房登记保存"), [&](int id, const QString& number) {
    requireHouse(*dm.connection(), entry.houseCode);
    if (home) {
      // lodgehome keeps no document numbers: the booking carries the next running number.
      const qlonglong next =
          dm.connection()
              ->scalarNative(QStringLiteral("SELECT coalesce(max(CAST(expand24 AS INTEGER)),0)+1 FROM baseinfo "
                                            "WHERE flag=29"))
              .toLongLong();
      const QStringList values = {QString::number(id), QString::number(kBookingFlag), deposit.toPlainText(),
                                  db::quote(booker), db::quote(phone), db::quote(entry.date.toString(kDateFormat)),
                                  db::quote(entry.memo), idOrNull(entry.houseId), db::quote(entry.houseCode),
                                  db::quote(entry.houseBranch), db::quote(QString::number(next))};
      return QStringList{QStringLiteral("insert into baseinfo(id,flag,expand12,name,expand1,expand9,expand20,bm_id,"
                                        "code,expand30,expand24) values(") +
                             values.join(QLatin1Char(',')) + QLatin1Char(')'),
                         markStatement(entry.houseCode, booker, phone)};
    }
    const QStringList values = {QString::number(id),
                                QString::number(kBookingFlag),
                                deposit.toPlainText(),
                                db::quote(booker),
                                db::quote(phone),
                                db::quote(entry.date.toString(kDateFormat)),
                                db::quote(entry.memo),
                                idOrNull(entry.houseId),
                                db::quote(entry.houseCode),
                                db::quote(entry.houseBranch),
                                db::quote(dm.appState().OperatorName),
                                db::quote(number),
                                db::quote(capitals(deposit))};
    // The house shows the booking only once the booking is stored.
    return QStringList{QStringLiteral("insert into baseinfo(id,flag,expand12,name,expand1,expand9,expand20,bm_id,"
                                      "code,expand30,zdb,dj_h,dxze) values(") +
                           values.join(QLatin1Char(',')) + QLatin1Char(')'),
                       markStatement(entry.houseCode, booker, phone)};
  });
  // The booker is reported once the booking is stored (lodgehome; nothing in lodgedesk).
  if (stored) dm.ReportTenant(3, booker, QString(), phone);
  return stored;
}

bool PostBookingRow(DataModule& dm, db::Query& bookings) {
  if (!SetAmountInCapitals(bookings)) return false;
  const QString code = bookings.asString(QStringLiteral("code"));
  const QString booker = bookings.asString(QStringLiteral("name"));
  const QString phone = bookings.asString(QStringLiteral("expand1"));
  const qlonglong id = bookings.asInt(QStringLiteral("id"));
  db::Connection& c = *dm.connection();
  // A new booking marks its house after the post, in the same transaction.
  const bool home = dm.appState().Product == ProductKind::Home;
  return PostRecord(
      dm, bookings, home ? 0 : kBookingDocKind, code, booker,
      [&](bool isNew) {
        if (isNew) c.execute(markStatement(code, booker, phone));
      },
      home ? kBookingFlag : 0,
      [&](bool isNew) {
        // Decided on the stored rows: another operator may have offset the booking meanwhile.
        if (isNew) requireHouse(c, code);
        else refuseOffset(c, id, BookingChange::Edit);
      });
}

QString OffsetBookingRefusal(db::Connection& c, qlonglong id, BookingChange change) {
  const QString what = change == BookingChange::Edit ? QStringLiteral("修改") : QStringLiteral("删除");
  const QString row = QString::number(id);
  if (c.scalar(QStringLiteral("select main_tree from baseinfo where flag=29 and id=") + row).toLongLong() > 0)
    return QStringLiteral("该记录是订金对冲,不能") + what + QLatin1Char('!');
  if (hasOffset(c, id))
    return QStringLiteral("该订金已经对冲,不能") + what + QLatin1Char('!');
  return QString();
}

bool MayChangeBooking(DataModule& dm, const db::Query& bookings, BookingChange change) {
  if (!bookings.isOpen() || bookings.isEmpty() || bookings.state() == db::Query::State::Insert) return true;
  const QString refusal = OffsetBookingRefusal(*dm.connection(), bookings.asInt(QStringLiteral("id")), change);
  if (refusal.isEmpty()) return true;
  ui::info(refusal);
  return false;
}

bool DeleteBookingRow(DataModule& dm, db::Query& bookings, const QString& label, const QString& auditText) {
  if (!bookings.isOpen() || bookings.isEmpty()) return false;
  if (!ui::askDestructive(QStringLiteral("是否要删除该") + label)) return false;
  const qlonglong id = bookings.asInt(QStringLiteral("id"));
  db::Connection& c = *dm.connection();
  try {
    db::Transaction guard(c);
    // An offset made while the question was open keeps the booking, as does a correction another
    // operator saved since the list was read.
    refuseOffset(c, id, BookingChange::Delete);
    bookings.requireUnchanged();
    dm.DeleteWithLog(bookings, auditText, QString());
    guard.commit();
  } catch (const db::Error& e) {
    dm.ReopenDataset(bookings);
    ui::info(QStringLiteral("删除失败：") + e.message());
    return false;
  }
  return true;
}

bool BookingIsOffset(DataModule& dm, qlonglong bookingId) { return hasOffset(*dm.connection(), bookingId); }

bool OffsetDeposit(DataModule& dm, db::Query& bookings) {
  const AppState& st = dm.appState();
  if (!st.RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return false;
  }
  if (!bookings.isOpen() || bookings.isEmpty()) return false;
  if (bookings.state() != db::Query::State::Browse) {
    ui::info(QStringLiteral("请先保存或取消正在编辑的订金!"));
    return false;
  }
  const qlonglong bookingId = bookings.asInt(QStringLiteral("id"));
  const Money amount = bookings.asMoney(QStringLiteral("expand12"));
  // An offset row has a negative amount and a booking of 0 has nothing to give back.
  if (bookings.asInt(QStringLiteral("flag")) != kBookingFlag || amount <= Money()) {
    ui::info(QStringLiteral("只有金额大于0的订金才能对冲!"));
    return false;
  }
  if (BookingIsOffset(dm, bookingId)) {
    ui::info(QStringLiteral("该订金已经对冲,不能重复对冲!"));
    return false;
  }
  if (!ui::ask(QStringLiteral("是否要对冲该定金金额"))) return false;

  auto text = [&bookings](const char* field) { return db::quote(bookings.asString(QLatin1String(field))); };
  const bool home = st.Product == ProductKind::Home;
  const bool stored = storeBooking(dm, QStringLiteral("订金对冲"), [&](int id, const QString& number) {
    // Decided on the booking as stored: offset once, at the amount the list shows.
    db::Connection& c = *dm.connection();
    if (hasOffset(c, bookingId)) throw db::Error(QStringLiteral("该订金已经对冲,不能重复对冲!"), QString());
    const QVariant stored =
        c.scalar(QStringLiteral("select expand12 from baseinfo where flag=29 and id=") + QString::number(bookingId));
    if (stored.isNull() || Money::fromVariant(stored) != amount) throw db::RowChanged();
    QStringList values = {QString::number(id),
                          QString::number(kBookingFlag),
                          (-amount).toPlainText(),
                          db::quote(Clock::today().toString(kDateFormat)),
                          idOrNull(bookings.asString(QStringLiteral("bm_id"))),
                          text("code"),
                          text("expand30"),
                          db::quote(capitals(home ? -amount : amount)),
                          db::quote(QStringLiteral("定金对冲")),
                          text("name"),
                          text("expand1")};
    // lodgehome: the running number and no operator column; the words say the negative amount.
    if (home)
      values << number << QString::number(bookingId);
    else
      values << db::quote(number) << db::quote(st.OperatorName) << QString::number(bookingId);
    const QString columns = home ? QStringLiteral("expand24,main_tree") : QStringLiteral("dj_h,zdb,main_tree");
    return QStringList{QStringLiteral("insert into baseinfo(id,flag,expand12,expand9,bm_id,code,expand30,dxze,"
                                      "expand20,name,expand1,") +
                       columns + QStringLiteral(") values(") + values.join(QLatin1Char(',')) + QLatin1Char(')')};
  });
  if (!stored) return false;
  dm.ReopenDataset(bookings);
  return true;
}
