#pragma once
// The thread on which lodgehome's unattended service work runs (the publishing timer's batches,
// tenant uploads), so that no window waits on the network. Jobs run one after the other on the
// worker's own connection, made on demand. After a failure to reach the service the worker
// waits before trying again (5 s, doubling up to 5 min); meanwhile jobs that need the link are
// told at once that it is not there.
#include <QMutex>
#include <QWaitCondition>
#include <deque>
#include <functional>
#include <memory>

#include "lodgehome/online/online_state.h"

class QThread;

namespace remote {
class Connection;
}

class ServiceWorker {
 public:
  ServiceWorker();
  // Waits for the job that is running; jobs not yet started are dropped.
  ~ServiceWorker();
  ServiceWorker(const ServiceWorker&) = delete;
  ServiceWorker& operator=(const ServiceWorker&) = delete;

  // What a job is given: the worker's link, connected on demand.
  class Link {
   public:
    // Connected to the endpoint? False during the back-off after a failure, and when the attempt
    // fails (which starts a back-off).
    bool connect(const ServiceEndpoint& endpoint);
    remote::Connection& connection() { return connection_; }
    // True during the back-off: a job may skip its preparations.
    bool isResting() const;
    // A call failed in a way that means the service is not working: start a back-off.
    void failed();
    // A call went through: the service works again.
    void succeeded();

   private:
    friend class ServiceWorker;
    Link(ServiceWorker& owner, remote::Connection& c) : owner_(owner), connection_(c) {}
    ServiceWorker& owner_;
    remote::Connection& connection_;
  };
  using Job = std::function<void(Link&)>;

  // Queues the job; returns at once.
  void post(Job job);
  // Waits until no job is queued or running; false when the time ran out first.
  bool waitIdle(int timeoutMs);
  bool idle() const;

  // True while a failure is recent enough that the service is not tried again yet.
  bool inBackoff() const;
  // The first wait after a failure and the longest one (tests shorten them).
  void setBackoff(int firstMs, int longestMs);

 private:
  void run();
  void noteFailure();
  void noteSuccess();

  QThread* thread_ = nullptr;
  mutable QMutex mutex_;
  QWaitCondition jobAdded_;
  QWaitCondition idleChanged_;
  std::deque<Job> queue_;
  int pending_ = 0;
  bool stopping_ = false;
  qint64 retryAt_ = 0;  // msecs since epoch (steady enough for a back-off)
  int firstBackoffMs_ = 5000;
  int longestBackoffMs_ = 300000;
  int backoffMs_ = 0;
};
