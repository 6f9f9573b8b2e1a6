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

// The fake processes react at once or not at all, so longer times would only slow the tests. The
// test with a real process passes larger values.
const StopTimes kQuick{200, 200, 5};
// Time the new program has to answer "--version": a busy machine can take over a second to start it.
constexpr int kVersionLimitMs = 3000;

}  // namespace

// Processes 11 and 12 both carry the name, and the expected 11 shows that the first one listed
// wins. A longer name such as lodgedesk-old must not match on its beginning.
TEST(UpdaterProcesses, FindMatchesTheFileNameInAnyCase) {
  FakeProcesses table;
  table.add(10, QStringLiteral("/usr/bin/bash"));
  table.add(11, QStringLiteral("/opt/lodge/LodgeDesk"));
  table.add(12, QStringLiteral("/opt/other/lodgedesk"));
  table.add(13, QStringLiteral("/opt/lodge/lodgedesk-old"));
  // The table is declared before the object that receives its address, so it is destroyed after
  // it. The other tests here keep the same order.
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
    // Starts at 0 because the rows without a match expect 0: a failed search must leave no other
    // pid behind.
    qint64 pid = 0;
    EXPECT_EQ(system.FindProcessByName(QString::fromLatin1(c.name), &pid), c.found);
    EXPECT_EQ(pid, c.pid);
  }
  // Ends the first match and no more: 11 is terminated while 12, which has the same file name, is
  // left running.
  EXPECT_TRUE(system.TerminateProcessByName(QStringLiteral("lodgedesk"), 100));
  EXPECT_EQ(table.terminations, QList<qint64>({11}));
  EXPECT_FALSE(system.TerminateProcessByName(QStringLiteral("nothing"), 100));
}

// Unlike TerminateProcessByName, this ends all the copies, 20 and 22 here, and also takes a full
// path. The last call returns false because the fake table lists running processes only, and by
// then both copies are gone.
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

// Process 30 changes its behaviour from row to row, while 31 always closes when asked and 32 has
// another name. A stubborn copy must not cause 31 to be terminated as well, and one survivor is
// enough to make the whole stop fail.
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
    // The fake table logs a termination before it looks at killable, so the row that cannot be
    // ended expects an entry too.
    EXPECT_EQ(table.terminations.contains(30), c.terminated);
    EXPECT_FALSE(table.terminations.contains(31));
    EXPECT_TRUE(table.IsRunning(32));
  }
}

TEST(UpdaterProcesses, SystemTableFindsAndStopsARealProcess) {
  QTemporaryDir dir;
  const QString exe = dir.filePath(QStringLiteral("lodgedesk"));
  // A copy of sleep under this name gives a real process whose executable is called lodgedesk and
  // which stays alive for 30 seconds, longer than the test needs.
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), exe));
  QProcess process;
  process.start(exe, {QStringLiteral("30")});
  ASSERT_TRUE(process.waitForStarted());
  bool listed = false;
  // The path is compared in canonical form, so a temporary folder reached through a symbolic link
  // still matches what the table reports.
  for (const ProcessInfo& p : SystemProcessTable().Processes())
    if (p.pid == process.processId()) listed = p.exePath == QFileInfo(exe).canonicalFilePath();
  EXPECT_TRUE(listed);
  // Stopped through a table of this test's own processes: a lodgedesk of the user stays.
  OwnProcesses own;
  own.adopt(process.processId());
  TclassSystemBase system;
  system.SetProcessTable(&own);
  qint64 pid = 0;
  ASSERT_TRUE(system.FindProcessByName(QStringLiteral("lodgedesk"), &pid));
  EXPECT_EQ(pid, process.processId());
  EXPECT_TRUE(StopProgram(QStringLiteral("lodgedesk"), system, {2000, 2000, 10}));
  // Asked before waitForFinished, so the table itself has to see that the process has ended.
  EXPECT_FALSE(SystemProcessTable().IsRunning(pid));
  process.waitForFinished(2000);
}

TEST(UpdaterProgramFile, LodgedeskAnswersItsVersionAtOnce) {
  // Without a display: the answer comes before any window or data file.
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // The xcb platform cannot start without a display, so a program that created its QApplication
  // before answering would fail here instead of exiting with 0.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  p.setProcessEnvironment(env);
  QElapsedTimer timer;
  timer.start();
  p.start(QStringLiteral(LODGEDESK_PROGRAM), {QStringLiteral("--version")});
  // The wait is longer than the limit checked next, so an answer after 4 seconds is reported with
  // its time and not merely as unfinished.
  ASSERT_TRUE(p.waitForFinished(5000));
  EXPECT_LT(timer.elapsed(), 3000);
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).startsWith(QStringLiteral("lodgedesk 1.")));
}

