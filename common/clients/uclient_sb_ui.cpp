/*
 * Lists the tenants registered in a date range, each with a tick, and sends the ticked ones to the
 * declaration server. A tick is written to baseinfo.expand11 at once, and the sending works from
 * the database, not from the table. BitBtn7Click connects first, then runs the login dialog on the
 * same connection, then calls DeclareTickedClients and shows its result. The dialog hands its
 * choice back in building and institution, which it fills only after the server accepted the
 * login.
 */
#include "common/clients/uclient_sb_ui.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cs_library/csAllClass.h"
#include "common/clients/declaration.h"
#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/db/db.h"
#include "platform/remote/connection.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/busy_window.h"

namespace {
// The institution and building of the last login, kept between uses.
QString loginStorage() { return paths::mapWindowsPath(QStringLiteral("c:\\lodgx_sb.ini")); }
}  // namespace

// The link must be connected before the dialog is made, since the constructor already asks the
// server for the institutions.
TfrmClient_up::TfrmClient_up(remote::Connection& link, const QString& defaultInstitution, QWidget* parent)
    : QDialog(parent), link_(link) {
  setObjectName(QStringLiteral("frmClient_up"));
  setWindowTitle(QStringLiteral("申报确认窗口"));
  auto* form = new QFormLayout(this);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  // Both boxes are editable so that a name can be typed when the server's list is missing, and so
  // that setCurrentText can show a remembered name that is not in the list.
  ComboBox1->setEditable(true);
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->setEditable(true);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setEchoMode(QLineEdit::Password);
  form->addRow(QStringLiteral("申报机构"), ComboBox1);
  form->addRow(QStringLiteral("楼栋名称"), ComboBox2);
  form->addRow(QStringLiteral("申报密码"), Edit1);
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("Button1"));
  auto* quit = new QPushButton(QStringLiteral("退出"), this);
  quit->setObjectName(QStringLiteral("Button2"));
  auto* row = new QHBoxLayout;
  row->addWidget(ok);
  row->addWidget(quit);
  form->addRow(row);
  connect(ok, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(quit, &QPushButton::clicked, this, &QDialog::reject);
  try {
    ComboBox1->addItems(DeclarationInstitutions(link_));
  } catch (const DeclarationError& e) {
    ui::info(e.message);
  }
  auto& files = GetAllClass().FileBase;
  // The object name of the dialog serves as the ini section; renaming the dialog would lose the
  // remembered login.
  const QString storedInstitution = files.ReadIniString(loginStorage(), objectName(), QStringLiteral("ComboBox1_Text"));
  ComboBox1->setCurrentText(storedInstitution.isEmpty() ? defaultInstitution : storedInstitution);
  // Connected only after the institution is set, so that setting it does not load the buildings a
  // first time; the direct call below does that once.
  connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { fillBuildings(); });
  fillBuildings();
  // The remembered building comes last because filling the list changes the text of the box.
  ComboBox2->setCurrentText(files.ReadIniString(loginStorage(), objectName(), QStringLiteral("ComboBox2_Text")));
}

// Runs on each change of the institution text, while typing too. That is why a failure shows no
// message here: the list just stays empty and the building can be typed.
void TfrmClient_up::fillBuildings() {
  ComboBox2->clear();
  try {
    ComboBox2->addItems(DeclarationBuildings(link_, ComboBox1->currentText()));
  } catch (const DeclarationError&) {
  }
}

void TfrmClient_up::Button1Click() {
  QString message;
  try {
    message = CheckDeclarationLogin(link_, ComboBox2->currentText(), ComboBox1->currentText(), Edit1->text());
  } catch (const DeclarationError& e) {
    message = e.message;
  }
  // A rejected login and a failed request both end up as a text in message; only an empty text
  // means success. The dialog stays open for another try.
  if (!message.isEmpty()) {
    ui::info(message);
    return;
  }
  building = ComboBox2->currentText().trimmed();
  institution = ComboBox1->currentText().trimmed();
  auto& files = GetAllClass().FileBase;
  // Only the institution and the building are remembered; the password is not written.
  files.WriteIniString(loginStorage(), objectName(), QStringLiteral("ComboBox1_Text"), institution);
  files.WriteIniString(loginStorage(), objectName(), QStringLiteral("ComboBox2_Text"), building);
  accept();
}

