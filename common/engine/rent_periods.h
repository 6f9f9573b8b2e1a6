#pragma once
// Rent periods: the payment types ("月交租" ... "50年交租", "按天交租") with their month counts,
// and the due-date engine that turns a payment type, a settlement day and a base date into
// the date up to which a payment keeps a tenancy paid.
//
// Settlement days are texts: "0" = the last day of the month, "1".."31" = that day (the
// month's last day when the month is shorter), "00" = the last day of the month reached
// (compared with a base day it counts as 0). Results are texts "yyyy-mm-d": two-digit month,
// the day as the settlement-day text reads it ("2024-04-5") or the month's length; month-end
// rules give a fully padded "yyyy-mm-dd". Every result reads as a date with DueDateFromText().
#include <QDate>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace rent {

// Input that a rent routine cannot work with (a settlement day that is no number, an end
// before a start); message() is the text to show the user.
class InputError : public std::runtime_error {
 public:
  explicit InputError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  QString message() const { return message_; }

 private:
  QString message_;
};

// The daily payment type: rent per day, no period of months.
QString DailyPaymentType();  // "按天交租"

// Months that one period of the payment type counts ("月交租" 1 ... "50年交租" 600); 0 for
// "按天交租" and for any text that is no payment type.
int PaymentTypeMonths(const QString& paymentType);

// Every payment type in the order of the drop-down lists: "月交租" .. "50年交租", "按天交租".
QStringList PaymentTypeTexts();
// lodgehome's seven, in the order of its check-in's list.
QStringList HomePaymentTypeTexts();

// True for settlement day "00" (a zero written otherwise than "0"): the last day of the month
// reached, which is not the rule of "0".
bool SettleDayIsMonthReachedEnd(const QString& settleDay);

// Paid-until date a check-in or a bill starts from; empty for "按天交租" and unknown texts.
// Settlement day "0" reaches the end of the (n-1)-th month after the base's, or from a month's
// last day (that month is paid) the end of the n-th. "月交租" from before its settlement day
// reaches that day of the same month, else that day of the next month (cut to its length).
QString NextRentDueDate(const QString& paymentType, const QString& settleDay, const QDate& base);
// Paid-until date of a tenancy's first period, as its first-period charges count it: a cycle of
// several months that starts before its settlement day is charged the part month up to that day
// and n-1 whole months, so it is paid until the settlement day n-1 months after the start month.
// Otherwise (a later start day, "0", "00", "月交租") as NextRentDueDate.
QString FirstPeriodDueDate(const QString& paymentType, const QString& settleDay, const QDate& start);
// lodgehome's paid-until date one period on from a base date, by its own rent engine: for every
// settlement day but "0" the base plus the type's months at the settlement day (the month's last
// day when the month is shorter, "00" its last day), with no same-month rule for "月交租"; "0" as
// NextRentDueDate. Empty for "按天交租" and unknown texts.
QString HomeNextRentDueDate(const QString& paymentType, const QString& settleDay, const QDate& base);
// Paid-until date of a bill created from a meter reading; empty for unknown types.
QString NextBillDueDate(const QString& paymentType, const QString& settleDay, const QDate& base);
// Next monthly settlement date of utilities and fees (the payment type is not consulted).
QString NextSettleDate(const QString& paymentType, const QString& settleDay, const QDate& base);
// Billing month (yyyymm) of the period before the given month (first six characters yyyymm).
// With readMetersMonthly false a period type steps back its whole period; otherwise one month.
QString PrevPeriodMonth(const QString& month, const QString& paymentType, bool readMetersMonthly);

// Reads a result of the routines above ("2024-04-5", "2024-02-29") as a date; invalid for the
// empty text.
QDate DueDateFromText(const QString& text);

}  // namespace rent
