#include "common/engine/checkin_slip.h"

QString CheckinSlipSql(qlonglong houseId, bool receipt) {
  return (receipt ? QStringLiteral("select (a.hj-a.sbyj) as dxze1,a.*,") : QStringLiteral("select a.*,")) +
         QStringLiteral("b.expand2,b.expand3,b.expand4,b.name,c.expand20,c.code as fh,c.expand13 as dsf,"
                        "c.expand14 as qtf from client_into a,baseinfo b,baseinfo c where a.istrue=true and "
                        "a.kh_id=b.id and b.flag=2 and a.fw_id=c.id and c.flag=4 and a.fw_id = ") +
         QString::number(houseId);
}
