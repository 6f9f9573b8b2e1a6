/*
 * Builds the rent-due page and runs its commands over two queries, one for each grid. A fill or a
 * validity check first works on the database through the engine functions, then openLists runs
 * both queries again and brings the models and room counts up to date. The SMS run is handed the
 * unread query and the account typed on the page, and reports back through a sink into the log and
 * the progress bar. All of this needs the global DM, which must exist before the tab is made.
 */
#include "lodgedesk/shell/rentdue_tab.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "lodgedesk/engine/dm.h"
#include "common/engine/rentdue.h"
#include "common/engine/settings.h"
#include "common/shell/u_dx.h"
#include "platform/db/table_model.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/busy_window.h"

namespace {

QString rentDueText(const char* s) { return QString::fromUtf8(s); }

// The tick list has 18 columns, the other one 15. Both share the month, the building, ten room,
// customer and meter columns and three closing ones; tick moves the building behind the meters and
// adds the two rent dates and the tick box.
std::vector<db::TableModel::Column> listColumns(bool tick) {
  std::vector<db::TableModel::Column> c = {{"ts", rentDueText("抄表月份")}};
  if (!tick) c.push_back({"glc", rentDueText("楼栋号")});  // the read list shows the office second
  for (auto [field, caption] : std::initializer_list<std::pair<const char*, const char*>>{{"fw_code", "房号"}, {"zkhname", "客户名称"}, {"rsyl", "热水前刻度"},
                                {"rs", "热水现刻度"}, {"lsyl", "冷水前刻度"}, {"ls", "冷水现刻度"},
                                {"ydl", "电表前刻度"}, {"df", "电表现刻度"}, {"mqyl", "煤气前刻度"},
                                {"mq", "煤气现刻度"}})
    c.push_back({QLatin1String(field), rentDueText(caption)});
  if (tick) c.push_back({"glc", rentDueText("楼栋号")});
  c.push_back({"jfdate", rentDueText("结算时间")});
  c.push_back({"startdate", rentDueText("合同开始日期")});
  c.push_back({"kh_id", rentDueText("房屋序号")});
  if (tick) {
    c.push_back({"zjyxq", rentDueText("租金有效期")});
    c.push_back({"zjyxq_ys", rentDueText("应收日期")});
    c.push_back({"is_cb", rentDueText("选择"), true});
  }
  return c;
}

}  // namespace

// The models made below borrow these queries by raw pointer, so the queries are created first and
// are later only reopened, not replaced.
RentDueTab::RentDueTab(QWidget* parent)
    : QWidget(parent),
      unread_(std::make_unique<db::Query>(DM->connection())),
      read_(std::make_unique<db::Query>(DM->connection())) {
  setObjectName(QStringLiteral("RentDueTab"));
  auto* layout = new QVBoxLayout(this);
  // A button made here also joins commands_, which is how setBusy reaches it; one created any
  // other way would stay clickable during a run.
  auto button = [&](QLayout* row, const char* text, const char* name) {
    auto* b = new QPushButton(rentDueText(text), this);
    b->setObjectName(QLatin1String(name));
    row->addWidget(b);
    commands_ << b;
    return b;
  };
  // count is a reference to the pointer, so the label made here lands in the member the caller
  // names. Stretch 1 on both groups lets the two grids share the spare height.
  auto grid = [&](const char* title, db::TableModel* model, const char* name, QLabel*& count) {
    auto* group = new QGroupBox(rentDueText(title), this);
    auto* l = new QVBoxLayout(group);
    auto* view = new QTableView(group);
    view->setObjectName(QLatin1String(name));
    view->setModel(model);
    l->addWidget(view);
    count = new QLabel(group);
    l->addWidget(count);
    layout->addWidget(group, 1);
    return view;
  };
  unreadModel_ = new db::TableModel(&*unread_, listColumns(true), this);
  readModel_ = new db::TableModel(&*read_, listColumns(false), this);

  auto* top = new QHBoxLayout;
  connect(button(top, "全部数据", "btnAll"), &QPushButton::clicked, this, [this] { FillRentDueList(0); });
  connect(button(top, "显示租金到期", "btnDue"), &QPushButton::clicked, this, [this] { FillRentDueList(1); });
  connect(button(top, "租金有效期判断", "btnValidity"), &QPushButton::clicked, this, &RentDueTab::CheckRentValidity);
  connect(button(top, "导出", "btnExportUnread"), &QPushButton::clicked, this,
          [this] { GetAllClass().Form.GridToExcel(unreadModel_, DM->state.RightExport); });
  busy_ = new QLabel(rentDueText("正在处理，请稍候……"), this);
  busy_->setObjectName(QStringLiteral("Animate1"));
  busy_->hide();
  top->addWidget(busy_);
  top->addStretch();
  layout->addLayout(top);
  unreadView_ = grid("未抄表", unreadModel_, "gridUnread", unreadCount_);

  auto* sms = new QHBoxLayout;
  const SmsAccountBoxes boxes = AddSmsAccountBoxes(sms, this);
  edtCheck = boxes.edtCheck;
  Edit1 = boxes.Edit1;
  Edit2 = boxes.Edit2;
  connect(button(sms, "未抄表发送短信通知缴费", "btnSms"), &QPushButton::clicked, this, &RentDueTab::SendReminders);
  layout->addLayout(sms);
  log_ = new QPlainTextEdit(this);
  log_->setObjectName(QStringLiteral("memoLog"));
  log_->setReadOnly(true);
  log_->setMaximumHeight(90);
  layout->addWidget(log_);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  layout->addWidget(progress_);

  auto* readRow = new QHBoxLayout;
  readRow->addStretch();
  connect(button(readRow, "导出", "btnExportRead"), &QPushButton::clicked, this,
          [this] { GetAllClass().Form.GridToExcel(readModel_, DM->state.RightExport); });
  layout->addLayout(readRow);
  readView_ = grid("已抄表", readModel_, "gridRead", readCount_);
}

