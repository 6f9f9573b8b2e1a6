#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <memory>
#include <unordered_map>

#include "platform/db/connection_impl.h"
#include "platform/db/date_text.h"
#include "platform/db/db.h"

namespace db {

struct Query::Impl {
  Connection* c = nullptr;
  QString sql;
  QVariantList values;  // one for each ? of the text, bound when it runs
  State state = State::Inactive;
  bool readBack = true;
  std::shared_ptr<const Translation> tr;
  std::shared_ptr<const ResultColumns> cols;
  const std::vector<QString>& names() const { return cols->names; }
  const std::vector<ColumnKind>& kinds() const { return cols->kinds; }
  int ncols = 0;
  // Rows as read: numbers in place, text and blobs in a byte store, both in blocks that never
  // move once written, so reading a large result copies nothing twice. A cell becomes a
  // QVariant only when it is first read (kept in `shown`, which the cell points to), so the
  // fields not used cost nothing, and the typed getters read most cells without one.
  struct RawCell {
    union {
      qint64 i;
      double d;
      const char* p;
    };
    quint32 len;
    quint8 type;
    quint8 slot[3];  // 1 + index of the cell's value in `shown`; 0 when it has none
  };
  // A cell's value as the layer presents it.
  static QVariant present(const RawCell& r, ColumnKind kind) {
    return presentValue(r.type, r.i, r.d, r.type == SQLITE_TEXT || r.type == SQLITE_BLOB ? r.p : nullptr,
                        static_cast<int>(r.len), kind);
  }
  static constexpr quint32 kSpilled = 0xffffff;  // the value lives in `spill`
  static constexpr quint32 kReadOnce = 0xfffffe;  // read once, no value kept yet
  static quint32 slotOf(const RawCell& c) { return c.slot[0] | quint32(c.slot[1]) << 8 | quint32(c.slot[2]) << 16; }
  static void setSlot(RawCell& c, quint32 s) {
    c.slot[0] = static_cast<quint8>(s);
    c.slot[1] = static_cast<quint8>(s >> 8);
    c.slot[2] = static_cast<quint8>(s >> 16);
  }
  // A block of cells or bytes. Blocks grow from small (a one-row result costs little) to the
  // standard size; blocks are kept from the last open for the next one.
  template <class T>
  struct Block {
    std::unique_ptr<T[]> data;
    size_t capacity = 0;
    size_t used = 0;
  };
  template <class T>
  struct Store {
    std::vector<Block<T>> blocks;
    std::vector<Block<T>> spare;  // the largest last
    // Room for n items in one piece.
    T* take(size_t n, size_t first, size_t standard) {
      if (blocks.empty() || blocks.back().used + n > blocks.back().capacity) {
        size_t want = blocks.empty() ? first : std::min(blocks.back().capacity * 2, standard);
        want = std::max(want, n);
        Block<T> b;
        if (!spare.empty() && spare.back().capacity >= want && want <= standard) {
          b = std::move(spare.back());
          spare.pop_back();
        } else {
          b.data = std::make_unique_for_overwrite<T[]>(want);
          b.capacity = want;
        }
        blocks.push_back(std::move(b));
      }
      Block<T>& b = blocks.back();
      T* at = b.data.get() + b.used;
      b.used += n;
      return at;
    }
    void clear(size_t standard) {
      if (blocks.empty()) return;
      if (blocks.size() == 1 && blocks[0].capacity <= standard) {  // one small result: kept in place
        blocks[0].used = 0;
        return;
      }
      for (Block<T>& b : blocks) {
        if (b.capacity > standard) continue;  // made for one oversized item
        b.used = 0;
        spare.push_back(std::move(b));
      }
      blocks.clear();
      std::sort(spare.begin(), spare.end(), [](const Block<T>& a, const Block<T>& b) { return a.capacity < b.capacity; });
    }
  };
  static constexpr size_t kBlockCells = 16384;
  static constexpr size_t kByteBlock = 256 * 1024;
  Store<RawCell> cellStore;
  Store<char> byteStore;
  std::vector<RawCell*> rowAt;  // stored row -> its cells
  int stored = 0;               // rows in the store
  std::vector<int> order;  // row number -> stored row
  // Values of the cells read so far, in the order they were first read, in chunks that never
  // move; more than the slots can number (a huge result read whole) go to `spill`.
  class Values {
   public:
    ~Values() { clear(); }
    quint32 size() const { return n_; }
    QVariant& operator[](quint32 i) const { return *at(i); }
    QVariant& add(const RawCell& r, ColumnKind kind) {
      if (n_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique<Slot[]>(kChunk));
      QVariant* v = at(n_);
      new (v) QVariant(present(r, kind));
      ++n_;
      return *v;
    }
    // Drops every value; the first chunks are kept for the next result.
    void clear() {
      for (quint32 i = 0; i < n_; ++i) at(i)->~QVariant();
      n_ = 0;
      if (chunks_.size() > 2) chunks_.resize(2);
    }

   private:
    static constexpr quint32 kChunk = 64;
    struct alignas(QVariant) Slot {
      unsigned char bytes[sizeof(QVariant)];
    };
    QVariant* at(quint32 i) const { return std::launder(reinterpret_cast<QVariant*>(&chunks_[i / kChunk][i % kChunk])); }
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    quint32 n_ = 0;
  };
  mutable Values shown;
  mutable std::unordered_map<const RawCell*, QVariant> spill;
  std::vector<qlonglong> rowids;
  int nrows = 0;
  int cur = -1;
  bool bof = true, eof = true;
  // The fields set on the row being edited or inserted (the others read from the row).
  std::vector<QVariant> buffer;
  std::vector<char> modified;
  // Whether the rows were read inside a transaction, which one (by the connection's count of
  // transaction ends) and the connection's count of changed rows since then.
  bool readInTransaction = false;
  quint64 readTransactionEnds = 0;
  sqlite3_int64 seenChanges = 0;
  // True when nothing but this dataset's own posts can have changed its rows since they were
  // read: they were read in the transaction that is still open (no other connection can commit
  // into it) and this connection has changed no row since.
  bool untouchedSinceRead() const {
    sqlite3* h = c->handle();
    return readInTransaction && !sqlite3_get_autocommit(h) && readTransactionEnds == c->d->transactionEnds &&
           sqlite3_total_changes64(h) == seenChanges;
  }

