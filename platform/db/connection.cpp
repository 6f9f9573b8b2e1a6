/*
 * Runs SQL on a SQLite data file and turns the columns it reads into QVariants. Jet text passes
 * through translate(), where texts of one shape can share a translation, then acquire(), stepping
 * and release(); native text goes to a prepared statement directly. Results leave through
 * readColumn() and presentValue(). Impl owns the handle and the caches, which rest on the table
 * layouts, so a schema change has to be followed by forgetSchema(). Transaction guards keep their
 * depth and join flags in Impl and must end in the reverse order of their start.
 */
#include <sqlite3.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include "platform/db/connection_impl.h"
#include "platform/db/date_text.h"
#include "platform/db/db.h"
#include "platform/db/schema.h"

namespace db {

namespace {
// Read once while a connection is opened: setBusyTimeout() changes later openings, not connections
// already open.
int g_busyTimeoutMs = 5000;

QString utf8(const char* s) { return QString::fromUtf8(s ? s : ""); }

// Skips leading white space and wants the word to end where the match ends: "create table x"
// starts with "create", "created" does not.
bool startsWithWord(const QString& text, const char* word) {
  int i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  const int n = static_cast<int>(qstrlen(word));
  if (text.size() - i < n) return false;
  return QStringView(text).mid(i, n).compare(QLatin1String(word), Qt::CaseInsensitive) == 0 &&
         (text.size() - i == n || !text[i + n].isLetterOrNumber());
}
}  // namespace

// ---------------------------------------------------------------- errors and quoting

Error::Error(const QString& message, const QString& sql, int code)
    : std::runtime_error((sql.isEmpty() ? message : message + "\n" + sql).toStdString()),
      message_(message),
      sql_(sql),
      code_(code) {}

// SQLite's message ends in the column, as in "UNIQUE constraint failed: house.code". The dot put
// before the name keeps "code" from matching a column "zipcode". Where a key has several columns
// the message lists them all, so just the last one listed is recognised here.
bool Error::isUniqueViolation(const QString& column) const {
  if (code_ != SQLITE_CONSTRAINT_UNIQUE && code_ != SQLITE_CONSTRAINT_PRIMARYKEY) return false;
  return column.isEmpty() || message_.endsWith(QLatin1Char('.') + column, Qt::CaseInsensitive);
}

RowChanged::RowChanged(const QString& sql) : Error(kRowChangedMessage, sql) {}

// The low byte of an extended code is the primary one, so variants count too: SQLITE_BUSY_SNAPSHOT
// is 517, and 517 & 0xff is 5, SQLITE_BUSY.
bool Error::isBusy() const { return (code_ & 0xff) == SQLITE_BUSY || (code_ & 0xff) == SQLITE_LOCKED; }

bool Error::isDamaged() const { return (code_ & 0xff) == SQLITE_CORRUPT || (code_ & 0xff) == SQLITE_NOTADB; }

QString quote(const QString& value) {
  QString out;
  out.reserve(value.size() + 2);
  out += QLatin1Char('\'');
  for (QChar ch : value) {
    // SQLite stops reading a statement's text at a NUL, so a literal holding one would cut the
    // statement short.
    if (ch.unicode() == 0)
      throw Error(QStringLiteral("文本中含有不能保存的空字符(NUL)，请删除后再保存"), QString());
    // A quote inside the value is doubled: O'Neil becomes 'O''Neil'.
    if (ch == QLatin1Char('\'')) out += QLatin1Char('\'');
    out += ch;
  }
  out += QLatin1Char('\'');
  return out;
}

// A plain decimal with an optional minus: "-1.5" and ".5" pass, while "1.", "-", "+1", "1e5", " 1"
// and the empty text do not.
bool isNumber(const QString& text) {
  int i = 0;
  const int n = text.size();
  if (i < n && text[i] == QLatin1Char('-')) ++i;
  int digitsBefore = 0, digitsAfter = 0;
  while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) ++i, ++digitsBefore;
  if (i < n && text[i] == QLatin1Char('.')) {
    ++i;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) ++i, ++digitsAfter;
    if (digitsAfter == 0) return false;
  }
  return i == n && digitsBefore + digitsAfter > 0;
}

namespace {
// The word must be given in lower case letters: just the searched text is lowered, by setting bit
// 0x20 of each character.
bool containsNoCase(const char* text, const char* word) {
  for (const char* p = text; *p; ++p) {
    size_t i = 0;
    while (word[i] && p[i] && (p[i] | 0x20) == word[i]) ++i;
    if (!word[i]) return true;
  }
  return false;
}
}  // namespace

// The first match wins, so the order matters: "numeric" has to be tested before "num", which would
// make it Real. DECIMAL(10,2) reaches the last test and is Real by "dec". A computed column has no
// declared type and gives Unknown.
ColumnKind kindFromDeclType(const char* decl) {
  if (!decl || !*decl) return ColumnKind::Unknown;
  if (containsNoCase(decl, "bool")) return ColumnKind::Bool;
  if (containsNoCase(decl, "date") || containsNoCase(decl, "time")) return ColumnKind::Date;
  if (containsNoCase(decl, "int")) return ColumnKind::Integer;
  if (containsNoCase(decl, "char") || containsNoCase(decl, "text") || containsNoCase(decl, "clob"))
    return ColumnKind::Text;
  // NUMERIC holds numbers or text (codes, day counts): its kind shows only when it runs.
  if (containsNoCase(decl, "numeric")) return ColumnKind::Unknown;
  if (containsNoCase(decl, "real") || containsNoCase(decl, "floa") || containsNoCase(decl, "doub") ||
      containsNoCase(decl, "num") || containsNoCase(decl, "dec") || containsNoCase(decl, "money"))
    return ColumnKind::Real;
  return ColumnKind::Unknown;
}

namespace {
// Text converted on the stack when it fits, so that SQLite's own copy is the only one made.
void bindText(sqlite3_stmt* stmt, int index, QStringView text) {
  // Room for 256 UTF-16 units at three bytes each; a longer text is converted on the heap below.
  constexpr qsizetype kStack = 768;
  if (text.size() * 3 <= kStack) {  // a UTF-16 unit takes at most three bytes of UTF-8
    char buf[kStack];
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    const char* end = utf8.appendToBuffer(buf, text);
    // buf dies with this call, hence SQLITE_TRANSIENT, which makes SQLite copy the bytes. buf is
    // also not a null pointer, so an empty text is bound as '' and not as NULL.
    sqlite3_bind_text(stmt, index, buf, static_cast<int>(end - buf), SQLITE_TRANSIENT);
    return;
  }
  const QByteArray t = text.toUtf8();
  sqlite3_bind_text(stmt, index, t.constData(), t.size(), SQLITE_TRANSIENT);
}
}  // namespace

