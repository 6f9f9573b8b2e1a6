#pragma once
#include <QDialog>

#include "common/clients/client_widgets_ui.h"
#include "platform/db/db.h"

class DataModule;
class QLabel;
class QLineEdit;

// The check-in information query "信息综合查询" (function 1): the current check-ins, and for the
// chosen one its house, its client with the photo, its check-in charges and its bills.
class TfrmClient1 : public clients::ShownOnceDialog {
  Q_OBJECT
 public:
  explicit TfrmClient1(DataModule& dm, QWidget* parent = nullptr);
  ~TfrmClient1() override;

  void FormShow() override;
  void BitBtn2Click();   // 全部数据
  void BitBtn22Click();  // 查询显示
  void btnExcelClick();  // 导出数据
  void LoadStayDetails();

 private:
  void openList(const QString& sql);

  DataModule& dm_;
  db::Query cdsRz_, cdsHouse_, cdsClient_, cdsCb_;
  clients::DatasetGrid *stays_, *bills_;
  clients::RowBinder house_, client_, stay_;
  QLineEdit *houseBox_, *nameBox_, *houseType_;
  QLabel* photo_;
};
