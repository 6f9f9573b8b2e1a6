#pragma once
// Rent-increase steps: Tfrmzj_dz edits the six steps of the house being edited in the house
// window (the house window stores them with the house); Tfrmzjdz_edit lists the let houses with
// their steps and saves edits of its own.
#include <QDialog>

#include "common/houses/let_house_editor_ui.h"
#include "platform/db/db.h"

class DataModule;
class QCheckBox;
class QDateEdit;
class QLineEdit;

// The eighteen step controls of a house row.
struct RentStepControls {
  QCheckBox* ticks[6];
  QLineEdit* dates[6];
  QLineEdit* rents[6];
};

class Tfrmzj_dz : public QDialog {
 public:
  Tfrmzj_dz(DataModule& dm, db::Query& house, QWidget* parent = nullptr);
  // "确定": checks the spacing of the ticked steps and closes when it holds.
  void OkClick();
  void StepTicked(int step);

 private:
  void pull();
  void push();
  void rentLeft(int step);

  DataModule& dm_;
  db::Query& house_;
  RentStepControls c_;
};

class Tfrmzjdz_edit : public LetHouseEditor {
 public:
  explicit Tfrmzjdz_edit(DataModule& dm, QWidget* parent = nullptr);
  void SaveClick() override;

 private:
  void pull() override;
  RentStepControls c_;
};

// Opens the steps of the house row (put into edit state when browsing).
void OpenRentSteps(DataModule& dm, db::Query& house, QWidget* parent);
// Opens the list of let houses with their steps.
void OpenRentStepList(DataModule& dm, QWidget* parent);
