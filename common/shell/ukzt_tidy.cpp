#include "common/shell/ukzt_tidy.h"

#include <exception>

#include "common/engine/client_stays.h"
#include "common/engine/ledger_fill.h"
#include "cs_library/csAllClass.h"
#include "platform/db/db.h"

namespace {

QString text(const db::Query& q, const char* field) { return q.asString(QString::fromLatin1(field)); }
QString quotedField(const db::Query& q, const char* field) { return db::quote(text(q, field)); }

}  // namespace

QString TidySqlNumber(const QVariant& value) {
  if (value.isNull()) return {};
  const QString t = db::displayText(value).trimmed();
  return db::isNumber(t) ? t : QString();
}

DataTidyUp::DataTidyUp(db::Connection& connection, TidyProgress* progress)
    : c_(connection), progress_(progress) {}

bool DataTidyUp::exec(const QString& sql) {
  db::Query statement(&c_);
  return GetAllClass().DataType.ExecuteSQL(sql, statement);
}

void DataTidyUp::open(db::Query& query, const QString& sql) {
  query.setConnection(&c_);
  GetAllClass().DataType.OpenSQL(sql, query);
}

// One transaction per stage; on an error the statements already run are kept, as they would
// be without a transaction, and the error goes on to the caller.
template <class Body>
void DataTidyUp::inTransaction(Body body) {
  db::Transaction tx(c_);
  try {
    body();
  } catch (...) {
    try {
      tx.commit();
    } catch (const std::exception&) {
    }
    throw;
  }
  tx.commit();
}

void DataTidyUp::beginRows(int count) {
  if (!progress_) return;
  progress_->rowRange(count);
  progress_->rowPosition(0);
}

void DataTidyUp::row(int position) {
  if (!progress_) return;
  progress_->rowPosition(position);
  progress_->rowDone();
}

void DataTidyUp::stage(int position) {
  if (progress_) progress_->stagePosition(position);
}

// Every house of a type carries the type's code as its type text.
void DataTidyUp::stageHouseTypes() {
  db::Query types;
  open(types, QStringLiteral("select id,code from baseinfo where flag=13"));
  for (types.first(); !types.eof(); types.next()) {
    const QString id = TidySqlNumber(types.value(QStringLiteral("id")));
    if (id.isEmpty()) continue;
    exec(QStringLiteral("update baseinfo set fwlx=%1 where flag=4 and expand8=%2")
             .arg(quotedField(types, "code"), id));
  }
}

// A house is let exactly when an active check-in carries its code.
void DataTidyUp::stageLetFlags() {
  db::Query houses, lookup;
  open(houses, QStringLiteral("select id,code,expand10 from baseinfo where flag=4 order by bm_id"));
  beginRows(houses.recordCount());
  for (houses.first(); !houses.eof(); houses.next()) {
    const QString code = quotedField(houses, "code");
    open(lookup, QStringLiteral("select id,fw_code from client_into where istrue=true and fw_code=%1")
                     .arg(code));
    exec(QStringLiteral("update baseinfo set expand10=%1 where flag=4 and code=%2")
             .arg(lookup.isEmpty() ? QStringLiteral("false") : QStringLiteral("true"), code));
    row(houses.recNo() + 1);
  }
}

// Copies a client's name and phone into the rows of a list (active check-ins, open bills);
// a row whose client record is gone gets both emptied.
void DataTidyUp::copyClientContact(db::Query& rows, const QString& nameField) {
  db::Query lookup;
  beginRows(rows.recordCount());
  for (rows.first(); !rows.eof(); rows.next()) {
    QString name, phone;
    const QString clientId = TidySqlNumber(rows.value(QStringLiteral("kh_id")));
    if (!clientId.isEmpty()) {
      open(lookup, QStringLiteral("select name,expand4 from baseinfo where flag=2 and id=%1").arg(clientId));
      if (!lookup.isEmpty()) {
        name = lookup.asString(QStringLiteral("name"));
        phone = lookup.asString(QStringLiteral("expand4"));
      }
    }
    // Only changed rows are written: the same result with far fewer writes.
    if (rows.asString(nameField) != name || rows.asString(QStringLiteral("lxdh")) != phone) {
      rows.edit();
      rows.setValue(nameField, name);
      rows.setValue(QStringLiteral("lxdh"), phone);
      rows.post();
    }
    row(rows.recNo() + 1);
  }
}

void DataTidyUp::stageCheckinTenants() {
  db::Query rows;
  open(rows, QStringLiteral("select id,kh_id,zkhname,lxdh from client_into where istrue=true"));
  copyClientContact(rows, QStringLiteral("zkhname"));
}

