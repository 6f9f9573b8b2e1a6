/*
 * Lists clients for choosing one and, where the product offers it, adds a new client to the same
 * dataset and chooses it at once. FormShow fills the list and the name suggestions; the search and
 * refresh buttons only reopen the list with other SQL. Both ways of choosing write the CurClient
 * fields of the shared state and then accept. During a quick add, clients_ holds an unposted
 * inserted row, and ToggleQuickAddControls locks the list and the choose button until the row is
 * saved or cancelled.
 */
#include "common/clients/usel_client_ui.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include "common/clients/client_records.h"
#include "common/engine/dm_api.h"
#include "common/engine/listutil.h"
#include "common/shell/uhelp.h"
#include "platform/ui/dialogs.h"

namespace {

}  // namespace

TfrmSel_client::TfrmSel_client(DataModule& dm, QWidget* parent) : clients::ShownOnceDialog(parent), dm_(dm), clients_(dm.connection()) {
  setObjectName(QStringLiteral("frmSel_client"));
  setWindowTitle(QStringLiteral("客户选择窗体"));
  resize(860, 520);

  search_ = clients::NamedEdit("Edit1");
  auto* bQuery = clients::NamedButton("BitBtn22", QStringLiteral("查询显示"));
  auto* bAll = clients::NamedButton("btnRefresh", QStringLiteral("全部数据"));
  auto* help = clients::NamedButton("Image1", QStringLiteral("点击这里,查看帮助"));
  help->setFlat(true);
  help->setStyleSheet(QStringLiteral("color:#0000c0; text-decoration: underline;"));
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("客户名称(可输拼音首字母)：")));
  top->addWidget(search_);
  top->addWidget(bQuery);
  top->addWidget(bAll);
  top->addStretch();
  top->addWidget(help);

  auto* view = new QTableView;
  view->setObjectName(QStringLiteral("cxGrid1"));
  // The house column has to stay first, because FormShow installs its lookup delegate on column 0.
  grid_ = new clients::DatasetGrid(view, &clients_,
                                   {{QStringLiteral("expand8"), QStringLiteral("房号")},
                                    {QStringLiteral("name"), QStringLiteral("客户名称")},
                                    {QStringLiteral("expand1"), QStringLiteral("性别")},
                                    {QStringLiteral("expand2"), QStringLiteral("身份证号")}},
                                   this);
  // A double click takes the same path as the button, including its check that choosing is
  // enabled.
  connect(view, &QTableView::doubleClicked, this, &TfrmSel_client::btnOkClick);

  quickAdd_ = new QGroupBox(QStringLiteral("快速增加客户资料并自动选择"));
  quickAdd_->setObjectName(QStringLiteral("GroupBox1"));
  name_ = clients::NamedEdit("edtName");
  idNumber_ = clients::NamedEdit("RzDBEdit3");
  sex_ = clients::SexBox();
  nativePlace_ = clients::NamedEdit("edtNativePlace");
  birth_ = clients::DateEdit("edtBirth");
  phone_ = clients::NamedEdit("edtPhone");
  auto* form = new QFormLayout(quickAdd_);
  form->addRow(QStringLiteral("客户名称"), name_);
  form->addRow(QStringLiteral("身份证号"), idNumber_);
  form->addRow(QStringLiteral("性别"), sex_);
  form->addRow(QStringLiteral("籍贯"), nativePlace_);
  form->addRow(QStringLiteral("出生日期"), birth_);
  form->addRow(QStringLiteral("联系电话"), phone_);
  // These pairs tie each edit to its column for both loading and storing. btnOkClick reads name,
  // expand2 and expand4 from the row by the same meaning, so a changed column must be changed
  // there too.
  binder_.text(QStringLiteral("name"), name_);
  binder_.text(QStringLiteral("expand2"), idNumber_);
  binder_.choice(QStringLiteral("expand1"), sex_);
  binder_.text(QStringLiteral("expand5"), nativePlace_);
  binder_.date(QStringLiteral("expand9"), birth_);
  binder_.text(QStringLiteral("expand4"), phone_);

  btnOk_ = clients::NamedButton("btnOk", QStringLiteral("选择客户"));
  btnAdd_ = clients::NamedButton("btnAdd", QStringLiteral("新增"));
  btnSave_ = clients::NamedButton("btnSave", QStringLiteral("保存并选择"));
  btnCancel_ = clients::NamedButton("btnCancel", QStringLiteral("取消"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnAdd_);
  buttons->addWidget(btnSave_);
  buttons->addWidget(btnCancel_);
  auto* right = new QVBoxLayout;
  right->addWidget(quickAdd_);
  right->addLayout(buttons);
  right->addStretch();
  right->addWidget(btnOk_);

  auto* body = new QHBoxLayout;
  body->addWidget(view, 3);
  body->addLayout(right, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(body, 1);

  lookup_ = clients::PinyinLookup::attach(this, search_);

  connect(bAll, &QPushButton::clicked, this, &TfrmSel_client::btnRefreshClick);
  connect(bQuery, &QPushButton::clicked, this, &TfrmSel_client::BitBtn22Click);
  connect(help, &QPushButton::clicked, this, &TfrmSel_client::Image1Click);
  connect(btnOk_, &QPushButton::clicked, this, &TfrmSel_client::btnOkClick);
  connect(btnAdd_, &QPushButton::clicked, this, &TfrmSel_client::btnAddClick);
  connect(btnSave_, &QPushButton::clicked, this, &TfrmSel_client::btnSaveClick);
  connect(btnCancel_, &QPushButton::clicked, this, &TfrmSel_client::btnCancelClick);
  connect(idNumber_, &QLineEdit::editingFinished, this, &TfrmSel_client::RzDBEdit3Exit);

  // The starting state has to be the reverse of the list side, since ToggleQuickAddControls flips
  // each widget rather than setting a given state.
  for (QWidget* w : std::initializer_list<QWidget*>{quickAdd_, btnSave_, btnCancel_}) w->setEnabled(false);
  // lodgehome's picker only chooses: a new client is registered in the client window or from
  // the ID card, where the alliance blacklist is asked.
  if (!quickAddOffered())
    for (QWidget* w : std::initializer_list<QWidget*>{quickAdd_, btnAdd_, btnSave_, btnCancel_}) w->hide();
}

bool TfrmSel_client::quickAddOffered() const { return dm_.appState().Product != ProductKind::Home; }

void TfrmSel_client::FormShow() {
  db::Connection* c = dm_.connection();
  if (!c) return;
  // expand8 is shown through a list of ids and codes taken from the baseinfo rows with flag 4, so
  // the operator sees a code instead of a stored id. The view does not take ownership of a
  // delegate; making the view its parent gets it deleted.
  grid_->view()->setItemDelegateForColumn(
      0, new clients::LookupDelegate(clients::CodesById(*c, QStringLiteral("select id,code from baseinfo where flag=4")),
                                     grid_->view()));
  btnRefreshClick();
  // Only the id is emptied. The name, phone and ID number of an earlier choice stay in the state,
  // so the opener must test CurClientId before using them.
  dm_.appState().CurClientId.clear();
  lookup_->setSource(listutil::ActiveClientNames(*c));
}

void TfrmSel_client::openList(const QString& sql) {
  // The connection is taken again at each opening, so the list follows the data module's present
  // one and not the one seen by the constructor.
  clients_.setConnection(dm_.connection());
  clients_.open(sql);
  grid_->refresh();
}

void TfrmSel_client::btnRefreshClick() { openList(clients::PickerClientsSql()); }

void TfrmSel_client::BitBtn22Click() {
  lookup_->hide();
  openList(clients::PickerClientsSql(search_->text(), true));
}

void TfrmSel_client::btnOkClick() {
  if (!btnOk_->isEnabled()) return;
  // With no row to choose, the window still accepts but CurClientId stays as it was, empty after
  // FormShow. The opener therefore has to look at the id and not only at the dialog result.
  if (clients_.isOpen() && !clients_.isEmpty()) {
    AppState& state = dm_.appState();
    state.CurClientId = clients_.asString(QStringLiteral("id"));
    state.CurClientIdNo = clients_.asString(QStringLiteral("expand2"));
    state.CurClientName = clients_.asString(QStringLiteral("name"));
    state.CurClientPhone = clients_.asString(QStringLiteral("expand4"));
  }
  accept();
}

// Swaps between choosing and adding by inverting every widget in the list. Calls must come in
// pairs, one from btnAddClick and one from btnCancelClick; a second call in the same mode would
// unlock the wrong side.
void TfrmSel_client::ToggleQuickAddControls() {
  for (QWidget* w : std::initializer_list<QWidget*>{quickAdd_, btnSave_, btnCancel_, btnAdd_, search_, grid_->view(), btnOk_})
    w->setEnabled(!w->isEnabled());
}

void TfrmSel_client::btnAddClick() {
  if (!quickAddOffered()) return;
  qlonglong id = 0;
  try {
    // The id is fetched before the dataset is touched, so a failure here leaves the list and the
    // controls as they were.
    id = dm_.NextId(QStringLiteral("baseinfo"));
  } catch (const db::Error& e) {
    ui::info(e.message());
    return;
  }
  newId_ = QString::number(id);
  clients_.insert();
  clients_.setValue(QStringLiteral("id"), id);
  clients_.setValue(QStringLiteral("flag"), clients::kFlagClient);
  // The defaults go into the row before binder_.load, so those that fall on bound columns appear
  // in the edits and are not overwritten by old edit contents on saving.
  clients::SetCreationDefaults(clients_, dm_, id, false);
  binder_.load(clients_);
  grid_->refresh();
  ToggleQuickAddControls();
  name_->setFocus();
}

void TfrmSel_client::btnSaveClick() {
  // Saving makes sense only while the row begun by btnAddClick is pending; in any other state
  // there is nothing new to post.
  if (!quickAddOffered() || clients_.state() != db::Query::State::Insert) return;
  if (!dm_.appState().RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return;
  }
  if (name_->text().isEmpty()) {
    ui::info(QStringLiteral("客户名称必须输入"));
    return;
  }
  QString error;
  // Copies the edits into the pending row. When a value is refused, the row is not posted and the
  // panel stays open for correction, as it does after a refused registration or a failed post.
  if (!binder_.store(clients_, &error)) {
    ui::info(error);
    return;
  }
  // The same question as every registration of a new client asks, where the program has one.
  if (!dm_.AllowsClientRegistration(name_->text().trimmed(), idNumber_->text().trimmed())) return;
  try {
    clients_.post();
  } catch (const db::Error& e) {
    ui::info(QStringLiteral("客户资料保存失败：") + e.message());
    return;
  }
  // The choice is handed over only once the client is stored.
  AppState& state = dm_.appState();
  // newId_ is the id given to the row in btnAddClick, and the other values come from the edits
  // just stored. The controls need no toggling back, because the window closes.
  state.CurClientId = newId_;
  state.CurClientIdNo = idNumber_->text();
  state.CurClientName = name_->text();
  state.CurClientPhone = phone_->text();
  accept();
}

void TfrmSel_client::btnCancelClick() {
  // An error while cancelling is swallowed so that the steps below still run; otherwise the panel
  // would stay open and the list locked.
  try {
    clients_.cancel();
  } catch (const db::Error&) {
  }
  // The edits are loaded from a query that was never opened and not from clients_, which would
  // fill them from whichever list row is current after the cancel.
  binder_.load(db::Query());
  grid_->refresh();
  ToggleQuickAddControls();
}

void TfrmSel_client::RzDBEdit3Exit() {
  // editingFinished comes on Enter and on loss of focus. The check keeps sex, birth date and
  // native place from being filled in while no client is being added.
  if (quickAdd_->isEnabled()) clients::ApplyIdNumber(idNumber_->text(), sex_, birth_, nativePlace_);
}

void TfrmSel_client::Image1Click() { ShowHelp(10); }
