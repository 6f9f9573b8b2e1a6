#pragma once
#include <QDialog>

#include "common/clients/client_widgets_ui.h"
#include "platform/db/db.h"

class DataModule;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The rental history "出租历史查询模块": every client ever registered, present and past, with the
// house, check-in and check-out dates and the photo; the dates, "还在" and the picture can be
// corrected.
class TfrmGa : public clients::ShownOnceDialog {
  Q_OBJECT
 public:
  explicit TfrmGa(DataModule& dm, QWidget* parent = nullptr);

  void FormShow() override;
  void BitBtn2Click();   // 全部数据
  void BitBtn22Click();  // 查询显示
  void btnEditClick();
  void btnSaveClick();
  void btnDelClick();
  void btnCancelClick();
  void btnExcelClick();
  void ToggleHistoryEditControls();

  db::Query& dataset() { return cdsGa_; }

 private:
  void openList(const QString& sql);
  void showCurrent();
  void choosePicture();

  DataModule& dm_;
  db::Query cdsGa_;
  clients::DatasetGrid* grid_;
  clients::RowBinder binder_;
  QLineEdit *searchName_, *searchIdNo_, *searchPhone_, *checkIn_, *checkOut_, *picturePath_;
  QPlainTextEdit* notes_;
  QCheckBox* stillHere_;
  QLabel *picture_, *count_;
  QPushButton *btnEdit_, *btnSave_, *btnDel_, *btnCancel_, *btnPicture_;
  QByteArray newPicture_;
};
