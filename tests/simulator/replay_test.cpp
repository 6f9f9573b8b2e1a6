// The command sequences the money simulator shrank its findings to, replayed on a fresh file of
// each program: every money invariant holds after every command.
#include <gtest/gtest.h>

#include <algorithm>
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

// Meters read with every bill, settlement day 0, 5 units at least, a late fee and hot water.
const sim::World::Setup kPaidAtCheckinMonthlyMeters = [] {
  sim::World::Setup s = kPaidAtCheckin;
  s.utilitiesMonthly = true;
  s.defaultSettleDay = QStringLiteral("0");
  s.minimumUsage = true;
  s.minimum = 5;
  s.lateFeeRate = QStringLiteral("0.005");
  s.hotWaterPrice = 25.5;
  return s;
}();

// Meters read with every bill, settlement day 28.
const sim::World::Setup kPaidAtCheckinMonthlyDay28 = [] {
  sim::World::Setup s = kPaidAtCheckin;
  s.utilitiesMonthly = true;
  s.defaultSettleDay = QStringLiteral("28");
  return s;
}();

// Meters read with every bill, settlement day 0, lodgehome's rent on every bill.
const sim::World::Setup kPaidAtCheckinMonthlyDay0RentEveryBill = [] {
  sim::World::Setup s = kPaidAtCheckin;
  s.utilitiesMonthly = true;
  s.defaultSettleDay = QStringLiteral("0");
  s.rentEveryBill = true;
  return s;
}();

// Settlement day 1, lodgehome's rent on every bill.
const sim::World::Setup kPaidAtCheckinDay1RentEveryBill = [] {
  sim::World::Setup s = kPaidAtCheckin;
  s.defaultSettleDay = QStringLiteral("1");
  s.rentEveryBill = true;
  return s;
}();

// The commands, then commands that find nothing to do up to the 25th, where the reports are checked.
std::vector<Command> untilReports(std::vector<Command> c) {
  c.resize(std::max<size_t>(c.size(), 25), {Kind::CorrectParkingFee, 0, 0, 0, 0});
  return c;
}

