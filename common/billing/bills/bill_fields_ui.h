#pragma once
// Edits and tick boxes bound to columns of a dataset row: loaded when a dialog shows, written
// back when it is confirmed. Enter moves to the next control.
#include <QDialog>
#include <QColor>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "platform/db/table_model.h"
#include "platform/ui/wrapped_footer.h"

class DataModule;
class QAction;
class QModelIndex;
class QCheckBox;
class QLabel;
class QLineEdit;
struct Settings;
class QPushButton;
class QTableView;
class QWidget;

namespace bill {

class RowFields {
 public:
  // Count: a whole number such as a number of days, shown as stored, empty stored as NULL.
  // Whole: a whole number of an integer column, shown as stored, empty stored as 0.
  enum class Kind { Number, Text, Date, Count, Whole };
  // `caption` names the edit in a refusal ("合同开始日期："; the colon is dropped).
  void bind(QLineEdit* edit, const QString& field, Kind kind = Kind::Number, const QString& caption = QString());
  void bind(QCheckBox* box, const QString& field);
  // The caption of an edit bound before its label was made.
  void setCaption(QLineEdit* edit, const QString& caption);

  void load(const db::Query& row) const;
  // The first number, count or date edit whose text is no number (as NumberOfText reads it), no
  // whole number or no date; nullptr when every edit reads.
  QLineEdit* firstInvalid() const;
  // As firstInvalid, but the refusal is shown and the cursor put in the edit: a number
  // "<caption>输入不正确,请输入数值型!", a count or whole number with a fraction
  // "<caption>输入不正确,请输入整数!", a date "<caption>输入不正确，请按 yyyy-mm-dd 输入日期！"
  // ("日期输入不正确，请按 yyyy-mm-dd 输入！" for an edit without caption). True when every edit reads.
  bool checkEdits() const;
  // Writes the edits and boxes into the row (edit or insert state): numbers and counts as
  // NumberOfText reads them (what firstInvalid accepted), empty numbers and whole numbers as 0,
  // empty counts and dates as NULL. Read-only edits are left alone.
  void store(db::Query& row) const;

 private:
  struct Edit {
    QLineEdit* edit;
    QString field;
    Kind kind;
    QString caption;
  };
  const Edit* firstInvalidEdit() const;
  struct Box {
    QCheckBox* box;
    QString field;
  };
  std::vector<Edit> edits_;
  std::vector<Box> boxes_;
};

// Enter and Return move the focus on, as Tab does, in the dialog it is installed on.
class EnterMovesFocus : public QObject {
 public:
  explicit EnterMovesFocus(QWidget* dialog);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* dialog_;
};

// A button with its caption and object name (tests and scripts find it by the name).
QPushButton* NamedButton(QWidget* parent, const QString& caption, const char* name);

// An edit left empty becomes "0"; false (with the numeric message shown) when it is no number.
bool CheckNumberEdit(QLineEdit* edit);

// A button with its object name.
QPushButton* NamedButton(QWidget* parent, const char* name, const QString& caption);

// The charge edits of a bill window, each with its column.
using ChargeEdits = std::vector<std::pair<QLineEdit*, QString>>;
// A charge edit left while the row is in edit: checked as CheckNumberEdit does and written into
// its column as AmountOfText reads it ("1,000" is 1000). An edit that still shows the column's
// amount leaves the column as it is. False when the row is not in edit or the text is no number.
bool StoreChargeEdit(db::Query& row, const ChargeEdits& edits, QLineEdit* edit);

// After a list query: the grid shows the dataset again, on its first row.
void ShowFirstRow(db::Query& list, db::TableModel& model, QTableView* grid);

// ---- Grid pieces of the list windows ----

// A grid's footer line: the count caption with the number of rows, then each sum column's
// caption and its sum over the rows, formatted "0.00" (an empty value counts as 0).
QString FooterLine(const db::Query& rows, const std::vector<db::TableModel::Column>& sums,
                   const QString& countCaption = QStringLiteral("记录数："));
// The sums part of it alone, each sum after four blanks.
QString FooterSums(const db::Query& rows, const std::vector<db::TableModel::Column>& sums);
// Puts the cursor in the first box of the group that can be typed in, in Tab order: where an
// edit that was just started continues.
void FocusFirstBox(QWidget* group);
// Silences the text boxes of `window`: called by a window's destructor, so that the box holding the
// cursor does not run its exit code while the window is taken apart.
void SilenceBoxes(QWidget* window);
// Footers of sums wrap between their items.
using ui::SetWrappedFooter;


// The rent-step result of a bill row in one line (RentStepSummary): months and days before and
// after the step, its date and the two rents; each rent with its months for a period of more.
QString RentStepText(const db::Query& row);
// The label "lblStep" that shows it, visible with scheduled rent increases only.
QLabel* NewRentStepLabel(QWidget* parent, const Settings& settings);

// The operator's hidden columns of the grid, applied now, and the grid's menu command
// "自定义显示字段" (an action of the grid named `actionName`): the column chooser for this
// window and grid, then the hidden columns again.
QAction* AddColumnChooser(DataModule& dm, QWidget* form, QTableView* view, const char* actionName);
// The column chooser of the grid for this window, then the hidden columns again.
void ChooseColumns(DataModule& dm, QWidget* form, QTableView* view);

// The grid's menu command "导出" (an action named `actionName`) when the window has no button
// for it: the grid to Excel under the export right.
QAction* AddExportCommand(DataModule& dm, QTableView* view, const char* actionName);

// A dialog that corrects the current row of a bill dataset: it puts the row into edit when
// shown, saves it with an audit row on confirmation and drops the changes when closed otherwise.
class BillCorrectionDialog : public QDialog {
 public:
  BillCorrectionDialog(DataModule& dm, db::Query& bills, QWidget* parent);
  void reject() override;

 protected:
  // Loads the bound controls and starts the edit.
  void beginEdit();
  // Writes the controls into the row, posts it with its audit row and closes; a failure is shown
  // and the dialog stays open.
  void saveAndClose();

  DataModule& dm_;
  db::Query& bills_;
  RowFields fields_;
};

}  // namespace bill
