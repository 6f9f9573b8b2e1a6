/*
 * Handles the text side of the download without touching a socket: it splits the URL, builds the
 * HEAD and GET requests and turns reply lines into an HttpReply. ReadReplyLine takes the lines in
 * the order received, the first as the status line and the others as header fields. The first
 * error is kept in the reply and makes it ignore what follows. ParseReply does the same for a list
 * of lines.
 */
#include "lodgepatch/http_header.h"

#include <QList>

namespace lodgepatch {

namespace {

// The URL without blanks around it and without a leading "http://".
QString withoutScheme(const QString& url) {
  QString text = url.trimmed();
  if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) text.remove(0, 7);
  return text;
}

QByteArray userAgentLine() {
  return QByteArrayLiteral(
      "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705)\r\n");
}

// A decimal number without sign; -1 for anything else.
qint64 parseCount(const QByteArray& text) {
  // 18 digits always fit in a qint64. The digits are tested one by one because toLongLong alone
  // would also accept a sign.
  if (text.isEmpty() || text.size() > 18) return -1;
  for (char c : text)
    if (c < '0' || c > '9') return -1;
  return text.toLongLong();
}

// "bytes first-last/total" or "bytes first-last/*".
bool parseContentRange(HttpReply& reply, const QByteArray& value) {
  const QByteArray v = value.trimmed();
  if (!v.startsWith("bytes ")) return false;
  const QByteArray spec = v.mid(6).trimmed();
  const int dash = spec.indexOf('-');
  const int slash = spec.indexOf('/');
  if (dash <= 0 || slash <= dash) return false;
  reply.rangeFirst = parseCount(spec.left(dash));
  reply.rangeLast = parseCount(spec.mid(dash + 1, slash - dash - 1));
  const QByteArray total = spec.mid(slash + 1);
  reply.rangeTotal = total == "*" ? -1 : parseCount(total);
  // An unreadable number is -1 and fails here too. The last position counts from 0, so a stated
  // total must be greater than it.
  if (reply.rangeFirst < 0 || reply.rangeLast < reply.rangeFirst) return false;
  if (total != "*" && reply.rangeTotal <= reply.rangeLast) return false;
  return true;
}

}  // namespace

QString UrlHost(const QString& url) {
  const QString text = withoutScheme(url);
  const int slash = text.indexOf(QLatin1Char('/'));
  return slash < 0 ? text : text.left(slash);
}

QString UrlPath(const QString& url) {
  const QString text = withoutScheme(url);
  const int slash = text.indexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : text.mid(slash + 1);
}

HostPort SplitHostPort(const QString& hostText) {
  HostPort result;
  QString text = hostText.trimmed();
  QString portText;
  // Brackets hold an IPv6 address, whose own colons must not be taken for the port: "[::1]:8080"
  // gives host "::1" and port 8080. Only a port may follow the bracket.
  if (text.startsWith(QLatin1Char('['))) {
    const int close = text.indexOf(QLatin1Char(']'));
    if (close < 0) {
      result.ok = false;
      return result;
    }
    result.host = text.mid(1, close - 1);
    const QString rest = text.mid(close + 1);
    if (rest.startsWith(QLatin1Char(':'))) portText = rest.mid(1);
    else if (!rest.isEmpty()) result.ok = false;
  } else {
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    result.host = colon < 0 ? text : text.left(colon);
    if (colon >= 0) portText = text.mid(colon + 1);
  }
  if (result.host.isEmpty()) result.ok = false;
  // Null means that no colon was given and the port keeps its initial value; "host:" gives an
  // empty text instead, which is no number and is refused.
  if (!portText.isNull()) {
    bool number = false;
    const int port = portText.toInt(&number);
    if (!number || port < 1 || port > 65535) result.ok = false;
    else result.port = quint16(port);
  }
  return result;
}

QByteArray HeadRequest(const QString& host, const QString& path) {
  QByteArray r;
  // The path goes in as UTF-8 without escaping, so it must come already escaped in the URL.
  r += "HEAD /" + path.toUtf8() + " HTTP/1.1\r\n";
  r += "Pragma: no-cache\r\n";
  r += "Cache-Control: no-cache\r\n";
  r += userAgentLine();
  r += "Host: " + host.toUtf8() + "\r\n";
  r += "\r\n";
  return r;
}

QByteArray GetRequest(const QString& host, const QString& path, qint64 offset) {
  QByteArray r;
  r += "GET /" + path.toUtf8() + " HTTP/1.1\r\n";
  r += "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";
  r += userAgentLine();
  // The range is open-ended and is sent for offset 0 as well, so even a fresh download may be
  // answered with 206.
  r += "RANGE: bytes=" + QByteArray::number(offset) + "-\r\n";
  r += "Host: " + host.toUtf8() + "\r\n";
  r += "\r\n";
  return r;
}

int ParseStatusLine(const QByteArray& line) {
  const QByteArray text = line.trimmed();
  if (!text.startsWith("HTTP/")) return 0;
  const int space = text.indexOf(' ');
  if (space < 0) return 0;
  const QByteArray code = text.mid(space + 1, 3);
  if (code.size() != 3) return 0;
  // In "HTTP/1.1 200 OK" the space is at 8, the code at 9 to 11, and position 12 must be a space
  // or the end; "2000" is refused. The result 0 stands for no valid status.
  if (text.size() > space + 4 && text.at(space + 4) != ' ') return 0;
  const qint64 value = parseCount(code);
  return value >= 100 && value <= 599 ? int(value) : 0;
}

void ReadReplyLine(HttpReply& reply, const QByteArray& line) {
  if (!reply.ok()) return;
  // Status 0 means that the status line is still to come.
  if (reply.status == 0) {
    reply.status = ParseStatusLine(line);
    if (reply.status == 0)
      reply.error = QStringLiteral("服务器的回答不是 HTTP：%1").arg(QString::fromLatin1(line.trimmed().left(60)));
    return;
  }
  const int colon = line.indexOf(':');
  // A line without a name before the colon is skipped, the blank line included.
  if (colon <= 0) return;
  // Header names are case-insensitive, so they are compared in lower case. If a field is repeated,
  // the later value replaces the earlier one.
  const QByteArray name = line.left(colon).trimmed().toLower();
  const QByteArray value = line.mid(colon + 1).trimmed();
  if (name == "content-length") {
    reply.contentLength = parseCount(value);
    if (reply.contentLength < 0)
      reply.error = QStringLiteral("服务器给出的文件长度不是数字：%1").arg(QString::fromLatin1(value.left(40)));
  } else if (name == "content-range") {
    reply.hasContentRange = true;
    if (!parseContentRange(reply, value))
      reply.error = QStringLiteral("服务器给出的范围无法识别：%1").arg(QString::fromLatin1(value.left(60)));
  } else if (name == "etag") {
    reply.etag = value;
  } else if (name == "last-modified") {
    reply.lastModified = value;
  } else if (name == "transfer-encoding") {
    reply.transferEncoding = value.toLower();
  }
}

HttpReply ParseReply(const QList<QByteArray>& lines) {
  HttpReply reply;
  for (const QByteArray& line : lines) ReadReplyLine(reply, line);
  return reply;
}

}  // namespace lodgepatch
