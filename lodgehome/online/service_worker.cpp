#include "lodgehome/online/service_worker.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include "lodgehome/online/online_service.h"
#include "platform/remote/connection.h"

namespace {
qint64 steadyNow() {
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return clock.elapsed();
}
}  // namespace

ServiceWorker::ServiceWorker() {
  // Jobs are taken from a queue of our own, not posted as events: a job that runs a local event
  // loop (the location page) then cannot start the next job inside itself.
  thread_ = QThread::create([this] { run(); });
  thread_->setObjectName(QStringLiteral("online service"));
  thread_->start();
}

ServiceWorker::~ServiceWorker() {
  {
    QMutexLocker lock(&mutex_);
    stopping_ = true;
    pending_ -= int(queue_.size());
    queue_.clear();
    jobAdded_.wakeAll();
  }
  thread_->wait();
  delete thread_;
}

void ServiceWorker::run() {
  // The connection belongs to this thread: made, used and closed here.
  remote::Connection connection;
  Link link(*this, connection);
  for (;;) {
    Job job;
    {
      QMutexLocker lock(&mutex_);
      while (queue_.empty() && !stopping_) jobAdded_.wait(&mutex_);
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      job(link);
    } catch (...) {
      // A job reports through what it leaves behind; nothing escapes the worker.
    }
    QMutexLocker lock(&mutex_);
    --pending_;
    idleChanged_.wakeAll();
  }
}

void ServiceWorker::post(Job job) {
  QMutexLocker lock(&mutex_);
  if (stopping_) return;
  ++pending_;
  queue_.push_back(std::move(job));
  jobAdded_.wakeAll();
}

bool ServiceWorker::waitIdle(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  QMutexLocker lock(&mutex_);
  while (pending_ > 0) {
    if (!idleChanged_.wait(&mutex_, deadline)) return pending_ == 0;
  }
  return true;
}

bool ServiceWorker::idle() const {
  QMutexLocker lock(&mutex_);
  return pending_ == 0;
}

bool ServiceWorker::inBackoff() const {
  QMutexLocker lock(&mutex_);
  return retryAt_ > steadyNow();
}

void ServiceWorker::setBackoff(int firstMs, int longestMs) {
  QMutexLocker lock(&mutex_);
  firstBackoffMs_ = firstMs;
  longestBackoffMs_ = longestMs;
  backoffMs_ = 0;
  retryAt_ = 0;
}

void ServiceWorker::noteFailure() {
  QMutexLocker lock(&mutex_);
  backoffMs_ = backoffMs_ == 0 ? firstBackoffMs_ : std::min(backoffMs_ * 2, longestBackoffMs_);
  retryAt_ = steadyNow() + backoffMs_;
}

void ServiceWorker::noteSuccess() {
  QMutexLocker lock(&mutex_);
  backoffMs_ = 0;
  retryAt_ = 0;
}

bool ServiceWorker::Link::connect(const ServiceEndpoint& endpoint) {
  if (owner_.inBackoff()) return false;
  if (!ConnectOnDemand(connection_, endpoint)) {
    owner_.noteFailure();
    return false;
  }
  return true;
}

bool ServiceWorker::Link::isResting() const { return owner_.inBackoff(); }

void ServiceWorker::Link::succeeded() { owner_.noteSuccess(); }

void ServiceWorker::Link::failed() {
  owner_.noteFailure();
}