// index counts from 1, as SQLite's parameters do. A type without a case of its own is stored as
// the text toString() gives.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
  if (!value.isValid() || value.isNull()) {
    sqlite3_bind_null(stmt, index);
    return;
  }
  switch (value.typeId()) {
    case QMetaType::Bool:
      sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
      return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
      sqlite3_bind_int64(stmt, index, value.toLongLong());
      return;
    case QMetaType::Double:
    case QMetaType::Float:
      sqlite3_bind_double(stmt, index, value.toDouble());
      return;
    case QMetaType::QDate: {
      const QDate date = value.toDate();
      datetext::Stamp s;
      date.getDate(&s.year, &s.month, &s.day);
      // Just years of four digits are formatted in the buffer. An invalid date, for which
      // getDate() gives zeros, goes to dateText() as well.
      if (s.year < 1000 || s.year > 9999) return bindText(stmt, index, datetext::dateText(date));
      char buf[24];
      sqlite3_bind_text(stmt, index, buf, datetext::format(s, buf), SQLITE_TRANSIENT);
      return;
    }
    case QMetaType::QDateTime: {
      const QDateTime dt = value.toDateTime();
      datetext::Stamp s;
      s.year = dt.date().year();
      s.month = dt.date().month();
      s.day = dt.date().day();
      s.hour = dt.time().hour();
      s.minute = dt.time().minute();
      s.second = dt.time().second();
      // Midnight is marked as having no time, the mark that presentValue() reads back as a plain
      // date. Milliseconds are not carried over.
      s.hasTime = s.hour || s.minute || s.second;
      char buf[24];
      const int n = datetext::format(s, buf);
      sqlite3_bind_text(stmt, index, buf, n, SQLITE_TRANSIENT);
      return;
    }
    case QMetaType::QByteArray: {
      const QByteArray b = value.toByteArray();
      sqlite3_bind_blob(stmt, index, b.constData(), b.size(), SQLITE_TRANSIENT);
      return;
    }
    case QMetaType::QString:
      // Reads the string where the variant holds it, which is valid because typeId() has just said
      // that it is a QString.
      bindText(stmt, index, *static_cast<const QString*>(value.constData()));
      return;
    default:
      bindText(stmt, index, value.toString());
      return;
  }
}

// ---------------------------------------------------------------- connection internals

Translation::~Translation() {
  // A statement belongs either to a translation or to the statements cache, not to both: acquire()
  // takes it out of the cache before it is kept here, so it is finalized once.
  if (stmt) sqlite3_finalize(stmt);
}

Connection::Impl::~Impl() {
  // The thread's connection goes first, so that closing this last one copies the log back whole.
  checkpointer.reset();
  translations.clear();
  for (sqlite3_stmt* s : std::as_const(statements)) sqlite3_finalize(s);
  statements.clear();
  // Translations held by shapes, paramTexts or a caller may still own statements now.
  // sqlite3_close_v2() puts off the real closing until the last of them is finalized, where
  // sqlite3_close() would refuse.
  if (h) sqlite3_close_v2(h);
}

// Gives the layout of a table, read once and then found by its lower-case name. The pointer
// belongs to the cache, so it must not be kept across forgetSchema().
const TableInfo* Connection::Impl::table(const QString& name) {
  const QString key = name.toLower();
  auto it = tables.constFind(key);
  if (it != tables.constEnd()) return it->get();
  auto info = std::make_shared<TableInfo>();
  QString quoted = name;
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  const QByteArray sql = "PRAGMA table_info(\"" + quoted.toUtf8() + "\")";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      // In a row of table_info, column 1 is the column's name and column 2 its declared type.
      const QString col = utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
      info->index.insert(col.toLower(), static_cast<int>(info->columns.size()));
      info->columns.push_back(col);
      info->kinds.push_back(kindFromDeclType(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))));
      if (col.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) info->hasId = true;
    }
  }
  sqlite3_finalize(st);
  info->exists = !info->columns.empty();
  info->name = name;
  // A missing table is not remembered: it may be created later.
  if (!info->exists) {
    static TableInfo missing;
    return &missing;
  }
  tables.insert(key, info);
  return info.get();
}

namespace {
// Text is turned into UTF-8 here and held by the BoundValue, because acquire() binds it with
// SQLITE_STATIC and SQLite reads these very bytes while the statement runs.
BoundValue boundValue(const QVariant& v) {
  BoundValue out;
  if (v.isNull()) return out;
  switch (v.typeId()) {
    case QMetaType::LongLong:
      out.kind = BoundValue::Kind::Integer;
      out.i = v.toLongLong();
      break;
    case QMetaType::Double:
      out.kind = BoundValue::Kind::Real;
      out.d = v.toDouble();
      break;
    default:
      out.kind = BoundValue::Kind::Text;
      out.text = v.toString().toUtf8();
  }
  return out;
}
}  // namespace

// Looks for the whole text first, then for its shape. Texts that differ just in literals the
// translation does not pin share one Translation, and with it one prepared statement, while each
// text gets a BoundTranslation with its own values.
std::shared_ptr<const BoundTranslation> Connection::Impl::translate(const QString& jetSql) {
  auto it = translations.constFind(jetSql);
  if (it != translations.constEnd()) return *it;
  // Texts with pasted values share the translation (and the prepared statement) of their
  // shape where the values they depend on are the same.
  QString key;
  QStringList literals;
  auto out = std::make_shared<BoundTranslation>();
  // A fresh number for each set of values. acquire() compares it with the number last bound to the
  // statement to learn whether binding can be skipped.
  out->serial = ++boundSerials;
  if (statementShape(jetSql, &key, &literals)) {
    std::vector<std::shared_ptr<const Translation>>& variants = shapes[key];
    for (const auto& v : variants) {
      // A pinned literal shaped the translation itself, so a variant fits just when its pinned
      // literals have the same text here.
      bool same = true;
      for (size_t i = 0; same && i < v->pinnedLits.size(); ++i)
        same = literals[v->pinnedLits[i]] == v->pinnedValues[static_cast<int>(i)];
      if (same) {
        out->tr = v;
        break;
      }
    }
    if (!out->tr) {
      out->tr = translateJet(jetSql, *this, true);
      // Literals kept in the text (LIKE patterns, names) make variants; the oldest gives way.
      if (variants.size() >= 16) variants.erase(variants.begin());
      variants.push_back(out->tr);
    }
    out->values.reserve(out->tr->params.size());
    for (const Lifted& p : out->tr->params) out->values.push_back(boundValue(liftedValue(p.as, literals[p.lit])));
  } else {
    out->tr = translateJet(jetSql, *this, false);
  }
  // variants refers into shapes, so the clearing waits until that reference is no longer used.
  // Translations in use live on through their shared pointers.
  if (shapes.size() > 4096) shapes.clear();
  // Texts are kept whole as well: one run again (the same house, the same key) is found by a
  // look-up of its text. Texts made once give way when the cache is full.
  if (translations.size() >= 8192) translations.clear();
  translations.insert(jetSql, out);
  return out;
}

