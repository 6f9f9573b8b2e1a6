#pragma once
// The rows the deposit slip ("yajin.frf") and the check-in receipt ("receipt.frf") print: the
// house's current tenancy with its client's and house's columns; the receipt adds dxze1, the
// money taken without the deposits.
#include <QString>

QString CheckinSlipSql(qlonglong houseId, bool receipt);
