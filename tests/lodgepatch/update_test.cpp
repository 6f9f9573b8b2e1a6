// Stopping the running program, checking and replacing its file, and the whole update.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "cs_library/csSystemBase.h"
#include "http_server_fixture.h"
#include "lodgepatch/http_download.h"
#include "lodgepatch/processes.h"
#include "lodgepatch/program_file.h"
#include "lodgepatch/update_road.h"
#include "support/test_support.h"
#include "update_fixture.h"

using namespace lodgepatch;
using namespace updatetest;

namespace {

const StopTimes kQuick{200, 200, 5};

}  // namespace

TEST(UpdaterProcesses, FindMatchesTheFileNameInAnyCase) {
  FakeProcesses table;
  table.add(10, QStringLiteral("/usr/bin/bash"));
  table.add(11, QStringLiteral("/opt/lodge/LodgeDesk"));
  table.add(12, QStringLiteral("/opt/other/lodgedesk"));
  table.add(13, QStringLiteral("/opt/lodge/lodgedesk-old"));
  TclassSystemBase system;
  system.SetProcessTable(&table);
  struct Case {
    const char* name;
    bool found;
    qint64 pid;
  } cases[] = {
      {"lodgedesk", true, 11},
      {"LODGEDESK", true, 11},
      {"lodgedesk-old", true, 13},
      {"lodge", false, 0},
      {"/opt/other/lodgedesk", false, 0},  // the file name only, not the path
      {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qint64 pid = 0;
    EXPECT_EQ(system.FindProcessByName(QString::fromLatin1(c.name), &pid), c.found);
    EXPECT_EQ(pid, c.pid);
  }
  EXPECT_TRUE(system.TerminateProcessByName(QStringLiteral("lodgedesk"), 100));
  EXPECT_EQ(table.terminations, QList<qint64>({11}));
  EXPECT_FALSE(system.TerminateProcessByName(QStringLiteral("nothing"), 100));
}

TEST(UpdaterProcesses, KillEndsEveryCopyByNameOrPath) {
  FakeProcesses table;
  table.add(20, QStringLiteral("/opt/a/lodgedesk"));
  table.add(21, QStringLiteral("/usr/bin/bash"));
  table.add(22, QStringLiteral("/opt/b/LODGEDESK"));
  EXPECT_TRUE(KillProcessByName(QStringLiteral("lodgedesk"), table));
  EXPECT_EQ(table.terminations, QList<qint64>({20, 22}));
  EXPECT_TRUE(KillProcessByName(QStringLiteral("/usr/bin/bash"), table));
  EXPECT_FALSE(KillProcessByName(QStringLiteral("lodgedesk"), table));
}

TEST(UpdaterProcesses, StopAsksFirstThenTerminates) {
  struct Case {
    const char* name;
    bool closes, killable;
    bool stopped;
    bool terminated;
  } cases[] = {
      {"closes when asked", true, true, true, false},
      {"ignores the request", false, true, true, true},
      {"cannot be ended", false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProcesses table;
    table.add(30, QStringLiteral("/opt/lodge/lodgedesk"), c.closes, c.killable);
    table.add(31, QStringLiteral("/opt/lodge/lodgedesk"), true, true);
    table.add(32, QStringLiteral("/usr/bin/bash"), true, true);
    TclassSystemBase system;
    system.SetProcessTable(&table);
    EXPECT_EQ(StopProgram(QStringLiteral("lodgedesk"), system, kQuick), c.stopped);
    EXPECT_EQ(table.closeRequests, QList<qint64>({30, 31}));
    EXPECT_EQ(table.terminations.contains(30), c.terminated);
    EXPECT_FALSE(table.terminations.contains(31));
    EXPECT_TRUE(table.IsRunning(32));
  }
}

TEST(UpdaterProcesses, SystemTableFindsAndStopsARealProcess) {
  QTemporaryDir dir;
  const QString exe = dir.filePath(QStringLiteral("lodgedesk"));
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), exe));
  QProcess process;
  process.start(exe, {QStringLiteral("30")});
  ASSERT_TRUE(process.waitForStarted());
  TclassSystemBase system;
  qint64 pid = 0;
  ASSERT_TRUE(system.FindProcessByName(QStringLiteral("lodgedesk"), &pid));
  EXPECT_EQ(pid, process.processId());
  bool listed = false;
  for (const ProcessInfo& p : SystemProcessTable().Processes())
    if (p.pid == pid) listed = p.exePath == QFileInfo(exe).canonicalFilePath();
  EXPECT_TRUE(listed);
  EXPECT_TRUE(StopProgram(QStringLiteral("lodgedesk"), system, {2000, 2000, 10}));
  EXPECT_FALSE(SystemProcessTable().IsRunning(pid));
  process.waitForFinished(2000);
}

