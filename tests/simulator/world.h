#pragma once
// The landlord's file the simulator drives: one program's data module on a data file of its own
// with a few houses in two buildings and a few clients, the clock, and the commands the windows
// run, each called through the shared logic exactly as its window calls it.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/ui/dialogs.h"
#include "simulator/ledger.h"

class DataModule;
namespace bill {
struct PaymentResult;
}
namespace rent {
struct RentPart;
}
namespace checkin {
struct CheckinPolicy;
struct CheckinSettings;
struct SaveResult;
}
namespace tenancy {
struct RoomChange;
struct Outcome;
}
namespace checkout {
struct Proposal;
}
namespace datachecks {
struct RepairCounts;
}
namespace db {
class Connection;
class Query;
}
namespace remote {
class Connection;
class HeadOfficeServer;
}
namespace shared {
struct Allocation;
}
namespace quickimport {
struct Staged;
}
namespace batch {
struct ChargeResult;
}
namespace datachecks {
struct RepairCounts;
enum class CheckList;
}
namespace report {
struct PrintJob;
class RowSource;
}

namespace sim {

enum class Program { Desk, Home };

// Every question answered Yes, every message kept: the simulator is the operator.
class Operator final : public ui::DialogBackend {
 public:
  void message(const QString&, const QString& text) override { last = text; }
  bool question(const QString&, const QString&, bool) override {
    ++questions;
    return true;
  }
  std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
  QString openFile(const QString&, const QString&, const QString&) override { return {}; }
  QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
  int showModal(QObject*) override { return 0; }
  QString last;
  int questions = 0;  // questions asked so far
};

// The kinds of command, in the order the generator weighs them.
enum class Kind {
  CheckIn,
  Settle,
  ReadSingle,
  ReadBatch,
  Pay,
  ChargeBatch,
  CorrectPaidBill,
  DeleteOpenBill,
  DeletePaidBill,
  ChangeType,
  RenewRent,
  ExtraFee,
  CorrectExtraFee,
  DeleteExtraFee,
  CorrectCheckin,
  DeferredPayment,
  ChangeTenant,
  MoveTenancy,
  DeleteCheckin,
  CheckOut,
  RentStep,
  Book,
  OffsetBooking,
  Advance,
  CheckInTyped,
  OpenBillTerms,
  LateFee,
  ExtraFeeItems,
  SharedMeter,
  DataChecks,
  QuickImport,
  ParkingFee,
  CorrectParkingFee,
  DeleteParkingFee,
  OtherMoney,
  Download,
  // Bookings corrected and deleted, backups taken and restored, imports onto what is on file.
  EditBooking,
  BackupRestore,
  ImportOnFile,
  OldFileRows,
  ReadSheet,
  DownloadOpenBill,
  DownloadBaseData,
  // Corrections of stored documents and their review locks.
  CorrectReading,
  CorrectPeriods,
  CheckInValidUntil,
  CorrectCheckoutRecord,
  Review,
  // The money windows' lists and prints.
  PayFromList,
  BatchWindow,
  FeeLists,
  ReadingWindow,
  ImportSheet,
  DownloadRecord,
  // The report windows' own commands.
  LedgerReview,
  // The check-in correction window on current and ended stays.
  CorrectStayRecord,
  DeleteEndedStay,
  RestoreBrokenBackup,
  ReadingReminders,
  SettleUnsetRentDate,
  // The operators: added, their passwords changed and logged in with, their codes kept apart.
  Operators,
  HouseOrder,
  RestoreAtStart,
  // A stale open bill an old file left, deleted from the data checks.
  StaleOpenBill,
  // An operator without the right a money window's save needs.
  WithoutRight,
  // Boxes typed wrong or left empty in the check-in, booking and quick import windows.
  TypedFaults,
  // A let house whose let flag an old file cleared, offered to a check-in and a room change.
  LetFlagCleared,
  Count
};
const char* KindName(Kind k);

// The open current bills whose stay has a later bill, which reads on from their dates.
inline const QString kOpenBillWithLaterBill =
    QStringLiteral("select id from cb a where isover=false and istrue=true and exists (select 1 from cb b where "
                   "b.fw_id=a.fw_id and b.istrue=true and b.thismonth>a.thismonth) order by id");
// An 18-character ID number whose check character matches, different for each serial.
QString ValidIdNumber(int serial);
// A 15-character ID number of an old card (checks_id_details.cpp).
QString OldIdNumber(int serial);
// The next settlement date after a day: its settlement day (0 the month's end) of the first month
// that has it after the day; from a month's last day, a month's end (checks_settle_dates.cpp).
QDate NextSettlementAfter(const QDate& from, int settleDay);
// Months of one period of lodgehome's payment types (world_stay_records.cpp); 0 for any other.
int HomePeriodMonths(const QString& cycle);
// An amount in capitals compared by its digits alone (checks_saves.cpp): the capital digits of a
// text in their order, and the non-zero digits of an amount's fen.
QString capitalDigitsOnly(const QString& text);
QString capitalDigitsOf(Money m);
// A new stay's first rent and split record under the house's rent steps (checks_rent_steps.cpp).
void CheckSteppedCheckins(db::Connection& c, const Snapshot& before, const Snapshot& after, const History& h,
                          std::vector<Violation>* out);

// One command with its random inputs; each input picks among what the file offers then.
struct Command {
  Kind kind = Kind::Advance;
  int a = 0, b = 0, c = 0, d = 0;
  // Two operators: another operator's command runs on the same file through a second connection
  // between what this command's window reads and its save.
  bool twoOperators = false;
  Kind otherKind = Kind::Advance;
  int oa = 0, ob = 0, oc = 0, od = 0;
  // ... on the same row: the other command picks the house, stay or row this one stands on.
  bool sameRow = false;
  Command other() const { return {otherKind, oa, ob, oc, od}; }
  QString text() const;
};

// What the command did: done, refused (with the message) or nothing to do.
struct Outcome {
  enum class Status { Done, Refused, Nothing } status = Status::Nothing;
  QString what;
  QSet<qlonglong> handBalance;  // houses whose balance and paid-until date the landlord corrects next
};

// The data file every world starts from: made once, copied for each run.
QString TemplateFile();

class World {
 public:
  // The settings a world runs under, drawn for each run.
  struct Setup {
    bool chargeLater = false;  // check-in money taken later by finance
    bool rentSteps = false;    // the houses' rent steps are charged
    // The settings that change money; the landlord's usual value is the first.
    bool utilitiesMonthly = false;  // meters read with every bill
    bool roundToYuan = false;
    QString defaultSettleDay;       // empty: by the start date
    bool rentEveryBill = false;     // lodgehome: rent on every bill
    bool feeValidityPerItem = false;
    bool minimumUsage = false;      // the houses' minimum units
    bool meterMultiplier = false;   // the houses' meter multipliers
    bool surcharge = false;         // the electricity surcharge
    QString lateFeeRate;            // daily rate of the late fee ("" none)
    QString lateGraceDays;
    double hotWaterPrice = 0, gasPrice = 0;  // the houses' prices (0: no such meter)
    int minimum = 0;                // the houses' minimum units of each meter
    double multiplier = 1;
    bool feesWithBills = false;     // lodgedesk: the TV, other and custom fees on every bill
    bool perPersonWater = false;    // the last house's cold water a flat fee per person
    bool addedUnits = false;        // the first house's meters add units to every reading
    bool customFees = false;        // the houses' first and sixth custom fees
    bool lossRates = false;         // lodgedesk's second house loses a part of each meter's units
    bool startsInDecember = false;  // the file starts a month before a year's end, not in January
    bool namedFields = false;  // the settings window named the meters, fees and deposits (else blank)
    // A world's settings from one drawn number, the usual values most often.
    static Setup drawn(quint32 bits);
    QString text() const;
  };
  World(Program program, const Setup& setup);
  ~World();
  Program program() const { return program_; }
  DataModule& dm() { return *dm_; }
  // The second operator's program, on the same data file through a connection of its own.
  DataModule& otherDm() { return *dm2_; }
  db::Connection& conn();
  // The data file both operators work on.
  QString filePath() const { return dir_.filePath(QStringLiteral("fw.mdb")); }