void DataTidyUp::stageBillContacts() {
  db::Query rows;
  open(rows, QStringLiteral("select id,kh_id,lxr,lxdh from cb where isover=false and istrue=true"));
  copyClientContact(rows, QStringLiteral("lxr"));
}

// Active tenancies and open bills carry their house's display order, code, inner code and office.
void DataTidyUp::stageHouseData() {
  exec(QStringLiteral("update baseinfo set bm_id=0 where flag=4 and iif(isnull(bm_id),0,bm_id)=0"));
  db::Query houses;
  open(houses, QStringLiteral("select * from baseinfo where flag=4"));
  beginRows(houses.recordCount());
  for (houses.first(); !houses.eof(); houses.next()) {
    const QString id = TidySqlNumber(houses.value(QStringLiteral("id")));
    QString order = TidySqlNumber(houses.value(QStringLiteral("bm_id")));
    if (order.isEmpty()) order = QStringLiteral("0");
    if (!id.isEmpty()) {
      const QString values = QStringLiteral("bm_id=%1,fw_code=%2,fwcode=%3,glc=%4")
                                 .arg(order, quotedField(houses, "code"), quotedField(houses, "dxze"),
                                      quotedField(houses, "expand30"));
      exec(QStringLiteral("update client_into set %1 where istrue=true and fw_id=%2").arg(values, id));
      exec(QStringLiteral("update cb set %1 where isover=false and istrue=true and fw_id=%2").arg(values, id));
    }
    row(houses.recNo() + 1);
  }
}

// A client's current house is that of his active check-in as tenant or co-tenant, else of his
// newest ended one; a client without any is cleared.
void DataTidyUp::stageClientHouses() {
  const QHash<qlonglong, ClientStay> stays = ClientCurrentStays(c_);
  db::Query clients;
  open(clients, QStringLiteral("select * from baseinfo where flag=2 and istrue=true"));
  beginRows(clients.recordCount());
  for (clients.first(); !clients.eof(); clients.next()) {
    const QString id = TidySqlNumber(clients.value(QStringLiteral("id")));
    if (!id.isEmpty()) {
      const auto stay = stays.constFind(id.toLongLong());
      exec(ClientHouseSql(id.toLongLong(), stay == stays.cend() ? nullptr : &*stay));
    }
    row(clients.recNo() + 1);
  }
}

// The latest day an ended stay in the house of the given active check-in left it: its check-out
// day, or the day a check-out that ended a stay there was saved when that is later (the day of a
// check-out is typed, and may lie before documents its stay took); invalid when none has one.
QDate DataTidyUp::earlierStaysCheckout(const db::Query& checkin) {
  QStringList days = {QStringLiteral("select tfdate as d from client_into where istrue=false and fw_code=%1")
                          .arg(quotedField(checkin, "fw_code"))};
  const QString houseId = TidySqlNumber(checkin.value(QStringLiteral("fw_id")));
  if (!houseId.isEmpty())
    days << QStringLiteral("select cldate as d from tf where iif(isnull(client_into_id),0,client_into_id)>0 and fw_id=") +
                houseId;
  QDate last;
  for (const QString& sql : days) {
    db::Query ended;
    try {
      open(ended, sql);
    } catch (const db::Error&) {
      if (sql == days.front()) throw;
      continue;  // check-out records that cannot be read leave the stays' own days
    }
    for (ended.first(); !ended.eof(); ended.next()) {
      const QDate out = ended.asDate(QStringLiteral("d"));
      if (out.isValid() && (!last.isValid() || out > last)) last = out;
    }
  }
  return last;
}

// Other income, expenses and bookings without a running number get their id.
void DataTidyUp::stageRunningNumbers() {
  for (const char* flag : {"8", "23", "29"}) {
    exec(QStringLiteral("update baseinfo set expand24=id where iif(isnull(expand24),0,expand24)=0 and flag=%1")
             .arg(QString::fromLatin1(flag)));
  }
}

