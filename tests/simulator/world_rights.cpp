// An operator without the right a window's save needs (the data right or settling)
// runs one of the money windows: its save is refused, and the file stays as it was.
#include "simulator/world.h"
#include "simulator/world_outcomes.h"

#include "common/engine/dm_api.h"
#include "platform/db/db.h"

namespace sim {

namespace {

enum class Right { Data, Settle };

struct Guarded {
  Kind kind;
  Right right;
};

// The commands whose save asks for a right of the operator, with that right.
const Guarded kGuarded[] = {
    {Kind::CheckIn, Right::Data},          {Kind::CheckInTyped, Right::Data},
    {Kind::CorrectCheckin, Right::Data},   {Kind::CorrectStayRecord, Right::Data},
    {Kind::DeleteCheckin, Right::Data},    {Kind::DeleteEndedStay, Right::Data},
    {Kind::DeferredPayment, Right::Data},  {Kind::CheckOut, Right::Data},
    {Kind::MoveTenancy, Right::Data},      {Kind::ChangeTenant, Right::Data},
    {Kind::ExtraFee, Right::Data},         {Kind::QuickImport, Right::Data},
    {Kind::Book, Right::Data},             {Kind::OffsetBooking, Right::Data},
    {Kind::CorrectCheckoutRecord, Right::Data}, {Kind::CorrectReading, Right::Data},
    {Kind::SharedMeter, Right::Data},      {Kind::ParkingFee, Right::Data},
    {Kind::Pay, Right::Data},              {Kind::OpenBillTerms, Right::Data},
    {Kind::DeleteOpenBill, Right::Data},   {Kind::CorrectPaidBill, Right::Data},
    {Kind::Settle, Right::Settle},
};

bool& rightOf(AppState& s, Right r) {
  switch (r) {
    case Right::Settle: return s.RightSettleCharges;
    case Right::Data: break;
  }
  return s.RightDataOperation;
}

const char* rightName(Right r) {
  switch (r) {
    case Right::Settle: return "settling";
    case Right::Data: break;
  }
  return "data";
}

}  // namespace

Outcome World::withoutRight(const Command& c) {
  const Guarded& g = kGuarded[c.a % std::size(kGuarded)];
  // The window's own draws from the other numbers of the command.
  Command inner{g.kind, c.b, c.c, c.d, c.a / int(std::size(kGuarded))};
  AppState& state = dm_->appState();
  bool& right = rightOf(state, g.right);
  right = false;
  Outcome o;
  try {
    o = run(inner);
  } catch (const db::Error& e) {
    // A save that refuses by throwing (the quick import's): its window shows the message.
    rightOf(dm_->appState(), g.right) = true;
    return refused(e.message());
  } catch (...) {
    rightOf(dm_->appState(), g.right) = true;
    throw;
  }
  // The other operator's command may have swapped the modules and back: the same module again.
  rightOf(dm_->appState(), g.right) = true;
  const QString what = QStringLiteral("%1 without the %2 right: ").arg(QLatin1String(KindName(g.kind)),
                                                                     QLatin1String(rightName(g.right)));
  if (o.status == Outcome::Status::Done)
    otherViolations_.push_back({QStringLiteral("an operator without the right a save needs saves nothing"),
                                QLatin1String(KindName(g.kind)), QStringLiteral("refused"), o.what});
  o.what.prepend(what);
  return o;
}

}  // namespace sim
