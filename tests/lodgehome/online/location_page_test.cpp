// The location page's parsing, and its fetch over HTTP.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringEncoder>

#include "lodgehome/online/location_page.h"
#include "support/short_names.h"
#include "lodgepatch/http_server_fixture.h"

namespace {

using testsupport::u;

// A piece runs from the marker 查询结果 to the next closing span tag and keeps its marker; &nbsp; is
// dropped and each piece ends in a line break. A span tag before the marker is passed over, and a
// marker with no closing tag adds nothing, so 南京 stays while 未完 is left out.
TEST(LocationPage, ParsesEveryPieceAndStops) {
  struct Case {
    const char* name;
    const char* page;
    const char* location;
  };
  const Case cases[] = {
      {"two pieces", "<p>查询结果：广东省&nbsp;深圳市</span> x <b>查询结果2：电信&nbsp;</span>",
       "查询结果：广东省深圳市\r\n查询结果2：电信\r\n"},
      {"no marker", "<html>nothing here</span></html>", ""},
      {"span before the marker", "</span>查询结果：北京</span>", "查询结果：北京\r\n"},
      {"marker without end", "查询结果：南京</span>查询结果：未完", "查询结果：南京\r\n"},
      {"only an unterminated marker", "查询结果：广州", ""},
  };
  for (const Case& c : cases) {
    // The seed shows that the result is overwritten: a page without a complete piece must leave an
    // empty string, not the previous location.
    QString location = QStringLiteral("old");
    ParseLocationPage(u(c.page), location);
    EXPECT_EQ(location, u(c.location)) << c.name;
  }
}

// The last argument makes the match case-sensitive, and the return value tells whether anything
// was replaced. The first call leaves &NBSP; alone, the second removes it, and the third finds
// nothing and leaves the text as it is.
TEST(LocationPage, ReplaceAllText) {
  QString text = u("a&nbsp;b&NBSP;c");
  EXPECT_TRUE(ReplaceAllText(text, QStringLiteral("&nbsp;"), QStringLiteral("-"), true));
  EXPECT_EQ(text, u("a-b&NBSP;c"));
  EXPECT_TRUE(ReplaceAllText(text, QStringLiteral("&nbsp;"), QString(), false));
  EXPECT_EQ(text, u("a-bc"));
  EXPECT_FALSE(ReplaceAllText(text, QStringLiteral("&nbsp;"), QString(), true));
  EXPECT_EQ(text, u("a-bc"));
}

// Unlike ParseLocationPage, this drops the marker, its colon and the blank after it. Removing the
// two &nbsp; leaves the ordinary blanks around the dash, hence 广东省深圳市 - 电信.
TEST(LocationPage, LocationTakesThe254CharactersFromTheMarker) {
  const QString page = QString(300, QLatin1Char('x')) + u("<td>查询结果： 广东省深圳市&nbsp; -&nbsp; 电信</span>") +
                       QString(300, QLatin1Char('y'));
  EXPECT_EQ(LocationFromPage(page), u("广东省深圳市 - 电信\r\n"));
  // The piece must end within the 254 characters.
  const QString longPiece = u("查询结果：") + QString(260, QLatin1Char('z')) + u("</span>");
  // The five characters of the marker and colon plus 260 of filler put the closing tag past
  // position 254, so no location is found.
  EXPECT_EQ(LocationFromPage(longPiece), QString());
}

TEST(LocationPage, FetchesThePageInUtf8OrGbk) {
  const QString html = u("<html><span>查询结果： 广东省深圳市</span></html>");
  // The same page in both encodings must give the same text, so the decoder has to tell them apart
  // from the bytes; the server is given no charset here.
  for (const QByteArray& body : {html.toUtf8(), QByteArray(QStringEncoder("GBK")(html))}) {
    HttpTestServer::Behaviour b;
    b.body = body;
    HttpTestServer page(b);
    EXPECT_EQ(FetchLocation(QStringLiteral("http://") + page.address() + QStringLiteral("/ip"), 3000),
              u("广东省深圳市\r\n"));
  }
  // An empty address and a page that is not found both give an empty string, so a caller needs no
  // separate error path.
  EXPECT_EQ(FetchLocation(QString(), 3000), QString());
  HttpTestServer::Behaviour missing;
  missing.notFound = true;
  HttpTestServer page(missing);
  EXPECT_EQ(FetchLocation(QStringLiteral("http://") + page.address() + QStringLiteral("/ip"), 3000), QString());
}

// An answer longer than the bound is cut there: the location comes back as soon as the bound is
// read, not when the rest of the answer has arrived (here it never does before the time-out).
TEST(LocationPage, StopsReadingAtTheBound) {
  HttpTestServer::Behaviour b;
  b.body = u("<html><span>查询结果： 广东省深圳市</span>").toUtf8() + QByteArray(3 * kLocationPageBound, 'x');
  // The server pauses only after one and a half bounds, so a reader that stops at the bound has
  // all it needs before the pause. One that wants the rest waits until the 6000 ms time-out, which
  // the 4000 ms limit below tells apart.
  b.stallAfter = kLocationPageBound + kLocationPageBound / 2;
  b.stallMs = 8000;
  HttpTestServer page(b);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(FetchLocation(QStringLiteral("http://") + page.address() + QStringLiteral("/ip"), 6000), u("广东省深圳市\r\n"));
  EXPECT_LT(clock.elapsed(), 4000);
}

}  // namespace
