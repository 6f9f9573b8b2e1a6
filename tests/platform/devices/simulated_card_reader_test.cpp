/*
 * Drives the simulated card reader through the sequence a real one needs: open it for a handle,
 * select a card, authenticate a sector, then read or write blocks. A result of 0 means success,
 * except for init, which returns the handle and reports failure as a negative number. Reader and
 * card state live in a JSON file under the install folder, so each test creates its TempInstall
 * before the reader.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "platform/devices/simulated_card_reader.h"
#include "support/test_support.h"

using devices::SimulatedCardReader;

namespace {
// 32 hex digits make one block of 16 bytes. They are upper case because that is how a block reads
// back.
const QString kData = QStringLiteral("80000007B00000000000000000000000");

// A reader attached with a card held and sector 0 authenticated; returns the handle.
int readyReader(SimulatedCardReader& r, const QString& serial = QStringLiteral("0A1B2C3D")) {
  // Holding a card also makes the reader available: init succeeds here without a call to attach.
  r.holdCard(serial);
  const int h = r.init(100, 115200);
  quint32 sn = 0;
  // EXPECT is used because the ASSERT macros need a function that returns void.
  EXPECT_EQ(r.card(h, 1, &sn), 0);
  EXPECT_EQ(r.authentication(h, 0, 0), 0);
  return h;
}
}  // namespace

TEST(SimulatedCardReader, WithoutItsFileNoReaderIsAttached) {
  testsupport::TempInstall install;
  SimulatedCardReader r;
  EXPECT_EQ(r.file(), install.file("cardreader.json"));
  EXPECT_LT(r.init(100, 115200), 0);
  EXPECT_NE(r.beep(1, 10), 0);  // no handle was ever given

  ASSERT_TRUE(r.attach());
  const int h = r.init(100, 115200);
  ASSERT_GE(h, 0);
  EXPECT_EQ(r.beep(h, 10), 0);
  EXPECT_EQ(r.display(h, QStringLiteral("123.45")), 0);
  EXPECT_EQ(r.displayText(), QStringLiteral("123.45"));
  quint32 sn = 0;
  EXPECT_NE(r.card(h, 1, &sn), 0) << "no card on the reader";

  r.detach();
  EXPECT_NE(r.beep(h, 10), 0) << "a detached reader answers nothing";
}

TEST(SimulatedCardReader, WritesAndReadsBackABlockOfTheHeldCard) {
  testsupport::TempInstall install;
  SimulatedCardReader r;
  r.holdCard(QStringLiteral("0A1B2C3D"));
  const int h = r.init(100, 115200);
  quint32 sn = 0;
  ASSERT_EQ(r.card(h, 1, &sn), 0);
  // The serial text is read as a hexadecimal number, its first digits being the highest.
  EXPECT_EQ(sn, 0x0A1B2C3Du);
  QString out;
  // Selecting the card is not enough to read a block.
  EXPECT_NE(r.readBlock(h, 2, &out), 0) << "reading needs authentication";
  ASSERT_EQ(r.authentication(h, 0, 0), 0);
  ASSERT_EQ(r.readBlock(h, 2, &out), 0);
  EXPECT_EQ(out, QString(32, QLatin1Char('0'))) << "a new card is blank";

  // Lower-case digits are accepted and come back in upper case.
  ASSERT_EQ(r.writeBlock(h, 2, kData.toLower()), 0);
  ASSERT_EQ(r.readBlock(h, 2, &out), 0);
  EXPECT_EQ(out, kData);
  // The card keeps its data in the file: another reader object sees it.
  SimulatedCardReader other(r.file());
  // storedBlock needs no handle, selection or authentication; it looks the block up by serial
  // number.
  EXPECT_EQ(other.storedBlock(QStringLiteral("0A1B2C3D"), 2), kData);
}

TEST(SimulatedCardReader, RefusesWritesThatARealCardRefuses) {
  testsupport::TempInstall install;
  SimulatedCardReader r;
  const int h = readyReader(r);
  struct Case {
    int block;
    QString data;
    const char* why;
  };
  // Sector 0 is the one authenticated and ends with block 3, so block 4 belongs to the next. The
  // last two cases aim at the writable block 2, leaving the data as the sole reason to refuse.
  const Case cases[] = {
      {0, kData, "maker block"},
      {3, kData, "key block of sector 0"},
      {4, kData, "block of a sector not authenticated"},
      {2, kData.left(31), "31 characters"},
      {2, QStringLiteral("8000000XB00000000000000000000000"), "not hex"},
  };
  for (const Case& c : cases) EXPECT_NE(r.writeBlock(h, c.block, c.data), 0) << c.why;
  // A refused write must not leave part of its data behind: block 2 is still blank.
  EXPECT_EQ(r.storedBlock(QStringLiteral("0A1B2C3D"), 2), QString(32, QLatin1Char('0')));
}

TEST(SimulatedCardReader, ACardLiftedOrHaltedMustBeSelectedAgain) {
  testsupport::TempInstall install;
  SimulatedCardReader r;
  const int h = readyReader(r, QStringLiteral("11111111"));
  ASSERT_EQ(r.writeBlock(h, 2, kData), 0);

  // Another card replaces it: the old selection is gone, the new card has its own blocks.
  r.holdCard(QStringLiteral("22222222"));
  QString out;
  // Neither selection nor authentication carries over to the new card, so both are repeated before
  // the next read.
  EXPECT_NE(r.readBlock(h, 2, &out), 0);
  quint32 sn = 0;
  ASSERT_EQ(r.card(h, 1, &sn), 0);
  EXPECT_EQ(sn, 0x22222222u);
  ASSERT_EQ(r.authentication(h, 0, 0), 0);
  ASSERT_EQ(r.readBlock(h, 2, &out), 0);
  EXPECT_EQ(out, QString(32, QLatin1Char('0')));

  // A halted card is asleep: only the wake-up request (mode 1) selects it again.
  ASSERT_EQ(r.halt(h), 0);
  EXPECT_NE(r.readBlock(h, 2, &out), 0);
  EXPECT_NE(r.card(h, 0, &sn), 0);
  EXPECT_EQ(r.card(h, 1, &sn), 0);

  r.removeCard();
  // With no card present even the wake-up request finds nothing.
  EXPECT_NE(r.card(h, 1, &sn), 0);
}
