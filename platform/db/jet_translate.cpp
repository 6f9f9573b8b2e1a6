// Jet (Access) SQL text to SQLite text: a tokenizer, a recursive-descent parser into a small
// tree, a pass that works out the kind of every expression from the schema's declared types,
// and a printer that writes SQLite SQL with the rewrites the two dialects need.
#include <sqlite3.h>

#include <memory>
#include <vector>

#include "platform/db/connection_impl.h"
#include "platform/db/date_text.h"

namespace db {
namespace {

// ---------------------------------------------------------------- tokens

enum class Tok { End, Ident, Number, String, DateLit, Op };

struct Token {
  Tok type = Tok::End;
  QString text;  // identifier or operator as written, number text, literal value
  // Zero-based offset of the token's first character, an opening quote, '#' or bracket included.
  // fail() adds one to it, so messages count positions from 1.
  int pos = 0;
  int lit = -1;  // ordinal among the literals (numbers, texts, dates) of the statement
};

// Carries the reason out of the scanner or parser from whatever depth it arose at. translateJet()
// turns it into an Error with the statement attached and statementShape() into a plain false, so
// neither lets it reach their callers.
class Untranslatable {
 public:
  explicit Untranslatable(QString why) : why(std::move(why)) {}
  QString why;
};

// Letters are Unicode letters here, so a table or column name in another script is read without
// brackets around it.
bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool identPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Characters that are an operator by themselves. '!' and '|' are not among them: they are accepted
// as part of "!=" and "||" and otherwise refused as unexpected characters.
bool isOpChar(char16_t c) {
  switch (c) {
    case u'(': case u')': case u',': case u'.': case u'*': case u'+': case u'-': case u'/':
    case u'=': case u'<': case u'>': case u'&': case u'\\': case u';':
      return true;
    default:
      return false;
  }
}

// Reads the tokens of a text in order and hands each to emit(type, text, pos) as a view into the
// text: a text literal without its quotes (a doubled quote still doubled, see unquoted()), a date
// literal without its '#' and trimmed, a bracket name without its brackets. Throws Untranslatable
// where the text cannot be read.
template <class Emit>
void scan(const QString& s, Emit&& emit) {
  // The views handed to emit point into s and own nothing, so a receiver that keeps a text longer
  // than s lives has to copy it, as tokenize() does with toString().
  const QStringView v(s);
  const int n = s.size();
  int i = 0;
  while (i < n) {
    const QChar c = s[i];
    if (c.isSpace()) {
      ++i;
      continue;
    }
    const int pos = i;
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      // Single or double quotes: a text literal, the quote doubled inside it.
      const QChar q = c;
      ++i;
      for (;;) {
        if (i >= n) throw Untranslatable(QStringLiteral("unterminated text literal"));
        if (s[i] == q) {
          if (i + 1 < n && s[i + 1] == q) {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      // i stands one past the closing quote, so both quotes fall away. For 'ab' at position 0, i
      // is 4 and the view is mid(1, 2), that is ab; for '' the length comes out as 0.
      emit(Tok::String, v.mid(pos + 1, i - pos - 2), pos);
    } else if (c == QLatin1Char('#')) {
      const int close = s.indexOf(QLatin1Char('#'), i + 1);
      if (close < 0) throw Untranslatable(QStringLiteral("unterminated date literal"));
      i = close + 1;
      emit(Tok::DateLit, v.mid(pos + 1, close - pos - 1).trimmed(), pos);
    } else if (c == QLatin1Char('[')) {
      // The first ']' ends the name, and whatever stands before it, spaces and operator characters
      // included, becomes one identifier: [Order Date] gives Order Date.
      const int close = s.indexOf(QLatin1Char(']'), i + 1);
      if (close < 0) throw Untranslatable(QStringLiteral("unterminated bracket name"));
      i = close + 1;
      emit(Tok::Ident, v.mid(pos + 1, close - pos - 1), pos);
    } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
      while (i < n && s[i].isDigit()) ++i;
      if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && s[i].isDigit()) ++i;
      }
      // The 'e' belongs to the number when digits follow it, with or without a sign: 1e5 and 1e-5
      // are one token. For 1e+ the index stays on the 'e', and the check below then refuses the
      // text as a malformed number.
      if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) ++j;
        if (j < n && s[j].isDigit()) {
          i = j;
          while (i < n && s[i].isDigit()) ++i;
        }
      }
      if (i < n && identStart(s[i])) throw Untranslatable(QStringLiteral("malformed number"));
      emit(Tok::Number, v.mid(pos, i - pos), pos);
    } else if (identStart(c)) {
      while (i < n && identPart(s[i])) ++i;
      emit(Tok::Ident, v.mid(pos, i - pos), pos);
    } else {
      // Pairs are tried before single characters; otherwise "<=" would arrive as "<" and "=" and
      // the parser would find no operand between them.
      static const char* const two[] = {"<>", "<=", ">=", "!=", "||"};
      bool done = false;
      for (const char* op : two) {
        if (i + 1 < n && s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1])) {
          i += 2;
          done = true;
          break;
        }
      }
      if (!done) {
        if (!isOpChar(c.unicode()))
          throw Untranslatable(QStringLiteral("unexpected character '%1'").arg(c));
        ++i;
      }
      emit(Tok::Op, v.mid(pos, i - pos), pos);
    }
  }
}

// The value of a text literal as scan() gives it: the doubled quote made single.
QString unquoted(QStringView text, QChar quote) {
  // Works on the text between the quotes: it''s becomes it's. A quote of the other sort is left as
  // it is, because quote is the character that opened this literal.
  QString out = text.toString();
  if (text.contains(quote)) out.replace(QString(2, quote), QString(quote));
  return out;
}

bool isLiteral(Tok t) { return t == Tok::Number || t == Tok::String || t == Tok::DateLit; }

// Ends the list with a token of type End placed at the length of the text. The parser relies on
// it: there is a current token to look at even for an empty statement, and errors at the end have
// a position.
std::vector<Token> tokenize(const QString& s) {
  std::vector<Token> out;
  int lits = 0;
  scan(s, [&](Tok type, QStringView text, int pos) {
    Token t;
    t.type = type;
    t.pos = pos;
    t.text = type == Tok::String ? unquoted(text, s[pos]) : text.toString();
    // The ordinal counts numbers, texts and dates together in the order they are written.
    // statementShape() collects its literals by the same scan and the same isLiteral(), so ordinal
    // n is entry n of its list; the two have to stay in step.
    if (isLiteral(type)) t.lit = lits++;
    out.push_back(std::move(t));
  });
  Token end;
  end.pos = s.size();
  out.push_back(end);
  return out;
}

// ---------------------------------------------------------------- tree

enum class K { Unknown, Text, Number, Date, Bool, Null };

struct Select;
struct Expr;
using ExprP = std::unique_ptr<Expr>;

// The children in a follow the order of writing: In holds the tested value first and then the
// list, Between the value, the lower and the upper bound, Like the value and the pattern, Bin the
// left and right side. sub is set for Exists, Sub and an In over a select, and is null elsewhere.
struct Expr {
  enum T { Num, Str, Null, Bool, Col, Star, Func, Neg, Not, Bin, In, IsNull, Like, Between, Exists, Sub, Paren };
  T t;
  QString s;  // number text, text value, column or function name (lower case), operator
  QString q;  // qualifier of a column or star
  std::vector<ExprP> a;
  std::unique_ptr<Select> sub;
  bool neg = false;       // NOT IN, IS NOT NULL, NOT LIKE, NOT BETWEEN
  bool distinct = false;  // count(distinct x)
  bool dateLit = false;
  // The literal of the statement this number or text was written as (-1 when none); pinned
  // once the translator looked at its value, so the value belongs to the statement's shape.
  int lit = -1;
  // Mutable because same() and twoDigitPart() receive const trees yet have to record that their
  // answer hung on this literal's value.
  mutable bool pinned = false;
  // Filled by Translator::resolve() and read by the printer. Unknown is a regular result: it sends
  // '+' and '-' to functions that decide at run time, and counts as possible text in comparisons.
  K kind = K::Unknown;
  // How a '+' or '-' is printed, decided from the kinds of its sides.
  enum Mode { Plain, Concat, DatePlusL, DatePlusR, DateMinus, DateDays, RuntimeAdd, RuntimeSub } mode = Plain;
  explicit Expr(T t) : t(t) {}
};

// Names either a table or a subselect. info is filled from the schema for a table and stays null
// for a subselect, and columnKind() tells the two apart by that.
struct FromItem {
  QString table;
  QString alias;
  std::unique_ptr<Select> sub;
  const TableInfo* info = nullptr;
};

struct Item {
  ExprP e;
  QString alias;
};

struct Select {
  bool distinct = false;
  // Minus one means that no TOP was written. Zero is a real limit: TOP 0 is printed as LIMIT 0.
  qlonglong top = -1;
  std::vector<Item> items;
  std::vector<FromItem> from;
  ExprP where;
  std::vector<ExprP> group;
  ExprP having;
  std::vector<std::pair<ExprP, bool>> order;  // expression, descending
};

// An insert fills either values or sel, with cols empty when no column list was written. An update
// uses sets, alias and where, a delete table and where, a select just sel.
struct Statement {
  enum T { Sel, Ins, Upd, Del } t = Sel;
  std::unique_ptr<Select> sel;
  QString table, alias;
  std::vector<QString> cols;
  std::vector<ExprP> values;
  std::vector<std::pair<QString, ExprP>> sets;
  ExprP where;
};

