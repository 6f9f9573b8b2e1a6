#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include "common/engine/widget_controls_ui.h"

namespace {

TEST(WidgetControls, ToggleSwitchesButtonsGridsAndGroupBoxesOfTheForm) {
  QWidget form;
  auto* save = new QPushButton(&form);
  save->setProperty("tag", 27);
  auto* other = new QPushButton(&form);
  other->setProperty("tag", 28);
  auto* box = new QGroupBox(&form);
  box->setProperty("tag", 27);
  auto* grid = new QTableView(&form);
  auto* edit = new QLineEdit(&form);

  ToggleEditControls(&form, true, 27);
  EXPECT_FALSE(save->isEnabled());
  EXPECT_FALSE(box->isEnabled());
  EXPECT_TRUE(other->isEnabled());
  EXPECT_TRUE(grid->isEnabled());

  ToggleEditControls(&form, false, 27);
  EXPECT_TRUE(save->isEnabled());
  EXPECT_TRUE(box->isEnabled());
  EXPECT_FALSE(other->isEnabled());
  EXPECT_FALSE(grid->isEnabled());
  EXPECT_TRUE(edit->isEnabled());  // edits are not switched
}

TEST(WidgetControls, TwoTogglesRestoreButtonsInsideAToggledGroupBox) {
  // The input box and its save button share the function code; the box is visited first, so
  // the button's effective state is already off when its turn comes.
  QWidget form;
  auto* box = new QGroupBox(&form);
  box->setProperty("tag", 27);
  auto* save = new QPushButton(box);
  save->setProperty("tag", 27);
  auto* add = new QPushButton(&form);
  add->setProperty("tag", 27);
  auto* inner = new QPushButton(box);  // another code: keeps its own switch
  inner->setProperty("tag", 28);
  box->setEnabled(false);
  save->setEnabled(false);

  ToggleEditControls(&form, true, 27);  // enter editing
  EXPECT_TRUE(box->isEnabled());
  EXPECT_TRUE(save->isEnabled());
  EXPECT_FALSE(add->isEnabled());
  EXPECT_TRUE(inner->isEnabled());

  ToggleEditControls(&form, true, 27);  // leave editing
  EXPECT_FALSE(box->isEnabled());
  EXPECT_TRUE(add->isEnabled());
  EXPECT_TRUE(save->testAttribute(Qt::WA_ForceDisabled));  // off in its own right, not only by the box

  ToggleEditControls(&form, true, 27);  // and again: the same as the first time
  EXPECT_TRUE(box->isEnabled());
  EXPECT_TRUE(save->isEnabled());
  EXPECT_TRUE(inner->isEnabled());
  EXPECT_FALSE(add->isEnabled());
}

TEST(WidgetControls, PopupItemsFollowTheValue) {
  QMenu menu;
  QAction* a = menu.addAction("a");
  QMenu* sub = menu.addMenu("sub");
  QAction* inner = sub->addAction("inner");
  EnablePopupItems(&menu, false);
  EXPECT_FALSE(a->isEnabled());
  EXPECT_FALSE(sub->menuAction()->isEnabled());
  EXPECT_TRUE(inner->isEnabled());  // top level only
}

}  // namespace
