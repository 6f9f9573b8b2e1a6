/*
 * Turns a cell, as the workbook readers deliver it, into what an import can use: a text, a number,
 * a column name or the reason why it has no usable value. The functions depend on the cell types
 * the readers choose, and cellProblem() also on the exponent form that cellText() gives to long
 * numbers.
 */
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

#include "platform/office/workbook.h"

namespace office {

namespace {

bool isErrorValue(const QString& text) {
  static const QStringList kErrors = {
      QStringLiteral("#NULL!"), QStringLiteral("#DIV/0!"), QStringLiteral("#VALUE!"),       QStringLiteral("#REF!"),
      QStringLiteral("#NAME?"), QStringLiteral("#NUM!"),   QStringLiteral("#N/A"),          QStringLiteral("#GETTING_DATA"),
      QStringLiteral("#SPILL!"), QStringLiteral("#CALC!"), QStringLiteral("#FIELD!"),       QStringLiteral("#BLOCKED!"),
      QStringLiteral("#CONNECT!"), QStringLiteral("#BUSY!"), QStringLiteral("#UNKNOWN!")};
  return text.startsWith(QLatin1Char('#')) && kErrors.contains(text.trimmed(), Qt::CaseInsensitive);
}

// The text cellText gives a number cell of more than 15 digits ("1.10101199001011e+17"): a
// spreadsheet keeps 15 digits of a number, so the rest of an ID number typed as one is gone.
bool isDigitsLost(const QString& text) {
  static const QRegularExpression shape(QStringLiteral("^-?\\d(\\.\\d+)?e\\+(\\d+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
  // 110101199001011234 becomes "1.10101199001011e+17"; the captured exponent 17 means 18 digits,
  // of which 15 survive. Small numbers such as "1e-07" do not match, as the pattern asks for "e+".
  const QRegularExpressionMatch m = shape.match(text.trimmed());
  return m.hasMatch() && m.captured(2).toInt() >= 15;
}

}  // namespace

QString cellProblem(const QVariant& cell) {
  // A double cell passes all three tests. Lost digits are noticed only when the caller hands in
  // the text that cellText() made of it.
  if (cell.typeId() == qMetaTypeId<FormulaCell>()) return QStringLiteral("是没有保存计算结果的公式");
  if (cell.typeId() == QMetaType::QString && isErrorValue(cell.toString()))
    return QStringLiteral("是错误值") + cell.toString().trimmed();
  if (cell.typeId() == QMetaType::QString && isDigitsLost(cell.toString()))
    return QStringLiteral("是超过15位的数值，末尾的数字已经丢失（请把该列设为文本格式后重新输入）");
  return QString();
}

QString cellText(const QVariant& cell) {
  if (cell.isNull()) return QString();
  switch (cell.typeId()) {
    case QMetaType::Double: {
      const double d = cell.toDouble();
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
      // From 1e15 on, this form has an exponent of at least 15, which is the mark isDigitsLost()
      // looks for.
      return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate: return cell.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: return cell.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    default: break;
  }
  if (cell.typeId() == qMetaTypeId<FormulaCell>()) return QLatin1Char('=') + cell.value<FormulaCell>().formula;
  return cell.toString();
}

bool cellNumber(const QVariant& cell, double* value) {
  double v = 0;
  bool ok = false;
  if (cell.typeId() == QMetaType::Double) {
    v = cell.toDouble();
    ok = true;
  } else if (cell.typeId() == QMetaType::QString) {
    v = cell.toString().trimmed().toDouble(&ok);
  }
  if (!ok || !std::isfinite(v)) return false;
  if (value) *value = v;
  return true;
}

QString columnName(int column) {
  QString name;
  // Counts in base 26 with digits 1 to 26 and no zero, hence the n - 1. Column 27 starts with n =
  // 28 and gives B, then n = 1 gives A: "AB".
  for (int n = column + 1; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
  return name;
}

}  // namespace office