// ---------------------------------------------------------------- parser

const char* const kReserved[] = {"select", "from", "where", "group", "order", "by", "having", "and", "or",
                                 "not", "in", "is", "like", "between", "as", "on", "join", "inner", "left",
                                 "right", "union", "values", "set", "into", "desc", "asc", "top", "distinct"};

// Each level of precedence is a method that calls the next tighter one: or, and, not, comparison,
// addition, multiplication, sign, primary. Nodes are owned by unique_ptr throughout, so a throw
// from any depth frees the half-built tree. One parser reads one statement.
class Parser {
 public:
  explicit Parser(std::vector<Token> toks) : t_(std::move(toks)) {}

  Statement statement() {
    Statement st;
    if (isKw("select")) {
      st.t = Statement::Sel;
      st.sel = select();
    } else if (acceptKw("insert")) {
      st.t = Statement::Ins;
      expectKw("into");
      st.table = name();
      if (acceptOp("(")) {
        do st.cols.push_back(name());
        while (acceptOp(","));
        expectOp(")");
      }
      if (acceptKw("values")) {
        expectOp("(");
        do st.values.push_back(expr());
        while (acceptOp(","));
        expectOp(")");
      } else if (isKw("select")) {
        // The keyword is tested but left in place, because select() itself expects to read it.
        st.sel = select();
      } else if (acceptOp("(")) {
        st.sel = select();
        expectOp(")");
      } else {
        fail(QStringLiteral("VALUES or SELECT expected"));
      }
    } else if (acceptKw("update")) {
      st.t = Statement::Upd;
      st.table = name();
      // Without AS, an identifier other than SET is taken as the alias: "update t x set" gives x,
      // while "update t set" gives none.
      if (acceptKw("as") || (cur().type == Tok::Ident && !isKw("set"))) st.alias = name();
      expectKw("set");
      do {
        QString col = name();
        if (acceptOp(".")) col = name();  // a qualified target: the table is the one being updated
        expectOp("=");
        st.sets.emplace_back(col, expr());
      } while (acceptOp(","));
      if (acceptKw("where")) st.where = expr();
    } else if (acceptKw("delete")) {
      st.t = Statement::Del;
      // The star, the "t.*" form and the word FROM are each optional here, so "delete * from t",
      // "delete t.* from t", "delete from t" and "delete t" lead to the same tree.
      acceptOp("*");
      if (cur().type == Tok::Ident && peek(1).type == Tok::Op && peek(1).text == QLatin1String(".") &&
          peek(2).text == QLatin1String("*"))
        pos_ += 3;  // "delete t.* from t"
      acceptKw("from");
      st.table = name();
      if (acceptKw("where")) st.where = expr();
    } else {
      fail(QStringLiteral("SELECT, INSERT, UPDATE or DELETE expected"));
    }
    acceptOp(";");
    // Whatever is left over makes the whole statement fail, so a clause the parser does not know
    // is reported and not silently dropped.
    if (cur().type != Tok::End) fail(QStringLiteral("unexpected text"));
    return st;
  }

 private:
  std::vector<Token> t_;
  size_t pos_ = 0;

  const Token& cur() const { return t_[pos_]; }
  // Clamped to the End token, so looking ahead past the text is harmless. cur() has no such clamp
  // and relies on pos_ moving past a token just after its type was matched, which leaves End
  // unconsumed.
  const Token& peek(size_t k) const { return t_[std::min(pos_ + k, t_.size() - 1)]; }
  [[noreturn]] void fail(const QString& why) const {
    throw Untranslatable(QStringLiteral("%1 at position %2").arg(why).arg(cur().pos + 1));
  }
  // Keywords arrive as identifiers and are told by their text, in either case. The type test keeps
  // a text literal such as 'select' from being read as a keyword.
  bool isKw(const char* kw, size_t k = 0) const {
    const Token& t = peek(k);
    return t.type == Tok::Ident && t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
  }
  bool acceptKw(const char* kw) {
    if (!isKw(kw)) return false;
    ++pos_;
    return true;
  }
  void expectKw(const char* kw) {
    if (!acceptKw(kw)) fail(QStringLiteral("'%1' expected").arg(QLatin1String(kw)));
  }
  bool isOp(const char* op, size_t k = 0) const {
    const Token& t = peek(k);
    return t.type == Tok::Op && t.text == QLatin1String(op);
  }
  bool acceptOp(const char* op) {
    if (!isOp(op)) return false;
    ++pos_;
    return true;
  }
  void expectOp(const char* op) {
    if (!acceptOp(op)) fail(QStringLiteral("'%1' expected").arg(QLatin1String(op)));
  }
  bool isReserved(size_t k = 0) const {
    // This list keeps a clause word from being swallowed as an alias written without AS: in
    // "select a from t" the word from would otherwise name a. A new clause keyword that can follow
    // an expression or a table has to be added to it.
    for (const char* kw : kReserved)
      if (isKw(kw, k)) return true;
    return false;
  }
  QString name() {
    if (cur().type != Tok::Ident || isReserved()) fail(QStringLiteral("name expected"));
    return t_[pos_++].text;
  }

  std::unique_ptr<Select> select() {
    auto s = std::make_unique<Select>();
    expectKw("select");
    if (acceptKw("distinct"))
      s->distinct = true;
    else
      acceptKw("all");
    if (acceptKw("top")) {
      if (cur().type != Tok::Number) fail(QStringLiteral("number expected after TOP"));
      s->top = t_[pos_++].text.toLongLong();
      if (isKw("percent")) fail(QStringLiteral("TOP ... PERCENT is not supported"));
    }
    do {
      Item it;
      if (isOp("*")) {
        ++pos_;
        it.e = std::make_unique<Expr>(Expr::Star);
      } else if (cur().type == Tok::Ident && isOp(".", 1) && isOp("*", 2)) {
        // A qualified star needs a look at three tokens before anything is consumed, since "t.*"
        // and "t.a" begin alike. All three are then passed at once.
        it.e = std::make_unique<Expr>(Expr::Star);
        it.e->q = t_[pos_].text;
        pos_ += 3;
      } else {
        it.e = expr();
        // AS may be left out: an unreserved identifier or a text literal after the expression is
        // its name, so "select a b" gives column a the name b.
        if (acceptKw("as"))
          it.alias = aliasName();
        else if ((cur().type == Tok::Ident && !isReserved()) || cur().type == Tok::String)
          it.alias = aliasName();
      }
      s->items.push_back(std::move(it));
    } while (acceptOp(","));
    if (acceptKw("from")) {
      do {
        FromItem f;
        if (acceptOp("(")) {
          f.sub = select();
          expectOp(")");
        } else {
          f.table = name();
        }
        if (acceptKw("as") || (cur().type == Tok::Ident && !isReserved())) f.alias = name();
        s->from.push_back(std::move(f));
      } while (acceptOp(","));
      // The join words are reserved, so they were not taken as an alias of the table above and can
      // be refused here with a clear message.
      if (isKw("join") || isKw("inner") || isKw("left") || isKw("right"))
        fail(QStringLiteral("JOIN is not supported"));
    }
    if (acceptKw("where")) s->where = expr();
    if (acceptKw("group")) {
      expectKw("by");
      do s->group.push_back(expr());
      while (acceptOp(","));
    }
    if (acceptKw("having")) s->having = expr();
    if (acceptKw("order")) {
      expectKw("by");
      do {
        ExprP e = expr();
        bool desc = false;
        if (acceptKw("desc"))
          desc = true;
        else
          acceptKw("asc");
        s->order.emplace_back(std::move(e), desc);
      } while (acceptOp(","));
    }
    if (isKw("union")) fail(QStringLiteral("UNION is not supported"));
    return s;
  }

  QString aliasName() {
    if (cur().type == Tok::String || cur().type == Tok::Ident) return t_[pos_++].text;
    fail(QStringLiteral("alias expected"));
  }

  // Takes ownership of both sides. The operator is stored in the one spelling the later passes
  // compare against: lower case for words, "<>" and "&" for their variants.
  ExprP bin(const QString& op, ExprP l, ExprP r) {
    auto e = std::make_unique<Expr>(Expr::Bin);
    e->s = op;
    e->a.push_back(std::move(l));
    e->a.push_back(std::move(r));
    return e;
  }

 public:
  ExprP expr() { return orExpr(); }