  bool holding = false;  // rows or columns of an open are held (clear() has work to do)
  void clear() {
    if (!holding) return;
    holding = false;
    state = State::Inactive;
    tr.reset();
    cols = emptyColumns();
    ncols = 0;
    cellStore.clear(kBlockCells);
    byteStore.clear(kByteBlock);
    rowAt.clear();
    stored = 0;
    order.clear();
    shown.clear();
    spill.clear();
    rowids.clear();
    nrows = 0;
    cur = -1;
    bof = eof = true;
    buffer.clear();
    modified.clear();
  }
  Connection& conn() const {
    if (!c) throw Error(QStringLiteral("dataset has no connection"), sql);
    return *c;
  }
  static std::shared_ptr<const ResultColumns> emptyColumns() {
    static const auto empty = std::make_shared<const ResultColumns>();
    return empty;
  }
  // Names are kept in lower case, as callers mostly write them: those are found without a copy.
  int lookUp(const QString& field) const {
    const auto it = cols->index.constFind(field);
    return it != cols->index.constEnd() ? *it : cols->index.value(field.toLower(), -1);
  }
  // A name found through the hit table of the result columns (see ResultColumns::hits): two
  // slots are probed, so the few names that meet in a slot do not keep driving each other out.
  int find(const QString& field) const {
    const ResultColumns& rc = *cols;
    if (rc.names.empty()) return -1;  // also keeps the shared empty columns untouched
    if (!rc.hits) {
      // About four slots for each column: the table stays sparse.
      rc.hitBits = std::clamp(static_cast<int>(std::bit_width(4 * rc.names.size() - 1)), 4, 10);
      rc.hits = std::make_unique<ResultColumns::NameHit[]>(size_t(1) << rc.hitBits);
    }
    const size_t mask = (size_t(1) << rc.hitBits) - 1;
    // Literals lie close together: the address is mixed so that neighbours take other slots.
    const quint64 mixed = static_cast<quint64>(reinterpret_cast<quintptr>(field.constData())) * 0x9E3779B97F4A7C15ull;
    const size_t first = static_cast<size_t>(mixed >> (64 - rc.hitBits));
    ResultColumns::NameHit* const slots[2] = {&rc.hits[first], &rc.hits[(first + 1) & mask]};
    for (ResultColumns::NameHit* hit : slots)
      if (hit->name.constData() == field.constData() && hit->name.size() == field.size() && !hit->name.isNull())
        return hit->index;
    const int index = lookUp(field);
    // The newest name takes the first slot; a name there moves on to the second.
    if (!slots[0]->name.isNull()) *slots[1] = std::move(*slots[0]);
    *slots[0] = {field, index};
    return index;
  }
  int need(const QString& field) const {
    const int i = find(field);
    if (i < 0) throw Error(QStringLiteral("字段不存在：%1").arg(field), sql);
    return i;
  }
  RawCell* storedRow(int row) const { return rowAt[row]; }
  // Room for the next stored row (cells left unset).
  RawCell* newRow() {
    RawCell* r = cellStore.take(static_cast<size_t>(ncols), 256, kBlockCells);
    rowAt.push_back(r);
    ++stored;
    return r;
  }
  const char* keepBytes(const char* p, quint32 n) {
    if (n == 0) return "";
    char* at = byteStore.take(n, 1024, kByteBlock);
    memcpy(at, p, n);
    return at;
  }
  RawCell& rawCell(int row, int col) const { return rowAt[order[row]][col]; }
  // The value of a field as the layer presents it, made when first read.
  QVariant& cell(int row, int col) const {
    RawCell& r = rawCell(row, col);
    const quint32 s = slotOf(r);
    if (s && s < kReadOnce) return shown[s - 1];
    return make(r, col);
  }
  // The value of a field for a reader. NULL and numbers cost nothing to present, so they are
  // handed out from the stored cell each time; text and dates are made afresh on their first
  // read (most fields are read once) and kept from the second on (a grid reads them often).
  QVariant read(int row, int col) const {
    RawCell& r = rawCell(row, col);
    const quint32 s = slotOf(r);
    if (s && s < kReadOnce) return shown[s - 1];
    if (s) return make(r, col);
    if (r.type == SQLITE_TEXT || r.type == SQLITE_BLOB) setSlot(r, kReadOnce);
    return present(r, cols->kinds[col]);
  }
  QVariant& make(RawCell& r, int col) const {
    if (slotOf(r) == kSpilled) return spill[&r];
    const ColumnKind kind = cols->kinds[col];
    if (shown.size() + 1 >= kReadOnce) {
      setSlot(r, kSpilled);
      return spill[&r] = present(r, kind);
    }
    QVariant& v = shown.add(r, kind);
    setSlot(r, shown.size());
    return v;
  }
  // The stored cell of a field of the current row when the field is read from it as stored:
  // nullptr when there is no current row, the field is being edited or its value was made
  // (a posted value lives only there).
  const RawCell* plainCell(int col) const { return cur < 0 ? nullptr : plainCellAt(cur, col); }
  const RawCell* plainCellAt(int row, int col) const {
    if ((state == State::Edit || state == State::Insert) && row == cur && modified[col]) return nullptr;
    const RawCell& r = rawCell(row, col);
    const quint32 s = slotOf(r);
    return s && s != kReadOnce ? nullptr : &r;
  }
  // Drops the value made of a cell, so it is made from the stored cell when next read.
  void forgetCell(RawCell& r) {
    const quint32 s = slotOf(r);
    if (s == kSpilled)
      spill.erase(&r);
    else if (s && s != kReadOnce)
      shown[s - 1] = QVariant();
    setSlot(r, 0);
  }
  // Keeps column i of the statement's current row in c. The column is read as one value:
  // the statement belongs to this thread alone, so its unprotected value may be read.
  void storeColumn(sqlite3_stmt* st, int i, RawCell& c) {
    sqlite3_value* v = sqlite3_column_value(st, i);
    c.type = static_cast<quint8>(sqlite3_value_type(v));
    c.len = 0;
    setSlot(c, 0);
    switch (c.type) {
      case SQLITE_INTEGER:
        c.i = sqlite3_value_int64(v);
        break;
      case SQLITE_FLOAT:
        c.d = sqlite3_value_double(v);
        break;
      case SQLITE_TEXT:
      case SQLITE_BLOB: {
        const char* p = c.type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(v))
                                              : static_cast<const char*>(sqlite3_value_blob(v));
        c.len = static_cast<quint32>(sqlite3_value_bytes(v));
        c.p = keepBytes(p, c.len);
        break;
      }
      default:
        c.i = 0;
    }
  }
  // A new row of NULLs at the end.
  void appendRow() {
    RawCell* r = newRow();
    for (int i = 0; i < ncols; ++i) {
      r[i].i = 0;
      r[i].len = 0;
      r[i].type = SQLITE_NULL;
      setSlot(r[i], 0);
    }
    order.push_back(stored - 1);
  }
  // Drops the row appendRow() added last; the next row appended takes its place.
  void dropLastRow() {
    RawCell* r = rowAt.back();
    for (int i = 0; i < ncols; ++i) forgetCell(r[i]);
    order.pop_back();
    rowAt.pop_back();
    cellStore.blocks.back().used -= ncols;
    --stored;
  }
  void eraseRow(int row) { order.erase(order.begin() + row); }
  const TableInfo* writableTable() const {
    if (!tr || tr->table.isEmpty() || !tr->rowidColumn)
      throw Error(QStringLiteral("这个数据集不能写回数据库"), sql);
    const TableInfo* t = c->d->table(tr->table);
    if (!t->exists) throw Error(QStringLiteral("表不存在：%1").arg(tr->table), sql);
    return t;
  }
  WriteStatements& writer(const TableInfo* t);
  WriteStatements::Write& writeSql(WriteStatements& w, const TableInfo* t, int how, const std::vector<int>& fields);
  // Reads a written row back into the dataset; false when it was not found.
  bool rereadRow(WriteStatements& w, int row) {
    return rereadColumns(w.rereadStatement, w.reread, w.rereadCols, w.rereadKinds, row);
  }
  // Reads the columns an update wrote back into the dataset.
  bool rereadWritten(const TableInfo* t, WriteStatements& w, WriteStatements::Write& write, int row);
  bool rereadColumns(KeptStatement& kept, const QByteArray& sql, const std::vector<int>& columns,
                     const std::vector<ColumnKind>& kinds, int row);
};

