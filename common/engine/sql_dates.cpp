/*
 * Builds Jet SQL expressions that turn a date column into zero-padded yyyymm or yyyymmdd text.
 */
#include "common/engine/startup.h"

QString SqlMonth6(const QString& x) {
  return QStringLiteral("Cstr(year(%1))+Cstr(iif(cint(month(%1))<10,'0'+cstr(month(%1)),cstr(month(%1))))").arg(x);
}

QString SqlDate8(const QString& x) {
  return SqlMonth6(x) + QStringLiteral("+Cstr(iif(cint(day(%1))<10,'0'+cstr(day(%1)),cstr(day(%1))))").arg(x);
}
