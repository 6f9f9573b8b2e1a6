/*
 * Fetches one file in two exchanges, each on its own connection: a HEAD for length and validators,
 * then a GET from the offset where a partial file ends. Exchange::run sends a request and feeds
 * the reply lines to ReadReplyLine; DownloadFile then reads the body from the same socket into the
 * target. A small info file beside the target, written before any body byte, decides at the next
 * attempt whether the partial file may be continued. Waiting for data goes through waitForBytes,
 * which keeps calling `idle`.
 */
#include "lodgepatch/http_download.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTcpSocket>

#include "lodgepatch/http_header.h"

namespace lodgepatch {

namespace {

// Waits are cut into short slices so that `idle` runs often enough to keep the window painted.
constexpr int kSliceMs = 50;
// Together these bound a reply header: at most 100 lines of 8192 bytes, 819200 bytes in all,
// whatever the server sends.
constexpr int kMaxLineBytes = 8192;
constexpr int kMaxHeaderLines = 100;
constexpr qint64 kBlockBytes = 4096;

void runIdle(const std::function<void()>& idle) {
  // Calling an empty std::function would throw, and `idle` is optional.
  if (idle) idle();
}

// Waits for more bytes; false when the deadline passed or the connection is gone.
bool waitForBytes(QTcpSocket& socket, const QDeadlineTimer& deadline, const std::function<void()>& idle) {
  // Bytes are looked for before the state, so data still buffered after the server closed the
  // connection is delivered first.
  while (socket.bytesAvailable() == 0) {
    if (socket.state() != QAbstractSocket::ConnectedState || deadline.hasExpired()) return false;
    // With 20 ms left it waits 20 ms, with 400 left 50 ms. The lower bound of 1 matters because
    // waitForReadyRead takes -1 as no limit, and remainingTime gives -1 for a deadline that never
    // expires.
    socket.waitForReadyRead(int(qMin<qint64>(kSliceMs, qMax<qint64>(1, deadline.remainingTime()))));
    runIdle(idle);
  }
  return true;
}

// One request on its own connection, as the server closes it after each reply.
class Exchange {
 public:
  // The server is copied but the options are held by reference, so they must outlive the exchange.
  Exchange(const HostPort& server, const DownloadOptions& options) : server_(server), options_(options) {}

  // Connects, sends the request and reads the reply header; false with *error set otherwise.
  bool run(const QByteArray& request, HttpReply& reply, QString* error) {
    socket_.connectToHost(server_.host, server_.port);
    const QDeadlineTimer deadline(options_.timeoutMs);
    while (socket_.state() != QAbstractSocket::ConnectedState) {
      // connectToHost has already left the unconnected state, so finding it here means that the
      // look-up or the connection failed. The deadline covers both together.
      if (socket_.state() == QAbstractSocket::UnconnectedState || deadline.hasExpired()) {
        *error = QStringLiteral("无法连接下载服务器 %1:%2（%3）")
                     .arg(server_.host)
                     .arg(server_.port)
                     .arg(deadline.hasExpired() ? QStringLiteral("连接超时") : socket_.errorString());
        return false;
      }
      socket_.waitForConnected(kSliceMs);
      runIdle(options_.idle);
    }
    // write only queues the request; the waits for the reply send it.
    socket_.write(request);
    bool ended = false;
    for (int lines = 0; lines < kMaxHeaderLines; ++lines) {
      const QByteArray line = ReadSocketLine(socket_, options_.timeoutMs, QByteArrayLiteral("\r\n"), options_.idle);
      // Empty means timeout, closed connection or an overlong line. `ended` stays false then, as
      // it does after 100 lines without a blank one, and the reply is refused as incomplete.
      if (line.isEmpty()) break;
      if (line == "\r\n") {
        ended = true;
        break;
      }
      ReadReplyLine(reply, line);
    }
    if (!reply.ok()) {
      *error = reply.error;
      return false;
    }
    if (!ended || reply.status == 0) {
      *error = QStringLiteral("下载服务器的回答不完整（连接已断开或超时）");
      return false;
    }
    return true;
  }

  // After a successful run the socket stands at the first byte of the body.
  QTcpSocket& socket() { return socket_; }

