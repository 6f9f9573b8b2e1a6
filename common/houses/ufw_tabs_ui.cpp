/*
 * Builds and serves the views beside the house list: coloured room buttons for a building, a tree
 * of tenants and a table of door cards. They work on the window's own house query, cdsFw: a
 * pressed room is loaded into it, a chosen tenant reopens it with other SQL, and the card table is
 * filled from its rows. The entered method fills a view when its tab becomes current. A right
 * click on a room records it as pressed and then opens a menu, whose commands resolve that room
 * and go through the window's RunCommand.
 */
#include "common/houses/ufw_tabs_ui.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTreeWidget>

#include "common/engine/dm_api.h"
#include "common/engine/doorcard.h"
#include "common/houses/ufw_ui.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/devices/card_reader.h"
#include "platform/ui/dialogs.h"

namespace {

// Sizes in pixels. layoutRooms divides by the sum of width and gap to find how many buttons fit in
// a row.
constexpr int kRoomWidth = 96;
constexpr int kRoomHeight = 40;
constexpr int kRoomGap = 4;

QString roomStyle(houses::RoomColor color) {
  switch (color) {
    case houses::RoomColor::Green: return QStringLiteral("background:#C0DCC0;color:black;");
    case houses::RoomColor::Red: return QStringLiteral("background:#FF0000;color:white;font-weight:bold;");
    default: return QStringLiteral("background:#FFFFFF;color:black;");
  }
}

}  // namespace

// The object is a child of the window, while the two pages and the tenant tree start without a
// parent. They get one when the window puts them on its tabs.
FwExtraTabs::FwExtraTabs(TfrmFw& fw, DataModule& dm) : QObject(&fw), fw_(fw), dm_(dm) {
  buildGraphicPage();
  buildCardPage();
  tenants_ = new QTreeWidget;
  tenants_->setObjectName(QStringLiteral("tvClients"));
  tenants_->setHeaderLabel(QStringLiteral("客户名称"));
  tenants_->setMaximumWidth(180);
  connect(tenants_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { showTenantHouses(item->text(0)); });
}

void FwExtraTabs::buildGraphicPage() {
  graphic_ = new QWidget;
  graphic_->setObjectName(QStringLiteral("tabGraphic"));
  auto* layout = new QVBoxLayout(graphic_);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* split = new QHBoxLayout;
  buildings_ = new QTreeWidget(graphic_);
  buildings_->setObjectName(QStringLiteral("tvBuilding"));
  buildings_->setHeaderLabel(QStringLiteral("楼栋"));
  buildings_->setMaximumWidth(160);
  connect(buildings_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ChooseBuilding(item->text(0)); });
  scroll_ = new QScrollArea(graphic_);
  scroll_->setObjectName(QStringLiteral("scrRooms"));
  scroll_->setWidgetResizable(true);
  roomBar_ = new QWidget;
  roomBar_->setObjectName(QStringLiteral("pnlRooms"));
  new QGridLayout(roomBar_);
  scroll_->setWidget(roomBar_);
  // The viewport is watched, not the scroll area, because its width decides the number of button
  // columns; eventFilter lays the rooms out again on a resize.
  scroll_->viewport()->installEventFilter(this);
  split->addWidget(buildings_);
  split->addWidget(scroll_, 1);
  layout->addLayout(split, 1);

  auto* bar = new QHBoxLayout;
  // The place in this array is the panel number used later: ChooseBuilding writes panels 0, 2, 3
  // and 4, press writes panel 1.
  const char* design[5] = {"当前楼栋：", "房号", "空房数：", "定房数：", "入住数："};
  for (int i = 0; i < 5; ++i) {
    panels_[i] = new QLabel(QString::fromUtf8(design[i]), graphic_);
    panels_[i]->setObjectName(QStringLiteral("pnlStatus%1").arg(i));
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panels_[i]->setMinimumWidth(120);
    bar->addWidget(panels_[i]);
  }
  auto* legend = new QLabel(QStringLiteral("白色：空房    绿色：已入住    红色：租金到期或有结余    (订)：已订房    (退)：准备退房"),
                            graphic_);
  bar->addWidget(legend, 1);
  layout->addLayout(bar);

  // The commands on the pressed room: the list's context menu first, then the remaining buttons;
  // settling is left to the list. Each loads the pressed room into the house rows and runs the
  // list's own command on it, then the building's buttons are drawn again.
  roomMenu_ = new QMenu(graphic_);
  roomMenu_->setObjectName(QStringLiteral("PopupRooms"));
  QStringList added{QStringLiteral("btnSettle")};
  auto addRoomCommand = [this, &added](const char* name, const char* caption) {
    const QString command = QLatin1String(name), title = QString::fromUtf8(caption);
    // A command found in both lists gets one entry, with the caption of the list read first:
    // btnBooking appears as 订房登记 and its button caption 定房 is passed over. Since btnSettle is in
    // the list from the start, it gets no entry.
    if (added.contains(command)) return;
    added << command;
    QAction* a = roomMenu_->addAction(title);
    a->setObjectName(QStringLiteral("room_") + command);
    connect(a, &QAction::triggered, this, [this, command, title] {
      if (!ResolvePressedRoom()) return;
      fw_.RunCommand(command, title);
      if (!building_.isEmpty()) ChooseBuilding(building_);
    });
  };
  for (const auto& [name, caption] : TfrmFw::CommandMenuItems()) addRoomCommand(name, caption);
  roomMenu_->addSeparator();
  for (const auto& [name, caption] : TfrmFw::CommandButtons()) addRoomCommand(name, caption);
}

