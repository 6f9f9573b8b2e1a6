#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// JPEG encoding and decoding through libjpeg, for photos of tenants and documents.
namespace devices {

// The JPEG bytes of a picture at a quality of 1 to 100; empty, with a message, on failure.
QByteArray EncodeJpeg(const QImage& image, int quality, QString* error = nullptr);
// The picture of JPEG bytes; a null image, with a message, when they are not a readable JPEG.
QImage DecodeJpeg(const QByteArray& bytes, QString* error = nullptr);
// Encodes and writes a file (replacing it whole, or leaving it as it was on failure).
bool SaveJpeg(const QImage& image, const QString& fileName, int quality, QString* error = nullptr);

}  // namespace devices
