#include "cs_library/csAllClass.h"

// The objects are never freed: callers may reach them until the process ends, also from
// destructors of other static objects.
TclassAllClass& GetAllClass() {
  static TclassAllClass* facade = new TclassAllClass;
  return *facade;
}

TclassFileBase& GetFileBase() {
  static TclassFileBase* fileBase = new TclassFileBase;
  return *fileBase;
}

TclassRestrictBase& GetRestrictBase() {
  static TclassRestrictBase* restrictBase = new TclassRestrictBase;
  return *restrictBase;
}
