#pragma once
// Shared water and electricity meters: several houses hang behind one meter (the house's ft_sb or
// ft_db), and the amount of the meter's bill for a month is spread over the open bills of that
// month of its houses, into ft_sf (water) or ft_df (electricity), in proportion to each bill's
// own fee of that kind or equally per house. The shares add up to the amount to the fen.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/core/money.h"

class DataModule;
namespace db {
class Connection;
class Query;
}

namespace shared {

enum class MeterKind { Water, Electricity };

// The columns and captions of a kind.
struct KindTexts {
  const char* houseColumn;  // ft_sb / ft_db
  const char* shareColumn;  // ft_sf / ft_df
  const char* basisColumn;  // rsfy / ydfy
  QString fee;              // 水费 / 电费
  QString meter;            // 水表 / 电表
};
const KindTexts& TextsOf(MeterKind kind);

// Every meter number in use on a house.
QStringList MeterNumbers(db::Connection& c, MeterKind kind);

// Gives every house of the building the meter number; the message of a refusal (an operator
// without the data right among them), else empty.
QString QuickSet(DataModule& dm, MeterKind kind, const QString& building, const QString& meter);

struct Share {
  qlonglong billId = 0;
  QString houseCode;
  Money amount;
};

struct Allocation {
  QString message;  // why it cannot be made; empty when it can
  Money amount;
  int houses = 0;   // houses on the meter, let or vacant
  QList<Share> shares;
  Money unplaced;   // the part of the amount that falls on paid bills or houses without an open bill
  bool equal = false;  // the rule it was planned by
  bool ok() const { return message.isEmpty(); }
  // The question before the allocation is written.
  QString confirmation(MeterKind kind) const;
};

// Works out the shares of the amount (as typed, read by AmountOfText) for the meter and month (yyyymm):
//   proportional: the basis is every bill of the month of the meter's houses, paid ones
//                 included, by its fee of the kind; a closed bill keeps the share an earlier run
//                 charged it, one closed before any run leaves its part unplaced; the rest of the
//                 amount goes over the open bills by their basis (unplaced when none has one);
//   equal:        the amount over the houses on the meter; each open bill of the month of a house
//                 receives the house's share.
// Equal shares add up to the amount and differ by one fen at most, the larger ones on the last
// houses; proportional shares as SplitProportionally. Nothing is written.
Allocation PlanAllocation(DataModule& dm, MeterKind kind, const QString& meter, const QString& month,
                          const QString& amountText, bool equal);

// The amount split in proportion to the bases: each share the fen below its exact part, and the
// fen left over one each to the largest remainders (the earlier on a tie). A basis of 0 or less
// gets nothing, so no share falls below 0 (for a positive amount); the shares add up to the
// amount exactly. Empty when no basis is positive.
QList<Money> SplitProportionally(Money amount, const QList<Money>& bases);

// Writes the shares, redoes the totals of the month's open bills of the meter's houses (late fee
// included) with their amount in words, and writes one audit row, in one transaction. The shares
// are planned again inside it and written only onto bills still open: when they differ from the
// plan the operator confirmed (a bill paid, made or deleted meanwhile), or can no longer be
// planned at all, db::RowChanged and nothing is written. Throws db::Error (nothing written then).
// Returns the number of bills whose totals were redone.
int ApplyAllocation(DataModule& dm, MeterKind kind, const QString& meter, const QString& month,
                    const Allocation& plan, const std::function<void(int, int)>& progress = {});

// Posts the house list's edited meter number with its audit row, under the data right. The
// message of a refusal, else empty; throws db::RowChanged, nothing written, when another operator
// changed the house since the list read it.
QString SaveMeterNumber(DataModule& dm, db::Query& houses);

}  // namespace shared
