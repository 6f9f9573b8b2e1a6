#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "platform/ui/program.h"

int main(int argc, char** argv) {
  ui::Application app(argc, argv);
  ui::startProgram(app, QStringLiteral("lodgepatch"), QStringLiteral("在线升级"));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("在线升级"));
  window.resize(1024, 700);
  window.show();
  return app.exec();
}
