// The listing helpers and the promotion window's publishing of ticked houses.
#include <gtest/gtest.h>

#include "lodgehome/online/web_promotion.h"
#include "publishing_fixture.h"

using namespace onlinetest;

namespace {

TEST(ListingHelpers, RentBandsTakeEachBoundIntoTheHigherBand) {
  // A bound belongs to the band above it: 500 gives 500-1000, while 499.99 stays below. Text that
  // is not taken as a rent, such as an empty string, full-width digits or 1e20, falls into the
  // lowest band, whereas the comma in "2,500" is skipped and gives 2000-3000.
  const QList<std::pair<QString, const char*>> cases = {
      {"", "500以下"},           {"abc", "500以下"},        {"499.99", "500以下"},     {"500", "500-1000"},
      {"999", "500-1000"},       {"1000", "1000-2000"},    {"2000", "2000-3000"},     {"3000", "3000-5000"},
      {"5000", "5000-8000"},     {"8000", "8000-10000"},   {"9999.5", "8000-10000"},  {"10000", "1万以上"},
      {"2,500", "2000-3000"},    {"２５００", "500以下"},  {"1e20", "500以下"},
  };
  for (const auto& [rent, band] : cases) EXPECT_EQ(RentBand(rent), u(band)) << rent.toStdString();
}

TEST(ListingHelpers, DistrictsFollowTheCity) {
  EXPECT_EQ(DistrictsOfCity(u("北京")).size(), 18);
  EXPECT_EQ(DistrictsOfCity(u("北京")).last(), u("密云县"));
  EXPECT_EQ(DistrictsOfCity(u("广州")).first(), u("荔湾区"));
  EXPECT_EQ(DistrictsOfCity(u("南京")).size(), 11);
  const QStringList shenzhen = {u("福田区"), u("罗湖区"), u("南山区"), u("盐田区"), u("宝安区"), u("龙岗区")};
  EXPECT_EQ(DistrictsOfCity(u("深圳")), shenzhen);
  // Shenzhen's list is the fallback for a city without one of its own and for an empty city.
  EXPECT_EQ(DistrictsOfCity(u("上海")), shenzhen);
  EXPECT_EQ(DistrictsOfCity(QString()), shenzhen);
}

TEST(ListingHelpers, HouseKindCheckAcceptsPartsOfAllowedWords) {
  EXPECT_TRUE(HouseKindSupported(u("一房一厅")));
  // Part of an allowed word is enough, so 一房 passes because 一房一厅 is allowed. The empty string is
  // part of every string and therefore needs a refusal of its own.
  EXPECT_TRUE(HouseKindSupported(u("一房")));
  EXPECT_FALSE(HouseKindSupported(QString()));
  EXPECT_FALSE(HouseKindSupported(u("别墅")));
}

TEST(ListingHelpers, RowColoursLaterRulesWin) {
  const QDate today(2026, 5, 20);
  struct Case {
    bool let;
    QDate paidTo;
    double balance;
    ListingRowStyle style;
  };
  // With today as May 20, a let house paid to May 25 is green, and one paid to May 20 or May 17 is
  // pink, so the last paid day already counts as due. A vacant house ignores the past date but
  // turns pink on a balance of 10. A let house with no paid-to date stays white, even with that
  // balance.
  const Case cases[] = {
      {true, today.addDays(5), 0, ListingRowStyle::Green},
      {true, today, 0, ListingRowStyle::Pink},
      {true, today.addDays(-3), 0, ListingRowStyle::Pink},
      {false, today.addDays(-3), 0, ListingRowStyle::White},
      {false, today.addDays(5), 10, ListingRowStyle::Pink},
      {true, QDate(), 10, ListingRowStyle::White},
      {true, QDate(), 0, ListingRowStyle::White},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListingRowStyleOf(c.let, c.paidTo, c.balance, today), c.style)
        << c.let << " " << c.paidTo.toString().toStdString() << " " << c.balance;
  }
  EXPECT_EQ(ListingRowBackground(ListingRowStyle::Green), 0xC0DCC0u);
  EXPECT_EQ(ListingRowBackground(ListingRowStyle::Pink), 0xF1C9D5u);
  EXPECT_EQ(ListingRowBackground(ListingRowStyle::White), 0xFFFFFFu);
}

using ListingSave = PublishingFixture;

