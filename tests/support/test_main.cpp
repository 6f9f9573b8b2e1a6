// One GoogleTest main in two flavours: QCoreApplication for logic, QApplication for windows
// (LODGE_TEST_GUI). Every test gets the scripted dialog seam's failure hook and a fixed locale.
#include <gtest/gtest.h>

#include <QLocale>
#include <cstdio>
#include <cstdlib>

#ifdef LODGE_TEST_GUI
// Windows are tested under the program's own application object and its exception barrier.
#include "platform/ui/program.h"
using App = ui::Application;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  App app(argc, argv);
  // CTest runs each file's suites of one executable as a process of its own, side by side.
  const testsupport::PrivateInstall install;
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  ui::ScriptedDialogs::setFailureHook([](const QString& what) {
    ADD_FAILURE() << "unexpected dialog: " << what.toStdString();
  });
  const int result = RUN_ALL_TESTS();
  // Each CTest test runs the suites of one file by a filter; gtest passes a filter that selects
  // nothing, which would hide a renamed or misspelt suite as a green test that ran nothing.
  if (!GTEST_FLAG_GET(list_tests) && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::fprintf(stderr, "No test matches the filter \"%s\".\n", GTEST_FLAG_GET(filter).c_str());
    return 1;
  }
  return result;
}
