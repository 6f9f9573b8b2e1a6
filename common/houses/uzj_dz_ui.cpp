/*
 * Edits the rent-increase steps of a house, each made of a tick, a start date and a rent. Both
 * windows share the same helpers: buildSteps creates the controls, pullSteps loads them from a row
 * and pushSteps parses them back into it. Tfrmzj_dz works on the caller's query and never posts
 * it, so the steps are stored only when the caller saves the house. Tfrmzjdz_edit works on its own
 * list of houses and posts the row itself.
 */
#include "common/houses/uzj_dz_ui.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "common/engine/dm_api.h"
#include "common/engine/lookup_checks.h"
#include "common/houses/house_upkeep.h"
#include "platform/core/clock.h"
#include "platform/core/money.h"
#include "platform/db/table_model.h"
#include "platform/ui/dialogs.h"

namespace {

// Builds numbered names: col("dzrq", 3) is "dzrq3". Field names and control names are both made
// this way, so step numbers start at 1 while the control arrays start at 0.
QString col(const char* base, int n) { return QLatin1String(base) + QString::number(n); }

// Six rows of tick, date and rent.
void buildSteps(QWidget* parent, QGridLayout* grid, RentStepControls& c, const QString& dateCaption,
                const QString& rentCaption) {
  // RentStepControls has room for six steps, so kRentSteps must not exceed 6 without enlarging its
  // arrays.
  for (int n = 1; n <= houses::kRentSteps; ++n) {
    const QString numeral = houses::StepNumeral(n);
    c.ticks[n - 1] = new QCheckBox(QStringLiteral("启用递增") + numeral, parent);
    c.ticks[n - 1]->setObjectName(col("chk_is_dz", n));
    c.dates[n - 1] = new QLineEdit(parent);
    c.dates[n - 1]->setObjectName(col("edt_dzrq", n));
    c.dates[n - 1]->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    c.dates[n - 1]->setMaximumWidth(110);
    c.rents[n - 1] = new QLineEdit(parent);
    c.rents[n - 1]->setObjectName(col("edt_dzzj", n));
    c.rents[n - 1]->setMaximumWidth(90);
    grid->addWidget(c.ticks[n - 1], n - 1, 0);
    grid->addWidget(new QLabel(dateCaption + numeral + QStringLiteral("："), parent), n - 1, 1, Qt::AlignRight);
    grid->addWidget(c.dates[n - 1], n - 1, 2);
    grid->addWidget(new QLabel(rentCaption + QStringLiteral("："), parent), n - 1, 3, Qt::AlignRight);
    grid->addWidget(c.rents[n - 1], n - 1, 4);
  }
}

// With a closed or empty query, all steps are unticked and their texts emptied, so nothing of a
// previous house stays visible.
void pullSteps(const db::Query& q, RentStepControls& c) {
  const bool row = q.isOpen() && !q.isEmpty();
  for (int n = 1; n <= houses::kRentSteps; ++n) {
    // Keeps setChecked from emitting toggled while the controls are merely being loaded.
    const QSignalBlocker block(c.ticks[n - 1]);
    c.ticks[n - 1]->setChecked(row && q.asBool(col("is_dz", n)));
    c.dates[n - 1]->setText(row ? q.asString(col("dzrq", n)) : QString());
    c.rents[n - 1]->setText(row ? Money::fromVariant(q.value(col("dzzj", n))).toPlainText() : QString());
  }
}

// Writes the controls into the row; the message of the first date or rent that cannot be read.
QString pushSteps(db::Query& q, const RentStepControls& c) {
  // Each step is checked completely before its three fields are written, but the steps are written
  // one after another. If step 3 has a bad date, steps 1 and 2 are already in the row and step 3
  // onwards is untouched, so callers must not post after an error.
  for (int n = 1; n <= houses::kRentSteps; ++n) {
    const QString dateText = c.dates[n - 1]->text().trimmed();
    const QDate date = QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"));
    // An empty date is allowed, whereas a text such as 2023-02-30 parses to an invalid date and is
    // refused.
    if (!dateText.isEmpty() && !date.isValid())
      return QStringLiteral("递增日期") + houses::StepNumeral(n) + QStringLiteral("不是正确的日期!");
    bool ok = false;
    const Money rent = AmountOfText(c.rents[n - 1]->text(), &ok);
    if (!ok) return NotNumberMessage(QStringLiteral("递增租金") + houses::StepNumeral(n));
    q.setValue(col("is_dz", n), c.ticks[n - 1]->isChecked());
    // An empty date is stored as null rather than as an invalid date.
    q.setValue(col("dzrq", n), date.isValid() ? QVariant(date) : QVariant());
    q.setValue(col("dzzj", n), rent.toYuan());
  }
  return {};
}

QPushButton* button(QWidget* parent, const char* caption, const char* name) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QLatin1String(name));
  // Keeps Enter in a date or rent field from pressing this button and closing the dialog or acting
  // too early.
  b->setAutoDefault(false);
  return b;
}

