#pragma once
// The monthly bill of a let house, computed from plain values: the previous period's readings,
// the rent and per-period fees that fall due in the bill's month, the usage and cost of the four
// meters, and the total. No database and no widgets here; ctr_cb.h reads and writes the rows.
//
// Meters are indexed in the order of their settings and captions: 0 hot water, 1 cold water,
// 2 electricity, 3 gas.
#include <QDate>
#include <QString>
#include <array>
#include "common/engine/app_state.h"
#include "common/engine/rent_increase.h"
#include "common/engine/rent_periods.h"
#include "platform/core/money.h"

class DataModule;

namespace bill {

enum Meter { HotWater = 0, ColdWater = 1, Electricity = 2, Gas = 3 };

// A bill that cannot be made or computed from the data as it stands; message() is for the user.
using Refusal = rent::InputError;

// What the computation reads of the installation's settings.
struct BillSettings {
  bool feesMonthly = false;         // TV, other and custom fees with every bill, whatever the cycle
  bool feeValidityPerItem = false;  // TV and other fee have validity dates of their own
  bool useRentIncrease = false;     // scheduled rent increases
  bool utilitiesMonthly = false;    // water and electricity every month
  bool useMeterMultiplier = false;  // the houses' meter multipliers apply
  bool readMetersMonthly = false;   // readings and per-person fees monthly
  bool roundToYuan = false;         // totals in whole yuan, else in fen
  QString surchargeEvery;           // md1: every this many units of electricity ...
  QString surchargeUnits;           // md2: ... add this many units
  QString surchargeOn;              // md3: "True" switches the surcharge on
  std::array<QString, 4> meterNames;
  // lodgehome's bills: its seven cycles; rent only in the month of the house's paid-up-to date
  // (on every bill when rentOnEveryBill); TV, other and custom fees times the cycle's months on
  // the bill that charges the rent (the other fee of monthly readings on every bill), the other
  // fee off by the tenancy's isswf; no loss rates, multipliers, fee validity
  // dates or rent steps; the number of persons on the bill; no contract number.
  bool home = false;
  bool rentOnEveryBill = false;  // lodgehome's BillIncludesRent "0"

