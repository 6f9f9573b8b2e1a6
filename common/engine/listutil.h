#pragma once
// Small conversions and the incremental searches over string lists that the windows use: the
// short date format, amounts in capital numerals digit by digit, search by contained text and by
// pinyin initials, and the lists that feed those searches. (Door-card numbers in hex, HexToInt
// and IntToHex8, are in doorcard.h beside the card routines that use them.)
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/core/money.h"

namespace db {
class Connection;
class Query;
}

namespace listutil {

// The system's short date format, at most 11 characters.
QString UserShortDateFormat();

// The amount in fen, digit by digit with its unit: 1005.3 gives 壹仟零佰零拾伍元叁角零分,
// "负" first for a negative amount; no collapsing of zeros and no 整.
QString AmountToCapitals(double amount);
QString AmountToCapitals(Money amount);

// Appends every line of the list that contains the search text (every line for an empty
// search) to result, lines separated by a carriage return; returns result.
QString& FilterListByText(const QStringList& list, const QString& search, QString& result);

// Pinyin initial (A..Z) of a level-1 hanzi given as its two GB2312 bytes, or QChar(0).
QChar PinyinInitial(const QByteArray& gbBytes);
// The same for the first character of a text.
QChar PinyinInitial(const QString& text);

// Appends every line whose leading characters have, position by position, the search letters
// as their pinyin initials ("?" matches any character, letters in either case) to result,
// separated by carriage returns; returns result.
QString& PinyinInitials(const QStringList& list, const QString& search, QString& result);

// Every house code, in the order the database returns them.
QStringList HouseCodeList(db::Connection& connection);
// The names of every current client.
QStringList ActiveClientNames(db::Connection& connection);
// The texts of one column of an open dataset's rows, without moving its cursor.
QStringList ColumnTexts(const db::Query& rows, const QString& field);

}  // namespace listutil
