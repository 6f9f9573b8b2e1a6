#pragma once
// The house window's further views: the building graphic (one coloured button per room of the
// chosen building), the tree of tenants on the 客户 tab, and the door cards of the 发卡 tab.
#include <QObject>
#include <QString>
#include <vector>

#include "common/houses/room_map.h"

class DataModule;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QTreeWidget;
class QWidget;
class TfrmFw;

class FwExtraTabs : public QObject {
 public:
  FwExtraTabs(TfrmFw& fw, DataModule& dm);

  QWidget* graphicPage() const { return graphic_; }
  QWidget* cardPage() const { return card_; }
  // The tenant tree, placed by the window on its 客户 tab.
  QTreeWidget* tenantTree() const { return tenants_; }

  // Called when the tab with this index becomes current.
  void entered(int index);

  // Graphic tab.
  void ChooseBuilding(const QString& building);
  void BuildRoomButtons(const QString& building);
  void HideRoomButtons();
  const houses::PressedRoom& pressedRoom() const { return pressed_; }
  // Loads the pressed room into the house dataset; "请选择房号!" and false when none is pressed.
  bool ResolvePressedRoom();

  // Door cards.
  void SwipeCard();   // "刷卡" of the list tab
  void IssueCard();   // "写卡/发卡" of the 发卡 tab
  void FillCards();

  // Rooms built for the current building, in order.
  const std::vector<QPushButton*>& roomButtons() const { return visible_; }

 private:
  void buildGraphicPage();
  void buildCardPage();
  void press(QPushButton* button, const houses::RoomButton& room);
  void showTenantHouses(const QString& name);
  void fillTenantTree();
  void layoutRooms();
  bool eventFilter(QObject* watched, QEvent* event) override;

  TfrmFw& fw_;
  DataModule& dm_;
  QWidget* graphic_;
  QWidget* card_;
  QTreeWidget* buildings_;
  QTreeWidget* tenants_;
  QScrollArea* scroll_;
  QWidget* roomBar_;
  QLabel* panels_[5];
  QMenu* roomMenu_;
  QTableWidget* cards_;
  QLabel* cardFooter_;
  std::vector<QPushButton*> all_;      // every room button made, hidden when not in use
  std::vector<QPushButton*> visible_;
  int made_ = 0;
  QString building_;
  houses::PressedRoom pressed_;
};
