/*
 * Describes the record kinds of the base-data editor as tables and holds the commands that work on
 * them. A RecordKind names the flag, columns, inputs and required fields, and the functions read
 * these instead of having code for each page. A new row gets its values from SetBaseinfoDefaults,
 * SaveBaseinfo checks it and then posts it or hands it to keyedSave, and MayDeleteBaseinfo is
 * asked before a delete. The product in AppState switches between lodgedesk and lodgehome
 * behaviour, so the kind passed in has to come from the list of that same product.
 */
#include "common/houses/ubaseinfo.h"

#include <QStringEncoder>

#include "common/engine/dm_api.h"
#include "common/engine/lookup_checks.h"
#include "common/engine/startup.h"
#include "common/houses/u_df.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"

namespace {

using IK = InputKind;

// Where the types of other income and expenses are kept: the console's buttons, reached by the
// tool bar's "基础设置" in lodgedesk and "控制台" in lodgehome.
constexpr const char* kDeskIncomeTypesAddedIn = "收入类型在“基础设置”→“收入类型”中添加。";
constexpr const char* kDeskExpenseTypesAddedIn = "支出类型在“基础设置”→“支出类型”中添加。";
constexpr const char* kHomeIncomeTypesAddedIn = "收入类型在“控制台”→“收入类型”中添加。";
constexpr const char* kHomeExpenseTypesAddedIn = "支出类型在“控制台”→“支出类型”中添加。";

// A page with one text column: house types, expense types, other-income, charge and tenant types.
RecordKind codeListKind(int code, const char* title, int flag, const char* dataset, const char* box,
                        const char* label, const char* requiredLabel) {
  // Column code is the one column these pages list, edit and require, and also the key that
  // SaveBaseinfo hands to keyedSave. Only the label of the required check may differ: charge types
  // are labelled 收费类型 but ask for 收费类型名称.
  return RecordKind{code, title, "baseinfo", flag, dataset, "", box, "code", label, label, "code", "code", 0,
                    nullptr, {{"类型名称", "code"}}, {{"类型名称", "code"}}, {{"code", requiredLabel}}};
}

// The initialisers are positional, so a value left out shifts the ones after it. Kinds that name a
// key column are saved through keyedSave; bookings, other income, client events and expenses have
// nullptr there and are posted by SaveBaseinfo itself. The document kinds 1, 2 and 3 of bookings,
// other income and expenses select the number series in NextDocNumber, and the other kinds have 0.
std::vector<RecordKind> buildBaseinfoKinds() {
  std::vector<RecordKind> k;
  k.push_back({BaseinfoCode::Booking, "订房登记", "baseinfo", 29, "cdsDf", "", "订金输入框", nullptr, nullptr, "订房",
               "code", "name", 1, "Deposit.frf",
               {{"楼栋号", "expand30"}, {"预订房号", "code"}, {"订房人", "name"}, {"联系电话", "expand1"},
                {"单号", "dj_h"}, {"金额", "expand12"}, {"登记日期", "expand9"}},
               {{"订房人", "name"}, {"联系电话", "expand1"}, {"预订房号", "code", IK::ReadOnly},
                {"金额", "expand12", IK::Amount}, {"登记日期", "expand9", IK::Date}, {"详细说明", "expand20", IK::Memo}},
               {{"name", "定房人"}, {"code", "房号"}}, true, true});
  // The type is picked through main_tree with 114, the flag of the 其他收入类型 page below, while the
  // list and the required check read expand2. A change to the type has to keep both columns in
  // mind; expenses do the same with flag 22.
  k.push_back({BaseinfoCode::OtherIncome, "其它收入", "baseinfo", 8, "cdsSbpc", "", "其它收入输入框", nullptr, nullptr,
               "其它收入", "code", "expand12", 2, "Other.frf",
               {{"房号", "code"}, {"客户名称", "expand3"}, {"单号", "dj_h"}, {"收入类型", "expand2"},
                {"金额", "expand12"}, {"收费日期", "expand9"}, {"详细说明", "expand20"}, {"审核人", "js_man"},
                {"审核时间", "js_date"}},
               {{"房号", "code", IK::ReadOnly}, {"审核人", "js_man", IK::ReadOnly},
                {"客户名称", "expand3", IK::ReadOnly}, {"金额", "expand12", IK::Amount},
                {"收入类型", "main_tree", IK::Lookup, nullptr, 114}, {"收费日期", "expand9", IK::Date},
                {"详细说明", "expand20", IK::Memo}},
               {{"expand2", "收入类型", kDeskIncomeTypesAddedIn}}, true, true});
  k.push_back({BaseinfoCode::ClientEvent, "客户事件", "baseinfo", 10, "cdsKhsj", "", "客户事件输入框", nullptr, nullptr,
               "客户事件", nullptr, "code", 0, nullptr,
               {{"事件标题", "code"}, {"登记日期", "expand9"}, {"详细说明", "expand20"}},
               {{"事件标题", "code"}, {"登记日期", "expand9", IK::Date}, {"详细说明", "expand20", IK::Memo}},
               {{"code", "事件标题"}}});

  RecordKind op{BaseinfoCode::Operator, "操作员", "baseinfo", 9, "cdsOpr", "", "操作员输入框", "code", "操作员",
                "操作员", "code", "code", 0, nullptr,
                {{"操作员", "code"}, {"密码", "expand1"}},
                {{"操作员", "code"}, {"密码", "expand1"}, {"管理处", "expand30"}},
                {{"code", "操作员"}}};
  // Each column here is also in OperatorRightColumns, which is what makes a new operator start
  // with the boxes unticked. A right added here needs its column there as well.
  const std::pair<const char*, const char*> rights[] = {
      {"基础设置", "isby2"},      {"客户事件", "is_field5"},   {"房屋楼栋", "isby25"},    {"短信平台", "isby34"},
      {"房屋信息", "isby24"},     {"盈利分析图", "isby1"},     {"客户资料", "isby23"},    {"月收费报表", "isby3"},
      {"每月抄表", "isby26"},     {"日收费报表", "isby4"},     {"应收已收表", "isby5"},   {"租户交钱", "isby29"},
      {"中途补交费用", "isby28"}, {"对帐审核", "isby7"},       {"数据浏览", "isby9"},     {"订房登记", "isby30"},
      {"信息综合查询", "isby31"}, {"收费纠正", "isby21"},      {"房屋信息强行变更", "isby33"},
      {"其他收入", "is_field1"},  {"其他支出", "is_field2"},   {"数据导出权力", "is_sc"},
      {"数据审核权力", "expand25"}, {"数据操作权力", "expand17"}, {"闲置房推广", "isby6"}};
  // The rights become check boxes after the three text inputs, in the order of the table above.
  for (const auto& [caption, column] : rights) op.inputs.push_back({caption, column, IK::Check});
  k.push_back(op);

  k.push_back(codeListKind(BaseinfoCode::HouseType, "房屋类型", 13, "cdsHx", "房屋类型输入框", "房屋类型", "房屋类型"));
  // The building number is the key and sits in expand4, whereas code holds the address. The
  // choices are one text separated by "|", and the defaults in SetBaseinfoDefaults have to be
  // spelled exactly like entries of it.
  k.push_back({BaseinfoCode::Building, "房屋楼栋设置", "baseinfo", 16, "cdsAdd", "", "房屋楼栋输入框", "expand4", "楼栋号",
               "房屋地址", "expand4", "expand4", 0, nullptr,
               {{"楼栋号", "expand4"}, {"出租类型", "expand18"}, {"房屋类型", "tp1"}, {"房屋地址", "code"}},
               {{"楼栋号", "expand4"}, {"出租类型", "expand18", IK::Choice, "房屋出租|商铺出租"},
                {"房屋类型", "tp1", IK::Choice, "住宅|商住楼|商铺|民房|写字楼|厂房|宿舍"}, {"房屋地址", "code"}},
               {{"expand4", "楼栋号"}, {"tp1", "房屋类型"}, {"expand18", "出租类型"}, {"code", "房屋地址"}}});
  k.push_back(codeListKind(BaseinfoCode::ExpenseType, "支出类型", 22, "cdsWhtype", "支出类型输入框", "支出类型", "支出类型"));
  k.push_back({BaseinfoCode::Expense, "支出", "baseinfo", 23, "cdsWh", "", "其他支出输入框", nullptr, nullptr, "支出信息",
               "name", "name", 3, "Other1.frf",
               {{"支出标题", "name"}, {"支出类型", "expand2"}, {"单号", "dj_h"}, {"金额", "expand12"},
                {"付款方", "zdb"}, {"支出日期", "expand9"}, {"详细说明", "expand20"}, {"审核人", "js_man"},
                {"审核时间", "js_date"}},
               {{"支出标题", "name"}, {"审核人", "js_man", IK::ReadOnly},
                {"支出类型", "main_tree", IK::Lookup, nullptr, 22}, {"金额", "expand12", IK::Amount},
                {"支出日期", "expand9", IK::Date}, {"付款方", "zdb"}, {"详细说明", "expand20", IK::Memo}},
               {{"name", "支出"}, {"expand2", "支出类型", kDeskExpenseTypesAddedIn}}, false, true});
  k.push_back(codeListKind(BaseinfoCode::OtherIncomeType, "其他收入类型", 114, "cdsQtsr_type", "其他收入类型输入框",
                           "其他收入类型", "其他收入类型"));
  k.push_back(codeListKind(BaseinfoCode::ChargeType, "收费类型", 305, "cdsSflx", "收费类型输入框", "收费类型",
                           "收费类型名称"));
  k.push_back(codeListKind(BaseinfoCode::TenantType, "租户类型", 115, "cdszh_type", "租户类型输入框", "租户类型",
                           "租户类型"));
  return k;
}

// lodgehome's kinds, in its page order.
std::vector<RecordKind> buildHomeKinds() {
  std::vector<RecordKind> k;
  // The document kind is 0 and 单号 shows expand24 where lodgedesk shows dj_h. Numbers here come
  // from NextRunningNumber, so the column has to stay the same in the list, the input and the
  // defaults.
  k.push_back({BaseinfoCode::OtherIncome, "其它收入", "baseinfo", 8, "cdsSbpc", "select * from baseinfo where flag=8",
               "其它收入输入框", nullptr, nullptr, "其它收入", "code", "expand12", 0, "Other.frf",
               {{"房号", "code"}, {"客户名称", "expand3"}, {"单号", "expand24"}, {"收入类型", "expand2"},
                {"金额", "expand12"}, {"收费日期", "expand9"}, {"详细说明", "expand20"}, {"审核人", "js_man"},
                {"审核时间", "js_date"}},
               {{"收入类型", "main_tree", IK::Lookup, nullptr, 114}, {"房号", "code", IK::ReadOnly},
                {"客户名称", "expand3", IK::ReadOnly}, {"金额", "expand12", IK::Amount},
                {"收费日期", "expand9", IK::Date}, {"单号", "expand24", IK::ReadOnly},
                {"详细说明", "expand20", IK::Memo}, {"审核人", "js_man", IK::ReadOnly}},
               {{"expand2", "收入类型", kHomeIncomeTypesAddedIn}}, true, true});
  k.push_back({BaseinfoCode::ClientEvent, "客户事件", "baseinfo", 10, "cdsKhsj",
               "select * from baseinfo where flag=10 order by expand9 desc", "客户事件输入框", nullptr, nullptr,
               "客户事件", nullptr, "code", 0, nullptr,
               {{"事件标题", "code"}, {"登记日期", "expand9"}, {"详细说明", "expand20"}},
               {{"事件标题", "code"}, {"登记日期", "expand9", IK::Date}, {"详细说明", "expand20", IK::Memo}},
               {{"code", "事件标题"}}});
  k.push_back(codeListKind(BaseinfoCode::HouseType, "房屋类型", 13, "cdsHx", "房屋类型输入框", "房屋类型", "房屋类型"));
  k.push_back({BaseinfoCode::Building, "房屋楼栋设置", "baseinfo", 16, "cdsAdd", "", "房屋楼栋输入框", "expand4", "楼栋号",
               "房屋地址", "expand4", "expand4", 0, nullptr,
               {{"楼栋号", "expand4"}, {"出租类型", "expand18"}, {"房屋类型", "tp1"}, {"房屋地址", "code"}},
               {{"楼栋号", "expand4"}, {"出租类型", "expand18", IK::Choice, "房屋出租|商铺出租"},
                {"房屋类型", "tp1", IK::Choice, "住宅|商住楼|商铺|民房|写字楼|厂房|宿舍"}, {"房屋地址", "code"}},
               {{"expand4", "楼栋号"}, {"tp1", "房屋类型"}, {"expand18", "出租类型"}, {"code", "房屋地址"}}});
  k.push_back(codeListKind(BaseinfoCode::ExpenseType, "支出类型", 22, "cdsWhtype", "支出类型输入框", "支出类型", "支出类型"));
  k.push_back({BaseinfoCode::Expense, "支出", "baseinfo", 23, "cdsWh", "select * from baseinfo where flag=23",
               "其他支出输入框", nullptr, nullptr, "支出信息", "name", "name", 0, "Other1.frf",
               {{"支出标题", "name"}, {"支出类型", "expand2"}, {"单号", "expand24"}, {"金额", "expand12"},
                {"支出日期", "expand9"}, {"详细说明", "expand20"}, {"审核人", "js_man"}, {"审核时间", "js_date"}},
               {{"支出标题", "name"}, {"支出类型", "main_tree", IK::Lookup, nullptr, 22},
                {"金额", "expand12", IK::Amount}, {"支出日期", "expand9", IK::Date}, {"单号", "expand24", IK::ReadOnly},
                {"详细说明", "expand20", IK::Memo}, {"审核人", "js_man", IK::ReadOnly}},
               {{"name", "支出"}, {"expand2", "支出类型", kHomeExpenseTypesAddedIn}}, false, true});

  // Unlike lodgedesk's operator page this one has no 管理处 input; its check boxes come from
  // HomeOperatorRights, which is public and so has a single definition.
  RecordKind op{BaseinfoCode::Operator, "操作员", "baseinfo", 9, "cdsOpr", "select * from baseinfo where flag = 9",
                "操作员输入框", "code", "操作员", "操作员", "code", "code", 0, nullptr,
                {{"操作员", "code"}, {"密码", "expand1"}},
                {{"操作员", "code"}, {"密码", "expand1"}},
                {{"code", "操作员"}}};
  for (const auto& [caption, column] : HomeOperatorRights()) op.inputs.push_back({caption, column, IK::Check});
  k.push_back(op);

  // expand30 is listed as 管理处 on bookings, while on lodgehome's other income and expenses
  // SetBaseinfoDefaults writes the operator's name into that column.
  k.push_back({BaseinfoCode::Booking, "订房登记", "baseinfo", 29, "cdsDf", "select * from baseinfo where flag = 29",
               "订金输入框", nullptr, nullptr, "订房", "code", "name", 0, "Deposit.frf",
               {{"单号", "expand24"}, {"管理处", "expand30"}, {"订房人", "name"}, {"联系电话", "expand1"},
                {"预订房号", "code"}, {"金额", "expand12"}, {"登记日期", "expand9"}},
               {{"订房人", "name"}, {"联系电话", "expand1"}, {"预订房号", "code", IK::ReadOnly},
                {"金额", "expand12", IK::Amount}, {"登记日期", "expand9", IK::Date}, {"单号", "expand24", IK::ReadOnly},
                {"详细说明", "expand20", IK::Memo}},
               {{"name", "定房人"}, {"code", "房号"}}, true, true});
  k.push_back(codeListKind(BaseinfoCode::OtherIncomeType, "其他收入类型", 114, "cdsQtsr_type", "其他收入类型输入框",
                           "其他收入类型", "其他收入类型"));
  // The unit price is an amount input on column name, not on expand12 as in the money kinds.
  // SaveBaseinfo posts devices without a key check, so two devices may have the same name as far
  // as that function is concerned.
  k.push_back({BaseinfoCode::Device, "设备资料管理", "baseinfo", 112, nullptr, "select * from baseinfo where flag=112",
               "设备信息输入框", nullptr, nullptr, "设备信息", "code", "code", 0, nullptr,
               {{"设备名称", "code"}, {"单价", "name"}},
               {{"设备名称", "code"}, {"单价", "name", IK::Amount}, {"详细说明", "expand20", IK::Memo}},
               {{"code", "设备名称"}}});
  k.push_back(codeListKind(BaseinfoCode::TenantType, "租户类型", 115, "cdszh_type", "租户类型输入框", "租户类型",
                           "租户类型名称"));
  k.push_back(codeListKind(BaseinfoCode::ChargeType, "收费类型", 305, "cdsSflx", "收费类型输入框", "收费类型",
                           "收费类型名称"));
  return k;
}

// Gives a condition that starts with " and ", so it can only follow another condition. March 2024
// becomes between '20240301' and '20240331'. Eight-digit texts sort like the dates they stand for,
// which holds only while SqlDate8 gives the column in the same yyyyMMdd form. If from is later
// than to, nothing matches.
QString dateRange(const QDate& from, const QDate& to) {
  return QStringLiteral(" and ") + SqlDate8(QStringLiteral("expand9")) + QStringLiteral(" between '") +
         from.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("' and '") + to.toString(QStringLiteral("yyyyMMdd")) +
         QLatin1Char('\'');
}

// The percent signs go in before quoting so that they end up inside the literal. An empty text
// gives the pattern %%, which matches every value except null.
QString containing(const QString& text) { return db::quote(QLatin1Char('%') + text + QLatin1Char('%')); }

}  // namespace

