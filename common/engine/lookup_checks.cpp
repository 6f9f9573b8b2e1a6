/*
 * Turns typed text into numbers and tells the user when a field cannot be accepted. NumberOfText
 * is the one reader: the amount, whole-number, refusal and check functions all build on it, so
 * they agree on what counts as a number. The refusal functions only return a message, empty when
 * the text is fine, while the Check functions show theirs through ui::info. The rest tidies date
 * parts and switches controls through small interfaces that the forms implement.
 */
#include "common/engine/lookup_checks.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "platform/ui/dialogs.h"

namespace {

// A thousands group must follow a leading group of 1-3 digits that does not start with 0: in
// "0,588" or "-0,250" the comma was typed for the point, and reading 588 would be a thousand-fold.
bool groupsLead(const QString& text, const QLocale& locale) {
  const QString group = locale.groupSeparator();
  const qsizetype first = group.isEmpty() ? -1 : text.indexOf(group);
  if (first < 0) return true;
  QStringView lead = QStringView(text).left(first);
  // One leading sign is set aside so that the digits behind it are judged: "-0,250" leaves the
  // lead "0" and is refused, "-1,000" leaves "1" and passes.
  for (const QString& sign : {locale.negativeSign(), locale.positiveSign()})
    if (!sign.isEmpty() && lead.startsWith(sign)) {
      lead = lead.mid(sign.size());
      break;
    }
  if (lead.isEmpty() || lead.size() > 3 || lead.startsWith(locale.zeroDigit())) return false;
  return std::all_of(lead.begin(), lead.end(), [](QChar c) { return c.isDigit(); });
}

double readIn(const QString& text, const QLocale& locale, bool* ok) {
  const double value = locale.toDouble(text, ok);
  // The grouping rule runs for each locale tried; otherwise "0,588", refused in the first reading,
  // could come back as 588 from the second. Where the comma is the decimal sign, the text has no
  // group separator and reads as 0.588.
  if (*ok && !groupsLead(text, locale)) *ok = false;
  return *ok ? value : 0.0;
}

}  // namespace

double NumberOfText(const QString& text, bool* ok) {
  const QString t = text.trimmed();
  bool good = true;
  double value = 0;
  if (!t.isEmpty()) {
    value = readIn(t, QLocale(), &good);
    // The plain form is tried only after the user's locale has failed, so the locale's meaning
    // wins for a text both could read.
    if (!good) value = readIn(t, QLocale::c(), &good);
  }
  // Beyond what an amount can hold is no number a window keeps either.
  good = good && Money::holds(value);
  if (ok) *ok = good;
  return good ? value : 0.0;
}

Money AmountOfText(const QString& text, bool* ok) {
  bool good = false;
  const double value = NumberOfText(text, &good);
  if (ok) *ok = good;
  return good ? Money::fromYuan(value) : Money();
}

double WholeNumberOfText(const QString& text, bool* ok) {
  bool good = false;
  const double value = NumberOfText(text, &good);
  // Only the value counts, not how it was typed: "12.0" passes and "2.5" does not. Blank text
  // passes as 0 and negative whole numbers pass too, so a caller needing a positive count must
  // check that itself.
  good = good && value == std::trunc(value);
  if (ok) *ok = good;
  return good ? value : 0.0;
}

QString NumberText(double value) {
  // The shortest digits that read back as the same double; a negative zero is plain 0.
  if (value == 0) return QStringLiteral("0");
  return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString BoxName(const QString& caption) {
  QString name = caption.trimmed();
  while (name.endsWith(QStringLiteral("：")) || name.endsWith(QLatin1Char(':'))) name.chop(1);
  // The second trim removes a blank that stood before the colon, so "租金 ：" also gives "租金".
  return name.trimmed();
}

QString NotNumberMessage(const QString& caption) { return BoxName(caption) + QStringLiteral("输入不正确,请输入数值型!"); }

QString CountRefusal(const QString& text, const QString& caption) {
  bool number = false, whole = false;
  // The text is read both ways to tell the two refusals apart: "2.5" is a number but not whole,
  // "abc" is neither.
  NumberOfText(text, &number);
  WholeNumberOfText(text, &whole);
  if (whole) return QString();
  return number ? BoxName(caption) + QStringLiteral("输入不正确,请输入整数!") : NotNumberMessage(caption);
}

QString NumberRefusal(const QString& text, const QString& caption, bool whole) {
  if (whole) return CountRefusal(text, caption);
  bool number = false;
  NumberOfText(text, &number);
  return number ? QString() : NotNumberMessage(caption);
}

bool CheckNumeric(const QString& text) {
  bool ok = false;
  AmountOfText(text, &ok);
  if (!ok) ui::info(QStringLiteral("输入不正确,请输入数值型!"));
  return ok;
}

bool CheckNotEmpty(const QString& value, const QString& label) {
  if (!value.trimmed().isEmpty()) return true;
  ui::info(label + QStringLiteral("不能为空!"));
  return false;
}

bool CheckAllNotEmpty(const QStringList& values, const QStringList& labels) {
  // Stops at the first blank value. A value without a label of its own is still checked, and its
  // message then names no field.
  for (int i = 0; i < values.size(); ++i)
    if (!CheckNotEmpty(values[i], i < labels.size() ? labels[i] : QString())) return false;
  return true;
}

void NormalizeDateText(int kind, const QString& text, bool split, QString& result) {
  auto widen = [](const QString& part, int width, const char* prefix) {
    // Only a part of exactly the given width gets the prefix, so "2009" and "07" stay as they are,
    // and so does an empty part.
    return part.size() == width ? QLatin1String(prefix) + part : part;
  };
  if (split) {
    QString rest = text;
    auto take = [&rest]() {
      const int dash = rest.indexOf(QLatin1Char('-'));
      // Without a dash the part is empty and rest is left whole for the day.
      const QString part = dash < 0 ? QString() : rest.left(dash);
      if (dash >= 0) rest = rest.mid(dash + 1);
      return part;
    };
    // Year and month are taken in separate statements because each take() shortens rest, and the
    // operands of one + expression have no fixed order. "09-7-5" gives "2009", "07" and a rest of
    // "5", hence "20090705". Nothing here checks that the result is a real date.
    const QString year = widen(take(), 2, "20");
    const QString month = widen(take(), 1, "0");
    result = year + month + widen(rest, 1, "0");
    return;
  }
  if (kind == 0) result = widen(text, 2, "20");
  else if (kind == 1) result = widen(text, 1, "0");
}

void ToggleEditControls(const std::vector<ToggleableControl*>& controls, bool matchingOnly,
                        int currentFunctionCode) {
  // Each control is flipped from its own state, not set to a common one, so a mixed group stays
  // mixed. The pointers must not be null, and a control listed twice ends up unchanged.
  for (ToggleableControl* c : controls)
    if (!matchingOnly || c->tag() == currentFunctionCode) c->setEnabled(!c->isEnabled());
}

void EnablePopupItems(PopupItems& menu, bool enabled) {
  for (int i = 0; i < menu.itemCount(); ++i) menu.setItemEnabled(i, enabled);
}