Tfrmclient_sb::Tfrmclient_sb(db::Connection& db, const QString& appDir, QWidget* parent)
    : QDialog(parent), db_(db), appDir_(appDir), Socket_sb(std::make_unique<remote::Connection>()) {
  setObjectName(QStringLiteral("frmclient_sb"));
  setWindowTitle(QStringLiteral("流动人口申报"));
  resize(900, 560);
  auto* root = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("短信帐号"), this);
  auto* top = new QHBoxLayout(box);
  // The range starts with the first of the current month: opened on the 17th, it covers the 1st to
  // the 17th.
  const QDate today = Clock::today();
  dtStart = new QDateEdit(QDate(today.year(), today.month(), 1), box);
  dtEnd = new QDateEdit(today, box);
  for (QDateEdit* d : {dtStart, dtEnd}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  auto* refresh = new QPushButton(QStringLiteral("查询显示"), box);
  refresh->setObjectName(QStringLiteral("btnRefresh"));
  auto* declare = new QPushButton(QStringLiteral("确定申报"), box);
  declare->setObjectName(QStringLiteral("BitBtn7"));
  top->addWidget(new QLabel(QStringLiteral("登记开始日期"), box));
  top->addWidget(dtStart);
  top->addWidget(new QLabel(QStringLiteral("登记结束日期"), box));
  top->addWidget(dtEnd);
  top->addWidget(refresh);
  top->addWidget(declare);
  top->addStretch();
  root->addWidget(box);
  grid = new QTableWidget(this);
  grid->setObjectName(QStringLiteral("cxGrid"));
  grid->setColumnCount(8);
  grid->setHorizontalHeaderLabels({QStringLiteral("选择申报"), QStringLiteral("姓名"), QStringLiteral("性别"),
                                   QStringLiteral("籍贯"), QStringLiteral("出生日期"), QStringLiteral("身份证号"),
                                   QStringLiteral("登记时间"), QStringLiteral("照片")});
  grid->horizontalHeader()->setStretchLastSection(true);
  root->addWidget(new QLabel(QStringLiteral("租户资料信息"), this));
  root->addWidget(grid, 1);
  footer_ = new QLabel(this);
  footer_->setObjectName(QStringLiteral("Footer"));
  root->addWidget(footer_);
  progress = new QProgressBar(this);
  root->addWidget(progress);
  root->addWidget(new QLabel(QStringLiteral("发送结果"), this));
  memo = new QPlainTextEdit(this);
  memo->setObjectName(QStringLiteral("Memo1"));
  memo->setReadOnly(true);
  memo->setMaximumHeight(110);
  root->addWidget(memo);
  connect(refresh, &QPushButton::clicked, this, [this] { btnRefreshClick(); });
  connect(declare, &QPushButton::clicked, this, [this] { BitBtn7Click(); });
  // A tick is saved at once, so it stays for the next declaration.
  connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // The signal comes for changes in each column, but only the items of column 0 carry the tick
    // and, in their user role, the client's id. For id 42 a set tick runs update baseinfo set
    // expand11=true where id=42.
    if (item->column() != 0) return;
    try {
      db_.execute(QStringLiteral("update baseinfo set expand11=") +
                  (item->checkState() == Qt::Checked ? QStringLiteral("true") : QStringLiteral("false")) +
                  QStringLiteral(" where id=") + QString::number(item->data(Qt::UserRole).toLongLong()));
    } catch (const db::Error& e) {
      ui::info(e.message());
    }
  });
  // The configured institution is only the default offered by the login dialog; an accepted login
  // replaces it for as long as this window lives.
  institution = ReadDeclarationSettings(appDir_).institution;
  btnRefreshClick();
}

// Defined here because the unique_ptr needs the complete remote::Connection type to delete it.
Tfrmclient_sb::~Tfrmclient_sb() = default;

void Tfrmclient_sb::btnRefreshClick() {
  // Filling the table would otherwise raise itemChanged for the new items and write the ticks just
  // read back to the database.
  QSignalBlocker quiet(grid);
  grid->setRowCount(0);
  try {
    db::Query q(&db_);
    q.open(DeclarationListSql(dtStart->date(), dtEnd->date()));
    grid->setRowCount(q.recordCount());
    int r = 0;
    for (q.first(); !q.eof(); q.next(), ++r) {
      auto* tick = new QTableWidgetItem;
      tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
      tick->setCheckState(q.asBool(QStringLiteral("expand11")) ? Qt::Checked : Qt::Unchecked);
      // The id has no column of its own; the tick handler reads it from here.
      tick->setData(Qt::UserRole, q.asInt(QStringLiteral("id")));
      grid->setItem(r, 0, tick);
      int c = 1;
      // The order of the fields must match the headers: c runs from 1 to 6, so expand1 falls under
      // 性别 and expand2 under 身份证号. Columns 0 and 7 are set separately.
      for (const char* f : {"name", "expand1", "expand5", "expand9", "expand2", "expand15"}) {
        auto* item = new QTableWidgetItem(q.asString(QString::fromLatin1(f)));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(r, c++, item);
      }
      // Only the presence of a photo is shown, as 有; the picture itself is not displayed.
      auto* photo = new QTableWidgetItem(q.isNull(QStringLiteral("tp2")) ? QString() : QStringLiteral("有"));
      photo->setFlags(Qt::ItemIsEnabled);
      grid->setItem(r, 7, photo);
    }
  } catch (const db::Error& e) {
    ui::info(e.message());
  }
  grid->resizeColumnsToContents();
  footer_->setText(QStringLiteral("记录数：%1").arg(grid->rowCount()));
}

void Tfrmclient_sb::BitBtn7Click() {
  // Read again at each click, so changed settings are used without reopening the window.
  const DeclarationSettings s = ReadDeclarationSettings(appDir_);
  try {
    ConnectDeclaration(*Socket_sb, s.address, s.port, s.serverName);
  } catch (const DeclarationError& e) {
    ui::info(e.message);
    return;
  }
  TfrmClient_up login(*Socket_sb, institution, this);
  if (ui::showModal(&login) == QDialog::Accepted) {
    building = login.building;
    institution = login.institution;
  }
  if (building.isEmpty()) return;
  memo->clear();
  DeclarationResult r;
  try {
    // The busy window lives only inside this block and is gone before a message is shown, on
    // success and on an exception alike. Its stepper receives the progress of the sending.
    ui::BusyWindow busy(this, progress);
    r = DeclareTickedClients(*Socket_sb, db_, institution, building, busy.stepper());
  } catch (const db::Error& e) {
    ui::info(e.message());
    return;
  }
  // Only skipped and failed clients have lines here. Rejected rows and a broken connection are
  // reported through r, while a db::Error has already left the method above.
  for (const QString& line : r.memo) memo->appendPlainText(line);
  ui::info(r.message);
}
