/*
 * Shows one row of edits for each of four meters and writes them into the bill row the caller
 * passed in. The constructor binds each widget to its column and then loads the row through
 * FormShow. Pressing OK checks all bound edits, stores them in the row and accepts; the row is not
 * posted here, which is left to the caller. The caller's query must outlive the dialog, because
 * only a reference is kept.
 */
#include "common/billing/bills/u_kd_ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/billing/bills/ctr_cb.h"
#include "common/engine/app_state.h"
#include "platform/db/db.h"

namespace {

// The "换表" boxes keep the names the reading windows have always had.
const char* const kReplacedBoxNames[4] = {"RzDBCheckBox17", "RzDBCheckBox16", "RzDBCheckBox18", "RzDBCheckBox19"};

}  // namespace

Tfrm_kd::Tfrm_kd(db::Query& bills, const Settings& settings, QWidget* parent) : QDialog(parent), bills_(bills) {
  setObjectName(QStringLiteral("frm_kd"));
  setWindowTitle(QStringLiteral("水电刻度输入窗体"));
  auto* group = new QGroupBox(QStringLiteral("抄刻度"), this);
  auto* grid = new QGridLayout(group);
  // The index m ties everything together: the grid row, the widget arrays, the column names and
  // the meter's display name all use the same order.
  for (int m = 0; m < 4; ++m) {
    const bill::MeterColumns& mc = bill::MeterColumnsOf(m);
    previous_[m] = new QLineEdit(group);
    previous_[m]->setObjectName(QStringLiteral("edt_") + QLatin1String(mc.previous));
    reading_[m] = new QLineEdit(group);
    reading_[m]->setObjectName(QStringLiteral("edt_") + QLatin1String(mc.reading));
    usage_[m] = new QLineEdit(group);
    usage_[m]->setObjectName(QStringLiteral("edt_") + QLatin1String(mc.usage));
    replaced_[m] = new QCheckBox(QStringLiteral("换表"), group);
    // The name numbers do not rise with the meter: meter 0 gets RzDBCheckBox17 and meter 1 gets
    // RzDBCheckBox16.
    replaced_[m]->setObjectName(QLatin1String(kReplacedBoxNames[m]));
    readingLabel_[m] = new QLabel(group);
    usageLabel_[m] = new QLabel(group);
    for (QLineEdit* e : {previous_[m], reading_[m], usage_[m]}) e->setMinimumWidth(90);
    // Enter and Tab go from one new reading (and the usage of a replaced meter) to the next; the
    // previous reading and "换表" are changed by clicking them.
    previous_[m]->setFocusPolicy(Qt::ClickFocus);
    replaced_[m]->setFocusPolicy(Qt::ClickFocus);

    grid->addWidget(new QLabel(QStringLiteral("前刻度："), group), m, 0);
    grid->addWidget(previous_[m], m, 1);
    grid->addWidget(readingLabel_[m], m, 2);
    grid->addWidget(reading_[m], m, 3);
    grid->addWidget(replaced_[m], m, 4);
    grid->addWidget(usageLabel_[m], m, 5);
    grid->addWidget(usage_[m], m, 6);

    using Kind = bill::RowFields::Kind;
    // The bound caption includes the meter's name, which the visible label of the previous reading
    // leaves out, so the four rows can be told apart in a message.
    fields_.bind(previous_[m], QLatin1String(mc.previous), Kind::Number, settings.MeterNames[m] + QStringLiteral("前刻度"));
    fields_.bind(reading_[m], QLatin1String(mc.reading), Kind::Number, settings.MeterNames[m] + QStringLiteral("现刻度"));
    fields_.bind(usage_[m], QLatin1String(mc.usage), Kind::Number, settings.MeterNames[m] + QStringLiteral("用量"));
    fields_.bind(replaced_[m], QLatin1String(mc.replaced));
    readingLabel_[m]->setText(settings.MeterNames[m] + QStringLiteral("现刻度："));
    usageLabel_[m]->setText(settings.MeterNames[m] + QStringLiteral("用量："));
    connect(replaced_[m], &QCheckBox::toggled, this, [this, m] { replacedClick(m); });
  }
  btnOk = new QPushButton(QStringLiteral("确定"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &Tfrm_kd::btnOkClick);
  for (int m = 0; m < 4; ++m) {
    setTabOrder(reading_[m], usage_[m]);
    // The chain runs reading 0, usage 0, reading 1 and so on to usage 3 and then OK. Qt passes
    // over hidden edits, so a meter that was not replaced goes straight to the next reading. The
    // cast gives both branches of the conditional one pointer type.
    setTabOrder(usage_[m], m < 3 ? static_cast<QWidget*>(reading_[m + 1]) : btnOk);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);
  new bill::EnterMovesFocus(this);
  // Loading comes last because it needs every widget bound and the toggled connections made.
  FormShow();
}

void Tfrm_kd::FormShow() {
  fields_.load(bills_);
  // A box emits toggled only when its state changes, so a row loaded with unticked boxes would
  // leave the usage edits visible without this pass.
  for (int m = 0; m < 4; ++m) replacedClick(m);
  reading_[0]->setFocus();
}

// Only the visibility changes: the usage edit keeps its text and stays bound to its column when
// the box is unticked.
void Tfrm_kd::replacedClick(int meter) {
  const bool shown = replaced_[meter]->isChecked();
  usage_[meter]->setVisible(shown);
  usageLabel_[meter]->setVisible(shown);
}

void Tfrm_kd::btnOkClick() {
  // Every reading and usage is checked and stored by the one reader; an empty one counts 0.
  if (!fields_.checkEdits()) return;
  fields_.store(bills_);
  accept();
}
