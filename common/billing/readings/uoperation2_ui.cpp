/*
 * Takes a month's meter readings through a round trip: a list is prepared in the database,
 * exported from the grid to a spreadsheet, imported again once filled in, and turned into bills.
 * The filling, importing and billing are done by functions of the reading namespace, which get the
 * connection or the DataModule and a progress stepper; the window starts them and then shows what
 * they left. A query and an import both end in showList(), which reopens the list and sets
 * listed_, and billing does nothing until that flag is set. Error lines pass through a text file,
 * whose contents are shown when the window opens.
 */
#include "common/billing/readings/uoperation2_ui.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "common/billing/readings/batch_reading.h"
#include "common/billing/bills/bill_fields_ui.h"
#include "common/engine/dm_api.h"
#include "common/engine/settings.h"
#include "common/shell/ctr_form.h"
#include "common/shell/uhelp.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/db/table_model.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/busy_window.h"
#include "platform/ui/grid_fit.h"

namespace {

// Field names in the order of the captions from ReadingSheetHeaders(). The constructor pairs the
// two by index, so an entry added or moved here needs the same change there, and there may be no
// more captions than these fifteen fields.
const char* const kReadingColumns[] = {"ts", "fw_code", "zkhname", "rsyl", "rs",  "lsyl",      "ls", "ydl",
                                "df", "mqyl",    "mq",      "glc",  "jfdate", "startdate", "kh_id"};

// Readings, month and house change only through the sheet; the rest can be corrected in place.
class ListModel : public db::TableModel {
 public:
  using db::TableModel::TableModel;
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = db::TableModel::flags(index);
    // Columns 0 to 10 are ts to mq in kReadingColumns; editing starts at column 11, glc. A field
    // inserted further forward moves this border.
    if (index.column() <= 10) f &= ~Qt::ItemIsEditable;
    return f;
  }
};

// The name is appended without a separator, so the path is right only if AppDir() ends in one.
QString errorFile() { return AppDir() + QStringLiteral("cb_error.txt"); }

}  // namespace

TfrmOperation2::TfrmOperation2(DataModule& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), list_(std::make_unique<db::Query>(dm.connection())) {
  setObjectName(QStringLiteral("frmOperation2"));
  setWindowTitle(QStringLiteral("批量抄表处理"));

  year_ = new QSpinBox(this);
  year_->setObjectName(QStringLiteral("RzSpinEdit1"));
  year_->setRange(2000, 2030);
  monthSpin_ = new QSpinBox(this);
  monthSpin_->setObjectName(QStringLiteral("RzSpinEdit2"));
  monthSpin_->setRange(1, 12);
  const QDate today = Clock::today();
  year_->setValue(today.year());
  monthSpin_->setValue(today.month());

  auto button = [this](const QString& caption, const char* name) { return bill::NamedButton(this, caption, name); };
  QPushButton* query = button(QStringLiteral("查询抄表数据"), "btnRefresh");
  QPushButton* excel = button(QStringLiteral("导出抄表单"), "btnExcel");
  QPushButton* import = button(QStringLiteral("导入抄表单"), "BitBtn1");
  QPushButton* make = button(QStringLiteral("审核并计算费用"), "BitBtn2");
  QPushButton* help = button(QStringLiteral("帮助"), "Image1");
  connect(help, &QPushButton::clicked, this, [] { ShowHelp(12); });
  connect(query, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
  connect(excel, &QPushButton::clicked, this, [this] { btnExcelClick(); });
  connect(import, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(make, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

  auto* top = new QHBoxLayout;
  auto* monthLabel = new QLabel(QStringLiteral("抄表年月："), this);
  auto* yearUnit = new QLabel(QStringLiteral("年"), this);
  auto* monthUnit = new QLabel(QStringLiteral("月"), this);
  top->addWidget(monthLabel);
  top->addWidget(year_);
  top->addWidget(yearUnit);
  top->addWidget(monthSpin_);
  top->addWidget(monthUnit);
  // lodgehome always reads the computer's current month.
  if (dm.appState().Product == ProductKind::Home)
    for (QWidget* w : std::initializer_list<QWidget*>{monthLabel, year_, yearUnit, monthSpin_, monthUnit}) w->hide();
  for (QPushButton* b : {query, excel, import, make, help}) top->addWidget(b);
  top->addStretch();

  model_ = new ListModel(list_.get(), {}, this);
  std::vector<db::TableModel::Column> columns;
  const QStringList captions = reading::ReadingSheetHeaders(dm.appSettings().MeterNames);
  for (int i = 0; i < captions.size(); ++i) columns.push_back({QLatin1String(kReadingColumns[i]), captions[i]});
  model_->setColumns(columns);
  model_->setEditable(true);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("cxGrid1"));
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("单个删除"), this, [this] { btnDelClick(); });
    // A scroll area reports the menu position relative to its viewport. Mapping it from the grid
    // itself would shift the menu by the size of the headers.
    menu.exec(grid_->viewport()->mapToGlobal(at));
  });

  result_ = new QPlainTextEdit(this);
  result_->setObjectName(QStringLiteral("Memo1"));
  result_->setReadOnly(true);
  result_->setMaximumHeight(120);
  // Whatever error lines the file already holds are shown at once, before a batch has run in this
  // window.
  result_->setPlainText(reading::LoadErrorLines(errorFile()).join(QLatin1Char('\n')));
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("ProgressBar1"));

  auto* notes = new QLabel(
      QStringLiteral("使用说明：先点击查询抄表数据，接着导出抄表信息，在Excel进行手工填写刻度，填写好，点击导入抄表单，"
                     "再点审核并计算费用(Excel格式不能变)。"),
      this);
  notes->setWordWrap(true);
  auto* backupNote = new QLabel(
      QStringLiteral("注意：批量抄表前请先进行数据备份，此功能可以导出当前windows系统月份要抄表的房间信息，导出后在Excel改好水电刻度，"
                     "再进行导入。"),
      this);
  backupNote->setWordWrap(true);
  backupNote->setVisible(dm.appState().Product == ProductKind::Home);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(notes);
  layout->addWidget(backupNote);
  layout->addWidget(grid_, 1);
  layout->addWidget(new QLabel(QStringLiteral("处理结果"), this));
  layout->addWidget(result_);
  layout->addWidget(bar_);
  resize(1100, 640);
}