Query::Query(Connection* connection) : d(std::make_unique<Impl>()) {
  d->c = connection;
  d->cols = Impl::emptyColumns();
}
Query::~Query() = default;

void Query::setConnection(Connection* connection) {
  close();
  d->c = connection;
}
Connection* Query::connection() const { return d->c; }

void Query::setSql(const QString& jetSql) {
  if (d->state != State::Inactive) close();
  d->sql = jetSql;
  d->values.clear();
}

void Query::open(const QString& jetSql, const QVariantList& values) {
  setSql(jetSql);
  d->values = values;
  open();
}
QString Query::sql() const { return d->sql; }

void Query::open() {
  close();
  Connection& c = d->conn();
  const std::shared_ptr<const BoundTranslation> bound =
      d->values.isEmpty() ? c.d->translate(d->sql) : c.d->translate(d->sql, d->values);
  const std::shared_ptr<const Translation>& tr = bound->tr;
  sqlite3_stmt* st = c.d->acquire(*bound, d->sql);
  const int total = sqlite3_column_count(st);
  const int n = tr->rowidColumn ? total - 1 : total;
  d->holding = true;
  d->ncols = n;
  if (!tr->columns || static_cast<int>(tr->columns->names.size()) != n) {
    auto cols = std::make_shared<ResultColumns>();
    cols->names.reserve(n);
    cols->kinds.reserve(n);
    const bool useItems = static_cast<int>(tr->itemKinds.size()) == n;
    for (int i = 0; i < n; ++i) {
      const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
      cols->names.push_back(name);
      const QString key = name.toLower();
      if (!cols->index.contains(key)) cols->index.insert(key, i);
      ColumnKind k = kindFromDeclType(sqlite3_column_decltype(st, i));
      if (k == ColumnKind::Unknown && useItems) k = tr->itemKinds[i];
      cols->kinds.push_back(k);
    }
    tr->columns = cols;
  }
  d->cols = tr->columns;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Impl::RawCell* row = d->newRow();
    for (int i = 0; i < n; ++i) d->storeColumn(st, i, row[i]);
    if (tr->rowidColumn) d->rowids.push_back(sqlite3_column_int64(st, n));
    ++d->nrows;
  }
  if (rc != SQLITE_DONE) {
    const QString msg = QString::fromUtf8(sqlite3_errmsg(c.handle()));
    const int code = sqlite3_extended_errcode(c.handle());
    c.d->release(*tr, st);
    d->clear();
    throw Error(msg, d->sql, code);
  }
  c.d->release(*tr, st);
  d->order.resize(d->nrows);
  for (int r = 0; r < d->nrows; ++r) d->order[r] = r;
  d->tr = tr;
  d->readInTransaction = !sqlite3_get_autocommit(c.handle());
  d->readTransactionEnds = c.d->transactionEnds;
  d->seenChanges = sqlite3_total_changes64(c.handle());
  d->state = State::Browse;
  d->cur = d->nrows ? 0 : -1;
  d->bof = true;
  d->eof = d->nrows == 0;
}

