/*
 * Checks four device pieces through their public calls: the fixed-size ID card record, the
 * simulated card reader, JPEG conversion and the simulated camera. One sample card feeds both the
 * record tests and the reader test, where the bytes of a read go back through the same decoder.
 * Tests that touch the disk create a TempInstall first and take their paths from it. The camera
 * test also swaps the process-wide camera factory and has to clear it before it ends.
 */
#include <QFile>
#include <QImage>
#include <QStringEncoder>

#include "platform/devices/camera.h"
#include "platform/devices/jpeg.h"
#include "platform/devices/simulated_id_card_reader.h"
#include "support/test_support.h"

using namespace devices;

namespace {

// The tests repeat some of these values as literals and byte counts, so a change here means
// changing them too: the two-character name, for example, is expected as exactly 4 GBK bytes.
IdCardData sampleCard() {
  IdCardData c;
  c.name = QStringLiteral("张三");
  c.sex = QStringLiteral("男");
  c.nation = QStringLiteral("汉");
  c.birth = QStringLiteral("19880101");
  c.address = QStringLiteral("江苏省南京市玄武区中山路1号");
  c.idNumber = QStringLiteral("320102198801011234");
  c.issuer = QStringLiteral("南京市公安局玄武分局");
  c.validFrom = QStringLiteral("20150101");
  c.validTo = QStringLiteral("长期");
  return c;
}

QByteArray gbk(const QString& s) {
  QStringEncoder e("GBK");
  return e(s);
}

// The offsets are part of the record's layout: validFrom fills bytes 174 to 181 and validTo starts
// at 183, so one more byte follows the eight date digits.
TEST(IdCardRecord, FieldsSitAtTheirOffsets) {
  const QByteArray record = EncodeIdCardRecord(sampleCard());
  ASSERT_EQ(record.size(), kIdCardRecordSize);
  EXPECT_EQ(record.mid(0, 4), gbk(QStringLiteral("张三")));
  EXPECT_EQ(record.at(4), '\0');
  EXPECT_EQ(record.mid(31, 2), gbk(QStringLiteral("男")));
  EXPECT_EQ(record.mid(44, 8), QByteArray("19880101"));
  EXPECT_EQ(record.mid(124, 18), QByteArray("320102198801011234"));
  EXPECT_EQ(record.mid(174, 8), QByteArray("20150101"));
  EXPECT_EQ(record.mid(183, 4), gbk(QStringLiteral("长期")));

  // The way back also covers nation, address and issuer, whose offsets are not checked above.
  const IdCardData back = DecodeIdCardRecord(record);
  const IdCardData c = sampleCard();
  EXPECT_EQ(back.name, c.name);
  EXPECT_EQ(back.sex, c.sex);
  EXPECT_EQ(back.nation, c.nation);
  EXPECT_EQ(back.birth, c.birth);
  EXPECT_EQ(back.address, c.address);
  EXPECT_EQ(back.idNumber, c.idNumber);
  EXPECT_EQ(back.issuer, c.issuer);
  EXPECT_EQ(back.validFrom, c.validFrom);
  EXPECT_EQ(back.validTo, c.validTo);
}

TEST(IdCardRecord, LongTextsPaddingAndShortRecords) {
  IdCardData c;
  c.name = QString(20, QChar(0x5F20));  // 40 GBK bytes in a field of 31: 15 characters fit
  c.nation = QStringLiteral("ab汉");     // the field holds 9 bytes of text: all of it
  const IdCardData back = DecodeIdCardRecord(EncodeIdCardRecord(c));
  // 15 characters take 30 bytes; the 31st must not receive half of a sixteenth character.
  EXPECT_EQ(back.name, QString(15, QChar(0x5F20)));
  EXPECT_EQ(back.nation, QStringLiteral("ab汉"));

  // A reader that pads with blanks and writes no zero byte within the field.
  QByteArray padded(kIdCardRecordSize, ' ');
  // Four bytes replace four, so the record keeps its size and the later offsets stay put.
  padded.replace(0, 4, gbk(QStringLiteral("李四")));
  padded.replace(124, 18, "11010519491231002X");
  const IdCardData p = DecodeIdCardRecord(padded);
  EXPECT_EQ(p.name, QStringLiteral("李四"));
  EXPECT_EQ(p.idNumber, QStringLiteral("11010519491231002X"));
  // A field of nothing but blanks must come back empty, not as a run of spaces.
  EXPECT_EQ(p.address, QString());

  // Birth ends at byte 51, so 53 bytes still hold it whole, while the ID number at 124 lies past
  // the end and must decode as empty.
  const IdCardData cut = DecodeIdCardRecord(EncodeIdCardRecord(sampleCard()).left(53));
  EXPECT_EQ(cut.name, QStringLiteral("张三"));
  EXPECT_EQ(cut.birth, QStringLiteral("19880101"));
  EXPECT_TRUE(cut.address.isEmpty());
  EXPECT_TRUE(cut.idNumber.isEmpty());
}

// These calls return 1 for success, so a result of 0 is a failure here. The steps build on each
// other: attach, open the port, put a card, then read.
TEST(SimulatedIdCardReader, ReadsTheCardOnTheReader) {
  testsupport::TempInstall install;
  SimulatedIdCardReader reader;
  EXPECT_EQ(reader.InitComm(1001), 0);  // no reader attached

  ASSERT_TRUE(reader.attach());
  EXPECT_EQ(reader.InitComm(1002), 0);
  ASSERT_EQ(reader.InitComm(1001), 1);
  QByteArray record;
  EXPECT_NE(reader.Authenticate(), 1);  // no card
  EXPECT_EQ(reader.ReadBaseMsg(&record), 0);
  EXPECT_FALSE(QFile::exists(IdCardPhotoFile()));

  ASSERT_TRUE(reader.putCard(sampleCard()));
  ASSERT_EQ(reader.Authenticate(), 1);
  ASSERT_EQ(reader.ReadBaseMsg(&record), 1);
  EXPECT_EQ(DecodeIdCardRecord(record).idNumber, QStringLiteral("320102198801011234"));
  // A successful read also leaves the photo on disk, so it is loaded from there after the call.
  QImage photo(IdCardPhotoFile());
  EXPECT_EQ(photo.size(), QSize(102, 126));  // the drawn stand-in

  // A card with a picture of its own delivers that picture.
  QImage own(60, 80, QImage::Format_RGB32);
  own.fill(Qt::red);
  ASSERT_TRUE(own.save(install.file(QStringLiteral("own.png"))));
  // The picture is passed by its bare name and is found in the install folder, where it was just
  // saved.
  ASSERT_TRUE(reader.putCard(sampleCard(), QStringLiteral("own.png")));
  ASSERT_EQ(reader.ReadBaseMsg(&record), 1);
  photo.load(IdCardPhotoFile());
  // The size differs from the earlier 102 by 126, so a photo file left over from the previous read
  // would fail here.
  EXPECT_EQ(photo.size(), QSize(60, 80));
  EXPECT_EQ(photo.pixelColor(10, 10), QColor(Qt::red));

  // Unplugged: the reader asks for the port to be opened again, which fails.
  reader.detach();
  // The card has not been taken away; detaching alone makes the calls fail.
  EXPECT_EQ(reader.Authenticate(), 0);
  EXPECT_EQ(reader.InitComm(1001), 0);
  EXPECT_EQ(reader.ReadBaseMsg(&record), 0);
}

// The fixed seed gives the same picture on each run, so comparisons of encoded sizes are
// repeatable. The unsigned arithmetic wraps at 32 bits by definition.
QImage noisyPicture() {
  QImage image(160, 120, QImage::Format_RGB32);
  quint32 seed = 12345;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      // Red runs from 0 to 253 across, green from 0 to 238 down, and the noise keeps blue between
      // 96 and 159, so no channel leaves 0 to 255.
      image.setPixel(x, y, qRgb(x * 255 / 160, y * 2, int((seed >> 16) & 0x3F) + 96));
    }
  return image;
}

