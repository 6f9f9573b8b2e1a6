#pragma once
#include <gtest/gtest.h>

#include <QDateTime>

#include "lodgedesk/engine/dm.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"

// A data module on a fresh in-memory database with the whole schema, in its own installation
// folder, with the clock fixed and every dialog scripted.
class DataModuleTest : public ::testing::Test {
 protected:
  DataModuleTest() {
    Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 30, 0)));
    dm.AttachConnection(db::Connection::createInMemory());
    dm.state.OperatorName = QStringLiteral("王五");
    dm.state.CurrentFunctionTitle = QStringLiteral("客户入住登记");
  }
  ~DataModuleTest() override { Clock::reset(); }

  db::Connection& conn() { return *dm.connection(); }
  void exec(const QString& sql) { conn().execute(sql); }
  QVariant scalar(const QString& sql) { return conn().scalar(sql); }
  qlonglong count(const QString& sql) { return scalar(sql).toLongLong(); }

  testsupport::TempInstall install;
  ui::ScriptedDialogs dialogs;
  TDM dm;
};
