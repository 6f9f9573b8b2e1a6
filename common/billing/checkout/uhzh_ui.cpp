/*
 * Edits a tenant's client row in two dialogs that share one form: TfrmHdh changes the present main
 * tenant, TfrmHzh enters a new one. The form works on a db::Query held by reference; binder_ loads
 * the row into the boxes, storeRow puts the boxes back into the row, and tenancy::EditTenant or
 * tenancy::ChangeTenant then saves it. EditTenantOfHouse and ChangeTenantOfHouse choose the query,
 * run the dialog and cancel a row left unsaved. TfrmHzh needs its HouseId before FormShow, and
 * FormShow before it is shown.
 */
#include "common/billing/checkout/uhzh_ui.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/billing/bills/bill_fields_ui.h"
#include "common/billing/checkout/room_change.h"
#include "common/clients/client_records.h"
#include "common/clients/upz_ui.h"
#include "common/engine/dm_api.h"
#include "platform/devices/id_card_reader.h"
#include "platform/ui/dialogs.h"

namespace {
}  // namespace

// Builds the boxes and their column bindings but loads nothing; the derived dialogs call
// binder_.load once their row is ready. The query is held by reference and must outlive the form.
TenantForm::TenantForm(DataModule& dm, db::Query& client, bool nameEditable, bool withPicture, QWidget* parent)
    : QDialog(parent), dm_(dm), client_(client) {
  auto* group = new QGroupBox(QStringLiteral("客户资料输入框"), this);
  auto* form = new QFormLayout(group);
  name_ = clients::NamedEdit("edt_name");
  name_->setReadOnly(!nameEditable);
  idNumber_ = clients::NamedEdit("edt_expand2");
  QComboBox* sex = clients::SexBox();
  QLineEdit* birth = clients::DateEdit("edt_expand9");
  form->addRow(QStringLiteral("客户名称："), name_);
  form->addRow(QStringLiteral("性别："), sex);
  form->addRow(QStringLiteral("身份证号："), idNumber_);
  binder_.text(QStringLiteral("name"), name_);
  binder_.choice(QStringLiteral("expand1"), sex);
  binder_.text(QStringLiteral("expand2"), idNumber_);
  const std::pair<const char*, const char*> texts[] = {{"expand3", "联系人："}, {"expand4", "联系电话："},
                                                        {"expand5", "籍贯："},   {"expand19", "银行账号："},
                                                        {"qymc", "工作单位："},  {"expand20", "详细说明："}};
  for (const auto& [field, caption] : texts) {
    // The joined name, such as "edt_expand5", lives in a temporary that ends with this statement,
    // so the pointer is good for this call alone. RzDBEdit3Exit looks the box up by that name.
    QLineEdit* e = clients::NamedEdit((QByteArrayLiteral("edt_") + field).constData());
    form->addRow(QString::fromUtf8(caption), e);
    binder_.text(QLatin1String(field), e);
  }
  form->addRow(QStringLiteral("出生日期："), birth);
  binder_.date(QStringLiteral("expand9"), birth);
  connect(idNumber_, &QLineEdit::editingFinished, this, &TenantForm::RzDBEdit3Exit);

  // Has to follow the addRow calls, which make the boxes children of the group; before them
  // findChildren would miss the boxes. The picture path box is added later and keeps its own
  // width.
  for (QLineEdit* e : group->findChildren<QLineEdit*>()) e->setMinimumWidth(180);
  auto* body = new QHBoxLayout;
  body->addWidget(group, 1);
  // picture_ and photo_ are created in this branch alone, so code that uses them belongs in a
  // dialog that passes withPicture as true, as TfrmHzh does.
  if (withPicture) {
    picture_ = clients::NamedEdit("edt_tp");
    form->addRow(QStringLiteral("图片路径："), picture_);
    binder_.text(QStringLiteral("tp"), picture_);
    auto* frame = new QGroupBox(QStringLiteral("照片"), this);
    auto* fl = new QVBoxLayout(frame);
    photo_ = new QLabel(frame);
    photo_->setObjectName(QStringLiteral("photo"));
    photo_->setFixedSize(130, 160);
    photo_->setFrameShape(QFrame::Box);
    fl->addWidget(photo_);
    fl->addStretch();
    body->addWidget(frame);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body);
  new bill::EnterMovesFocus(this);
}

// Derives fields from the typed ID number. An invalid number changes nothing; a valid one
// overwrites the birth date, and also the native place and sex where the number yields them.
void TenantForm::RzDBEdit3Exit() {
  const clients::IdNumberValues v = clients::ValuesOfIdNumber(idNumber_->text().trimmed());
  if (!v.valid) return;
  auto set = [this](const char* name, const QString& text) {
    if (auto* e = findChild<QLineEdit*>(QLatin1String(name))) e->setText(text);
  };
  if (!v.nativePlace.isEmpty()) set("edt_expand5", v.nativePlace);
  set("edt_expand9", v.birth.toString(QStringLiteral("yyyy-MM-dd")));
  if (!v.sex.isEmpty())
    if (auto* sex = findChild<QComboBox*>(QStringLiteral("cbSex"))) sex->setCurrentText(v.sex);
}

