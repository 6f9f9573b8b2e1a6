/*
 * Takes a TDM through its startup: creation, opening the shared datasets, loading the settings row
 * from cs, and connecting to a data file. The DataModuleSetup tests attach an in-memory database
 * directly, while the Connect tests let ConnectDatabase find fw.mdb in a temporary installation
 * folder and also check what it writes to login.ini. Progress is judged by which datasets are open
 * and which messages the scripted dialogs received. The last test stands apart and checks how a
 * folder is recognised as a new installation.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "dm_fixture.h"
#include "cs_library/csAllClass.h"
#include "common/engine/settings.h"

namespace {

// Lists names in the order of dm.datasets(), whatever order they were opened in.
QStringList openDatasets(const TDM& dm) {
  QStringList names;
  for (const SharedDataset& d : dm.datasets())
    if (d.query->isOpen()) names << d.name;
  return names;
}

// The position of cdsCs matters: it is at index 5, so a startup that stops there leaves exactly
// the five names before it open.
const QStringList kStartupOrder = {"cdsOpr",    "cdsHx",       "cdsAdd",      "cdsWxtype", "cdsWhtype",
                                   "cdsCs",     "cdsSq_gg",    "cdsQtsr_type", "cdszh_type", "cdsSflx"};

using DataModuleSetup = DataModuleTest;

TEST_F(DataModuleSetup, CreationClearsFlagsAndGivesTheFourStyles) {
  EXPECT_FALSE(dm.state.StartupMaintenanceDone);
  EXPECT_EQ(dm.StyleYellow().rgb(), 0xFFFF80u);
  EXPECT_EQ(dm.StyleGreen().rgb(), 0xC0DCC0u);
  EXPECT_EQ(dm.StylePink().rgb(), 0xF1C9D5u);
  EXPECT_EQ(dm.StyleWhite().rgb(), 0xFFFFFFu);
  for (const GridStyle& s : dm.gridStyles()) EXPECT_EQ(s.textRgb(), 0x800000u) << s.name.toStdString();
  EXPECT_EQ(dm.settings.BranchName, kHeadOffice);  // from the missing login.ini
  EXPECT_EQ(dm.dataset("cdsFw"), &dm.cdsFw);
  EXPECT_EQ(dm.datasets()[5].dataSource, QString("dsFw"));
  EXPECT_EQ(dm.datasets()[1].dataSource, QString());  // scratch queries have none
}

TEST_F(DataModuleSetup, StartupOpensTheTagZeroDatasetsAndLoadsTheSettingsRow) {
  // The values mix stored and defaulted cases: mq=0 loads as 60, whereas mrjz=-1 is kept as "-1",
  // so a value that is not positive does not always mean unset.
  exec("update cs set rs=3, mq=0, znl=0.02, fday=null, comp='宏达', ismoney=1, mrjz=-1, md1=100, md2=3, md3=1");
  dm.OpenStartupDatasets();
  EXPECT_EQ(openDatasets(dm), kStartupOrder);
  EXPECT_TRUE(dialogs.messages().isEmpty());
  EXPECT_EQ(dm.settings.ReadingDaysAhead, QString("3"));
  EXPECT_EQ(dm.settings.ContractExpiryDays, QString("60"));
  EXPECT_EQ(dm.settings.RentLateFeeRate, QString("0.02"));
  EXPECT_EQ(dm.settings.RentLateGraceDays, QString("0"));
  EXPECT_EQ(dm.settings.DefaultClientCompany, QStringLiteral("宏达"));
  EXPECT_EQ(dm.settings.DefaultSettleDay, QString("-1"));
  // The first two parts load as number text, the third as boolean text: md3=1 becomes "True".
  EXPECT_EQ(dm.settings.ElecSurcharge, (std::array<QString, 3>{"100", "3", "True"}));
  EXPECT_TRUE(dm.settings.RoundToYuan);
  EXPECT_FALSE(dm.settings.ReadMetersMonthly);
}

TEST_F(DataModuleSetup, SettingsRowDefaults) {
  // The member pointer lets one loop check a different settings field per case.
  struct Case { const char* update; QString Settings::*field; const char* expected; };
  const Case cases[] = {
      {"rs=0", &Settings::ReadingDaysAhead, "5"},   {"rs=null", &Settings::ReadingDaysAhead, "5"},
      {"rs=7", &Settings::ReadingDaysAhead, "7"},   {"mq=null", &Settings::ContractExpiryDays, "60"},
      {"mq=30", &Settings::ContractExpiryDays, "30"}, {"znl=null", &Settings::RentLateFeeRate, "0"},
      {"khbh=0.5", &Settings::FeeLateFeeRate, "0.5"}, {"start_y=null", &Settings::AirConPrice, "0"},
  };
  // The updates pile up in the same row, so each case checks just the field fed by its own column.
  // The dataset is opened again each time to pick up the change before the row is loaded.
  for (const Case& c : cases) {
    exec(QStringLiteral("update cs set ") + c.update);
    dm.cdsCs.open();
    LoadSettingsRow(dm.settings, dm.cdsCs);
    EXPECT_EQ(dm.settings.*c.field, QString(c.expected)) << c.update;
  }
  exec("delete from cs");  // an empty table: every default, booleans false
  dm.cdsCs.open();
  // Set to true first, so that the false expected below shows the load wrote the field and did not
  // merely leave it alone.
  dm.settings.RoundToYuan = true;
  LoadSettingsRow(dm.settings, dm.cdsCs);
  EXPECT_EQ(dm.settings.ReadingDaysAhead, QString("5"));
  EXPECT_EQ(dm.settings.ContractExpiryDays, QString("60"));
  EXPECT_EQ(dm.settings.DefaultClientCompany, QString());
  EXPECT_FALSE(dm.settings.RoundToYuan);
}

TEST_F(DataModuleSetup, MissingSettingsTableStopsAtItsDatasetAndReportsIt) {
  conn().executeNative("drop table cs");
  dm.settings.ContractExpiryDays = "";
  dm.OpenStartupDatasets();
  EXPECT_EQ(dialogs.messages(), QStringList{"cdsCsData Error!"});
  // The datasets opened before the failure stay open; those after cdsCs are not opened.
  EXPECT_EQ(openDatasets(dm), kStartupOrder.mid(0, 5));
  EXPECT_EQ(dm.settings.ContractExpiryDays, QString());  // the row was not loaded
}

TEST_F(DataModuleSetup, ReopenReadsTheCurrentTextAnew) {
  dm.cdsTemp.open("select * from tf");
  // Inserted after cdsTemp was opened on an empty table, so the row can be seen only if the query
  // runs again.
  exec("insert into tf(id, fw_code) values(1, 'A')");
  dm.ReopenDataset(dm.cdsTemp);
  EXPECT_EQ(dm.cdsTemp.recordCount(), 1);
  EXPECT_EQ(dm.cdsTemp.sql(), QString("select * from tf"));
  // Setting the text does not raise here; the bad table name surfaces when the dataset is
  // reopened, and the error reaches the caller.
  dm.cdsTemp.setSql("select * from nosuchtable");
  EXPECT_THROW(dm.ReopenDataset(dm.cdsTemp), db::Error);
}

TEST_F(DataModuleSetup, CloseAllAndExitClosesEveryChildThenTheMainWindow) {
  struct Window : MainWindowApi {
    int children = 0;
    QStringList calls;
    // The count does not shrink as children are closed, so the expected calls 0, 1, 2 show one
    // close per index.
    int childWindowCount() const override { return children; }
    void closeChildWindow(int i) override { calls << QString::number(i); }
    void closeMainWindow() override { calls << "main"; }
  } w;
  dm.CloseAllAndExit(w);
  EXPECT_EQ(w.calls, QStringList{"main"});
  w.calls.clear();
  w.children = 3;
  dm.CloseAllAndExit(w);
  EXPECT_EQ(w.calls, (QStringList{"0", "1", "2", "main"}));
}

// Holds no TDM, unlike DataModuleTest, so that each test can prepare or omit fw.mdb before it
// creates its own.
class Connect : public ::testing::Test {
 protected:
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
};

TEST_F(Connect, MissingDataFileFailsAndOpensNothing) {
  TDM dm;
  EXPECT_FALSE(dm.ConnectDatabase("srv"));
  EXPECT_TRUE(openDatasets(dm).isEmpty());
  EXPECT_EQ(dm.connection(), nullptr);
  // A failed connection must not create the data file as a side effect.
  EXPECT_FALSE(QFile::exists(install.file("fw.mdb")));
}

TEST_F(Connect, ConnectsWritesTheServerAndReconnectsOnASecondCall) {
  // The returned connection is not kept; the call is made for the data file it leaves in the
  // folder.
  ASSERT_TRUE(db::Connection::openOrCreate(install.file("fw.mdb")));
  TDM dm;
  ASSERT_TRUE(dm.ConnectDatabase("192.168.1.9"));
  EXPECT_EQ(GetAllClass().FileBase.ReadIniString(install.file("login.ini"), "login1", "ip"), QString("192.168.1.9"));
  EXPECT_EQ(openDatasets(dm), kStartupOrder);
  EXPECT_EQ(dm.settings.ContractExpiryDays, QString("60"));

  dm.cdsTf.open();
  ASSERT_TRUE(dm.ConnectDatabase("other"));
  EXPECT_EQ(openDatasets(dm), kStartupOrder);  // cdsTf was closed by the reconnection
  EXPECT_EQ(GetAllClass().FileBase.ReadIniString(install.file("login.ini"), "login1", "ip"), QString("other"));
}

TEST_F(Connect, SettingsTableWithoutAColumnIsAConnectionFailure) {
  {
    // The inner scope ends this connection before the data module opens the same file.
    auto c = db::Connection::openOrCreate(install.file("fw.mdb"));
    ASSERT_TRUE(c);
    c->executeNative("alter table cs drop column mq");
  }
  TDM dm;
  // The table opens but its row cannot be loaded without mq, and that makes the whole connection
  // fail, with no dialog.
  EXPECT_FALSE(dm.ConnectDatabase("srv"));
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(Connect, MissingSettingsTableStillConnects) {
  {
    auto c = db::Connection::openOrCreate(install.file("fw.mdb"));
    ASSERT_TRUE(c);
    c->executeNative("drop table cs");
  }
  TDM dm;
  // A dataset that cannot be opened is reported in a dialog and ends the startup sequence, yet the
  // connection itself still counts as made. Compare the missing column above, which returns false.
  EXPECT_TRUE(dm.ConnectDatabase("srv"));
  EXPECT_EQ(dialogs.messages(), QStringList{"cdsCsData Error!"});
}

}  // namespace

TEST(Installation, OnlyAFolderWithoutTracesOfUseIsNew) {
  struct Case {
    const char* file;  // created in the folder ("" for none); a trailing '/' makes a folder
    QByteArray content;
    bool isNew;
  };
  // Content decides only for fw.mdb here: empty is still new, with bytes in it the folder is in
  // use. The files fields.ini and yqb.ini count even when empty, and a .jbk file counts both in
  // the folder itself and under BackUp. A report file alone is no trace of use.
  const Case cases[] = {
      {"", "", true},
      {"fw.mdb", "", true},  // an empty data file of a first start that was stopped
      {"fw.mdb", "SQLite format 3", false},
      {"login.ini", "[login1]", false},
      {"fields.ini", "", false},
      {"yqb.ini", "", false},
      {"BackUp/2024.jbk", "x", false},
      {"old.jbk", "x", false},
      {"fw.mdb.damaged-20240101-120000", "x", false},
      {"report/bill.frf", "{}", true},
  };
  for (const Case& c : cases) {
    // A new folder per case, so that no file from an earlier case affects the next.
    QTemporaryDir dir;
    const QString name = QString::fromLatin1(c.file);
    if (!name.isEmpty()) {
      // Creates the parent folder, such as BackUp, which opening a file for writing would not do.
      QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path());
      QFile f(dir.filePath(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      // The QFile is destroyed at the end of this block, which flushes and closes it before the
      // folder is examined.
      f.write(c.content);
    }
    EXPECT_EQ(IsNewInstallation(dir.path()), c.isNew) << c.file;
  }
}