 private:
  ExprP orExpr() {
    // Each round makes the tree so far the left side of a new node, so operators of equal rank
    // group from the left. addExpr() and mulExpr() work the same way, which matters there: a - b -
    // c is (a - b) - c.
    ExprP l = andExpr();
    while (acceptKw("or")) l = bin(QStringLiteral("or"), std::move(l), andExpr());
    return l;
  }
  ExprP andExpr() {
    ExprP l = notExpr();
    while (acceptKw("and")) l = bin(QStringLiteral("and"), std::move(l), notExpr());
    return l;
  }
  ExprP notExpr() {
    // NOT takes a whole comparison as its operand, so "not a = b" is not (a = b), and an AND after
    // it stays outside. The recursion admits a repeated NOT.
    if (acceptKw("not")) {
      auto e = std::make_unique<Expr>(Expr::Not);
      e->a.push_back(notExpr());
      return e;
    }
    return cmpExpr();
  }
  ExprP cmpExpr() {
    ExprP l = addExpr();
    for (;;) {
      if (cur().type == Tok::Op &&
          (isOp("=") || isOp("<>") || isOp("!=") || isOp("<") || isOp(">") || isOp("<=") || isOp(">="))) {
        QString op = t_[pos_++].text;
        // With one spelling for inequality, printBin() and same() need not know about "!=".
        if (op == QLatin1String("!=")) op = QStringLiteral("<>");
        l = bin(op, std::move(l), addExpr());
        continue;
      }
      bool neg = false;
      // NOT is consumed after a look at the word behind it, so one that does not introduce IN,
      // LIKE or BETWEEN is left for the caller to deal with.
      if (isKw("not") && (isKw("in", 1) || isKw("like", 1) || isKw("between", 1))) {
        ++pos_;
        neg = true;
      }
      if (acceptKw("in")) {
        auto e = std::make_unique<Expr>(Expr::In);
        e->neg = neg;
        e->a.push_back(std::move(l));
        expectOp("(");
        if (isKw("select")) {
          e->sub = select();
        } else {
          do e->a.push_back(expr());
          while (acceptOp(","));
        }
        expectOp(")");
        l = std::move(e);
        continue;
      }
      if (acceptKw("like")) {
        auto e = std::make_unique<Expr>(Expr::Like);
        e->neg = neg;
        e->a.push_back(std::move(l));
        e->a.push_back(addExpr());
        l = std::move(e);
        continue;
      }
      if (acceptKw("between")) {
        auto e = std::make_unique<Expr>(Expr::Between);
        e->neg = neg;
        e->a.push_back(std::move(l));
        // The bounds are read below the level of AND, so the first AND belongs to BETWEEN. In "x
        // between 1 and 5 and y = 2" the bounds are 1 and 5, and the second AND is left for
        // andExpr().
        e->a.push_back(addExpr());
        expectKw("and");
        e->a.push_back(addExpr());
        l = std::move(e);
        continue;
      }
      if (neg) fail(QStringLiteral("IN, LIKE or BETWEEN expected after NOT"));
      if (acceptKw("is")) {
        auto e = std::make_unique<Expr>(Expr::IsNull);
        e->neg = acceptKw("not");
        expectKw("null");
        e->a.push_back(std::move(l));
        l = std::move(e);
        continue;
      }
      return l;
    }
  }
  ExprP addExpr() {
    ExprP l = mulExpr();
    for (;;) {
      if (isOp("+") || isOp("-") || isOp("&") || isOp("||")) {
        QString op = t_[pos_++].text;
        // "||" is treated as '&' and so gets its handling of NULL: a NULL side counts as an empty
        // text.
        if (op == QLatin1String("||")) op = QStringLiteral("&");
        l = bin(op, std::move(l), mulExpr());
      } else {
        return l;
      }
    }
  }
  ExprP mulExpr() {
    ExprP l = unary();
    for (;;) {
      if (isOp("*") || isOp("/") || isOp("\\")) {
        const QString op = t_[pos_++].text;
        l = bin(op, std::move(l), unary());
      } else if (acceptKw("mod")) {
        l = bin(QStringLiteral("mod"), std::move(l), unary());
      } else {
        return l;
      }
    }
  }
  ExprP unary() {
    if (acceptOp("-")) {
      // The sign binds tighter than multiplication, so -a * b is (-a) * b, and the recursion
      // accepts several signs in a row.
      auto e = std::make_unique<Expr>(Expr::Neg);
      e->a.push_back(unary());
      return e;
    }
    if (acceptOp("+")) return unary();
    return primary();
  }
  ExprP primary() {
    // The reference stays valid while pos_ moves on, because the token vector is not changed
    // during parsing.
    const Token& t = cur();
    switch (t.type) {
      case Tok::Number: {
        auto e = std::make_unique<Expr>(Expr::Num);
        e->s = t.text;
        e->lit = t.lit;
        ++pos_;
        return e;
      }
      case Tok::String: {
        auto e = std::make_unique<Expr>(Expr::Str);
        e->s = t.text;
        e->lit = t.lit;
        ++pos_;
        return e;
      }
      case Tok::DateLit: {
        datetext::Stamp st;
        if (!datetext::parse(t.text, &st)) fail(QStringLiteral("invalid date literal"));
        auto e = std::make_unique<Expr>(Expr::Str);
        // The tree holds a date in its stored text form from here on. dateLit is what still tells
        // it from an ordinary text: it gives the node the kind Date and keeps compared() from
        // normalising it again.
        e->s = datetext::toStored(st);
        e->dateLit = true;
        e->lit = t.lit;
        ++pos_;
        return e;
      }
      case Tok::Op:
        if (acceptOp("(")) {
          if (isKw("select")) {
            auto e = std::make_unique<Expr>(Expr::Sub);
            e->sub = select();
            expectOp(")");
            return e;
          }
          // Brackets stay in the tree as a node of their own and are printed again. Code that
          // looks for a pattern therefore has to go through unparen() first.
          auto e = std::make_unique<Expr>(Expr::Paren);
          e->a.push_back(expr());
          expectOp(")");
          return e;
        }
        if (acceptOp("*")) return std::make_unique<Expr>(Expr::Star);
        fail(QStringLiteral("expression expected"));
      case Tok::Ident: {
        if (acceptKw("null")) return std::make_unique<Expr>(Expr::Null);
        if (isKw("true") || isKw("false")) {
          auto e = std::make_unique<Expr>(Expr::Bool);
          e->s = isKw("true") ? QStringLiteral("1") : QStringLiteral("0");
          ++pos_;
          return e;
        }
        // Tested before the general function case, which would take exists(...) for a call and
        // fail on the SELECT inside it.
        if (isKw("exists") && isOp("(", 1)) {
          pos_ += 2;
          auto e = std::make_unique<Expr>(Expr::Exists);
          e->sub = select();
          expectOp(")");
          return e;
        }
        if (isOp("(", 1)) {
          auto e = std::make_unique<Expr>(Expr::Func);
          // A name followed by a bracket is a call, and this is tested before the reserved words,
          // so left(...) and right(...) work although LEFT and RIGHT are reserved. The name is put
          // in lower case because later passes compare it exactly.
          e->s = t.text.toLower();
          pos_ += 2;
          if (!acceptOp(")")) {
            if (acceptKw("distinct")) e->distinct = true;
            do {
              // A star is an argument of its own when a bracket or comma follows, as in count(*).
              if (isOp("*") && (isOp(")", 1) || isOp(",", 1))) {
                ++pos_;
                e->a.push_back(std::make_unique<Expr>(Expr::Star));
              } else {
                e->a.push_back(expr());
              }
            } while (acceptOp(","));
            expectOp(")");
          }
          return e;
        }
        if (isReserved()) fail(QStringLiteral("unexpected '%1'").arg(t.text));
        auto e = std::make_unique<Expr>(Expr::Col);
        e->s = t.text;
        ++pos_;
        // The name read first turns out to be the qualifier: for t.a, s is "t" at first, then
        // moves to q and s becomes "a".
        if (isOp(".")) {
          ++pos_;
          if (acceptOp("*")) {
            e->t = Expr::Star;
            e->q = t.text;
            e->s.clear();
            return e;
          }
          e->q = e->s;
          e->s = name();
        }
        return e;
      }
      default:
        fail(QStringLiteral("unexpected end of text"));
    }
  }
};

// ---------------------------------------------------------------- kinds and rewrites

K kindOf(ColumnKind c) {
  // Integer and Real both become Number, since the rewrites need just the difference between
  // numbers, texts, dates and yes/no values.
  switch (c) {
    case ColumnKind::Text:
      return K::Text;
    case ColumnKind::Integer:
    case ColumnKind::Real:
      return K::Number;
    case ColumnKind::Bool:
      return K::Bool;
    case ColumnKind::Date:
      return K::Date;
    default:
      return K::Unknown;
  }
}

ColumnKind columnKindOf(K k) {
  // The way back loses detail: Number covers both Integer and Real, so a number is reported as
  // Unknown, and so is NULL.
  switch (k) {
    case K::Text:
      return ColumnKind::Text;
    case K::Bool:
      return ColumnKind::Bool;
    case K::Date:
      return ColumnKind::Date;
    default:
      return ColumnKind::Unknown;
  }
}

// Tells whether two trees are written alike, which lets a rewrite keep one and drop the other. It
// errs towards false: brackets on one side alone or a subselect on either make the trees differ,
// which costs a rewrite but does not change a result.
bool same(const Expr* x, const Expr* y) {
  if (!x || !y) return x == y;
  if (x->t != y->t || x->neg != y->neg || x->distinct != y->distinct || x->a.size() != y->a.size()) return false;
  const bool names = x->t == Expr::Col || x->t == Expr::Func || x->t == Expr::Star || x->t == Expr::Bin;
  // Both literals are pinned before their values are compared, because a negative answer depends
  // on the values as much as a positive one. With other values the same statement shape might be
  // translated differently.
  if (x->t == Expr::Num || x->t == Expr::Str) x->pinned = y->pinned = true;
  if (names ? x->s.compare(y->s, Qt::CaseInsensitive) != 0 : x->s != y->s) return false;
  if (x->q.compare(y->q, Qt::CaseInsensitive) != 0) return false;
  if (x->sub || y->sub) return false;
  for (size_t i = 0; i < x->a.size(); ++i)
    if (!same(x->a[i].get(), y->a[i].get())) return false;
  return true;
}

