/*
 * Ties the controls of billing dialogs and list windows to dataset rows and grids. A RowFields
 * holds the bound edits and tick boxes: load fills them from a row, checkEdits refuses text that
 * does not read, and store writes the values back, so the check has to come before the store.
 * BillCorrectionDialog owns such a binding and edits the current row of a dataset it only refers
 * to, ending in a post with audit or a cancelled edit. The free functions serve single charge
 * edits, footer sums, focus and grid menu commands.
 */
#include "common/billing/bills/bill_fields_ui.h"

#include "common/billing/bills/ctr_cb.h"

#include <QAction>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include "cs_library/csAllClass.h"
#include "common/billing/bills/bill_corrections.h"
#include "common/engine/app_state.h"
#include "common/engine/dm_api.h"
#include "common/houses/ufields_ui.h"
#include "common/shell/grid_columns.h"
#include "common/engine/lookup_checks.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"
#include "platform/ui/dialogs.h"

namespace bill {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QString numberText(double v) { return db::displayText(QVariant(v)); }

bool isWhole(RowFields::Kind kind) { return kind == RowFields::Kind::Count || kind == RowFields::Kind::Whole; }

}  // namespace

void RowFields::bind(QLineEdit* edit, const QString& field, Kind kind, const QString& caption) {
  edits_.push_back({edit, field, kind, BoxName(caption)});
}

void RowFields::bind(QCheckBox* box, const QString& field) { boxes_.push_back({box, field}); }

void RowFields::load(const db::Query& row) const {
  for (const Edit& e : edits_) {
    switch (e.kind) {
      case Kind::Number: e.edit->setText(numberText(row.asFloat(e.field))); break;
      case Kind::Count:
      case Kind::Whole:
      case Kind::Text: e.edit->setText(row.asString(e.field)); break;
      case Kind::Date: e.edit->setText(row.asDate(e.field).toString(kDateFormat)); break;
    }
  }
  for (const Box& b : boxes_) b.box->setChecked(row.asBool(b.field));
}

void RowFields::setCaption(QLineEdit* edit, const QString& caption) {
  for (Edit& e : edits_)
    if (e.edit == edit) e.caption = BoxName(caption);
}

// Edits are tried in the order they were bound, so the earliest bound failure is reported. The
// result points into edits_ and holds only until the next bind, which may move the elements.
const RowFields::Edit* RowFields::firstInvalidEdit() const {
  for (const Edit& e : edits_) {
    const QString t = e.edit->text().trimmed();
    bool ok = true;
    if (e.kind == Kind::Number) NumberOfText(t, &ok);
    if (isWhole(e.kind)) WholeNumberOfText(t, &ok);
    // Empty passes and becomes NULL in store; 2024-02-30 has the right shape but is no calendar
    // day, so it fails.
    if (e.kind == Kind::Date) ok = t.isEmpty() || QDate::fromString(t, kDateFormat).isValid();
    if (!ok) return &e;
  }
  return nullptr;
}

QLineEdit* RowFields::firstInvalid() const {
  const Edit* bad = firstInvalidEdit();
  return bad ? bad->edit : nullptr;
}

bool RowFields::checkEdits() const {
  const Edit* bad = firstInvalidEdit();
  if (!bad) return true;
  if (bad->kind == Kind::Date)
    ui::info(bad->caption.isEmpty() ? QStringLiteral("日期输入不正确，请按 yyyy-mm-dd 输入！")
                                    : bad->caption + QStringLiteral("输入不正确，请按 yyyy-mm-dd 输入日期！"));
  else
    ui::info(NumberRefusal(bad->edit->text(), bad->caption, isWhole(bad->kind)));
  bad->edit->setFocus();
  return false;
}

// Conversion failures are not reported here, so the edits must have passed firstInvalid or
// checkEdits before. A date that does not parse, for one, replaces the column's value with NULL.
void RowFields::store(db::Query& row) const {
  for (const Edit& e : edits_) {
    if (e.edit->isReadOnly()) continue;
    const QString t = e.edit->text().trimmed();
    switch (e.kind) {
      case Kind::Number: row.setValue(e.field, NumberOfText(t)); break;
      case Kind::Count:
        row.setValue(e.field, t.isEmpty() ? QVariant() : QVariant(static_cast<qlonglong>(WholeNumberOfText(t))));
        break;
      case Kind::Whole: row.setValue(e.field, static_cast<qlonglong>(WholeNumberOfText(t))); break;
      case Kind::Text: row.setValue(e.field, t); break;
      case Kind::Date: {
        const QDate d = QDate::fromString(t, kDateFormat);
        row.setValue(e.field, d.isValid() ? QVariant(d) : QVariant());
        break;
      }
    }
  }
  for (const Box& b : boxes_) row.setValue(b.field, b.box->isChecked());
}

// The filter reaches only controls that exist at this moment, nested ones included, so create it
// after the dialog is filled. As a child of the dialog it is deleted with it.
EnterMovesFocus::EnterMovesFocus(QWidget* dialog) : QObject(dialog), dialog_(dialog) {
  for (QWidget* w : dialog->findChildren<QWidget*>()) w->installEventFilter(this);
}

bool EnterMovesFocus::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
  if (qobject_cast<QPushButton*>(watched)) return false;  // a button still presses
  // sendEvent delivers at once, so the event may live on the stack. The Tab comes through this
  // same filter and leaves it at the key test above. Returning true then swallows the Return,
  // which would otherwise go on to the control.
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QCoreApplication::sendEvent(watched, &tab);
  return true;
}

