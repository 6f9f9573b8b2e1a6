/*
 * Sends messages through real HTTP to a small server inside the test process and checks both
 * directions: the bytes that arrive and the meaning given to the reply. FakeGateway collects a
 * request until it is complete, records it, asks the respond function for raw bytes and sends them
 * back, so a test sets respond before it sends. The cases run from the encoding of the text
 * through the form body to replies, redirects, failures, timeouts and cancelling. The last test
 * covers where the gateway's address comes from when the caller gives none.
 */
#include "common/engine/sms_gateway.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

#include "support/test_support.h"

namespace {

// A gateway on 127.0.0.1 that records each raw HTTP request and answers with raw bytes.
class FakeGateway {
 public:
  struct Request {
    QByteArray method, target, body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Names compare without regard to case, as HTTP requires. A missing header comes back empty,
    // so a request without Content-Length is taken to have no body.
    QByteArray header(const QByteArray& name) const {
      for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
      return {};
    }
  };
  // Returns the whole response; an empty one leaves the request unanswered.
  std::function<QByteArray(const Request&)> respond = [](const Request&) { return ok("100"); };
  // Requests in order of arrival, each added before its answer is made, so one that is left
  // unanswered is recorded too.
  QList<Request> requests;

  FakeGateway() {
    // Port 0 lets the system choose a free port, so several gateways can run at once.
    server_.listen(QHostAddress::LocalHost, 0);
    // The server lives in the test's own thread and works through signals. It can accept and
    // answer during a send only because the send runs an event loop while it waits.
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection())
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { read(s); });
    });
  }
  // Reads the port of the listening server, so it has to be called before close().
  SmsGatewaySettings settings(int timeoutMs = 3000) const {
    return {QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort())), timeoutMs};
  }
  // The length is counted in bytes after encoding, so a GBK reply has to be encoded before it is
  // passed in.
  static QByteArray ok(const QByteArray& body, const QByteArray& extraHeaders = {}) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body;
  }
  void close() { server_.close(); }

 private:
  // Runs at each arrival of data. TCP may deliver a request in pieces, so the bytes gather per
  // socket, and the method returns without effect until the header and the whole body are there.
  void read(QTcpSocket* s) {
    QByteArray& buf = buffers_[s];
    buf += s->readAll();
    const int end = buf.indexOf("\r\n\r\n");
    if (end < 0) return;
    Request r;
    // Splitting at the line feed leaves a carriage return at the end of each line, which the
    // trimming below removes.
    const QList<QByteArray> lines = buf.left(end).split('\n');
    const QList<QByteArray> first = lines[0].trimmed().split(' ');
    r.method = first.value(0);
    r.target = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
      const int colon = lines[i].indexOf(':');
      if (colon > 0) r.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    const int length = r.header("Content-Length").toInt();
    // The 4 is the blank-line mark between header and body. With the mark at offset 200 and a
    // length of 30, the request is complete at 234 bytes.
    if (buf.size() < end + 4 + length) return;
    r.body = buf.mid(end + 4, length);
    // Ends the life of buf, which refers to this entry, so the body has to be copied out first.
    buffers_.remove(s);
    requests.append(r);
    const QByteArray answer = respond(r);
    // The socket stays open without an answer, so the sender waits until its own timeout or
    // cancel.
    if (answer.isEmpty()) return;
    s->write(answer);
    // Closes after the pending bytes are written, so a large answer still goes out in full.
    s->disconnectFromHost();
  }

  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> buffers_;
};

// The encoder's result is converted to a byte array by the return, while the encoder still exists.
QByteArray gbk(const QString& s) {
  QStringEncoder e("GBK");
  return e.encode(s);
}

// Splits a form body into its fields, percent-decoded; the order is kept.
QList<QPair<QByteArray, QByteArray>> formFields(const QByteArray& body) {
  // A pair is cut at its first equals sign. Percent decoding leaves a plus sign as it is, so a
  // space sent as "+" would show up as a difference.
  QList<QPair<QByteArray, QByteArray>> out;
  for (const QByteArray& pair : body.split('&')) {
    const int eq = pair.indexOf('=');
    out.append({pair.left(eq), QByteArray::fromPercentEncoding(pair.mid(eq + 1))});
  }
  return out;
}