  static BillSettings from(const Settings& settings, ProductKind product = ProductKind::Desk);
  // The settings of the program whose data module this is.
  static BillSettings of(DataModule& dm);
};

// Months one period of the cycle counts in lodgehome: "按天交租" and "月交租" 1, "双月交租" 2,
// "季度交租" 3, "四月交租" 4, "半年交租" 6, "年交租" 12; 0 for any other text.
int HomeCycleMonths(const QString& cycle);
// The months of the cycle by the program's rules.
int CycleMonthsOf(const QString& cycle, const BillSettings& settings);

// Months one period of the cycle counts: "月交租" 1 ... "50年交租" 600, "按天交租" 1 (its rent
// is a daily rent charged once per bill); 0 for a text that is no cycle.
int CycleMonths(const QString& cycle);

// The month of the previous billing period: the month before, or with utilities not charged
// monthly one whole cycle back for "双月交租" .. "半年交租" and the year cycles. yyyymm.
QString PreviousMonth(const QString& month, const QString& cycle, bool utilitiesMonthly);

// The day of the settlement-day text in the given month: 0 is the last day, a day beyond the
// month's length is cut to its last day. Refusal for an empty or non-numeric day.
QDate SettleDateInMonth(int year, int month, const QString& settleDay);

// The billing month yyyymm as year and month; Refusal when it is not one.
void SplitMonth(const QString& month, int& year, int& monthNumber);

// The house window's paid-up-to rule: the base date moved on by the cycle, on the settlement day
// of the month reached (its last day for day 0 or a day beyond it); invalid for "按天交租" and any
// text that is no cycle.
QDate NextRentValidityDate(const QString& cycle, const QString& settleDay, const QDate& base);

// ---- Starting a bill ----

// The readings a new bill starts from: the tenant's latest bill in this house, or the check-in.
struct PreviousReadings {
  std::array<double, 4> readings{};
  std::array<double, 4> usages{};  // 0 when starting from the check-in
  QDate date;                      // the previous reading date, or the check-in reading date
};

struct PreparedReading {
  QString prevMonth;     // upthismonth
  PreviousReadings previous;
  Money balance;         // up_yskye: the house's balance brought in
  QDate rentStart;       // cb_update: the settlement day of the bill month
  QDate nextSettle;      // cb_thisdate: the settlement day one cycle after the bill month
};

PreparedReading PrepareReading(const QString& month, const QString& cycle, const QString& settleDay,
                               const PreviousReadings& previous, Money houseBalance,
                               const BillSettings& settings);

// A bill's next settlement date (cb_thisdate): its settlement day one cycle after the bill month.
QDate NextSettleDate(const QString& month, const QString& cycle, const QString& settleDay,
                     const BillSettings& settings);

// ---- Rent and fees ----

struct RentResult {
  Money rent;
  bool due = false;  // rent, and with it the per-period fees, falls due in the month
};

// The rent of the bill month: the monthly rent every month for "月交租"; for other cycles the
// rent of a whole period in the month that holds the house's paid-up-to date, else nothing.
RentResult RentForMonth(Money monthlyRent, const QDate& rentValidUntil, const QString& month,
                        const QString& cycle);
// lodgehome's rule: the rent of a whole period (any cycle) in the month that holds the house's
// paid-up-to date, or on every bill when rentOnEveryBill; else nothing.
RentResult HomeRentForMonth(Money monthlyRent, const QDate& rentValidUntil, const QString& month,
                            const QString& cycle, bool rentOnEveryBill);

// The rent of the months a bill moves the paid-up-to date over (after `from` up to `to`), each
// month at the monthly rent in force on its first day: by the house's steps when given, else
// `monthly` for every month.
struct MonthsRent {
  int months = 0;
  Money rent;
  Money renewalRent;  // the monthly rent in force at the period's end (by the steps when given)
  bool stepped = false;  // a step governs some month: the rent and split come from the steps
  std::optional<rent::SplitRecord> split;
};
MonthsRent RentOfMonthsMoved(const rent::IncreaseSchedule* steps, Money monthly, const QDate& from, const QDate& to,
                             int settleDay);

// A fee of `months` months: the monthly amount times the months, 0 when its validity date lies
// after the bill month (per-item validity on).
Money FeeOverMonths(Money monthlyFee, int months, const QDate& validUntil = QDate(), const QString& month = QString());

// The per-person cold-water fee of the bill: 0 unless the house shares water per person and the
// tenancy is billed for cold water.
Money FlatWaterFee(bool sharedWater, bool coldWaterOff, const QString& cycle, Money amount,
                   bool readMetersMonthly, bool home = false);

// ---- Meters ----

// A house's rates of one meter, read from its text columns.
struct MeterRates {
  double price = 0;
  double lossRate = 0;
  double multiplier = 1;
  int extraUnits = 0;
  int minimum = 0;
};

struct MeterInput {
  bool offForTenancy = false;  // the tenancy is not billed for this meter
  bool replaced = false;       // "换表": the usage is typed in
  double previous = 0;
  double reading = 0;
  double typedUsage = 0;
  MeterRates rates;
};

struct MeterOutput {
  bool computed = false;  // false for a meter after the one that stopped the computation
  double previous = 0;
  double reading = 0;
  double usage = 0;
  bool priceUsed = false;  // the unit price column is written (not for a flat water fee)
  double price = 0;
  double surcharge = 0;    // electricity surcharge units
  double cost = 0;         // yuan, to the nearest fen (halves away from zero)
};

struct MetersResult {
  bool ok = true;
  QString message;  // why a reading was refused
  std::array<MeterOutput, 4> meters;
};

// Electricity surcharge units: every `every` units add `units` units, the first step free.
// 0 when switched off or the settings are no whole numbers or `every` is not positive.
double ElectricitySurcharge(double usage, const BillSettings& settings);

// Usage and cost of the meters, in the order cold water, hot water, electricity, gas. A reading
// below the previous one (meter not replaced, no flat water fee), or a negative usage typed for
// a replaced meter, stops at that meter with the meter's message. Both programs compute their
// meters here.
MetersResult ComputeMeters(const std::array<MeterInput, 4>& meters, Money flatWater,
                           const BillSettings& settings);

// ---- The whole bill ----

struct HouseValues {
  Money monthlyRent;     // expand5
  QDate rentValidUntil;  // zjyxq
  Money tvFee;           // expand13
  Money otherFee;        // expand14
  std::array<Money, 6> customFees{};
  bool sharedWater = false;  // expand11: cold water charged per person
  Money perPersonWater;      // expand12
  Money balance;             // yskye
  std::array<MeterRates, 4> rates{};
};

struct TenancyValues {
  QString cycle;
  int persons = 0;  // jznum
  bool otherFeeOff = false;  // isswf: lodgehome charges this tenancy no other fee
  std::array<bool, 4> meterOff{};
  QDate tvValidUntil;     // yxq1
  QDate otherValidUntil;  // yxq2
};

struct BillInput {
  QString month;  // yyyymm
  HouseValues house;
  TenancyValues tenancy;
  std::array<double, 4> previous{};
  std::array<double, 4> readings{};
  std::array<bool, 4> replaced{};
  std::array<double, 4> typedUsages{};
  Money sharedWaterShare;  // ft_sf
  Money sharedElecShare;   // ft_df
};

struct Charges {
  Money rent;
  Money tv;
  Money other;
  std::array<Money, 6> custom{};
  std::array<double, 4> meterCosts{};  // yuan, as stored
  Money sharedWaterShare;
  Money sharedElecShare;
  Money lateFee;  // znj
  Money balance;
};

// The bill's total by the settings rule: every charge, the late fee, both shared-meter shares and
// the balance brought in, summed exactly (each meter cost to the fen) and rounded once, to whole yuan
// (amount + 0.01, halves to even) or to the fen.
Money BillTotal(const Charges& charges, bool roundToYuan);
// Whole amounts plus unrounded costs (yuan), rounded once by the settings rule.
Money SumRounded(Money whole, const double* costs, int count, bool roundToYuan);

struct BillValues {
  RentResult rent;
  Money tv;
  Money other;
  std::array<Money, 6> custom{};
  Money flatWater;
  MetersResult meters;
  Money total;  // valid when meters.ok
};

BillValues ComputeBill(const BillInput& input, const BillSettings& settings);

// The TV, other and custom fees that go with `months` months of rent, by the program's rules: in
// lodgedesk each fee times the months (TV and other 0 before their validity dates when validity is
// per item), one month's fees on every bill when fees are charged monthly; in lodgehome each fee
// times the months, the other fee off by the tenancy's isswf and one month's on every bill when
// meters are read monthly. A bill's computation and every recomputation over the months a bill
// moves the paid-up-to date over take the fees from here.
struct PeriodFees {
  Money tv;
  Money other;
  std::array<Money, 6> custom{};
};
PeriodFees FeesOfMonths(const HouseValues& house, const TenancyValues& tenancy, const QString& month, int months,
                        const BillSettings& settings);

}  // namespace bill
