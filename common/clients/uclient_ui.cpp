/*
 * Builds the client window and runs its list, search, add, edit, save and delete over one query,
 * cds_, which is borrowed from the DataModule. The constructor lays out the controls and binds
 * them to fields but opens no data; FormShow fills the choice lists and then opens the list. Lists
 * are opened through openList, which refreshes the grid and calls showCurrent to load the current
 * row into the input box through binder_. Add, edit, save and cancel go through the shared record
 * controller, which switches the controls by way of EditForm. afterModeChange then brings the
 * popup menu into line with the buttons.
 */
#include "common/clients/uclient_ui.h"
#include "common/engine/records.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "cs_library/csAllClass.h"
#include "common/clients/client_records.h"
#include "common/clients/uclient_dr_ui.h"
#include "common/clients/uclient_sb_ui.h"
#include "common/clients/uga_ui.h"
#include "common/clients/upz_ui.h"
#include "common/clients/usfz_ui.h"
#include "common/engine/dm_api.h"
#include "common/engine/listutil.h"
#include "common/engine/settings.h"
#include "common/engine/lookup_checks.h"
#include "common/engine/widget_controls_ui.h"
#include "common/houses/ctr_baseinfo.h"
#include "common/houses/ufields_ui.h"
#include "common/shell/ctr_form.h"
#include "common/shell/grid_columns.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

using clients::kClientFunction;

// The window as the record controller switches it: its controls tagged with the client function.
class TfrmClient::EditForm final : public BaseEditForm {
 public:
  explicit EditForm(TfrmClient* w) : w_(w) {}
  // The leading :: is needed because this method has the same name as the free function and would
  // hide it.
  void ToggleEditControls(bool onlyTagged) override { ::ToggleEditControls(w_, onlyTagged, kClientFunction); }
  // The controller deals in QObject, so the cast filters out anything that is not a widget; such a
  // control gets no focus and raises no error.
  void FocusControl(QObject* control) override {
    if (auto* widget = qobject_cast<QWidget*>(control)) widget->setFocus();
  }

 private:
  // Not owned. The window holds this object in editForm_, so the pointer stays valid for as long
  // as the object exists.
  TfrmClient* w_;
};

namespace {

// Returns its argument, so a control can be created, named and tagged in one expression. The tag
// is the same number EditForm passes to ToggleEditControls; a control made without it does not
// carry the client function.
template <typename T>
T* tagged(T* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  w->setProperty("tag", kClientFunction);
  return w;
}

// With tag false the button stays untagged. The photo button is made that way: it sits inside
// inputBox_, and Qt disables the children of a disabled group box along with it.
QPushButton* button(const char* name, const QString& caption, bool tag = true) {
  QPushButton* b = clients::NamedButton(name, caption);
  if (tag) b->setProperty("tag", kClientFunction);
  return b;
}

// Red marks the fields that CheckClientRequired insists on, the client name and the ID number.
// Keep the two in step when a required field is added.
QLabel* redCaption(const QString& text) {
  auto* l = new QLabel(text);
  l->setStyleSheet(QStringLiteral("color:#c00000;"));
  return l;
}

}  // namespace

