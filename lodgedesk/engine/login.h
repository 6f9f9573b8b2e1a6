#pragma once
#include <optional>

// What the login decided for the commands of the main window's toolbar and of the home page.
// An unset value leaves the control as the window designed it.
struct CommandState {
  std::optional<bool> visible;
  std::optional<bool> enabled;
};

struct LoginCommands {
  // Toolbar.
  CommandState analysisCharts;      // drop-down "经营分析图"
  CommandState console;             // "基础设置" (function 109)
  CommandState monthlyReport;       // "月收费报表"
  CommandState dailyReport;         // "日收费报表"
  CommandState receivableOverview;  // "应收已收表"
  CommandState ledgerAudit;         // "对帐审核"
  CommandState dataBrowse;          // "数据浏览"
  CommandState chargeCorrection;    // "收费纠正"

  // Home page (finance interface only).
  CommandState checkinCharge;       // "入住财务收费" and the connector line drawn to it
  CommandState clientData;          // "客户资料"
  CommandState houseInfo;           // "房屋信息"
  CommandState buildings;           // "房屋楼栋"
  CommandState meterReading;        // "每月抄表"
  CommandState extraFees;           // "中途补交费用"
  CommandState tenantPays;          // "租户交钱"
  CommandState booking;             // "订房登记"
  CommandState infoQuery;           // "信息综合查询"
  CommandState forceHouseChange;    // "房屋信息强行变更"
  CommandState smsPlatform;         // "短信平台"
  CommandState otherIncome;         // "其他收入"
  CommandState otherExpense;        // "其他支出"
  CommandState clientEvents;        // "客户事件"
  // The buttons "分摊水表" and "分摊电表", their label and the four connector lines.
  std::optional<bool> sharedMetersVisible;
};
