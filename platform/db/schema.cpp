#include "platform/db/schema.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <initializer_list>
#include <vector>

namespace db {
namespace {

constexpr int kSchemaVersion = 14;

enum class Kind {
  Key,       // id given by the database unless the writer names one
  Int,       // whole numbers, ids, days, counts
  Int0,      // whole numbers that start at 0
  Real,      // amounts and other numbers
  Real0,     // amounts that start at 0
  Numeric,   // numbers or text in one column (a number sorts as a number, a code stays text)
  Text,
  Date,
  Bool,      // yes/no, false unless set; NULL written becomes false
  BoolTrue,  // yes/no, true unless set
  Blob,
};

struct Group {
  Kind kind;
  const char* names;  // blank-separated; "field1..6" stands for field1 to field6
};

using Columns = std::initializer_list<Group>;

struct Table {
  const char* name;
  std::vector<Group> columns;
};

const char* declaredType(Kind kind) {
  switch (kind) {
    case Kind::Key: return "INTEGER PRIMARY KEY";
    case Kind::Int: return "INTEGER";
    case Kind::Int0: return "INTEGER DEFAULT 0";
    case Kind::Real: return "REAL";
    case Kind::Real0: return "REAL DEFAULT 0";
    case Kind::Numeric: return "NUMERIC";
    case Kind::Text: return "TEXT COLLATE NOCASE";
    case Kind::Date: return "DATETIME";
    case Kind::Bool: return "BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0";
    case Kind::BoolTrue: return "BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 1";
    case Kind::Blob: return "BLOB";
  }
  return "";
}

QStringList expandNames(const char* names) {
  static const QRegularExpression range(QStringLiteral("^([a-z_]+)(\\d+)\\.\\.(\\d+)$"));
  QStringList out;
  const QStringList words = QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (const QString& word : words) {
    const QRegularExpressionMatch m = range.match(word);
    if (!m.hasMatch()) {
      out << word;
      continue;
    }
    const int last = m.captured(3).toInt();
    for (int i = m.captured(2).toInt(); i <= last; ++i) out << m.captured(1) + QString::number(i);
  }
  return out;
}

// ---- Column lists of the main tables, shared with their head-office copies ----

const Columns kBaseinfo = {
    {Kind::Key, "id"},
    {Kind::Int, "flag bm_id main_tree expand8 z11 z21 z31 z41 zd1..4 rssh lssh dbsh mqsh tq_ts "
                "sbsl1..20 cw_id cw_id1"},
    {Kind::Text, "code name expand1..7 expand18..20 expand23 expand26..30 tp tp1 fwlx qymc dxze zdb "
                 "ft_sb ft_db fkcs dj_h dj_dir js_man clientflag glbm louc cw_code cw_code1 list qy lc "
                 "snss zxqk fwly dh lxr qymc1 zjfw photo1 body title zkhname"},
    {Kind::Real, "expand12..14 expand24 field1..6 ckzj bszj wsfy yskye yj1..4 z1..4 bl1..4 bysf byws "
                 "dqqf dqys dzzj1..6"},
    {Kind::BoolTrue, "istrue"},
    {Kind::Bool, "expand10 expand11 expand17 expand21 expand22 expand25 is_field1..6 isby1..9 "
                 "isby21..35 is_sc xztg is_dz1..6 is_scxz"},
    {Kind::Date, "expand9 expand15 expand16 zjyxq www_date zjyxq_sd zjyxq_ys dzrq1..6 js_date scxz_rq"},
    {Kind::Blob, "tp2"},
};

const Columns kClientInto = {
    {Kind::Key, "id"},
    {Kind::Int, "fw_id kh_id kh_id1..5 bm_id jznum jfdate rzfzts tq_ts jzlx_id yfj_id sflx_type "
                "cw_id cw_id1 zpq yjfz dz_month1 dz_day1 dz_month2 dz_day2"},
    {Kind::Text, "dj_h hth fw_code fwcode glc zkhname lxdh sfzh jzlx jzlx_old memo kdr oprname "
                 "clientflag dxze js_man dj_dir cw_code cw_code1"},
    {Kind::Real, "fwzj bszj yj1..4 sbyj yjfy yjfy_bs rzds rzqt rzzf field1..6 ysje hj yskye czje "
                 "rs ls df mq dz_oldzj dz_newzj next_zj1..3"},
    {Kind::BoolTrue, "istrue"},
    {Kind::Bool, "isdsf isswf isls isrs isdf ismq is_field1..6 is_sc is_scxz"},
    {Kind::Date, "startdate enddate kdrq cs_cb_date tfdate jsrq zjyxq zjyxq_zx zjdzrq yxq1 yxq2 "
                 "zjyxq_sd dz_sjd zjdzrq1..3 js_date scxz_rq"},
    // The stay this one moved into by a room change.
    {Kind::Int, "moved_to"},
    // The check-in's own settlement day and contract end; payments overwrite jfdate and enddate.
    {Kind::Int, "jfdate_old"},
    {Kind::Date, "enddate_old"},
};

// thismonth, upthismonth, cb_year and cb_month are text: they are built and joined as text, and
// TEXT affinity still lets "thismonth=202501" match the stored '202501'.
const Columns kCb = {
    {Kind::Key, "id"},
    {Kind::Int, "fw_id kh_id bm_id jfdate jfdate1 qfday otherfy_dq sflx_type mans tfts tfzts "
                "dz_month1 dz_day1 dz_month2 dz_day2"},
    {Kind::Text, "dj_h hth thismonth upthismonth cb_year cb_month fw_code fwcode glc lxr lxdh sfzh "
                 "zsb zdb jzlx memo oprman_cb oprman_sf cb_jsr sf_jsr js_man dj_dir clientflag "
                 "oprname qymc dxze"},
    {Kind::Real, "rs ls df mq uprs upls upydl upmqyl rsyl lsyl ydl mqyl up_rs1 up_ls1 up_db1 up_mq1 "
                 "rsprice sfprice dfprice mqprice zjdf rsfy lsfy ydfy mqfy fwzj fwzj_new dsf swf "
                 "dsf1 swf1 field1..6 field11 field21 field31 field41 field51 field61 ft_sf ft_df "
                 "znj up_yskye zj ysje ssje yskye otherfy zjyfj jsyfj yj thfz tfje bszj bszj_new "
                 "dz_oldzj dz_newzj"},
    {Kind::Bool, "isover istrue iscb isqdtf isls isrs isdb ismq isdy istq is_field1..6 is_scxz"},
    {Kind::Date, "cb_update zjyxq cbdatetime up_cbdatetime cb_thisdate cldate zfdate enddate tfdate "
                 "zjyxq_sd zjyxq_ys dz_sjd js_date scxz_rq"},
    // The highest bill id when the bill was paid: the bills made after it brought its balance in.
    {Kind::Int, "close_seq"},
    // Its stay's check-in was deleted: no other stay of the tenant takes it for its own.
    {Kind::Bool, "stay_deleted"},
};

const Columns kTf = {
    {Kind::Key, "id"},
    {Kind::Int, "fw_id kh_id flag client_into_id cb_id sflx_type cw_id cw_id1"},
    {Kind::Text, "dj_h hth fw_code glc lxr lxdh sfzh jzlx kdr sfr memo dxze jsr jzsj oprname "
                 "clientflag cw_code cw_code1 js_man dj_dir"},
    {Kind::Real, "fwzj uprs upls upydl upmqyl rskd lskd dbkd mqkd rsyl1 lsyl1 ydl1 mqyl1 rsfy lsfy "
                 "ydfy mqfy dsf swf field1..6 thfz wyj yj yj1..4 yskye tfje pcj ssje bszj"},
    {Kind::Bool, "istq is_scxz"},
    {Kind::Date, "tfdate cldate zfdate js_date scxz_rq"},
};

const Columns kBfy = {
    {Kind::Key, "id"},
    {Kind::Int, "fw_id sflx_type"},
    {Kind::Text, "dj_h hth code glc khname expand20 sfr dxze qymc js_man dj_dir"},
    {Kind::Real, "yj yj1..3 fwzj rsfy lsfy ydfy mqfy dsf swf field1..6 znj up_yskye hj yskye bszj"},
    {Kind::Bool, "is_scxz"},
    {Kind::Date, "expand9 js_date scxz_rq"},
    // The highest bill id when the fee was saved: the bills made after it brought its balance in.
    {Kind::Int, "close_seq"},
    // Its stay's check-in was deleted: no other stay of the tenant takes it for its own.
    {Kind::Bool, "stay_deleted"},
};

std::vector<Table> tables() {
  return {
      // Main tables.
      {"baseinfo", kBaseinfo},
      {"client_into", kClientInto},
      {"cb", kCb},
      {"tf", kTf},
      {"bfy", kBfy},
      {"cs",
       {{Kind::Text, "comp lxdh ClientFlag tqflag pwd"},
        {Kind::Int, "mrjz md2"},
        {Kind::Real, "znl fday khbh start_n start_y rs mq ls df md1 rs2 ls2 df2 mq2 rs3 ls3 df3 mq3"},
        {Kind::Bool, "md3 ismoney iscb iszc rs1 ls1 db1 mq1 rs11 ls11 db11 mq11 kf rz sf tf mx xjl"},
        {Kind::Date, "currdate"}}},
      // One row per id ever issued; the next id of a table is one above its highest row.
      {"maxvalue", {{Kind::Text, "tablename"}, {Kind::Int, "id"}}},
      {"log1", {{Kind::Key, "id"}, {Kind::Text, "gn dz fw_code zkhname czr"}, {Kind::Date, "czdate"}}},
      {"baseinfo1",
       {{Kind::Key, "id"},
        {Kind::Int, "flag"},
        {Kind::Text, "code name expand1..8 memo1..5"},
        {Kind::Date, "expand9 expand10"},
        {Kind::Bool, "expand11"}}},
      {"cxgrid_fields",
       {{Kind::Text, "formname cxgridname fields_name czy"}, {Kind::BoolTrue, "istrue"}}},
      {"dx",
       {{Kind::Int, "thismonth"},
        {Kind::Text, "glc fw_code lxr lxdh fbr"},
        {Kind::Real, "ysje"},
        {Kind::Date, "fbrq"}}},
      {"ws_zs", {{Kind::Date, "tjrq"}, {Kind::Real, "hj_zj wsf yskye wcl"}}},
      {"fw_cw",
       {{Kind::Key, "id"},
        {Kind::Text, "expand7 code expand1 expand2 expand20 zkhname fw_code"},
        {Kind::Int, "kh_id fw_id"},
        {Kind::Bool, "expand10"},
        {Kind::Date, "zjyxq"}}},
      {"cw_sf",
       {{Kind::Key, "id"},
        {Kind::Int, "cw_id"},
        {Kind::Text, "cw_code zkhname dxze memo js_man"},
        {Kind::Real, "hj"},
        {Kind::Date, "expand9 zjyxq js_date"}}},
      {"fbls",
       {{Kind::Key, "id"},
        {Kind::Text, "title list qy lc fwlx snss zxqk fwly dh expand1 lxr body expand5 qymc1"},
        {Kind::Date, "fbrq"}}},
      // Head-office copies of downloaded documents.
      {"cb_zj", kCb},
      {"cb_yz", kCb},
      {"client_into_yz", kClientInto},
      {"Tf_yz", kTf},
      {"bfy_yz", kBfy},
      {"emp", {{Kind::Key, "id"}, {Kind::Text, "code name"}, {Kind::Int, "emptype_id dept_id"}}},

      // Work tables: emptied and refilled at run time, no key of their own.
      // Amounts of the charge ledger start at 0 so that sums and differences such as
      // ysje-wsfy count rows whose writer leaves a column out (expense rows, for example).
      {"dzday",
       {{Kind::Text, "thismonth glc fw_code khname czy memo1 sfr jzlx js_man dj_dir"},
        {Kind::Numeric, "dh"},
        {Kind::Int, "fw_id"},
        {Kind::Real0, "zj cqgf dj wyj rsf lsf df mqf dsf qtf field1..6 znj pcf wh wsfy gz ysje ssje "
                      "czf srxm zcxm yj yj1..4 fwzj_new"},
        {Kind::Date, "zjyxq enddate js_date scxz_rq"},
        {Kind::Bool, "is_scxz"}}},
      // ts holds a yyyymm month or a day count compared as a number.
      {"wcb",
       {{Kind::Numeric, "ts"},
        {Kind::Text, "glc fw_code zkhname jzlx"},
        {Kind::Int, "fw_id kh_id jfdate"},
        {Kind::Real, "fwzj rs ls df mq rsyl lsyl ydl mqyl"},
        {Kind::Date, "startdate enddate zjyxq zjyxq_ys kdrq"},
        {Kind::Bool, "is_cb"}}},
      {"wcb1",
       {{Kind::Text, "glc fw_code zkhname jzlx"},
        {Kind::Real, "fwzj"},
        {Kind::Int, "jfdate"},
        {Kind::Date, "startdate kdrq enddate zjyxq"}}},
      // ts is a yyyymm text; fw_code also stages phone numbers, so it stays text.
      {"plcb",
       {{Kind::Text, "ts fw_code zkhname glc"},
        {Kind::Int, "fw_id kh_id jfdate"},
        {Kind::Date, "startdate"},
        {Kind::Real, "rs ls df mq rsyl lsyl ydl mqyl"}}},
      {"drb",
       {{Kind::Key, "id"},
        {Kind::Text, "expand7 glc code nbbm name expand2 expand4 jzlx"},
        {Kind::Int, "jfdate"},
        {Kind::Real, "yskye expand5 expand13 expand14 field1..6 z1..4 mj sbyj yjfy ysje hj"},
        {Kind::Date, "zjyxq startdate enddate"}}},
      // Numeric columns that an insert does not name start at 0: the dashboard adds onto them.
      {"start_month_yw",
       {{Kind::Text, "fw_code nbbm glc mj1 tp khname jzlx hth sflx"},
        {Kind::Int0, "fw_id bm_id jfdate zlq cjts month1..12"},
        {Kind::Real0, "mj zj zj1..12 yskye yj htze hj ht_wcl byws dqqf dqys bysf dj fwzj rsfy lsfy "
                      "ydfy mqfy dsf swf field1..6 yj1..4 ft_sf ft_df znj"},
        {Kind::Date, "tfdate zjyxq zjyxq_ys startdate enddate"},
        {Kind::Bool, "expand10"}}},
      // Each row fills one month; the others must read 0 for the year total.
      {"start_month", {{Kind::Text, "glc fw_code"}, {Kind::Real0, "month1..12"}}},
      {"stat_bt", {{Kind::Real, "je je1"}}},
      {"stat_tj", {{Kind::Real, "je je1"}, {Kind::Int, "thismonth"}}},
      {"tmp_xzt",
       {{Kind::Int, "fw_id zts day1..31 hjts"},
        {Kind::Text, "glc fw_code thismonth"},
        {Kind::Real, "mj fwzj"}}},
      {"cb1",
       {{Kind::Text, "thismonth fw_code lxr"},
        {Kind::Real, "ysje ssje fwzj rsfy lsfy ydfy mqfy dsf swf field1..6 znj rs1 rs2 rsyl ls1 ls2 "
                     "lsyl db1 db2 dbyl mq1 mq2 mqyl xzje tfje"},
        {Kind::Date, "xzrq tfrq"}}},

      // Legacy tables kept so that data clearing and old queries find them.
      {"log", {{Kind::Key, "id"}}},
      // Monthly summaries of the shared statements: the month, what the row sums, the sums.
      {"mon",
       {{Kind::Key, "id"},
        {Kind::Text, "thismonth xm"},
        {Kind::Int0, "sl"},
        {Kind::Real0, "je yj zj rsfy lsfy ydfy mqfy dsf swf field1..6 znj"}}},
      {"yb", {{Kind::Key, "id"}, {Kind::Text, "thismonth xm"}, {Kind::Real0, "je"}}},
      {"gz", {{Kind::Key, "id"}, {Kind::Text, "thismonth name"}, {Kind::Real0, "je"}}},
      {"dz", {{Kind::Key, "id"}}},
      {"fwcz_wt", {{Kind::Key, "id"}}},
      {"sfyk", {{Kind::Key, "id"}}},
      {"tf1", {{Kind::Key, "id"}}},
      {"stat_fy", {{Kind::Key, "id"}}},
  };
}

// Indexes for the frequent look-ups: houses and records by kind and code, bills by house and
// month, current tenancies by house, documents by number, id counters by table.
const char* const kIndexes[] = {
    "CREATE INDEX baseinfo_flag_code ON baseinfo(flag, code)",
    "CREATE INDEX baseinfo_flag_bm ON baseinfo(flag, bm_id)",
    "CREATE INDEX baseinfo_dj_h ON baseinfo(dj_h)",
    "CREATE INDEX cb_fw_code_month ON cb(fw_code, thismonth)",
    "CREATE INDEX cb_month ON cb(thismonth)",
    // A house's bills newest first (the previous readings of the next bill); it also serves
    // every look-up of a house's bills by fw_id alone.
    "CREATE INDEX cb_fw_id_month ON cb(fw_id, thismonth)",
    // Settled bills per contract, with what the year dashboard sums: read from the index alone.
    "CREATE INDEX cb_over_contract ON cb(isover, fw_code, hth, fwzj, cb_update, cldate)",
    // Settled bills by the end of their period (the bills that reach into a year).
    "CREATE INDEX cb_over_period ON cb(isover, zjyxq)",
    // Settled bills by the day they were paid (the day's takings on the home page), and those
    // without a payment day by their reading date (the ledger dates them so).
    "CREATE INDEX cb_over_paid ON cb(isover, cldate, cbdatetime)",
    // Settled bills by their reading date (the month's takings by due date).
    "CREATE INDEX cb_over_reading ON cb(isover, cbdatetime)",
    "CREATE INDEX cb_dj_h ON cb(dj_h)",
    // The open bills of a house's current stay, few beside the paid ones: their months (a new
    // bill's rent starts after the earlier ones') and the balance they brought in (each new bill
    // subtracts it), read from this small index.
    "CREATE INDEX cb_open_bills ON cb(fw_id, thismonth, up_yskye) WHERE isover=0 AND istrue=1",
    "CREATE INDEX client_into_fw_id ON client_into(fw_id, istrue)",
    "CREATE INDEX client_into_fw_code ON client_into(fw_code, istrue)",
    "CREATE INDEX client_into_kh_id ON client_into(kh_id)",
    "CREATE INDEX client_into_dj_h ON client_into(dj_h)",
    // The stay a room change moved on to this one (a payment walks a stay's chain back through
    // it); only moved stays carry moved_to, so the index stays small.
    "CREATE INDEX client_into_moved_to ON client_into(moved_to) WHERE moved_to IS NOT NULL",
    "CREATE INDEX tf_fw_id ON tf(fw_id)",
    "CREATE INDEX tf_dj_h ON tf(dj_h)",
    // A house's check-outs by settling day (the monthly roll's refund of each line).
    "CREATE INDEX tf_fw_code ON tf(fw_code, cldate)",
    "CREATE INDEX bfy_fw_id ON bfy(fw_id)",
    "CREATE INDEX bfy_dj_h ON bfy(dj_h)",
    "CREATE INDEX maxvalue_table ON maxvalue(tablename, id)",
    "CREATE INDEX cxgrid_fields_form ON cxgrid_fields(formname, czy)",
};

// Tables whose documents carry a number in dj_h: one number is never stored twice in a table.
// Rows without a number (NULL or blank) are left out of the index.
const char* const kDocumentTables[] = {"baseinfo", "client_into", "cb",    "tf",             "bfy",
                                       "cb_zj",    "cb_yz",       "client_into_yz", "Tf_yz", "bfy_yz"};

QString uniqueNumberIndexSql(const char* table) {
  return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1_dj_h_unique ON %1(dj_h) WHERE trim(dj_h) <> ''")
      .arg(QString::fromLatin1(table));
}

// Settings of a new installation: 5 reminder days, 60 contract-expiry days, settlement on the
// day of the check-in, no late fees, water counted from hot and cold water, electricity from
// the electricity meter; iszc false so the basic-settings window shows at the first login.
const char* const kSettingsRow =
    "INSERT INTO cs(comp, lxdh, ClientFlag, mrjz, znl, fday, khbh, start_n, start_y, rs, mq, ls, df,"
    " md1, md2, md3, rs2, ls2, df2, mq2, rs3, ls3, df3, mq3, ismoney, iscb, iszc,"
    " rs1, ls1, db1, mq1, rs11, ls11, db11, mq11)"
    " VALUES('', '', '6666666666', -1, 0, 0, 0, 0, 0, 5, 60, 0, 0,"
    " 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,"
    " 1, 1, 0, 0, 0, 0, 1, 0)";

QString createTableSql(const Table& table, const char* create = "CREATE TABLE") {
  QStringList defs;
  for (const Group& group : table.columns) {
    const QString type = QString::fromLatin1(declaredType(group.kind));
    for (const QString& name : expandNames(group.names)) defs << name + QLatin1Char(' ') + type;
  }
  return QStringLiteral("%1 %2(%3)")
      .arg(QString::fromLatin1(create), QString::fromLatin1(table.name), defs.join(QStringLiteral(", ")));
}

// The work tables that reports and imports empty and refill. Each connection gets its own
// temporary copy of them, so one operator's rebuild never replaces the rows another is reading.
const char* const kWorkTables[] = {"dzday", "start_month_yw", "start_month", "tmp_xzt",
                                   "stat_bt", "stat_tj", "drb", "plcb", "cb1"};

bool isWorkTable(const char* name) {
  for (const char* work : kWorkTables)
    if (qstricmp(work, name) == 0) return true;
  return false;
}

// The administrator: an operator record with every right and command column set.
QString adminSql() {
  QStringList rights = expandNames("expand17 expand21 expand22 expand25 is_sc isby1..9 isby21..35 is_field1..6");
  QStringList ones;
  for (int i = 0; i < rights.size(); ++i) ones << QStringLiteral("1");
  return QStringLiteral(
             "INSERT INTO baseinfo(id, flag, code, name, expand1, expand30, %1)"
             " VALUES(1, 9, '%2', '系统管理员', '%3', '总公司', %4)")
      .arg(rights.join(QStringLiteral(", ")), QString::fromUtf8(kAdminCode),
           QString::fromUtf8(kAdminPassword), ones.join(QStringLiteral(", ")));
}

bool exec(sqlite3* handle, const QString& sql, QString* error) {
  char* msg = nullptr;
  const QByteArray text = sql.toUtf8();
  if (sqlite3_exec(handle, text.constData(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
  // The message names the failing statement by its start; a whole table definition is too long.
  if (error) *error = QString::fromUtf8(msg ? msg : sqlite3_errmsg(handle)) + QStringLiteral(": ") + sql.left(120);
  sqlite3_free(msg);
  return false;
}

// First column of the first row of a one-value query; -1 on failure.
int queryInt(sqlite3* handle, const char* sql, QString* error) {
  sqlite3_stmt* stmt = nullptr;
  int value = -1;
  if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    value = sqlite3_column_int(stmt, 0);
  else if (error)
    *error = QString::fromUtf8(sqlite3_errmsg(handle));
  sqlite3_finalize(stmt);
  return value;
}

// Runs the statements inside one savepoint (a transaction of its own, or nested in the caller's).
template <typename Body>
bool inSavepoint(sqlite3* handle, QString* error, Body body) {
  if (!exec(handle, QStringLiteral("SAVEPOINT lodge_schema"), error)) return false;
  if (body()) return exec(handle, QStringLiteral("RELEASE lodge_schema"), error);
  exec(handle, QStringLiteral("ROLLBACK TO lodge_schema"), nullptr);
  exec(handle, QStringLiteral("RELEASE lodge_schema"), nullptr);
  return false;
}

// A prepared statement that finalizes itself.
class Stmt {
 public:
  Stmt(sqlite3* h, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), text.size(), &s_, nullptr) != SQLITE_OK) s_ = nullptr;
  }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool ok() const { return s_ != nullptr; }
  Stmt& bind(int i, const QString& v) {
    const QByteArray t = v.toUtf8();
    sqlite3_bind_text(s_, i, t.constData(), t.size(), SQLITE_TRANSIENT);
    return *this;
  }
  Stmt& bind(int i, qint64 v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  bool row() { return sqlite3_step(s_) == SQLITE_ROW; }
  // Runs a statement that returns no rows; false on failure.
  bool run() {
    const int rc = sqlite3_step(s_);
    sqlite3_reset(s_);
    return rc == SQLITE_DONE;
  }
  void reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  qint64 integer(int i) const { return sqlite3_column_int64(s_, i); }
  QString text(int i) const { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s_, i))); }
  bool isNull(int i) const { return sqlite3_column_type(s_, i) == SQLITE_NULL; }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// Gives every row that repeats another row's document number (compared without regard to case,
// as the unique index compares) a free number, keeping the number of the row with the lowest
// id. A number of the usual form (three letters and digits) gets the next counter of its
// prefix; any other gets its row id appended. Each change is noted for the user and recorded
// in the audit log.
bool renumberDuplicateNumbers(sqlite3* h, const QString& table, QStringList* notes, QString* error) {
  const QString dupes = QStringLiteral(
                            "SELECT rowid, dj_h FROM %1 WHERE trim(dj_h) <> '' AND dj_h IN"
                            " (SELECT dj_h FROM %1 WHERE trim(dj_h) <> '' GROUP BY dj_h HAVING count(*) > 1)"
                            " ORDER BY dj_h, rowid")
                            .arg(table);
  struct Change {
    qint64 rowid;
    QString from;
  };
  std::vector<Change> changes;
  {
    Stmt q(h, dupes);
    if (!q.ok()) return exec(h, dupes, error);
    QString group;
    while (q.row()) {
      const QString number = q.text(1);
      if (number.compare(group, Qt::CaseInsensitive) == 0)
        changes.push_back({q.integer(0), number});
      else
        group = number;
    }
  }
  if (changes.empty()) return true;
  static const QRegularExpression usual(QStringLiteral("^([A-Za-z]{3})(\\d+)$"));
  Stmt highest(h, QStringLiteral("SELECT max(CAST(substr(dj_h, 4) AS INTEGER)) FROM %1"
                                 " WHERE substr(dj_h, 1, 3) = ?1 COLLATE BINARY AND length(dj_h) > 3"
                                 " AND substr(dj_h, 4) NOT GLOB '*[^0-9]*'")
                      .arg(table));
  Stmt taken(h, QStringLiteral("SELECT 1 FROM %1 WHERE dj_h = ?1").arg(table));
  Stmt update(h, QStringLiteral("UPDATE %1 SET dj_h = ?1 WHERE rowid = ?2").arg(table));
  Stmt audit(h, QStringLiteral("INSERT INTO log1(gn, dz, fw_code, zkhname, czr, czdate)"
                               " VALUES('单号重复修正', '修改', ?1, ?2, '系统', datetime('now', 'localtime'))"));
  if (!highest.ok() || !taken.ok() || !update.ok() || !audit.ok()) {
    if (error) *error = QString::fromUtf8(sqlite3_errmsg(h));
    return false;
  }
  auto isTaken = [&](const QString& number) {
    taken.reset();
    taken.bind(1, number);
    return taken.row();
  };
  for (const Change& c : changes) {
    QString number;
    const QRegularExpressionMatch m = usual.match(c.from);
    if (m.hasMatch()) {
      highest.reset();
      highest.bind(1, m.captured(1));
      qint64 counter = highest.row() ? highest.integer(0) : 0;
      do {
        number = m.captured(1) + QStringLiteral("%1").arg(++counter, 7, 10, QLatin1Char('0'));
      } while (isTaken(number));
    } else {
      number = c.from + QLatin1Char('-') + QString::number(c.rowid);
      for (int n = 2; isTaken(number); ++n)
        number = c.from + QLatin1Char('-') + QString::number(c.rowid) + QLatin1Char('-') + QString::number(n);
    }
    update.reset();
    audit.reset();
    if (!update.bind(1, number).bind(2, c.rowid).run() ||
        !audit.bind(1, number).bind(2, QStringLiteral("%1 原单号 %2 (id %3)").arg(table, c.from).arg(c.rowid)).run()) {
      if (error) *error = QString::fromUtf8(sqlite3_errmsg(h));
      return false;
    }
    if (notes)
      *notes << QStringLiteral("表 %1 中单号 %2 重复，记录 id=%3 改为 %4").arg(table, c.from).arg(c.rowid).arg(number);
  }
  return true;
}

// Adds `column` ("name TYPE") to `table` unless the table has it already.
bool addMissingColumn(sqlite3* h, const char* table, const char* column, QString* error) {
  const QString name = QString::fromLatin1(column).section(QLatin1Char(' '), 0, 0);
  const QByteArray has = QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE name='%2'")
                             .arg(QLatin1String(table), name)
                             .toUtf8();
  const int found = queryInt(h, has.constData(), error);
  if (found < 0) return false;
  return found > 0 || exec(h, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(QLatin1String(table), QLatin1String(column)), error);
}

// The starter base rows of each flag, in their list order.
struct StarterList {
  int flag;
  const QStringList& codes;
};

// Adds the codes of each list as base rows of its flag, with ids past both the id counter and the
// table's highest id, and moves the counter on. With onlyIntoEmptyLists a flag that already has
// rows keeps them and gets none.
bool addStarterRows(sqlite3* h, std::initializer_list<StarterList> lists, bool onlyIntoEmptyLists, QString* error) {
  int id = queryInt(h,
                    "SELECT max(ifnull((SELECT max(id) FROM maxvalue WHERE tablename = 'baseinfo'), 0), "
                    "ifnull((SELECT max(id) FROM baseinfo), 0))",
                    error);
  if (id < 0) return false;
  for (const StarterList& list : lists) {
    if (onlyIntoEmptyLists) {
      const int has =
          queryInt(h, QStringLiteral("SELECT count(*) FROM baseinfo WHERE flag = %1").arg(list.flag).toUtf8().constData(), error);
      if (has < 0) return false;
      if (has > 0) continue;
    }
    for (const QString& code : list.codes) {
      Stmt insert(h, QStringLiteral("INSERT INTO baseinfo(id, flag, code) VALUES(?1, ?2, ?3)"));
      if (!insert.ok() || !insert.bind(1, qint64(++id)).bind(2, qint64(list.flag)).bind(3, code).run()) {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(h));
        return false;
      }
    }
  }
  return exec(h, QStringLiteral("DELETE FROM maxvalue WHERE tablename = 'baseinfo'"), error) &&
         exec(h, QStringLiteral("INSERT INTO maxvalue(tablename, id) VALUES('baseinfo', %1)").arg(id), error);
}

