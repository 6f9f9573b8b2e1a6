#pragma once
// Checks of the grid pieces the list windows share: the operator's hidden columns and the column
// chooser of a grid.
#include <gtest/gtest.h>

#include <QAction>
#include <QTableView>

#include "lodgedesk/engine/dm.h"
#include "common/houses/ufields_ui.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/test_data.h"

namespace gridchecks {

// Switches a grid column off for the operator, as the column chooser stores it.
inline void hideForOperator(TDM& dm, const char* form, const char* grid, const QString& caption) {
  dm.connection()->execute(QStringLiteral("insert into cxgrid_fields(formname,cxgridname,fields_name,czy,istrue) "
                                          "values(%1,%2,%3,%4,false)")
                               .arg(db::quote(QString::fromLatin1(form)), db::quote(QString::fromLatin1(grid)),
                                    db::quote(caption), db::quote(dm.state.OperatorName)));
}

// Whether the grid shows the column of this caption.
inline bool columnShown(QTableView* grid, const QString& caption) {
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption) return !grid->isColumnHidden(c);
  ADD_FAILURE() << "no column " << caption.toStdString();
  return false;
}

// The window's menu command opens the column chooser on the grid for the window.
inline void expectColumnChooser(ui::ScriptedDialogs& dialogs, QWidget& window, QTableView* grid, const char* action) {
  QAction* command = window.findChild<QAction*>(QString::fromLatin1(action));
  ASSERT_NE(command, nullptr) << action;
  EXPECT_EQ(command->text(), QStringLiteral("自定义显示字段"));
  QString formName;
  QTableView* target = nullptr;
  dialogs.onModal([&](QObject* form) {
    if (auto* chooser = dynamic_cast<TfrmFields*>(form)) {
      formName = chooser->FormName;
      target = chooser->TargetView;
    }
    return 0;
  });
  command->trigger();
  EXPECT_EQ(formName, window.objectName());
  EXPECT_EQ(target, grid);
}

}  // namespace gridchecks
