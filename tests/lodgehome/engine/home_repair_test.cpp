// lodgehome's data repair: what each stage writes, a failing stage named with the later ones
// not run, and stored names kept when the client row is gone.
#include <gtest/gtest.h>

#include "lodgehome/engine/home_repair.h"
#include "platform/db/db.h"
#include "support/test_data.h"

namespace {

using testdata::u;

// Seeds a fresh database with rows that contradict each other and keeps their ids, so that each
// test can run RunHomeRepair and read single fields back with value(). The let house is flagged
// vacant and the vacant one let, copied names and codes are stale, one client row is deleted, and
// one record has no number. The tests name these ids in their SQL, so a change to a seeded value
// also changes what they expect.
struct HomeRepairTest : ::testing::Test {
  std::unique_ptr<db::Connection> db = testdata::freshDb();
  qlonglong type = 0, let = 0, vacant = 0, orphanHouse = 0, client = 0, coTenant = 0, income = 0, numbered = 0;
  QString id(qlonglong v) { return QString::number(v); }
  QString value(const QString& sql) { return testdata::text(*db, sql); }

  void SetUp() override {
    type = testdata::insertRow(*db, "baseinfo", {{"flag", 13}, {"code", u("公寓")}});
    testdata::House h;
    h.state = testdata::HouseState::Let;
    // The house is created as let, with a tenancy, while expand10 is overridden to false. The
    // repair has to derive True from the tenancy.
    let = testdata::addHouse(*db, h, {{"expand8", type}, {"expand10", false}, {"expand30", u("东区")}});
    // The client id is read back from the tenancy row that addHouse wrote with the house. Had
    // there been no such row, value(0) would be empty and the id 0.
    client = testdata::column(*db, "select kh_id from client_into where fw_id=" + id(let), "kh_id").value(0).toLongLong();
    // Name and phone change only on the client row, after the tenancy exists, so its copies can
    // match only once the repair has carried them over.
    testdata::updateRow(*db, "baseinfo", client, {{"name", u("张三丰")}, {"expand4", "139"}, {"expand8", let}});
    testdata::updateRow(*db, "baseinfo", let, {{"code", u("B#9")}});   // code changed after the check-in
    testdata::Bill bill;
    bill.houseId = let;
    testdata::addBill(*db, bill, {{"istrue", true}, {"kh_id", client}});
    testdata::House v;
    v.room = "102";
    // The opposite contradiction: expand10 says let, but the only tenancy this house gets is the
    // ended one below.
    vacant = testdata::addHouse(*db, v, {{"expand10", true}});
    // A tenancy and an open bill whose client row was deleted.
    h.room = "103";
    h.tenant = u("李四");
    // h still has the Let state from the first house, so this one gets a tenancy too.
    orphanHouse = testdata::addHouse(*db, h);
    // The id must be fetched while the links are intact; the client row itself goes at the end of
    // SetUp.
    const qlonglong gone = testdata::column(*db, "select kh_id from client_into where fw_id=" + id(orphanHouse), "kh_id")
                               .value(0).toLongLong();
    db->execute("update client_into set lxdh='137' where fw_id=" + id(orphanHouse));
    testdata::Bill orphanBill;
    orphanBill.houseId = orphanHouse;
    orphanBill.tenant = u("李四");
    testdata::addBill(*db, orphanBill, {{"istrue", true}, {"kh_id", gone}, {"lxdh", "137"}});
    // A current client who was the third co-tenant of a finished tenancy only.
    coTenant = testdata::addClient(*db, {}, {{"expand8", 77}});
    testdata::Tenancy old;
    old.houseId = vacant;
    old.houseCode = "A#102";
    old.active = false;
    old.start = QDate(2023, 3, 5);
    // The client is linked through kh_id3 alone, so a repair that looked only at kh_id would leave
    // him without house and start date.
    testdata::addTenancy(*db, old, {{"kh_id3", coTenant}});
    // No expand24 here, so the repair fills in the row's own id; the next row already has 5 and
    // must keep it.
    income = testdata::insertRow(*db, "baseinfo", {{"flag", 8}, {"name", "x"}});
    numbered = testdata::insertRow(*db, "baseinfo", {{"flag", 23}, {"name", "y"}, {"expand24", 5}});
    db->execute("delete from baseinfo where id=" + id(gone));  // last, so that no later row takes its id
  }
};

TEST_F(HomeRepairTest, EachStageWritesItsLinks) {
  std::vector<int> stages;
  // The first callback receives the number of each finished stage; the second is left empty.
  const HomeRepairResult r = RunHomeRepair(*db, {[&](int s) { stages.push_back(s); }, {}});
  ASSERT_TRUE(r.ok()) << r.error.toStdString();
  EXPECT_EQ(stages, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  const struct {
    const char* what;
    QString sql;
    QString expected;
  } cases[] = {
      {"house type", "select fwlx from baseinfo where id=" + id(let), u("公寓")},
      {"let by its tenancy", "select expand10 from baseinfo where id=" + id(let), "True"},
      {"vacant without one", "select expand10 from baseinfo where id=" + id(vacant), "False"},
      {"tenant name", "select zkhname from client_into where istrue=true and fw_id=" + id(let), u("张三丰")},
      {"tenant phone", "select lxdh from client_into where istrue=true and fw_id=" + id(let), "139"},
      {"bill contact", "select lxr from cb where fw_id=" + id(let), u("张三丰")},
      {"missing client keeps the name", "select zkhname from client_into where fw_id=" + id(orphanHouse), u("李四")},
      {"missing client keeps the phone", "select lxdh from client_into where fw_id=" + id(orphanHouse), "137"},
      {"missing client keeps the bill's name", "select lxr from cb where fw_id=" + id(orphanHouse), u("李四")},
      {"missing client keeps the bill's phone", "select lxdh from cb where fw_id=" + id(orphanHouse), "137"},
      {"tenancy house code", "select fw_code from client_into where istrue=true and fw_id=" + id(let), u("B#9")},
      {"tenancy office", "select glc from client_into where istrue=true and fw_id=" + id(let), u("东区")},
      {"bill house code", "select fw_code from cb where fw_id=" + id(let), u("B#9")},
      {"co-tenant's house", "select js_man from baseinfo where id=" + id(coTenant), "A#102"},
      {"co-tenant's start", "select zjyxq from baseinfo where id=" + id(coTenant), "2023-03-05"},
      {"unnumbered gets its id", "select expand24 from baseinfo where id=" + id(income), id(income)},
      {"numbered keeps its number", "select expand24 from baseinfo where id=" + id(numbered), "5"},
  };
  // EXPECT rather than ASSERT, so one wrong field does not hide the others, and c.what tells which
  // link failed.
  for (const auto& c : cases) EXPECT_EQ(value(c.sql), c.expected) << c.what;
}

// After a room change the client's house and start date are those of his active stay, even where
// he is only a co-tenant there; without an active stay, those of his newest ended one.
TEST_F(HomeRepairTest, AClientsCurrentHouseIsThatOfHisActiveOrElseNewestStay) {
  const qlonglong moved = testdata::addClient(*db, {}, {{"expand8", 77}});
  const qlonglong left = testdata::addClient(*db, {}, {{"expand8", 77}});
  // The column varies by row, so the same client can be main tenant in one stay and co-tenant in
  // another.
  const struct {
    qlonglong client;
    const char* column;
    const char* house;
    bool active;
    QDate start;
  } stays[] = {
      {moved, "kh_id", "1#102", false, QDate(2024, 2, 1)},
      {moved, "kh_id2", "2#201", true, QDate(2024, 5, 1)},
      {left, "kh_id", "4#102", false, QDate(2023, 1, 1)},
      {left, "kh_id", "4#101", false, QDate(2024, 3, 1)},
  };
  // The stays carry only fw_code and no fw_id, so the expected house can come only from the code.
  // For the client who left, 4#101 is the newer stay although it sorts before 4#102.
  for (const auto& s : stays)
    testdata::insertRow(*db, "client_into", {{s.column, s.client}, {"fw_code", QString::fromLatin1(s.house)},
                                             {"istrue", s.active}, {"startdate", s.start}});
  ASSERT_TRUE(RunHomeRepair(*db, {}).ok());
  // House and date are joined into one value, so a house from one stay paired with the date of
  // another fails.
  EXPECT_EQ(value("select js_man||'|'||zjyxq from baseinfo where id=" + id(moved)), "2#201|2024-05-01");
  EXPECT_EQ(value("select js_man||'|'||zjyxq from baseinfo where id=" + id(left)), "4#101|2024-03-01");
}

TEST_F(HomeRepairTest, AFailingStageIsNamedAndTheLaterStagesDoNotRun) {
  // The trigger aborts the first update of a cb row, which makes stage 3 fail while stages 1 and 2
  // pass. It fires per row, so it depends on the bills seeded in SetUp.
  db->executeNative(QStringLiteral("create temp trigger refuse before update on cb begin "
                                   "select raise(abort,'cb locked'); end"));
  std::vector<int> stages;
  const HomeRepairResult r = RunHomeRepair(*db, {[&](int s) { stages.push_back(s); }, {}});
  EXPECT_EQ(r.failedStage, 3);
  EXPECT_EQ(r.stageName, u("未收帐单联系人"));
  // The database's own message must reach the result, not just the stage name.
  EXPECT_TRUE(r.error.contains("cb locked")) << r.error.toStdString();
  // Stage 3 is absent because the callback runs only after a stage has succeeded.
  EXPECT_EQ(stages, (std::vector<int>{1, 2}));
  EXPECT_EQ(value("select zkhname from client_into where istrue=true and fw_id=" + id(let)), u("张三丰"));  // stage 2 kept
  EXPECT_EQ(value("select fw_code from client_into where istrue=true and fw_id=" + id(let)), "A#101");    // 4 not run
  EXPECT_EQ(value("select expand24 from baseinfo where id=" + id(income)), "");                          // 6 not run
}

}  // namespace
