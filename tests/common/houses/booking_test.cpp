/*
 * Exercises taking, editing, offsetting and deleting deposits booked on houses, checking both the
 * stored rows and the dialog texts. A booking is a baseinfo row with flag 29 and its house a row
 * with flag 4; a new booking also puts a mark on the house row, so the two writes must succeed or
 * fail together. Bookings arrive either through SaveBooking, from a filled-in entry, or through a
 * dataset and SaveBaseinfo, as the editor does it. An offset adds a row with the negated amount,
 * after which neither row may be changed or deleted. The first fixture works with one data module,
 * the second interleaves the commands of two modules on one file.
 */
#include "baseinfo_fixture.h"
#include "houses_fixture.h"
#include "support/test_data.h"
#include "common/houses/baseinfo_commands.h"
#include "common/houses/u_df.h"
#include "common/houses/ubaseinfo.h"

namespace {

// SaveBooking shows this text as it stands, while the editor's save puts the field's caption 金额 in
// front of it.
const QString kNotNumeric = QStringLiteral("输入不正确,请输入数值型!");

// Fixture with two ways to a new booking: entry() feeds SaveBooking, while newEditorBooking()
// followed by saveOnEditor() goes through the dataset.
class Bookings : public BaseDataTest {
 protected:
  // The deposit is text, as typed, so a test can pass an empty or non-numeric one. The rest is
  // fixed: the expectations on house A#101, id 101 and the date 2024-03-15 rely on it.
  BookingEntry entry(const QString& booker, const QString& phone, const QString& deposit) {
    return BookingEntry{booker, phone, deposit, QDate(2024, 3, 15), QStringLiteral("第一行\n第二行"),
                        QStringLiteral("101"), QStringLiteral("A#101"), QStringLiteral("东区")};
  }
  // A new booking on the editor's page, as the window leaves it before the save.
  db::Query& newEditorBooking(const char* booker, const char* phone, const char* code, double amount) {
    // The returned reference is the module's shared dataset, not a copy, so a second call reopens
    // the same one; a pending insert has to be saved or cancelled first.
    db::Query& df = dm.cdsDf;
    df.open(QStringLiteral("select * from baseinfo where flag = 29"));
    df.insert();
    df.setValue("id", dm.NextId("baseinfo"));
    df.setValue("flag", 29);
    // The defaults go in before the booking's own values, so that the four fields set below keep
    // what the caller passed.
    SetBaseinfoDefaults(dm, *BaseinfoKindOf(BaseinfoCode::Booking), df);
    df.setValue("name", QString::fromUtf8(booker));
    df.setValue("expand1", QString::fromUtf8(phone));
    df.setValue("code", QString::fromUtf8(code));
    df.setValue("expand12", amount);
    return df;
  }
  bool saveOnEditor(db::Query& df) {
    // The callback is there for kinds with a unique key. Being called at all fails the test, so a
    // check wrongly applied to bookings shows up even if the save goes on.
    return SaveBaseinfo(dm, *BaseinfoKindOf(BaseinfoCode::Booking), df, [](int, const QString&, const QString&) {
      ADD_FAILURE() << "bookings have no unique key";
      return false;
    });
  }
};

TEST_F(Bookings, BookingIsStoredWithItsNumberAndMarksTheHouse) {
  ASSERT_TRUE(SaveBooking(dm, entry("张三", "13800000000", "500")));
  db::Query row(&conn());
  row.open("select * from baseinfo where flag=29");
  ASSERT_EQ(row.recordCount(), 1);
  EXPECT_EQ(row.asMoney("expand12"), Money::fromYuan(500));
  EXPECT_EQ(row.asString("code"), QStringLiteral("A#101"));
  // The house id that entry() passes as the text "101" can be read back as a number.
  EXPECT_EQ(row.asInt("bm_id"), 101);
  // The booking number is the prefix Djd and a counter padded to seven digits, here the first one
  // taken.
  EXPECT_EQ(row.asString("dj_h"), QStringLiteral("Djd0000001"));
  EXPECT_EQ(row.asString("name"), QStringLiteral("张三"));
  EXPECT_EQ(row.asString("expand1"), QStringLiteral("13800000000"));
  EXPECT_EQ(row.asString("expand9"), QStringLiteral("2024-03-15"));
  EXPECT_EQ(row.asString("expand20"), QStringLiteral("第一行\n第二行"));
  EXPECT_EQ(row.asString("expand30"), QStringLiteral("东区"));
  // entry() carries no such name, so the save itself fills this field.
  EXPECT_EQ(row.asString("zdb"), QStringLiteral("王五"));
  // The amount again in formal Chinese numerals: 500 gives 伍佰元整.
  EXPECT_EQ(row.asString("dxze"), QStringLiteral("伍佰元整"));
  // The mark is 定房 followed directly by the booker and the phone. The next line makes sure that
  // the neighbouring house is not marked too.
  EXPECT_EQ(houseMark("A#101"), QStringLiteral("定房张三13800000000"));
  EXPECT_EQ(houseMark("A#102"), QString());

  // A deposit left at 0 (or empty) is a booking of 0; the next booking takes the next number.
  ASSERT_TRUE(SaveBooking(dm, entry("李四", "", "")));
  EXPECT_EQ(text("select expand12 from baseinfo where flag=29 and name='李四'"), QStringLiteral("0"));
  EXPECT_EQ(text("select dj_h from baseinfo where flag=29 and name='李四'"), QStringLiteral("Djd0000002"));
  // With an empty phone the mark ends after the booker.
  EXPECT_EQ(houseMark("A#101"), QStringLiteral("定房李四"));  // no vacancy test: the last booking shows
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(Bookings, RefusedBookingsWriteNothingAndLeaveTheHouseAlone) {
  struct Case {
    const char* what;
    BookingEntry entry;
    // Goes into RightDataOperation before the save, so one table covers both bad input and a
    // missing right.
    bool right;
    QString message;
  };
  BookingEntry noHouse = entry("张三", "1", "5");
  noHouse.houseCode.clear();
  // The house picked is gone by the save (deleted, or a backup without it restored meanwhile).
  BookingEntry goneHouse = entry("张三", "1", "5");
  goneHouse.houseCode = QStringLiteral("A#109");
  // The deposit "5OO" ends in two capital letters O, not zeros, so it looks like a number but does
  // not parse as one.
  const Case cases[] = {
      {"empty booker", entry("  ", "1", "500"), true, QStringLiteral("定房人不能为空！")},
      {"deposit not a number", entry("张三", "1", "5OO"), true, kNotNumeric},
      {"no house", noHouse, true, QStringLiteral("房号不能为空!")},
      {"no data right", entry("张三", "1", "500"), false, kNoDataRightMessage},
      {"house no longer on file", goneHouse, true, QStringLiteral("订房登记保存失败：找不到房号为A#109的房屋!")},
  };
  for (const Case& c : cases) {
    // Messages pile up across passes; clearing them lets the comparison below demand exactly one
    // message for each refusal.
    dialogs.clear();
    dm.state.RightDataOperation = c.right;
    EXPECT_FALSE(SaveBooking(dm, c.entry)) << c.what;
    EXPECT_EQ(dialogs.messages(), QStringList{c.message}) << c.what;
    EXPECT_EQ(bookings(), 0) << c.what;
    EXPECT_EQ(houseMark("A#101"), QString()) << c.what;
  }
}

TEST_F(Bookings, QuotesInTextsAreStoredAsTyped) {
  // Both booker and phone carry a quote because both also go into the house's mark, so the insert
  // and the update are each put to the test.
  ASSERT_TRUE(SaveBooking(dm, entry("O'Neil", "it's 5", "12.5")));
  EXPECT_EQ(text("select name from baseinfo where flag=29"), QStringLiteral("O'Neil"));
  EXPECT_EQ(text("select expand12 from baseinfo where flag=29"), QStringLiteral("12.5"));
  EXPECT_EQ(houseMark("A#101"), QStringLiteral("定房O'Neilit's 5"));
}

TEST_F(Bookings, AFailedWriteIsReportedAndLeavesNothingHalfWritten) {
  for (const char* operation : {"INSERT", "UPDATE"}) {
    SCOPED_TRACE(operation);
    dialogs.clear();
    // The row count of maxvalue must be unchanged after the failure, so a row added there while
    // numbering the booking has to be rolled back with it.
    const qlonglong ids = count("select count(*) from maxvalue");
    // The booking's insert fails, or the house's mark after it.
    failWrites(operation, QLatin1String(operation) == QLatin1String("INSERT") ? 29 : 4);
    EXPECT_FALSE(SaveBooking(dm, entry("张三", "1", "500")));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("失败"))) << dialogs.lastMessage().toStdString();
    // In the UPDATE pass the booking is already inserted when the mark fails, so this holds only
    // if both writes share one transaction.
    EXPECT_EQ(bookings(), 0);
    EXPECT_EQ(houseMark("A#101"), QString());
    EXPECT_EQ(count("select count(*) from maxvalue"), ids);
    // Were the INSERT trigger left in place, the second pass would fail on the booking's insert
    // again and would not reach the house's mark.
    conn().executeNative(QStringLiteral("DROP TRIGGER fail_%1").arg(QLatin1String(operation)));
  }
}

