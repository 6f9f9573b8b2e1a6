/*
 * Reads an ID card into labels, lets the operator add a phone, employer, bank account and tenant
 * type, and registers the result as a client. FormShow opens the reader's port, and done closes it
 * again and empties the display. The labels are the only store between reading and saving:
 * RzBitBtn1Click builds the entry from their text. The new row goes into the dataset passed in by
 * the opener, and the client is handed over through the CurClient fields of the shared state.
 */
#include "common/clients/usfz_ui.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/clients/client_records.h"
#include "common/clients/client_widgets_ui.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "platform/devices/id_card_reader.h"
#include "platform/ui/dialogs.h"

namespace {

const QSize kPhotoSize(102, 126);

QLabel* cardLabel(const char* name) {
  auto* l = new QLabel;
  l->setObjectName(QString::fromLatin1(name));
  l->setMinimumWidth(260);
  l->setWordWrap(true);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

}  // namespace

// clients is kept as a reference, so the dataset must outlive this window.
Tfrm_sfz::Tfrm_sfz(DataModule& dm, db::Query& clients, QWidget* parent)
    : clients::ShownOnceDialog(parent), dm_(dm), clients_(clients) {
  setObjectName(QStringLiteral("frm_sfz"));
  setWindowTitle(QStringLiteral("身份证自动读卡"));

  auto* card = new QGroupBox(QStringLiteral("身份证信息"));
  auto* form = new QFormLayout;
  name_ = cardLabel("lblName");
  sex_ = cardLabel("lblSex");
  nation_ = cardLabel("lblNation");
  birth_ = cardLabel("lblBirth");
  address_ = cardLabel("lblAddress");
  idNumber_ = cardLabel("lblIdNumber");
  issuer_ = cardLabel("lblIssuer");
  nativePlace_ = cardLabel("lblNativePlace");
  form->addRow(QStringLiteral("姓  名："), name_);
  form->addRow(QStringLiteral("性  别："), sex_);
  form->addRow(QStringLiteral("民  族："), nation_);
  form->addRow(QStringLiteral("出  生："), birth_);
  form->addRow(QStringLiteral("住  址："), address_);
  form->addRow(QStringLiteral("身份号码："), idNumber_);
  form->addRow(QStringLiteral("发证机关："), issuer_);
  form->addRow(QStringLiteral("籍  贯："), nativePlace_);
  photo_ = new QLabel;
  photo_->setObjectName(QStringLiteral("imgPhoto"));
  photo_->setFixedSize(kPhotoSize);
  photo_->setFrameShape(QFrame::Box);
  auto* cardRow = new QHBoxLayout(card);
  cardRow->addLayout(form, 1);
  cardRow->addWidget(photo_, 0, Qt::AlignTop);

  auto* entry = new QGroupBox(QStringLiteral("补充信息"));
  auto* entryForm = new QFormLayout(entry);
  phone_ = new QLineEdit;
  phone_->setObjectName(QStringLiteral("edtPhone"));
  employer_ = new QLineEdit;
  employer_->setObjectName(QStringLiteral("edtEmployer"));
  bank_ = new QLineEdit;
  bank_->setObjectName(QStringLiteral("edtBank"));
  tenantType_ = new QComboBox;
  tenantType_->setObjectName(QStringLiteral("cbTenantType"));
  // Editable, so a type missing from the list can be typed; saving takes the text and not the
  // selected row.
  tenantType_->setEditable(true);
  entryForm->addRow(QStringLiteral("联系电话："), phone_);
  entryForm->addRow(QStringLiteral("工作单位："), employer_);
  entryForm->addRow(QStringLiteral("银行帐号："), bank_);
  entryForm->addRow(QStringLiteral("租户类型："), tenantType_);

  auto* read = new QPushButton(QStringLiteral("读身份证"));
  read->setObjectName(QStringLiteral("RzBitBtn5"));
  read->setAutoDefault(false);
  auto* save = new QPushButton(QStringLiteral("保存信息"));
  save->setObjectName(QStringLiteral("RzBitBtn1"));
  save->setAutoDefault(false);
  connect(read, &QPushButton::clicked, this, &Tfrm_sfz::RzBitBtn5Click);
  connect(save, &QPushButton::clicked, this, &Tfrm_sfz::RzBitBtn1Click);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(read);
  buttons->addWidget(save);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(card);
  layout->addWidget(entry);
  layout->addLayout(buttons);
}

void Tfrm_sfz::FormShow() {
  // The choices are filled before ClearCardDisplay, which then blanks the box's text, so no listed
  // type is preselected. Without a connection the list is not filled, but a type can still be
  // typed.
  if (db::Connection* c = dm_.connection()) clients::FillChoices(tenantType_, *c, clients::TenantTypesSql(), QStringLiteral("code"));
  ClearCardDisplay();
  // InitComm reports success with 1. Any other result is only remembered in portOpen_, without a
  // message, and the window stays usable.
  portOpen_ = devices::idCardReader().InitComm(clients::kIdCardReaderPort) == 1;
}

void Tfrm_sfz::ClearCardDisplay() {
  for (QLabel* l : {name_, sex_, nation_, birth_, address_, idNumber_, issuer_, nativePlace_}) l->clear();
  phone_->clear();
  employer_->clear();
  bank_->clear();
  tenantType_->setCurrentText(QString());
  QPixmap blank(kPhotoSize);
  blank.fill(Qt::white);
  photo_->setPixmap(blank);
}

void Tfrm_sfz::ReadIdCard() {
  devices::IdCardData card;
  // The helper receives the address of portOpen_ and can therefore change it. On failure nothing
  // on screen is touched, which RzBitBtn5Click relies on to notice that a read brought no name.
  if (!clients::ReadIdCard(devices::idCardReader(), &card, &portOpen_)) return;
  const clients::CardEntry entry = clients::EntryOfCard(card);
  name_->setText(entry.name);
  sex_->setText(entry.sex);
  // Nation, address and issuer come straight from the card and are for display only;
  // RzBitBtn1Click does not copy them into the saved entry.
  nation_->setText(card.nation);
  birth_->setText(entry.birth);
  address_->setText(card.address);
  idNumber_->setText(entry.idNumber);
  issuer_->setText(card.issuer);
  nativePlace_->setText(entry.nativePlace);
  clients::ShowPicture(photo_, devices::IdCardPhotoFile());
}

void Tfrm_sfz::RzBitBtn5Click() {
  // An empty name is the loop's sign that no card has been read yet, so a name left from an
  // earlier card would stop it before the first try. If the third read succeeds, the loop ends
  // after three; at most four are made. The typed fields are not touched by reading.
  name_->clear();
  for (int attempt = 0; attempt < 4 && name_->text().isEmpty(); ++attempt) ReadIdCard();
  phone_->setFocus();
}

void Tfrm_sfz::RzBitBtn1Click() {
  AppState& state = dm_.appState();
  if (!state.RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return;
  }
  clients::CardEntry entry;
  entry.name = name_->text();
  entry.sex = sex_->text();
  entry.birth = birth_->text();
  entry.idNumber = idNumber_->text();
  entry.nativePlace = nativePlace_->text();
  entry.phone = phone_->text();
  entry.employer = employer_->text();
  entry.bankAccount = bank_->text();
  entry.tenantType = tenantType_->currentText();
  // Without a card read there is no ID number or birth date to register.
  const QString refusal = state.Product == ProductKind::Home
                              ? clients::CardEntryRefusal(entry)
                              : (entry.name.isEmpty() ? QStringLiteral("姓名不能为空！") : QString());
  // An empty refusal lets the entry through. For lodgedesk only the name is required, so a card
  // with a name but no ID number passes this step; lodgehome applies CardEntryRefusal instead.
  if (!refusal.isEmpty()) {
    ui::info(refusal);
    return;
  }
  // Asked before anything is created. A refusal leaves the window open with the card and the typed
  // fields still shown.
  if (!dm_.AllowsClientRegistration(entry.name.trimmed(), entry.idNumber.trimmed())) return;
  QString error;
  const qlonglong id = clients::CreateClientFromCard(dm_, clients_, entry, &error);
  // Id 0 means that no client was created, and error holds the reason. The shared state is written
  // only after this check, so a failure cannot hand over a client that does not exist.
  if (id == 0) {
    ui::info(error);
    return;
  }
  state.CurClientId = QString::number(id);
  state.CurClientName = entry.name;
  state.CurClientPhone = entry.phone;
  state.CurClientIdNo = entry.idNumber;
  accept();
}

void Tfrm_sfz::done(int result) {
  // CloseComm stands first in the condition so that it runs even when the port was not opened. The
  // message depends on portOpen_: with no reader attached, a failing close goes unmentioned.
  if (devices::idCardReader().CloseComm() != 1 && portOpen_) ui::plain(QStringLiteral("关闭端口失败！"));
  portOpen_ = false;
  // Empties the personal data before the window goes away. RzBitBtn1Click has already copied what
  // it hands over, so clearing the labels here loses nothing.
  ClearCardDisplay();
  QDialog::done(result);
}
