/*
 * Corrects the balance, the paid-to dates, the checkout date and the payment type of a let house
 * by hand. The constructor reads the active tenancies into stays_, from which ForcedModel fills
 * the tenancy columns that the house query does not carry. pull() copies the current house into
 * the edit fields, and SaveClick() collects them into a ForcedChange and leaves the checking and
 * storing to SaveForcedChange. The query, the grid and the switch between browsing and editing
 * come from LetHouseEditor.
 */
#include "common/houses/uyskbg_ui.h"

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

#include "common/engine/dm_api.h"
#include "common/houses/house_upkeep.h"
#include "platform/db/table_model.h"
#include "platform/ui/dialogs.h"

namespace {

// Columns of the list; the tenancy columns are looked up by house id.
enum ListColumn { kBranch, kCode, kInner, kTenant, kStart, kType, kBalance, kRentTo, kUtilTo, kDay, kCheckout, kRef, kEnd, kRent };

// Shows house fields through the base model, but answers the tenancy columns from the hash and
// colours three money columns itself.
class ForcedModel : public db::TableModel {
 public:
  // The hash is borrowed, not copied: the window fills it after its base is built and passes its
  // address, so later changes to it would show on the next repaint.
  ForcedModel(db::Query* q, const QHash<qlonglong, QStringList>* stays)
      : db::TableModel(q, columns()), stays_(stays) {}
  static std::vector<db::TableModel::Column> columns() {
    // The order has to match ListColumn, since data() and the column hiding address columns by
    // those numbers. Fields starting with "@" are no database fields; data() supplies their text.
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
    // Balance and rent date have fixed colours. The utilities date turns red only when
    // UtilitiesBeyondRent says so for the two dates of that row; otherwise it falls through to the
    // base model.
    if (role == Qt::BackgroundRole) {
      if (c == kBalance) return QColor(0xFF, 0xFF, 0x80);
      if (c == kRentTo) return QColor(0xC0, 0xDC, 0xC0);
      if (c == kUtilTo && houses::UtilitiesBeyondRent(q->valueAt(index.row(), q->fieldIndex(QStringLiteral("zjyxq_sd"))).toDate(),
                                                      q->valueAt(index.row(), q->fieldIndex(QStringLiteral("zjyxq"))).toDate()))
        return QColor(Qt::red);
    }
    // Turns a column into a position in the stay list, whose order is set where stays_ is filled:
    // tenant 0, start 1, payment type 2, settlement day 3, end 4. The end column therefore reads
    // entry 4; other columns get -1 and go to the base model.
    const int lookup = c == kTenant ? 0 : c == kStart ? 1 : c == kType ? 2 : c == kDay ? 3 : c == kEnd ? 4 : -1;
    if (lookup >= 0 && role == Qt::DisplayRole) {
      const qlonglong id = q->valueAt(index.row(), q->fieldIndex(QStringLiteral("id"))).toLongLong();
      // A house without an active tenancy yields an empty list, so the size check gives an empty
      // cell instead of reading past the end.
      const QStringList stay = stays_->value(id);
      return stay.size() > lookup ? stay[lookup] : QString();
    }
    return db::TableModel::data(index, role);
  }

 private:
  const QHash<qlonglong, QStringList>* stays_;
};

}  // namespace

