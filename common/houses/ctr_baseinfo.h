#pragma once
// The record controller of base-data rows (table baseinfo): adds, edits, saves, deletes and
// cancels a record of one kind for the editors of houses, buildings, clients and the other base
// data. It takes new ids, keeps the key of a kind unique, refuses deleting a record still in use,
// writes the audit row of every save and delete through the data module, and switches the
// calling form between browsing and editing.
#include <QString>
#include <functional>

class DataModule;
class QObject;

namespace db {
class Query;
}

// The form the controller switches between browsing and editing.
class BaseEditForm {
 public:
  virtual ~BaseEditForm() = default;
  // Flips Enabled of the form's buttons, grids and group boxes; with onlyTagged only of those
  // tagged with the current function code. The same call enters editing and leaves it.
  virtual void ToggleEditControls(bool onlyTagged) = 0;
  // Gives the focus to the control (nullptr: none).
  virtual void FocusControl(QObject* control) = 0;
};

class Tclass_ctr_Baseinfo {
 public:
  // True when nothing refers to the record (the data module's in-use test of the kind).
  bool BaseIsUnused(DataModule& dm, int referenceKind, int id);
  // A new record's key is free when no row of the flag has it (buildings: their number); an
  // edited record's when no row of the flag has it besides the old key.
  bool BaseCodeIsFree(DataModule& dm, int flag, const QString& key, const QString& oldKey, bool newRecord);

  // New id from the id counter, insert state, id and flag set, form switched to editing,
  // focus set; the id comes back as text.
  void BaseAdd(DataModule& dm, db::Query& dataset, QObject* focus, int flag, BaseEditForm& form,
               bool onlyTagged, QString& id);
  // Edit state, EditOldCode := code, form switched to editing, focus set.
  void BaseEdit(DataModule& dm, db::Query& dataset, QObject* focus, BaseEditForm& form, bool onlyTagged);
  // Unique-key test, then the post with its audit row (a new record's dataset is reopened), and
  // the form switched back. `alongside` (optional) writes what belongs to the same save, such as
  // a changed key carried into other tables: it runs before the post, in the same transaction.
  // A duplicate key shows label + "已经存在,请输入其他" + label; a failing write rolls back
  // everything and says so. Either way the record stays in its edit and the form editing, and
  // the result is false.
  bool BaseSave(DataModule& dm, int flag, db::Query& dataset, const QString& newKey, const QString& oldKey,
                const QString& label, const QString& auditCode, const QString& auditName,
                BaseEditForm& form, bool onlyTagged, const std::function<void()>& alongside = {});
  // Nothing on an empty dataset. With checkInUse a record still referred to is refused with
  // label + "已经使用,不能进行删除!"; otherwise the delete question, audit row and delete. A row
  // another operator changed or deleted since it was read is not deleted: "删除失败：" and why.
  void BaseDelete(DataModule& dm, int referenceKind, db::Query& dataset, const QString& label,
                  const QString& auditText, bool checkInUse);
  // Cancels the edit (errors of the cancel ignored) and switches the form back.
  void BaseCancel(DataModule& dm, db::Query& dataset, BaseEditForm& form, bool onlyTagged);
};

// The one controller of the program, created on the first call.
Tclass_ctr_Baseinfo& GetCtrBaseinfo();