TEST(UpdaterProgramFile, OnlyProgramsOfThisMachinePass) {
  QTemporaryDir dir;
  QByteArray otherMachine = programBytes("x");
  otherMachine[18] = char(otherMachine.at(18) ^ 0x7f);
  QByteArray relocatable = programBytes("x");
  relocatable[16] = 1;  // ET_REL, an object file
  relocatable[17] = 0;
  struct Case {
    const char* name;
    QByteArray bytes;
    bool ok;
  } cases[] = {
      {"a program", programBytes(QByteArray(1000, 'p')), true},
      {"empty", {}, false},
      {"text", "<html>not found</html>", false},
      {"archive", "Rar!\x1a\x07\x00 and more bytes than a header", false},
      {"another machine", otherMachine, false},
      {"object file", relocatable, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    writeAll(path, c.bytes);
    QString why;
    EXPECT_EQ(IsPlatformExecutable(path, &why), c.ok);
    EXPECT_EQ(why.isEmpty(), c.ok);
  }
  EXPECT_FALSE(IsPlatformExecutable(dir.filePath(QStringLiteral("missing"))));
}

TEST(UpdaterProgramFile, ReplaceIsAllOrNothing) {
  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("tmp_client1.exe"));
  const QString target = dir.filePath(QStringLiteral("lodgedesk"));
  const QString leftover = dir.filePath(QStringLiteral(".lodgedesk.new"));
  const QByteArray oldBytes = programBytes("old");
  const QByteArray newBytes = programBytes(QByteArray(200000, 'n'));
  writeAll(source, newBytes);

  writeAll(target, oldBytes);
  QString error;
  EXPECT_FALSE(ReplaceFile(source, target, &error, [](const QString&, const QString&) { return false; }));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(readAll(target), oldBytes);
  EXPECT_FALSE(QFile::exists(leftover));

  EXPECT_FALSE(ReplaceFile(dir.filePath(QStringLiteral("missing")), target, &error));
  EXPECT_EQ(readAll(target), oldBytes);
  EXPECT_FALSE(QFile::exists(leftover));

  QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  ASSERT_TRUE(ReplaceFile(source, target, &error)) << error.toStdString();
  EXPECT_EQ(readAll(target), newBytes);
  EXPECT_TRUE(QFileInfo(target).isExecutable());
  EXPECT_FALSE(QFile::exists(leftover));
  EXPECT_EQ(readAll(source), newBytes);
}

TEST(UpdaterSettings, WhereAndFromWhere) {
  QTemporaryDir exeDir, cwd;
  EXPECT_EQ(ProgramDirFor(exeDir.path(), cwd.path()), exeDir.path());
  writeAll(QDir(cwd.path()).filePath(QStringLiteral("lodgedesk")), "x");
  EXPECT_EQ(ProgramDirFor(exeDir.path(), cwd.path()), cwd.path());
  writeAll(QDir(exeDir.path()).filePath(QStringLiteral("lodgedesk")), "x");
  EXPECT_EQ(ProgramDirFor(exeDir.path(), cwd.path()), exeDir.path());

  struct Case {
    const char* server;
    const char* url;
  } urls[] = {
      {"dl.example.com", "http://dl.example.com/lodgedesk.rar"},
      {" 127.0.0.1:8080/ ", "http://127.0.0.1:8080/lodgedesk.rar"},
      {"HTTP://dl.example.com", "http://dl.example.com/lodgedesk.rar"},
  };
  for (const Case& c : urls) EXPECT_EQ(DownloadUrl(QString::fromLatin1(c.server)), QString::fromLatin1(c.url));

  const QString ini = QDir(exeDir.path()).filePath(QStringLiteral("login.ini"));
  qunsetenv(kServerEnv);
  EXPECT_EQ(ServerAddressSetting(ini), QString());
  writeAll(ini, "[Login1]\nUpdate_Server = dl.example.com:81\n");
  EXPECT_EQ(ServerAddressSetting(ini), QStringLiteral("dl.example.com:81"));
  qputenv(kServerEnv, "127.0.0.1:9");
  EXPECT_EQ(ServerAddressSetting(ini), QStringLiteral("127.0.0.1:9"));
  qunsetenv(kServerEnv);
}

namespace {

// An installation with an old program, a running copy of it and a download server.
class UpdaterRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    writeAll(program(), oldBytes_);
    table_.add(40, program());
    system_.SetProcessTable(&table_);
  }
  QString program() const { return dir_.filePath(QStringLiteral("lodgedesk")); }
  QString download() const { return dir_.filePath(QStringLiteral("tmp_client1.exe")); }
  UpdateReport run(const HttpTestServer& server, UpdateHooks hooks = {}) {
    UpdateSettings settings;
    settings.programDir = dir_.path();
    settings.server = server.address();
    settings.timeoutMs = 1000;
    settings.stop = kQuick;
    return RunUpdate(settings, system_, hooks);
  }

  QTemporaryDir dir_;
  FakeProcesses table_;
  TclassSystemBase system_;
  const QByteArray oldBytes_ = programBytes("old program");
  const QByteArray newBytes_ = programBytes(QByteArray(30000, 'n') + QByteArray(30000, 'w'));
};

}  // namespace

