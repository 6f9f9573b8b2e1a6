/*
 * Sets up the surroundings the windows expect and offers helpers that work them as a user would.
 * SetUp attaches the database, points the global DM at the fixture's data module and stops the
 * clock; TearDown undoes both globals. The helpers find controls by object name and grid rows by
 * displayed text.
 */
#pragma once
// A data module over a fresh database, the scripted dialogs and an SMS gateway on 127.0.0.1,
// for the window tests of the SMS and download windows.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "../engine/smsrun_gateway.h"
#include "lodgedesk/engine/dm.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_support.h"
#include "support/short_names.h"

namespace dxtest {

using testsupport::u;

// A derived fixture that overrides SetUp must call this one first, because its own settings go
// into the data module prepared here.
struct WindowFixture : ::testing::Test {
  testsupport::TempInstall install;
  TDM dm;
  ui::ScriptedDialogs dialogs;
  smstest::Gateway gateway;

  void SetUp() override {
    dm.AttachConnection(db::Connection::createInMemory());
    // Must be set back to null in TearDown, since the data module dies with the fixture.
    DM = &dm;
    dm.state.OperatorName = u("张三");
    dm.settings.ContractExpiryDays = "60";
    // Contract and birthday tests count from this day, so their dates must move with it.
    Clock::setFixed(QDateTime(QDate(2026, 3, 8), QTime(10, 0)));
  }
  void TearDown() override {
    Clock::reset();
    DM = nullptr;
  }
  db::Connection& db() { return *dm.connection(); }
  void insert(const char* table, std::initializer_list<std::pair<const char*, QVariant>> values) {
    db::Query q(&db());
    q.open(QStringLiteral("select * from %1 where 1=0").arg(QLatin1String(table)));
    q.insert();
    for (const auto& [f, v] : values) q.setValue(QLatin1String(f), v);
    q.post();
  }
  QStringList column(const QString& sql, const char* field) {
    db::Query q(&db());
    q.open(sql);
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.asString(QLatin1String(field));
    return out;
  }
  template <class T>
  static T* child(QObject* w, const char* name) {
    // A missing control is recorded as a failure and returned as null; ASSERT cannot be used in a
    // function that returns a value.
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  static void click(QObject* w, const char* name) { child<QPushButton>(w, name)->click(); }
  // Ticks the check box of a grid row whose column `col` shows `text`.
  static void tick(QObject* w, const char* grid, const QString& text, int col = 0) {
    QAbstractItemModel* m = child<QTableView>(w, grid)->model();
    // Assumes the check box is in the last column; a grid laid out otherwise has to be ticked
    // directly.
    const int boxColumn = m->columnCount() - 1;
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->index(r, col).data().toString() == text) {
        ASSERT_TRUE(m->setData(m->index(r, boxColumn), Qt::Checked, Qt::CheckStateRole));
        return;
      }
    ADD_FAILURE() << "no row " << text.toStdString();
  }
};

}  // namespace dxtest
