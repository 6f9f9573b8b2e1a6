/*
 * Fetches a web page and cuts the location text out of it. FetchLocation downloads within a size
 * and a time limit, decodes the bytes and passes the text to LocationFromPage, which narrows it to
 * a short window and lets ParseLocationPage collect the marked pieces. A failed download goes the
 * same way with an empty page and so ends as an empty location.
 */
#include "lodgehome/online/location_page.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

namespace {
const QString kResultMark = QStringLiteral("查询结果");
const QString kSpanEnd = QStringLiteral("</span>");
}  // namespace

bool ReplaceAllText(QString& text, const QString& search, const QString& replacement, bool caseSensitive) {
  // An empty search text would match at every position, so it counts as not found.
  if (search.isEmpty()) return false;
  const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  if (!text.contains(search, cs)) return false;
  text.replace(search, replacement, cs);
  return true;
}

void ParseLocationPage(const QString& page, QString& location) {
  QString rest = page;
  QString result;
  for (;;) {
    const qsizetype at = rest.indexOf(kResultMark);
    if (at < 0) break;
    const qsizetype end = rest.indexOf(kSpanEnd, at);
    if (end < 0) break;  // nothing ends this piece: the text would never shrink
    result += rest.mid(at, end - at) + QStringLiteral("\r\n");
    // Cuts through the "<" of the end mark so that the search moves on. From "查询结果A</span>B" the
    // line "查询结果A" is taken and "/span>B" remains.
    rest.remove(0, end + 1);
  }
  ReplaceAllText(result, QStringLiteral("&nbsp;"), QString(), true);
  location = result;
}

QString LocationFromPage(const QString& page) {
  const qsizetype at = page.indexOf(kResultMark);
  QString location;
  // The end mark must lie inside the 254 characters too; a piece that closes later yields nothing.
  ParseLocationPage(page.mid(at < 0 ? 0 : at, 254), location);
  ReplaceAllText(location, QStringLiteral("&nbsp; -&nbsp; "), QString(), true);
  ReplaceAllText(location, QStringLiteral("查询结果： "), QString(), true);
  return location;
}

QString FetchLocation(const QString& url, int timeoutMs) {
  const QUrl address(url.trimmed());
  if (url.trimmed().isEmpty() || !address.isValid()) return QString();
  QNetworkAccessManager manager;
  QNetworkRequest request(address);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(timeoutMs);
  QNetworkReply* reply = manager.get(request);
  // The page is read as it comes, up to the bound: a longer answer is cut there and the rest
  // never taken from the network.
  reply->setReadBufferSize(kLocationPageBound);
  QByteArray bytes;
  bool cut = false;
  QEventLoop loop;
  // Limits the whole download, while the transfer time-out only ends one that has stopped moving.
  // The abort makes the reply finish, which leaves the loop.
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    bytes += reply->read(kLocationPageBound - bytes.size());
    if (bytes.size() >= kLocationPageBound && !cut) {
      cut = true;
      loop.quit();
    }
  });
  timer.start(timeoutMs);
  // A reply that has already finished would not signal again, and the loop would wait for nothing.
  // User input is held back so that no click is handled in the middle of the fetch.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A reply cut at the bound has not finished, so its error says little and the HTTP status
  // decides instead.
  const bool ok = cut ? status >= 200 && status < 300 : reply->error() == QNetworkReply::NoError;
  if (!cut) bytes += reply->read(kLocationPageBound - bytes.size());
  // Comes before the abort, whose signals would otherwise still reach the loop and the reading
  // lambda.
  QObject::disconnect(reply, nullptr, &loop, nullptr);
  if (!reply->isFinished()) reply->abort();
  delete reply;
  QString page;
  if (ok) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    page = utf8(bytes);
    // Bytes that are not valid UTF-8 are decoded again from the start as GBK.
    if (utf8.hasError()) page = QStringDecoder("GBK")(bytes);
  }
  return LocationFromPage(page);
}
