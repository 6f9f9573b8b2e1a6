#pragma once
// The record kinds of the two base-data editors as data: per function code the table and flag,
// the dataset, the list's columns, the input box's fields, the required fields and the labels
// of the messages. The windows build their pages from these tables; the commands below work on
// the kind's dataset without any window.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class DataModule;
namespace db {
class Connection;
class Query;
}

enum class InputKind {
  Text,      // a line edit
  ReadOnly,  // shown, filled by the program (house pick, approver)
  Amount,    // a line edit left empty becomes "0" and is checked as a number; kept to the fen
  Number,    // as Amount, for a number that is no amount (an area): kept to its digits
  Date,      // a date edit
  Memo,      // several lines; Enter stays in it
  MemoShown, // several lines, shown only
  Check,     // a yes/no column
  Choice,    // a drop-down of fixed texts (choices), any text may be typed
  Lookup,    // a drop-down over baseinfo rows of lookupFlag: shows their code, stores the id in
             // main_tree and the shown code in expand2
};

struct InputField {
  const char* caption;
  const char* column;
  InputKind kind = InputKind::Text;
  const char* choices = nullptr;  // Choice: texts separated by "|"
  int lookupFlag = 0;             // Lookup
};

struct ListColumn {
  const char* caption;
  const char* column;
};

struct RequiredField {
  const char* column;
  const char* label;            // the message is label + "不能为空!"
  const char* addedIn = nullptr;  // for a choice from a list: a second line saying where its entries are added
};

struct RecordKind {
  int code;                  // function code
  const char* title;         // page caption
  const char* table;         // "baseinfo" or "baseinfo1"
  int flag;
  const char* dataset;       // the data module's shared dataset, or nullptr for the window's own
  const char* query;         // the window's own query; empty with a shared dataset
  const char* boxTitle;      // caption of the input box
  const char* key;           // unique column ("code", "expand4"), nullptr for none
  const char* saveLabel;     // label of the duplicate-key message
  const char* deleteLabel;   // "是否要删除该" + label
  const char* deleteAudit;   // column written into the audit row of a delete; nullptr for none
  const char* focus;         // column whose input gets the focus on add and edit
  int docKind = 0;           // document number kind; 0 for none
  const char* templateName = nullptr;  // printed document
  std::vector<ListColumn> list;
  std::vector<InputField> inputs;
  std::vector<RequiredField> required;
  bool housePick = false;    // the input box has the house pick "选"
  bool amountSum = false;    // the list's footer sums the amount expand12
};

// The kind of a function code among the kinds; nullptr when none serves it.
const RecordKind* FindKind(const std::vector<RecordKind>& kinds, int code);
// The field of a kind by its column; nullptr when the kind has no input for it.
const InputField* InputOf(const RecordKind& kind, const QString& column);
// The choices of a Choice field.
QStringList ChoicesOf(const InputField& field);

// The required-field check of a save: the first empty required field shows its label and
// "不能为空!" (with, for a choice from a list, where the list's entries are added). True when all
// are filled.
bool CheckRequiredFields(const RecordKind& kind, const db::Query& dataset);

// Posts the row being inserted or edited, with its audit row, in one transaction: a new row of a
// document kind takes its number inside it (in lodgehome, with runningFlag, the next running
// number expand24 of that flag), and afterPost (given whether the row is new) writes
// what belongs to the save in the same transaction. beforePost runs first inside the
// transaction and refuses the save by throwing db::Error: the row stays as it is being edited.
// Reopens the dataset after the commit. A failure of the database shows its message, leaves
// nothing written and gives false.
bool PostRecord(DataModule& dm, db::Query& dataset, int docKind, const QString& auditKey,
                const QString& auditName, const std::function<void(bool isNew)>& afterPost = {},
                int runningFlag = 0, const std::function<void(bool isNew)>& beforePost = {});

// Reads each Amount and Number input of the kind in the row being edited as the box's check
// reads it and writes the value read back in its plain form ("1,000" becomes 1000, a blank 0).
// False, with "<caption>输入不正确,请输入数值型!", at the first that holds no number.
bool ReadNumberInputs(const RecordKind& kind, db::Query& dataset);

// The amount column expand12 read as an amount, written back in its plain form, and as capitals
// into dxze; false (and "金额输入不正确,请输入数值型!") when it is no number.
bool SetAmountInCapitals(db::Query& dataset);

// After the house picker: the picked house (the hand-over CurHouse*) into the row being edited,
// as the kind keeps it (id in bm_id, or expand8 for a safety inspection; the code; the branch
// of bookings and income); other income also takes the house's current tenant. False when
// nothing was picked.
bool ApplyPickedHouse(DataModule& dm, const RecordKind& kind, db::Query& dataset);
