/*
 * Tests the billing rules beneath the windows: entering, saving, correcting and deleting an extra
 * fee, charging ticked bills in a batch, and approving documents of a period. A fee goes through
 * StartEntry, FillHouse, ItemChanged after the items, ReceivedChanged after the amount received,
 * and then Save. Charging takes the ids of a Selection, approval takes two dates, and both return
 * a result with counts, failures and a summary. Most checks read the tables afterwards, since the
 * house balance, the document and the audit row in log1 have to agree.
 */
#include <gtest/gtest.h>

#include "batch_fixture.h"
#include "billing_support.h"
#include "common/billing/fees/batch_approval.h"
#include "common/billing/fees/batch_charge.h"
#include "common/billing/fees/extra_fee.h"

using namespace batchtest;

namespace {

// ---- Extra fees ---------------------------------------------------------------------------

class ExtraFee : public BatchDm {
 public:
  // Starts a fee of the house as the entry dialog does.
  void start(qlonglong houseId) {
    // The state must name the house before FillHouse copies it into the row. The balance is read
    // from the database at this moment, so a later change of the house makes the entry stale.
    dm.state.CurHouseId = QString::number(houseId);
    dm.state.CurHouseCode = text(QStringLiteral("select code from baseinfo where id=%1").arg(houseId));
    dm.state.CurHouseBranch = u("一区");
    dm.state.CurHouseBalance = text(QStringLiteral("select yskye from baseinfo where id=%1").arg(houseId));
    extrafee::StartEntry(dm, row, Clock::now());
    extrafee::FillHouse(dm, row);
  }
  QString houseBalance(qlonglong id) { return text(QStringLiteral("select yskye from baseinfo where id=%1").arg(id)); }