TEST_F(Bookings, EditorSaveMarksTheHouseAfterThePostOfANewBookingOnly) {
  db::Query& df = newEditorBooking("张三", "139", "A#102", 300);
  ASSERT_TRUE(saveOnEditor(df));
  EXPECT_EQ(houseMark("A#102"), QStringLiteral("定房张三139"));
  EXPECT_EQ(text("select dxze from baseinfo where flag=29"), QStringLiteral("叁佰元整"));
  EXPECT_EQ(text("select dj_h from baseinfo where flag=29"), QStringLiteral("Djd0000001"));
  EXPECT_EQ(text("select dz from log1"), QStringLiteral("新增"));

  // Editing the booking later does not touch the house.
  exec("update baseinfo set tp='' where code='A#102'");
  // Reloads the row as stored, so that the save below is an edit of an existing booking and not a
  // second insert.
  df.reopen();
  ASSERT_TRUE(df.locate("code", "A#102"));
  df.edit();
  df.setValue("name", "张三丰");
  ASSERT_TRUE(saveOnEditor(df));
  // The mark was blanked by hand above; a save that wrote it again would show here as 定房张三丰139.
  EXPECT_EQ(houseMark("A#102"), QString());
  EXPECT_EQ(text("select name from baseinfo where flag=29"), QStringLiteral("张三丰"));
}

