#pragma once
// A data module on a fresh database with the shipped region file loaded, the clock fixed, the
// dialogs scripted and the simulated devices installed, for the tests of the client windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "tests/lodgedesk/engine/dm_fixture.h"
#include "common/clients/ascidnum.h"
#include "platform/devices/camera.h"
#include "platform/devices/simulated_id_card_reader.h"
#include "support/test_data.h"
#include "support/window_support.h"

class ClientsTest : public DataModuleTest {
 protected:
  ClientsTest() {
    DM = &dm;
    dm.state.RightDataOperation = true;
    dm.state.RightExport = true;
    dm.state.CurrentFunctionCode = 13;
    dm.settings.DefaultClientCompany = QStringLiteral("青禾物业");
    dm.settings.BranchName = QStringLiteral("总公司");
    InstallRegionCodeFile();
    LoadRegionCodeFile(install.file(QStringLiteral("regioncode.dat")));
    devices::setIdCardReader(&reader);
    devices::setCameraFactory([] { return std::make_unique<devices::SimulatedCamera>(); });
  }
  ~ClientsTest() override {
    devices::setIdCardReader(nullptr);
    devices::setCameraFactory({});
    DM = nullptr;
  }

  template <class T>
  static T* child(QObject* w, const char* name) {
    return testsupport::child<T>(w, name);
  }
  static void click(QObject* w, const char* name) { testsupport::click(w, name); }
  // Focuses the box first, as the clerk clicking into it does.
  static void type(QObject* w, const char* name, const QString& text) {
    if (auto* e = child<QLineEdit>(w, name)) e->setFocus();
    testsupport::type(w, name, text);
  }
  static QString text(QObject* w, const char* name) {
    auto* e = child<QLineEdit>(w, name);
    return e ? e->text() : QString();
  }
  // The texts of a grid column, top to bottom.
  static QStringList gridColumn(QObject* w, const char* grid, int column) {
    QStringList out;
    auto* view = child<QTableView>(w, grid);
    if (!view) return out;
    for (int r = 0; r < view->model()->rowCount(); ++r) out << view->model()->index(r, column).data().toString();
    return out;
  }
  static bool selectRow(QObject* w, const char* grid, int column, const QString& value) {
    auto* view = child<QTableView>(w, grid);
    for (int r = 0; view && r < view->model()->rowCount(); ++r) {
      if (view->model()->index(r, column).data().toString() == value) {
        view->setCurrentIndex(view->model()->index(r, 0));
        return true;
      }
    }
    return false;
  }
  // A client row: name, phone, ID number, the house it rents now, active or not.
  qlonglong client(const QString& name, const QString& phone, const QString& idNumber, const QString& houseCode = {},
                   bool current = true, testdata::Values more = {}) {
    testdata::Client c;
    c.name = name;
    c.phone = phone;
    c.idNumber = idNumber;
    c.houseCode = houseCode;
    c.current = current;
    return testdata::addClient(conn(), c, more);
  }
  QString field(qlonglong id, const char* column) {
    return testdata::text(conn(), QStringLiteral("select %1 from baseinfo where id=%2").arg(QLatin1String(column)).arg(id));
  }

  devices::SimulatedIdCardReader reader;
};
