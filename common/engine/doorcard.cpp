/*
 * Writes a house number to a contactless card and reads it back. Both directions start with
 * openCard, which takes the reader through its start sequence, and then work on the same block.
 * The stored text begins with one hex digit giving the length, which tells the reading side where
 * the number ends and the padding begins. The overloads without a reader argument use the shared
 * device.
 */
#include "common/engine/doorcard.h"

#include "platform/ui/dialogs.h"

namespace {

constexpr int kPort = 100;
constexpr int kBaud = 115200;
constexpr int kBlock = 2;

// Opens the reader and brings the card held to it to the point of reading or writing block 2:
// init (tried twice), beep, display, select, authenticate sector 0. Shows the failing step and
// returns a negative handle on failure.
int openCard(devices::CardReader& reader) {
  int handle = reader.init(kPort, kBaud);
  if (handle < 0) handle = reader.init(kPort, kBaud);
  if (handle < 0) {
    ui::info(QStringLiteral("初始化出错!"));
    return -1;
  }
  if (reader.beep(handle, 10) != 0) {
    ui::info(QStringLiteral("调用 dc_beep()函数出错!"));
    return -1;
  }
  if (reader.display(handle, QStringLiteral("123.45")) != 0) {
    ui::info(QStringLiteral("调用 dc_disp_str()函数出错!"));
    return -1;
  }
  // The call needs a place for the serial number; only its success matters here.
  quint32 serial = 0;
  if (reader.card(handle, 1, &serial) != 0) {
    ui::info(QStringLiteral("调用 dc_card()函数出错!"));
    return -1;
  }
  if (reader.authentication(handle, 0, 0) != 0) {
    ui::info(QStringLiteral("调用 dc_authentication()函数出错!"));
    return -1;
  }
  return handle;
}

}  // namespace

qint32 HexToInt(const QString& text) {
  quint32 value = 0;
  for (QChar c : text) {
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value, hence the ASCII limit.
    const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                      : (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'))
                          ? c.toUpper().unicode() - 'A' + 10
                          : -1;
    // 0x0FFFFFFF is the largest value that can take one more digit: times 16 plus 15 it gives
    // 0xFFFFFFFF.
    if (digit < 0 || value > 0x0FFFFFFFu) break;
    value = value * 16 + quint32(digit);
  }
  // "FFFFFFFF" comes back as -1, which makes this the inverse of IntToHex8 for negative numbers
  // too.
  return qint32(value);
}

QString IntToHex8(qint32 n) {
  return QStringLiteral("%1").arg(quint32(n), 8, 16, QLatin1Char('0')).toUpper();
}

bool IssueDoorCard(const QString& number) { return IssueDoorCard(number, devices::cardReader()); }

bool IssueDoorCard(const QString& number, devices::CardReader& reader) {
  const int handle = openCard(reader);
  if (handle < 0) return false;
  bool ok = false;
  const QString trimmed = number.trimmed();
  // ok turns false for empty text, for other characters and for a number outside 32 bits.
  const qint32 n = trimmed.toInt(&ok, 10);
  if (!ok)
    throw DoorCardNumberError(
        QStringLiteral("'%1' 不是有效的整数").arg(trimmed).toStdString());
  const QString hex = IntToHex8(n);
  // 255 becomes "8" + "000000FF" and then 23 zeros, 32 characters in all.
  const QString data = (QString::number(hex.size(), 16) + hex).leftJustified(32, QLatin1Char('0'));
  if (reader.writeBlock(handle, kBlock, data) != 0) {
    ui::info(QStringLiteral("调用 dc_write_hex函数出错!"));
    return false;
  }
  if (reader.halt(handle) != 0) {
    ui::info(QStringLiteral("调用 dc_halt()函数出错!"));
    return false;
  }
  ui::info(QStringLiteral("发卡成功!"));
  return true;
}

QString ReadDoorCard() { return ReadDoorCard(devices::cardReader()); }

QString ReadDoorCard(devices::CardReader& reader) {
  const int handle = openCard(reader);
  if (handle < 0) return {};
  QString data;
  if (reader.readBlock(handle, kBlock, &data) != 0) {
    ui::info(QStringLiteral("调用 dc_read_hex函数出错!"));
    return {};
  }
  // From "8000000FF000..." the length is 8 and the digits "000000FF", so the result is "255". A
  // length of 0 leaves no digits and gives "0".
  const int length = HexToInt(data.left(1));
  return QString::number(HexToInt(data.mid(1, length)));
}