TEST_F(Bookings, EditorSaveThatCannotMarkTheHouseStoresNoBooking) {
  // Flag 4 selects house rows: the booking itself can be posted, and the failure comes at the mark
  // that follows.
  failWrites("UPDATE", 4);
  db::Query& df = newEditorBooking("张三", "139", "A#102", 300);
  EXPECT_FALSE(saveOnEditor(df));
  EXPECT_EQ(bookings(), 0);
  // The log entry belongs to the same transaction and must disappear with the booking.
  EXPECT_EQ(count("select count(*) from log1"), 0);
  EXPECT_TRUE(dialogs.lastMessage().startsWith(QStringLiteral("保存失败")));
}

TEST_F(Bookings, EditorSaveOfANewBookingForAHouseNoLongerOnFileStoresNothing) {
  db::Query& df = newEditorBooking("张三", "139", "A#102", 300);
  // The house goes after the booking is filled in but before it is saved, so the save has to look
  // it up again instead of relying on the earlier pick.
  exec("delete from baseinfo where flag=4 and code='A#102'");
  EXPECT_FALSE(saveOnEditor(df));
  EXPECT_EQ(bookings(), 0);
  EXPECT_EQ(count("select count(*) from log1"), 0);
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("保存失败：找不到房号为A#102的房屋!"));
}

