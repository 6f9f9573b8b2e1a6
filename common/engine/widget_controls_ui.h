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

class QLineEdit;
class QWidget;

// Amount boxes. A window marks each box that holds an amount with the caption that names it;
// before a command stores the window's amounts it checks them all, so that a box holding
// something that is no number is never stored as 0 (the check on leaving a box only warns).
void MarkAmountBox(QLineEdit* box, const QString& caption);
// A box that holds a whole number (a day of the month, a count), marked the same way.
void MarkWholeNumberBox(QLineEdit* box, const QString& caption);
// The first marked box of `window` that can be typed in (enabled, not read-only, not hidden)
// and holds no number (blank counts as 0), or a fraction in a whole-number box: shows its
// refusal ("<caption>输入不正确,请输入数值型!" or "…请输入整数!"), puts the cursor in it and
// returns false. True when every such box reads.
bool CheckAmountBoxes(QWidget* window);