// Fills the row without saving it: on success the caller passes the row on to tenancy, on failure
// the binder's reason is shown and the caller must stop.
bool TenantForm::storeRow() {
  QString error;
  if (binder_.store(client_, &error)) return true;
  ui::info(error);
  return false;
}

// ---------------------------------------------------------------------------------------------

TfrmHdh::TfrmHdh(DataModule& dm, db::Query& client, QWidget* parent) : TenantForm(dm, client, false, false, parent) {
  setObjectName(QStringLiteral("frmHdh"));
  setWindowTitle(QStringLiteral("修改租户资料"));
  auto* save = clients::NamedButton("btnSave", QStringLiteral("保存"));
  auto* close = clients::NamedButton("btnClose", QStringLiteral("关闭"));
  connect(save, &QPushButton::clicked, this, &TfrmHdh::btnSaveClick);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(close);
  // The cast relies on the TenantForm constructor having installed a QVBoxLayout; another layout
  // type there would make it invalid.
  static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
  // Loading in the constructor means the client row must already be open on the tenant, which
  // EditTenantOfHouse sees to before it creates the window.
  binder_.load(client_);
}

void TfrmHdh::btnSaveClick() {
  // The boxes are stored into a row under edit, so one found in Browse state is put into edit
  // first.
  if (client_.state() == db::Query::State::Browse) client_.edit();
  if (!storeRow()) return;
  const tenancy::Outcome r = tenancy::EditTenant(dm_, client_);
  if (!r.done) return ui::info(r.message);
  accept();
}

// ---------------------------------------------------------------------------------------------

TfrmHzh::TfrmHzh(DataModule& dm, db::Query& client, QWidget* parent) : TenantForm(dm, client, true, true, parent) {
  setObjectName(QStringLiteral("frmHzh"));
  setWindowTitle(QStringLiteral("请输入新的租户资料"));
  auto* camera = clients::NamedButton("SpeedButton1", QStringLiteral("拍照"));
  auto* card = clients::NamedButton("BitBtn4", QStringLiteral("读身份证扫描卡"));
  auto* save = clients::NamedButton("btnSave", QStringLiteral("保存"));
  auto* close = clients::NamedButton("btnClose", QStringLiteral("关闭"));
  connect(camera, &QPushButton::clicked, this, &TfrmHzh::SpeedButton1Click);
  connect(card, &QPushButton::clicked, this, &TfrmHzh::BitBtn4Click);
  connect(save, &QPushButton::clicked, this, &TfrmHzh::btnSaveClick);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(camera);
  buttons->addWidget(card);
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(close);
  static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
}

void TfrmHzh::FormShow() {
  dm_.appState().CurClientId.clear();
  // Read when the window opens and handed over at the save, so that ChangeTenant can tell whether
  // the house was let again in between. HouseId must be set by now.
  StayRead = tenancy::CurrentStayOf(*dm_.connection(), HouseId);
  client_.setConnection(dm_.connection());
  // The query may be the shared dataset with an edit still pending from elsewhere; that edit is
  // dropped before the query is opened anew.
  if (client_.isOpen() && client_.state() != db::Query::State::Browse) client_.cancel();
  client_.open(QStringLiteral("select * from baseinfo where flag=2 and istrue=true and id=0"));
  // Comes before the load, so that the boxes show the new row and storeRow later writes into it.
  client_.insert();
  binder_.load(client_);
  name_->setFocus();
}

void TfrmHzh::SpeedButton1Click() {
  AppState& st = dm_.appState();
  // The camera window reports through PhotoPath; clearing it first keeps a path from an earlier
  // photo from being taken for a new one when no picture is made.
  st.PhotoPath.clear();
  TfrmPz camera(dm_, this);
  // The file name is made from the name and ID number as they stand at the click; later edits of
  // these boxes do not rename the photo.
  camera.PhotoName = tenancy::PhotoName(name_->text(), idNumber_->text());
  ui::showModal(&camera);
  if (st.PhotoPath.isEmpty()) return;
  picture_->setText(st.PhotoPath);
  clients::ShowPicture(photo_, st.PhotoPath);
}

void TfrmHzh::BitBtn4Click() {
  name_->clear();
  // The emptied name box serves as the success flag: reading stops at the first attempt that fills
  // it, and after four without a name it stays empty, which btnSaveClick refuses.
  for (int attempt = 0; attempt < 4 && name_->text().isEmpty(); ++attempt) ReadIdCardToClient();
  name_->setFocus();
}

