/*
 * Asks for confirmation, clears the business data and ends the program. A press of the confirm
 * button passes the rights check, the question and the connection check before ClearBusinessData
 * runs; a stop at one of these leaves the data untouched and the window open. The window reaches
 * the rest of the program through the callbacks of its context.
 */
#include "lodgedesk/shell/sjql.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/engine/clearing.h"
#include "lodgedesk/engine/dm.h"
#include "platform/ui/dialogs.h"

TfrmSjql::TfrmSjql(SjqlContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
  setObjectName(QStringLiteral("frmSjql"));
  setWindowTitle(QStringLiteral("数据清零"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* layout = new QVBoxLayout(this);
  for (const QString& line : {QStringLiteral("说明：数据清零后，所有数据均要全部重新输入，"),
                              QStringLiteral("请先备份后再做清零处理。")}) {
    auto* label = new QLabel(line, this);
    label->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    layout->addWidget(label);
  }
  btnOk = new QPushButton(QStringLiteral("确定"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnCancel = new QPushButton(QStringLiteral("返回"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, &TfrmSjql::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmSjql::reject);
}

void TfrmSjql::btnOkClick() {
  // A context without this callback counts as having no right.
  const bool right = context_.rightDataOperation && context_.rightDataOperation();
  if (!right) {
    ui::info(QStringLiteral("你没数据操作权力，不能操作数据！"));
    return;
  }
  if (!ui::askDestructive(QStringLiteral("确定要清零吗?"))) return;
  db::Connection* database = context_.database ? context_.database() : nullptr;
  if (!database) {
    ui::info(QStringLiteral("数据清零失败，数据没有改变!\n数据库没有连接"));
    return;
  }
  const ClearingResult result = ClearBusinessData(*database, right);
  if (!result.ok) {
    QString text = QStringLiteral("数据清零失败，数据没有改变!");
    if (!result.failedStatement.isEmpty()) text += QStringLiteral("\n") + result.failedStatement;
    ui::info(text + QStringLiteral("\n") + result.error);
    return;
  }
  ui::info(QStringLiteral("数据清零完毕，请重新启动软件!"));
  // The dialog is closed before the quit is requested; a context without endProgram only closes
  // it.
  accept();
  if (context_.endProgram) context_.endProgram();
}

SjqlContext SjqlContextOf(TDM& dm) {
  // The callbacks hold dm by reference, so dm must outlive every copy of the context.
  return SjqlContext{[&dm] { return dm.connection(); },
                     [&dm] { return dm.appState().RightDataOperation; },
                     [] { QCoreApplication::quit(); }};
}