 private:
  HostPort server_;
  const DownloadOptions& options_;
  QTcpSocket socket_;
};

// Which file a partial download belongs to.
QByteArray resumeInfo(qint64 total, const HttpReply& head) {
  return "length=" + QByteArray::number(total) + "\netag=" + head.etag + "\nmodified=" + head.lastModified + "\n";
}

// A missing file gives an empty text, which never equals an info, as that begins with "length=".
// An info longer than 4096 bytes never matches either, and the download starts again.
QByteArray readSmallFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
}

bool writeSmallFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QString statusText(int status) {
  if (status == 404) return QStringLiteral("下载服务器上没有升级文件（HTTP 404）");
  return QStringLiteral("下载服务器回答 HTTP %1").arg(status);
}

}  // namespace

QByteArray ReadSocketLine(QTcpSocket& socket, int timeoutMs, const QByteArray& terminator,
                          const std::function<void()>& idle) {
  QByteArray line;
  // Reading byte by byte takes nothing beyond the terminator, so the body stays in the socket for
  // DownloadFile.
  while (!line.endsWith(terminator)) {
    if (line.size() >= kMaxLineBytes) return {};
    if (!waitForBytes(socket, QDeadlineTimer(timeoutMs), idle)) return {};
    char c = 0;
    if (!socket.getChar(&c)) return {};
    line.append(c);
  }
  return line;
}

QString ResumeInfoFile(const QString& target) { return target + QStringLiteral(".info"); }

