/*
 * Lets the user correct the readings and usages of the bill that is current in the dataset. The
 * constructor binds two read-only head fields and twelve number edits to their columns, and
 * FormShow then starts the edit through the base dialog. Each number is checked when its edit is
 * left, and all are checked again on OK before they are stored and saved.
 */
#include "common/billing/bills/uedit_sdkd_ui.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/billing/bills/ctr_cb.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"

TfrmEdit_sdkd::TfrmEdit_sdkd(DataModule& dm, db::Query& bills, QWidget* parent)
    : BillCorrectionDialog(dm, bills, parent) {
  setObjectName(QStringLiteral("frmEdit_sdkd"));
  setWindowTitle(QStringLiteral("修改水电刻度"));
  auto* head = new QHBoxLayout;
  // The captions are narrow literals here, hence the fromUtf8 below.
  for (const auto& [caption, field] : {std::pair{"房号：", "fw_code"}, std::pair{"联系人：", "lxr"}}) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("edt_") + QLatin1String(field));
    e->setReadOnly(true);
    head->addWidget(new QLabel(QString::fromUtf8(caption), this));
    head->addWidget(e);
    fields_.bind(e, QLatin1String(field), bill::RowFields::Kind::Text);
  }
  auto* grid = new QGridLayout;
  const std::array<QString, 4>& names = dm.appSettings().MeterNames;
  for (int m = 0; m < 4; ++m) {
    const bill::MeterColumns& mc = bill::MeterColumnsOf(m);
    const std::pair<QString, const char*> cells[] = {{QStringLiteral("前刻度："), mc.previous},
                                                     {names[m] + QStringLiteral("现刻度："), mc.reading},
                                                     {names[m] + QStringLiteral("用量："), mc.usage}};
    // Label and edit alternate across the row: columns 0 and 1 for the previous reading, 2 and 3
    // for the current one, 4 and 5 for the usage.
    int column = 0;
    for (const auto& [caption, field] : cells) {
      auto* e = new QLineEdit(this);
      e->setObjectName(QStringLiteral("edt_") + QLatin1String(field));
      e->setMinimumWidth(90);
      grid->addWidget(new QLabel(caption, this), m, column++);
      grid->addWidget(e, m, column++);
      // The previous reading's label leaves the meter to its row; a refusal names it.
      fields_.bind(e, QLatin1String(field), bill::RowFields::Kind::Number,
                   field == mc.previous ? names[m] + caption : caption);
      // The edit is captured by value, as the loop variable is gone by the time the signal comes.
      connect(e, &QLineEdit::editingFinished, this, [e] { bill::CheckNumberEdit(e); });
    }
  }
  auto* note = new QLabel(QStringLiteral("备注：这里只修改水电刻度和用量，不改变金额。"), this);
  btnOk = new QPushButton(QStringLiteral("确定"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  connect(btnOk, &QPushButton::clicked, this, &TfrmEdit_sdkd::btnOkClick);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(note);
  buttons->addStretch();
  buttons->addWidget(btnOk);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  new bill::EnterMovesFocus(this);
  FormShow();
}

// Takes the column name, so "fw_code" finds edt_fw_code. The result is null for a column that has
// no edit here.
QLineEdit* TfrmEdit_sdkd::edit(const QString& field) const {
  return findChild<QLineEdit*>(QStringLiteral("edt_") + field);
}

void TfrmEdit_sdkd::FormShow() { beginEdit(); }

void TfrmEdit_sdkd::btnOkClick() {
  // OK can be pressed with a bad number still in an edit, so the whole set is checked before the
  // row is touched.
  if (!fields_.checkEdits()) return;
  fields_.store(bills_);
  saveAndClose();
}

