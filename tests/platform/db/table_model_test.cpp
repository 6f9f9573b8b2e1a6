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