TEST(UpdaterProgramFile, OnlyWholeProgramsOfThisMachinePass) {
  QTemporaryDir dir;
  const QByteArray program = programBytes(QByteArray(1000, 'p'));
  QByteArray otherMachine = program;
  // In an ELF header the machine type starts at byte 18. The XOR flips seven bits, so the result
  // differs from the original whatever the machine: 0x3e, for instance, becomes 0x41.
  otherMachine[18] = char(otherMachine.at(18) ^ 0x7f);
  QByteArray relocatable = program;
  // The file type takes bytes 16 and 17, low byte first, so 1 and 0 together make the value 1.
  relocatable[16] = 1;  // ET_REL, an object file
  relocatable[17] = 0;
  QByteArray foreignInterpreter = program;
  const int interpreter = int(foreignInterpreter.indexOf("/ld-linux"));
  // indexOf gives -1 when the text is absent, and the write below would then hit the wrong byte,
  // so the test stops here first.
  ASSERT_GT(interpreter, 0);
  foreignInterpreter[interpreter + 1] = 'X';  // "/lX-linux...": no such file here
  QFile library(sharedLibraryPath());
  ASSERT_TRUE(library.open(QIODevice::ReadOnly)) << sharedLibraryPath().toStdString();
  // Each row spoils a different property, and the expected reason shows which check refused it.
  // The row of 40 percent keeps a valid header but loses the end of the file, while the row with
  // zeros is long enough and has nothing behind its header that could be loaded.
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* why;  // empty for a program that passes
  } cases[] = {
      {"a program", program, ""},
      {"empty", {}, "不是可执行程序"},
      {"text", "<html>not found</html>", "不是可执行程序"},
      {"archive", "Rar!\x1a\x07\x00 and more bytes than a header", "不是可执行程序"},
      {"another machine", otherMachine, "不是为本机编译"},
      {"object file", relocatable, "不是可执行程序"},
      {"first 40 percent", program.left(program.size() * 4 / 10), "不完整"},
      {"header then zeros", program.left(64) + QByteArray(1 << 20, '\0'), "没有可装入的程序段"},
      {"shared library", library.readAll(), "共享库"},
      {"interpreter missing", foreignInterpreter, "解释器"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    writeAll(path, c.bytes);
    QString why;
    // An empty reason marks the row that must pass: its first character is the terminator, so the
    // negation gives true. The check below then holds for whatever text is in why, since every
    // string contains the empty one.
    EXPECT_EQ(IsPlatformExecutable(path, &why), !*c.why);
    EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << why.toStdString();
  }
  EXPECT_FALSE(IsPlatformExecutable(dir.filePath(QStringLiteral("missing"))));
}

TEST(UpdaterProgramFile, AProgramMustAnswerItsVersion) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("tmp_client1.exe"));
  writeAll(path, programBytes("x"));  // not executable yet: the check makes it so
  struct Case {
    const char* mode;
    const char* why;
  } cases[] = {
      {"", ""},
      {"hang", "没有结束"},
      {"fail", "退出码3"},
      {"other", "不是lodgedesk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The variable is set in this process and inherited by the program that the check starts. The
    // first row sets it to an empty text, which has to count as normal behaviour.
    qputenv("FAKE_LODGEDESK", c.mode);
    QString why;
    QElapsedTimer timer;
    timer.start();
    // The limit leaves a loaded machine time to start the program; a hang is cut soon after it.
    EXPECT_EQ(AnswersAsProgram(path, QStringLiteral("lodgedesk"), kVersionLimitMs, &why), !*c.why);
    EXPECT_TRUE(why.contains(QString::fromUtf8(c.why))) << why.toStdString();
    // The bound is 3000 + 3000 = 6000 ms. It fails if a hanging program is waited for well past
    // its limit.
    EXPECT_LT(timer.elapsed(), kVersionLimitMs + 3000);
  }
  // Cleared so that programs started by later tests answer normally. The loop holds no ASSERT that
  // could leave the test before this line.
  qunsetenv("FAKE_LODGEDESK");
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
  // The last argument stands in for the rename. When it refuses, the target must keep its old
  // bytes and the new file prepared beside it must be removed.
  EXPECT_FALSE(ReplaceFile(source, target, &error, [](const QString&, const QString&) { return false; }));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(readAll(target), oldBytes);
  EXPECT_FALSE(QFile::exists(leftover));

  // A missing source has to fail in the same way, with the target untouched and no prepared file
  // left over.
  EXPECT_FALSE(ReplaceFile(dir.filePath(QStringLiteral("missing")), target, &error));
  EXPECT_EQ(readAll(target), oldBytes);
  EXPECT_FALSE(QFile::exists(leftover));

  // Takes the execute permission away from the old target, so the check below shows that
  // ReplaceFile grants it and does not rely on the permissions of the file it replaces.
  QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  ASSERT_TRUE(ReplaceFile(source, target, &error)) << error.toStdString();
  EXPECT_EQ(readAll(target), newBytes);
  EXPECT_TRUE(QFileInfo(target).isExecutable());
  EXPECT_FALSE(QFile::exists(leftover));
  // The source is copied and not moved, so removing the download is left to the caller.
  EXPECT_EQ(readAll(source), newBytes);
}