// cds_ is a reference to the module's cdsClient query, so that dataset has to exist before the
// window is built. It also outlives the window: rows opened here stay in the shared query after
// the window closes.
TfrmClient::TfrmClient(DataModule& dm, QWidget* parent)
    : clients::ShownOnceDialog(parent), dm_(dm), cds_(*dm.dataset(QStringLiteral("cdsClient"))), editForm_(new EditForm(this)) {
  setObjectName(QStringLiteral("frmClient"));
  setWindowTitle(QStringLiteral("客户资料"));
  resize(1180, 660);

  // Search.
  auto* search = tagged(new QGroupBox(QStringLiteral("查询")), "GroupBoxQuery");
  auto* searchRow = new QHBoxLayout(search);
  searchName_ = clients::NamedEdit("Edit3");
  searchIdNo_ = clients::NamedEdit("Edit4");
  auto* bQuery = button("BitBtn22", QStringLiteral("查询显示"));
  auto* bAll = button("BitBtn2", QStringLiteral("全部数据"));
  searchRow->addWidget(new QLabel(QStringLiteral("客户名称(可输拼音首字母)：")));
  searchRow->addWidget(searchName_);
  searchRow->addWidget(new QLabel(QStringLiteral("身份证号：")));
  searchRow->addWidget(searchIdNo_);
  searchRow->addWidget(bQuery);
  searchRow->addWidget(bAll);
  searchRow->addStretch();

  // Commands.
  btnAdd_ = button("btnAdd", QStringLiteral("新增"));
  btnEdit_ = button("btnEdit", QStringLiteral("编辑"));
  btnDel_ = button("btnDel", QStringLiteral("删除"));
  btnSave_ = button("btnSave", QStringLiteral("保存"));
  btnCancel_ = button("btnCancel", QStringLiteral("取消"));
  auto* bCard = button("BitBtn4", QStringLiteral("读身份证扫描卡"));
  auto* bImport = button("BitBtn5", QStringLiteral("客户资料批量导入"));
  auto* bHistory = button("BitBtn7", QStringLiteral("出租历史"));
  auto* bDeclare = button("BitBtn6", QStringLiteral("流动人口申报"));
  auto* bTypes = button("btnTenantTypes", QStringLiteral("租户类型"));
  auto* commands = new QHBoxLayout;
  for (QPushButton* b : {btnAdd_, btnEdit_, btnDel_, btnSave_, btnCancel_}) commands->addWidget(b);
  commands->addSpacing(16);
  for (QPushButton* b : {bCard, bImport, bHistory, bDeclare, bTypes}) commands->addWidget(b);
  bHistory->setVisible(dm.appState().Product != ProductKind::Home);  // lodgehome keeps no rental history
  commands->addStretch();

  // The list.
  auto* view = tagged(new QTableView, "cxGridEmpType");
  // The order of this list matters beyond the layout: FormShow addresses the payment column by its
  // position, 11 counted from 0. A column put in front of sbsl1 has to move that index too.
  grid_ = new clients::DatasetGrid(view, &cds_,
                                   {{QStringLiteral("name"), QStringLiteral("客户名称")},
                                    {QStringLiteral("zdb"), QStringLiteral("房号")},
                                    {QStringLiteral("cw_code"), QStringLiteral("车位一")},
                                    {QStringLiteral("cw_code1"), QStringLiteral("车位二")},
                                    {QStringLiteral("expand3"), QStringLiteral("联系人")},
                                    {QStringLiteral("expand2"), QStringLiteral("身份证号")},
                                    {QStringLiteral("expand4"), QStringLiteral("联系电话")},
                                    {QStringLiteral("expand1"), QStringLiteral("性别")},
                                    {QStringLiteral("expand5"), QStringLiteral("籍贯")},
                                    {QStringLiteral("expand9"), QStringLiteral("出生日期")},
                                    {QStringLiteral("qymc"), QStringLiteral("工作单位")},
                                    {QStringLiteral("sbsl1"), QStringLiteral("收费方式")},
                                    {QStringLiteral("expand15"), QStringLiteral("登记时间")},
                                    {QStringLiteral("expand19"), QStringLiteral("银行帐号")},
                                    {QStringLiteral("dxze"), QStringLiteral("租户类型")},
                                    {QStringLiteral("expand20"), QStringLiteral("详细说明")}},
                                   this);
  count_ = new QLabel;
  count_->setObjectName(QStringLiteral("lblCount"));
  auto* listBox = new QVBoxLayout;
  listBox->addWidget(view, 1);
  listBox->addWidget(count_);

  // The input box.
  inputBox_ = tagged(new QGroupBox(QStringLiteral("客户资料输入框")), "GroupBox1");
  name_ = clients::NamedEdit("name2");
  contact_ = clients::NamedEdit("edtContact");
  idNumber_ = clients::NamedEdit("RzDBEdit3");
  // An 18-character ID number shows whole.
  for (QLineEdit* e : {idNumber_, searchIdNo_})
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000000000000000X")) + 24);
  sex_ = clients::SexBox();
  nativePlace_ = clients::NamedEdit("edtNativePlace");
  birth_ = clients::DateEdit("edtBirth");
  bank_ = clients::NamedEdit("edtBank");
  phone_ = clients::NamedEdit("edtPhone");
  registered_ = clients::DateEdit("edtRegistered");
  paymentWay_ = new QComboBox;
  paymentWay_->setObjectName(QStringLiteral("cbPaymentWay"));
  employer_ = clients::NamedEdit("edtEmployer");
  notes_ = new QPlainTextEdit;
  notes_->setObjectName(QStringLiteral("memoNotes"));
  notes_->setMaximumHeight(70);
  picturePath_ = clients::NamedEdit("edtPicture");
  // The path cannot be typed. It changes when a row is loaded or when SpeedButton1Click brings one
  // back from the camera window.
  picturePath_->setReadOnly(true);
  tenantType_ = new QComboBox;  // held for the record, not shown
  tenantType_->setObjectName(QStringLiteral("cbTenantType"));
  tenantType_->setEditable(true);
  tenantType_->hide();
  auto* photoButton = button("SpeedButton1", QStringLiteral("拍照"), false);
  photo_ = new QLabel(QStringLiteral("照片"));
  photo_->setObjectName(QStringLiteral("imgPhoto"));
  photo_->setFixedSize(150, 185);
  photo_->setAlignment(Qt::AlignCenter);
  photo_->setFrameShape(QFrame::Box);

  auto* fields = new QFormLayout;
  fields->addRow(redCaption(QStringLiteral("客户名称")), name_);
  fields->addRow(QStringLiteral("联系人"), contact_);
  fields->addRow(redCaption(QStringLiteral("身份证号")), idNumber_);
  fields->addRow(QStringLiteral("性别"), sex_);
  fields->addRow(QStringLiteral("籍贯"), nativePlace_);
  fields->addRow(QStringLiteral("出生日期"), birth_);
  fields->addRow(QStringLiteral("银行账号"), bank_);
  fields->addRow(QStringLiteral("联系电话"), phone_);
  fields->addRow(QStringLiteral("登记时间"), registered_);
  fields->addRow(QStringLiteral("收费方式"), paymentWay_);
  fields->addRow(QStringLiteral("工作单位"), employer_);
  fields->addRow(QStringLiteral("详细说明"), notes_);
  auto* pictureRow = new QHBoxLayout;
  pictureRow->addWidget(picturePath_, 1);
  pictureRow->addWidget(photoButton);
  fields->addRow(QStringLiteral("图片路径"), pictureRow);
  auto* inputLayout = new QHBoxLayout(inputBox_);
  inputLayout->addLayout(fields, 1);
  auto* photoColumn = new QVBoxLayout;
  photoColumn->addWidget(new QLabel(QStringLiteral("照片")));
  photoColumn->addWidget(photo_);
  // The hidden box takes no room here, but joining the layout gives it a parent, which deletes it
  // together with the window.
  photoColumn->addWidget(tenantType_);
  photoColumn->addStretch();
  inputLayout->addLayout(photoColumn);

  // These pairs serve both directions: load copies the row into the controls and store copies them
  // back. The numbered field names say nothing of their content, so take it from here: expand2 is
  // the ID number, expand3 the contact, expand4 the phone.
  binder_.text(QStringLiteral("name"), name_);
  binder_.text(QStringLiteral("expand3"), contact_);
  binder_.text(QStringLiteral("expand2"), idNumber_);
  binder_.choice(QStringLiteral("expand1"), sex_);
  binder_.text(QStringLiteral("expand5"), nativePlace_);
  binder_.date(QStringLiteral("expand9"), birth_);
  binder_.text(QStringLiteral("expand19"), bank_);
  binder_.text(QStringLiteral("expand4"), phone_);
  binder_.date(QStringLiteral("expand15"), registered_);
  // Bound by id, unlike the plain choices: paymentWay_ is filled by FillIdChoices, and the grid
  // needs a LookupDelegate to show a readable code for the same field.
  binder_.idChoice(QStringLiteral("sbsl1"), paymentWay_);
  binder_.text(QStringLiteral("qymc"), employer_);
  binder_.memo(QStringLiteral("expand20"), notes_);
  binder_.text(QStringLiteral("tp"), picturePath_);
  binder_.choice(QStringLiteral("dxze"), tenantType_);

  auto* body = new QHBoxLayout;
  body->addLayout(listBox, 3);
  body->addWidget(inputBox_, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(search);
  layout->addLayout(commands);
  layout->addLayout(body, 1);

  // The pinyin lookup list floats below the name search box.
  lookup_ = clients::PinyinLookup::attach(this, searchName_);

  // Popup menu of the list.
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenu1"));
  // An action with a shortcut is added to the window as well as to the menu, because a shortcut
  // that belongs only to a closed popup menu would not fire. Disabling the action in
  // afterModeChange therefore stops the key as well as the menu entry.
  const auto addItem = [this](const char* name, const QString& text, const QKeySequence& keys, auto slot) {
    QAction* a = popup_->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) {
      a->setShortcut(keys);
      addAction(a);
    }
    connect(a, &QAction::triggered, this, slot);
  };
  addItem("menuAdd", QStringLiteral("新增"), QKeySequence(QStringLiteral("Ctrl+A")), &TfrmClient::menuAddClick);
  addItem("menuEdit", QStringLiteral("编辑"), QKeySequence(QStringLiteral("Ctrl+E")), &TfrmClient::menuEditClick);
  addItem("menuDel", QStringLiteral("删除"), QKeySequence(QStringLiteral("Ctrl+D")), &TfrmClient::menuDelClick);
  addItem("Excel1", QStringLiteral("用Excel导出数据"), QKeySequence(), &TfrmClient::Excel1Click);
  addItem("menuFields", QStringLiteral("自定义显示字段"), QKeySequence(), &TfrmClient::ChooseColumns);
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area Qt reports the click in viewport coordinates, so the viewport does the
  // mapping; mapping from the view itself would shift the menu by the height of the header.
  connect(view, &QWidget::customContextMenuRequested, this,
          [this, view](const QPoint& at) { popup_->popup(view->viewport()->mapToGlobal(at)); });

  connect(bAll, &QPushButton::clicked, this, &TfrmClient::BitBtn2Click);
  connect(bQuery, &QPushButton::clicked, this, &TfrmClient::BitBtn22Click);
  connect(btnAdd_, &QPushButton::clicked, this, &TfrmClient::menuAddClick);
  connect(btnEdit_, &QPushButton::clicked, this, &TfrmClient::menuEditClick);
  connect(btnDel_, &QPushButton::clicked, this, &TfrmClient::menuDelClick);
  connect(btnSave_, &QPushButton::clicked, this, &TfrmClient::btnSaveClick);
  connect(btnCancel_, &QPushButton::clicked, this, &TfrmClient::btnCancelClick);
  connect(idNumber_, &QLineEdit::editingFinished, this, &TfrmClient::RzDBEdit3Exit);
  connect(photoButton, &QPushButton::clicked, this, &TfrmClient::SpeedButton1Click);
  connect(bCard, &QPushButton::clicked, this, &TfrmClient::BitBtn4Click);
  connect(bImport, &QPushButton::clicked, this, &TfrmClient::BitBtn5Click);
  connect(bHistory, &QPushButton::clicked, this, &TfrmClient::BitBtn7Click);
  connect(bDeclare, &QPushButton::clicked, this, &TfrmClient::BitBtn6Click);
  connect(bTypes, &QPushButton::clicked, this, [] { GetCtrForm()->Dispatch(QStringLiteral("act_zhlx")); });
  connect(grid_, &clients::DatasetGrid::rowChosen, this, [this] { showCurrent(); });
  connect(name_, &QLineEdit::textChanged, this, [this] {
    if (cds_.isOpen() && !cds_.isEmpty()) clients::ShowPicture(photo_, picturePath_->text());
  });

  // Browse mode: the input box and save/cancel are off.
  for (QWidget* w : std::initializer_list<QWidget*>{inputBox_, btnSave_, btnCancel_}) w->setEnabled(false);
}