const Expr* unparen(const Expr* e) {
  while (e && e->t == Expr::Paren) e = e->a[0].get();
  return e;
}

// Returns the argument of a one-argument call with the given name, else null. Null is accepted as
// input too, so calls can be nested, as in func1(func1(e, "cint"), part), without a test between
// them.
const Expr* func1(const Expr* e, const char* name) {
  e = unparen(e);
  if (e && e->t == Expr::Func && e->a.size() == 1 && e->s == QLatin1String(name)) return e->a[0].get();
  return nullptr;
}

// cstr(year(X)) -> X
const Expr* yearPart(const Expr* e) {
  const Expr* y = func1(e, "cstr");
  return y ? func1(y, "year") : nullptr;
}

// cstr(iif(cint(part(X))<10,'0'+cstr(part(X)),cstr(part(X)))) -> X
const Expr* twoDigitPart(const Expr* e, const char* part) {
  const Expr* i = func1(e, "cstr");
  i = unparen(i);
  if (!i || i->t != Expr::Func || i->s != QLatin1String("iif") || i->a.size() != 3) return nullptr;
  const Expr* cond = unparen(i->a[0].get());
  if (!cond || cond->t != Expr::Bin || cond->s != QLatin1String("<")) return nullptr;
  const Expr* ten = unparen(cond->a[1].get());
  // The literals 10 and '0' are pinned before they are tested: whether the pattern matches hangs
  // on their values, so a translation made with 10 must not serve a statement that has 12 there.
  if (ten) ten->pinned = true;
  if (!ten || ten->t != Expr::Num || ten->s != QLatin1String("10")) return nullptr;
  const Expr* x = func1(func1(cond->a[0].get(), "cint"), part);
  if (!x) return nullptr;
  const Expr* pad = unparen(i->a[1].get());
  if (!pad || pad->t != Expr::Bin || pad->s != QLatin1String("+")) return nullptr;
  const Expr* zero = unparen(pad->a[0].get());
  if (zero) zero->pinned = true;
  if (!zero || zero->t != Expr::Str || zero->s != QLatin1String("0")) return nullptr;
  const Expr* x2 = func1(func1(pad->a[1].get(), "cstr"), part);
  const Expr* x3 = func1(func1(i->a[2].get(), "cstr"), part);
  // The part is taken in three places, in the condition, in the padded branch and in the plain
  // branch. The whole equals a two-digit part of X just when all three name the same X.
  if (!x2 || !x3 || !same(x, x2) || !same(x, x3)) return nullptr;
  return x;
}

// Takes the unique_ptr of the subexpression X found by the matchers out of the tree.
ExprP steal(ExprP& root, const Expr* target) {
  // Finds the node by address, not by content. The slot it leaves is null, so the rest of the tree
  // must not be resolved or printed any more; the callers throw it away right after.
  if (root.get() == target) return std::move(root);
  for (auto& c : root->a)
    if (c)
      if (ExprP found = steal(c, target)) return found;
  return nullptr;
}

bool isNumLiteral(const Expr* e) {
  // Sees through brackets and one minus sign, so 5, (5), -5 and (-(5)) count as number literals.
  e = unparen(e);
  if (e && e->t == Expr::Neg) e = unparen(e->a[0].get());
  return e && e->t == Expr::Num;
}

bool isAggregate(const QString& f) {
  return f == QLatin1String("sum") || f == QLatin1String("count") || f == QLatin1String("max") ||
         f == QLatin1String("min") || f == QLatin1String("avg") || f == QLatin1String("first") ||
         f == QLatin1String("last");
}

bool hasAggregate(const Expr* e) {
  // Looks at the arguments but not into subselects: an aggregate inside a subselect does not
  // collapse the rows of the outer select.
  if (!e) return false;
  if (e->t == Expr::Func && isAggregate(e->s)) return true;
  for (const auto& c : e->a)
    if (hasAggregate(c.get())) return true;
  return false;
}

// One level of name lookup; parent leads to the enclosing select, so an inner query can refer to
// outer columns. A null from means no tables at this level, a null sel that item aliases are not
// visible.
struct Scope {
  Select* sel = nullptr;
  std::vector<FromItem>* from = nullptr;
  Scope* parent = nullptr;
};

// Works in two passes over the tree: resolve() sets kinds and may replace nodes, then the print
// methods write the text from what it left. Parameters and the record of inlined literals pile up
// in the members, so one object serves one statement.
class Translator {
 public:
  // lift: literals whose values the translation does not depend on are written as bound
  // parameters, so that one translation serves every statement of the same shape.
  Translator(SchemaSource& schema, bool lift, int literals) : schema_(schema), lift_(lift), inlined_(literals, 0) {}

  std::shared_ptr<Translation> run(Statement& st) {
    auto out = std::make_shared<Translation>();
    QString sql;
    switch (st.t) {
      case Statement::Sel: {
        resolveSelect(*st.sel, nullptr);
        Select& s = *st.sel;
        // A result row can be traced to one table row just when a single existing table is read
        // without DISTINCT, grouping or aggregates. In that case the row id is added as an extra
        // last column and the table's name is reported.
        const bool editable = s.from.size() == 1 && !s.from[0].sub && s.from[0].info && s.from[0].info->exists &&
                              !s.distinct && s.group.empty() && !s.having &&
                              std::none_of(s.items.begin(), s.items.end(),
                                           [](const Item& it) { return hasAggregate(it.e.get()); });
        sql = printSelect(s, editable);
        out->isSelect = true;
        if (editable) {
          out->table = s.from[0].info->name;
          out->rowidColumn = true;
        }
        // A star stands for an unknown number of columns, so positions in the item list would not
        // match the result. itemKinds is left empty then.
        bool star = false;
        for (const Item& it : s.items) star = star || it.e->t == Expr::Star;
        if (!star)
          for (const Item& it : s.items) out->itemKinds.push_back(columnKindOf(it.e->kind));
        break;
      }
      case Statement::Ins: {
        const TableInfo* info = schema_.table(st.table);
        std::vector<ColumnKind> targets;
        if (!st.cols.empty()) {
          for (const QString& c : st.cols) {
            // A column the schema does not know gets the kind Unknown, and its value is then
            // printed without any date conversion.
            const int i = info->find(c);
            targets.push_back(i >= 0 ? info->kinds[i] : ColumnKind::Unknown);
          }
        } else {
          // Without a column list the values go to the table's columns in their order, so the
          // kinds of the table apply by position.
          targets = info->kinds;
        }
        sql = QStringLiteral("INSERT INTO ") + ident(st.table);
        if (!st.cols.empty()) {
          sql += QStringLiteral(" (");
          for (size_t i = 0; i < st.cols.size(); ++i) sql += (i ? QStringLiteral(", ") : QString()) + ident(st.cols[i]);
          sql += QLatin1Char(')');
        }
        if (st.sel) {
          resolveSelect(*st.sel, nullptr);
          bool star = false;
          for (const Item& it : st.sel->items) star = star || it.e->t == Expr::Star;
          // The kinds are matched to the select's items by position, which a star would shift;
          // with one present the values are printed as they are.
          if (!star) targets_ = &targets;
          sql += QLatin1Char(' ') + printSelect(*st.sel, false);
          targets_ = nullptr;
        } else {
          // VALUES has no table to read from, so the scope is empty and a bare name there resolves
          // to Unknown.
          Scope scope;
          sql += QStringLiteral(" VALUES (");
          for (size_t i = 0; i < st.values.size(); ++i) {
            resolve(st.values[i], &scope);
            if (i) sql += QStringLiteral(", ");
            sql += written(st.values[i].get(), i < targets.size() ? targets[i] : ColumnKind::Unknown, &scope);
          }
          sql += QLatin1Char(')');
        }
        break;
      }
      case Statement::Upd: {
        // A FROM list of one entry is built by hand so that columns in SET and WHERE are looked up
        // just as in a select.
        std::vector<FromItem> from(1);
        from[0].table = st.table;
        from[0].alias = st.alias;
        from[0].info = schema_.table(st.table);
        Scope scope;
        scope.from = &from;
        sql = QStringLiteral("UPDATE ") + ident(st.table);
        if (!st.alias.isEmpty()) sql += QStringLiteral(" AS ") + ident(st.alias);
        sql += QStringLiteral(" SET ");
        for (size_t i = 0; i < st.sets.size(); ++i) {
          resolve(st.sets[i].second, &scope);
          const int c = from[0].info->find(st.sets[i].first);
          if (i) sql += QStringLiteral(", ");
          sql += ident(st.sets[i].first) + QStringLiteral(" = ") +
                 written(st.sets[i].second.get(), c >= 0 ? from[0].info->kinds[c] : ColumnKind::Unknown, &scope);
        }
        if (st.where) {
          resolve(st.where, &scope);
          sql += QStringLiteral(" WHERE ") + print(st.where.get(), &scope);
        }
        break;
      }
      case Statement::Del: {
        std::vector<FromItem> from(1);
        from[0].table = st.table;
        from[0].info = schema_.table(st.table);
        Scope scope;
        scope.from = &from;
        sql = QStringLiteral("DELETE FROM ") + ident(st.table);
        if (st.where) {
          resolve(st.where, &scope);
          sql += QStringLiteral(" WHERE ") + print(st.where.get(), &scope);
        }
        break;
      }
    }
    // This has to come before params_ is moved out: plainParameters() may rewrite the text and
    // reorder params_ together with it.
    out->sql = plainParameters(sql.toUtf8(), params_);
    out->params = std::move(params_);
    // A literal is part of the shape unless every place it went into is a bound parameter.
    std::vector<char> bound(inlined_.size(), 0);
    // A literal can also miss the printer altogether. The 5 in TOP 5 goes into Select::top and has
    // no node, so it is neither bound nor inlined; the missing bound mark makes it pinned, as it
    // must be, since its value stands in the LIMIT.
    for (const Lifted& p : out->params) bound[p.lit] = 1;
    for (size_t i = 0; i < inlined_.size(); ++i)
      if (!bound[i] || inlined_[i]) out->pinnedLits.push_back(static_cast<int>(i));
    return out;
  }