  Outcome run(const Command& c);
  // Runs the command, then the invariants against the documents. Returns the violations.
  std::vector<Violation> step(const Command& c, Outcome* outcome = nullptr);

 private:
  Outcome checkIn(const Command& c);
  Outcome settle(const Command& c);
  Outcome readSingle(const Command& c);
  Outcome readBatch(const Command& c, bool throughSheet = false);
  Outcome pay(const Command& c);
  // The cashier's confirmation of the open bill on the current row of `bills`: `paid` received
  // today, the other operator's command at the save.
  bill::PaymentResult payRow(db::Query& bills, Money due, Money paid);
  Outcome chargeBatch(const Command& c);
  Outcome correctPaidBill(const Command& c);
  Outcome deleteOpenBill(const Command& c);
  Outcome deletePaidBill(const Command& c);
  Outcome changeTerms(const Command& c, bool type);
  Outcome extraFee(const Command& c);
  Outcome correctExtraFee(const Command& c);
  Outcome deleteExtraFee(const Command& c);
  Outcome correctCheckin(const Command& c);
  Outcome deferredPayment(const Command& c);
  void checkUnpaidCheckinList(const QList<qlonglong>& listed);
  void checkDeferredPaid(qlonglong id);
  // The scan's repaired houses and stale bills in display order (checks_scan_order.cpp).
  void checkScanOrders(const datachecks::RepairCounts& repaired, const QList<qlonglong>& stale);
  // A row's stored columns as text (empty when gone), and the check that a delete is refused over
  // another operator's change of it between the window's read and its save.
  QString storedRowText(const QString& table, qlonglong id);
  void checkDeleteOverChange(const QString& where, const QString& asRead, const QString& atSave, bool deleted);
  Outcome changeTenant(const Command& c);
  Outcome moveTenancy(const Command& c);
  Outcome deleteCheckin(const Command& c);
  // The check-out of the house the command picks, or of `onHouse` when one is given.
  Outcome checkOut(const Command& c, qlonglong onHouse = 0);
  Outcome rentStep(const Command& c);
  Outcome book(const Command& c);
  Outcome offsetBooking(const Command& c);
  Outcome handCorrection(qlonglong house);
  Outcome checkInTyped(const Command& c);
  // The check-in window opened on the vacant house the choice picks, its tenant the client the
  // choice picks (its id in *house): the outcome when there is none or the window refuses, else nothing.
  // Totals, received and 保存 of a check-in window: a refusal, or nothing once saved.
  std::optional<Outcome> totalAndSaveCheckin(db::Query& row, const checkin::CheckinPolicy& policy,
                                             const checkin::CheckinSettings& settings, int receivedDraw);
  std::optional<Outcome> openVacantCheckin(const Command& c, const checkin::CheckinPolicy& policy, db::Query& row,
                                           const QString& phonePrefix, qlonglong* house);
  Outcome openBillTerms(const Command& c);
  Outcome lateFee(const Command& c);
  Outcome extraFeeItems(const Command& c);
  Outcome sharedMeter(const Command& c);
  Outcome dataChecks(const Command& c);
  Outcome quickImport(const Command& c, bool throughSheet = false);
  Outcome parkingFee(const Command& c);
  Outcome correctParkingFee(const Command& c);
  Outcome deleteParkingFee(const Command& c);
  // lodgehome's parking-fee window on the fee picked by the choice: its id, 0 when there is none.
  qlonglong openParkingFee(int choice, db::Query& rows);
  // The readings typed for a bill in `row` (columns rs, ls, df, mq over their previous readings
  // uprs, upls, upydl, upmqyl): cold water and electricity always, hot water and gas where the
  // houses have a price for them, each usage drawn from the command.
  void typeReadings(db::Query& row, const Command& c) const;
  // The usages typed on the four meters (hot water, cold water, electricity, gas).
  std::array<int, 4> drawnUsages(const Command& c) const;
  Outcome otherMoney(const Command& c);
  Outcome download(const Command& c);
  // The head office's copy of a document, as the download will find it: the local bill or extra
  // fee with drawn changes, or a new extra fee for a let house. Its number, empty when there is none.
  QString headOfficeCopy(const Command& c, QString* what);
  // The extra fee window opened on a let house picked by the choice: the house, 0 when none is let.
  qlonglong startExtraFee(int choice, db::Query& row);
  // The drawn settings and the houses' meter rates, before the first command.
  void applySetup(const Setup& setup);
  // Called by every command between what its window reads and its save: where another
  // operator's command runs on the same file when two operators are simulated.
  void beforeSave();
  // Checks the file after a step its window commits on its own before the command's save (the
  // data checks' scan, its own click): a refused save then leaves the file as that step left it.
  void checkCommittedStep(Kind kind, const QString& what);
  // Runs one command as the operator of the data module in use, a thrown error kept as the outcome.
  Outcome runCaught(const Command& c, std::vector<Violation>* v);
  // Learns and checks the documents after a command: the violations, and the new snapshot kept.
  void checkAfter(Outcome& o, Kind kind, const QString& prefix, std::vector<Violation>* v);
  std::unique_ptr<DataModule> makeModule(Program program, const Setup& setup);

