#pragma once
// Batch approval of every money document of a date range: check-ins, expenses, other income,
// booking deposits, check-outs, paid bills and extra fees get this operator as approver.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QList>
#include <functional>

#include "common/engine/app_state.h"

class DataModule;

namespace batch {

// One kind of money document batch approval stamps: its table, the rows of the kind (the text
// after "where", before the date range), the column holding its date, and its name in messages.
struct ApprovalKind {
  const char* table;
  const char* condition;
  const char* dateColumn;
  const char* label;
};
// The kinds in the order they are stamped; lodgehome's parking fees (cw_sf) come third.
QList<ApprovalKind> ApprovalKindsOf(ProductKind product);

struct ApprovalResult {
  bool refused = false;   // the range was refused (message says why); nothing written
  QString message;
  int approved = 0;       // rows stamped
  QStringList failures;   // kinds that could not be stamped, with the reason
  // The closing message.
  QString summary() const;
};

// Stamps js_man (the operator) and js_date (today) on every document of the kinds whose date
// lies in [from, to], skipping rows that carry an approver already (an operator's approval or the
// head-office upload's "上传" lock). Each kind is stamped whole or not at all; progress is called
// after each kind with (done, number of kinds).
ApprovalResult BatchApprove(DataModule& dm, const QDate& from, const QDate& to, const QList<ApprovalKind>& kinds,
                            const std::function<void(int, int)>& progress = {});
// The same over the kinds of the data module's product.
ApprovalResult BatchApprove(DataModule& dm, const QDate& from, const QDate& to,
                            const std::function<void(int, int)>& progress = {});

}  // namespace batch
