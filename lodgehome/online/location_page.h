#pragma once
// The uploader's location, read from an outside IP-location web page whose answer stands between
// "查询结果" and "</span>".
#include <QString>

// Replaces the first occurrence of `search` and every later one (comparing upper-cased copies
// unless caseSensitive); true when there was one. A text without it stays unchanged.
bool ReplaceAllText(QString& text, const QString& search, const QString& replacement, bool caseSensitive);

// One line (ending CR LF) per "查询结果" … "</span>" piece of the page text, without "&nbsp;".
// A "查询结果" with no "</span>" after it ends the scan with the lines found before it.
void ParseLocationPage(const QString& page, QString& location);

// The location as the uploads send it, from a page's text: the 254 characters from its first
// "查询结果" (from the start when it has none) through ParseLocationPage, without
// "&nbsp; -&nbsp; " and "查询结果： ".
QString LocationFromPage(const QString& page);

// The most of the page that is read (its answer stands near the top).
inline constexpr qint64 kLocationPageBound = 1024 * 1024;

// Fetches the page (GET, following redirects) and returns LocationFromPage of its text, read up
// to kLocationPageBound bytes (the rest is not fetched); empty for an empty address, a failure
// or no answer within the time-out. Runs a local event loop (any thread with a QCoreApplication).
QString FetchLocation(const QString& url, int timeoutMs);
