/*
 * Turns a box's text into printed text in three stages: a recursive descent parser builds a tree
 * of nodes from the text between brackets, an evaluator walks that tree against the current row
 * and page, and the result is formatted as a string. Parsed trees are cached by expression text
 * and hold no row data, so one tree serves many rows and pages. Two outcomes stay apart
 * throughout: a mistake yields nullopt and leaves the bracket as written, while a missing value is
 * a null QVariant and normally prints as nothing.
 */
#include "platform/report/expression.h"

#include <QHash>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/report/row_source.h"

namespace report {
namespace {

struct Node {
  enum Kind { Number, Text, Name, Call, Neg, Add, Sub, Mul, Div } kind;
  explicit Node(Kind k) : kind(k) {}
  double number = 0;
  QString text;  // literal text, or the name of a field, variable or function (upper case)
  // Operands in source order: one for Neg, two for the binary operators, and as many as were
  // written for Call. The parser never stores a null here, so the evaluator dereferences them
  // unchecked.
  std::vector<std::unique_ptr<Node>> args;
};
using NodePtr = std::unique_ptr<Node>;

// Each grammar level calls the next tighter one: expr, term, unary, primary. A null pointer means
// a syntax error and is passed up unchanged. The text is held by reference and must outlive the
// parser.
class Parser {
 public:
  explicit Parser(const QString& s) : s_(s) {}

  NodePtr parse() {
    NodePtr n = expr();
    skipSpace();
    // Leftover text is an error too: "a b" reads the name a, stops before b and is rejected.
    if (!n || pos_ != s_.size()) return nullptr;
    return n;
  }

 private:
  void skipSpace() {
    while (pos_ < s_.size() && s_[pos_].isSpace()) ++pos_;
  }
  bool take(QChar c) {
    skipSpace();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  static NodePtr binary(Node::Kind k, NodePtr a, NodePtr b) {
    if (!a || !b) return nullptr;
    auto n = std::make_unique<Node>(k);
    n->args.push_back(std::move(a));
    n->args.push_back(std::move(b));
    return n;
  }
  NodePtr expr() {
    NodePtr left = term();
    // Looping instead of recursing makes the operators left associative: 10-4-3 becomes (10-4)-3 =
    // 3.
    while (left) {
      if (take(QLatin1Char('+'))) left = binary(Node::Add, std::move(left), term());
      else if (take(QLatin1Char('-'))) left = binary(Node::Sub, std::move(left), term());
      else break;
    }
    return left;
  }
  NodePtr term() {
    NodePtr left = unary();
    while (left) {
      if (take(QLatin1Char('*'))) left = binary(Node::Mul, std::move(left), unary());
      else if (take(QLatin1Char('/'))) left = binary(Node::Div, std::move(left), unary());
      else break;
    }
    return left;
  }
  NodePtr unary() {
    if (take(QLatin1Char('-'))) {
      // Recursing into itself accepts repeated signs, and as term calls this for both operands,
      // 2*-3 parses as well.
      NodePtr inner = unary();
      if (!inner) return nullptr;
      auto n = std::make_unique<Node>(Node::Neg);
      n->args.push_back(std::move(inner));
      return n;
    }
    return primary();
  }
  static bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#');
  }
  NodePtr primary() {
    skipSpace();
    if (pos_ >= s_.size()) return nullptr;
    const QChar c = s_[pos_];
    if (take(QLatin1Char('('))) {
      NodePtr inner = expr();
      return take(QLatin1Char(')')) ? std::move(inner) : nullptr;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      // The text runs to the next quote of the same kind and there are no escapes, so a double
      // quote can only appear inside single quotes and the other way round.
      const qsizetype end = s_.indexOf(c, pos_ + 1);
      if (end < 0) return nullptr;
      auto n = std::make_unique<Node>(Node::Text);
      n->text = s_.mid(pos_ + 1, end - pos_ - 1);
      pos_ = end + 1;
      return n;
    }
    if (c.isDigit() || c == QLatin1Char('.')) {
      const qsizetype start = pos_;
      while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == QLatin1Char('.'))) ++pos_;
      bool ok = false;
      auto n = std::make_unique<Node>(Node::Number);
      // The scan takes any run of digits and dots; the conversion rejects malformed ones such as
      // 1.2.3.
      n->number = s_.mid(start, pos_ - start).toDouble(&ok);
      return ok ? std::move(n) : nullptr;
    }
    if (!isNameChar(c)) return nullptr;
    const qsizetype start = pos_;
    while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
    const QString name = s_.mid(start, pos_ - start);
    if (take(QLatin1Char('('))) {
      auto n = std::make_unique<Node>(Node::Call);
      // Upper case here lets aggregate() compare names directly, so sum(x) equals SUM(x).
      n->text = name.toUpper();
      if (!take(QLatin1Char(')'))) {
        do {
          NodePtr arg = expr();
          if (!arg) return nullptr;
          n->args.push_back(std::move(arg));
        } while (take(QLatin1Char(',')));
        if (!take(QLatin1Char(')'))) return nullptr;
      }
      return n;
    }
    auto n = std::make_unique<Node>(Node::Name);
    // Kept as written, because the dataset lookup receives the name in this form; only the
    // comparison with page variables ignores case.
    n->text = name;
    return n;
  }

