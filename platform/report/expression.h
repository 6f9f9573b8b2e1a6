#pragma once
// Texts of report boxes: literal text with [expressions]. An expression is a field of the
// dataset, a number, a quoted text, the page variables PAGE#, TOTALPAGES, LINE# (row number),
// ROWCOUNT, DATE and TIME, the aggregates SUM(x), COUNT(), AVG(x), MIN(x), MAX(x), and
// + - * / with parentheses ("+" joins when either side is text).
// A bracket that does not parse or names an unknown field is printed as written, so a mistake
// in a template shows on the page instead of vanishing.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace report {

class RowSource;

struct EvalContext {
  const RowSource* rows = nullptr;
  int row = -1;          // the current row; -1 outside the data band when there are no rows
  int page = 1;          // 1-based
  int totalPages = 1;
  int aggFirst = 0;      // rows the aggregates run over: [aggFirst, aggEnd)
  int aggEnd = 0;
  QDateTime now;
};

// Evaluates one expression (the text between brackets); nullopt when it does not parse or
// names an unknown field.
std::optional<QVariant> evaluate(const QString& expression, const EvalContext& ctx);

// Expands every [expression] of a box's text. A box that is one expression with a format of
// decimals ("0.00"), an amount box, prints an empty value as zero ("0.00").
QString expandText(const QString& text, const EvalContext& ctx, const QString& numberFormat = {});

// A value as a box prints it: decimal numbers by the format ("0.00", "0"; empty = as stored,
// at most six decimals), whole numbers as they are, dates "yyyy-MM-dd", times of day when present, booleans 是/否.
QString formatValue(const QVariant& v, const QString& numberFormat = {});

// True when the text has at least one [expression].
bool hasExpressions(const QString& text);

}  // namespace report