// Built once on the first call and kept until the program ends, so the returned reference stays
// valid.
const std::vector<RecordKind>& BaseinfoKinds() {
  static const std::vector<RecordKind> kinds = buildBaseinfoKinds();
  return kinds;
}

// Only Home has a list of its own; every other product gets the lodgedesk kinds.
const std::vector<RecordKind>& BaseinfoKinds(ProductKind product) {
  static const std::vector<RecordKind> home = buildHomeKinds();
  return product == ProductKind::Home ? home : BaseinfoKinds();
}

const RecordKind* BaseinfoKindOf(int code) { return FindKind(BaseinfoKinds(), code); }

const RecordKind* BaseinfoKindOf(int code, ProductKind product) { return FindKind(BaseinfoKinds(product), code); }

// The same column can stand for another right than in lodgedesk: isby1 is 操作员管理 here and 盈利分析图
// there, isby25 is 房屋信息顺序调整 here and 房屋楼栋 there. Code that tests a column therefore has to know
// the product. All 35 columns of OperatorRightColumns appear here once.
const std::vector<std::pair<const char*, const char*>>& HomeOperatorRights() {
  static const std::vector<std::pair<const char*, const char*>> rights = {
      {"控制台", "isby2"},          {"经营分析图解", "isby32"},       {"闲置房推广", "isby6"},
      {"信息综合查询", "isby31"},   {"对帐审核", "isby7"},            {"客户资料", "isby23"},
      {"月收费报表", "isby3"},      {"短信祝福及生日祝福", "isby35"}, {"实收未收", "isby8"},
      {"短信群发收费通知", "isby34"}, {"数据浏览", "isby9"},          {"房屋信息", "isby24"},
      {"错误纠正", "isby21"},       {"其他支出", "is_field2"},        {"公安局专用", "isby22"},
      {"银行管理", "is_field3"},    {"操作员管理", "isby1"},          {"设备资料管理", "is_field4"},
      {"日收费报表", "isby4"},      {"客户事件", "is_field5"},        {"房屋信息顺序调整", "isby25"},
      {"其他收入", "is_field1"},    {"每月抄表", "isby26"},           {"入住财务收费", "is_field6"},
      {"批量抄表", "isby27"},       {"车位管理", "expand21"},         {"中途补交费用", "isby28"},
      {"车位收费数据纠正", "expand22"}, {"收费统计表", "isby5"},      {"数据操作权力", "expand17"},
      {"租户交钱", "isby29"},       {"数据审核权力", "expand25"},     {"订房登记", "isby30"},
      {"数据导出权力", "is_sc"},    {"房屋信息强行变更", "isby33"},
  };
  return rights;
}