QPushButton* NamedButton(QWidget* parent, const QString& caption, const char* name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

bool CheckNumberEdit(QLineEdit* edit) {
  if (edit->text().trimmed().isEmpty()) edit->setText(QStringLiteral("0"));
  if (CheckNumeric(edit->text().trimmed())) return true;
  edit->setFocus();
  return false;
}

QPushButton* NamedButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

bool StoreChargeEdit(db::Query& row, const ChargeEdits& edits, QLineEdit* edit) {
  // The state is tested first, so outside an edit the box is neither filled with "0" nor refused
  // with a message.
  if (row.state() != db::Query::State::Edit || !CheckNumberEdit(edit)) return false;
  for (const auto& [e, column] : edits) {
    if (e != edit) continue;
    // An edit left as it showed the value keeps the value itself (a meter cost stays unrounded).
    const Money typed = AmountOfText(edit->text());
    // With 12.344 stored and 12.34 shown, both sides are 1234 fen and nothing is written; typing
    // 12.35 differs and replaces the column.
    if (typed != row.asMoney(column)) row.setValue(column, typed.toYuan());
  }
  return true;
}

void ShowFirstRow(db::Query& list, db::TableModel& model, QTableView* grid) {
  model.refresh();
  if (list.isOpen() && !list.isEmpty()) {
    list.first();
    grid->selectRow(0);
  }
}

BillCorrectionDialog::BillCorrectionDialog(DataModule& dm, db::Query& bills, QWidget* parent)
    : QDialog(parent), dm_(dm), bills_(bills) {}

void BillCorrectionDialog::beginEdit() {
  fields_.load(bills_);
  bills_.edit();
}

// Only a db::Error becomes a message here; other exceptions go on to the caller. accept() is
// reached only when the post returned without throwing.
void BillCorrectionDialog::saveAndClose() {
  try {
    PostBillWithAudit(dm_, bills_);
  } catch (const db::Error& e) {
    ui::info(QStringLiteral("保存失败：") + e.message());
    return;
  }
  accept();
}

// In Qt, Escape and the window's close button end up here too, so the pending edit is dropped on
// those ways out as well.
void BillCorrectionDialog::reject() {
  CancelPendingEdit(bills_);
  QDialog::reject();
}

QString FooterLine(const db::Query& rows, const std::vector<db::TableModel::Column>& sums,
                   const QString& countCaption) {
  return countCaption + QString::number(rows.isOpen() ? rows.recordCount() : 0) + FooterSums(rows, sums);
}

QString FooterSums(const db::Query& rows, const std::vector<db::TableModel::Column>& sums) {
  const bool open = rows.isOpen();
  // Runs parallel to sums, so totals[i] belongs to sums[i]. A closed dataset is not asked for its
  // fields: the captions still appear, each with a zero amount.
  std::vector<int> fields;
  for (const db::TableModel::Column& c : sums) fields.push_back(open ? rows.fieldIndex(c.field) : -1);
  // Row by row, every sum at once: a row's cells lie together.
  const std::vector<Money> totals = open ? rows.moneySums(fields) : std::vector<Money>(sums.size());
  QString text;
  for (size_t i = 0; i < sums.size(); ++i)
    text += QStringLiteral("    ") + sums[i].caption + QStringLiteral("：") + totals[i].toText();
  return text;
}

void SilenceBoxes(QWidget* window) {
  for (QLineEdit* box : window->findChildren<QLineEdit*>()) box->blockSignals(true);
}

void FocusFirstBox(QWidget* group) {
  // Qt's focus chain is a ring through the whole window: the walk ends on returning to the group
  // and passes over widgets outside it.
  for (QWidget* w = group->nextInFocusChain(); w && w != group; w = w->nextInFocusChain()) {
    if (!group->isAncestorOf(w)) continue;
    // isVisible is false until the window is shown, so a call before that finds no box.
    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (edit && edit->isReadOnly()) continue;
    if (!edit && !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractSpinBox*>(w)) continue;
    w->setFocus(Qt::OtherFocusReason);
    return;
  }
}

QLabel* NewRentStepLabel(QWidget* parent, const Settings& settings) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("lblStep"));
  label->setVisible(isOn(settings.UseRentIncrease));
  return label;
}

QString RentStepText(const db::Query& row) { return RentStepSummary(row); }

QAction* AddColumnChooser(DataModule& dm, QWidget* form, QTableView* view, const char* actionName) {
  // The form's object name is part of the look-up for the hidden columns, so it must be set before
  // this call.
  gridcolumns::HideGridColumns(form->objectName(), view, *dm.connection(), dm.appState().OperatorName);
  auto* action = new QAction(QStringLiteral("自定义显示字段"), view);
  action->setObjectName(QLatin1String(actionName));
  view->setContextMenuPolicy(Qt::ActionsContextMenu);
  view->addAction(action);
  QObject::connect(action, &QAction::triggered, form, [&dm, form, view] { ChooseColumns(dm, form, view); });
  return action;
}

void ChooseColumns(DataModule& dm, QWidget* form, QTableView* view) {
  TfrmFields chooser(dm, form);
  chooser.FormName = form->objectName();
  chooser.TargetView = view;
  ui::showModal(&chooser);
  // The chooser's result is not looked at: the hidden columns are applied again even after a
  // cancel.
  gridcolumns::HideGridColumns(form->objectName(), view, *dm.connection(), dm.appState().OperatorName);
}

QAction* AddExportCommand(DataModule& dm, QTableView* view, const char* actionName) {
  auto* action = new QAction(QStringLiteral("导出"), view);
  action->setObjectName(QLatin1String(actionName));
  view->setContextMenuPolicy(Qt::ActionsContextMenu);
  view->addAction(action);
  // The export right is read when the command is chosen, not when the menu is built, so a change
  // in between counts.
  QObject::connect(action, &QAction::triggered, view,
                   [&dm, view] { GetAllClass().Form.GridToExcel(view, dm.appState().RightExport); });
  return action;
}

}  // namespace bill