namespace {

// SQLite's order of two stored values under the NOCASE collation of this schema's text columns:
// NULL, then numbers by value, then text with ASCII letters folded, then blobs byte by byte.
int typeRank(int type) {
  switch (type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1;
    case SQLITE_TEXT: return 2;
    default: return 3;
  }
}

template <class T>
int threeWay(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

void Query::sortRows(const QStringList& fields) {
  if (d->state != State::Browse) throw Error(QStringLiteral("只能排序已打开且未编辑的数据集"), d->sql);
  std::vector<int> columns;
  for (const QString& f : fields) columns.push_back(d->need(f));
  if (columns.empty()) return first();
  using Cell = Impl::RawCell;
  const auto compare = [](const Cell& a, const Cell& b) {
    const int ra = typeRank(a.type), rb = typeRank(b.type);
    if (ra != rb) return ra - rb;
    switch (ra) {
      case 0: return 0;
      case 1:
        if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER) return threeWay(a.i, b.i);
        // long double holds every 64-bit integer exactly, so a whole number meets a real as SQLite compares them.
        return threeWay(a.type == SQLITE_INTEGER ? static_cast<long double>(a.i) : static_cast<long double>(a.d),
                        b.type == SQLITE_INTEGER ? static_cast<long double>(b.i) : static_cast<long double>(b.d));
      case 2: {
        const quint32 n = std::min(a.len, b.len);
        for (quint32 k = 0; k < n; ++k) {
          unsigned char x = static_cast<unsigned char>(a.p[k]), y = static_cast<unsigned char>(b.p[k]);
          if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
          if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
          if (x != y) return int(x) - int(y);
          if (x == 0) break;  // SQLite's comparison stops at a NUL byte
        }
        return threeWay(a.len, b.len);
      }
      default: {
        const int r = std::memcmp(a.p, b.p, std::min(a.len, b.len));
        return r != 0 ? r : threeWay(a.len, b.len);
      }
    }
  };
  // Each row with its cells and the texts of its first two fields folded into eight bytes each, so
  // that most comparisons are of whole numbers; a text of at most eight bytes without a NUL is
  // whole in its key, so equal keys mean equal fields. Rows still tied are compared field by field.
  struct Key {
    quint64 bits = 0;
    quint8 rank = 0;
    bool whole = false;  // the key holds the whole field
  };
  const auto keyOf = [](const Cell& c) {
    Key k;
    k.rank = static_cast<quint8>(typeRank(c.type));
    if (k.rank != 2) return k;
    k.whole = c.len <= 8;
    // The key stops at a NUL byte, where SQLite's comparison stops.
    for (quint32 i = 0; i < 8; ++i) {
      unsigned char x = i < c.len ? static_cast<unsigned char>(c.p[i]) : 0;
      if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
      if (x == 0 && i < c.len) k.whole = false;
      k.bits = k.bits << 8 | x;
      if (x == 0) {
        k.bits <<= 8 * (7 - i);
        break;
      }
    }
    return k;
  };
  // Kept small: the sort moves entries, and a tie reaches the cells through the row number.
  struct Entry {
    quint64 first, second;
    int row;
    quint8 firstRank, secondRank;
    bool firstWhole, secondWhole;
  };
  const bool twoKeys = columns.size() > 1;
  std::vector<Entry> rows(static_cast<size_t>(d->nrows));
  for (int r = 0; r < d->nrows; ++r) {
    const Cell* cells = d->storedRow(d->order[size_t(r)]);
    const Key a = keyOf(cells[columns[0]]), b = twoKeys ? keyOf(cells[columns[1]]) : Key();
    rows[size_t(r)] = {a.bits, b.bits, r, a.rank, b.rank, a.whole, b.whole};
  }
  // Equal rows kept in the order read, as SQLite's sorter keeps them.
  std::stable_sort(rows.begin(), rows.end(), [&](const Entry& a, const Entry& b) {
    if (a.firstRank != b.firstRank) return a.firstRank < b.firstRank;
    if (a.first != b.first) return a.first < b.first;
    size_t from = 0;  // the fields not yet known equal
    if (a.firstWhole && b.firstWhole) {
      from = 1;
      if (twoKeys) {
        if (a.secondRank != b.secondRank) return a.secondRank < b.secondRank;
        if (a.second != b.second) return a.second < b.second;
        if (a.secondWhole && b.secondWhole) from = 2;
      }
    }
    const Cell* ca = d->storedRow(d->order[size_t(a.row)]);
    const Cell* cb = d->storedRow(d->order[size_t(b.row)]);
    for (size_t k = from; k < columns.size(); ++k)
      if (const int r = compare(ca[columns[k]], cb[columns[k]]); r != 0) return r < 0;
    return false;
  });
  std::vector<int> order(rows.size());
  std::vector<qlonglong> rowids(d->rowids.empty() ? 0 : rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    order[r] = d->order[size_t(rows[r].row)];
    if (!rowids.empty()) rowids[r] = d->rowids[size_t(rows[r].row)];
  }
  d->order = std::move(order);
  d->rowids = std::move(rowids);
  first();
}

void Query::execute() {
  close();
  if (d->values.isEmpty()) {
    d->conn().execute(d->sql);
    return;
  }
  Connection& c = d->conn();
  c.d->run(*c.d->translate(d->sql, d->values), d->sql);
}

void Query::close() { d->clear(); }

void Query::reopen() {
  const int row = d->cur;
  open();
  if (row > 0 && d->nrows > 0) moveTo(std::min(row, d->nrows - 1));
}

bool Query::isOpen() const { return d->state != State::Inactive; }
Query::State Query::state() const { return d->state; }

int Query::recordCount() const { return d->nrows; }
bool Query::eof() const { return d->eof; }
bool Query::bof() const { return d->bof; }

void Query::first() {
  if (d->state == State::Edit || d->state == State::Insert) post();
  d->cur = d->nrows ? 0 : -1;
  d->bof = true;
  d->eof = d->nrows == 0;
}

void Query::next() {
  if (d->state == State::Edit || d->state == State::Insert) post();
  if (d->cur + 1 < d->nrows) {
    ++d->cur;
    d->bof = d->eof = false;
  } else {
    d->eof = true;
    d->bof = false;
  }
}

void Query::prior() {
  if (d->state == State::Edit || d->state == State::Insert) post();
  if (d->cur > 0) {
    --d->cur;
    d->bof = d->eof = false;
  } else {
    d->bof = true;
    d->eof = d->nrows == 0;
  }
}

void Query::last() {
  if (d->state == State::Edit || d->state == State::Insert) post();
  d->cur = d->nrows - 1;
  d->eof = true;
  d->bof = d->nrows == 0;
}

int Query::recNo() const { return d->cur; }

void Query::moveTo(int row) {
  if (d->state == State::Edit || d->state == State::Insert) post();
  if (row < 0 || row >= d->nrows) return;
  d->cur = row;
  d->bof = d->eof = false;
}

namespace {
bool sameValue(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  const int ta = a.typeId(), tb = b.typeId();
  if (ta == QMetaType::QString || tb == QMetaType::QString) {
    const QString sa = ta == QMetaType::QDate ? datetext::dateText(a.toDate()) : a.toString();
    const QString sb = tb == QMetaType::QDate ? datetext::dateText(b.toDate()) : b.toString();
    if (sa.compare(sb, Qt::CaseInsensitive) == 0) return true;
    bool oka = false, okb = false;
    const double da = sa.toDouble(&oka), dbl = sb.toDouble(&okb);
    return oka && okb && da == dbl;
  }
  if (ta == QMetaType::QDate || tb == QMetaType::QDate || ta == QMetaType::QDateTime || tb == QMetaType::QDateTime)
    return a.toDateTime() == b.toDateTime();
  if (ta == QMetaType::Bool || tb == QMetaType::Bool) return a.toBool() == b.toBool();
  return a.toDouble() == b.toDouble();
}
}  // namespace

bool Query::locate(const QString& field, const QVariant& value) {
  const int col = d->need(field);
  for (int r = 0; r < d->nrows; ++r) {
    if (sameValue(d->cell(r, col), value)) {
      moveTo(r);
      return true;
    }
  }
  return false;
}

int Query::fieldCount() const { return d->ncols; }
QString Query::fieldName(int index) const {
  return index >= 0 && index < d->ncols ? d->names()[index] : QString();
}
QStringList Query::fieldNames() const { return QStringList(d->names().begin(), d->names().end()); }
int Query::fieldIndex(const QString& field) const { return d->find(field); }

QVariant Query::value(const QString& field) const { return value(d->need(field)); }

QVariant Query::value(int index) const {
  if (index < 0 || index >= d->ncols) throw Error(QStringLiteral("字段序号超出范围：%1").arg(index), d->sql);
  if ((d->state == State::Edit || d->state == State::Insert) && d->modified[index]) return d->buffer[index];
  if (d->cur < 0) return QVariant();
  return d->read(d->cur, index);
}

QVariant Query::valueAt(int row, int index) const {
  if (row < 0 || row >= d->nrows || index < 0 || index >= d->ncols) return QVariant();
  if ((d->state == State::Edit || d->state == State::Insert) && row == d->cur && d->modified[index])
    return d->buffer[index];
  return d->read(row, index);
}

bool Query::isNull(const QString& field) const {
  const int col = d->need(field);
  if (const Impl::RawCell* r = d->plainCell(col)) return r->type == SQLITE_NULL;
  return value(col).isNull();
}

QString displayText(const QVariant& v) {
  if (v.isNull()) return QString();
  switch (v.typeId()) {
    case QMetaType::QDate:
      return datetext::dateText(v.toDate());
    case QMetaType::QDateTime:
      return datetext::dateTimeText(v.toDateTime());
    case QMetaType::Bool:
      return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
      return QString::number(v.toDouble(), 'g', 15);
    default:
      return v.toString();
  }
}

// The typed getters read a stored number or text straight from its cell, giving what they give
// for the value presentValue() makes of it; the rarer cases (text read as a number, dates of
// columns without a date kind, blobs) go through that value.
namespace {
// A stored real as presentValue() presents it: a whole number in an integer column as an integer.
bool wholeInIntegerColumn(double dv, ColumnKind kind) {
  return kind == ColumnKind::Integer && dv == static_cast<double>(static_cast<qlonglong>(dv));
}

// A stored NULL, whole or real number as the number asFloat and asMoney read (0 for NULL, 0 or 1
// in a Bool column); false for text and blobs, which go their own ways.
template <typename Cell>
bool storedNumber(const Cell& r, ColumnKind kind, double* out) {
  switch (r.type) {
    case SQLITE_NULL:
      *out = 0;
      return true;
    case SQLITE_INTEGER:
      *out = kind == ColumnKind::Bool ? (r.i != 0 ? 1 : 0) : static_cast<double>(r.i);
      return true;
    case SQLITE_FLOAT:
      *out = kind == ColumnKind::Bool ? (r.d != 0 ? 1 : 0) : r.d;
      return true;
    default:
      return false;
  }
}

// A stored cell as the amount asMoney reads; false where the cell's presented value decides.
template <typename Cell>
bool storedMoney(const Cell& r, ColumnKind kind, Money* out) {
  double n = 0;
  if (storedNumber(r, kind, &n)) {
    *out = Money::fromYuan(n);
    return true;
  }
  if (r.type != SQLITE_TEXT || kind == ColumnKind::Date || kind == ColumnKind::Bool) return false;
  *out = Money::fromText(QString::fromUtf8(r.p, static_cast<qsizetype>(r.len)));
  return true;
}
}  // namespace

QString Query::asString(const QString& field) const {
  const int col = d->need(field);
  if (const Impl::RawCell* r = d->plainCell(col)) {
    const ColumnKind kind = d->kinds()[col];
    switch (r->type) {
      case SQLITE_NULL:
        return QString();
      case SQLITE_INTEGER:
        if (kind == ColumnKind::Bool) return r->i != 0 ? QStringLiteral("True") : QStringLiteral("False");
        return QString::number(r->i);
      case SQLITE_FLOAT:
        if (kind == ColumnKind::Bool) return r->d != 0 ? QStringLiteral("True") : QStringLiteral("False");
        if (wholeInIntegerColumn(r->d, kind)) return QString::number(static_cast<qlonglong>(r->d));
        return QString::number(r->d, 'g', 15);
      case SQLITE_TEXT:
        if (kind != ColumnKind::Date && kind != ColumnKind::Bool) return textOf(r->p, r->len);
        break;
      default:
        break;
    }
  }
  return displayText(value(col));
}

qlonglong Query::asInt(const QString& field) const {
  const int col = d->need(field);
  if (const Impl::RawCell* r = d->plainCell(col)) {
    const ColumnKind kind = d->kinds()[col];
    switch (r->type) {
      case SQLITE_NULL:
        return 0;
      case SQLITE_INTEGER:
        if (kind == ColumnKind::Bool) return r->i != 0 ? 1 : 0;
        return r->i;
      case SQLITE_FLOAT:
        if (kind == ColumnKind::Bool) return r->d != 0 ? 1 : 0;
        if (wholeInIntegerColumn(r->d, kind)) return static_cast<qlonglong>(r->d);
        return static_cast<qlonglong>(std::nearbyint(r->d));
      default:
        break;
    }
  }
  const QVariant v = value(col);
  if (v.isNull()) return 0;
  switch (v.typeId()) {
    case QMetaType::LongLong:
      return v.toLongLong();
    case QMetaType::Bool:
      return v.toBool() ? 1 : 0;
    case QMetaType::Double:
      return static_cast<qlonglong>(std::nearbyint(v.toDouble()));
    default: {
      bool ok = false;
      const QString t = v.toString().trimmed();
      const qlonglong i = t.toLongLong(&ok);
      if (ok) return i;
      const double dv = t.toDouble(&ok);
      return ok ? static_cast<qlonglong>(std::nearbyint(dv)) : 0;
    }
  }
}

double Query::asFloat(const QString& field) const {
  const int col = d->need(field);
  double n = 0;
  if (const Impl::RawCell* r = d->plainCell(col); r && storedNumber(*r, d->kinds()[col], &n)) return n;
  const QVariant v = value(col);
  if (v.isNull()) return 0;
  if (v.typeId() == QMetaType::QString) return v.toString().trimmed().toDouble();
  return v.toDouble();
}

bool Query::asBool(const QString& field) const {
  const int col = d->need(field);
  if (const Impl::RawCell* r = d->plainCell(col)) {
    if (r->type == SQLITE_NULL) return false;
    if (r->type == SQLITE_INTEGER) return r->i != 0;
  }
  const QVariant v = value(col);
  if (v.isNull()) return false;
  if (v.typeId() == QMetaType::QString) {
    const QString t = v.toString().trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("-1");
  }
  return v.toBool();
}

QDate Query::asDate(const QString& field) const {
  const int col = d->need(field);
  if (const Impl::RawCell* r = d->plainCell(col)) {
    if (r->type == SQLITE_NULL) return QDate();
    datetext::Stamp s;
    // A date column's text that reads as a date is that date (with or without its time).
    if (r->type == SQLITE_TEXT && d->kinds()[col] == ColumnKind::Date && datetext::parse(r->p, r->len, &s))
      return QDate(s.year, s.month, s.day);
  }
  const QVariant v = value(col);
  if (v.typeId() == QMetaType::QDate) return v.toDate();
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
  if (v.typeId() == QMetaType::QString) {
    datetext::Stamp s;
    if (datetext::parse(v.toString(), &s)) return QDate(s.year, s.month, s.day);
  }
  return QDate();
}

QDateTime Query::asDateTime(const QString& field) const {
  const int col = d->need(field);
  if (const Impl::RawCell* r = d->plainCell(col); r && r->type == SQLITE_NULL) return QDateTime();
  const QVariant v = value(col);
  if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
  if (v.typeId() == QMetaType::QString) {
    datetext::Stamp s;
    if (datetext::parse(v.toString(), &s))
      return localDateTime(QDate(s.year, s.month, s.day), s.hour, s.minute, s.second);
  }
  return QDateTime();
}

Money Query::asMoney(const QString& field) const {
  const int col = d->need(field);
  Money m;
  if (const Impl::RawCell* r = d->plainCell(col); r && storedMoney(*r, d->kinds()[col], &m)) return m;
  return Money::fromVariant(value(col));
}

Money Query::moneyAt(int row, int index) const {
  if (row < 0 || row >= d->nrows || index < 0 || index >= d->ncols) return Money();
  Money m;
  if (const Impl::RawCell* r = d->plainCellAt(row, index); r && storedMoney(*r, d->kinds()[index], &m)) return m;
  return Money::fromVariant(valueAt(row, index));
}

std::vector<Money> Query::moneySums(const std::vector<int>& indexes) const {
  std::vector<Money> totals(indexes.size());
  const bool editing = d->state == State::Edit || d->state == State::Insert;
  for (int row = 0; row < d->nrows; ++row) {
    const Impl::RawCell* cells = d->rowAt[size_t(d->order[size_t(row)])];
    const bool plainRow = !editing || row != d->cur;
    for (size_t k = 0; k < indexes.size(); ++k) {
      const int col = indexes[k];
      if (col < 0 || col >= d->ncols) continue;
      const Impl::RawCell& c = cells[col];
      const quint32 slot = Impl::slotOf(c);
      // The stored numbers of a row as read, summed in place; whatever else as moneyAt reads it.
      if (plainRow && (slot == 0 || slot == Impl::kReadOnce) && d->kinds()[size_t(col)] != ColumnKind::Bool) {
        if (c.type == SQLITE_NULL) continue;
        if (c.type == SQLITE_INTEGER || c.type == SQLITE_FLOAT) {
          totals[k] += Money::fromYuan(c.type == SQLITE_INTEGER ? static_cast<double>(c.i) : c.d);
          continue;
        }
      }
      totals[k] += moneyAt(row, col);
    }
  }
  return totals;
}

// ---------------------------------------------------------------- editing

QString Query::tableName() const {
  if (!d->tr || d->tr->table.isEmpty() || !d->tr->rowidColumn || !d->c) return QString();
  const TableInfo* t = d->c->d->table(d->tr->table);
  return t->exists ? t->name : QString();
}

void Query::edit() {
  if (d->state == State::Edit || d->state == State::Insert) return;
  if (d->state == State::Inactive) throw Error(QStringLiteral("数据集未打开"), d->sql);
  if (d->cur < 0) throw Error(QStringLiteral("数据集没有记录可以修改"), d->sql);
  d->writableTable();
  d->buffer.assign(d->ncols, QVariant());
  d->modified.assign(d->ncols, 0);
  d->state = State::Edit;
}

void Query::insert() {
  if (d->state == State::Edit || d->state == State::Insert) post();
  if (d->state == State::Inactive) throw Error(QStringLiteral("数据集未打开"), d->sql);
  d->writableTable();
  d->appendRow();
  d->rowids.push_back(0);
  ++d->nrows;
  d->cur = d->nrows - 1;
  d->bof = d->eof = false;
  d->buffer.assign(d->ncols, QVariant());
  d->modified.assign(d->ncols, 0);
  d->state = State::Insert;
}

namespace {
// A value as it is written to a column of the given kind.
QVariant storedValue(const QVariant& v, ColumnKind kind) {
  if (v.isNull() || !v.isValid()) return QVariant();
  switch (kind) {
    case ColumnKind::Bool:
      if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        if (t.isEmpty()) return QVariant();
        return QVariant(t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("-1") ? 1 : 0);
      }
      return QVariant(v.toBool() ? 1 : 0);
    case ColumnKind::Date:
      if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty()) return QVariant();
        return datetext::normalize(t);
      }
      return v;
    case ColumnKind::Integer:
    case ColumnKind::Real:
      if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()) return QVariant();
      return v;
    default:
      return v;
  }
}

