// The grid model over a dataset.
#include "platform/db/table_model.h"
#include "tests/platform/db/jet_fixture.h"

using TableModelDb = dbtest::DbFixture;

TEST_F(TableModelDb, TableModelShowsAndWritesBackTheDataset) {
  db::Query q(conn.get());
  q.open("select id,fw_code,istrue,startdate,jfdate from client_into order by id");
  db::TableModel model(&q);
  model.setCaption("fw_code", QStringLiteral("房号"));
  ASSERT_EQ(model.rowCount(), 3);
  ASSERT_EQ(model.columnCount(), 5);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("房号"));
  EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "startdate");
  EXPECT_EQ(model.data(model.index(0, 3)).toString(), "2024-06-01");
  EXPECT_EQ(model.data(model.index(2, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

  model.setEditable(true);
  EXPECT_TRUE(model.setData(model.index(2, 2), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(model.setData(model.index(0, 3), "2024-6-2"));
  EXPECT_EQ(model.data(model.index(0, 3)).toString(), "2024-06-02");
  EXPECT_EQ(rows("select istrue from client_into where id=3"), "True");
  EXPECT_EQ(rows("select startdate from client_into where id=1"), "2024-06-02");

  // A value the database refuses: false, the message kept, the dataset back to browsing.
  conn->executeNative("CREATE TRIGGER no_day BEFORE UPDATE OF jfdate ON client_into "
                      "BEGIN SELECT RAISE(ABORT, 'settle day locked'); END");
  EXPECT_FALSE(model.setData(model.index(1, 4), 9));
  EXPECT_TRUE(model.lastError().contains("settle day locked"));
  EXPECT_EQ(q.state(), db::Query::State::Browse);
  EXPECT_EQ(model.data(model.index(1, 4)).toString(), "0");
}

// Money shows with two decimals, right aligned; the edit value (what exports write) stays the
// number, and other numbers keep their own text.
TEST_F(TableModelDb, MoneyColumnsShowTwoDecimals) {
  db::Query q(conn.get());
  q.open("select 283 as ysje, 0.5 as fwzj, null as ssje, 1234.567 as yj1, 3 as mans, 20240517 as id, "
         "12.5 as df, 'x' as zj, ' 7.5' as yj2");
  db::TableModel model(&q);
  struct Case {
    int column;
    const char* shown;
    bool right;
  };
  const Case cases[] = {
      {0, "283.00", true}, {1, "0.50", true}, {2, "", true},       {3, "1234.57", true},
      {4, "3", true},      {5, "20240517", true}, {6, "12.5", true}, {7, "x", true}, {8, "7.50", true},
  };
  for (const Case& c : cases) {
    const QModelIndex i = model.index(0, c.column);
    EXPECT_EQ(model.data(i).toString(), QString::fromLatin1(c.shown)) << c.column;
    EXPECT_EQ(model.data(i, Qt::TextAlignmentRole).isValid(), c.right) << c.column;
  }
  EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole), QVariant(qlonglong(283)));
  EXPECT_EQ(model.data(model.index(0, 1), Qt::EditRole).toDouble(), 0.5);

  // A grid marks a field that is money only in its own query, or unmarks one.
  model.setMoney("DF", true);
  model.setMoney("ysje", false);
  EXPECT_EQ(model.data(model.index(0, 6)).toString(), "12.50");
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), "283");

  // Chosen columns look up the field behind the column.
  db::TableModel chosen(&q, {{"mans", "人数"}, {"fwzj", "租金"}});
  EXPECT_EQ(chosen.data(chosen.index(0, 0)).toString(), "3");
  EXPECT_EQ(chosen.data(chosen.index(0, 1)).toString(), "0.50");
}

// A day kept as yyyymmdd text shows as yyyy-MM-dd; anything else in the field shows as it is.
TEST_F(TableModelDb, DayTextShowsWithDashes) {
  db::Query q(conn.get());
  conn->executeNative("CREATE TEMP TABLE days(n INTEGER, thismonth TEXT)");
  conn->executeNative("INSERT INTO days VALUES (1,'20240517'),(2,'202405'),(3,'20241345'),(4,''),(5,NULL)");
  q.open("select thismonth from days order by n");
  db::TableModel model(&q, {{"thismonth", "收费日期"}});
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), "20240517");
  model.setDayText("ThisMonth");
  const char* shown[] = {"2024-05-17", "202405", "20241345", "", ""};
  for (int row = 0; row < 5; ++row) EXPECT_EQ(model.data(model.index(row, 0)).toString(), shown[row]) << row;
  EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole).toString(), "20240517");
}
