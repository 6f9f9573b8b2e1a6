/*
 * Checks the typed table that travels between branch and head office: its JSON form, its reading
 * of fields as text, boolean or date, its conversion on writing, and its way from one database
 * into another. Most of the packet tests start from everyType(), which has one full row and one
 * row of nulls, so each column type is seen with and without a value. Refusals come in two forms:
 * fromJson returns false with a message, while access to fields and rows throws Error. The last
 * test joins both ends, filling a packet from a query and appending its rows to a second database.
 */
#include <gtest/gtest.h>

#include <QJsonArray>

#include "platform/remote/data_packet.h"
#include "platform/remote/error.h"
#include "support/test_support.h"

using remote::DataPacket;
using remote::Error;
using remote::FieldType;

namespace {

// Row 0 has a value in each column and row 1 is all null. The tests address cells by these
// positions, so a new column changes the counts they rely on. The blob has an explicit length
// because it ends in a zero byte.
DataPacket everyType() {
  DataPacket p({{"t", FieldType::Text},
                {"i", FieldType::Integer},
                {"f", FieldType::Float},
                {"b", FieldType::Boolean},
                {"d", FieldType::Date},
                {"dt", FieldType::DateTime},
                {"blob", FieldType::Blob}},
               "cb");
  p.appendRow({QString("Sfd0000001"), qlonglong(-42), 0.1, true, QDate(2024, 2, 29),
               QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 7)), QByteArray("\x89PNG\x00", 5)});
  // Seven invalid variants, one for each column: a row must have exactly as many values as there
  // are columns.
  p.appendRow(QVariantList(7));
  return p;
}

TEST(DataPacket, JsonRoundTripKeepsTypesAndNulls) {
  const DataPacket p = everyType();
  DataPacket back;
  QString error;
  // Fatal on failure, as the checks below would read cells of a packet that was never filled.
  ASSERT_TRUE(DataPacket::fromJson(p.toJson(), &back, &error)) << error.toStdString();
  EXPECT_TRUE(back == p);
  EXPECT_EQ(back.tableName(), "cb");
  for (int c = 0; c < p.columnCount(); ++c) {
    // JSON has no types of its own for integers, dates or blobs, so the value types have to be
    // rebuilt from the column list.
    EXPECT_EQ(back.value(0, c).metaType(), p.value(0, c).metaType()) << c;
    EXPECT_TRUE(back.value(1, c).isNull()) << c;
  }
}

