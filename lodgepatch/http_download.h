#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

class QTcpSocket;

// Downloads one file over HTTP/1.1 with a HEAD request for its length and a ranged GET that
// resumes a partial file left by an earlier attempt.
namespace lodgepatch {

// Reads from the socket one byte at a time until the terminator has been read, waiting at most
// timeoutMs for each byte. Gives the text read including the terminator, or the empty text when
// the time ran out, the connection closed or the line grew beyond 8 KiB first. `idle` runs
// while waiting, so that the window repaints.
QByteArray ReadSocketLine(QTcpSocket& socket, int timeoutMs, const QByteArray& terminator,
                          const std::function<void()>& idle = {});

struct DownloadOptions {
  // The longest wait for the connection, for each reply line and for each block of the body.
  int timeoutMs = 60000;
  // After each block written: the target's size and the whole length.
  std::function<void(qint64 done, qint64 total)> progress;
  // While waiting for the server.
  std::function<void()> idle;
  // The longest file the server may state: far above our program, far below a full disk.
  qint64 maxLength = 512ll << 20;
  // The bytes free in a folder; the disk's own figure unless set.
  std::function<qint64(const QString& folder)> freeSpace;
};

struct DownloadResult {
  bool ok = false;        // the target holds the whole file: `total` bytes
  qint64 total = 0;       // the length the HEAD reply gave
  qint64 resumedAt = 0;   // the offset the GET asked for
  int status = 0;         // status of the GET reply, 0 when none was read
  QString error;          // why it failed, for the user
};

// The file beside the target that remembers which file a partial download belongs to (its
// length and validators from the HEAD reply), so that a partial file of another version is never
// continued.
QString ResumeInfoFile(const QString& target);

// Downloads the resource of the URL ("http://host[:port]/path") into the target. The HEAD reply
// must state a length within options.maxLength and the free space of the target's folder, else
// nothing is written. A partial target is continued from its size only when it belongs to the
// same file (the same length and ETag or Last-Modified, one of which the server must give) and
// is shorter than it; any other target is started again. A 206 reply is appended at the offset,
// a 200 reply (a server that ignores the range) starts the file again, any other status fails;
// either must state its length and send the body as it is (a transfer encoding such as chunked
// is refused), and the finished file must have the stated length. On failure the bytes received
// so far stay in the target for the next attempt, unless they belong to a file that changed.
DownloadResult DownloadFile(const QString& url, const QString& target, const DownloadOptions& options = {});

}  // namespace lodgepatch