 private:
  SchemaSource& schema_;
  const std::vector<ColumnKind>* targets_ = nullptr;  // column kinds an insert-select writes into
  const bool lift_;
  int noLift_ = 0;               // > 0 while printing where a literal's value shows (names, LIKE)
  std::vector<Lifted> params_;   // the parameters written so far, ?1 first
  // From this many parameters on, a text whose parameters stand once each uses "?".
  static constexpr size_t kPlainParametersFrom = 64;
  std::vector<char> inlined_;    // per literal: written into the text somewhere

  // SQLite looks each numbered parameter up among all the names before it while it writes the
  // statement's program, so a list of thousands of pasted values (a batch's ids) took tens of
  // milliseconds to prepare. When every parameter stands once, "?" in the order they stand says the
  // same (the parameters taken in that order) and costs nothing. Quoted texts and names are passed over.
  static QByteArray plainParameters(const QByteArray& sql, std::vector<Lifted>& params) {
    // Each early return below hands back the numbered text with params untouched, so text and list
    // agree whichever way the function ends.
    if (params.size() < kPlainParametersFrom) return sql;
    QByteArray out;
    out.reserve(sql.size());
    std::vector<Lifted> inOrder;
    inOrder.reserve(params.size());
    std::vector<char> seen(params.size(), 0);
    for (qsizetype i = 0; i < sql.size();) {
      const char c = sql[i];
      if (c == '\'' || c == '"' || c == '`' || c == '[') {
        const char close = c == '[' ? ']' : c;
        qsizetype j = i + 1;
        while (j < sql.size() && sql[j] != close) ++j;
        out += sql.mid(i, j + 1 - i);  // a doubled quote reads as a closed and an opened text
        i = j + 1;
        continue;
      }
      if (c == '?') {
        // Reads the number behind '?'. The loop stops once n exceeds the number of parameters, so
        // a long run of digits cannot overflow it. A missing number, one out of range or one met
        // before means that plain "?" would not say the same.
        qsizetype j = i + 1;
        size_t n = 0;
        while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9' && n <= params.size())
          n = n * 10 + static_cast<size_t>(sql[j++] - '0');
        if (n < 1 || n > params.size() || seen[n - 1]) return sql;
        seen[n - 1] = 1;
        // The numbers need not rise along the text, since printBin() prints the right side of a
        // comparison first. For "?2 = ?1" the list becomes second parameter, first parameter,
        // which is the order in which plain "?" are filled.
        inOrder.push_back(params[n - 1]);
        out += '?';
        i = j;
        continue;
      }
      out += c;
      ++i;
    }
    if (inOrder.size() != params.size()) return sql;
    params = std::move(inOrder);
    return out;
  }

  // A literal as a parameter when it may be one, else its text as given.
  QString lifted(const Expr* e, LiftedAs as, const QString& text) {
    // A node without an ordinal was made by the translator, such as an interval name turned into a
    // text. There is no value in the statement to bind for it.
    if (e->lit < 0) return text;
    // inlined_ notes that the value went into the text, which makes run() pin the literal even if
    // it is bound elsewhere as well. noLift_ is a counter, not a flag, because the places that
    // raise it can be nested.
    if (!lift_ || noLift_ > 0 || e->pinned) {
      inlined_[e->lit] = 1;
      return text;
    }
    // The list is extended first and its new size is the number, so parameter ?N is entry N-1. as
    // records which conversion liftedValue() has to apply to the raw literal.
    params_.push_back({e->lit, as});
    return QLatin1Char('?') + QString::number(params_.size());
  }

  // Leaves a name bare when it is no SQLite keyword, consists of letters, digits and '_' and does
  // not begin with a digit. Others are quoted with inner quotes doubled: order becomes "order" in
  // quotes, while an empty name becomes a pair of quotes.
  static QString ident(const QString& name) {
    const QByteArray b = name.toUtf8();
    bool plain = !b.isEmpty() && !sqlite3_keyword_check(b.constData(), b.size());
    for (QChar c : name) plain = plain && identPart(c);
    if (plain && !name[0].isDigit()) return name;
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
  }

  // The counterpart of unquoted() for SQLite: a single quote inside is doubled, so it's is written
  // as 'it''s'.
  static QString literal(const QString& v) {
    QString out = QStringLiteral("'");
    for (QChar c : v) {
      if (c == QLatin1Char('\'')) out += QLatin1Char('\'');
      out += c;
    }
    return out + QLatin1Char('\'');
  }

  // ---- resolution

  K columnKind(const Expr* col, Scope* scope) {
    // Searches from the innermost select outwards and takes the first match. Within one level the
    // tables come before the select-list aliases.
    for (Scope* s = scope; s; s = s->parent) {
      if (!s->from) continue;
      for (FromItem& f : *s->from) {
        if (!col->q.isEmpty()) {
          // An alias hides the table's own name, as in SQL: after "orders o" a column can be
          // qualified with o but not with orders.
          const QString& label = f.alias.isEmpty() ? f.table : f.alias;
          if (label.compare(col->q, Qt::CaseInsensitive) != 0) continue;
        }
        if (f.info) {
          const int i = f.info->find(col->s);
          if (i >= 0) return kindOf(f.info->kinds[i]);
        } else if (f.sub) {
          // A subselect's columns are known by their alias, or by the column name where an item is
          // a plain column without one. Their kinds are there already, because resolveSelect()
          // handles the FROM list first.
          for (const Item& it : f.sub->items)
            if (it.alias.compare(col->s, Qt::CaseInsensitive) == 0 ||
                (it.alias.isEmpty() && it.e->t == Expr::Col && it.e->s.compare(col->s, Qt::CaseInsensitive) == 0))
              return it.e->kind;
        }
        // The qualifier named this table but the column was not found in it. The search stops
        // here, so that a table of the same name in an outer select does not answer instead.
        if (!col->q.isEmpty()) return K::Unknown;
      }
      // A select-list alias (ORDER BY yxq).
      if (col->q.isEmpty() && s->sel)
        for (const Item& it : s->sel->items)
          if (it.e && it.alias.compare(col->s, Qt::CaseInsensitive) == 0) return it.e->kind;
    }
    return K::Unknown;
  }

  void resolveSelect(Select& s, Scope* parent) {
    for (FromItem& f : s.from) {
      // A subselect in FROM gets the outer parent as its scope, not this select's, so it does not
      // see the tables standing beside it.
      if (f.sub)
        resolveSelect(*f.sub, parent);
      else
        f.info = schema_.table(f.table);
    }
    Scope scope{&s, &s.from, parent};
    // Items first without aliases in view, so that ORDER BY sees their kinds.
    Select* keep = scope.sel;
    scope.sel = nullptr;
    for (Item& it : s.items)
      if (it.e->t != Expr::Star) resolve(it.e, &scope);
    scope.sel = keep;
    if (s.where) resolve(s.where, &scope);
    for (ExprP& g : s.group) resolve(g, &scope);
    if (s.having) resolve(s.having, &scope);
    for (auto& o : s.order) resolve(o.first, &scope);
  }

  // NULL takes on the kind of the other side, and two different kinds give Unknown. That makes
  // Null the neutral start when a whole argument list is combined.
  static K combine(K a, K b) {
    if (a == K::Null) return b;
    if (b == K::Null) return a;
    return a == b ? a : K::Unknown;
  }

  void resolve(ExprP& e, Scope* scope) {
    // Children come first, since every rule below reads their kinds or their rewritten form. The
    // node is passed as a reference to its owning pointer because resolveFunc() and resolveBin()
    // may put another node in its place.
    for (ExprP& c : e->a)
      if (c) resolve(c, scope);
    // The current scope becomes the parent of the subselect, which is how its conditions find the
    // columns of the outer query.
    if (e->sub) resolveSelect(*e->sub, scope);
    switch (e->t) {
      case Expr::Num:
        e->kind = K::Number;
        break;
      case Expr::Str:
        e->kind = e->dateLit ? K::Date : K::Text;
        break;
      case Expr::Null:
        e->kind = K::Null;
        break;
      case Expr::Bool:
        e->kind = K::Bool;
        break;
      case Expr::Col:
        e->kind = columnKind(e.get(), scope);
        break;
      case Expr::Star:
        break;
      case Expr::Paren:
        e->kind = e->a[0]->kind;
        break;
      case Expr::Neg:
        e->kind = K::Number;
        break;
      case Expr::Not:
      case Expr::In:
      case Expr::IsNull:
      case Expr::Like:
      case Expr::Between:
      case Expr::Exists:
        e->kind = K::Bool;
        break;
      case Expr::Sub:
        e->kind = e->sub->items.empty() || e->sub->items[0].e->t == Expr::Star ? K::Unknown : e->sub->items[0].e->kind;
        break;
      case Expr::Func:
        resolveFunc(e);
        break;
      case Expr::Bin:
        resolveBin(e);
        break;
    }
  }