TEST(DataPacket, MalformedJsonIsRejected) {
  const QJsonObject good = everyType().toJson();
  // Copies the good object and replaces one key, so the other keys keep what fromJson accepts.
  auto with = [&](const char* key, const QJsonValue& v) {
    QJsonObject o = good;
    o.insert(key, v);
    return o;
  };
  QJsonArray badCell = good.value("rows").toArray();
  // Qt's JSON arrays are values: row0 is a copy, and the change counts only once it is put back
  // into badCell. Index 1 is the integer column.
  QJsonArray row0 = badCell[0].toArray();
  row0[1] = "not a number";
  badCell[0] = row0;
  QJsonArray shortRow = good.value("rows").toArray();
  shortRow[0] = QJsonArray{"x"};
  // Covers an empty object, an unknown type name, two columns that differ only in case, a cell of
  // the wrong type, a row with one cell for seven columns, a row that is no array, and a table
  // name that is no text. Names ignore case on lookup, so "a" and "A" could not be told apart.
  const QJsonObject cases[] = {
      QJsonObject{},
      with("columns", QJsonArray{QJsonObject{{"name", "a"}, {"type", "money"}}}),
      with("columns", QJsonArray{QJsonObject{{"name", "a"}, {"type", "text"}}, QJsonObject{{"name", "A"}, {"type", "text"}}}),
      with("rows", badCell),
      with("rows", shortRow),
      with("rows", QJsonArray{1}),
      with("table", 5),
  };
  for (const QJsonObject& bad : cases) {
    DataPacket p;
    QString error;
    EXPECT_FALSE(DataPacket::fromJson(bad, &p, &error));
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(DataPacket, ReadsFieldsAsADatasetDoes) {
  const DataPacket p = everyType();
  EXPECT_EQ(p.text(0, "T"), "Sfd0000001");  // names without regard to case
  EXPECT_EQ(p.text(0, "i"), "-42");
  EXPECT_EQ(p.text(0, "f"), "0.1");
  EXPECT_EQ(p.text(0, "b"), "True");
  EXPECT_EQ(p.text(0, "d"), "2024-02-29");
  // The cell holds 7 milliseconds, which the text form drops.
  EXPECT_EQ(p.text(0, "dt"), "2023-12-31 23:59:59");
  EXPECT_EQ(p.text(1, "i"), "");
  EXPECT_TRUE(p.boolean(0, "b"));
  // A number is true when it is not zero, here -42. Null reads as false, as empty text and as an
  // invalid date, without an error.
  EXPECT_TRUE(p.boolean(0, "i"));
  EXPECT_FALSE(p.boolean(1, "b"));
  EXPECT_EQ(p.dateTime(0, "d"), QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
  EXPECT_FALSE(p.dateTime(1, "dt").isValid());
  // A value that cannot be read as asked throws, unlike a null, so wrong data is not taken for
  // false or for no date.
  EXPECT_THROW(p.boolean(0, "t"), Error);
  EXPECT_THROW(p.dateTime(0, "t"), Error);
  try {
    p.text(0, "missing");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), Error::Kind::Data);
    EXPECT_TRUE(e.message().contains("missing"));
  }
  // Rows count from 0 and there are two, so 2 is the first index out of range.
  EXPECT_THROW(p.value(2, "t"), Error);
}

TEST(DataPacket, SetValueConvertsToTheColumnType) {
  struct Case {
    FieldType type;
    QVariant in;
    QVariant expected;  // invalid: the value is refused
  };
  // Text turns into an integer only if nothing is lost: "12.0" gives 12, while "12.5" is refused
  // and not rounded. A date column drops the time of day, a date-time column fills in midnight,
  // and "2024-13-05" fails because there is no month 13.
  const Case cases[] = {
      {FieldType::Integer, QString(" 12 "), qlonglong(12)},
      {FieldType::Integer, QString("12.0"), qlonglong(12)},
      {FieldType::Integer, QString("12.5"), QVariant()},
      {FieldType::Integer, 3.0, qlonglong(3)},
      {FieldType::Integer, true, qlonglong(1)},
      {FieldType::Float, QString("1250.50"), 1250.5},
      {FieldType::Float, QString("abc"), QVariant()},
      {FieldType::Boolean, QString("True"), true},
      {FieldType::Boolean, QString("0"), false},
      {FieldType::Boolean, qlonglong(-1), true},
      {FieldType::Boolean, QString("maybe"), QVariant()},
      {FieldType::Date, QString("2024-03-05 10:00:00"), QDate(2024, 3, 5)},
      {FieldType::DateTime, QString("2024-03-05"), QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
      {FieldType::DateTime, QString("2024-13-05"), QVariant()},
      {FieldType::Text, true, QString("True")},
      {FieldType::Text, QDate(2024, 3, 5), QString("2024-03-05")},
      {FieldType::Text, 2.5, QString("2.5")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.toString().toStdString() + " as " + remote::fieldTypeName(c.type).toStdString());
    DataPacket p({{"x", c.type}});
    // appendRow() without values adds a row of nulls, which is what lets the refused cases show
    // that a failed setValue leaves the cell as it was.
    const int row = p.appendRow();
    if (!c.expected.isValid()) {
      EXPECT_THROW(p.setValue(row, "x", c.in), Error);
      EXPECT_TRUE(p.isNull(row, "x"));
      continue;
    }
    p.setValue(row, "X", c.in);
    EXPECT_EQ(p.value(row, "x"), c.expected);
    // Needed beside the value check, since QVariant would take 3.0 and the integer 3 as equal.
    EXPECT_EQ(p.value(row, "x").metaType(), c.expected.metaType());
  }
  // An empty text is NULL in a column that is not text, and stays text in a text column.
  DataPacket p({{"n", FieldType::Float}, {"s", FieldType::Text}});
  p.appendRow({QString(""), QString("")});
  EXPECT_TRUE(p.isNull(0, "n"));
  EXPECT_EQ(p.value(0, "s"), QString(""));
  EXPECT_THROW(p.setValue(0, "nope", 1), Error);
  // One value for two columns is refused and not padded with nulls.
  EXPECT_THROW(p.appendRow({1}), Error);
}

TEST(DataPacket, SingleTableOfASelect) {
  // The result is the table's name only when the select reads from exactly one; otherwise it is
  // empty. The comma and the word join inside the quoted text must not count, brackets are taken
  // off the name, and the two tables of the subselect in the where clause do not matter. A select
  // from a subselect, a union or a delete names no single table.
  const std::pair<const char*, const char*> cases[] = {
      {"select * from cb where id=0", "cb"},
      {"SELECT id, name FROM [client_into] WHERE dj_h='a, b join c'", "client_into"},
      {"select * from Tf_yz order by id", "Tf_yz"},
      {"select count(*) from baseinfo where id in (select fw_id from cb, tf)", "baseinfo"},
      {"select * from cb, tf where cb.id=tf.cb_id", ""},
      {"select * from cb inner join tf on cb.id=tf.cb_id", ""},
      {"select * from (select * from cb)", ""},
      {"select id from cb union select id from tf", ""},
      {"delete from cb where id=1", ""},
      {"select 1", ""},
  };
  for (const auto& [sql, table] : cases) EXPECT_EQ(remote::singleTableOf(sql), QString(table)) << sql;
}

}  // namespace

#include "platform/db/db.h"

namespace {

TEST(DataPacketAndDataset, RowsGoFromOneDatabaseToAnother) {
  auto source = db::Connection::createInMemory();
  // The values include an apostrophe, a date literal and a date-time written as text. The second
  // row fills just three columns, so the others must travel as nulls.
  source->execute(
      "insert into baseinfo(id, flag, code, name, expand12, istrue, expand10, expand9, expand15) "
      "values(7, 4, 'A-101', 'O''Neil 房', 12.5, false, true, #2024-03-05#, '2024-03-05 08:30:00')");
  source->execute("insert into baseinfo(id, flag, code) values(8, 4, 'A-102')");
  const DataPacket p = DataPacket::fromSql(*source, "select * from baseinfo where flag=4 order by id");
  EXPECT_EQ(p.tableName(), "baseinfo");
  ASSERT_EQ(p.rowCount(), 2);
  const std::pair<const char*, FieldType> types[] = {
      {"id", FieldType::Integer}, {"code", FieldType::Text},   {"expand12", FieldType::Float},
      {"istrue", FieldType::Boolean}, {"expand9", FieldType::Date}, {"expand15", FieldType::DateTime},
      {"js_date", FieldType::DateTime},  // no value anywhere: the declared type
  };
  // Types come from the table as well as from the values: js_date is null in both rows and still
  // gets its type.
  for (const auto& [name, type] : types) EXPECT_EQ(int(p.columns()[p.columnIndex(name)].type), int(type)) << name;
  EXPECT_EQ(p.text(0, "name"), "O'Neil 房");
  EXPECT_FALSE(p.boolean(0, "istrue"));
  EXPECT_TRUE(p.boolean(0, "expand10"));

  auto target = db::Connection::createInMemory();
  db::Query q(target.get());
  // No row has id 0, so this opens an empty dataset that knows the columns, and the rows are
  // appended through it.
  q.open("select * from baseinfo where id=0");
  p.appendRowTo(0, q);
  p.appendRowTo(1, q);
  db::Query check(target.get());
  check.open("select * from baseinfo where flag=4 order by id");
  ASSERT_EQ(check.recordCount(), 2);
  EXPECT_EQ(check.asString("name"), "O'Neil 房");
  EXPECT_DOUBLE_EQ(check.asFloat("expand12"), 12.5);
  EXPECT_FALSE(check.asBool("istrue"));
  EXPECT_EQ(check.asDate("expand9"), QDate(2024, 3, 5));
  EXPECT_EQ(check.asDateTime("expand15"), QDateTime(QDate(2024, 3, 5), QTime(8, 30)));

  // A row the target refuses (a duplicate id) throws and leaves the dataset browsing.
  EXPECT_THROW(p.appendRowTo(0, q), std::exception);
  EXPECT_EQ(q.state(), db::Query::State::Browse);
}

}  // namespace