// In GBK 丄 is 81 41 and 乗 is 81 5C. The byte 41 is a letter and travels as A, while 5C is the
// backslash, which is in the set and becomes %5C.
TEST(SmsPercentEncode, EncodesTheGatewaysByteSet) {
  const std::pair<QString, QByteArray> cases[] = {
      {QStringLiteral("你好 A&B=C+D%E"), "%C4%E3%BA%C3%20A%26B%3DC%2BD%25E"},
      // GBK trail bytes below 0x80 travel as ASCII unless they are in the set.
      {QStringLiteral("丂丄乗乢乣亄亅"), "%81@%81A%81%5C%81%5F%81%60%81%7B%81%7C"},
      {QStringLiteral("a\"<>[\\]^_`{|}~\x7f\t\n"), "a%22%3C%3E%5B%5C%5D%5E%5F%60%7B%7C%7D%7E%7F%09%0A"},
      {QStringLiteral("-./:;?#!*'(),@$09azAZ"), "-./:;?#!*'(),@$09azAZ"},
      {QString(), ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(SmsPercentEncode(text), expected) << text.toStdString();
}

TEST(SmsAccepted, OnlyALeading100Counts) {
  EXPECT_TRUE(SmsAccepted("100"));
  EXPECT_TRUE(SmsAccepted("100,ok"));
  // A leading space or minus sign is enough to fail: the text is compared from its first
  // character, without trimming.
  for (const char* no : {"10", "", " 100", "-100", "101", "200"}) EXPECT_FALSE(SmsAccepted(no)) << no;
}

TEST(SendSms, PostsTheFormToTheSendPath) {
  FakeGateway gateway;
  // The arguments follow the order of the form fields, except that MD5str has no argument and is
  // sent empty. Empty fields keep their names in the body.
  const QString reply = SendSms(gateway.settings(), "10086", "lodge", "pw", "1", "13800138000", "",
                                QStringLiteral("租金到期 提醒：王先生，房号A-101。"), "", "", "");
  EXPECT_EQ(reply, "100");
  EXPECT_TRUE(SmsAccepted(reply));
  ASSERT_EQ(gateway.requests.size(), 1);
  const FakeGateway::Request& r = gateway.requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/sms/putMt/");
  EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.body,
            "CorpID=10086&LoginName=lodge&Password=pw&MD5str=&MsgFormat=1&Mobs=13800138000&MmsTitle="
            "&Msg=%D7%E2%BD%F0%B5%BD%C6%DA%20%CC%E1%D0%D1%A3%BA%CD%F5%CF%C8%C9%FA%A3%AC%B7%BF%BA%C5A-101%A1%A3"
            "&MTLevel=&SubNumber=&LinkID=");
}

TEST(SendSms, EveryFieldArrivesByteIdentical) {
  FakeGateway gateway;
  // The values hold the characters that would break a form if sent raw: separators, percent signs,
  // plus signs, spaces and GBK text.
  const QStringList values = {"C&1=2", QStringLiteral("张 三&x"), "p%w+d &=q", "1", "", QStringLiteral("标题"),
                              QStringLiteral("你好 A&B=C+D%E 乗亅"), "L=1", "S&2", "+k"};
  SendSms(gateway.settings(), values[0], values[1], values[2], values[3], values[4], values[5], values[6],
          values[7], values[8], values[9]);
  ASSERT_EQ(gateway.requests.size(), 1);
  const QByteArray& body = gateway.requests[0].body;
  EXPECT_FALSE(body.contains(' '));
  // A form reader takes a raw plus sign for a space, so the one in "+k" has to arrive as %2B.
  EXPECT_FALSE(body.contains('+'));
  EXPECT_TRUE(body.contains("&Mobs=&MmsTitle="));
  const auto fields = formFields(body);
  const char* names[] = {"CorpID", "LoginName", "Password", "MD5str", "MsgFormat", "Mobs",
                         "MmsTitle", "Msg", "MTLevel", "SubNumber", "LinkID"};
  // Ten arguments become eleven fields: the empty text in fourth place is MD5str, which moves the
  // later values on by one.
  const QStringList expected = {values[0], values[1], values[2], "", values[3], values[4],
                                values[5], values[6], values[7], values[8], values[9]};
  ASSERT_EQ(fields.size(), 11);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(fields[i].first, names[i]);
    EXPECT_EQ(fields[i].second, gbk(expected[i])) << names[i];
  }
}