namespace {
// How a value is written into the text: 0 not at all (the text is pasted afresh), 1 a number,
// 2 a negative number (a minus and the number), 3 quoted text.
quint8 valueKind(const QVariant& v) {
  if (v.isNull()) return 0;
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return v.toLongLong() < 0 ? 2 : 1;
    case QMetaType::QString:
      return 3;
    default:
      return 0;
  }
}

// The literal as the text holds it (without quotes or sign).
QString valueLiteral(const QVariant& v, quint8 kind) {
  if (kind == 1) return QString::number(v.toLongLong());
  // The sign is cut from the text instead of negating the number, because the smallest 64-bit
  // value has no positive counterpart. -12 gives "12".
  if (kind == 2) return QString::number(v.toLongLong()).mid(1);
  return v.toString();
}

// The value written as Jet text.
QString pastedValue(const QVariant& v) {
  if (v.isNull()) return QStringLiteral("NULL");
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return QString::number(v.toLongLong());
    case QMetaType::Double:
      // Seventeen significant digits are enough to read the same double back.
      return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool:
      return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
      return quote(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QDateTime:
      return quote(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    default:
      return quote(v.toString());
  }
}

// Where the ? of a text stand (not those in quotes or brackets).
std::vector<int> placeholders(const QString& text) {
  std::vector<int> at;
  // The character that ends the quote or bracket being read, null outside one. A doubled quote
  // closes and reopens at once, so the ? in 'a''?b' still counts as quoted.
  QChar close;
  for (int i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (!close.isNull()) {
      if (ch == close) close = QChar();
    } else if (ch == u'\'' || ch == u'"') {
      close = ch;
    } else if (ch == u'[') {
      close = u']';
    } else if (ch == u'?') {
      at.push_back(i);
    }
  }
  return at;
}

// The text with each ? replaced by what make() gives for its ordinal.
template <typename Make>
QString filledIn(const QString& text, const std::vector<int>& at, Make make) {
  QString out;
  out.reserve(text.size() + 16 * static_cast<int>(at.size()));
  int from = 0;
  for (size_t k = 0; k < at.size(); ++k) {
    out.append(QStringView(text).mid(from, at[k] - from));
    out.append(make(static_cast<int>(k)));
    // Steps over the ? itself.
    from = at[k] + 1;
  }
  out.append(QStringView(text).mid(from));
  return out;
}
}  // namespace

// Runs a text with ? placeholders without pasting the values each time. The first call with
// bindable values learns which parameter of the translation each ? feeds and keeps that in
// paramTexts; later calls with values of the same kinds just convert and bind them. Where that
// cannot be done, the values are pasted into the text, which then goes the ordinary way through
// translate().
std::shared_ptr<const BoundTranslation> Connection::Impl::translate(const QString& jetSql,
                                                                    const QVariantList& values) {
  const auto it = paramTexts.constFind(jetSql);
  // tr is null for a text that was tried and found unfit, which sends it on to pasting.
  if (it != paramTexts.constEnd() && (*it)->tr && (*it)->kinds.size() == static_cast<size_t>(values.size())) {
    const ParamText& p = **it;
    bool same = true;
    for (int k = 0; same && k < values.size(); ++k) same = valueKind(values[k]) == p.kinds[k];
    if (same) {
      auto out = std::make_shared<BoundTranslation>();
      out->serial = ++boundSerials;
      out->tr = p.tr;
      out->values.reserve(p.tr->params.size());
      for (size_t i = 0; i < p.tr->params.size(); ++i) {
        // The ordinal of the ? that feeds parameter i, or -1 for a literal standing in the text
        // itself, whose value was stored in fixed.
        const int k = p.fromValue[i];
        out->values.push_back(k < 0 ? p.fixed[i]
                                    : boundValue(liftedValue(p.tr->params[i].as, valueLiteral(values[k], p.kinds[k]))));
      }
      return out;
    }
  }
  const std::vector<int> at = placeholders(jetSql);
  if (at.size() != static_cast<size_t>(values.size()))
    throw Error(QStringLiteral("语句有%1个参数，给了%2个值").arg(at.size()).arg(values.size()), jetSql);
  const QString pasted = filledIn(jetSql, at, [&](int k) { return pastedValue(values[k]); });
  // A text already on record is not probed again. One learned with a positive number is pasted
  // when a negative one comes, since the minus gives the text another form.
  if (it != paramTexts.constEnd()) return translate(pasted);

  // First sight of the text: find which literal each ? becomes by pasting numbers no text holds.
  auto p = std::make_shared<ParamText>();
  p->kinds.reserve(values.size());
  bool reusable = true;
  for (const QVariant& v : values) {
    p->kinds.push_back(valueKind(v));
    reusable = reusable && p->kinds.back() != 0;
  }
  QString key;
  QStringList literals;
  QStringList probeLiterals;
  // mark(0) is 918273645100000 and mark(1) is 918273645100001, so each ? can be told from the
  // others in the list of literals.
  const auto mark = [](int k) { return QStringLiteral("918273645%1").arg(k + 100000); };
  // A NULL or a value of another type is pasted: the text is kept for when all values can be bound.
  if (!reusable) return translate(pasted);
  if (statementShape(filledIn(jetSql, at, mark), &key, &probeLiterals)) {
    // For each ? the index of its literal: -1 means that its mark was not found and -2 that it was
    // seen twice. Both rule out reuse.
    std::vector<int> ordinal(values.size(), -1);
    for (int l = 0; l < probeLiterals.size(); ++l) {
      for (int k = 0; k < values.size(); ++k)
        if (probeLiterals[l] == mark(k)) ordinal[k] = ordinal[k] < 0 ? l : -2;
    }
    for (int o : ordinal) reusable = reusable && o >= 0;
    key.clear();
    // The marks are numbers even where the value is text, so the text with the real values must
    // split into as many literals, with each value standing where its mark stood.
    reusable = reusable && statementShape(pasted, &key, &literals) && literals.size() == probeLiterals.size();
    for (int k = 0; reusable && k < values.size(); ++k)
      reusable = literals[ordinal[k]] == valueLiteral(values[k], p->kinds[k]);
    // Translated before the remaining tests because they need the result: a literal that the
    // translation pins cannot be exchanged for another value.
    const std::shared_ptr<const BoundTranslation> bound = translate(pasted);
    const Translation& tr = *bound->tr;
    for (int pin : tr.pinnedLits)
      for (int o : ordinal) reusable = reusable && pin != o;
    // Every value must reach the statement as a parameter, or another value would not change it.
    for (int k = 0; reusable && k < values.size(); ++k) {
      bool lifted = false;
      for (const Lifted& l : tr.params) lifted = lifted || l.lit == ordinal[k];
      reusable = lifted;
    }
    if (reusable) {
      p->tr = bound->tr;
      for (size_t i = 0; i < tr.params.size(); ++i) {
        // Turns the mapping round, from "? to literal" into "parameter to ?". A parameter that no
        // ? feeds keeps the value bound just now.
        int from = -1;
        for (int k = 0; k < values.size(); ++k)
          if (ordinal[k] == tr.params[i].lit) from = k;
        p->fromValue.push_back(from);
        p->fixed.push_back(from < 0 ? bound->values[i] : BoundValue());
      }
    }
    if (paramTexts.size() >= 1024) paramTexts.clear();
    paramTexts.insert(jetSql, p);
    return bound;
  }
  // The text is recorded even without a shape. Its empty tr tells later calls to paste at once
  // instead of probing again.
  if (paramTexts.size() >= 1024) paramTexts.clear();
  paramTexts.insert(jetSql, p);
  return translate(pasted);
}