// Reads the numbers of all rows of the flag and keeps the highest. With 9 and 10 stored the result
// is 11, where a comparison as text would take 9 for the highest and propose 10 again. Nothing is
// reserved: two calls without a save in between give the same number, and deleting the row with
// the highest number frees that number again.
qlonglong NextRunningNumber(db::Connection& c, int flag) {
  db::Query q(&c);
  q.open(QStringLiteral("select expand24 from baseinfo where flag=") + QString::number(flag));
  qlonglong highest = 0;
  const int column = q.fieldIndex(QStringLiteral("expand24"));
  for (int row = 0; row < q.recordCount(); ++row) {
    bool ok = false;
    const double v = q.valueAt(row, column).toDouble(&ok);
    // Values that do not convert to a number are skipped, and the cast drops a fraction. Since
    // highest starts at 0, the result is at least 1 even if only negative numbers are stored.
    if (ok) highest = std::max(highest, qlonglong(v));
  }
  return highest + 1;
}

QString RunningNumberQuery(int flag, const QString& number) {
  QString sql = QStringLiteral("select * from baseinfo where flag=") + QString::number(flag);
  const QString t = number.trimmed();
  // A blank text adds no condition and lists every row of the flag.
  if (!t.isEmpty()) {
    bool ok = false;
    const double n = WholeNumberOfText(t, &ok);
    // Only the parsed number goes into the statement: " 12 " gives expand24=12. For a text that
    // does not parse, 1=0 keeps the statement valid, so the list opens with its columns but no
    // rows.
    sql += ok ? QStringLiteral(" and expand24=") + QString::number(qint64(n)) : QStringLiteral(" and 1=0");
  }
  return sql + QStringLiteral(" order by id");
}

