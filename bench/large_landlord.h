#pragma once
// A large landlord's data file for the benchmarks: thousands of houses let month by month through
// the programs' own commands, with current dates.
#include <QDate>
#include <QString>

namespace bench {

struct LargeLandlordOptions {
  int houses = 5000, vacant = 500, months = 24, extraFees = 10000, otherDocs = 3000, auditRows = 230000;
  double paidShareOfCurrentMonth = 0.6;
  QDate today = QDate::currentDate();
  // The day of the month every house is read and billed; 0 bills each house on the day its rent
  // runs out. With a billing day the bills are paid 0 to paymentSpreadDays days after the
  // reading (spread over the houses), paidShare of them; the others the day before the next
  // reading. None is paid after today.
  int billingDay = 0;
  int paymentSpreadDays = 8;
  double paidShare = 0.98;
};

// The large landlord of the year's ledger: 5,000 houses read and billed on the 20th of each month
// for 24 months, 98 % of the bills paid 0 to 8 days after the reading.
inline LargeLandlordOptions BilledOnTheTwentieth() {
  LargeLandlordOptions o;
  o.billingDay = 20;
  return o;
}

// A data file shaped like a large landlord's portfolio, written through the programs' own
// commands or statements where that is affordable; made once per options and copied to path.
// Every house is checked in `months` months before today; each month every let house gets its
// bill from the settling command with its readings, and the bills are charged in three batches
// through the month (the current month only the paid share); with a billing day the bills are
// made on that day of each month and charged in daily batches as the options say. `vacant`
// houses are checked out six months before today; extra fees and income and expense documents
// are spread over the months, and audit rows of logins fill the audit log up to `auditRows`. The settings are done
// (no settings window at start). The file is cached under the temporary folder by the options;
// ends the program with the reason when it cannot be made.
void MakeLargeLandlordFile(const QString& path, const LargeLandlordOptions& options = {});

// The cached file MakeLargeLandlordFile copies for these options.
QString LargeLandlordCacheFile(const LargeLandlordOptions& options);

}  // namespace bench