// Must follow the failed call directly, as another SQLite call may replace the message. The
// extended code is needed by isUniqueViolation(), which tells the kinds of constraint apart.
void Connection::Impl::fail(const QString& callerSql) const {
  throw Error(utf8(sqlite3_errmsg(h)), callerSql, sqlite3_extended_errcode(h));
}

// Takes the statement out of the cache, so a second use of the same text during the first gets a
// statement of its own. The caller has to hand it back with release(), on the error path as well.
sqlite3_stmt* Connection::Impl::acquire(const QByteArray& sql, const QString& callerSql) {
  auto it = statements.find(sql);
  if (it != statements.end()) {
    sqlite3_stmt* s = *it;
    statements.erase(it);
    return s;
  }
  sqlite3_stmt* s = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v3(h, sql.constData(), sql.size(), SQLITE_PREPARE_PERSISTENT, &s, &tail) != SQLITE_OK) {
    // A failed prepare leaves s null, so this does nothing and the message is still there for
    // fail().
    sqlite3_finalize(s);
    fail(callerSql);
  }
  // Text of nothing but blanks or comments prepares without an error and yields no statement.
  if (!s) throw Error(QStringLiteral("empty statement"), callerSql);
  // SQLite prepares just the first statement and points tail at the rest. Without this test
  // "delete from a; delete from b" would run its first half and drop the second without a word.
  // Blanks and semicolons may follow; a comment may not.
  for (const char* p = tail; p && p < sql.constData() + sql.size(); ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
      sqlite3_finalize(s);
      throw Error(QStringLiteral("only one statement may be given"), callerSql);
    }
  }
  return s;
}

void Connection::Impl::release(const QByteArray& sql, sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  // A parameter left unbound counts as NULL. Clearing keeps a shorter list of values from picking
  // up those of the statement's last user.
  if (sqlite3_bind_parameter_count(stmt) > 0) sqlite3_clear_bindings(stmt);
  // Two statements of the same text may have been out at once: the first one back takes the place
  // and the other is finalized.
  if (statements.contains(sql)) {
    sqlite3_finalize(stmt);
    return;
  }
  // Texts with pasted values are many: a full cache gives up one statement for the new one.
  if (statements.size() >= 2048) {
    // The victim is the first in the container's own order, whatever its age.
    auto victim = statements.begin();
    sqlite3_finalize(*victim);
    statements.erase(victim);
  }
  statements.insert(sql, stmt);
}

// A KeptStatement saves its owner the look-up by text. While it is busy, a nested use gets another
// statement from the cache, and release() tells the two apart by their pointers.
sqlite3_stmt* Connection::Impl::acquire(KeptStatement& kept, const QByteArray& sql, const QString& callerSql) {
  if (kept.busy) return acquire(sql, callerSql);
  if (!kept.stmt) kept.stmt = acquire(sql, callerSql);
  kept.busy = true;
  return kept.stmt;
}

void Connection::Impl::release(KeptStatement& kept, const QByteArray& sql, sqlite3_stmt* stmt) {
  if (stmt != kept.stmt) return release(sql, stmt);
  sqlite3_reset(stmt);
  if (sqlite3_bind_parameter_count(stmt) > 0) sqlite3_clear_bindings(stmt);
  kept.busy = false;
}

// Prefers the statement kept by the translation. The first one prepared for it stays there; while
// that one is busy, a further use borrows one from the cache and binds all its values afresh.
sqlite3_stmt* Connection::Impl::acquire(const BoundTranslation& b, const QString& callerSql) {
  const Translation& t = *b.tr;
  sqlite3_stmt* s = nullptr;
  if (t.stmt && !t.busy) {
    s = t.stmt;
    t.busy = true;
  } else {
    s = acquire(t.sql, callerSql);
    if (!t.stmt) {
      t.stmt = s;
      t.busy = true;
    }
  }
  // The values live in the bound translation, which the caller holds while the statement runs;
  // the kept statement still holds them when the same bound translation ran on it last.
  if (s == t.stmt) {
    // The serial is compared and not the address of b, because a new bound translation may be
    // given the address of one already freed.
    if (t.boundSerial == b.serial) return s;
    t.boundSerial = b.serial;
  }
  for (size_t i = 0; i < b.values.size(); ++i) {
    const BoundValue& v = b.values[i];
    // SQLite numbers parameters from 1, the vector from 0.
    const int at = static_cast<int>(i) + 1;
    switch (v.kind) {
      case BoundValue::Kind::Null:
        sqlite3_bind_null(s, at);
        break;
      case BoundValue::Kind::Integer:
        sqlite3_bind_int64(s, at, v.i);
        break;
      case BoundValue::Kind::Real:
        sqlite3_bind_double(s, at, v.d);
        break;
      case BoundValue::Kind::Text:
        sqlite3_bind_text(s, at, v.text.constData(), static_cast<int>(v.text.size()), SQLITE_STATIC);
        break;
    }
  }
  return s;
}

