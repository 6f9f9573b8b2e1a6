#pragma once
#include <QDialog>
#include <QList>

class DataModule;
class QLabel;
class QTableWidget;

// The data checks window "系统错误智能识别窗口": "开始全面扫描" repairs the occupied flags and the
// settlement days, says what it changed, and lists wrong rent-valid-until dates, let houses
// without a building, unknown payment types and stale open bills; "删除" deletes the selected
// stale bill.
class TfrmCwfx : public QDialog {
 public:
  explicit TfrmCwfx(DataModule& dm, QWidget* parent = nullptr);

  void ScanClick();          // 开始全面扫描
  void DeleteBillClick();    // 删除 (list 4)

 private:
  void fill(QTableWidget* grid, const QString& table, const QStringList& columns, const QList<qlonglong>& ids);

  DataModule& dm_;
  QTableWidget *rents_, *buildings_, *types_, *bills_;
  QList<qlonglong> billIds_;
  QLabel* summary_;
};