// The steps that bring a file of version `to - 1` to version `to`; version 1 is the first and is
// only ever created whole.
bool upgradeStep(sqlite3* h, int to, QStringList* notes, QString* error) {
  switch (to) {
    case 2:
      // Document numbers become unique per table.
      for (const char* table : kDocumentTables) {
        if (!renumberDuplicateNumbers(h, QString::fromLatin1(table), notes, error)) return false;
        if (!exec(h, uniqueNumberIndexSql(table), error)) return false;
      }
      return true;
    case 3: {  // the monthly summary tables get their columns
      static const char* const steps[] = {
          "ALTER TABLE mon ADD COLUMN thismonth TEXT COLLATE NOCASE", "ALTER TABLE mon ADD COLUMN xm TEXT COLLATE NOCASE",
          "ALTER TABLE mon ADD COLUMN sl INTEGER DEFAULT 0",          "ALTER TABLE mon ADD COLUMN je REAL DEFAULT 0",
          "ALTER TABLE mon ADD COLUMN yj REAL DEFAULT 0",             "ALTER TABLE mon ADD COLUMN zj REAL DEFAULT 0",
          "ALTER TABLE mon ADD COLUMN rsfy REAL DEFAULT 0",           "ALTER TABLE mon ADD COLUMN lsfy REAL DEFAULT 0",
          "ALTER TABLE mon ADD COLUMN ydfy REAL DEFAULT 0",           "ALTER TABLE mon ADD COLUMN mqfy REAL DEFAULT 0",
          "ALTER TABLE mon ADD COLUMN dsf REAL DEFAULT 0",            "ALTER TABLE mon ADD COLUMN swf REAL DEFAULT 0",
          "ALTER TABLE mon ADD COLUMN field1 REAL DEFAULT 0",         "ALTER TABLE mon ADD COLUMN field2 REAL DEFAULT 0",
          "ALTER TABLE mon ADD COLUMN field3 REAL DEFAULT 0",         "ALTER TABLE mon ADD COLUMN field4 REAL DEFAULT 0",
          "ALTER TABLE mon ADD COLUMN field5 REAL DEFAULT 0",         "ALTER TABLE mon ADD COLUMN field6 REAL DEFAULT 0",
          "ALTER TABLE mon ADD COLUMN znj REAL DEFAULT 0",            "ALTER TABLE yb ADD COLUMN thismonth TEXT COLLATE NOCASE",
          "ALTER TABLE yb ADD COLUMN xm TEXT COLLATE NOCASE",         "ALTER TABLE yb ADD COLUMN je REAL DEFAULT 0",
          "ALTER TABLE gz ADD COLUMN thismonth TEXT COLLATE NOCASE",  "ALTER TABLE gz ADD COLUMN name TEXT COLLATE NOCASE",
          "ALTER TABLE gz ADD COLUMN je REAL DEFAULT 0",
      };
      for (const char* step : steps)
        if (!exec(h, QString::fromLatin1(step), error)) return false;
      return true;
    }
    case 4:  // indexes for the monthly bill and the year dashboard
      return exec(h, QStringLiteral("CREATE INDEX IF NOT EXISTS cb_fw_id_month ON cb(fw_id, thismonth)"), error) &&
             exec(h,
                  QStringLiteral("CREATE INDEX IF NOT EXISTS cb_over_contract ON cb(isover, fw_code, hth, fwzj, "
                                 "cb_update, cldate)"),
                  error) &&
             exec(h, QStringLiteral("CREATE INDEX IF NOT EXISTS cb_over_period ON cb(isover, zjyxq)"), error);
    case 5:  // the day's paid bills
      return exec(h, QStringLiteral("CREATE INDEX IF NOT EXISTS cb_over_paid ON cb(isover, cldate)"), error);
    case 6:  // the bill table's index on fw_id alone repeats the front of cb_fw_id_month
      return exec(h, QStringLiteral("DROP INDEX IF EXISTS cb_fw_id"), error);
    case 7:  // a house's check-outs by settling day
      return exec(h, QStringLiteral("CREATE INDEX IF NOT EXISTS tf_fw_code ON tf(fw_code, cldate)"), error);
    case 8:  // settled bills by their reading date
      return exec(h, QStringLiteral("CREATE INDEX IF NOT EXISTS cb_over_reading ON cb(isover, cbdatetime)"), error);
    case 9:  // settled bills without a payment day by their reading date
      return exec(h, QStringLiteral("DROP INDEX IF EXISTS cb_over_paid"), error) &&
             exec(h, QStringLiteral("CREATE INDEX cb_over_paid ON cb(isover, cldate, cbdatetime)"), error);
    case 10:  // a house's open bills: their months and the balance they brought in
      return exec(h, QStringLiteral("CREATE INDEX IF NOT EXISTS cb_open_bills ON cb(fw_id, thismonth, up_yskye) "
                                    "WHERE isover=0 AND istrue=1"),
                  error);
    case 11:  // which bills a document's balance reached, where a stay moved by a room change, and
              // the check-in's own settlement day and contract end
      for (const char* table : {"cb", "cb_zj", "cb_yz", "bfy", "bfy_yz"})
        if (!addMissingColumn(h, table, "close_seq INTEGER", error)) return false;
      for (const char* table : {"client_into", "client_into_yz"})
        if (!addMissingColumn(h, table, "moved_to INTEGER", error) ||
            !addMissingColumn(h, table, "jfdate_old INTEGER", error) ||
            !addMissingColumn(h, table, "enddate_old DATETIME", error))
          return false;
      return true;
    case 12:  // the stay a room change moved on to a stay
      return exec(h,
                  QStringLiteral("CREATE INDEX IF NOT EXISTS client_into_moved_to ON client_into(moved_to) "
                                 "WHERE moved_to IS NOT NULL"),
                  error);
    case 13:  // documents of a deleted check-in
      for (const char* table : {"cb", "cb_zj", "cb_yz", "bfy", "bfy_yz"})
        if (!addMissingColumn(h, table, "stay_deleted BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT 0", error))
          return false;
      return true;
    case 14:  // other income and expenses can be entered at once: a file without any types of
              // them gets the common ones; a file with its own keeps them
      return addStarterRows(h, {{114, kStarterOtherIncomeTypes}, {22, kStarterExpenseTypes}}, true, error);
    default:
      return true;
  }
}

}  // namespace

