/*
 * Downloads data from the head office into the local database, as base data, meter data or one
 * document by number, and opens the password window. The three download buttons take the same
 * path: ready() checks the boxes and connects link_, contextFor() builds a DownloadContext with
 * progress callbacks, and the download runs inside the click handler under a BusyWindow. A
 * DownloadError ends up as a message. FormClose writes the server boxes to ini files when the
 * window closes.
 */
#include "common/shell/u_data_updown.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "common/billing/commands/download_money.h"
#include "common/engine/dm_api.h"
#include "common/engine/download.h"
#include "cs_library/csAllClass.h"
#include "common/engine/settings.h"
#include "common/shell/small_form.h"
#include "platform/core/paths.h"
#include "platform/remote/connection.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/busy_window.h"

namespace {
QString updownText(const char* s) { return QString::fromUtf8(s); }
}  // namespace

Tfrm_data_updown::Tfrm_data_updown(DataModule& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), link_(std::make_unique<remote::Connection>()) {
  setObjectName(QStringLiteral("Tfrm_data_updown"));
  setWindowTitle(updownText("从总公司下载数据，进行数据同步窗体"));
  auto* layout = new QVBoxLayout(this);
  auto* server = new QGridLayout;
  auto edit = [&](const char* label, const char* name, int row) {
    server->addWidget(new QLabel(updownText(label), this), row, 0);
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    server->addWidget(e, row, 1);
    return e;
  };
  Edit2 = edit("总公司服务器IP：", "Edit2", 0);
  Edit3 = edit("总公司数据库名：", "Edit3", 1);
  layout->addLayout(server);

  auto button = [&](const char* text, const char* name) {
    auto* b = new QPushButton(updownText(text), this);
    b->setObjectName(QLatin1String(name));
    return b;
  };
  auto* down = new QGroupBox(updownText("下载数据到本地栏目"), this);
  auto* dl = new QGridLayout(down);
  auto* b1 = button("基础数据下载", "BitBtn1");
  auto* b4 = button("修改密码", "BitBtn4");
  auto* b2 = button("抄表数据下载", "BitBtn2");
  dl->addWidget(b1, 0, 0);
  dl->addWidget(b4, 0, 1);
  dl->addWidget(new QLabel(updownText("（基础数据下载包含：房屋信息、房屋类型、其他收入\n支出类型、楼栋信息、费用参数等等）"), down), 1, 0, 1, 2);
  dl->addWidget(b2, 2, 0);
  dl->addWidget(new QLabel(updownText("（抄表数据下载指下载每月哪些房间要收费的数据）"), down), 3, 0, 1, 2);
  layout->addWidget(down);

  auto* one = new QGroupBox(updownText("根据单号，单个下载并覆盖本地数据"), this);
  auto* ol = new QGridLayout(one);
  ol->addWidget(new QLabel(updownText("单号："), one), 0, 0);
  Edit1 = new QLineEdit(one);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setMaxLength(10);
  ol->addWidget(Edit1, 0, 1);
  ol->addWidget(new QLabel(updownText("（注意大小写）"), one), 0, 2);
  auto* b3 = button("开始下载并覆盖", "BitBtn3");
  ol->addWidget(b3, 0, 3);
  Memo1 = new QPlainTextEdit(one);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  ol->addWidget(Memo1, 1, 0, 1, 4);
  layout->addWidget(one);

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar2 = new QProgressBar(this);
  ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
  // The step callback sets this bar's value directly; QProgressBar ignores values outside its
  // range, so a step above 6 would not show.
  ProgressBar2->setRange(0, 6);
  layout->addWidget(ProgressBar1);
  layout->addWidget(ProgressBar2);

  connect(b1, &QPushButton::clicked, this, &Tfrm_data_updown::BitBtn1Click);
  connect(b2, &QPushButton::clicked, this, &Tfrm_data_updown::BitBtn2Click);
  connect(b3, &QPushButton::clicked, this, &Tfrm_data_updown::BitBtn3Click);
  connect(b4, &QPushButton::clicked, this, &Tfrm_data_updown::BitBtn4Click);

  // The stored boxes are overwritten by the settings at once, as the window always did.
  Edit2->setText(dm_.appSettings().HeadOfficeAddress);
  Edit3->setText(dm_.appSettings().HeadOfficeDbName);
}

Tfrm_data_updown::~Tfrm_data_updown() { FormClose(); }

// accept(), reject() and closing the window all end in done(), so the boxes are saved here. The
// destructor covers a window that never got this far; otherwise its call finds closed_ set.
void Tfrm_data_updown::done(int r) {
  FormClose();
  QDialog::done(r);
}

void Tfrm_data_updown::FormClose() {
  if (closed_) return;
  closed_ = true;
  const QString login = AppDir() + QStringLiteral("login.ini");
  auto& files = GetAllClass().FileBase;
  // An empty box leaves the login.ini entry as it was, while the second ini file below takes the
  // text even when it is empty.
  if (!Edit2->text().isEmpty()) files.WriteIniString(login, QStringLiteral("login1"), QStringLiteral("server_ip"), Edit2->text());
  if (!Edit3->text().isEmpty())
    files.WriteIniString(login, QStringLiteral("login1"), QStringLiteral("server_dataname"), Edit3->text());
  const QString storage = paths::mapWindowsPath(QStringLiteral("c:\\lodgx_mf_2.ini"));
  GetAllClass().FileBase.WriteIniString(storage, objectName(), QStringLiteral("Edit2_Text"), Edit2->text());
  GetAllClass().FileBase.WriteIniString(storage, objectName(), QStringLiteral("Edit3_Text"), Edit3->text());
}

