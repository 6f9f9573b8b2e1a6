// The updater's window runs the update by itself, shows its progress and ends with one message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "http_server_fixture.h"
#include "lodgepatch/unit1_ui.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"
#include "update_fixture.h"

using namespace lodgepatch;
using namespace updatetest;

// Each case gets its own folder, server and process table, so nothing carries over. No click is
// simulated: showing the window has to be enough to start the update.
TEST(UpdaterWindow, RunsByItselfAndEndsWithOneMessage) {
  const QByteArray oldBytes = programBytes("old");
  const QByteArray newBytes = programBytes(QByteArray(400000, 'n'));
  struct Case {
    const char* name;
    bool notFound;
    QByteArray program;
    const char* message;
  } cases[] = {
      {"update", false, newBytes, "升级完成：青禾舍已更新为新版本。"},
      {"404", true, oldBytes, "原程序保留未动"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("lodgedesk"));
    writeAll(program, oldBytes);
    HttpTestServer::Behaviour b{newBytes};
    b.notFound = c.notFound;
    HttpTestServer server(b);
    FakeProcesses table;
    table.add(7, program);
    TclassSystemBase system;
    system.SetProcessTable(&table);
    UpdateSettings settings;
    settings.programDir = dir.path();
    settings.server = server.address();
    settings.timeoutMs = 2000;
    settings.stop = {200, 200, 5};
    ui::ScriptedDialogs dialogs;

    TForm1 w(settings, system);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("青禾舍-宅务总台（升级系统）"));
    auto* g = w.findChild<QProgressBar*>(QStringLiteral("g"));
    auto* button = w.findChild<QPushButton*>(QStringLiteral("BitBtn4"));
    // Both widgets are found by object name and used through these pointers below, so a missing
    // one must end the test here.
    ASSERT_TRUE(g && button);
    EXPECT_EQ(button->text(), QStringLiteral("开始升级"));
    EXPECT_EQ(g->value(), 0);

    // While the download runs: the button is off and the window does not close.
    bool sawRunning = false;
    // The checks run once, at the first value strictly between 0 and 100. sawRunning is set before
    // close(), so a further value signalled during that call returns at once.
    QObject::connect(g, &QProgressBar::valueChanged, &w, [&](int v) {
      if (v <= 0 || v >= 100 || sawRunning) return;
      sawRunning = true;
      EXPECT_FALSE(button->isEnabled());
      w.close();
      EXPECT_TRUE(w.isVisible());
    });
    w.show();
    // The limit of 10 seconds turns an update that gets stuck into a failed visibility check below
    // instead of an endless loop.
    const QDeadlineTimer deadline(10000);
    while (w.isVisible() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);

    EXPECT_FALSE(w.isVisible());
    // With a 404 no bytes arrive, so the bar stays at 0 and the checks in the lambda are not
    // reached.
    EXPECT_EQ(sawRunning, !c.notFound);
    EXPECT_EQ(g->value(), c.notFound ? 0 : 100);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.lastMessage().contains(QString::fromUtf8(c.message))) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(readAll(program), c.program);
    // Process 7 is asked to close exactly once in both cases, so the request does not depend on a
    // successful download.
    EXPECT_EQ(table.closeRequests, QList<qint64>({7}));
  }
}
