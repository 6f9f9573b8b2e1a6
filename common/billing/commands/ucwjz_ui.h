#pragma once
#include <QDialog>

class Tclass_ctr_form;

// The correction hub "错误纠正": one button per correction window (check-in records, check-out
// records, paid bills), each run through the dispatcher like the main window's action.
class TfrmCwjz : public QDialog {
 public:
  explicit TfrmCwjz(Tclass_ctr_form& dispatcher, QWidget* parent = nullptr);
};

// Registers the hub with the dispatcher under its function code.
void RegisterCwjzForm(Tclass_ctr_form& dispatcher);