void FwExtraTabs::buildCardPage() {
  card_ = new QWidget;
  card_->setObjectName(QStringLiteral("tabCard"));
  auto* layout = new QVBoxLayout(card_);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* buttons = new QHBoxLayout;
  auto* issue = new QPushButton(QStringLiteral("写卡/发卡"), card_);
  issue->setObjectName(QStringLiteral("btnIssueCard"));
  issue->setAutoDefault(false);
  connect(issue, &QPushButton::clicked, this, &FwExtraTabs::IssueCard);
  buttons->addWidget(issue);
  buttons->addStretch();
  layout->addLayout(buttons);
  cards_ = new QTableWidget(0, 5, card_);
  cards_->setObjectName(QStringLiteral("tvCards"));
  cards_->setHorizontalHeaderLabels({QStringLiteral("楼栋号"), QStringLiteral("房号"), QStringLiteral("内部编码"),
                                     QStringLiteral("客户名称"), QStringLiteral("发卡次数")});
  cards_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cards_->setSelectionBehavior(QAbstractItemView::SelectRows);
  cards_->setSelectionMode(QAbstractItemView::SingleSelection);
  cards_->verticalHeader()->setDefaultSectionSize(22);
  cards_->horizontalHeader()->setDefaultSectionSize(110);
  layout->addWidget(cards_, 1);
  cardFooter_ = new QLabel(card_);
  cardFooter_->setObjectName(QStringLiteral("lblCardFooter"));
  layout->addWidget(cardFooter_);
}

// The index follows the order in which the window adds its pages: 1 graphic, 2 tenants, 3 cards.
// The return to the list, index 0, is handled by the window itself.
void FwExtraTabs::entered(int index) {
  if (index == 1) {
    buildings_->clear();
    for (const QString& b : houses::BuildingNumbers(*dm_.connection())) new QTreeWidgetItem(buildings_, {b});
  } else if (index == 2) {
    fillTenantTree();
  } else if (index == 3) {
    FillCards();
  }
}

