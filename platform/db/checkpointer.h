#pragma once
// Copies the write-ahead log of a data file back into the file on a thread of its own, so that a
// save does not wait for the disk to flush the log and the file.
#include <QByteArray>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <atomic>

struct sqlite3;

namespace db {

class Checkpointer {
 public:
  // A log of this many pages wakes the thread.
  static constexpr int kBackgroundPages = 1000;
  // A log this long is copied back by the saving connection itself: the thread cannot keep up
  // with a stream of saves (the log starts again from its beginning only once it has been copied
  // back whole), and the log must not grow without bound.
  static constexpr int kForegroundPages = 2000;

  explicit Checkpointer(QByteArray file);
  // Waits for a copy in progress, then closes the thread's connection.
  ~Checkpointer();
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  // Takes over the automatic checkpoints of the saving connection h.
  void install(sqlite3* h);
  // How many of the saving connection's commits wrote pages of the data file (a transaction that
  // wrote nothing, or only temporary tables, is none).
  long long fileCommits() const { return fileCommits_.load(); }

 private:
  static int onCommit(void* self, sqlite3* h, const char* database, int pages);
  void wake();
  void run();

  const QByteArray file_;
  mutable std::mutex mutex_;
  std::condition_variable wanted_;
  bool pending_ = false;
  bool stopping_ = false;
  // The thread is copying; the saving connection is copying (the thread waits).
  bool copying_ = false;
  bool foreground_ = false;
  std::condition_variable copied_;
  // The thread could not open the file: the saving connection copies back at the usual bound.
  bool failed_ = false;
  std::atomic<long long> fileCommits_{0};
  std::thread thread_;
};

}  // namespace db