QStringList OperatorRightColumns() {
  QStringList columns = {QStringLiteral("expand21"), QStringLiteral("expand22"), QStringLiteral("expand17"),
                         QStringLiteral("expand25"), QStringLiteral("is_sc")};
  // The loops add is_field1 to is_field6, isby1 to isby9 and isby21 to isby35; isby10 to isby20
  // are left out because neither operator page uses them. Lodgedesk's page offers 25 of the 35
  // columns, and the other ten are set to false there too.
  for (int i = 1; i <= 6; ++i) columns << QStringLiteral("is_field%1").arg(i);
  for (int i = 1; i <= 9; ++i) columns << QStringLiteral("isby%1").arg(i);
  for (int i = 21; i <= 35; ++i) columns << QStringLiteral("isby%1").arg(i);
  return columns;
}

// Works in two stages. For lodgehome the first switch finishes the kinds that differ and returns,
// so they never reach the document numbers of the second one. Its remaining kinds leave the first
// switch and share the lodgedesk defaults. Values are only set in the row here; nothing is posted.
void SetBaseinfoDefaults(DataModule& dm, const RecordKind& kind, db::Query& ds) {
  const QString op = dm.appState().OperatorName;
  if (dm.appState().Product == ProductKind::Home) {
    switch (kind.code) {
      case BaseinfoCode::Booking:
      case BaseinfoCode::OtherIncome:
      case BaseinfoCode::Expense:
        // The number shown is a proposal; the save takes the next free one.
        ds.setValue(QStringLiteral("expand24"), NextRunningNumber(*dm.connection(), kind.flag));
        ds.setValue(QStringLiteral("expand12"), 0);
        ds.setValue(QStringLiteral("expand9"), Clock::now());
        // Bookings are left out because their expand30 is shown as 管理处, and the operator's name
        // would appear there.
        if (kind.code != BaseinfoCode::Booking) ds.setValue(QStringLiteral("expand30"), op);
        if (kind.code == BaseinfoCode::Expense) ds.setValue(QStringLiteral("expand11"), false);
        return;
      case BaseinfoCode::Device: ds.setValue(QStringLiteral("expand12"), 0); return;
      default: break;  // the rest as in lodgedesk
    }
  }
  // NextDocNumber hands the number back through its second argument. Only bookings, other income
  // and expenses call this, the kinds whose docKind is not 0 in lodgedesk's list.
  auto proposeNumber = [&] {
    QString number;
    dm.NextDocNumber(kind.docKind, number);
    ds.setValue(QStringLiteral("dj_h"), number);
  };
  switch (kind.code) {
    case BaseinfoCode::Booking:
    case BaseinfoCode::OtherIncome:
    case BaseinfoCode::Expense:
      ds.setValue(QStringLiteral("expand12"), 0);
      ds.setValue(QStringLiteral("expand9"), Clock::now());
      ds.setValue(QStringLiteral("zdb"), op);
      if (kind.code == BaseinfoCode::Expense) ds.setValue(QStringLiteral("expand11"), false);
      // The number shown is a proposal; the save takes the next free one.
      proposeNumber();
      break;
    case BaseinfoCode::ClientEvent: ds.setValue(QStringLiteral("expand9"), Clock::now()); break;
    case BaseinfoCode::Operator:
      // Writing an explicit false avoids leaving the rights null in a new row.
      for (const QString& column : OperatorRightColumns()) ds.setValue(column, false);
      break;
    case BaseinfoCode::Building:
      // Both texts have to be entries of the choice lists of the building kind, or the box would
      // be given a value it does not offer.
      ds.setValue(QStringLiteral("expand18"), QStringLiteral("房屋出租"));
      ds.setValue(QStringLiteral("tp1"), QStringLiteral("住宅"));  // the first house type of the list, changeable
      break;
    default: break;
  }
}

