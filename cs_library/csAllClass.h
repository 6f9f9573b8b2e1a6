#pragma once
#include "cs_library/csDataType.h"
#include "cs_library/csDatetimeBase.h"
#include "cs_library/csFileBase.h"
#include "cs_library/csForm.h"
#include "cs_library/csFormBase.h"
#include "cs_library/csRestrictBase.h"
#include "cs_library/csSystemBase.h"

// The class library's facade: one instance of each helper part, reached through GetAllClass().
// Every form, the data module and the controllers call an operation as
// GetAllClass().DataType.OpenSQL(sql, query).
class TclassAllClass {
 public:
  TclassAllClass(const TclassAllClass&) = delete;
  TclassAllClass& operator=(const TclassAllClass&) = delete;

  // The parts, in their order of creation.
  TclassDataType DataType;
  TclassDatetimeBase DatetimeBase;
  TclassFileBase FileBase;
  TclassForm Form;
  TclassFormBase FormBase;
  TclassSystemBase SystemBase;

 private:
  TclassAllClass() = default;
  friend TclassAllClass& GetAllClass();
};

// The facade, created with all its parts on the first call; it lives until the process ends.
TclassAllClass& GetAllClass();
// A second file part, separate from the facade's; the failed-query log goes through it.
TclassFileBase& GetFileBase();
// The left-fill helper.
TclassRestrictBase& GetRestrictBase();