TEST_F(ListingSave, ChecksInOrderAndRefusesAnotherHousesTitle) {
  const qlonglong mine = addListed("101", u("我的房"));
  addListed("102", u("别人's房"));
  db::Query q(db.get());
  q.open(QStringLiteral("select * from baseinfo where id=%1").arg(mine));
  // The baseline is read back from a complete row and must pass, so each case below fails for the
  // one field it changes.
  const Listing ok = ListingFromRow(q);
  // The third argument is the title the house has now, and keeping it is no duplicate.
  EXPECT_EQ(ListingProblem(*db, ok, u("我的房")), QString());
  struct Case {
    std::function<void(Listing&)> change;
    const char* message;
  };
  // Blanks count as empty, as the title of two spaces and the qy of one show. The last title holds
  // an apostrophe, which the search for duplicates has to cope with.
  const Case cases[] = {
      {[](Listing& l) { l.title = QStringLiteral("  "); }, "请输入房源标题！"},
      {[](Listing& l) { l.list.clear(); }, "请选择房型！"},
      {[](Listing& l) { l.qy = QStringLiteral(" "); }, "请选择所在区域！"},
      {[](Listing& l) { l.body.clear(); }, "请输入房源推广详细说明，提高房屋推广效率！"},
      {[](Listing& l) { l.fwlx = u("别墅"); }, "请输入房屋类型，你现在的房屋类型系统不支持！"},
      {[](Listing& l) { l.fwlx.clear(); }, "请输入房屋类型，你现在的房屋类型系统不支持！"},
      {[](Listing& l) { l.title = u("别人's房"); }, "该【房源标题】已经存在,请输入其他的房源标题！"},
  };
  for (const Case& c : cases) {
    Listing l = ok;
    c.change(l);
    EXPECT_EQ(ListingProblem(*db, l, u("我的房")), u(c.message)) << c.message;
  }
  Listing renamed = ok;
  renamed.title = u("新标题");
  EXPECT_EQ(ListingProblem(*db, renamed, u("我的房")), QString());
}

// The typed rent and area are stored as read ("1,500" as "1500"), or refused with the box named.
TEST(ListingSaveNumbers, RentAndAreaAreStoredAsRead) {
  // An accepted number is written back in plain form: the comma and outer spaces go, and an empty
  // area becomes 0. On a refusal both texts stay as typed. Exponents, full-width digits and inf
  // are refused.
  const struct {
    const char* rent;
    const char* area;
    const char* refusal;
    const char* rentKept;
    const char* areaKept;
  } cases[] = {
      {"1,500", "1,234.5", "", "1500", "1234.5"},
      {" 800 ", "", "", "800", "0"},
      {"1e20", "30", "房屋租金输入不正确,请输入数值型!", "1e20", "30"},
      {"１５００", "30", "房屋租金输入不正确,请输入数值型!", "１５００", "30"},
      {"1500", "inf", "面积输入不正确,请输入数值型!", "1500", "inf"},
  };
  for (const auto& c : cases) {
    Listing l;
    l.expand5 = u(c.rent);
    l.expand1 = u(c.area);
    EXPECT_EQ(ReadListingNumbers(l), u(c.refusal)) << c.rent << " " << c.area;
    EXPECT_EQ(l.expand5, u(c.rentKept));
    EXPECT_EQ(l.expand1, u(c.areaKept));
  }
}

using TickedPublishing = PublishingFixture;

