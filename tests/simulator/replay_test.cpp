// The command sequences the money simulator shrank its findings to, replayed on a fresh file of
// each program: every money invariant holds after every command.
#include <gtest/gtest.h>

#include <initializer_list>
#include <iostream>
#include <vector>

#include "simulator/world.h"

namespace {

using sim::Command;
using sim::Kind;
using sim::Program;

struct Replay {
  const char* name;
  sim::World::Setup setup;
  std::vector<Command> commands;
  std::vector<Program> programs = {Program::Desk, Program::Home};
};

const sim::World::Setup kPaidAtCheckin{false, false};
const sim::World::Setup kPaidLater{true, false};
const sim::World::Setup kPaidAtCheckinRentOnEveryBill = [] {
  sim::World::Setup s = kPaidAtCheckin;
  s.rentEveryBill = true;
  return s;
}();
const sim::World::Setup kPaidLaterRentOnEveryBill = [] {
  sim::World::Setup s = kPaidLater;
  s.rentEveryBill = true;
  return s;
}();

TEST(MoneyReplay, EveryInvariantHoldsAfterEveryCommand) {
  const Replay replays[] = {
      {"a room change keeps the stay's balance and sums",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0}, {Kind::MoveTenancy, 0, 0, 0, 0}}},
      {"an extra fee's corrected amount received moves the house",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0}, {Kind::ExtraFee, 0, 0, 0, 0}, {Kind::CorrectExtraFee, 0, 0, 0, 0}}},
      {"a bill without rent paid before the bill with the rent leaves the paid-until date",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 1, 0}, {Kind::Settle, 0, 0, 0, 0}, {Kind::ReadSingle, 0, 0, 0, 3}, {Kind::Pay, 3, 0, 0, 0}}},
      {"the data checks put a house paid by a bill without rent back to the end of the last rent period paid",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 1, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 3},
        {Kind::Pay, 3, 0, 0, 0},
        {Kind::DataChecks, 0, 0, 0, 0}}},
      {"a bill without rent charged by the batch before the bill with the rent leaves the paid-until date",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 1, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 3},
        {Kind::ChargeBatch, 2, 0, 0, 0}}},
      {"a reading a month past the paid-until date charges the fees of both months",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 0, 0}, {Kind::ReadSingle, 0, 0, 0, 3}},
       {Program::Desk}},
      {"an earlier paid bill under a later bill is not deleted",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::DeletePaidBill, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a paid bill of a deleted check-in corrected moves no house",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::DeleteCheckin, 0, 0, 0, 0},
        {Kind::CorrectPaidBill, 0, 0, 0, 0}}},
      {"a deleted paid bill takes back the rent it renewed",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::RenewRent, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::DeletePaidBill, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0}},
       {Program::Desk}},
      {"an extra fee taken the day after a bill was read and deleted leaves that bill's balance brought in",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::Advance, 0, 0, 0, 0},
        {Kind::ExtraFee, 0, 0, 0, 0},
        {Kind::DeleteExtraFee, 0, 0, 0, 0}}},
      {"a deleted bill paid before an earlier open bill returns the house to the last rent paid",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 15},
        {Kind::Pay, 3, 0, 0, 0},
        {Kind::DeletePaidBill, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a later bill without rent paid first leaves the earlier bill's renewal to the house",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 1, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 3},
        {Kind::Pay, 3, 0, 0, 0},
        {Kind::RenewRent, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0}}},
      {"a renewal rent on an open bill after a later bill was paid charges the bill's own months",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 3},
        {Kind::Pay, 3, 0, 0, 0},
        {Kind::RenewRent, 0, 0, 0, 0}}},
      {"a type change of a bill made while an earlier one is open charges after that one's months",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 6, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 3},
        {Kind::ChangeType, 3, 1, 0, 0},
        {Kind::ChangeType, 63, 0, 0, 0}}},
      {"a deleted paid bill takes back its renewal to that of the latest paid bill with rent",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 1, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::RenewRent, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 3},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::ChargeBatch, 0, 0, 0, 0},
        {Kind::DeletePaidBill, 1319, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0}}},
      {"a bill after a payment moved the settlement day to month end charges a step from the day after the last period",
       {false, true},
       {{Kind::RentStep, 766, 0, 2799, 0},
        {Kind::CheckIn, 958, 0, 4467, 3332},
        {Kind::ReadBatch, 0, 0, 0, 3},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a deleted payment that moved the settlement day to month end gives back the check-in's day",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 0, 8}, {Kind::Settle, 0, 0, 0, 0}, {Kind::Pay, 0, 0, 0, 0}, {Kind::DeletePaidBill, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a bill whose payment type was changed, charged by the batch, renews the stay's payment type",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::ChangeType, 0, 1, 0, 0},
        {Kind::ChargeBatch, 0, 0, 0, 0}}},
      {"the data checks' repair of one stay's settlement day leaves another stay's check-in day to its deleted payment",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 9},
        {Kind::CheckIn, 0, 1, 0, 9},
        {Kind::Settle, 1, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::DataChecks, 0, 1, 0, 0},
        {Kind::DeletePaidBill, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a later bill deleted after one batch charge paid two bills of its house leaves the earlier one's payment",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 3},
        {Kind::ChargeBatch, 3, 0, 0, 0},
        {Kind::DeletePaidBill, 1, 0, 0, 0}}},
      {"a corrected paid bill of a checked-out stay moves no later stay of its tenant moved on by a room change",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::CheckOut, 0, 0, 0, 0},
        {Kind::CheckIn, 0, 0, 1, 0},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::CorrectPaidBill, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a paid bill deleted after its stay moved away and back takes the house back to where the payment found it",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::DeletePaidBill, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a paid bill of a stay whose next house has a bill reading on from its dates stays",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::DeletePaidBill, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a batch reading with rent on every bill moves the paid-until date over the period it charges",
       kPaidLaterRentOnEveryBill,
       {{Kind::CheckIn, 0, 0, 1, 0}, {Kind::ReadBatch, 0, 0, 0, 0}},
       {Program::Home}},
      {"a yearly bill after an open bill charged the year's first month charges the eleven months it moves over",
       kPaidAtCheckinRentOnEveryBill,
       {{Kind::CheckIn, 0, 0, 14, 0}, {Kind::ReadBatch, 0, 0, 0, 0}, {Kind::RenewRent, 0, 0, 0, 0}, {Kind::Settle, 0, 0, 0, 0}},
       {Program::Home}},
      {"a check-out whose stay's open bill another operator deleted before its save changes nothing",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 5, 50, 0},
        {Kind::CheckOut, 0, 3, 7, 0, true, Kind::DeleteOpenBill, 0, 0, 0, 0},
        {Kind::CheckOut, 0, 3, 7, 0}}},
      {"a check-out whose stay's paid bill another operator deleted before its save changes nothing",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 5, 50, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::CheckOut, 0, 3, 7, 0, true, Kind::DeletePaidBill, 0, 0, 0, 0},
        {Kind::CheckOut, 0, 3, 7, 0}}},
      {"a bill after an open bill of the period, the settlement day moved on since, buys the whole period after it",
       kPaidAtCheckinRentOnEveryBill,
       {{Kind::Advance, 28233, 42472, 28222, 44141},
        {Kind::QuickImport, 45021, 65082, 34059, 14528},
        {Kind::ReadBatch, 62470, 14692, 37498, 15128},
        {Kind::DataChecks, 47101, 59621, 56767, 12143},
        {Kind::Settle, 59754, 2203, 48238, 3985}},
       {Program::Home}},
      {"a bill of the house's month after an open bill of a shorter period buys the whole period after it",
       kPaidAtCheckinRentOnEveryBill,
       {{Kind::CheckIn, 5468, 50, 16637, 19239},
        {Kind::ReadBatch, 13898, 9697, 10187, 3884},
        {Kind::RenewRent, 11865, 12120, 8987, 155},
        {Kind::Settle, 5695, 1654, 3378, 10328}},
       {Program::Home}},
      {"a deleted extra fee of an ended stay moves no house, the tenant's next stay on that house moved on",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ExtraFee, 0, 0, 1, 0},
        {Kind::CheckOut, 0, 0, 0, 0},
        {Kind::CheckIn, 0, 0, 0, 0},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::DeleteExtraFee, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a deleted paid bill of an ended stay moves no house, the tenant's next stay on that house moved on",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::Pay, 0, 1, 0, 0},
        {Kind::CheckOut, 0, 0, 0, 0},
        {Kind::CheckIn, 0, 0, 0, 0},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::DeletePaidBill, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a reading saved after another operator paid a bill that renewed the stay's type charges the period of that type",
       kPaidAtCheckinRentOnEveryBill,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::ChangeType, 0, 4, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 1, true, Kind::Pay, 0, 0, 0, 0}}},
  };
  for (const Replay& r : replays) {
    for (Program program : r.programs) {
      SCOPED_TRACE(std::string(r.name) + (program == Program::Home ? " (lodgehome)" : " (lodgedesk)"));
      sim::World world(program, r.setup);
      for (const Command& c : r.commands) {
        sim::Outcome o;
        const std::vector<sim::Violation> violations = world.step(c, &o);
        if (qEnvironmentVariableIsSet("REPLAY_TRACE")) std::cerr << c.text().toStdString() << " -> " << o.what.toStdString() << "\n";
        for (const sim::Violation& v : violations)
          ADD_FAILURE() << c.text().toStdString() << " -> " << o.what.toStdString() << "\n  " << v.text().toStdString();
      }
    }
  }
}

}  // namespace
