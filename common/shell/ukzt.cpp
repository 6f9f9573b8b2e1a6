/*
 * Builds a console of buttons in which a click either sends an action name to the dispatcher,
 * calls an opener from a process-wide table, or runs the data tidy-up. The tidy-up runs
 * synchronously inside the click handler and reports back through the TidyProgress overrides,
 * which move the two bars and let the window repaint. While it runs, busy_ blocks a second run and
 * closing. Openers and the home repair live in static storage, so they can be installed before a
 * console exists and serve later ones too.
 */
#include "common/shell/ukzt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <map>

#include "common/engine/app_state.h"
#include "common/engine/dm_api.h"
#include "common/shell/ctr_form.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/busy_window.h"

namespace {

// A function-local static is built on first use, so an opener can be installed at any point of
// start-up without depending on initialization order between source files.
std::map<TfrmKzt::Opener, std::function<void()>>& openers() {
  static std::map<TfrmKzt::Opener, std::function<void()>> map;
  return map;
}

}  // namespace

void TfrmKzt::SetOpener(Opener which, std::function<void()> open) { openers()[which] = std::move(open); }

// The data right is kept as a reference, so a change made while the console is open counts at the
// next click. The flag and the connection must both outlive the window.
TfrmKzt::TfrmKzt(db::Connection& connection, const bool& rightDataOperation, QWidget* parent)
    : QDialog(parent), connection_(connection), rightDataOperation_(rightDataOperation) {
  setObjectName(QStringLiteral("frmKzt"));
  setWindowTitle(QStringLiteral("控制台"));

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(10);
  // Left column, right column, top to bottom; the bound buttons show their action's caption.
  grid->addWidget(actionButton("BitBtn1", "基本设置", "act_start_system"), 0, 0);
  grid->addWidget(ownButton("BitBtn12", "数据整理", [this] { BitBtn12Click(); }), 0, 1);
  grid->addWidget(actionButton("BitBtn2", "房屋类型", "act_base_hx"), 1, 0);
  grid->addWidget(actionButton("BitBtn3", "收费类型", "act_sflx"), 1, 1);
  grid->addWidget(actionButton("BitBtn5", "支出类型", "act_other_whtype"), 2, 0);
  grid->addWidget(actionButton("BitBtn6", "收入类型", "act_qtsr_type"), 2, 1);
  grid->addWidget(actionButton("BitBtn7", "数据备份", "act_databack"), 3, 0);
  grid->addWidget(actionButton("BitBtn8", "数据恢复", "act_datarestore"), 3, 1);
  grid->addWidget(ownButton("BitBtn4", "查看操作日志", [this] { BitBtn4Click(); }), 4, 0);
  grid->addWidget(actionButton("BitBtn9", "操作员管理", "act_opr_edit"), 4, 1);
  grid->addWidget(ownButton("BitBtn11", "快速创建资料", [this] { BitBtn11Click(); }), 5, 0);
  grid->addWidget(ownButton("BitBtn13", "改单据样式", [this] { TemplateEditorClick(); }), 5, 1);

  stageBar_ = new QProgressBar;
  stageBar_->setObjectName(QStringLiteral("ProgressBar1"));
  rowBar_ = new QProgressBar;
  rowBar_->setObjectName(QStringLiteral("ProgressBar2"));
  for (QProgressBar* bar : {stageBar_, rowBar_}) {
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->hide();  // shown while the tidy-up runs: idle, they look like empty boxes
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addSpacing(12);
  layout->addWidget(stageBar_);
  layout->addWidget(rowBar_);
  resize(sizeHint());
}

QSize TfrmKzt::sizeHint() const { return QSize(420, 330).expandedTo(QDialog::minimumSizeHint()); }

// The action name is copied into the closure as a QString, and the dispatcher is looked up at
// click time rather than when the button is built.
QPushButton* TfrmKzt::actionButton(const char* objectName, const char* caption, const char* action) {
  const QString name = QString::fromLatin1(action);
  return ownButton(objectName, caption, [name] { GetCtrForm()->Dispatch(name); });
}

// The button starts without a parent; the dialog becomes its owner when the grid joins the
// window's layout. Auto-default is switched off because push buttons in a QDialog have it on, and
// Enter could then trigger an administrative action.
QPushButton* TfrmKzt::ownButton(const char* objectName, const char* caption, std::function<void()> click) {
  auto* button = new QPushButton(QString::fromUtf8(caption));
  button->setObjectName(QString::fromLatin1(objectName));
  button->setAutoDefault(false);
  button->setMinimumHeight(34);
  connect(button, &QPushButton::clicked, this, [click = std::move(click)] { click(); });
  return button;
}

void TfrmKzt::open(Opener which, const QString& caption) {
  const auto it = openers().find(which);
  // An entry can exist and still hold an empty function, and calling that would throw
  // std::bad_function_call, so it counts as not installed.
  if (it == openers().end() || !it->second) {
    ShowNotAvailable(caption);
    return;
  }
  it->second();
}

void TfrmKzt::BitBtn4Click() { open(Opener::OperationLog, QStringLiteral("查看操作日志")); }
void TfrmKzt::BitBtn11Click() { open(Opener::QuickCreate, QStringLiteral("快速创建资料")); }
void TfrmKzt::TemplateEditorClick() { open(Opener::TemplateEditor, QStringLiteral("改单据样式")); }

void TfrmKzt::BitBtn12Click() {
  // rowDone processes events in the middle of a run, so this handler could be entered again before
  // the first run has returned.
  if (busy_) return;
  // The tidy-up rewrites data, so it needs the data right like every other change.
  if (!rightDataOperation_) {
    ui::info(kNoDataRightMessage);
    return;
  }
  if (!ui::ask(QStringLiteral("数据整理功能将整理因改变房号或入住错误,导致的系统关联性错误进行自动修复!"))) return;

  // Set only after the right check and the question, so a refusal or a "no" leaves the console
  // closable and the bars hidden.
  busy_ = true;
  stageBar_->show();
  rowBar_->show();
  QString failure;
  try {
    // Lives only inside the try block, so the busy window is gone before a result or error message
    // appears, also when an exception ends the run.
    ui::BusyWindow busy(this);
    // An installed repair reports a stop through its returned text, the shared tidy-up through an
    // exception. Both end up in failure, where empty text means completed.
    if (repair_) {
      failure = repair_(connection_, *this);
    } else {
      DataTidyUp tidy(connection_, this);
      tidy.RepairLinks();
      tidy.RepairFinal();
    }
  } catch (const db::Error& e) {
    failure = e.message();
  } catch (const std::exception& e) {
    failure = QString::fromLocal8Bit(e.what());
  }
  busy_ = false;
  if (!failure.isEmpty()) {
    ui::plain(failure);
    return;
  }
  ui::info(QStringLiteral("数据整理完成!"));
}

void TfrmKzt::stageRange(int max) { stageBar_->setRange(0, max); }
void TfrmKzt::stagePosition(int position) { stageBar_->setValue(position); }
// An empty pass shows an empty bar rather than a busy one.
void TfrmKzt::rowRange(int max) { rowBar_->setRange(0, qMax(1, max)); }
void TfrmKzt::rowPosition(int position) { rowBar_->setValue(position); }
// Keeps the window painting while the rows go by; it takes no input meanwhile.
void TfrmKzt::rowDone() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// The window cannot be closed while the tidy-up runs.
void TfrmKzt::closeEvent(QCloseEvent* event) {
  if (busy_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmKzt::reject() {
  // Escape reaches reject without passing through closeEvent, so the busy check is needed in both
  // places.
  if (!busy_) QDialog::reject();
}

namespace {
TfrmKzt::Repair& homeRepair() {
  static TfrmKzt::Repair repair;
  return repair;
}
}  // namespace

void TfrmKzt::SetHomeRepair(Repair repair) { homeRepair() = std::move(repair); }

// An empty repair is allowed: the layout still changes, and BitBtn12Click then falls back to the
// shared DataTidyUp.
void TfrmKzt::UseHomeLayout(Repair repair) {
  repair_ = std::move(repair);
  for (const char* name : {"BitBtn1", "BitBtn9", "BitBtn11", "BitBtn13"})
    if (auto* b = findChild<QPushButton*>(QLatin1String(name))) b->hide();
  // The remaining buttons close up, two to a row.
  auto* grid = findChild<QGridLayout*>();
  if (!grid) return;
  int i = 0;
  // Order here is display order. Counter i gives row i / 2 and column i % 2, so BitBtn12 (0) lands
  // in row 0, column 0 and BitBtn3 (4) in row 2, column 0. Only buttons that are found advance i,
  // so a missing one leaves no gap. Cells may coincide with those of the hidden buttons, which
  // take no space in the grid.
  for (const char* name : {"BitBtn12", "BitBtn2", "BitBtn5", "BitBtn6", "BitBtn3", "BitBtn7", "BitBtn8", "BitBtn4"}) {
    auto* b = findChild<QPushButton*>(QLatin1String(name));
    if (!b) continue;
    grid->removeWidget(b);
    grid->addWidget(b, i / 2, i % 2);
    ++i;
  }
}

// The closure keeps a reference to dm, which must outlive the registration. Connection and product
// are read each time the form is requested, and without a connection the result is null. The home
// repair is copied into the form, so the installed one stays available for the next console.
void RegisterKztForm(Tclass_ctr_form& dispatcher, DataModule& dm) {
  dispatcher.RegisterForm(109, [&dm]() -> QDialog* {
    if (!dm.connection()) return nullptr;
    auto* form = new TfrmKzt(*dm.connection(), dm.appState().RightDataOperation);
    if (dm.appState().Product == ProductKind::Home) form->UseHomeLayout(homeRepair());
    return form;
  });
}
