#pragma once
#include <QString>

// Copying a file without overwriting anything.
class TclassFileBase_Copy {
 public:
  // Copies the source file to the target path (or into the target folder). An existing target
  // is left alone: the copy gets the next free name "name - 副本.ext", "name - 副本 (2).ext", ...
  // Missing folders of the target are created. True when the copy was written.
  bool ShellCopy(const QString& source, const QString& target);
  // The name ShellCopy writes to for that target.
  static QString FreeTargetName(const QString& target);
};
