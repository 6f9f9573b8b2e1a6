#pragma once
#include <QString>

class QAbstractItemModel;
class QTableView;

// Grid export to the spreadsheet program, guarded by the operator's export right.
class TclassForm {
 public:
  // Writes every row of the grid (children of tree rows after their parent), all columns, to
  // "book1.xlsx" of the installation folder as a workbook with the column
  // captions in bold and each value in its own type, replacing an earlier file, then opens it
  // in the desktop's spreadsheet program. Without the right: "没有导出权力！" and false, the file
  // untouched. No program to open it: "未发现安装了 Excel !" with the file's place, and false.
  // A file that cannot be
  // written: its reason as a plain message and false.
  bool GridToExcel(const QAbstractItemModel* grid, bool rightExport);
  // The same for a table view: its model, without the columns the view hides. Needs the
  // widget library (cs_library_ui).
  bool GridToExcel(const QTableView* grid, bool rightExport);

  // The file the export writes.
  static QString ExportFileName();
};
