// The connection, the dataset and the transaction guard.
#include <sqlite3.h>

#include <QFile>
#include <QProcess>
#include <unistd.h>

#include <vector>

#include "platform/db/change_mark.h"
#include "platform/db/schema.h"
#include "support/test_data.h"
#include "tests/platform/db/jet_fixture.h"

using Dataset = dbtest::DbFixture;

TEST(DbQuoting, QuoteDoublesQuotesAndIsNumberAcceptsOnlyPlainDecimals) {
  EXPECT_EQ(db::quote("O'Neil"), "'O''Neil'");
  EXPECT_EQ(db::quote(""), "''");
  EXPECT_EQ(db::quote("a''b"), "'a''''b'");
  // A NUL cannot stand in SQL text: refused with a message rather than a cut statement.
  try {
    db::quote(QStringLiteral("ab") + QChar(0) + QStringLiteral("c"));
    ADD_FAILURE() << "a NUL was quoted";
  } catch (const db::Error& e) {
    EXPECT_TRUE(e.message().contains("NUL")) << e.what();
  }
  for (const char* ok : {"12", "-3.5", "0.25", "007"}) EXPECT_TRUE(db::isNumber(ok)) << ok;
  for (const char* bad : {"", "-", "1.", ".", "1e5", "1 or 1=1", " 12", "12;", "0x10", "--1", "+5"})
    EXPECT_FALSE(db::isNumber(bad)) << bad;
}

TEST(DbConnection, OpenFailuresNameTheFile) {
  testsupport::TempInstall install;
  QString error;
  const QString missing = install.file("none.mdb");
  EXPECT_EQ(db::Connection::open(missing, &error), nullptr);
  EXPECT_TRUE(error.contains(missing)) << error.toStdString();

  const QString junk = install.file("junk.mdb");
  {
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
  }
  error.clear();
  EXPECT_EQ(db::Connection::open(junk, &error), nullptr);
  EXPECT_TRUE(error.contains(junk)) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("数据文件已损坏"))) << error.toStdString();

  const QString unreachable = install.file("no/such/folder/fw.mdb");
  error.clear();
  EXPECT_EQ(db::Connection::openOrCreate(unreachable, &error), nullptr);
  EXPECT_TRUE(error.contains(unreachable)) << error.toStdString();
}

TEST(DbConnection, LockedFileFailsAfterTheBusyTimeout) {
  testsupport::TempInstall install;
  const QString file = install.file("locked.mdb");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &other), SQLITE_OK);
  const QByteArray setup = "CREATE TABLE t(x); PRAGMA user_version=" + QByteArray::number(db::schemaVersion()) +
                            "; BEGIN EXCLUSIVE; INSERT INTO t VALUES(1);";
  ASSERT_EQ(sqlite3_exec(other, setup.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
  db::Connection::setBusyTimeout(50);
  QString error;
  auto c = db::Connection::open(file, &error);
  db::Connection::setBusyTimeout(5000);
  EXPECT_EQ(c, nullptr);
  EXPECT_TRUE(error.contains(file)) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("锁定"))) << error.toStdString();
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_NE(db::Connection::open(file, &error), nullptr);
}

TEST(DbConnection, AFileOfANewerProgramIsRefused) {
  testsupport::TempInstall install;
  const QString file = install.file("newer.mdb");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &other), SQLITE_OK);
  const QByteArray setup = "CREATE TABLE t(x); PRAGMA user_version=" + QByteArray::number(db::schemaVersion() + 1);
  ASSERT_EQ(sqlite3_exec(other, setup.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  QString error;
  EXPECT_EQ(db::Connection::open(file, &error), nullptr);
  EXPECT_TRUE(error.contains(file)) << error.toStdString();
}

// Refused files are left byte for byte as they were, with no journal beside them.
TEST(DbConnection, RefusedFilesAreLeftAsTheyWere) {
  testsupport::TempInstall install;
  auto rawFile = [&](const QString& name, const QByteArray& sql) {
    const QString file = install.file(name);
    sqlite3* h = nullptr;
    EXPECT_EQ(sqlite3_open(file.toUtf8().constData(), &h), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
    return file;
  };
  auto bytesOf = [](const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  };
  struct Case {
    QString file;
    db::OpenProblem problem;
    const char* message;
  };
  const QString empty = install.file("empty.mdb");
  QFile(empty).open(QIODevice::WriteOnly);
  const Case cases[] = {
      {rawFile("foreign.mdb", "CREATE TABLE other(a); INSERT INTO other VALUES(1)"), db::OpenProblem::Foreign,
       "不是本程序的数据文件"},
      {rawFile("newer.mdb",
               "CREATE TABLE t(x); PRAGMA user_version=" + QByteArray::number(db::schemaVersion() + 1)),
       db::OpenProblem::Newer, "新"},
      {empty, db::OpenProblem::Missing, "空"},
      {install.file("gone.mdb"), db::OpenProblem::Missing, "不存在"},
  };
  for (const Case& c : cases) {
    const QByteArray before = bytesOf(c.file);
    QString error;
    db::OpenProblem problem = db::OpenProblem::None;
    EXPECT_EQ(db::Connection::open(c.file, &error, &problem), nullptr) << c.message;
    EXPECT_EQ(problem, c.problem) << c.message;
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.message)) && error.contains(c.file)) << error.toStdString();
    EXPECT_EQ(bytesOf(c.file), before) << c.message;
    EXPECT_FALSE(QFile::exists(c.file + "-wal")) << c.message;
  }
  // A new installation's empty file gets the schema.
  EXPECT_NE(db::Connection::openOrCreate(empty), nullptr);
}

TEST(DbConnection, AFileThatCannotBeWrittenIsRefusedAtOpen) {
  testsupport::TempInstall install;
  const QString file = install.file("fw.mdb");
  ASSERT_NE(db::Connection::openOrCreate(file), nullptr);
  // Write protection; the superuser writes past file modes, so the file is made immutable.
  const bool superuser = geteuid() == 0;
  if (superuser) {
    if (QProcess::execute("chattr", {"+i", file}) != 0) GTEST_SKIP() << "cannot write-protect a file here";
  } else {
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  }
  QString error;
  db::OpenProblem problem = db::OpenProblem::None;
  auto c = db::Connection::open(file, &error, &problem);
  if (superuser) QProcess::execute("chattr", {"-i", file});
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(problem, db::OpenProblem::ReadOnly);
  EXPECT_TRUE(error.contains(QStringLiteral("只读")) && error.contains(file)) << error.toStdString();
}

