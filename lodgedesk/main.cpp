#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "platform/ui/program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::startProgram(app, QStringLiteral("lodgedesk"), QStringLiteral("青禾舍"));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("青禾舍"));
  window.resize(1024, 700);
  window.show();
  return app.exec();
}
