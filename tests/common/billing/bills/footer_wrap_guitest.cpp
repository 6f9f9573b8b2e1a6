// A list window's footer of sums on a narrow window: it wraps between its items, never inside a
// caption, and wraps again when the window is widened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "common/billing/bills/bill_fields_ui.h"
#include "support/test_data.h"
#include "support/test_support.h"

namespace {

using testdata::u;

TEST(FooterWrap, BreaksOnlyBetweenItemsAndFollowsTheWidth) {
  QStringList items{u("记录数：9")};
  for (const char* caption : {"合计金额", "上次结余", "财务实收金额", "本次结余", "每月租金", "租金", "押金", "定金",
                              "违约金", "热水费用", "冷水费用", "电费用", "燃气费用", "电视费", "卫生费"})
    items << u(caption) + u("：") + QStringLiteral("12345.00");
  const QString line = items.join(QStringLiteral("    "));

  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* footer = new QLabel(&window);
  layout->addWidget(footer);
  window.resize(420, 200);
  window.show();
  QApplication::processEvents();
  bill::SetWrappedFooter(footer, line);

  const auto rowsOf = [&] {
    QApplication::processEvents();
    const QStringList rows = footer->text().split(QLatin1Char('\n'));
    for (const QString& row : rows) {
      EXPECT_LE(footer->fontMetrics().horizontalAdvance(row), footer->contentsRect().width()) << row.toStdString();
      for (const QString& item : row.split(QStringLiteral("    "))) EXPECT_TRUE(items.contains(item)) << item.toStdString();
    }
    EXPECT_EQ(rows.join(QStringLiteral("    ")), line);
    return rows.size();
  };
  const int narrow = rowsOf();
  EXPECT_GT(narrow, 2);

  window.resize(1300, 200);
  const int wide = rowsOf();
  EXPECT_LT(wide, narrow);
  EXPECT_GE(wide, 1);

  // New sums replace the old ones at the width the footer has now.
  bill::SetWrappedFooter(footer, items.first());
  EXPECT_EQ(footer->text(), items.first());
  window.hide();

  // A footer filled before its window is first shown wraps to the window's width already, so that
  // Qt's own wrapping never cuts a caption in the meantime.
  QWidget later;
  auto* laterLayout = new QVBoxLayout(&later);
  auto* early = new QLabel(&later);
  laterLayout->addWidget(early);
  later.resize(700, 200);
  bill::SetWrappedFooter(early, line);
  const QStringList rows = early->text().split(QLatin1Char('\n'));
  EXPECT_GT(rows.size(), 1);
  for (const QString& row : rows) {
    EXPECT_LE(early->fontMetrics().horizontalAdvance(row), 700) << row.toStdString();
    for (const QString& item : row.split(QStringLiteral("    "))) EXPECT_TRUE(items.contains(item)) << item.toStdString();
  }
}

}  // namespace