// Returns true only after connecting link_ to the address in Edit2 and the port from the settings.
// Each failure has already shown its message, so a caller just returns. The database name is
// checked here but goes to the download call, not to the connection.
bool Tfrm_data_updown::ready(bool needNumber) {
  if (Edit2->text().isEmpty()) return ui::info(updownText("请输入总公司服务器IP或解析域名！")), false;
  if (Edit3->text().isEmpty()) return ui::info(updownText("请输入总公司数据库名称！")), false;
  if (needNumber && Edit1->text().isEmpty()) return ui::info(updownText("请输入10位长度的单号，注意大小写！")), false;
  try {
    ConnectHeadOffice(*link_, Edit2->text(), dm_.appSettings().ServicePort);
  } catch (const DownloadError& e) {
    ui::info(e.message);
    return false;
  }
  return true;
}

// The initialiser fills DownloadContext by position, so its order must follow the struct's.
// dm.connection() must not be null, and the callbacks hold a reference to dm, which has to outlive
// the context. RoundToYuan and Product are read when the document callback runs, not here.
DownloadContext DownloadContextFor(DataModule& dm, remote::Connection& link) {
  return DownloadContext{link,
                         *dm.connection(),
                         dm.appSettings().BranchName,
                         AppDir(),
                         [&dm](const QString& table) { return dm.NextId(table); },
                         {},
                         {},
                         [](const QString& question) { return ui::ask(question); },
                         [&dm](const QString& table, const db::Query& local, const db::Query& downloaded) {
                           bill::MoveForDownloadedDocument(*dm.connection(), table, local, downloaded,
                                                           dm.appSettings().RoundToYuan, dm.appState().Product);
                         }};
}

namespace {

DownloadContext contextFor(DataModule& dm, remote::Connection& link, QProgressBar* rows, QProgressBar* steps) {
  DownloadContext c = DownloadContextFor(dm, link);
  c.stepProgress = [steps](int step) {
    steps->setValue(step);
    // The download occupies the window's thread, so the bars repaint when events are processed
    // here. User input stays queued: otherwise a click on another button could start a second
    // download over the same link in the middle of the first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  c.rowProgress = [rows](int done, int total) {
    // The range comes first, since a value outside the old range would be ignored. 30 of 120 rows
    // fills a quarter; a total of 0 turns the bar into the moving kind.
    rows->setRange(0, total);
    rows->setValue(done);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  return c;
}

}  // namespace

void Tfrm_data_updown::BitBtn1Click() {
  if (!ready(false)) return;
  DownloadContext c = contextFor(dm_, *link_, ProgressBar1, ProgressBar2);
  // Holds either the returned text or the error text, so one message box serves both ends. The
  // BusyWindow lives in the try block and is destroyed before that box opens.
  QString done;
  try {
    ui::BusyWindow busy(this);
    done = DownloadBaseData(c, Edit3->text());
  } catch (const DownloadError& e) {
    done = e.message;
  }
  ui::info(done);
}

void Tfrm_data_updown::BitBtn2Click() {
  if (!ready(false)) return;
  DownloadContext c = contextFor(dm_, *link_, ProgressBar1, ProgressBar2);
  QString done;
  try {
    ui::BusyWindow busy(this);
    done = DownloadMeterData(c, Edit3->text());
  } catch (const DownloadError& e) {
    done = e.message;
  }
  ui::info(done);
}

// Unlike the other two downloads, this one needs the number in Edit1 and returns a list of lines
// for Memo1. The memo is cleared first, so after an error it is empty rather than showing the
// previous document's lines.
void Tfrm_data_updown::BitBtn3Click() {
  if (!ready(true)) return;
  DownloadContext c = contextFor(dm_, *link_, ProgressBar1, ProgressBar2);
  Memo1->clear();
  QStringList lines;
  try {
    ui::BusyWindow busy(this);
    lines = DownloadDocument(c, Edit3->text(), Edit1->text());
  } catch (const DownloadError& e) {
    return ui::info(e.message);
  }
  for (const QString& line : lines) Memo1->appendPlainText(line);
}

// Opens TfrmSmallForm directly, not through the dispatcher, on its password page. onDestroyed and
// endProgram stay unset, which the window tests for before calling. The form is modal and local,
// so the callback's this stays valid.
void Tfrm_data_updown::BitBtn4Click() {
  dm_.appState().CurrentFunctionCode = 40;
  SmallFormContext context;
  context.functionCode = 40;
  context.rightDataOperation = dm_.appState().RightDataOperation;
  context.operatorName = dm_.appState().OperatorName;
  db::Query operators(dm_.connection());
  operators.open(QStringLiteral("select code from baseinfo where flag=9 order by code"));
  for (operators.first(); !operators.eof(); operators.next()) context.operatorCodes << operators.asString(QStringLiteral("code"));
  context.database = dm_.connection();
  context.changePassword = [this](const QString& code, const QString& newPassword, const QString& oldPassword) {
    return dm_.ChangePassword(code, newPassword, oldPassword);
  };
  TfrmSmallForm form(context);
  form.setWindowTitle(updownText("修改密码"));
  ui::showModal(&form);
}
