#pragma once
// The slips of a house's current stay: the deposit note ("yajin.frf") and the check-in receipt
// ("receipt.frf"), each one row of the tenancy with its client's and house's columns.
#include "platform/core/money.h"
#include "platform/db/db.h"
#include "platform/report/row_source.h"

struct CheckinSlip {
  report::MemoryRowSource rows;  // the receipt adds dxze1, the money taken without the deposit
  Money inWords;                 // what the slip writes out in capitals: dxze1, or the deposit
};

// Reads the slip of the house's current stay; false when the house has none. The receipt's dxze1
// (hj - sbyj) is worked out in fen, so that the figure and its capitals are one amount.
bool LoadCheckinSlip(db::Connection& c, qlonglong houseId, bool receipt, CheckinSlip& slip);
