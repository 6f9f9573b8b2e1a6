/*
 * Defines a second set of record kinds, from principals and safety inspections to work requests
 * and weekly reports, and the commands to add, change, save and delete their rows. AddBaseinfo1
 * inserts a row with its id, flag and defaults, and SaveBaseinfo1 checks and posts it.
 * MayChangeBaseinfo1 keeps approved work requests from being changed, and MayDeleteBaseinfo1
 * builds on it. The kinds are spread over the tables baseinfo and baseinfo1, and the table named
 * in a kind decides where its new ids come from.
 */
#include "common/houses/ubaseinfo1.h"

#include "common/engine/dm_api.h"
#include "common/engine/lookup_checks.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

namespace {

using IK = InputKind;
namespace C = Baseinfo1Code;

const QString kApprovedMessage = QStringLiteral("该工作已经审批,不能进行修改!");

// None of these kinds has a key column, a document kind or a print template, so SaveBaseinfo1 can
// post them all in the same way. Where a query is given, its table and flag must agree with the
// table and flag of the kind: a row is inserted with the one and found again with the other.
std::vector<RecordKind> buildBaseinfo1Kinds() {
  std::vector<RecordKind> k;
  // The expand columns are not assigned in sequence. 财务负责人 is in expand7 but its phone is in
  // expand18, because expand9 and expand20 hold the date and the memo, and the phone of 水电负责人 is
  // in zdb. Look through the whole list before giving a column to a new input.
  k.push_back({C::Principal, "委托人", "baseinfo", 59, nullptr, "select * from baseinfo where flag = 59",
               "委托人登记输入框", nullptr, nullptr, "委托人", "name", "name", 0, nullptr,
               {{"委托人名称", "name"}, {"联系电话", "expand2"}, {"登记日期", "expand9"}, {"地址", "expand1"}},
               {{"委托人名称", "name"}, {"地址", "expand1"}, {"联系电话", "expand2"},
                {"法定代表人", "expand3"}, {"法定代表人电话", "expand4"},
                {"租赁事务负责人", "expand5"}, {"租赁负责人电话", "expand6"},
                {"财务负责人", "expand7"}, {"财务负责人电话", "expand18"},
                {"水电负责人", "expand19"}, {"水电负责人电话", "zdb"},
                {"安全负责人", "expand26"}, {"安全负责人电话", "expand23"},
                {"委托管理面积", "expand30", IK::Number},
                {"住宅", "is_field1", IK::Check}, {"宿舍", "is_field2", IK::Check},
                {"商铺", "is_field3", IK::Check}, {"办公", "is_field4", IK::Check},
                {"登记日期", "expand9", IK::Date}, {"详细说明", "expand20", IK::Memo}},
               {{"name", "委托人"}}});
  k.push_back({C::SafetyInspection, "安全检查", "baseinfo", 60, nullptr, "select * from baseinfo where flag =60",
               "安全隐患检查和整改情况输入框", nullptr, nullptr, "安全检查", "code", "expand5", 0, nullptr,
               {{"房号", "code"}, {"登记日期", "expand9"}, {"客户名称", "expand5"}, {"联系电话", "expand6"},
                {"员工人数", "expand1"}, {"已整改项目", "name"}, {"检查人姓名", "expand2"},
                {"检查人身份", "expand3"}, {"检查人电话", "expand4"}},
               {{"房号", "code", IK::ReadOnly}, {"客户名称", "expand5"}, {"联系电话", "expand6"},
                {"员工人数", "expand1"}, {"已整改项目", "name"}, {"检查人姓名", "expand2"},
                {"检查人身份", "expand3"}, {"检查人电话", "expand4"}, {"登记日期", "expand9", IK::Date},
                {"安全隐患", "expand20", IK::Memo}},
               {{"code", "房号"}}, true});
  // The amount is in expand3 here, not in expand12 as on the pages of other income and expenses.
  k.push_back({C::RenovationDeposit, "装修押金", "baseinfo", 88, nullptr, "select * from baseinfo where flag =88",
               "装修押金收入输入框", nullptr, nullptr, "装修押金", "code", "expand1", 0, nullptr,
               {{"房号", "code"}, {"客户名称", "expand1"}, {"金额", "expand3"}, {"登记日期", "expand9"},
                {"已退回", "expand11"}},
               {{"房号", "code", IK::ReadOnly}, {"客户名称", "expand1"}, {"金额", "expand3", IK::Amount},
                {"登记日期", "expand9", IK::Date}, {"已退回", "expand11", IK::Check},
                {"详细说明", "expand20", IK::Memo}},
               {{"code", "房号"}}, true});
  k.push_back({C::ClientChange, "客户异动", "baseinfo", 99, nullptr, "select * from baseinfo where flag =99",
               "客户异动信息输入框", nullptr, nullptr, "客户异动", "name", "name", 0, nullptr,
               {{"客户名称", "name"}, {"异动类型", "code"}, {"房号", "expand1"}, {"负责人", "expand2"},
                {"联系电话", "expand3"}, {"登记日期", "expand9"}},
               {{"客户名称", "name"}, {"异动类型", "code"}, {"房号", "expand1"}, {"负责人", "expand2"},
                {"联系电话", "expand3"}, {"登记日期", "expand9", IK::Date}, {"详细说明", "expand20", IK::Memo}},
               {{"name", "客户名称"}}});
  // The one kind whose dates are in expand15 and expand16; AddBaseinfo1 has a branch of its own
  // for it.
  k.push_back({C::Announcement, "公告", "baseinfo", 69, "cdsSq_gg", "", "公告输入框", nullptr, nullptr, "公告",
               nullptr, "code", 0, nullptr,
               {{"公告标题", "code"}, {"发布部门", "expand1"}, {"发布人", "name"}, {"登记日期", "expand15"},
                {"有效截止日期", "expand16"}},
               {{"公告标题", "code"}, {"发布部门", "expand1"}, {"发布人", "name"},
                {"登记日期", "expand15", IK::Date}, {"有效截止日期", "expand16", IK::Date},
                {"公告内容", "expand20", IK::Memo}},
               {{"code", "公告"}}});
  // The approval columns expand1, expand10, memo2 and expand11 are listed but are no inputs, so
  // this page shows an approval without being able to enter one.
  k.push_back({C::WorkRequest, "工作请示", "baseinfo1", 85, nullptr, "select * from baseinfo1 where flag = 85",
               "工作情况输入框", nullptr, nullptr, "工作情况信息", "code", "code", 0, nullptr,
               {{"工作标题", "code"}, {"起草人", "name"}, {"请示领导", "expand2"}, {"登记日期", "expand9"},
                {"审批人", "expand1"}, {"审批日期", "expand10"}, {"审批结果", "memo2"}, {"已审批", "expand11"}},
               {{"工作标题", "code"}, {"起草人", "name", IK::ReadOnly}, {"请示领导", "expand2"},
                {"登记日期", "expand9", IK::Date}, {"工作内容", "memo1", IK::Memo}},
               {{"code", "工作标题"}}});
  const std::vector<ListColumn> weeklyList = {
      {"岗位", "code"}, {"姓名", "name"}, {"登记日期", "expand9"}, {"本周工作完成情况", "memo1"}};
  // Shares flag 61 with the view kind that follows, so both pages show the same rows. memo5, the
  // leader's comment, is display only here.
  k.push_back({C::WeeklyReport, "工作周报", "baseinfo1", 61, nullptr, "select * from baseinfo1 where flag =61",
               "工作周报信息录入", nullptr, nullptr, "工作周报", "name", "memo1", 0, nullptr, weeklyList,
               {{"岗位", "code"}, {"姓名", "name"}, {"登记日期", "expand9", IK::Date},
                {"本周工作完成情况", "memo1", IK::Memo}, {"下周工作计划", "memo2", IK::Memo},
                {"待协调处理及未完成事项", "memo3", IK::Memo}, {"详细说明", "memo4", IK::Memo},
                {"领导审批", "memo5", IK::MemoShown}},
               {{"memo1", "本周工作完成情况"}}});
  // The leader's view: the report is shown only; the comment has a box of its own (the window's).
  k.push_back({C::WeeklyReportView, "工作周报查看", "baseinfo1", 61, nullptr,
               "select * from baseinfo1 where flag =61", "工作周报信息录入", nullptr, nullptr, "工作周报查看", "name",
               "memo5", 0, nullptr, weeklyList,
               {{"岗位", "code", IK::ReadOnly}, {"姓名", "name", IK::ReadOnly}, {"登记日期", "expand9", IK::ReadOnly},
                {"本周工作完成情况", "memo1", IK::MemoShown}, {"下周工作计划", "memo2", IK::MemoShown},
                {"待协调处理及未完成事项", "memo3", IK::MemoShown}, {"详细说明", "memo4", IK::MemoShown}},
               {{"memo1", "本周工作完成情况"}}});
  // expand2 is the person entered with the task; expand1, expand10, memo2 and expand11 tell how it
  // was carried out and are listed only.
  k.push_back({C::LeaderTask, "领导任务下达", "baseinfo1", 87, nullptr, "select * from baseinfo1 where flag =87",
               "领导下达任务输入框", nullptr, nullptr, "领导任务信息", "code", "code", 0, nullptr,
               {{"任务标题", "code"}, {"领导", "name"}, {"执行人", "expand2"}, {"登记日期", "expand9"},
                {"执行人", "expand1"}, {"执行日期", "expand10"}, {"执行结果", "memo2"}, {"已执行", "expand11"}},
               {{"任务标题", "code"}, {"领导", "name"}, {"执行人", "expand2"}, {"登记日期", "expand9", IK::Date},
                {"任务内容", "memo1", IK::Memo}},
               {{"code", "任务标题"}}});
  // The feedback date in expand10 can be edited here, whereas in work requests and leader tasks
  // that column is only listed.
  k.push_back({C::ContactSheet, "工作联系单", "baseinfo1", 89, nullptr, "select * from baseinfo1 where flag =89",
               "工作联系单输入框", nullptr, nullptr, "工作联系单", "expand2", "expand1", 0, nullptr,
               {{"主题", "code"}, {"拟文人", "expand2"}, {"登记日期", "expand9"}, {"拟文部门", "expand1"},
                {"收文人", "expand4"}, {"办文部门", "expand3"}, {"反馈日期", "expand10"}, {"事由", "expand5"}},
               {{"拟文部门", "expand1"}, {"拟文人", "expand2"}, {"办文部门", "expand3"}, {"收文人", "expand4"},
                {"主题", "code"}, {"事由", "expand5"}, {"登记日期", "expand9", IK::Date},
                {"反馈日期", "expand10", IK::Date}, {"办事内容", "memo1", IK::Memo},
                {"工作要求", "memo2", IK::Memo}, {"跟踪结果反馈", "memo3", IK::Memo}},
               {{"code", "主题"}}});
  k.push_back({C::ServiceCompany, "服务公司", "baseinfo", 33, nullptr, "select * from baseinfo where flag =33",
               "服务公司输入框", nullptr, nullptr, "服务公司", "name", "name", 0, nullptr,
               {{"公司名称", "name"}, {"服务标题", "expand1"}, {"联系人", "expand2"}, {"联系电话", "expand3"},
                {"公司地址", "expand4"}, {"提成（%）", "expand5"}, {"介绍人", "expand6"}, {"登记人", "expand7"},
                {"登记日期", "expand9"}},
               {{"公司名称", "name"}, {"服务标题", "expand1"}, {"联系人", "expand2"}, {"联系电话", "expand3"},
                {"公司地址", "expand4"}, {"物业提成（%）", "expand5"}, {"介绍人", "expand6"}, {"登记人", "expand7"},
                {"登记日期", "expand9", IK::Date}, {"服务内容", "expand20", IK::Memo}},
               {{"name", "公司名称"}, {"expand1", "服务标题"}, {"expand2", "联系人"}, {"expand3", "联系电话"}}});
  return k;
}

// The kind has to be tested as well because expand11 changes its meaning: 已审批 for work requests,
// 已退回 for renovation deposits, 已执行 for leader tasks. Without the test a refunded deposit would be
// locked like an approved request. A closed or empty query counts as not approved, and its fields
// are not read.
bool isWorkRequestApproved(const RecordKind& kind, const db::Query& ds) {
  return kind.code == C::WorkRequest && ds.isOpen() && !ds.isEmpty() && ds.asBool(QStringLiteral("expand11"));
}

}  // namespace