TEST(DbConnection, OpenOrCreateMakesAWalFileThatOpensAgain) {
  testsupport::TempInstall install;
  const QString file = install.file("fw.mdb");
  QString error;
  {
    auto c = db::Connection::openOrCreate(file, &error);
    ASSERT_NE(c, nullptr) << error.toStdString();
    EXPECT_EQ(c->scalarNative("PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(c->fileName(), file);
    c->execute("insert into log1(gn,czdate) values('x','2025-1-2')");
  }
  auto again = db::Connection::openOrCreate(file, &error);
  ASSERT_NE(again, nullptr) << error.toStdString();
  EXPECT_EQ(again->scalar("select czdate from log1 where gn='x'"), QVariant(QDate(2025, 1, 2)));
  // The new file holds the settings row and the administrator.
  EXPECT_EQ(again->scalar("select count(*) from cs").toInt(), 1);
  EXPECT_EQ(again->scalar("select count(*) from baseinfo where flag=9").toInt(), 1);
}

// A row read on one connection and changed, deleted or left alone on another: the check finds
// exactly the changes, whatever kinds the row's columns have, and pending edits do not count.
TEST(DbRowCheck, ARowChangedByAnotherConnectionIsFoundInsideTheTransaction) {
  testdata::SharedFile file;
  file.setup().execute("insert into cb(id,fw_code,isover,fwzj,cbdatetime,thismonth) "
                       "values(1,'A#101',false,800.5,#2024-05-20#,'202405')");
  auto mine = file.connect(), theirs = file.connect();
  db::Query row(mine.get());
  const auto check = [&] {
    db::Transaction t(*mine);
    row.requireUnchanged();
  };
  row.open("select * from cb where id=1");
  EXPECT_NO_THROW(check());
  row.edit();
  row.setValue("fwzj", 900);
  EXPECT_NO_THROW(check());  // this window's own edit
  row.post();
  EXPECT_NO_THROW(check());  // as posted
  const char* changes[] = {"update cb set isover=true where id=1", "update cb set fwzj=800.51 where id=1",
                           "update cb set cbdatetime=#2024-05-21# where id=1", "update cb set fw_code=null where id=1",
                           "delete from cb where id=1"};
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    theirs->execute("delete from cb");
    theirs->execute("insert into cb(id,fw_code,isover,fwzj,cbdatetime,thismonth) "
                    "values(1,'A#101',false,800.5,#2024-05-20#,'202405')");
    row.open("select * from cb where id=1");
    theirs->execute(change);
    try {
      check();
      ADD_FAILURE() << "not found";
    } catch (const db::RowChanged& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8("该记录已被其他操作员修改，请刷新后再试!"));
    }
  }
}

// A read snapshot sees the file as it was when it began while another operator saves, and
// inside a transaction it leaves the transaction alone.
TEST(DbReadSnapshot, ReadsOneStateWhileOthersSaveAndLeavesATransactionAlone) {
  testdata::SharedFile file;
  file.setup().execute("insert into cb(id,fw_code,fwzj) values(1,'A#101',800)");
  auto mine = file.connect(), theirs = file.connect();
  const auto rent = [&] { return mine->scalar("select fwzj from cb where id=1").toInt(); };
  {
    const db::ReadSnapshot snapshot(*mine);
    EXPECT_EQ(rent(), 800);
    theirs->execute("update cb set fwzj=900 where id=1");  // no write lock is held
    EXPECT_EQ(rent(), 800);
  }
  EXPECT_EQ(rent(), 900);
  EXPECT_FALSE(mine->inTransaction());
  {
    db::Transaction t(*mine);
    mine->execute("update cb set fwzj=950 where id=1");
    { const db::ReadSnapshot inside(*mine); EXPECT_EQ(rent(), 950); }
    EXPECT_TRUE(mine->inTransaction());
    t.commit();
  }
  EXPECT_EQ(theirs->scalar("select fwzj from cb where id=1").toInt(), 950);
}

// The data version moves with every commit of another connection, also one that came between two
// of this connection's transactions, and stands still inside a transaction that holds the write lock.
TEST(DbChangeMark, AnotherConnectionsCommitMovesTheMarkWhereverItIsTaken) {
  testdata::SharedFile file;
  file.setup();
  auto mine = file.connect(), theirs = file.connect();
  const auto commitByThem = [&] { theirs->execute("insert into log1(gn) values('x')"); };
  // Two marks taken in one write transaction (no other connection can commit meanwhile).
  const auto inWriteTransaction = [&] {
    db::Transaction t(*mine);
    mine->execute("insert into log1(gn) values('mine')");
    const db::ChangeMark first = db::CurrentChangeMark(*mine);
    const db::ChangeMark second = db::CurrentChangeMark(*mine);
    t.commit();
    return std::pair{first, second};
  };

  const db::ChangeMark before = db::CurrentChangeMark(*mine);
  EXPECT_EQ(db::CurrentChangeMark(*mine), before);
  commitByThem();
  const db::ChangeMark afterTheirs = db::CurrentChangeMark(*mine);
  EXPECT_NE(afterTheirs.others, before.others);

  const auto [first, second] = inWriteTransaction();
  EXPECT_EQ(first.others, second.others);
  EXPECT_NE(first.own, afterTheirs.own);  // this connection's own write
  commitByThem();
  // The next write transaction reads the version again: it must see their commit.
  const auto [next, nextSecond] = inWriteTransaction();
  EXPECT_NE(next.others, first.others);
  EXPECT_EQ(next.others, nextSecond.others);
  // Nor may a rolled-back transaction's version be taken for the next one's.
  {
    db::Transaction t(*mine);
    mine->execute("insert into log1(gn) values('lost')");
    (void)db::CurrentChangeMark(*mine);
  }
  commitByThem();
  const db::ChangeMark afterRollback = inWriteTransaction().first;
  EXPECT_NE(afterRollback.others, next.others);
}

// A new installation's data file gets the common house types, payment ways, other-income and
// expense types once, with ids
// the id counter has passed, so the first base row the landlord adds gets a free id.
TEST(DbConnection, ANewInstallationStartsWithHouseTypesAndPaymentWays) {
  testsupport::TempInstall install;
  QString error;
  auto c = db::Connection::openOrCreate(install.file("fw.mdb"), &error);
  ASSERT_NE(c, nullptr) << error.toStdString();
  EXPECT_EQ(c->scalar("select count(*) from baseinfo where flag in (13,305)").toInt(), 0) << "a bare file has none";
  ASSERT_TRUE(db::writeStarterData(c->handle(), &error)) << error.toStdString();
  auto codes = [&](int flag) {
    return c->scalar(QStringLiteral("select group_concat(code, ',') from (select code from baseinfo where flag=%1 order by id)")
                         .arg(flag))
        .toString();
  };
  EXPECT_EQ(codes(13), QStringLiteral("单间,一房一厅,两房一厅,三房一厅,商铺"));
  EXPECT_EQ(codes(305), QStringLiteral("现金,银行转账,微信,支付宝"));
  EXPECT_EQ(codes(114), QStringLiteral("维修费,赔偿费,违约金,中介费,其他收入")) << "other-income types";
  EXPECT_EQ(codes(22), QStringLiteral("维修费,水电费,物业管理费,清洁费,办公费,工资,其他支出")) << "expense types";
  EXPECT_EQ(c->scalar("select max(id) from baseinfo").toInt(),
            c->scalar("select id from maxvalue where tablename='baseinfo'").toInt());
  EXPECT_EQ(c->scalar("select count(*) from baseinfo where id=1 and flag=9").toInt(), 1) << "the administrator stays";
}