int schemaVersion() { return kSchemaVersion; }

QStringList schemaTables() {
  QStringList out;
  for (const Table& table : tables()) out << QString::fromLatin1(table.name);
  return out;
}

QStringList numberedTables() {
  QStringList out;
  for (const char* table : kDocumentTables) out << QString::fromLatin1(table);
  return out;
}

bool createSchema(sqlite3* handle, QString* error) {
  return inSavepoint(handle, error, [&] {
    for (const Table& table : tables())
      if (!exec(handle, createTableSql(table), error)) return false;
    for (const char* index : kIndexes)
      if (!exec(handle, QString::fromLatin1(index), error)) return false;
    for (const char* table : kDocumentTables)
      if (!exec(handle, uniqueNumberIndexSql(table), error)) return false;
    return exec(handle, QString::fromLatin1(kSettingsRow), error) && exec(handle, adminSql(), error) &&
           exec(handle, QStringLiteral("INSERT INTO maxvalue(tablename, id) VALUES('baseinfo', 1)"), error) &&
           exec(handle, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion), error);
  });
}

bool writeStarterData(sqlite3* handle, QString* error) {
  return inSavepoint(handle, error, [&] {
    return addStarterRows(handle,
                          {{13, kStarterHouseTypes},
                           {305, kStarterPaymentWays},
                           {114, kStarterOtherIncomeTypes},
                           {22, kStarterExpenseTypes}},
                          false, error);
  });
}

