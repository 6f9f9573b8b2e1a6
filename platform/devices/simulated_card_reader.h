#pragma once
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "platform/devices/card_reader.h"

namespace devices {

// A card reader simulated by a small JSON file, by default "cardreader.json" in the installation
// folder. The file stands for the reader: when it is missing, no reader is attached and init()
// fails. Its "present" key names the serial number of the card held to the reader ("" for none);
// "cards" keeps the blocks every card holds:
//
//   {"present": "0A1B2C3D",
//    "cards": {"0A1B2C3D": {"blocks": {"2": "80000007B00000000000000000000000"}}}}
//
// A demonstration holds a card to the reader by editing the file or with holdCard(). Blocks never
// written read as 32 zeros (a blank card). Sector s has the blocks 4s to 4s+3; block 0 (maker
// data) and each sector's last block (keys) cannot be written.
class SimulatedCardReader final : public CardReader {
 public:
  explicit SimulatedCardReader(const QString& file = {});

  QString file() const { return file_; }

  // Attaches the reader with no card on it (keeps the cards already known).
  bool attach();
  // Detaches the reader: init() fails from now on.
  void detach();
  // Holds a card to the reader (attaching it when needed); a new serial is a blank card.
  bool holdCard(const QString& serial);
  // Lifts the card off the reader.
  bool removeCard();
  // A block of a known card as stored, or nullopt when the card or the reader is unknown.
  std::optional<QString> storedBlock(const QString& serial, int block) const;

  int init(int port, int baud) override;
  qint16 beep(int handle, int units) override;
  qint16 display(int handle, const QString& text) override;
  qint16 card(int handle, int mode, quint32* serial) override;
  qint16 authentication(int handle, int mode, int sector) override;
  qint16 readBlock(int handle, int block, QString* hex32) override;
  qint16 writeBlock(int handle, int block, const QString& hex32) override;
  qint16 halt(int handle) override;

  // The last text shown on the display.
  QString displayText() const { return display_; }

 private:
  struct Session {
    QString selected;     // serial of the selected card, "" when none
    int sector = -1;      // authenticated sector, -1 when none
    QString halted;       // serial of the card halted and not yet lifted
  };

  std::optional<QJsonObject> load() const;
  bool save(const QJsonObject& root) const;
  // The session of a handle whose reader is still attached; nullptr otherwise.
  Session* session(int handle, QJsonObject* root = nullptr);
  bool blockInSector(const Session& s, int block) const;

  QString file_;
  QHash<int, Session> sessions_;
  int nextHandle_ = 1;
  QString display_;
};

}  // namespace devices
