/*
 * Builds a page from its kind's table: a list over the dataset, a footer with counts, and an input
 * box with one widget per input field. Choosing a row while browsing moves the dataset's cursor
 * and load() copies that row into the widgets; store() copies them back while the row is being
 * inserted or edited. Both find a widget through inputs_ by column name and treat it by its Qt
 * class, so a new input type needs a branch in makeInput(), load() and store(). The file also
 * holds the replaceable house picker and the filter that turns Enter into Tab.
 */
#include "common/houses/baseinfo_page_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "common/engine/dm_api.h"
#include "common/engine/lookup_checks.h"
#include "common/houses/usel_fw_ui.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"
#include "platform/ui/dialogs.h"

namespace {

// Stands for "no date" in the date inputs: it is their minimum, displays as blank, and store()
// writes it as null. A real 1 January 1900 can therefore not be saved.
const QDate kNoDate(1900, 1, 1);

// A static inside the function is built at first use, so a picker can be set without regard to the
// order in which globals are initialised.
std::function<void()>& housePicker() {
  static std::function<void()> picker;
  return picker;
}

class EnterAsTab final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Memos need Enter for a new line and buttons keep their own handling. Returning false passes
    // the key on; returning true after the Tab was sent consumes it.
    if (!w || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QPushButton*>(w)) return false;
    if (auto* window = w->window()) {
      // focusNextChild is protected; the window moves the focus as Tab would.
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      QApplication::sendEvent(window, &tab);
      return true;
    }
    return false;
  }
};

}  // namespace

void SetHousePicker(std::function<void()> picker) { housePicker() = std::move(picker); }

// A picker that was set replaces the window completely. Neither way returns the choice: it is left
// in the app state, where ApplyPickedHouse reads it.
void PickHouse(DataModule& dm) {
  if (housePicker()) return housePicker()();
  TfrmSel_fw picker(dm);
  ui::showModal(&picker);
}

// Covers just the inputs that exist at the time of the call; those added later need another call.
// The search goes through all levels, so line edits inside other controls are found too. The
// window owns the filter.
void InstallEnterAsTab(QWidget* window) {
  auto* filter = new EnterAsTab(window);
  for (QWidget* w : window->findChildren<QWidget*>())
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QDateEdit*>(w) ||
        qobject_cast<QCheckBox*>(w))
      w->installEventFilter(filter);
}

BaseinfoPage::BaseinfoPage(const RecordKind& kind, DataModule& dm, db::Query& dataset, QWidget* parent)
    : QWidget(parent), kind_(kind), dm_(dm), dataset_(dataset) {
  const QString code = QString::number(kind.code);
  setObjectName(QStringLiteral("page") + code);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  top_ = new QVBoxLayout;
  layout->addLayout(top_);

  std::vector<db::TableModel::Column> columns;
  for (const ListColumn& c : kind.list) columns.push_back({QLatin1String(c.column), QString::fromUtf8(c.caption)});
  model_ = new db::TableModel(&dataset_, columns, this);
  list_ = new QTableView(this);
  list_->setObjectName(QStringLiteral("grid") + code);
  list_->setProperty("tag", kind.code);
  list_->setModel(model_);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->verticalHeader()->setDefaultSectionSize(22);
  // Connected after setModel(), which gives the view a new selection model; a connection made
  // earlier would be to the old one.
  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { rowChanged(); });
  layout->addWidget(list_, 1);
  footer_ = new QLabel(this);
  footer_->setObjectName(QStringLiteral("lblCount") + code);
  layout->addWidget(footer_);

  auto* bottom = new QHBoxLayout;
  box_ = new QGroupBox(QString::fromUtf8(kind.boxTitle), this);
  box_->setObjectName(QStringLiteral("box") + code);
  box_->setProperty("tag", kind.code);
  auto* grid = new QGridLayout(box_);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(4);
  // The grid has eight columns and holds two inputs to a line, each with a label in one column and
  // its widget across three. The first input of a line uses columns 0 and 1 to 3, the second 4 and
  // 5 to 7.
  int row = 0, col = 0, checks = 0;
  QGridLayout* checkGrid = nullptr;
  // Closes a half-filled line and does nothing on a fresh one, so no empty row appears.
  auto nextRow = [&] {
    if (col != 0) ++row;
    col = 0;
  };
  for (const InputField& f : kind.inputs) {
    QWidget* w = makeInput(f);
    if (f.kind == InputKind::Check) {
      // Tick boxes in even columns, six to a line.
      if (!checkGrid) {
        nextRow();
        checkGrid = new QGridLayout;
        checkGrid->setVerticalSpacing(2);
        for (int c = 0; c < 6; ++c) checkGrid->setColumnStretch(c, 1);
        grid->addLayout(checkGrid, row++, 0, 1, 8);
      }
      checkGrid->addWidget(w, checks / 6, checks % 6);
      ++checks;
      continue;
    }
    // Any other input ends the run of tick boxes, so later ones start a new block below it.
    checkGrid = nullptr;
    checks = 0;
    auto* label = new QLabel(QString::fromUtf8(f.caption) + QStringLiteral("："), box_);
    label->setBuddy(w);
    if (f.kind == InputKind::Memo || f.kind == InputKind::MemoShown) {
      // A memo takes a whole line, so a half-filled one is closed first.
      nextRow();
      grid->addWidget(label, row, 0, Qt::AlignTop | Qt::AlignRight);
      grid->addWidget(w, row, 1, 1, 7);
      ++row;
      continue;
    }
    grid->addWidget(label, row, col * 4, Qt::AlignRight);
    // The pick button sits beside the code input of kinds that allow a pick. For other kinds pick_
    // stays null, which the editor tests before connecting it.
    if (kind.housePick && QLatin1String(f.column) == QLatin1String("code")) {
      auto* line = new QHBoxLayout;
      line->addWidget(w, 1);
      pick_ = new QPushButton(QStringLiteral("选"), box_);
      pick_->setObjectName(QStringLiteral("btnPick") + code);
      pick_->setFixedWidth(32);
      pick_->setAutoDefault(false);
      line->addWidget(pick_);
      grid->addLayout(line, row, col * 4 + 1, 1, 3);
    } else {
      grid->addWidget(w, row, col * 4 + 1, 1, 3);
    }
    if (++col == 2) nextRow();
  }
  for (int c = 1; c < 8; c += 4) grid->setColumnStretch(c, 1);
  // The box starts disabled because the page opens browsing; this class does not enable it later.
  box_->setEnabled(false);
  bottom->addWidget(box_, 1);
  side_ = new QVBoxLayout;
  bottom->addLayout(side_);
  layout->addLayout(bottom);
  fillLookups();
}