  // Bookings, the data checks' planted rows, backups and imports onto what is on file.
  Outcome editBooking(const Command& c);
  // 编辑 or 删除 clicked on the row that offsets `booking`: refused, the offset named.
  void clickOffsetRow(qlonglong booking, bool deleting);
  // Every booking offset gives back its booking's amount, negated, once.
  void checkBookings(std::vector<Violation>* out);
  // A row the data checks flag, as an old file or the landlord's hand leaves it: a rent date
  // that disagrees with the bills, a payment type the program does not know, a house of no
  // building. Planted now and then at the start of the data checks; its house is left to the
  // checks' correction (or the landlord's hand) and no invariant reads it meanwhile.
  struct PlantedRow {
    enum class What { RentDate, PaymentType, Building } what = What::RentDate;
    qlonglong house = 0, stay = 0;
    QString original;  // the payment type or building the landlord picks to correct it
  };
  void plantDataCheckRow(const Command& c);
  // The data checks' correction of the planted row from its list, after the scan.
  Outcome correctPlantedRow(const Command& c, const QString& scanned, const QList<qlonglong>& wrongDates,
                            const QList<qlonglong>& noBuilding, const QList<qlonglong>& unknownTypes,
                            const std::function<void()>& scanCommitted);
  // The landlord's hand puts back a planted row its correction left (before the forced change).
  void restorePlantedRow(qlonglong house);
  Outcome backupRestore(const Command& c);
  Outcome importOnFile(const Command& c);
  // The documents as an older program stored them: without their closing order, fees without
  // their contract.
  Outcome oldFileRows(const Command& c);
  // The check-in's boxes that switch a meter off for the stay, ticked now and then.
  void switchOffForStay(db::Query& row, const Command& c) const;
  // The batch reading's list of `rows` with the readings typed, through the reading sheet: exported,
  // emptied of its readings, imported back. The refusal when the sheet could not be written or read.
  std::optional<Outcome> passThroughSheet(int rows, const Command& c);
  // The batch reading's other sheets (world_batch_sheets.cpp): a workbook whose first sheet holds
  // only the captions, imported and refused; one previous reading typed a hair off the stay's last
  // (the house's code, empty when none), which the batch takes.
  QString batchMonth(const Command& c);
  void importEmptyFirstSheet(int otherSheets);
  QString nudgePreviousReading(const Command& c);
  // One house's reading of a drawn meter typed as words in the sheet: its row is refused as no number.
  QString typeWordsForReading(const Command& c);
  void checkWordsRefused(const QString& house, const QStringList& errors, qlonglong lastBill);
  // The house's row alone refused with `refusal`, and no bill of it made after `lastBill`.
  void checkBatchRowRefused(const QString& house, const QString& refusal, const QStringList& errors, qlonglong lastBill,
                            const QString& invariant);
  void checkNudgeTaken(const QString& house, const QStringList& errors);
  // Readings at the meters' limit typed into the list (world_reading_limit.cpp): the houses whose
  // previous reading is 10^9 and whose current one is past it (empty when none).
  struct LimitReadings {
    QString atLimit;
    QString beyond;
  };
  LimitReadings typeReadingsAtLimit(const Command& c, bool firstRowFree);
  void checkReadingsAtLimit(const LimitReadings& typed, const QStringList& errors);
  // One house's reading month typed as 00 or 13 in the list (world_typed_months.cpp): its code,
  // the check that its row alone is refused as no month, and the run's other lines.
  QString typeMonthOutOfRange(const Command& c);
  void checkMonthRefused(const QString& house, const QStringList& errors, qlonglong lastBill);
  static QStringList linesNotOf(const QStringList& errors, const QString& house);
  void checkCorrectedReader(qlonglong bill);
  // The quick import of two new houses, the second imported by another operator while the first
  // is written (world_import_race.cpp).
  Outcome quickImportRaced(const Command& c);
  // The first room of building C from 101 + the houses on file on whose next `span` rooms no house
  // stands yet (one may stand further on: a raced import whose first row was refused keeps its second).
  int freeImportRoom(int span = 1);
  // The head office started on this machine, the first time a download needs it.
  void startHeadOffice();
  // An open bill the head office read, brought by the meter data download.
  Outcome downloadOpenBill(const Command& c);
  qlonglong openBillToRead(const Command& c);
  // The base data download: operators, settings and the head office's records for the branch.
  Outcome downloadBaseData(const Command& c);
  // The operators the base data download brings (world_download_operators.cpp): the code the head
  // office's operator is sent under, what the head office sends, the local rows and operators as
  // text, and the rule that refuses a download whose operators none can log in as.
  struct SentOperators {
    bool any = false;
    bool usable = false;
  };
  QString sentOperatorCode(const Command& c, const QString& code);
  SentOperators sentOperators(const QString& branch);
  QString localRowsText();
  void checkOperatorsRule(const SentOperators& sent, const QString& refusal, const QString& before);
  // What the downloads write beyond the amounts (checks_downloads.cpp): a downloaded document's
  // mark and moment, and the head office's texts of the branch's names and switches in their ini files.
  void checkDownloadMark(const QString& table, const QString& number, const QDateTime& from);
  struct SentTexts {
    std::map<QString, QString> fields, login;  // "section/key" -> value
  };
  SentTexts sendSettingsTexts();
  void checkSettingsTexts(const SentTexts& sent);
  // The head office failing: the branch names a database it does not serve (the download refused,
  // nothing written), or its closing notice is not taken (the data kept, the failure said).
  QString headOfficeDb(const Command& c) const;
  bool notifyFails_ = false;
  void checkNotice(const Command& c, bool refusedNotice, const QString& result);
  std::optional<PlantedRow> planted_, plantedLeft_;
  // The backups taken, with what the simulator knew of the file then: restoring one takes that back.
  struct Backup {
    QString file;
    Snapshot snapshot;
    History history;
    OtherMoneyBook otherBook;
    int clients = 0;
  };
  std::vector<Backup> backups_;
  // The month's bills of a shared meter's houses as the allocation finds and leaves them.
  struct AllocationBills {
    struct Row {
      qlonglong id = 0;
      QString house;
      bool open = false;
      Money share, basis, total, lateFee;
    };
    QStringList houses;  // on the meter, in code order
    std::vector<Row> bills;  // of the month, in house and id order
  };
  AllocationBills readAllocationBills(bool water, const QString& meter, const QString& month);
  // Each bill's share and total after an allocation of `amount`, against the model's own split of
  // it over the bills as they were before.
  void checkAllocation(const AllocationBills& before, bool water, const QString& meter, const QString& month,
                       Money amount, bool equal);
  // The part of the amount the plan leaves on no open bill, by the model's own split.
  void checkUnplaced(const shared::Allocation& plan, bool water, const QString& meter, const QString& month);
  // Corrections of stored documents and their review locks.
  Outcome correctReading(const Command& c);
  void prepareReadingRow(db::Query& bills, const QString& month);
  QString spinReadingMonth(db::Query& bills, const QString& month);
  Outcome correctPeriods(const Command& c);
  Outcome checkInValidUntil(const Command& c);
  Outcome correctCheckoutRecord(const Command& c);
  Outcome review(const Command& c);
  // The money windows' lists and prints, each checked against the documents.
  Outcome payFromList(const Command& c);
  Outcome batchWindow(const Command& c);
  Outcome feeLists(const Command& c);
  // A list's rows: each of `expected` once and no other; `row` checks each row's amounts.
  void checkList(const QString& list, const QString& sql, const std::set<qlonglong>& expected,
                 const std::function<void(const db::Query&)>& row = {});
  void listViolation(const QString& invariant, const QString& where, const QString& expected, const QString& actual);
  // A print laid out as the window prints it, without a printer: the text of each page.
  QStringList renderPages(const report::PrintJob& job, const report::RowSource& rows);
  // The reading window's lock and charts, the batch errors' list, the shared meters' numbers.
  Outcome readingWindow(const Command& c);
  QStringList batchErrors_;  // the errors of the last batch reading, as it returned them
  // The staged rows of a quick import written as its workbook and read back: the rows the read
  // staged in *rows, or the refusal when the file could not be written or read.
  std::optional<Outcome> importThroughSheet(quickimport::Staged* rows);
  // A check-in or check-out downloaded from the head office by its number.
  Outcome downloadRecord(const Command& c);
  // A print's pages: one for each document, showing its house code, with the product's footer.
  void checkPages(const QString& print, const QStringList& pages, const QStringList& codes);
  // A correction just saved: the document must not carry another operator's review.
  void checkNotReviewed(const QString& table, qlonglong id);
  // What a period correction wrote, checked against the bill as it was before it.
  void checkPeriodCorrection(qlonglong id, const Bill& before);
  // The report windows' own commands: 对帐审核's review and cancelled review from a ledger line.
  Outcome ledgerReview(const Command& c);