// Binds a value as it is written to a column of the given kind; values that go in as they are
// are bound without a copy.
void bindStored(sqlite3_stmt* st, int index, const QVariant& v, ColumnKind kind) {
  if (kind == ColumnKind::Bool || kind == ColumnKind::Date ||
      ((kind == ColumnKind::Integer || kind == ColumnKind::Real) && v.typeId() == QMetaType::QString)) {
    bindValue(st, index, storedValue(v, kind));
    return;
  }
  bindValue(st, index, v);
}
}  // namespace

void Query::setValue(const QString& field, const QVariant& value) {
  const int col = d->need(field);
  if (d->state == State::Browse) edit();
  if (d->state != State::Edit && d->state != State::Insert)
    throw Error(QStringLiteral("数据集不在编辑状态"), d->sql);
  d->buffer[col] = value;
  d->modified[col] = 1;
}

WriteStatements& Query::Impl::writer(const TableInfo* t) {
  std::shared_ptr<WriteStatements>& w = tr->writes;
  const quint64 schema = c->d->schemaGeneration;
  if (w && w->schema == schema && w->columns == cols) return *w;
  auto made = std::make_shared<WriteStatements>();
  made->schema = schema;
  made->columns = cols;
  made->tableColumn.assign(ncols, -1);
  QByteArray sel = "SELECT ";
  for (int i = 0; i < ncols; ++i) {
    const int tc = t->find(names()[i]);
    made->tableColumn[i] = tc;
    if (tc < 0) continue;
    if (!made->rereadCols.empty()) sel += ',';
    sel += '"' + names()[i].toUtf8() + '"';
    made->rereadCols.push_back(i);
    made->rereadKinds.push_back(kinds()[i] != ColumnKind::Unknown ? kinds()[i] : t->kinds[tc]);
  }
  made->reread = sel + " FROM \"" + t->name.toUtf8() + "\" WHERE rowid=?1";
  w = std::move(made);
  return *w;
}

