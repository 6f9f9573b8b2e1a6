/*
 * Lists let houses and lets the user overwrite their balance, paid-to dates, checkout date and
 * payment type. reopen() runs a query into houses, ForcedModel displays it together with tenancy
 * data from stays_, and a change of row moves the query and fills the edit fields through pull().
 * Editing switches the window between two modes with toggleEditMode(). SaveForcedChange() receives
 * the typed values and answers with a message, which is empty on success.
 */
#include "lodgedesk/houses/uyskbg_ui.h"

#include <QBoxLayout>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "lodgedesk/engine/dm_api.h"
#include "lodgedesk/houses/house_upkeep.h"
#include "platform/db/table_model.h"
#include "platform/ui/dialogs.h"

namespace {

// Columns of the list; the tenancy columns are looked up by house id.
enum Column { kBranch, kCode, kInner, kTenant, kStart, kType, kBalance, kRentTo, kUtilTo, kDay, kCheckout, kRef, kEnd, kRent };

// The table model of the list. Columns named "@1" to "@5" are not fields of the house query;
// data() fills them from the tenancy map, which belongs to the window and must outlive the model.
class ForcedModel : public db::TableModel {
 public:
  ForcedModel(db::Query* q, const QHash<qlonglong, QStringList>* stays)
      : db::TableModel(q, columns()), stays_(stays) {}
  // The entries must keep the order of the Column enum, since data() and the hidden columns go by
  // position: kTenant is 3 and meets "@1", kEnd is 12 and meets "@5". The function is static
  // because it is called before the object is constructed.
  static std::vector<db::TableModel::Column> columns() {
    return {{QStringLiteral("expand30"), QStringLiteral("楼栋号")},  {QStringLiteral("code"), QStringLiteral("房号")},
            {QStringLiteral("dxze"), QStringLiteral("内部编码")},    {QStringLiteral("@1"), QStringLiteral("客户名称")},
            {QStringLiteral("@2"), QStringLiteral("合同开始日期")},  {QStringLiteral("@3"), QStringLiteral("收费类型")},
            {QStringLiteral("yskye"), QStringLiteral("结余")},       {QStringLiteral("zjyxq"), QStringLiteral("租金有效期")},
            {QStringLiteral("zjyxq_sd"), QStringLiteral("收费有效期")}, {QStringLiteral("@4"), QStringLiteral("结算时间")},
            {QStringLiteral("expand9"), QStringLiteral("退房日期")},  {QStringLiteral("ckzj"), QStringLiteral("参考租金")},
            {QStringLiteral("@5"), QStringLiteral("合同结束日期")},  {QStringLiteral("expand5"), QStringLiteral("房屋租金")}};
  }
  QVariant data(const QModelIndex& index, int role) const override {
    db::Query* q = query();
    const int c = index.column();
    if (role == Qt::BackgroundRole) {
      if (c == kBalance) return QColor(0xFF, 0xFF, 0x80);
      if (c == kRentTo) return QColor(0xC0, 0xDC, 0xC0);
      // Marks the utilities date red when UtilitiesBeyondRent() holds for it and the rent date;
      // the utilities date is the first argument.
      if (c == kUtilTo && houses::UtilitiesBeyondRent(q->valueAt(index.row(), q->fieldIndex(QStringLiteral("zjyxq_sd"))).toDate(),
                                                      q->valueAt(index.row(), q->fieldIndex(QStringLiteral("zjyxq"))).toDate()))
        return QColor(Qt::red);
    }
    // Turns a column into a position in the tenancy list, in the order in which the constructor
    // fills it. The settlement day, column 9, is at position 3; columns read from the house row
    // give -1.
    const int lookup = c == kTenant ? 0 : c == kStart ? 1 : c == kType ? 2 : c == kDay ? 3 : c == kEnd ? 4 : -1;
    if (lookup >= 0 && role == Qt::DisplayRole) {
      const qlonglong id = q->valueAt(index.row(), q->fieldIndex(QStringLiteral("id"))).toLongLong();
      const QStringList stay = stays_->value(id);
      // A house without an active tenancy yields an empty list, and its cell stays blank.
      return stay.size() > lookup ? stay[lookup] : QString();
    }
    return db::TableModel::data(index, role);
  }

 private:
  const QHash<qlonglong, QStringList>* stays_;
};

}  // namespace

