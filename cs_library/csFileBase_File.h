#pragma once
#include <QString>

// File names: renaming, and the name and extension parts of a path. Paths may use "/" or the
// Windows "\" and drive ":".
class TclassFileBase_File {
 public:
  // Renames (moves) the file; false when the system refuses (target exists, source missing),
  // both names then stay as they were.
  bool FileRename(const QString& oldPath, const QString& newPath);
  // The part after the last delimiter; the whole path without one; empty after a final one.
  QString FileNameOf(const QString& path);
  // The extension of the last component with its dot (".mdb"); empty when it has no dot.
  QString FileExtOf(const QString& path);
};
