#pragma once
#include <QDialog>
#include <QString>
#include <functional>

#include "common/shell/ukzt_tidy.h"

class QProgressBar;
class QPushButton;

class DataModule;
class Tclass_ctr_form;

namespace db {
class Connection;
}

// The console "控制台": administration buttons (most run an action of the main window through
// the dispatcher), the data tidy-up with its two progress bars, and openers of the operation
// log, the quick data creation and the document-template editor.
class TfrmKzt : public QDialog, private TidyProgress {
 public:
  // connection: the data file; rightDataOperation: the operator's data right, read when used.
  TfrmKzt(db::Connection& connection, const bool& rightDataOperation, QWidget* parent = nullptr);

  QSize sizeHint() const override;

  // The buttons that open a window of their own instead of dispatching an action.
  enum class Opener { OperationLog, QuickCreate, TemplateEditor };
  // Installed by the program once those windows exist; until then the button says so.
  static void SetOpener(Opener which, std::function<void()> open);

  // A repair in place of the shared tidy-up (lodgehome's own): it reports its progress and gives
  // back the text of why it stopped, or an empty text when it completed.
  using Repair = std::function<QString(db::Connection&, TidyProgress&)>;
  // lodgehome's console: no 基本设置, 操作员管理, 快速创建资料 or 改单据样式, and its own repair.
  void UseHomeLayout(Repair repair);
  // Installed by lodgehome; the console of function 109 takes it when the product is lodgehome.
  static void SetHomeRepair(Repair repair);

  // 数据整理: asks, then runs the tidy-up with the progress bars moving.
  void BitBtn12Click();
  // 查看操作日志, 快速创建资料, 改单据样式.
  void BitBtn4Click();
  void BitBtn11Click();
  void TemplateEditorClick();
  // Closing by the close box or Escape.
  void reject() override;

  QProgressBar* StageBar() const { return stageBar_; }
  QProgressBar* RowBar() const { return rowBar_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QPushButton* actionButton(const char* objectName, const char* caption, const char* action);
  QPushButton* ownButton(const char* objectName, const char* caption, std::function<void()> click);
  void open(Opener which, const QString& caption);

  // TidyProgress.
  void stageRange(int max) override;
  void stagePosition(int position) override;
  void rowRange(int max) override;
  void rowPosition(int position) override;
  void rowDone() override;

  db::Connection& connection_;
  const bool& rightDataOperation_;
  QProgressBar* stageBar_ = nullptr;
  QProgressBar* rowBar_ = nullptr;
  bool busy_ = false;
  Repair repair_;
};

// Function code 109 opens the console on the data module's connection and data right.
void RegisterKztForm(Tclass_ctr_form& dispatcher, DataModule& dm);