  void resolveFunc(ExprP& e) {
    // f refers into the node e owns. A branch that replaces e must return at once, as those below
    // do, because f dangles from then on.
    const QString& f = e->s;
    const size_t n = e->a.size();
    if ((f == QLatin1String("isnull") && n == 1)) {
      auto r = std::make_unique<Expr>(Expr::IsNull);
      r->a.push_back(std::move(e->a[0]));
      r->kind = K::Bool;
      e = std::move(r);
      return;
    }
    if (f == QLatin1String("iif") && n == 3) {
      const Expr* c = unparen(e->a[0].get());
      // The condition is resolved before this point, so isnull(x) is already an IsNull node and "x
      // is null" takes the same path. x must be the same in both places: iif(isnull(a),0,a)
      // becomes coalesce(a, 0), while iif(isnull(a),0,b) stays an iif.
      if (c->t == Expr::IsNull && !c->neg && same(c->a[0].get(), e->a[2].get())) {
        // iif(isnull(x),v,x) is coalesce(x,v)
        auto r = std::make_unique<Expr>(Expr::Func);
        r->s = QStringLiteral("coalesce");
        r->a.push_back(std::move(e->a[2]));
        r->a.push_back(std::move(e->a[1]));
        r->kind = combine(r->a[0]->kind, r->a[1]->kind);
        e = std::move(r);
        return;
      }
      e->kind = combine(e->a[1]->kind, e->a[2]->kind);
      return;
    }
    if ((f == QLatin1String("isnull") || f == QLatin1String("nz")) && n == 2) e->s = QStringLiteral("coalesce");
    if (f == QLatin1String("len") && n == 1) e->s = QStringLiteral("length");  // characters of a text
    if (e->s == QLatin1String("coalesce")) {
      // Starting from Null lets the first argument with a kind decide: coalesce(NULL, 'a') is
      // Text, and a Text with a Number gives Unknown.
      K k = K::Null;
      for (auto& a : e->a) k = combine(k, a->kind);
      e->kind = k;
      return;
    }
    // The result kinds of the functions with a fixed one. A function in none of the lists keeps
    // the kind Unknown, which leads to run-time arithmetic and to comparison without regard to
    // case.
    static const char* const text[] = {"cstr", "format", "jet_yyyymm", "jet_yyyymmdd", "ucase", "lcase", "trim"};
    static const char* const number[] = {"cint", "clng", "cdbl", "year", "month", "day", "datediff",
                                         "count", "round", "abs", "sum", "avg", "len"};
    static const char* const date[] = {"cdate", "dateadd"};
    for (const char* x : text)
      if (f == QLatin1String(x)) e->kind = K::Text;
    for (const char* x : number)
      if (f == QLatin1String(x)) e->kind = K::Number;
    for (const char* x : date)
      if (f == QLatin1String(x)) e->kind = K::Date;
    if ((f == QLatin1String("max") || f == QLatin1String("min")) && n == 1) e->kind = e->a[0]->kind;
    // DateDiff("d", ...) and DateAdd(d, ...): an interval written as a bare name is its text.
    if ((f == QLatin1String("datediff") || f == QLatin1String("dateadd")) && n >= 1 && e->a[0]->t == Expr::Col &&
        e->a[0]->q.isEmpty()) {
      // In DateAdd(d, 1, x) the parser took d for a column. As a text it is printed as 'd' in
      // quotes, and since it has no literal ordinal it does not become a parameter.
      e->a[0]->t = Expr::Str;
      e->a[0]->kind = K::Text;
    }
  }

  void resolveBin(ExprP& e) {
    const QString& op = e->s;
    // l and r are plain pointers into e and op refers to its text, so each branch that replaces e
    // returns right away.
    Expr* l = e->a[0].get();
    Expr* r = e->a[1].get();
    if (op == QLatin1String("+")) {
      // The yyyymm and yyyymmdd texts built from year, month and day: one function call each.
      if (const Expr* x = yearPart(l)) {
        // X is needed once in the result, so the year's copy is moved into the new call and the
        // copies in the month part go away with the old node. same() has pinned the literals
        // inside X, so dropping those copies stays tied to their values.
        const Expr* x2 = twoDigitPart(r, "month");
        if (x2 && same(x, x2)) {
          auto f = std::make_unique<Expr>(Expr::Func);
          f->s = QStringLiteral("jet_yyyymm");
          f->a.push_back(steal(e->a[0], x));
          f->kind = K::Text;
          e = std::move(f);
          return;
        }
      }
      const Expr* lu = unparen(l);
      // For year + month + day the tree is (year + month) + day and the left side is resolved
      // first. cstr(year(d)) with the month part is jet_yyyymm(d) by now, and adding the matching
      // day part gives jet_yyyymmdd(d).
      if (lu->t == Expr::Func && lu->s == QLatin1String("jet_yyyymm")) {
        const Expr* x2 = twoDigitPart(r, "day");
        if (x2 && same(lu->a[0].get(), x2)) {
          auto f = std::make_unique<Expr>(Expr::Func);
          f->s = QStringLiteral("jet_yyyymmdd");
          f->a.push_back(steal(e->a[0], lu->a[0].get()));
          f->kind = K::Text;
          e = std::move(f);
          return;
        }
      }
      // '+' means different things by kind: two texts are joined, a date and a number give a later
      // date, two numbers or yes/no values are added. With NULL on one side the result is NULL
      // whatever the other is, so the plain operator does.
      const K a = l->kind, b = r->kind;
      if (a == K::Null || b == K::Null) {
        e->mode = Expr::Plain;
        e->kind = K::Null;
      } else if (a == K::Text && b == K::Text) {
        e->mode = Expr::Concat;
        e->kind = K::Text;
      } else if (a == K::Date && (b == K::Number || b == K::Bool)) {
        e->mode = Expr::DatePlusL;
        e->kind = K::Date;
      } else if ((a == K::Number || a == K::Bool) && b == K::Date) {
        e->mode = Expr::DatePlusR;
        e->kind = K::Date;
      } else if ((a == K::Number || a == K::Bool) && (b == K::Number || b == K::Bool)) {
        e->mode = Expr::Plain;
        e->kind = K::Number;
      } else {
        // Reached by an Unknown side and by mixtures such as a text with a number. The choice is
        // left to jet_add, which is given both values when the statement runs.
        e->mode = Expr::RuntimeAdd;
        e->kind = K::Unknown;
      }
    } else if (op == QLatin1String("-")) {
      const K a = l->kind, b = r->kind;
      if (a == K::Date && (b == K::Number || b == K::Bool)) {
        e->mode = Expr::DateMinus;
        e->kind = K::Date;
      } else if (a == K::Date && b == K::Date) {
        e->mode = Expr::DateDays;
        e->kind = K::Number;
      } else if ((a == K::Number || a == K::Bool || a == K::Null) && (b == K::Number || b == K::Bool || b == K::Null)) {
        // mode keeps its default Plain here, which prints an ordinary subtraction; a NULL side
        // then makes the result NULL.
        e->kind = K::Number;
      } else {
        e->mode = Expr::RuntimeSub;
        e->kind = K::Unknown;
      }
    } else if (op == QLatin1String("&")) {
      e->kind = K::Text;
    } else if (op == QLatin1String("*") || op == QLatin1String("/") || op == QLatin1String("\\") ||
               op == QLatin1String("mod")) {
      e->kind = K::Number;
    } else {
      e->kind = K::Bool;
    }
  }

  // ---- printing

  // A value written into a column of the given kind: dates are normalised to the stored form.
  QString written(const Expr* e, ColumnKind target, Scope* scope) {
    // A text literal is normalised during translation, or by liftedValue() when it is bound, so it
    // costs nothing per row. Other expressions get a jet_date() call unless their kind is already
    // Date or Null.
    if (target == ColumnKind::Date) {
      const Expr* u = unparen(e);
      // Blank text is written as NULL, not as an empty text. The text given here and the
      // WrittenDate case of liftedValue() must yield the same value, since the choice between them
      // hangs just on whether the literal is lifted.
      if (u->t == Expr::Str)
        return lifted(u, LiftedAs::WrittenDate,
                      u->s.trimmed().isEmpty() ? QStringLiteral("NULL") : literal(datetext::normalize(u->s.trimmed())));
      if (e->kind != K::Date && e->kind != K::Null)
        return QStringLiteral("jet_date(") + print(e, scope) + QLatin1Char(')');
    }
    return print(e, scope);
  }

  // Jet compares text without regard to case. A table's text column carries NOCASE from the
  // schema and SQLite applies it; any other text expression (a function result such as the
  // coalesce of iif(isnull(x),'',x), a joined text, a literal) would compare as binary, so a
  // comparison of two such expressions is given the collation explicitly. A column on either
  // side decides by its own collation, which also keeps its index usable.
  static bool needsNoCase(const Expr* l, const Expr* r) {
    // Unknown counts as text because it may turn out to be one at run time. r is null for a sort
    // or group key and for the tested value of IN and BETWEEN, where one expression decides.
    auto textish = [](const Expr* e) { return e->kind == K::Text || e->kind == K::Unknown; };
    if (unparen(l)->t == Expr::Col || (r && unparen(r)->t == Expr::Col)) return false;
    return textish(l) || (r && textish(r));
  }

