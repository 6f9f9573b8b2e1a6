/*
 * Runs posted jobs one after another on a single background thread, which creates the connection
 * for the first job and frees it at the end. Jobs reach the thread as queued calls on context_, an
 * object living there. One mutex guards the job count, the stop flag and the back-off times, which
 * a job changes through its Link.
 */
#include "lodgehome/core/service_worker.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include "lodgehome/core/online_service.h"
#include "platform/remote/connection.h"

namespace {
// Milliseconds since the first call, so changing the system clock does not disturb the back-off.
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
  thread_ = new QThread;
  thread_->setObjectName(QStringLiteral("online service"));
  context_ = new QObject;
  context_->moveToThread(thread_);
  thread_->start();
}

ServiceWorker::~ServiceWorker() {
  {
    QMutexLocker lock(&mutex_);
    // Set before the blocking call below, so that jobs still queued ahead of it skip their work.
    // The destructor must run on another thread than the worker, or that call would deadlock.
    stopping_ = true;
  }
  // The connection belongs to the worker thread: it is closed and freed there, after the job
  // that is running.
  QMetaObject::invokeMethod(
      context_, [this] { connection_.reset(); delete context_; }, Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
  delete thread_;
}

void ServiceWorker::post(Job job) {
  {
    QMutexLocker lock(&mutex_);
    // Counted before queueing, so waitIdle called right after post already sees the job.
    ++pending_;
  }
  QMetaObject::invokeMethod(
      context_,
      [this, job = std::move(job)] {
        bool stopping;
        {
          QMutexLocker lock(&mutex_);
          stopping = stopping_;
        }
        if (!stopping) {
          if (!connection_) connection_ = std::make_unique<remote::Connection>();
          Link link(*this, *connection_);
          try {
            job(link);
          } catch (...) {
            // A job reports through what it leaves behind; nothing escapes the worker.
          }
        }
        QMutexLocker lock(&mutex_);
        --pending_;
        idleChanged_.wakeAll();
      },
      Qt::QueuedConnection);
}

bool ServiceWorker::waitIdle(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  QMutexLocker lock(&mutex_);
  // A wake-up means that one job ended, not that none is left. The deadline covers the whole wait.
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
  // With 1000 and 5000 the pauses run 1000, 2000, 4000, 5000, 5000 until a success resets them.
  backoffMs_ = backoffMs_ == 0 ? firstBackoffMs_ : std::min(backoffMs_ * 2, longestBackoffMs_);
  retryAt_ = steadyNow() + backoffMs_;
}

void ServiceWorker::noteSuccess() {
  QMutexLocker lock(&mutex_);
  backoffMs_ = 0;
  retryAt_ = 0;
}

// During a pause this returns false without trying. A connection made does not end the back-off
// series; succeeded() does.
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
