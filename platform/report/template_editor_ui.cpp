/*
 * Shows a grid of buttons for the main printed documents and opens the template designer on the
 * chosen one. A click runs design(), which resolves the file, installs the default templates if it
 * is missing, loads it and shows the designer. Sample rows are requested at that moment, so a
 * provider has to be set before the click.
 */
#include "platform/report/template_editor_ui.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>

#include "platform/report/default_templates.h"
#include "platform/report/designer_ui.h"
#include "platform/report/row_source.h"
#include "platform/report/template.h"
#include "platform/ui/dialogs.h"

namespace report {

Tfrmxgdj::Tfrmxgdj(bool endAfterDesign, QWidget* parent) : QDialog(parent), endAfterDesign_(endAfterDesign) {
  setObjectName(QStringLiteral("frmxgdj"));
  setWindowTitle(QStringLiteral("修改各种单据(包括入住收据、收费单等等)"));
  struct Entry {
    const char* name;
    QString caption;
    QString file;
  };
  const Entry entries[] = {
      {"BitBtn5", QStringLiteral("修改入住单据"), QStringLiteral("receipt.frf")},
      {"BitBtn1", QStringLiteral("修改合同"), QStringLiteral("contract.frf")},
      {"BitBtn2", QStringLiteral("修改通知单"), QStringLiteral("bill2.frf")},
      {"BitBtn3", QStringLiteral("修改收费单"), QStringLiteral("bill.frf")},
      {"BitBtn4", QStringLiteral("修改中途补费"), QStringLiteral("bfy.frf")},
      {"BitBtn6", QStringLiteral("修改退房单"), QStringLiteral("Check-out.frf")},
  };
  auto* grid = new QGridLayout(this);
  int i = 0;
  for (const Entry& e : entries) {
    auto* b = new QPushButton(e.caption, this);
    b->setObjectName(QLatin1String(e.name));
    b->setMinimumSize(160, 48);
    // In a dialog, Enter would otherwise press an auto-default button and open a designer.
    b->setAutoDefault(false);
    grid->addWidget(b, i / 2, i % 2);
    // The lambda needs its own copy, since entries is gone once the constructor returns.
    const QString file = e.file;
    connect(b, &QPushButton::clicked, this, [this, file] { design(file); });
    ++i;
  }
}

bool Tfrmxgdj::startedWithParameters() {
  QStringList args = QCoreApplication::arguments().mid(1);
  // The installation folder given to the program is no request of its own.
  const qsizetype home = args.indexOf(QStringLiteral("--home"));
  // "--home" goes together with its value; as the last argument it has none, and min(2, 1) removes
  // just the one.
  if (home >= 0) args.remove(home, std::min<qsizetype>(2, args.size() - home));
  return !args.isEmpty();
}

// Follows the button numbers, not the order on screen, where BitBtn5 comes first; keep it in step
// with entries.
QStringList Tfrmxgdj::templateNames() {
  return {QStringLiteral("contract.frf"), QStringLiteral("bill2.frf"), QStringLiteral("bill.frf"),
          QStringLiteral("bfy.frf"), QStringLiteral("receipt.frf"), QStringLiteral("Check-out.frf")};
}

bool Tfrmxgdj::design(const QString& templateName) {
  const QString file = templatePath(templateName);
  if (!QFileInfo::exists(file)) installDefaultTemplates();
  QString error;
  auto tpl = loadTemplate(file, &error);
  if (!tpl) {
    ui::info(error);
    return false;
  }
  TemplateDesigner designer(file, std::move(*tpl), this);
  std::unique_ptr<RowSource> sample = samples_ ? samples_(QFileInfo(file).fileName()) : nullptr;
  if (sample) designer.setSampleRows(sample.get());
  ui::showModal(&designer);
  // A template that failed to load has returned above, so the program keeps running then.
  if (endAfterDesign_) QCoreApplication::exit(0);
  return true;
}

}  // namespace report
