#pragma once
// Whether anything was written to the data file between two moments, as one connection can tell.
#include <QtGlobal>

namespace db {

class Connection;

// What had been written when the mark was taken: commits of other connections (and programs) to
// the file, and the rows this connection changed. Two equal marks mean that nothing was written in
// between, so rows read after the first mark are still as they were at the second.
struct ChangeMark {
  qlonglong others = -1;
  qlonglong own = -1;
  bool isValid() const { return others >= 0 && own >= 0; }
  friend bool operator==(const ChangeMark& a, const ChangeMark& b) {
    return a.isValid() && a.others == b.others && a.own == b.own;
  }
};

ChangeMark CurrentChangeMark(Connection& connection);

// What had been committed to the data file itself, by this connection or another one: the
// connection's private work tables (temporary tables) and writes not yet committed do not count.
// For figures read outside a transaction, to tell whether they still hold.
ChangeMark CommittedFileMark(Connection& connection);

}  // namespace db
