/*
 * Checks how client records are built and stored: photo file names, the values an ID number
 * yields, the entry made from a card, the quoting of search texts and the save itself. The first
 * two tests call plain functions on a temporary install, while the CardClients tests use the
 * fixture's database and simulated reader. A card goes from the reader through ReadIdCard and
 * EntryOfCard into a CardEntry, which CreateClientFromCard stores as a baseinfo row with a log row
 * and a picture.
 */
#include "common/clients/client_records.h"

#include <QFile>
#include <QImage>

#include "clients_fixture.h"
#include "common/clients/ascidnum.h"
#include "platform/devices/id_card_reader.h"

namespace {

using testdata::u;

TEST(PhotoFiles, NameTimeAndPathCharacters) {
  testsupport::TempInstall install;
  // Minute 23 and second 45 differ, so the expected 104523 shows which comes first; equal values
  // would let either order pass.
  const QDateTime at(QDate(2024, 3, 5), QTime(10, 23, 45));
  // Hour, then seconds, then minutes.
  EXPECT_EQ(clients::PhotoFileName(u("张三_110105194912310021"), at),
            install.file(u("image/张三_110105194912310021_20240305104523.jpg")));
  EXPECT_TRUE(QFileInfo(install.file(QStringLiteral("image"))).isDir());
  // Separators and reserved characters become one underscore each, so ../../etc/x ends as
  // .._.._etc_x, a single plain name. A bare .. has no separator but names the parent folder, so
  // its dots are replaced too; blanks stay.
  const std::pair<const char*, const char*> names[] = {
      {"../../etc/x", ".._.._etc_x"}, {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"}, {"..", "__"}, {"李 四", "李 四"}};
  for (const auto& [typed, safe] : names) EXPECT_EQ(clients::SafeFileName(u(typed)), u(safe)) << typed;
  EXPECT_EQ(QFileInfo(clients::PhotoFileName(u("../x"), at)).dir().dirName(), u("image"));
}

TEST(IdNumberValues, FillOnlyFromValidNumbers) {
  testsupport::TempInstall install;
  InstallRegionCodeFile();
  LoadRegionCodeFile(install.file(QStringLiteral("regioncode.dat")));
  // Differs from the valid number below in the last character alone, so the check character
  // decides.
  const auto v = clients::ValuesOfIdNumber(u("32010219881130456X"));  // wrong check character
  EXPECT_FALSE(v.valid);
  const auto w = clients::ValuesOfIdNumber(u("320102198811304569"));
  ASSERT_TRUE(w.valid);
  EXPECT_EQ(w.birth, QDate(1988, 11, 30));
  EXPECT_EQ(w.sex, u("女"));
  EXPECT_EQ(w.nativePlace, u("江苏省南京市玄武区"));
  // A number of 15 digits has a two-digit year and no check character: 491231 is the birth date,
  // and the odd last digit 1 means 男. An unknown region leaves only the place empty.
  const auto unknown = clients::ValuesOfIdNumber(u("990102491231001"));  // region not in the file
  ASSERT_TRUE(unknown.valid);
  EXPECT_EQ(unknown.sex, u("男"));
  EXPECT_TRUE(unknown.nativePlace.isEmpty());
}

class CardClients : public ClientsTest {};

// One read of the card: a reader that lost its port gets it opened again; the entry takes the
// birth label and the native place up to the province, none without one.
TEST_F(CardClients, AReadCardFillsTheEntry) {
  devices::IdCardData card;
  EXPECT_FALSE(clients::ReadIdCard(reader, &card));  // no reader attached
  card.name = u("李梅");
  card.sex = u("女");
  card.birth = QStringLiteral("19900517");
  card.address = u("北京市东城区东长安街1号");
  card.idNumber = QStringLiteral("110101199005170028");
  reader.putCard(card);
  devices::IdCardData read;
  bool portOpen = false;
  ASSERT_TRUE(clients::ReadIdCard(reader, &read, &portOpen));
  EXPECT_TRUE(portOpen);
  clients::CardEntry e = clients::EntryOfCard(read);
  EXPECT_EQ(e.name, u("李梅"));
  EXPECT_EQ(e.sex, u("女"));
  EXPECT_EQ(e.birth, QString("1990-05-17"));
  EXPECT_EQ(e.idNumber, card.idNumber);
  EXPECT_EQ(e.nativePlace, QString());
  read.address = u("广东省广州市越秀区1号");
  // A label that isn't eight digits passes through as it is, where 19900517 became 1990-05-17.
  read.birth = u("不详");
  e = clients::EntryOfCard(read);
  EXPECT_EQ(e.nativePlace, u("广东"));
  EXPECT_EQ(e.birth, u("不详"));
}

TEST_F(CardClients, SearchTextsAreQuoted) {
  client(u("O'Neil"), u("1"), u("110105194912310021"));
  client(u("王五"), u("2"), u("320102198811304569"));
  db::Query q(&conn());
  q.open(clients::ActiveClientsQuerySql(u("O'Neil"), QString()));
  EXPECT_EQ(q.recordCount(), 1);
  // Spliced in raw, this text would close the literal and turn the condition true; no rows found
  // shows it is compared as a plain name.
  q.open(clients::HistoryQuerySql(u("' or '1'='1"), QString(), QString()));
  EXPECT_EQ(q.recordCount(), 0);
  q.open(clients::PickerClientsSql(u("王"), true));
  EXPECT_EQ(q.asString("name"), u("王五"));
}

TEST_F(CardClients, ACardBecomesAClientWithItsPhoto) {
  reader.attach();
  ASSERT_EQ(reader.InitComm(1001), 1);
  devices::IdCardData card;
  card.name = u("张三");
  reader.putCard(card);
  ASSERT_EQ(reader.ReadBaseMsg(nullptr), 1);  // writes photo.bmp

  clients::CardEntry entry{u("张三"), u("男"), u("1988-01-01"), u("320102198801011234"), u("江苏"),
                           u("13900000000"), u("青禾公司"), u("6222"), u("学生")};
  db::Query clientsDs;  // closed: the save opens it
  QString error;
  const qlonglong id = clients::CreateClientFromCard(dm, clientsDs, entry, &error);
  ASSERT_GT(id, 0) << error.toStdString();
  EXPECT_EQ(field(id, "flag"), "2");
  EXPECT_EQ(field(id, "code"), QString::number(id));
  EXPECT_EQ(field(id, "expand9"), "1988-01-01");
  // This and expand30 come from the settings the fixture fills in, not from the entry.
  EXPECT_EQ(field(id, "expand7"), u("青禾物业"));
  EXPECT_EQ(field(id, "expand8"), "1");
  EXPECT_EQ(field(id, "expand15"), "2024-03-15");
  EXPECT_EQ(field(id, "expand30"), u("总公司"));
  // Employer and tenant type where the client window shows them.
  EXPECT_EQ(field(id, "qymc"), u("青禾公司"));
  EXPECT_EQ(field(id, "dxze"), u("学生"));
  EXPECT_EQ(field(id, "expand3"), QString());
  EXPECT_EQ(field(id, "expand6"), QString());
  EXPECT_EQ(field(id, "istrue"), "True");
  const QString picture = field(id, "tp");
  // Named after the ID number with no time in it, which is why the second save below ends on the
  // same path.
  EXPECT_EQ(picture, install.file(u("image/320102198801011234.bmp")));
  EXPECT_EQ(QImage(picture).size(), QSize(102, 126));
  EXPECT_EQ(count("select count(*) from log1 where dz='新增' and zkhname='张三'"), 1);

  // A second save of the same card: a second client, the same picture file; a birth label that
  // is no date leaves the birth date empty.
  entry.birth = u("1988-13-01");
  const qlonglong second = clients::CreateClientFromCard(dm, clientsDs, entry, &error);
  ASSERT_GT(second, id);
  EXPECT_EQ(field(second, "expand9"), QString());
  EXPECT_EQ(field(second, "tp"), picture);
}

TEST_F(CardClients, AFailedSaveStoresNothing) {
  conn().executeNative("create trigger refuse before insert on baseinfo begin select raise(abort, 'disk full'); end");
  const qlonglong ids = count("select count(*) from maxvalue");
  // Opened on no rows, unlike the closed query in the test above: a refused insert has to bring it
  // back to Browse and not leave it in the middle of an insert.
  db::Query clientsDs(&conn());
  clientsDs.open("select * from baseinfo where id=0");
  QString error;
  EXPECT_EQ(clients::CreateClientFromCard(dm, clientsDs, clients::CardEntry{u("张三"), {}, {}, {}, {}, {}, {}, {}, {}}, &error), 0);
  EXPECT_TRUE(error.contains(u("disk full"))) << error.toStdString();
  EXPECT_EQ(count("select count(*) from baseinfo where flag=2"), 0);
  EXPECT_EQ(count("select count(*) from maxvalue"), ids);  // the id taken is given back
  EXPECT_EQ(count("select count(*) from log1"), 0);
  EXPECT_EQ(clientsDs.state(), db::Query::State::Browse);
}

}  // namespace
