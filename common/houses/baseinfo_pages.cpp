/*
 * Supplies the lookups in the kind tables and the steps that check, convert and post a dataset
 * row. The checks tell the user what is wrong and return false, so a caller can stop at the first
 * failure. They work on the row, so the window's inputs must have been stored in it before.
 * PostRecord then writes the row, its numbers and its log in one transaction.
 */
#include "common/houses/baseinfo_pages.h"

#include "common/houses/ubaseinfo.h"

#include "cs_library/csAllClass.h"
#include "common/engine/dm_api.h"
#include "common/engine/lookup_checks.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

// Returns the element itself, not a copy, so IsBaseinfo1Kind can still compare its address. The
// pointer holds as long as the vector is unchanged; an unknown code gives null.
const RecordKind* FindKind(const std::vector<RecordKind>& kinds, int code) {
  for (const RecordKind& k : kinds)
    if (k.code == code) return &k;
  return nullptr;
}

const InputField* InputOf(const RecordKind& kind, const QString& column) {
  for (const InputField& f : kind.inputs)
    if (column.compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0) return &f;
  return nullptr;
}

// "a|b|c" gives three entries; a field without choices gives an empty list.
QStringList ChoicesOf(const InputField& field) {
  return field.choices ? QString::fromUtf8(field.choices).split(QLatin1Char('|')) : QStringList();
}

bool CheckRequiredFields(const RecordKind& kind, const db::Query& dataset) {
  for (const RequiredField& r : kind.required) {
    // A value of spaces counts as empty. The first missing field ends the check, so the user sees
    // one message at a time.
    if (!dataset.asString(QLatin1String(r.column)).trimmed().isEmpty()) continue;
    QString message = QString::fromUtf8(r.label) + QStringLiteral("不能为空!");
    if (r.addedIn) message += QLatin1Char('\n') + QString::fromUtf8(r.addedIn);
    ui::info(message);
    return false;
  }
  return true;
}

// Rewrites each amount and number in its plain form. Fields are converted in turn: if the third
// fails, the first two already hold their new text in the row.
bool ReadNumberInputs(const RecordKind& kind, db::Query& dataset) {
  for (const InputField& f : kind.inputs) {
    if (f.kind != InputKind::Amount && f.kind != InputKind::Number) continue;
    const QString column = QLatin1String(f.column);
    const QString text = dataset.asString(column);
    bool ok = false;
    const QString value =
        f.kind == InputKind::Amount ? AmountOfText(text, &ok).toPlainText() : NumberText(NumberOfText(text, &ok));
    if (!ok) {
      ui::info(NotNumberMessage(QString::fromUtf8(f.caption)));
      return false;
    }
    dataset.setValue(column, value);
  }
  return true;
}

bool SetAmountInCapitals(db::Query& dataset) {
  bool ok = false;
  const Money amount = AmountOfText(dataset.asString(QStringLiteral("expand12")), &ok);
  if (!ok) {
    ui::info(NotNumberMessage(QStringLiteral("金额")));
    return false;
  }
  // Both columns come from the same parsed amount, so figures and capitals agree.
  dataset.setValue(QStringLiteral("expand12"), amount.toPlainText());
  dataset.setValue(QStringLiteral("dxze"), GetAllClass().FormBase.MoneyToChinese(amount.toPlainText()));
  return true;
}

// Works on a row in insert or edit state and returns false otherwise. The callbacks run inside the
// transaction, so one that throws db::Error stops the save and undoes the writes made on this
// connection. A docKind or runningFlag of zero means no such number is taken.
bool PostRecord(DataModule& dm, db::Query& dataset, int docKind, const QString& auditKey,
                const QString& auditName, const std::function<void(bool isNew)>& afterPost, int runningFlag,
                const std::function<void(bool isNew)>& beforePost) {
  const db::Query::State state = dataset.state();
  if (state != db::Query::State::Insert && state != db::Query::State::Edit) return false;
  // Read before posting, as the post ends the insert state and afterPost still needs to know.
  const bool isNew = state == db::Query::State::Insert;
  try {
    db::Transaction guard(*dm.connection());
    // A correction saves over the row as the window read it, never over another operator's change.
    if (!isNew) dataset.requireUnchanged();
    if (beforePost) beforePost(isNew);
    // Only a new row gets numbers; a correction keeps those it has.
    if (isNew && docKind) {
      // The number is taken where it is stored: two operators never post the same one.
      QString number;
      dm.NextDocNumber(docKind, number);
      dataset.setValue(QStringLiteral("dj_h"), number);
    }
    if (isNew && runningFlag) dataset.setValue(QStringLiteral("expand24"), NextRunningNumber(*dm.connection(), runningFlag));
    dm.PostWithLog(dataset, auditKey, auditName);
    if (afterPost) afterPost(isNew);
    guard.commit();
  } catch (const db::Error& e) {
    // A post that went through was rolled back with the rest: the list shows what is stored.
    if (dataset.state() == db::Query::State::Browse) dm.ReopenDataset(dataset);
    ui::info(QStringLiteral("保存失败：") + e.message());
    return false;
  }
  dm.ReopenDataset(dataset);
  return true;
}

// Copies the picked house from the app state into the row, which must already be in insert or edit
// state. With no house picked the row is untouched. Flag 60 keeps the house id in expand8 and
// other kinds in bm_id. Flag 8 also receives the branch in expand30 and a name in expand3, flag 29
// just the branch.
bool ApplyPickedHouse(DataModule& dm, const RecordKind& kind, db::Query& ds) {
  const AppState& st = dm.appState();
  if (st.CurHouseId.trimmed().isEmpty()) return false;
  const bool safety = kind.flag == 60;
  ds.setValue(safety ? QStringLiteral("expand8") : QStringLiteral("bm_id"), st.CurHouseId.toLongLong());
  ds.setValue(QStringLiteral("code"), st.CurHouseCode);
  if (kind.flag == 29 || kind.flag == 8) ds.setValue(QStringLiteral("expand30"), st.CurHouseBranch);
  if (kind.flag == 8) {
    db::Query tenancy(dm.connection());
    tenancy.open(QStringLiteral("select zkhname from client_into where istrue=true and fw_code=") +
                 db::quote(st.CurHouseCode));
    // With no matching row the name is set to empty, so the one from an earlier pick does not
    // remain beside the new house.
    ds.setValue(QStringLiteral("expand3"), tenancy.isEmpty() ? QString() : tenancy.asString(QStringLiteral("zkhname")));
  }
  return true;
}
