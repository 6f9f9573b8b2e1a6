#pragma once
#include <QDialog>

#include "common/billing/fees/quick_import.h"

class DataModule;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;

// The quick import "快速创建基础数据": the template workbook to fill in, the import of a filled
// workbook into the grid (with each row's check result) and "审核并保存", which creates the
// buildings, houses, clients and tenancies of the rows and lists the rows it refused or skipped
// under "处理结果".
class TfrmPldr : public QDialog {
 public:
  explicit TfrmPldr(DataModule& dm, QWidget* parent = nullptr);

  void BitBtn1Click();  // 打开并另存快速创建基础资料的Excel模板
  void BitBtn2Click();  // 导入资料
  void BitBtn3Click();  // 审核并保存
  // The import of one file, without the file dialog.
  bool ImportFile(const QString& path);
  // The template written to one file, without the file dialog.
  bool SaveTemplate(const QString& path);

  QSize sizeHint() const override;

 private:
  // Fills the grid from the staged rows; returns the check results of the rows with a problem.
  QStringList showRows();
  void progress(int done, int total);

  DataModule& dm_;
  quickimport::Staged staged_;
  QStringList captions_;
  QStandardItemModel* model_;
  QTableView* grid_;
  QLabel* footer_;
  QPlainTextEdit* result_;
  QProgressBar* progress_;
  QPushButton* save_;
};

// The quick import under its form code, for the console and the home page.
class Tclass_ctr_form;
void RegisterQuickImportForm(Tclass_ctr_form& dispatcher, DataModule& dm);
