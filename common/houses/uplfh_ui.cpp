/*
 * Collects the values for a batch of new houses and hands them to houses::CreateHouses as one
 * BatchHouseInput. While the window is built, number boxes go into numbers_ and, in the Home
 * product, listing drop-downs go into listing_, both under their column names. depositsLeft,
 * showEvent and input() walk these lists, so a box added through the same helpers is passed on
 * without further code. A refusal in the result keeps the window open with its entries; otherwise
 * it closes as accepted.
 */
#include "common/houses/uplfh_ui.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/engine/dm_api.h"
#include "common/engine/listing.h"
#include "common/engine/lookup_checks.h"
#include "platform/core/money.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/refill.h"

namespace {

// Trimming only decides whether the name counts as blank; a name that is not blank comes back with
// its spaces.
QString nameOrDefault(const QString& name, const char* fallback) {
  return name.trimmed().isEmpty() ? QString::fromUtf8(fallback) : name;
}

}  // namespace

TfrmPlfh::TfrmPlfh(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmPlfh"));
  setWindowTitle(QStringLiteral("批量增加房屋信息"));
  const Settings& s = dm_.appSettings();
  // Set before any box is built, because the office box, the listing group and showEvent all
  // depend on it.
  home_ = dm_.appState().Product == ProductKind::Home;
  auto* layout = new QVBoxLayout(this);

  auto* top = new QGridLayout;
  top->addWidget(new QLabel(QStringLiteral("楼栋号："), this), 0, 0);
  cmbBuilding_ = new QComboBox(this);
  cmbBuilding_->setObjectName(QStringLiteral("cmbBuilding"));
  top->addWidget(cmbBuilding_, 0, 1);
  top->addWidget(new QLabel(QStringLiteral("房屋类型："), this), 0, 2);
  cmbType_ = new QComboBox(this);
  cmbType_->setObjectName(QStringLiteral("cmbHouseType"));
  top->addWidget(cmbType_, 0, 3);
  top->addWidget(new QLabel(QStringLiteral("房号："), this), 1, 0, Qt::AlignTop);
  memRooms_ = new QPlainTextEdit(this);
  memRooms_->setObjectName(QStringLiteral("memRooms"));
  memRooms_->setFixedHeight(60);
  top->addWidget(memRooms_, 1, 1, 1, 3);
  // edtOffice_ gets its box only in this branch, which is why input() tests the pointer before
  // reading it.
  if (home_) {
    top->addWidget(new QLabel(QStringLiteral("管理处："), this), 0, 4);
    edtOffice_ = new QLineEdit(QStringLiteral("管理处"), this);
    edtOffice_->setObjectName(QStringLiteral("edtOffice"));
    top->addWidget(edtOffice_, 0, 5);
  }
  layout->addLayout(top);
  // Both combo boxes must exist by now, since the function reads their current choice before
  // filling them.
  fillBaseLists();
  ui::refillOnActivation(this, [this] { return dm_.appState().BaseDataChanges; }, [this] { fillBaseLists(); });

  auto box = [&](const QString& title, const char* name) {
    auto* g = new QGroupBox(title, this);
    g->setObjectName(QLatin1String(name));
    auto* grid = new QGridLayout(g);
    grid->setVerticalSpacing(3);
    layout->addWidget(g);
    return std::pair{g, grid};
  };
  // Each entry takes two grid columns, label then box, and i counts entries, not grid columns.
  // With 4 entries to a row, i = 5 gives row 1, label in column 2 and box in column 3. The counter
  // is taken by reference and moves on with each call, so the order of calls is the order on
  // screen.
  auto place = [&](QGridLayout* grid, int& i, int columns, const QString& column, const QString& caption) {
    auto* e = new QLineEdit(QStringLiteral("0"), grid->parentWidget());
    e->setObjectName(QStringLiteral("edt_") + column);
    e->setMaximumWidth(90);
    grid->addWidget(new QLabel(caption, grid->parentWidget()), i / columns, (i % columns) * 2, Qt::AlignRight);
    grid->addWidget(e, i / columns, (i % columns) * 2 + 1);
    ++i;
    QString plain = caption;
    // A caption such as "设备1(个)：" is kept as "设备1", so that a message can name the box without its
    // punctuation.
    plain.remove(QStringLiteral("：")).remove(QStringLiteral("(个)"));  // the caption in messages
    numbers_.push_back({column, plain, e});
    return e;
  };

  auto [prices, pg] = box(QStringLiteral("房屋价格"), "grpPrices");
  int i = 0;
  QLineEdit* area = place(pg, i, 4, QStringLiteral("expand1"), QStringLiteral("面积："));
  QLineEdit* price = place(pg, i, 4, QStringLiteral("expand2"), QStringLiteral("租金单价："));
  QLineEdit* rent = place(pg, i, 4, QStringLiteral("expand5"), QStringLiteral("房屋租金："));
  // The monthly rent follows area × unit price, as in the house window; it may be typed over.
  auto rentFromPrice = [area, price, rent] {
    bool a = false, p = false;
    const double squareMetres = NumberOfText(area->text(), &a), unitPrice = NumberOfText(price->text(), &p);
    // An unreadable number or a unit price of zero leaves the rent alone, so a rent typed without
    // a unit price survives. An area of 50 at a price of 20 gives 1000.00.
    if (a && p && unitPrice != 0) rent->setText(QString::number(squareMetres * unitPrice, 'f', 2));
  };
  connect(area, &QLineEdit::editingFinished, this, rentFromPrice);
  connect(price, &QLineEdit::editingFinished, this, rentFromPrice);
  // Leaves the fourth cell of the first row empty: i goes from 3 to 4, so the deposits fill the
  // second row and the total lands at i = 8, the start of the third.
  ++i;
  const char* depositCaptions[4] = {"房屋押金", "门卡押金", "设备押金", "其他押金"};
  for (int d = 0; d < 4; ++d) {
    const QString caption = orDefault(s.DepositNames[size_t(d)], depositCaptions[d]) + QStringLiteral("：");
    QLineEdit* e = place(pg, i, 4, QStringLiteral("yj%1").arg(d + 1), caption);
    connect(e, &QLineEdit::editingFinished, this, &TfrmPlfh::depositsLeft);
  }
  // Built by hand instead of through place, which keeps it out of numbers_; the total is therefore
  // neither added to itself nor sent with the input.
  edtDepositTotal_ = new QLineEdit(QStringLiteral("0"), prices);
  edtDepositTotal_->setObjectName(QStringLiteral("edtDepositTotal"));
  edtDepositTotal_->setReadOnly(true);
  edtDepositTotal_->setMaximumWidth(90);
  pg->addWidget(new QLabel(QStringLiteral("押金合计："), prices), i / 4, (i % 4) * 2, Qt::AlignRight);
  pg->addWidget(edtDepositTotal_, i / 4, (i % 4) * 2 + 1);

  auto [fees, fg] = box(QStringLiteral("房屋费用"), "grpFees");
  i = 0;
  place(fg, i, 4, QStringLiteral("expand13"), nameOrDefault(s.FeeNameTv, "电视费") + QStringLiteral("："));
  place(fg, i, 4, QStringLiteral("expand14"), nameOrDefault(s.FeeNameOther, "其他费") + QStringLiteral("："));
  for (int f = 0; f < 6; ++f)
    place(fg, i, 4, QStringLiteral("field%1").arg(f + 1),
          (s.CustomFeeNames[size_t(f)].trimmed().isEmpty() ? QStringLiteral("费用%1").arg(f + 1)
                                                            : s.CustomFeeNames[size_t(f)]) +
              QStringLiteral("："));
  const char* meterFallback[4] = {"热水", "冷水", "电", "煤气"};
  for (int m = 0; m < 4; ++m)
    place(fg, i, 4, QStringLiteral("z%1").arg(m + 1),
          nameOrDefault(s.MeterNames[size_t(m)], meterFallback[m]) + QStringLiteral("单价："));
  // The final 1 is appended separately because "z%11" would be read as place marker 11. The
  // columns come out as z11, z21, z31 and z41.
  for (int m = 0; m < 4; ++m)
    place(fg, i, 4, QStringLiteral("z%1").arg(m + 1) + QLatin1Char('1'),
          QStringLiteral("每月多收") + nameOrDefault(s.MeterNames[size_t(m)], meterFallback[m]) + QStringLiteral("："));
  for (int m = 0; m < 4; ++m)
    place(fg, i, 4, QStringLiteral("zd%1").arg(m + 1),
          nameOrDefault(s.MeterNames[size_t(m)], meterFallback[m]) + QStringLiteral("最低用量："));

  auto [devices, dg] = box(QStringLiteral("设备信息"), "grpDevices");
  i = 0;
  // DeviceNames is read from index 1 to 20, unlike the zero-based name arrays above, so the loop
  // variable serves as both index and column number.
  for (int d = 1; d <= 20; ++d)
    place(dg, i, 5, QStringLiteral("sbsl%1").arg(d),
          (s.DeviceNames[size_t(d)].trimmed().isEmpty() ? QStringLiteral("设备%1").arg(d) : s.DeviceNames[size_t(d)]) +
              QStringLiteral("(个)："));

  if (home_) {
    auto [listing, lg] = box(QStringLiteral("房源网络推广信息"), "grpListing");
    int k = 0;
    // lg and listing are structured bindings, which a C++17 lambda cannot capture by name; the
    // initialisers copy the two pointers instead. The boxes are editable, so a value outside the
    // item list can be set or typed.
    auto choice = [&, lg = lg, listing = listing](const char* column, const char* caption, const QStringList& items,
                                                  const char* initial) {
      auto* b = new QComboBox(listing);
      b->setObjectName(QStringLiteral("cmb_") + QLatin1String(column));
      b->setEditable(true);
      b->addItems(items);
      b->setCurrentText(QString::fromUtf8(initial));
      lg->addWidget(new QLabel(QString::fromUtf8(caption), listing), k / 4, (k % 4) * 2, Qt::AlignRight);
      lg->addWidget(b, k / 4, (k % 4) * 2 + 1);
      ++k;
      listing_.emplace_back(QLatin1String(column), b);
    };
    choice("list", "房型：", ListingHouseForms(), "平房");
    choice("qy", "所在区域：", {}, "");
    choice("zxqk", "装修情况：", ListingDecorations(), "简装");
    choice("fwly", "房屋来源：", ListingSources(), "房东");
    choice("lxr", "联系人：", {}, "");
    choice("dh", "招租电话：", {}, "");
    choice("qymc1", "企业名称：", {}, "");
  }

  auto* note = new QLabel(QStringLiteral("说明：房号之间用逗号、顿号、空格或换行分开，比如增加101、102、103，"
                                         "则在房号的地方输入101,102,103"),
                          this);
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("BitBtn4"));
  // Without auto-default, a focused button passes Enter on to the dialog, where keyPressEvent
  // moves the focus instead of starting the creation.
  ok->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, &TfrmPlfh::BitBtn4Click);
  auto* quit = new QPushButton(QStringLiteral("退出"), this);
  quit->setObjectName(QStringLiteral("btnQuit"));
  quit->setAutoDefault(false);
  connect(quit, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(ok);
  buttons->addWidget(quit);
  layout->addLayout(buttons);
}

