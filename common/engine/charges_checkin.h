#pragma once
// What a new tenancy owes on the day of check-in: the first period's rent, the days charged,
// the first period's share of the house's monthly fees, the amount due and the amount received.
#include <QDate>
#include <QString>
#include <array>
#include <optional>

#include "common/engine/rent_increase.h"
#include "platform/core/money.h"

namespace db {
class Connection;
class Query;
}  // namespace db

namespace rent {

// The settings the charge computation reads.
struct ChargeSettings {
  bool feesMonthly = false;      // TV, other and custom fees come with every monthly bill
  bool useRentIncrease = false;  // scheduled rent increases are on
  bool roundToYuan = false;      // amounts in whole yuan, else two decimals
  bool feesInFen = false;        // fees to two decimals even when amounts are in whole yuan (lodgehome)
};

// The check-in row's contract as the computation reads it.
struct CheckinContract {
  QString paymentType;   // jzlx
  QDate start;           // startdate
  QDate end;             // enddate
  QString settleDay;     // jfdate: "0" = the last day of the month
  QDate rentValidUntil;  // zjyxq_zx: the end of the first period (for rent increases)
  Money deposits;        // sbyj: the deposits, part of the amount due
  Money rent;            // fwzj: monthly rent, or the rent of one day under "按天交租"
  int previousDays = 0;  // rzfzts before the computation
  // Whole months beyond the first period that the clerk's paid-until date adds (a month type):
  // charged with their rent and fees as part of the first period.
  int extraMonths = 0;
};

// The house's monthly fee bases: expand13 (TV), expand14 (other), field1..field6.
struct HouseFeeBases {
  Money tv;
  Money other;
  std::array<Money, 6> custom;
};

// The charges of the row: yjfy, rzfzts, rzds, rzqt, field1..field6, ysje, hj and the split
// record of a rent increase that falls inside the first period.
struct CheckinCharges {
  Money firstRent;
  int days = 0;
  Money tv;
  Money other;
  std::array<Money, 6> custom;
  Money due;
  Money received;
  std::optional<SplitRecord> split;
};

// The amount by the settings rule: whole yuan of amount + 0.01 (halves to even), else fen.
Money RoundAmount(Money amount, bool roundToYuan);

// Computes the charges. The fee bases are read only when fees are charged at check-in for a
// month type or "按天交租"; the schedule only with rent increases on. Throws InputError for a
// settlement day that is no number, for a daily rent whose end lies before its start and for a
// day-count rent without an end date. Every amount is rounded once, from its exact value.
CheckinCharges ComputeCheckinCharges(const CheckinContract& contract, const HouseFeeBases& fees,
                                     const IncreaseSchedule* schedule,
                                     const ChargeSettings& settings);

// True when the computation reads the house's fee bases: fees are charged at check-in and the
// payment type is a month type or "按天交租".
bool NeedsHouseFees(const QString& paymentType, const ChargeSettings& settings);

// The charges of the current row of a client_into dataset in insert or edit state, for the
// given payment type and monthly rent (the row's own jzlx and fwzj): reads fw_id, startdate,
// enddate, jfdate, zjyxq_zx, sbyj and rzfzts, the house's fee bases and, with increases on, its
// schedule (extraMonths as CheckinContract's); assigns yjfy, rzfzts, rzds, rzqt, field1..field6,
// ysje, hj and the split record, and posts nothing. On InputError nothing of the row is changed.
CheckinCharges ComputeCheckinCharges(db::Connection& connection, const QString& paymentType,
                                     db::Query& row, Money monthlyRent,
                                     const ChargeSettings& settings, int extraMonths = 0);

}  // namespace rent