// Covers three states of the two folders: with the program in neither, the executable's folder is
// used; with it in the working folder alone, that one; with it in both, the executable's folder
// wins.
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
  // The environment variable takes precedence over the file, as the last check shows, so a value
  // set on this machine would spoil the first two. At this point login.ini does not exist, which
  // must give an empty address.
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
  // Runs before each test on a new fixture object. Process 40 becomes entry 0 of the table, which
  // is why the loops below restore procs[0].
  void SetUp() override {
    writeAll(program(), oldBytes_);
    table_.add(40, program());
    system_.SetProcessTable(&table_);
  }
  QString program() const { return dir_.filePath(QStringLiteral("lodgedesk")); }
  QString download() const { return dir_.filePath(QStringLiteral("tmp_client1.exe")); }
  // All runs share these limits. The timeout of 1000 ms has to stay below the 4000 ms pause of the
  // stalled server, or that case would not fail as expected.
  UpdateReport run(const HttpTestServer& server, UpdateHooks hooks = {}) {
    UpdateSettings settings;
    settings.programDir = dir_.path();
    settings.server = server.address();
    settings.timeoutMs = 1000;
    settings.versionTimeoutMs = kVersionLimitMs;
    settings.stop = kQuick;
    return RunUpdate(settings, system_, hooks);
  }

  // Members are destroyed in reverse order, so table_ outlives system_, which was given its
  // address.
  QTemporaryDir dir_;
  FakeProcesses table_;
  TclassSystemBase system_;
  const QByteArray oldBytes_ = programBytes("old program");
  const QByteArray newBytes_ = programBytes(QByteArray(30000, 'n') + QByteArray(30000, 'w'));
};

}  // namespace

TEST_F(UpdaterRoad, ReplacesTheProgramWithACompleteDownloadThatRuns) {
  QFile real(QStringLiteral(LODGEDESK_PROGRAM));
  ASSERT_TRUE(real.open(QIODevice::ReadOnly));
  struct Case {
    const char* name;
    QByteArray program;
    const char* version;
  } cases[] = {
      {"a small program answering as lodgedesk", newBytes_, "lodgedesk 9.9"},
      {"lodgedesk itself", real.readAll(), "lodgedesk 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeAll(program(), oldBytes_);
    // The previous case left the process marked as ended. Without this reset, and the clearing of
    // the log below, the second case would not see exactly one close request for 40.
    table_.procs[0] = {40, program(), true, true, true};
    table_.closeRequests.clear();
    HttpTestServer server({c.program});
    QList<int> percents;
    QStringList steps;
    UpdateHooks hooks;
    hooks.progress = [&](int p) { percents.append(p); };
    hooks.step = [&](const QString& s) { steps.append(s); };
    const UpdateReport r = run(server, hooks);
    EXPECT_EQ(r.outcome, UpdateOutcome::Updated) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("升级完成：青禾舍已更新为新版本。"));
    EXPECT_EQ(readAll(program()), c.program);
    EXPECT_TRUE(QFileInfo(program()).isExecutable());
    EXPECT_TRUE(versionOf(program()).startsWith(QString::fromLatin1(c.version))) << versionOf(program()).toStdString();
    EXPECT_EQ(table_.closeRequests, QList<qint64>({40}));
    EXPECT_TRUE(table_.terminations.isEmpty());
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);
    EXPECT_GE(steps.size(), 3);
    // Success must remove both the download and its resume record, so that the next update starts
    // afresh.
    EXPECT_FALSE(QFile::exists(download()));
    EXPECT_FALSE(QFile::exists(ResumeInfoFile(download())));
  }
}

