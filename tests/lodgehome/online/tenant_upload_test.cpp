// Tenant uploads: typed fields in the background, dropped silently when anything fails.
#include <gtest/gtest.h>

#include "lodgehome/online/service_worker.h"
#include "lodgehome/online/tenant_upload.h"
#include "lodgepatch/http_server_fixture.h"
#include "online_fixture.h"

#include <QThread>

using namespace onlinetest;

namespace {

// Stands a small web page beside the service, because an upload carries the location text read
// from LocationPageUrl. The worker uploads in the background, so a test calls waitIdle before it
// looks at what arrived.
class TenantUploads : public OnlineFixture {
 protected:
  void SetUp() override {
    OnlineFixture::SetUp();
    HttpTestServer::Behaviour b;
    // The uploads are expected to carry "广东省深圳市 - 电信" and a line end, so the span tags, the
    // leading label and the &nbsp; entities all have to go, with one space left on either side of
    // the dash.
    b.body = u("<span>查询结果： 广东省深圳市&nbsp; -&nbsp; 电信</span>").toUtf8();
    page = std::make_unique<HttpTestServer>(b);
    state.LocationPageUrl = QStringLiteral("http://") + page->address() + QStringLiteral("/ip");
  }
  std::unique_ptr<HttpTestServer> page;
  // Declared after page, so it is destroyed first: a job still running then finds the page and the
  // base fixture's members alive.
  ServiceWorker worker;
};

TEST_F(TenantUploads, TheThreeKindsArriveAsTypedFields) {
  // Quotes, a backslash and Chinese would each break or change a statement built as text.
  const QString name = u("O'Neil \"老王\" 李\\四');drop table x;--");
  ASSERT_TRUE(UploadTenant(worker, state, {name, QStringLiteral("44030119900101123X"), QStringLiteral("138'0013"),
                                           TenantUpload::CheckIn}));
  ASSERT_TRUE(UploadTenant(worker, state, {u("张三"), QStringLiteral("440301199001011234"),
                                           QStringLiteral("13800138000"), TenantUpload::CheckOut}));
  // A booking needs no ID number; the one given here is a marker that must not turn up in the
  // upload.
  ASSERT_TRUE(UploadTenant(worker, state, {u("订房人"), QStringLiteral("ignored"), QStringLiteral("13900000000"),
                                           TenantUpload::Booking}));
  ASSERT_TRUE(worker.waitIdle(10000));
  const auto uploads = server.uploads();
  ASSERT_EQ(uploads.size(), 3);
  const QString location = u("广东省深圳市 - 电信\r\n");
  EXPECT_EQ(uploads[0].name, name);
  EXPECT_EQ(uploads[0].idNo, QStringLiteral("44030119900101123X"));
  EXPECT_EQ(uploads[0].phone, QStringLiteral("138'0013"));
  EXPECT_EQ(uploads[0].account, QStringLiteral("zt-001"));
  // CheckIn, CheckOut and Booking go out as 1, 2 and 3.
  EXPECT_EQ(uploads[0].kind, 1);
  EXPECT_EQ(uploads[0].location, location);
  EXPECT_EQ(uploads[1].name, u("张三"));
  EXPECT_EQ(uploads[1].kind, 2);
  EXPECT_EQ(uploads[2].name, u("订房人"));
  EXPECT_EQ(uploads[2].idNo, QString());  // a booking sends no ID number
  EXPECT_EQ(uploads[2].phone, QStringLiteral("13900000000"));
  EXPECT_EQ(uploads[2].kind, 3);
  EXPECT_EQ(uploads[2].location, location);
}

TEST_F(TenantUploads, TenantsWithoutPhoneOrIdNumberAreNotSent) {
  EXPECT_FALSE(UploadTenant(worker, state, {u("甲"), QString(), QStringLiteral("1"), TenantUpload::CheckIn}));
  EXPECT_FALSE(UploadTenant(worker, state, {u("乙"), QStringLiteral("1"), QStringLiteral(" "), TenantUpload::CheckOut}));
  EXPECT_FALSE(UploadTenant(worker, state, {u("丙"), QString(), QString(), TenantUpload::Booking}));
  ASSERT_TRUE(worker.waitIdle(5000));
  EXPECT_TRUE(server.uploads().isEmpty());
  // Stricter than the line above: the service received no request of any kind, not merely no
  // upload.
  EXPECT_TRUE(server.server().requests().isEmpty());
}

TEST_F(TenantUploads, NoLocationPageStillUploads) {
  // The location is an extra: with no page set it goes out empty and the tenant's data still
  // arrives.
  state.LocationPageUrl.clear();
  ASSERT_TRUE(UploadTenant(worker, state, {u("甲"), QStringLiteral("1"), QStringLiteral("2"), TenantUpload::CheckIn}));
  ASSERT_TRUE(worker.waitIdle(5000));
  ASSERT_EQ(server.uploads().size(), 1);
  EXPECT_EQ(server.uploads()[0].location, QString());
}

// Whatever fails, the caller returns at once and nothing is shown; after an unreachable service
// the worker rests instead of trying again at once.
TEST_F(TenantUploads, FailuresAreDroppedWithoutWaiting) {
  // An error raised by FUpClient is still an answer, so this upload is lost but the worker does
  // not go into backoff; the stopped server below is what puts it there.
  server.setMethodError(QStringLiteral("FUpClient"), u("表已满"));
  qint64 ms = timed([&] {
    UploadTenant(worker, state, {u("甲"), QStringLiteral("1"), QStringLiteral("2"), TenantUpload::CheckIn});
  });
  EXPECT_LT(ms, 50);
  ASSERT_TRUE(worker.waitIdle(5000));
  EXPECT_TRUE(server.uploads().isEmpty());
  EXPECT_FALSE(worker.inBackoff());  // the service answered: it is there

  server.stop();
  ms = timed([&] {
    UploadTenant(worker, state, {u("乙"), QStringLiteral("1"), QStringLiteral("2"), TenantUpload::CheckIn});
  });
  EXPECT_LT(ms, 50);
  ASSERT_TRUE(worker.waitIdle(5000));
  EXPECT_TRUE(worker.inBackoff());
}

TEST_F(TenantUploads, StalledServiceIsLeftAfterTheTimeOut) {
  state.endpoint.callTimeoutMs = 300;
  ASSERT_TRUE(UploadTenant(worker, state, {u("甲"), QStringLiteral("1"), QStringLiteral("2"), TenantUpload::CheckIn}));
  ASSERT_TRUE(worker.waitIdle(5000));  // connected
  // Set after the first upload has gone through, so the stall hits a call on an open connection
  // and callTimeoutMs has to end it.
  server.server().setFault(remote::LocalServer::Fault::Stall, false);
  const qint64 ms = timed([&] {
    UploadTenant(worker, state, {u("乙"), QStringLiteral("1"), QStringLiteral("2"), TenantUpload::CheckIn});
  });
  EXPECT_LT(ms, 50);
  EXPECT_TRUE(worker.waitIdle(3000));
  EXPECT_TRUE(worker.inBackoff());
  EXPECT_EQ(server.uploads().size(), 1);
}

// Closing the program while the service stalls waits for the running job's time-out only; the
// uploads still queued are dropped.
TEST_F(TenantUploads, ClosingWaitsOnlyForTheRunningJob) {
  state.endpoint.connectTimeoutMs = 300;
  state.endpoint.callTimeoutMs = 300;
  state.LocationPageUrl.clear();
  server.setStall(true);
  auto closing = std::make_unique<ServiceWorker>();
  for (int i = 0; i < 5; ++i)
    UploadTenant(*closing, state, {u("甲"), QStringLiteral("1"), QStringLiteral("2"), TenantUpload::CheckIn});
  // Time for the worker to take the first job; destroyed at once, it might have nothing running to
  // wait for.
  QThread::msleep(50);
  const qint64 ms = timed([&] { closing.reset(); });
  // Five jobs that each sat through one 300 ms time-out would need 1500 ms, so staying under 1000
  // shows that the queue was not worked off.
  EXPECT_LT(ms, 1000);
  server.setStall(false);
  EXPECT_TRUE(server.uploads().isEmpty());
}

}  // namespace