TEST(SendSms, ReturnsTheGatewaysReplyText) {
  FakeGateway gateway;
  for (const QString& text : {QStringLiteral("100,发送成功"), QStringLiteral("-1,密码错误"), QString("10")}) {
    // The reply names no character set, so it has to be read as GBK.
    gateway.respond = [&](const FakeGateway::Request&) { return FakeGateway::ok(gbk(text)); };
    const QString reply = SendSms(gateway.settings(), "1", "a", "b", "1", "13800138000", "", "hi", "", "", "");
    EXPECT_EQ(reply, text);
    EXPECT_EQ(SmsAccepted(reply), text.startsWith("100"));
  }
  // A reply that names its character set is read in it.
  gateway.respond = [](const FakeGateway::Request&) {
    // The length of 10 is four ASCII bytes plus two characters of three UTF-8 bytes each.
    return QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 10\r\n"
                      "Connection: close\r\n\r\n100,成功");
  };
  EXPECT_EQ(SendSms(gateway.settings(), "1", "a", "b", "1", "13800138000", "", "hi", "", "", ""),
            QStringLiteral("100,成功"));
}

TEST(SendSms, FollowsRedirectsWithTheirCookies) {
  FakeGateway gateway;
  gateway.respond = [](const FakeGateway::Request& r) -> QByteArray {
    // The redirected address carries ?node=2 and so misses this branch, which ends the chain after
    // one step.
    if (r.target == "/sms/putMt/")
      return "HTTP/1.1 307 Temporary Redirect\r\nLocation: /sms/putMt/?node=2\r\nSet-Cookie: sid=abc; Path=/\r\n"
             "Content-Length: 0\r\nConnection: close\r\n\r\n";
    return FakeGateway::ok(r.header("Cookie") == "sid=abc" ? "100" : "no cookie");
  };
  const QString reply = SendSms(gateway.settings(), "1", "a", "b", "1", "13800138000", "", "hi", "", "", "");
  EXPECT_EQ(reply, "100");
  ASSERT_EQ(gateway.requests.size(), 2);
  // Status 307 requires the same method and body again; a switch to GET would lose the message.
  EXPECT_EQ(gateway.requests[1].method, "POST");
  EXPECT_EQ(gateway.requests[1].body, gateway.requests[0].body);
}

TEST(SendSms, FailuresComeBackAsTextThatIsNotAccepted) {
  struct Case {
    const char* what;
    std::function<QByteArray(const FakeGateway::Request&)> respond;
  };
  const Case cases[] = {
      {"error status", [](const FakeGateway::Request&) {
         // The body is 100 on purpose: the error status has to outweigh a text that would count as
         // accepted.
         return QByteArray("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 3\r\nConnection: close\r\n\r\n100");
       }},
      {"not http", [](const FakeGateway::Request&) { return QByteArray("100 garbage\r\n\r\n"); }},
      {"stall", [](const FakeGateway::Request&) { return QByteArray(); }},
  };
  for (const Case& c : cases) {
    FakeGateway gateway;
    gateway.respond = c.respond;
    QElapsedTimer clock;
    clock.start();
    // The stalled gateway never answers, so the timeout of 400 ms has to end that wait, well
    // inside the limit of 3000 ms.
    const QString reply = SendSms(gateway.settings(400), "1", "a", "b", "1", "13800138000", "", "hi", "", "", "");
    EXPECT_FALSE(reply.isEmpty()) << c.what;
    EXPECT_FALSE(SmsAccepted(reply)) << c.what << ": " << reply.toStdString();
    EXPECT_LT(clock.elapsed(), 3000) << c.what;
  }

  FakeGateway closed;
  // Taken while the server still listens, so that the address names a port where nothing answers
  // after close().
  const SmsGatewaySettings refused = closed.settings();
  closed.close();
  const QString reply = SendSms(refused, "1", "a", "b", "1", "13800138000", "", "hi", "", "", "");
  EXPECT_FALSE(reply.isEmpty());
  EXPECT_FALSE(SmsAccepted(reply));

  // Without an address the reply is a fixed text saying that none is set.
  EXPECT_EQ(SendSms(SmsGatewaySettings{}, "1", "a", "b", "1", "1", "", "hi", "", "", ""), QStringLiteral("短信网关地址未设置"));
}

