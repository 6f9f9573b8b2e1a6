// lodgehome_service: lodgehome's online application server "OnlineService" on this machine, with
// a demonstration account, so that lodgehome's login settings, blacklist look-up, web promotion
// and tenant uploads can be tried without the real service.
//
//   lodgehome_service [--port 9996] [--db online.db] [--account demo:demo:深圳]
//                     [--blacklist 姓名,身份证号,原因]... [--refuse-listings 原因] [--listen-all]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

#include "platform/remote/online_server.h"

// Sets up the server from the command line, runs it in Qt's event loop and prints what clients
// send. The account, the blacklist and the refusal are in place before listening starts, so the
// first client already meets them. A timer in the same loop compares the server's lists with the
// counts already printed. A failed listen and an exception both end with a message on stderr and
// exit code 1.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("lodgehome_service"));
  QCommandLineParser args;
  args.setApplicationDescription(QStringLiteral("lodgehome 的在线服务（本机试用）"));
  args.addHelpOption();
  const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")}, QStringLiteral("端口"),
                                QStringLiteral("port"), QStringLiteral("9996"));
  const QCommandLineOption file(QStringLiteral("db"), QStringLiteral("保存收到的数据的文件（默认只在内存中）"),
                                QStringLiteral("file"));
  const QCommandLineOption account(QStringLiteral("account"), QStringLiteral("账号:密码[:城市]"),
                                   QStringLiteral("account"), QStringLiteral("demo:demo:深圳"));
  const QCommandLineOption blacklist(QStringLiteral("blacklist"), QStringLiteral("黑名单：姓名,身份证号,原因"),
                                     QStringLiteral("entry"));
  const QCommandLineOption refuse(QStringLiteral("refuse-listings"), QStringLiteral("拒绝所有房源，回答这个原因"),
                                  QStringLiteral("reason"));
  const QCommandLineOption everyAddress(QStringLiteral("listen-all"),
                                        QStringLiteral("也接受其他电脑的连接（默认只接受本机）"));
  args.addOptions({port, file, account, blacklist, refuse, everyAddress});
  // Handles --help and unknown options itself by ending the program, so the code below sees only a
  // well-formed command line.
  args.process(app);

  QTextStream out(stdout);
  try {
    remote::OnlineServer server(args.value(file));
    // A part left out comes back as an empty string: "shop:pw" gives an account without a city. No
    // part can contain a colon itself.
    const QStringList a = args.value(account).split(QLatin1Char(':'));
    remote::OnlineServer::Account acc;
    acc.account = a.value(0);
    acc.password = a.value(1);
    acc.city = a.value(2);
    acc.company = QStringLiteral("演示联系人");
    acc.phone = QStringLiteral("0755-00000000");
    acc.companyName = QStringLiteral("演示物业公司");
    acc.photo = QStringLiteral("http://127.0.0.1/photo.jpg");
    server.addAccount(acc);
    // The option may be repeated, and values() returns every occurrence, where value() would give
    // only the last.
    for (const QString& entry : args.values(blacklist)) {
      const QStringList e = entry.split(QLatin1Char(','));
      // Everything after the second comma is joined again, so a reason may contain commas:
      // "A,1,late,rude" gives the reason "late,rude".
      server.addBlacklisted(e.value(0), e.value(1), e.mid(2).join(QLatin1Char(',')));
    }
    // Tests whether the option was given, not its text; without it the server gets no refusal.
    if (args.isSet(refuse)) server.setListingRefusal(args.value(refuse));
    QString why;
    if (!server.listen(quint16(args.value(port).toUInt()), args.isSet(everyAddress), &why)) {
      std::fprintf(stderr, "lodgehome_service: %s\n", why.toLocal8Bit().constData());
      return 1;
    }
    out << "OnlineService listening on port " << server.port() << ", account " << acc.account << "\n";
    // The stream buffers its text, so without a flush this line could stay unseen while the event
    // loop runs.
    out.flush();
    // Reports what came in, once a second.
    qsizetype listings = 0, uploads = 0;
    // Declared after server and out, so it is destroyed before them and its handler, which holds
    // references to both, cannot outlive them.
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
      const auto l = server.listings();
      // Starts at the number already printed: after 3 listings, a list of 5 prints items 3 and 4.
      // This relies on the server's lists only growing at the end.
      for (qsizetype i = listings; i < l.size(); ++i) out << "listing: " << l[i].fields.value(0) << "\n";
      listings = l.size();
      const auto u = server.uploads();
      for (qsizetype i = uploads; i < u.size(); ++i)
        out << "upload " << u[i].kind << ": " << u[i].name << " " << u[i].idNo << " " << u[i].phone << " "
            << u[i].location.trimmed() << "\n";
      uploads = u.size();
      out.flush();
    });
    // Ticks are delivered only while exec() below runs, and the locals captured by reference stay
    // alive until it returns.
    report.start(1000);
    return app.exec();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lodgehome_service: %s\n", e.what());
    return 1;
  }
}
