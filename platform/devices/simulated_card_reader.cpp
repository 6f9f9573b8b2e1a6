/*
 * Plays a card reader whose whole world is one JSON file: "present" names the card held on it and
 * "cards" keeps the written blocks of each serial. No readable file means no reader. Each
 * operation loads the file anew, so cards held or removed through another object take effect at
 * the next call, while selection, authentication and halt live in memory per handle. A caller goes
 * through init(), card() and authentication() before it can read or write blocks.
 */
#include "platform/devices/simulated_card_reader.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringList>
#include <memory>

#include "platform/core/paths.h"

namespace devices {
namespace {

constexpr qint16 kOk = 0;
constexpr qint16 kFail = 1;
// The content of a block that was never written: 16 zero bytes as hex.
const QString kBlank(32, QLatin1Char('0'));

bool isHex32(const QString& s) {
  if (s.size() != 32) return false;
  for (QChar c : s)
    if (!c.isDigit() && !(c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')))
      return false;
  return true;
}

// The serial number of a card as the reader reports it: its first eight hex digits.
quint32 serialNumber(const QString& serial) {
  bool ok = false;
  // "1A2B3C4D99" gives 0x1A2B3C4D; a text that is not hex gives 0.
  const quint32 n = serial.left(8).toUInt(&ok, 16);
  return ok ? n : 0;
}

}  // namespace

SimulatedCardReader::SimulatedCardReader(const QString& file)
    : file_(file.isEmpty() ? paths::installFile(QStringLiteral("cardreader.json")) : file) {}

// A missing file, broken JSON and a root that is not an object all count as no reader.
std::optional<QJsonObject> SimulatedCardReader::load() const {
  QFile f(file_);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return doc.object();
}

bool SimulatedCardReader::save(const QJsonObject& root) const {
  QSaveFile f(file_);
  if (!f.open(QIODevice::WriteOnly)) return false;
  // The result of write() needs no check: after a failed write commit() returns false and the old
  // file stays.
  f.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
  return f.commit();
}

// Keeps the cards already stored but starts with none on the reader; an unreadable file is
// replaced by an empty one.
bool SimulatedCardReader::attach() {
  QJsonObject root = load().value_or(QJsonObject{});
  root[QStringLiteral("present")] = QString();
  if (!root.contains(QStringLiteral("cards"))) root[QStringLiteral("cards")] = QJsonObject{};
  return save(root);
}

// The stored cards go with the file, so a later attach() starts without any.
void SimulatedCardReader::detach() { QFile::remove(file_); }

// A known card keeps its blocks and a new one starts blank. It replaces whichever card was
// present, and creates the file if there is none.
bool SimulatedCardReader::holdCard(const QString& serial) {
  QJsonObject root = load().value_or(QJsonObject{});
  QJsonObject cards = root.value(QStringLiteral("cards")).toObject();
  if (!cards.contains(serial))
    cards[serial] = QJsonObject{{QStringLiteral("blocks"), QJsonObject{}}};
  root[QStringLiteral("cards")] = cards;
  root[QStringLiteral("present")] = serial;
  return save(root);
}

bool SimulatedCardReader::removeCard() {
  auto root = load();
  if (!root) return false;
  (*root)[QStringLiteral("present")] = QString();
  return save(*root);
}

// Looks straight into the file, with no handle or authentication. An unknown card gives nullopt,
// an unwritten block the blank text.
std::optional<QString> SimulatedCardReader::storedBlock(const QString& serial, int block) const {
  const auto root = load();
  if (!root) return std::nullopt;
  const QJsonObject cards = root->value(QStringLiteral("cards")).toObject();
  if (!cards.contains(serial)) return std::nullopt;
  const QJsonObject blocks = cards.value(serial).toObject().value(QStringLiteral("blocks")).toObject();
  return blocks.value(QString::number(block)).toString(kBlank);
}

// The common entry check of the operations: null for an unknown handle or a detached reader. It
// compares the session with the card present at this moment, so a card lifted and put back between
// two calls goes unnoticed. The result points into sessions_ and must not be kept beyond the
// operation.
SimulatedCardReader::Session* SimulatedCardReader::session(int handle, QJsonObject* root) {
  auto it = sessions_.find(handle);
  if (it == sessions_.end()) return nullptr;
  const auto loaded = load();
  if (!loaded) return nullptr;  // the reader was detached
  Session& s = it.value();
  const QString present = loaded->value(QStringLiteral("present")).toString();
  // A card that left the reader loses its selection, its authentication and its halt.
  if (s.selected != present) {
    s.selected.clear();
    s.sector = -1;
  }
  if (s.halted != present) s.halted.clear();
  if (root) *root = *loaded;
  return &s;
}

// Port and baud rate are ignored. A handle fails while the file is missing but works again once it
// is back.
int SimulatedCardReader::init(int, int) {
  if (!load()) return -1;
  const int handle = nextHandle_++;
  sessions_.insert(handle, Session{});
  return handle;
}

qint16 SimulatedCardReader::beep(int handle, int units) {
  return session(handle) && units >= 0 ? kOk : kFail;
}

qint16 SimulatedCardReader::display(int handle, const QString& text) {
  if (!session(handle)) return kFail;
  display_ = text;
  return kOk;
}

qint16 SimulatedCardReader::card(int handle, int mode, quint32* serial) {
  QJsonObject root;
  Session* s = session(handle, &root);
  if (!s) return kFail;
  const QString present = root.value(QStringLiteral("present")).toString();
  if (present.isEmpty()) return kFail;
  // Mode 0 selects only cards that are awake; mode 1 also wakes a halted card.
  if (mode == 0 && s->halted == present) return kFail;
  s->selected = present;
  // Selecting drops the earlier authentication, even for the same card, so authentication() must
  // follow each card().
  s->sector = -1;
  s->halted.clear();
  if (serial) *serial = serialNumber(present);
  return kOk;
}

// No key is checked; any sector from 0 to 15 of a selected card is accepted, which covers blocks 0
// to 63. A refused call leaves the earlier sector in force.
qint16 SimulatedCardReader::authentication(int handle, int, int sector) {
  Session* s = session(handle);
  if (!s || s->selected.isEmpty() || sector < 0 || sector > 15) return kFail;
  s->sector = sector;
  return kOk;
}

bool SimulatedCardReader::blockInSector(const Session& s, int block) const {
  // Four blocks make a sector: 4 to 7 belong to sector 1. The test for negative blocks is needed
  // because -3 / 4 is 0 in C++ and would pass as sector 0.
  return !s.selected.isEmpty() && s.sector >= 0 && block / 4 == s.sector && block >= 0;
}

qint16 SimulatedCardReader::readBlock(int handle, int block, QString* hex32) {
  QJsonObject root;
  Session* s = session(handle, &root);
  if (!s || !blockInSector(*s, block)) return kFail;
  const QJsonObject blocks = root.value(QStringLiteral("cards"))
                                 .toObject()
                                 .value(s->selected)
                                 .toObject()
                                 .value(QStringLiteral("blocks"))
                                 .toObject();
  QString data = blocks.value(QString::number(block)).toString(kBlank).toUpper();
  // An unwritten block 0 shows the serial instead of zeros: "1a2b3c4d" reads as "1A2B3C4D"
  // followed by 24 zeros.
  if (block == 0 && !blocks.contains(QStringLiteral("0")))
    data = (s->selected.left(8).toUpper() + kBlank).left(32);
  if (hex32) *hex32 = data;
  return kOk;
}

qint16 SimulatedCardReader::writeBlock(int handle, int block, const QString& hex32) {
  QJsonObject root;
  Session* s = session(handle, &root);
  if (!s || !blockInSector(*s, block) || !isHex32(hex32)) return kFail;
  // Block 0 and the last block of each sector (3, 7, 11 and so on) are refused; on a Mifare
  // Classic card they hold the maker's data and the sector's keys and access bits.
  if (block == 0 || block % 4 == 3) return kFail;
  QJsonObject cards = root.value(QStringLiteral("cards")).toObject();
  QJsonObject cardObj = cards.value(s->selected).toObject();
  QJsonObject blocks = cardObj.value(QStringLiteral("blocks")).toObject();
  // The Qt JSON objects taken out above are copies, so each changed level has to be put back into
  // its parent before saving.
  blocks[QString::number(block)] = hex32.toUpper();
  cardObj[QStringLiteral("blocks")] = blocks;
  cards[s->selected] = cardObj;
  root[QStringLiteral("cards")] = cards;
  return save(root) ? kOk : kFail;
}

// The halted serial is remembered so that card() in mode 0 refuses it until session() sees it
// gone; another mode selects it at once.
qint16 SimulatedCardReader::halt(int handle) {
  Session* s = session(handle);
  if (!s || s->selected.isEmpty()) return kFail;
  s->halted = s->selected;
  s->selected.clear();
  s->sector = -1;
  return kOk;
}

namespace {
// Not owned; null means the default reader.
CardReader* installed = nullptr;
}

CardReader& cardReader() {
  if (installed) return *installed;
  // One default reader per installation folder; the folder may change between tests.
  static std::unique_ptr<SimulatedCardReader> simulated;
  const QString file = paths::installFile(QStringLiteral("cardreader.json"));
  // A changed folder replaces the reader, which ends its open handles and any reference obtained
  // earlier.
  if (!simulated || simulated->file() != file) simulated = std::make_unique<SimulatedCardReader>(file);
  return *simulated;
}

void setCardReader(CardReader* reader) { installed = reader; }

}  // namespace devices