TEST_F(UpdaterRoad, ReplacesTheProgramWithACompleteDownload) {
  HttpTestServer server({newBytes_});
  QList<int> percents;
  QStringList steps;
  UpdateHooks hooks;
  hooks.progress = [&](int p) { percents.append(p); };
  hooks.step = [&](const QString& s) { steps.append(s); };
  const UpdateReport r = run(server, hooks);
  EXPECT_EQ(r.outcome, UpdateOutcome::Updated) << r.message.toStdString();
  EXPECT_EQ(r.message, QStringLiteral("升级完成：青禾舍已更新为新版本。"));
  EXPECT_EQ(readAll(program()), newBytes_);
  EXPECT_TRUE(QFileInfo(program()).isExecutable());
  EXPECT_EQ(table_.closeRequests, QList<qint64>({40}));
  EXPECT_TRUE(table_.terminations.isEmpty());
  ASSERT_FALSE(percents.isEmpty());
  EXPECT_EQ(percents.last(), 100);
  EXPECT_GE(steps.size(), 3);
  EXPECT_FALSE(QFile::exists(download()));
  EXPECT_FALSE(QFile::exists(ResumeInfoFile(download())));
}

TEST_F(UpdaterRoad, KeepsTheOldProgramUnlessTheUpdateCompletes) {
  struct Case {
    const char* name;
    std::function<void(HttpTestServer::Behaviour&)> server;
    std::function<void(FakeProcesses&, UpdateHooks&)> local;
    UpdateOutcome outcome;
    const char* messagePart;
  } cases[] = {
      {"404", [](auto& b) { b.notFound = true; }, {}, UpdateOutcome::DownloadFailed, "404"},
      {"closed early", [](auto& b) { b.closeAfter = 5000; }, {}, UpdateOutcome::DownloadFailed, "断开"},
      {"stalled", [](auto& b) { b.stallAfter = 5000; b.stallMs = 4000; }, {}, UpdateOutcome::DownloadFailed, "没有发送数据"},
      {"empty file", [](auto& b) { b.body.clear(); }, {}, UpdateOutcome::DownloadFailed, "长度"},
      {"not a program", [](auto& b) { b.body = QByteArray(60000, 'h'); }, {}, UpdateOutcome::DownloadFailed, "无法使用"},
      {"program cannot be stopped", {},
       [](FakeProcesses& t, UpdateHooks&) { t.procs[0].closes = t.procs[0].killable = false; },
       UpdateOutcome::InUse, "正在使用"},
      {"rename refused", {},
       [](FakeProcesses&, UpdateHooks& h) { h.rename = [](const QString&, const QString&) { return false; }; },
       UpdateOutcome::ReplaceFailed, "无法替换"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(download());
    HttpTestServer::Behaviour b{newBytes_};
    if (c.server) c.server(b);
    HttpTestServer server(b);
    table_.procs[0] = {40, program(), true, true, true};
    UpdateHooks hooks;
    if (c.local) c.local(table_, hooks);
    const UpdateReport r = run(server, hooks);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.messagePart))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("原程序保留"))) << r.message.toStdString();
    EXPECT_EQ(readAll(program()), oldBytes_);
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral(".lodgedesk.new"))));
  }
}

TEST_F(UpdaterRoad, AnInterruptedUpdateResumesOnTheNextRun) {
  HttpTestServer::Behaviour b{newBytes_};
  b.closeAfter = 20000;
  HttpTestServer server(b);
  EXPECT_EQ(run(server).outcome, UpdateOutcome::DownloadFailed);
  EXPECT_EQ(readAll(program()), oldBytes_);
  b.closeAfter = -1;
  server.setBehaviour(b);
  const UpdateReport r = run(server);
  EXPECT_EQ(r.outcome, UpdateOutcome::Updated) << r.message.toStdString();
  EXPECT_TRUE(server.requests().last().contains("RANGE: bytes=20000-"));
  EXPECT_EQ(readAll(program()), newBytes_);
}

TEST_F(UpdaterRoad, WithoutAServerNothingChanges) {
  UpdateSettings settings;
  settings.programDir = dir_.path();
  const UpdateReport r = RunUpdate(settings, system_);
  EXPECT_EQ(r.outcome, UpdateOutcome::NotConfigured);
  EXPECT_TRUE(r.message.contains(kServerKey));
  EXPECT_TRUE(table_.closeRequests.isEmpty());
  EXPECT_TRUE(table_.IsRunning(40));
  EXPECT_EQ(readAll(program()), oldBytes_);
  EXPECT_FALSE(QFile::exists(download()));
}
