#pragma once
// The wire protocol between an application server and its clients: every message is a 4-byte
// big-endian length followed by that many bytes of UTF-8 JSON holding one object.
//
//   client: {"op":"open","server":NAME}                        server: {"ok":true}
//   client: {"op":"call","id":N,"method":M,"args":[V...]}       server: {"id":N,"ok":true,"result":V,"args":[V...]}
//   client: {"op":"fetch","id":N,"provider":P,"command":SQL}   server: {"id":N,"ok":true,"result":PACKET}
//   client: {"op":"apply","id":N,"provider":P,"packet":PACKET} server: {"id":N,"ok":true,"result":ERRORS}
//   any failure:                                               server: {"id":N,"ok":false,"error":TEXT}
//
// Values V are tagged so that their type survives: null, true/false and strings stand for
// themselves; {"i":n}, {"f":x}, {"d":"yyyy-MM-dd"}, {"dt":"yyyy-MM-ddTHH:mm:ss.zzz"},
// {"b":base64} and {"p":PACKET} carry whole numbers, real numbers, dates, date-times, bytes and
// data packets.
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

namespace remote::wire {

// Largest message either side accepts; a longer announced length is a broken stream.
constexpr quint32 kMaxMessage = 64u * 1024u * 1024u;

QByteArray frame(const QJsonObject& message);

enum class ReadResult { NeedMore, Message, Broken };
// Takes one whole message off the front of `buffer` when it holds one. Broken: a length over
// the limit, bytes that are no JSON object (`*error` says which).
ReadResult takeMessage(QByteArray& buffer, QJsonObject* message, QString* error);

QJsonValue encodeValue(const QVariant& value);
// False with *error for a value of no known shape.
bool decodeValue(const QJsonValue& json, QVariant* value, QString* error);

}  // namespace remote::wire