// monthly_ decides in one place whether utilities have a paid-to date of their own: it controls
// the list column, the edit field and what SaveClick() hands over.
TfrmYskbg::TfrmYskbg(DataModule& dm, QWidget* parent)
    : QDialog(parent), houses(dm.connection()), dm_(dm), monthly_(dm.appSettings().UtilitiesMonthly == QLatin1String("1")) {
  setObjectName(QStringLiteral("frmYskbg"));
  setWindowTitle(QStringLiteral("房屋信息强行变更"));
  auto* layout = new QVBoxLayout(this);
  // The search fields and buttons share one container, so that toggleEditMode() can switch them
  // together.
  search_ = new QWidget(this);
  auto* bar = new QHBoxLayout(search_);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->addWidget(new QLabel(QStringLiteral("房号"), search_));
  edtCode_ = new QLineEdit(search_);
  edtCode_->setObjectName(QStringLiteral("edtCode"));
  bar->addWidget(edtCode_);
  bar->addWidget(new QLabel(QStringLiteral("内部编码"), search_));
  edtInner_ = new QLineEdit(search_);
  edtInner_->setObjectName(QStringLiteral("edtInner"));
  bar->addWidget(edtInner_);
  auto add = [&](QWidget* parent, QBoxLayout* to, const char* caption, const char* name) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    to->addWidget(b);
    return b;
  };
  connect(add(search_, bar, "查询显示", "btnQuery"), &QPushButton::clicked, this, &TfrmYskbg::QueryShow);
  connect(add(search_, bar, "全部数据", "btnAll"), &QPushButton::clicked, this, &TfrmYskbg::ShowAll);
  bar->addStretch();
  layout->addWidget(search_);

  model_ = std::make_unique<ForcedModel>(&houses, &stays_);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("tvHouses"));
  grid_->setModel(model_.get());
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  grid_->setColumnHidden(kRef, true);
  grid_->setColumnHidden(kUtilTo, !monthly_);
  layout->addWidget(grid_, 1);
  footer_ = new QLabel(this);
  layout->addWidget(footer_);
  // Connected after setModel(), because setting a model gives the view a new selection model and a
  // connection to the old one would be lost.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    // The query may move only while browsing; during an edit it has to stay on the record being
    // changed.
    if (i.isValid() && houses.state() == db::Query::State::Browse) {
      houses.moveTo(i.row());
      pull();
    }
  });

  panel_ = new QGroupBox(QStringLiteral("房屋信息编辑框"), this);
  panel_->setObjectName(QStringLiteral("grpEdit"));
  auto* form = new QGridLayout(panel_);
  // Counts the fields, four label and field pairs to a grid row. The fifth field has col 4 and
  // goes to row 1, columns 0 and 1; the payment type follows with col 5 in columns 2 and 3.
  int col = 0;
  auto field = [&](const char* caption, const char* name) {
    auto* label = new QLabel(QString::fromUtf8(caption), panel_);
    auto* e = new QLineEdit(panel_);
    e->setObjectName(QLatin1String(name));
    form->addWidget(label, col / 4, (col % 4) * 2, Qt::AlignRight);
    form->addWidget(e, col / 4, (col % 4) * 2 + 1);
    ++col;
    return std::pair{label, e};
  };
  edtRoom_ = field("房号：", "edtRoom").second;
  edtRoom_->setReadOnly(true);
  edtBalance_ = field("结余：", "edt_yskye").second;
  edtRentTo_ = field("租金有效期：", "edt_zjyxq").second;
  edtCheckout_ = field("退房日期：", "edt_expand9").second;
  auto [utilLabel, utilEdit] = field("收费有效期：", "edt_zjyxq_sd");
  edtUtilTo_ = utilEdit;
  // When hidden, the utilities field still uses up its place in the count, so the payment type
  // does not move.
  utilLabel->setVisible(monthly_);
  edtUtilTo_->setVisible(monthly_);
  form->addWidget(new QLabel(QStringLiteral("收费类型："), panel_), col / 4, (col % 4) * 2, Qt::AlignRight);
  cmbType_ = new QComboBox(panel_);
  cmbType_->setObjectName(QStringLiteral("cmbType"));
  cmbType_->addItems(houses::ForcedChangePaymentTypes());
  form->addWidget(cmbType_, col / 4, (col % 4) * 2 + 1);
  // Disabled like Save and Cancel, while Edit, the list and the search start enabled.
  // toggleEditMode() only inverts, so these starting states must stay opposite.
  panel_->setEnabled(false);
  layout->addWidget(panel_);
  auto* note = new QLabel(QStringLiteral("备注：这里主要修改已入住的房屋信息。日期格式 yyyy-mm-dd。"), this);
  layout->addWidget(note);

  auto* buttons = new QHBoxLayout;
  edit_ = add(this, buttons, "编辑", "btnEdit");
  save_ = add(this, buttons, "保存", "btnSave");
  cancel_ = add(this, buttons, "取消", "btnCancel");
  save_->setEnabled(false);
  cancel_->setEnabled(false);
  connect(edit_, &QPushButton::clicked, this, &TfrmYskbg::EditClick);
  connect(save_, &QPushButton::clicked, this, &TfrmYskbg::SaveClick);
  connect(cancel_, &QPushButton::clicked, this, &TfrmYskbg::CancelClick);
  buttons->addStretch();
  connect(add(this, buttons, "退出", "btnQuit"), &QPushButton::clicked, this, &QDialog::reject);
  layout->addLayout(buttons);
  resize(1150, 620);

  // The active tenancies, looked up by house id.
  db::Query stays(dm_.connection());
  // Read once per window, before the first listing. If two active tenancies share a house id, the
  // one read later replaces the other.
  stays.open(QStringLiteral("select id,fw_id,fw_code,zkhname,startdate,jzlx,enddate,jfdate from client_into where istrue=true"));
  for (stays.first(); !stays.eof(); stays.next())
    stays_.insert(stays.asInt(QStringLiteral("fw_id")),
                   {stays.asString(QStringLiteral("zkhname")), stays.asString(QStringLiteral("startdate")),
                    stays.asString(QStringLiteral("jzlx")), stays.asString(QStringLiteral("jfdate")),
                    stays.asString(QStringLiteral("enddate"))});
  QueryShow();
}

