#pragma once
// Bookings: a prospective tenant books a house and pays a deposit (订金). A booking is a
// baseinfo row of flag 29 with a "Djd" document number; the booked house carries the mark
// "定房" + booker + phone in its tp until the next check-in or check-out. The booking window
// and the booking page of the base-data editor share these rules.
#include <QDate>
#include <QString>

class DataModule;
namespace db {
class Query;
}

// The flag of booking rows and the document kind of their numbers.
inline constexpr int kBookingFlag = 29;
inline constexpr int kBookingDocKind = 1;

// What the booking window collected, with the house handed over by its opener.
struct BookingEntry {
  QString booker;
  QString phone;
  QString deposit;  // as typed; empty counts as 0
  QDate date;
  QString memo;
  QString houseId;
  QString houseCode;
  QString houseBranch;
};

// The house's mark of a booking: "定房" followed by the booker's name and phone.
QString BookingMark(const QString& booker, const QString& phone);

// Stores the booking and marks the house booked, both or neither (one transaction). Refuses,
// with its message, an operator without the data right, an empty booker, a booking without a
// house and a deposit that is not a number. A failure of the database is reported and leaves
// nothing written. True when the booking is stored. lodgehome stores no number and no operator
// but the next running number of bookings (expand24), and reports the booker afterwards.
bool SaveBooking(DataModule& dm, const BookingEntry& entry);

// Posts the booking row being inserted or edited in the dataset (the editor's booking page),
// with its amount in capitals and its audit row; a new booking takes its document number and
// marks its house in the same transaction, after the post. Reopens the dataset afterwards.
// On a failure of the database: the message and false, nothing written.
bool PostBookingRow(DataModule& dm, db::Query& bookings);

// The deposit offset (订金对冲) of the current row: a booking row with the negated amount, the
// text "定金对冲" and a new number, linked to the booking it offsets. Refused unless the row is
// a booking of an amount above 0 that has no offset yet; asks first. Reopens the dataset.
bool OffsetDeposit(DataModule& dm, db::Query& bookings);

// True when an offset row refers to the booking.
bool BookingIsOffset(DataModule& dm, qlonglong bookingId);
