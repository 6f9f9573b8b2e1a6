/*
 * Imports houses, clients and check-ins from an Excel sheet in two stages: the rows are read into
 * a staging set, shown with a check result for each, and written to the real data only on a
 * separate save. staged_ links the steps: making a template or importing a file replaces it,
 * showRows displays and checks it, and BitBtn3Click saves it. Long runs report through progress(),
 * which keeps the window painting while holding back the operator's input.
 */
#include "common/billing/fees/upldr_ui.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include "common/engine/dm_api.h"
#include "common/engine/form_codes.h"
#include "common/engine/settings.h"
#include "common/shell/ctr_form.h"
#include "platform/db/db.h"
#include "platform/office/opener.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/busy_window.h"
#include "platform/ui/grid_fit.h"

namespace {

// A column header of two lines: the band over its columns, then the column's own caption. A band
// without a caption covers one column.
class BandHeader : public QHeaderView {
 public:
  BandHeader(QList<quickimport::Band> bands, QWidget* parent)
      : QHeaderView(Qt::Horizontal, parent), bands_(std::move(bands)) {}

 protected:
  // Twice the normal height leaves one line for the band and one for the column's caption.
  QSize sectionSizeFromContents(int logicalIndex) const override {
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    size.setHeight(size.height() * 2);
    return size;
  }

  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    // The lower part goes to the column's own caption. Integer division gives an odd spare pixel
    // to that part: a height of 41 splits into 20 and 21.
    const int half = rect.height() / 2;
    painter->save();
    QHeaderView::paintSection(painter, rect.adjusted(0, half, 0, 0), logicalIndex);
    painter->restore();
    // The band over this section, painted across all its sections.
    int first = 0, count = 1;
    QString caption;
    // Walks the bands, with first as the starting column of the current one. With bands of 1 and 3
    // columns, section 2 fails 2 < 1, first becomes 1, and 2 < 4 matches: the band covers sections
    // 1 to 3.
    for (const quickimport::Band& band : bands_) {
      if (logicalIndex < first + band.columns) {
        count = band.columns;
        caption = band.caption;
        break;
      }
      first += band.columns;
    }
    // A section without a band caption, or beyond the last band, gets an empty upper cell of its
    // own.
    if (caption.isEmpty()) first = logicalIndex;
    int width = 0;
    // Each section of a band arrives at the same rectangle, so the caption stays centred over the
    // whole band whichever section is being painted.
    for (int i = first; i < first + count; ++i) width += sectionSize(i);
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = QRect(sectionViewportPosition(first), rect.y(), width, half);
    option.text = caption;
    option.textAlignment = Qt::AlignCenter;
    option.position = QStyleOptionHeader::Middle;
    painter->save();
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
  }

 private:
  QList<quickimport::Band> bands_;
};

QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  // In a dialog, push buttons are auto-default, so Enter could otherwise set off an import or a
  // save.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TfrmPldr::TfrmPldr(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("frmPldr"));
  setWindowTitle(QStringLiteral("快速创建基础数据(包括批量创建楼栋信息、房屋信息、客户资料、入住信息)"));

  auto* templateButton = button(this, QStringLiteral("打开并另存快速创建基础资料的Excel模板"), "BitBtn1");
  auto* importButton = button(this, QStringLiteral("导入资料"), "BitBtn2");
  save_ = button(this, QStringLiteral("审核并保存"), "BitBtn3");
  auto* closeButton = button(this, QStringLiteral("关闭"), "BitBtn4");
  connect(templateButton, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(importButton, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(save_, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

  // The check result first, where it is seen, then the sheet's columns in its bands.
  QStringList captions{QStringLiteral("检查结果")};
  for (const quickimport::Column& column : quickimport::SheetColumns(dm_.appSettings())) captions << column.caption;
  captions_ = captions;
  model_ = new QStandardItemModel(0, int(captions.size()), this);
  model_->setHorizontalHeaderLabels(captions);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("cxGrid1"));
  // The check result column isn't part of the sheet, so it needs a band of its own in front;
  // without it every sheet band would sit one column too far left.
  QList<quickimport::Band> bands{{QString(), 1}};
  // The header is replaced before the stretch setting below, which applies to whichever header the
  // grid has at that moment.
  grid_->setHorizontalHeader(new BandHeader(bands + quickimport::SheetBands(), grid_));
  grid_->setModel(model_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
  grid_->horizontalHeader()->setStretchLastSection(true);

  footer_ = new QLabel(this);
  footer_->setObjectName(QStringLiteral("lblCount"));
  result_ = new QPlainTextEdit(this);
  result_->setObjectName(QStringLiteral("Memo1"));
  result_->setReadOnly(true);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setRange(0, quickimport::kLastDataRow);
  progress_->setValue(0);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(templateButton);
  buttons->addWidget(importButton);
  buttons->addWidget(save_);
  buttons->addStretch();
  buttons->addWidget(closeButton);
  auto* note = new QLabel(QStringLiteral("先打开模板，按标题填写后另存；再导入资料，检查无误后审核并保存。"
                                         "表格的第1、2行是标题，从第3行开始每行一间房屋，客户名称为空的是空房。"),
                          this);
  note->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(note);
  layout->addWidget(grid_, 3);
  layout->addWidget(footer_);
  layout->addWidget(new QLabel(QStringLiteral("处理结果"), this));
  layout->addWidget(result_, 1);
  layout->addWidget(progress_);
  // Must come last, as it uses the grid, the footer and the save button. With nothing staged yet
  // it leaves an empty grid and the save button disabled.
  showRows();
}

QSize TfrmPldr::sizeHint() const { return QSize(1100, 680); }

// Serves as the callback of both the import and the save. The maximum is at least 1, since a range
// of 0 to 0 makes the bar an endless busy indicator.
void TfrmPldr::progress(int done, int total) {
  progress_->setMaximum(qMax(total, 1));
  progress_->setValue(done);
  // Events are handled at every 50th row and at the last one: 120 rows give pauses at 50, 100 and
  // 120. User input is left out, so a click can't start a second import or save inside the running
  // one.
  if (done % 50 == 0 || done == total) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Rebuilds the grid from staged_ and returns one line for each row that fails its check, numbered
// from 1. Nothing staged or no connection gives an empty grid and no lines.
QStringList TfrmPldr::showRows() {
  QStringList problems;
  // The rows go into a new model that the grid takes when it is full: one reset, not a signal per cell.
  auto* model = new QStandardItemModel(0, int(captions_.size()), this);
  model->setHorizontalHeaderLabels(captions_);
  if (!staged_.isEmpty() && dm_.connection()) {
    const QList<quickimport::Column> columns = quickimport::SheetColumns(dm_.appSettings());
    db::Query q(dm_.connection());
    q.open(staged_.sql());
    model->setRowCount(q.recordCount());
    for (int r = 0; !q.eof(); q.next(), ++r) {
      // Sheet column c lands in grid column c + 1, because column 0 holds the check result.
      for (int c = 0; c < columns.size(); ++c)
        model->setItem(r, c + 1, new QStandardItem(q.asString(columns.at(c).field)));
      // The check reads the query's current record, so it has to run before q.next().
      const QString problem = quickimport::RowProblem(q, dm_.appSettings());
      auto* check = new QStandardItem(problem.isEmpty() ? QStringLiteral("正确") : problem);
      if (!problem.isEmpty()) {
        check->setForeground(Qt::red);
        problems << QStringLiteral("第%1条数据，").arg(r + 1) + problem;
      }
      model->setItem(r, 0, check);
    }
  }
  grid_->setModel(model);
  // setModel doesn't delete the model it replaces. The old one is freed only after the grid has
  // let go of it, otherwise old models would pile up under the window until it closes.
  delete model_;
  model_ = model;
  // Widths measured once per fill, not on every change.
  ui::FitColumns(grid_);
  footer_->setText(QStringLiteral("共 %1 条").arg(model_->rowCount()));
  // Any row enables saving, even one marked with a problem; the save counts the rows it refuses.
  save_->setEnabled(model_->rowCount() > 0);
  return problems;
}

// Needs a connection, which the caller checks. False means the file wasn't written; when it was
// written but no program opens it, the operator is told where it is and the result is still true.
bool TfrmPldr::SaveTemplate(const QString& path) {
  QString error;
  if (!quickimport::WriteTemplate(*dm_.connection(), dm_.appSettings(), staged_, path, &error)) {
    ui::info(QStringLiteral("模板没有保存：") + error);
    return false;
  }
  if (!office::openInDesktop(path))
    ui::info(QStringLiteral("模板已保存到 %1，没有找到能打开它的表格程序。").arg(path));
  return true;
}

void TfrmPldr::BitBtn1Click() {
  if (!dm_.connection()) return;
  try {
    // The sample row replaces whatever was staged and is shown before the file name is asked for,
    // so it stays in the grid even if the file dialog is cancelled.
    staged_ = quickimport::StageSampleRow(*dm_.connection());
  } catch (const db::Error& e) {
    ui::info(e.message());
    return;
  }
  result_->clear();
  showRows();
  const QString path = ui::saveFile(QStringLiteral("另存快速创建基础资料的Excel模板"),
                                    AppDir() + QStringLiteral("快速创建基础资料.xlsx"),
                                    QStringLiteral("Excel 表格 (*.xlsx)"));
  if (!path.isEmpty()) SaveTemplate(path);
}

// Fails in two ways, a database error by exception and an unreadable file by a false result with
// its reason. Either way staged_ and the grid keep their earlier rows, because they are replaced
// only after a good read. Rows with problems don't make the import fail.
bool TfrmPldr::ImportFile(const QString& path) {
  if (!dm_.connection()) return false;
  quickimport::ReadResult read;
  QString error;
  progress_->setValue(0);
  bool readable = false;
  try {
    // Lives only inside the try block, so it is gone before any message is shown.
    ui::BusyWindow busy(this, progress_);
    readable = quickimport::ReadSheet(*dm_.connection(), path, &read, &error,
                                      [this](int done, int total) { progress(done, total); });
  } catch (const db::Error& e) {
    ui::info(QStringLiteral("资料没有导入：") + e.message());
    return false;
  }
  if (!readable) {
    ui::info(QStringLiteral("请选择EXCEL数据表格！\n") + error);
    return false;
  }
  staged_ = read.rows;
  result_->clear();
  // The rows the checks will refuse, so that they can be corrected in the workbook first.
  const QStringList problems = showRows();
  for (const QString& line : problems) result_->appendPlainText(line);
  QString done = QStringLiteral("数据导入完毕！");
  if (!problems.isEmpty()) done += QStringLiteral("其中%1条数据填写有误，见处理结果。").arg(problems.size());
  // Rows past the last data row the import takes are counted, not staged, and the operator is told
  // how many to move to another sheet.
  if (read.rowsBeyond > 0)
    done += QStringLiteral("第%1行以后的%2条数据没有导入，请把它们放到另一个表格中再导入。")
                .arg(quickimport::kLastDataRow)
                .arg(read.rowsBeyond);
  ui::info(done);
  return true;
}

void TfrmPldr::BitBtn2Click() {
  const QString path =
      ui::openFile(QStringLiteral("选择快速创建基础资料的Excel表格"), AppDir(), QStringLiteral("Excel 表格 (*.xlsx *.xls)"));
  if (!path.isEmpty()) ImportFile(path);
}

void TfrmPldr::BitBtn3Click() {
  // The save refuses an operator without the data right (shown by the catch below).
  if (staged_.isEmpty()) return;
  result_->clear();
  progress_->setValue(0);
  // Off during the run, and switched on again on both ways out, before the message is shown.
  save_->setEnabled(false);
  try {
    quickimport::SaveResult r;
    {
      // The inner scope ends the busy state before the result lines are written.
      ui::BusyWindow busy(this, progress_);
      r = quickimport::SaveStaged(dm_, staged_, [this](int done, int total) { progress(done, total); });
    }
    for (const QString& line : r.lines) result_->appendPlainText(line);
    result_->appendPlainText(QStringLiteral("新建楼栋%1个，房屋%2间，客户%3个，入住%4条；没有写入%5条。")
                                 .arg(r.buildings)
                                 .arg(r.houses)
                                 .arg(r.clients)
                                 .arg(r.checkins)
                                 .arg(r.refused));
    save_->setEnabled(true);
    ui::info(QStringLiteral("处理完毕！"));
  } catch (const db::Error& e) {
    save_->setEnabled(true);
    ui::info(e.message());
  }
}

void RegisterQuickImportForm(Tclass_ctr_form& dispatcher, DataModule& dm) {
  // The window is created anew by the factory, which refers to dm, so dm must outlive the
  // dispatcher's use of it.
  dispatcher.RegisterForm(formcode::kQuickImport, [&dm]() -> QDialog* { return new TfrmPldr(dm); }, true);
}
