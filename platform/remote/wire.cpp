/*
 * Frames JSON objects for the stream between client and server, cuts them out of the receive
 * buffer again, and maps QVariant values to tagged JSON and back. A sender runs its values through
 * encodeValue and the whole message through frame; a receiver collects bytes, calls takeMessage,
 * and passes the values inside to decodeValue. No state is kept between calls: a half-received
 * message stays in the caller's buffer.
 */
#include "platform/remote/wire.h"

#include <QJsonDocument>
#include <QtEndian>
#include <cmath>

#include "platform/remote/data_packet.h"

namespace remote::wire {

QByteArray frame(const QJsonObject& message) {
  const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
  QByteArray out(4, Qt::Uninitialized);
  // The length counts the body alone, so {"ok":true} with its 11 bytes goes out behind 00 00 00
  // 0B.
  qToBigEndian<quint32>(quint32(body.size()), out.data());
  return out + body;
}

// NeedMore leaves the buffer untouched, so the caller appends more bytes and calls again. One read
// may bring several messages, so it should be called until it stops returning Message. `error`
// must not be null here, unlike in decodeValue.
ReadResult takeMessage(QByteArray& buffer, QJsonObject* message, QString* error) {
  if (buffer.size() < 4) return ReadResult::NeedMore;
  const quint32 length = qFromBigEndian<quint32>(buffer.constData());
  // Checked before waiting for the body, otherwise a huge announced length would keep the caller
  // buffering.
  if (length > kMaxMessage) {
    *error = QStringLiteral("报文长度 %1 超出上限").arg(length);
    return ReadResult::Broken;
  }
  // The buffer holds at least 4 bytes here, so the unsigned subtraction cannot wrap.
  if (quint32(buffer.size()) - 4 < length) return ReadResult::NeedMore;
  const QByteArray body = buffer.mid(4, length);
  buffer.remove(0, 4 + length);
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
  if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
    *error = QStringLiteral("报文不是有效的 JSON 对象");
    return ReadResult::Broken;
  }
  *message = doc.object();
  return ReadResult::Message;
}

QJsonValue encodeValue(const QVariant& value) {
  // Tested ahead of the type: a null variant crosses as plain null and its type is not kept.
  if (value.isNull() || !value.isValid()) return QJsonValue::Null;
  if (value.metaType() == QMetaType::fromType<DataPacket>())
    return QJsonObject{{QStringLiteral("p"), value.value<DataPacket>().toJson()}};
  switch (value.metaType().id()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    // Every integer width shares one tag, so an int comes back from decodeValue as a qlonglong.
    case QMetaType::UShort: return QJsonObject{{QStringLiteral("i"), QJsonValue(value.toLongLong())}};
    case QMetaType::Double:
    case QMetaType::Float: return QJsonObject{{QStringLiteral("f"), value.toDouble()}};
    case QMetaType::QDate: return QJsonObject{{QStringLiteral("d"), value.toDate().toString(QStringLiteral("yyyy-MM-dd"))}};
    case QMetaType::QDateTime:
      return QJsonObject{{QStringLiteral("dt"), value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))}};
    case QMetaType::QByteArray: return QJsonObject{{QStringLiteral("b"), QString::fromLatin1(value.toByteArray().toBase64())}};
    // Types without a tag travel as their text and come back as strings.
    default: return value.toString();
  }
}

bool decodeValue(const QJsonValue& json, QVariant* value, QString* error) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (json.isNull()) {
    *value = QVariant();
    return true;
  }
  if (json.isBool()) {
    *value = json.toBool();
    return true;
  }
  if (json.isString()) {
    *value = json.toString();
    return true;
  }
  // A tagged value has exactly one key, which makes the first entry the whole value.
  if (!json.isObject() || json.toObject().size() != 1) return fail(QStringLiteral("无法识别的参数值"));
  const QJsonObject o = json.toObject();
  const QString tag = o.begin().key();
  const QJsonValue v = o.begin().value();
  // JSON has one number type, so the fraction is checked: {"i":3} passes, {"i":2.5} falls through
  // to the failure at the end.
  if (tag == u"i" && v.isDouble() && v.toDouble() == std::floor(v.toDouble())) {
    *value = QVariant(qlonglong(v.toInteger()));
    return true;
  }
  if (tag == u"f" && v.isDouble()) {
    *value = v.toDouble();
    return true;
  }
  if (tag == u"d" && v.isString()) {
    const QDate d = QDate::fromString(v.toString(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return fail(QStringLiteral("日期参数无效"));
    *value = d;
    return true;
  }
  if (tag == u"dt" && v.isString()) {
    const QDateTime dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (!dt.isValid()) return fail(QStringLiteral("日期时间参数无效"));
    *value = dt;
    return true;
  }
  if (tag == u"b" && v.isString()) {
    auto bytes = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) return fail(QStringLiteral("字节参数无效"));
    *value = *bytes;
    return true;
  }
  if (tag == u"p" && v.isObject()) {
    DataPacket p;
    QString why;
    if (!DataPacket::fromJson(v.toObject(), &p, &why)) return fail(why);
    *value = QVariant::fromValue(p);
    return true;
  }
  return fail(QStringLiteral("无法识别的参数值"));
}

}  // namespace remote::wire