void FwExtraTabs::ChooseBuilding(const QString& building) {
  building_ = building;
  // Hiding has to come before building: BuildRoomButtons appends to visible_, so without this the
  // rooms of the former building would be laid out again beside the new ones.
  HideRoomButtons();
  BuildRoomButtons(building);
  const houses::BuildingCounts c = houses::CountBuilding(*dm_.connection(), building);
  panels_[0]->setText(QStringLiteral("当前楼栋：") + building);
  panels_[2]->setText(QStringLiteral("空房数：%1").arg(c.vacant));
  panels_[3]->setText(QStringLiteral("订房数：%1").arg(c.booked));
  panels_[4]->setText(QStringLiteral("入住数：%1").arg(c.let));
}

// The buttons stay allocated as children of roomBar_ and listed in all_; just the visible list
// starts anew.
void FwExtraTabs::HideRoomButtons() {
  for (QPushButton* b : all_) b->hide();
  visible_.clear();
}

// Makes new buttons for the rooms of the building and lays them out. The names come from a counter
// that keeps rising from building to building: after a first building with 12 rooms, the next one
// starts at btn13.
void FwExtraTabs::BuildRoomButtons(const QString& building) {
  const auto rooms = houses::BuildRoomButtons(*dm_.connection(), building, Clock::today());
  for (const houses::RoomButton& room : rooms) {
    auto* b = new QPushButton(room.caption, roomBar_);
    b->setObjectName(QStringLiteral("btn%1").arg(++made_));
    b->setProperty("tag", 1);
    b->setProperty("houseCode", room.code);
    b->setAutoDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(room.hint);
    b->setFixedSize(kRoomWidth, kRoomHeight);
    b->setStyleSheet(roomStyle(room.color) + QStringLiteral("border:1px solid #808080;"));
    b->installEventFilter(this);
    // The handler takes its own copy of room, because the list it comes from ends with this call.
    connect(b, &QPushButton::pressed, this, [this, b, room] { press(b, room); });
    all_.push_back(b);
    visible_.push_back(b);
  }
  layoutRooms();
}

void FwExtraTabs::layoutRooms() {
  // Emptying the grid deletes the layout items but not the buttons, which belong to roomBar_ and
  // are added again below.
  auto* grid = static_cast<QGridLayout*>(roomBar_->layout());
  while (grid->count()) delete grid->takeAt(0);
  grid->setSpacing(kRoomGap);
  grid->setContentsMargins(kRoomGap, kRoomGap, kRoomGap, kRoomGap);
  // With a viewport 500 pixels wide, (500 - 4) / (96 + 4) gives 4 columns, so the sixth button,
  // index 5, goes to row 1, column 1. The lower limit of 1 keeps the divisions below valid in a
  // very narrow view.
  const int columns = std::max(1, (scroll_->viewport()->width() - kRoomGap) / (kRoomWidth + kRoomGap));
  int i = 0;
  for (QPushButton* b : visible_) {
    grid->addWidget(b, i / columns, i % columns);
    b->show();
    ++i;
  }
  // Rooms pack from the top left; the rest of the bar stays empty.
  grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
}