void Connection::Impl::release(const Translation& t, sqlite3_stmt* stmt) {
  if (stmt != t.stmt) {
    // A borrowed statement goes back to the cache, which clears its bindings, so no pointer into
    // the caller's values stays behind.
    release(t.sql, stmt);
    return;
  }
  // Resets without clearing the bindings: they are what lets acquire() skip binding for the same
  // serial. A text pointer gone stale is not read, since acquire() binds anew for another serial
  // before the next step.
  sqlite3_reset(stmt);
  t.busy = false;
}

void Connection::Impl::run(const BoundTranslation& b, const QString& callerSql) {
  const Translation& t = *b.tr;
  sqlite3_stmt* st = acquire(b, callerSql);
  int rc;
  // Rows are thrown away, but the statement has to be stepped to its end for all its work to be
  // done.
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    // Message and code are fetched before release(), as its calls into SQLite may replace them.
    const QString msg = utf8(sqlite3_errmsg(h));
    const int code = sqlite3_extended_errcode(h);
    release(t, st);
    throw Error(msg, callerSql, code);
  }
  release(t, st);
}

// Drops whatever was worked out from table layouts. SQLite prepares a statement again by itself
// after a schema change, but the translated text and the column kinds would still follow the old
// tables. Code that changes tables through the raw handle has to call this itself, as the opening
// functions do.
void Connection::Impl::forgetSchema() {
  ++schemaGeneration;
  translations.clear();
  writtenTexts.clear();
  shapes.clear();
  paramTexts.clear();
  tables.clear();
  for (sqlite3_stmt* s : std::as_const(statements)) sqlite3_finalize(s);
  statements.clear();
}

// For text already in SQLite's own dialect, such as BEGIN and SAVEPOINT in the guards below.
// callerSql serves for the error alone.
void Connection::Impl::run(const QByteArray& sql, const QString& callerSql) {
  sqlite3_stmt* st = acquire(sql, callerSql);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    const QString msg = utf8(sqlite3_errmsg(h));
    const int code = sqlite3_extended_errcode(h);
    release(sql, st);
    throw Error(msg, callerSql, code);
  }
  release(sql, st);
}

// ---------------------------------------------------------------- connection

Connection::Connection() : d(std::make_unique<Impl>()) {}

// Defaulted here, where Impl is a complete type, as the unique_ptr needs that to delete it.
Connection::~Connection() = default;

void Connection::setBusyTimeout(int milliseconds) { g_busyTimeoutMs = milliseconds; }

namespace {
// The connection's own report work tables; table layouts read before them are forgotten by the
// caller, so later look-ups find this connection's copies.
bool addWorkTables(sqlite3* handle, const QString& file, QString* error) {
  QString why;
  if (createWorkTables(handle, &why)) return true;
  if (error) *error = QStringLiteral("无法建立报表工作表：%1（%2）").arg(file, why);
  return false;
}
}  // namespace

