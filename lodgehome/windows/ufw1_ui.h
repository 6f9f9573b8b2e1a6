#pragma once
// The employee's home window (login role 员工, function 68): the house window without the
// web-listing fields, with the legend under its list, its level caption and its commands in the
// list's right-click menu. A maximised child of the main window for the whole run.
#include "common/houses/ufw_ui.h"

class TfrmFw1 : public TfrmFw {
 public:
  explicit TfrmFw1(DataModule& dm, QWidget* parent = nullptr);
};
