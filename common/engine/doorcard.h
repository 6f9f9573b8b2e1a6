#pragma once
#include <QString>
#include <QtGlobal>
#include <stdexcept>

#include "platform/devices/card_reader.h"

// Door cards: a house's door-card number (its inner code) written to block 2 of sector 0 of a
// contactless card as 32 hex characters: the digit count ("8"), the number as 8 uppercase hex
// digits, then "0" up to 32 characters. The reader is opened for every operation.

// A door-card number that is not a whole number; raised after the card was selected, for the
// calling window to report.
class DoorCardNumberError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Writes the number onto the card held to the reader and shows every outcome in a message box
// ("发卡成功!" or the step that failed); true when the card was written. Throws DoorCardNumberError
// for a number that is not a whole number.
bool IssueDoorCard(const QString& number);
bool IssueDoorCard(const QString& number, devices::CardReader& reader);

// The number on the card held to the reader as decimal text; the empty text on any failure,
// which has been shown in a message box.
QString ReadDoorCard();
QString ReadDoorCard(devices::CardReader& reader);

// Hex digits (either case) read into a 32-bit integer; reading stops at the first other
// character or at a digit that would not fit, keeping the value read so far. "" gives 0.
qint32 HexToInt(const QString& text);
// The four bytes of n from the most significant, as 8 uppercase hex digits.
QString IntToHex8(qint32 n);