  // The entry being typed. It lives in the fixture so that start() and the tests work on the same
  // row.
  db::Query row;
};

// Owed amounts are positive and credits negative. In the third case 100 + 50 + 20 + 5 + 3.5 =
// 178.5 is proposed, and 200 received leaves -21.5. In the second a credit of 200 less a fee of 30
// gives -170, money paid out to the tenant.
TEST_F(ExtraFee, AmountsFollowTheItemsAndTheBalanceBroughtIn) {
  struct Case {
    const char* name;
    double broughtIn;
    std::vector<std::pair<const char*, double>> items;
    double proposed;     // 实收金额 after leaving the items
    double received;     // then typed
    double balanceAfter;
  } cases[] = {
      {"owed 150, deposit and rent", 150, {{"yj", 500}, {"fwzj", 1000}}, 1650, 1600, 50},
      {"credit 200, TV fee", -200, {{"dsf", 30}}, -170, -170, 0},
      {"every deposit and a late fee, overpaid", 0, {{"yj", 100}, {"yj1", 50}, {"yj2", 20}, {"yj3", 5}, {"znj", 3.5}},
       178.5, 200, -21.5},
      {"custom fees and meters", 10, {{"field1", 1}, {"field6", 2}, {"rsfy", 3}, {"mqfy", 4}, {"swf", 5}}, 25, 0, 25},
  };
  for (const Case& c : cases) {
    // The index of the case goes into the room number, so each case has a house of its own and
    // starts from its own balance.
    const qlonglong h = house(QStringLiteral("1%1").arg(&c - cases), c.broughtIn);
    start(h);
    EXPECT_EQ(row.asMoney("hj"), Money::fromYuan(c.broughtIn)) << c.name;
    // ItemChanged runs after each single item, so it has to add up the whole row anew. If it added
    // to the last total, the last case wouldn't end at 10 + 1 + 2 + 3 + 4 + 5 = 25.
    for (const auto& [column, amount] : c.items) {
      row.setValue(column, amount);
      extrafee::ItemChanged(row);
    }
    EXPECT_EQ(row.asMoney("hj"), Money::fromYuan(c.proposed)) << c.name;
    // The items propose payment in full, so nothing is left over until another amount received is
    // typed.
    EXPECT_EQ(row.asMoney("yskye"), Money()) << c.name;
    row.setValue("hj", c.received);
    extrafee::ReceivedChanged(row);
    EXPECT_EQ(row.asMoney("yskye"), Money::fromYuan(c.balanceAfter)) << c.name;
  }
}

// The house owes 200, of which an open bill already asks for 150: the fee brings in only the 50
// no bill asks for, so paying both leaves the house at 0. Paid or ended bills hold nothing.
TEST_F(ExtraFee, BringsInOnlyTheBalanceNoOpenBillAsksFor) {
  struct Case {
    const char* name;
    bool paid, current;
    double broughtIn;
  } cases[] = {
      {"an open bill of the stay", false, true, 50},
      {"a paid bill", true, true, 200},
      {"an ended stay's bill", false, false, 200},
  };
  for (const Case& c : cases) {
    const qlonglong h = house(QStringLiteral("2%1").arg(&c - cases), 200);
    // The bill is inserted directly to set its two marks freely: isover for paid and istrue for
    // the current stay. Only the pair unpaid and current takes its 150 off the 200.
    conn().execute(QStringLiteral("insert into cb (id,fw_id,thismonth,up_yskye,isover,istrue) values (%1,%2,'202405',150,%3,%4)")
                       .arg(900 + (&c - cases))
                       .arg(h)
                       .arg(c.paid ? 1 : 0)
                       .arg(c.current ? 1 : 0));
    start(h);
    EXPECT_EQ(row.asMoney("up_yskye"), Money::fromYuan(c.broughtIn)) << c.name;
    EXPECT_EQ(row.asMoney("hj"), Money::fromYuan(c.broughtIn)) << c.name;
    // Drops the unsaved entry, so that the next case starts a new one.
    row.cancel();
  }
}

TEST_F(ExtraFee, SavingPostsTheFeeAndMovesTheHouseBalanceByItsChange) {
  const qlonglong h = house("101", 150);
  start(h);
  EXPECT_EQ(row.asString("khname"), u("张三"));
  EXPECT_EQ(row.asString("glc"), u("一区"));
  // The same typing serves both attempts. With 150 brought in, 1600 received leaves 50. With 120
  // it leaves 120 + 1500 - 1600 = 20.
  const auto enter = [&] {
    row.setValue("yj", 500);
    row.setValue("fwzj", 1000);
    extrafee::ItemChanged(row);
    row.setValue("hj", 1600);
    extrafee::ReceivedChanged(row);
  };
  enter();
  // Meanwhile another payment took 30 off the house's balance: the amount received was typed for
  // the 150 the window brought in, so the fee is refused and nothing is written.
  conn().execute("update baseinfo set yskye=120 where id=" + QString::number(h));
  // Save compares the balance the entry brought in with the one the house has now. 150 against 120
  // refuses the fee, which would otherwise be worked out from a balance that no longer holds.
  const extrafee::SaveResult stale = extrafee::Save(dm, row);
  EXPECT_FALSE(stale.posted);
  EXPECT_EQ(stale.message, db::kRowChangedMessage);
  EXPECT_EQ(houseBalance(h), QString("120"));
  EXPECT_EQ(text("select count(*) from bfy"), QString("0"));

  // Entered again, the fee brings in the 120 the house owes now.
  row.cancel();
  start(h);
  enter();
  const extrafee::SaveResult r = extrafee::Save(dm, row);
  ASSERT_TRUE(r.posted) << r.message.toStdString();
  // The number is still the first one, so the refused attempt used none up.
  EXPECT_EQ(r.docNumber, QString("Bfd0000001"));
  EXPECT_EQ(houseBalance(h), QString("20"));  // 120 - 120 + 20

  db::Query fee(&conn());
  fee.open("select * from bfy");
  ASSERT_EQ(fee.recordCount(), 1);
  EXPECT_EQ(fee.asString("dj_h"), QString("Bfd0000001"));
  EXPECT_EQ(fee.asMoney("up_yskye"), Money::fromYuan(120));
  EXPECT_EQ(fee.asMoney("hj"), Money::fromYuan(1600));
  EXPECT_EQ(fee.asMoney("yskye"), Money::fromYuan(20));
  EXPECT_EQ(fee.asMoney("yj"), Money::fromYuan(500));
  EXPECT_EQ(fee.asString("dxze"), u("壹仟陆佰元整"));
  EXPECT_EQ(fee.asString("sfr"), u("王五"));
  EXPECT_EQ(fee.asDate("expand9"), QDate(2024, 5, 18));
  EXPECT_EQ(rowText("select gn,dz,fw_code from log1"), u("中途补交费用/新增/A#101"));

  // A correction of no amount keeps the fee's balance and the house's.
  fee.edit();
  // Neither items nor amounts change, so the difference to post is 0. The document also keeps its
  // number instead of drawing a new one.
  fee.setValue("expand20", u("押金收据补开"));
  ASSERT_TRUE(extrafee::Save(dm, fee).posted);
  EXPECT_EQ(houseBalance(h), QString("20"));
  EXPECT_EQ(text("select dj_h from bfy"), QString("Bfd0000001"));
  // A corrected amount received is written in words again (one amount on the voucher) and gives
  // the fee's balance again: the house moves by its change.
  fee.edit();
  // ReceivedChanged isn't called here, so Save itself has to work out the balance and the words
  // again. The fee's balance goes from 20 to 120 + 1500 - 1700 = -80, and the house moves by that
  // change of -100, from 20 to -80.
  fee.setValue("hj", 1700);
  ASSERT_TRUE(extrafee::Save(dm, fee).posted);
  EXPECT_EQ(text("select dxze from bfy"), u("壹仟柒佰元整"));
  EXPECT_EQ(text("select yskye from bfy"), QString("-80"));
  EXPECT_EQ(houseBalance(h), QString("-80"));
  // Deleted, the fee takes back what it moved: the house owes the 120 it owed before.
  QString message;
  // Deleting reverses the fee's whole effect, its balance less what it brought in: -80 - (-80 -
  // 120) = 120.
  ASSERT_TRUE(extrafee::Delete(dm, fee, &message)) << message.toStdString();
  EXPECT_EQ(count("select count(*) from bfy"), 0);
  EXPECT_EQ(houseBalance(h), QString("120"));
  // Four rows stand for one new fee, two corrections and one deletion. The refused save at the
  // start left none.
  EXPECT_EQ(testdata::column(conn(), "select dz from log1 order by id", "dz"),
            QStringList({u("新增"), u("修改"), u("修改"), u("删除")}));
  EXPECT_EQ(rowText("select fw_code,zkhname from log1 where dz='删除'"), u("A#101/张三"));
}

TEST_F(ExtraFee, RefusedSavesWriteNothing) {
  const qlonglong h = house("101", 150);
  struct Case {
    const char* name;
    bool right;
    bool withHouse;
    const char* message;
  } cases[] = {{"no data right", false, true, "你没数据操作权力，不能操作数据！"},
               {"no house picked", true, false, "请选择房号！"}};
  for (const Case& c : cases) {
    dm.state.RightDataOperation = c.right;
    if (c.withHouse) {
      start(h);
    } else {
      // The state still names the house of the first case. Leaving out FillHouse is what leaves
      // the row without a house, so Save must look at the row and not at the state.
      extrafee::StartEntry(dm, row, Clock::now());
    }
    row.setValue("yj", 100);
    extrafee::ItemChanged(row);
    const extrafee::SaveResult r = extrafee::Save(dm, row);
    EXPECT_FALSE(r.posted) << c.name;
    EXPECT_EQ(r.message, u(c.message)) << c.name;
    EXPECT_EQ(count("select count(*) from bfy"), 0) << c.name;
    EXPECT_EQ(count("select count(*) from log1"), 0) << c.name;
    // The refusal has to come before the first write, so the fee, the audit row and the house
    // balance are checked together.
    EXPECT_EQ(houseBalance(h), QString("150")) << c.name;
  }
}

TEST_F(ExtraFee, RegisterListsByRangeOrByNumber) {
  // The first fee lies one day before the range searched below, and the next two on its first and
  // last day, so both ends of the range are tested as included.
  const qlonglong h = house("101");
  testdata::addExtraFee(conn(), h, "A#101", {{"expand9", "2024-04-30"}, {"dj_h", "Bfd0000001"}, {"khname", u("张三")}});
  testdata::addExtraFee(conn(), h, "A#101", {{"expand9", "2024-05-01 09:30:00"}, {"dj_h", "Bfd0000002"}, {"khname", u("张三")}});
  testdata::addExtraFee(conn(), h, "A#101", {{"expand9", "2024-05-31"}, {"dj_h", "Bfd0000003"}, {"khname", u("李四")}});
  testdata::addExtraFee(conn(), h, "B#7", {{"expand9", "2024-05-15"}, {"dj_h", "Bfd0000004"}, {"khname", u("王'五")}});
  struct Case {
    QString code, client, docNo;
    QStringList expected;
  } cases[] = {
      {"", "", "", {"Bfd0000002", "Bfd0000004", "Bfd0000003"}},
      {"A#", "", "", {"Bfd0000002", "Bfd0000003"}},
      {"", u("李"), "", {"Bfd0000003"}},
      {"", u("王'"), "", {"Bfd0000004"}},
      {"", "", "Bfd0000001", {"Bfd0000001"}},  // by number, whatever the dates say
  };
  // The lists are compared in order, so the sorting is tested too: Bfd0000004 of 15 May comes
  // before Bfd0000003 of 31 May. The client name with an apostrophe shows that the text is quoted
  // properly inside the SQL.
  for (const Case& c : cases) {
    const QString sql = extrafee::ListSql(QDate(2024, 5, 1), QDate(2024, 5, 31), c.code, c.client, c.docNo);
    EXPECT_EQ(testdata::column(conn(), sql, "dj_h"), c.expected) << sql.toStdString();
  }
}

// ---- Batch charging -------------------------------------------------------------------------

class BatchCharge : public BatchDm {};

TEST_F(BatchCharge, ChargesOnlyThisWindowsOpenTicksAndMovesOnlyTheirHouses) {
  // House 1: ticked, brought in 50 of its balance 50.       -> charged, balance 0
  // House 2: ticked, balance moved by an extra fee to 80.   -> charged, balance 80 - 0 = 80
  // House 3: not ticked.                                    -> untouched
  // House 4: ticked but paid at the cashier meanwhile, leaving a balance of 35 -> untouched
  // House 5: ticked only by another window (and in the shared column) -> untouched
  const qlonglong h1 = house("101", 50), h2 = house("102", 80), h3 = house("103", 10), h4 = house("104", 35),
                  h5 = house("105", 0);
  // Bill 1 was made at a new monthly rent of 900 and settles utilities up to 5 June.
  const qlonglong b1 = bill(h1, 850, 50, {{"fwzj_new", 900}, {"zjyxq_sd", "2024-06-05"}}),
                  b2 = bill(h2, 800, 0, {{"fwzj_new", 0}}), b3 = bill(h3, 810, 10), b4 = bill(h4, 800),
                  b5 = bill(h5, 800, 0, {{"isqdtf", true}});
  // Each window owns one Selection. Setting an id to false takes it out again, so b3 ends up
  // unticked.
  batch::Selection mine, theirs;
  for (qlonglong b : {b1, b2, b4}) mine.set(b, true);
  mine.set(b3, true);
  mine.set(b3, false);
  theirs.set(b5, true);
  // The bill is paid after it was ticked, so its id is still handed over. Charging has to look at
  // isover again and leave the cashier's amounts as they are.
  testdata::updateRow(conn(), "cb", b4, {{"isover", true}, {"ssje", 765}, {"yskye", 35}, {"cldate", "2024-05-17"}});

  int lastProgress = 0;
  // Progress counts bills dealt with, not bills charged: it reaches 3 of 3 although one was
  // already closed. Each call moves it on by exactly one.
  const batch::ChargeResult r = batch::ChargeBills(dm, mine.ids(), [&](int done, int total) {
    EXPECT_EQ(total, 3);
    EXPECT_EQ(done, lastProgress + 1);
    lastProgress = done;
  });
  EXPECT_EQ(lastProgress, 3);
  EXPECT_EQ(r.charged, 2);
  EXPECT_EQ(r.closedElsewhere, 1);
  EXPECT_TRUE(r.failures.isEmpty());
  EXPECT_TRUE(r.summary().contains(u("共收费 2 张"))) << r.summary().toStdString();
  EXPECT_TRUE(r.summary().contains(u("1 张单据已在别处收费"))) << r.summary().toStdString();

  // States are the columns joined by slashes, with nothing between two slashes for an empty one. A
  // charged bill is received in full and leaves 0, and its house's zjyxq moves from 20 May to 20
  // June. Untouched rows show that neither happened.
  struct Row {
    qlonglong bill, house;
    QString billState, houseState;
  } rows[] = {
      {b1, h1, u("True/850/0/2024-05-18/王五/捌佰伍拾元整"), "0/2024-06-20"},
      {b2, h2, u("True/800/0/2024-05-18/王五/捌佰元整"), "80/2024-06-20"},
      {b3, h3, u("False/0////"), "10/2024-05-20"},
      {b4, h4, u("True/765/35/2024-05-17//"), "35/2024-05-20"},
      {b5, h5, u("False/0////"), "0/2024-05-20"},
  };
  // Bill and house are checked side by side, because charging writes both: 50 - 50 = 0 for the
  // first house and 80 - 0 = 80 for the second.
  for (const Row& row : rows) {
    EXPECT_EQ(rowText("select isover,ssje,yskye,cldate,oprman_sf,dxze from cb where id=" + QString::number(row.bill)),
              row.billState)
        << row.bill;
    EXPECT_EQ(rowText("select yskye,zjyxq from baseinfo where id=" + QString::number(row.house)), row.houseState)
        << row.house;
  }
  // As at the cashier, the house takes the bill's utilities date and its new monthly rent.
  EXPECT_EQ(rowText("select zjyxq_sd,expand5 from baseinfo where id=" + QString::number(h1)), "2024-06-05/900");
  // Bill 2 has a new rent of 0, which doesn't replace the house's rent: expand5 reads 800.
  EXPECT_EQ(rowText("select expand5 from baseinfo where id=" + QString::number(h2)), "800");
  // Each charged bill has its own audit row, written with it.
  EXPECT_EQ(testdata::column(conn(), "select gn+'/'+dz+'/'+fw_code+'/'+czr as r from log1 order by id", "r"),
            QStringList({u("批量收费/收费/A#101/王五"), u("批量收费/收费/A#102/王五")}));
  EXPECT_EQ(count("select count(*) from cb where isqdtf=true"), 1);  // the other window's column tick stays
}

TEST_F(BatchCharge, ABillThatFailsIsRolledBackAloneAndListed) {
  const qlonglong h1 = house("101"), h2 = house("102"), h3 = house("103");
  const qlonglong b1 = bill(h1, 800), b2 = bill(h2, 800), b3 = bill(h3, 800);
  // The house update of A#102 fails after its bill was closed in the same transaction.
  conn().executeNative("create trigger refuse_102 before update on baseinfo when old.code='A#102' "
                       "begin select raise(abort, 'house locked'); end");
  const batch::ChargeResult r = batch::ChargeBills(dm, {b1, b2, b3});
  // The failure in the middle doesn't end the batch: the bill after it is still charged, so two of
  // three succeed.
  EXPECT_EQ(r.charged, 2);
  ASSERT_EQ(r.failures.size(), 1);
  EXPECT_EQ(r.failures[0].billId, b2);
  EXPECT_EQ(r.failures[0].houseCode, QString("A#102"));
  EXPECT_TRUE(r.summary().contains(u("1 张单据收费失败"))) << r.summary().toStdString();
  EXPECT_TRUE(r.summary().contains("A#102")) << r.summary().toStdString();
  EXPECT_EQ(testdata::column(conn(), "select iif(isover,'1','0') as s from cb order by id", "s"),
            QStringList({"1", "0", "1"}));
  // The amount in words is written when a bill is closed. Finding none shows that the bill's own
  // update was undone together with the house's.
  EXPECT_EQ(text("select iif(isnull(dxze),'',dxze) from cb where id=" + QString::number(b2)), QString());
}

// Balances are yuan with fen: charging bills that brought in 0.20 and 0.90 of a balance of 1.10
// leaves 0, not a binary remainder that the dashboard's "yskye>0" counts as arrears.
TEST_F(BatchCharge, TheHouseBalanceKeepsWholeFen) {
  // In binary floating point 1.1 - 0.2 - 0.9 leaves a tiny amount above 0. Both bills belong to
  // one house, so the second has to start from the balance the first one left.
  const qlonglong h = house("101", 1.1);
  const qlonglong b1 = bill(h, 800, 0.2), b2 = bill(h, 800, 0.9);
  EXPECT_EQ(batch::ChargeBills(dm, {b1, b2}).charged, 2);
  // The comparison is made by the database on the stored number, since a balance turned into text
  // could round the remainder away.
  EXPECT_EQ(count("select count(*) from baseinfo where yskye=0 and id=" + QString::number(h)), 1);
}

// A batch stopped after its first bill (the program killed, or the machine off): the bill it
// charged has its audit row, the others are untouched.
TEST_F(BatchCharge, ABatchStoppedHalfWayLeavesNoChargedBillWithoutItsAuditRow) {
  const qlonglong b1 = bill(house("101"), 800), b2 = bill(house("102"), 800);
  // A type of its own, so the check below passes only for the exception thrown here. The callback
  // runs once the first bill is done, and throwing from it leaves ChargeBills before the second.
  struct Stopped {};
  EXPECT_THROW(batch::ChargeBills(dm, {b1, b2}, [](int, int) { throw Stopped{}; }), Stopped);
  EXPECT_EQ(testdata::column(conn(), "select iif(isover,'1','0') as s from cb order by id", "s"),
            QStringList({"1", "0"}));
  EXPECT_EQ(rowText("select gn,dz,fw_code from log1"), u("批量收费/收费/A#101"));
  // Exactly one audit row for one charged bill. Rows collected and written at the end of the batch
  // would be missing here.
  EXPECT_EQ(count("select count(*) from log1"), 1);
}

TEST_F(BatchCharge, FiltersListAndTickByOfficeCodeAndBankAccount) {
  const qlonglong h1 = house("101", 0, u("甲")), h2 = house("102", 0, u("乙")), h3 = house("201", 0, u("丙"));
  // What tells a bank client from a cash client is the account number in expand19, which the
  // second client lacks.
  const qlonglong bank = testdata::addClient(conn(), {u("甲")}, {{"expand19", "6222 0001"}});
  const qlonglong cash = testdata::addClient(conn(), {u("乙")});
  const qlonglong b1 = bill(h1, 800, 0, {{"kh_id", bank}, {"glc", u("一区")}});
  const qlonglong b2 = bill(h2, 800, 0, {{"kh_id", cash}, {"glc", u("二区")}});
  const qlonglong b3 = bill(h3, 800, 0, {{"kh_id", cash}, {"glc", u("一区")}});
  bill(h3, 800, 0, {{"isover", true}});  // paid: never listed nor ticked
  using batch::Special;
  // The fields of a filter are the office, the house code and the kind of client. They narrow each
  // other: "A#10" matches A#101 and A#102 but not A#201, and asking for cash clients then leaves
  // b2 alone.
  struct Case {
    const char* name;
    batch::BillFilter filter;
    QList<qlonglong> expected;
  } cases[] = {
      {"everything", {}, {b1, b2, b3}},
      {"bank clients", {"", "", Special::WithBankAccount}, {b1}},
      {"cash clients", {"", "", Special::WithoutBankAccount}, {b2, b3}},
      {"office", {u("一区"), "", Special::None}, {b1, b3}},
      {"building code and cash", {"", "A#10", Special::WithoutBankAccount}, {b2}},
  };
  for (const Case& c : cases) {
    batch::Selection s;
    // Ticking and listing use the same filter and must find the same bills, or the operator would
    // charge bills that the list doesn't show.
    batch::SelectMatching(conn(), c.filter, s, true);
    EXPECT_EQ(s.ids(), c.expected) << c.name;
    QList<qlonglong> listed;
    for (const QString& id : testdata::column(conn(), batch::ListSql(c.filter), "id")) listed << id.toLongLong();
    EXPECT_EQ(listed, c.expected) << c.name;
    // The same call with false takes the ticks of the matching bills out again. As nothing else
    // was ticked, the selection ends up empty.
    batch::SelectMatching(conn(), c.filter, s, false);
    EXPECT_EQ(s.count(), 0) << c.name;
  }
  EXPECT_EQ(batch::SpecialFromText(u("银行帐号为空(即现金租户)")), Special::WithoutBankAccount);
  EXPECT_EQ(batch::SpecialFromText(u("不处理")), Special::None);
}

// ---- Batch approval -------------------------------------------------------------------------

class BatchApproval : public BatchDm {};

TEST_F(BatchApproval, StampsOnlyUnapprovedDocumentsOfTheRange) {
  const qlonglong h = house("101");
  using testdata::insertRow;
  // The table is kept with the id because ids are unique only within one table, and the documents
  // lie in five of them.
  struct Doc {
    const char* name;
    const char* table;
    qlonglong id;
    const char* approver;  // expected afterwards
  };
  // An empty approver stands for a fee nobody has approved yet.
  const auto fee = [&](const char* day, const char* approver) {
    return testdata::addExtraFee(conn(), h, "A#101", {{"expand9", day}, {"js_man", approver}});
  };
  // Each kind of document has its own date column: expand9 for fees and the baseinfo rows, cldate
  // for bills, tfdate for check-outs, kdrq for check-ins. The fee of 31 May at 20:00 shows that
  // the last day counts to its end. An approver already there stays, be it 上传 or another operator.
  const Doc docs[] = {
      {"fee on the first day", "bfy", fee("2024-05-01", ""), "王五"},
      {"fee on the last day, evening", "bfy", fee("2024-05-31 20:00:00", ""), "王五"},
      {"fee uploaded to the head office", "bfy", fee("2024-05-10", "上传"), "上传"},
      {"fee approved by another operator", "bfy", fee("2024-05-10", "赵六"), "赵六"},
      {"fee of the next month", "bfy", fee("2024-06-01", ""), ""},
      {"paid bill of the last day", "cb", bill(h, 800, 0, {{"isover", true}, {"cldate", "2024-05-31"}}), "王五"},
      {"open bill", "cb", bill(h, 800, 0, {{"cldate", "2024-05-20"}}), ""},
      {"check-out of the next day", "tf", testdata::addCheckout(conn(), h, "A#101", {{"tfdate", "2024-06-01"}}), ""},
      {"check-out in range", "tf", testdata::addCheckout(conn(), h, "A#101", {{"tfdate", "2024-05-02"}}), "王五"},
      {"expense", "baseinfo", insertRow(conn(), "baseinfo", {{"flag", 23}, {"expand9", "2024-05-05"}}), "王五"},
      {"other income", "baseinfo", insertRow(conn(), "baseinfo", {{"flag", 8}, {"expand9", "2024-05-05"}}), "王五"},
      {"booking deposit", "baseinfo", insertRow(conn(), "baseinfo", {{"flag", 29}, {"expand9", "2024-05-05"}}), "王五"},
      {"a house is no document", "baseinfo", insertRow(conn(), "baseinfo", {{"flag", 4}, {"expand9", "2024-05-05"}}), ""},
      {"check-in", "client_into", insertRow(conn(), "client_into", {{"kdrq", "2024-05-15"}, {"fw_id", h}}), "王五"},
  };
  const batch::ApprovalResult r = batch::BatchApprove(dm, QDate(2024, 5, 1), QDate(2024, 5, 31));
  ASSERT_FALSE(r.refused);
  EXPECT_TRUE(r.failures.isEmpty());
  // Eight of the documents are expected to end with 王五: two fees, one paid bill, one check-out,
  // three baseinfo rows and one check-in.
  EXPECT_EQ(r.approved, 8);
  EXPECT_EQ(r.summary(), u("批量审核成功！共审核 8 条数据。"));
  for (const Doc& d : docs) {
    // A document never approved may hold null or an empty text. The iif makes both read as empty,
    // so the expected value can be the same.
    EXPECT_EQ(text(QStringLiteral("select iif(isnull(js_man),'',js_man) from %1 where id=%2").arg(d.table).arg(d.id)),
              u(d.approver))
        << d.name;
  }
  EXPECT_EQ(text("select js_date from bfy where js_man='王五'"), QString("2024-05-18"));
  // A document that is passed over gets no approval date either, so the name and the date are
  // written together or not at all.
  EXPECT_EQ(text("select js_date from bfy where js_man='上传'"), QString());
}

TEST_F(BatchApproval, OneDayAndRefusedRanges) {
  const qlonglong h = house("101");
  testdata::addExtraFee(conn(), h, "A#101", {{"expand9", "2024-05-09"}});
  const qlonglong same = testdata::addExtraFee(conn(), h, "A#101", {{"expand9", "2024-05-10"}});
  testdata::addExtraFee(conn(), h, "A#101", {{"expand9", "2024-05-11"}});
  // The end lies before the start. The request is turned down as a whole, with a message and no
  // stamp, and not treated as a range that happens to hold nothing.
  const batch::ApprovalResult refused = batch::BatchApprove(dm, QDate(2024, 5, 11), QDate(2024, 5, 10));
  EXPECT_TRUE(refused.refused);
  EXPECT_EQ(refused.message, u("开始日期不能大于结束日期"));
  // In SQL a null compared with <> is not true, so this counts only rows with a real approver.
  EXPECT_EQ(count("select count(*) from bfy where js_man<>''"), 0);

  // Both ends are included, so the same date twice means that one day: the fees of the 9th and the
  // 11th stay unapproved.
  const batch::ApprovalResult day = batch::BatchApprove(dm, QDate(2024, 5, 10), QDate(2024, 5, 10));
  EXPECT_EQ(day.approved, 1);
  EXPECT_EQ(testdata::column(conn(), "select id from bfy where js_man<>''", "id"), QStringList({QString::number(same)}));
}

}  // namespace