TEST(Jpeg, EncodesAndDecodesBack) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 40));
  image.setPixelColor(0, 0, Qt::blue);
  const QByteArray bytes = EncodeJpeg(image, 75);
  ASSERT_TRUE(bytes.startsWith("\xFF\xD8\xFF"));
  const QImage back = DecodeJpeg(bytes);
  ASSERT_EQ(back.size(), image.size());
  // JPEG is lossy, so colours are compared with a tolerance, at a point far from the blue corner
  // pixel, whose colour may bleed into its neighbours.
  const QColor mid = back.pixelColor(32, 24);
  EXPECT_NEAR(mid.red(), 200, 6);
  EXPECT_NEAR(mid.green(), 40, 6);
  EXPECT_NEAR(mid.blue(), 40, 6);
  // Qt's own reader sees the same picture.
  EXPECT_EQ(QImage::fromData(bytes, "JPG").size(), image.size());
}

TEST(Jpeg, QualityTradesSizeForFidelity) {
  // Noise is needed here: a flat picture could encode to nearly the same size at each quality, and
  // the comparisons are strict.
  const QImage image = noisyPicture();
  const QByteArray low = EncodeJpeg(image, 30);
  const QByteArray q75 = EncodeJpeg(image, 75);
  const QByteArray high = EncodeJpeg(image, 95);
  EXPECT_LT(low.size(), q75.size());
  EXPECT_LT(q75.size(), high.size());
}