TEST(MoneyReplay, EveryInvariantHoldsAfterEveryCommand) {
  const Replay replays[] = {
      // The first bill of a stay from the 1st, settled on settlement day 1, ends its utilities the day
      // before they start; the old file's bill copied from it keeps that period, which the period
      // correction refuses before anything else.
      {"a stale bill's move into an earlier month is refused for a utilities period ending before it starts",
       kPaidAtCheckinDay1RentEveryBill,
       {{Kind::CheckInTyped, 0, 0, 0, 3645}, {Kind::Settle, 0, 0, 0, 0}, {Kind::Pay, 0, 0, 0, 0},
        {Kind::StaleOpenBill, 0, 0, 0, 0, true, Kind::Pay, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a room change keeps the stay's balance and sums",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0}, {Kind::MoveTenancy, 0, 0, 0, 0}}},
      {"an extra fee's corrected amount received moves the house",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0}, {Kind::ExtraFee, 0, 0, 0, 0}, {Kind::CorrectExtraFee, 0, 0, 0, 0}}},
      // The fee lost its contract after the check-out that refunded it; the tenant checks in again
      // the same day: the fee is still the ended stay's, whose balance left the house.
      {"an extra fee without its contract corrected after its tenant left and came back leaves the new stay alone",
       kPaidLater,
       {{Kind::CheckIn, 1759, 0, 0, 0},
        {Kind::ExtraFee, 0, 0, 0, 0},
        {Kind::DeferredPayment, 0, 0, 0, 0, true, Kind::CheckOut, 0, 0, 0, 0, true},
        {Kind::OldFileRows, 0, 3, 0, 0},
        {Kind::CheckInTyped, 7515, 0, 0, 0},
        {Kind::CorrectExtraFee, 0, 0, 0, 0}},
       {Program::Home}},
      // The tenant leaves house 4 and comes back under the ended stay's contract number: the
      // ended stay's fee, corrected then, would move the new stay's house. The number is refused.
      {"a check-in under the contract number of the house's ended stay is refused",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ExtraFee, 0, 0, 0, 0},
        {Kind::CheckOut, 0, 0, 0, 0},
        {Kind::CheckIn, 0, 0, 0, 0},
        {Kind::CorrectExtraFee, 0, 0, 0, 0}},
       {Program::Desk}},
      // The tenant pays a deposit by an extra fee that then loses its contract; his check-out's day
      // is typed back to the day before; he lets the house again and leaves: the deposit went back
      // with the first check-out, which was saved on the day of the fee, not again.
      {"a name-tied deposit goes back once when its check-out's day was typed back before it",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 70, 0},
        {Kind::ExtraFeeItems, 0, 0, 0, 0},
        {Kind::OldFileRows, 0, 3, 0, 0},
        {Kind::CheckOut, 0, 0, 5 << 13, 35},
        {Kind::CheckIn, 0, 0, 0, 0},
        {Kind::CheckOut, 0, 0, 0, 35}},
       {Program::Home}},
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
      {"a paid bill downloaded with another amount received moves the house its stay moved on to",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::Download, 0, 2, 0, 0}},
       {Program::Desk}},
      {"a downloaded paid bill keeps the bills that brought its balance in for its later correction",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 3},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::Download, 0, 2, 2, 0},
        {Kind::CorrectPaidBill, 0, 0, 0, 0}},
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
      // The other operator's reading queues a check-out between its own read and save; the late fee
      // clicked again runs no such check-out later as the other operator's command.
      {"a late fee clicked twice with another operator's reading between runs no command that reading queued",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::LateFee, 0, 0, 0, 64, true, Kind::ReadSingle, 0, 7168, 0, 1}},
       {Program::Desk}},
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
      // The other operator replaces two meters on the bill a new reading goes on from, keeping their
      // usage: the reading's save is refused as stale, not stored on the readings its window read.
      {"a reading whose previous bill another operator corrected meanwhile, its usage kept, is refused",
       kPaidAtCheckinMonthlyDay0RentEveryBill,
       {{Kind::CheckInValidUntil, 0, 16, 0, 0},
        {Kind::ReadBatch, 0, 0, 0, 0, true, Kind::CorrectPeriods, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0, true, Kind::CorrectReading, 0, 8192, 0, 17472, true}},
       {Program::Desk}},
      {"a reading saved after another operator paid a bill that renewed the stay's type charges the period of that type",
       kPaidAtCheckinRentOnEveryBill,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::ChangeType, 0, 4, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 1, true, Kind::Pay, 0, 0, 0, 0}}},
      {"a paid bill of a deleted stay renews no terms of an earlier stay of its tenant on that house moved on",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 4, 9},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::CheckIn, 0, 0, 39, 2},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::DeleteCheckin, 1, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a corrected paid bill of a deleted stay moves no earlier stay of its tenant on that house moved on",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 4, 9},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::CheckIn, 0, 0, 39, 2},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::DeleteCheckin, 1, 0, 0, 0},
        {Kind::CorrectPaidBill, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a date typed on an open bill that charges no rent does not shorten the period of the bill with the rent",
       kPaidLater,
       {{Kind::QuickImport, 6, 2, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 3},
        {Kind::OpenBillTerms, 3, 2998, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::Settle, 1023, 0, 0, 0}},
       {Program::Home}},
      {"a stepped rent of a stay settled on the 30th counts its months from the 30th after a room change",
       {false, true},
       {{Kind::Advance, 1981, 0, 0, 0},
        {Kind::CheckIn, 0, 0, 39307, 5361},
        {Kind::RentStep, 5, 0, 7614, 0},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a fee of a deleted check-in is not taken for the tenant's earlier stay that moved on from the house",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::MoveTenancy, 3, 16868, 0, 0},
        {Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ExtraFee, 0, 0, 1, 0},
        {Kind::DeleteCheckin, 3, 0, 0, 0, true, Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0, true, Kind::DeleteExtraFee, 0, 0, 0, 0}}},
      {"a shared meter's shares confirmed after another operator deleted the bill that bore them are refused as stale",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 50, 0},
        {Kind::SharedMeter, 0, 1, 0, 0},
        {Kind::SharedMeter, 1, 1, 0, 0, true, Kind::DeleteOpenBill, 0, 0, 0, 0}}},
      {"an expense corrected after another operator deleted it is refused",
       kPaidAtCheckin,
       {{Kind::OtherMoney, 1, 0, 0, 0}, {Kind::OtherMoney, 1, 2, 0, 7, true, Kind::OtherMoney, 1, 3, 0, 0}}},
      {"other income corrected after another operator corrected it is refused",
       kPaidAtCheckin,
       {{Kind::OtherMoney, 0, 0, 1, 0}, {Kind::OtherMoney, 0, 2, 0, 7, true, Kind::OtherMoney, 0, 2, 0, 3}}},
      {"an expense deleted after another operator corrected it is refused",
       kPaidAtCheckin,
       {{Kind::OtherMoney, 1, 0, 0, 0}, {Kind::OtherMoney, 1, 3, 0, 0, true, Kind::OtherMoney, 1, 2, 0, 3}}},
      {"other income deleted after another operator deleted it is refused",
       kPaidAtCheckin,
       {{Kind::OtherMoney, 0, 0, 1, 0}, {Kind::OtherMoney, 0, 3, 0, 0, true, Kind::OtherMoney, 0, 3, 0, 0}}},
      {"a check-in saved after another operator moved the house's rent step is refused as stale",
       {false, true},
       {{Kind::RentStep, 0, 0, 1, 0}, {Kind::CheckIn, 0, 0, 0, 0, true, Kind::RentStep, 0, 0, 6, 0}},
       {Program::Desk}},
      {"a paid bill downloaded after another operator deleted it renews the house's paid-until date again",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::Download, 0, 0, 0, 0, true, Kind::DeletePaidBill, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a yearly stay settled on the 28th and paid to 28 February counts its stepped months from the 28th",
       {false, true},
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::RentStep, 5, 0, 21, 0},
        {Kind::CheckInTyped, 0, 88, 49062, 1790},
        {Kind::ReadBatch, 0, 0, 0, 3}},
       {Program::Desk}},
      {"a paid bill the head office sends with its own charges after another operator deleted it keeps them",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::Download, 0, 0, 4102, 1, true, Kind::DeletePaidBill, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a paid bill the head office sends with its renewal rent after another operator deleted it renews the house",
       kPaidLater,
       {{Kind::CheckInTyped, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::RenewRent, 0, 0, 0, 0, true, Kind::CorrectParkingFee, 0, 0, 0, 0},
        {Kind::ChangeType, 0, 0, 0, 0, true, Kind::Pay, 0, 0, 0, 0},
        {Kind::Download, 0, 0, 0, 0, true, Kind::DeletePaidBill, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a rent-valid-until date typed on an open bill a day before the settlement day of a stay settled on the 28th",
       kPaidLater,
       {{Kind::QuickImport, 47333, 0, 1, 0}, {Kind::Settle, 0, 0, 0, 0}, {Kind::OpenBillTerms, 0, 136, 0, 0}},
       {Program::Home}},
      {"a rent-valid-until date typed on a bill of a five-monthly stay with a later bill is kept, not refused as a change of type",
       kPaidLater,
       {{Kind::QuickImport, 6, 2, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 3},
        {Kind::OpenBillTerms, 0, 1, 0, 1}},
       {Program::Home}},
      {"a deleted stay's paid bill the head office sends again is not the next stay's",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::DeleteCheckin, 0, 0, 0, 0},
        {Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Download, 0, 0, 0, 0, true, Kind::DeletePaidBill, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a check-in downloaded by its number keeps its own settlement day for a deletion of its first paid bill",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 0, 8},
        {Kind::DownloadRecord, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::DeletePaidBill, 0, 0, 0, 0, true, Kind::Pay, 0, 0, 0, 0, true}},
       {Program::Desk}},
      {"a check-in downloaded after a room change keeps the stay it moved to, whose house its fee's correction moved",
       kPaidLater,
       {{Kind::CheckInValidUntil, 0, 0, 0, 0},
        {Kind::ExtraFee, 0, 0, 0, 0},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::CorrectExtraFee, 0, 0, 0, 0},
        {Kind::DownloadRecord, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a fee the head office sends again after another operator deleted it brings in the balance it brought in there",
       kPaidAtCheckin,
       {{Kind::CheckInTyped, 0, 0, 0, 0},
        {Kind::ExtraFeeItems, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Download, 0, 7, 0, 0, true, Kind::DeleteExtraFee, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a fee the head office sends again after another operator deleted it follows its stay moved on by a room change",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ExtraFee, 0, 0, 1, 0},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::Download, 0, 7, 2, 0, true, Kind::DeleteExtraFee, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a paid bill downloaded after its stay moved by a room change renews the terms of the stay where it lives now",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 0, 7136},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::Download, 0, 0, 0, 0, true, Kind::MoveTenancy, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a checked-out stay's fee the head office sends again is not the next stay's",
       kPaidAtCheckin,
       {{Kind::CheckInTyped, 0, 0, 0, 0},
        {Kind::CheckInTyped, 0, 0, 0, 0},
        {Kind::ExtraFeeItems, 3, 0, 0, 0},
        {Kind::CheckOut, 63, 0, 0, 0, true, Kind::DeletePaidBill, 0, 0, 0, 0},
        {Kind::ExtraFee, 0, 0, 0, 0, true, Kind::CheckInTyped, 0, 0, 0, 0},
        {Kind::Download, 0, 7, 0, 0, true, Kind::DeleteExtraFee, 0, 0, 0, 0}},
       {Program::Desk}},
      {"the open bill that brought a check-in's balance in follows its deferred payment",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 0, 0}, {Kind::Settle, 0, 0, 0, 0}, {Kind::DeferredPayment, 0, 0, 0, 0}}},
      {"a check-in's deferred payment follows into the open bill made after a bill paid without its closing order",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::OldFileRows, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::DeferredPayment, 0, 0, 0, 0}}},
      {"a correction of a bill paid without its closing order stays out of an open bill read before the bill that brought it in was paid",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::OldFileRows, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 3},
        {Kind::Pay, 0, 2, 0, 0},
        {Kind::CorrectPaidBill, 0, 0, 0, 0}}},
      {"a paid bill's rent period corrected a month on moves its house's paid-until date with it",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0}, {Kind::Settle, 0, 0, 0, 0}, {Kind::Pay, 0, 2, 0, 0}, {Kind::CorrectPeriods, 0, 0, 1, 0}},
       {Program::Desk}},
      {"an open bill's periods corrected after another operator paid it are refused as stale",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::CorrectPeriods, 0, 1, 1, 0, true, Kind::Pay, 0, 2, 0, 0}},
       {Program::Desk}},
      // The periods give the bill a utilities date; lodgehome offers no period correction, so its
      // bills never carry one its deletion would leave on the house.
      {"a paid bill deleted after its periods were corrected leaves the utilities date as before its payment",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::CorrectPeriods, 0, 1, 1, 0},
        {Kind::Pay, 0, 2, 0, 0},
        {Kind::DeletePaidBill, 0, 0, 0, 0}}},
      // The earlier bill's utilities end moved back after the later payment: the deletion gives
      // back what the documents now say, not the date the payment found.
      {"a paid bill deleted after an earlier paid bill's periods were corrected gives back the documents' utilities date",
       kPaidAtCheckin,
       {{Kind::CheckInValidUntil, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::CorrectPeriods, 0, 0, 0, 0, true, Kind::Pay, 0, 0, 0, 0},
        {Kind::DeletePaidBill, 3, 0, 0, 0}},
       {Program::Desk}},
      {"an old payment type corrected from the data checks after another operator's payment renewed it is refused",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::ChangeType, 0, 1, 1, 1},
        {Kind::DataChecks, 0, 0, 1, 4, true, Kind::Pay, 0, 0, 0, 0}}},
      {"a corrected reading keeps the rent its bill was made with when a rent step was added since",
       {false, true},
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::RentStep, 0, 0, 1, 0},
        {Kind::CorrectReading, 0, 0, 0, 85}},
       {Program::Desk}},
      {"a booking deleted after another operator restored a backup taken before it is refused, not deleted",
       kPaidAtCheckin,
       {{Kind::BackupRestore, 0, 0, 0, 0},
        {Kind::EditBooking, 0, 0, 0, 0},
        {Kind::EditBooking, 0, 3, 0, 0, true, Kind::BackupRestore, 0, 0, 0, 0, true}}},
      {"a rent step saved on a house that another operator's restore took away is refused",
       kPaidAtCheckin,
       {{Kind::BackupRestore, 0, 0, 0, 0},
        {Kind::QuickImport, 0, 0, 0, 0},
        {Kind::RentStep, 4, 0, 1, 0, true, Kind::BackupRestore, 0, 0, 0, 0}},
       {Program::Desk}},
      // Paid to 28 February at the month's end, then typed two months back: 28 December is no
      // month's end, so the scan would repair the stay's settlement day from it.
      {"a rent date typed off for a stay settled at the month's end keeps the month's end",
       kPaidAtCheckin,
       {{Kind::CheckInValidUntil, 1, 59, 18172, 92},
        {Kind::QuickImport, 0, 0, 0, 0},
        {Kind::CheckInValidUntil, 0, 0, 0, 0},
        {Kind::Settle, 1, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::ReadSingle, 1, 0, 0, 1},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::QuickImport, 0, 0, 0, 0, true, Kind::CheckInTyped, 0, 0, 0, 0, true},
        {Kind::DataChecks, 1, 0, 1, 0}},
       {Program::Desk}},
      // The other operator pays while the data checks list a payment type or rent date planted on
      // the stay: deleting that payment gives back what the documents say, not the planted row.
      {"a payment made over an old payment type, deleted, gives back the check-in's type",
       kPaidLater,
       {{Kind::CheckInValidUntil, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::DataChecks, 0, 0, 1, 53386, true, Kind::CheckInTyped, 0, 0, 0, 0, true},
        {Kind::DeletePaidBill, 0, 0, 0, 0}},
       {Program::Home}},
      {"a payment made over a rent date typed off, deleted, gives back the date of the documents",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::Download, 0, 0, 0, 0},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::DataChecks, 0, 0, 1, 0, true, Kind::ParkingFee, 0, 0, 0, 0, true},
        {Kind::Settle, 0, 0, 0, 0, true, Kind::DeletePaidBill, 0, 0, 0, 0, true}},
       {Program::Desk}},
      {"a paid bill's rent end is kept while the stay's bill in the house it moved to goes on from it",
       kPaidLater,
       {{Kind::CheckIn, 2, 0, 1, 0},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::Settle, 1, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::MoveTenancy, 0, 1, 0, 0},
        {Kind::Download, 1, 0, 0, 0, true, Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 2, 0, 0, 0},
        {Kind::CorrectPeriods, 0, 0, 1, 0}},
       {Program::Desk}},
      {"a paid bill's rent end is kept when another operator reads the house its stay moved to meanwhile",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 1},
        {Kind::ChargeBatch, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0, true, Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::CorrectPeriods, 0, 0, 1, 0, true, Kind::ReadSingle, 0, 0, 0, 1, true}},
       {Program::Desk}},
      {"the house overview gives a vacant house back the refunds of both tenants who left it in the month",
       kPaidAtCheckin,
       untilReports({{Kind::CheckIn, 0, 0, 0, 0},
                     {Kind::CheckOut, 0, 0, 0, 0},
                     {Kind::CheckIn, 0, 1, 0, 0},
                     {Kind::CheckOut, 0, 0, 0, 0}}),
       {Program::Desk}},
      {"a paid bill's rent end corrected back onto the end of the check-in's period is refused",
       kPaidAtCheckinMonthlyMeters,
       {{Kind::CheckInTyped, 0, 0, 0, 0},
        {Kind::ReadSheet, 0, 0, 0, 0},
        {Kind::CheckInTyped, 0, 0, 0, 0, true, Kind::CheckInTyped, 0, 8, 0, 0, true},
        {Kind::ReadSingle, 3, 0, 0, 10},
        {Kind::RenewRent, 3, 0, 0, 0},
        {Kind::DeleteOpenBill, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::CorrectPeriods, 0, 0, 9719, 0}},
       {Program::Desk}},
      {"a bill without rent whose period was moved on is not given the rent a later bill charges",
       kPaidAtCheckinMonthlyMeters,
       {{Kind::CheckIn, 0, 0, 4, 0},
        {Kind::ReadSheet, 0, 0, 0, 0},
        {Kind::CorrectPeriods, 0, 1, 1, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::OpenBillTerms, 0, 4, 0, 0}},
       {Program::Desk}},
      {"a base data download brings no check-in a restore took back onto the house it left vacant",
       kPaidLater,
       {{Kind::BackupRestore, 0, 0, 0, 0},
        {Kind::CheckIn, 0, 0, 0, 0},
        {Kind::DownloadRecord, 0, 0, 0, 0},
        {Kind::BackupRestore, 0, 0, 0, 1},
        {Kind::DownloadBaseData, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a base data download whose closing notice fails still names the stays it left out",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0}, {Kind::DownloadBaseData, 0, 0, 0, 3545}},
       {Program::Desk}},
      // The head office's new let house copies a house here whose paid bill renewed its rent: the
      // house comes with its stay's rent, and its first bill renews at that.
      {"a new let house the head office sends renews at its stay's rent, not a renewal rent of the house it copies",
       kPaidAtCheckin,
       {{Kind::CheckInTyped, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::RenewRent, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::DownloadBaseData, 0, 0, 0, 0},
        {Kind::Settle, 3, 0, 0, 0}},
       {Program::Desk}},
      // The head office's new let house copies a stay here whose paid bill renewed its settlement
      // day (29 to month end) over its check-in's; the bill paid there renews nothing: the stay
      // keeps the terms it came with.
      {"a stay the head office sends keeps the settlement day it came with after a payment that renews none",
       [] {
         sim::World::Setup s = kPaidAtCheckin;
         s.utilitiesMonthly = true;
         s.roundToYuan = true;
         s.defaultSettleDay = QStringLiteral("0");
         return s;
       }(),
       {{Kind::CheckInTyped, 0, 0, 3385, 186},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::ChargeBatch, 0, 0, 0, 1},
        {Kind::DownloadBaseData, 0, 0, 0, 0},
        {Kind::ReadSheet, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0}},
       {Program::Desk}},
      // ... and the payment type a paid bill with a changed type gave the stay it copies.
      {"a stay the head office sends keeps the payment type it came with after a payment that renews none",
       kPaidAtCheckin,
       {{Kind::CheckInValidUntil, 1, 0, 36, 8411},
        {Kind::Settle, 63, 0, 0, 0},
        {Kind::OpenBillTerms, 0, 4440, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::DownloadBaseData, 0, 0, 0, 0},
        {Kind::ReadSingle, 3, 0, 0, 23549},
        {Kind::PayFromList, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a check-out saved after another operator changed the tenant lets the new tenant's household go",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::CheckIn, 0, 0, 0, 0},
        {Kind::CheckOut, 0, 0, 0, 0, true, Kind::ChangeTenant, 0, 0, 0, 0, true}},
       {Program::Desk}},
      {"a ledger line whose document another operator deleted meanwhile is left unreviewed",
       kPaidAtCheckin,
       {{Kind::CheckIn, 469, 0, 0, 0},
        {Kind::ExtraFee, 0, 0, 0, 0},
        {Kind::LedgerReview, 3925, 0, 1, 1, true, Kind::DeleteExtraFee, 0, 0, 0, 0}},
       {Program::Desk}},
      // A house imported to 八月交租, which lodgehome has no cycle of: its reminders look one month
      // back, not eight, to the bill that charged those eight months.
      {"lodgehome's reading reminders of a payment type it has no cycle of look one month back",
       kPaidAtCheckin,
       {{Kind::QuickImport, 8, 1, 1, 0},
        {Kind::Settle, 0, 7, 13, 0},
        {Kind::Pay, 0, 2, 0, 0},
        {Kind::Advance, 39, 0, 0, 0},
        {Kind::Advance, 39, 0, 0, 0},
        {Kind::Advance, 39, 0, 0, 0},
        {Kind::Advance, 39, 0, 0, 0},
        {Kind::Advance, 39, 0, 0, 0},
        {Kind::Advance, 39, 0, 0, 0},
        {Kind::ReadingReminders, 0, 0, 0, 0}},
       {Program::Home}},
      // An old file's second bill of a paid month, left open: the data checks list it and delete
      // it, alone or after the other operator deleted it from the bill window.
      {"a stale open bill deleted from the data checks leaves the file as it was without it",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 7, 13, 0},
        {Kind::Pay, 0, 2, 0, 0},
        {Kind::StaleOpenBill, 0, 0, 1, 0},
        {Kind::StaleOpenBill, 0, 0, 1, 0, true, Kind::DeleteOpenBill, 0, 0, 0, 0, true}}},
      // The other operator's batch charge is raced in turn on its ticked bill: the correction's
      // stay row, untouched by either, is not taken as changed.
      {"a correction raced by a batch charge that another operator raced in turn is not taken as saved over a change",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 1175, 1},
        {Kind::ReadSheet, 0, 0, 0, 0},
        {Kind::CorrectCheckin, 0, 0, 0, 0, true, Kind::ChargeBatch, 0, 0, 0, 0, false}},
       {Program::Desk}},
      // The batch's list held a previous reading off the last one by the sheet's tolerance.
      {"a batch reading whose previous reading lies within the sheet's tolerance reads on from the last reading",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0}, {Kind::ReadBatch, 0, 0, 0, 0}}},
      // The batch bill's reading ends a hair past a whole unit; the head office sends the next bill
      // with that reading as text of fifteen significant digits.
      // Another operator's correction moves the stay onto a parking space while the check-out window
      // is open: the check-out frees the space the stay holds as stored.
      {"a check-out saved after another operator moved the stay to a parking space frees that space",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0}, {Kind::CheckOut, 0, 0, 0, 0, true, Kind::CorrectCheckin, 0, 22522, 0, 0, true}},
       {Program::Home}},
      // The other operator's check-out, refused for the open bill, comes after rows an older program
      // left on the house; the booking window holds the next id meanwhile.
      {"a new booking saved after rows another program filed keeps the id its window took",
       kPaidAtCheckinMonthlyMeters,
       {{Kind::CheckInTyped, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::EditBooking, 0, 0, 0, 0, true, Kind::CheckOut, 0, 0, 0, 0}},
       {Program::Desk}},
      {"a bill read on from a reading a hair past a unit and downloaded again reads on from it",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ReadBatch, 0, 0, 1, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 2, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 6, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::DownloadOpenBill, 0, 0, 0, 0}},
       {Program::Desk}},
      // The other operator's download sets the head office up afresh before this one reads it.
      {"a base data download after another operator's takes the operators the head office then holds",
       kPaidAtCheckin,
       {{Kind::DownloadBaseData, 0, 0, 3, 1, true, Kind::DownloadBaseData, 0, 0, 0, 0}},
       {Program::Desk}},
      // ... and the date of the settings row that download sent with it.
      {"a base data download after another operator's takes the date of the settings row the head office then holds",
       kPaidAtCheckin,
       {{Kind::DownloadBaseData, 0, 0, 0, 0, true, Kind::DownloadBaseData, 3, 0, 0, 0}},
       {Program::Desk}},
      // ... and the other income the other operator's failed download left at the head office.
      {"a base data download after another operator's failed one takes the other income it left at the head office",
       kPaidLater,
       {{Kind::DownloadBaseData, 0, 0, 0, 0, true, Kind::DownloadBaseData, 0, 1, 0, 28229}},
       {Program::Desk}},
      // A reading corrected after its bill's utilities period was corrected keeps the typed end.
      {"a reading correction keeps the reading date a period correction typed",
       kPaidAtCheckinMonthlyMeters,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::CorrectPeriods, 0, 1, 692, 0},
        {Kind::CorrectReading, 0, 0, 0, 20}},
       {Program::Desk}},
      // Another operator pays the stay's open bill, renewing its type, while the check-out is open:
      // its cold water by the head was counted by the former type, so the save is refused.
      {"a check-out saved after another operator's payment renewed the stay's type is refused",
       [] {
         sim::World::Setup s = kPaidAtCheckin;
         s.perPersonWater = true;
         return s;
       }(),
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::CheckInValidUntil, 49145, 8, 0, 0},
        {Kind::ReadSingle, 15, 0, 0, 0},
        {Kind::DeleteOpenBill, 0, 0, 0, 0, true, Kind::OpenBillTerms, 0, 0, 0, 0},
        {Kind::CheckOut, 0, 0, 0, 0, true, Kind::BatchWindow, 0, 0, 0, 0}},
       {Program::Home}},
      // A batch of the month a 50年交租 bill runs to reads a monthly stay for a century's rent.
      {"a monthly stay read a century on is charged whole months from its last period",
       [] {
         sim::World::Setup s = kPaidAtCheckin;
         s.utilitiesMonthly = true;
         s.roundToYuan = true;
         return s;
       }(),
       {{Kind::ImportSheet, 40179, 0, 42, 0},
        {Kind::Settle, 3, 0, 0, 0},
        {Kind::CheckInValidUntil, 0, 0, 0, 0},
        {Kind::BatchWindow, 0, 30, 0, 1},
        {Kind::Settle, 49139, 0, 0, 0},
        {Kind::PayFromList, 0, 0, 0, 0},
        {Kind::ReadBatch, 3, 0, 0, 8119}},
       {Program::Home}},
      // The other operator corrects the stay's settlement day to the 1st while the reading window
      // holds the periods it prepared under the day of the 29th: the reading is refused as changed.
      {"a reading saved after another operator moved the stay's settlement day is refused",
       kPaidAtCheckin,
       {{Kind::CheckInTyped, 0, 0, 25, 2},
        {Kind::ReadSingle, 0, 0, 0, 1, true, Kind::CorrectStayRecord, 0, 1, 2, 7, true},
        {Kind::ReadSingle, 0, 0, 0, 1}}},
      // The paid bill the stay moved on from is deleted after the room change: the stay's rent ends
      // at its check-in's period again, and its bill in the new house charges from there.
      {"a type change in the house a stay moved to charges from the end of the rent left after its paid bill was deleted",
       kPaidLater,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::CheckOut, 0, 0, 0, 0, true, Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0, true, Kind::DeletePaidBill, 0, 0, 0, 0, true},
        {Kind::ChangeType, 0, 0, 0, 0}},
       {Program::Desk}},
      // House 5 is paid to July by bill 2; bill 3's period corrected to end on 1 June, and June's
      // bills read on. A new type reaching 1 June from bill 3's reading keeps that date: it is not
      // moved up to the house's July under the later bills.
      {"a type change under a later bill keeps the date of a bill the house is paid beyond",
       [] {
         sim::World::Setup s = kPaidAtCheckin;
         s.utilitiesMonthly = true;
         s.defaultSettleDay = QStringLiteral("0");
         return s;
       }(),
       {{Kind::CheckIn, 0, 0, 3, 0},
        {Kind::ReadBatch, 0, 0, 0, 0},
        {Kind::CheckInValidUntil, 0, 31760, 230, 2166},
        {Kind::ReadSingle, 3, 0, 0, 10},
        {Kind::OpenBillTerms, 3, 0, 0, 0, true, Kind::ChangeType, 0, 18948, 0, 0, true},
        {Kind::Pay, 3, 0, 0, 0, true, Kind::Settle, 0, 0, 0, 0, true},
        {Kind::CorrectPeriods, 3, 1, 22203, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::ReadBatch, 0, 0, 0, 5471},
        {Kind::ChangeType, 0, 12437, 0, 0}},
       {Program::Desk}},
      // Another operator makes a new client the tenant of the stay while the room change is open:
      // the contract stays, the tenant the window shows does not, so the move is refused.
      {"a room change saved after another operator's change of tenant is refused",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::MoveTenancy, 0, 0, 0, 0, true, Kind::ChangeTenant, 0, 0, 0, 0, true},
        {Kind::MoveTenancy, 0, 0, 0, 0}},
       {Program::Desk}},
      // The sheet names the imported house's tenant with their ID number; the other operator checks
      // that tenant out before the save: the house is vacant again, the tenant has left, and the
      // import lets the house to a new client of the same name.
      {"a quick import onto a house whose tenant another operator checked out meanwhile takes a new client",
       kPaidAtCheckin,
       {{Kind::QuickImport, 1, 0, 0, 0},
        {Kind::ImportOnFile, 0, 1, 0, 1, true, Kind::CheckOut, 0, 2, 0, 0, true}}},
      // The tenant checks out and back in the same day, and a fee is taken on the new stay; an old
      // file then keeps no contract on fees: that fee's day is its tenant's check-out day, so only
      // its contract tells it from the ended stay's, and it keeps it. Its deletion moves the house.
      {"an extra fee taken the day its tenant left and came back is deleted from the new stay",
       kPaidLater,
       {{Kind::CheckIn, 1759, 0, 0, 0},
        {Kind::CheckOut, 0, 0, 0, 0},
        {Kind::CheckInTyped, 7515, 0, 0, 0},
        {Kind::ExtraFee, 0, 0, 0, 0},
        {Kind::OldFileRows, 0, 3, 0, 0},
        {Kind::DeleteExtraFee, 0, 0, 0, 0}},
       {Program::Home}},
      // The second house (checked in with every meter on) charges its meters' losses: one unit of
      // hot water costs 1.05 x 25.5 = 26.775 and one of gas 1.03 x 4.2 = 4.326, 31.101 unrounded
      // but 26.78 + 4.33 as the bill stores them; its total is the sum of the items as stored.
      {"a reading of a house charging meter losses totals its items as stored",
       [] {
         sim::World::Setup s = kPaidAtCheckin;
         s.lossRates = true;
         s.hotWaterPrice = 25.5;
         s.gasPrice = 4.2;
         return s;
       }(),
       {{Kind::CheckIn, 257, 0, 0, 0}, {Kind::ReadSingle, 0, 21, 201, 0}, {Kind::ReadSingle, 0, 21, 201, 1}},
       {Program::Desk}},
      // The reviewer approves the check-out record while its readings correction is open: the
      // reviewed record is not corrected.
      {"a check-out record's readings corrected over another operator's review are refused",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::CheckOut, 0, 0, 0, 0},
        {Kind::CorrectCheckoutRecord, 0, 1, 0, 0, true, Kind::Review, 0, 7, 2, 0, true}}},
      // Another operator adds co-tenants to the stay while the check-out is open: its cold water
      // by the head was counted for the former persons, so the save is refused.
      {"a check-out saved after another operator corrected the stay's persons is refused",
       [] {
         sim::World::Setup s = kPaidAtCheckin;
         s.perPersonWater = true;
         return s;
       }(),
       {{Kind::CheckIn, 7, 0, 0, 0}, {Kind::CheckOut, 0, 0, 0, 0, true, Kind::CorrectStayRecord, 9532, 4489, 20252, 26612, true}},
       {Program::Home}},
      // The other operator's quick import drawn as a race of its own would bring in a third
      // operator: the module of this window's operator, who has just lost the data right.
      {"the other operator's quick import under a save without its right imports as that operator",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::WithoutRight, 38488, 24531, 51196, 20115, true, Kind::QuickImport, 43852, 54158, 16757, 28381, true}},
       {Program::Desk}},
      // A co-tenant of house 7's stay checks in on house 8 as its tenant, which links them to
      // house 8; house 8's check-out leaves them on file, as they still live in house 7.
      {"a check-out keeps on file a client who still lives in another house",
       kPaidAtCheckin,
       {{Kind::CheckInTyped, 16562, 5678, 7679, 31570},
        {Kind::CheckInTyped, 29094, 12248, 7584, 41398},
        {Kind::CheckInTyped, 47873, 30601, 46084, 25391},
        {Kind::CheckOut, 860, 45450, 25889, 3840}},
       {Program::Home}},
      // The scan proposes 2024-08-31 for house 8, typed a year ahead of it; the other operator pays
      // the bill to 2025-03-31 before the save, which leaves the listed row as it was but the
      // proposal out of date: the correction is refused and the house keeps the later date.
      {"a rent date corrected from a scan older than a payment is refused",
       kPaidAtCheckin,
       {{Kind::Advance, 47143, 11679, 33869, 53174},
        {Kind::Advance, 35319, 5752, 2178, 29696},
        {Kind::CheckIn, 39939, 3833, 56653, 33838},
        {Kind::ReadSingle, 25756, 4556, 28963, 50213},
        {Kind::DataChecks, 26653, 13171, 43361, 50574, true, Kind::ParkingFee, 26653, 51577, 6710, 17036, true}}},
      // Another operator's check-in lets the parking space after the picker showed it free: the fee
      // names the space's tenant as stored at the save.
      {"a parking fee saved after another operator let its space names the new tenant",
       kPaidAtCheckin,
       {{Kind::ParkingFee, 0, 0, 0, 0, true, Kind::CheckInTyped, 0, 0, 0, 1024}},
       {Program::Home}},
      // The check-out window types the deposits (0 here); the other operator then restores a backup
      // of the file as it is, which takes the model's history back to the backup's: the deposits
      // given back are still those typed.
      {"a check-out whose deposits were typed, saved after another operator restored a backup, gives them back as typed",
       kPaidLater,
       {{Kind::CheckInValidUntil, 0, 0, 0, 0},
        {Kind::BackupRestore, 0, 0, 0, 0},
        {Kind::CheckOut, 0, 0, 0, 0, true, Kind::BackupRestore, 0, 0, 0, 0}},
       {Program::Home, Program::Desk}},
      // The other operator restores a backup taken before the house was imported, while the sheet
      // naming it as on file is open: the house is no longer on file, and the import makes it anew.
      {"a quick import onto a house another operator's restore took off the file makes the house",
       kPaidAtCheckin,
       {{Kind::BackupRestore, 0, 0, 0, 0},
        {Kind::ImportSheet, 0, 0, 0, 0},
        {Kind::ImportOnFile, 0, 0, 0, 0, true, Kind::BackupRestore, 0, 0, 0, 0}},
       {Program::Home}},
      // The check-in sets step 1 of house 4 from 2024-03-01 at 1100.37; the house window then ticks
      // step 3 from the same day at 1100 (step 2 is empty, so the spacing check passes). Of two
      // steps on one day the later-numbered one governs: the quarter's bill charges 3 x 1100.
      {"of two rent steps on one day the later-numbered one governs a bill's months",
       sim::World::Setup{false, true},
       {{Kind::CheckIn, 0, 0, 8847, 4},
        {Kind::RentStep, 0, 2, 36268, 0},
        {Kind::Settle, 0, 0, 0, 0}},
       {Program::Desk}},
      // Another operator settles the house while its stay's contract end is being corrected: the
      // new bill carries the end the stay held, and its payment renews the stay's terms to it.
      {"a bill made while the contract end was corrected renews the stay to the end it carries when paid",
       [] {
         sim::World::Setup s = kPaidAtCheckin;
         s.roundToYuan = true;
         s.defaultSettleDay = QStringLiteral("28");
         s.feeValidityPerItem = true;
         return s;
       }(),
       {{Kind::CheckInTyped, 5948, 3305, 32532, 34412},
        {Kind::Advance, 30, 0, 0, 0},
        {Kind::CorrectStayRecord, 8490, 33670, 26893, 15636, true, Kind::Settle, 8490, 1795, 25634, 10600, true},
        {Kind::Pay, 12467, 29721, 16236, 680}},
       {Program::Home}},
      // A house whose stay was deleted after its bill of the month was paid is let to another
      // tenant the same month: the new tenancy stands on its own line, not on the bill's.
      {"a check-in on a house holding a deleted stay's bill of the month stands on its own tenant's line of the roll",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::DeleteCheckin, 0, 0, 0, 0},
        {Kind::CheckIn, 0, 1, 0, 0}},
       {Program::Home}},
      // Two operators cancel the same review from the ledger: the second finds the row no longer
      // locked, and its cancel frees nothing.
      {"a review cancelled from the ledger after another operator cancelled it records nothing",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::LedgerReview, 0, 0, 4, 5},
        {Kind::LedgerReview, 0, 0, 3, 5, true, Kind::LedgerReview, 0, 0, 3, 5, true}},
       {Program::Desk}},
      // lodgehome's correction picks another client as the stay's tenant: its bill, filed by the
      // name alone, goes with it, and the next bill reads on from it.
      {"a check-in correction to another tenant keeps the stay's bills",
       kPaidAtCheckinMonthlyDay28,
       {{Kind::CheckInTyped, 0, 0, 0, 0},
        {Kind::ReadBatch, 0, 0, 0, 0},
        {Kind::CorrectStayRecord, 0, 1, 9248, 0},
        {Kind::Settle, 0, 0, 0, 0}},
       {Program::Home}},
      // A paid bill of the stay's former house has its periods corrected after the stay's later
      // bill was paid: deleting that later bill gives back the documents' dates, not those its
      // payment found.
      {"a paid bill deleted after an earlier house's paid bill of its stay was corrected gives back the documents' dates",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::ChargeBatch, 0, 0, 0, 1},
        {Kind::CorrectPeriods, 0, 0, 0, 0},
        {Kind::Settle, 3, 0, 0, 0, true, Kind::DeletePaidBill, 3, 0, 0, 0, false}},
       {Program::Desk}},
      // 编辑 on the stay's newest bill, then 重取前刻度 (or the month spun away and back): the row
      // prepared again read on from the bill itself.
      {"a reading prepared again for its correction reads on from the bill before it",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 5, 7, 0},
        {Kind::CorrectReading, 0, 8192, 0, 85},
        {Kind::CorrectReading, 0, 16384, 0, 85}}},
      // 有效 ticked on the house's ended stay while another operator checks its current stay out: the
      // ended stay is not made current on the house the check-out left vacant.
      {"an ended stay ticked current while another operator checks the house out stays ended",
       kPaidAtCheckin,
       {{Kind::CheckInValidUntil, 13, 0, 0, 0},
        {Kind::CheckOut, 0, 0, 0, 0},
        {Kind::CheckInTyped, 7677, 0, 0, 0},
        {Kind::CorrectStayRecord, 0, 0, 2816, 0, true, Kind::CheckOut, 0, 0, 0, 0, true}},
       {Program::Home}},
      // The same while another operator deletes the house's current check-in.
      {"an ended stay ticked current while another operator deletes the house's check-in stays ended",
       kPaidAtCheckin,
       {{Kind::CheckIn, 85, 0, 0, 0},
        {Kind::CheckOut, 0, 0, 0, 0},
        {Kind::CheckInTyped, 45, 0, 0, 0},
        {Kind::CorrectStayRecord, 0, 0, 8960, 0, true, Kind::DeleteCheckin, 0, 0, 0, 0, true}},
       {Program::Desk}},
      // A stored bill corrected in the reading window under the next month would read on from its
      // own readings and charge its rent period again: the save is refused.
      {"a reading correction under another month is refused",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 0},
        {Kind::CorrectReading, 0, 1 << 16, 0, 85}}},
      // 张三's stay on house 5 moves to house 4; he checks in on house 5 again, pays an extra fee
      // there and leaves. That ended stay is deleted: a later correction of its fee moves no house,
      // not the house 4 his first stay moved on to.
      {"an extra fee of a deleted ended stay corrected leaves the tenant's moved stay alone",
       kPaidAtCheckin,
       {{Kind::CheckIn, 5, 0, 0, 0},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 255, 0, 0, 0},
        {Kind::ExtraFeeItems, 3, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::CheckIn, 0, 0, 0, 0},
        {Kind::DeleteEndedStay, 0, 0, 0, 0},
        {Kind::CorrectExtraFee, 0, 0, 0, 0}},
       {Program::Desk}},
      // Paying a bill to the 30th moved the stay to month end: the next bill's one month ran from
      // 30 July to 31 August, and its end moved a month back is 30 July (refused), not 31 July.
      {"a paid bill's rent end moved a month back after its stay went to month end lands where its rent began",
       kPaidAtCheckin,
       {{Kind::Advance, 28, 0, 0, 0},
        {Kind::CheckIn, 10240, 0, 2452, 2157},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::PayFromList, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 44},
        {Kind::RenewRent, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::CorrectPeriods, 0, 9021, 7595, 0}},
       {Program::Desk}},
      // The check-in leaves 4234.28 on house 5; bill 1 brings it in, and another operator pays
      // 209.00 ahead on bill 2 (read meanwhile) before the batch charges both. Bill 3 brings in
      // the -209.00: its batch charge must leave the house at 0, not at 4.5e-13, which the year
      // dashboard lists in 欠费.
      {"batch charges of a balance and of a prepayment leave the house no binary remainder",
       [] {
         sim::World::Setup s = kPaidLater;
         s.gasPrice = 4.2;
         return s;
       }(),
       untilReports({{Kind::Advance, 17703, 0, 0, 0},
                     {Kind::CheckIn, 93, 0, 11421, 3577},
                     {Kind::Settle, 0, 0, 0, 0},
                     {Kind::CorrectReading, 0, 0, 254, 22904},
                     {Kind::ChargeBatch, 135, 3789, 0, 29665},
                     {Kind::Settle, 0, 0, 0, 0},
                     {Kind::ChargeBatch, 0, 0, 0, 83}})},
      // 张三 checks in on house 4; another operator checks him out while a quick import onto a house
      // on file lets C栋#105 to 张三, now as a new client: of the two 张三, one is a current tenant.
      {"a former tenant and a new client of the same name count as one current client in 租户类型分析",
       kPaidAtCheckin,
       untilReports({{Kind::CheckIn, 0, 0, 0, 0},
                     {Kind::ImportOnFile, 0, 81, 55, 0, true, Kind::CheckOut, 0, 0, 0, 0}}),
       {Program::Home}},
      // Bill 1's type goes from 双月交租 to 月交租 while the single reading's window is open on the
      // two-month stay; the other operator's save in between makes the reading's save read the
      // stay again. Bill 2 is a 月交租 bill: its next settlement is a month on, not two.
      {"a reading raced by a payment type change dates its next settlement by the stored type",
       kPaidLater,
       {{Kind::CheckInTyped, 0, 8, 0, 0, true, Kind::Pay, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::ChangeType, 0, 0, 0, 0},
        {Kind::ReadSingle, 0, 0, 0, 1, true, Kind::ExtraFeeItems, 0, 0, 0, 0}},
       {Program::Home}},
      // The house window sets a step on the second day of the stay's next rent month before that
      // month is read: the month is charged at the rent before the step, and the house goes on
      // at the step's rent, which every later month charges.
      {"a step after the first day of a period's last month is the rent the house goes on at",
       [] {
         sim::World::Setup s = kPaidAtCheckin;
         s.rentSteps = true;
         return s;
       }(),
       {{Kind::CheckIn, 0, 0, 0, 0}, {Kind::ReadSingle, 0, 0, 0, 0}},
       {Program::Desk}},
      // A backup is taken, a quick import adds house C栋#105, and a booking is typed for it while
      // another operator restores the backup: the save finds the house gone and stores nothing,
      // where it stored a booking that marked no house.
      {"a booking saved after another operator restored a backup without its house is refused",
       kPaidAtCheckin,
       {{Kind::BackupRestore, 0, 0, 0, 0},
        {Kind::QuickImport, 0, 0, 0, 0},
        {Kind::EditBooking, 4, 0, 0, 2, true, Kind::BackupRestore, 0, 0, 0, 2}}},
      // 张三's extra fee of 100 is filed under his stay's contract; a correction clears the stay's
      // contract number, and the fee is deleted: the house goes back by what the fee moved it.
      {"an extra fee deleted after its stay's contract number was cleared moves the house back",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ExtraFee, 0, 0, 0, 7},
        {Kind::CorrectCheckin, 0, 0, 7 << 10, 0},
        {Kind::DeleteExtraFee, 0, 0, 0, 0}},
       {Program::Desk}},
      // The same with a change of tenant before the number is cleared: the fee filed under the
      // contract keeps the former tenant's name, and is the stay's all the same.
      {"an extra fee of the former tenant deleted after the stay's contract number was cleared moves the house back",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::ExtraFee, 0, 1, 0, 7},
        {Kind::ChangeTenant, 0, 0, 0, 0},
        {Kind::CorrectCheckin, 0, 0, 7 << 10, 0},
        {Kind::DeleteExtraFee, 0, 0, 0, 0}},
       {Program::Desk}},
      // 张三's paid bill of house 4 stays there when his stay moves to another house; another
      // operator deletes it (the moved stay goes back) and the head office sends it again: it is
      // the moved stay's once more, and the house it moved to goes forward again.
      {"a paid bill sent again by the head office after its stay moved on and another operator deleted it is the moved stay's",
       kPaidAtCheckin,
       {{Kind::CheckIn, 0, 0, 0, 0},
        {Kind::Settle, 0, 0, 0, 0},
        {Kind::Pay, 0, 0, 0, 0},
        {Kind::MoveTenancy, 0, 0, 0, 0},
        {Kind::Download, 0, 0, 2, 0, true, Kind::DeletePaidBill, 0, 0, 0, 0}},
       {Program::Desk}},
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
