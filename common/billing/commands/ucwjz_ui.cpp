/*
 * Builds a window with three buttons that each pass an action name to the dispatcher, and
 * registers a factory that makes this window under a function code.
 */
#include "common/billing/commands/ucwjz_ui.h"

#include <QBoxLayout>
#include <QPushButton>

#include "common/shell/ctr_form.h"

namespace {
constexpr int kHubCode = 111;
}

TfrmCwjz::TfrmCwjz(Tclass_ctr_form& dispatcher, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmCwjz"));
  setWindowTitle(QStringLiteral("错误纠正"));
  const struct {
    const char* name;
    const char* caption;
    const char* action;
  } buttons[] = {{"BitBtn1", "客户入住纠正", "act_client_into"},
                 {"BitBtn2", "退房信息纠正", "act_sftf"},
                 {"BitBtn3", "收费数据纠正", "act_sf1"}};
  auto* layout = new QVBoxLayout(this);
  for (const auto& b : buttons) {
    auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
    button->setObjectName(QLatin1String(b.name));
    button->setMinimumSize(220, 48);
    const QString action = QLatin1String(b.action);
    // The handler holds its own copy of the action name but only a reference to the dispatcher,
    // which must outlive the window.
    connect(button, &QPushButton::clicked, this, [&dispatcher, action] { dispatcher.Dispatch(action); });
    layout->addWidget(button);
  }
}

void RegisterCwjzForm(Tclass_ctr_form& dispatcher) {
  // Each call of the factory makes a new window without a parent.
  dispatcher.RegisterForm(kHubCode, [&dispatcher]() -> QDialog* { return new TfrmCwjz(dispatcher); });
}