  // An operand printed with the NOCASE collation; the operand is bracketed unless it prints as
  // one unit, since COLLATE binds tighter than any operator.
  QString withNoCase(const QString& printed, const Expr* e) {
    // Bin counts as one unit because printBin() puts brackets around each result or returns a
    // function call. A new branch there has to keep to this, or COLLATE would bind to its last
    // operand alone.
    const Expr::T t = e->t;
    const bool unit = t == Expr::Func || t == Expr::Str || t == Expr::Num || t == Expr::Paren || t == Expr::Bin ||
                      t == Expr::Sub || t == Expr::Col;
    return (unit ? printed : QLatin1Char('(') + printed + QLatin1Char(')')) + QStringLiteral(" COLLATE NOCASE");
  }

  // A sort or group key: a text expression other than a column sorts without regard to case.
  QString key(const Expr* e, Scope* scope) {
    const QString p = print(e, scope);
    return needsNoCase(e, nullptr) ? withNoCase(p, e) : p;
  }

  // One side of a comparison, printed to compare the way Jet does with the other side.
  QString compared(const Expr* e, const Expr* other, Scope* scope) {
    // other is the opposite side and decides how a literal in e is read. For a text against -5 the
    // result is '-5' in quotes; for a date against a text literal, the literal is brought to the
    // stored form, so that both sides are written alike.
    const Expr* u = unparen(e);
    if (other->kind == K::Text && isNumLiteral(e)) {
      // A number compared with text compares as text (a built yyyymm text = 202501).
      const Expr* num = u->t == Expr::Neg ? unparen(u->a[0].get()) : u;
      const bool neg = u->t == Expr::Neg;
      return lifted(num, neg ? LiftedAs::NegNumberText : LiftedAs::NumberText,
                    literal((neg ? QStringLiteral("-") : QString()) + num->s));
    }
    if (other->kind == K::Date && u->t == Expr::Str && !u->dateLit)
      return lifted(u, LiftedAs::DateText, literal(datetext::normalize(u->s)));
    return print(e, scope);
  }

  QString printSelect(Select& s, bool rowid) {
    QString out = QStringLiteral("SELECT ");
    if (s.distinct) out += QStringLiteral("DISTINCT ");
    // Scopes of a select are rebuilt for printing: the tree already carries the kinds.
    Scope scope{&s, &s.from, nullptr};
    // The kinds are taken over and the member cleared before anything is printed, so that a
    // subselect inside an item or in FROM does not apply the insert's column kinds to its own
    // items.
    const std::vector<ColumnKind>* targets = targets_;
    targets_ = nullptr;
    for (size_t i = 0; i < s.items.size(); ++i) {
      const Item& it = s.items[i];
      if (i) out += QStringLiteral(", ");
      if (it.e->t == Expr::Star) {
        out += it.e->q.isEmpty() ? QStringLiteral("*") : ident(it.e->q) + QStringLiteral(".*");
        continue;
      }
      // An item without a name is named by its text: its literals stay in it.
      if (it.alias.isEmpty()) ++noLift_;
      if (targets && i < targets->size())
        out += written(it.e.get(), (*targets)[i], &scope);
      else
        out += print(it.e.get(), &scope);
      if (it.alias.isEmpty()) --noLift_;
      if (!it.alias.isEmpty()) out += QStringLiteral(" AS ") + ident(it.alias);
    }
    if (rowid) {
      // rowid is true just for an editable select, which has exactly one FROM entry. The alias has
      // to be used when there is one, because SQLite then no longer knows the table by its own
      // name.
      const FromItem& f = s.from[0];
      out += QStringLiteral(", ") + ident(f.alias.isEmpty() ? f.table : f.alias) + QStringLiteral("._rowid_");
    }
    if (!s.from.empty()) {
      out += QStringLiteral(" FROM ");
      for (size_t i = 0; i < s.from.size(); ++i) {
        const FromItem& f = s.from[i];
        if (i) out += QStringLiteral(", ");
        out += f.sub ? QLatin1Char('(') + printSelect(*f.sub, false) + QLatin1Char(')') : ident(f.table);
        if (!f.alias.isEmpty()) out += QLatin1Char(' ') + ident(f.alias);
      }
    }
    if (s.where) out += QStringLiteral(" WHERE ") + print(s.where.get(), &scope);
    // A number as a sort or group key is a column's position.
    ++noLift_;
    if (!s.group.empty()) {
      out += QStringLiteral(" GROUP BY ");
      for (size_t i = 0; i < s.group.size(); ++i)
        out += (i ? QStringLiteral(", ") : QString()) + key(s.group[i].get(), &scope);
    }
    // Lowered again for HAVING, where a number is an ordinary value and may be a parameter; in
    // GROUP BY and ORDER BY a bound 2 would no longer mean the second column.
    --noLift_;
    if (s.having) out += QStringLiteral(" HAVING ") + print(s.having.get(), &scope);
    if (!s.order.empty()) {
      ++noLift_;
      out += QStringLiteral(" ORDER BY ");
      for (size_t i = 0; i < s.order.size(); ++i) {
        out += (i ? QStringLiteral(", ") : QString()) + key(s.order[i].first.get(), &scope);
        if (s.order[i].second) out += QStringLiteral(" DESC");
      }
      --noLift_;
    }
    // TOP stands at the front in Jet, but LIMIT has to come after ORDER BY, so that the rows are
    // cut off in sorted order.
    if (s.top >= 0) out += QStringLiteral(" LIMIT ") + QString::number(s.top);
    return out;
  }

  static QString funcName(const QString& f) {
    // These names go to functions with the prefix jet_, which the connection has to provide. Other
    // names pass unchanged, among them jet_yyyymm and jet_yyyymmdd, which resolveBin() has already
    // put in their final form.
    static const char* const mapped[] = {"cstr", "cint", "clng", "cdbl", "cdate", "year", "month", "day",
                                         "datediff", "dateadd", "format", "round"};
    for (const char* m : mapped)
      if (f == QLatin1String(m)) return QStringLiteral("jet_") + f;
    return f;
  }