// The function code is shared application state, so the previous one is put back when the window
// goes away.
TfrmClient::~TfrmClient() {
  AppState& state = dm_.appState();
  state.CurrentFunctionCode = state.PreviousFunctionCode;
}

// The choice lists are filled before the list is opened, because opening it loads the first row
// into the bound boxes and they need their entries by then. Without a connection the window stays
// empty.
void TfrmClient::FormShow() {
  db::Connection* c = dm_.connection();
  if (!c) return;
  FillTenantTypes();
  clients::FillIdChoices(paymentWay_, *c, QString::fromLatin1(records::kPaymentWaysSql));
  // Column 11 is sbsl1 in the constructor's column list. The field holds an id, and the delegate
  // gets the table from id to code so that the cell can show the code.
  grid_->view()->setItemDelegateForColumn(
      11, new clients::LookupDelegate(clients::CodesById(*c, QString::fromLatin1(records::kPaymentWaysSql)),
                                      grid_->view()));
  BitBtn2Click();
  applyHiddenColumns();
  // The lookup's names are those of the list just opened: every current client.
  lookup_->setSource(listutil::ColumnTexts(cds_, QStringLiteral("name")));
}

// The connection is taken from dm_ on every call, so a connection replaced since the last list is
// picked up. The grid is refreshed before showCurrent, which then loads the row the query stands
// on.
void TfrmClient::openList(const QString& sql) {
  cds_.setConnection(dm_.connection());
  cds_.open(sql);
  grid_->refresh();
  showCurrent();
}

