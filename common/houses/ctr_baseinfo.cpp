/*
 * Carries a baseinfo record through its editing cycle on a dataset and form the caller supplies.
 * BaseAdd or BaseEdit puts the dataset into insert or edit state and flips the form to editing;
 * BaseSave or BaseCancel ends that state and flips it back. Because the form call is a toggle,
 * each start needs exactly one successful end. The controller holds no record data itself; the
 * code before an edit is left in the data module's appState.
 */
#include "common/houses/ctr_baseinfo.h"

#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

Tclass_ctr_Baseinfo& GetCtrBaseinfo() {
  static Tclass_ctr_Baseinfo controller;
  return controller;
}

bool Tclass_ctr_Baseinfo::BaseIsUnused(DataModule& dm, int referenceKind, int id) {
  return dm.RowUnreferenced(referenceKind, id);
}

bool Tclass_ctr_Baseinfo::BaseCodeIsFree(DataModule& dm, int flag, const QString& key, const QString& oldKey,
                                         bool newRecord) {
  // A new record has no old key to leave out, so the two cases ask the data module different
  // questions; oldKey is ignored for a new one.
  return newRecord ? dm.BaseKeyUnused(flag, key) : dm.BaseCodeUnused(flag, key, oldKey);
}

void Tclass_ctr_Baseinfo::BaseAdd(DataModule& dm, db::Query& dataset, QObject* focus, int flag,
                                  BaseEditForm& form, bool onlyTagged, QString& id) {
  // The id is taken before the insert state begins and handed back as text, so the caller knows it
  // while the record is still unsaved.
  const int next = dm.NextId(QStringLiteral("baseinfo"));
  dataset.insert();
  dataset.setValue(QStringLiteral("id"), next);
  dataset.setValue(QStringLiteral("flag"), flag);
  id = QString::number(next);
  form.ToggleEditControls(onlyTagged);
  form.FocusControl(focus);
}

void Tclass_ctr_Baseinfo::BaseEdit(DataModule& dm, db::Query& dataset, QObject* focus, BaseEditForm& form,
                                   bool onlyTagged) {
  dataset.edit();
  // Read before the user can change the field, so the old code stays available for the uniqueness
  // test of the later save.
  dm.appState().EditOldCode = dataset.asString(QStringLiteral("code"));
  form.ToggleEditControls(onlyTagged);
  form.FocusControl(focus);
}

bool Tclass_ctr_Baseinfo::BaseSave(DataModule& dm, int flag, db::Query& dataset, const QString& newKey,
                                   const QString& oldKey, const QString& label, const QString& auditCode,
                                   const QString& auditName, BaseEditForm& form, bool onlyTagged,
                                   const std::function<void()>& alongside) {
  // Kept in a variable because the post ends the insert state, while the reopening after the
  // commit still has to know that the record was new. In any other state nothing is written: the
  // form is flipped back and the result is true.
  const db::Query::State state = dataset.state();
  const bool inserting = state == db::Query::State::Insert;
  if (inserting || state == db::Query::State::Edit) {
    if (!BaseCodeIsFree(dm, flag, newKey, inserting ? QString() : oldKey, inserting)) {
      ui::info(label + QStringLiteral("已经存在,请输入其他") + label);
      return false;
    }
    try {
      db::Connection* connection = dataset.connection();
      // Thrown as db::Error so that a missing connection ends in the same message and false result
      // as a failed write.
      if (!connection) throw db::Error(QStringLiteral("没有连接数据库"), QString());
      db::Transaction transaction(*connection);
      // An edit saves over the row as the window read it (a house's rent, fees and dates among
      // them), never over what another operator's payment or correction wrote meanwhile.
      if (!inserting) dataset.requireUnchanged();
      if (alongside) alongside();
      dm.PostWithLog(dataset, auditCode, auditName);
      transaction.commit();
    } catch (const db::Error& e) {
      ui::info(label + QStringLiteral("保存失败，数据未作任何修改：") + e.message());
      return false;
    }
    // A new record's dataset is read again once the save is committed.
    if (inserting) dm.ReopenDataset(dataset);
  }
  // Reached only when nothing failed; the early returns above skip it and so leave the form in
  // editing.
  form.ToggleEditControls(onlyTagged);
  return true;
}

void Tclass_ctr_Baseinfo::BaseDelete(DataModule& dm, int referenceKind, db::Query& dataset, const QString& label,
                                     const QString& auditText, bool checkInUse) {
  // Leaves before the id is read, since there is no current row to test or delete.
  if (!dataset.isOpen() || dataset.isEmpty()) return;
  if (checkInUse && !BaseIsUnused(dm, referenceKind, int(dataset.asInt(QStringLiteral("id"))))) {
    ui::info(label + QStringLiteral("已经使用,不能进行删除!"));
    return;
  }
  try {
    dm.ConfirmDelete(dataset, label, auditText);
  } catch (const db::Error& e) {
    ui::info(QStringLiteral("删除失败：") + e.message());
  }
}

void Tclass_ctr_Baseinfo::BaseCancel(DataModule&, db::Query& dataset, BaseEditForm& form, bool onlyTagged) {
  try {
    dataset.cancel();
  } catch (...) {
    // A dataset that was not being edited has nothing to cancel.
  }
  form.ToggleEditControls(onlyTagged);
}
