#include "lodgepatch/program_file.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace lodgepatch {

namespace {

// e_ident: magic, class, byte order; then e_type (16 bits) and e_machine (16 bits).
constexpr int kHeaderBytes = 20;

QByteArray elfHeader(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.read(kHeaderBytes) : QByteArray();
}

quint16 half(const QByteArray& h, int at) {
  const auto lo = quint8(h.at(at)), hi = quint8(h.at(at + 1));
  return h.at(5) == 2 ? quint16(lo << 8 | hi) : quint16(hi << 8 | lo);
}

}  // namespace

bool IsPlatformExecutable(const QString& path, QString* why) {
  auto fail = [why](const QString& text) {
    if (why) *why = text;
    return false;
  };
  const QByteArray h = elfHeader(path);
  if (h.size() < kHeaderBytes || !h.startsWith("\x7f" "ELF")) return fail(QStringLiteral("文件不是可执行程序"));
  static const QByteArray self = elfHeader(QStringLiteral("/proc/self/exe"));
  if (self.size() < kHeaderBytes) return fail(QStringLiteral("无法读取本程序的文件头"));
  if (h.at(4) != self.at(4) || h.at(5) != self.at(5) || half(h, 18) != half(self, 18))
    return fail(QStringLiteral("程序不是为本机编译的"));
  const quint16 type = half(h, 16);
  if (type != 2 && type != 3) return fail(QStringLiteral("文件不是可执行程序"));  // ET_EXEC, ET_DYN
  return true;
}

bool RenameOver(const QString& from, const QString& to) {
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool ReplaceFile(const QString& source, const QString& target, QString* error, const RenameFn& rename) {
  const QFileInfo targetInfo(target);
  const QString fresh = targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() + QStringLiteral(".new");
  auto fail = [&](const QString& text) {
    QFile::remove(fresh);
    if (error) *error = text;
    return false;
  };
  QFile::remove(fresh);
  QFile in(source);
  QFile out(fresh);
  if (!in.open(QIODevice::ReadOnly)) return fail(QStringLiteral("无法读取 %1：%2").arg(source, in.errorString()));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return fail(QStringLiteral("无法写入 %1：%2").arg(fresh, out.errorString()));
  while (!in.atEnd()) {
    const QByteArray block = in.read(1 << 16);
    if (block.isEmpty() || out.write(block) != block.size())
      return fail(QStringLiteral("无法写入 %1：%2").arg(fresh, out.errorString()));
  }
  // On the disk before the name points at it, so that a crash leaves the old or the new file.
  if (!out.flush() || ::fsync(out.handle()) != 0) return fail(QStringLiteral("无法写入 %1：%2").arg(fresh, out.errorString()));
  out.close();
  QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                  QFileDevice::ExeOther;
  if (targetInfo.exists()) mode = QFile::permissions(target) | QFileDevice::ExeOwner | QFileDevice::ExeUser;
  if (!QFile::setPermissions(fresh, mode)) return fail(QStringLiteral("无法设置 %1 的权限").arg(fresh));
  if (!rename(fresh, target)) return fail(QStringLiteral("无法替换 %1").arg(target));
  return true;
}

}  // namespace lodgepatch