TEST_F(UpdaterRoad, KeepsTheOldProgramUnlessTheUpdateCompletes) {
  QFile library(sharedLibraryPath());
  ASSERT_TRUE(library.open(QIODevice::ReadOnly));
  const QByteArray sharedLibrary = library.readAll();
  const QByteArray newBytes = newBytes_;
  // Without a payload, a cut to 40 percent is sure to remove part of the program itself. With the
  // payload of 60000 bytes and an image of, say, 16000, the first 40 percent would be 30400 bytes
  // and still hold the whole image.
  const QByteArray bare = programBytes({});
  struct Case {
    const char* name;
    // The server function changes what is sent and the local one changes the processes or hooks.
    // An empty function leaves the defaults, so each row departs from a working update in one
    // respect.
    std::function<void(HttpTestServer::Behaviour&)> server;
    std::function<void(FakeProcesses&, UpdateHooks&)> local;
    UpdateOutcome outcome;
    const char* messagePart;
    const char* programMode = "";  // how the downloaded program answers "--version"
  } cases[] = {
      {"404", [](auto& b) { b.notFound = true; }, {}, UpdateOutcome::DownloadFailed, "404"},
      {"closed early", [](auto& b) { b.closeAfter = 5000; }, {}, UpdateOutcome::DownloadFailed, "断开"},
      {"stalled", [](auto& b) { b.stallAfter = 5000; b.stallMs = 4000; }, {}, UpdateOutcome::DownloadFailed, "没有发送数据"},
      {"empty file", [](auto& b) { b.body.clear(); }, {}, UpdateOutcome::DownloadFailed, "长度"},
      {"not a program", [](auto& b) { b.body = QByteArray(60000, 'h'); }, {}, UpdateOutcome::DownloadFailed, "无法使用"},
      {"first 40 percent, its length stated", [&](auto& b) { b.body = bare.left(bare.size() * 4 / 10); }, {},
       UpdateOutcome::DownloadFailed, "不完整"},
      {"a shared library", [&](auto& b) { b.body = sharedLibrary; }, {}, UpdateOutcome::DownloadFailed, "共享库"},
      {"a header then zeros", [&](auto& b) { b.body = newBytes.left(64) + QByteArray(4 << 20, '\0'); }, {},
       UpdateOutcome::DownloadFailed, "程序段"},
      {"a program that runs on", {}, {}, UpdateOutcome::DownloadFailed, "没有结束", "hang"},
      {"a program that fails", {}, {}, UpdateOutcome::DownloadFailed, "退出码3", "fail"},
      {"another program", {}, {}, UpdateOutcome::DownloadFailed, "不是lodgedesk", "other"},
      {"chunked, no length", [](auto& b) { b.chunked = true; }, {}, UpdateOutcome::DownloadFailed, "传输编码"},
      {"GET without length", [](auto& b) { b.getWithoutLength = true; }, {}, UpdateOutcome::DownloadFailed, "传输的长度"},
      {"50 GB stated", [](auto& b) { b.statedLength = 50ll << 30; }, {}, UpdateOutcome::DownloadFailed, "超出合理范围"},
      {"no room on the disk", {}, [](FakeProcesses&, UpdateHooks& h) { h.freeSpace = [](const QString&) { return qint64(1000); }; },
       UpdateOutcome::DownloadFailed, "磁盘空间不足"},
      {"program cannot be stopped", {},
       [](FakeProcesses& t, UpdateHooks&) { t.procs[0].closes = t.procs[0].killable = false; },
       UpdateOutcome::InUse, "正在使用"},
      {"rename refused", {},
       [](FakeProcesses&, UpdateHooks& h) { h.rename = [](const QString&, const QString&) { return false; }; },
       UpdateOutcome::ReplaceFailed, "无法替换"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A partial download from the previous case could otherwise be taken up again, and the last
    // check needs to know that a file found there came from this run.
    QFile::remove(download());
    writeAll(program(), oldBytes_);
    HttpTestServer::Behaviour b{newBytes_};
    if (c.server) c.server(b);
    HttpTestServer server(b);
    // Restored before the local function runs, because the row with a program that cannot be
    // stopped changes the flags of this same entry.
    table_.procs[0] = {40, program(), true, true, true};
    UpdateHooks hooks;
    if (c.local) c.local(table_, hooks);
    // Set just around the update, since the downloaded program is started by RunUpdate and
    // inherits the variable.
    qputenv("FAKE_LODGEDESK", c.programMode);
    const UpdateReport r = run(server, hooks);
    qunsetenv("FAKE_LODGEDESK");
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.messagePart))) << r.message.toStdString();
    // Whatever the reason, the message must also tell the user that the old program was kept, and
    // the file comparison below checks that this is true.
    EXPECT_TRUE(r.message.contains(QStringLiteral("原程序保留"))) << r.message.toStdString();
    EXPECT_EQ(readAll(program()), oldBytes_);
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral(".lodgedesk.new"))));
    // Nothing is written for a length the folder cannot or should not hold.
    if (b.statedLength > 0 || hooks.freeSpace) EXPECT_FALSE(QFile::exists(download()));
  }
}