// The widget is entered in inputs_ under its column, where load(), store() and input() look for
// it. Columns must be unique within a kind: a second input with the same column would replace the
// first there.
QWidget* BaseinfoPage::makeInput(const InputField& f) {
  const QString name = QStringLiteral("edt%1_%2").arg(kind_.code).arg(QLatin1String(f.column));
  QWidget* w = nullptr;
  switch (f.kind) {
    case InputKind::Text:
    case InputKind::ReadOnly:
    case InputKind::Amount:
    case InputKind::Number: {
      auto* e = new QLineEdit(box_);
      e->setReadOnly(f.kind == InputKind::ReadOnly);
      if (f.kind == InputKind::Amount || f.kind == InputKind::Number) {
        e->setAlignment(Qt::AlignRight);
        connect(e, &QLineEdit::editingFinished, this, [e] {
          // An emptied number input becomes 0 before the check, so CheckNumeric does not get a
          // blank.
          if (e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0"));
          CheckNumeric(e->text());
        });
      }
      w = e;
      break;
    }
    case InputKind::Date: {
      auto* d = new QDateEdit(box_);
      d->setCalendarPopup(true);
      d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
      d->setMinimumDate(kNoDate);
      // Qt shows this text in place of the minimum date. It has to be a space, as an empty text
      // switches the feature off and 1900-01-01 would appear.
      d->setSpecialValueText(QStringLiteral(" "));
      w = d;
      break;
    }
    case InputKind::Memo:
    case InputKind::MemoShown: {
      auto* m = new QPlainTextEdit(box_);
      m->setReadOnly(f.kind == InputKind::MemoShown);
      // Enter stays inside a memo, so Tab is the key that leaves it.
      m->setTabChangesFocus(true);
      m->setFixedHeight(f.kind == InputKind::MemoShown ? 60 : 72);
      w = m;
      break;
    }
    case InputKind::Check: w = new QCheckBox(QString::fromUtf8(f.caption), box_); break;
    case InputKind::Choice: {
      auto* c = new QComboBox(box_);
      // Editable, so a stored value outside the list can still be shown and a new one typed. The
      // lookup below is not editable, because its value is the id behind the chosen entry.
      c->setEditable(true);
      c->addItems(ChoicesOf(f));
      w = c;
      break;
    }
    case InputKind::Lookup: w = new QComboBox(box_); break;
  }
  w->setObjectName(name);
  inputs_.insert(QLatin1String(f.column), w);
  return w;
}

// Each entry shows the code and carries the id as its data. Rebuilding leaves nothing selected, so
// a page that already shows a row needs load() afterwards.
void BaseinfoPage::fillLookups() {
  for (const InputField& f : kind_.inputs) {
    if (f.kind != InputKind::Lookup) continue;
    auto* c = static_cast<QComboBox*>(inputs_.value(QLatin1String(f.column)));
    c->clear();
    db::Query q(dm_.connection());
    q.open(QStringLiteral("select id, code from baseinfo where flag=%1 order by id").arg(f.lookupFlag));
    for (q.first(); !q.eof(); q.next()) c->addItem(q.asString(QStringLiteral("code")), q.asInt(QStringLiteral("id")));
    c->setCurrentIndex(-1);
  }
}

void BaseinfoPage::refreshList() {
  model_->refresh();
  const bool any = dataset_.isOpen() && !dataset_.isEmpty();
  QString footer = QStringLiteral("记录数：%1").arg(any ? dataset_.recordCount() : 0);
  if (kind_.amountSum && any) {
    // The rows are read by index, so adding them up does not move the cursor off the current row.
    Money sum;
    for (int r = 0; r < dataset_.recordCount(); ++r)
      sum += dataset_.moneyAt(r, dataset_.fieldIndex(QStringLiteral("expand12")));
    footer += QStringLiteral("    金额合计：") + sum.toText();
  }
  footer_->setText(footer);
  // The cursor already stands on this row, so rowChanged() has no move to make. load() still runs
  // below because selecting a row that was current before sends no signal, and because
  // rowChanged() ignores rows in insert or edit.
  if (any) list_->selectRow(dataset_.recNo());
  load();
}

void BaseinfoPage::rowChanged() {
  // Outside browsing, the cursor must stay on the row being edited, and loading would overwrite
  // what was typed. A click on another line then changes the highlight but not the row that Save
  // works on.
  if (loading_ || !dataset_.isOpen() || dataset_.state() != db::Query::State::Browse) return;
  const int row = list_->currentIndex().row();
  if (row >= 0 && row < dataset_.recordCount() && row != dataset_.recNo()) dataset_.moveTo(row);
  load();
}

void BaseinfoPage::load() {
  // Blocks rowChanged() while the inputs are being filled.
  loading_ = true;
  const bool any = dataset_.isOpen() && !dataset_.isEmpty();
  for (const InputField& f : kind_.inputs) {
    const QString column = QLatin1String(f.column);
    QWidget* w = inputs_.value(column);
    const QVariant v = any && dataset_.hasField(column) ? dataset_.value(column) : QVariant();
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(db::displayText(v));
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setPlainText(db::displayText(v));
    else if (auto* d = qobject_cast<QDateEdit*>(w)) d->setDate(any ? dataset_.asDate(column) : QDate());
    else if (auto* c = qobject_cast<QCheckBox*>(w)) c->setChecked(any && dataset_.asBool(column));
    else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      if (f.kind == InputKind::Lookup) {
        int index = v.isNull() ? -1 : combo->findData(v.toLongLong());
        // When the id is null or has no entry, the text kept in expand2 is tried. If id 12 is gone
        // but another entry has the same text, that entry is selected, and the next store() writes
        // its id into the row.
        if (index < 0 && any) index = combo->findText(dataset_.asString(QStringLiteral("expand2")));
        combo->setCurrentIndex(index);
      } else {
        combo->setCurrentText(db::displayText(v));
      }
    }
    if (auto* d = qobject_cast<QDateEdit*>(w); d && !d->date().isValid()) d->setDate(kNoDate);
  }
  loading_ = false;
}