  // What one operator alone must see and a new bill's dates.
  // A save refused as stale when no other operator ran before it.
  void checkNotStaleAlone(const Outcome& o, std::vector<Violation>* v);
  // The last reading month and the reminder date of each bill new in `after`.
  void checkNewBillDates(const Snapshot& before, const Snapshot& after, std::vector<Violation>* v);
  void checkBillCapitals(const Snapshot& before, const Snapshot& after, std::vector<Violation>* v);
  // The batch reading's errors: none says a house of its list was not found, when it ran alone.
  void checkBatchRecognised(const QStringList& errors);
  // The quick import's row of a new let house in building C, room `room`, with settlement day
  // `day`: imported for 0 to 31 as house C栋#room, else refused for its settlement day.
  void checkQuickImport(int day, const QString& room, bool imported, const QStringList& lines);

  QList<qlonglong> ids(const QString& sql);
  qlonglong pick(const QString& sql, int choice);
  // With `prefer`, a row of `preferred` when it gives one; else (or with none) a row of `any`.
  qlonglong pickPreferring(bool prefer, const QString& preferred, const QString& any, int choice);

  // The check-in correction window on current and ended stays.
  Outcome correctStayRecord(const Command& c);
  Outcome deleteEndedStay(const Command& c);
  // The window's list of ended (or current) stays, of one house when `house`: false (with the
  // violation kept) when it does not list each such stay once.
  bool listedAsWindowLists(bool history, qlonglong house);
  // The records windows' 编辑: false (the message kept) on a document another operator reviewed.
  bool reviewLockLets(db::Query& row);
  // The month the reading window proposes for the house (paid up to `paidTo`): the first day of it.
  QDate proposedReadingMonth(qlonglong house, const QDate& paidTo);
  // The check-out window's list of the stay's extra fees with deposits, checked against the
  // documents, and its deposit boxes typed (with odd fen) as the window recomputes them.
  void checkoutDepositsTyped(db::Query& record, int choice, qlonglong house);
  // The room change's start readings of the new house (now and then the house moved from picked
  // again, which the move refuses): left empty (those its last check-out left), typed (now and then with a thousands comma; the numbers returned), or one of them
  // typed as no number, which the move refuses.
  std::optional<std::array<double, 4>> typeStartReadings(tenancy::RoomChange& change, int choice);
  // The new stay of `house` starts from the typed readings, when they were typed.
  void checkStartReadings(qlonglong house, const std::optional<std::array<double, 4>>& typed);
  // 修改租户资料: the main tenant's phone and ID number corrected, copied into their current stays.
  Outcome editTenant(const Command& c);
  // lodgehome's reading reminders rebuilt: each house due starts from its newest bill of the
  // period before, by the simulator's own count of the period's months.
  Outcome readingReminders(const Command& c);
  // The settle window on a let house whose rent date the landlord's hand cleared: refused, and
  // the file as the hand left it once the date is put back.
  Outcome settleUnsetRentDate(const Command& c);
  // A broken or foreign file restored, or a backup into a folder that is gone: refused.
  Outcome restoreBrokenBackup(const Command& c);
  // An operator added in the base-data editor, its password changed and logged in with, or its
  // code typed as another operator's (refused).
  Outcome operators(const Command& c);
  Outcome buildingNumberTaken(const Command& c);
  // 房屋顺序: the houses' display order typed in a drawn order, or cleared.
  Outcome houseOrder(const Command& c);
  // The restore offered at start, with no connection, over a missing, empty, damaged or sound data
  // file of an installation of its own.
  Outcome restoreAtStart(const Command& c);
  // A money window's command run by an operator without the right its save needs: refused.
  Outcome withoutRight(const Command& c);
  // A check-in, booking or quick import row with a box typed wrong or left empty: refused with the
  // message naming it; or a check-in with its contract number cleared.
  Outcome typedFaults(const Command& c);
  // The quick import of the landlord's own workbook: numbers typed as text, dates as numbers.
  Outcome importTypedSheet(const Command& c);

  // A stale open bill an old file left (world_stale_bills.cpp): a copy of the paid bill `paid`
  // for its month or the next one of its period, left open; its id. Then the data checks' list
  // of it and its deletion, checked against the file as it was without it.
  qlonglong plantStaleBill(const Command& c, qlonglong paid);
  Outcome staleOpenBill(const Command& c);

  // Two operators on one row: the row the command's window stands on (its last pick), the house
  // or parking space it belongs to, and whether the other operator's command is steered there.
  struct Focus {
    QString table;
    qlonglong id = 0;
    qlonglong place = 0;  // the house, or minus the parking space
  };
  // Picks among `all` (rows of `table`) by the choice; steered, the focus row itself, else a row
  // of the focus's house or space, when there is one. The main command's pick becomes the focus.
  qlonglong choose(const QList<qlonglong>& all, const QString& table, int choice);
  qlonglong placeOf(const QString& table, qlonglong id);
  // Every column of a row, "" when it is gone.
  QString rowText(const QString& table, qlonglong id);
  // After a correction that went through: the row it corrected must not have been changed by the
  // other operator after its window read it (the save refuses with the stale-row message then).
  void checkNotOverwritten(const Command& c, const Outcome& o, std::vector<Violation>* v);
  Focus focus_;
  // The reports beyond the ledgers and the month reports: every so many commands, between the
  // month reports.
  static constexpr int kMoreReportsEvery = 50;
  void checkMoreReports(std::vector<Violation>* v);
  // The late fee the payment window just computed on the bill, by the model's own arithmetic.
  void checkLateFee(qlonglong id);
  // 单个计算滞纳金 on the bill as the payment window holds it, checked: a refusal, or nothing.
  std::optional<Outcome> computeLateFee(qlonglong id);
  // The days from the bill's reading past both graces of the late fee.
  int daysPastGrace(qlonglong id);
  // Days pass up to `day` (none when it is not ahead): the clock and what each new day rebuilds.
  void passDaysTo(const QDate& day, const Command& c);
  int daysPassing(const Command& c);
  bool steered_ = false;
  bool runningOther_ = false;  // the other operator's command runs: it brings no third operator
  QString focusRead_;  // the focus row as the window read it, when the other operator ran
  bool focusChanged_ = false;
  void handOver(qlonglong house);

