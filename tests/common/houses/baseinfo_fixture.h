#pragma once
// A data module on a fresh database with two houses, A#101 (id 101) and A#102 (id 102), in
// building A, and an operator with the data right.
#include "lodgedesk/engine/dm_fixture.h"

class BaseDataTest : public DataModuleTest {
 protected:
  BaseDataTest() {
    dm.OpenStartupDatasets();
    dm.state.RightDataOperation = true;
    dm.state.CurrentFunctionTitle = QStringLiteral("订房登记");
    exec("insert into baseinfo(id, flag, code, expand4, expand18, tp1) values(90, 16, '东路1号', 'A', '房屋出租', '住宅')");
    exec("insert into baseinfo(id, flag, code, expand7, expand30, expand10) values(101, 4, 'A#101', 'A', '东区', 0)");
    exec("insert into baseinfo(id, flag, code, expand7, expand30, expand10) values(102, 4, 'A#102', 'A', '东区', 0)");
  }

  QString text(const QString& sql) { return db::displayText(scalar(sql)); }
  QString houseMark(const char* code) {
    return text(QStringLiteral("select tp from baseinfo where flag=4 and code='%1'").arg(QLatin1String(code)));
  }
  qlonglong bookings() { return count("select count(*) from baseinfo where flag=29"); }
  // Makes every insert (or update) of rows of the flag fail, as a full disk or a lock would.
  void failWrites(const char* operation, int flag) {
    conn().executeNative(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE %1 ON baseinfo WHEN NEW.flag=%2 "
                                        "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")
                             .arg(QLatin1String(operation))
                             .arg(flag));
  }
};
