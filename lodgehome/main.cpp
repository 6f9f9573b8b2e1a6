#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "platform/ui/program.h"

int main(int argc, char** argv) {
  ui::Application app(argc, argv);
  ui::startProgram(app, QStringLiteral("lodgehome"), QStringLiteral("云栖宝(安居版)"));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("云栖宝(安居版)"));
  window.resize(1024, 700);
  window.show();
  return app.exec();
}
