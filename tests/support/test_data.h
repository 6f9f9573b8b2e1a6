#pragma once
// Shared test data: a fresh in-memory database with the whole schema and builders for the rows
// that most tests need (buildings, houses in their states, clients, tenancies, bills). Each
// builder has sensible defaults and named amounts; fields left alone keep the table's defaults.
// Further builders go into further files of tests/support in the same namespace.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>

#include "platform/db/db.h"
#include "support/short_names.h"

namespace testdata {

// Extra columns by name, set after the builder's own.
using Values = std::initializer_list<std::pair<const char*, QVariant>>;

// A fresh in-memory database with the schema, the settings row and the administrator.
std::unique_ptr<db::Connection> freshDb();

// Two operators on one data file: a new data file with the schema in a temporary folder, filled
// through setup() and opened once more for each operator with connect(). Each connection stands
// for one running program, so a test can let one operator act on rows the other already read.
class SharedFile {
 public:
  SharedFile();
  QString fileName() const { return file_; }
  // The connection that builds the test rows.
  db::Connection& setup() { return *setup_; }
  // A further connection to the file, as another operator's program opens it.
  std::unique_ptr<db::Connection> connect() const;

 private:
  QTemporaryDir dir_;
  QString file_;
  std::unique_ptr<db::Connection> setup_;
};

// The next free id of a table: one above its highest id and above its maxvalue rows.
qlonglong nextId(db::Connection& c, const char* table);
// Inserts one row with the given columns; the id is given or the next free one. Returns the id.
qlonglong insertRow(db::Connection& c, const char* table, Values values);
// Sets columns of the row with this id.
void updateRow(db::Connection& c, const char* table, qlonglong id, Values values);

// A value of one row: the first column of a Jet query, as a dataset shows it.
QString text(db::Connection& c, const QString& sql);
// Every column of the first row of a Jet query as dataset texts, joined by "/".
QString rowText(db::Connection& c, const QString& sql);
// The values of one column over the rows of a Jet query, as dataset texts.
QStringList column(db::Connection& c, const QString& sql, const char* field);

using testsupport::u;

// A building row (baseinfo flag 16), keyed by its building number.
struct Building {
  QString number = QStringLiteral("A");         // expand4
  QString address = QStringLiteral("幸福路1号");  // code
  QString rentalType = QStringLiteral("房屋出租"); // expand18
  QString houseType;                            // tp1
  QString branch = QStringLiteral("总公司");      // expand30
};
qlonglong addBuilding(db::Connection& c, const Building& b = {}, Values more = {});

// A house type row (baseinfo flag 13); returns its id.
qlonglong addHouseType(db::Connection& c, const QString& name = QStringLiteral("单间"));

// The states a house is in, as the lists and colours tell them apart.
enum class HouseState {
  Vacant,   // not let, no rent date
  Let,      // let, rent paid beyond today
  Overdue,  // let, rent paid up to a day before today
  Booked,   // vacant with a booking mark in tp
};

struct House {
  qlonglong id = 0;                     // 0: the next free id
  QString building = QStringLiteral("A");
  QString room = QStringLiteral("101"); // code is building + "#" + room unless code is set
  QString code;
  QString innerCode;                    // dxze
  HouseState state = HouseState::Vacant;
  double rent = 800;                    // expand5
  double balance = 0;                   // yskye
  QDate rentPaidTo;                     // zjyxq; null: today + 20 let, today - 10 overdue
  int reminderDays = 5;                 // tq_ts; zjyxq_ys = zjyxq - tq_ts
  QString houseType = QStringLiteral("单间");  // fwlx
  qlonglong order = 0;                  // bm_id; 0: the id
  QString tenant = QStringLiteral("张三");  // let and overdue houses get this tenant's tenancy
};
// Inserts the house and, when it is let, its client and active tenancy. Returns the house id.
qlonglong addHouse(db::Connection& c, const House& h = {}, Values more = {});
QString houseCode(const House& h);

// A client row (baseinfo flag 2), current (istrue) unless told otherwise.
struct Client {
  QString name = QStringLiteral("张三");
  QString phone = QStringLiteral("13800000000");  // expand4
  QString idNumber;                               // expand2
  QString houseCode;                              // zdb: the current house
  bool current = true;                            // istrue
};
qlonglong addClient(db::Connection& c, const Client& cl = {}, Values more = {});

// A tenancy (client_into row).
struct Tenancy {
  qlonglong houseId = 0;
  QString houseCode;
  qlonglong clientId = 0;
  QString tenant = QStringLiteral("张三");
  QString paymentType = QStringLiteral("月交租");  // jzlx
  int settleDay = 1;                              // jfdate
  double rent = 800;                              // fwzj
  QDate start;                                    // null: today - 2 months
  QDate paidTo;                                   // zjyxq
  bool active = true;                             // istrue
  QString docNo;                                  // dj_h
};
qlonglong addTenancy(db::Connection& c, const Tenancy& t, Values more = {});

// A bill (cb row) of a house and month.
struct Bill {
  qlonglong houseId = 0;
  QString houseCode;
  QString month = QStringLiteral("202403");  // thismonth yyyymm
  QString tenant = QStringLiteral("张三");
  double rent = 800;   // fwzj
  double total = 800;  // zj and ysje
  double paid = 0;     // ssje
  bool closed = false; // isover
  QString docNo;       // dj_h
};
qlonglong addBill(db::Connection& c, const Bill& b, Values more = {});

// A check-out record (tf row) and an extra fee (bfy row) of a house.
qlonglong addCheckout(db::Connection& c, qlonglong houseId, const QString& houseCode, Values more = {});
qlonglong addExtraFee(db::Connection& c, qlonglong houseId, const QString& houseCode, Values more = {});

}  // namespace testdata
