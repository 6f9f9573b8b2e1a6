#pragma once
// Footer lines of sums under a list: "caption：value" items four blanks apart, shown whole.
#include <QString>

class QLabel;

namespace ui {

// The blanks between the items of a footer line.
inline const QString kFooterSeparator = QStringLiteral("    ");

// Shows a footer line in a label that wraps it between its items (at the four blanks), never
// inside a caption or its value, and wraps it again when the label's width changes. Until the
// label has a width of its own it wraps to its window's.
void SetWrappedFooter(QLabel* footer, const QString& line);

}  // namespace ui