// Each case runs the update twice against one server. The first run breaks off after 20000 bytes;
// the second may ask for the rest, bytes=20000-, if the ETag or, without one, the Last-Modified
// value is unchanged. Otherwise it has to begin at bytes=0-.
TEST_F(UpdaterRoad, AnInterruptedUpdateResumesOnlyTheSameFile) {
  struct Case {
    const char* name;
    std::function<void(HttpTestServer::Behaviour&)> both;    // the server on both runs
    std::function<void(HttpTestServer::Behaviour&)> second;  // the server on the next run
    const char* range;                                       // the range the next run asks for
    UpdateOutcome outcome;
  } cases[] = {
      {"same ETag", {}, {}, "RANGE: bytes=20000-", UpdateOutcome::Updated},
      {"same Last-Modified, no ETag", [](auto& b) { b.etag.clear(); }, {}, "RANGE: bytes=20000-", UpdateOutcome::Updated},
      {"ETag changed", {}, [](auto& b) { b.etag = "\"2\""; }, "RANGE: bytes=0-", UpdateOutcome::Updated},
      {"Last-Modified changed", [](auto& b) { b.etag.clear(); },
       [](auto& b) { b.lastModified = "Sun, 13 Dec 2026 08:00:00 GMT"; }, "RANGE: bytes=0-", UpdateOutcome::Updated},
      {"no validator", [](auto& b) { b.etag.clear(); b.lastModified.clear(); }, {}, "RANGE: bytes=0-",
       UpdateOutcome::Updated},
      {"206 chunked without length", {}, [](auto& b) { b.chunked = true; }, "RANGE: bytes=20000-",
       UpdateOutcome::DownloadFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(download());
    // The resume record goes together with the partial file, so the first run of each case starts
    // from nothing.
    QFile::remove(ResumeInfoFile(download()));
    writeAll(program(), oldBytes_);
    HttpTestServer::Behaviour b{newBytes_};
    b.lastModified = "Sat, 12 Dec 2026 08:00:00 GMT";
    b.closeAfter = 20000;
    if (c.both) c.both(b);
    HttpTestServer server(b);
    // The process entry is not restored between runs here: once 40 has closed, later runs also
    // show that an update works with no copy running.
    EXPECT_EQ(run(server).outcome, UpdateOutcome::DownloadFailed);
    EXPECT_EQ(readAll(program()), oldBytes_);
    // Turns the early close off, so the second run can receive everything it asks for.
    b.closeAfter = -1;
    if (c.second) c.second(b);
    server.setBehaviour(b);
    const UpdateReport r = run(server);
    EXPECT_EQ(r.outcome, c.outcome) << r.message.toStdString();
    EXPECT_TRUE(server.requests().last().contains(c.range)) << server.requests().last().toStdString();
    // The full comparison also covers the restarts: a download begun again at byte 0 must drop the
    // 20000 bytes already held, or the file would be that much too long.
    EXPECT_EQ(readAll(program()), c.outcome == UpdateOutcome::Updated ? newBytes_ : oldBytes_);
  }
}

// The server address is left empty. The update must notice this before it touches anything, so the
// running program is not even asked to close, and the message names the setting to fill in.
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
