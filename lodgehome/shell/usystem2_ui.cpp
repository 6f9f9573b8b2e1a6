/*
 * Edits the settings row held in the data module's shared cdsCs dataset. The constructor builds
 * the page and copies the row into the inputs, and btnOkClick writes them back through the same
 * dataset before it calls the terminate hook. The destructor drops an edit that is still pending
 * and puts the previous function code back. The dialog holds only a reference to the data module,
 * which must therefore outlive it.
 */
#include "lodgehome/shell/usystem2_ui.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/engine/lookup_checks.h"
#include "common/engine/settings.h"
#include "common/shell/ctr_form.h"
#include "lodgehome/engine/dm_home.h"
#include "platform/ui/dialogs.h"

namespace home {
namespace {
// The hook is a function-local static returned by reference, so it exists on first use and
// SetTerminateHook replaces it for every later dialog. An empty function set here would throw when
// btnOkClick calls it.
std::function<void()>& terminateHook() {
  static std::function<void()> hook = [] { QCoreApplication::exit(0); };
  return hook;
}
}  // namespace

void TfrmSystem2::SetTerminateHook(std::function<void()> hook) { terminateHook() = std::move(hook); }

TfrmSystem2::TfrmSystem2(THomeDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmSystem2"));
  setWindowTitle(QStringLiteral("基本设置"));
  auto* pages = new QTabWidget;
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  comp_ = new QLineEdit;
  comp_->setObjectName(QStringLiteral("edtcomp"));
  lxdh_ = new QLineEdit;
  lxdh_->setObjectName(QStringLiteral("Edit2"));
  mrjz_ = new QSpinBox;
  mrjz_->setObjectName(QStringLiteral("mrjz"));
  // The spin box clamps what it is given: a stored 31 shows as 28, and the next save writes 28.
  mrjz_->setRange(-1, 28);
  isMoney_ = new QCheckBox(QStringLiteral("金额取整"));
  isMoney_->setObjectName(QStringLiteral("ckMoney"));
  form->addRow(QStringLiteral("企业名称："), comp_);
  form->addRow(QStringLiteral("联系电话："), lxdh_);
  auto* day = new QHBoxLayout;
  day->addWidget(mrjz_);
  day->addWidget(new QLabel(QStringLiteral("（号）")));
  day->addStretch();
  form->addRow(QStringLiteral("默认每月结算时间："), day);
  auto* note = new QLabel(QStringLiteral("（为-1表示什么时候入住就什么时候结算收费，为零则表示月底\n"
                                         "结算费用， 输入结算时间范围是0－28号）"));
  note->setStyleSheet(QStringLiteral("color:#c00000"));
  form->addRow(QString(), note);
  form->addRow(QString(), isMoney_);
  pages->addTab(page, QStringLiteral("基础信息"));

  auto* ok = new QPushButton(QStringLiteral("确定"));
  ok->setObjectName(QStringLiteral("btnOk"));
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
  // while the user is still filling in fields.
  ok->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
  auto* cancel = new QPushButton(QStringLiteral("取消"));
  cancel->setObjectName(QStringLiteral("btnCancel"));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addLayout(buttons);
  for (QWidget* w : {static_cast<QWidget*>(comp_), static_cast<QWidget*>(lxdh_), static_cast<QWidget*>(mrjz_),
                     static_cast<QWidget*>(isMoney_)})
    w->installEventFilter(this);

  // The dataset may already be open from elsewhere, so it is opened only when needed. If that
  // fails, the message is shown and the dialog still appears with its initial values.
  db::Query& cs = dm_.cdsCs;
  try {
    if (!cs.isOpen()) cs.open(QStringLiteral("select * from cs"));
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  // Without a row the texts stay empty and the day stays at the spin box's initial 0, which the
  // note above explains as month end.
  if (cs.isOpen() && !cs.isEmpty()) {
    cs.first();
    comp_->setText(cs.asString(QStringLiteral("comp")));
    lxdh_->setText(cs.asString(QStringLiteral("lxdh")));
    mrjz_->setValue(int(cs.asInt(QStringLiteral("mrjz"))));
    isMoney_->setChecked(cs.asBool(QStringLiteral("ismoney")));
  }
}

TfrmSystem2::~TfrmSystem2() {
  // cdsCs outlives the dialog, so a row left in edit or insert state by a failed save would
  // otherwise stay pending for its next user.
  if (dm_.cdsCs.isOpen() && dm_.cdsCs.state() != db::Query::State::Browse) dm_.cdsCs.cancel();
  dm_.state.CurrentFunctionCode = dm_.state.PreviousFunctionCode;
}

// Enter moves to the next control.
bool TfrmSystem2::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the key, so the dialog's own Enter handling never sees it. Key_Enter
  // is the one on the numeric keypad.
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      focusNextChild();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Each early return leaves the dialog open with the input as typed, so the user can correct it and
// press the button again.
void TfrmSystem2::btnOkClick() {
  if (!dm_.state.RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return;
  }
  if (!CheckAllNotEmpty({comp_->text(), lxdh_->text()}, {QStringLiteral("公司名称"), QStringLiteral("联系电话")})) return;
  db::Query& cs = dm_.cdsCs;
  try {
    if (!cs.isOpen()) cs.open(QStringLiteral("select * from cs"));
    // A retry after a failed save can find the row still in edit or insert state; it then matches
    // neither branch, and the values go into that pending row.
    if (cs.isEmpty())
      cs.insert();
    else if (cs.state() == db::Query::State::Browse)
      cs.edit();
    cs.setValue(QStringLiteral("comp"), comp_->text().trimmed());
    cs.setValue(QStringLiteral("lxdh"), lxdh_->text().trimmed());
    cs.setValue(QStringLiteral("mrjz"), mrjz_->value());
    cs.setValue(QStringLiteral("ismoney"), isMoney_->isChecked());
    SaveSettingsRow(cs, ProductKind::Home);
  } catch (const db::Error& e) {
    ui::info(e.message());
    return;
  }
  ui::info(QStringLiteral("启动系统成功,请重新启动本系统!"));
  accept();
  // The hook runs last because it leaves the event loops; the message has been confirmed and the
  // dialog accepted by then.
  terminateHook()();
}

// The factory captures dm by reference, so dm must live as long as the dispatcher can open the
// form.
void RegisterSystem2Form(Tclass_ctr_form& dispatcher, THomeDM& dm) {
  dispatcher.RegisterForm(5, [&dm] { return new TfrmSystem2(dm); }, true);
}

}  // namespace home