// Length is counted in bytes after trimming: "1" and "1 " are refused, "12" and "东" pass. If Qt
// offers no GBK encoder the count is taken in UTF-8. ASCII takes 1 byte in both, and a Chinese
// character takes 2 bytes in GBK and 3 in UTF-8, so the answer for such texts is the same.
bool CheckBuildingNumber(const QString& number) {
  QStringEncoder gbk("GBK");
  const QByteArray bytes = gbk.isValid() ? QByteArray(gbk.encode(number.trimmed())) : number.trimmed().toUtf8();
  if (bytes.size() >= 2) return true;
  ui::info(QStringLiteral("楼栋号太短，至少2个字节！"));
  return false;
}

// Stops at the first check that fails and returns false, before anything is posted. The switch
// then deals with the kinds that have no unique key, and whatever leaves it goes to keyedSave. ds
// must stand on the row being edited, with the input already written into it.
bool SaveBaseinfo(DataModule& dm, const RecordKind& kind, db::Query& ds, const KeyedSave& keyedSave) {
  const bool home = dm.appState().Product == ProductKind::Home;
  // lodgehome asks the data right for operators too: without it an operator could give
  // himself every right.
  if ((home || kind.code != BaseinfoCode::Operator) && !dm.appState().RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return false;
  }
  // The order matters: number inputs are read only once the required fields are filled, so the
  // user gets one complaint at a time.
  if (!CheckRequiredFields(kind, ds) || !ReadNumberInputs(kind, ds)) return false;
  // Just one of the two numberings is active. Other income passes document kind 2 and running 0 in
  // lodgedesk, but document kind 0 and running 8, its flag, in lodgehome.
  const int running = home ? kind.flag : 0;
  switch (kind.code) {
    case BaseinfoCode::Booking: return PostBookingRow(dm, ds);
    case BaseinfoCode::OtherIncome:
      // This works on the row, so it has to come before PostRecord; if it fails, the row is not
      // posted.
      if (!SetAmountInCapitals(ds)) return false;
      return PostRecord(dm, ds, kind.docKind, ds.asString(QStringLiteral("code")), ds.asString(QStringLiteral("expand3")),
                        {}, running);
    case BaseinfoCode::Expense:
      if (!SetAmountInCapitals(ds)) return false;
      return PostRecord(dm, ds, kind.docKind, ds.asString(QStringLiteral("code")), QString(), {}, running);
    case BaseinfoCode::ClientEvent:
    case BaseinfoCode::Device: return PostRecord(dm, ds, 0, QString(), QString());
    default: break;
  }
  // Reads kind.key, so a kind without a key column must have returned from the switch above.
  const QString key = ds.asString(QLatin1String(kind.key)).trimmed();
  // The length rule holds for lodgedesk only; lodgehome accepts a building number of one
  // character.
  if (!home && kind.code == BaseinfoCode::Building && !CheckBuildingNumber(key)) return false;
  return keyedSave(kind.flag, key, QString::fromUtf8(kind.saveLabel));
}

