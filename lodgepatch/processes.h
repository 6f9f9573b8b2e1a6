#pragma once
#include <QString>
#include <functional>

class ProcessTable;
class TclassSystemBase;

// Stopping the running copies of the program before its file is replaced.
namespace lodgepatch {

// Ends at once every process whose program file name or full path equals the name (letters
// compared without regard to case). The result of the last termination; false when none matched.
bool KillProcessByName(const QString& name, ProcessTable& table);

struct StopTimes {
  int closeMs = 10000;  // how long the programs get to close by themselves
  int killMs = 5000;    // how long terminated programs get to be gone
  int pollMs = 50;
};

// Asks every running copy to close (so that it saves what it saves on closing), waits for them,
// terminates those still running, and waits again. True when none is left. `idle` runs while
// waiting.
bool StopProgram(const QString& name, TclassSystemBase& system, const StopTimes& times,
                 const std::function<void()>& idle = {});

}  // namespace lodgepatch