WriteStatements::Write& Query::Impl::writeSql(WriteStatements& w, const TableInfo* t, int how,
                                              const std::vector<int>& fields) {
  std::vector<char> written(ncols, 0);
  for (int i : fields) written[i] = 1;
  for (auto it = w.writes.begin(); it != w.writes.end(); ++it) {
    if (it->how != how || it->fields != written) continue;
    std::rotate(it, it + 1, w.writes.end());
    return w.writes.back();
  }
  const QByteArray table = '"' + t->name.toUtf8() + '"';
  QByteArray sql;
  if (how == 0) {
    sql = "INSERT INTO " + table;
    if (fields.empty()) {
      sql += " DEFAULT VALUES";
    } else {
      QByteArray names, marks;
      for (size_t k = 0; k < fields.size(); ++k) {
        if (k) names += ',', marks += ',';
        names += '"' + this->names()[fields[k]].toUtf8() + '"';
        marks += '?' + QByteArray::number(static_cast<int>(k) + 1);
      }
      sql += " (" + names + ") VALUES (" + marks + ")";
    }
  } else {
    sql = "UPDATE " + table + " SET ";
    for (size_t k = 0; k < fields.size(); ++k) {
      if (k) sql += ',';
      sql += '"' + names()[fields[k]].toUtf8() + "\"=?" + QByteArray::number(static_cast<int>(k) + 1);
    }
    sql += how == 1 ? " WHERE id=?" : " WHERE rowid=?";
    sql += QByteArray::number(static_cast<int>(fields.size()) + 1);
  }
  // A dataset writes few sets of fields; the oldest gives way.
  if (w.writes.size() >= 8) w.writes.erase(w.writes.begin());
  WriteStatements::Write& added = w.writes.emplace_back();
  added.how = how;
  added.fields = std::move(written);
  added.sql = sql;
  return added;
}

