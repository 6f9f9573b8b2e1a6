#include "lodgedesk/engine/dm.h"
#include "common/engine/records.h"
#include "common/engine/dm_sql.h"
#include "common/engine/sqlbuilder.h"

void TDM::BuildingRentalType(const QString& buildingNumber, QString& rentalType) {
  rentalType = records::BuildingRentalType(cdsPublic, buildingNumber);
}

void TDM::BuildingHouseType(const QString& buildingNumber, QString& houseType) {
  houseType = records::BuildingHouseType(cdsPublic, buildingNumber);
}

bool TDM::HouseIsVacant(const QString& houseId) { return records::HouseIsVacant(cdsPublic, houseId); }

void TDM::PaymentCycleOf(const QString& condition, QString& paymentType) {
  records::PaymentCycleOf(cdsPublic, condition, paymentType);
}

bool TDM::BaseCodeUnused(int flag, const QString& code, const QString& oldCode) {
  return records::BaseCodeUnused(cdsPublic, flag, code, oldCode);
}

bool TDM::BaseKeyUnused(int flag, const QString& key) { return records::BaseKeyUnused(cdsPublic, flag, key); }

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