// Only answers whether the delete may go ahead and deletes nothing itself. The data right comes
// first, so a user without it gets the message even when the list is empty. After that each kind
// has at most one check of its own.
bool MayDeleteBaseinfo(DataModule& dm, const RecordKind& kind, db::Query& ds) {
  if (!dm.appState().RightDataOperation) {
    ui::info(kNoDataRightMessage);
    return false;
  }
  if (!ds.isOpen() || ds.isEmpty()) return true;  // the controller does nothing then
  // Other income and expenses are the kinds with a reviewer in js_man, so only they are tested for
  // the review lock.
  if ((kind.code == BaseinfoCode::OtherIncome || kind.code == BaseinfoCode::Expense) && !dm.CheckReviewLock(ds))
    return false;
  if (kind.code == BaseinfoCode::Booking && !MayChangeBooking(dm, ds, BookingChange::Delete)) return false;
  if (kind.code == BaseinfoCode::Operator && ds.asString(QStringLiteral("code")) == QLatin1String("system")) {
    ui::info(QStringLiteral("system操作员不能删除,只能修改密码!"));
    return false;
  }
  return true;
}

// Has to be called while the row still exists, because it reads the current row. An expense gives
// its title and a building its number; client events name no column and give an empty text.
QString DeleteAuditText(const RecordKind& kind, const db::Query& ds) {
  if (!kind.deleteAudit || !ds.isOpen() || ds.isEmpty()) return QString();
  return ds.asString(QLatin1String(kind.deleteAudit));
}

