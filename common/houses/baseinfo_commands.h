#pragma once
// The commands of both base-data editors on the kind's dataset, without widgets: add, edit,
// save, delete and cancel, each switching the form through the record controller's form
// interface. A window calls them after it has written its inputs into the row.
#include "common/houses/baseinfo_pages.h"
#include "common/houses/ctr_baseinfo.h"

class QObject;

class BaseinfoCommands {
 public:
  BaseinfoCommands(DataModule& dm, BaseEditForm& form) : dm_(dm), form_(form) {}

  // A new row with its id, flag and the kind's defaults; the form switched to editing.
  void Add(const RecordKind& kind, db::Query& dataset, QObject* focus = nullptr);
  // The current row into editing; nothing on an empty list, nor for a row that may not change.
  // False when the form stays browsing.
  bool Edit(const RecordKind& kind, db::Query& dataset, QObject* focus = nullptr);
  // True when the row was saved and the form switched back to browsing.
  bool Save(const RecordKind& kind, db::Query& dataset);
  // The checks, the in-use test, the question and the delete with its audit row.
  void Delete(const RecordKind& kind, db::Query& dataset);
  void Cancel(db::Query& dataset);

 private:
  DataModule& dm_;
  BaseEditForm& form_;
};

// True for the kinds of the second editor (their rows may live in baseinfo1).
bool IsBaseinfo1Kind(const RecordKind& kind);
