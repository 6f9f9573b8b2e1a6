// The updater's HTTP text and its downloads against a local server.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "http_server_fixture.h"
#include "lodgepatch/http_download.h"
#include "lodgepatch/http_header.h"
#include "support/refusing_port.h"
#include "support/test_support.h"
#include "update_fixture.h"

using namespace lodgepatch;

// The scheme is optional and read in any case, blanks around the address are dropped, and the path
// comes without its leading slash. The port stays with the host for SplitHostPort to take apart.
TEST(UpdaterUrl, SplitsHostAndPath) {
  struct Case {
    const char* url;
    const char* host;
    const char* path;
  } cases[] = {
      {"http://dl.example.com/lodgedesk.rar", "dl.example.com", "lodgedesk.rar"},
      {"  HTTP://dl.example.com:8080/a/b.rar ", "dl.example.com:8080", "a/b.rar"},
      {"dl.example.com/lodgedesk.rar", "dl.example.com", "lodgedesk.rar"},
      {"http://dl.example.com", "dl.example.com", ""},
      {"http://127.0.0.1:5000/", "127.0.0.1:5000", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlHost(QString::fromLatin1(c.url)), QString::fromLatin1(c.host));
    EXPECT_EQ(UrlPath(QString::fromLatin1(c.url)), QString::fromLatin1(c.path));
  }
}

// A missing port means 80. The brackets around an IPv6 address keep its own colons from being
// taken for a port and are not part of the host. A port of 0, one too large such as 70000, or one
// that is no number fails, as does an empty host.
TEST(UpdaterUrl, SplitsHostAndPort) {
  struct Case {
    const char* text;
    const char* host;
    int port;
    bool ok;
  } cases[] = {
      {"dl.example.com", "dl.example.com", 80, true},
      {"127.0.0.1:5000", "127.0.0.1", 5000, true},
      {"[::1]:8080", "::1", 8080, true},
      {"[::1]", "::1", 80, true},
      {"host:0", "host", 80, false},
      {"host:70000", "host", 80, false},
      {"host:abc", "host", 80, false},
      {":80", "", 80, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const HostPort hp = SplitHostPort(QString::fromLatin1(c.text));
    EXPECT_EQ(hp.ok, c.ok);
    EXPECT_EQ(hp.host, QString::fromLatin1(c.host));
    if (c.ok) {
      EXPECT_EQ(hp.port, c.port);
    }
  }
}

// Both texts are compared byte for byte, so the order of the lines and the spelling of the names
// count. lastRange() below relies on the capital RANGE.
TEST(UpdaterRequest, HeadAndRangedGetAreSentLineForLine) {
  EXPECT_EQ(HeadRequest(QStringLiteral("dl.example.com"), QStringLiteral("lodgedesk.rar")),
            QByteArray("HEAD /lodgedesk.rar HTTP/1.1\r\n"
                       "Pragma: no-cache\r\n"
                       "Cache-Control: no-cache\r\n"
                       "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)\r\n"
                       "Host: dl.example.com\r\n"
                       "\r\n"));
  EXPECT_EQ(GetRequest(QStringLiteral("127.0.0.1:5000"), QStringLiteral("lodgedesk.rar"), 300),
            QByteArray("GET /lodgedesk.rar HTTP/1.1\r\n"
                       "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                       "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)\r\n"
                       "RANGE: bytes=300-\r\n"
                       "Host: 127.0.0.1:5000\r\n"
                       "\r\n"));
}

