/*
 * Lets a test drive the online client code against a live local service instead of a mock. SetUp
 * starts the server first, then writes its address and port to login.ini, and loads the state from
 * that file last, so the settings take the route they take in an installation. Tests then change
 * the server, the state or the ini files and build a service or session on top.
 */
#pragma once
// A running OnlineServer on 127.0.0.1 with one account, an installation folder whose login.ini
// points at it, and the online state read from there.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "cs_library/csFileBase.h"
#include "lodgehome/online/online_state.h"
#include "platform/remote/online_server.h"

namespace onlinetest {

inline QString u(const char* s) { return QString::fromUtf8(s); }

// Returned by value so that a test can alter one field and add the account again under the same
// name, which replaces what the server answers.
inline remote::OnlineServer::Account demoAccount() {
  remote::OnlineServer::Account a;
  a.account = QStringLiteral("landlord1");
  a.password = QStringLiteral("pw1");
  a.alliance = QStringLiteral("1");
  a.company = u("张经理");
  a.phone = QStringLiteral("0755-1234567");
  a.companyName = u("禾川物业");
  a.photo = QStringLiteral("http://img.example/a.jpg");
  a.city = u("深圳");
  return a;
}

class OnlineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    server.addAccount(demoAccount());
    QString why;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    // Only server1 is live; the other two are fixed values that the address tests compare with.
    writeLogin({{"server1", server.address()},
                {"server2", QStringLiteral("10.0.0.2")},
                {"server3", QStringLiteral("10.0.0.3")},
                {"dk", QString::number(server.port())},
                {"zjc", remote::OnlineServer::serverName()},
                {"ztname", QStringLiteral("zt-001")}});
    LoadOnlineSettings(dir.path(), state);
    // These match demoAccount, so the service accepts them until a test changes one.
    state.OnlineAccount = QStringLiteral("landlord1");
    state.OnlinePassword = QStringLiteral("pw1");
  }

  // Returns void because ASSERT_TRUE leaves the function it stands in, here at the first value
  // that cannot be written.
  void writeLogin(std::initializer_list<std::pair<const char*, QString>> values) {
    TclassFileBase files;
    for (const auto& [key, value] : values)
      ASSERT_TRUE(files.WriteIniString(loginIni(), QStringLiteral("login1"), QLatin1String(key), value));
  }
  QString loginIni() const { return dir.filePath(QStringLiteral("login.ini")); }
  QString readIni(const char* file, const char* key) const {
    TclassFileBase files;
    return files.ReadIniString(dir.filePath(QLatin1String(file)), QStringLiteral("login1"), QLatin1String(key));
  }
  // The endpoint of a port where nothing listens.
  static ServiceEndpoint deadEndpoint(const ServiceEndpoint& from) {
    ServiceEndpoint e = from;
    e.portText = QStringLiteral("1");
    return e;
  }

  // Members are destroyed in reverse order, so the server goes before the folder is removed.
  QTemporaryDir dir;
  remote::OnlineServer server;
  OnlineState state;
};

// Milliseconds the call takes.
template <class F>
qint64 timed(F&& f) {
  // The call's own result is dropped; callers pass a lambda that stores it in a captured variable.
  QElapsedTimer t;
  t.start();
  f();
  return t.elapsed();
}

}  // namespace onlinetest