DownloadResult DownloadFile(const QString& url, const QString& target, const DownloadOptions& options) {
  DownloadResult result;
  const QString hostText = UrlHost(url);
  const QString path = UrlPath(url);
  const HostPort server = SplitHostPort(hostText);
  if (!server.ok) {
    result.error = QStringLiteral("下载地址无效：%1").arg(url);
    return result;
  }

  // The length of the file, and what tells this version from another.
  HttpReply head;
  {
    // The braces close this connection before the GET opens its own.
    Exchange exchange(server, options);
    if (!exchange.run(HeadRequest(hostText, path), head, &result.error)) return result;
  }
  if (head.status != 200) {
    result.error = statusText(head.status);
    return result;
  }
  if (head.contentLength <= 0) {
    result.error = QStringLiteral("下载服务器没有给出升级文件的长度");
    return result;
  }
  if (head.contentLength > options.maxLength) {
    result.error = QStringLiteral("下载服务器给出的升级文件长度%1字节超出合理范围（最多%2MB），没有下载")
                       .arg(head.contentLength)
                       .arg(options.maxLength >> 20);
    return result;
  }
  result.total = head.contentLength;

  // Continue a partial file of the same version, known by a validator of the server; start any
  // other again.
  QFile file(target);
  const QString infoFile = ResumeInfoFile(target);
  const QByteArray info = resumeInfo(result.total, head);
  const bool validated = !head.etag.isEmpty() || !head.lastModified.isEmpty();
  const qint64 existing = QFileInfo(target).isFile() ? QFileInfo(target).size() : 0;
  // With a total of 1000 and 400 bytes present, a matching info gives offset 400. A target of 1000
  // bytes or more, an info that differs or a server without validators gives 0.
  qint64 offset = validated && existing > 0 && existing < result.total && readSmallFile(infoFile) == info ? existing : 0;

  const QString folder = QFileInfo(target).absolutePath();
  const qint64 free = options.freeSpace ? options.freeSpace(folder) : QStorageInfo(folder).bytesAvailable();
  const qint64 needed = result.total - offset;
  // Only the bytes still to come count, plus a reserve of 1 MiB. A negative figure means that the
  // free space is unknown, and the test is skipped.
  if (free >= 0 && free < needed + (1 << 20)) {
    result.error = QStringLiteral("磁盘空间不足：下载需要%1MB，%2只剩%3MB，没有下载")
                       .arg(double(needed) / (1 << 20), 0, 'f', 1)
                       .arg(folder)
                       .arg(double(free) / (1 << 20), 0, 'f', 1);
    return result;
  }
  // Truncate is left out when resuming, as it would wipe the bytes to be continued. The info is
  // written now so that an interrupted transfer can be recognised later.
  if (!file.open(offset > 0 ? QIODevice::ReadWrite : QIODevice::ReadWrite | QIODevice::Truncate) ||
      !writeSmallFile(infoFile, info)) {
    result.error = QStringLiteral("无法写入下载文件 %1：%2").arg(target, file.errorString());
    return result;
  }
  result.resumedAt = offset;

  Exchange exchange(server, options);
  HttpReply get;
  if (!exchange.run(GetRequest(hostText, path, offset), get, &result.error)) return result;
  result.status = get.status;
  // Chunk sizes would land in the file as data. Other statuses pass on to the message for their
  // number below.
  if ((get.status == 200 || get.status == 206) && !get.transferEncoding.isEmpty() && get.transferEncoding != "identity") {
    result.error = QStringLiteral("下载服务器使用了不支持的传输编码（%1），无法确认收到的是完整文件")
                       .arg(QString::fromLatin1(get.transferEncoding.left(40)));
    return result;
  }
  if ((get.status == 200 || get.status == 206) && get.contentLength < 0) {
    result.error = QStringLiteral("下载服务器没有给出这次传输的长度，无法确认收到的是完整文件");
    return result;
  }
  // A file that changed since the HEAD reply is not continued: the next run starts it again.
  const auto changed = [](const QByteArray& a, const QByteArray& b) { return !a.isEmpty() && !b.isEmpty() && a != b; };
  // Concerns only a 206, whose bytes would be joined to the old ones. A validator missing from one
  // of the replies proves no change.
  if (get.status == 206 && (changed(get.etag, head.etag) || changed(get.lastModified, head.lastModified))) {
    // Windows does not delete a file that is still open this way, so it is closed first.
    file.close();
    QFile::remove(target);
    QFile::remove(infoFile);
    result.error = QStringLiteral("升级文件在下载期间已更换，再次升级时将重新下载");
    return result;
  }
  if (get.status == 200) {
    // The server sends the whole file whatever range was asked for.
    offset = 0;
    file.resize(0);
  } else if (get.status == 206) {
    // For offset 400 of 1000 the reply must start at 400 and, unless its total is "*", state 1000.
    if (!get.hasContentRange || get.rangeFirst != offset || (get.rangeTotal >= 0 && get.rangeTotal != result.total)) {
      result.error = QStringLiteral("下载服务器返回的范围与请求不符");
      return result;
    }
  } else {
    result.error = statusText(get.status);
    return result;
  }
  // After a 200 the offset is 0 and the whole length is due; a 206 from 400 of 1000 must announce
  // 600.
  if (get.contentLength >= 0 && get.contentLength != result.total - offset) {
    result.error = QStringLiteral("下载服务器给出的长度前后不一（%1 / %2 字节）").arg(get.contentLength).arg(result.total - offset);
    return result;
  }

  QTcpSocket& socket = exchange.socket();
  qint64 size = offset;
  if (!file.seek(offset)) {
    result.error = QStringLiteral("无法写入下载文件 %1：%2").arg(target, file.errorString());
    return result;
  }
  while (size < result.total) {
    // A new deadline for each block: a slow transfer may take any time in all, as long as no
    // single pause exceeds timeoutMs.
    const QDeadlineTimer deadline(options.timeoutMs);
    if (!waitForBytes(socket, deadline, options.idle)) {
      result.error = deadline.hasExpired()
                         ? QStringLiteral("下载中断：服务器 %1 秒没有发送数据（已下载 %2 / %3 字节）")
                               .arg(options.timeoutMs / 1000.0)
                               .arg(size)
                               .arg(result.total)
                         : QStringLiteral("下载中断：服务器断开了连接（已下载 %1 / %2 字节）").arg(size).arg(result.total);
      break;
    }
    // Never takes more than the file still lacks: at 5000 of 6000 bytes it reads at most 1000, not
    // 4096.
    const QByteArray block = socket.read(qMin(kBlockBytes, result.total - size));
    if (file.write(block) != block.size()) {
      result.error = QStringLiteral("无法写入下载文件 %1：%2").arg(target, file.errorString());
      break;
    }
    size += block.size();
    if (options.progress) options.progress(size, result.total);
  }
  // Writes are buffered, so a full disk may show only here.
  if (result.error.isEmpty() && !file.flush())
    result.error = QStringLiteral("无法写入下载文件 %1：%2").arg(target, file.errorString());
  file.close();
  socket.abort();
  // Measured on the disk after closing, independently of the count kept in `size`.
  if (result.error.isEmpty() && QFileInfo(target).size() != result.total)
    result.error = QStringLiteral("下载的文件有%1字节，与服务器给出的长度%2字节不符").arg(QFileInfo(target).size()).arg(result.total);
  result.ok = size == result.total && result.error.isEmpty();
  return result;
}

}  // namespace lodgepatch