// A status is taken only from an HTTP line with a code of exactly three digits; the words after it
// may be missing. 0 stands for a line that is no such status line.
TEST(UpdaterReply, StatusLines) {
  struct Case {
    const char* line;
    int status;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\n", 200},
      {"HTTP/1.0 206 Partial Content\r\n", 206},
      {"HTTP/1.1 404\r\n", 404},
      {"HTTP/1.1 2000 Odd\r\n", 0},
      {"HTTP/1.1 20 Odd\r\n", 0},
      {"HTTP/1.1 abc Odd\r\n", 0},
      {"SSH-2.0-OpenSSH_9.2\r\n", 0},
      {"\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ParseStatusLine(c.line), c.status);
  }
}

// -1 stands for a value that was not given, and for a total sent as "*". A malformed length or
// range fails the whole reply, while a header whose name merely ends in Content-Length is passed
// over.
TEST(UpdaterReply, HeaderLines) {
  struct Case {
    const char* name;
    QList<QByteArray> lines;
    int status;
    qint64 length;
    bool range;
    qint64 first, last, total;
    bool ok;
  } cases[] = {
      {"length in any case", {"HTTP/1.1 200 OK\r\n", "CONTENT-LENGTH: 1000\r\n"}, 200, 1000, false, -1, -1, -1, true},
      {"no blank after colon", {"HTTP/1.1 200 OK\r\n", "content-length:1000\r\n"}, 200, 1000, false, -1, -1, -1, true},
      {"several blanks and a tab", {"HTTP/1.1 200 OK\r\n", "Content-Length: \t  1000  \r\n"}, 200, 1000, false, -1, -1, -1, true},
      {"bare LF line ends", {"HTTP/1.1 200 OK\n", "Content-Length: 7\n"}, 200, 7, false, -1, -1, -1, true},
      {"no length", {"HTTP/1.1 200 OK\r\n", "Server: x\r\n"}, 200, -1, false, -1, -1, -1, true},
      {"length not a number", {"HTTP/1.1 200 OK\r\n", "Content-Length: 12ab\r\n"}, 200, -1, false, -1, -1, -1, false},
      {"negative length", {"HTTP/1.1 200 OK\r\n", "Content-Length: -5\r\n"}, 200, -1, false, -1, -1, -1, false},
      {"range", {"HTTP/1.1 206 Partial\r\n", "content-range: bytes 300-999/1000\r\n", "Content-Length: 700\r\n"},
       206, 700, true, 300, 999, 1000, true},
      {"range with unknown total", {"HTTP/1.1 206 Partial\r\n", "Content-Range:bytes 0-9/*\r\n"}, 206, -1, true, 0, 9, -1, true},
      {"range out of order", {"HTTP/1.1 206 Partial\r\n", "Content-Range: bytes 9-3/10\r\n"}, 206, -1, true, 9, 3, 10, false},
      {"range beyond total", {"HTTP/1.1 206 Partial\r\n", "Content-Range: bytes 0-10/10\r\n"}, 206, -1, true, 0, 10, 10, false},
      {"a header named like it", {"HTTP/1.1 200 OK\r\n", "X-Content-Length: 5\r\n"}, 200, -1, false, -1, -1, -1, true},
      {"not HTTP", {"hello\r\n", "Content-Length: 5\r\n"}, 0, -1, false, -1, -1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpReply r = ParseReply(c.lines);
    EXPECT_EQ(r.ok(), c.ok) << r.error.toStdString();
    EXPECT_EQ(r.status, c.status);
    // The status is expected even of a reply refused for a bad header, such as 200 beside a length
    // of 12ab. Its other fields are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(r.contentLength, c.length);
    EXPECT_EQ(r.hasContentRange, c.range);
    EXPECT_EQ(r.rangeFirst, c.first);
    EXPECT_EQ(r.rangeLast, c.last);
    EXPECT_EQ(r.rangeTotal, c.total);
  }
}

// The ETag keeps its quotes, and the date holds colons of its own, so a line may be split only at
// its first colon.
TEST(UpdaterReply, KeepsTheValidatorsOfTheFile) {
  const HttpReply r = ParseReply({"HTTP/1.1 200 OK\r\n", "ETag: \"v2\"\r\n",
                                  "last-modified:  Tue, 02 Jan 2024 08:00:00 GMT\r\n"});
  EXPECT_EQ(r.etag, QByteArray("\"v2\""));
  EXPECT_EQ(r.lastModified, QByteArray("Tue, 02 Jan 2024 08:00:00 GMT"));
}

namespace {

// A body whose every position holds a different pattern, so a shifted append shows.
QByteArray patterned(int size, int seed = 0) {
  QByteArray b(size, 0);
  // i * 7 alone would repeat every 256 bytes; the i / 251 term breaks that. With seed 0, byte 0 is
  // 0 and byte 256 is 1793 & 0xff = 1, so data shifted by 256 does not match. A seed of 3 changes
  // every byte.
  for (int i = 0; i < size; ++i) b[i] = char((i * 7 + i / 251 + seed) & 0xff);
  return b;
}

using updatetest::readAll;
using updatetest::writeAll;

class UpdaterDownload : public ::testing::Test {
 protected:
  QString target() const { return dir_.filePath(QStringLiteral("tmp_client1.exe")); }
  DownloadResult download(const HttpTestServer& server, int timeoutMs = 5000) {
    DownloadOptions options;
    options.timeoutMs = timeoutMs;
    return DownloadFile(server.url(), target(), options);
  }
  // Leaves a partial target of `bytes` bytes as an interrupted download does, then makes the
  // server whole again.
  void interruptAt(HttpTestServer& server, HttpTestServer::Behaviour& b, qint64 bytes) {
    // b is the caller's own object: what the test set in it stays, and closeAfter is back at -1
    // afterwards. The server holds a copy, so each change needs setBehaviour().
    b.closeAfter = bytes;
    server.setBehaviour(b);
    const DownloadResult r = download(server);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(readAll(target()), body_.left(bytes));
    b.closeAfter = -1;
    server.setBehaviour(b);
  }
  // The range asked for by the last GET.
  static QByteArray lastRange(const HttpTestServer& server) {
    for (const QByteArray& line : server.requests().last().split('\n'))
      if (line.startsWith("RANGE: ")) return line.trimmed();
    return {};
  }

  // Each test gets a new directory, but the rounds of a loop within one test share it and find the
  // target the round before left.
  QTemporaryDir dir_;
  const QByteArray body_ = patterned(50000);
};

}  // namespace

TEST_F(UpdaterDownload, FreshDownloadSendsHeadThenGetFromByteZero) {
  HttpTestServer server({body_});
  std::vector<qint64> steps;
  DownloadOptions options;
  options.progress = [&](qint64 done, qint64 total) {
    EXPECT_EQ(total, body_.size());
    steps.push_back(done);
  };
  const DownloadResult r = DownloadFile(server.url(), target(), options);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  // Even a fresh download asks for bytes=0-, which the server answers with 206 and the whole body.
  EXPECT_EQ(r.status, 206);
  EXPECT_EQ(r.total, body_.size());
  EXPECT_EQ(readAll(target()), body_);
  ASSERT_EQ(server.requests().size(), 2);
  EXPECT_EQ(server.requests().at(0), HeadRequest(server.address(), QStringLiteral("lodgedesk.rar")));
  EXPECT_EQ(server.requests().at(1), GetRequest(server.address(), QStringLiteral("lodgedesk.rar"), 0));
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back(), body_.size());
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
}

TEST_F(UpdaterDownload, InterruptedDownloadIsResumedWhereItStopped) {
  HttpTestServer::Behaviour b{body_};
  HttpTestServer server(b);
  interruptAt(server, b, 12345);
  const DownloadResult r = download(server);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  // The ETag is unchanged, so the 12345 bytes are kept and the GET brings the other 37655.
  EXPECT_EQ(r.resumedAt, 12345);
  EXPECT_EQ(lastRange(server), QByteArray("RANGE: bytes=12345-"));
  EXPECT_EQ(readAll(target()), body_);
}

TEST_F(UpdaterDownload, PartialFilesOfAnotherVersionStartAgain) {
  HttpTestServer::Behaviour b{body_};
  HttpTestServer server(b);
  struct Case {
    const char* name;
    std::function<void()> prepare;
  } cases[] = {
      {"another version on the server", [&] { b.etag = "\"2\""; }},
      {"no record of the partial file", [&] { QFile::remove(ResumeInfoFile(target())); }},
      {"partial file as long as the new one", [&] { writeAll(target(), patterned(body_.size(), 3)); }},
      {"partial file longer than the new one", [&] { writeAll(target(), patterned(body_.size() + 10, 3)); }},
  };
  // From the second round on the target is the finished file of the round before. interruptAt()
  // expects 300 bytes in it, so a finished file must be started over as well. The ETag stays "2"
  // after the first round, so the later cases turn on the record or the length alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    interruptAt(server, b, 300);
    c.prepare();
    server.setBehaviour(b);
    const DownloadResult r = download(server);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // For the two long partial files, resuming at their end would ask for byte 50000 or beyond and
    // get a 416.
    EXPECT_EQ(lastRange(server), QByteArray("RANGE: bytes=0-"));
    EXPECT_EQ(readAll(target()), body_);
  }
}

