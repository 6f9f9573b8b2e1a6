/*
 * Decides whether a downloaded file can serve as the program and puts it in the old one's place.
 * One check reads the file only: its first bytes are compared with those of the running process,
 * then its program headers with its size. The other check runs the file and reads its answer, so
 * it belongs after the first. The replacement writes a hidden copy in the target's folder and
 * renames it, so the writing itself does not touch the target.
 */
#include "lodgepatch/program_file.h"

#include <QFile>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <elf.h>

#include <cstdio>
#include <unistd.h>

namespace lodgepatch {

namespace {

// e_ident: magic, class, byte order; then e_type (16 bits) and e_machine (16 bits).
constexpr int kHeaderBytes = 20;

// An unreadable file gives an empty array and a short file fewer bytes, so callers check the size
// before indexing.
QByteArray elfHeader(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.read(kHeaderBytes) : QByteArray();
}

// Joins two bytes in the order named by byte 5: the bytes 3E 00 give 0x3E00 when it is 2, else
// 0x003E. The array must reach at + 1.
quint16 half(const QByteArray& h, int at) {
  const auto lo = quint8(h.at(at)), hi = quint8(h.at(at + 1));
  return h.at(5) == 2 ? quint16(lo << 8 | hi) : quint16(hi << 8 | lo);
}

// The program headers of an ELF file of this machine's class and byte order, checked against
// the file: a table inside the file, every loadable segment inside it, an interpreter that this
// machine has, and the entry point in an executable loadable segment.
template <typename Ehdr, typename Phdr>
QString elfProblem(QFile& f) {
  const qint64 size = f.size();
  Ehdr eh;
  if (!f.seek(0) || f.read(reinterpret_cast<char*>(&eh), sizeof eh) != qint64(sizeof eh))
    return QStringLiteral("文件不完整");
  // Another entry size would put the reads below at wrong offsets. In ELF, 0xffff marks a count
  // that is stored elsewhere, which is not followed here.
  if (eh.e_phentsize != sizeof(Phdr) || eh.e_phnum == 0 || eh.e_phnum >= 0xffff)
    return QStringLiteral("文件不是完整的可执行程序（没有程序段表）");
  // With the 64-bit structures, 13 entries of 56 bytes starting at 64 end at 792, so a file of 700
  // bytes is refused.
  const quint64 tableEnd = quint64(eh.e_phoff) + quint64(eh.e_phnum) * sizeof(Phdr);
  if (eh.e_phoff < sizeof eh || tableEnd > quint64(size)) return QStringLiteral("文件不完整（程序段表超出文件）");
  bool interpreter = false, entryLoaded = false, loadable = false;
  for (int i = 0; i < eh.e_phnum; ++i) {
    Phdr ph;
    if (!f.seek(qint64(eh.e_phoff) + qint64(i) * qint64(sizeof ph)) ||
        f.read(reinterpret_cast<char*>(&ph), sizeof ph) != qint64(sizeof ph))
      return QStringLiteral("文件不完整");
    if (ph.p_type != PT_LOAD && ph.p_type != PT_INTERP) continue;
    // This catches a file cut short: a segment of 1000 bytes at 4096 ends at 5096, so a file of
    // 5000 bytes is reported as lacking 96.
    if (quint64(ph.p_offset) + quint64(ph.p_filesz) > quint64(size) || ph.p_offset > quint64(size))
      return QStringLiteral("文件不完整（缺少%1字节）").arg(quint64(ph.p_offset) + quint64(ph.p_filesz) - quint64(size));
    if (ph.p_type == PT_INTERP) {
      // The shortest usable name is one character and its closing zero byte, hence 2; the upper
      // limit bounds how much is read into memory.
      if (ph.p_filesz < 2 || ph.p_filesz > 4096 || !f.seek(qint64(ph.p_offset))) return QStringLiteral("程序的解释器无效");
      const QByteArray name = f.read(qint64(ph.p_filesz));
      if (!name.endsWith('\0') || !QFileInfo::exists(QFile::decodeName(name.left(name.indexOf('\0')))))
        return QStringLiteral("程序需要本机没有的解释器%1").arg(QString::fromLocal8Bit(name.left(80).constData()));
      interpreter = true;
      continue;
    }
    loadable = true;
    // The comparison with p_vaddr comes first so that the subtraction cannot wrap below zero. An
    // entry at 0x1040 in a segment at 0x1000 gives 0x40, which is inside when p_memsz is 0x200.
    if ((ph.p_flags & PF_X) && eh.e_entry >= ph.p_vaddr && eh.e_entry - ph.p_vaddr < ph.p_memsz) entryLoaded = true;
  }
  if (!loadable) return QStringLiteral("文件不是完整的可执行程序（没有可装入的程序段）");
  // ET_DYN covers shared libraries as well as position-independent programs, so the interpreter
  // has to tell them apart.
  if (!interpreter) return QStringLiteral("文件不是可执行程序（是共享库或静态程序）");
  if (!entryLoaded) return QStringLiteral("文件不是完整的可执行程序（入口不在程序段中）");
  return QString();
}

}  // namespace

bool IsPlatformExecutable(const QString& path, QString* why) {
  auto fail = [why](const QString& text) {
    if (why) *why = text;
    return false;
  };
  const QByteArray h = elfHeader(path);
  if (h.size() < kHeaderBytes || !h.startsWith("\x7f" "ELF")) return fail(QStringLiteral("文件不是可执行程序"));
  // Being static, this header is read on the first call that gets here and kept for later ones.
  static const QByteArray self = elfHeader(QStringLiteral("/proc/self/exe"));
  if (self.size() < kHeaderBytes) return fail(QStringLiteral("无法读取本程序的文件头"));
  if (h.at(4) != self.at(4) || h.at(5) != self.at(5) || half(h, 18) != half(self, 18))
    return fail(QStringLiteral("程序不是为本机编译的"));
  const quint16 type = half(h, 16);
  if (type != ET_EXEC && type != ET_DYN) return fail(QStringLiteral("文件不是可执行程序"));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("无法读取文件：%1").arg(f.errorString()));
  // Same class and byte order as this program: its own structures read the file.
  const QString problem = h.at(4) == ELFCLASS64 ? elfProblem<Elf64_Ehdr, Elf64_Phdr>(f) : elfProblem<Elf32_Ehdr, Elf32_Phdr>(f);
  if (!problem.isEmpty()) return fail(problem);
  return true;
}

