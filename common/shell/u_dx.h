#pragma once
// The SMS platform: the launcher, the four bulk-SMS windows and the message-text dialog.
#include <QDialog>
#include <QSet>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <memory>

#include "common/engine/smsrun.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class Tclass_ctr_form;
class DataModule;
namespace db {
class Query;
class TableModel;
}

// The free text handed from the message-text dialog to the window that opened it.
QString& SmsMessageText();
// Where the SMS windows keep their account boxes between runs.
QString SmsFormStorageFile();

// The SMS account boxes "企业编号：", "短信帐号：" and the masked "密码：", added to a row.
struct SmsAccountBoxes {
  QLineEdit* edtCheck;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
};
SmsAccountBoxes AddSmsAccountBoxes(QBoxLayout* row, QWidget* parent);

// The message text: "确定" keeps the text (an empty one is refused), "退出" clears it.
class TfrmDxnr : public QDialog {
 public:
  explicit TfrmDxnr(QWidget* parent = nullptr);
  QPlainTextEdit* memo() const { return memo_; }

 private:
  void confirm();
  QPlainTextEdit* memo_;
};

// What every sending window has: the account boxes, the result box, the progress bar, the
// send button, and the boxes kept in the form-storage file under the window's class name.
class SmsWindowBase : public QDialog {
 public:
  ~SmsWindowBase() override;
  SmsAccount account() const;
  QPlainTextEdit* results() const { return results_; }
  void done(int r) override;

 protected:
  SmsWindowBase(DataModule& dm, const QString& className, const QString& caption, bool keepPassword, QWidget* parent);
  // Adds a grid over the dataset to the window's layout.
  QTableView* addGrid(const QString& title, db::TableModel* model, const QString& objectName);
  QPushButton* addButton(const QString& text, const QString& objectName);
  // Reports to the window's progress bar and result box, and to a cancellable progress dialog
  // that is shown while the run lasts.
  SmsRunSink sink();
  // Runs the send with the button disabled, so runs never overlap.
  void guarded(const std::function<void()>& run);
  // The end of a run: the progress dialog goes; a run stopped because the gateway could not be
  // reached says so, any other shows doneMessage (when not empty).
  void finishRun(const SmsRunResult& result, const QString& doneMessage);
  void restore();
  void store();
  QLineEdit* edtCheck;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3 = nullptr;  // the birthday greeting
  QPlainTextEdit* results_;
  QProgressBar* progress_;
  QPointer<QProgressDialog> sending_;
  QPushButton* send_;
  QWidget* buttons_;
  DataModule& dm_;
  QString className_;
  bool keepPassword_;
  bool stored_ = false;
};

// Charge notices to the ticked unpaid bills, with the history of sent notices (table dx).
class TfrmDx : public SmsWindowBase {
 public:
  explicit TfrmDx(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmDx() override;
  // Function 300 opens this window.
  static void Register(Tclass_ctr_form& dispatcher, DataModule& dm);
  void sendAll();
  void selectAll(bool on);
  void clearHistory();

 private:
  void reloadList();
  std::unique_ptr<db::Query> list_, history_;
  db::TableModel* listModel_;
  db::TableModel* historyModel_;
  QLabel* count_;
};

// A free text to the ticked clients. In lodgehome the list holds all clients with their tenant
// type (查询 and 选择全部 by tenant type), the gateway gets message format "2", and the window
// keeps its own selection: the ticks are still written into expand11, but a run sends to the
// clients ticked in this window only, whatever another operator's window did to the column.
class TfrmDx1 : public SmsWindowBase {
 public:
  explicit TfrmDx1(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmDx1() override;
  void sendAll();
  void showAll();
  void search();
  void selectAll(bool on);
  // The clients ticked in this window (lodgehome).
  const QSet<qlonglong>& Selection() const { return selected_; }

 private:
  void openList(const QString& sql);
  // The ticks of the list as this window's selection has them, written into expand11.
  void showSelection();
  std::unique_ptr<db::Query> list_;
  std::unique_ptr<db::Query> sendRows_;
  db::TableModel* model_;
  QLineEdit* nameBox_;
  QLineEdit* houseBox_ = nullptr;
  bool home_ = false;
  bool syncing_ = false;
  QSet<qlonglong> selected_;
};

// The birthday greeting to every client born on this day, once a day.
class TfrmDx2 : public SmsWindowBase {
 public:
  explicit TfrmDx2(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmDx2() override;
  void sendAll();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<db::Query> list_;
  db::TableModel* model_;
  bool autoRunDone_ = false;
};

// A free text to the tenants whose contracts end soon.
class TfrmDx3 : public SmsWindowBase {
 public:
  explicit TfrmDx3(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmDx3() override;
  void sendAll();
  void selectAll(bool on);

 private:
  void reloadList();
  std::unique_ptr<db::Query> list_;
  db::TableModel* model_;
};

// The launcher: four buttons opening the windows above.
class Tfrm_dx_pt : public QDialog {
 public:
  explicit Tfrm_dx_pt(DataModule& dm, QWidget* parent = nullptr);

 private:
  DataModule& dm_;
};
