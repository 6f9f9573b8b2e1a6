#pragma once
// Small rows for the bill tests: a house, its client and tenancy, and earlier bills, written by
// column name on a fresh in-memory database.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>

#include "platform/db/db.h"

namespace billrows {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

inline QString u(const char* s) { return QString::fromUtf8(s); }

inline void insertRow(db::Connection& c, const char* table, Values values) {
  QStringList names, params;
  QVariantList bound;
  for (const auto& [name, value] : values) {
    names << QString::fromLatin1(name);
    params << QStringLiteral("?%1").arg(bound.size() + 1);
    bound << value;
  }
  c.executeNative(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                      .arg(QString::fromLatin1(table), names.join(','), params.join(',')),
                  bound);
}

inline void update(db::Connection& c, const char* table, int id, const char* column, const QVariant& value) {
  c.executeNative(QStringLiteral("UPDATE %1 SET %2=?1 WHERE id=?2").arg(QString::fromLatin1(table), QString::fromLatin1(column)),
                  {value, id});
}

// House 7 "1#101", let, rent 1000 paid up to 2024-05-20, balance 0, every meter priced
// (hot 12, cold 3, electricity 0.6, gas 4) with no loss, extra units or minimum.
inline void letHouse(db::Connection& c, int id = 7, const char* code = "1#101") {
  insertRow(c, "baseinfo",
            {{"id", id}, {"flag", 4}, {"code", u(code)}, {"dxze", "N-101"}, {"expand30", u("一区")},
             {"expand10", true}, {"expand5", "1000"}, {"zjyxq", "2024-05-20"}, {"yskye", 0.0},
             {"bm_id", 3}, {"tq_ts", 5}, {"z1", 12}, {"z2", 3}, {"z3", 0.6}, {"z4", 4},
             {"rssh", 0}, {"lssh", 0}, {"dbsh", 0}, {"mqsh", 0}, {"bl1", 1}, {"bl2", 1}, {"bl3", 1},
             {"bl4", 1}});
}

// Client 21 张三 and the current tenancy 31 of house 7: monthly, settlement day 20, checked in
// on 2024-03-20 with readings hot 5, cold 100, electricity 1000, gas 0.
inline void tenant(db::Connection& c, int houseId = 7, int clientId = 21, const char* name = "张三",
                   int tenancyId = 31) {
  insertRow(c, "baseinfo",
            {{"id", clientId}, {"flag", 2}, {"code", QString::number(clientId)}, {"name", u(name)},
             {"expand4", "13800000000"}, {"expand2", "110101199001011234"}, {"sbsl1", 2}});
  insertRow(c, "client_into",
            {{"id", tenancyId}, {"dj_h", "Rzd0000001"}, {"hth", "HT-31"}, {"fw_id", houseId},
             {"fw_code", "1#101"}, {"kh_id", clientId}, {"zkhname", u(name)}, {"jzlx", u("月交租")},
             {"jfdate", 20}, {"jznum", 2}, {"tq_ts", 5}, {"startdate", "2024-03-20"},
             {"enddate", "2025-03-19"}, {"cs_cb_date", "2024-03-20"}, {"rs", 5.0}, {"ls", 100.0},
             {"df", 1000.0}, {"mq", 0.0}, {"istrue", true}});
}

// The usual let house with its tenant.
inline std::unique_ptr<db::Connection> houseWithTenant() {
  auto c = db::Connection::createInMemory();
  letHouse(*c);
  tenant(*c);
  return c;
}

}  // namespace billrows
