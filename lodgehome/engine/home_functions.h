#pragma once
// The functions of lodgehome: the codes its main window carries as actions, their own titles
// and keyboard short cuts, over the shared name table.
#include <QString>
#include <map>
#include <vector>

#include "common/shell/cs_namechange.h"

namespace home {

// The rows of the shared name table that lodgehome has, in code order.
std::vector<FunctionEntry> Functions();
// The text of an action's button: its title, or for 35, 17, 52, 53, 84, 160 and 203 the caption
// of the name table ("操作员管理", "其他收入", ...).
QString ActionCaption(const FunctionEntry& entry);
// Titles that differ in lodgehome: act_kzt "控制台", act_cwjz "错误纠正".
const std::map<QString, QString>& TitleOverrides();
// act_client_fw Ctrl+F, act_client_into Ctrl+R, act_sf_cb F2, act_sf Ctrl+M, act_databack Ctrl+B.
const std::map<QString, QString>& Shortcuts();  // as portable key texts

}  // namespace home