void TfrmHzh::ReadIdCardToClient() {
  devices::IdCardData card;
  // A failed read leaves the boxes as they are, so the caller can simply try again.
  if (!clients::ReadIdCard(devices::idCardReader(), &card)) return;
  const clients::CardEntry entry = clients::EntryOfCard(card);
  name_->setText(entry.name);
  if (auto* sex = findChild<QComboBox*>(QStringLiteral("cbSex"))) sex->setCurrentText(entry.sex);
  // The birth box is overwritten just when the card gives eight characters, as in 19900131; with
  // another length it keeps its content.
  if (card.birth.size() == 8)
    if (auto* birth = findChild<QLineEdit*>(QStringLiteral("edt_expand9"))) birth->setText(entry.birth);
  idNumber_->setText(entry.idNumber);
  if (auto* native = findChild<QLineEdit*>(QStringLiteral("edt_expand5"))) native->setText(entry.nativePlace);
  const QString target = clients::ImageFolder() + QLatin1Char('/') + clients::SafeFileName(card.idNumber) + QStringLiteral(".bmp");
  // QFile::copy does not overwrite an existing file, so without this removal a second read of the
  // same card would fail to copy.
  QFile::remove(target);
  // The path goes into the bound box after a successful copy, so a failed one does not enter the
  // new path in the row.
  if (QFile::copy(devices::IdCardPhotoFile(), target)) {
    picture_->setText(target);
    clients::ShowPicture(photo_, target);
  }
}

void TfrmHzh::btnSaveClick() {
  // Name and ID number are checked before storeRow, so a refusal here leaves the row untouched;
  // ChangeTenant needs both.
  if (name_->text().trimmed().isEmpty()) return ui::info(QStringLiteral("客户名称不能为空!"));
  if (idNumber_->text().trimmed().isEmpty()) return ui::info(QStringLiteral("身份证号不能为空!"));
  if (!storeRow()) return;
  const tenancy::Outcome r = tenancy::ChangeTenant(dm_, client_, HouseId, HouseCode, StayRead);
  // The window stays open on a refusal, with the typed data still in the boxes.
  if (!r.done) return ui::info(r.message);
  accept();
}

// ---------------------------------------------------------------------------------------------

void EditTenantOfHouse(DataModule& dm, const QString& houseCode) {
  db::Query* shared = dm.dataset(QStringLiteral("cdsClient"));
  db::Query own(dm.connection());
  // The shared dataset is used where there is one, else the local query. Both outlive the window,
  // which is declared later and so destroyed first.
  db::Query& client = shared ? *shared : own;
  // With several active stays under one house code the highest id wins. Without any, the result is
  // no number and the check below reports the house as not let; the same check guards the id
  // joined into the next query.
  const QString clientId = db::displayText(dm.connection()->scalar(
      QStringLiteral("select top 1 kh_id from client_into where istrue=true and fw_code=") + db::quote(houseCode) +
      QStringLiteral(" order by id desc")));
  if (!db::isNumber(clientId)) return ui::info(houseCode + QStringLiteral("还没出租，请核对!"));
  if (client.isOpen() && client.state() != db::Query::State::Browse) client.cancel();
  client.open(QStringLiteral("select * from baseinfo where flag=2 and istrue=true and id=") + clientId);
  if (client.isEmpty()) return ui::info(QStringLiteral("找不到该房号的租户资料!"));
  // Starts the edit before the window is built, so the row is ready when btnSaveClick stores into
  // it.
  client.edit();
  TfrmHdh window(dm, client);
  // The window runs first, as the left operand. If it was not accepted, a pending edit is
  // cancelled, so that the shared dataset is not left in edit state for its next user.
  if (ui::showModal(&window) != QDialog::Accepted && client.state() != db::Query::State::Browse) client.cancel();
}

void ChangeTenantOfHouse(DataModule& dm, const QString& houseId, const QString& houseCode) {
  db::Query* shared = dm.dataset(QStringLiteral("cdsClient"));
  db::Query own(dm.connection());
  db::Query& client = shared ? *shared : own;
  dm.appState().CurHouseId = houseId;
  TfrmHzh window(dm, client);
  // Both members are set before the window is used: FormShow reads the current stay by HouseId,
  // and btnSaveClick passes both on to ChangeTenant.
  window.HouseId = houseId;
  window.HouseCode = houseCode;
  window.FormShow();
  // Closing without a save drops the row that FormShow inserted; after an accepted save there is
  // nothing to cancel.
  if (ui::showModal(&window) != QDialog::Accepted && client.state() != db::Query::State::Browse) client.cancel();
}
