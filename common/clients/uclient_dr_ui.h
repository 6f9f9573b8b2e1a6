#pragma once
#include <QDialog>
#include <QList>

#include "common/clients/client_import.h"

class DataModule;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTableWidget;

// The client import "客户资料批量导入": "导入客户资料" reads a workbook's names, phones and ID
// numbers into the grid; "审核并保存" creates the clients of the rows that pass the checks and
// lists the refused ones under "处理结果".
class TfrmClient_dr : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmClient_dr(DataModule& dm, QWidget* parent = nullptr);

  void ImportClick();  // 导入客户资料
  void SaveClick();    // 审核并保存
  // Reads the workbook into the grid, after the rows already there.
  bool ImportFile(const QString& path);

 private:
  void showRows();

  DataModule& dm_;
  QList<clients::ImportRow> rows_;
  QTableWidget* grid_;
  QLabel* footer_;
  QPlainTextEdit* result_;
  QProgressBar* progress_;
};
