/*
 * Publishes vacant houses in batches, split between timer ticks, which do all the database work,
 * and a job posted to the service worker, which does all the network work. Both sides share a
 * Batch behind a mutex: the job appends answers and finally sets finished, and the ticks take
 * answers out and drop the batch once it is finished and empty. A new batch starts only when none
 * is held and the worker is not backing off.
 */
#include "lodgehome/online/vacant_publisher.h"

#include <QMutex>

#include "lodgehome/online/online_service.h"
#include "lodgehome/online/service_worker.h"
#include "lodgehome/online/web_promotion.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

// What the worker hands back: each listing with its answer, the sending moment, and whether the
// worker is through.
struct VacantHousePublisher::Batch {
  struct Answer {
    Listing listing;
    ListingReply reply;
    QDateTime sentAt;
  };
  QMutex mutex;
  QList<Answer> answers;
  bool finished = false;
};

VacantHousePublisher::VacantHousePublisher(db::Connection& db, OnlineState& state, ServiceWorker& worker)
    : db_(db), state_(state), worker_(worker) {}

VacantHousePublisher::~VacantHousePublisher() = default;

void VacantHousePublisher::recordAnswers() {
  QList<Batch::Answer> answers;
  bool finished;
  {
    QMutexLocker lock(&batch_->mutex);
    const qsizetype n = std::min<qsizetype>(recordsPerTick_, batch_->answers.size());
    answers = batch_->answers.mid(0, n);
    batch_->answers.remove(0, n);
    // Both conditions are needed: with 250 answers and 100 per tick, the batch must outlive the
    // worker's job until the third tick has taken the last 50.
    finished = batch_->finished && batch_->answers.isEmpty();
  }
  // One commit for the tick's answers; each house is stamped and logged together or not at all.
  // What is not recorded is offered again on a later tick.
  try {
    db::Transaction tick(db_);
    for (const Batch::Answer& a : answers) {
      if (a.reply.kind == ListingReply::Accepted) {
        // Caught per house, so one failed record does not lose the tick's other answers.
        try {
          RecordPublished(db_, a.listing, a.sentAt);
        } catch (const db::Error&) {
        }
      }
    }
    tick.commit();
  } catch (const db::Error&) {
  }
  // Refusals are kept only in memory; failed answers are noted nowhere, so those houses are
  // selected again.
  for (const Batch::Answer& a : answers) {
    if (a.reply.kind == ListingReply::Refused) refusedToday_.insert(a.listing.houseId);
  }
  if (finished) batch_.reset();
}

bool VacantHousePublisher::PublishVacantHouses() {
  if (batch_) {
    recordAnswers();
    if (batch_) return true;
  }
  if (worker_.inBackoff()) return true;
  const QDate today = Clock::today();
  if (refusedDay_ != today) {
    refusedToday_.clear();
    refusedDay_ = today;
  }

  QList<Listing> listings;
  try {
    // A null date satisfies neither comparison of the select below, so a house never published
    // would be missed without this early date.
    db_.execute(QStringLiteral(
        "update baseinfo set www_date='2000-01-01' where flag=4 and expand10=false and www_date is null"));
    db::Query houses(&db_);
    // Leaves out just the houses stamped today, whatever the time: if today is the 10th, stamps
    // before the 10th or from the 11th on match.
    houses.open(QStringLiteral("select %3 from baseinfo where flag=4 and expand10=false and title<>'' and "
                               "(www_date<#%1# or www_date>=#%2#) order by id")
                    .arg(today.toString(Qt::ISODate), today.addDays(1).toString(Qt::ISODate), kListingColumns));
    for (; !houses.eof(); houses.next()) {
      if (!refusedToday_.contains(houses.asInt(QStringLiteral("id")))) listings << ListingFromRow(houses);
    }
  } catch (const db::Error&) {
    return true;  // the data file is busy: the next tick tries again
  }
  if (listings.isEmpty()) return false;

  auto batch = std::make_shared<Batch>();
  batch_ = batch;
  const ServiceEndpoint endpoint = state_.endpoint;
  const QString city = state_.ServiceCity;
  // The job works on copies and its own share of the batch, so it touches neither db_ nor state_.
  worker_.post([batch, listings, endpoint, city](ServiceWorker::Link& link) {
    QString cityArg = city;
    const bool connected = link.connect(endpoint);
    bool usable = connected;
    bool anyFailed = false;
    for (const Listing& listing : listings) {
      // Starts as Failed, which stands for every house left unsent after a failed connect or a
      // broken link.
      Batch::Answer a{listing, {ListingReply::Failed, QString()}, Clock::now()};
      if (usable) {
        bool broken = false;
        a.reply = SendListing(link.connection(), listing, cityArg, a.sentAt, &broken);
        if (a.reply.kind == ListingReply::Failed) anyFailed = true;
        if (broken) usable = false;
      }
      // Locked only after the send, so a tick never waits for the network here.
      QMutexLocker lock(&batch->mutex);
      batch->answers << a;
    }
    // A failed connection has started its back-off already.
    if (connected) {
      // A refusal is still an answer from the service and counts as success; a single failed send
      // marks the whole batch as failed.
      if (anyFailed) link.failed();
      else link.succeeded();
    }
    // Set last, after the link's result is reported, so the tick that drops this batch already
    // sees the back-off.
    QMutexLocker lock(&batch->mutex);
    batch->finished = true;
  });
  return true;
}