void TfrmPlfh::fillBaseLists() {
  // Clearing and refilling change the current index several times; the blockers keep those signals
  // from listeners until the function returns.
  const QSignalBlocker blockBuildings(cmbBuilding_), blockTypes(cmbType_);
  // The choices are saved before clear() drops them. The building is found again by its text and
  // the type by its id, so a renamed type stays selected while a renamed building does not.
  const QString building = cmbBuilding_->currentText();
  const QVariant type = cmbType_->currentData();
  cmbBuilding_->clear();
  cmbType_->clear();
  db::Query q(dm_.connection());
  q.open(QStringLiteral("select * from baseinfo where flag=16 order by id"));
  // The blank item at index 0 stands for no choice, so a count of 2 below means exactly one
  // building.
  cmbBuilding_->addItem(QString());
  for (q.first(); !q.eof(); q.next()) cmbBuilding_->addItem(q.asString(QStringLiteral("expand4")));
  // With one building there is nothing to choose.
  cmbBuilding_->setCurrentIndex(building.isEmpty() && cmbBuilding_->count() == 2 ? 1 : qMax(0, cmbBuilding_->findText(building)));
  // The types by name; the id rides along as the item's data.
  q.open(QStringLiteral("select * from baseinfo where flag=13 order by id"));
  cmbType_->addItem(QString());
  for (q.first(); !q.eof(); q.next()) cmbType_->addItem(q.asString(QStringLiteral("code")), q.asInt(QStringLiteral("id")));
  // findData returns -1 for a type that is gone, and qMax turns that into the blank item.
  cmbType_->setCurrentIndex(qMax(0, cmbType_->findData(type)));
}

