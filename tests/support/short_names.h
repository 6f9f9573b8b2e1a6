#pragma once
// Short helpers that many test files use. A file takes them in with using-declarations, so that
// the test files of one folder also compile together as one unity translation unit.
#include <QDate>
#include <QString>

#include "platform/core/money.h"

namespace testsupport {
inline QString u(const char* s) { return QString::fromUtf8(s); }
inline QDate d(int y, int m, int day) { return QDate(y, m, day); }
inline Money yuan(double v) { return Money::fromYuan(v); }
}  // namespace testsupport
