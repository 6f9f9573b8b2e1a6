/*
 * Shows the rental history in a dialog with its own query, cdsGa_, and lets the user change a
 * row's dates, its still-there tick and its picture, or delete the row. Lists go through openList
 * to showCurrent, which fills the bound controls and draws the stored picture. The window switches
 * its own controls: btnEditClick opens the row and flips them, and a successful save or a cancel
 * flips them back. A newly chosen picture waits in newPicture_ until btnSaveClick writes it to the
 * row.
 */
#include "common/clients/uga_ui.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "cs_library/csAllClass.h"
#include "common/clients/client_records.h"
#include "common/engine/dm_api.h"
#include "platform/ui/dialogs.h"

namespace {

// Bytes that are empty or cannot be decoded give the no-picture text instead of an old image.
// Otherwise the image is fitted to the label with its proportions kept: in the 200 by 240 area, a
// 400 by 240 image is drawn at 200 by 120.
void showBlob(QLabel* area, const QByteArray& bytes) {
  const QImage image = QImage::fromData(bytes);
  if (image.isNull()) {
    area->setPixmap(QPixmap());
    area->setText(QStringLiteral("无图片"));
    return;
  }
  area->setPixmap(QPixmap::fromImage(image.scaled(area->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

}  // namespace

TfrmGa::TfrmGa(DataModule& dm, QWidget* parent) : clients::ShownOnceDialog(parent), dm_(dm), cdsGa_(dm.connection()) {
  setObjectName(QStringLiteral("frmGa"));
  setWindowTitle(QStringLiteral("出租历史查询模块"));
  resize(1120, 620);

  searchName_ = clients::NamedEdit("edtName");
  searchIdNo_ = clients::NamedEdit("edtIdNo");
  searchPhone_ = clients::NamedEdit("edtPhone");
  auto* bQuery = clients::NamedButton("BitBtn22", QStringLiteral("查询显示"));
  auto* bAll = clients::NamedButton("BitBtn2", QStringLiteral("全部数据"));
  btnEdit_ = clients::NamedButton("btnEdit", QStringLiteral("编辑"));
  btnSave_ = clients::NamedButton("btnSave", QStringLiteral("保存"));
  btnDel_ = clients::NamedButton("btnDel", QStringLiteral("删除"));
  btnCancel_ = clients::NamedButton("btnCancel", QStringLiteral("取消"));
  auto* bExcel = clients::NamedButton("btnExcel", QStringLiteral("导出"));
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("客户名称：")));
  top->addWidget(searchName_);
  top->addWidget(new QLabel(QStringLiteral("身份证号：")));
  top->addWidget(searchIdNo_);
  top->addWidget(new QLabel(QStringLiteral("联系电话：")));
  top->addWidget(searchPhone_);
  for (QPushButton* b : {bQuery, bAll, btnEdit_, btnSave_, btnDel_, btnCancel_, bExcel}) top->addWidget(b);

  auto* view = new QTableView;
  view->setObjectName(QStringLiteral("cxGridEmpType"));
  // Some field names do not match their headings: js_man is shown as the room number and js_date
  // as the check-out date. expand3 and qymc share one heading, and expand3 is hidden below, so the
  // heading appears once.
  grid_ = new clients::DatasetGrid(view, &cdsGa_,
                                   {{QStringLiteral("name"), QStringLiteral("客户名称")},
                                    {QStringLiteral("js_man"), QStringLiteral("房号")},
                                    {QStringLiteral("expand2"), QStringLiteral("身份证号")},
                                    {QStringLiteral("expand1"), QStringLiteral("性别")},
                                    {QStringLiteral("expand5"), QStringLiteral("籍贯")},
                                    {QStringLiteral("expand4"), QStringLiteral("联系电话")},
                                    {QStringLiteral("expand9"), QStringLiteral("出生日期")},
                                    {QStringLiteral("zjyxq"), QStringLiteral("入住日期")},
                                    {QStringLiteral("expand3"), QStringLiteral("工作单位")},
                                    {QStringLiteral("expand19"), QStringLiteral("银行帐号")},
                                    {QStringLiteral("js_date"), QStringLiteral("退房日期")},
                                    {QStringLiteral("istrue"), QStringLiteral("还在")},
                                    {QStringLiteral("qymc"), QStringLiteral("工作单位")}},
                                   this);
  grid_->hideField(QStringLiteral("expand3"));
  grid_->hideField(QStringLiteral("expand19"));
  count_ = new QLabel;
  count_->setObjectName(QStringLiteral("lblCount"));

  auto* side = new QGroupBox(QStringLiteral("特殊信息"));
  side->setFixedWidth(260);
  notes_ = new QPlainTextEdit;
  notes_->setObjectName(QStringLiteral("memoNotes"));
  notes_->setReadOnly(true);
  notes_->setMaximumHeight(80);
  picturePath_ = clients::NamedEdit("edtPicturePath");
  picturePath_->setReadOnly(true);
  picture_ = new QLabel;
  picture_->setObjectName(QStringLiteral("imgPicture"));
  picture_->setFixedSize(200, 240);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setFrameShape(QFrame::Box);
  stillHere_ = new QCheckBox(QStringLiteral("还在"));
  stillHere_->setObjectName(QStringLiteral("chkStillHere"));
  btnPicture_ = clients::NamedButton("btnPicture", QStringLiteral("更换图片..."));
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->addWidget(new QLabel(QStringLiteral("详细说明")));
  sideLayout->addWidget(notes_);
  sideLayout->addWidget(new QLabel(QStringLiteral("图片路径")));
  sideLayout->addWidget(picturePath_);
  sideLayout->addWidget(picture_, 0, Qt::AlignHCenter);
  sideLayout->addWidget(btnPicture_);
  sideLayout->addWidget(stillHere_);
  sideLayout->addStretch();

  checkIn_ = clients::NamedEdit("edtCheckIn");
  checkOut_ = clients::NamedEdit("edtCheckOut");
  auto* dates = new QHBoxLayout;
  dates->addWidget(new QLabel(QStringLiteral("入住日期：")));
  dates->addWidget(checkIn_);
  dates->addWidget(new QLabel(QStringLiteral("退房日期：")));
  dates->addWidget(checkOut_);
  dates->addWidget(count_);
  dates->addStretch();
  auto* note = new QLabel(QStringLiteral("说明：这里可以查询现在和过去的租户资料、以及租户什么时候来的，什么时候走的，方便老板及公安查询历史租户情况。"));
  note->setWordWrap(true);

  auto* body = new QHBoxLayout;
  body->addWidget(view, 1);
  body->addWidget(side);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(body, 1);
  layout->addLayout(dates);
  layout->addWidget(note);

  // Only bound fields pass through load and store. The image bytes in tp2 are not among them;
  // showCurrent reads them and btnSaveClick writes them separately, while tp is just the path as
  // text.
  binder_.date(QStringLiteral("zjyxq"), checkIn_);
  binder_.date(QStringLiteral("js_date"), checkOut_);
  binder_.tick(QStringLiteral("istrue"), stillHere_);
  binder_.memo(QStringLiteral("expand20"), notes_);
  binder_.text(QStringLiteral("tp"), picturePath_);

  connect(bAll, &QPushButton::clicked, this, &TfrmGa::BitBtn2Click);
  connect(bQuery, &QPushButton::clicked, this, &TfrmGa::BitBtn22Click);
  connect(btnEdit_, &QPushButton::clicked, this, &TfrmGa::btnEditClick);
  connect(btnSave_, &QPushButton::clicked, this, &TfrmGa::btnSaveClick);
  connect(btnDel_, &QPushButton::clicked, this, &TfrmGa::btnDelClick);
  connect(btnCancel_, &QPushButton::clicked, this, &TfrmGa::btnCancelClick);
  connect(bExcel, &QPushButton::clicked, this, &TfrmGa::btnExcelClick);
  connect(btnPicture_, &QPushButton::clicked, this, &TfrmGa::choosePicture);
  // Both calls draw on the same label. showCurrent draws the bytes in tp2 first, so a picture then
  // loaded from the path in tp replaces them.
  connect(grid_, &clients::DatasetGrid::rowChosen, this, [this] {
    showCurrent();
    clients::ShowPicture(picture_, cdsGa_.asString(QStringLiteral("tp")));
  });

  // This is the browsing state that ToggleHistoryEditControls starts from. It flips each control,
  // so those off here must be exactly the ones wanted on while editing.
  for (QWidget* w : std::initializer_list<QWidget*>{btnSave_, btnCancel_, checkIn_, checkOut_, stillHere_, btnPicture_})
    w->setEnabled(false);
}

void TfrmGa::FormShow() { BitBtn2Click(); }

// Takes the connection again on each call, since the one handed to the query in the constructor
// may have been replaced by now.
void TfrmGa::openList(const QString& sql) {
  cdsGa_.setConnection(dm_.connection());
  cdsGa_.open(sql);
  grid_->refresh();
  showCurrent();
}

void TfrmGa::showCurrent() {
  count_->setText(QStringLiteral("客户数：%1").arg(cdsGa_.isOpen() ? cdsGa_.recordCount() : 0));
  binder_.load(cdsGa_);
  const bool has = cdsGa_.isOpen() && !cdsGa_.isEmpty();
  // With no current row an empty byte array is passed, which makes showBlob clear the last
  // picture.
  showBlob(picture_, has ? cdsGa_.value(QStringLiteral("tp2")).toByteArray() : QByteArray());
}

void TfrmGa::BitBtn2Click() { openList(clients::HistorySql()); }

void TfrmGa::BitBtn22Click() {
  // The phone comes before the ID number here, unlike the order of the boxes on screen. All three
  // are strings, so the compiler would not notice a swap.
  openList(clients::HistoryQuerySql(searchName_->text(), searchPhone_->text(), searchIdNo_->text()));
}

// Inverts each control rather than setting it, so it must run exactly once on entering edit mode
// and once on leaving. Entering turns btnEdit_ off and btnSave_ on; a second call would undo that.
// The grid is switched off too, which keeps the user from clicking onto another row during an
// edit.
void TfrmGa::ToggleHistoryEditControls() {
  for (QWidget* w : std::initializer_list<QWidget*>{btnEdit_, btnDel_, grid_->view(), btnSave_, btnCancel_, checkIn_,
                                                    checkOut_, stillHere_, btnPicture_})
    w->setEnabled(!w->isEnabled());
}

void TfrmGa::btnEditClick() {
  if (!cdsGa_.isOpen() || cdsGa_.isEmpty()) return;
  cdsGa_.edit();
  // Drops a picture left over from an earlier edit, which would otherwise be saved into this row.
  newPicture_.clear();
  ToggleHistoryEditControls();
}

void TfrmGa::choosePicture() {
  const QString file = ui::openFile(QStringLiteral("选择图片"), QString(), QStringLiteral("图片 (*.jpg *.jpeg *.bmp *.png)"));
  if (file.isEmpty()) return;
  QFile f(file);
  // peek reads the bytes without moving the file position, so the readAll below still gets the
  // whole file. Decoding them here turns away a file that has a picture's extension but no usable
  // image.
  if (!f.open(QIODevice::ReadOnly) || QImage::fromData(f.peek(f.size())).isNull()) {
    ui::info(QStringLiteral("不是可用的图片文件：") + file);
    return;
  }
  // Kept in memory and previewed only. The row stays unchanged until saving, so a cancel needs no
  // extra work on the data.
  newPicture_ = f.readAll();
  showBlob(picture_, newPicture_);
}

void TfrmGa::btnSaveClick() {
  if (!dm_.appState().RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return;
  }
  QString error;
  // If a control's text cannot be stored, the message is shown and edit mode stays on, so the user
  // can correct it.
  if (!binder_.store(cdsGa_, &error)) {
    ui::info(error);
    return;
  }
  try {
    // Empty means no new picture was chosen, and the stored one is left alone. The value has to be
    // set before post, which writes the row.
    if (!newPicture_.isEmpty()) cdsGa_.setValue(QStringLiteral("tp2"), newPicture_);
    cdsGa_.post();
  } catch (const db::Error& e) {
    ui::info(QStringLiteral("保存失败：") + e.message());
    return;
  }
  // Reached only after a successful post. A failed one returns above with the controls still in
  // edit mode, matching the row that is still open.
  ToggleHistoryEditControls();
  grid_->refresh();
  showCurrent();
}

void TfrmGa::btnDelClick() {
  if (!dm_.appState().RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return;
  }
  // Tested before the tenancy check, which reads fields of the current row and needs one to exist.
  if (!cdsGa_.isOpen() || cdsGa_.isEmpty()) return;
  // A client who still rents a house keeps the record its tenancy refers to.
  if (clients::RentsHouse(cdsGa_) || clients::InCurrentTenancy(*dm_.connection(), cdsGa_.asInt(QStringLiteral("id")))) {
    ui::info(clients::kClientRentsHouse);
    return;
  }
  if (!ui::ask(QStringLiteral("是否要删除该租户资料？"))) return;
  // An error is shown, and the refresh below runs either way, so the grid and the count follow the
  // query.
  try {
    cdsGa_.remove();
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  grid_->refresh();
  showCurrent();
}

void TfrmGa::btnCancelClick() {
  // An error from cancel is dropped so that the controls are switched back in any case. The
  // showCurrent at the end replaces a previewed picture with the stored one.
  try {
    cdsGa_.cancel();
  } catch (const db::Error&) {
  }
  ToggleHistoryEditControls();
  grid_->refresh();
  showCurrent();
}

// The export right is passed along instead of being tested here, so GridToExcel has it at hand.
void TfrmGa::btnExcelClick() { GetAllClass().Form.GridToExcel(grid_->view(), dm_.appState().RightExport); }