// Counts a new, unsaved house as being edited too, so steps can be set before it is first stored.
bool editing(const db::Query& q) {
  return q.state() == db::Query::State::Edit || q.state() == db::Query::State::Insert;
}

}  // namespace

// ---- Tfrmzj_dz

Tfrmzj_dz::Tfrmzj_dz(DataModule& dm, db::Query& house, QWidget* parent) : QDialog(parent), dm_(dm), house_(house) {
  setObjectName(QStringLiteral("frmzj_dz"));
  setWindowTitle(QStringLiteral("租金递增设置窗体"));
  // push() does nothing outside an edit, so a browsing row is put into edit state first. A row
  // already being edited or inserted keeps its state and its pending changes.
  if (house_.isOpen() && !house_.isEmpty() && house_.state() == db::Query::State::Browse) house_.edit();
  auto* layout = new QVBoxLayout(this);
  auto* current = new QLabel(QStringLiteral("房屋信息现租金：") + house_.asString(QStringLiteral("expand5")) +
                                 QStringLiteral(" (元/月)    房号：") + house_.asString(QStringLiteral("code")),
                             this);
  current->setObjectName(QStringLiteral("lblRent"));
  layout->addWidget(current);
  auto* box = new QGroupBox(QStringLiteral("租金递增"), this);
  auto* grid = new QGridLayout(box);
  buildSteps(box, grid, c_, QStringLiteral("递增开始日期"), QStringLiteral("递增后租金(元/月)"));
  layout->addWidget(box);
  for (int n = 1; n <= houses::kRentSteps; ++n) {
    // clicked is emitted for user actions but not by setChecked, so the pull() at the end of
    // StepTicked cannot call StepTicked again.
    connect(c_.ticks[n - 1], &QCheckBox::clicked, this, [this, n] { StepTicked(n); });
    connect(c_.rents[n - 1], &QLineEdit::editingFinished, this, [this, n] { rentLeft(n); });
  }
  auto* note = new QLabel(QStringLiteral("说明：每一步递增日期须比上一步晚1年以上；保存房屋信息后递增设置才生效。"), this);
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* ok = button(this, "确定", "btnOk");
  connect(ok, &QPushButton::clicked, this, &Tfrmzj_dz::OkClick);
  QPushButton* quit = button(this, "退出", "btnQuit");
  connect(quit, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(ok);
  buttons->addWidget(quit);
  layout->addLayout(buttons);
  // Has to come last, as it fills controls that buildSteps created.
  pull();
}

void Tfrmzj_dz::pull() { pullSteps(house_, c_); }

// Reports unreadable input by exception, so StepTicked and OkClick stop before using the row. The
// message travels as UTF-8 and is turned back with fromStdString.
void Tfrmzj_dz::push() {
  if (!editing(house_)) return;
  const QString error = pushSteps(house_, c_);
  if (!error.isEmpty()) throw std::invalid_argument(error.toStdString());
}

// A blank rent becomes 0 as soon as the field is left, and text that is no number takes the focus
// back to the field.
void Tfrmzj_dz::rentLeft(int step) {
  if (!editing(house_)) return;
  QLineEdit* e = c_.rents[step - 1];
  if (e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0"));
  if (!CheckNumeric(e->text())) e->setFocus();
}

void Tfrmzj_dz::StepTicked(int step) {
  if (!editing(house_)) return;
  try {
    // What is typed in the controls goes into the row first; otherwise the pull() below would
    // overwrite it with the older row values.
    push();
  } catch (const std::invalid_argument& e) {
    ui::info(QString::fromStdString(e.what()));
    return;
  }
  // Works on the row and not on the controls, which is why the result has to be pulled afterwards.
  houses::FillRentStep(house_, step, Clock::today());
  pull();
}

void Tfrmzj_dz::OkClick() {
  try {
    push();
  } catch (const std::invalid_argument& e) {
    ui::info(QString::fromStdString(e.what()));
    return;
  }
  // The spacing is checked on the row, so it needs the push() above. If it fails, the window stays
  // open with the values still in the controls for correction.
  const QString message = houses::CheckRentStepSpacing(house_);
  if (!message.isEmpty()) {
    ui::info(message);
    return;
  }
  accept();
}

void OpenRentSteps(DataModule& dm, db::Query& house, QWidget* parent) {
  // Without a current house there is no row to edit, so no window opens.
  if (!house.isOpen() || house.isEmpty()) return;
  Tfrmzj_dz w(dm, house, parent);
  ui::showModal(&w);
}

// ---- Tfrmzjdz_edit

Tfrmzjdz_edit::Tfrmzjdz_edit(DataModule& dm, QWidget* parent)
    : LetHouseEditor(dm, QStringLiteral("记录数："), parent) {
  setObjectName(QStringLiteral("frmzjdz_edit"));
  setWindowTitle(QStringLiteral("设置并查询房屋信息的房租递增情况"));
  std::vector<db::TableModel::Column> columns = {{QStringLiteral("expand30"), QStringLiteral("楼栋号")},
                                                 {QStringLiteral("code"), QStringLiteral("房号")},
                                                 {QStringLiteral("dxze"), QStringLiteral("内部编码")},
                                                 {QStringLiteral("expand5"), QStringLiteral("房屋租金")}};
  // Adds three columns per step after the four house columns, so the columns of step 2 are 7, 8
  // and 9 counted from 0.
  for (int n = 1; n <= houses::kRentSteps; ++n) {
    const QString numeral = houses::StepNumeral(n);
    columns.push_back({col("is_dz", n), QStringLiteral("启用递增") + numeral});
    columns.push_back({col("dzrq", n), QStringLiteral("递增日期") + numeral});
    columns.push_back({col("dzzj", n), QStringLiteral("递增租金") + numeral});
  }
  auto* panel = new QGroupBox(QStringLiteral("递增数据修改框"), this);
  panel->setObjectName(QStringLiteral("grpSteps"));
  buildSteps(panel, new QGridLayout(panel), c_, QStringLiteral("递增日期"), QStringLiteral("递增租金"));
  finish(std::make_unique<db::TableModel>(&houses, columns), "tvSteps", panel);
  resize(1100, 640);
}

// Runs on the window's own query, so the same loading code serves both windows.
void Tfrmzjdz_edit::pull() { pullSteps(houses, c_); }

// Stops at the first obstacle: a missing data right, an unreadable step or a database error. Each
// shows its message and leaves before the list is refreshed or the mode changed, so the typed
// values stay on screen.
void Tfrmzjdz_edit::SaveClick() {
  if (!dm_.appState().RightDataOperation) return ui::info(QStringLiteral("你没数据操作权力，不能操作数据！"));
  const QString error = pushSteps(houses, c_);
  if (!error.isEmpty()) return ui::info(error);
  try {
    // The house code goes along with the post to identify the house in the log.
    dm_.PostWithLog(houses, houses.asString(QStringLiteral("code")), QString());
  } catch (const db::Error& e) {
    return ui::info(e.message());
  }
  // Reached only after a successful post.
  refreshList();
  toggleEditMode();
}

void OpenRentStepList(DataModule& dm, QWidget* parent) {
  Tfrmzjdz_edit w(dm, parent);
  ui::showModal(&w);
}