TEST_F(Bookings, EditorSaveChecksRequiredFieldsAndTheAmount) {
  struct Case {
    const char* booker;
    const char* code;
    // A variant, so that a case can put either a number or unparsable text such as 12元 into the
    // amount field.
    QVariant amount;
    QString message;
  };
  // Texts are compared exactly: the editor's message for an empty booker ends in a half-width
  // exclamation mark, SaveBooking's in a full-width one.
  const Case cases[] = {{"", "A#101", 1, QStringLiteral("定房人不能为空!")},
                        {"张三", "", 1, QStringLiteral("房号不能为空!")},
                        {"张三", "A#101", QStringLiteral("12元"), QStringLiteral("金额") + kNotNumeric}};
  for (const Case& c : cases) {
    dialogs.clear();
    db::Query& df = newEditorBooking(c.booker, "1", c.code, 0);
    df.setValue("expand12", c.amount);
    EXPECT_FALSE(saveOnEditor(df));
    EXPECT_EQ(dialogs.messages(), QStringList{c.message});
    EXPECT_EQ(df.state(), db::Query::State::Insert);  // still editing
    // The refused save leaves its insert pending in the shared dataset; it is dropped here before
    // the next pass opens that dataset again.
    df.cancel();
  }
  EXPECT_EQ(bookings(), 0);
}

TEST_F(Bookings, OffsetAddsTheNegatedBookingOnceAndOnlyForABookingAbove0) {
  ASSERT_TRUE(SaveBooking(dm, entry("张三", "138", "500")));
  // This booking of 0 takes number Djd0000002, which is why the offset row below gets Djd0000003.
  ASSERT_TRUE(SaveBooking(dm, entry("李四", "139", "0")));
  db::Query& df = dm.cdsDf;
  df.open("select * from baseinfo where flag=29 order by id");
  // Moves the clock past the booking date, so that the offset row's own date, 2024-04-02, can be
  // told from the booking's 2024-03-15.
  Clock::setFixed(QDateTime(QDate(2024, 4, 2), QTime(8, 0)));

  ASSERT_TRUE(df.locate("name", "张三"));
  // Kept now because the offset row has the same booker; later the id is what finds the original
  // booking for certain.
  const qlonglong bookingId = df.asInt("id");
  dialogs.answerYes();
  ASSERT_TRUE(OffsetDeposit(dm, df));
  db::Query offset(&conn());
  offset.open("select * from baseinfo where flag=29 and expand12 < 0");
  ASSERT_EQ(offset.recordCount(), 1);
  EXPECT_EQ(offset.asMoney("expand12"), Money::fromYuan(-500));
  EXPECT_EQ(offset.asString("expand20"), QStringLiteral("定金对冲"));
  EXPECT_EQ(offset.asString("dj_h"), QStringLiteral("Djd0000003"));
  // The amount in words carries no sign: the row holds -500 but reads 伍佰元整, like the booking.
  EXPECT_EQ(offset.asString("dxze"), QStringLiteral("伍佰元整"));
  EXPECT_EQ(offset.asString("expand9"), QStringLiteral("2024-04-02"));
  EXPECT_EQ(offset.asString("code"), QStringLiteral("A#101"));
  EXPECT_EQ(offset.asInt("bm_id"), 101);
  EXPECT_EQ(offset.asString("zdb"), QStringLiteral("王五"));
  EXPECT_TRUE(BookingIsOffset(dm, bookingId));
  // Two bookings and one offset row. The test does not reopen df, so OffsetDeposit must have
  // refreshed it.
  EXPECT_EQ(df.recordCount(), 3);  // the list shows it

  // Neither the booking again, nor the offset row, nor a booking of 0 can be offset.
  struct Case {
    const char* field;
    QVariant value;
    QString message;
  };
  // Each case finds its row by a field that singles it out: the id for the booking, the remark for
  // the offset row, the name for the booking of 0.
  const Case refused[] = {{"id", bookingId, QStringLiteral("该订金已经对冲,不能重复对冲!")},
                          {"expand20", QStringLiteral("定金对冲"), QStringLiteral("只有金额大于0的订金才能对冲!")},
                          {"name", QStringLiteral("李四"), QStringLiteral("只有金额大于0的订金才能对冲!")}};
  for (const Case& c : refused) {
    dialogs.clear();
    ASSERT_TRUE(df.locate(QLatin1String(c.field), c.value)) << c.field;
    EXPECT_FALSE(OffsetDeposit(dm, df)) << c.field;
    EXPECT_EQ(dialogs.messages(), QStringList{c.message}) << c.field;
  }
  EXPECT_EQ(bookings(), 3);
}