bool Query::Impl::rereadWritten(const TableInfo* t, WriteStatements& w, WriteStatements::Write& write, int row) {
  if (write.rereadSql.isEmpty()) {
    QByteArray sel = "SELECT ";
    for (size_t i = 0; i < write.fields.size(); ++i) {
      if (!write.fields[i]) continue;
      if (!write.rereadCols.empty()) sel += ',';
      sel += '"' + names()[i].toUtf8() + '"';
      const int col = static_cast<int>(i);
      write.rereadCols.push_back(col);
      write.rereadKinds.push_back(kinds()[col] != ColumnKind::Unknown ? kinds()[col] : t->kinds[w.tableColumn[col]]);
    }
    write.rereadSql = sel + " FROM \"" + t->name.toUtf8() + "\" WHERE rowid=?1";
  }
  return rereadColumns(write.rereadStatement, write.rereadSql, write.rereadCols, write.rereadKinds, row);
}

bool Query::Impl::rereadColumns(KeptStatement& kept, const QByteArray& text, const std::vector<int>& columns,
                                const std::vector<ColumnKind>& readKinds, int row) {
  if (columns.empty()) return false;
  sqlite3_stmt* st = c->d->acquire(kept, text, sql);
  sqlite3_bind_int64(st, 1, rowids[row]);
  const bool found = sqlite3_step(st) == SQLITE_ROW;
  if (found) {
    // The row is stored as read, like the rows of an open: a field becomes a value when it is
    // first read, so a wide row written back costs little for the fields nobody reads.
    RawCell* cells = storedRow(order[row]);
    for (size_t k = 0; k < columns.size(); ++k) {
      const int col = columns[k];
      const int i = static_cast<int>(k);
      if (readKinds[k] != cols->kinds[col]) {
        cell(row, col) = readColumn(st, i, readKinds[k]);
        continue;
      }
      forgetCell(cells[col]);
      storeColumn(st, i, cells[col]);
    }
  }
  c->d->release(kept, text, st);
  return found;
}