  QString print(const Expr* e, Scope* scope) {
    switch (e->t) {
      case Expr::Num:
        return lifted(e, LiftedAs::Number, e->s);
      case Expr::Str:
        return lifted(e, LiftedAs::Text, literal(e->s));
      case Expr::Null:
        return QStringLiteral("NULL");
      case Expr::Bool:
        return e->s;
      case Expr::Col:
        return e->q.isEmpty() ? ident(e->s) : ident(e->q) + QLatin1Char('.') + ident(e->s);
      case Expr::Star:
        return e->q.isEmpty() ? QStringLiteral("*") : ident(e->q) + QStringLiteral(".*");
      case Expr::Paren:
        return QLatin1Char('(') + print(e->a[0].get(), scope) + QLatin1Char(')');
      case Expr::Neg:
        // The brackets are needed for a sign before a sign: a doubled minus is printed as -(-(5)),
        // while "--5" would start an SQL comment.
        return QStringLiteral("-(") + print(e->a[0].get(), scope) + QLatin1Char(')');
      case Expr::Not:
        return QStringLiteral("NOT (") + print(e->a[0].get(), scope) + QLatin1Char(')');
      case Expr::IsNull:
        return QLatin1Char('(') + print(e->a[0].get(), scope) +
               (e->neg ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
      case Expr::Like: {
        // A pattern given as text lets SQLite use an index for its fixed start.
        ++noLift_;
        const QString out = QLatin1Char('(') + print(e->a[0].get(), scope) +
                            (e->neg ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) +
                            print(e->a[1].get(), scope) + QLatin1Char(')');
        --noLift_;
        return out;
      }
      case Expr::Between:
        // Both bounds are read against the tested value, so a text literal beside a date is
        // normalised and a number beside a text becomes a text.
        return QLatin1Char('(') + comparedSubject(e, scope) +
               (e->neg ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) +
               compared(e->a[1].get(), e->a[0].get(), scope) + QStringLiteral(" AND ") +
               compared(e->a[2].get(), e->a[0].get(), scope) + QLatin1Char(')');
      case Expr::Exists:
        return QStringLiteral("EXISTS (") + printSelect(*e->sub, false) + QLatin1Char(')');
      case Expr::Sub:
        return QLatin1Char('(') + printSelect(*e->sub, false) + QLatin1Char(')');
      case Expr::In: {
        // Child 0 is the tested value, which is why the list below starts at index 1.
        QString out = QLatin1Char('(') + comparedSubject(e, scope) + (e->neg ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("));
        if (e->sub) {
          out += printSelect(*e->sub, false);
        } else {
          for (size_t i = 1; i < e->a.size(); ++i)
            out += (i > 1 ? QStringLiteral(", ") : QString()) + compared(e->a[i].get(), e->a[0].get(), scope);
        }
        return out + QStringLiteral("))");
      }
      case Expr::Func: {
        QString out = funcName(e->s) + QLatin1Char('(');
        if (e->distinct) out += QStringLiteral("DISTINCT ");
        for (size_t i = 0; i < e->a.size(); ++i) out += (i ? QStringLiteral(", ") : QString()) + print(e->a[i].get(), scope);
        return out + QLatin1Char(')');
      }
      case Expr::Bin:
        return printBin(e, scope);
    }
    return QString();
  }

  QString printBin(const Expr* e, Scope* scope) {
    const Expr* l = e->a[0].get();
    const Expr* r = e->a[1].get();
    const QString& op = e->s;
    auto p = [&](const Expr* x) { return print(x, scope); };
    if (op == QLatin1String("+")) {
      switch (e->mode) {
        case Expr::Concat:
          // "||" gives NULL when either side is NULL, whereas the '&' operator further down turns
          // a NULL side into an empty text.
          return QLatin1Char('(') + p(l) + QStringLiteral(" || ") + p(r) + QLatin1Char(')');
        case Expr::DatePlusL:
          return QStringLiteral("jet_dateplus(") + p(l) + QStringLiteral(", ") + p(r) + QLatin1Char(')');
        case Expr::DatePlusR:
          // jet_dateplus takes the date first, so the sides change places for "3 + date".
          return QStringLiteral("jet_dateplus(") + p(r) + QStringLiteral(", ") + p(l) + QLatin1Char(')');
        case Expr::RuntimeAdd:
          return QStringLiteral("jet_add(") + p(l) + QStringLiteral(", ") + p(r) + QLatin1Char(')');
        default:
          return QLatin1Char('(') + p(l) + QStringLiteral(" + ") + p(r) + QLatin1Char(')');
      }
    }
    if (op == QLatin1String("-")) {
      switch (e->mode) {
        case Expr::DateMinus:
          // Subtracting days is adding their negative. The brackets keep an operand that itself
          // starts with a minus from forming a comment.
          return QStringLiteral("jet_dateplus(") + p(l) + QStringLiteral(", -(") + p(r) + QStringLiteral("))");
        case Expr::DateDays:
          // The sides change places because the function counts from its second argument to its
          // third: a - b is the number of days from b to a.
          return QStringLiteral("jet_datediff('d', ") + p(r) + QStringLiteral(", ") + p(l) + QLatin1Char(')');
        case Expr::RuntimeSub:
          return QStringLiteral("jet_sub(") + p(l) + QStringLiteral(", ") + p(r) + QLatin1Char(')');
        default:
          return QLatin1Char('(') + p(l) + QStringLiteral(" - ") + p(r) + QLatin1Char(')');
      }
    }
    if (op == QLatin1String("/")) {
      // Jet divides as real numbers; SQLite would divide two integers as integers.
      return QStringLiteral("(CAST(") + p(l) + QStringLiteral(" AS REAL) / ") + p(r) + QLatin1Char(')');
    }
    if (op == QLatin1String("\\"))
      return QStringLiteral("(CAST(") + p(l) + QStringLiteral(" AS INTEGER) / CAST(") + p(r) + QStringLiteral(" AS INTEGER))");
    if (op == QLatin1String("mod")) return QLatin1Char('(') + p(l) + QStringLiteral(" % ") + p(r) + QLatin1Char(')');
    if (op == QLatin1String("&"))
      return QStringLiteral("(coalesce(jet_cstr(") + p(l) + QStringLiteral("), '') || coalesce(jet_cstr(") + p(r) +
             QStringLiteral("), ''))");
    if (op == QLatin1String("and") || op == QLatin1String("or"))
      return QLatin1Char('(') + p(l) + QLatin1Char(' ') + op.toUpper() + QLatin1Char(' ') + p(r) + QLatin1Char(')');
    // Comparisons.
    QString right = compared(r, l, scope);
    // An explicit COLLATE on one side governs the whole comparison in SQLite, so the right side
    // alone gets it. 'a' = 'b' with lifting becomes (?2 = ?1 COLLATE NOCASE): the right side was
    // printed first and took number 1.
    if (needsNoCase(l, r)) right = withNoCase(right, r);
    return QLatin1Char('(') + compared(l, r, scope) + QLatin1Char(' ') + op + QLatin1Char(' ') + right + QLatin1Char(')');
  }

  // The tested value of IN and BETWEEN: SQLite compares with its collation, so a text
  // expression that is no column gets NOCASE.
  QString comparedSubject(const Expr* e, Scope* scope) {
    const Expr* x = e->a[0].get();
    const QString p = print(x, scope);
    bool text = needsNoCase(x, nullptr);
    // Even a tested value that is no text, such as year(x), gets the collation when a listed value
    // or bound is a text. A column is left alone, since its own collation applies. For IN over a
    // select there is no list, so the tested value alone decides.
    for (size_t i = 1; i < e->a.size() && !text && unparen(x)->t != Expr::Col; ++i)
      text = e->a[i]->kind == K::Text;
    return text ? withNoCase(p, x) : p;
  }
};

}  // namespace

namespace {
// The value of a literal as the tree holds it (a date in the stored form); false when a date
// literal is no date.
bool literalValue(Tok type, QStringView text, QChar quote, QString* value) {
  // Has to agree with what Parser::primary() puts into the tree, because a value obtained here is
  // bound in place of the one the parser saw. quote matters for texts alone.
  if (type == Tok::DateLit) {
    datetext::Stamp st;
    if (!datetext::parse(text.toString(), &st)) return false;
    *value = datetext::toStored(st);
  } else {
    *value = type == Tok::String ? unquoted(text, quote) : text.toString();
  }
  return true;
}

// The values of the literals of the tokens, in order; false when a date literal is no date.
bool literalValues(const std::vector<Token>& toks, QStringList* values) {
  for (const Token& t : toks) {
    // Tokens that are no literals are skipped, so the position of a value in the list equals the
    // token's ordinal.
    if (t.lit < 0) continue;
    // The token holds a text literal's value already.
    QString value = t.text;
    if (t.type == Tok::DateLit && !literalValue(t.type, t.text, QChar(), &value)) return false;
    values->push_back(value);
  }
  return true;
}
}  // namespace

std::shared_ptr<const Translation> translateJet(const QString& jetSql, SchemaSource& schema, bool lift) {
  try {
    std::vector<Token> toks = tokenize(jetSql);
    QStringList values;
    if (!literalValues(toks, &values)) lift = false;  // the parser reports the bad date
    int literals = 0;
    // Counted before the tokens are moved into the parser. The translator sizes its per-literal
    // record by this number and indexes it with the ordinals.
    for (const Token& t : toks) literals += t.lit >= 0;
    Parser parser(std::move(toks));
    Statement st = parser.statement();
    auto t = Translator(schema, lift, literals).run(st);
    // Kept parallel to pinnedLits: entry n holds the value of the literal whose ordinal is entry n
    // there. The translation holds for another statement of this shape just when its values at
    // these ordinals are the same.
    for (int lit : t->pinnedLits) t->pinnedValues.push_back(values.value(lit));
    return t;
  } catch (const Untranslatable& u) {
    // Failures to read the statement reach the caller as an Error that carries the reason and the
    // original text. Other exceptions, for instance from the schema source, pass through
    // unchanged.
    throw Error(QStringLiteral("无法翻译的SQL语句：%1").arg(u.why), jetSql);
  }
}

bool statementShape(const QString& jetSql, QString* key, QStringList* literals) {
  // Every token adds its type and a separator to its text.
  key->reserve(jetSql.size() * 3 + 2);
  bool readable = true;
  try {
    scan(jetSql, [&](Tok type, QStringView text, int pos) {
      // Type digit, text and separator are written for each token, and a literal leaves out its
      // text. "a = 5" and "a = 6" share a key, while "a = '5'" differs by the type digit. Spacing
      // does not count, but the case of names does.
      key->append(QChar(u'0' + static_cast<int>(type)));
      if (isLiteral(type)) {
        QString value;
        // The scan goes on after a bad date, but the function then returns false. key and literals
        // are appended to as it runs, so they should come in empty, and their contents mean
        // nothing after false.
        if (readable && !literalValue(type, text, jetSql[pos], &value)) readable = false;
        literals->push_back(value);
      } else {
        key->append(text);
      }
      key->append(QChar(0x1f));
    });
  } catch (const Untranslatable&) {
    return false;
  }
  if (!readable) return false;
  key->append(QChar(u'0' + static_cast<int>(Tok::End)));
  key->append(QChar(0x1f));
  return true;
}

QVariant liftedValue(LiftedAs as, const QString& literal) {
  // Yields the value the inlined text would have had, so that a statement behaves alike whether
  // its literals are bound or written out. A change to how lifted() is called for one of these
  // cases needs the same change here.
  switch (as) {
    case LiftedAs::Number: {
      // As SQLite reads a number written in the text: whole numbers that fit are integers.
      bool ok = false;
      // 5 is bound as an integer, 5.0 and 5e0 as real numbers. A whole number beyond 64 bits fails
      // the conversion and falls through to the real number below.
      if (!literal.contains(QLatin1Char('.')) && !literal.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        const qlonglong i = literal.toLongLong(&ok);
        if (ok) return QVariant(i);
      }
      return QVariant(literal.toDouble());
    }
    case LiftedAs::Text:
      return QVariant(literal);
    case LiftedAs::NumberText:
      return QVariant(literal);
    case LiftedAs::NegNumberText:
      return QVariant(QLatin1Char('-') + literal);
    case LiftedAs::DateText:
      return QVariant(datetext::normalize(literal));
    case LiftedAs::WrittenDate: {
      const QString t = literal.trimmed();
      // The null value for a blank text matches the NULL that written() puts into the statement in
      // the same case.
      return t.isEmpty() ? QVariant() : QVariant(datetext::normalize(t));
    }
  }
  return QVariant();
}

}  // namespace db