TEST_F(Bookings, OffsetNeedsTheRightAndAYes) {
  ASSERT_TRUE(SaveBooking(dm, entry("张三", "138", "500")));
  db::Query& df = dm.cdsDf;
  df.open("select * from baseinfo where flag=29");
  dialogs.answerNo();
  EXPECT_FALSE(OffsetDeposit(dm, df));
  dm.state.RightDataOperation = false;
  EXPECT_FALSE(OffsetDeposit(dm, df));
  EXPECT_EQ(dialogs.lastMessage(), kNoDataRightMessage);
  // Still the one booking: neither the declined question nor the missing right left an offset row.
  EXPECT_EQ(bookings(), 1);
}

// Bookings and offset rows as "name:amount", in the order they were taken.
QStringList bookingAmounts(db::Connection& c) {
  QStringList out;
  db::Query q(&c);
  // Ordering by id puts an offset row after the bookings taken before it, as in 张三:500, 李四:300,
  // 张三:-500.
  q.open("select name, expand12 from baseinfo where flag=29 order by id");
  for (q.first(); !q.eof(); q.next()) out << q.asString("name") + ":" + db::displayText(q.value("expand12"));
  return out;
}

const char* productName(ProductKind p) { return p == ProductKind::Home ? "lodgehome" : "lodgedesk"; }

// The deposit of an offset booking was taken and given back: the editor keeps the booking and its
// offset row as they are, while a booking not offset stays open to correction and deletion.
TEST_F(Bookings, EditorKeepsAnOffsetBookingAndItsOffsetRow) {
  // The values index the rows array of conditions further down, so both must keep the same order.
  enum Row { Offset, OffsetRow, NotOffset };
  const QString bookingOffset = QStringLiteral("该订金已经对冲,不能");
  const QString offsetRow = QStringLiteral("该记录是订金对冲,不能");
  // The rows as they stand after the setup of each case; a refused command must leave exactly
  // these.
  const QStringList kept = {"张三:500", "李四:300", "张三:-500"};
  struct Case {
    const char* what;
    Row row;
    const char* amount;  // the corrected amount; nullptr deletes the row
    QString refusal;
    QStringList after;
  };
  const Case cases[] = {
      {"offset booking corrected up", Offset, "800", bookingOffset + "修改!", kept},
      {"offset booking corrected down", Offset, "200", bookingOffset + "修改!", kept},
      {"offset row corrected", OffsetRow, "-300", offsetRow + "修改!", kept},
      {"offset booking deleted", Offset, nullptr, bookingOffset + "删除!", kept},
      {"offset row deleted", OffsetRow, nullptr, offsetRow + "删除!", kept},
      {"booking not offset corrected", NotOffset, "350", QString(), {"张三:500", "李四:350", "张三:-500"}},
      {"booking not offset deleted", NotOffset, nullptr, QString(), {"张三:500", "张三:-500"}},
  };
  RecordingForm form;
  BaseinfoCommands commands(dm, form);
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(productName(product)) + ": " + c.what);
      // Rows of the previous case are removed first, since the lists and log counts below are
      // expected per case.
      exec("delete from baseinfo where flag=29");
      exec("delete from log1");
      dm.state.Product = product;
      // The record kind is looked up per product, so the lookup and the module's Product must
      // agree before a command runs.
      const RecordKind& kind = *BaseinfoKindOf(BaseinfoCode::Booking, product);
      ASSERT_TRUE(SaveBooking(dm, entry("张三", "138", "500")));
      ASSERT_TRUE(SaveBooking(dm, entry("李四", "139", "300")));
      db::Query& df = dm.cdsDf;
      df.open("select * from baseinfo where flag=29 order by id");
      ASSERT_TRUE(df.locate("name", "张三"));
      dialogs.answerYes();
      ASSERT_TRUE(OffsetDeposit(dm, df));
      // The name 张三 alone matches both the booking and its offset row, so the sign of the amount
      // tells them apart.
      const char* rows[] = {"name='张三' and expand12>0", "expand12<0", "name='李四'"};
      ASSERT_TRUE(df.locate("id", scalar(QStringLiteral("select id from baseinfo where flag=29 and ") +
                                         QString::fromUtf8(rows[c.row]))));
      dialogs.clear();
      const bool refused = !c.refusal.isEmpty();
      if (c.amount) {
        // The editor's edit command refuses at once; a save of an edit begun before is refused
        // inside its transaction and leaves the row in editing.
        EXPECT_EQ(commands.Edit(kind, df), !refused);
        // The refused Edit command did not start an edit, so one is started directly on the
        // dataset to reach the check inside Save.
        if (refused) df.edit();
        df.setValue("expand12", QString::fromLatin1(c.amount));
        EXPECT_EQ(commands.Save(kind, df), !refused);
        if (refused) {
          // The first message comes from Edit, the second from Save, which puts its own prefix
          // before the same reason.
          EXPECT_EQ(dialogs.messages(), (QStringList{c.refusal, QStringLiteral("保存失败：") + c.refusal}));
          EXPECT_EQ(df.state(), db::Query::State::Edit);
          // Ends the edit that the refused save left open, so that the next case can reopen the
          // dataset.
          commands.Cancel(df);
        }
      } else {
        if (!refused) dialogs.answerYes();
        commands.Delete(kind, df);
        EXPECT_EQ(dialogs.messages(), refused ? QStringList{c.refusal} : QStringList());
      }
      if (!refused) EXPECT_TRUE(dialogs.messages().isEmpty());
      EXPECT_EQ(bookingAmounts(conn()), c.after);
      // The log was emptied before the two bookings and the offset were made, so a count of 0 or 1
      // also requires that those steps write no log row; the one entry is from the correction or
      // deletion.
      EXPECT_EQ(count("select count(*) from log1"), refused ? 0 : 1);
    }
  }
}