// Filled on the first call and then shared, so the reference stays valid for the whole run.
const std::vector<RecordKind>& Baseinfo1Kinds() {
  static const std::vector<RecordKind> kinds = buildBaseinfo1Kinds();
  return kinds;
}

const RecordKind* Baseinfo1KindOf(int code) { return FindKind(Baseinfo1Kinds(), code); }

// The three line breaks after each of the first two headings leave two empty lines to write in.
// The text goes into memo1 of a new report as a starting point and can be overwritten.
QString WeeklyReportTemplate() {
  const QString crlf = QStringLiteral("\r\n");
  return QStringLiteral("租户动态分析:(欠租金和管理费/欠薪/生产情况/设备投入等)") + crlf + crlf + crlf +
         QStringLiteral("本周日常工作完成情况:(保洁/安全管理/设备设施情况/事务处理等)") + crlf + crlf + crlf +
         QStringLiteral("其他：") + crlf;
}

void AddBaseinfo1(DataModule& dm, const RecordKind& kind, db::Query& ds) {
  // The id is drawn for the table of the kind, since baseinfo and baseinfo1 hold separate rows.
  const int id = dm.NextId(QLatin1String(kind.table));
  ds.insert();
  ds.setValue(QStringLiteral("id"), id);
  // The flag is what makes the list query of the kind find the row later. The row is only filled
  // here and reaches the table with SaveBaseinfo1.
  ds.setValue(QStringLiteral("flag"), kind.flag);
  const QDate today = Clock::today();
  if (kind.code == C::Announcement) {
    ds.setValue(QStringLiteral("expand15"), today);
    ds.setValue(QStringLiteral("expand16"), today);
  } else {
    ds.setValue(QStringLiteral("expand9"), today);
  }
  const QString op = dm.appState().OperatorName;
  switch (kind.code) {
    // The amount starts as 0 and the number of employees in an inspection as 1, both set as text.
    case C::RenovationDeposit: ds.setValue(QStringLiteral("expand3"), QStringLiteral("0")); break;
    case C::SafetyInspection: ds.setValue(QStringLiteral("expand1"), QStringLiteral("1")); break;
    case C::WorkRequest:
    // On a work request the author's name is read-only, so this default is what puts it there; on
    // a leader task it can still be changed.
    case C::LeaderTask: ds.setValue(QStringLiteral("name"), op); break;
    case C::WeeklyReport:
    case C::WeeklyReportView:
      ds.setValue(QStringLiteral("name"), op);
      ds.setValue(QStringLiteral("memo1"), WeeklyReportTemplate());
      break;
    case C::ContactSheet: ds.setValue(QStringLiteral("expand10"), today); break;
    default: break;
  }
}

// Gives true for every kind other than work requests. SaveBaseinfo1 does not ask this itself, so
// it has to be asked before an edit begins.
bool MayChangeBaseinfo1(const RecordKind& kind, const db::Query& ds) {
  if (!isWorkRequestApproved(kind, ds)) return true;
  ui::info(kApprovedMessage);
  return false;
}

bool SaveBaseinfo1(DataModule& dm, const RecordKind& kind, db::Query& ds) {
  if (!dm.appState().RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return false;
  }
  // An empty amount is 0 (the principal's area would otherwise be filled with the branch name).
  if (!CheckRequiredFields(kind, ds) || !ReadNumberInputs(kind, ds)) return false;
  // Document kind 0 and two empty texts: these rows carry no document number, house or customer
  // for PostRecord.
  return PostRecord(dm, ds, 0, QString(), QString());
}

bool MayDeleteBaseinfo1(DataModule& dm, const RecordKind& kind, const db::Query& ds) {
  if (!dm.appState().RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return false;
  }
  // Deleting an approved work request is refused with the same message as changing it. A user who
  // also lacks the data right sees only the message about the right.
  return MayChangeBaseinfo1(kind, ds);
}