// Brings the count, the input box and the photo into line with the query. It is called after
// opening, saving, cancelling and deleting, so it must cope with a closed query, which counts as 0
// clients, and with an empty one, which has no photo field to read.
void TfrmClient::showCurrent() {
  count_->setText(QStringLiteral("客户数：%1").arg(cds_.isOpen() ? cds_.recordCount() : 0));
  binder_.load(cds_);
  if (cds_.isOpen() && !cds_.isEmpty()) clients::ShowPicture(photo_, cds_.asString(QStringLiteral("tp")));
}

void TfrmClient::BitBtn2Click() { openList(clients::ActiveClientsSql()); }

// The floating lookup is hidden first so that it does not cover the result. The card reader and
// the import call this method too, so the list they come back to still follows the search boxes.
void TfrmClient::BitBtn22Click() {
  lookup_->hide();
  openList(clients::ActiveClientsQuerySql(searchName_->text(), searchIdNo_->text()));
}

// Runs again before each add and edit, not just in FormShow, so tenant types added while the
// window is open turn up in the box.
void TfrmClient::FillTenantTypes() {
  if (db::Connection* c = dm_.connection())
    clients::FillChoices(tenantType_, *c, clients::TenantTypesSql(), QStringLiteral("code"));
}

// Takes the state of btnAdd_ as the mode: enabled means browsing. It must therefore run after the
// controller has switched the buttons; called earlier it would read the old mode and leave the
// menu the wrong way round.
void TfrmClient::afterModeChange() {
  const bool browsing = btnAdd_->isEnabled();
  for (QAction* a : popup_->actions()) a->setEnabled(browsing);
}

