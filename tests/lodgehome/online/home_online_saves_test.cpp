// The tenancy saves of lodgehome against its online service: the tenant upload after a check-in or
// check-out never holds the save, whether the service answers, refuses or stalls; the blacklist
// question before a client is stored refuses the save, with its message, once the service's
// time-out has passed.
#include <gtest/gtest.h>

#include "common/billing/checkin/checkin.h"
#include "common/billing/checkout/checkout.h"
#include "common/clients/client_import.h"
#include "common/houses/u_df.h"
#include "lodgehome/engine/dm_home.h"
#include "lodgehome/online/online_session.h"
#include "online_fixture.h"
#include "platform/core/clock.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"
#include "support/test_support.h"

using namespace onlinetest;

namespace {

enum class Service { Answering, Refusing, Stalling };

const char* name(Service s) {
  switch (s) {
    case Service::Answering: return "answering";
    case Service::Refusing: return "refusing";
    case Service::Stalling: return "stalling";
  }
  return "";
}

// Vacant house 7 "A#101" and client 21 张三 with phone and ID number; the data module reports
// through a session on the fixture's server, whose time-outs are short.
class HomeOnlineSaves : public OnlineFixture {
 protected:
  void SetUp() override {
    OnlineFixture::SetUp();
    Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(10, 0)));
    prepare(kUploadTimeOutMs);
  }
  void TearDown() override {
    server.setRefuseConnections(false);
    server.setStall(false);
    session.reset();
    row.reset();
    Clock::reset();
  }

  // A new data file and session; the service's switches off.
  void prepare(int timeOutMs) {
    server.setRefuseConnections(false);
    server.setStall(false);
    session.reset();
    row.reset();
    dm = std::make_unique<THomeDM>();
    row = std::make_unique<db::Query>();
    auto c = testdata::freshDb();
    testdata::House h;
    h.id = 7;
    h.rent = 900;
    testdata::addHouse(*c, h);
    testdata::Client cl;
    cl.name = u("张三");
    cl.phone = QStringLiteral("13911112222");
    cl.idNumber = QStringLiteral("110101199001011234");
    testdata::addClient(*c, cl, {{"id", 21}});
    dm->AttachConnection(std::move(c));
    ASSERT_TRUE(dm->OpenStartupDatasets());
    dm->state.Product = ProductKind::Home;
    dm->state.RightDataOperation = true;
    dm->state.OperatorName = u("王五");
    dm->settings.DefaultSettleDay = QStringLiteral("-1");
    session = std::make_unique<OnlineSession>(dir.path());
    session->state().endpoint.connectTimeoutMs = timeOutMs;
    session->state().endpoint.callTimeoutMs = timeOutMs;
    session->state().LocationPageUrl.clear();
    AttachOnlineSession(*dm, session.get());
  }

  void serve(Service s) {
    if (s == Service::Refusing) server.setRefuseConnections(true);
    if (s == Service::Stalling) server.setStall(true);
  }
  checkin::SaveResult checkIn() {
    const auto policy = checkin::CheckinPolicy::forProduct(ProductKind::Home);
    EXPECT_EQ(checkin::NewCheckinRow(*dm, *row, "7", policy), QString());
    row->setValue("kh_id", 21);
    row->setValue("zkhname", u("张三"));
    row->setValue("lxdh", QStringLiteral("13911112222"));
    row->setValue("sfzh", QStringLiteral("110101199001011234"));
    return checkin::SaveCheckin(*dm, *row, policy);
  }
  checkout::Result checkOut() {
    dm->state.CurHouseId = "7";
    dm->state.CurHouseCode = "A#101";
    checkout::ResetReadings(dm->state);
    const auto policy = checkout::CheckoutPolicy::forProduct(ProductKind::Home);
    db::Query out;
    QString message;
    EXPECT_TRUE(checkout::StartCheckout(*dm, out, &message, policy)) << message.toStdString();
    return checkout::FinishCheckout(*dm, out, policy);
  }
  qlonglong count(const QString& sql) { return dm->connection()->scalar(sql).toLongLong(); }

  // A stalled upload would hold a save that waited on it this long.
  static constexpr int kUploadTimeOutMs = 2000;
  static constexpr int kBlacklistTimeOutMs = 300;
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  std::unique_ptr<THomeDM> dm;
  std::unique_ptr<db::Query> row;
  std::unique_ptr<OnlineSession> session;
};