// Adds up the boxes whose column starts with "yj"; deposits of 500, 100, 0 and 50 make 650. The
// first box that cannot be read is named in a message and gets the cursor, and the total keeps its
// previous value.
void TfrmPlfh::depositsLeft() {
  Money total;
  for (const NumberBox& n : numbers_) {
    if (!n.column.startsWith(QLatin1String("yj"))) continue;
    bool ok = false;
    const Money m = AmountOfText(n.edit->text(), &ok);
    if (!ok) {
      ui::info(NotNumberMessage(n.caption));
      n.edit->setFocus();
      return;
    }
    total += m;
  }
  edtDepositTotal_->setText(total.toPlainText());
}

void TfrmPlfh::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Without the Home product no listing boxes were built, so there is nothing to fill.
  if (!home_) return;
  const AppState& state = dm_.appState();
  for (auto& [column, box] : listing_) {
    // The four cities with a district list replace it; any other city keeps what the list has.
    const QStringList cities = {QStringLiteral("深圳"), QStringLiteral("北京"), QStringLiteral("广州"), QStringLiteral("南京")};
    if (column == QLatin1String("qy") && cities.contains(state.ServiceCity.trimmed())) {
      // clear() also drops the current text, and the first item added to an empty box becomes
      // current, so the first district is shown until another is chosen.
      box->clear();
      box->addItems(DistrictsOfCity(state.ServiceCity));
    }
    if (column == QLatin1String("lxr")) box->setCurrentText(state.ServiceCompany);
    if (column == QLatin1String("dh")) box->setCurrentText(state.ServicePhone);
    if (column == QLatin1String("qymc1")) box->setCurrentText(state.ServiceCompanyName);
  }
}

