// Start-up of lodgedesk and lodgehome on a large landlord's file (5,000 houses, two years of bills up to this month): the time from the start
// of the program to the login window on the screen, and from 确定 on the login window to the home
// page on the screen, for each interface mode (财务界面: the home page; 业务界面: the year
// dashboard), and for lodgehome from the start to its login window and from 确定 to the home window
// of each role (管理员 the home page with its counters, 员工 the house window, 领导 the
// browse-only house list). Each start is a new process over the same data
// file, as the program starts.
//
//   startup_bench [houses] [runs]
//
// Each start runs startup_desk_child or startup_home_child beside this program: each links what its
// program links, so it loads the same libraries, and starts through the program's own start-up
// routine. Beside the time to the login window each start reports the processor time it used to get
// there, which a busy machine changes less. With STARTUP_PARTS set, each start also prints the time
// of each step.
#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "large_landlord.h"

namespace {

// One start of the program in a new process; false when it failed.
bool runOnce(const QString& dir, int mode, qint64& loginMs, qint64& cpuMs, qint64& homeMs) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const qint64 launched = QDateTime::currentMSecsSinceEpoch();
  const QString child = mode >= 3 ? QStringLiteral("/startup_home_child") : QStringLiteral("/startup_desk_child");
  p.start(QCoreApplication::applicationDirPath() + child, {dir, QString::number(mode), QString::number(launched)});
  if (!p.waitForFinished(120000) || p.exitCode() != 0) return false;
  loginMs = cpuMs = homeMs = -1;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    if (line.startsWith("login ")) loginMs = line.mid(6).toLongLong();
    if (line.startsWith("cpu ")) cpuMs = line.mid(4).toLongLong();
    if (line.startsWith("home ")) homeMs = line.mid(5).toLongLong();
    if (line.startsWith("part ")) std::printf("  %s\n", line.constData());
  }
  return loginMs >= 0 && cpuMs >= 0 && homeMs >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bench::LargeLandlordOptions options;
  if (argc > 1) {
    options.houses = QByteArray(argv[1]).toInt();
    options.vacant = options.houses / 10;
  }
  const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;

  QTemporaryDir dir;
  bench::MakeLargeLandlordFile(dir.filePath(QStringLiteral("fw.mdb")), options);

  bool fast = true;
  // 1 and 2: lodgedesk's two interface modes; 3, 4, 5: lodgehome as 管理员, 员工, 领导.
  static const char* const names[] = {"", "lodgedesk 财务界面", "lodgedesk 业务界面", "lodgehome 管理员", "lodgehome 员工",
                                      "lodgehome 领导"};
  for (int mode : {1, 2, 3, 4, 5}) {
    std::vector<qint64> login, cpu, home;
    for (int i = 0; i < runs; ++i) {
      qint64 l = 0, c = 0, h = 0;
      if (!runOnce(dir.path(), mode, l, c, h)) {
        std::fprintf(stderr, "start %d of mode %d failed\n", i + 1, mode);
        return 1;
      }
      login.push_back(l);
      cpu.push_back(c);
      home.push_back(h);
    }
    std::sort(login.begin(), login.end());
    std::sort(cpu.begin(), cpu.end());
    std::sort(home.begin(), home.end());
    const qint64 loginMedian = login[login.size() / 2], homeMedian = home[home.size() / 2];
    fast = fast && loginMedian < 500 && homeMedian < 1000;
    std::printf("%s: start to login window %lld ms (fastest %lld, slowest %lld), target < 500 ms, "
                "processor time %lld ms (least %lld); login to home page %lld ms (fastest %lld, slowest %lld), "
                "target < 1000 ms; median of %d starts\n",
                names[mode], loginMedian, login.front(), login.back(), cpu[cpu.size() / 2], cpu.front(), homeMedian,
                home.front(), home.back(), runs);
  }
  return fast ? 0 : 1;
}
