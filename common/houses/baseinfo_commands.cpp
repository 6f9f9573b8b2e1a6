/*
 * Carries out the editor commands by testing first whether the kind belongs to the second editor.
 * Add and Save take separate paths for those kinds, while Edit and Delete differ in their
 * permission checks, and bookings have a delete of their own. Edit leaves the row's old key in the
 * app state's EditOldCode and Save hands it to the controller, so an edited row must come through
 * Edit before Save.
 */
#include "common/houses/baseinfo_commands.h"

#include "common/engine/dm_api.h"
#include "common/houses/u_df.h"
#include "common/houses/ubaseinfo.h"
#include "common/houses/ubaseinfo1.h"
#include "platform/db/db.h"

// Membership goes by address: the kind must be an element of the Baseinfo1Kinds() vector itself,
// and a copy with equal fields tests false. The empty test comes first because front() and back()
// need at least one element.
bool IsBaseinfo1Kind(const RecordKind& kind) {
  const auto& kinds = Baseinfo1Kinds();
  return !kinds.empty() && &kind >= &kinds.front() && &kind <= &kinds.back();
}

void BaseinfoCommands::Add(const RecordKind& kind, db::Query& ds, QObject* focus) {
  if (IsBaseinfo1Kind(kind)) {
    AddBaseinfo1(dm_, kind, ds);
    form_.ToggleEditControls(true);
    form_.FocusControl(focus);
    return;
  }
  QString id;
  GetCtrBaseinfo().BaseAdd(dm_, ds, focus, kind.flag, form_, true, id);
  SetBaseinfoDefaults(dm_, kind, ds);
}

bool BaseinfoCommands::Edit(const RecordKind& kind, db::Query& ds, QObject* focus) {
  if (!ds.isOpen() || ds.isEmpty()) return false;
  if (IsBaseinfo1Kind(kind)) {
    if (!MayChangeBaseinfo1(kind, ds)) return false;
  } else if ((kind.code == BaseinfoCode::OtherIncome || kind.code == BaseinfoCode::Expense) &&
             !dm_.CheckReviewLock(ds)) {
    return false;
  } else if (kind.code == BaseinfoCode::Booking && !MayChangeBooking(dm_, ds, BookingChange::Edit)) {
    return false;
  }
  // The checks above must pass before the row enters editing. For a building EditOldCode is
  // written after this call, so its number is the value Save later passes on.
  GetCtrBaseinfo().BaseEdit(dm_, ds, focus, form_, true);
  // A building is keyed by its number, not by its address.
  if (kind.code == BaseinfoCode::Building) dm_.appState().EditOldCode = ds.asString(QStringLiteral("expand4"));
  return true;
}

bool BaseinfoCommands::Save(const RecordKind& kind, db::Query& ds) {
  if (IsBaseinfo1Kind(kind)) {
    if (!SaveBaseinfo1(dm_, kind, ds)) return false;
    form_.ToggleEditControls(true);
    return true;
  }
  // Records whether SaveBaseinfo used the callback, which saves through the controller. A row
  // saved without it leaves the form to be switched here, and a failed save leaves the form as it
  // is.
  bool keyed = false;
  const bool saved = SaveBaseinfo(dm_, kind, ds, [&](int flag, const QString& key, const QString& label) {
    keyed = true;
    return GetCtrBaseinfo().BaseSave(dm_, flag, ds, key, dm_.appState().EditOldCode, label, QString(), QString(),
                                     form_, true);
  });
  // The controller switched the form back itself.
  if (saved && !keyed) form_.ToggleEditControls(true);
  return saved;
}

void BaseinfoCommands::Delete(const RecordKind& kind, db::Query& ds) {
  const bool may = IsBaseinfo1Kind(kind) ? MayDeleteBaseinfo1(dm_, kind, ds) : MayDeleteBaseinfo(dm_, kind, ds);
  if (!may) return;
  // Bookings check their offset again inside the delete's transaction.
  if (!IsBaseinfo1Kind(kind) && kind.code == BaseinfoCode::Booking) {
    DeleteBookingRow(dm_, ds, QString::fromUtf8(kind.deleteLabel), DeleteAuditText(kind, ds));
    return;
  }
  GetCtrBaseinfo().BaseDelete(dm_, kind.flag, ds, QString::fromUtf8(kind.deleteLabel), DeleteAuditText(kind, ds), true);
}

void BaseinfoCommands::Cancel(db::Query& ds) { GetCtrBaseinfo().BaseCancel(dm_, ds, form_, true); }
