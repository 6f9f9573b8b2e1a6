// The updater's HTTP text and its downloads against a local server.
#include <gtest/gtest.h>

#include "lodgepatch/http_header.h"
#include "support/test_support.h"

using namespace lodgepatch;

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
    if (!c.ok) continue;
    EXPECT_EQ(r.contentLength, c.length);
    EXPECT_EQ(r.hasContentRange, c.range);
    EXPECT_EQ(r.rangeFirst, c.first);
    EXPECT_EQ(r.rangeLast, c.last);
    EXPECT_EQ(r.rangeTotal, c.total);
  }
}

TEST(UpdaterReply, KeepsTheValidatorsOfTheFile) {
  const HttpReply r = ParseReply({"HTTP/1.1 200 OK\r\n", "ETag: \"v2\"\r\n",
                                  "last-modified:  Tue, 02 Jan 2024 08:00:00 GMT\r\n"});
  EXPECT_EQ(r.etag, QByteArray("\"v2\""));
  EXPECT_EQ(r.lastModified, QByteArray("Tue, 02 Jan 2024 08:00:00 GMT"));
}
