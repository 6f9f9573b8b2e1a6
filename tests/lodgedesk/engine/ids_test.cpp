/*
 * Checks how the data module hands out record ids and document numbers, by seeding tables with
 * SQL, calling it and reading back the result. An id comes from the larger of the counter rows in
 * maxvalue and the table's own highest key, and each issue adds a counter row, so successive calls
 * within a test build on one another. A document number is instead worked out from the numbers
 * already stored in the table of its kind, and returned through a reference argument.
 */
#include "dm_fixture.h"

namespace {

using Ids = DataModuleTest;

TEST_F(Ids, NextIdCountsFromTheCounterRowsAndRecordsEveryIssue) {
  exec("insert into maxvalue(tablename, id) values('tf', 8)");
  exec("insert into maxvalue(tablename, id) values('tf', 3)");
  exec("insert into maxvalue(tablename, id) values('cb', 50)");
  EXPECT_EQ(dm.NextId("tf"), 9);
  // The padded name must be trimmed for both the lookup and the new row: it continues from the 9
  // just issued, and the counts below look for plain 'tf'.
  EXPECT_EQ(dm.NextId(" tf "), 10);
  // Two seeded rows plus two issued ones: an issue appends a row and leaves the older ones in
  // place.
  EXPECT_EQ(count("select count(*) from maxvalue where tablename='tf'"), 4);
  EXPECT_EQ(count("select max(id) from maxvalue where tablename='tf'"), 10);
  EXPECT_EQ(dm.NextId("baseinfo1"), 1);
  EXPECT_EQ(count("select count(*) from maxvalue where tablename='baseinfo1' and id=1"), 1);
}

TEST_F(Ids, NextIdTakesOneAboveTheTablesOwnHighestKey) {
  // Rows that came without counter rows (a download, a data clearing of maxvalue).
  exec("insert into cb(id, fw_code) values(40, 'A1')");
  EXPECT_EQ(dm.NextId("cb"), 41);
  EXPECT_EQ(count("select count(*) from maxvalue where tablename='cb' and id=41"), 1);
  exec("insert into bfy(id, code) values(57, 'A1')");
  EXPECT_EQ(dm.NextId("bfy"), 58);
  // Here the counter is ahead of the table, 90 against 12, so the counter decides and 91 follows.
  exec("insert into maxvalue(tablename, id) values('tf', 90)");
  exec("insert into tf(id, fw_code) values(12, 'A1')");
  EXPECT_EQ(dm.NextId("tf"), 91);
  EXPECT_EQ(dm.NextId("bfy_yz"), 1);
}

TEST_F(Ids, NextIdThatCannotBeRecordedIsNotHandedOut) {
  conn().executeNative("drop table maxvalue");
  // The CHECK turns down any positive id, so the table can still be read but recording the new id
  // fails.
  conn().executeNative("create table maxvalue(tablename TEXT, id INTEGER CHECK (id < 0))");
  EXPECT_THROW(dm.NextId("tf"), db::Error);
  EXPECT_EQ(count("select count(*) from maxvalue"), 0);
}

TEST_F(Ids, NextIdQuotesTheTableName) {
  EXPECT_EQ(dm.NextId("o'neil"), 1);
  // Getting 2 needs the first issue to be stored, and found again, under the name with its
  // apostrophe.
  EXPECT_EQ(dm.NextId("o'neil"), 2);
}

TEST_F(Ids, NextDocNumberPerKind) {
  // A null setup leaves the tables empty, where numbering starts at 1.
  struct Case { int kind; const char* setup; const char* expected; };
  const Case cases[] = {
      {4, nullptr, "Rzd0000001"},
      {4, "insert into client_into(id, dj_h) values(1, 'Rzd0000041')", "Rzd0000042"},
      {4, "insert into client_into(id, dj_h) values(1, 'Rzd0000999')", "Rzd0001000"},
      // The highest number counts, not the number of the highest id.
      {5, "insert into tf(id, dj_h) values(1, 'Tfd0000030'); insert into tf(id, dj_h) values(2, 'Tfd0000007')",
       "Tfd0000031"},
      // A downloaded number of another prefix neither restarts nor steers the count.
      {7, "insert into cb(id, dj_h) values(1, 'Sfd0000005'); insert into cb(id, dj_h) values(2, 'SfY0000900')",
       "Sfd0000006"},
      {7, "insert into cb(id, dj_h) values(2, 'SfY0000900')", "Sfd0000001"},
      // Only the prefix as written and seven digits count: another case or another length does not.
      {7, "insert into cb(id, dj_h) values(1, 'Sfd0000005'); insert into cb(id, dj_h) values(2, 'SFD0000900');"
          "insert into cb(id, dj_h) values(3, 'Sfd99x')",
       "Sfd0000006"},
      {77, "insert into cb_yz(id, dj_h) values(2, 'SfY0000900')", "SfY0000901"},
      // Kinds of baseinfo count their own flag only.
      {1, "insert into baseinfo(id, flag, code, dj_h) values(1, 8, 'x', 'Djd0000070');"
          "insert into baseinfo(id, flag, code, dj_h) values(2, 29, 'y', 'Djd0000003')",
       "Djd0000004"},
      {2, nullptr, "Srd0000001"},
      {3, "insert into baseinfo(id, flag, code, dj_h) values(5, 23, 'z', 'Zcd0000012')", "Zcd0000013"},
      {6, "insert into bfy(id, dj_h) values(3, 'Bfd0000002')", "Bfd0000003"},
      {8, nullptr, "Szd0000001"},
      {44, "insert into client_into_yz(id, dj_h) values(3, 'RzY0000002')", "RzY0000003"},
      {55, nullptr, "TfY0000001"},
      {66, "insert into bfy_yz(id, dj_h) values(3, 'BfY0000010')", "BfY0000011"},
  };
  for (const Case& c : cases) {
    // Rows left from the previous case would raise the next number; a kind that counts in another
    // table needs that table listed here.
    for (const char* t : {"client_into", "tf", "cb", "cb_yz", "baseinfo", "bfy", "client_into_yz", "bfy_yz"})
      exec(QStringLiteral("delete from %1").arg(t));
    if (c.setup)
      for (const QString& s : QString(c.setup).split(';')) exec(s);
    QString number = "before";
    dm.NextDocNumber(c.kind, number);
    EXPECT_EQ(number, QString(c.expected)) << "kind " << c.kind << " " << (c.setup ? c.setup : "");
  }
}

TEST_F(Ids, NextDocNumberOfAnUnknownKindLeavesTheNumber) {
  QString number = "keep";
  dm.NextDocNumber(9, number);
  EXPECT_EQ(number, QString("keep"));
}

}  // namespace