  // What a save wrote beyond the amounts (survivors of the mutation run): refusals no window gives
  // alone, a deleted bill gone, a check-in's tenants and capitals, a new extra fee's tenant.
  void checkSaveWrote(const Command& c, const Outcome& o, std::vector<Violation>* v);
  // The check-ins the head office holds for the branch (world_download_stays.cpp): a copy of a
  // current stay, a stay of a vacant house, a new let house with its stay; which of them the
  // download may take as the file stands, and what it took and named.
  struct SentStay {
    qlonglong id = 0, house = 0;
    QString code, number;
    bool newHouse = false;
  };
  std::vector<SentStay> sendStays(const Command& c);
  std::vector<bool> stayTakeable(const std::vector<SentStay>& sent);
  void checkSentStays(const std::vector<SentStay>& sent, const std::vector<bool>& takeable, const QString& result,
                      const QDateTime& from, const std::map<qlonglong, QString>& rowsBefore);
  // Each stay's stored row as text, by id; a taken stay's row against the head office's.
  std::map<qlonglong, QString> stayRows();
  void checkTakenStayRow(const SentStay& s);
  // A typed check-in's settlement day and contract end, where left untyped, follow its start.
  void checkUntypedTerms(qlonglong house, bool settleDayTyped, bool endTyped);
  // The settlement day a check-in from `start` takes while none is typed, and the check that a
  // check-in row holds it as its start is set.
  int untypedSettleDay(const QDate& start);
  void checkProposedSettleDay(const db::Query& row, const QDate& start);
  void checkFeeValidities(qlonglong house);
  QString houseTerms(qlonglong house);
  void checkTermsUnchanged(qlonglong house, bool termsChanged);

  // What stays' rows store beyond their amounts, checked after every command (checks_stay_rows.cpp):
  // the check-in's own terms, its tenants, parking spaces, ended stays, room changes' clients, the
  // audit row of corrections, lodgehome's rent months and the step line of new bills.
  void checkStayRows(const Command& c, const Outcome& o, std::vector<Violation>* v);
  void checkProposalOfLetHouse(qlonglong house, const QString& refusal);
  // The check-out window's deposit boxes: lodgedesk's four add up to its total, lodgehome's keep the stay's.
  void checkCheckoutDepositBoxes(const db::Query& record);
  // An offset refused only for what the file holds: no data right, no amount, an offset already.
  void checkOffsetRefusal(qlonglong booking, const Money& shown, const QString& refusal);
  // The check-in window leaves the money to finance when the settings say so (is_rzsf "0"), as
  // the window itself reads them: the received boxes hidden, the amount in capitals of what is due.
  bool chargeLater();
  qlonglong auditSeen_ = 0;  // the last audit row when the previous command was checked
  // A current stay's co-tenants retyped: each in a slot lives in its house, each dropped does not.
  void checkCoTenantsLinked(qlonglong stay, qlonglong house, const QList<qlonglong>& dropped);
  // A document reviewed from its ledger line keeps the voucher's picture; a cancelled review drops it.
  void checkVoucherPicture(const QString& table, qlonglong id, const QString& photo);
  // A bill's own fields beyond its amounts (checks_bill_fields.cpp): a new bill's inner code, year
  // and month and reading operator; the periods a tenant's notice prints from its rows; the reading
  // lock a correction window obeys, by the model's own reading of the holder (the message returned).
  void checkNewBillFields(const Command& c, const Outcome& o, std::vector<Violation>* v);
  // A new bill's tenant contact from its client, and its rent step line by the house's steps.
  void checkNewBillContact(qlonglong id, std::vector<Violation>* v);
  // A new bill's next settlement date by the calendar (checks_bill_next_date.cpp).
  void checkNewBillNextDate(qlonglong id, bool batch, std::vector<Violation>* v);
  // A house whose stay has no bill yet and is read first on its check-in's reading day, with that
  // day (world_first_reading.cpp); no house when none is.
  std::pair<qlonglong, QDate> firstReadingOnCheckinDay(int choice);
  // A new bill's reading period from the reading before it (checks_reading_start.cpp).
  void checkNewBillReadingStart(qlonglong id, const Snapshot& after, std::vector<Violation>* v);
  void checkLaterBillRefusal(const Bill& before, const QDate& end, const QDate& newEnd, const QString& refusal);
  // (A batch print shows lodgehome's rent period to the end of the charged period, cb_thisdate.)
  void checkNoticeRows(db::Query& notice, const char* rentEnd = "zjyxq");
  // A type change saved on a bill that a later bill reads on from: its date kept, and the new
  // type's period from the reading (the model's count) reaches that date.
  void checkTypeChangeKeptDate(const Command& c, const Outcome& o, std::vector<Violation>* v);
  // A type or renewal rent change: the rent of each month from where the stay's rent ended (the
  // end of its first period or of its latest earlier bill with rent) to the bill's date.
  void checkTermsChangeRent(const Command& c, const Outcome& o, std::vector<Violation>* v);
  // A bill made or corrected in the reading windows reads on its month's settlement day.
  void checkReadingDay(const Command& c, const Outcome& o, std::vector<Violation>* v);
  QString readingLock(const db::Query& bills);

