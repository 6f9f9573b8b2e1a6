#pragma once
#include <QByteArray>
#include <QString>

// The HTTP text the updater sends and reads: URL splitting, the two request texts and the
// reply header. No sockets here.
namespace lodgepatch {

// "http://host[:port]/path": the text before the first "/" after an optional "http://"
// (letters of the scheme compared without regard to case); the whole rest when there is no "/".
QString UrlHost(const QString& url);
// The text after that first "/", without the slash; the empty text when there is no path.
QString UrlPath(const QString& url);

struct HostPort {
  QString host;
  quint16 port = 80;
  bool ok = true;  // false for a port that is not a number from 1 to 65535
};
// Splits "host", "host:8080" or "[::1]:8080"; port 80 when none is given.
HostPort SplitHostPort(const QString& hostText);

// The HEAD and the ranged GET request, lines ended by CR LF and the whole by an empty line.
// `host` goes into the Host line as given (with its port), `path` without its leading "/".
QByteArray HeadRequest(const QString& host, const QString& path);
QByteArray GetRequest(const QString& host, const QString& path, qint64 offset);

// What the updater needs of a reply header.
struct HttpReply {
  int status = 0;             // 0 until a status line "HTTP/x.y NNN ..." was read
  qint64 contentLength = -1;  // -1 without a Content-Length line
  bool hasContentRange = false;
  qint64 rangeFirst = -1;     // "Content-Range: bytes first-last/total"
  qint64 rangeLast = -1;
  qint64 rangeTotal = -1;     // -1 for "*"
  QByteArray etag;
  QByteArray lastModified;
  QByteArray transferEncoding;  // lower case; empty without the header
  QString error;              // set by a malformed status, length or range; the reply is unusable

  bool ok() const { return error.isEmpty(); }
};

// The status code of "HTTP/1.1 206 Partial Content"; 0 for a line that is no status line.
int ParseStatusLine(const QByteArray& line);

// Reads one reply line (CR LF or LF at its end allowed) into the reply: the first line is the
// status line, later ones are "Name: value" headers whose names compare without regard to
// case, with any blanks after the colon.
void ReadReplyLine(HttpReply& reply, const QByteArray& line);

// The whole header from its lines, the status line first.
HttpReply ParseReply(const QList<QByteArray>& lines);

}  // namespace lodgepatch