TEST(Jpeg, FailuresAreReported) {
  QString error;
  EXPECT_TRUE(EncodeJpeg(QImage(), 75, &error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
  error.clear();
  EXPECT_TRUE(DecodeJpeg(QByteArray("not a picture at all"), &error).isNull());
  EXPECT_FALSE(error.isEmpty());
  // A JPEG cut off in the middle of its data does not crash the program.
  const QByteArray whole = EncodeJpeg(noisyPicture(), 75);
  // The returned image is not checked; what counts is that the call returns.
  DecodeJpeg(whole.left(40));
  error.clear();
  testsupport::TempInstall install;
  // The folder does not exist, and saving must report that instead of creating it.
  EXPECT_FALSE(SaveJpeg(noisyPicture(), install.file(QStringLiteral("no/such/folder/x.jpg")), 75, &error));
  EXPECT_FALSE(error.isEmpty());
  ASSERT_TRUE(SaveJpeg(noisyPicture(), install.file(QStringLiteral("x.jpg")), 75, &error));
  QFile f(install.file(QStringLiteral("x.jpg")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(DecodeJpeg(f.readAll()).size(), QSize(160, 120));
}

TEST(SimulatedCamera, DeliversFramesWhileOpen) {
  SimulatedCamera absent(false);
  QString error;
  EXPECT_FALSE(absent.open(&error));
  EXPECT_EQ(error, NoCameraMessage());
  EXPECT_TRUE(absent.currentFrame().isNull());

  SimulatedCamera camera;
  int frames = 0;
  QObject::connect(&camera, &Camera::frameChanged, [&frames] { ++frames; });
  ASSERT_TRUE(camera.open(&error));
  // Opening delivers the first frame before it returns, so no event loop is needed.
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(camera.currentFrame().size(), QSize(320, 240));
  ASSERT_EQ(camera.formats().size(), 2);
  // Formats are chosen by index; with two of them, 1 is the last valid index and 5 is refused.
  ASSERT_TRUE(camera.setFormat(1));
  EXPECT_EQ(camera.currentFrame().size(), QSize(640, 480));
  EXPECT_FALSE(camera.setFormat(5));
  camera.close();
  EXPECT_TRUE(camera.currentFrame().isNull());

  setCameraFactory([] { return std::make_unique<SimulatedCamera>(false); });
  EXPECT_FALSE(createCamera()->open(&error));
  // The factory outlives this test; left set, it would hand an absent camera to later callers in
  // the same process.
  setCameraFactory({});
}

}  // namespace
