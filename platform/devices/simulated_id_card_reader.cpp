/*
 * Plays an ID-card reader from a JSON file that is read afresh on each call, so a change to the
 * file shows at the next call. The card and the reader's presence live in the file, while the open
 * flag and the open counter live in the object. InitComm() has to succeed before Authenticate() or
 * ReadBaseMsg() answers with anything but 0. ReadBaseMsg() turns the JSON fields into a
 * fixed-width GBK record, which DecodeIdCardRecord() takes apart again, and writes the photo as a
 * separate BMP file.
 */
#include "platform/devices/simulated_id_card_reader.h"

#include <QFile>
#include <QJsonDocument>
#include <QPainter>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <memory>

#include "platform/core/paths.h"

namespace devices {
namespace {

// Ties a member of the card to its slot in the record, counted in bytes and not in characters.
struct Field {
  QString IdCardData::*member;
  int offset;
  int width;
};

constexpr int kPort = 1001;

// The slots adjoin: sex starts at 31, right after the 31 bytes of the name, and the last slot ends
// at byte 192. The order must match kJsonKeys, because putCard() and ReadBaseMsg() walk both with
// one index.
const Field kFields[] = {
    {&IdCardData::name, 0, 31},       {&IdCardData::sex, 31, 3},
    {&IdCardData::nation, 34, 10},    {&IdCardData::birth, 44, 9},
    {&IdCardData::address, 53, 71},   {&IdCardData::idNumber, 124, 19},
    {&IdCardData::issuer, 143, 31},   {&IdCardData::validFrom, 174, 9},
    {&IdCardData::validTo, 183, 9},
};

// The GBK bytes of a text, cut to at most max bytes without splitting a character.
QByteArray gbkCut(const QString& text, int max) {
  QStringEncoder gbk("GBK");
  QByteArray out;
  for (qsizetype i = 0; i < text.size();) {
    // A surrogate pair is encoded as one unit; its halves alone are no characters.
    const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QByteArray bytes = gbk(text.mid(i, n));
    // With max 9, four two-byte characters fit (8 bytes) and the fifth, which would make 10, ends
    // the loop.
    if (out.size() + bytes.size() > max) break;
    out += bytes;
    i += n;
  }
  return out;
}

const char* const kJsonKeys[] = {"name",    "sex",    "nation",    "birth",  "address",
                                 "idNumber", "issuer", "validFrom", "validTo"};

}  // namespace

QByteArray EncodeIdCardRecord(const IdCardData& card) {
  QByteArray record(kIdCardRecordSize, '\0');
  for (const Field& f : kFields) {
    // One byte of every field stays zero: it ends the text.
    const QByteArray bytes = gbkCut(card.*f.member, f.width - 1);
    // Replacing exactly as many bytes as are put in keeps the record's length, so the later
    // offsets stay right.
    record.replace(f.offset, bytes.size(), bytes);
  }
  return record;
}

IdCardData DecodeIdCardRecord(const QByteArray& record) {
  IdCardData card;
  for (const Field& f : kFields) {
    QByteArray bytes = record.mid(f.offset, f.width);
    // A field without a zero byte is taken at its full width.
    const qsizetype end = bytes.indexOf('\0');
    if (end >= 0) bytes.truncate(end);
    QStringDecoder gbk("GBK");
    // Readers differ in padding their fields with blanks; the blanks mean nothing.
    card.*f.member = QString(gbk(bytes)).trimmed();
  }
  return card;
}

QString IdCardPhotoFile() { return paths::installFile(QStringLiteral("photo.bmp")); }

QImage StandInCardPhoto() {
  QImage image(102, 126, QImage::Format_RGB32);
  image.fill(QColor(0xE8, 0xF0, 0xFA));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x8A, 0x96, 0xA8));
  p.drawEllipse(QRectF(31, 22, 40, 48));       // head
  // The shape reaches down to 138, past the image height of 126, so the lower edge cuts it off.
  p.drawRoundedRect(QRectF(14, 78, 74, 60), 30, 30);  // shoulders
  return image;
}

