// The quick import's template under meters the settings window renamed: each price column then
// carries its meter's own name, as wide as that caption needs (one name is long), and the sheet is
// still the template the import reads (an empty one refused for want of rows only, not as another
// layout).
#include <QStringList>

#include "common/billing/fees/quick_import.h"
#include "common/engine/app_state.h"
#include "common/engine/dm_api.h"
#include "platform/office/workbook.h"
#include "simulator/world.h"

namespace sim {

void World::checkRenamedMetersTemplate() {
  Settings renamed = dm_->appSettings();
  renamed.MeterNames = {QStringLiteral("生活热水"), QStringLiteral("自来水"), QStringLiteral("公共区域照明电"),
                        QStringLiteral("天然气")};
  const QString file = dir_.filePath(QStringLiteral("import-renamed-meters.xlsx"));
  QString error;
  if (!quickimport::WriteTemplate(conn(), renamed, quickimport::Staged{}, file, &error)) {
    listViolation(QStringLiteral("the quick import writes its template under renamed meters"), file, QStringLiteral("written"), error);
    return;
  }
  office::Sheet sheet;
  if (office::readFirstSheet(file, &sheet, {3, 64, 200}, &error) && sheet.rows.size() >= 2) {
    QStringList captions;
    for (const QVariant& cell : sheet.rows.at(1)) captions << cell.toString().trimmed();
    checkTemplateWidths(file, captions);
  }
  quickimport::ReadResult read;
  const bool readBack = quickimport::ReadSheet(conn(), file, &read, &error);
  if (readBack || !error.contains(QStringLiteral("没有找到可导入的数据")))
    listViolation(QStringLiteral("the quick import reads the template its settings give under renamed meters"), file,
                  QStringLiteral("没有找到可导入的数据"), readBack ? QStringLiteral("read") : error);
}

}  // namespace sim
