#pragma once
#include "common/engine/lookup_checks.h"

class QMenu;
class QObject;

// The control routines over real widgets. A widget's function code is its "tag" property.

// Inverts Enabled of the push buttons, grids (item views) and group boxes that the owner holds;
// with matchingOnly, only of those whose tag equals the current function code.
void ToggleEditControls(QObject* owner, bool matchingOnly, int currentFunctionCode);
// Enables or disables every top-level item of the menu.
void EnablePopupItems(QMenu* menu, bool enabled);