// The setting is read once, into monthly_; it decides here whether the utilities date is visible
// and later whether it is part of the change.
TfrmYskbg::TfrmYskbg(DataModule& dm, QWidget* parent)
    : LetHouseEditor(dm, QStringLiteral("房间数："), parent),
      monthly_(dm.appSettings().UtilitiesMonthly == QLatin1String("1")) {
  setObjectName(QStringLiteral("frmYskbg"));
  setWindowTitle(QStringLiteral("房屋信息强行变更"));
  // The active tenancies, looked up by house id.
  db::Query stays(dm_.connection());
  stays.open(QStringLiteral("select id,fw_id,fw_code,zkhname,startdate,jzlx,enddate,jfdate from client_into where istrue=true"));
  // Keyed by house id, and insert() replaces an existing entry, so if a house had two active
  // tenancies the last one read would be shown.
  for (stays.first(); !stays.eof(); stays.next())
    stays_.insert(stays.asInt(QStringLiteral("fw_id")),
                  {stays.asString(QStringLiteral("zkhname")), stays.asString(QStringLiteral("startdate")),
                   stays.asString(QStringLiteral("jzlx")), stays.asString(QStringLiteral("jfdate")),
                   stays.asString(QStringLiteral("enddate"))});

  auto* panel = new QGroupBox(QStringLiteral("房屋信息编辑框"), this);
  panel->setObjectName(QStringLiteral("grpEdit"));
  auto* form = new QGridLayout(panel);
  int col = 0;
  // Lays out four label and field pairs per grid row. The payment type is the sixth pair, so col
  // is 5: row 5 / 4 = 1, label in column (5 % 4) * 2 = 2, field in column 3.
  auto place = [&](QLabel* label, QWidget* field) {
    form->addWidget(label, col / 4, (col % 4) * 2, Qt::AlignRight);
    form->addWidget(field, col / 4, (col % 4) * 2 + 1);
    ++col;
  };
  auto field = [&](const char* caption, const char* name) {
    auto* label = new QLabel(QString::fromUtf8(caption), panel);
    auto* e = new QLineEdit(panel);
    e->setObjectName(QLatin1String(name));
    place(label, e);
    return std::pair{label, e};
  };
  edtRoom_ = field("房号：", "edtRoom").second;
  edtRoom_->setReadOnly(true);
  edtBalance_ = field("结余：", "edt_yskye").second;
  edtRentTo_ = field("租金有效期：", "edt_zjyxq").second;
  edtCheckout_ = field("退房日期：", "edt_expand9").second;
  // The label is needed as well as the field here, because both are hidden together when utilities
  // are not settled monthly. The pair still uses up its place in the grid.
  auto [utilLabel, utilEdit] = field("收费有效期：", "edt_zjyxq_sd");
  edtUtilTo_ = utilEdit;
  utilLabel->setVisible(monthly_);
  edtUtilTo_->setVisible(monthly_);
  cmbType_ = new QComboBox(panel);
  cmbType_->setObjectName(QStringLiteral("cmbType"));
  cmbType_->addItems(houses::ForcedChangePaymentTypes());
  place(new QLabel(QStringLiteral("收费类型："), panel), cmbType_);
  auto* note = new QLabel(QStringLiteral("备注：这里主要修改已入住的房屋信息。日期格式 yyyy-mm-dd。"), this);
  finish(std::make_unique<ForcedModel>(&houses, &stays_), "tvHouses", panel, note);
  grid_->setColumnHidden(kRef, true);
  // Follows the same condition as the edit field, so the date is never listed without being
  // editable.
  grid_->setColumnHidden(kUtilTo, !monthly_);
  resize(1150, 620);
}

void TfrmYskbg::SetCode(const QString& code) {
  edtCode_->setText(code);
  QueryShow();
}

// Without a current house the text fields are emptied and the payment type is left alone.
void TfrmYskbg::pull() {
  const bool row = houses.isOpen() && !houses.isEmpty();
  edtRoom_->setText(row ? houses.asString(QStringLiteral("code")) : QString());
  edtBalance_->setText(row ? houses.asMoney(QStringLiteral("yskye")).toPlainText() : QString());
  edtRentTo_->setText(row ? houses.asString(QStringLiteral("zjyxq")) : QString());
  edtCheckout_->setText(row ? houses.asString(QStringLiteral("expand9")) : QString());
  edtUtilTo_->setText(row ? houses.asString(QStringLiteral("zjyxq_sd")) : QString());
  if (!row) return;
  // Asks the table again, by house code, rather than using stays_, which holds the tenancies as
  // they were when the window opened.
  db::Query stay(dm_.connection());
  stay.open(QStringLiteral("select jzlx from client_into where istrue=true and fw_code=") +
            db::quote(houses.asString(QStringLiteral("code"))));
  // indexOf gives -1 for a type that is not in the list, which leaves the combo box without a
  // selection.
  cmbType_->setCurrentIndex(int(houses::ForcedChangePaymentTypes().indexOf(stay.asString(QStringLiteral("jzlx")))));
}

// Passes the raw texts on, so the user's input stays in the fields if it is refused. While the
// query is still in edit state after the call, the method returns early and the user can correct
// the values and save again.
void TfrmYskbg::SaveClick() {
  houses::ForcedChange change;
  change.balance = edtBalance_->text();
  change.rentPaidTo = edtRentTo_->text();
  change.checkoutDate = edtCheckout_->text();
  change.withUtilities = monthly_;
  change.utilitiesPaidTo = edtUtilTo_->text();
  change.paymentType = cmbType_->currentText();
  const QString message = houses::SaveForcedChange(dm_, houses, change);
  if (!message.isEmpty()) ui::info(message);
  // Saved, or failed after the row was written (the list then shows what is stored): browse.
  if (houses.state() != db::Query::State::Browse) return;
  // The list is read again before pull(), so the fields show the stored values and not the typed
  // ones.
  refreshList();
  pull();
  toggleEditMode();
}

// The code is searched before the window is shown, so it opens with the matching houses already
// listed. An empty code skips the search.
void OpenForcedChange(DataModule& dm, QWidget* parent, const QString& code) {
  TfrmYskbg w(dm, parent);
  if (!code.isEmpty()) w.SetCode(code);
  ui::showModal(&w);
}
