#include "platform/db/checkpointer.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

namespace db {

Checkpointer::Checkpointer(QByteArray file) : file_(std::move(file)) {}

Checkpointer::~Checkpointer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wanted_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void Checkpointer::install(sqlite3* h) { sqlite3_wal_hook(h, &Checkpointer::onCommit, this); }

namespace {
// Copies what it can without waiting for readers or the writer; what is left waits for the next
// copy.
void copyBack(sqlite3* h, const char* database) {
  sqlite3_wal_checkpoint_v2(h, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}
}  // namespace

int Checkpointer::onCommit(void* self, sqlite3* h, const char* database, int pages) {
  auto* c = static_cast<Checkpointer*>(self);
  // Attached files are copied back as SQLite would do on its own.
  const bool main = std::strcmp(database, "main") == 0;
  if (main) ++c->fileCommits_;
  bool failed = false;
  if (main) {
    std::lock_guard<std::mutex> lock(c->mutex_);
    failed = c->failed_;
  }
  if (!main || failed) {
    if (pages >= kBackgroundPages) copyBack(h, database);
  } else if (pages >= kForegroundPages) {
    // The thread's copy in progress is waited for, and the thread waits for this one.
    {
      std::unique_lock<std::mutex> lock(c->mutex_);
      c->copied_.wait(lock, [c] { return !c->copying_; });
      c->foreground_ = true;
    }
    copyBack(h, database);
    {
      std::lock_guard<std::mutex> lock(c->mutex_);
      c->foreground_ = false;
    }
    c->wanted_.notify_one();
  } else if (pages >= kBackgroundPages) {
    c->wake();
  }
  return SQLITE_OK;
}

void Checkpointer::wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    pending_ = true;
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wanted_.notify_one();
}

void Checkpointer::run() {
  sqlite3* h = nullptr;
  // The thread's own connection, used by this thread alone; it never writes rows.
  if (sqlite3_open_v2(file_.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
      sqlite3_exec(h, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(h);
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = true;
    return;
  }
  sqlite3_wal_autocheckpoint(h, 0);
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wanted_.wait(lock, [this] { return (pending_ && !foreground_) || stopping_; });
      if (stopping_) break;
      pending_ = false;
      copying_ = true;
    }
    copyBack(h, "main");
    {
      std::lock_guard<std::mutex> lock(mutex_);
      copying_ = false;
    }
    copied_.notify_all();
  }
  sqlite3_close_v2(h);
}

}  // namespace db
