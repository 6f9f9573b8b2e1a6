/*
 * Checks how a door card number is written to a card and read back. The number goes in as decimal
 * text, is stored as hex digits in block 2 and comes back as decimal text. A simulated reader
 * keeps the stored block for the round trips, while FailingReader breaks off at a chosen operation
 * and records the calls made. Since IssueDoorCard and ReadDoorCard report through dialogs, the
 * scripted messages show which step ended the routine.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "common/engine/doorcard.h"
#include "platform/devices/simulated_card_reader.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

namespace {

const QString kSerial = QStringLiteral("0A1B2C3D");

// A reader that succeeds except at one named operation, and records the calls it gets.
class FailingReader final : public devices::CardReader {
 public:
  // failAt is compared with the names passed to step, so a name that no step uses lets them all
  // succeed. Init failures are counted separately, because init may be called more than once.
  explicit FailingReader(QString failAt, int initFailures = 0)
      : failAt_(std::move(failAt)), initFailures_(initFailures) {}
  QStringList calls;
  // What a card issued with 123 holds: an 8, the eight hex digits 0000007B, then zeros up to 32
  // characters.
  QString block = QStringLiteral("80000007B00000000000000000000000");

  // Returns -1 until the failures are used up, then 7 as the handle for the later calls.
  int init(int, int) override {
    calls << QStringLiteral("init");
    if (initFailures_ > 0) {
      --initFailures_;
      return -1;
    }
    return 7;
  }
  qint16 beep(int, int) override { return step(QStringLiteral("beep")); }
  qint16 display(int, const QString&) override { return step(QStringLiteral("display")); }
  qint16 card(int, int, quint32*) override { return step(QStringLiteral("card")); }
  qint16 authentication(int, int, int) override { return step(QStringLiteral("authentication")); }
  // The block is filled in even when the read is set to fail, so an empty result from ReadDoorCard
  // must come from the status and not from missing data.
  qint16 readBlock(int, int, QString* out) override {
    *out = block;
    return step(QStringLiteral("read"));
  }
  qint16 writeBlock(int, int, const QString&) override { return step(QStringLiteral("write")); }
  qint16 halt(int) override { return step(QStringLiteral("halt")); }

 private:
  // Records the call before deciding its result, so a failed operation is the last entry in calls
  // if the routine stops there. 0 means success.
  qint16 step(const QString& op) {
    calls << op;
    return op == failAt_ ? 1 : 0;
  }
  QString failAt_;
  int initFailures_;
};

}  // namespace

TEST(DoorCard, IssuedNumbersReadBack) {
  testsupport::TempInstall install;
  devices::SimulatedCardReader reader;
  reader.holdCard(kSerial);
  ui::ScriptedDialogs dialogs;
  struct Case {
    QString number;
    QString block;
    QString readBack;
  };
  // Each block is an 8, eight hex digits and 23 zeros, 32 characters in all. Spaces around the
  // number are ignored: " 42 " is stored as 0000002A. The largest value, 2147483647, gives
  // 7FFFFFFF, and -1 gives FFFFFFFF, which must read back as signed.
  const Case cases[] = {
      {QStringLiteral("123"), QStringLiteral("80000007B") + QString(23, QLatin1Char('0')),
       QStringLiteral("123")},
      {QStringLiteral(" 42 "), QStringLiteral("80000002A") + QString(23, QLatin1Char('0')),
       QStringLiteral("42")},
      {QStringLiteral("2147483647"), QStringLiteral("87FFFFFFF") + QString(23, QLatin1Char('0')),
       QStringLiteral("2147483647")},
      {QStringLiteral("-1"), QStringLiteral("8FFFFFFFF") + QString(23, QLatin1Char('0')),
       QStringLiteral("-1")},
  };
  for (const Case& c : cases) {
    // The same card is issued again in every case, so each block overwrites the last; clearing the
    // dialogs keeps the messages apart as well.
    dialogs.clear();
    IssueDoorCard(c.number, reader);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("发卡成功!")}) << qPrintable(c.number);
    EXPECT_EQ(reader.storedBlock(kSerial, 2), c.block) << qPrintable(c.number);
    EXPECT_EQ(ReadDoorCard(reader), c.readBack) << qPrintable(c.number);
    EXPECT_EQ(dialogs.messages().size(), 1) << "a good read shows nothing";
  }
}

TEST(DoorCard, ABlankCardReadsAsZero) {
  testsupport::TempInstall install;
  devices::SimulatedCardReader reader;
  reader.holdCard(kSerial);
  ui::ScriptedDialogs dialogs;
  // A blank card is a successful reading with the text "0", not the empty string that a failed
  // step returns.
  EXPECT_EQ(ReadDoorCard(reader), QStringLiteral("0"));
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST(DoorCard, TheDefaultReaderIsTheSimulatedOneOfTheInstallation) {
  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  // Nothing attached on a fresh installation: the reader's init fails.
  EXPECT_EQ(ReadDoorCard(), QString());
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("初始化出错!")});

  // The held card is kept in cardreader.json, so this short-lived reader is enough for the default
  // reader of the calls below to find it.
  devices::SimulatedCardReader(install.file("cardreader.json")).holdCard(kSerial);
  dialogs.clear();
  IssueDoorCard(QStringLiteral("5"));
  EXPECT_EQ(ReadDoorCard(), QStringLiteral("5"));
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("发卡成功!")});
}

TEST(DoorCard, ANumberThatIsNotWholeRaisesAndLeavesTheCard) {
  testsupport::TempInstall install;
  devices::SimulatedCardReader reader;
  reader.holdCard(kSerial);
  ui::ScriptedDialogs dialogs;
  // 4294967296 is 2 to the power 32, one more than 32 bits can hold. The others are not whole
  // decimal numbers.
  for (const QString& bad : {QStringLiteral("12a"), QStringLiteral(""), QStringLiteral("4294967296"),
                             QStringLiteral("1.5")}) {
    EXPECT_THROW(IssueDoorCard(bad, reader), DoorCardNumberError) << qPrintable(bad);
  }
  EXPECT_TRUE(dialogs.messages().isEmpty());
  // The number is checked before the card is written, so the block still holds its 32 zeros.
  EXPECT_EQ(reader.storedBlock(kSerial, 2), QString(32, QLatin1Char('0')));
}

TEST(DoorCard, EachFailingStepIsNamedAndEndsTheRoutine) {
  ui::ScriptedDialogs dialogs;
  struct Case {
    const char* failAt;
    int initFailures;
    QString message;
    QString lastCall;
  };
  // Steps that issuing and reading share, in the order they run. Init needs two failures because a
  // single one is made good by the second try.
  const Case common[] = {
      {"", 2, QStringLiteral("初始化出错!"), QStringLiteral("init")},
      {"beep", 0, QStringLiteral("调用 dc_beep()函数出错!"), QStringLiteral("beep")},
      {"display", 0, QStringLiteral("调用 dc_disp_str()函数出错!"), QStringLiteral("display")},
      {"card", 0, QStringLiteral("调用 dc_card()函数出错!"), QStringLiteral("card")},
      {"authentication", 0, QStringLiteral("调用 dc_authentication()函数出错!"),
       QStringLiteral("authentication")},
  };
  for (const Case& c : common) {
    // Issuing and reading each get a reader of their own, since the call list and the remaining
    // init failures are used up by a run.
    FailingReader issue(QString::fromLatin1(c.failAt), c.initFailures);
    dialogs.clear();
    IssueDoorCard(QStringLiteral("123"), issue);
    EXPECT_EQ(dialogs.messages(), QStringList{c.message}) << c.failAt;
    EXPECT_EQ(issue.calls.last(), c.lastCall) << c.failAt;

    FailingReader read(QString::fromLatin1(c.failAt), c.initFailures);
    dialogs.clear();
    EXPECT_EQ(ReadDoorCard(read), QString());
    EXPECT_EQ(dialogs.messages(), QStringList{c.message}) << c.failAt;
  }

  FailingReader write(QStringLiteral("write"));
  dialogs.clear();
  IssueDoorCard(QStringLiteral("123"), write);
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("调用 dc_write_hex函数出错!")});
  // A failed write ends the routine at once, without the halt that normally follows it.
  EXPECT_FALSE(write.calls.contains(QStringLiteral("halt")));

  // Here the write has already succeeded, yet the halt message appears in place of the one for a
  // card issued.
  FailingReader halt(QStringLiteral("halt"));
  dialogs.clear();
  IssueDoorCard(QStringLiteral("123"), halt);
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("调用 dc_halt()函数出错!")});

  FailingReader read(QStringLiteral("read"));
  dialogs.clear();
  EXPECT_EQ(ReadDoorCard(read), QString());
  EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("调用 dc_read_hex函数出错!")});
}

TEST(DoorCard, ReaderIsTriedTwiceAndReadingDoesNotHalt) {
  ui::ScriptedDialogs dialogs;
  FailingReader reader(QString(), 1);
  EXPECT_EQ(ReadDoorCard(reader), QStringLiteral("123"));
  // The second init succeeds, and the remaining steps follow once each. Reading ends with the
  // block read; only issuing goes on to halt.
  EXPECT_EQ(reader.calls, (QStringList{"init", "init", "beep", "display", "card", "authentication",
                                       "read"}));
  EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST(DoorCard, MalformedCardContentsGiveTheirLeadingHexDigits) {
  ui::ScriptedDialogs dialogs;
  struct Case {
    QString block;
    QString number;
  };
  // The results fit a first character taken as a hex count of the characters to use. 3ABCXYZ uses
  // ABC, which is 2748; 4AxBC uses AxBC and stops at x, leaving A, which is 10; Z is no hex digit
  // and gives 0. F allows 15 characters, but only the first eight fit, and 12345678 in hex is
  // 305419896.
  const Case cases[] = {
      {QStringLiteral("3ABCXYZ") + QString(25, QLatin1Char('0')), QStringLiteral("2748")},
      {QStringLiteral("4AxBC") + QString(27, QLatin1Char('0')), QStringLiteral("10")},
      {QStringLiteral("Z") + QString(31, QLatin1Char('1')), QStringLiteral("0")},
      {QStringLiteral("F123456789ABCDEF0000000000000000"), QStringLiteral("305419896")},
  };
  for (const Case& c : cases) {
    // The braces matter: with QString() in their place this line would declare a function and not
    // a reader.
    FailingReader reader(QString{});
    reader.block = c.block;
    EXPECT_EQ(ReadDoorCard(reader), c.number) << qPrintable(c.block);
  }
}

TEST(DoorCard, HexConversions) {
  EXPECT_EQ(HexToInt(QStringLiteral("7B")), 123);
  EXPECT_EQ(HexToInt(QStringLiteral("7b")), 123);
  EXPECT_EQ(HexToInt(QStringLiteral("")), 0);
  // Conversion stops at the first character that is not a hex digit and keeps what came before,
  // without an error.
  EXPECT_EQ(HexToInt(QStringLiteral("12G4")), 0x12);
  // All 32 bits set is read as a signed value, hence -1. This is what lets negative numbers
  // survive the round trip.
  EXPECT_EQ(HexToInt(QStringLiteral("FFFFFFFF")), -1);
  EXPECT_EQ(HexToInt(QStringLiteral("123456789")), 0x12345678) << "the ninth digit does not fit";
  EXPECT_EQ(IntToHex8(123), QStringLiteral("0000007B"));
  // Negative values are written in two's complement, so they fill all eight digits without
  // padding.
  EXPECT_EQ(IntToHex8(-2), QStringLiteral("FFFFFFFE"));
}
