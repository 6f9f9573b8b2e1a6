#pragma once
// What a command reports, shared by the files that hold the world's commands.
#include "common/houses/ctr_baseinfo.h"
#include "simulator/world.h"

namespace sim {

// The base-data editor's form: the simulator has no buttons to switch.
class EditorForm final : public BaseEditForm {
 public:
  void ToggleEditControls(bool) override {}
  void FocusControl(QObject*) override {}
};

// Writes the row the query stands on into the same table of the head office's database, under
// `id` and `number`, kept by the branch's office column; what it held under either goes first.
void putAtHeadOffice(db::Connection& hq, const QString& table, const db::Query& row, qlonglong id,
                     const QString& number, const QString& branch);

inline Outcome done(const QString& what) {
  Outcome o;
  o.status = Outcome::Status::Done;
  o.what = what;
  return o;
}
inline Outcome refused(const QString& why) {
  Outcome o;
  o.status = Outcome::Status::Refused;
  o.what = why;
  return o;
}
inline Outcome nothing(const QString& why) {
  Outcome o;
  o.what = why;
  return o;
}
// An amount received of `due`: short (now and then by a yuan or less), exact or over by the choice.
inline Money received(Money due, int choice) {
  switch (choice % 4) {
    case 0: return (choice / 4) % 4 == 1 ? due - Money::fromFen(1 + choice % 100) : due - Money::fromYuan(50 + choice % 300);
    case 1: return due + Money::fromYuan(20 + choice % 200);
    default: return due;
  }
}

}  // namespace sim