// Opens and checks in a fixed order: access, header, whose schema it is, and then the settings
// that write to the file. An early return destroys c, which closes the handle. With create set,
// the caller still has to make the schema and the work tables; otherwise both are brought up to
// date here.
std::unique_ptr<Connection> Connection::openFile(const QString& file, bool create, bool acceptEmpty,
                                                 QString* error, OpenProblem* problem) {
  if (problem) *problem = OpenProblem::None;
  auto fail = [&](OpenProblem kind, const QString& what) {
    if (error) *error = what;
    if (problem) *problem = kind;
    return nullptr;
  };
  std::unique_ptr<Connection> c(new Connection());
  c->d->file = file;
  // An in-memory database has no file for a second connection to open, so the write-ahead log and
  // the checkpointer are left out for it.
  const bool memory = file == QLatin1String(":memory:");
  // One thread uses a connection at a time, so SQLite's per-call locking is left out.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  // SQLite usually gives a handle even when opening fails. It is stored in Impl at once, so its
  // message can be read below and it is closed with c.
  int rc = sqlite3_open_v2(file.toUtf8().constData(), &c->d->h, flags, nullptr);
  if (rc == SQLITE_OK) {
    // Calls return primary codes, which can be compared with SQLITE_BUSY and the like directly;
    // the extended code is asked for where an Error is made.
    sqlite3_extended_result_codes(c->d->h, 0);
    // Set before the first read, so that a file briefly locked by another program is waited for
    // instead of refused.
    sqlite3_busy_timeout(c->d->h, g_busyTimeoutMs);
    // A file the program may not write would fail at the first save: refused at once.
    if (!memory && sqlite3_db_readonly(c->d->h, "main") == 1)
      return fail(OpenProblem::ReadOnly,
                  QStringLiteral("数据文件是只读的，不能保存任何数据：%1（请检查文件和文件夹的写入权限）").arg(file));
    // Reading the schema checks the header.
    rc = sqlite3_exec(c->d->h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && !create) {
      // Whether the file is one of ours is settled before anything of it is changed.
      QString why;
      switch (inspectSchema(c->d->h, &why)) {
        case SchemaState::Usable:
          break;
        case SchemaState::Empty:
          if (!acceptEmpty) return fail(OpenProblem::Missing, QStringLiteral("数据文件是空的：%1").arg(file));
          break;
        case SchemaState::Newer:
          return fail(OpenProblem::Newer, QStringLiteral("%1：%2").arg(why, file));
        case SchemaState::Foreign:
          return fail(OpenProblem::Foreign, QStringLiteral("%1：%2").arg(why, file));
        case SchemaState::Unreadable:
          // inspectSchema() gives a state and no code, so the code is taken from the handle. If
          // that shows no error, SQLITE_ERROR makes sure the failure branch below is still
          // reached.
          rc = sqlite3_errcode(c->d->h);
          if (rc == SQLITE_OK) rc = SQLITE_ERROR;
          break;
      }
    }
    // Switching to WAL needs the write lock.
    if (rc == SQLITE_OK && !memory) rc = sqlite3_exec(c->d->h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // With a write-ahead log, NORMAL does not flush the disk at each commit: a power cut may lose
    // the last commits but does not damage the file.
    if (rc == SQLITE_OK) rc = sqlite3_exec(c->d->h, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // A page cache of 32 MB keeps the bill table of a large portfolio in memory.
    if (rc == SQLITE_OK) rc = sqlite3_exec(c->d->h, "PRAGMA cache_size=-32000", nullptr, nullptr, nullptr);
    // A save leaves copying the log back to the checkpointer's thread.
    if (rc == SQLITE_OK && !memory) {
      c->d->checkpointer = std::make_unique<Checkpointer>(file.toUtf8());
      // The hook takes the place of SQLite's automatic checkpoint. Setting wal_autocheckpoint on
      // this connection afterwards would displace the hook in turn, and the count behind
      // fileCommits() would stand still.
      c->d->checkpointer->install(c->d->h);
    }
  }
  if (rc != SQLITE_OK) {
    const QString detail = c->d->h ? utf8(sqlite3_errmsg(c->d->h)) : QString();
    switch (rc & 0xff) {
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT:
        return fail(OpenProblem::Damaged, QStringLiteral("数据文件已损坏，无法读取：%1（%2）").arg(file, detail));
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        return fail(OpenProblem::Locked, QStringLiteral("数据文件被其他程序锁定：%1（%2）").arg(file, detail));
      case SQLITE_READONLY:
        return fail(OpenProblem::ReadOnly,
                    QStringLiteral("数据文件是只读的，不能保存任何数据：%1（%2）").arg(file, detail));
      default:
        return fail(OpenProblem::Other, QStringLiteral("无法打开数据文件：%1（%2）").arg(file, detail));
    }
  }
  registerFunctions(c->d->h);
  // Datasets learn from the count whether the transaction they were read in is still open.
  sqlite3_commit_hook(
      c->d->h,
      [](void* impl) {
        ++static_cast<Connection::Impl*>(impl)->transactionEnds;
        // Zero lets the commit go on; another value would turn it into a rollback.
        return 0;
      },
      c->d.get());
  sqlite3_rollback_hook(
      c->d->h, [](void* impl) { ++static_cast<Connection::Impl*>(impl)->transactionEnds; }, c->d.get());
  if (!create) {
    // An existing file is brought up to this program's schema.
    QString why;
    if (!upgradeSchema(c->d->h, &why, &c->d->upgradeNotes)) {
      const int code = sqlite3_errcode(c->d->h);
      // sqlite3_errcode() gives the primary code here, since extended codes were switched off
      // above.
      const bool damaged = code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
      return fail(damaged ? OpenProblem::Damaged : OpenProblem::Other, QStringLiteral("%1：%2").arg(why, file));
    }
    if (!addWorkTables(c->d->h, file, error)) return nullptr;
    c->d->forgetSchema();
  }
  return c;
}

std::unique_ptr<Connection> Connection::open(const QString& file, QString* error, OpenProblem* problem) {
  if (!QFileInfo::exists(file)) {
    if (error) *error = QStringLiteral("数据文件不存在：%1").arg(file);
    if (problem) *problem = OpenProblem::Missing;
    return nullptr;
  }
  return openFile(file, false, false, error, problem);
}

std::unique_ptr<Connection> Connection::openOrCreate(const QString& file, QString* error) {
  // An existing file may be empty: acceptEmpty lets it past the check, and it goes through
  // upgradeSchema() like other existing files.
  if (QFileInfo::exists(file)) return openFile(file, false, true, error, nullptr);
  auto c = openFile(file, true, false, error, nullptr);
  if (!c) return nullptr;
  QString why;
  // The whole schema is made in one transaction, so a failure half way leaves no half-made set of
  // tables.
  bool ok = sqlite3_exec(c->d->h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (ok) ok = createSchema(c->d->h, &why);
  if (ok) ok = sqlite3_exec(c->d->h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    // Read now, because the message is gone once the handle is closed.
    if (why.isEmpty()) why = utf8(sqlite3_errmsg(c->d->h));
    // Closed before the removal, so that nothing holds the files any more. A file left behind
    // would be taken for an existing data file at the next start.
    c.reset();
    QFile::remove(file);
    QFile::remove(file + "-wal");
    QFile::remove(file + "-shm");
    if (error) *error = QStringLiteral("无法建立数据文件：%1（%2）").arg(file, why);
    return nullptr;
  }
  if (!addWorkTables(c->d->h, file, error)) return nullptr;
  c->d->forgetSchema();
  return c;
}

// Throws where the openers of files return null with an error text. Having no checkpointer, such a
// connection reports -1 from fileCommits(), and CommittedFileMark() then counts changed rows
// instead.
std::unique_ptr<Connection> Connection::createInMemory() {
  QString error;
  auto c = openFile(QStringLiteral(":memory:"), true, false, &error, nullptr);
  if (!c) throw Error(error, QString());
  if (!createSchema(c->d->h, &error)) throw Error(error, QString());
  if (!addWorkTables(c->d->h, QStringLiteral(":memory:"), &error)) throw Error(error, QString());
  c->d->forgetSchema();
  return c;
}

QString Connection::fileName() const { return d->file; }
QStringList Connection::upgradeNotes() const { return d->upgradeNotes; }
sqlite3* Connection::handle() const { return d->h; }

// The result of translate() lives until the end of this expression, so the text values bound by
// pointer outlast the run.
void Connection::execute(const QString& jetSql) { d->run(*d->translate(jetSql), jetSql); }

bool Connection::tryExecute(const QString& jetSql, QString* error) {
  try {
    execute(jetSql);
    return true;
  } catch (const Error& e) {
    if (error) *error = e.message();
    return false;
  }
}

// Gives the first column of the first row; further rows are not read. No row and a NULL both give
// an invalid QVariant.
QVariant Connection::scalar(const QString& jetSql) {
  const std::shared_ptr<const BoundTranslation> b = d->translate(jetSql);
  const Translation* t = b->tr.get();
  sqlite3_stmt* st = d->acquire(*b, jetSql);
  QVariant result;
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    // SQLite knows a declared type just for plain table columns. For a computed item such as a
    // sum, the kind the translator worked out is used.
    ColumnKind k = kindFromDeclType(sqlite3_column_decltype(st, 0));
    if (k == ColumnKind::Unknown && !t->itemKinds.empty()) k = t->itemKinds[0];
    // Read before release(), since the reset there ends the life of the column's bytes.
    result = readColumn(st, 0, k);
  } else if (rc != SQLITE_DONE) {
    const QString msg = utf8(sqlite3_errmsg(d->h));
    const int code = sqlite3_extended_errcode(d->h);
    d->release(*t, st);
    throw Error(msg, jetSql, code);
  }
  d->release(*t, st);
  return result;
}

int Connection::changes() const { return sqlite3_changes(d->h); }
qlonglong Connection::lastInsertId() const { return sqlite3_last_insert_rowid(d->h); }
bool Connection::inTransaction() const { return !sqlite3_get_autocommit(d->h); }

// -1 says that commits are not counted, which is so without a checkpointer.
qlonglong Connection::fileCommits() const { return d->checkpointer ? d->checkpointer->fileCommits() : -1; }

qlonglong Connection::dataVersion() {
  const bool writing = sqlite3_txn_state(d->h, "main") == SQLITE_TXN_WRITE;
  if (writing && d->writeDataVersion >= 0 && d->writeDataVersionEnds == d->transactionEnds) return d->writeDataVersion;
  const qlonglong version = scalarNative(QStringLiteral("PRAGMA data_version")).toLongLong();
  if (writing) {
    d->writeDataVersion = version;
    d->writeDataVersionEnds = d->transactionEnds;
  }
  return version;
}

namespace {
void bindAll(sqlite3_stmt* st, const QVariantList& params) {
  // List positions start at 0, SQLite's parameters at 1.
  for (int i = 0; i < params.size(); ++i) bindValue(st, i + 1, params[i]);
}
}  // namespace

void Connection::executeNative(const QString& sql, const QVariantList& params) {
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* st = d->acquire(text, sql);
  bindAll(st, params);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    const QString msg = utf8(sqlite3_errmsg(d->h));
    const int code = sqlite3_extended_errcode(d->h);
    d->release(text, st);
    throw Error(msg, sql, code);
  }
  d->release(text, st);
  // Comes after release(), so that the finished statement is back in the cache and is dropped with
  // the others. Pointers got from table() before this call are no longer valid.
  if (startsWithWord(sql, "create") || startsWithWord(sql, "drop") || startsWithWord(sql, "alter"))
    d->forgetSchema();
}

QVariant Connection::scalarNative(const QString& sql, const QVariantList& params) {
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* st = d->acquire(text, sql);
  bindAll(st, params);
  QVariant result;
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    result = readColumn(st, 0, kindFromDeclType(sqlite3_column_decltype(st, 0)));
  } else if (rc != SQLITE_DONE) {
    const QString msg = utf8(sqlite3_errmsg(d->h));
    const int code = sqlite3_extended_errcode(d->h);
    d->release(text, st);
    throw Error(msg, sql, code);
  }
  d->release(text, st);
  return result;
}