  Program program_;
  bool hotWater_ = false, gas_ = false;  // the houses have a hot-water or gas price
  QTemporaryDir dir_;
  Operator operator_;
  std::unique_ptr<DataModule> dm_;
  std::unique_ptr<DataModule> dm2_;  // the other operator's
  // The head office, started by the first download: its database, its server, the link to it.
  std::unique_ptr<db::Connection> hq_;
  std::unique_ptr<remote::HeadOfficeServer> office_;
  std::unique_ptr<remote::Connection> link_;
  int headOfficeNumbers_ = 0;  // the numbers of the head office's new documents
  std::optional<Command> pendingOther_;  // the other operator's command, run at the next save
  // The tools around the money windows (checks_tools.cpp): the batch charge meets another
  // operator on a ticked bill, and counts what was closed elsewhere as the file says.
  void steerOntoTicked(const Command& c, const QList<qlonglong>& ticked);
  batch::ChargeResult chargeTicked(const QList<qlonglong>& ticked);
  // A printed bill's row shows the start of its house's current stay.
  void checkBatchPrintOrder(db::Query& rows);
  // The print's order over the given open bills (checks_batch_print.cpp).
  void checkBatchPrintOfListed(const QList<qlonglong>& listed);
  // The data checks' scans against the documents (checks_scans.cpp).
  void leaveEarlierMark(const Command& c);
  void leaveEarlierTypeMark(const Command& c);
  // The base data download from a head office without the branch's settings row (world_download.cpp).
  void withholdSettingsRow(const Command& c);
  // The year dashboard's full list after the display order is typed (world_operators.cpp).
  void checkDashboardOrder();
  void checkTypeMarks(const QList<qlonglong>& unknownTypes);
  void checkScans(const Snapshot& scanned, const datachecks::RepairCounts& repaired, const QList<qlonglong>& wrongDates,
                  const QList<qlonglong>& stale, const QList<qlonglong>& noBuilding);
  // The quick import's template and the stay it imported (checks_import.cpp).
  void checkImportTemplate(const QString& file);
  // The template under meters the settings renamed reads back as the template (checks_renamed_meters.cpp).
  void checkRenamedMetersTemplate();
  void checkExplanationSheet(const QString& file, QStringList captions);
  void checkImportedStay(int day, const QString& room, const QString& idNumber);
  // The room change's documents and clients (checks_room_change.cpp).
  int clientsOn(qlonglong house);
  void checkRoomChange(const tenancy::RoomChange& change, const tenancy::Outcome& r, qlonglong from, qlonglong to,
                       int clients);
  // The check-out's falling reading by product, and the client it leaves (checks_checkout.cpp).
  void probeFallingReading(const checkout::Proposal& p, const std::array<QString, 4>& shown, int meter);
  void checkClientAfterCheckout(qlonglong house);
  // A check-in refused for a settlement day it takes (checks_rent_steps.cpp).
  void checkSettleDayRefusal(const QString& typed, const QString& refusal);
  // The house window's rent step saved on a house, before the other operator's command when raced;
  // now and then one due within a coming check-in's first period.
  Outcome saveRentStep(db::Query& row, int n, const QDate& from, Money rent, bool ticked, bool raced,
                       bool buildingPicked = false);
  void stepAheadOfCheckin(qlonglong house, const Command& c, const QString& settleDay);
  // ... or from the first day of the period a let house pays next, before it is settled.
  void stepAheadOfSettle(qlonglong house, const Command& c);
  // The house window's own click before another window opens: a step of `n` from `from` at the
  // house's rent plus 100.37 times `raise`, checked as a rent step of its own; whether it was saved.
  bool stepBeforeWindow(db::Query& row, int n, const QDate& from, int raise);
  // ... from `days` after the house's rent date; none when the house has no rent date.
  bool stepAfterRentDate(qlonglong house, int n, int days, int raise);
  // The parking fees' register opened on an empty register: a fee is taken first, a click of its own.
  void takeParkingFeeFirst(const Command& c);
  // The house overview right after a check-out (reports_months.cpp): the vacant line of the month
  // shows the rent and fees of its check-outs and of its bills whose rent runs out in it.
  void checkVacantOverview(const QDate& month);
  // lodgehome's monthly roll right after a check-in (reports_months.cpp): each tenancy paid in the
  // month on a line of its own tenant.
  void checkRollAfterCheckin();
  // What room changes, changes of tenant, check-in and reading corrections, a check-out record's
  // readings, a shared meter's refusal and a batch reading write (checks_written_rows.cpp).
  void checkRoomChangeRows(const tenancy::RoomChange& change, const tenancy::Outcome& r, qlonglong from, qlonglong to);
  void checkTenantChangeRefusal(const QString& houseCode, const QString& refusal);
  void checkHouseFollowsCorrection(qlonglong stayId);
  void checkCorrectedReadings(qlonglong billId, const std::array<std::optional<double>, 4>& typed);
  void checkRecordReadingsStored(qlonglong recordId, int meter, double reading, double usage);
  void checkAddedCheckoutRecord(qlonglong id);
  void checkAllocationRefusal(bool water, const QString& meter, const QString& month, const QString& refusal);
  void checkBatchBillsNameMeters(qlonglong lastBillBefore);
  void checkBatchBillsReadSheet(qlonglong lastBillBefore);
  void checkBatchBillsAlone(qlonglong lastBillBefore);
  // Survivors of the payment and settle code (checks_payments.cpp): lodgehome's payment writes
  // its own audit row.
  void checkPaymentAudit(qlonglong auditBefore, const bill::PaymentResult& r);
  // The payment window's rent step line: a part at a step's rent names that step's day, the
  // house's own rent none.
  void checkRentPartDates(const QList<rent::RentPart>& parts, const House& house, qlonglong bill);
  // The same line over more than two rents lists its parts, else the bill's split record.
  void checkRentStepLine(const db::Query& bill, const QList<rent::RentPart>& parts);
  // The months the reading windows name (checks_reading_months.cpp): a refused early reading's
  // first readable month, and the month the reading window proposes.
  void checkEarlyReadingMonth(const Outcome& o, std::vector<Violation>* v);
  void checkStartMonthRefusal(qlonglong house, const QString& month, bool posted, const QString& message);
  // The start of the house's current stay as stored now; invalid when it has none.
  QDate currentStayStart(qlonglong house);
  void checkProposedReadingMonth(qlonglong house, const QString& proposed, const QString& month);
  // An extra fee's voucher shows each column of the fee as stored (checks_fee_prints.cpp).
  void checkVoucherColumns(const db::Query& voucher, qlonglong id);
  // Its printed pages caption each meter's fee by the meter's name, and lodgehome's one deposit once.
  void checkVoucherCaptions(const QStringList& pages, qlonglong id);
  // A paid bill's period correction refused for its rent end names where its rent begins
  // (checks_period_refusal.cpp).
  void checkPaidPeriodRefusal(qlonglong id, const QDate& typedEnd, const QString& refusal);
  // ... and one saved moved the end of a current paid bill with rent past where its rent begins
  // (the model's reading of the check-in's and the earlier bills' rent ends, under `month`).
  void checkPaidPeriodTaken(qlonglong id, const Bill& before, const QDate& typedEnd);
  QDate paidRentBegins(qlonglong id, QString month);
  // A paid bill of a current stay with rent and no later bill of its house, picked by the choice.
  qlonglong lastPaidBillWithRent(int choice);
  // Ids, refusals and the rows of deletions, parking fees, quick settings and batch readings
  // (checks_reasons.cpp): a new document's id never one a deleted document had; a refusal only for a
  // reason the file shows; what a stay's deletion leaves on its house and clients.
  void checkIdsNotReused(Kind kind, const Snapshot& before, const Snapshot& after, std::vector<Violation>* v);
  std::array<std::set<qlonglong>, 4> idsSeen_;  // every bill, fee, stay and check-out id seen so far
  void checkParkingFeeSaved(qlonglong space, const QDate& day, const QString& refusal);
  void checkParkingEntry(db::Query& rows, const QString& code, const QString& tenant);
  void checkStayDeleted(qlonglong house);
  static std::array<double, 4> readingsOf(const db::Query& row);
  void checkSettledReadings(qlonglong bill, const std::array<double, 4>& typed);
  void checkDeletedStayDocuments(qlonglong house, const QString& contract, const QString& tenant, bool ended);
  std::map<qlonglong, QString> houseMeters(const char* column);
  void checkQuickSet(const char* column, const QString& building, const QString& meter,
                     const std::map<qlonglong, QString>& before);
  void checkOncePerMonthRefusal(qlonglong house, const QString& month, const QString& refusal);
  void checkBelowRefusal(const db::Query& row, const QString& refusal);
  void checkPostedNotBelow(qlonglong bill);
  void checkReadingShares(qlonglong billId);
  // A let house whose ended stay left a bill of a month of its current stay, with that month.
  std::pair<qlonglong, QString> houseLetAgain(int choice) const;
  // A let house whose ended stay of the same tenant left a bill of the month its rent runs to.
  qlonglong houseBilledByEndedStay(int choice) const;
  void checkSettleBilledRefusal(qlonglong house, const QString& month);
  void checkReadingList(const QString& month);
  void checkBatchReasons(const QStringList& errors, qlonglong auditBefore, qlonglong lastBill);
  // Survivors of the prints and reports (checks_prints.cpp): what a bill's print adds to the bill,
  // the ledger's drill-down, the imported tenant's ID details and the overview's phone.
  void checkPrintedHeader(const db::Query& row, qlonglong house);
  void checkImportedClient(const QString& idNumber);
  // Bookings as their windows stored them (checks_bookings.cpp): a save's row and its house's mark,
  // the refusals of an offset booking's 编辑 and 删除, a deletion not refused.
  struct BookingTyped {
    qlonglong house = 0;
    QString code, branch, booker, phone;
    Money amount;
    QDate day;
  };
  void checkBookingStored(qlonglong lastBefore, const BookingTyped& typed);
  void checkBookingMark(qlonglong house, const QString& booker, const QString& phone);
  void checkBookingChange(qlonglong booking, bool offset, bool deleting, bool allowed, bool goneAfter);
  // The next settlement date a new bill or a check-in's stay keeps (checks_settle_dates.cpp).
  void checkSettlementDates(Kind kind, const Snapshot& before, const Snapshot& after, std::vector<Violation>* v);
  // A single reading of a house the other operator checked out meanwhile is refused as vacant
  // (checks_settle_dates.cpp).
  void checkReadingOfVacated(qlonglong house, bool posted, const QString& message);
  // The violations found before the command's own save: the other operator's command, a step
  // committed on its own.
  std::vector<Violation> otherViolations_;
  static constexpr int kMonthReportsEvery = 25;
  static constexpr int kLedgerByPeriodEvery = 4;
  int commands_ = 0;
  QString otherWhat_;
  QDate today_;
  Snapshot last_;
  History history_;
  // Other income and expenses as their saves stored them: the model the reports are checked on.
  OtherMoneyBook otherBook_;
  int clients_ = 0;