bool FwExtraTabs::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
    layoutRooms();
  } else if (event->type() == QEvent::MouseButtonPress) {
    auto* b = qobject_cast<QPushButton*>(watched);
    if (b && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
      // A right press is kept from the button by returning true, so its pressed signal is emitted
      // by hand. That runs press first, and the menu commands then act on the room under the mouse
      // and not on one pressed earlier.
      b->setDown(false);
      Q_EMIT b->pressed();
      roomMenu_->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// Keeps the id, code and vacancy the room had when its button was built; ResolvePressedRoom uses
// them later, when a menu command is chosen.
void FwExtraTabs::press(QPushButton* button, const houses::RoomButton& room) {
  pressed_ = {room.houseId, room.code, room.vacant()};
  panels_[1]->setText(button->text());
  button->setFocus();
}

bool FwExtraTabs::ResolvePressedRoom() {
  if (!houses::LoadPressedRoom(pressed_, fw_.cdsFw)) {
    ui::info(QStringLiteral("请选择房号!"));
    return false;
  }
  // The load has changed cdsFw outside the grids, so the window is told before a command reads the
  // selected house.
  fw_.listReopened();
  return true;
}

// Without active tenants the tree and the house rows stay as they are. Otherwise the houses of the
// first tenant are loaded at once, so the grid has rows before a name is clicked.
void FwExtraTabs::fillTenantTree() {
  const QStringList names = houses::ActiveTenants(*dm_.connection());
  if (names.isEmpty()) return;
  tenants_->clear();
  for (const QString& n : names) new QTreeWidgetItem(tenants_, {n});
  showTenantHouses(names.first());
}

void FwExtraTabs::showTenantHouses(const QString& name) { fw_.reopenSql(houses::TenantHousesSql(name)); }

// Walks the window's own query to fill the table, so the current row is noted first and put back
// at the end; otherwise the window would be left on the last house. A closed query gives an empty
// table and a count of 0.
void FwExtraTabs::FillCards() {
  db::Query& h = fw_.cdsFw;
  const int rows = h.isOpen() ? h.recordCount() : 0;
  cards_->setRowCount(rows);
  db::Query stay(dm_.connection());
  const int current = h.isOpen() ? h.recNo() : -1;
  for (int r = 0; r < rows; ++r) {
    h.moveTo(r);
    stay.open(QStringLiteral("select zkhname from client_into where istrue=true and fw_id=") +
              QString::number(h.asInt(QStringLiteral("id"))));
    const QString cells[5] = {h.asString(QStringLiteral("expand7")), h.asString(QStringLiteral("code")),
                              h.asString(QStringLiteral("dxze")), stay.asString(QStringLiteral("zkhname")),
                              h.asString(QStringLiteral("fkcs"))};
    for (int c = 0; c < 5; ++c) cards_->setItem(r, c, new QTableWidgetItem(cells[c]));
    // The house id travels on the first cell of the row, where IssueCard reads it back.
    cards_->item(r, 0)->setData(Qt::UserRole, h.asInt(QStringLiteral("id")));
  }
  if (current >= 0 && current < rows) {
    h.moveTo(current);
    cards_->selectRow(current);
  }
  cardFooter_->setText(QStringLiteral("房间数：%1").arg(rows));
}

void FwExtraTabs::IssueCard() {
  // The current row is taken, or the first one when none is current. An empty table gives row -1,
  // and the id passed on is then 0.
  const int row = cards_->currentRow() >= 0 ? cards_->currentRow() : (cards_->rowCount() ? 0 : -1);
  const qlonglong id = row >= 0 ? cards_->item(row, 0)->data(Qt::UserRole).toLongLong() : 0;
  try {
    const houses::CardIssue outcome = houses::IssueHouseCard(*dm_.connection(), id, devices::cardReader());
    const QString message = houses::CardIssueMessage(outcome);
    if (!message.isEmpty()) ui::info(message);
  } catch (const std::exception&) {
    ui::info(QStringLiteral("写卡发卡失败！"));
  }
  fw_.cdsFw.reopen();
  FillCards();
  // FillCards selects the row the house query stands on, so the row the card was issued for is
  // selected again after it, provided the table still reaches that far.
  if (row >= 0 && row < cards_->rowCount()) cards_->selectRow(row);
}

// The card text goes into the inner-code box and, unless it is empty, the list is reopened with
// the houses whose dxze equals it. An empty read clears the box and leaves the rows as they were.
void FwExtraTabs::SwipeCard() {
  try {
    const QString card = ReadDoorCard();
    fw_.setInnerFilter(card);
    if (!card.isEmpty()) fw_.reopenSql(QStringLiteral("select * from baseinfo where flag=4 and dxze=") + db::quote(card));
  } catch (const std::exception&) {
    ui::info(QStringLiteral("读卡失败！"));
  }
}