bool createWorkTables(sqlite3* handle, QString* error) {
  // A year's charge ledger is tens of megabytes of work rows, emptied and refilled on every query:
  // its pages stay in memory, and so does the rollback journal of a rebuild (the work tables die
  // with the connection, so there is nothing to recover from a file).
  if (!exec(handle, QStringLiteral("PRAGMA temp.cache_size=-64000"), error) ||
      !exec(handle, QStringLiteral("PRAGMA temp.journal_mode=MEMORY"), error))
    return false;
  for (const Table& table : tables()) {
    if (!isWorkTable(table.name)) continue;
    if (!exec(handle, createTableSql(table, "CREATE TEMP TABLE IF NOT EXISTS"), error)) return false;
  }
  // The monthly roll finds the lines of a house, for each document and for its first line.
  return exec(handle, QStringLiteral("CREATE INDEX IF NOT EXISTS temp.cb1_fw_code ON cb1(fw_code)"), error);
}

SchemaState inspectSchema(sqlite3* handle, QString* error) {
  const int version = queryInt(handle, "PRAGMA user_version", error);
  if (version < 0) return SchemaState::Unreadable;
  if (version > kSchemaVersion) {
    if (error)
      *error = QStringLiteral("数据文件的版本(%1)比本程序支持的版本(%2)新，请使用新版本的程序打开！")
                   .arg(version)
                   .arg(kSchemaVersion);
    return SchemaState::Newer;
  }
  if (version > 0) return SchemaState::Usable;
  const int tableCount = queryInt(handle, "SELECT count(*) FROM sqlite_master", error);
  if (tableCount < 0) return SchemaState::Unreadable;
  if (tableCount == 0) return SchemaState::Empty;
  if (error) *error = QStringLiteral("数据文件没有版本信息，不是本程序的数据文件！");
  return SchemaState::Foreign;
}

bool upgradeSchema(sqlite3* handle, QString* error, QStringList* notes) {
  switch (inspectSchema(handle, error)) {
    case SchemaState::Empty:
      return createSchema(handle, error);
    case SchemaState::Usable:
      break;
    default:
      return false;
  }
  const int version = queryInt(handle, "PRAGMA user_version", error);
  if (version == kSchemaVersion) return true;
  return inSavepoint(handle, error, [&] {
    for (int to = version + 1; to <= kSchemaVersion; ++to)
      if (!upgradeStep(handle, to, notes, error)) return false;
    return exec(handle, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion), error);
  });
}

}  // namespace db
