/*
 * Takes the update from settings to one final report: stop the program, download, check, stop
 * again, replace. Each step runs only if the one before it succeeded, and a failure returns at
 * once with its outcome and message. The program file is not touched before the last step. Waiting
 * and progress go out through the hooks, which may be empty except for rename.
 */
#include "lodgepatch/update_road.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "cs_library/csFileBase.h"
#include "cs_library/csSystemBase.h"
#include "lodgepatch/http_download.h"

namespace lodgepatch {

namespace {

const QString kKept = QStringLiteral("原程序保留未动。");

void say(const UpdateHooks& hooks, const QString& text) {
  if (hooks.step) hooks.step(text);
}

UpdateReport report(UpdateOutcome outcome, const QString& message) { return {outcome, message}; }

}  // namespace

QString ProgramDirFor(const QString& exeDir, const QString& currentDir) {
  if (QFileInfo(QDir(exeDir).filePath(kProgramName)).isFile()) return exeDir;
  if (!currentDir.isEmpty() && QFileInfo(QDir(currentDir).filePath(kProgramName)).isFile()) return currentDir;
  return exeDir;
}

QString ServerAddressSetting(const QString& loginIni) {
  const QString fromEnv = qEnvironmentVariable(kServerEnv).trimmed();
  // The value is trimmed first, so a variable holding only blanks counts as unset and the ini file
  // is read.
  if (!fromEnv.isEmpty()) return fromEnv;
  TclassFileBase files;
  return files.ReadIniString(loginIni, QStringLiteral("login1"), kServerKey).trimmed();
}

QString DownloadUrl(const QString& server) {
  QString host = server.trimmed();
  if (host.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) host.remove(0, 7);
  while (host.endsWith(QLatin1Char('/'))) host.chop(1);
  return QStringLiteral("http://") + host + kDownloadPath;
}

UpdateReport RunUpdate(const UpdateSettings& settings, TclassSystemBase& system, const UpdateHooks& hooks) {
  // Tested before anything is stopped, so that a missing setting does not close the user's program
  // for nothing.
  if (settings.server.isEmpty())
    return report(UpdateOutcome::NotConfigured,
                  QStringLiteral("没有设置下载服务器，未做任何改动。\n请在 login.ini 的 [login1] 节中填写 %1=服务器地址。")
                      .arg(kServerKey));
  const QDir dir(settings.programDir);
  const QString program = dir.filePath(kProgramName);
  const QString download = dir.filePath(kDownloadName);
  const QString inUse = QStringLiteral("升级失败：青禾舍仍在运行，程序文件正在使用。") + kKept +
                        QStringLiteral("\n请关闭青禾舍后重新升级。");

  say(hooks, QStringLiteral("正在关闭青禾舍..."));
  if (!StopProgram(kProgramName, system, settings.stop, hooks.idle)) return report(UpdateOutcome::InUse, inUse);

  say(hooks, QStringLiteral("正在下载新版本..."));
  DownloadOptions options;
  options.timeoutMs = settings.timeoutMs;
  options.idle = hooks.idle;
  options.freeSpace = hooks.freeSpace;
  options.progress = [&hooks](qint64 done, qint64 total) {
    // 512 of 2048 bytes give 25 percent.
    if (hooks.progress) hooks.progress(int(qRound64(double(done) * 100.0 / double(total))));
    if (hooks.idle) hooks.idle();
  };
  const DownloadResult downloaded = DownloadFile(DownloadUrl(settings.server), download, options);
  if (!downloaded.ok) {
    QString message = QStringLiteral("升级失败：下载没有完成（%1）。").arg(downloaded.error) + kKept;
    // A missing file also has size 0 here, so continuing is promised only when some bytes were
    // kept.
    if (QFileInfo(download).size() > 0) message += QStringLiteral("\n再次升级时将从中断处继续下载。");
    return report(UpdateOutcome::DownloadFailed, message);
  }
  QString why;
  say(hooks, QStringLiteral("正在检查新版本..."));
  // The order matters: the file is run only after its header and segments have passed, and `why`
  // holds the text of the check that failed.
  if (!IsPlatformExecutable(download, &why) || !AnswersAsProgram(download, kProgramName, settings.versionTimeoutMs, &why)) {
    // Not worth continuing: the next run starts from the beginning.
    QFile::remove(download);
    QFile::remove(ResumeInfoFile(download));
    return report(UpdateOutcome::DownloadFailed, QStringLiteral("升级失败：下载的文件无法使用（%1）。").arg(why) + kKept);
  }

  // A copy started while the download ran.
  say(hooks, QStringLiteral("正在替换程序文件..."));
  if (!StopProgram(kProgramName, system, settings.stop, hooks.idle)) return report(UpdateOutcome::InUse, inUse);
  QString error;
  // On failure this returns before the two removals below, so the checked download stays on the
  // disk.
  if (!ReplaceFile(download, program, &error, hooks.rename))
    return report(UpdateOutcome::ReplaceFailed, QStringLiteral("升级失败：%1。").arg(error) + kKept);
  QFile::remove(download);
  QFile::remove(ResumeInfoFile(download));
  say(hooks, QStringLiteral("升级完成"));
  return report(UpdateOutcome::Updated, QStringLiteral("升级完成：青禾舍已更新为新版本。"));
}

}  // namespace lodgepatch
