#pragma once
// Bookings: a prospective tenant books a house and pays a deposit (订金). A booking is a
// baseinfo row of flag 29 with a "Djd" document number; the booked house carries the mark
// "定房" + booker + phone in its tp until the next check-in or check-out. The booking window
// and the booking page of the base-data editor share these rules.
#include <QDate>
#include <QString>

class DataModule;
namespace db {
class Connection;
class Query;
}  // namespace db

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
// An edit of an offset booking or of its offset row is refused inside the transaction (the
// message says why; the row stays in editing). On a failure of the database: the message and
// false, nothing written.
bool PostBookingRow(DataModule& dm, db::Query& bookings);

// A booking that was offset, and its offset row, stay as the ledger took the deposit and gave it
// back: neither may be changed nor deleted. The message that refuses the current row, read from
// the stored rows; empty when the row may change.
enum class BookingChange { Edit, Delete };
QString OffsetBookingRefusal(db::Connection& c, qlonglong id, BookingChange change);
// The same for the current row of the dataset, shown to the operator; true when it may change.
bool MayChangeBooking(DataModule& dm, const db::Query& bookings, BookingChange change);
// The editor's delete of the current booking row, after MayDeleteBaseinfo: asked, then deleted
// with its audit row in one transaction that refuses an offset booking or its offset row (an
// offset made while the question was open counts). True when the row was deleted.
bool DeleteBookingRow(DataModule& dm, db::Query& bookings, const QString& label, const QString& auditText);

// The deposit offset (订金对冲) of the current row: a booking row with the negated amount, the
// text "定金对冲" and a new number, linked to the booking it offsets. Refused unless the row is
// a booking of an amount above 0 that has no offset yet; asks first. The booking is read again
// inside the offset's transaction: one offset meanwhile, or a stored amount other than the one
// listed, writes nothing. Reopens the dataset.
bool OffsetDeposit(DataModule& dm, db::Query& bookings);

// True when an offset row refers to the booking.
bool BookingIsOffset(DataModule& dm, qlonglong bookingId);