// Two operators on one file: each decides on the booking as it is stored when its command runs.
class BookingOperators : public ::testing::Test {
 protected:
  BookingOperators() {
    Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 30)));
    // House A#101 has to be on file, because SaveBooking refuses a booking whose house it cannot
    // find.
    file.setup().execute("insert into baseinfo(id, flag, code, expand30, expand10) values(101, 4, 'A#101', '东区', 0)");
    // Each module gets its own connection to the same file and its own operator, so one sees the
    // other's changes only by reading the file again.
    for (auto [dm, name] : {std::pair{&a, "王五"}, std::pair{&b, "赵六"}}) {
      dm->AttachConnection(file.connect());
      dm->state.OperatorName = QString::fromUtf8(name);
      dm->state.CurrentFunctionTitle = QStringLiteral("订房登记");
      dm->state.RightDataOperation = true;
    }
  }
  // The fixed time is global to the process; without the reset it would carry over into later
  // tests.
  ~BookingOperators() override { Clock::reset(); }

  // The operator's booking page listing every booking, on 张三's booking of 500.
  void listBookings(TDM& dm, db::Query& list) {
    list.setConnection(dm.connection());
    // The rows stay as loaded here until the next call, which is how a test gives an operator an
    // outdated list.
    list.open("select * from baseinfo where flag=29 order by id");
    ASSERT_TRUE(list.locate("name", "张三"));
  }
  bool save(TDM& dm, db::Query& list, const char* amount) {
    const RecordKind& kind = *BaseinfoKindOf(BaseinfoCode::Booking, dm.state.Product);
    // An edit already begun is continued, so a test can call edit() early, let the other operator
    // act, and then save.
    if (list.state() != db::Query::State::Edit) list.edit();
    list.setValue("expand12", QString::fromLatin1(amount));
    return SaveBaseinfo(dm, kind, list, [](int, const QString&, const QString&) { return false; });
  }
  bool offset(TDM& dm, db::Query& list) {
    dialogs.answerYes();
    return OffsetDeposit(dm, list);
  }

  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  testdata::SharedFile file;
  // Declared last and therefore destroyed first, so both modules go before the file their
  // connections came from.
  TDM a, b;
};

