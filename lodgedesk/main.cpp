#include <QApplication>

#include "lodgedesk/shell/ctr_form.h"
#include "lodgedesk/shell/small_form.h"
#include "lodgedesk/shell/umain.h"
#include "platform/ui/program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::startProgram(app, QStringLiteral("lodgedesk"), TfrmMain::Caption());
  TfrmMain window;
  GetCtrForm()->SetStatusSink([&window](const QString& t) { window.SetStatusText(0, t); });
  BindActions(GetCtrForm(), &window);
  GetCtrForm()->RegisterCommand(41, [&window] { window.close(); });
  RegisterSmallForm(*GetCtrForm());
  window.showMaximized();
  return app.exec();
}
