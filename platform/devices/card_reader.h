#pragma once
#include <QString>
#include <QtGlobal>

// A contactless (Mifare-style) card reader, as the door-card routines use it. Every operation
// returns a status: 0 for success, non-zero for failure; init() returns a handle, negative when
// no reader answers. A hardware reader is not supported on Linux: the program uses the
// simulated reader below.
namespace devices {

class CardReader {
 public:
  virtual ~CardReader() = default;

  // Opens the reader on a port at a baud rate; a handle, negative on failure.
  virtual int init(int port, int baud) = 0;
  // Sounds the buzzer for a number of 10 ms units.
  virtual qint16 beep(int handle, int units) = 0;
  // Shows a short text on the reader's display.
  virtual qint16 display(int handle, const QString& text) = 0;
  // Selects the card on the reader (mode 1: any card) and returns its serial number.
  virtual qint16 card(int handle, int mode, quint32* serial) = 0;
  // Authenticates a sector of the selected card (mode 0: key A).
  virtual qint16 authentication(int handle, int mode, int sector) = 0;
  // Reads a block of the authenticated sector as 32 uppercase hex characters.
  virtual qint16 readBlock(int handle, int block, QString* hex32) = 0;
  // Writes a block from 32 hex characters.
  virtual qint16 writeBlock(int handle, int block, const QString& hex32) = 0;
  // Puts the selected card to sleep; it must be lifted and held again to be selected.
  virtual qint16 halt(int handle) = 0;
};

// The reader the program uses; by default the simulated reader of the installation folder.
// Tests may install their own (the caller keeps ownership); nullptr restores the default.
CardReader& cardReader();
void setCardReader(CardReader* reader);

}  // namespace devices
