#include "cs_library/csForm.h"

#include <QAbstractItemModel>
#include <QDir>

#include "cs_library/csFormExport.h"
#include "platform/core/paths.h"
#include "platform/office/opener.h"
#include "platform/office/workbook.h"
#include "platform/ui/dialogs.h"

// Named for what it holds, so that the spreadsheet program opens it without a warning.
QString TclassForm::ExportFileName() { return paths::installFile(QStringLiteral("book1.xlsx")); }

namespace {

// The value of a cell in its own type: the edit value (what the model stores), else what it
// shows, else a check state as a boolean.
QVariant cellValue(const QAbstractItemModel& model, const QModelIndex& index) {
  QVariant v = model.data(index, Qt::EditRole);
  if (!v.isValid()) v = model.data(index, Qt::DisplayRole);
  if (!v.isValid()) {
    const QVariant check = model.data(index, Qt::CheckStateRole);
    if (check.isValid()) v = check.toInt() == Qt::Checked;
  }
  return v;
}

void appendRows(const QAbstractItemModel& model, const QModelIndex& parent,
                const QList<int>& columns, QList<QVariantList>* rows) {
  for (int r = 0; r < model.rowCount(parent); ++r) {
    QVariantList row;
    for (int c : columns) row << cellValue(model, model.index(r, c, parent));
    rows->append(row);
    const QModelIndex first = model.index(r, 0, parent);
    if (model.hasChildren(first)) appendRows(model, first, columns, rows);
  }
}

}  // namespace

bool exportGrid(const QAbstractItemModel* grid, const QList<int>& columns, bool rightExport) {
  if (!rightExport) {
    ui::plain(QStringLiteral("没有导出权力！"));
    return false;
  }
  QStringList headers;
  QList<QVariantList> rows;
  if (grid) {
    for (int c : columns) headers << grid->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    appendRows(*grid, QModelIndex(), columns, &rows);
  }
  const QString file = TclassForm::ExportFileName();
  QString error;
  if (!office::writeXlsx(file, headers, rows, &error)) {
    ui::plain(QStringLiteral("无法写入文件 %1：%2").arg(file, error));
    return false;
  }
  if (!office::openInDesktop(file)) {
    ui::info(QStringLiteral("未发现安装了 Excel !\n表格已保存在：") + QDir::toNativeSeparators(file));
    return false;
  }
  return true;
}

bool TclassForm::GridToExcel(const QAbstractItemModel* grid, bool rightExport) {
  QList<int> columns;
  for (int c = 0; grid && c < grid->columnCount(); ++c) columns << c;
  return exportGrid(grid, columns, rightExport);
}
