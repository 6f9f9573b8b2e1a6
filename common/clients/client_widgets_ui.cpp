/*
 * Connects the client windows' controls with datasets. DatasetGrid keeps a table view and its
 * query on the same row, in both directions: a selected line moves the query, and refresh()
 * selects the query's row. RowBinder copies the current row into its boxes and back, relying on
 * the kind recorded with each box. FillIdChoices prepares the id-carrying boxes RowBinder expects,
 * with an empty first line standing for no value. PinyinLookup fills its floating list from the
 * source names at each keystroke, so setSource has to come before the user types.
 */
#include "common/clients/client_widgets_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

#include "common/clients/client_records.h"
#include "common/engine/listutil.h"
#include "platform/db/db.h"
#include "platform/ui/grid_fit.h"

namespace clients {

// The flag is set before FormShow() runs, so a show event arising inside FormShow() cannot start
// it a second time.
void ShownOnceDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shown_) return;
  shown_ = true;
  FormShow();
}

// Inside a QDialog push buttons are auto-default, so Enter in an edit box could press one;
// switching this off prevents it. The button has no parent yet, so the caller's layout or parent
// must take it over.
QPushButton* NamedButton(const char* name, const QString& caption) {
  auto* b = new QPushButton(caption);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

QLineEdit* NamedEdit(const char* name) {
  auto* e = new QLineEdit;
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

DatasetGrid::DatasetGrid(QTableView* view, db::Query* query, std::vector<db::TableModel::Column> columns,
                         QObject* parent)
    : QObject(parent), view_(view), query_(query) {
  // The field names are copied before the columns are moved into the model; afterwards the vector
  // can no longer be relied on. Their order is the model's column order, which hideField depends
  // on.
  for (const auto& c : columns) fields_ << c.field;
  model_ = new db::TableModel(query, std::move(columns), view);
  view_->setModel(model_);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->verticalHeader()->setDefaultSectionSize(24);
  view_->verticalHeader()->hide();
  // The selection model exists only once setModel has run, so this connection has to follow it.
  // Setting another model on the view later would bring a new selection model without this
  // connection.
  connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            // When the line is already the query's row nothing is moved and rowChosen stays
            // silent, so the selection made by refresh() does not look like a choice of the user.
            if (!current.isValid() || !query_->isOpen() || current.row() == query_->recNo()) return;
            if (query_->state() != db::Query::State::Browse) return;  // an edit keeps its row
            query_->moveTo(current.row());
            Q_EMIT rowChosen();
          });
}

// The model is refreshed first, so that the index is taken from the new rows. The record number
// counts from 0 like the view's rows and is checked against the row count before it is used.
void DatasetGrid::refresh() {
  model_->refresh();
  ui::FitColumns(view_);
  if (query_->isOpen() && !query_->isEmpty() && query_->recNo() >= 0 && query_->recNo() < model_->rowCount())
    view_->setCurrentIndex(model_->index(query_->recNo(), 0));
}

// An unknown field gives index -1 and hides nothing.
void DatasetGrid::hideField(const QString& field) {
  const int column = int(fields_.indexOf(field));
  if (column >= 0) view_->setColumnHidden(column, true);
}

// Looks up the value's text form, so an id 7 is found under "7". A value without an entry is shown
// as it is.
QString LookupDelegate::displayText(const QVariant& value, const QLocale& locale) const {
  const auto it = names_.constFind(value.toString());
  return it != names_.constEnd() ? it.value() : QStyledItemDelegate::displayText(value, locale);
}

QLineEdit* DateEdit(const char* name) {
  QLineEdit* e = NamedEdit(name);
  e->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
  return e;
}

QComboBox* SexBox() {
  auto* box = new QComboBox;
  box->setObjectName(QStringLiteral("cbSex"));
  box->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
  return box;
}

// If an id occurs twice, the later row's code replaces the earlier one.
QHash<QString, QString> CodesById(db::Connection& connection, const QString& sql) {
  QHash<QString, QString> names;
  db::Query q(&connection);
  q.open(sql);
  for (q.first(); !q.eof(); q.next()) names.insert(q.asString(QStringLiteral("id")), q.asString(QStringLiteral("code")));
  return names;
}

PinyinLookup::PinyinLookup(QLineEdit* box, QListWidget* list, QObject* parent)
    : QObject(parent), box_(box), list_(list) {
  list_->hide();
  // textEdited fires for typing only, not for setText. Taking a name by double-click therefore
  // does not open the list again.
  connect(box_, &QLineEdit::textEdited, this, [this](const QString& typed) {
    QString lines;
    listutil::PinyinInitials(source_, typed, lines);
    list_->clear();
    // The matches arrive as one text with a name per line; splitting on runs of line breaks and
    // skipping empty parts keeps blank lines out of the list.
    const QStringList names = lines.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    list_->addItems(names);
    list_->show();
    list_->raise();
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    box_->setText(item->text());
    hide();
  });
}

// The window must be an ancestor of the box, because mapTo needs that. The window owns both the
// list and the lookup, so the caller need not delete the result.
PinyinLookup* PinyinLookup::attach(QWidget* window, QLineEdit* box) {
  auto* list = new QListWidget(window);
  list->setObjectName(QStringLiteral("ResultList"));
  list->resize(200, 180);
  auto* lookup = new PinyinLookup(box, list, window);
  // Placed anew at every edit, since the box may have moved with the window's layout. The list's
  // top left corner goes to the box's bottom left corner.
  connect(box, &QLineEdit::textEdited, list,
          [window, box, list] { list->move(box->mapTo(window, QPoint(0, box->height()))); });
  return lookup;
}