  // Every column a room change, a change of tenant and a daily check-in write, by the rows they
  // come from (checks_written_columns.cpp). What the room change reads, taken before it runs: the
  // stay, both houses, the household's clients, the phone it files and the readings the stay
  // reached (each of its newest bills', or its own).
  struct RoomChangeRead {
    QVariantMap stay, oldHouse, newHouse;
    QList<qlonglong> clients;
    QString phone;
    QList<std::array<double, 4>> reached;
  };
  RoomChangeRead readRoomChange(qlonglong from, qlonglong to);
  void checkRoomChangeColumns(const tenancy::RoomChange& change, const RoomChangeRead& read, qlonglong from, qlonglong to);
  void checkTenantChangeColumns(qlonglong house, const db::Query& client);
  // A check-in's day count; a daily one's rent and fees too, where the window computed them.
  void checkDailyCheckin(qlonglong house, bool feesTyped, bool rentTyped);

  // What survived the last mutation sample (checks_running_numbers.cpp): lodgehome's running
  // numbers of bookings, other income and expenses, each used once; the data checks' lists showing
  // their row and the house's current stay.
  void checkRunningNumbers(std::vector<Violation>* out);
  void checkCheckListCells(datachecks::CheckList list, qlonglong id, const QStringList& cells);
  // A downloaded document keeps this file's own marks: the local copy's closing order, deleted
  // stay and current flag, or a closing order of its own when it arrives closed.
  struct LocalMarks {
    bool existed = false, closed = false;
    QVariant closeSeq, stayDeleted, current;
    QVariant topBill;  // the highest bill id before the download, 0 for none
  };
  LocalMarks readLocalMarks(const QString& number);
  void checkDownloadedMarks(const QString& number, const LocalMarks& before);

  // What a stay leaves on the rows around it (checks_house_rows.cpp): its tenant current with no
  // day of leaving and its parking spaces let with it, checked after every command; the house's
  // rows of kind 14 (an older program's) and a safety inspection planted before a check-out or a
  // deletion of the stay, the first gone after it and the second kept; a stay's readings
  // dated on its start.
  void checkLivingRows(const Outcome& o, std::vector<Violation>* v);
  qlonglong plantStayEndRows(Kind kind, qlonglong house, int choice);
  void checkStayEndRows(qlonglong house, qlonglong inspection);
  void checkReadingsStartOnStart(qlonglong stay);
  // A stay's row as its check-in, correction or deferred payment stored it (checks_checkin_row.cpp):
  // a new one after each check-in (the house's deposits as the window read them; which boxes were
  // typed), what it received in capitals after a correction or a payment taken later, and
  // lodgehome's house and tenant rows naming its parking spaces.
  using Deposits = std::array<Money, 4>;
  Deposits houseDeposits(qlonglong house);
  // The check-in window's new row as it proposes it, before anything is typed.
  void checkProposedCheckinRow(const db::Query& row, qlonglong house);
  void checkNewCheckinRow(qlonglong house, const Deposits& houseRead, bool settleDayTyped, bool depositsTyped);
  void checkStayAfterPayment(qlonglong stay);
  void checkStaySpaces(qlonglong stay, bool corrected = false);
  // A check-in refused for a parking space let meanwhile: the space it named is let in the file.
  void checkSpaceRefusal(const db::Query& row, const QString& message);
  // A check-in refused for its contract number, or saved with it: refused exactly when another
  // stay of the house holds that number (world.cpp).
  void checkContractRefusal(qlonglong house, const db::Query& row, const checkin::SaveResult& s);

  // Survivors judged by survU (checks_shown.cpp, world_let_flag.cpp): what the check-out window
  // shows of the house's balance; the paid bills' list in its order; a let house whose let flag an
  // old file cleared, on which a check-in and a room change must still be refused as let.
  void checkCheckoutBalanceShown(const db::Query& record, qlonglong house);
  void checkPaidBillsOrder(const QString& sql);
  Outcome letFlagCleared(const Command& c);

  // The batch reading's list and what the batch makes of it, the shared meters' allocations and
  // the quick import's workbook (checks_batch_list.cpp, world_meter_draws.cpp, checks_import_sheet.cpp).
  // Now and then before a batch reading the houses are numbered against their ids.
  void numberHousesBackwards();
  void checkReadingListRows(const QString& month);
  void checkBatchReadsOn(const QStringList& errors);
  void checkMeterList(bool water, const QStringList& listed);
  // The meter and month with the most bills, one of them open: how many, 0 when none.
  int pickBusiestMeter(bool water, const QStringList& meters, QString* meter, QString* month);
  void checkAllocationReason(bool water, const QString& meter, const QString& amountText, const QString& refusal);
  void checkTemplateTextColumns(const QString& file, const QStringList& captions);
  void checkTemplateWidths(const QString& file, const QStringList& captions);

