/*
 * Turns pictures into JPEG bytes and back in memory, and writes the encoded bytes to a file. Both
 * directions first convert to or ask for 24-bit RGB, then hand libjpeg one row at a time. A fatal
 * libjpeg error jumps out of the library to the setjmp point in compress() or decompress(), which
 * cleans up and returns false, and the public functions turn the kept message into the caller's
 * error text.
 */
#include "platform/devices/jpeg.h"

#include <QSaveFile>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace devices {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: jump back to the
// caller with the message kept.
struct ErrorManager {
  // Must stay the first member: onError gets a pointer to this part and casts it to the whole
  // struct.
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr) {}  // warnings are not printed

// An empty detail leaves out the colon and shows only the main text.
void setError(QString* error, const char* what, const char* detail) {
  if (!error) return;
  *error = QString::fromUtf8(what);
  if (*detail) *error += QStringLiteral("：") + QString::fromLocal8Bit(detail);
}

// The pixels go to libjpeg as tightly packed RGB rows.
bool compress(const QImage& rgb, int quality, unsigned char** out, unsigned long* size, ErrorManager& err) {
  jpeg_compress_struct info;
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = onError;
  err.base.output_message = onMessage;
  // The return point has to be set before the first libjpeg call that can fail, or onError would
  // jump to an unset buffer.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, size);
  info.image_width = JDIMENSION(rgb.width());
  info.image_height = JDIMENSION(rgb.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // TRUE keeps the quantization values within the 8 bits that baseline JPEG allows, also at low
  // quality.
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // Rows are passed singly because QImage pads each to a multiple of four bytes: 5 pixels take
    // 15 bytes but the next row starts at 16. libjpeg only reads the row, hence the const_cast.
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// Damage that libjpeg counts as a mere warning does not make this fail; the picture is then
// returned as far as it could be decoded.
bool decompress(const QByteArray& bytes, QImage* image, ErrorManager& err) {
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = onError;
  err.base.output_message = onMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)bytes.size());
  jpeg_read_header(&info, TRUE);
  // Belongs between reading the header, which sets a default colour space, and starting, which
  // fixes it. The three bytes per pixel must match the RGB888 image below.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  *image = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image->scanLine(int(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

QByteArray EncodeJpeg(const QImage& image, int quality, QString* error) {
  if (image.isNull()) {
    setError(error, "没有图片", "");
    return {};
  }
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  ErrorManager err;
  // Starting from null makes jpeg_mem_dest allocate the buffer itself, with malloc rather than
  // new.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // Quality is clamped, so 0 encodes as 1 and 150 as 100.
  const bool ok = compress(rgb, qBound(1, quality, 100), &out, &size, err);
  QByteArray result;
  if (ok) result = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
  std::free(out);
  if (!ok) setError(error, "JPEG 编码失败", err.message);
  return result;
}

QImage DecodeJpeg(const QByteArray& bytes, QString* error) {
  ErrorManager err;
  QImage image;
  if (bytes.isEmpty() || !decompress(bytes, &image, err)) {
    // For empty input decompress() never ran and err.message is unset, so it must not be read.
    setError(error, "不是可读的 JPEG 图片", bytes.isEmpty() ? "" : err.message);
    // Rows decoded before an error are thrown away with the local image.
    return QImage();
  }
  return image;
}

bool SaveJpeg(const QImage& image, const QString& fileName, int quality, QString* error) {
  const QByteArray bytes = EncodeJpeg(image, quality, error);
  if (bytes.isEmpty()) return false;
  QSaveFile f(fileName);
  // QSaveFile writes to a temporary file that replaces the target only in commit(); a failure at
  // any of the three steps leaves the old file in place.
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
    if (error) *error = QStringLiteral("图片文件无法写入：%1(%2)").arg(fileName, f.errorString());
    return false;
  }
  return true;
}

}  // namespace devices
