#include "cs_library/csSystemBase.h"

#include <QSysInfo>

QString TclassSystemBase::GetComputerNameStr() {
  const QString host = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).trimmed();
  return host.left(15).toUpper();
}
