#pragma once
// Raw SQLite statements for generating benchmark data quickly.
#include <sqlite3.h>

#include <QDate>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace {

void exec(sqlite3* h, const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(h, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n%s\n", msg ? msg : "?", sql);
    sqlite3_free(msg);
    std::exit(1);
  }
}

// A prepared insert with positional values.
class Insert {
 public:
  Insert(sqlite3* h, const char* sql) : h_(h) {
    if (sqlite3_prepare_v2(h, sql, -1, &st_, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s\n%s\n", sqlite3_errmsg(h), sql);
      std::exit(1);
    }
  }
  ~Insert() { sqlite3_finalize(st_); }
  Insert& i(int v) { sqlite3_bind_int(st_, ++n_, v); return *this; }
  Insert& f(double v) { sqlite3_bind_double(st_, ++n_, v); return *this; }
  Insert& t(const QString& v) {
    const QByteArray b = v.toUtf8();
    sqlite3_bind_text(st_, ++n_, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Insert& d(const QDate& v) { return v.isValid() ? t(v.toString(QStringLiteral("yyyy-MM-dd"))) : null(); }
  Insert& null() { sqlite3_bind_null(st_, ++n_); return *this; }
  void run() {
    if (sqlite3_step(st_) != SQLITE_DONE) {
      std::fprintf(stderr, "%s\n", sqlite3_errmsg(h_));
      std::exit(1);
    }
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    n_ = 0;
  }

 private:
  sqlite3* h_;
  sqlite3_stmt* st_ = nullptr;
  int n_ = 0;
};

// The generated let house number i (from 0): its code, its tenant, settling day and monthly rent.
struct GeneratedHouse {
  explicit GeneratedHouse(int i)
      : code(QStringLiteral("%1#%2").arg(i / 100 + 1).arg(i % 100 + 101)),
        name(QStringLiteral("客户%1").arg(i)),
        settleDay(i % 28 + 1),
        rent(800 + (i % 20) * 50) {}
  QString code;
  QString name;
  int settleDay;
  double rent;
};

// A generated document number: the prefix and n in seven digits ("Sfd0000012").
inline QString docNumber(const char* prefix, int n) {
  return QLatin1String(prefix) + QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
}

}  // namespace