houses::BatchHouseInput TfrmPlfh::input() const {
  houses::BatchHouseInput in;
  in.building = cmbBuilding_->currentText();
  in.rooms = memRooms_->toPlainText();
  // Index 0 is the blank item and leaves houseType empty. Otherwise id and name are joined by a
  // dollar sign: id 7 named "单间" gives "7$单间".
  if (cmbType_->currentIndex() > 0)
    in.houseType = cmbType_->currentData().toString() + QLatin1Char('$') + cmbType_->currentText();
  // The numbers travel as typed text, with column and caption; nothing is converted or rejected
  // here.
  for (const NumberBox& n : numbers_) in.numbers.push_back({n.column, n.caption, n.edit->text()});
  if (edtOffice_) in.office = edtOffice_->text();
  for (const auto& [column, box] : listing_) in.listing.emplace_back(column, box->currentText());
  return in;
}

void TfrmPlfh::BitBtn4Click() {
  const houses::BatchHouseResult r = houses::CreateHouses(dm_, input());
  ui::info(r.message());
  // The message is shown in either case, but only an empty refusal closes the window, so refused
  // entries can be corrected and sent again.
  if (r.refusal.isEmpty()) accept();
}

void TfrmPlfh::keyPressEvent(QKeyEvent* event) {
  // Enter moves to the next box as Tab does. The room box is left out because a line break there
  // separates room numbers.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != memRooms_) {
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(event);
}

void OpenBatchHouses(DataModule& dm, QWidget* parent) {
  TfrmPlfh w(dm, parent);
  ui::showModal(&w);
}
