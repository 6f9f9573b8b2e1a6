// The money simulator: random landlord months driven through one program's commands, every money
// invariant checked against the stored documents after every command. RapidCheck draws the
// commands and shrinks a failing run to the shortest sequence it can.
//
//   money_simulator --program lodgedesk|lodgehome --commands N --seed S [--all] [--length L]
//                   [--invariant TEXT] [--trace] [--shrink-minutes M]
//
// Files are mostly short (up to --length commands, 100); every third round's run to five times
// that, so that a file lives through years, not weeks.
//
// Two operators: one command in five runs another operator's command, through a second data
// module on the same file, between what its window read and its save; both are checked.
//
// On a violation it prints the seed, the shrunk command sequence, the invariant with both values
// and exits 1. With --all it goes on after a violation (without shrinking) and lists each
// invariant the first time it breaks, with the number of commands run until then. The last line
// is always "commands: N, violations: V". --invariant counts only the invariants whose name holds
// the text (to shrink one fault while others are open); --trace prints every command. With --all
// and SIM_KEEP naming a folder, the data file of each first violation is copied there as
// "N.mdb" (N the commands run), to open and read by hand. Shrinking stops after M minutes (10; 0
// never stops it) and reports the shortest sequence found by then: a long file can shrink for hours.
#include <rapidcheck.h>
#include <rapidcheck/state.h>
#include <rapidcheck/detail/TestListenerAdapter.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

#include "simulator/world.h"
#include "support/test_support.h"