// Defaulted here because unique_ptr needs the full db::Query type to delete it, and the header
// only forward-declares that type.
RentDueTab::~RentDueTab() = default;

void RentDueTab::setAccount(const QString& corpId, const QString& login) {
  edtCheck->setText(corpId);
  Edit1->setText(login);
}

void RentDueTab::setBusy(bool busy) {
  busy_->setVisible(busy);
  // A fill or a run in progress blocks the page's other commands.
  for (QPushButton* b : commands_) b->setEnabled(!busy);
}

// One try covers both opens, so when the unread query fails the read query is not attempted.
// Models and counts are refreshed either way, and a query that is not open counts as 0 rooms.
void RentDueTab::openLists(bool editable) {
  Q_UNUSED(editable);  // ticks are written into the row as they are set
  try {
    unread_->open(RentDueUnreadSql());
    read_->open(RentDueReadSql());
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  unreadModel_->refresh();
  readModel_->refresh();
  unreadCount_->setText(rentDueText("房间数：") + QString::number(unread_->isOpen() ? unread_->recordCount() : 0));
  readCount_->setText(rentDueText("房间数：") + QString::number(read_->isOpen() ? read_->recordCount() : 0));
}

// The leading :: picks the engine function, since the member of the same name hides it. The busy
// window lives inside the try, so it is gone before an error message appears. The lists are
// reopened after a database error too and show what the tables hold then.
void RentDueTab::FillRentDueList(int mode) {
  setBusy(true);
  try {
    ui::BusyWindow busy(window());
    ::FillRentDueList(*DM->connection(), mode, DM->settings.UtilitiesMonthly, Clock::today(),
                      [&busy] { busy.step(0, 0); });
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  setBusy(false);
  openLists(true);
}

void RentDueTab::CheckRentValidity() {
  setBusy(true);
  try {
    ui::BusyWindow busy(window());
    ::CheckRentValidity(*DM->connection(), Clock::today(), [&busy] { busy.step(0, 0); });
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  setBusy(false);
  openLists(false);
}

// Nothing is cleared or locked until the account passes SmsAccountProblem and the unread list is
// open. An account problem is shown; a closed list just ends the call.
void RentDueTab::SendReminders() {
  const SmsAccount account{edtCheck->text(), Edit1->text(), Edit2->text()};
  const QString problem = SmsAccountProblem(account);
  if (!problem.isEmpty()) return ui::info(problem);
  if (!unread_->isOpen()) return;
  log_->clear();
  const QString dx2 = GetAllClass().FileBase.ReadIniString(AppDir() + QStringLiteral("fields.ini"),
                                                          QStringLiteral("Ffield"), QStringLiteral("dx2"));
  setBusy(true);
  // The total sets the bar's range and returns it to zero, so a total of 40 gives a range of 0 to
  // 40, and each done count then moves the bar.
  SmsRunSink sink{[this](int total) {
                    progress_->setRange(0, total);
                    progress_->setValue(0);
                  },
                  [this](int done) { progress_->setValue(done); },
                  [this](const QString& line) { log_->appendPlainText(line); },
                  {}};
  SendRentDueReminders(*unread_, account, dx2, DM->state.OperatorName, Clock::now(), sink);
  setBusy(false);
  ui::info(rentDueText("未抄表数据短信,群发通知缴费发送完毕！"));
}