  const QString& s_;
  qsizetype pos_ = 0;
};

// Parsed expressions by text: a batch print evaluates the same few hundred over and over.
const Node* compiled(const QString& expression) {
  // Owns the trees. A failed parse is stored as a null pointer, so faulty text is also parsed only
  // once.
  static QHash<QString, std::shared_ptr<Node>> cache;
  auto it = cache.constFind(expression);
  if (it != cache.constEnd()) return it->get();
  // Clearing frees every tree handed out before, so a returned pointer must not be kept across
  // another call.
  if (cache.size() > 4096) cache.clear();
  std::shared_ptr<Node> n(Parser(expression).parse().release());
  cache.insert(expression, n);
  return n.get();
}

bool isTextValue(const QVariant& v) { return v.typeId() == QMetaType::QString; }

double toNumber(const QVariant& v) {
  if (v.isNull()) return 0;
  bool ok = false;
  const double d = v.toDouble(&ok);
  return ok ? d : 0;
}

struct Evaluator {
  const EvalContext& ctx;
  // Once set it stays set. Callers may go on computing with the empty value, as negation does,
  // because evaluate() checks the flag at the end and drops the result.
  bool failed = false;

  QVariant fail() {
    failed = true;
    return {};
  }

  QVariant name(const QString& n) {
    const QString up = n.toUpper();
    // Page variables are tested before the dataset, so they hide fields of the same name.
    if (up == QLatin1String("PAGE#")) return ctx.page;
    if (up == QLatin1String("TOTALPAGES")) return ctx.totalPages;
    if (up == QLatin1String("LINE#")) return ctx.row >= 0 ? QVariant(ctx.row + 1) : QVariant();
    if (up == QLatin1String("ROWCOUNT")) return ctx.rows ? ctx.rows->rowCount() : 0;
    if (up == QLatin1String("DATE")) return ctx.now.date();
    if (up == QLatin1String("TIME")) return ctx.now.time().toString(QStringLiteral("hh:mm:ss"));
    if (!ctx.rows) return fail();
    const int f = ctx.rows->fieldIndex(n);
    if (f < 0) return fail();
    // A known field without a current row is an empty value, not a mistake.
    return ctx.row >= 0 ? ctx.rows->value(ctx.row, f) : QVariant();
  }

  QVariant aggregate(const Node& n) {
    const QString& fn = n.text;
    if (fn == QLatin1String("COUNT")) return std::max(0, ctx.aggEnd - ctx.aggFirst);
    if (n.args.size() != 1) return fail();
    const bool isSum = fn == QLatin1String("SUM"), isAvg = fn == QLatin1String("AVG");
    const bool isMin = fn == QLatin1String("MIN"), isMax = fn == QLatin1String("MAX");
    if (!isSum && !isAvg && !isMin && !isMax) return fail();
    EvalContext inner = ctx;
    // The evaluator refers to inner, so setting inner.row moves it from row to row while the outer
    // context keeps its own. That is why amount / SUM(amount) gives the current row's share.
    Evaluator e{inner};
    long double total = 0;
    std::optional<double> best;
    for (int r = ctx.aggFirst; r < ctx.aggEnd; ++r) {
      inner.row = r;
      const double v = toNumber(e.eval(*n.args[0]));
      if (e.failed) return fail();
      total += v;
      if (!best || (isMin && v < *best) || (isMax && v > *best)) best = v;
    }
    // Empty values count as 0 and stay in the divisor: 10, empty and 20 average to 10.
    const int count = ctx.aggEnd - ctx.aggFirst;
    if (isSum) return double(total);
    if (isAvg) return count > 0 ? double(total / count) : 0.0;
    return best ? *best : 0.0;
  }