namespace {

using sim::Kind;

struct Model {};
struct Sut {
  std::unique_ptr<sim::World> world;
};

struct Run {
  long long commands = 0;   // run while searching, shrinking not counted
  bool searching = true;
  bool all = false;
  bool trace = false;  // every command with what it did
  QString only;        // only the invariants whose name holds this text count
  int violations = 0;
  QString lastFailure;      // the violations and the steps of the last failing run
  QStringList lastSteps;
  QMap<QString, long long> firstSeen;  // invariant -> commands run when it first broke
  std::chrono::steady_clock::time_point shrinkFrom;  // when the first violation started the shrinking
  int shrinkMinutes = 10;
  bool shrinkStopped = false;  // the time ran out: the rest of the candidates pass untried
  // What each kind of command did while searching: done, refused, nothing to do.
  std::array<std::array<long long, 3>, static_cast<int>(Kind::Count)> outcomes{};
};
Run g_run;

rc::Gen<Kind> kinds() {
  return rc::gen::weightedElement<Kind>({
      {6, Kind::CheckIn},        {10, Kind::Settle},        {6, Kind::ReadSingle},     {3, Kind::ReadBatch},
      {12, Kind::Pay},           {3, Kind::ChargeBatch},    {4, Kind::CorrectPaidBill}, {3, Kind::DeleteOpenBill},
      {3, Kind::DeletePaidBill}, {3, Kind::ChangeType},     {3, Kind::RenewRent},      {4, Kind::ExtraFee},
      {2, Kind::CorrectExtraFee}, {2, Kind::DeleteExtraFee}, {2, Kind::CorrectCheckin}, {2, Kind::DeferredPayment},
      {2, Kind::ChangeTenant},   {2, Kind::MoveTenancy},    {1, Kind::DeleteCheckin},  {4, Kind::CheckOut},
      {2, Kind::RentStep},       {2, Kind::Book},           {1, Kind::OffsetBooking},  {12, Kind::Advance},
      {4, Kind::CheckInTyped},   {3, Kind::OpenBillTerms},  {2, Kind::LateFee},        {2, Kind::ExtraFeeItems},
      {2, Kind::SharedMeter},    {1, Kind::DataChecks},     {1, Kind::QuickImport},
      {2, Kind::ParkingFee},     {2, Kind::CorrectParkingFee}, {1, Kind::DeleteParkingFee},
      {3, Kind::OtherMoney},     {2, Kind::Download},
      {2, Kind::EditBooking},    {2, Kind::BackupRestore}, {1, Kind::ImportOnFile},
      {1, Kind::OldFileRows},    {1, Kind::ReadSheet},
      {1, Kind::DownloadOpenBill}, {1, Kind::DownloadBaseData},
      {3, Kind::CorrectReading}, {3, Kind::CorrectPeriods},  {3, Kind::CheckInValidUntil},
      {2, Kind::CorrectCheckoutRecord}, {2, Kind::Review},
      {3, Kind::PayFromList}, {2, Kind::BatchWindow}, {2, Kind::FeeLists}, {2, Kind::ReadingWindow}, {1, Kind::ImportSheet}, {1, Kind::DownloadRecord},
      {2, Kind::LedgerReview},
      {3, Kind::CorrectStayRecord}, {1, Kind::DeleteEndedStay}, {1, Kind::RestoreBrokenBackup},
      {1, Kind::ReadingReminders}, {1, Kind::SettleUnsetRentDate},
      {1, Kind::Operators}, {1, Kind::HouseOrder}, {1, Kind::RestoreAtStart},
      {2, Kind::StaleOpenBill},
      {1, Kind::WithoutRight}, {1, Kind::TypedFaults},
      {1, Kind::LetFlagCleared},
  });
}

// The commands that write the rows a command's window stands on, its own kind among them.
std::vector<Kind> sameRowKinds(Kind k) {
  static const std::vector<std::vector<Kind>> families = {
      {Kind::CorrectPaidBill, Kind::DeletePaidBill, Kind::Review},  // a paid bill corrected over another's change
      {Kind::Pay, Kind::PayFromList, Kind::CorrectPaidBill, Kind::DeletePaidBill, Kind::DeleteOpenBill, Kind::OpenBillTerms,
       Kind::LateFee, Kind::ChangeType, Kind::RenewRent, Kind::Settle, Kind::ReadSingle, Kind::CorrectReading},
      {Kind::CorrectCheckin, Kind::CorrectStayRecord, Kind::DeferredPayment, Kind::DeleteCheckin, Kind::CheckOut, Kind::ChangeTenant,
       Kind::MoveTenancy, Kind::Pay, Kind::Settle},
      {Kind::ExtraFee, Kind::CorrectExtraFee, Kind::DeleteExtraFee, Kind::ExtraFeeItems},
      {Kind::ParkingFee, Kind::CorrectParkingFee, Kind::DeleteParkingFee},
      {Kind::OtherMoney},
      {Kind::Review, Kind::LedgerReview},
      {Kind::CorrectCheckoutRecord, Kind::Review},  // a check-out record corrected over another's change
      // a check-in computed on a house whose rent steps the other operator changes
      {Kind::CheckIn, Kind::CheckInTyped, Kind::Book, Kind::OffsetBooking, Kind::QuickImport, Kind::RentStep},
  };
  for (const std::vector<Kind>& f : families)
    if (std::find(f.begin(), f.end(), k) != f.end()) {
      std::vector<Kind> out{k};
      for (Kind other : f)
        if (other != k) out.push_back(other);
      return out;
    }
  return {};
}

class Step : public rc::state::Command<Model, Sut> {
 public:
  Step() {
    c_.kind = *kinds();
    c_.a = *rc::gen::inRange(0, 1 << 16);
    c_.b = *rc::gen::inRange(0, 1 << 16);
    c_.c = *rc::gen::inRange(0, 1 << 16);
    c_.d = *rc::gen::inRange(0, 1 << 16);
    // One command in five is split by another operator's command at its save; drawn with it, so a
    // failure shrinks to the plain command or to a simpler other command.
    c_.twoOperators = *rc::gen::weightedElement<bool>({{4, false}, {1, true}});
    if (c_.twoOperators) {
      // Half the time on the same row, by a command that writes that kind of row.
      c_.sameRow = *rc::gen::arbitrary<bool>();
      const std::vector<Kind> rivals = sameRowKinds(c_.kind);
      if (c_.sameRow && !rivals.empty())
        c_.otherKind = *rc::gen::elementOf(rivals);
      else
        c_.otherKind = *rc::gen::suchThat(kinds(), [](Kind k) { return k != Kind::Advance; });
      c_.oa = *rc::gen::inRange(0, 1 << 16);
      // Half the time the other operator's command picks as this one does: the same house or row.
      if (*rc::gen::arbitrary<bool>()) c_.oa = c_.a;
      c_.ob = *rc::gen::inRange(0, 1 << 16);
      c_.oc = *rc::gen::inRange(0, 1 << 16);
      c_.od = *rc::gen::inRange(0, 1 << 16);
    }
  }
  void run(const Model&, Sut& sut) const override {
    if (g_run.searching) ++g_run.commands;
    sim::Outcome outcome;
    std::vector<sim::Violation> v = sut.world->step(c_, &outcome);
    if (!g_run.only.isEmpty())
      std::erase_if(v, [](const sim::Violation& w) { return !w.invariant.contains(g_run.only); });
    if (g_run.searching) ++g_run.outcomes[static_cast<int>(c_.kind)][static_cast<int>(outcome.status)];
    sut_steps() << c_.text() + QStringLiteral(" -> ") + outcome.what;
    if (g_run.trace) std::cout << sut_steps().last().toStdString() << std::endl;
    if (v.empty()) return;
    QStringList lines;
    for (const sim::Violation& w : v) {
      lines << w.text();
      if (g_run.all && !g_run.firstSeen.contains(w.invariant)) {
        g_run.firstSeen[w.invariant] = g_run.commands;
        std::cout << "after " << g_run.commands << " commands: " << w.text().toStdString() << "\n"
                  << "  by " << c_.text().toStdString() << " -> " << outcome.what.toStdString() << std::endl;
        if (const QString keep = qEnvironmentVariable("SIM_KEEP"); !keep.isEmpty())
          for (const char* part : {"", "-wal"})
            QFile::copy(sut.world->filePath() + QLatin1String(part),
                        QDir(keep).filePath(QStringLiteral("%1.mdb%2").arg(g_run.commands).arg(QLatin1String(part))));
      }
    }
    if (g_run.searching) g_run.violations += static_cast<int>(v.size());
    g_run.lastFailure = lines.join(QLatin1Char('\n'));
    g_run.lastSteps = sut_steps();
    // Going on past a violation starts a new file: what follows a broken file proves nothing.
    if (g_run.all) RC_SUCCEED("violation recorded");
    if (g_run.searching) g_run.shrinkFrom = std::chrono::steady_clock::now();
    g_run.searching = false;
    RC_FAIL(g_run.lastFailure.toStdString());
  }
  void show(std::ostream& os) const override { os << c_.text().toStdString(); }

