#pragma once
#include <QString>
#include <vector>

// The fixed table of functions: the main window's action name, its function code and title,
// and the caption of the action where it differs from the title.
struct FunctionEntry {
  int code;
  const char* action;
  const char* title;
  const char* caption;  // nullptr: the title
};

class TclassNameChange {
 public:
  // The rows with a code, in code order.
  static const std::vector<FunctionEntry>& Table();
  // Actions of the main window that have no row: executing them gives code 0.
  static const std::vector<FunctionEntry>& Unlisted();
};

TclassNameChange* GetNameChange();
// The code of the row whose action name equals the text exactly; 0 when none does.
int GetFunctionCode(TclassNameChange* table, const QString& actionName);
// Assigns the title of the matching row; leaves it unchanged when no row matches.
void GetFunctionTitle(TclassNameChange* table, const QString& actionName, QString& title);