// Why a message failed comes with the outcome: the gateway's own text, an error status, or that
// it could not be reached; a huge answer is read no further than the protocol needs.
TEST(PostSms, TellsWhyAndReadsAShortAnswerOnly) {
  struct Case {
    const char* what;
    QByteArray response;
    SmsSendOutcome::Kind kind;
    QString text;  // start of the outcome's text
  };
  const Case cases[] = {
      {"accepted", FakeGateway::ok("100 ok"), SmsSendOutcome::Accepted, "100 ok"},
      {"gateway's own refusal", FakeGateway::ok(gbk(QStringLiteral("102 余额不足"))), SmsSendOutcome::Refused,
       QStringLiteral("102 余额不足")},
      {"error status", "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", SmsSendOutcome::Refused,
       QStringLiteral("短信网关返回错误：503")},
      {"huge answer", FakeGateway::ok("100" + QByteArray(8 << 20, 'x')), SmsSendOutcome::Accepted, "100xxx"},
  };
  for (const Case& c : cases) {
    FakeGateway gateway;
    gateway.respond = [&](const FakeGateway::Request&) { return c.response; };
    // SmsFormBody takes the same values as SendSms after the settings, in the same order.
    const SmsSendOutcome out = PostSms(gateway.settings(), SmsFormBody("1", "a", "b", "1", "139", "", "hi", "", "", ""));
    EXPECT_EQ(out.kind, c.kind) << c.what << ": " << out.text.toStdString();
    EXPECT_TRUE(out.text.startsWith(c.text)) << c.what << ": " << out.text.left(80).toStdString();
    // The huge answer has over eight million bytes, yet the outcome's text has to stay within the
    // limit.
    EXPECT_LE(out.text.size(), kSmsReplyLimit) << c.what;
  }
  FakeGateway closed;
  const SmsGatewaySettings refused = closed.settings();
  closed.close();
  const SmsSendOutcome out = PostSms(refused, "x=1");
  // Unreachable is kept apart from Refused, which the cases above expect when the gateway did
  // answer.
  EXPECT_EQ(out.kind, SmsSendOutcome::Unreachable);
  EXPECT_EQ(out.text, QStringLiteral("短信网关拒绝连接"));

  // A gateway that never answers: the caller's cancel ends the wait.
  FakeGateway silent;
  silent.respond = [](const FakeGateway::Request&) { return QByteArray(); };
  QElapsedTimer clock;
  clock.start();
  // The timeout is 20 seconds, so a return within 3 can only come from the cancel function, which
  // turns true after 200 ms.
  const SmsSendOutcome given = PostSms(silent.settings(20000), "x=1", [&] { return clock.elapsed() > 200; });
  EXPECT_EQ(given.kind, SmsSendOutcome::Cancelled);
  EXPECT_LT(clock.elapsed(), 3000);
}

TEST(SendSms, TheTenArgumentFormUsesTheGatewaySetOrTheInstallationsSetting) {
  testsupport::TempInstall install;
  FakeGateway configured, set;
  QFile ini(install.file("login.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[login1]\r\nsms_url=" + configured.settings().baseUrl.toString().toUtf8() + "\r\n");
  // Closing writes the buffered text to disk, so the send below can read the address from the
  // file.
  ini.close();
  EXPECT_EQ(SendSms("1", "a", "b", "1", "13800138000", "", "hi", "", "", ""), "100");
  EXPECT_EQ(configured.requests.size(), 1);

  // A gateway set in code goes before the one in login.ini: the count for configured stays at 1.
  SetSmsGateway(set.settings());
  EXPECT_EQ(SendSms("1", "a", "b", "1", "13800138000", "", "hi", "", "", ""), "100");
  EXPECT_EQ(set.requests.size(), 1);
  EXPECT_EQ(configured.requests.size(), 1);
  // The setting outlives the test's own objects, so it is reset to keep later sends from using a
  // gateway that is gone.
  ResetSmsGateway();
}

}  // namespace