TEST_F(UpdaterDownload, ServerIgnoringTheRangeStartsTheFileAgain) {
  HttpTestServer::Behaviour b{body_};
  HttpTestServer server(b);
  interruptAt(server, b, 7000);
  b.honourRange = false;
  server.setBehaviour(b);
  const DownloadResult r = download(server);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  // The range is still asked for, but the reply is a 200 with all 50000 bytes. Appending them to
  // the 7000 kept would give 57000, so the file has to be written from its beginning.
  EXPECT_EQ(lastRange(server), QByteArray("RANGE: bytes=7000-"));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(readAll(target()), body_);
}

TEST_F(UpdaterDownload, FailuresSayWhyAndKeepWhatWasReceived) {
  struct Case {
    const char* name;
    std::function<void(HttpTestServer::Behaviour&)> set;
    const char* errorPart;
    qint64 kept;  // bytes in the target afterwards; -1 when no target is made
  } cases[] = {
      {"404", [](auto& b) { b.notFound = true; }, "404", -1},
      {"HEAD without length", [](auto& b) { b.headWithoutLength = true; }, "长度", -1},
      {"closed before the header ended", [](auto& b) { b.closeInHeader = true; }, "不完整", 0},
      {"closed early", [](auto& b) { b.closeAfter = 4096 * 3 + 5; }, "断开", 4096 * 3 + 5},
  };
  // A 404 or a missing length already shows in the HEAD, so no target is made. closeInHeader
  // touches only the GET, so that case gets past the HEAD. 4096 * 3 + 5 is 12293 bytes: a tail
  // shorter than a 4096 block has to be kept too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A target left by the case before would still be there, and the cases with kept at -1 expect
    // none.
    QFile::remove(target());
    HttpTestServer::Behaviour b{body_};
    c.set(b);
    HttpTestServer server(b);
    const DownloadResult r = download(server);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.errorPart))) << r.error.toStdString();
    if (c.kept < 0) EXPECT_FALSE(QFile::exists(target()));
    else EXPECT_EQ(readAll(target()), body_.left(c.kept));
  }
}

TEST_F(UpdaterDownload, StalledServerTimesOut) {
  HttpTestServer::Behaviour b{body_};
  b.stallAfter = 2000;
  b.stallMs = 4000;
  HttpTestServer server(b);
  QElapsedTimer clock;
  clock.start();
  const DownloadResult r = download(server, 300);
  // The server stays silent for 4000 ms while the client waits 300. An end within 2500 therefore
  // cannot come from the server's closing and shows the client's own timeout.
  EXPECT_LT(clock.elapsed(), 2500);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.contains(QStringLiteral("没有发送数据"))) << r.error.toStdString();
  EXPECT_EQ(readAll(target()), body_.left(2000));
}

TEST_F(UpdaterDownload, NoServerListening) {
  const testsupport::RefusingPort gone;
  ASSERT_NE(gone.port(), 0);
  const DownloadResult r =
      DownloadFile(QStringLiteral("http://127.0.0.1:%1/lodgedesk.rar").arg(gone.port()), target(), {});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.contains(QStringLiteral("无法连接"))) << r.error.toStdString();
  // The connection fails before anything is received, and no empty target may be left behind.
  EXPECT_FALSE(QFile::exists(target()));
}
