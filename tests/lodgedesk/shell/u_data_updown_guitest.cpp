/*
 * Runs the download window against a head office server in the same process, which serves a second
 * in-memory database under the name "hq". The fixture starts the server first and then puts its
 * port, address and database name into the settings, from which a window built afterwards fills
 * its fields. Tests press the window's buttons and compare the scripted dialogs' messages with
 * what reached the local database.
 */
#include "common/shell/u_data_updown.h"

#include <QLineEdit>

#include "cs_library/csAllClass.h"
#include "platform/remote/connection.h"
#include "platform/remote/head_office_server.h"
#include "u_dx_support.h"

using dxtest::u;

namespace {

struct DownloadWindow : dxtest::WindowFixture {
  // Declared before the server, so it is destroyed after it: the server is given a plain pointer
  // to this database.
  std::unique_ptr<db::Connection> hq = db::Connection::createInMemory();
  remote::HeadOfficeServer office;
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_TRUE(office.start());
    office.addDatabase("hq", hq.get());
    dm.settings.BranchName = u("分店一");
    dm.settings.ServicePort = QString::number(office.port());
    dm.settings.HeadOfficeAddress = "127.0.0.1";
    dm.settings.HeadOfficeDbName = "hq";
  }
};

TEST_F(DownloadWindow, ChecksTheBoxesDownloadsAndKeepsTheServerOnClose) {
  Tfrm_data_updown w(dm);
  EXPECT_EQ(child<QLineEdit>(&w, "Edit2")->text(), "127.0.0.1");
  child<QLineEdit>(&w, "Edit3")->clear();
  click(&w, "BitBtn1");
  EXPECT_EQ(dialogs.lastMessage(), u("请输入总公司数据库名称！"));
  child<QLineEdit>(&w, "Edit3")->setText("hq");
  click(&w, "BitBtn3");
  EXPECT_EQ(dialogs.lastMessage(), u("请输入10位长度的单号，注意大小写！"));

  db::Query q(hq.get());
  // The condition matches no row, so the query brings the columns of cb and no data, ready for an
  // insert.
  q.open("select * from cb where 1=0");
  q.insert();
  for (const auto& [f, v] : std::initializer_list<std::pair<const char*, QVariant>>{{"id", 42}, {"glc", u("分店一")}, {"fw_code", "A-1"},
                             {"isover", false}, {"dj_h", "Sfd0000042"}})
    q.setValue(f, v);
  q.post();
  click(&w, "BitBtn2");
  EXPECT_EQ(dialogs.lastMessage(), u("抄表数据下载完成！"));
  EXPECT_EQ(column("select fw_code from cb", "fw_code"), QStringList{"A-1"});

  // Three letters and seven digits make the ten characters asked for above, and the number equals
  // dj_h of the row at the head office.
  child<QLineEdit>(&w, "Edit1")->setText("Sfd0000042");
  click(&w, "BitBtn3");
  EXPECT_EQ(child<QPlainTextEdit>(&w, "Memo1")->toPlainText(), u("下载覆盖成功！"));
  // Still a single A-1: fetching the same bill again replaces the local row instead of adding a
  // second.
  EXPECT_EQ(column("select fw_code from cb", "fw_code"), QStringList{"A-1"});

  dialogs.answerYes();  // the head office's operators and settings replace the local ones
  click(&w, "BitBtn1");
  EXPECT_EQ(dialogs.lastMessage(), u("基础数据下载完毕！"));
  EXPECT_TRUE(dialogs.allAnswersUsed());
  child<QLineEdit>(&w, "Edit2")->setText("localhost");
  w.reject();
  EXPECT_EQ(GetAllClass().FileBase.ReadIniString(install.file("login.ini"), "login1", "server_ip"), "localhost");
  EXPECT_EQ(GetAllClass().FileBase.ReadIniString(install.file("login.ini"), "login1", "server_dataname"), "hq");
}

TEST_F(DownloadWindow, AServerThatIsNotThereGivesTheConnectMessage) {
  office.stop();
  Tfrm_data_updown w(dm);
  click(&w, "BitBtn2");
  EXPECT_EQ(dialogs.messages(), QStringList{u("连接总公司服务器失败！")});
}

TEST_F(DownloadWindow, AStallingServerGivesAMessageAndLeavesTheDataAlone) {
  Tfrm_data_updown w(dm);
  // A short limit ends the wait for the stalled server, so the click returns.
  w.link().setCallTimeout(300);
  office.server().setFault(remote::LocalServer::Fault::Stall);
  click(&w, "BitBtn1");
  EXPECT_TRUE(dialogs.lastMessage().startsWith(u("从总公司下载数据失败"))) << dialogs.lastMessage().toStdString();
  // The test inserts no such rows, so they were there before the click; clearing the table before
  // data arrived would lose them.
  EXPECT_FALSE(column("select id from baseinfo where flag=9", "id").isEmpty());
}

}  // namespace

namespace {

TEST_F(DownloadWindow, PasswordButtonOpensThePasswordChange) {
  Tfrm_data_updown w(dm);
  QString caption;
  dialogs.onModal([&](QObject* form) {
    caption = static_cast<QWidget*>(form)->windowTitle();
    return 0;
  });
  click(&w, "BitBtn4");
  EXPECT_EQ(caption, u("修改密码"));
  EXPECT_EQ(dm.state.CurrentFunctionCode, 40);
}

}  // namespace