SimulatedIdCardReader::SimulatedIdCardReader(const QString& file)
    : file_(file.isEmpty() ? paths::installFile(QStringLiteral("idcardreader.json")) : file) {}

std::optional<QJsonObject> SimulatedIdCardReader::load() const {
  QFile f(file_);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
  if (!doc.isObject()) return std::nullopt;
  return doc.object();
}

bool SimulatedIdCardReader::attach() {
  QSaveFile f(file_);
  if (!f.open(QIODevice::WriteOnly)) return false;
  // A null card means a reader with nothing on it. QSaveFile swaps the finished file in at
  // commit(), so a read in between sees the old content and no half-written one.
  f.write(QJsonDocument(QJsonObject{{QStringLiteral("card"), QJsonValue::Null}}).toJson());
  return f.commit();
}

void SimulatedIdCardReader::detach() {
  QFile::remove(file_);
  open_ = false;
}

bool SimulatedIdCardReader::putCard(const IdCardData& card, const QString& photoFile) {
  QJsonObject c;
  int i = 0;
  // Rewrites the whole file, so the card that was there before is gone; the open flag is left as
  // it is.
  for (const Field& f : kFields) c[QLatin1String(kJsonKeys[i++])] = card.*f.member;
  c[QStringLiteral("photo")] = photoFile;
  QSaveFile f(file_);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(QJsonDocument(QJsonObject{{QStringLiteral("card"), c}}).toJson());
  return f.commit();
}

// The load() comes first so that lifting a card does not attach a reader that was absent.
bool SimulatedIdCardReader::removeCard() { return load() && attach(); }

int SimulatedIdCardReader::InitComm(int port) {
  if (port != kPort || !load()) return 0;
  open_ = true;
  // Counts each successful call, also one made while the port is already open.
  ++opens_;
  return 1;
}

// Returns 1 when a card is on the open reader, 2 when the reader is open but empty, and 0 when it
// is closed or gone.
int SimulatedIdCardReader::Authenticate() {
  const auto root = load();
  if (!root) {
    open_ = false;
    return 0;  // the reader went away: the caller opens the port again
  }
  if (!open_) return 0;
  return root->value(QStringLiteral("card")).isObject() ? 1 : 2;
}

int SimulatedIdCardReader::ReadBaseMsg(QByteArray* record) {
  const auto root = load();
  if (!open_ || !root || !root->value(QStringLiteral("card")).isObject()) return 0;
  const QJsonObject c = root->value(QStringLiteral("card")).toObject();
  IdCardData card;
  int i = 0;
  for (const Field& f : kFields) card.*f.member = c.value(QLatin1String(kJsonKeys[i++])).toString();
  // The record is filled before the photo is written, so it can be set even though the call
  // returns 0 for a failed photo.
  if (record) *record = EncodeIdCardRecord(card);

  QImage photo;
  const QString photoFile = c.value(QStringLiteral("photo")).toString();
  if (!photoFile.isEmpty()) photo.load(paths::mapWindowsPath(photoFile));
  if (photo.isNull()) photo = StandInCardPhoto();
  return photo.save(IdCardPhotoFile(), "BMP") ? 1 : 0;
}

int SimulatedIdCardReader::CloseComm() {
  open_ = false;
  return 1;
}

namespace {
// Not owned: whoever installs a reader keeps it alive until another one or nullptr is set. With
// nullptr the simulated default answers again.
IdCardReader* installedReader = nullptr;
}

IdCardReader& idCardReader() {
  if (installedReader) return *installedReader;
  // One default reader per installation folder; the folder may change between tests.
  static std::unique_ptr<SimulatedIdCardReader> simulated;
  const QString file = paths::installFile(QStringLiteral("idcardreader.json"));
  // A changed folder destroys the previous default reader, so a reference to it must not be kept
  // across such a change.
  if (!simulated || simulated->file() != file) simulated = std::make_unique<SimulatedIdCardReader>(file);
  return *simulated;
}

void setIdCardReader(IdCardReader* reader) { installedReader = reader; }

}  // namespace devices