// Defined here because the header only declares db::Query, and unique_ptr needs the complete type
// to delete it.
TfrmOperation2::~TfrmOperation2() = default;

// Gives the month as six digits: 2024 and 3 become "202403". The padding keeps January to
// September the same length as the other months.
QString TfrmOperation2::month() const {
  if (dm_.appState().Product == ProductKind::Home) return Clock::today().toString(QStringLiteral("yyyyMM"));
  return QString::number(year_->value()) + QStringLiteral("%1").arg(monthSpin_->value(), 2, 10, QLatin1Char('0'));
}

// The model reads its rows from list_, so the query is reopened first, then the model refreshed,
// and the columns fitted last to the new contents.
void TfrmOperation2::showList() {
  list_->open(reading::ReadingListSql());
  model_->refresh();
  ui::FitColumns(grid_);
  listed_ = true;
}

void TfrmOperation2::btnRefreshClick() {
  bar_->setValue(0);
  {
    // The inner block ends the busy window before the list is shown and the closing message opens.
    ui::BusyWindow busy(this, bar_);
    reading::FillReadingList(*dm_.connection(), month(),
                             reading::ListsEveryLetHouse(dm_.appSettings(), dm_.appState().Product), busy.stepper());
  }
  showList();
  ui::info(QStringLiteral("查询完毕！"));
}

void TfrmOperation2::btnExcelClick() { GetAllClass().Form.GridToExcel(grid_, dm_.appState().RightExport); }

void TfrmOperation2::BitBtn1Click() {
  // Cancelling the file dialog leaves the prepared list alone.
  const QString path = ui::openFile(QStringLiteral("Excel数据文件"), AppDir(),
                                    QStringLiteral("Excel (*.xlsx *.xls)"));
  if (path.isEmpty()) return;
  reading::ImportResult r;
  {
    ui::BusyWindow busy(this, bar_);
    r = reading::ImportReadingSheet(*dm_.connection(), path, busy.stepper());
  }
  // A failed import returns before showList(), so the grid keeps its rows and listed_ its value.
  if (!r.ok) return ui::info(r.message);
  showList();
  ui::info(QStringLiteral("数据导入完毕！"));
}

void TfrmOperation2::BitBtn2Click() {
  if (!dm_.appState().RightDataOperation) return ui::info(QStringLiteral("你没数据操作权力，不能操作数据！"));
  // Until a query or an import has shown the list in this window, the button does nothing and
  // gives no message.
  if (!listed_) return;
  // Emptied before the batch starts, so that after a database error no lines of an earlier run are
  // left standing as if they belonged to this one.
  result_->clear();
  reading::BatchResult r;
  // The busy window lives inside the try block, so a db::Error has already closed it when the
  // message is shown. Exceptions of other types pass through.
  try {
    ui::BusyWindow busy(this, bar_);
    r = reading::MakeBatchBills(dm_, errorFile(), busy.stepper());
  } catch (const db::Error& e) {
    return ui::info(QStringLiteral("抄表数据没有保存：") + e.message());
  }
  // The closing message is the same with or without rejected lines; this box is where they can be
  // read.
  result_->setPlainText(r.errors.join(QLatin1Char('\n')));
  ui::info(QStringLiteral("处理完毕！"));
}

void TfrmOperation2::btnDelClick() {
  if (!list_->isOpen() || list_->isEmpty()) return;
  const QModelIndex current = grid_->currentIndex();
  // remove() works on the query's current record, not on the grid's selection, so the query is
  // moved to the selected row first. The model is refreshed afterwards to drop the deleted row.
  if (current.isValid()) list_->moveTo(current.row());
  if (!ui::ask(QStringLiteral("是否要删除该信息?"))) return;
  list_->remove();
  model_->refresh();
}

void RegisterOperation2Form(Tclass_ctr_form& dispatcher, DataModule& dm) {
  // The factory keeps a reference to dm, which therefore has to live as long as the registration.
  // It makes a new window without a parent each time it is called.
  dispatcher.RegisterForm(9, [&dm] { return new TfrmOperation2(dm); });
}