  // The steps of the run under way, with what each did.
  static QStringList& sut_steps() {
    static QStringList steps;
    return steps;
  }

 private:
  sim::Command c_;
};

int usage() {
  std::cerr << "usage: money_simulator --program lodgedesk|lodgehome --commands N --seed S [--all] [--length L] "
               "[--invariant TEXT] [--trace] [--shrink-minutes M]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Runs side by side from one build (scripts/soak, CTest) each keep their own installation folder.
  const testsupport::PrivateInstall install;
  QString program;
  long long budget = 0;
  unsigned long long seed = 1;
  int length = 100;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    const QString next = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
    if (a == QLatin1String("--program")) program = next, ++i;
    else if (a == QLatin1String("--commands")) budget = next.toLongLong(), ++i;
    else if (a == QLatin1String("--seed")) seed = next.toULongLong(), ++i;
    else if (a == QLatin1String("--length")) length = next.toInt(), ++i;
    else if (a == QLatin1String("--all")) g_run.all = true;
    else if (a == QLatin1String("--trace")) g_run.trace = true;
    else if (a == QLatin1String("--invariant")) g_run.only = next, ++i;
    else if (a == QLatin1String("--shrink-minutes")) g_run.shrinkMinutes = next.toInt(), ++i;
    else return usage();
  }
  if ((program != QLatin1String("lodgedesk") && program != QLatin1String("lodgehome")) || budget <= 0 || length <= 0)
    return usage();
  const sim::Program which = program == QLatin1String("lodgehome") ? sim::Program::Home : sim::Program::Desk;

