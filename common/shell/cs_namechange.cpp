/*
 * Keeps the fixed list of main window actions with their function codes and titles, and answers
 * lookups by action name. Both lookups go through find, which scans Table from the top and does
 * not look at Unlisted. The codes are also the keys under which the form controller registers its
 * handlers, so changing a code here means changing its registration too. Code 0 is reserved for
 * "no such row".
 */
#include "common/shell/cs_namechange.h"

// Built on the first call and kept until the program ends, so references and row pointers into it
// stay valid. A new row needs an action name not used above it, because the first match wins, and
// a code other than 0, which callers read as not found.
const std::vector<FunctionEntry>& TclassNameChange::Table() {
  static const std::vector<FunctionEntry> rows = {
      {1, "act_client_fh", "信息综合查询", nullptr},
      {2, "act_stat_mx", "对帐审核", nullptr},
      {4, "act_df", "订房登记", nullptr},
      {5, "act_start_system", "基本设置", nullptr},
      {7, "act_sdyc", "水电异常分析", "水电异常"},
      {8, "act_tyj", "中途退押金", nullptr},
      {9, "act_plcb", "批量抄表", nullptr},
      {10, "act_ylfx", "经营分析图解", "经营分析图"},
      {11, "act_zhlx", "租户类型设置", "租户类型"},
      {13, "act_client_lr", "客户资料", nullptr},
      {14, "act_client_fw", "房屋信息", nullptr},
      {16, "act_other_wx", "租金预收", nullptr},
      {17, "act_other_sbpc", "其它收入", "其他收入"},
      {18, "act_other_khsj", "客户事件", nullptr},
      {19, "act_zxyj", "装修押金", "装修押金收入"},
      {22, "act_help_about", "供应商", "供 应 商"},
      {26, "act_client_into", "客户入住纠正", nullptr},
      {27, "act_sf_cb", "每月抄表", nullptr},
      {28, "act_sf", "租户交钱", nullptr},
      {35, "act_opr_edit", "操作员", "操作员管理"},
      {40, "act_change_pwd", "更改密码", nullptr},
      {41, "act_close", "退出", nullptr},
      {42, "act_databack", "数据备份", nullptr},
      {43, "act_datarestore", "数据恢复", nullptr},
      {52, "act_qry_cb", "抄表数据浏览", "抄表浏览"},
      {53, "act_qry_money", "房屋收费浏览", "收费浏览"},
      {66, "act_base_hx", "房屋类型", nullptr},
      {68, "act_base_maintp", "主页...", nullptr},
      {81, "act_base_add", "房屋楼栋设置", "房屋楼栋"},
      {83, "act_other_whtype", "支出类型", nullptr},
      {84, "act_other_wh", "支出", "其他支出"},
      {87, "act_sftf", "退房信息纠正", nullptr},
      {90, "act_qry_tf", "退房浏览", nullptr},
      {100, "act_wy_fwgs", "服务公司", "服务公司登记"},
      {109, "act_kzt", "基础设置", nullptr},
      {110, "act_qry1", "数据浏览", nullptr},
      {111, "act_cwjz", "收费纠正", nullptr},
      {112, "act_sf1", "收费数据纠正", nullptr},
      {113, "act_qry_rz", "客户入住浏览", nullptr},
      {115, "act_yb", "月收费报表", nullptr},
      {116, "act_sd", "收费统计表", "未收已收"},
      {119, "act_qry_day", "日收费报表", nullptr},
      {160, "act_sq_gg", "公告", "公告管理"},
      {176, "act_base_gzqk", "工作请示", nullptr},
      {177, "act_base_gzqksp", "工作审批", nullptr},
      {179, "act_hmd", "联盟军", nullptr},
      {190, "act_wtr", "委托人", "委托人信息登记表"},
      {191, "act_aq", "安全检查", "安全隐患检查"},
      {192, "act_gzzb", "工作周报", "工作周报录入"},
      {193, "act_gzzb1", "工作周报查看", nullptr},
      {196, "act_ldrwxd", "领导任务下达", nullptr},
      {197, "act_ygckrw", "员工查看任务", nullptr},
      {199, "act_gzlxd", "工作联系单", nullptr},
      {200, "act_sbxx", "设备资料管理", nullptr},
      {201, "act_fwsb", "房屋设备查看", nullptr},
      {203, "act_qtsr_type", "其他收入类型", "收入类型"},
      {204, "act_khyd", "客户异动", "客户异动登记"},
      {300, "act_dx", "短信群发收费通知", nullptr},
      {305, "act_sflx", "收费类型", nullptr},
  };
  return rows;
}

// The zeros agree with what GetFunctionCode returns for these names. An action that gets a real
// function moves to Table with a code of its own.
const std::vector<FunctionEntry>& TclassNameChange::Unlisted() {
  static const std::vector<FunctionEntry> rows = {
      {0, "act_zc", "资产折旧及摊销", nullptr}, {0, "act_sfykbb", "总水表合计", nullptr},
      {0, "act_qtfy", "其他费用统计", nullptr},  {0, "act_zdb", "总电表合计", nullptr},
      {0, "act_cbsf", "抄表收费合并", nullptr},  {0, "act_wtzj", "委托中介", nullptr},
  };
  return rows;
}

// One shared object, created on the first call; callers must not delete it.
TclassNameChange* GetNameChange() {
  static TclassNameChange table;
  return &table;
}

namespace {
// The comparison is exact, including upper and lower case. The result points into the static
// table, or is null when no row matches.
const FunctionEntry* find(const QString& actionName) {
  for (const auto& row : TclassNameChange::Table())
    if (actionName == QLatin1String(row.action)) return &row;
  return nullptr;
}
}  // namespace

// "act_df" gives 4; "act_zc", which stands only in Unlisted, gives 0.
int GetFunctionCode(TclassNameChange*, const QString& actionName) {
  const FunctionEntry* row = find(actionName);
  return row ? row->code : 0;
}

// Hands out the title, not the shorter caption: "act_sdyc" gives "水电异常分析". A caller that must
// notice a miss should pass in an empty text.
void GetFunctionTitle(TclassNameChange*, const QString& actionName, QString& title) {
  if (const FunctionEntry* row = find(actionName)) title = QString::fromUtf8(row->title);
}
