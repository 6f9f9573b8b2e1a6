#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/core/money.h"

// Input checks of the data-entry forms. Each shows its own "提示信息" message when the input
// fails, so the caller only stops.

// The amount a typed text stands for: the locale's form ("1,200.5") or the plain one; blanks
// are 0. *ok false (and 0 back) when the text is no number. A thousands separator counts only
// after a leading group of 1-3 digits that does not start with 0: "0,588" and "00,500" are no
// number (the comma was typed for the point), "1,000" is 1000.
Money AmountOfText(const QString& text, bool* ok = nullptr);
// Any other typed number (a meter reading, a count of days, an area) read the same way as an
// amount: the locale's form or the plain one, blanks 0, and refused (*ok false, 0 back) when it
// is no number or lies beyond what an amount may hold ("1e20", "inf", "nan").
double NumberOfText(const QString& text, bool* ok = nullptr);
// A count typed in a box (days, devices): read as NumberOfText reads it, and refused (*ok false,
// 0 back) when it is no number or has a fraction.
double WholeNumberOfText(const QString& text, bool* ok = nullptr);
// The plain text a number read from a box is stored as where its column holds text (a rent, an
// area, a device price): "1000", "12.5", "-0.25"; no separator, no exponent.
QString NumberText(double value);
// A box's caption as a refusal names it: trimmed, without a trailing colon ("租金：" -> "租金").
QString BoxName(const QString& caption);
// "<caption>输入不正确,请输入数值型!": the refusal of a box that holds no number, named by its
// caption (a trailing colon left out).
QString NotNumberMessage(const QString& caption);
// Why a count box's text is refused, or empty when WholeNumberOfText reads it: NotNumberMessage
// for no number, "<caption>输入不正确,请输入整数!" for a number with a fraction.
QString CountRefusal(const QString& text, const QString& caption);
// Why a number box's text is refused: CountRefusal for a box of whole units, else
// NotNumberMessage when NumberOfText reads no number; empty when the text is read.
QString NumberRefusal(const QString& text, const QString& caption, bool whole);
// True when the text is a number ("" counts as 0); otherwise "输入不正确,请输入数值型!".
bool CheckNumeric(const QString& text);
// True when the value is not blank; otherwise the label followed by "不能为空!".
bool CheckNotEmpty(const QString& value, const QString& label);
// CheckNotEmpty for each value with the label of the same index; one message at most.
bool CheckAllNotEmpty(const QStringList& values, const QStringList& labels);

// Turns "yy-m-d" and the like into yyyymmdd (split), or widens a year (kind 0: "09" -> "2009")
// or a month or day (kind 1: "7" -> "07"). Any other kind without split leaves result alone.
void NormalizeDateText(int kind, const QString& text, bool split, QString& result);

// A control that ToggleEditControls switches: a button, grid or group box of a form, with the
// function code it belongs to (its Tag).
class ToggleableControl {
 public:
  virtual ~ToggleableControl() = default;
  virtual int tag() const = 0;
  virtual bool isEnabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;
};

// Inverts Enabled of the controls; with matchingOnly, only of those whose tag equals the
// current function code. Calling it twice restores the previous state.
void ToggleEditControls(const std::vector<ToggleableControl*>& controls, bool matchingOnly,
                        int currentFunctionCode);

// The top-level items of a popup menu.
class PopupItems {
 public:
  virtual ~PopupItems() = default;
  virtual int itemCount() const = 0;
  virtual void setItemEnabled(int index, bool enabled) = 0;
};

void EnablePopupItems(PopupItems& menu, bool enabled);
