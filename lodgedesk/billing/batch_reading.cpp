/*
 * Carries a month's meter readings from a work table into bills. FillReadingList and
 * ImportReadingSheet each replace the whole content of plcb, ExportReadingSheet writes it to a
 * sheet, and MakeBatchBills turns its rows into cb bills. The steps hand data on through plcb, so
 * a new fill or import drops the readings entered before. Rows that cannot be billed become
 * numbered text lines, which SaveErrorLines and LoadErrorLines write to and read from a file.
 */
#include "lodgedesk/billing/batch_reading.h"

#include <QFile>
#include <QTextStream>
#include <cmath>

#include "lodgedesk/billing/bill_corrections.h"
#include "lodgedesk/billing/ctr_cb.h"
#include "lodgedesk/billing/settle.h"
#include "common/engine/dm_api.h"
#include "platform/db/db.h"
#include "platform/office/workbook.h"

namespace reading {

namespace {

// The sheet's columns in order; kh_id (the house's display order) is written but not read back.
const char* const kSheetColumns[] = {"ts",   "fw_code", "zkhname", "rsyl", "rs",        "lsyl",     "ls", "ydl",
                                     "df",   "mqyl",    "mq",      "glc",  "jfdate",    "startdate", "kh_id"};
// Matches kSheetColumns and the captions of ReadingSheetHeaders: 3 + 4 x 2 + 4 = 15. A new column
// has to be added in all three places.
constexpr int kSheetWidth = 15;

// The previous and current reading columns of each meter in the work table.
struct PlcbMeter {
  const char* previous;
  const char* current;
};
// The order is shared: MakeBatchBills uses one index for this array, bs.meterNames and
// MeterColumnsOf, and the INSERT in FillReadingList lists its columns in the same order.
const PlcbMeter kPlcbMeters[4] = {{"rsyl", "rs"}, {"lsyl", "ls"}, {"ydl", "df"}, {"mqyl", "mq"}};

// A cell as text: whole numbers without decimals (a month typed as a number reads "202405").
QString cellText(const QVariant& v) {
  if (v.isNull()) return QString();
  if (v.typeId() == QMetaType::Double) {
    const double d = v.toDouble();
    // The bound keeps the cast to qint64 in range. 202405.0 gives "202405", while 12.5 goes on to
    // the next line and gives "12.5".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
  }
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
  return v.toString();
}

// A meter cell: a number, else 0 (empty or text that is no number).
double cellNumber(const QVariant& v) {
  if (v.typeId() == QMetaType::Double) return v.toDouble();
  bool ok = false;
  const double d = cellText(v).trimmed().toDouble(&ok);
  return ok ? d : 0.0;
}

// Takes the first format that gives a valid date: "2024/5/1" fails yyyy-MM-dd and fits yyyy/M/d.
// Text that fits none gives a null value, so a bad date does not stop the import.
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

// Rounds to the nearest whole number, so "14.6" gives 15. Unlike cellNumber, a cell without a
// number gives null and not 0.
QVariant cellInt(const QVariant& v) {
  bool ok = false;
  const double d = cellText(v).trimmed().toDouble(&ok);
  return ok ? QVariant(qlonglong(std::llround(d))) : QVariant();
}

// Six digits with a month from 01 to 12: "202413" fails on its month, "20245" on its length, and
// "202405 " too, as blanks are not trimmed. MakeBatchBills relies on this before it cuts the text
// into year and month.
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

// The captions must follow the order of kSheetColumns, because ExportReadingSheet writes them
// above those columns without any matching by name.
QStringList ReadingSheetHeaders(const std::array<QString, 4>& meterNames) {
  QStringList h{QStringLiteral("抄表月份"), QStringLiteral("房号"), QStringLiteral("客户名称")};
  for (const QString& name : meterNames) h << name + QStringLiteral("前刻度") << name + QStringLiteral("现刻度");
  h << QStringLiteral("管理处") << QStringLiteral("结算时间") << QStringLiteral("合同开始日期") << QStringLiteral("房屋序号");
  return h;
}

QString ReadingListSql() {
  return QStringLiteral("select * from plcb");
}

// Lists the active tenancies of let houses that have no cb row for the month yet, and returns how
// many rows were written. Delete and inserts share one transaction, so an error on the way leaves
// the former list in place.
int FillReadingList(db::Connection& c, const QString& month, bool utilitiesMonthly, const Progress& progress) {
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
    // Without monthly utilities a house is read in the month its rent runs to.
    if (!utilitiesMonthly && due.asDate(QStringLiteral("zjyxq")).toString(QStringLiteral("yyyyMM")) != month) continue;
    const QString houseId = due.asString(QStringLiteral("fw_id"));
    // Looks for the latest bill of this stay. The month is year-first text, so descending text
    // order puts the newest month on top.
    last.open(QStringLiteral("select top 1 rs,ls,df,mq from cb where ") +
              bill::StayBillsCondition(houseId, due.asString(QStringLiteral("hth")), due.asString(QStringLiteral("zkhname"))) +
              QStringLiteral(" order by thismonth desc"));
    // A stay without a bill starts from the readings kept with the tenancy. Both queries name
    // these columns rs, ls, df and mq, so the loops below can read either one.
    const db::Query& from = last.isEmpty() ? due : last;
    QVariantList v{month,
                   due.value(QStringLiteral("fw_id")),
                   due.value(QStringLiteral("fw_code")),
                   due.value(QStringLiteral("bm_id")),
                   due.value(QStringLiteral("zkhname")),
                   due.value(QStringLiteral("expand30")),
                   due.value(QStringLiteral("jfdate")),
                   due.value(QStringLiteral("startdate"))};
    // Both loops read the current column on purpose: a last reading of 120 is stored as previous
    // 120 and current 120, so usage is 0 until someone enters a new reading. The first loop fills
    // rsyl to mqyl, the second rs to mq.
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

// Uses the first sheet only. The workbook is read before the transaction starts, so an unreadable
// file leaves plcb as it was; a sheet with nothing but captions empties plcb and still returns ok.
ImportResult ImportReadingSheet(db::Connection& c, const QString& path, const Progress& progress) {
  ImportResult r;
  QList<office::Sheet> sheets;
  QString error;
  if (!office::readWorkbook(path, &sheets, &error) || sheets.isEmpty()) {
    r.message = QStringLiteral("请选择EXCEL数据表格！");
    return r;
  }
  const QList<QVariantList>& cells = sheets.first().rows;
  // Every row of the sheet is read: a portfolio may have more houses than any fixed limit.
  const int last = int(cells.size());
  db::Transaction transaction(c);
  c.execute(QStringLiteral("delete * from plcb"));
  for (int i = 1; i < last; ++i) {  // row 1 holds the captions
    if (progress) progress(i + 1, last);
    // A copy, so that a short row can be filled up with empty cells; the fixed indexes below would
    // otherwise run past its end.
    QVariantList cell = cells[i];
    while (cell.size() < kSheetWidth) cell << QVariant();
    // A row without a month is passed over and not counted. Whether the month is well formed is
    // checked later, by MakeBatchBills.
    if (cellText(cell[0]).trimmed().isEmpty()) continue;
    // The values must follow the column list of the INSERT: cells 0 to 2 are text, 3 to 10 the
    // eight readings, 11 to 13 glc, jfdate and startdate. The sheet has no house id, so
    // MakeBatchBills finds the house by its code.
    QVariantList v{cellText(cell[0]), cellText(cell[1]).trimmed(), cellText(cell[2]).trimmed()};
    for (int col = 3; col <= 10; ++col) v << cellNumber(cell[col]);
    v << cellText(cell[11]).trimmed() << cellInt(cell[12]) << cellDate(cell[13]);
    c.executeNative(QStringLiteral("INSERT INTO plcb(ts,fw_code,zkhname,rsyl,rs,lsyl,ls,ydl,df,mqyl,mq,glc,jfdate,"
                                   "startdate) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    v);
    ++r.rows;
  }
  transaction.commit();
  r.ok = true;
  return r;
}

// Makes one bill per plcb row. Checks that write nothing come first and end a bad row with an
// error line; the bill itself is written in a transaction nested in the run's, so a refusal or
// database error there undoes that row alone. An error outside the inner try leaves the function
// and undoes the whole run.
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
    // Counts skipped rows as well, so the number in an error line is the row's place in the list.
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
    QString lower;
    // Compares each meter's two readings: previous 350 and current 12 refuse the row, 350 and 350
    // pass. One meter is named even when several have fallen.
    for (int m = 0; m < 4 && lower.isEmpty(); ++m)
      if (list.asFloat(QLatin1String(kPlcbMeters[m].previous)) > list.asFloat(QLatin1String(kPlcbMeters[m].current)))
        lower = bs.meterNames[m];
    if (!lower.isEmpty()) {
      r.errors << rowLine(n, code + QStringLiteral("的") + lower +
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
    // Only let houses (expand10=true) match, so a vacant house gets the same message as an unknown
    // code.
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
      QString number;
      dm.NextDocNumber(7, number);
      bills.setValue(QStringLiteral("dj_h"), number);
      bills.setValue(QStringLiteral("thismonth"), ts);
      bills.setValue(QStringLiteral("cb_year"), ts.left(4));
      // Through the number the leading zero is lost: "202405" gives cb_year "2024" and cb_month
      // "5".
      bills.setValue(QStringLiteral("cb_month"), QString::number(ts.mid(4, 2).toInt()));
      bills.setValue(QStringLiteral("fw_id"), house.value(QStringLiteral("id")));
      bills.setValue(QStringLiteral("fwcode"), house.value(QStringLiteral("dxze")));
      bills.setValue(QStringLiteral("glc"), house.value(QStringLiteral("expand30")));
      bills.setValue(QStringLiteral("zsb"), house.value(QStringLiteral("expand6")));
      bills.setValue(QStringLiteral("zdb"), house.value(QStringLiteral("zdb")));
      bills.setValue(QStringLiteral("fw_code"), code);
      const QString cycle = tenancy.isEmpty() ? QString() : tenancy.asString(QStringLiteral("jzlx"));
      if (!bill::StartMeterReading(loaded, c, bs, bills, houseId, ts, cycle, &failure)) throw bill::Refusal(failure);
      // Comes after StartMeterReading, so the list's readings replace any that it put into the
      // row, and before ComputeBill, which is handed the row with them.
      for (int m = 0; m < 4; ++m) {
        const bill::MeterColumns& mc = bill::MeterColumnsOf(m);
        bills.setValue(QLatin1String(mc.previous), list.asFloat(QLatin1String(kPlcbMeters[m].previous)));
        bills.setValue(QLatin1String(mc.reading), list.asFloat(QLatin1String(kPlcbMeters[m].current)));
      }
      if (!ctr.ComputeBill(loaded, bills, ts, &failure)) throw bill::Refusal(failure);
      bill::SetBillPeriods(bills, static_cast<int>(tenancy.asInt(QStringLiteral("tq_ts"))),
                           house.asDate(QStringLiteral("zjyxq")), ts, state.OperatorName,
                           bill::ValidityRule::BatchReading, bs.home);
      // Set again after ComputeBill and SetBillPeriods, so the posted row holds the plain month
      // number whatever those calls left there.
      bills.setValue(QStringLiteral("cb_month"), QString::number(ts.mid(4, 2).toInt()));
      bill::RedoTotalWithStepRent(ctr, bills, houseId, ts, &loaded);
      bills.post();
      one.commit();
      ++r.made;
      // A row with a bill is finished here; only failed rows reach the code after the catches.
      continue;
    } catch (const bill::Refusal& e) {
      failure = e.message();
    } catch (const db::Error& e) {
      failure = e.message();
    }
    // The row's savepoint rolled back: the dataset drops the row it could not keep.
    if (bills.state() == db::Query::State::Insert) bills.cancel();
    r.errors << rowLine(n, code + QStringLiteral("：") + failure + QStringLiteral("，处理失败"));
  }
  // One audit row for the whole run, written even when no row gave a bill.
  bill::WriteAuditRow(dm, QStringLiteral("批量抄表"), QStringLiteral("新增"), QString());
  run.commit();
  // Also called without errors: the file is then emptied, and lines of an earlier run do not
  // linger.
  SaveErrorLines(r.errors, errorFile);
  return r;
}

// When the file cannot be opened nothing is written, and the caller still has the lines in the
// result. In Qt 6 the stream writes UTF-8, which LoadErrorLines expects.
void SaveErrorLines(const QStringList& lines, const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
  QTextStream out(&f);
  for (const QString& line : lines) out << line << '\n';
}

QStringList LoadErrorLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  // The line break after the last line leaves an empty piece: "a", "b" and "" for two lines. The
  // loop below removes such pieces at the end and keeps empty lines in between.
  QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace reading