// Read-only inputs are written back too. A value that code puts straight into the dataset must
// therefore be shown with load() before the next store(), or the old text on screen replaces it.
void BaseinfoPage::store() {
  const db::Query::State state = dataset_.state();
  if (state != db::Query::State::Insert && state != db::Query::State::Edit) return;
  for (const InputField& f : kind_.inputs) {
    const QString column = QLatin1String(f.column);
    QWidget* w = inputs_.value(column);
    if (auto* e = qobject_cast<QLineEdit*>(w)) dataset_.setValue(column, e->text());
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) dataset_.setValue(column, m->toPlainText());
    else if (auto* d = qobject_cast<QDateEdit*>(w))
      dataset_.setValue(column, d->date() == kNoDate ? QVariant() : QVariant(d->date()));
    else if (auto* c = qobject_cast<QCheckBox*>(w)) dataset_.setValue(column, c->isChecked());
    else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      if (f.kind == InputKind::Lookup) {
        // A lookup fills two columns, the id and its text in expand2, which load() falls back on.
        // With nothing selected they become null and an empty string.
        dataset_.setValue(column, combo->currentIndex() < 0 ? QVariant() : combo->currentData());
        dataset_.setValue(QStringLiteral("expand2"), combo->currentIndex() < 0 ? QString() : combo->currentText());
      } else {
        dataset_.setValue(column, combo->currentText());
      }
    }
  }
}
