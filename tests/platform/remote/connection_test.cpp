/*
 * Runs a Connection against a LocalServer held in the same fixture, so requests and replies cross
 * a real loopback socket. The fixture registers small methods, starts the server and points the
 * connection at it, but leaves open() to the tests because several of them examine opening itself.
 * The tests then follow values, by-reference arguments and packets there and back, and make the
 * server misbehave to see which Error kind comes out and whether the connection stays open. Fault,
 * delay and time-out settings stay in force until changed, so the order of steps within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include "platform/remote/connection.h"
#include "platform/remote/local_server.h"
#include "support/test_support.h"

using remote::Arg;
using remote::byRef;
using remote::Connection;
using remote::DataPacket;
using remote::Error;
using remote::FieldType;
using remote::LocalServer;

namespace {

// Serves both as what the server sends and as what the tests expect, so it must give equal content
// on each call. The second row leaves the text, float and date columns null, and the first carries
// an apostrophe and non-Latin text.
DataPacket smallPacket() {
  DataPacket p({{"id", FieldType::Integer}, {"name", FieldType::Text}, {"rent", FieldType::Float},
                {"let", FieldType::Boolean}, {"since", FieldType::DateTime}},
               "baseinfo");
  p.appendRow({qlonglong(7), QString("王's 房"), 1250.5, true, QDateTime(QDate(2024, 3, 1), QTime(8, 30))});
  p.appendRow({qlonglong(8), QVariant(), QVariant(), false, QVariant()});
  return p;
}

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A call without arguments yields a null value here, as first() must not be used on an empty
    // list.
    server.addMethod("echo", [](QVariantList& args) { return args.isEmpty() ? QVariant() : args.first(); });
    // Changes its first argument and fills its last with a packet.
    server.addMethod("down", [](QVariantList& args) {
      // Needs at least one argument, since the first and last slots are written without a check.
      // With exactly one argument both are the same slot, and the packet replaces the text.
      args[0] = args[0].toString() + "-seen";
      args[args.size() - 1] = QVariant::fromValue(smallPacket());
      return QVariant();
    });
    server.addMethod("boom", [](QVariantList&) -> QVariant { throw std::runtime_error("数据库 hq 不存在"); });
    server.addMethod("textInto", [](QVariantList& args) {
      args[0] = QString("not a packet");
      return QVariant();
    });
    QString error;
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // listening server. Address and port are read only after the start has succeeded.
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    connection.setAddress(server.address());
    connection.setPort(server.port());
    connection.setServerName("server_updown.updown");
    connection.setConnectTimeout(2000);
    connection.setCallTimeout(1000);
  }

  // Takes the call as a function so that it runs inside the try block. Only remote::Error is
  // caught; another exception type escapes and fails the test. ADD_FAILURE does not return, so the
  // checks after a missing error still run.
  void expectFailure(const std::function<void()>& f, Error::Kind kind) {
    try {
      f();
      ADD_FAILURE() << "no error thrown";
    } catch (const Error& e) {
      EXPECT_EQ(int(e.kind()), int(kind)) << e.message().toStdString();
      EXPECT_FALSE(e.message().isEmpty());
    }
  }

  // Declared before the connection, so it is destroyed after it: the client side goes away while
  // the server still exists.
  LocalServer server{"server_updown.updown"};
  Connection connection;
};

TEST_F(ConnectionTest, ValuesKeepTheirTypesBothWays) {
  connection.open();
  // The integer is 2^53 + 1, which a double would round to 9007199254740992, so it survives only
  // if it never passes through one. 2.0 must not come back as an integer, the time keeps its 123
  // milliseconds, and the byte array has an explicit length because it contains a zero byte.
  const QList<QVariant> values = {QVariant(),
                                  QString("总公司 & 'x'"),
                                  QVariant(qlonglong(9007199254740993LL)),
                                  QVariant(2.0),
                                  true,
                                  QDate(2024, 2, 29),
                                  QDateTime(QDate(2024, 1, 31), QTime(23, 59, 58, 123)),
                                  QByteArray("\x00\xff\x10", 3),
                                  QVariant::fromValue(smallPacket())};
  for (const QVariant& v : values) {
    const QVariant back = connection.call("echo", {Arg(v)});
    // The type is compared on its own because QVariant equality converts between numbers: an
    // integer 2 would equal 2.0 and hide a lost type.
    EXPECT_EQ(back.metaType(), v.metaType()) << v.typeName();
    if (v.metaType() == QMetaType::fromType<DataPacket>()) EXPECT_TRUE(back.value<DataPacket>() == smallPacket());
    else EXPECT_EQ(back, v) << v.typeName();
  }
}

TEST_F(ConnectionTest, ByReferenceArgumentsReceiveWhatTheMethodLeaves) {
  connection.open();
  QString branch = "一分店";
  QString dbName = "hq";
  DataPacket data;
  // Only the arguments wrapped in byRef are written back. The method edits slot 0 and the last
  // slot, so branch and data change, while dbName goes out as a plain value.
  connection.call("down", {byRef(branch), dbName, "0", byRef(data)});
  EXPECT_EQ(branch, "一分店-seen");
  EXPECT_EQ(dbName, "hq");
  EXPECT_TRUE(data == smallPacket());
  EXPECT_EQ(data.text(0, "NAME"), "王's 房");
  // The log holds just the method call; opening the connection adds no entry.
  EXPECT_EQ(server.requests(), QStringList{"down"});
}

TEST_F(ConnectionTest, AReferenceOfTheWrongTypeIsAnError) {
  connection.open();
  DataPacket data;
  // The method leaves text where the caller bound a packet. The reply itself is well formed, so
  // this counts as a Data error and not as BadReply.
  expectFailure([&] { connection.call("textInto", {byRef(data)}); }, Error::Kind::Data);
}

TEST_F(ConnectionTest, ServerErrorsLeaveTheConnectionOpen) {
  connection.open();
  // Written out instead of using expectFailure because the text thrown inside the method must
  // reach the caller unchanged.
  try {
    connection.call("boom");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::Remote);
    EXPECT_EQ(e.message(), "数据库 hq 不存在");
  }
  expectFailure([&] { connection.call("noSuchMethod"); }, Error::Kind::Remote);
  EXPECT_TRUE(connection.isConnected());
  // A real call after two failures shows more than isConnected(): the stream must still be in
  // step, with no leftover of an earlier reply.
  EXPECT_EQ(connection.call("echo", {"still here"}).toString(), "still here");
}

// The steps build on each other: each sets right what the previous one spoilt before breaking the
// next thing, and stopping the server comes last because the earlier steps need it listening.
TEST_F(ConnectionTest, OpeningFails) {
  // A name the server does not serve.
  connection.setServerName("other.server");
  expectFailure([&] { connection.open(); }, Error::Kind::ConnectFailed);
  EXPECT_FALSE(connection.isConnected());

  // A server that accepts the socket but never answers: the connect time-out ends the wait.
  connection.setServerName("server_updown.updown");
  server.setFault(LocalServer::Fault::Stall, true);
  connection.setConnectTimeout(300);
  QElapsedTimer clock;
  clock.start();
  expectFailure([&] { connection.open(); }, Error::Kind::ConnectFailed);
  // The wait is set to 300 ms, so the bound of 2000 leaves room for a slow machine and still
  // catches an open() that ignores the setting.
  EXPECT_LT(clock.elapsed(), 2000);

  // Nobody listening any more.
  server.stop();
  expectFailure([&] { connection.open(); }, Error::Kind::ConnectFailed);

  // No address or port.
  Connection unset;
  expectFailure([&] { unset.open(); }, Error::Kind::ConnectFailed);
  // A call does not open the connection by itself; it fails with a kind of its own, distinct from
  // a failed opening.
  expectFailure([&] { unset.call("echo"); }, Error::Kind::NotConnected);
}

// One connection goes through all the faults in turn. Every kind but Remote must close it, because
// after a broken or overdue reply the stream can no longer be matched to requests.
TEST_F(ConnectionTest, BrokenRepliesCloseTheConnectionAndAReopenWorks) {
  struct Case {
    LocalServer::Fault fault;
    Error::Kind kind;
  };
  const Case cases[] = {
      {LocalServer::Fault::Stall, Error::Kind::Timeout},
      {LocalServer::Fault::CloseMidReply, Error::Kind::ConnectionLost},
      {LocalServer::Fault::Hangup, Error::Kind::ConnectionLost},
      {LocalServer::Fault::Rubbish, Error::Kind::BadReply},
      {LocalServer::Fault::BadLength, Error::Kind::BadReply},
      {LocalServer::Fault::BadPacket, Error::Kind::BadReply},
      {LocalServer::Fault::Fail, Error::Kind::Remote},
  };
  connection.setCallTimeout(300);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.fault));
    // The fault is cleared before opening, since a fault such as Stall would make open() fail too,
    // and is set again only for the call under test.
    server.setFault(LocalServer::Fault::None);
    if (!connection.isConnected()) connection.open();
    server.setFault(c.fault);
    QString branch = "一分店";
    QElapsedTimer clock;
    clock.start();
    // The method would turn branch into "一分店-seen", so the unchanged text checked below shows that
    // a failed call writes nothing back.
    expectFailure([&] { connection.call("down", {byRef(branch), "x"}); }, c.kind);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(branch, "一分店");  // nothing written back from a failed call
    EXPECT_EQ(connection.isConnected(), c.kind == Error::Kind::Remote);
  }
  server.setFault(LocalServer::Fault::None);
  // Fail is the last case and leaves the connection open, so with the present table this open() is
  // skipped. The check keeps the test right if the cases are reordered.
  if (!connection.isConnected()) connection.open();
  EXPECT_EQ(connection.call("echo", {"ok"}).toString(), "ok");
}

TEST_F(ConnectionTest, AConnectionTheServerClosedIsNoticedWithoutWaiting) {
  connection.open();
  EXPECT_TRUE(connection.checkAlive());
  server.stop();
  QElapsedTimer t;
  t.start();
  // Up to 50 rounds of 10 ms give about 500 ms, below both the 600 ms bound at the end and the
  // 1000 ms call time-out, so a checkAlive() that waited for a time-out would fail the test.
  bool alive = true;
  // The close travels through the loopback device: give it a moment, never a call's time-out.
  for (int i = 0; i < 50 && alive; ++i) {
    alive = connection.checkAlive();
    if (alive) QThread::msleep(10);
  }
  EXPECT_FALSE(alive);
  // checkAlive() does more than report: once it has seen the close, the connection counts as
  // closed.
  EXPECT_FALSE(connection.isConnected());
  EXPECT_LT(t.elapsed(), 600);
}

TEST_F(ConnectionTest, ASlowReplyWithinTheTimeOutArrives) {
  connection.open();
  server.setReplyDelay(150);
  EXPECT_EQ(connection.call("echo", {"late"}).toString(), "late");
  // The delay of 150 ms fitted the fixture's 1000 ms; now 600 ms against 200 ms must end in a
  // time-out.
  server.setReplyDelay(600);
  connection.setCallTimeout(200);
  expectFailure([&] { connection.call("echo", {"too late"}); }, Error::Kind::Timeout);
}

TEST_F(ConnectionTest, LargePacketsArriveWhole) {
  DataPacket big({{"id", FieldType::Integer}, {"memo", FieldType::Text}});
  // Makes roughly 215,000 characters of text in 5000 rows, so the length handling is tried on more
  // than a small message. The longer call time-out below keeps slow machines from failing it.
  for (int i = 0; i < 5000; ++i) big.appendRow({i, QString("备注第 %1 行 ").arg(i).repeated(4)});
  connection.open();
  connection.setCallTimeout(10000);
  EXPECT_TRUE(connection.call("echo", {big}).value<DataPacket>() == big);
}

TEST_F(ConnectionTest, ProvidersFetchAndApplyRows) {
  DataPacket applied;
  QString command;
  // The handlers store into locals of this test, so requests to this provider must end before the
  // test body does.
  server.addProvider("dsTemp", {[&](const QString& c) {
                                  command = c;
                                  return smallPacket();
                                },
                                [&](const DataPacket& rows) {
                                  applied = rows;
                                  return 1;
                                }});
  // A provider without a second function can be read but not written to: applying to it is a
  // Remote error.
  server.addProvider("readOnly", {[](const QString&) { return DataPacket(); }, nullptr});
  connection.open();
  DataPacket shape = connection.fetch("dsTemp", "select * from cb where id=0");
  EXPECT_EQ(command, "select * from cb where id=0");
  EXPECT_EQ(shape.tableName(), "baseinfo");
  // The 1 is what the handler returned, not a row count, as the packet has two rows.
  EXPECT_EQ(connection.applyInserts("dsTemp", shape), 1);
  EXPECT_TRUE(applied == shape);
  expectFailure([&] { connection.applyInserts("readOnly", shape); }, Error::Kind::Remote);
  expectFailure([&] { connection.fetch("missing"); }, Error::Kind::Remote);
  // Refused requests are logged as well, even for a provider that does not exist.
  EXPECT_EQ(server.requests(), (QStringList{"fetch:dsTemp", "apply:dsTemp", "apply:readOnly", "fetch:missing"}));
}

TEST(ConnectionSettings, PortTextMustBeAPortNumber) {
  Connection c;
  EXPECT_TRUE(c.setPort(QString(" 9996 ")));
  EXPECT_EQ(c.port(), 9996);
  // Valid numbers run from 1 to 65535, with blanks around them allowed. A refused text leaves the
  // earlier port in place, hence 9996 after each attempt.
  for (const char* bad : {"", "abc", "0", "65536", "-1", "12x"}) {
    EXPECT_FALSE(c.setPort(QString(bad))) << bad;
    EXPECT_EQ(c.port(), 9996);
  }
}

}  // namespace