// Whatever the service does, the check-in, the check-out and a booking are stored at once and
// nothing is shown; an answering service receives the three as typed fields.
TEST_F(HomeOnlineSaves, UploadsNeverHoldTheSave) {
  for (Service s : {Service::Answering, Service::Refusing, Service::Stalling}) {
    SCOPED_TRACE(name(s));
    prepare(kUploadTimeOutMs);
    serve(s);
    const int before = server.uploads().size();
    checkin::SaveResult in;
    const qint64 inMs = timed([&] { in = checkIn(); });
    ASSERT_TRUE(in.saved) << in.message.toStdString();
    EXPECT_LT(inMs, kUploadTimeOutMs / 2);  // the save never waited on the service
    EXPECT_EQ(count("select count(*) from baseinfo where id=7 and expand10=true"), 1);
    checkout::Result out;
    const qint64 outMs = timed([&] { out = checkOut(); });
    ASSERT_EQ(out.status, checkout::Result::Status::Posted) << out.message.toStdString();
    EXPECT_LT(outMs, kUploadTimeOutMs / 2);
    EXPECT_EQ(count("select count(*) from client_into where istrue=true"), 0);
    BookingEntry booking;
    booking.booker = u("赵六");
    booking.phone = QStringLiteral("13700000000");
    booking.date = Clock::today();
    booking.houseId = QStringLiteral("7");
    booking.houseCode = QStringLiteral("A#101");
    bool booked = false;
    const qint64 bookMs = timed([&] { booked = SaveBooking(*dm, booking); });
    EXPECT_TRUE(booked) << dialogs.lastMessage().toStdString();
    EXPECT_LT(bookMs, kUploadTimeOutMs / 2);
    EXPECT_TRUE(session->worker().waitIdle(5 * kUploadTimeOutMs));
    EXPECT_TRUE(dialogs.shown().empty());
    const auto uploads = server.uploads().mid(before);
    if (s == Service::Answering) {
      ASSERT_EQ(uploads.size(), 3);
      EXPECT_EQ(uploads[0].kind, 1);
      EXPECT_EQ(uploads[0].name, u("张三"));
      EXPECT_EQ(uploads[0].idNo, QStringLiteral("110101199001011234"));
      EXPECT_EQ(uploads[0].phone, QStringLiteral("13911112222"));
      EXPECT_EQ(uploads[1].kind, 2);
      EXPECT_EQ(uploads[2].kind, 3);
      EXPECT_EQ(uploads[2].name, u("赵六"));
    } else {
      EXPECT_TRUE(uploads.isEmpty());
    }
  }
}

// The blacklist question of a client save: an answering service with the client not listed lets
// the save go on; a refusing or stalling one stops it with the message, after no more than the
// time-outs.
TEST_F(HomeOnlineSaves, BlacklistUnreachableStopsTheClientSaveWithinTheTimeOut) {
  for (Service s : {Service::Answering, Service::Refusing, Service::Stalling}) {
    SCOPED_TRACE(name(s));
    prepare(kBlacklistTimeOutMs);
    session->state().AllianceEnabled = QStringLiteral("1");
    serve(s);
    const int before = dialogs.messages().size();
    bool allowed = false;
    const qint64 ms =
        timed([&] { allowed = dm->AllowsClientRegistration(u("李四"), QStringLiteral("440301199001011234")); });
    EXPECT_LT(ms, 2 * kBlacklistTimeOutMs + 1000);
    if (s == Service::Answering) {
      EXPECT_TRUE(allowed);
      EXPECT_EQ(dialogs.messages().size(), before);
    } else {
      EXPECT_FALSE(allowed);
      ASSERT_EQ(dialogs.messages().size(), before + 1);
      EXPECT_TRUE(dialogs.lastMessage().startsWith(u("黑名单查询失败,无法确认该客户是否在黑名单中,客户资料没有保存")))
          << dialogs.lastMessage().toStdString();
    }
  }
}

// The workbook import registers new clients too: with the alliance on, each row is looked up
// first, and a listed one that the user does not let through stops the import with nothing
// written.
TEST_F(HomeOnlineSaves, TheClientImportAsksTheBlacklistForEveryRow) {
  prepare(kBlacklistTimeOutMs);
  session->state().AllianceEnabled = QStringLiteral("1");
  server.addBlacklisted(u("李四"), QStringLiteral("440301199001011234"), u("拖欠租金"));
  const QList<clients::ImportRow> rows = {{u("王五"), QStringLiteral("13700000000"), QStringLiteral("440301199001015678")},
                                          {u("李四"), QStringLiteral("13800000000"), QStringLiteral("440301199001011234")}};
  const qlonglong before = count("select count(*) from baseinfo where flag=2");
  dialogs.answerNo();
  try {
    clients::SaveImportedClients(*dm, rows);
    ADD_FAILURE() << "the import went on";
  } catch (const db::Error& e) {
    EXPECT_TRUE(e.message().contains(u("第2条数据（李四）"))) << e.message().toStdString();
  }
  EXPECT_EQ(count("select count(*) from baseinfo where flag=2"), before);
  ASSERT_FALSE(dialogs.shown().empty());
  EXPECT_EQ(dialogs.shown().back().kind, ui::ShownDialog::Question);

  dialogs.answerYes();
  EXPECT_EQ(clients::SaveImportedClients(*dm, rows).ids.size(), 2);
  EXPECT_EQ(count("select count(*) from baseinfo where flag=2"), before + 2);
}

}  // namespace
