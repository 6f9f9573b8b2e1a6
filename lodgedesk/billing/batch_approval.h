#pragma once
// Batch approval of every money document of a date range: check-ins, expenses, other income,
// booking deposits, check-outs, paid bills and extra fees get this operator as approver.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class DataModule;

namespace batch {

struct ApprovalResult {
  bool refused = false;   // the range was refused (message says why); nothing written
  QString message;
  int approved = 0;       // rows stamped
  QStringList failures;   // kinds that could not be stamped, with the reason
  // The closing message.
  QString summary() const;
};

// Stamps js_man (the operator) and js_date (today) on every document of the seven kinds whose
// date lies in [from, to], skipping rows that carry an approver already (an operator's approval
// or the head-office upload's "上传" lock). Each kind is stamped whole or not at all; progress is
// called after each kind with (done, 7).
ApprovalResult BatchApprove(DataModule& dm, const QDate& from, const QDate& to,
                            const std::function<void(int, int)>& progress = {});

}  // namespace batch