bool AnswersAsProgram(const QString& path, const QString& name, int timeoutMs, QString* why) {
  auto fail = [why](const QString& text) {
    if (why) *why = text;
    return false;
  };
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
  QProcess process;
  process.setProgram(path);
  process.setArguments({QStringLiteral("--version")});
  process.setWorkingDirectory(QFileInfo(path).absolutePath());
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start();
  if (!process.waitForStarted(timeoutMs)) return fail(QStringLiteral("新程序无法启动（%1）").arg(process.errorString()));
  QByteArray out;
  const QDeadlineTimer deadline(timeoutMs);
  // Waits of at most 50 ms let the output be counted while the program runs, so one that prints
  // without end is stopped soon after 4096 bytes, not at the time-out. Standard error is read only
  // to be dropped.
  while (process.state() != QProcess::NotRunning && !deadline.hasExpired() && out.size() <= 4096) {
    process.waitForFinished(int(qMin<qint64>(50, qMax<qint64>(1, deadline.remainingTime()))));
    out += process.readAllStandardOutput();
    process.readAllStandardError();
  }
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(2000);
    if (out.size() > 4096) return fail(QStringLiteral("新程序运行“--version”时输出异常"));
    return fail(QStringLiteral("新程序运行“--version”后%1秒内没有结束").arg(timeoutMs / 1000.0));
  }
  out += process.readAllStandardOutput();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return fail(QStringLiteral("新程序运行“--version”失败（退出码%1）").arg(process.exitCode()));
  const QString first = QString::fromUtf8(out).section(QLatin1Char('\n'), 0, 0).trimmed();
  // The blank keeps longer names out: for "lodgedesk", the line "lodgedesk 1.0" passes and
  // "lodgedesk2 1.0" does not.
  if (!first.startsWith(name + QLatin1Char(' '))) return fail(QStringLiteral("新程序不是%1（它的回答是“%2”）").arg(name, first.left(60)));
  return true;
}

bool RenameOver(const QString& from, const QString& to) {
  // A rename works only within one file system, which is why ReplaceFile puts its copy in the
  // target's own folder.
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
  // An existing program passes its permissions on to the copy, with the owner's execute right
  // added; the set above serves when there is no target yet.
  if (targetInfo.exists()) mode = QFile::permissions(target) | QFileDevice::ExeOwner | QFileDevice::ExeUser;
  if (!QFile::setPermissions(fresh, mode)) return fail(QStringLiteral("无法设置 %1 的权限").arg(fresh));
  // The rename comes last, so a failure in any earlier step has changed only the copy, which
  // fail() removes.
  if (!rename(fresh, target)) return fail(QStringLiteral("无法替换 %1").arg(target));
  return true;
}

}  // namespace lodgepatch