bool DataTidyUp::RepairLinks() {
  if (progress_) {
    progress_->stageRange(5);
    progress_->stagePosition(0);
  }
  try {
    inTransaction([this] { stageHouseTypes(); });
    inTransaction([this] { stageLetFlags(); });
    stage(1);
    inTransaction([this] { stageCheckinTenants(); });
    stage(2);
    inTransaction([this] { stageBillContacts(); });
    stage(3);
    inTransaction([this] { stageHouseData(); });
    stage(4);
    inTransaction([this] { stageClientHouses(); });
    stage(5);
    inTransaction([this] { stageRunningNumbers(); });
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void DataTidyUp::RepairFinal() {
  inTransaction([this] {
    exec(QStringLiteral("delete * from baseinfo where iif(isnull(name),'',name)='' and flag=2"));
    exec(QStringLiteral("update client_into set bszj=0 where iif(isnull(bszj),0,bszj)=0"));
    for (const char* column : {"rssh", "lssh", "dbsh", "mqsh"}) {
      exec(QStringLiteral("update baseinfo set %1=0 where iif(isnull(%1),0,%1)=0 and flag=4")
               .arg(QString::fromLatin1(column)));
    }

    // ID numbers without surrounding blanks; only rows that change are written.
    db::Query clients;
    open(clients, QStringLiteral("select * from baseinfo where flag=2"));
    for (clients.first(); !clients.eof(); clients.next()) {
      const QString idNo = clients.asString(QStringLiteral("expand2"));
      if (idNo.trimmed() == idNo) continue;
      clients.edit();
      clients.setValue(QStringLiteral("expand2"), idNo.trimmed());
      clients.post();
    }

    // An empty or zero meter multiplier becomes 1.
    for (const char* column : {"bl1", "bl2", "bl3", "bl4"}) {
      exec(QStringLiteral("update baseinfo set %1=1 where iif(isnull(%1),0,%1)=0 and flag=4")
               .arg(QString::fromLatin1(column)));
    }
    exec(QStringLiteral("update client_into set hth=id where iif(isnull(hth),'',hth)=''"));
  });

  // The contract number of every active check-in into the house's client, bills, extra fees
  // and check-outs of the same tenant, those of this stay only: rows dated up to an earlier
  // stay's check-out in the house belong to that stay and keep its contract.
  inTransaction([this] {
    db::Query checkins;
    open(checkins, QStringLiteral("select * from client_into where istrue=true order by bm_id"));
    if (progress_) {
      progress_->rowRange(qMax(0, checkins.recordCount() - 1));
      progress_->rowPosition(0);
    }
    for (checkins.first(); !checkins.eof(); checkins.next()) {
      if (progress_) progress_->rowPosition(checkins.recNo());
      const QString code = quotedField(checkins, "fw_code");
      const QString tenant = quotedField(checkins, "zkhname");
      const QString contract = quotedField(checkins, "hth");
      const QString houseId = TidySqlNumber(checkins.value(QStringLiteral("fw_id")));
      if (!houseId.isEmpty()) {
        exec(QStringLiteral("update baseinfo set zdb=%1 where flag=2 and istrue=true and expand8=%2")
                 .arg(code, houseId));
      }
      const QDate earlierCheckout = earlierStaysCheckout(checkins);
      const auto ofThisStay = [&](const ledger::DateWithFallback& date) {
        if (!earlierCheckout.isValid()) return QString();
        return QStringLiteral(" and ") + date.inRange(QString(), earlierCheckout.addDays(1), QDate());
      };
      exec(QStringLiteral("update cb set hth=%1 where fw_code=%2 and lxr=%3").arg(contract, code, tenant) +
           ofThisStay(ledger::BillPaymentDate()));
      exec(QStringLiteral("update bfy set hth=%1 where code=%2 and khname=%3").arg(contract, code, tenant) +
           ofThisStay({QStringLiteral("expand9"), QString()}));
      exec(QStringLiteral("update tf set hth=%1 where fw_code=%2 and lxr=%3").arg(contract, code, tenant) +
           ofThisStay({QStringLiteral("tfdate"), QString()}));
      if (progress_) progress_->rowDone();
    }
  });

  // The office of a house (expand7) into the house itself and everything filed under its code.
  inTransaction([this] {
    db::Query houses;
    open(houses, QStringLiteral("select id,code,expand7 from baseinfo where flag=4"));
    beginRows(houses.recordCount());
    for (houses.first(); !houses.eof(); houses.next()) {
      const QString code = quotedField(houses, "code");
      const QString office = quotedField(houses, "expand7");
      exec(QStringLiteral("update baseinfo set expand30=%1 where flag=4 and code=%2").arg(office, code));
      exec(QStringLiteral("update client_into set glc=%1 where fw_code=%2").arg(office, code));
      exec(QStringLiteral("update cb set glc=%1 where fw_code=%2").arg(office, code));
      exec(QStringLiteral("update tf set glc=%1 where fw_code=%2").arg(office, code));
      exec(QStringLiteral("update bfy set glc=%1 where code=%2").arg(office, code));
      exec(QStringLiteral("update baseinfo set expand30=%1 where code=%2 and flag in (8,29)").arg(office, code));
      row(houses.recNo() + 1);
    }
  });
}

void DataTidyUp::Run() {
  RepairLinks();
  RepairFinal();
}
