#pragma once
#include <QByteArray>
#include <QString>

// A reader of second-generation national ID cards. A call returns 1 for success. A read fills
// the card record (the fixed-width layout below) and writes the card's photo as "photo.bmp" into
// the installation folder. No reader of this kind has a Linux driver: the program uses the
// simulated reader.
namespace devices {

// The text fields of a card, as the record holds them.
struct IdCardData {
  QString name;
  QString sex;        // "男" or "女"
  QString nation;
  QString birth;      // yyyymmdd
  QString address;
  QString idNumber;
  QString issuer;
  QString validFrom;  // yyyymmdd
  QString validTo;    // yyyymmdd, or a text such as "长期"
};

// The card record: GBK text fields at fixed offsets, each ending at its first zero byte.
//   name 0/31, sex 31/3, nation 34/10, birth 44/9, address 53/71, ID number 124/19,
//   issuer 143/31, valid from 174/9, valid to 183/9 (offset/width in bytes).
constexpr int kIdCardRecordSize = 192;
// A record of the fields; a text too long for its field is cut at a whole character.
QByteArray EncodeIdCardRecord(const IdCardData& card);
// The fields of a record; a short record gives empty fields where it ends.
IdCardData DecodeIdCardRecord(const QByteArray& record);

// The file a read writes the card's photo into: "photo.bmp" in the installation folder.
QString IdCardPhotoFile();

class IdCardReader {
 public:
  virtual ~IdCardReader() = default;
  // Opens the reader's port (1001 for the first USB reader); 1 when open.
  virtual int InitComm(int port) = 0;
  // 1 when a card is present and authenticated; 0 when the port must be opened again;
  // anything else when no card answers.
  virtual int Authenticate() = 0;
  // Reads the authenticated card: the record and "photo.bmp"; 1 on success.
  virtual int ReadBaseMsg(QByteArray* record) = 0;
  virtual int CloseComm() = 0;
};

// The reader the program uses: by default the simulated reader of the installation folder.
// Tests may install their own (the caller keeps ownership); nullptr restores the default.
IdCardReader& idCardReader();
void setIdCardReader(IdCardReader* reader);

}  // namespace devices
