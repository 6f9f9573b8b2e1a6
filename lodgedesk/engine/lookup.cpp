#include "lodgedesk/engine/dm.h"
#include "common/engine/dm_sql.h"
#include "common/engine/sqlbuilder.h"
#include "platform/ui/dialogs.h"

namespace {
QString firstValue(db::Query& q, const QString& column) { return q.isEmpty() ? QString() : q.asString(column); }
}  // namespace

void TDM::BuildingRentalType(const QString& buildingNumber, QString& rentalType) {
  rentalType.clear();
  if (buildingNumber.isEmpty()) return;
  OpenSql(QStringLiteral("select expand18 from baseinfo where flag=16 and expand4=") + db::quote(buildingNumber),
          cdsPublic);
  rentalType = firstValue(cdsPublic, QStringLiteral("expand18"));
}

void TDM::BuildingHouseType(const QString& buildingNumber, QString& houseType) {
  houseType.clear();
  if (buildingNumber.isEmpty()) return;
  OpenSql(QStringLiteral("select tp1 from baseinfo where flag=16 and expand4=") + db::quote(buildingNumber),
          cdsPublic);
  houseType = firstValue(cdsPublic, QStringLiteral("tp1"));
}

bool TDM::HouseIsVacant(const QString& houseId) {
  if (!db::isNumber(houseId.trimmed())) return false;
  return HasRowsSql(QStringLiteral("select * from baseinfo where flag=4 and expand10=false and id = ") +
                        houseId.trimmed(),
                    cdsPublic);
}

void TDM::PaymentCycleOf(const QString& condition, QString& paymentType) {
  OpenSql(QStringLiteral("select * from client_into ") + condition, cdsPublic);
  const QString type = firstValue(cdsPublic, QStringLiteral("jzlx"));
  if (!type.isEmpty()) {
    paymentType = type;
    return;
  }
  ui::info(QStringLiteral(
      "客户入住的地方存在没有设置[收费类型]的记录,请先在客户入住功能里进行纠正,再进行处理!"));
}

bool TDM::BaseCodeUnused(int flag, const QString& code, const QString& oldCode) {
  return !HasRowsSql(QStringLiteral("select * from baseinfo where flag = ") + QString::number(flag) +
                         QStringLiteral(" and code = ") + db::quote(code) + QStringLiteral(" and code <> ") +
                         db::quote(oldCode),
                     cdsPublic);
}

bool TDM::BaseKeyUnused(int flag, const QString& key) {
  const QString column = flag == 16 ? QStringLiteral("expand4") : QStringLiteral("code");
  return !HasRowsSql(QStringLiteral("select * from baseinfo where flag = ") + QString::number(flag) +
                         QStringLiteral(" and ") + column + QStringLiteral(" = ") + db::quote(key),
                     cdsPublic);
}

bool TDM::RowUnreferenced(int kind, int id) {
  const QString n = QString::number(id);
  QStringList users;
  switch (kind) {
    case 13: users << QStringLiteral("select * from baseinfo where flag=4 and expand8 = ") + n; break;
    case 12: {
      QString sql;
      BuildSql(3, n, QString(), true, sql);
      users << sql;
      break;
    }
    case 1: users << QStringLiteral("select * from emp where emptype_id = ") + n; break;
    case 3: users << QStringLiteral("select * from emp where dept_id = ") + n; break;
    case 4: {
      // A house is in use while a tenancy, bill, check-out or extra fee names it, by id or code.
      const QString code = QStringLiteral("(select code from baseinfo where flag=4 and id=") + n + QLatin1Char(')');
      const std::pair<const char*, const char*> tables[] = {
          {"client_into", "fw_code"}, {"cb", "fw_code"}, {"tf", "fw_code"}, {"bfy", "code"}};
      for (const auto& [table, codeColumn] : tables)
        users << QStringLiteral("select id from ") + QLatin1String(table) + QStringLiteral(" where fw_id=") + n +
                     QStringLiteral(" or ") + QLatin1String(codeColumn) + QStringLiteral("=") + code;
      break;
    }
    // A building is in use while houses stand in it (they name it by its building number).
    case 16:
      users << QStringLiteral("select h.id from baseinfo h, baseinfo b where h.flag=4 and b.flag=16 and b.id=") + n +
                   QStringLiteral(" and h.expand7=b.expand4");
      break;
    // Clients hold their tenant type as its text.
    case 115:
      users << QStringLiteral("select a.id from baseinfo a, baseinfo b where b.flag=115 and b.id=") + n +
                   QStringLiteral(" and a.flag=2 and a.dxze=b.code");
      break;
    // The charge type's id is kept by clients and by every money document.
    case 305:
      users << QStringLiteral("select id from baseinfo where flag=2 and sbsl1 = ") + n;
      for (const char* table : {"client_into", "cb", "bfy", "tf"})
        users << QStringLiteral("select id from ") + QLatin1String(table) + QStringLiteral(" where sflx_type = ") + n;
      break;
    default: return true;
  }
  for (const QString& sql : users)
    if (HasRowsSql(sql, cdsPublic)) return false;
  return true;
}
