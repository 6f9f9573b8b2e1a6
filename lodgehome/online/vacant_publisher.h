#pragma once
// The main window's timer job: publishes the day's vacant houses unattended. A tick never waits
// on the network: it hands the houses to the service worker and, on a later tick, records what
// the service accepted. A refused house is not sent again that day; after a failure to reach
// the service no house is sent until the worker's back-off has passed.
#include <QDate>
#include <QSet>
#include <memory>

struct OnlineState;
class ServiceWorker;
namespace db {
class Connection;
}

class VacantHousePublisher {
 public:
  VacantHousePublisher(db::Connection& db, OnlineState& state, ServiceWorker& worker);
  ~VacantHousePublisher();

  // One tick. False: no titled vacant house is left to publish today; the timer goes off.
  bool PublishVacantHouses();
  // A batch is with the worker.
  bool busy() const { return bool(batch_); }
  // At most this many answers are recorded per tick, so a tick stays short.
  void setRecordsPerTick(int n) { recordsPerTick_ = n; }

 private:
  struct Batch;
  void recordAnswers();

  db::Connection& db_;
  OnlineState& state_;
  ServiceWorker& worker_;
  std::shared_ptr<Batch> batch_;
  QSet<qlonglong> refusedToday_;
  QDate refusedDay_;
  int recordsPerTick_ = 100;
};