TEST_F(TickedPublishing, AcceptedRefusedSkippedAndLetHousesEachGetTheirAnswer) {
  const qlonglong good = addListed("101", u("好房"), {{"xztg", true}});
  const qlonglong bad = addListed("102", u("坏房"), {{"xztg", true}});
  const qlonglong today = addListed("103", u("今天的房"), {{"xztg", true}, {"www_date", QDate(2026, 5, 20)}});
  const qlonglong untitled = addListed("104", QString(), {{"xztg", true}});
  addListed("105", u("没勾选"));
  testdata::House let;
  let.room = QStringLiteral("106");
  let.state = testdata::HouseState::Let;
  const qlonglong letHouse = testdata::addHouse(*db, let, {{"title", u("出租了")}, {"xztg", true}});
  server.refuseListingsTitled(u("坏房"), u("重复标题"));

  OnlineService service(state);
  QList<int> positions;
  // Six houses exist but 105 is not ticked, so n is 5 and the callback gets positions 0 to 4;
  // ticked houses that are passed over are counted too.
  const PublishOutcome out = PublishTickedHouses(*db, service, [&](int p, int n) {
    positions << p;
    EXPECT_EQ(n, 5);
  });
  EXPECT_EQ(positions, (QList<int>{0, 1, 2, 3, 4}));
  // Sent are 好房 and 坏房; the other three ticked houses are turned down without being sent and get a
  // line instead.
  EXPECT_EQ(out.sent, 2);
  EXPECT_EQ(out.accepted, 1);
  EXPECT_EQ(out.lines, (QStringList{u("房号：A#102发布被拒绝：重复标题"), u("房号：A#103今天已经发布，明天再发吧！"),
                                    u("房号：A#104没有房源标题，发送失败"), u("房号：A#106已经出租，不能发布")}));
  // One accepted house is enough for the success message; the refusal is left to the lines.
  EXPECT_EQ(out.message(), u("房源发布成功，等待审核，每天审核时间为中午12点和晚上12点！"));
  EXPECT_EQ(out.caption(), u("提示信息"));
  EXPECT_EQ(wwwDate(good), QStringLiteral("2026-05-20 10:30:15"));
  // A refused house keeps an empty www_date, so the date does not bar it from another try the same
  // day, unlike 103, whose date is today.
  EXPECT_EQ(wwwDate(bad), QString());
  EXPECT_EQ(wwwDate(today), QStringLiteral("2026-05-20"));
  EXPECT_EQ(wwwDate(untitled), QString());
  EXPECT_EQ(wwwDate(letHouse), QString());
  EXPECT_EQ(testdata::column(*db, QStringLiteral("select title from fbls"), "title"), QStringList{u("好房")});
  EXPECT_EQ(server.listings().size(), 1);
}

TEST_F(TickedPublishing, SuccessOnlyWhenSomethingWasAccepted) {
  addListed("101", u("坏房1"), {{"xztg", true}});
  addListed("102", u("坏房2"), {{"xztg", true}});
  server.refuseListingsTitled(u("坏房"), u("审核不通过"));
  OnlineService service(state);
  PublishOutcome out = PublishTickedHouses(*db, service);
  EXPECT_EQ(out.accepted, 0);
  EXPECT_EQ(out.message(), u("房源发布失败，请联系供应商！"));
  EXPECT_EQ(out.caption(), u("错误提示"));
  EXPECT_EQ(logged(), 0);

  // Nothing sent at all: no verdict, only the lines.
  db->execute(QStringLiteral("update baseinfo set title='' where flag=4"));
  // The ticks outlast the first run, so the second still finds both houses and gives each a line
  // for its missing title.
  out = PublishTickedHouses(*db, service);
  EXPECT_EQ(out.sent, 0);
  EXPECT_EQ(out.message(), QString());
  EXPECT_EQ(out.lines.size(), 2);
}

TEST_F(TickedPublishing, NothingTickedOrNoServiceSendsNothing) {
  const qlonglong house = addListed("101", u("好房"));
  OnlineService service(state);
  EXPECT_TRUE(PublishTickedHouses(*db, service).noneTicked);
  db->execute(QStringLiteral("update baseinfo set xztg=true where id=%1").arg(house));
  server.stop();
  const PublishOutcome out = PublishTickedHouses(*db, service);
  EXPECT_TRUE(out.connectFailed);
  EXPECT_EQ(wwwDate(house), QString());
}

TEST_F(TickedPublishing, ABrokenLinkListsTheHousesNotSent) {
  addListed("101", u("房一"), {{"xztg", true}});
  addListed("102", u("房二"), {{"xztg", true}});
  state.endpoint.callTimeoutMs = 300;
  OnlineService service(state);
  // Connected while the service still answers, so the stall strikes the first listing's call and
  // not the connecting.
  ASSERT_TRUE(service.Connect());
  server.setStall(true);
  PublishOutcome out;
  const qint64 ms = timed([&] { out = PublishTickedHouses(*db, service); });
  EXPECT_LT(ms, 1500);  // one time-out, not one per house
  // The house whose call timed out counts as sent although no answer came; the second is not
  // tried, and its line says 没有发送 where the first says 发送失败.
  EXPECT_EQ(out.sent, 1);
  EXPECT_EQ(out.accepted, 0);
  ASSERT_EQ(out.lines.size(), 2);
  EXPECT_TRUE(out.lines[0].startsWith(u("房号：A#101发送失败："))) << out.lines[0].toStdString();
  EXPECT_TRUE(out.lines[1].startsWith(u("房号：A#102没有发送："))) << out.lines[1].toStdString();
  EXPECT_EQ(logged(), 0);
}

}  // namespace
