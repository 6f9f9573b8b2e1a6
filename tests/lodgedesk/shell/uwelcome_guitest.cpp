/*
 * Checks what the about box shows and which addresses it hands to the browser. Its labels come
 * from login.ini or, when the company keys are absent, from the program title, the version and the
 * settings row. Opening an address goes through a replaceable function, so the tests collect
 * addresses in a list. That function is static and outlives a test, so each test that sets it
 * clears it at the end.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QCoreApplication>

#include "cs_library/csAllClass.h"
#include "common/shell/ctr_form.h"
#include "common/shell/uwelcome.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

TEST(AboutBox, ShowsTheCompanyDataOfLoginIniAndOpensTheWebAddress) {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  const QString ini = install.file(QStringLiteral("login.ini"));
  const std::pair<const char*, const char*> keys[] = {
      {"compname", "青禾舍"}, {"comp", "青禾物业有限公司"}, {"tel", "0571-88886666"},
      {"www", "www.example.com"}, {"sj", "13800000000"}};  // no e-mail
  // The keys are written before the box is built, since it fills its labels from the file. The
  // e-mail key is left out on purpose, and lab_3 must then be empty.
  for (const auto& [key, value] : keys)
    GetAllClass().FileBase.WriteIniString(ini, QStringLiteral("login1"), QString::fromLatin1(key),
                                          QString::fromUtf8(value));

  QStringList opened;
  TfrmWelcome::SetUrlOpener([&opened](const QString& url) { opened << url; });
  int current = 22, previous = 109;
  QString title;
  FunctionState functions{current, previous, title};
  {
    TfrmWelcome box(&functions);
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("关于..."));
    const std::pair<const char*, const char*> shown[] = {
        {"lab_title", "青禾舍"}, {"lab_1", "青禾物业有限公司"}, {"lab_2", "0571-88886666"},
        {"lab_3", ""}, {"lab_4", "www.example.com"}, {"lab_5", "13800000000"}};
    for (const auto& [name, text] : shown)
      EXPECT_EQ(box.findChild<QLabel*>(QString::fromLatin1(name))->text(), QString::fromUtf8(text)) << name;

    auto* web = box.findChild<QLabel*>(QStringLiteral("lab_4"));
    EXPECT_EQ(web->cursor().shape(), Qt::PointingHandCursor);
    const QPointF at(2, 2);
    // A click is sent as a press and a release at the same point inside the label. The release
    // names the left button as its cause but lists no button as still held, which is how Qt
    // describes a real one.
    QMouseEvent press(QEvent::MouseButtonPress, at, web->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, web->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(web, &press);
    QCoreApplication::sendEvent(web, &release);
    EXPECT_EQ(opened, QStringList{QStringLiteral("www.example.com")});
  }
  EXPECT_EQ(current, 109) << "the previous function comes back when the box goes";
  EXPECT_TRUE(dialogs.shown().empty());
  // The opener captures the local list by reference, so it must not stay set after the test
  // returns.
  TfrmWelcome::SetUrlOpener({});
}

// A new installation's login.ini has no company keys: the box shows the product, its version
// and the company name and phone of the settings row.
TEST(AboutBox, ANewInstallationShowsTheProductAndTheSettingsCompany) {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  // Title and version are set before the box is built, because with no company keys in the file
  // they are what lab_title and lab_version show.
  ui::setProgramTitle(QStringLiteral("青禾舍(锦程版)"));
  QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
  auto c = db::Connection::createInMemory();
  c->execute(QStringLiteral("update cs set comp='青禾物业', lxdh='0571-88886666'"));
  db::Query cs(c.get());
  cs.open(QStringLiteral("select * from cs"));

  // No function state is passed, so this box has no previous function to restore; the settings
  // query supplies company and phone. lab_3 and lab_4 have no source here and stay empty.
  TfrmWelcome box(nullptr, &cs);
  box.show();
  const std::pair<const char*, const char*> shown[] = {
      {"lab_title", "青禾舍(锦程版)"}, {"lab_version", "版本 1.0"}, {"lab_1", "青禾物业"},
      {"lab_2", "0571-88886666"},     {"lab_3", ""},             {"lab_4", ""}};
  for (const auto& [name, text] : shown)
    EXPECT_EQ(box.findChild<QLabel*>(QString::fromLatin1(name))->text(), QString::fromUtf8(text)) << name;
}

TEST(SupportPage, OpensTheServicePageOrSaysThatNoAddressIsSet) {
  ui::ScriptedDialogs dialogs;
  QStringList opened;
  TfrmWelcome::SetUrlOpener([&opened](const QString& url) { opened << url; });
  // The first address is trimmed, gets the http scheme it lacks and the service path. The second
  // keeps its https scheme, but its own path "start" is replaced, not extended.
  OpenSupportPage(QStringLiteral(" www.example.com "));
  OpenSupportPage(QStringLiteral("https://help.example.com/start"));
  EXPECT_EQ(opened, (QStringList{QStringLiteral("http://www.example.com/service/"),
                                 QStringLiteral("https://help.example.com/service/")}));
  EXPECT_TRUE(dialogs.shown().empty());
  // With no address the opener must not be called: the list stays at two entries and one message
  // appears instead.
  OpenSupportPage(QString());
  EXPECT_EQ(opened.size(), 2);
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.lastMessage().startsWith(QStringLiteral("没有设置公司网站"))) << dialogs.lastMessage().toStdString();
  TfrmWelcome::SetUrlOpener({});
}
