#pragma once
// An amount in Chinese capital numerals, as documents print it ("dxze").
#include "cs_library/csAllClass.h"
#include "platform/core/money.h"

namespace bill {

inline QString Capitals(Money amount) { return GetAllClass().FormBase.MoneyToChinese(amount.toPlainText()); }

}  // namespace bill
