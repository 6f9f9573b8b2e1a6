#pragma once
// How grids size their columns: from the header and a sample of the first rows, once per fill,
// so that a list of thousands of rows opens as quickly as a short one.
class QTableView;

namespace ui {

// Rows the fitting reads besides the header: enough to see the usual width of a column.
inline constexpr int kFitSampleRows = 50;

// Fits every column of the view to its header and its first sampleRows rows; the operator can
// still widen or narrow a column by hand, and a later fill does not undo it until fitted again.
void FitColumns(QTableView* view, int sampleRows = kFitSampleRows);

}  // namespace ui
