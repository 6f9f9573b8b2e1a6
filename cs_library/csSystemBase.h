#pragma once
#include <QString>

class TclassSystemBase {
 public:
  // The computer's name as a NetBIOS-style name: the host name without its domain, in capitals,
  // at most 15 characters; the empty text when the system gives none.
  QString GetComputerNameStr();
};
