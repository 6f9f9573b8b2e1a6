#pragma once
#include <QString>
#include <functional>

#include "lodgepatch/processes.h"
#include "lodgepatch/program_file.h"

class TclassSystemBase;

// The whole update: stop the running program, download its new file, check it and put it in
// place. Nothing here shows a window; the window shows the progress and the final message.
namespace lodgepatch {

// The program that is updated, as its running copies and its file are named.
inline const QString kProgramName = QStringLiteral("lodgedesk");
// The download beside it; a partial one is continued by the next run.
inline const QString kDownloadName = QStringLiteral("tmp_client1.exe");
inline const QString kDownloadPath = QStringLiteral("/lodgedesk.rar");
// Where the download server is set: login.ini [login1] update_server, or this environment
// variable, which wins.
inline const QString kServerKey = QStringLiteral("update_server");
inline const char kServerEnv[] = "LODGE_UPDATE_SERVER";

// The folder of the program to update: the updater's own folder when the program is there, else
// the current directory when it is there, else the updater's own folder.
QString ProgramDirFor(const QString& exeDir, const QString& currentDir);

// The download server ("host" or "host:port") from the environment, else from the ini file.
QString ServerAddressSetting(const QString& loginIni);

// "http://" + server + "/lodgedesk.rar".
QString DownloadUrl(const QString& server);

struct UpdateSettings {
  QString programDir;
  QString server;
  int timeoutMs = 60000;
  // How long the new program may take to answer "--version" before it replaces the old one.
  int versionTimeoutMs = 10000;
  StopTimes stop;
};

enum class UpdateOutcome { Updated, NotConfigured, DownloadFailed, InUse, ReplaceFailed };

struct UpdateReport {
  UpdateOutcome outcome = UpdateOutcome::NotConfigured;
  QString message;  // the one final message for the user
};

struct UpdateHooks {
  std::function<void(const QString&)> step;  // what is being done now
  std::function<void(int percent)> progress;  // of the download
  std::function<void()> idle;                 // while waiting
  RenameFn rename = RenameOver;
  std::function<qint64(const QString& folder)> freeSpace;  // the disk's own figure unless set
};

// Runs the update on the program file of settings.programDir. The old file is replaced only by a
// complete download that is a whole program of this machine and answers "--version" as our
// program does, after every running copy has ended.
UpdateReport RunUpdate(const UpdateSettings& settings, TclassSystemBase& system, const UpdateHooks& hooks = {});

}  // namespace lodgepatch