void Query::post() {
  if (d->state != State::Edit && d->state != State::Insert) return;
  const TableInfo* t = d->writableTable();
  Connection& c = d->conn();
  WriteStatements& w = d->writer(t);
  std::vector<int> cols;
  for (int i = 0; i < d->ncols; ++i)
    if (d->modified[i] && w.tableColumn[i] >= 0) cols.push_back(i);
  auto kindOf = [&](int i) { return t->kinds[w.tableColumn[i]]; };
  // An update of a row nothing else can have touched reads back only what it wrote.
  WriteStatements::Write* updated = nullptr;
  if (d->state == State::Insert) {
    WriteStatements::Write& write = d->writeSql(w, t, 0, cols);
    sqlite3_stmt* st = c.d->acquire(write.statement, write.sql, d->sql);
    for (size_t k = 0; k < cols.size(); ++k)
      bindStored(st, static_cast<int>(k) + 1, d->buffer[cols[k]], kindOf(cols[k]));
    if (sqlite3_step(st) != SQLITE_DONE) {
      const QString msg = QString::fromUtf8(sqlite3_errmsg(c.handle()));
      const int code = sqlite3_extended_errcode(c.handle());
      c.d->release(write.statement, write.sql, st);
      throw Error(msg, d->sql, code);
    }
    c.d->release(write.statement, write.sql, st);
    d->rowids[d->cur] = sqlite3_last_insert_rowid(c.handle());
  } else {
    if (!cols.empty()) {
      const bool untouched = d->untouchedSinceRead();
      const int idCol = t->hasId ? fieldIndex(QStringLiteral("id")) : -1;
      const QVariant idValue = idCol >= 0 ? d->cell(d->cur, idCol) : QVariant();
      const bool byId = idCol >= 0 && !idValue.isNull();
      WriteStatements::Write& write = d->writeSql(w, t, byId ? 1 : 2, cols);
      sqlite3_stmt* st = c.d->acquire(write.statement, write.sql, d->sql);
      for (size_t k = 0; k < cols.size(); ++k)
        bindStored(st, static_cast<int>(k) + 1, d->buffer[cols[k]], kindOf(cols[k]));
      if (byId)
        bindValue(st, static_cast<int>(cols.size()) + 1, idValue);
      else
        sqlite3_bind_int64(st, static_cast<int>(cols.size()) + 1, d->rowids[d->cur]);
      if (sqlite3_step(st) != SQLITE_DONE) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(c.handle()));
        const int code = sqlite3_extended_errcode(c.handle());
        c.d->release(write.statement, write.sql, st);
        throw Error(msg, d->sql, code);
      }
      c.d->release(write.statement, write.sql, st);
      if (sqlite3_changes(c.handle()) == 0) throw Error(QStringLiteral("要修改的记录已不存在"), d->sql);
      if (untouched) updated = &write;
    }
  }
  // Table columns are read back so the row shows defaults and the stored form of dates;
  // unwritten fields (aliases, expressions) keep the edited value, as all do when the row
  // cannot be read back.
  const bool reread =
      !d->readBack ? false : updated ? d->rereadWritten(t, w, *updated, d->cur) : d->rereadRow(w, d->cur);
  d->seenChanges = sqlite3_total_changes64(c.handle());
  // The edit buffer is dropped below: its values move into the row.
  for (int i = 0; i < d->ncols; ++i)
    if (d->modified[i] && !(reread && w.tableColumn[i] >= 0)) d->cell(d->cur, i) = std::move(d->buffer[i]);
  d->buffer.clear();
  d->modified.clear();
  d->state = State::Browse;
}

void Query::setReadBackOnPost(bool on) { d->readBack = on; }

void Query::cancel() {
  if (d->state == State::Insert) {
    d->dropLastRow();
    d->rowids.pop_back();
    --d->nrows;
    d->cur = d->nrows - 1;
    d->eof = d->nrows == 0;
  }
  if (d->state == State::Edit || d->state == State::Insert) {
    d->buffer.clear();
    d->modified.clear();
    d->state = State::Browse;
  }
}

namespace {
// A value reduced to what it stores, so that a row read with and without its column kinds
// compares equal: numbers and booleans as numbers, dates as their sortable text.
QString comparable(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return QStringLiteral("\x01");
  switch (v.typeId()) {
    case QMetaType::Bool:
      return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return QString::number(v.toDouble(), 'g', 17);
    default:
      return displayText(v);
  }
}
}  // namespace

void Query::requireUnchanged() {
  if (d->state == State::Inactive || d->state == State::Insert || d->cur < 0) return;
  const TableInfo* t = d->writableTable();
  Connection& c = d->conn();
  WriteStatements& w = d->writer(t);
  if (w.rereadCols.empty()) return;
  sqlite3_stmt* st = c.d->acquire(w.rereadStatement, w.reread, d->sql);
  sqlite3_bind_int64(st, 1, d->rowids[d->cur]);
  bool same = sqlite3_step(st) == SQLITE_ROW;
  for (size_t k = 0; same && k < w.rereadCols.size(); ++k)
    same = comparable(readColumn(st, static_cast<int>(k), w.rereadKinds[k])) ==
           comparable(d->cell(d->cur, w.rereadCols[k]));
  c.d->release(w.rereadStatement, w.reread, st);
  if (!same) throw RowChanged(d->sql);
}

void Query::remove() {
  if (d->state == State::Insert) {
    cancel();
    return;
  }
  if (d->state == State::Edit) cancel();
  if (d->state != State::Browse || d->cur < 0) throw Error(QStringLiteral("数据集没有记录可以删除"), d->sql);
  const TableInfo* t = d->writableTable();
  Connection& c = d->conn();
  const int idCol = t->hasId ? fieldIndex(QStringLiteral("id")) : -1;
  const QVariant idValue = idCol >= 0 ? d->cell(d->cur, idCol) : QVariant();
  const bool byId = idCol >= 0 && !idValue.isNull();
  const QByteArray sql = "DELETE FROM \"" + t->name.toUtf8() + (byId ? "\" WHERE id=?1" : "\" WHERE rowid=?1");
  sqlite3_stmt* st = c.d->acquire(sql, d->sql);
  if (byId)
    bindValue(st, 1, idValue);
  else
    sqlite3_bind_int64(st, 1, d->rowids[d->cur]);
  if (sqlite3_step(st) != SQLITE_DONE) {
    const QString msg = QString::fromUtf8(sqlite3_errmsg(c.handle()));
    const int code = sqlite3_extended_errcode(c.handle());
    c.d->release(sql, st);
    throw Error(msg, d->sql, code);
  }
  c.d->release(sql, st);
  d->eraseRow(d->cur);
  d->rowids.erase(d->rowids.begin() + d->cur);
  --d->nrows;
  if (d->cur >= d->nrows) d->cur = d->nrows - 1;
  d->eof = d->nrows == 0;
  d->bof = d->nrows == 0;
}

}  // namespace db
