#include "common/billing/fees/quick_import.h"

#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <cmath>

#include "common/billing/bills/ctr_cb.h"
#include "common/billing/bills/stale_guard.h"
#include "common/billing/checkin/checkin.h"
#include "common/clients/ascidnum.h"
#include "common/clients/client_import.h"
#include "common/engine/app_state.h"
#include "common/engine/dm_api.h"
#include "common/engine/lookup_checks.h"
#include "platform/core/clock.h"
#include "platform/core/money.h"
#include "platform/db/db.h"
#include "platform/office/workbook.h"

namespace quickimport {

namespace {

QString ymd(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString orDefault(const QString& name, const QString& fallback) {
  return name.trimmed().isEmpty() ? fallback : name.trimmed();
}

// A date typed in a cell: "2024-03-01", "2024/3/1", "2024.3.1", "2024年3月1日" (a time after it
// is ignored) or "20240301". Invalid when it is none.
QDate dateOfText(const QString& text) {
  static const QRegularExpression separated(
      QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?(\\s.*)?$"));
  static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
  const QString t = text.trimmed();
  QRegularExpressionMatch m = separated.match(t);
  if (!m.hasMatch()) m = compact.match(t);
  if (!m.hasMatch()) return QDate();
  return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// A number in a date column: yyyymmdd typed as a number, else a spreadsheet day count.
QDate dateOfNumber(double n) {
  if (n >= 19000101 && n <= 99991231 && n == double(qlonglong(n))) return dateOfText(QString::number(qlonglong(n)));
  if (n >= 1 && n < 2958466) return QDate(1899, 12, 30).addDays(qlonglong(n));
  return QDate();
}

// A number typed as text ("1200", " 35.5 ", "1,200"), read as a number typed in a window is
// (NumberOfText); false when it is none or beyond what an amount may hold.
bool numberOfText(const QString& text, double* value) {
  bool ok = false;
  const double v = NumberOfText(text, &ok);
  if (ok && value) *value = v;
  return ok;
}

using office::cellText;

// The value staged for a cell of a column of this kind: numbers and dates when the cell holds
// one, else its text (which the checks then refuse), NULL for an empty cell.
QVariant stagedValue(const QVariant& cell, Kind kind) {
  if (cell.isNull()) return QVariant();
  // An error value or a formula without its result stays as its text for the checks to name.
  if (!office::cellProblem(cell).isEmpty()) return cellText(cell);
  const QString text = cellText(cell).trimmed();
  switch (kind) {
    case Kind::Text:
      return cellText(cell);
    case Kind::Number:
    case Kind::Day: {
      if (cell.typeId() == QMetaType::Double || cell.typeId() == QMetaType::Bool) return cell.toDouble();
      if (text.isEmpty()) return QVariant();
      double v = 0;
      if (numberOfText(text, &v)) return v;
      return text;
    }
    case Kind::Date: {
      QDate d;
      if (cell.typeId() == QMetaType::QDate) d = cell.toDate();
      else if (cell.typeId() == QMetaType::QDateTime) d = cell.toDateTime().date();
      else if (cell.typeId() == QMetaType::Double) d = dateOfNumber(cell.toDouble());
      else d = dateOfText(text);
      if (d.isValid()) return ymd(d);
      return text.isEmpty() ? QVariant() : QVariant(text);
    }
  }
  return QVariant();
}

// The meter and fee captions of the configured names.
QString meterPrice(const Settings& s, int i) {
  static const char* const kMeters[] = {"热水", "冷水", "电", "燃气"};
  return orDefault(s.MeterNames[i], QString::fromUtf8(kMeters[i])) + QStringLiteral("单价");
}

const QString kSampleTenant = QStringLiteral("张三");

}  // namespace

QList<Column> SheetColumns(const Settings& s) {
  const QString money = QStringLiteral("填数字（元），不填为0");
  QList<Column> columns = {
      {QStringLiteral("楼栋号"), QStringLiteral("expand7"), Kind::Text,
       QStringLiteral("必填。如 A、1栋；只有一个字母或数字时自动加“栋”，A 即 A栋"), 20},
      {QStringLiteral("房号"), QStringLiteral("code"), Kind::Text,
       QStringLiteral("必填。如 101；房屋编码为 楼栋号#房号，如 A栋#101"), 20},
      {QStringLiteral("内部编码"), QStringLiteral("nbbm"), Kind::Text, QStringLiteral("可不填。自己使用的房屋编号"), 50},
      {QStringLiteral("客户名称"), QStringLiteral("name"), Kind::Text,
       QStringLiteral("租户姓名。不填表示空房，此行的租户和合同资料都不要填"), 50},
      {QStringLiteral("身份证号"), QStringLiteral("expand2"), Kind::Text,
       QStringLiteral("可不填；填写则须是正确的15位或18位身份证号，自动取性别、出生日期和籍贯"), 18},
      {QStringLiteral("联系电话"), QStringLiteral("expand4"), Kind::Text, QStringLiteral("租户电话"), 30},
      {QStringLiteral("收费类型"), QStringLiteral("jzlx"), Kind::Text,
       QStringLiteral("多久交一次租：月交租、季度交租、半年交租、年交租等，从下拉列表选择；不填为月交租"), 10},
      {QStringLiteral("结算时间"), QStringLiteral("jfdate"), Kind::Day,
       QStringLiteral("有租户时必填：每月几号交租，填1到28的整数；29及以上按月底")},
      {QStringLiteral("目前结余"), QStringLiteral("yskye"), Kind::Number,
       QStringLiteral("填数字（元）：租户还欠的钱为正数，预交多出的为负数；不填为0")},
      {QStringLiteral("目前租金有效期"), QStringLiteral("zjyxq"), Kind::Date,
       QStringLiteral("租金已交到哪一天，日期如 2024-03-31")},
      {QStringLiteral("每月租金"), QStringLiteral("expand5"), Kind::Number, money},
      {orDefault(s.FeeNameTv, QStringLiteral("电视费")), QStringLiteral("expand13"), Kind::Number,
       QStringLiteral("每月费用，") + money},
      {orDefault(s.FeeNameOther, QStringLiteral("其他费用")), QStringLiteral("expand14"), Kind::Number,
       QStringLiteral("每月费用，") + money},
  };
  for (int i = 0; i < 6; ++i)
    columns.append({orDefault(s.CustomFeeNames[size_t(i)], QStringLiteral("费用%1").arg(i + 1)),
                    QStringLiteral("field%1").arg(i + 1), Kind::Number, QStringLiteral("每月费用，") + money});
  for (int i = 0; i < 4; ++i)
    columns.append({meterPrice(s, i), QStringLiteral("z%1").arg(i + 1), Kind::Number,
                    QStringLiteral("每个读数的价格（元），不填为0")});
  columns += QList<Column>{
      {QStringLiteral("面积"), QStringLiteral("mj"), Kind::Number, QStringLiteral("平方米，填数字")},
      {QStringLiteral("合同开始日期"), QStringLiteral("startdate"), Kind::Date, QStringLiteral("日期如 2024-01-01")},
      {QStringLiteral("合同结束日期"), QStringLiteral("enddate"), Kind::Date,
       QStringLiteral("日期如 2024-12-31，不能早于开始日期")},
      {QStringLiteral("入住押金"), QStringLiteral("sbyj"), Kind::Number, QStringLiteral("入住时收的押金，") + money},
      {QStringLiteral("入住租金"), QStringLiteral("yjfy"), Kind::Number, QStringLiteral("入住时收的租金，") + money},
      {QStringLiteral("入住应收金额"), QStringLiteral("ysje"), Kind::Number,
       QStringLiteral("入住时应收的合计，") + money},
      {QStringLiteral("入住实收金额"), QStringLiteral("hj"), Kind::Number,
       QStringLiteral("入住时实际收到的，") + money + QStringLiteral("；少收的记为欠款")},
  };
  return columns;
}

QList<Band> SheetBands() {
  return {{QStringLiteral("客户资料"), 6}, {QStringLiteral("目前房屋情况"), 18}, {QStringLiteral("入住合同信息"), 6}};
}

QStringList PaymentTypes() {
  return {QStringLiteral("月交租"),   QStringLiteral("双月交租"), QStringLiteral("季度交租"),
          QStringLiteral("半年交租"), QStringLiteral("年交租"),   QStringLiteral("四月交租"),
          QStringLiteral("五月交租"), QStringLiteral("七月交租"), QStringLiteral("八月交租"),
          QStringLiteral("九月交租"), QStringLiteral("十月交租"), QStringLiteral("十一月交租"),
          QStringLiteral("2年交租"),  QStringLiteral("3年交租"),  QStringLiteral("5年交租"),
          QStringLiteral("10年交租"), QStringLiteral("20年交租"), QStringLiteral("30年交租"),
          QStringLiteral("40年交租"), QStringLiteral("50年交租")};
}

QString Staged::sql() const {
  return QStringLiteral("select * from drb where id>=%1 and id<=%2 order by id").arg(first).arg(last);
}

// ---- Staging ----

namespace {

// Stages rows of values in sheet column order; column 1 also goes into glc.
class Stager {
 public:
  explicit Stager(db::Connection& c) : c_(c) {
    const QList<Column> columns = SheetColumns(Settings());
    QStringList names{QStringLiteral("glc")}, marks{QStringLiteral("?1")};
    for (int i = 0; i < columns.size(); ++i) {
      names << columns.at(i).field;
      marks << QStringLiteral("?%1").arg(i + 2);
      kinds_ << columns.at(i).kind;
    }
    sql_ = QStringLiteral("INSERT INTO drb(%1) VALUES(%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
  }
  const QList<Kind>& kinds() const { return kinds_; }
  static QList<Kind> kindsOfColumns() {
    QList<Kind> kinds;
    for (const Column& column : SheetColumns(Settings())) kinds << column.kind;
    return kinds;
  }
  // Stages one row of values (already in their staged form); returns its id.
  qlonglong stage(const QVariantList& values) {
    QVariantList params{values.value(0)};
    params += values;
    while (params.size() < kinds_.size() + 1) params << QVariant();
    c_.executeNative(sql_, params.mid(0, kinds_.size() + 1));
    const qlonglong id = c_.lastInsertId();
    if (staged_.isEmpty()) staged_.first = id;
    staged_.last = id;
    return id;
  }
  Staged staged() const { return staged_; }

 private:
  db::Connection& c_;
  QString sql_;
  QList<Kind> kinds_;
  Staged staged_;
};

}  // namespace

Staged StageSampleRow(db::Connection& c) {
  c.execute(QStringLiteral("delete * from drb"));
  Stager stager(c);
  const QDate today = Clock::today();
  QVariantList row(stager.kinds().size());
  row[0] = QStringLiteral("A栋");
  row[1] = QStringLiteral("101");
  row[3] = kSampleTenant;
  row[6] = QStringLiteral("月交租");
  row[7] = today.day();
  row[9] = row[24] = row[25] = ymd(today);
  const qlonglong id = stager.stage(row);
  // The sample's office is 管理处.
  c.execute(QStringLiteral("update drb set glc='管理处' where id=") + QString::number(id));
  return stager.staged();
}

namespace {

// The columns whose captions come from the settings: the fees and the unit prices.
bool configuredCaption(int column) { return column >= 11 && column <= 22; }

QString bare(const QString& text) {
  QString t = text;
  t.remove(QRegularExpression(QStringLiteral("\\s")));
  return t;
}

// Why the sheet is not of the template's layout, or the empty text: the caption row (row 2) must
// name the template's columns; a fee or price column may carry another configured name.
QString layoutProblem(const office::Sheet& sheet) {
  const QList<Column> columns = SheetColumns(Settings());
  const QVariantList captions = sheet.rows.value(kFirstDataRow - 2);
  for (int i = 0; i < columns.size(); ++i) {
    const QString found = bare(cellText(captions.value(i)));
    const QString wanted = bare(columns.at(i).caption);
    const bool ok = configuredCaption(i) ? !found.isEmpty() && (i < 19 || found.endsWith(QStringLiteral("单价")))
                                         : found == wanted;
    if (ok) continue;
    return QStringLiteral("表格不是快速创建资料的模板：第%1行第%2列的标题应为“%3”，表格中是%4。"
                          "请用“打开并另存快速创建基础资料的Excel模板”生成的表格填写。")
        .arg(kFirstDataRow - 1)
        .arg(office::columnName(i), columns.at(i).caption,
             found.isEmpty() ? QStringLiteral("空的") : QStringLiteral("“%1”").arg(found.left(40)));
  }
  return QString();
}

}  // namespace

bool ReadSheet(db::Connection& c, const QString& path, ReadResult* result, QString* error,
               const Progress& progress) {
  *result = ReadResult();
  office::Sheet read;
  const QList<Kind> kinds = Stager::kindsOfColumns();
  if (!office::readFirstSheet(path, &read, {kLastDataRow, int(kinds.size()), kMaxCellText}, error)) return false;
  const auto refuse = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (const QString problem = layoutProblem(read); !problem.isEmpty()) return refuse(problem);
  const QList<QVariantList>& sheet = read.rows;
  const int last = qMin(int(sheet.size()), kLastDataRow);
  auto hasBuilding = [](const QVariantList& cells) { return !cells.isEmpty() && !cellText(cells.at(0)).trimmed().isEmpty(); };
  int found = 0;
  for (int r = kFirstDataRow; r <= last; ++r) found += hasBuilding(sheet.at(r - 1)) ? 1 : 0;
  if (found == 0) {
    QString why = QStringLiteral("没有找到可导入的数据：第一个工作表“%1”第%2行至第%3行的A列（楼栋号）都是空的。")
                      .arg(read.name)
                      .arg(kFirstDataRow)
                      .arg(kLastDataRow);
    if (read.sheetCount > 1)
      why += QStringLiteral("只读取第一个工作表，工作簿中的其他%1个工作表没有读取。").arg(read.sheetCount - 1);
    return refuse(why);
  }
  Stager stager(c);
  db::Transaction transaction(c);
  for (int r = kFirstDataRow; r <= last; ++r) {
    const QVariantList& cells = sheet.at(r - 1);
    if (hasBuilding(cells)) {
      QVariantList values;
      for (int col = 0; col < kinds.size(); ++col) values << stagedValue(cells.value(col), kinds.at(col));
      stager.stage(values);
    }
    if (progress) progress(r, last);
  }
  transaction.commit();
  result->rows = stager.staged();
  result->rowsBeyond = read.rowsBeyond;
  return true;
}

// ---- Template ----

bool WriteTemplate(db::Connection& c, const Settings& settings, const Staged& rows, const QString& path,
                   QString* error) {
  const QList<Column> columns = SheetColumns(settings);
  office::XlsxWriter book(path);
  book.addSheet(QStringLiteral("快速创建基础资料"));
  // Printed on two pages across, the house band split at the page break so that each page
  // shows its band.
  constexpr int kPageBreak = 14;
  QList<QPair<QString, int>> bands;
  int bandStart = 0;
  for (const Band& b : SheetBands()) {
    if (bandStart < kPageBreak && kPageBreak < bandStart + b.columns) {
      bands.append({b.caption, kPageBreak - bandStart});
      bands.append({b.caption, bandStart + b.columns - kPageBreak});
    } else {
      bands.append({b.caption, b.columns});
    }
    bandStart += b.columns;
  }
  book.writeBandRow(bands);
  QStringList captions;
  for (const Column& col : columns) captions << col.caption;
  book.writeCaptionRow(captions);
  if (!rows.isEmpty()) {
    db::Query q(&c);
    q.open(rows.sql());
    for (q.first(); !q.eof(); q.next()) {
      QVariantList values;
      for (const Column& col : columns) {
        const QString text = q.asString(col.field).trimmed();
        double number = 0;
        if (text.isEmpty()) values << QVariant();
        else if (col.kind == Kind::Date && dateOfText(text).isValid()) values << dateOfText(text);
        else if ((col.kind == Kind::Number || col.kind == Kind::Day) && numberOfText(text, &number)) values << number;
        else values << text;
      }
      book.writeRow(values);
    }
  }
  // Hints and widths: captions wrap onto two lines, so a column is as wide as half its caption or
  // what it holds; codes, ID numbers and phones stay text, so that 0101 or an 18-digit number
  // keeps every digit.
  const int first = kFirstDataRow - 1, last = kLastDataRow - 1;
  for (int i = 0; i < columns.size(); ++i) {
    const Column& col = columns.at(i);
    int width = 0;
    for (QChar ch : col.caption) width += ch.unicode() < 0x80 ? 1 : 2;
    const bool text = col.kind == Kind::Text && col.field != QLatin1String("name") && col.field != QLatin1String("jzlx");
    double holds = 8;
    if (col.field == QLatin1String("expand2")) holds = 20;
    else if (col.field == QLatin1String("expand4")) holds = 12;
    else if (col.field == QLatin1String("jzlx")) holds = 10;
    else if (col.kind == Kind::Date) holds = 11;
    book.setColumn(i, qMax(holds, (width + 1) / 2 + 3.0), text);
    book.setHint(i, first, last, col.caption, col.hint, col.field == QLatin1String("jzlx") ? PaymentTypes() : QStringList());
  }
  book.setFormLayout(2, {kPageBreak}, 75);

  // The explanation sheet: the rows above the data, then every column.
  book.addSheet(QStringLiteral("填写说明"));
  book.writeRow({QStringLiteral("快速创建基础资料：每行一间房屋，有租户的同时登记客户和入住合同")}, true);
  book.writeRow({QStringLiteral("第1、2行是标题，请从第3行开始填写；楼栋号为空的行不导入；最多导入到第3000行。")});
  book.writeRow({QStringLiteral("客户名称为空表示空房；日期写成 2024-03-01；金额只填数字。")});
  book.writeRow({});
  book.writeCaptionRow({QStringLiteral("列"), QStringLiteral("标题"), QStringLiteral("分组"), QStringLiteral("填写说明")});
  int column = 0;
  for (const Band& band : SheetBands())
    for (int i = 0; i < band.columns && column < columns.size(); ++i, ++column)
      book.writeRow({office::columnName(column), columns.at(column).caption, band.caption, columns.at(column).hint});
  book.setColumn(0, 6);
  book.setColumn(1, 16);
  book.setColumn(2, 14);
  book.setColumn(3, 96);
  book.setFormLayout(5);
  return book.close(error);
}

// ---- Checks ----

namespace {

QString trimmed(const db::Query& row, const char* field) { return row.asString(QLatin1String(field)).trimmed(); }

// Why a staged value is none: an Excel error value, or a formula saved without its result (staged
// as its text after "=").
QString stagedProblem(const QVariant& v) {
  if (v.typeId() != QMetaType::QString) return QString();
  const QString t = v.toString().trimmed();
  if (t.startsWith(QLatin1Char('='))) return office::cellProblem(QVariant::fromValue(office::FormulaCell{t.mid(1)}));
  return office::cellProblem(t);
}

// A staged number: empty is 0; false when the cell held text that is no finite number.
bool stagedNumber(const db::Query& row, const QString& field, double* value) {
  const QVariant v = row.value(field);
  *value = 0;
  if (v.isNull()) return true;
  if (v.typeId() == QMetaType::QString) {
    const QString t = v.toString().trimmed();
    return t.isEmpty() || (numberOfText(t, value) && std::isfinite(*value));
  }
  bool ok = false;
  *value = v.toDouble(&ok);
  return ok && std::isfinite(*value);
}

// A staged date: empty gives an invalid date and true; false for text that is no date.
bool stagedDate(const db::Query& row, const char* field, QDate* date) {
  const QString text = trimmed(row, field);
  *date = text.isEmpty() ? QDate() : dateOfText(text);
  return text.isEmpty() || date->isValid();
}

// An ID number that may be stored: empty, or one that decodes and whose check character matches.
bool idNumberAccepted(const QString& number, TIDNumInfo* info) {
  if (number.isEmpty()) return true;
  return ParseIdNumber(number, *info) && !(info->kind == 1 && info->check != 2);
}

}  // namespace

QString RowProblem(const db::Query& row, const Settings& settings) {
  const QList<Column> columns = SheetColumns(settings);
  for (const Column& column : columns) {
    const QString problem = stagedProblem(row.value(column.field));
    if (!problem.isEmpty()) return column.caption + problem + QStringLiteral("！");
  }
  if (trimmed(row, "expand7").isEmpty()) return QStringLiteral("楼栋号不能为空！");
  if (trimmed(row, "code").isEmpty()) return QStringLiteral("房号不能为空！");
  for (const Column& column : columns)
    if (column.maxLength > 0 && row.asString(column.field).trimmed().size() > column.maxLength)
      return column.caption + QStringLiteral("超过%1个字！").arg(column.maxLength);
  const QString name = trimmed(row, "name");
  if (name.isEmpty() && (!trimmed(row, "expand2").isEmpty() || !trimmed(row, "expand4").isEmpty()))
    return QStringLiteral("客户名称不能为空！有身份证号或联系电话的行须填写客户名称");
  // The amounts, prices and the area: the number columns.
  for (const Column& column : columns) {
    if (column.kind != Kind::Number) continue;
    double v = 0;
    if (!stagedNumber(row, column.field, &v)) return column.caption + QStringLiteral("填写不正确，请填写数值！");
    if (!Money::holds(v)) return column.caption + QStringLiteral("超出范围！");
    // Only the balance may be negative (paid in advance).
    if (v < 0 && column.field != QLatin1String("yskye")) return column.caption + QStringLiteral("不能小于0！");
  }
  QDate paidTo, start, end;
  if (!stagedDate(row, "zjyxq", &paidTo)) return QStringLiteral("租金有效期日期格式错误！");
  if (!stagedDate(row, "startdate", &start)) return QStringLiteral("开始日期格式错误！");
  if (!stagedDate(row, "enddate", &end)) return QStringLiteral("结束日期格式错误！");
  const QString phone = trimmed(row, "expand4");
  if (!phone.isEmpty() && !clients::IsPhoneText(phone)) return QStringLiteral("联系电话不是电话号码！");
  if (name.isEmpty()) return QString();

  const QString type = trimmed(row, "jzlx");
  if (!type.isEmpty() && !PaymentTypes().contains(type)) return QStringLiteral("收费类型填写不正确！");
  double day = 0;
  if (trimmed(row, "jfdate").isEmpty() || !stagedNumber(row, QStringLiteral("jfdate"), &day) || day < 0 || day > 31 ||
      day != double(qlonglong(day)))
    return QStringLiteral("结算时间填写不正确！");
  TIDNumInfo info;
  if (!idNumberAccepted(trimmed(row, "expand2"), &info)) return QStringLiteral("身份证号不正确！");
  if (start.isValid() && end.isValid() && start > end) return QStringLiteral("合同开始日期不能大于合同结束日期！");
  return QString();
}

// ---- Saving ----

namespace {

QString key(const QString& text) { return text.toLower(); }
// A client is the same person when name and ID number agree (the check letter x in either case).
QString clientKey(const QString& name, const QString& idNumber) { return name + QLatin1Char('\n') + idNumber.toUpper(); }

// The values of a staged row as they are written (bound as parameters, never pasted into SQL).
struct RowValues {
  explicit RowValues(const db::Query& row) : row_(row) {}
  QVariant text(const char* field) const { return trimmed(row_, field); }
  // A whole number as an integer, so that a text column stores "1200", not "1200.0".
  QVariant number(const char* field) const {
    double v = 0;
    stagedNumber(row_, QLatin1String(field), &v);
    if (v == std::floor(v) && std::fabs(v) < 1e15) return qlonglong(v);
    return v;
  }
  QVariant date(const char* field) const {
    QDate d;
    stagedDate(row_, field, &d);
    return d.isValid() ? QVariant(ymd(d)) : QVariant();
  }
  const db::Query& row_;
};

using Values = QList<std::pair<const char*, QVariant>>;

// Inserts one row of column and value pairs, the values bound as parameters.
void insertRow(db::Connection& c, const char* table, const Values& values) {
  QStringList columns, marks;
  QVariantList params;
  for (const auto& [column, value] : values) {
    columns << QLatin1String(column);
    marks << QStringLiteral("?");
    params << value;
  }
  c.executeNative(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                      .arg(QLatin1String(table), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                  params);
}

// What the file holds already, and what this run added.
struct Known {
  QSet<QString> buildings;            // building numbers
  QHash<QString, qlonglong> houses;   // house code -> id
  QSet<QString> letHouses;            // house codes with a current tenancy
  QHash<QString, qlonglong> clients;  // name and ID number -> id of a current client

  void load(db::Connection& c) {
    db::Query q(&c);
    q.open(QStringLiteral("select expand4 from baseinfo where flag=16"));
    for (q.first(); !q.eof(); q.next()) buildings.insert(key(q.asString(QStringLiteral("expand4")).trimmed()));
    q.open(QStringLiteral("select id,code from baseinfo where flag=4 order by id"));
    for (q.first(); !q.eof(); q.next()) {
      const QString code = key(q.asString(QStringLiteral("code")).trimmed());
      if (!houses.contains(code)) houses.insert(code, q.asInt(QStringLiteral("id")));
    }
    q.open(QStringLiteral("select fw_code from client_into where istrue=true"));
    for (q.first(); !q.eof(); q.next()) letHouses.insert(key(q.asString(QStringLiteral("fw_code")).trimmed()));
    q.open(QStringLiteral("select id,name,expand2 from baseinfo where flag=2 and istrue=true order by id"));
    for (q.first(); !q.eof(); q.next()) {
      const QString k = clientKey(q.asString(QStringLiteral("name")).trimmed(), q.asString(QStringLiteral("expand2")).trimmed());
      if (!clients.contains(k)) clients.insert(k, q.asInt(QStringLiteral("id")));
    }
  }
};

// The sex, birth date and native place of an ID number, as client columns; none for an
// empty or short number.
Values idDetails(const QString& idNumber) {
  TIDNumInfo info;
  if (idNumber.size() <= 14 || !ParseIdNumber(idNumber, info) || info.sex == 0) return {};
  QString place;
  if (FillRegionName(info)) place = info.regionName;
  return {{"expand1", info.sex == 1 ? QStringLiteral("男") : QStringLiteral("女")},
          {"expand5", place},
          {"expand9", info.birthDate.isValid() ? QVariant(ymd(info.birthDate)) : QVariant()}};
}

class Saver {
 public:
  Saver(DataModule& dm, SaveResult& result) : dm_(dm), c_(*dm.connection()), result_(result) {
    known_.load(c_);
    tenancy_.setConnection(&c_);
    tenancy_.open(QStringLiteral("select * from client_into where id=0"));
  }

  void saveRow(int n, const db::Query& row) {
    const QString prefix = QStringLiteral("第%1条数据，").arg(n);
    const QString problem = RowProblem(row, dm_.appSettings());
    if (!problem.isEmpty()) {
      result_.lines << prefix + problem;
      ++result_.refused;
      return;
    }
    QString building = trimmed(row, "expand7");
    // One letter or digit becomes a building name: A is A栋.
    if (building.size() == 1 && building.at(0).unicode() < 0x80) building += QStringLiteral("栋");
    const QString house = building + QLatin1Char('#') + trimmed(row, "code");
    const QString name = trimmed(row, "name");
    const bool let = !name.isEmpty();
    const qlonglong existing = known_.houses.value(key(house), 0);
    if (existing && (!let || known_.letHouses.contains(key(house)))) {
      result_.lines << prefix + house + QStringLiteral("房号已经存在，不进行处理！");
      return;
    }

    RowValues v(row);
    QStringList lines;
    bool newBuilding = false, newClient = false;
    qlonglong houseId = existing, clientId = 0;
    const QString idNumber = trimmed(row, "expand2");
    try {
      db::Transaction transaction(c_);
      // Decided on the file as it is now, not as the run found it: a house another operator made,
      // or let, since then is not written over.
      if (!existing && !c_.scalarNative(QStringLiteral("SELECT 1 FROM baseinfo WHERE flag=4 AND code=?"), {house}).isNull())
        throw db::RowChanged();
      if (existing) bill::StaleGuard(c_).currentStay(existing, QString(), QString());
      if (!existing) {
        if (!known_.buildings.contains(key(building))) {
          insertRow(c_, "baseinfo",
                    {{"id", dm_.NextId(QStringLiteral("baseinfo"))},
                     {"expand4", building},
                     {"flag", 16},
                     {"expand18", QStringLiteral("房屋出租")},
                     {"clientflag", QStringLiteral("6666666666")},
                     {"tp1", QStringLiteral("住宅")},
                     {"expand30", building}});
          newBuilding = true;
        }
        houseId = dm_.NextId(QStringLiteral("baseinfo"));
        insertRow(c_, "baseinfo", houseValues(houseId, building, house, v, let));
      } else {
        lines << prefix + house + QStringLiteral("房号已经存在，不进行处理！");
      }
      if (let) {
        clientId = known_.clients.value(clientKey(name, idNumber), 0);
        if (clientId) {
          lines << prefix + name + QStringLiteral("该客户资料已经存在，不进行处理！");
        } else {
          clientId = dm_.NextId(QStringLiteral("baseinfo"));
          insertRow(c_, "baseinfo", clientValues(clientId, houseId, building, v, idNumber));
          newClient = true;
        }
        postTenancy(row, v, houseId, house, building, clientId, name);
        if (existing) markLet(houseId, v);
        QDate start;
        stagedDate(row, "startdate", &start);
        checkin::LinkClientToHouse(c_, QString::number(clientId), QString::number(houseId), house, start,
                                   checkin::BuildingAddress(c_, house));
      }
      transaction.commit();
    } catch (const db::Error& e) {
      if (tenancy_.state() == db::Query::State::Insert) tenancy_.cancel();
      result_.lines << prefix + QStringLiteral("保存失败，此行没有写入：") + e.message();
      ++result_.refused;
      return;
    }
    // Written: what this row added counts for the rows after it.
    result_.lines += lines;
    if (newBuilding) {
      known_.buildings.insert(key(building));
      ++result_.buildings;
    }
    if (!existing) {
      known_.houses.insert(key(house), houseId);
      ++result_.houses;
    }
    if (newClient) {
      known_.clients.insert(clientKey(name, idNumber), clientId);
      ++result_.clients;
    }
    if (let) {
      known_.letHouses.insert(key(house));
      ++result_.checkins;
    }
  }

 private:
  static Values houseValues(qlonglong id, const QString& building, const QString& house, const RowValues& v, bool let) {
    Values values = {
        {"id", id},                           {"expand30", building},
        {"expand7", building},                {"code", house},
        {"expand8", 2},                       {"fwlx", QStringLiteral("套房")},
        {"yskye", v.number("yskye")},         {"zjyxq", v.date("zjyxq")},
        {"expand1", v.number("mj")},          {"flag", 4},
        {"expand10", let},
        {"expand18", QStringLiteral("房屋出租")}, {"clientflag", QStringLiteral("6666666666")},
        {"dxze", v.text("nbbm")},             {"tp1", QStringLiteral("住宅")}};
    values += termValues(v);
    if (let) values.append({"zjyxq_sd", v.date("zjyxq")});
    for (const char* one : {"bl1", "bl2", "bl3", "bl4"}) values.append({one, 1});
    for (const char* zero : {"bszj", "z11", "z21", "z31", "z41", "zd1", "zd2", "zd3", "zd4", "rssh", "lssh", "dbsh", "mqsh"})
      values.append({zero, 0});
    return values;
  }

  static Values clientValues(qlonglong id, qlonglong houseId, const QString& building, const RowValues& v,
                             const QString& idNumber) {
    Values values = {{"id", id},
                     {"code", QString::number(id)},
                     {"name", v.text("name")},
                     {"expand2", idNumber},
                     {"expand4", v.text("expand4")},
                     {"expand15", ymd(Clock::today())},
                     {"expand8", houseId},
                     {"flag", 2},
                     {"istrue", true},
                     {"expand30", building}};
    values += idDetails(idNumber);
    return values;
  }

  // The terms of the house a let or vacant row gives: its monthly rent, deposit, fees and unit
  // prices, which every bill of the house charges and renews.
  static Values termValues(const RowValues& v) {
    return {{"expand5", v.number("expand5")},   {"expand4", v.number("sbyj")},      {"yj1", v.number("sbyj")},
            {"expand13", v.number("expand13")}, {"expand14", v.number("expand14")}, {"field1", v.number("field1")},
            {"field2", v.number("field2")},     {"field3", v.number("field3")},     {"field4", v.number("field4")},
            {"field5", v.number("field5")},     {"field6", v.number("field6")},     {"z1", v.number("z1")},
            {"z2", v.number("z2")},             {"z3", v.number("z3")},             {"z4", v.number("z4")}};
  }

  // A vacant house on file taking a let row becomes let with the row's paid-up-to date and terms,
  // and the row's balance moves its own, as a new house would have them: the stay's rent and the
  // house's agree, so its bills charge and renew the rent the row gives.
  void markLet(qlonglong houseId, const RowValues& v) {
    Values values = termValues(v);
    values += Values{{"expand10", 1}, {"zjyxq", v.date("zjyxq")}, {"zjyxq_sd", v.date("zjyxq")}};
    QStringList sets;
    QVariantList params;
    for (const auto& [column, value] : values) {
      sets << QLatin1String(column) + QStringLiteral("=?");
      params << value;
    }
    params << houseId;
    c_.executeNative(QStringLiteral("UPDATE baseinfo SET %1 WHERE flag=4 AND id=?").arg(sets.join(QLatin1Char(','))),
                     params);
    double balance = 0;
    stagedNumber(v.row_, QStringLiteral("yskye"), &balance);
    bill::MoveHouseBalance(c_, houseId, Money::fromYuan(balance));
  }

  void postTenancy(const db::Query& row, const RowValues& v, qlonglong houseId, const QString& house,
                   const QString& building, qlonglong clientId, const QString& name) {
    double day = 0;
    stagedNumber(row, QStringLiteral("jfdate"), &day);
    double due = 0, received = 0;
    stagedNumber(row, QStringLiteral("ysje"), &due);
    stagedNumber(row, QStringLiteral("hj"), &received);
    const QString type = trimmed(row, "jzlx").isEmpty() ? QStringLiteral("月交租") : trimmed(row, "jzlx");
    QDate start, end, paidTo;
    stagedDate(row, "startdate", &start);
    stagedDate(row, "enddate", &end);
    stagedDate(row, "zjyxq", &paidTo);
    auto dateOf = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };

    const int id = dm_.NextId(QStringLiteral("client_into"));
    tenancy_.insert();
    const std::pair<const char*, QVariant> values[] = {
        {"id", id},
        {"hth", QString::number(id)},
        {"fw_id", houseId},
        {"fw_code", house},
        {"glc", building},
        {"kh_id", clientId},
        {"zkhname", name},
        {"lxdh", trimmed(row, "expand4")},
        {"sfzh", trimmed(row, "expand2")},
        {"fwzj", v.number("expand5")},
        {"jzlx", type},
        {"jzlx_old", type},
        // 29 and later days settle at the month's end.
        {"jfdate", day >= 29 ? 0 : int(day)},
        {"jfdate_old", day >= 29 ? 0 : int(day)},
        {"startdate", dateOf(start)},
        {"kdrq", dateOf(start)},
        {"enddate", dateOf(end)},
        {"enddate_old", dateOf(end)},
        // The deposit taken is the stay's first deposit, as a check-in records it.
        {"sbyj", v.number("sbyj")},
        {"yj1", v.number("sbyj")},
        {"istrue", true},
        {"fwcode", trimmed(row, "nbbm")},
        {"jznum", 1},
        {"yjfy", v.number("yjfy")},
        {"ysje", due},
        {"hj", received},
        {"yskye", due - received},
        {"zjyxq", dateOf(paidTo)},
        {"zjyxq_zx", dateOf(paidTo)},
        {"zjyxq_sd", dateOf(paidTo)},
    };
    for (const auto& [field, value] : values) tenancy_.setValue(QLatin1String(field), value);
    dm_.PostDocument(tenancy_, 4, house, name);
  }

  DataModule& dm_;
  db::Connection& c_;
  SaveResult& result_;
  Known known_;
  db::Query tenancy_;
};

}  // namespace

SaveResult SaveStaged(DataModule& dm, const Staged& rows, const Progress& progress) {
  if (!dm.appState().RightDataOperation) throw db::Error(kNoDataRight, QString());
  if (!dm.connection()) throw db::Error(QStringLiteral("没有连接数据库"), QString());
  SaveResult result;
  if (rows.isEmpty()) return result;
  // The audit rows of the tenancies name this import, whoever opened it.
  QString& title = dm.appState().CurrentFunctionTitle;
  const QString openerTitle = title;
  title = QStringLiteral("快速创建资料");
  const auto restoreTitle = qScopeGuard([&] { title = openerTitle; });
  db::Query staged(dm.connection());
  staged.open(rows.sql());
  Saver saver(dm, result);
  const int total = staged.recordCount();
  int n = 0;
  for (staged.first(); !staged.eof(); staged.next()) {
    saver.saveRow(++n, staged);
    if (progress) progress(n, total);
  }
  if (db::Query* buildings = dm.dataset(QStringLiteral("cdsAdd")); buildings && buildings->isOpen())
    dm.ReopenDataset(*buildings);
  return result;
}

}  // namespace quickimport
