/*
 * Builds the office tab by walking a fixed table of captions and action names and placing the
 * button the caller makes for each into a grid.
 */
#include "common/shell/office_tab.h"

#include <QGridLayout>
#include <QPushButton>
#include <QWidget>

#include <utility>

QWidget* BuildOfficeTab(const std::function<QPushButton*(const QString& caption, const QString& action)>& actionButton) {
  auto* tab = new QWidget;
  auto* grid = new QGridLayout(tab);
  const std::pair<const char*, const char*> commands[] = {
      {"安全隐患检查", "act_aq"},       {"装修押金收入", "act_zxyj"},     {"委托人信息登记表", "act_wtr"},
      {"客户异动登记", "act_khyd"},     {"公告管理", "act_sq_gg"},        {"工作请示", "act_base_gzqk"},
      {"工作周报录入", "act_gzzb"},     {"工作周报查看", "act_gzzb1"},    {"领导任务下达", "act_ldrwxd"},
      {"工作联系单", "act_gzlxd"},      {"服务公司登记", "act_wy_fwgs"},  {"员工查看任务", "act_ygckrw"},
      {"工作审批", "act_base_gzqksp"}};
  int i = 0;
  for (const auto& [caption, action] : commands) {
    QPushButton* b = actionButton(QString::fromUtf8(caption), QString::fromLatin1(action));
    b->setMinimumSize(160, 40);
    // Index 5 lands in row 1, column 1.
    grid->addWidget(b, i / 4, i % 4);
    ++i;
  }
  // With 13 buttons the last sits in row 3, so row 4 takes the spare height; column 4 takes the
  // spare width.
  grid->setRowStretch(i / 4 + 1, 1);
  grid->setColumnStretch(4, 1);
  return tab;
}