TfrmYskbg::~TfrmYskbg() = default;

void TfrmYskbg::SetCode(const QString& code) {
  edtCode_->setText(code);
  QueryShow();
}

// Loads the list and goes on after a failed query, which is why the lines below test isOpen(). The
// final pull() is needed for an empty or failed result: no row is selected then, and the fields
// must be cleared.
void TfrmYskbg::reopen(const QString& sql) {
  try {
    houses.open(sql);
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  model_->refresh();
  footer_->setText(QStringLiteral("房间数：%1").arg(houses.isOpen() ? houses.recordCount() : 0));
  if (houses.isOpen() && !houses.isEmpty()) grid_->selectRow(0);
  pull();
}

void TfrmYskbg::QueryShow() {
  // Null codes are compared as empty text, since a null would fail the like test and drop the
  // house even with no filter typed. Typing 12 gives '%12%', which finds 1203; an empty field
  // gives '%%', which matches every code.
  reopen(QStringLiteral("select * from baseinfo where flag=4 and expand10=true and iif(isnull(code),'',code) like ") +
         db::quote(QLatin1Char('%') + edtCode_->text().trimmed() + QLatin1Char('%')) +
         QStringLiteral(" and iif(isnull(dxze),'',dxze) like ") +
         db::quote(QLatin1Char('%') + edtInner_->text().trimmed() + QLatin1Char('%')) + QStringLiteral(" order by bm_id"));
}

// Ignores the typed filters but leaves them in their fields.
void TfrmYskbg::ShowAll() { reopen(QStringLiteral("select * from baseinfo where flag=4 and expand10=true order by bm_id")); }

void TfrmYskbg::pull() {
  const bool row = houses.isOpen() && !houses.isEmpty();
  edtRoom_->setText(row ? houses.asString(QStringLiteral("code")) : QString());
  edtBalance_->setText(row ? houses.asMoney(QStringLiteral("yskye")).toPlainText() : QString());
  edtRentTo_->setText(row ? houses.asString(QStringLiteral("zjyxq")) : QString());
  edtCheckout_->setText(row ? houses.asString(QStringLiteral("expand9")) : QString());
  edtUtilTo_->setText(row ? houses.asString(QStringLiteral("zjyxq_sd")) : QString());
  if (!row) return;
  db::Query stay(dm_.connection());
  // The payment type is read afresh from the active tenancy, by house code, and not taken from
  // stays_.
  stay.open(QStringLiteral("select jzlx from client_into where istrue=true and fw_code=") +
            db::quote(houses.asString(QStringLiteral("code"))));
  // A type that is not among the choices gives index -1, which leaves the box without a selection.
  cmbType_->setCurrentIndex(int(houses::ForcedChangePaymentTypes().indexOf(stay.asString(QStringLiteral("jzlx")))));
}

// Inverts each widget's state, so it must be called exactly once on entering and once on leaving
// an edit.
void TfrmYskbg::toggleEditMode() {
  for (QWidget* w : std::initializer_list<QWidget*>{edit_, save_, cancel_, grid_, panel_, search_})
    w->setEnabled(!w->isEnabled());
}

void TfrmYskbg::EditClick() {
  if (!houses.isOpen() || houses.isEmpty()) return ui::info(QStringLiteral("没有需要编辑的房屋信息！"));
  // Takes the query out of browsing, which also stops the row handler from moving it.
  houses.edit();
  toggleEditMode();
}

// On success the window leaves edit mode. If there is a message and the query is still editing,
// the mode and the typed values stay as they are, so the user can correct them and save again.
void TfrmYskbg::SaveClick() {
  houses::ForcedChange change;
  change.balance = edtBalance_->text();
  change.rentPaidTo = edtRentTo_->text();
  change.checkoutDate = edtCheckout_->text();
  change.withUtilities = monthly_;
  change.utilitiesPaidTo = edtUtilTo_->text();
  change.paymentType = cmbType_->currentText();
  const QString message = houses::SaveForcedChange(dm_, houses, change);
  if (!message.isEmpty()) {
    ui::info(message);
    if (houses.state() == db::Query::State::Browse) {
      // The save failed after the row was written: the list shows what is stored.
      model_->refresh();
      pull();
      toggleEditMode();
    }
    return;
  }
  model_->refresh();
  toggleEditMode();
}

void TfrmYskbg::CancelClick() {
  // The edit is cancelled before pull(), so that the fields go back to the stored values.
  houses.cancel();
  pull();
  toggleEditMode();
}

// Blocks until the window closes. The constructor has already listed the let houses; a given code
// narrows that list with a second query.
void OpenForcedChange(DataModule& dm, QWidget* parent, const QString& code) {
  TfrmYskbg w(dm, parent);
  if (!code.isEmpty()) w.SetCode(code);
  w.exec();
}