void TfrmClient::menuAddClick() {
  if (!btnAdd_->isEnabled()) return;
  // An earlier edit of a client who rents a house may have left the name box disabled. It is
  // enabled before BaseAdd because the box is handed to the controller, and a disabled widget
  // cannot take the focus.
  name_->setEnabled(true);
  FillTenantTypes();
  // Filled in by BaseAdd with the id of the new row. SetCreationDefaults wants it as a number;
  // text that is not a number would arrive there as 0.
  QString id;
  GetCtrBaseinfo().BaseAdd(dm_, cds_, name_, clients::kFlagClient, *editForm_, true, id);
  clients::SetCreationDefaults(cds_, dm_, id.toLongLong(), true);
  grid_->refresh();
  // Loading comes after the defaults are set. Otherwise the controls would still show the previous
  // client, and saving would write those old values over the defaults.
  binder_.load(cds_);
  // The previous client's photo is cleared by hand, since showCurrent is not called on this path.
  photo_->setPixmap(QPixmap());
  photo_->setText(QStringLiteral("照片"));
  afterModeChange();
}

void TfrmClient::menuEditClick() {
  if (!btnEdit_->isEnabled() || !cds_.isOpen() || cds_.isEmpty()) return;
  // The box is refilled before load, so that load picks the row's tenant type from the final list
  // and the refill cannot disturb the selection.
  FillTenantTypes();
  binder_.load(cds_);
  GetCtrBaseinfo().BaseEdit(dm_, cds_, name_, *editForm_, true);
  // A client who rents a house keeps the name the tenancy was made with.
  if (clients::RentsHouse(cds_)) {
    // Done after BaseEdit, which is given the name box. A disabled widget gives up the focus, so
    // the contact box gets it next.
    name_->setEnabled(false);
    contact_->setFocus();
  } else {
    name_->setEnabled(true);
  }
  afterModeChange();
}

