#pragma once
#include <QImage>
#include <QJsonObject>
#include <optional>

#include "platform/devices/id_card_reader.h"

namespace devices {

// An ID-card reader simulated by a JSON file, by default "idcardreader.json" in the installation
// folder. When the file is missing no reader is attached and InitComm() fails. Its "card" object
// is the card on the reader (absent or null: none); its "photo" names a picture file (relative
// to the installation folder) that a read writes as the card's photo, a drawn stand-in when
// empty or unreadable:
//
//   {"card": {"name": "张三", "sex": "男", "nation": "汉", "birth": "19880101",
//             "address": "江苏省南京市玄武区中山路1号", "idNumber": "320102198801011234",
//             "issuer": "南京市公安局玄武分局", "validFrom": "20150101", "validTo": "20350101",
//             "photo": "zhangsan.jpg"}}
//
// Tests put cards on it with putCard() instead of editing the file.
class SimulatedIdCardReader final : public IdCardReader {
 public:
  explicit SimulatedIdCardReader(const QString& file = {});
  QString file() const { return file_; }

  // Attaches the reader with no card on it.
  bool attach();
  // Detaches the reader: InitComm() fails from now on.
  void detach();
  // Puts a card on the reader (attaching it when needed), with an optional photo file.
  bool putCard(const IdCardData& card, const QString& photoFile = {});
  bool removeCard();

  int InitComm(int port) override;
  int Authenticate() override;
  int ReadBaseMsg(QByteArray* record) override;
  int CloseComm() override;

  // How often the port was opened, and whether it is open now.
  int openCount() const { return opens_; }
  bool isOpen() const { return open_; }

 private:
  std::optional<QJsonObject> load() const;
  QString file_;
  bool open_ = false;
  int opens_ = 0;
};

// The stand-in photo of a card without a picture of its own: 102 x 126 pixels.
QImage StandInCardPhoto();

}  // namespace devices