void PinyinLookup::hide() { list_->hide(); }

bool ShowPicture(QLabel* area, const QString& path) {
  if (path.trimmed().isEmpty()) return false;
  QImageReader reader(path);
  // Applies the orientation stored in the picture, so a camera photo taken sideways appears
  // upright.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) return false;
  // Scales to the label's present size, so the label should be laid out before. An 800x600 picture
  // in a 200x200 label becomes 200x150.
  area->setPixmap(QPixmap::fromImage(image.scaled(area->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  return true;
}

// Each of these calls records the kind that matches its box type, and load() and store() cast by
// that kind alone. The boxes are not owned and must live as long as the binder is used.
void RowBinder::text(const QString& field, QLineEdit* box) { items_.push_back({field, box, Kind::Text}); }
void RowBinder::date(const QString& field, QLineEdit* box) { items_.push_back({field, box, Kind::Date}); }
void RowBinder::choice(const QString& field, QComboBox* box) { items_.push_back({field, box, Kind::Choice}); }
void RowBinder::idChoice(const QString& field, QComboBox* box) { items_.push_back({field, box, Kind::IdChoice}); }
void RowBinder::memo(const QString& field, QPlainTextEdit* box) { items_.push_back({field, box, Kind::Memo}); }
void RowBinder::tick(const QString& field, QCheckBox* box) { items_.push_back({field, box, Kind::Tick}); }

void RowBinder::load(const db::Query& row) const {
  const bool has = row.isOpen() && !row.isEmpty() && !row.eof();
  for (const Item& i : items_) {
    // A field the query did not select is shown as empty rather than read.
    const QString value = has && row.hasField(i.field) ? row.asString(i.field) : QString();
    switch (i.kind) {
      case Kind::Text:
      case Kind::Date: static_cast<QLineEdit*>(i.box)->setText(value); break;
      case Kind::Choice: static_cast<QComboBox*>(i.box)->setCurrentText(value); break;
      case Kind::IdChoice: {
        auto* box = static_cast<QComboBox*>(i.box);
        // findData gives -1 for an id that is not listed; qMax turns this into 0, the empty line
        // FillIdChoices puts first.
        box->setCurrentIndex(qMax(0, box->findData(value)));
        break;
      }
      case Kind::Memo: static_cast<QPlainTextEdit*>(i.box)->setPlainText(value); break;
      case Kind::Tick: static_cast<QCheckBox*>(i.box)->setChecked(has && row.asBool(i.field)); break;
    }
  }
}

bool RowBinder::store(db::Query& row, QString* error) const {
  // All dates are checked before the first value is written, so a wrong one, such as 2024-02-30,
  // leaves the row untouched and puts the focus on its box.
  for (const Item& i : items_) {
    if (i.kind != Kind::Date) continue;
    const QString text = static_cast<QLineEdit*>(i.box)->text().trimmed();
    if (!text.isEmpty() && !QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid()) {
      if (error) *error = QStringLiteral("日期输入不正确，请按 2024-01-31 的格式输入：") + text;
      static_cast<QLineEdit*>(i.box)->setFocus();
      return false;
    }
  }
  for (const Item& i : items_) {
    switch (i.kind) {
      case Kind::Text: row.setValue(i.field, static_cast<QLineEdit*>(i.box)->text()); break;
      case Kind::Date: {
        const QString text = static_cast<QLineEdit*>(i.box)->text().trimmed();
        // An emptied date box stores null, which clears the earlier date.
        row.setValue(i.field, text.isEmpty() ? QVariant() : QVariant(QDate::fromString(text, QStringLiteral("yyyy-MM-dd"))));
        break;
      }
      case Kind::Choice: row.setValue(i.field, static_cast<QComboBox*>(i.box)->currentText()); break;
      case Kind::IdChoice: {
        const QVariant id = static_cast<QComboBox*>(i.box)->currentData();
        // The empty first line carries an empty id and is stored as null, not as an empty text.
        row.setValue(i.field, id.toString().isEmpty() ? QVariant() : id);
        break;
      }
      case Kind::Memo: row.setValue(i.field, static_cast<QPlainTextEdit*>(i.box)->toPlainText()); break;
      case Kind::Tick: row.setValue(i.field, static_cast<QCheckBox*>(i.box)->isChecked()); break;
    }
  }
  return true;
}

// Overwrites birth date and sex even if something was typed there, once the number is valid.
void ApplyIdNumber(const QString& number, QComboBox* sex, QLineEdit* birth, QLineEdit* nativePlace) {
  const IdNumberValues v = ValuesOfIdNumber(number.trimmed());
  if (!v.valid) return;
  if (!v.nativePlace.isEmpty()) nativePlace->setText(v.nativePlace);
  birth->setText(v.birth.toString(QStringLiteral("yyyy-MM-dd")));
  sex->setCurrentText(v.sex);
}

void FillChoices(QComboBox* box, db::Connection& connection, const QString& sql, const QString& field) {
  box->clear();
  db::Query q(&connection);
  q.open(sql);
  for (q.first(); !q.eof(); q.next()) box->addItem(q.asString(field));
}

// Ids are kept as text, the same form in which RowBinder::load looks them up.
void FillIdChoices(QComboBox* box, db::Connection& connection, const QString& sql) {
  box->clear();
  box->addItem(QString(), QString());
  db::Query q(&connection);
  q.open(sql);
  for (q.first(); !q.eof(); q.next()) box->addItem(q.asString(QStringLiteral("code")), q.asString(QStringLiteral("id")));
}

}  // namespace clients