  QVariant eval(const Node& n) {
    switch (n.kind) {
      case Node::Number: return n.number;
      case Node::Text: return n.text;
      case Node::Name: return name(n.text);
      case Node::Call: return aggregate(n);
      case Node::Neg: return -toNumber(eval(*n.args[0]));
      default: break;
    }
    const QVariant a = eval(*n.args[0]);
    const QVariant b = eval(*n.args[1]);
    if (failed) return {};
    switch (n.kind) {
      case Node::Add:
        // No number format is passed on, so 'A' + 1.50 gives "A1.5" whatever format the box has.
        if (isTextValue(a) || isTextValue(b)) return formatValue(a) + formatValue(b);
        return toNumber(a) + toNumber(b);
      case Node::Sub: return toNumber(a) - toNumber(b);
      case Node::Mul: return toNumber(a) * toNumber(b);
      case Node::Div: {
        const double d = toNumber(b);
        // Inside a larger expression this empty value counts as 0, so 1/0 + 5 gives 5.
        return d == 0 ? QVariant() : QVariant(toNumber(a) / d);  // nothing printed for x/0
      }
      default: return fail();
    }
  }
};

int decimalsOf(const QString& format) {
  // "0", "0.0", "0.00" ...; anything else: as stored
  if (format.isEmpty() || format[0] != QLatin1Char('0')) return -1;
  if (format.size() == 1) return 0;
  if (format[1] != QLatin1Char('.')) return -1;
  for (qsizetype i = 2; i < format.size(); ++i)
    if (format[i] != QLatin1Char('0')) return -1;
  // The size less the leading "0.": "0.00" has four characters and gives 2.
  return int(format.size() - 2);
}

bool isNumeric(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<QVariant> evaluate(const QString& expression, const EvalContext& ctx) {
  const Node* n = compiled(expression);
  if (!n) return std::nullopt;
  Evaluator e{ctx};
  QVariant v = e.eval(*n);
  if (e.failed) return std::nullopt;
  return v;
}

QString formatValue(const QVariant& v, const QString& numberFormat) {
  if (v.isNull() || !v.isValid()) return {};
  switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
      const QDateTime dt = v.toDateTime();
      // Midnight is taken as a date without a time.
      if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
      return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default: break;
  }
  if (isNumeric(v)) {
    const double d = v.toDouble();
    const bool whole = v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
    // Arithmetic and SUM return doubles, so with "0.00" PAGE# prints "3" but PAGE#+1 prints
    // "4.00".
    if (whole) return v.toString();  // counts, days and page numbers stay whole
    const int decimals = decimalsOf(numberFormat);
    if (decimals >= 0) {
      const double scale = std::pow(10.0, decimals);
      double r = std::round(d * scale) / scale;
      // For example -0.004 at two decimals rounds to negative zero, which compares equal to 0 and
      // is replaced.
      if (r == 0) r = 0;  // no "-0.00"
      return QString::number(r, 'f', decimals);
    }
    // The decimal point stops the trimming of zeros: 100 becomes "100.000000", then "100.", then
    // "100".
    QString s = QString::number(d, 'f', 6);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
  }
  return v.toString();
}

bool hasExpressions(const QString& text) {
  const qsizetype open = text.indexOf(QLatin1Char('['));
  return open >= 0 && text.indexOf(QLatin1Char(']'), open) > open;
}

QString expandText(const QString& text, const EvalContext& ctx, const QString& numberFormat) {
  if (!text.contains(QLatin1Char('['))) return text;
  // An amount box (one expression, a format with decimals) prints an amount never recorded as
  // nothing: "0.00", as a late fee that was not charged.
  if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')) && text.count(QLatin1Char('[')) == 1) {
    const int decimals = decimalsOf(numberFormat);
    if (decimals > 0) {
      const auto v = evaluate(text.mid(1, text.size() - 2), ctx);
      // A failed expression or a real value falls through to the loop below.
      if (v && (v->isNull() || !v->isValid())) return QString::number(0.0, 'f', decimals);
    }
  }
  QString out;
  out.reserve(text.size() + 16);
  qsizetype pos = 0;
  while (pos < text.size()) {
    const qsizetype open = text.indexOf(QLatin1Char('['), pos);
    if (open < 0) break;
    // The first closing bracket ends the expression, even within quotes.
    const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0) break;
    out += QStringView(text).mid(pos, open - pos);
    const QString expr = text.mid(open + 1, close - open - 1);
    if (auto v = evaluate(expr, ctx)) out += formatValue(*v, numberFormat);
    else out += QStringView(text).mid(open, close - open + 1);
    pos = close + 1;
  }
  // Also copies an unclosed bracket unchanged, since the loop stops before it.
  out += QStringView(text).mid(pos);
  return out;
}

}  // namespace report