TEST_F(Dataset, ExecuteScalarAndErrorsCarryTheCallersText) {
  EXPECT_EQ(conn->scalar("select count(*) from cb where isover=false").toLongLong(), 3);
  conn->execute("update cb set lxr='x' where fw_code='2#201'");
  EXPECT_EQ(conn->changes(), 2);
  EXPECT_TRUE(conn->scalar("select lxr from cb where id=99").isNull());
  const QString bad = "select nosuch from cb";
  try {
    conn->execute(bad);
    FAIL() << "no error";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.sql(), bad);
    EXPECT_TRUE(e.message().contains("nosuch"));
  }
  QString why;
  EXPECT_FALSE(conn->tryExecute("delete from nosuch", &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_THROW(conn->execute("select 1; select 2"), db::Error);
}

TEST_F(Dataset, NavigationFollowsTheDatasetRules) {
  db::Query q(conn.get());
  q.open("select id from cb order by id");
  EXPECT_TRUE(q.isOpen());
  EXPECT_EQ(q.recordCount(), 4);
  EXPECT_TRUE(q.bof());
  EXPECT_FALSE(q.eof());
  QList<qlonglong> seen;
  while (!q.eof()) {
    seen << q.asInt("ID");
    q.next();
  }
  EXPECT_EQ(seen, (QList<qlonglong>{1, 2, 3, 4}));
  EXPECT_EQ(q.recNo(), 3);  // stays on the last row
  q.prior();
  EXPECT_EQ(q.asInt("id"), 3);
  q.first();
  q.prior();
  EXPECT_TRUE(q.bof());
  EXPECT_EQ(q.recNo(), 0);
  q.last();
  EXPECT_TRUE(q.eof());
  EXPECT_EQ(q.asInt("id"), 4);
  q.moveTo(1);
  EXPECT_EQ(q.asInt("id"), 2);

  q.open("select * from cb where 1=0");
  EXPECT_TRUE(q.isOpen());
  EXPECT_TRUE(q.isEmpty());
  EXPECT_TRUE(q.eof() && q.bof());
  EXPECT_EQ(q.recNo(), -1);
  EXPECT_TRUE(q.value("fw_code").isNull());
}

TEST_F(Dataset, FieldsArePresentedByTheirDeclaredKind) {
  db::Query q(conn.get());
  q.open("select * from client_into where id=1");
  EXPECT_EQ(q.value("istrue").typeId(), QMetaType::Bool);
  EXPECT_EQ(q.value("startdate"), QVariant(QDate(2024, 6, 1)));
  EXPECT_EQ(q.value("kdrq"), QVariant(QDateTime(QDate(2024, 6, 1), QTime(9, 30))));
  EXPECT_EQ(q.asString("startdate"), "2024-06-01");
  EXPECT_EQ(q.asString("kdrq"), "2024-06-01 09:30:00");
  EXPECT_EQ(q.asString("istrue"), "True");
  EXPECT_TRUE(q.asBool("istrue"));
  EXPECT_EQ(q.asInt("jfdate"), 15);
  EXPECT_EQ(q.asString("zkhname"), QStringLiteral("张三"));
  EXPECT_TRUE(q.isNull("zjdzrq"));
  EXPECT_EQ(q.asString("zjdzrq"), "");
  EXPECT_FALSE(q.asDate("zjdzrq").isValid());
  EXPECT_EQ(q.asDateTime("startdate"), QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
  try {
    (void)q.value("nosuch");
    FAIL() << "no error";
  } catch (const db::Error& e) {
    EXPECT_TRUE(e.message().contains("nosuch"));
  }

  q.open("select fwzj, ysje, expand5 from cb, baseinfo where baseinfo.id=1 and cb.id=4");
  EXPECT_EQ(q.asString("fwzj"), "-1");  // no trailing ".0"
  EXPECT_EQ(q.asMoney("ysje"), Money::fromFen(20000));
  EXPECT_DOUBLE_EQ(q.asFloat("expand5"), 1200.0);
  EXPECT_EQ(q.asInt("expand5"), 1200);
}

// Fields are presented afresh or from a kept value depending on how often they were read: every
// read, by value or by a typed getter, before and after an edit of the row, gives the same.
TEST_F(Dataset, AFieldReadAgainGivesTheSameValueBeforeAndAfterAPost) {
  const QStringList fields = {"zkhname", "startdate", "kdrq", "jfdate", "zjdzrq", "istrue"};
  db::Query q(conn.get());
  q.open("select * from client_into where id=1");
  std::vector<QVariant> first;
  for (const QString& f : fields) {
    first.push_back(q.value(f));
    EXPECT_EQ(q.value(f), first.back()) << f.toStdString();
    EXPECT_EQ(q.valueAt(0, q.fieldIndex(f)), first.back()) << f.toStdString();
    EXPECT_EQ(q.asString(f), db::displayText(first.back())) << f.toStdString();
    EXPECT_EQ(q.isNull(f), first.back().isNull()) << f.toStdString();
  }
  EXPECT_EQ(first[0], QVariant(QStringLiteral("张三")));
  EXPECT_EQ(first[1], QVariant(QDate(2024, 6, 1)));
  EXPECT_TRUE(first[4].isNull());

  // One text field read once is written; the other read once stays as it was.
  q.open("select * from client_into where id=1");
  EXPECT_EQ(q.value("zkhname"), first[0]);
  EXPECT_EQ(q.value("kdrq"), first[2]);
  q.setValue("zkhname", QStringLiteral("李四"));
  EXPECT_EQ(q.value("zkhname"), QVariant(QStringLiteral("李四")));
  q.post();
  for (int read = 0; read < 2; ++read) {
    EXPECT_EQ(q.value("zkhname"), QVariant(QStringLiteral("李四")));
    EXPECT_EQ(q.asString("zkhname"), QStringLiteral("李四"));
    EXPECT_EQ(q.value("kdrq"), first[2]);
    EXPECT_EQ(q.asString("kdrq"), "2024-06-01 09:30:00");
  }
  EXPECT_EQ(conn->scalar("select zkhname from client_into where id=1").toString(), QStringLiteral("李四"));
}

// Short texts read lately are shared rather than made again: texts that differ only at their end
// or in length, long and empty ones, read in turn and again, each give their own; changing a text
// a reader was given changes nothing for the next reader.
TEST_F(Dataset, TextsReadAgainAreEachTheirOwn) {
  const QStringList texts = {"1#001", "1#002", "1#00", "", QString(32, 'a'), QString(33, 'a'), "租客1", "租客2",
                             QString(11, QChar(u'长'))};
  {
    db::Transaction t(*conn);
    for (int i = 0; i < texts.size(); ++i)
      conn->executeNative("insert into log1(id,gn) values(?1,?2)", {1000 + i, texts[i]});
    t.commit();
  }
  db::Query q(conn.get());
  for (int round = 0; round < 2; ++round) {
    q.open("select id, gn from log1 where id>=1000 order by id");
    ASSERT_EQ(q.recordCount(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
      q.moveTo(i);
      QString given = q.asString("gn");
      EXPECT_EQ(given, texts[i]) << i;
      EXPECT_EQ(q.valueAt(i, 1).toString(), texts[i]) << i;
      given += "x";
    }
    EXPECT_EQ(conn->scalar("select gn from log1 where id=1000").toString(), texts[0]);
  }

  // More texts than are kept: each read, in one order and then the other, is the text stored.
  const int many = 10000;
  {
    db::Transaction t(*conn);
    for (int i = 0; i < many; ++i) conn->executeNative("insert into log1(id,gn) values(?1,?2)", {5000 + i, QString("码%1").arg(i)});
    t.commit();
  }
  for (const char* order : {"asc", "desc"}) {
    q.open(QString("select id, gn from log1 where id>=5000 order by id %1").arg(order));
    ASSERT_EQ(q.recordCount(), many);
    int wrong = 0;
    for (int r = 0; r < many; ++r) wrong += q.valueAt(r, 1).toString() != QString("码%1").arg(q.valueAt(r, 0).toInt() - 5000);
    EXPECT_EQ(wrong, 0) << order;
  }
}

// A name the caller keeps is found again without a look-up: reopening the same text keeps what
// was found, another text with the columns elsewhere (or without them) must not.
TEST_F(Dataset, KeptNamesFollowTheColumnsOfEachOpen) {
  static const QString zkhname = QStringLiteral("zkhname");
  static const QString jfdate = QStringLiteral("jfdate");
  struct Case {
    const char* sql;
    int nameColumn;  // -1: not in the result
    int dayColumn;
  };
  const Case cases[] = {
      {"select zkhname, jfdate from client_into where id=1", 0, 1},
      {"select jfdate, id, zkhname from client_into where id=1", 2, 0},
      {"select zkhname, jfdate from client_into where id=1", 0, 1},
      {"select id from client_into where id=1", -1, -1},
      {"select jfdate, id, zkhname from client_into where id=1", 2, 0},
  };
  db::Query q(conn.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    q.open(QString::fromLatin1(c.sql));
    EXPECT_EQ(q.fieldIndex(zkhname), c.nameColumn);
    EXPECT_EQ(q.fieldIndex(jfdate), c.dayColumn);
    if (c.nameColumn < 0) {
      EXPECT_THROW((void)q.asString(zkhname), db::Error);
      continue;
    }
    EXPECT_EQ(q.asString(zkhname), QStringLiteral("张三"));
    EXPECT_EQ(q.asInt(jfdate), 15);
  }
}

// Names found once are found again by every dataset on the same text: each name must give its own
// column, also names made afresh whose text may take the place a freed one had, names in other
// letter case, and more names than fit in the table together.
TEST_F(Dataset, EveryDatasetOnATextFindsEachNameItsColumn) {
  QString columns;
  for (int i = 0; i < 300; ++i) columns += QStringLiteral("%1c%2 INTEGER").arg(i ? "," : "").arg(i);
  conn->executeNative(QStringLiteral("CREATE TABLE wide (%1)").arg(columns));
  const QString sql = QStringLiteral("select * from wide");
  db::Query first(conn.get()), second(conn.get());
  first.open(sql);
  const QStringList names = first.fieldNames();
  ASSERT_EQ(names.size(), 300);
  for (int round = 0; round < 3; ++round) {
    db::Query& q = round == 1 ? second : first;
    if (round == 1) q.open(sql);
    for (int i = 0; i < names.size(); ++i) {
      // A fresh copy each time: freed at the end of the step, its place free for the next name.
      const QString name = round == 2 ? names[i].toUpper() : QString(names[i].data(), names[i].size());
      ASSERT_EQ(q.fieldIndex(name), names.indexOf(names[i])) << qPrintable(name) << " round " << round;
    }
    EXPECT_EQ(q.fieldIndex(QStringLiteral("nosuch")), -1);
  }
}

// Date-times read lately are handed out again: every moment must still come back as itself,
// also moments read in turn that are kept in the same place (512 s apart) and a day apart.
TEST_F(Dataset, EveryDateTimeReadComesBackAsItsOwnMoment) {
  ASSERT_EQ(sqlite3_exec(conn->handle(), "CREATE TABLE moments (id INTEGER PRIMARY KEY, at DATETIME)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  const QDateTime first(QDate(2024, 3, 30), QTime(23, 50, 1));
  std::vector<QDateTime> expected;
  for (int i = 0; i < 1200; ++i) {
    const qint64 step = i % 3 == 0 ? 512 : (i % 3 == 1 ? 86400 : 1);
    const QDateTime at = (expected.empty() ? first : expected.back()).addSecs(step);
    expected.push_back(at);
    conn->execute(QString("insert into moments(id,at) values(%1,'%2')").arg(i).arg(at.toString("yyyy-MM-dd hh:mm:ss")));
  }
  db::Query q(conn.get());
  for (int pass = 0; pass < 2; ++pass) {  // the second pass reads what the first one kept
    q.open("select id, at, at as again from moments order by id");
    for (int i = 0; i < static_cast<int>(expected.size()); ++i, q.next()) {
      ASSERT_FALSE(q.eof());
      EXPECT_EQ(q.value("at"), QVariant(expected[i])) << i;
      EXPECT_EQ(q.asDateTime("again"), expected[i]) << i;
      EXPECT_EQ(q.asString("at"), expected[i].toString("yyyy-MM-dd hh:mm:ss")) << i;
    }
  }
}

TEST_F(Dataset, LocateIgnoresCaseAndKeepsTheCursorWhenNothingMatches) {
  db::Query q(conn.get());
  q.open("select * from baseinfo order by id");
  EXPECT_TRUE(q.locate("name", "o'neil"));
  EXPECT_EQ(q.asInt("id"), 6);
  EXPECT_TRUE(q.locate("ID", 3));
  EXPECT_EQ(q.recNo(), 2);
  EXPECT_TRUE(q.locate("id", "5"));
  EXPECT_EQ(q.asInt("id"), 5);
  EXPECT_FALSE(q.locate("code", "9#999"));
  EXPECT_EQ(q.asInt("id"), 5);
  EXPECT_TRUE(q.locate("zjyxq", QDate(2024, 12, 5)));
  EXPECT_EQ(q.asInt("id"), 3);
}

// Edit and post each kind of column, then read back both the dataset and what is stored.
TEST_F(Dataset, EditPostRoundTripsEveryColumnKind) {
  struct Case {
    const char* field;
    QVariant value;
    QVariant shown;       // the dataset's value after post
    QString stored;       // typeof:value in the table
  };
  // Texts of every width, short and long, and characters beyond the basic plane.
  const QString longest = QString(256, QChar(0x6237));  // three bytes each: 768 in all
  const QString longer = longest + QStringLiteral("😀a");
  const Case cases[] = {
      {"zkhname", QStringLiteral("李四 O'Brien #1"), QStringLiteral("李四 O'Brien #1"), "text:李四 O'Brien #1"},
      {"zkhname", longest, longest, "text:" + longest},
      {"zkhname", longer, longer, "text:" + longer},
      {"zkhname", QStringLiteral("𠀀😀"), QStringLiteral("𠀀😀"), QStringLiteral("text:𠀀😀")},
      {"memo", QString(""), QString(""), "text:"},
      {"jfdate", 28, 28LL, "integer:28"},
      {"istrue", false, false, "integer:0"},
      {"startdate", QDate(2025, 3, 9), QDate(2025, 3, 9), "text:2025-03-09"},
      {"enddate", QStringLiteral("2025-3-9"), QDate(2025, 3, 9), "text:2025-03-09"},
      {"kdrq", QDateTime(QDate(2025, 3, 9), QTime(8, 5, 7)), QDateTime(QDate(2025, 3, 9), QTime(8, 5, 7)),
       "text:2025-03-09 08:05:07"},
      {"tfdate", QStringLiteral(""), QVariant(), "null:"},
      {"zjdzrq", QVariant(), QVariant(), "null:"},
  };
  for (const Case& c : cases) {
    db::Query q(conn.get());
    q.open("select * from client_into where id=2");
    q.setValue(c.field, c.value);
    EXPECT_EQ(q.state(), db::Query::State::Edit);
    q.post();
    EXPECT_EQ(q.state(), db::Query::State::Browse);
    EXPECT_EQ(q.value(c.field), c.shown) << c.field;
    q.reopen();
    EXPECT_EQ(q.value(c.field), c.shown) << c.field;
    EXPECT_EQ(stored(QStringLiteral("select %1 as x from client_into where id=2").arg(c.field)), c.stored)
        << c.field;
  }
  // A yes/no column set to NULL takes its default.
  db::Query q(conn.get());
  q.open("select * from client_into where id=2");
  q.setValue("istrue", QVariant());
  q.post();
  EXPECT_EQ(q.value("istrue"), QVariant(true));
}

TEST_F(Dataset, InsertReadsBackTheKeyAndTheDefaults) {
  db::Query q(conn.get());
  q.open("select * from client_into where id=0");
  q.append();
  EXPECT_EQ(q.state(), db::Query::State::Insert);
  q.setValue("fw_code", "3#301");
  q.setValue("startdate", "2025-2-1");
  q.post();
  EXPECT_EQ(q.recordCount(), 1);
  EXPECT_EQ(q.asInt("id"), 4);
  EXPECT_EQ(q.value("istrue"), QVariant(true));  // the column default
  EXPECT_EQ(q.value("startdate"), QVariant(QDate(2025, 2, 1)));
  EXPECT_EQ(conn->scalar("select count(*) from client_into where fw_code='3#301' and istrue=true").toInt(), 1);

  // Cancel drops an unposted row.
  q.insert();
  EXPECT_EQ(q.recordCount(), 2);
  q.cancel();
  EXPECT_EQ(q.recordCount(), 1);
  EXPECT_EQ(conn->scalar("select count(*) from client_into").toInt(), 4);
}

TEST_F(Dataset, KeylessWorkTablesAreWrittenByRowid) {
  conn->execute("insert into dzday(thismonth,fw_code,ysje) values('20250101','a',1)");
  conn->execute("insert into dzday(thismonth,fw_code,ysje) values('20250101','b',2)");
  db::Query q(conn.get());
  q.open("select fw_code, ysje from dzday order by fw_code");
  q.moveTo(1);
  q.setValue("ysje", 7.5);
  q.post();
  EXPECT_EQ(rows("select fw_code,ysje from dzday order by fw_code"), "a|1;b|7.5");
  q.first();
  q.remove();
  EXPECT_EQ(q.recordCount(), 1);
  EXPECT_EQ(q.asString("fw_code"), "b");
  EXPECT_EQ(rows("select fw_code from dzday"), "b");
}

// Rows sorted in memory come in the order SQLite's "order by" gives: values of every kind under
// the NOCASE collation, equal rows in the order read; and each row still writes back to its own.
TEST_F(Dataset, RowsSortedInMemoryComeAsOrderByGivesThemAndWriteBackToTheirOwn) {
  conn->executeNative("CREATE TABLE mixed (a COLLATE NOCASE, b COLLATE NOCASE, seq INTEGER)");
  const char* const values[][2] = {
      {"'abc'", "1"},     {"NULL", "2"},        {"3", "1"},         {"'ABC'", "1"},  {"2.5", "9"},
      {"3.0", "1"},       {"'Abd'", "0"},       {"x'00ff'", "1"},   {"'张三'", "1"}, {"'10#101'", "1"},
      {"'1#101'", "NULL"}, {"'abc'", "'B'"},    {"NULL", "1"},      {"'abc'", "'b'"}, {"x'00'", "1"},
      {"9007199254740993", "1"}, {"9007199254740992.0", "1"}, {"'a'||char(0)||'z'", "1"}, {"'a'||char(0)||'b'", "1"},
      {"'abc'", "1"},     {"-1", "1"},          {"'1#101'", "2"},   {"'aBc '", "1"}, {"3", "0"},
      // Ties on a short first field, decided by the second: past its eighth byte, folded, at a NUL.
      {"'k'", "'10#101-A'"}, {"'k'", "'10#101-a2'"}, {"'K'", "'10#101-a'"}, {"'k'", "'abcdefgh'"},
      {"'K'", "'ABCDEFGH'"}, {"'k'", "'abcdefg'"},   {"'k'", "'abcdefgh'||char(0)||'a'"},
      {"'k'", "'ab'||char(0)||'z'"}, {"'k'", "'ab'||char(0)||'a'"}, {"'k'", "7"}, {"'k'", "NULL"},
      {"'k'", "'张三丰'"}, {"'k'", "'张三'"},       {"'k'", "x'01'"},   {"'k'", "'10#101-A'"},
      // First fields of eight bytes and more, equal in their first eight.
      {"'20261213'", "'1#1'"}, {"'2026121'", "'1#1'"}, {"'202612130'", "'0'"}, {"'20261213'", "'0#9'"},
      {"'abcdefghij'", "'b'"}, {"'ABCDEFGHIJ'", "'a'"}, {"'abcdefghiJ'", "'a'"},
  };
  for (size_t i = 0; i < std::size(values); ++i)
    conn->executeNative(QStringLiteral("INSERT INTO mixed(a,b,seq) VALUES(%1,%2,%3)")
                            .arg(QString::fromUtf8(values[i][0]), QString::fromUtf8(values[i][1]))
                            .arg(i));
  auto seqs = [](db::Query& q) {
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.asString("seq");
    return out;
  };
  db::Query expected(conn.get());
  expected.open("select a, b, seq from mixed order by a, b");
  db::Query sorted(conn.get());
  sorted.open("select a, b, seq from mixed order by rowid");
  sorted.last();
  sorted.sortRows({"a", "B"});
  EXPECT_EQ(sorted.recNo(), 0);
  EXPECT_EQ(seqs(sorted), seqs(expected));
  EXPECT_THROW(sorted.sortRows({"nosuch"}), db::Error);

  // The fifth sorted row is edited and the first removed: each reaches the table's own row.
  sorted.moveTo(4);
  const QString edited = sorted.asString("seq");
  sorted.setValue("b", "edited");
  EXPECT_THROW(sorted.sortRows({"a"}), db::Error);  // not while a row is being edited
  sorted.post();
  EXPECT_EQ(conn->scalar("select b from mixed where seq=" + edited).toString(), "edited");
  sorted.first();
  const QString removed = sorted.asString("seq");
  sorted.remove();
  EXPECT_EQ(conn->scalar("select count(*) from mixed where seq=" + removed).toInt(), 0);
  EXPECT_EQ(conn->scalar("select count(*) from mixed").toInt(), int(std::size(values)) - 1);
}

TEST_F(Dataset, FailedPostKeepsTheEditAndGroupedDatasetsAreReadOnly) {
  conn->execute("insert into strict_t(id,code) values(1,'x')");
  db::Query q(conn.get());
  q.open("select * from strict_t");
  q.setValue("code", QVariant());
  EXPECT_THROW(q.post(), db::Error);
  EXPECT_EQ(q.state(), db::Query::State::Edit);
  q.cancel();
  EXPECT_EQ(q.asString("code"), "x");

  q.open("select fw_code, sum(ysje) as s from cb group by fw_code");
  EXPECT_THROW(q.edit(), db::Error);
  EXPECT_THROW(q.setValue("s", 1), db::Error);
}

TEST_F(Dataset, RemoveDeletesFromTheTable) {
  db::Query q(conn.get());
  q.open("select * from cb where fw_code='2#201' order by id");
  q.remove();
  EXPECT_EQ(q.recordCount(), 1);
  EXPECT_EQ(q.asInt("id"), 4);
  EXPECT_EQ(conn->scalar("select count(*) from cb where id=3").toInt(), 0);
}

TEST_F(Dataset, ReopenReadsTheCurrentTextAgainOnTheSameRow) {
  db::Query q(conn.get());
  q.open("select * from cb order by id");
  q.moveTo(2);
  conn->execute("update cb set lxr='changed' where id=3");
  q.reopen();
  EXPECT_EQ(q.recNo(), 2);
  EXPECT_EQ(q.asString("lxr"), "changed");
}

TEST_F(Dataset, FailedOpenLeavesTheDatasetClosed) {
  db::Query q(conn.get());
  q.open("select * from cb");
  EXPECT_THROW(q.open("select * from nosuch"), db::Error);
  EXPECT_FALSE(q.isOpen());
  EXPECT_EQ(q.recordCount(), 0);
  EXPECT_EQ(q.fieldCount(), 0);
}

TEST_F(Dataset, TransactionGuardRollsBackUnlessCommitted) {
  auto payment = [&](bool fail) {
    db::Transaction t(*conn);
    conn->execute("update cb set isover=true, ssje=ysje where id=2");
    conn->execute("insert into log1(gn,dz,czr,czdate) values('收费','收费','admin','2025-01-02 10:00:00')");
    if (fail) conn->execute("insert into nosuch values(1)");
    t.commit();
  };
  EXPECT_THROW(payment(true), db::Error);
  EXPECT_FALSE(conn->inTransaction());
  EXPECT_EQ(rows("select isover, ssje from cb where id=2"), "False|0");
  EXPECT_EQ(conn->scalar("select count(*) from log1").toInt(), 0);
  payment(false);
  EXPECT_EQ(rows("select isover, ssje from cb where id=2"), "True|1300");
  EXPECT_EQ(conn->scalar("select count(*) from log1").toInt(), 1);

  // A nested guard that fails rolls back only its own work.
  {
    db::Transaction outer(*conn);
    conn->execute("update cb set lxr='outer' where id=1");
    try {
      db::Transaction inner(*conn);
      conn->execute("update cb set lxr='inner' where id=3");
      throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    outer.commit();
  }
  EXPECT_EQ(rows("select lxr from cb where id in (1,3) order by id"), "outer;O'Neil");
}

TEST_F(Dataset, ACommandKeptWholeTakesItsPartsInAndIsLostWithAnyOfThem) {
  // Parts opened inside a command kept whole write into it without savepoints; one part rolled
  // back makes the command's commit throw and leave nothing, and the next command nests as usual.
  int savepoints = 0;
  sqlite3_trace_v2(
      conn->handle(), SQLITE_TRACE_STMT,
      [](unsigned, void* n, void* p, void*) -> int {
        if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(p))).startsWith("SAVEPOINT")) ++*static_cast<int*>(n);
        return 0;
      },
      &savepoints);
  const auto part = [&](int id, bool fail) {
    db::Transaction t(*conn);
    conn->execute(QStringLiteral("update cb set lxr='part' where id=%1").arg(id));
    if (fail) throw std::runtime_error("stop");
    t.commit();
  };
  for (const bool fail : {false, true}) {
    db::Transaction command(*conn, db::Transaction::Nested::Joined);
    conn->execute(fail ? "update cb set lxr='failed command' where id=4" : "update cb set lxr='command' where id=4");
    part(1, false);
    try {
      part(3, fail);
    } catch (const std::runtime_error&) {
    }
    if (fail) {
      EXPECT_THROW(command.commit(), db::Error);
    } else {
      command.commit();
    }
    EXPECT_FALSE(conn->inTransaction());
    if (!fail) conn->execute("update cb set lxr='' where id in (1,3)");
  }
  EXPECT_EQ(savepoints, 0);
  EXPECT_EQ(rows("select lxr from cb where id in (1,3,4) order by id"), ";;command");

  {
    db::Transaction outer(*conn);
    conn->execute("update cb set lxr='outer' where id=4");
    try {
      part(1, true);
    } catch (const std::runtime_error&) {
    }
    outer.commit();
  }
  sqlite3_trace_v2(conn->handle(), 0, nullptr, nullptr);
  EXPECT_EQ(savepoints, 1);
  EXPECT_EQ(rows("select lxr from cb where id in (1,4) order by id"), ";outer");
}

// A result larger than the dataset's storage blocks: every row reads back as written, also
// after rows are removed, inserted and cancelled in between.
TEST_F(Dataset, LargeResultsReadBackWholeThroughRemoveAndInsert) {
  const QString longText(300 * 1024, QChar(u'长'));
  auto text = [&](int i) {
    return i == 1500 ? longText : i % 7 == 0 ? QString() : QStringLiteral("行%1").arg(i).repeated(i % 5);
  };
  {
    db::Transaction t(*conn);
    for (int i = 1; i <= 3000; ++i)
      conn->executeNative("insert into log1(id,gn,dz,czdate) values(?1,?2,?3,?4)",
                          {i, text(i), i % 3 ? QVariant(QStringLiteral("d%1").arg(i)) : QVariant(),
                           QDate(2025, 1, 1).addDays(i)});
    t.commit();
  }
  db::Query q(conn.get());
  q.open("select * from log1 order by id");
  ASSERT_EQ(q.recordCount(), 3000);
  auto check = [&](int row, int id) {
    EXPECT_EQ(q.valueAt(row, q.fieldIndex("id")).toInt(), id) << row;
    EXPECT_EQ(q.valueAt(row, q.fieldIndex("gn")).toString(), text(id)) << id;
    EXPECT_EQ(q.valueAt(row, q.fieldIndex("dz")).isNull(), id % 3 == 0) << id;
    EXPECT_EQ(q.valueAt(row, q.fieldIndex("czdate")).toDate(), QDate(2025, 1, 1).addDays(id)) << id;
  };
  for (int r = 0; r < 3000; r += 37) check(r, r + 1);
  check(1499, 1500);
  q.moveTo(1000);
  q.remove();
  EXPECT_EQ(q.recordCount(), 2999);
  check(999, 1000);
  check(1000, 1002);
  check(2998, 3000);
  q.insert();
  q.cancel();
  q.insert();
  q.setValue("gn", "新");
  q.post();
  EXPECT_EQ(q.recordCount(), 3000);
  EXPECT_EQ(q.asString("gn"), "新");
  EXPECT_EQ(q.asInt("id"), 3001);
  check(2998, 3000);
  EXPECT_EQ(conn->scalar("select count(*) from log1").toInt(), 3000);
}

TEST_F(Dataset, FieldsReadDuringAnEditShowTheEditOverTheRow) {
  db::Query q(conn.get());
  q.open("select id, fw_code, ysje from cb order by id");
  q.moveTo(1);
  q.setValue("ysje", 99);
  EXPECT_EQ(q.asFloat("ysje"), 99);
  EXPECT_EQ(q.asString("fw_code"), "1#101");
  EXPECT_EQ(q.valueAt(1, 2).toDouble(), 99);
  EXPECT_EQ(q.valueAt(0, 2).toDouble(), 1500);
  EXPECT_EQ(q.moneyAt(1, 2), Money::fromFen(9900));
  EXPECT_EQ(q.moneyAt(2, 2), Money::fromFen(100000));
  q.cancel();
  EXPECT_EQ(q.asFloat("ysje"), 1300);
  q.setValue("fw_code", "9#9");
  q.post();
  EXPECT_EQ(q.asString("fw_code"), "9#9");
  EXPECT_EQ(q.asFloat("ysje"), 1300);
  EXPECT_EQ(conn->scalar("select fw_code from cb where id=2").toString(), "9#9");
}

// Sums read amounts of any row straight from the stored cells: the same amount as the field's
// value gives, whatever the column holds and whether the value was read before or not.
TEST_F(Dataset, AmountsOfAnyRowAreTheirValuesAsMoney) {
  db::Query q(conn.get());
  q.open("select id, fw_code, ysje, cldate, '12.35' as typed, null as none, ysje/3 as third, isover from cb "
         "order by id");
  ASSERT_GT(q.recordCount(), 1);
  for (int round = 0; round < 2; ++round)  // the second round after every value was made once
    for (int r = 0; r < q.recordCount(); ++r)
      for (int c = 0; c < q.fieldCount(); ++c) {
        const Money fast = q.moneyAt(r, c);
        EXPECT_EQ(fast, Money::fromVariant(q.valueAt(r, c))) << r << " " << q.fieldName(c).toStdString();
      }
  EXPECT_EQ(q.moneyAt(0, q.fieldIndex("typed")), Money::fromFen(1235));
  EXPECT_EQ(q.moneyAt(0, q.fieldIndex("ysje")), Money::fromFen(150000));
  EXPECT_EQ(q.moneyAt(q.recordCount(), 2), Money());
  EXPECT_EQ(q.moneyAt(0, -1), Money());
}

// A footer's sums over every row come to the sum of each row's amount as moneyAt reads it: numbers
// stored whole or not, large or small, text, NULL, yes/no, a row posted and a row being edited.
TEST_F(Dataset, SumsOfAmountsAreTheSumsOfEachRowsAmount) {
  conn->executeNative("CREATE TABLE amounts (r REAL, n NUMERIC, i INTEGER, t TEXT, b BOOLEAN, seq INTEGER)");
  const char* const rows[] = {
      "1500, 12, 7, '12.35', 1",         "2.5, 2000000000, -3, 'abc', 0",     "0.29999999, NULL, 999999999, NULL, 1",
      "-0.0, '7.5', 1000000000, ' 4 ', 0", "-3.0, 1e9, -999999999, '1e3', 5", "1000000000.5, -2.25, NULL, '', 0",
      "NULL, 0.1, 0, '-0.005', NULL",     "999999999.0, 3, 5, x'31', 2.5",
  };
  for (size_t k = 0; k < std::size(rows); ++k)
    conn->executeNative(QStringLiteral("INSERT INTO amounts VALUES(%1, %2)").arg(QString::fromUtf8(rows[k])).arg(k));
  db::Query q(conn.get());
  q.open("select r, n, i, t, b, seq from amounts order by rowid");
  q.sortRows({"r"});
  const std::vector<int> fields = {0, 1, 2, 3, 4, 5, -1, 99};
  const auto eachRow = [&] {
    std::vector<Money> totals(fields.size());
    for (int r = 0; r < q.recordCount(); ++r)
      for (size_t k = 0; k < fields.size(); ++k) totals[k] += q.moneyAt(r, fields[k]);
    return totals;
  };
  EXPECT_EQ(q.moneySums(fields), eachRow());
  EXPECT_EQ(q.moneySums({0}).front(), Money::fromFen(200000149930));  // 1500+2.5+0.30-3+1000000000.5+999999999
  q.moveTo(2);
  q.setValue("r", 10);
  q.post();  // the posted row's values are the row's from now on
  q.moveTo(5);
  q.setValue("i", 41);
  q.setValue("t", "0.5");  // being edited: the edit counts, as moneyAt reads it
  EXPECT_EQ(q.moneySums(fields), eachRow());
  EXPECT_EQ(q.moneySums({3}).front(), eachRow()[3]);
}

TEST_F(Dataset, WritesThroughOneTextStoreEachRowsOwnFields) {
  // Rows posted through one text set different fields, NULLs, nothing at all or a field set back
  // to what it held; the text is opened again between them and the table gains a column.
  const QString text = QStringLiteral("select * from tf where id=0");
  db::Query q(conn.get());
  q.open(text);
  const auto add = [&](std::initializer_list<std::pair<const char*, QVariant>> fields) {
    q.insert();
    for (const auto& [field, value] : fields) q.setValue(field, value);
    q.post();
  };
  add({{"fw_code", "a"}, {"tfje", 1.5}});
  add({{"tfdate", "2025-2-1"}});
  add({{"fw_code", QVariant()}, {"tfje", 2}});
  add({});
  q.open(text);
  add({{"tfje", 3}, {"fw_code", "d"}});
  EXPECT_EQ(q.asInt("id"), 6);
  EXPECT_EQ(rows("select * from tf where id>1 order by id"), "2|a||1.5;3||2025-02-01|;4|||2;5|||;6|d||3");

  db::Query all(conn.get());
  all.open("select * from tf where id>1 order by id");
  all.setValue("tfje", 9);
  all.post();
  all.next();
  all.setValue("fw_code", "b");
  all.setValue("tfdate", QVariant());
  all.post();
  all.next();
  all.setValue("tfje", 7);
  all.setValue("tfje", 2);
  all.post();
  all.next();
  all.setValue("tfje", 4);
  all.post();
  EXPECT_EQ(rows("select * from tf where id>1 order by id"), "2|a||9;3|b||;4|||2;5|||4;6|d||3");
  EXPECT_EQ(dbtest::rowsOf(all), "2|a||9;3|b||;4|||2;5|||4;6|d||3");

  // A column added meanwhile: the dataset opened before keeps writing its own fields, the text
  // opened again writes the new column too.
  conn->executeNative("ALTER TABLE tf ADD COLUMN memo TEXT");
  all.first();
  all.setValue("fw_code", "z");
  all.post();
  q.open(text);
  add({{"fw_code", "e"}, {"memo", "m"}});
  EXPECT_EQ(q.asString("memo"), "m");
  EXPECT_EQ(rows("select * from tf where id in (2,7) order by id"), "2|z||9|;7|e|||m");
}

TEST_F(Dataset, APostInsideATransactionShowsTheStoredRowWhateverChangedItMeanwhile) {
  // Rows read inside the open transaction: a post shows what it wrote in its stored form, and
  // also columns that another statement of the connection changed after the read.
  db::Transaction t(*conn);
  db::Query q(conn.get());
  q.open("select * from client_into where id=2");
  q.setValue("enddate", QStringLiteral("2025-3-9"));
  q.setValue("jfdate", 12.0);
  q.post();
  EXPECT_EQ(q.value("enddate"), QVariant(QDate(2025, 3, 9)));
  EXPECT_EQ(q.value("jfdate"), QVariant(12LL));
  conn->execute("update client_into set zkhname='改名' where id=2");
  q.setValue("jfdate", 15);
  q.post();
  EXPECT_EQ(q.asString("zkhname"), QStringLiteral("改名"));
  EXPECT_EQ(q.asInt("jfdate"), 15);
  // Another dataset's post on the same row counts as such a change too.
  db::Query other(conn.get());
  other.open("select * from client_into where id=2");
  other.setValue("zkhname", QStringLiteral("再改"));
  other.post();
  q.setValue("jfdate", 16);
  q.post();
  EXPECT_EQ(q.asString("zkhname"), QStringLiteral("再改"));
  t.commit();
  // Read outside a transaction, a row another connection changed is shown as stored after a post.
  q.open("select * from client_into where id=2");
  conn->execute("update client_into set zkhname='三改' where id=2");
  q.setValue("jfdate", 17);
  q.post();
  EXPECT_EQ(q.asString("zkhname"), QStringLiteral("三改"));
}

TEST_F(Dataset, TextsOfOneShapeRunInTurnEachReadTheirOwnValues) {
  // Texts that differ only in a pasted value share one prepared statement; run in turn, and the
  // same text twice in a row, each reads its own rows.
  const char* const texts[] = {"select count(*) from client_into where id=2", "select count(*) from client_into where id=999",
                               "select count(*) from client_into where id=999", "select count(*) from client_into where id=2",
                               "select count(*) from client_into where id=2"};
  const int expected[] = {1, 0, 0, 1, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(conn->scalar(texts[i]).toInt(), expected[i]) << texts[i];
  db::Query q(conn.get());
  for (int i = 0; i < 5; ++i) {
    q.open(texts[i]);
    EXPECT_EQ(q.value(0).toInt(), expected[i]) << texts[i];
  }
}

TEST_F(Dataset, ATextWithValuesReadsWhatTheTextWithThoseValuesPastedReads) {
  // Each text runs with several sets of values in turn, in an order that takes each set both as
  // the first seen and as a later one; each must read what the pasted text reads.
  struct Case {
    const char* text;
    QList<QVariantList> values;
    const char* pasted;  // the text with %1, %2... for the values as written in Jet
  };
  const Case cases[] = {
      {"select code from baseinfo where flag=4 and id=?", {{1}, {3}, {999}, {2}}, "select code from baseinfo where flag=4 and id=%1"},
      {"select id from baseinfo where name=? or code=?", {{"O'Neil", "x"}, {"张三", "2#201"}, {"", ""}},
       "select id from baseinfo where name=%1 or code=%2"},
      // a number compared with a text column, a text with a date column, a negative number
      {"select count(*) from baseinfo where expand5=?", {{1200}, {800}, {1000}}, "select count(*) from baseinfo where expand5=%1"},
      {"select id from cb where zjyxq>=? order by id", {{"2025-01-31"}, {"2024-1-1"}, {"2025/2/1"}},
       "select id from cb where zjyxq>=%1 order by id"},
      {"select id from cb where fwzj=? or id=?", {{-1, 1}, {1200, 3}, {-1, -4}}, "select id from cb where fwzj=%1 or id=%2"},
      // a ? in quotes is a character; NULL and a kind that changes between runs are pasted
      {"select id from baseinfo where code<>'?' and id=?", {{2}, {5}}, "select id from baseinfo where code<>'?' and id=%1"},
      {"select count(*) from baseinfo where flag=4 and expand1=?", {{QVariant()}, {"20"}, {20}, {QVariant()}},
       "select count(*) from baseinfo where flag=4 and expand1=%1"},
  };
  const auto pastedValue = [](const QVariant& v) {
    if (v.isNull()) return QStringLiteral("NULL");
    return v.typeId() == QMetaType::QString ? db::quote(v.toString()) : v.toString();
  };
  db::Query q(conn.get());
  for (const Case& c : cases) {
    for (int pass = 0; pass < 2; ++pass) {
      for (const QVariantList& values : c.values) {
        QString pasted = QString::fromUtf8(c.pasted);
        for (const QVariant& v : values) pasted = pasted.arg(pastedValue(v));
        const QString expected = rows(pasted);
        q.open(QString::fromUtf8(c.text), values);
        EXPECT_EQ(dbtest::rowsOf(q), expected) << c.text << " with " << pasted.toStdString();
        q.reopen();
        EXPECT_EQ(dbtest::rowsOf(q), expected) << "reopened: " << pasted.toStdString();
      }
    }
  }
  // Two values wanted, one given: refused with the caller's text.
  try {
    q.open(QStringLiteral("select id from baseinfo where id=? or id=?"), {1});
    FAIL() << "opened with a value missing";
  } catch (const db::Error& e) {
    EXPECT_EQ(e.sql(), QStringLiteral("select id from baseinfo where id=? or id=?"));
    EXPECT_FALSE(q.isOpen());
  }
}

TEST_F(Dataset, ADatasetOpenedWithValuesWritesItsRowBack) {
  db::Query q(conn.get());
  for (int id : {1, 3}) {
    q.open(QStringLiteral("select * from baseinfo where flag=4 and id=?"), {id});
    ASSERT_EQ(q.recordCount(), 1);
    q.setValue(QStringLiteral("name"), QStringLiteral("house %1").arg(id));
    q.post();
    EXPECT_EQ(conn->scalar(QStringLiteral("select name from baseinfo where id=%1").arg(id)).toString(),
              QStringLiteral("house %1").arg(id));
  }
  q.open(QStringLiteral("select * from baseinfo where id=?"), {2});
  q.setSql(QStringLiteral("update baseinfo set name='cleared' where id=2"));
  q.execute();
  EXPECT_EQ(conn->scalar(QStringLiteral("select name from baseinfo where id=2")).toString(), QStringLiteral("cleared"));
}