// Null columns are read as '' because like never matches null. Without that, an empty search box
// would hide the bookings that have no house code or no booker. Both texts and the date range must
// match together.
QString BookingQuery(const QString& houseCode, const QString& booker, const QDate& from, const QDate& to) {
  return QStringLiteral("select * from baseinfo where flag=29 and iif(isnull(code),'',code) like ") +
         containing(houseCode) + dateRange(from, to) + QStringLiteral(" and iif(isnull(name),'',name) like ") +
         containing(booker) + QStringLiteral(" order by id");
}

// Searches by house code only and sorts by charge date, whereas bookings are sorted by id.
QString OtherIncomeQuery(const QString& houseCode, const QDate& from, const QDate& to) {
  return QStringLiteral("select * from baseinfo where flag=8 and iif(isnull(code),'',code) like ") +
         containing(houseCode) + dateRange(from, to) + QStringLiteral(" order by expand9");
}

// The search is on name, the column of 支出标题.
QString ExpenseQuery(const QString& title, const QDate& from, const QDate& to) {
  return QStringLiteral("select * from baseinfo where flag=23 and iif(isnull(name),'',name) like ") +
         containing(title) + dateRange(from, to) + QStringLiteral(" order by expand9");
}

// dj_h is compared as quoted text, unlike the numeric expand24 in RunningNumberQuery. An empty
// number is not a special case here: it is searched for as it stands and does not list every row.
QString DocumentNumberQuery(int flag, const QString& number) {
  return QStringLiteral("select * from baseinfo where flag=") + QString::number(flag) + QStringLiteral(" and dj_h=") +
         db::quote(number.trimmed());
}