// Translates without lifting literals, so the SQL holds its values as text and can be read or run
// by itself. It has a cache of its own because translations holds the form with parameters.
QString Connection::translated(const QString& jetSql) {
  auto it = d->writtenTexts.constFind(jetSql);
  if (it != d->writtenTexts.constEnd()) return *it;
  const QString text = QString::fromUtf8(translateJet(jetSql, *d, false)->sql);
  if (d->writtenTexts.size() >= 8192) d->writtenTexts.clear();
  d->writtenTexts.insert(jetSql, text);
  return text;
}

QVariant readColumn(sqlite3_stmt* st, int i, ColumnKind kind) {
  // Asked before the value is read: fetching a column as another type may convert it, after which
  // its type is no longer defined.
  const int type = sqlite3_column_type(st, i);
  switch (type) {
    case SQLITE_INTEGER:
      return presentValue(type, sqlite3_column_int64(st, i), 0, nullptr, 0, kind);
    case SQLITE_FLOAT:
      return presentValue(type, 0, sqlite3_column_double(st, i), nullptr, 0, kind);
    case SQLITE_TEXT:
      return presentValue(type, 0, 0, reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                          sqlite3_column_bytes(st, i), kind);
    case SQLITE_BLOB:
      return presentValue(type, 0, 0, static_cast<const char*>(sqlite3_column_blob(st, i)),
                          sqlite3_column_bytes(st, i), kind);
    default:
      return QVariant();
  }
}

namespace {
// Added to a day count that starts at 1970-01-01, it gives the Julian day that QDate works with:
// day 0 becomes 2440588.
constexpr qint64 kJulianDayOf1970 = 2440588;
constexpr qsizetype kKeptTextLongest = 32;  // longer texts seldom repeat
}  // namespace

