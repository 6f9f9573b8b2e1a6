#include "lodgedesk/engine/dm.h"
#include "lodgedesk/engine/dm_sql.h"
#include "lodgedesk/engine/sqlbuilder.h"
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
  QString sql;
  switch (kind) {
    case 13: sql = QStringLiteral("select * from baseinfo where flag=4 and expand8 = ") + n; break;
    case 12: BuildSql(3, n, QString(), true, sql); break;
    case 1: sql = QStringLiteral("select * from emp where emptype_id = ") + n; break;
    case 3: sql = QStringLiteral("select * from emp where dept_id = ") + n; break;
    case 4: {
      // A house is in use while a tenancy, bill, check-out or extra fee names it, by id or code.
      const QString code = QStringLiteral("(select code from baseinfo where flag=4 and id=") + n + QLatin1Char(')');
      const std::pair<const char*, const char*> users[] = {
          {"client_into", "fw_code"}, {"cb", "fw_code"}, {"tf", "fw_code"}, {"bfy", "code"}};
      for (const auto& [table, codeColumn] : users) {
        if (HasRowsSql(QStringLiteral("select id from ") + QLatin1String(table) + QStringLiteral(" where fw_id=") + n +
                           QStringLiteral(" or ") + QLatin1String(codeColumn) + QStringLiteral("=") + code,
                       cdsPublic))
          return false;
      }
      return true;
    }
    case 16:
      // A building is in use while houses stand in it.
      sql = QStringLiteral("select h.id from baseinfo h, baseinfo b where h.flag=4 and b.flag=16 and b.id=") + n +
            QStringLiteral(" and h.expand7=b.expand4");
      break;
    default: return true;
  }
  return !HasRowsSql(sql, cdsPublic);
}