TEST_F(BookingOperators, AnOffsetAndACorrectionOfTheSameBookingDoNotCross) {
  for (ProductKind product : {ProductKind::Desk, ProductKind::Home}) {
    SCOPED_TRACE(productName(product));
    // Puts one booking of 500 on file and clears the messages. It sets the product on both
    // modules, because save() picks the record kind from the module it is given.
    auto fresh = [&] {
      file.setup().execute("delete from baseinfo where flag=29");
      a.state.Product = b.state.Product = product;
      dialogs.clear();
      BookingEntry e{QStringLiteral("张三"), QStringLiteral("138"), QStringLiteral("500"), QDate(2024, 3, 15),
                     QString(), QStringLiteral("101"), QStringLiteral("A#101"), QStringLiteral("东区")};
      ASSERT_TRUE(SaveBooking(a, e));
    };
    {
      SCOPED_TRACE("A began correcting the booking before B offset it");
      fresh();
      db::Query mine, theirs;
      listBookings(a, mine);
      // The edit starts while the booking is not yet offset, so the check made when editing begins
      // cannot catch this; the save has to look again.
      mine.edit();
      listBookings(b, theirs);
      ASSERT_TRUE(offset(b, theirs));
      EXPECT_FALSE(save(a, mine, "800"));
      // The reason given is the offset, not the general message about a changed row.
      EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("保存失败：该订金已经对冲,不能修改!"));
      EXPECT_EQ(bookingAmounts(file.setup()), (QStringList{"张三:500", "张三:-500"}));
    }
    {
      SCOPED_TRACE("A asked to delete the booking before B offset it");
      fresh();
      db::Query mine, theirs;
      // A's list is loaded before the offset and still shows an open booking, so the deletion must
      // check the stored rows.
      listBookings(a, mine);
      listBookings(b, theirs);
      ASSERT_TRUE(offset(b, theirs));
      dialogs.answerYes();
      EXPECT_FALSE(DeleteBookingRow(a, mine, QStringLiteral("订房"), QStringLiteral("A#101")));
      EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("删除失败：该订金已经对冲,不能删除!"));
      EXPECT_EQ(bookingAmounts(file.setup()), (QStringList{"张三:500", "张三:-500"}));
    }
    {
      SCOPED_TRACE("B listed 500, A corrected it to 800, then B offset");
      fresh();
      db::Query mine, theirs;
      listBookings(b, theirs);
      listBookings(a, mine);
      ASSERT_TRUE(save(a, mine, "800"));
      // B's list still says 500 while 800 is stored. Going ahead would add -500 and leave 300 of
      // the deposit not offset, so the command is refused and adds no row.
      EXPECT_FALSE(offset(b, theirs));
      EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("订金对冲失败：") + db::kRowChangedMessage);
      EXPECT_EQ(bookingAmounts(file.setup()), QStringList{"张三:800"});
      // Refreshed, B offsets the 800.
      listBookings(b, theirs);
      ASSERT_TRUE(offset(b, theirs));
      EXPECT_EQ(bookingAmounts(file.setup()), (QStringList{"张三:800", "张三:-800"}));
    }
    {
      SCOPED_TRACE("A listed 500 and asked to delete it, B corrected it to 800 meanwhile");
      fresh();
      db::Query mine, theirs;
      listBookings(a, mine);
      listBookings(b, theirs);
      ASSERT_TRUE(save(b, theirs, "800"));
      dialogs.answerYes();
      // A agreed to delete a booking of 500, but 800 is stored now; the changed row is kept and A
      // is told so.
      EXPECT_FALSE(DeleteBookingRow(a, mine, QStringLiteral("订房"), QStringLiteral("A#101")));
      EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("删除失败：") + db::kRowChangedMessage);
      EXPECT_EQ(bookingAmounts(file.setup()), QStringList{"张三:800"});
    }
  }
}

}  // namespace
