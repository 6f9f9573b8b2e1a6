#include "common/billing/readings/batch_reading.h"

#include <QFile>
#include <QTextStream>
#include <cmath>

#include "common/billing/bills/bill_corrections.h"
#include "common/billing/bills/ctr_cb.h"
#include "common/billing/payment/settle.h"
#include "common/engine/dm_api.h"
#include "common/engine/lookup_checks.h"
#include "platform/db/db.h"
#include "platform/office/workbook.h"

namespace reading {

namespace {

// The sheet's columns in order; kh_id (the house's display order) is written but not read back.
const char* const kSheetColumns[] = {"ts",   "fw_code", "zkhname", "rsyl", "rs",        "lsyl",     "ls", "ydl",
                                     "df",   "mqyl",    "mq",      "glc",  "jfdate",    "startdate", "kh_id"};
constexpr int kSheetWidth = 15;

// The previous and current reading columns of each meter in the work table.
struct PlcbMeter {
  const char* previous;
  const char* current;
};
const PlcbMeter kPlcbMeters[4] = {{"rsyl", "rs"}, {"lsyl", "ls"}, {"ydl", "df"}, {"mqyl", "mq"}};

using office::cellText;

// The largest reading a meter may show; usage times a unit price then stays an amount Money holds.
constexpr double kMaxReading = 1e9;

// A number of a cell: a number cell's value, or its text read as a number typed in a window is
// (NumberOfText: "1,240" is 1240). False for an empty cell and anything else.
bool cellNumber(const QVariant& v, double* d) {
  if (v.typeId() == QMetaType::Double) return office::cellNumber(v, d);
  const QString text = cellText(v).trimmed();
  bool ok = false;
  *d = NumberOfText(text, &ok);
  return ok && !text.isEmpty();
}

// A meter cell as staged: a number (one beyond any meter too, which the run refuses as out of
// range); 0 when empty; otherwise the cell's text ("abc", "#VALUE!", a formula without its
// result), which the run refuses as no number.
QVariant cellReading(const QVariant& v) {
  double d = 0;
  if (office::cellProblem(v).isEmpty() && cellNumber(v, &d)) return d;
  const QString text = cellText(v).trimmed();
  return text.isEmpty() ? QVariant(0.0) : QVariant(text);
}

// Why a staged reading cannot be used, or the empty text.
QString readingProblem(const QVariant& v) {
  if (v.isNull()) return QString();
  bool ok = v.typeId() != QMetaType::QString;
  const double d = ok ? v.toDouble(&ok) : 0;
  if (!ok || !std::isfinite(d)) return QStringLiteral("“%1”不是数值").arg(v.toString().left(40));
  if (std::fabs(d) > kMaxReading) return QStringLiteral("%1超出范围").arg(d, 0, 'g', 6);
  return QString();
}

// Sheet rows read after the captions: a list longer than this goes in several sheets.
constexpr int kMaxSheetRows = 10000;

QVariant cellDate(const QVariant& v) {
  if (v.typeId() == QMetaType::QDate) return v;
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
  const QString t = cellText(v).trimmed();
  for (const char* format : {"yyyy-MM-dd", "yyyy/M/d", "yyyy-M-d", "yyyy.M.d"}) {
    const QDate d = QDate::fromString(t, QLatin1String(format));
    if (d.isValid()) return d;
  }
  return QVariant();
}

QVariant cellInt(const QVariant& v) {
  double d = 0;
  return cellNumber(v, &d) ? QVariant(qlonglong(std::llround(d))) : QVariant();
}

bool isYearMonth(const QString& ts) {
  if (ts.size() != 6) return false;
  for (const QChar ch : ts)
    if (!ch.isDigit()) return false;
  const int month = ts.mid(4, 2).toInt();
  return month >= 1 && month <= 12;
}

QString rowLine(int n, const QString& text) {
  return QStringLiteral("第") + QString::number(n) + QStringLiteral("条数据：") + text;
}

}  // namespace

QStringList ReadingSheetHeaders(const std::array<QString, 4>& meterNames) {
  QStringList h{QStringLiteral("抄表月份"), QStringLiteral("房号"), QStringLiteral("客户名称")};
  for (const QString& name : meterNames) h << name + QStringLiteral("前刻度") << name + QStringLiteral("现刻度");
  h << QStringLiteral("管理处") << QStringLiteral("结算时间") << QStringLiteral("合同开始日期") << QStringLiteral("房屋序号");
  return h;
}

QString ReadingListSql() {
  return QStringLiteral("select * from plcb");
}

bool ListsEveryLetHouse(const Settings& settings, ProductKind product) {
  if (settings.UtilitiesMonthly == QLatin1String("1")) return true;
  return product == ProductKind::Home && settings.BillIncludesRent == QLatin1String("0");
}

int FillReadingList(db::Connection& c, const QString& month, bool everyLetHouse, const Progress& progress) {
  db::Transaction transaction(c);
  c.execute(QStringLiteral("delete * from plcb"));
  db::Query due(&c);
  due.open(QStringLiteral("select a.fw_id,a.fw_code,b.bm_id,a.zkhname,a.hth,b.expand30,a.jfdate,a.startdate,b.zjyxq,"
                          "a.rs,a.ls,a.df,a.mq from client_into a,baseinfo b where a.fw_id=b.id and b.flag=4 and "
                          "a.istrue=true and b.expand10=true and a.fw_id not in (select fw_id from cb where "
                          "thismonth=") +
           db::quote(month) + QStringLiteral(") order by b.bm_id"));
  db::Query last(&c);
  int rows = 0;
  const int total = due.recordCount();
  for (due.first(); !due.eof(); due.next()) {
    if (progress) progress(due.recNo(), total);
    // Otherwise a house is read in the month its rent runs to.
    if (!everyLetHouse && due.asDate(QStringLiteral("zjyxq")).toString(QStringLiteral("yyyyMM")) != month) continue;
    const QString houseId = due.asString(QStringLiteral("fw_id"));
    last.open(bill::LastStayBillSql(QStringLiteral("rs,ls,df,mq"), houseId, due.asString(QStringLiteral("hth")),
                                    due.asString(QStringLiteral("zkhname"))));
    const db::Query& from = last.isEmpty() ? due : last;
    QVariantList v{month,
                   due.value(QStringLiteral("fw_id")),
                   due.value(QStringLiteral("fw_code")),
                   due.value(QStringLiteral("bm_id")),
                   due.value(QStringLiteral("zkhname")),
                   due.value(QStringLiteral("expand30")),
                   due.value(QStringLiteral("jfdate")),
                   due.value(QStringLiteral("startdate"))};
    for (const PlcbMeter& m : kPlcbMeters) v << from.asFloat(QLatin1String(m.current));
    for (const PlcbMeter& m : kPlcbMeters) v << from.asFloat(QLatin1String(m.current));
    c.executeNative(QStringLiteral("INSERT INTO plcb(ts,fw_id,fw_code,kh_id,zkhname,glc,jfdate,startdate,"
                                   "rsyl,lsyl,ydl,mqyl,rs,ls,df,mq) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    v);
    ++rows;
  }
  transaction.commit();
  return rows;
}

bool ExportReadingSheet(db::Connection& c, const QString& path, const std::array<QString, 4>& meterNames,
                        QString* error) {
  db::Query list(&c);
  list.open(ReadingListSql());
  QList<QVariantList> rows;
  for (list.first(); !list.eof(); list.next()) {
    QVariantList row;
    for (const char* column : kSheetColumns) row << list.value(QLatin1String(column));
    rows << row;
  }
  return office::writeXlsx(path, ReadingSheetHeaders(meterNames), rows, error);
}

ImportResult ImportReadingSheet(db::Connection& c, const QString& path, const Progress& progress) {
  ImportResult r;
  office::Sheet sheet;
  QString error;
  if (!office::readFirstSheet(path, &sheet, {kMaxSheetRows + 1, kSheetWidth, 1000}, &error)) {
    r.message = QStringLiteral("请选择EXCEL数据表格！\n") + error;
    return r;
  }
  if (sheet.rowsBeyond > 0) {
    r.message = QStringLiteral("表格第%1行以后还有%2条数据：一次最多导入%3条，请分成几个表格导入。没有导入任何数据。")
                    .arg(kMaxSheetRows + 1)
                    .arg(sheet.rowsBeyond)
                    .arg(kMaxSheetRows);
    return r;
  }
  const QList<QVariantList>& cells = sheet.rows;
  const int last = int(cells.size());
  db::Transaction transaction(c);
  c.execute(QStringLiteral("delete * from plcb"));
  for (int i = 1; i < last; ++i) {  // row 1 holds the captions
    if (progress) progress(i + 1, last);
    QVariantList cell = cells[i];
    while (cell.size() < kSheetWidth) cell << QVariant();
    if (cellText(cell[0]).trimmed().isEmpty()) continue;
    QVariantList v{cellText(cell[0]), cellText(cell[1]).trimmed(), cellText(cell[2]).trimmed()};
    for (int col = 3; col <= 10; ++col) v << cellReading(cell[col]);
    v << cellText(cell[11]).trimmed() << cellInt(cell[12]) << cellDate(cell[13]);
    c.executeNative(QStringLiteral("INSERT INTO plcb(ts,fw_code,zkhname,rsyl,rs,lsyl,ls,ydl,df,mqyl,mq,glc,jfdate,"
                                   "startdate) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    v);
    ++r.rows;
  }
  if (r.rows == 0) {
    // Nothing to read: the list prepared before stays.
    r.message = QStringLiteral("没有找到抄表数据：第一个工作表“%1”第2行起的第1列（抄表月份）都是空的。").arg(sheet.name);
    if (sheet.sheetCount > 1)
      r.message += QStringLiteral("只读取第一个工作表，工作簿中的其他%1个工作表没有读取。").arg(sheet.sheetCount - 1);
    return r;
  }
  transaction.commit();
  r.ok = true;
  return r;
}

BatchResult MakeBatchBills(DataModule& dm, const QString& errorFile, const Progress& progress) {
  BatchResult r;
  db::Connection& c = *dm.connection();
  const AppState& state = dm.appState();
  const bill::BillSettings bs = bill::BillSettings::of(dm);
  Tclass_ctr_CB ctr(c, bs);

  db::Query list(&c);
  list.open(ReadingListSql());
  db::Query bills(&c);
  db::Query check(&c);
  db::Query house(&c);

  db::Transaction run(c);
  const int total = list.recordCount();
  int n = 0;
  for (list.first(); !list.eof(); list.next()) {
    ++n;
    if (progress) progress(n, total);
    const QString code = list.asString(QStringLiteral("fw_code")).trimmed();
    const QString ts = list.asString(QStringLiteral("ts"));
    if (code.isEmpty()) {
      r.errors << rowLine(n, QStringLiteral("没房号，处理失败"));
      continue;
    }
    if (!isYearMonth(ts)) {
      r.errors << rowLine(n, code + QStringLiteral("没抄表月份或抄表月份格式错误，处理失败"));
      continue;
    }
    QString unusable;
    for (int m = 0; m < 4 && unusable.isEmpty(); ++m) {
      const PlcbMeter& pm = kPlcbMeters[m];
      for (const auto& [column, caption] : {std::pair{pm.previous, "前刻度"}, std::pair{pm.current, "现刻度"}}) {
        const QString problem = readingProblem(list.value(QLatin1String(column)));
        if (!problem.isEmpty() && unusable.isEmpty())
          unusable = code + QStringLiteral("的") + bs.meterNames[m] + QString::fromUtf8(caption) + problem;
      }
    }
    if (!unusable.isEmpty()) {
      r.errors << rowLine(n, unusable);
      continue;
    }
    // A meter read below its previous reading is refused, whether or not the meter has a caption.
    int lower = -1;
    for (int m = 0; m < 4 && lower < 0; ++m)
      if (list.asFloat(QLatin1String(kPlcbMeters[m].previous)) > list.asFloat(QLatin1String(kPlcbMeters[m].current)))
        lower = m;
    if (lower >= 0) {
      r.errors << rowLine(n, code + QStringLiteral("的") + bs.meterNames[lower] +
                                 QStringLiteral("现刻度小于前刻度，处理失败，此数据如果是换表，则要单个抄表处理"));
      continue;
    }
    // A month has one bill per house, whether it is still open or already paid.
    check.open(QStringLiteral("select top 1 id from cb where istrue=true and thismonth=") + db::quote(ts) +
               QStringLiteral(" and fw_code=") + db::quote(code));
    if (!check.isEmpty()) {
      r.errors << rowLine(n, code + QStringLiteral("的") + ts + QStringLiteral("已经抄过表，不能再生成数据"));
      continue;
    }
    house.open(QStringLiteral("select id,dxze,expand30,expand6,zdb,zjyxq from baseinfo where flag=4 and "
                              "expand10=true and code=") +
               db::quote(code));
    if (house.isEmpty()) {
      r.errors << rowLine(n, code + QStringLiteral("无法识别"));
      continue;
    }
    const QString houseId = house.asString(QStringLiteral("id"));
    // Read once for the row: the readings and the computation go on with them.
    bill::HouseAndTenancy loaded(c);
    const db::Query& tenancy = loaded.tenancy;
    loaded.tenancy.open(bill::CurrentTenancySql(houseId));

    QString failure;
    try {
      db::Transaction one(c);
      // An empty set for each row: the dataset never holds the run's earlier bills.
      bills.open(QStringLiteral("select * from cb where id=0"));
      bills.insert();
      bills.setValue(QStringLiteral("id"), dm.NextId(QStringLiteral("cb")));
      // lodgehome's bills go by their id alone.
      if (!bs.home) {
        QString number;
        dm.NextDocNumber(7, number);
        bills.setValue(QStringLiteral("dj_h"), number);
      }
      bills.setValue(QStringLiteral("thismonth"), ts);
      bills.setValue(QStringLiteral("cb_year"), ts.left(4));
      bills.setValue(QStringLiteral("cb_month"), QString::number(ts.mid(4, 2).toInt()));
      bills.setValue(QStringLiteral("fw_id"), house.value(QStringLiteral("id")));
      bills.setValue(QStringLiteral("fwcode"), house.value(QStringLiteral("dxze")));
      bills.setValue(QStringLiteral("glc"), house.value(QStringLiteral("expand30")));
      bills.setValue(QStringLiteral("zsb"), house.value(QStringLiteral("expand6")));
      bills.setValue(QStringLiteral("zdb"), house.value(QStringLiteral("zdb")));
      bills.setValue(QStringLiteral("fw_code"), code);
      const QString cycle = tenancy.isEmpty() ? QString() : tenancy.asString(QStringLiteral("jzlx"));
      if (!bill::StartMeterReading(loaded, c, bs, bills, houseId, ts, cycle, &failure)) throw bill::Refusal(failure);
      for (int m = 0; m < 4; ++m) {
        const bill::MeterColumns& mc = bill::MeterColumnsOf(m);
        // The sheet's previous reading is the stay's last one; a replaced meter is read singly. Within
        // the tolerance a sheet program's rounding leaves, the bill reads on from the last reading
        // itself, so that no unit falls between it and the bill before.
        const double last = bills.asFloat(QLatin1String(mc.previous));
        const double sheet = list.asFloat(QLatin1String(kPlcbMeters[m].previous));
        if (std::fabs(last - sheet) > 1e-6 * std::max(1.0, std::fabs(last)))
          throw bill::Refusal(bs.meterNames[m] + QStringLiteral("前刻度%1与上次抄表的现刻度%2不符（如果是换表，请单个抄表处理）")
                                                      .arg(sheet, 0, 'g', 12)
                                                      .arg(last, 0, 'g', 12));
        bills.setValue(QLatin1String(mc.reading), list.asFloat(QLatin1String(kPlcbMeters[m].current)));
      }
      if (!ctr.ComputeBill(loaded, bills, ts, &failure)) throw bill::Refusal(failure);
      bill::SetBillPeriods(bills, static_cast<int>(tenancy.asInt(QStringLiteral("tq_ts"))), ctr.PaidUntil, ts,
                           state.OperatorName,
                           bill::ValidityRule::BatchReading, bs.home);
      bill::RedoTotalWithStepRent(ctr, bills, houseId, ts, loaded);
      bills.post();
      one.commit();
      ++r.made;
      continue;
    } catch (const bill::Refusal& e) {
      failure = e.message();
    } catch (const db::Error& e) {
      failure = e.message();
    } catch (const Money::RangeError& e) {
      failure = e.message();
    }
    // The row's savepoint rolled back: the dataset drops the row it could not keep.
    if (bills.state() == db::Query::State::Insert) bills.cancel();
    r.errors << rowLine(n, code + QStringLiteral("：") + failure + QStringLiteral("，处理失败"));
  }
  bill::WriteAuditRow(dm, QStringLiteral("批量抄表"), QStringLiteral("新增"), QString());
  run.commit();
  SaveErrorLines(r.errors, errorFile);
  return r;
}

void SaveErrorLines(const QStringList& lines, const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
  QTextStream out(&f);
  for (const QString& line : lines) out << line << '\n';
}

QStringList LoadErrorLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace reading
