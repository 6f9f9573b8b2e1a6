/*
 * Keeps the grid, the dataset cursor and the edit box on one bill: selecting a row moves the
 * cursor, and loadRow then reads from it. Derived windows supply loadRow, setEditing and
 * chargeEditLeft. Before a save, takeTypedCharges passes amounts still pending in the boxes
 * through chargeEditLeft.
 */
#include "common/billing/payment/bill_list_ui.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTableView>

#include "common/engine/lookup_checks.h"

namespace bill {

BillListWindow::BillListWindow(DataModule& dm, db::Query& bills, QWidget* parent)
    : QDialog(parent), dm_(dm), cdsCb(bills) {
  grid = new QTableView(this);
  grid->setObjectName(QStringLiteral("grid"));
  grid->setModel(&model_);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gbCharge = new QGroupBox(QStringLiteral("收费信息框"), this);
  gbCharge->setObjectName(QStringLiteral("gbCharge"));
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    // During an edit the cursor must stay on the row being changed, so selecting another row is
    // ignored.
    if (!editing_ && i.isValid() && !cdsCb.isEmpty()) {
      cdsCb.moveTo(i.row());
      loadRow();
    }
  });
}

BillListWindow::~BillListWindow() {
  // The dataset is held by reference and must still exist here.
  if (editing_ && cdsCb.state() == db::Query::State::Edit) cdsCb.cancel();
}

void BillListWindow::btnCancelClick() {
  // Cancelled before loadRow, so the box shows the row without the dropped changes.
  if (cdsCb.state() == db::Query::State::Edit) cdsCb.cancel();
  setEditing(false);
  loadRow();
}

void BillListWindow::afterListChange() {
  ShowFirstRow(cdsCb, model_, grid);
  loadRow();
  listChanged();
}

void BillListWindow::backToBrowse() {
  setEditing(false);
  model_.refresh();
  loadRow();
  listChanged();
}

bool BillListWindow::chargeLeft(QLineEdit* edit) { return editing_ && StoreChargeEdit(cdsCb, chargeEdits, edit); }

void BillListWindow::takeTypedCharges() {
  if (!editing_ || cdsCb.state() != db::Query::State::Edit) return;
  // Amounts are compared, not texts, so a difference in formatting alone triggers no recompute.
  for (const auto& [edit, column] : chargeEdits)
    if (AmountOfText(edit->text()) != cdsCb.asMoney(column)) chargeEditLeft(edit);
}

}  // namespace bill
