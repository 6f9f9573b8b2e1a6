#pragma once
// Codes of the windows that other windows open (not a menu action): the window registers under
// its code with the dispatcher, and the opener asks the dispatcher for the code, so a window
// not built yet says so instead of being missed.
namespace formcode {
inline constexpr int kCheckin = 1001;           // check-in registration
inline constexpr int kCashier = 1002;           // cashier dialog on the bill dataset's row
inline constexpr int kExtraFeeEntry = 1003;     // extra fee of a let house
inline constexpr int kCheckout = 1004;          // check-out of a let house
inline constexpr int kBookingEntry = 1005;      // booking of a house
inline constexpr int kExtraFeeRecords = 1006;   // extra-fee records (correction by number)
inline constexpr int kVoucherPicture = 1007;    // voucher picture of a document being reviewed
inline constexpr int kPictureViewer = 1008;     // document picture viewer
inline constexpr int kBatchApproval = 1009;     // batch approval of a period
inline constexpr int kLateDays = 1010;          // late-days analysis of a house
inline constexpr int kCollectionRate = 1011;    // collection-rate chart
inline constexpr int kVacantArea = 1012;        // vacant area per month
inline constexpr int kPrepaidYear = 1013;       // rent falling due in the year
inline constexpr int kClientQuality = 1014;     // client quality analysis
inline constexpr int kIncomeExpense = 1015;     // income and expense chart
inline constexpr int kGrossProfit = 1016;       // gross-profit chart
inline constexpr int kHeadOfficeDownload = 1017;  // download from the head office
inline constexpr int kCheckinCharges = 1018;    // check-ins whose money finance still has to take
inline constexpr int kSharedWaterMeters = 1031;  // houses on a shared water meter, allocation
inline constexpr int kSharedPowerMeters = 1032;  // houses on a shared electricity meter, allocation
inline constexpr int kBatchNotices = 1033;       // batch printing of payment notices
inline constexpr int kQuickImport = 1034;        // quick import of base data from a workbook
inline constexpr int kParkingFeeRecords = 1035;  // lodgehome's parking-fee records (by receipt number)
}  // namespace formcode
