#pragma once
#include <ostream>

#include "platform/core/money.h"

// Lets GoogleTest print amounts in failure messages.
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.toText().toStdString(); }