// Making a local QDateTime involves the time zone rules, so each thread keeps 512 recent results,
// one to a slot. A moment that falls on a taken slot replaces what was there.
QDateTime localDateTime(const QDate& date, int hour, int minute, int second) {
  // Out-of-range parts bypass the cache, where they could pass for a valid time: 0:60:00 would
  // have the same key within its day as 1:00:00, 3600.
  if (!date.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return QDateTime(date, QTime(hour, minute, second));
  struct Kept {
    // A key that no date yields, so an unused slot matches nothing.
    qint64 key = std::numeric_limits<qint64>::min();
    QDateTime moment;
  };
  constexpr int kSlots = 512;
  thread_local std::array<Kept, kSlots> kept;
  const qint64 key = date.toJulianDay() * 86400 + hour * 3600 + minute * 60 + second;
  // The key counts seconds, so 00:00:00 and 00:08:32 of one day, 512 seconds apart, share a slot.
  // The unsigned cast keeps the index from going negative for very early dates.
  Kept& k = kept[static_cast<quint64>(key) % kSlots];
  if (k.key != key) {
    k.moment = QDateTime(date, QTime(hour, minute, second));
    k.key = key;
  }
  return k.moment;
}

namespace {
// The kept string of short UTF-8 bytes, made when they are not the bytes kept in their slot;
// valid until the next call on this thread.
const QString& keptText(const char* bytes, qsizetype length) {
  struct Kept {
    // No text has length -1, so an unused slot matches nothing. Callers pass 1 to 32 bytes; the
    // array below has no room for more.
    qsizetype length = -1;
    char bytes[kKeptTextLongest];
    QString text;
  };
  constexpr size_t kSlots = 4096;
  // Allocated on a thread's first use, so threads that read no text do not pay for the 4096 slots.
  thread_local std::unique_ptr<Kept[]> kept;
  if (!kept) kept = std::make_unique<Kept[]>(kSlots);
  Kept& k = kept[qHashBits(bytes, static_cast<size_t>(length)) % kSlots];
  // Different texts can fall on one slot, so length and bytes are compared in full before the kept
  // string is used.
  if (k.length != length || std::memcmp(k.bytes, bytes, static_cast<size_t>(length)) != 0) {
    k.text = QString::fromUtf8(bytes, length);
    std::memcpy(k.bytes, bytes, static_cast<size_t>(length));
    k.length = length;
  }
  return k.text;
}
}  // namespace

QString textOf(const char* bytes, qsizetype length) {
  if (length == 0 || length > kKeptTextLongest) return QString::fromUtf8(bytes, length);
  return keptText(bytes, length);
}

// Just the arguments that fit type are read: iv for integers, dv for reals, p and n for text and
// blobs. kind then decides how the value is presented. Bytes are copied, so p need not outlive the
// call.
QVariant presentValue(int type, qint64 iv, double dv, const char* p, int n, ColumnKind kind) {
  switch (type) {
    case SQLITE_NULL:
      return QVariant();
    case SQLITE_INTEGER:
      if (kind == ColumnKind::Bool) return QVariant(iv != 0);
      return QVariant(static_cast<qlonglong>(iv));
    case SQLITE_FLOAT:
      if (kind == ColumnKind::Bool) return QVariant(dv != 0);
      // A whole real in an integer column is shown as an integer: 3.0 gives 3, while 3.5 stays a
      // double.
      if (kind == ColumnKind::Integer && dv == static_cast<double>(static_cast<qlonglong>(dv)))
        return QVariant(static_cast<qlonglong>(dv));
      return QVariant(dv);
    case SQLITE_TEXT: {
      if (kind == ColumnKind::Date) {
        datetext::Stamp s;
        // Text that does not parse as a date falls through and is shown as it stands.
        if (datetext::parse(p, n, &s)) {
          // A parsed date is valid: its day number is worked out here, not by the calendar.
          const QDate date = QDate::fromJulianDay(datetext::daysFromCivil(s.year, s.month, s.day) + kJulianDayOf1970);
          if (!s.hasTime) return QVariant(date);
          return QVariant(localDateTime(date, s.hour, s.minute, s.second));
        }
      } else if (kind == ColumnKind::Bool) {
        // Known spellings become a bool, blanks and case aside; other text falls through and stays
        // text.
        const QByteArray t = QByteArray(p, n).trimmed().toLower();
        if (t == "true" || t == "1" || t == "-1") return QVariant(true);
        if (t == "false" || t == "0") return QVariant(false);
      }
      if (n == 0 || n > kKeptTextLongest) return QVariant(QString::fromUtf8(p, n));
      return QVariant(keptText(p, n));
    }
    default:
      return QVariant(QByteArray(p, n));
  }
}

// ---------------------------------------------------------------- transaction guard

ReadSnapshot::ReadSnapshot(Connection& c) : c_(c) {
  // Reads inside a transaction already share one view of the data, so the guard then does nothing
  // at either end.
  if (c.inTransaction()) return;
  // A plain BEGIN takes no write lock; the view is fixed by the first read. A Transaction started
  // under this guard is a savepoint inside it and ends with its rollback, so saves do not belong
  // here.
  c.d->run("BEGIN", QStringLiteral("BEGIN"));
  open_ = true;
}

ReadSnapshot::~ReadSnapshot() {
  // Ends the read; nothing was written, so there is nothing to keep or lose.
  if (open_ && c_.inTransaction()) sqlite3_exec(c_.d->h, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Takes one of three forms. The outermost guard begins a real transaction; an inner one sets a
// savepoint, or just joins if the outermost asked for that. The nested argument counts for the
// outermost alone. A guard not committed undoes its part when it is destroyed.
Transaction::Transaction(Connection& c, Nested nested) : c_(c) {
  if (c.inTransaction()) {
    nested_ = true;
    if (c.d->joinNested) {
      joined_ = true;
      return;
    }
    // The first savepoint is lodge_sp1 and one inside it lodge_sp2. The names are rebuilt from the
    // current depth at the end, so inner guards have to finish before outer ones.
    const int depth = ++c.d->savepointDepth;
    c.d->run("SAVEPOINT lodge_sp" + QByteArray::number(depth), QStringLiteral("SAVEPOINT"));
  } else {
    // IMMEDIATE takes the write lock now. A conflict then shows before any work is done, and not
    // at the first write after rows have been read.
    c.d->run("BEGIN IMMEDIATE", QStringLiteral("BEGIN"));
    joins_ = nested == Nested::Joined;
    c.d->joinNested = joins_;
    c.d->joinedRolledBack = false;
  }
}

void Transaction::commit() {
  if (done_) return;
  if (joined_) {
    // A joined guard has nothing of its own to commit: its writes are kept or lost with the
    // outermost transaction.
    done_ = true;
    return;
  }
  if (nested_) {
    c_.d->run("RELEASE lodge_sp" + QByteArray::number(c_.d->savepointDepth), QStringLiteral("RELEASE"));
    --c_.d->savepointDepth;
  } else {
    if (joins_ && c_.d->joinedRolledBack) {
      // Part of the command failed and its writes cannot be told apart: nothing is kept.
      c_.d->joinNested = false;
      // Set before the rollback and the throw, so that the destructor does not roll back a second
      // time.
      done_ = true;
      sqlite3_exec(c_.d->h, "ROLLBACK", nullptr, nullptr, nullptr);
      throw Error(QStringLiteral("命令的一部分没有完成，全部没有保存"), QStringLiteral("COMMIT"));
    }
    // If this throws, done_ is still false and the destructor rolls back.
    c_.d->run("COMMIT", QStringLiteral("COMMIT"));
    if (joins_) c_.d->joinNested = false;
  }
  done_ = true;
}

Transaction::~Transaction() {
  // Also reached when commit() has thrown, so the flag cannot leak into the next transaction on
  // this connection.
  if (joins_) c_.d->joinNested = false;
  if (done_) return;
  sqlite3* h = c_.d->h;
  if (joined_) {
    // Without a savepoint its writes cannot be undone alone, so it leaves word for the outermost
    // commit(), which then refuses and rolls back everything.
    c_.d->joinedRolledBack = true;
  } else if (nested_) {
    const QByteArray name = "lodge_sp" + QByteArray::number(c_.d->savepointDepth);
    --c_.d->savepointDepth;
    // Some errors, a full disk for one, make SQLite roll back the whole transaction by itself; the
    // savepoint is gone then.
    if (!sqlite3_get_autocommit(h)) {
      sqlite3_exec(h, ("ROLLBACK TO " + name).constData(), nullptr, nullptr, nullptr);
      // ROLLBACK TO undoes the writes but leaves the savepoint open; RELEASE takes it off the
      // stack.
      sqlite3_exec(h, ("RELEASE " + name).constData(), nullptr, nullptr, nullptr);
    }
  } else if (!sqlite3_get_autocommit(h)) {
    // Runs through sqlite3_exec() with the result ignored, because run() could throw and a
    // destructor must not.
    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

}  // namespace db