  const auto property = [which] {
    // Past the shrinking's time every further candidate passes untried, so the shrinker ends on
    // the shortest failing sequence it has.
    if (!g_run.searching && g_run.shrinkMinutes > 0 &&
        std::chrono::steady_clock::now() - g_run.shrinkFrom > std::chrono::minutes(g_run.shrinkMinutes)) {
      g_run.shrinkStopped = true;
      return;
    }
    sim::World::Setup setup = sim::World::Setup::drawn(*rc::gen::arbitrary<quint32>());
    setup.chargeLater = *rc::gen::weightedElement<bool>({{3, false}, {1, true}});
    setup.rentSteps = *rc::gen::arbitrary<bool>();
    Sut sut{std::make_unique<sim::World>(which, setup)};
    Step::sut_steps().clear();
    Step::sut_steps() << QStringLiteral("charge mode %1, rent steps %2")
                             .arg(setup.chargeLater ? "0 (money taken later)" : "1", setup.rentSteps ? "on" : "off") +
                             QStringLiteral("; ") + setup.text();
    // A new file starts: the trace says so, with its settings, so a run can be replayed from here.
    if (g_run.trace) std::cout << "-- new file: " << Step::sut_steps().first().toStdString() << std::endl;
    rc::state::check(Model{}, sut, rc::state::gen::execOneOfWithArgs<Step>());
  };

  std::cout << "money simulator: " << program.toStdString() << ", seed " << seed << ", " << budget << " commands"
            << std::endl;
  bool failed = false;
  for (unsigned long long round = 0; g_run.commands < budget && !failed; ++round) {
    rc::detail::TestParams params;
    params.seed = seed * 1000003ULL + round;
    params.maxSuccess = 10;
    // Every third round's files run five times as long: the months a short file never reaches (a
    // year's end with its bills, stale bills piling up, rent steps over several rents) come from
    // a file that keeps going, not from more draws.
    params.maxSize = round % 3 == 2 ? length * 5 : length;
    params.disableShrinking = g_run.all;
    rc::detail::TestMetadata metadata;
    metadata.id = "money";
    // A listener of our own: RapidCheck's default one prints its reproduce hint after our last line.
    rc::detail::TestListenerAdapter quiet;
    const rc::detail::TestResult result =
        rc::detail::checkProperty(rc::detail::toProperty(property), metadata, params, quiet);
    rc::detail::FailureResult failure;
    if (result.match(failure)) {
      failed = true;
      // A failure no invariant recorded (the world could not be made, say) counts as one too.
      const bool unrecorded = g_run.violations == 0;
      if (unrecorded) ++g_run.violations;
      std::cout << "\nVIOLATION (seed " << seed << ", round " << round << ")\n";
      std::cout << (g_run.shrinkStopped ? "command sequence, shrunk for " + std::to_string(g_run.shrinkMinutes) +
                                              " minutes (the shortest found by then):\n"
                                        : std::string("shrunk command sequence:\n"));
      for (const QString& s : g_run.lastSteps) std::cout << "  " << s.toStdString() << "\n";
      std::cout << "invariant:\n" << (unrecorded ? failure.description : g_run.lastFailure.toStdString()) << "\n";
      std::cout << "reproduce: money_simulator --program " << program.toStdString() << " --commands " << budget
                << " --seed " << seed << "\n";
    } else if (!result.template is<rc::detail::SuccessResult>()) {
      std::cout << "the simulator could not run: ";
      rc::detail::printResultMessage(result, std::cout);
      std::cout << "\n";
      failed = true;
      ++g_run.violations;
    }
  }
  std::cout << "\ncommands by kind (done / refused / nothing to do):\n";
  for (int k = 0; k < static_cast<int>(Kind::Count); ++k) {
    const auto& o = g_run.outcomes[k];
    std::cout << "  " << sim::KindName(static_cast<Kind>(k)) << ": " << o[0] << " / " << o[1] << " / " << o[2] << "\n";
  }
  if (g_run.all && !g_run.firstSeen.isEmpty()) {
    std::cout << "\ninvariants broken, with the commands run until each first broke:\n";
    for (auto it = g_run.firstSeen.cbegin(); it != g_run.firstSeen.cend(); ++it)
      std::cout << "  " << it.value() << "  " << it.key().toStdString() << "\n";
  }
  std::cout << "commands: " << g_run.commands << ", violations: " << g_run.violations << std::endl;
  return g_run.violations == 0 ? 0 : 1;
}