// Reads the row again from the table by its id, so the print shows what is stored and not edits
// still pending in ds. A new row that was never saved already has an id but is not in the table,
// which gives true with no rows.
bool OpenPrintRows(const RecordKind& kind, const db::Query& ds, db::Query& rows) {
  if (!ds.isOpen() || ds.isEmpty() || ds.isNull(QStringLiteral("id"))) return false;
  rows.open(QStringLiteral("select * from baseinfo where flag=") + QString::number(kind.flag) +
            QStringLiteral(" and id = ") + QString::number(ds.asInt(QStringLiteral("id"))));
  return true;
}

report::PrintJob BaseinfoPrintJob(DataModule& dm, const RecordKind& kind) {
  report::PrintJob job;
  // Bookings, other income and expenses name a template; for the other kinds the pointer is null
  // and templateName stays empty.
  job.templateName = QString::fromLatin1(kind.templateName);
  job.noticeDialog = false;
  job.memos.insert(QStringLiteral("memo_kdr"), dm.appState().OperatorName);
  // The landlord as the settings row names it.
  db::Query cs(dm.connection());
  cs.open(QStringLiteral("select comp, lxdh from cs"));
  // Without a settings row no Memo_comp entry is made at all.
  if (!cs.isEmpty()) {
    QString landlord = cs.asString(QStringLiteral("comp")).trimmed();
    const QString phone = cs.asString(QStringLiteral("lxdh")).trimmed();
    // The phone is added only if there is one: a landlord 王 with phone 123 prints as "王  电话：123",
    // and without a phone just as 王.
    if (!phone.isEmpty()) landlord += QStringLiteral("  电话：") + phone;
    job.memos.insert(QStringLiteral("Memo_comp"), landlord);
  }
  return job;
}
