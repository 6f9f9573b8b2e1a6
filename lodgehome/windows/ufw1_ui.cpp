#include "lodgehome/windows/ufw1_ui.h"

// The house window's employee variant is one source with the house window; only its fields,
// buttons, menu and function code differ.
TfrmFw1::TfrmFw1(DataModule& dm, QWidget* parent) : TfrmFw(dm, parent, Variant::WithoutListing) {}