// Texts and captions are matched by position: the first text belongs to the first caption. Add to
// both lists together.
bool TfrmClient::CheckClientRequired() {
  return CheckAllNotEmpty({name_->text(), idNumber_->text()}, {QStringLiteral("客户名称"), QStringLiteral("身份证号")});
}

// The checks run from the user's rights through the required fields to the registration rule, and
// the row is touched only after all of them pass. Each early return leaves the window in edit mode
// with the typed values still in place.
void TfrmClient::btnSaveClick() {
  if (!dm_.appState().RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return;
  }
  if (!CheckClientRequired()) return;
  if (!dm_.AllowsClientRegistration(name_->text().trimmed(), idNumber_->text().trimmed())) return;
  // The trimmed number goes back into the control because store reads the controls, not local
  // variables.
  phone_->setText(phone_->text().trimmed());
  QString error;
  if (!binder_.store(cds_, &error)) {
    ui::info(error);
    return;
  }
  // Read before saving, while the query surely stands on the edited row. The id is used afterwards
  // to find the same client again, wherever BaseSave leaves the query.
  const qlonglong id = cds_.asInt(QStringLiteral("id"));
  const bool saved = GetCtrBaseinfo().BaseSave(dm_, clients::kFlagClient, cds_, cds_.asString(QStringLiteral("code")).trimmed(),
                                               dm_.appState().EditOldCode, QStringLiteral("客户资料"), QString(),
                                               name_->text(), *editForm_, true);
  // After a failed save the edit stays open; refreshing here would replace what the user typed
  // with the row's values.
  if (!saved) return;
  cds_.locate(QStringLiteral("id"), id);
  grid_->refresh();
  showCurrent();
  afterModeChange();
}

// BaseCancel drops the pending change first; showCurrent then reloads the controls from the row,
// which discards the typed text.
void TfrmClient::btnCancelClick() {
  GetCtrBaseinfo().BaseCancel(dm_, cds_, *editForm_, true);
  grid_->refresh();
  showCurrent();
  afterModeChange();
}