  // The reading sheet's round trip and what a new reading carries (checks_reading_sheet.cpp): the
  // list after the import holds the rows the export wrote, and a new bill is of its stay's
  // payment type as stored.
  QStringList readingListRows();
  void checkImportedList(const QStringList& exported);
  void checkNewBillTerms(const Command& c, const Outcome& o, std::vector<Violation>* v);
  // With another operator at work, the cashier pays the house's open bill of a type changed from
  // its stay's while its reading window is open (world_reading_race.cpp).
  void steerOtherOntoRenewal(qlonglong house, const Command& c);
  // Half the time with another operator at work, a house whose open bill's type was changed: 0 for none.
  qlonglong houseOfRenewal(const Command& c);
  // Now and then at a check-out's save, the other operator corrects the gas reading alone of the
  // check-in of a stay without a bill, which the check-out reads on from (world_rival_rows.cpp).
  void gasCorrectedMeanwhile(qlonglong house, const Command& c);
  // The check-in correction's gas reading typed as the check-out's rival, on a stay without a bill:
  // whether it was.
  bool correctCheckinGas(db::Query& row, const Command& c);
  // Now and then at a single reading's save, the other operator corrects the stay's settlement day.
  void settleDayCorrectedMeanwhile(qlonglong house, const Command& c);
  // Now and then at lodgehome's check-out's save, the other operator moves the stay's parking space.
  void spaceMovedMeanwhile(qlonglong house, const Command& c);
  void tenantChangedMeanwhile(const Command& c);
  // When drawn, at a change of tenant's or a room change's save, the other operator checks the house
  // out and lets it to a new stay; the second of the two runs at the command's own save.
  void tenantReplacedMeanwhile(const Command& c, bool drawn);
  // The quick import template's band row and staged cells (checks_template_cells.cpp), the
  // registers' order (checks_list_order.cpp), a backup's and a restore's progress and a backup of
  // another page size (world_backup_pages.cpp).
  void checkTemplateBands(const QString& file);
  void checkTemplateCells(const QString& file, const quickimport::Staged& rows);
  void checkListOrder(const QString& list, const QString& sql, const std::function<QString(qlonglong id)>& key);
  void checkParkingRegisterOrder();
  void checkFeeRegisterOrder();
  // A paid bill of a stay that moved on, and its deletion against the bills of the house it moved to
  // (checks_moved_bills.cpp).
  qlonglong pickMovedStayBill(int choice);
  void checkMovedStayBillDeleted(qlonglong billId);
  using ProgressSeen = std::vector<std::pair<int, int>>;
  std::function<void(int, int)> watchProgress(ProgressSeen* seen);
  void checkProgress(const QString& what, const QString& file, const ProgressSeen& seen);
  bool rewritePageSize(const QString& file, int choice);
  // A vacant house imported from a sheet's row without a tenant (world_import_vacant.cpp): its id, 0 when refused.
  qlonglong importVacantHouse(const Command& c);

  // The rows a command writes beside its amounts (checks_records.cpp): the audit row of a stay's
  // deletion and of a check-out record's correction, a deleted stay's bills no longer current, the
  // check-out record's phone, a settled bill's branch, entry day and reading day, the rent-date
  // list's dates, the payment window's open bills and the check-in records in display order.
  qlonglong lastAuditId();
  void checkAuditRow(const QString& what, qlonglong auditBefore, const QString& action, const QString& key);
  // Each column of every bill the deleted stay held, as read before the deletion.
  using HeldBills = std::map<qlonglong, std::map<QString, QString>>;
  HeldBills currentBillsOf(qlonglong house);
  void checkDeletedStayBills(qlonglong house, const HeldBills& held);
  void checkCheckoutRecordPhone(qlonglong record);
  void checkCheckoutRecordStay(qlonglong record);
  void checkRentDateList(const QList<qlonglong>& listed);
  void checkSettledBillRow(qlonglong bill, qlonglong house);
  void checkOpenBillsOrder(const QString& sql, const QString& how);
  // A list's rows in their houses' display order (bm_id ascending, none set first).
  void checkDisplayOrder(const QString& list, const QString& sql, const QString& how);

  // The rows a check-out rewrites (checks_checkout_rows.cpp): the house, its stays and its bills,
  // each row's columns by the table and id it is keyed by.
  using Rows = QMap<QString, QVariantMap>;
  Rows houseRows(qlonglong house);
  void checkCheckoutRows(qlonglong house, const Rows& before, const QDate& out);
  // Each column of the expected rows against the same row after, as "row.column=value" lists of
  // what differs; a column left out of an expected row is not compared.
  static void DiffRows(const Rows& expected, const Rows& after, QStringList* want, QStringList* got);
  // Adds the rows of the table (those `where` picks, all when empty) to `rows`, each by its table and id.
  static void ReadRows(db::Connection& c, const QString& table, const QString& where, Rows* rows);
  // A correction's row as its window holds it at the save, and its whole table before the save
  // (checks_held_rows.cpp); then that the save stored the one and kept the rest, but the columns
  // the save works out itself.
  struct Held {
    QString table;
    qlonglong id = 0;
    QVariantMap row;
    Rows before;
  };
  Held holdRow(const QString& table, const db::Query& row);
  void checkStoredAsHeld(const QString& what, const Held& held, bool saved, std::initializer_list<const char*> worked);
  void checkDeletedAlone(const QString& what, const Held& held, bool deleted);
  // The values a window's row shows, column by column; a refused save the window then cancels
  // shows them as read again, not as it held them at the save (checks_held_rows.cpp).
  static QVariantMap shownValues(const db::Query& row);
  void checkCancelledAsRead(const QString& what, const db::Query& row, const QVariantMap& asRead);
  // The rows a payment writes (checks_payments.cpp): its bill as paid, the house's balance and
  // paid-up dates, the stay's renewed terms; every other row and column as it was.
  void checkPaymentRows(qlonglong house, qlonglong bill, const Rows& before, Money due, Money paid, const QVariant& closeSeq,
                        const bill::PaymentResult& r);
  // The rows of the house as a payment of the bill leaves them (the bill's due, paid, closed after
  // the bill closeSeq), in `expected`, the house's rows as they were.
  void expectPaid(Rows* expected, qlonglong house, qlonglong bill, Money due, Money paid, const QVariant& closeSeq);
  // The audit rows of a bill's save (checks_bill_audit.cpp): one 新增 for a new bill, 修改 for a
  // corrected one.
  void checkBillAudit(const QString& what, qlonglong auditBefore, qlonglong bill, bool added);
  // A bill's year and month fields name the month it is filed under, for every bill a command
  // writes or moves (checks_bill_year.cpp).
  // lodgedesk: an extra fee with a fourth deposit on a house about to be checked out
  // (world_fourth_deposit.cpp).
  void plantFourthDeposit(Kind kind, qlonglong house, int choice);
  static void checkBillYearMonth(const Snapshot& before, const Snapshot& after, std::vector<Violation>* v);
};

}  // namespace sim