void TfrmClient::menuDelClick() {
  if (!btnDel_->isEnabled()) return;
  if (!dm_.appState().RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return;
  }
  if (!cds_.isOpen() || cds_.isEmpty()) return;
  // Either sign of a tenancy blocks the deletion: the row itself, or a current tenancy found by
  // client id. The row is tested first, so the database is asked only when the row shows no house.
  if (clients::RentsHouse(cds_) || clients::InCurrentTenancy(*dm_.connection(), cds_.asInt(QStringLiteral("id")))) {
    ui::info(clients::kClientRentsHouse);
    return;
  }
  if (!ui::ask(QStringLiteral("是否要删除该客户资料!"))) return;
  // A refused deletion is reported and the list is refreshed all the same, so that the screen
  // shows what the query really holds.
  try {
    cds_.remove();
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  grid_->refresh();
  showCurrent();
}

// The signal can also come while browsing, so the box's enabled state is tested; without that,
// leaving the field could change the displayed sex, birth date and native place.
void TfrmClient::RzDBEdit3Exit() {
  if (inputBox_->isEnabled()) clients::ApplyIdNumber(idNumber_->text(), sex_, birth_, nativePlace_);
}

// The photo is named after the typed values, so name A with number 123 gives A_123. The path comes
// back through the application state; it goes into the control only and reaches the row when the
// client is saved.
void TfrmClient::SpeedButton1Click() {
  TfrmPz camera(dm_);
  camera.PhotoName = name_->text() + QLatin1Char('_') + idNumber_->text();
  ui::showModal(&camera);
  const QString path = dm_.appState().PhotoPath;
  if (path.isEmpty()) return;
  picturePath_->setText(path);
  clients::ShowPicture(photo_, path);
}

// The inner block ends the reader before the list is reopened, as both work on cds_. Afterwards
// the client named by CurClientId is looked up, which works only if the search boxes let that
// client into the list.
void TfrmClient::BitBtn4Click() {
  {
    Tfrm_sfz reader(dm_, cds_);
    ui::showModal(&reader);
  }
  BitBtn22Click();
  cds_.locate(QStringLiteral("id"), dm_.appState().CurClientId.toLongLong());
  grid_->refresh();
  showCurrent();
}

void TfrmClient::BitBtn5Click() {
  {
    TfrmClient_dr import(dm_, this);
    ui::showModal(&import);
  }
  BitBtn22Click();
}

void TfrmClient::BitBtn6Click() {
  Tfrmclient_sb declaration(*dm_.connection(), AppDir(), this);
  ui::showModal(&declaration);
}

// The history window has a query of its own, so moving through it leaves this list and its current
// row alone.
void TfrmClient::BitBtn7Click() {
  TfrmGa history(dm_);
  ui::showModal(&history);
}

// All columns are shown first, because hiding alone could not bring back a column the operator has
// just switched on again. The fixed hidden ones follow, then those stored for this window and
// operator.
void TfrmClient::applyHiddenColumns() {
  QTableView* view = grid_->view();
  for (int c = 0; c < view->model()->columnCount(); ++c) view->setColumnHidden(c, false);
  // Parking spaces and the tenant type are never shown here.
  for (const char* hidden : {"cw_code", "cw_code1", "dxze"}) grid_->hideField(QString::fromLatin1(hidden));
  if (db::Connection* c = dm_.connection())
    gridcolumns::HideGridColumns(objectName(), view, *c, dm_.appState().OperatorName);
}

void TfrmClient::ChooseColumns() {
  TfrmFields chooser(dm_, this);
  // The window's object name is the key for the column choice; applyHiddenColumns reads with the
  // same name, so both must use it.
  chooser.FormName = objectName();
  chooser.TargetView = grid_->view();
  ui::showModal(&chooser);
  applyHiddenColumns();
}

void TfrmClient::Excel1Click() { GetAllClass().Form.GridToExcel(grid_->view(), dm_.appState().RightExport); }

// Enter moves to the next control instead of pressing a dialog button, which is what QDialog would
// do with it. The notes box is left out because Enter starts a new line there, and a list widget
// because Enter picks an entry.
void TfrmClient::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && focusWidget() != notes_ && !qobject_cast<QListWidget*>(focusWidget())) {
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(event);
}
