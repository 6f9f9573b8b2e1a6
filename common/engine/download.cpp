/*
 * Brings head-office records into the local database. Each download announces itself with upFlag
 * phase "0", fetches its packets before it opens a transaction, inserts rows through copyRow with
 * a column list per table, commits, and reports the end through closeWith. Base and meter data add
 * only ids not held here, while a single document replaces its local copy. A failure before the
 * commit rolls back and surfaces as DownloadError; a failed closing note only changes the returned
 * text.
 */
#include "common/engine/download.h"

#include <QList>
#include <QRegularExpression>
#include <QVariant>

#include "common/engine/app_state.h"
#include "common/engine/document_columns.h"
#include "cs_library/csAllClass.h"
#include "platform/db/db.h"
#include "platform/remote/connection.h"
#include "platform/remote/data_packet.h"
#include "platform/remote/error.h"
#include "platform/remote/head_office_server.h"

QStringList ColumnNames(const char* list) {
  // "expand12..14" splits into "expand", 12 and 14. The prefix match is lazy so that the first
  // number keeps all its digits; a greedy one would take "expand1" as prefix and start at 2.
  static const QRegularExpression range(QStringLiteral("^(.*?)(\\d+)\\.\\.(\\d+)$"));
  QStringList out;
  for (const QString& word : QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch m = range.match(word);
    if (!m.hasMatch()) {
      out << word;
      continue;
    }
    for (int i = m.captured(2).toInt(), last = m.captured(3).toInt(); i <= last; ++i)
      out << m.captured(1) + QString::number(i);
  }
  return out;
}

// The three lists are text, yes/no and date columns, in that order. The stamp flags keep their
// defaults, so each row copied with this list gets the branch, review and upload marks.
const DocumentColumns& BaseinfoColumns() {
  static const DocumentColumns l{
      ColumnNames("id code name expand1..8 expand20 flag main_tree bm_id expand12..14 clientflag expand18 "
            "expand19 tp expand23 expand24 field1..6 tp1 ckzj zdb dxze z1..4 glbm yj1..4 fwlx yskye "
            "sbsl1..20 z11 z21 z31 z41 zd1..4 qymc cw_id cw_code cw_id1 cw_code1 list qy lc snss zxqk "
            "fwly dh lxr qymc1 zjfw photo1 body title louc bszj rssh lssh dbsh mqsh wsfy bl1..4 ft_sb "
            "ft_db bysf byws dqqf dqys fkcs tq_ts dzzj1..6 dj_h dj_dir"),
      ColumnNames("expand10 istrue expand11 expand17 expand21 expand22 expand25 is_field1..6 isby1..9 "
            "isby21..35 is_sc xztg is_dz1..6"),
      ColumnNames("expand9 expand15 expand16 zjyxq www_date zjyxq_sd zjyxq_ys dzrq1..6")};
  return l;
}

// jzlx_old, jfdate_old and enddate_old are copied like other columns, but DownloadBaseData
// overwrites them afterwards for a current stay it takes in.
const DocumentColumns& ClientIntoColumns() {
  static const DocumentColumns l{
      ColumnNames("id kh_id fw_id zpq sbyj fwzj ls rs df mq jfdate jznum yjfz jzlx_id yjfy memo jzlx yfj_id "
            "clientflag kh_id1..5 rzzf kdr rzds rzqt rzfzts fwcode zkhname oprname hj field1..6 czje "
            "fw_code lxdh sfzh dxze jzlx_old ysje yj1..4 yskye sflx_type cw_id cw_code cw_id1 cw_code1 "
            "bm_id bszj yjfy_bs tq_ts dz_month1 dz_day1 dz_month2 dz_day2 dz_oldzj dz_newzj "
            "next_zj1..3 hth dj_h dj_dir jfdate_old moved_to"),
      ColumnNames("istrue isdsf isswf isls isrs isdf ismq is_field1..6 is_sc"),
      ColumnNames("startdate enddate kdrq cs_cb_date tfdate jsrq zjyxq zjyxq_zx zjdzrq yxq1 yxq2 zjyxq_sd "
            "dz_sjd zjdzrq1..3 enddate_old")};
  return l;
}

// There are no yes/no columns here; the empty list makes copyRow skip that loop.
const DocumentColumns& BfyColumns() {
  static const DocumentColumns l{
      ColumnNames("id fw_id code khname yj fwzj rsfy lsfy ydfy mqfy dsf swf field1..6 znj hj expand20 "
            "up_yskye yskye dxze sflx_type qymc bszj sfr yj1..3 hth dj_h dj_dir"),
      {},
      ColumnNames("expand9")};
  return l;
}

// A bill gets no upload mark; its lock is "总公司".
const DocumentColumns& CbColumns() {
  // The closing true, false, false keep the branch stamp and switch off the review and upload
  // stamps; js_man and js_date are listed as ordinary columns instead. copyRow recognises this
  // list by its address, so it has to stay one static object.
  static const DocumentColumns l{
      ColumnNames("id hth dj_h dj_dir fw_id kh_id js_man bszj lxr lxdh jfdate ls rs df mq lsfy rsfy ydfy "
            "mqfy otherfy znj zj lsyl rsyl ydl mqyl thismonth fwzj qfday fw_code dsf swf upls uprs "
            "upydl upmqyl upthismonth mans ysje zjyfj jsyfj clientflag iscb ssje oprman_cb oprman_sf "
            "otherfy_dq dfprice sfprice zjdf tfje istq yj memo thfz tfts fwcode dsf1 swf1 tfzts "
            "field1..6 jfdate1 oprname field11 field21 field31 field41 field51 field61 cb_year "
            "cb_month jzlx sfzh zsb zdb dxze rsprice mqprice up_rs1 up_ls1 up_db1 up_mq1 yskye "
            "up_yskye fwzj_new sflx_type bm_id sf_jsr bszj_new ft_sf ft_df qymc dz_month1 dz_day1 "
            "dz_month2 dz_day2 dz_oldzj dz_newzj"),
      ColumnNames("isover isls isrs isdb ismq isqdtf isdy is_field1..6 istrue"),
      ColumnNames("js_date cb_update cb_thisdate cldate cbdatetime up_cbdatetime tfdate zfdate zjyxq "
            "enddate zjyxq_sd zjyxq_ys dz_sjd"),
      true, false, false};
  return l;
}

// Rows for tf and Tf_yz both use this list, with all three stamps on.
const DocumentColumns& TfColumns() {
  static const DocumentColumns l{
      ColumnNames("id hth dj_h dj_dir fw_id kh_id yj jzsj pcj ssje flag clientflag jsr oprname "
            "client_into_id fwzj cb_id jzlx dxze tfje thfz lsfy rsfy mqfy ydfy dsf swf field1..6 rskd "
            "lskd dbkd mqkd rsyl1 lsyl1 ydl1 mqyl1 uprs upls upydl upmqyl kdr lxdh fw_code lxr yj1..4 "
            "yskye wyj memo sflx_type cw_id cw_code cw_id1 cw_code1 bszj sfr sfzh"),
      ColumnNames("istq"),
      ColumnNames("tfdate zfdate cldate")};
  return l;
}

namespace {

// A packet value read as text goes in as text; the empty text is NULL, as a dataset field
// set from an empty text would be.
QVariant textValue(const remote::DataPacket& p, int row, const QString& column) {
  const QString t = p.text(row, column);
  return t.isEmpty() ? QVariant() : QVariant(t);
}

// newId, when given, replaces the packet's id.
void copyRow(db::Query& target, const remote::DataPacket& source, int row, const DocumentColumns& list,
             const QString& officeColumn, const DownloadStamp& stamp, const QVariant& newId = {}) {
  // The listed columns go in first and the stamps last, so that a stamp wins if a list ever names
  // the same column.
  target.append();
  for (const QString& c : list.text) target.setValue(c, textValue(source, row, c));
  // The text list has already written the packet's id, so the new one must come after it.
  if (newId.isValid()) target.setValue(QStringLiteral("id"), newId);
  for (const QString& c : list.yesNo) target.setValue(c, source.boolean(row, c));
  for (const QString& c : list.dateTime) {
    // A missing or unreadable date arrives as an invalid QDateTime and is stored as NULL.
    const QDateTime d = source.dateTime(row, c);
    target.setValue(c, d.isValid() ? QVariant(d) : QVariant());
  }
  if (list.stampOffice) target.setValue(officeColumn, stamp.branch);
  if (list.stampReview) {
    target.setValue(QStringLiteral("js_man"), kHeadOffice);
    target.setValue(QStringLiteral("js_date"), stamp.now);
  }
  if (list.stampUploadMark) {
    target.setValue(QStringLiteral("is_scxz"), true);
    target.setValue(QStringLiteral("scxz_rq"), stamp.now);
  }
  // Comparing addresses tells whether the bill list is in use; this covers cb and also cb_zj and
  // cb_yz, which are filled through InsertDownloadedCb as well.
  if (&list == &CbColumns()) target.setValue(QStringLiteral("cb_jsr"), kHeadOffice);
  target.post();
}

}  // namespace

// This and the four functions after it share the CopyFn signature, so that insertMissing and
// kDocumentKinds can take them as a value. They differ only in the column list and in the column
// that receives the branch.
void InsertDownloadedBaseinfo(db::Query& target, const remote::DataPacket& source, int row,
                              const DownloadStamp& stamp) {
  copyRow(target, source, row, BaseinfoColumns(), QStringLiteral("expand30"), stamp);
}
void InsertDownloadedClientInto(db::Query& target, const remote::DataPacket& source, int row,
                                const DownloadStamp& stamp) {
  copyRow(target, source, row, ClientIntoColumns(), QStringLiteral("glc"), stamp);
}
void InsertDownloadedBfy(db::Query& target, const remote::DataPacket& source, int row,
                         const DownloadStamp& stamp) {
  copyRow(target, source, row, BfyColumns(), QStringLiteral("glc"), stamp);
}
void InsertDownloadedCb(db::Query& target, const remote::DataPacket& source, int row,
                        const DownloadStamp& stamp) {
  copyRow(target, source, row, CbColumns(), QStringLiteral("glc"), stamp);
}
void InsertDownloadedTf(db::Query& target, const remote::DataPacket& source, int row,
                        const DownloadStamp& stamp) {
  copyRow(target, source, row, TfColumns(), QStringLiteral("glc"), stamp);
}

// Leaves cs with a row whose iszc is true. An empty packet keeps the local settings and only sets
// that mark; otherwise the whole table gives way to one row built from the packet's row 0. The
// delete comes before the insert, so the caller's transaction is what brings the old settings back
// after a failure.
void ReplaceSettingsRow(db::Connection& db, const remote::DataPacket& source) {
  db::Query cs(&db);
  if (source.isEmpty()) {
    db.execute(QStringLiteral("update cs set iszc=true"));
    cs.open(QStringLiteral("select * from cs"));
    // With a row present the update has done the work; an empty table needs a row to carry the
    // mark.
    if (!cs.isEmpty()) return;
    cs.append();
    cs.setValue(QStringLiteral("iszc"), true);
    cs.post();
    return;
  }
  db.execute(QStringLiteral("delete * from cs"));
  cs.open(QStringLiteral("select * from cs"));
  cs.append();
  for (const QString& c : ColumnNames("ClientFlag start_y ls rs df mq znl mrjz ls2 rs2 df2 mq2 ls3 rs3 df3 mq3 "
                                "md1 md2 tqflag khbh start_n pwd fday"))
    cs.setValue(c, textValue(source, 0, c));
  for (const QString& c : ColumnNames("iscb md3 isMoney kf rz sf tf mx xjl rs1 ls1 db1 mq1 rs11 ls11 db11 mq11"))
    cs.setValue(c, source.boolean(0, c));
  const QDateTime d = source.dateTime(0, QStringLiteral("currdate"));
  cs.setValue(QStringLiteral("currdate"), d.isValid() ? QVariant(d) : QVariant());
  cs.setValue(QStringLiteral("iszc"), true);
  cs.post();
}

// The order of the names is the order of the values in the bar-separated text: 12 keys for kind
// "0" and 14 for kind "1". Moving a name would file values under the wrong key. An unknown kind
// has no keys, so writeTexts writes nothing for it.
QStringList DownloadedTextKeys(const QString& kind) {
  if (kind == QLatin1String("0")) return ColumnNames("rs ls db mq field0 field01 field1..6");
  if (kind == QLatin1String("1"))
    return ColumnNames("qxcb fyx_sf dy_tf is_dy_tz sd_ft is_dy_sf is_ds is_zd is_sb is_sdbl rzts fw_js is_card is_dz");
  return {};
}

// Gives exactly keyCount values, which lets writeTexts index them by key. The last key takes all
// that is left, bars included: "a|b|c|d" with 3 keys gives "a", "b" and "c|d".
QStringList SplitDownloadedText(const QString& text, int keyCount) {
  QStringList out;
  QString rest = text;
  for (int i = 0; i < keyCount; ++i) {
    if (i == keyCount - 1) {
      out << rest;
      break;
    }
    const int bar = rest.indexOf(QLatin1Char('|'));
    if (bar < 0) {
      out << QString();
      continue;
    }
    out << rest.left(bar);
    rest = rest.mid(bar + 1);
  }
  return out;
}

// A failed connection is reported as DownloadError, the same type the downloads throw, so a caller
// can handle both alike.
void ConnectHeadOffice(remote::Connection& link, const QString& address, const QString& portText) {
  if (!link.connectTo(address, portText, remote::HeadOfficeServer::serverName()))
    throw DownloadError{QStringLiteral("连接总公司服务器失败！")};
}

namespace {

using CopyFn = void (*)(db::Query&, const remote::DataPacket&, int, const DownloadStamp&);

// The failure of a remote call or a local write, as the user reads it.
[[noreturn]] void rethrowAsDownloadError() {
  // Works only when called from a catch block: the bare throw raises the exception in flight again
  // so that it can be sorted by type. Without one in flight it would terminate the program.
  try {
    throw;
  } catch (const remote::Error& e) {
    throw DownloadError{QStringLiteral("从总公司下载数据失败：") + e.message()};
  } catch (const db::Error& e) {
    throw DownloadError{QStringLiteral("写入本地数据失败：") + e.message()};
  } catch (const DownloadError&) {
    // Messages already worded for the user pass through without another prefix.
    throw;
  } catch (const std::exception& e) {
    throw DownloadError{QString::fromLocal8Bit(e.what())};
  }
}

// Phase "0" announces a download before its data is fetched, and "1" closes it after the commit.
void upFlag(DownloadContext& c, const QString& note, const char* phase) {
  c.link.call(QStringLiteral("Fup_flag"), {remote::byRef(c.branch), note, QString::fromLatin1(phase)});
}

// The packet comes back through the last by-reference argument; the call's own return value is not
// used.
remote::DataPacket downData(DownloadContext& c, const QString& dbName, const char* kind) {
  remote::DataPacket data;
  c.link.call(QStringLiteral("down_data"),
              {remote::byRef(c.branch), dbName, QString::fromLatin1(kind), remote::byRef(data)});
  return data;
}

bool isOperator(const remote::DataPacket& rows, int r) {
  return rows.text(r, QStringLiteral("flag")) == QLatin1String("9");
}

// Decides whether the local operators may be deleted: one operator row in the packet is enough.
bool holdsOperators(const remote::DataPacket& rows) {
  for (int r = 0; r < rows.rowCount(); ++r)
    if (isOperator(rows, r)) return true;
  return false;
}

// A packet row to insert under a new id.
struct DisplacedRow {
  // Points into a packet instead of copying it, so the packet must outlive the list; in
  // DownloadBaseData both are locals of the same block.
  const remote::DataPacket* rows;
  int row;
};

// Inserts the packet's rows whose id the table does not hold yet. Where `displacedOperators` is
// given, an operator whose id a local record of another kind holds is collected there instead
// of skipped: the local operators have just given way to the packet's, so each must arrive.
// Rows that `refuse` turns down are not inserted either.
void insertMissing(DownloadContext& c, const remote::DataPacket& rows, const QString& table, CopyFn copy,
                   const DownloadStamp& stamp, QList<DisplacedRow>* displacedOperators = nullptr,
                   const std::function<bool(int row)>& refuse = {}) {
  db::Query existing(&c.db);
  db::Query target(&c.db);
  // The select on id=0 supplies the table's columns for appending without loading its rows.
  target.open(QStringLiteral("select * from ") + table + QStringLiteral(" where id=0"));
  const int total = rows.rowCount();
  if (c.rowProgress) c.rowProgress(0, total);
  for (int r = 0; r < total; ++r) {
    const QString id = rows.text(r, QStringLiteral("id"));
    // The id is pasted into the select below, so anything but a number stops the whole download
    // and the caller's transaction rolls back.
    if (!db::isNumber(id))
      throw remote::Error(remote::Error::Kind::Data, QStringLiteral("收到的记录没有有效的id：") + id);
    // flag is asked for only together with displacedOperators, which is passed for baseinfo alone.
    existing.open(QStringLiteral("select ") + (displacedOperators ? QStringLiteral("id,flag") : QStringLiteral("id")) +
                  QStringLiteral(" from ") + table + QStringLiteral(" where id=") + id);
    // The table is asked again for each row, so rows inserted earlier in this loop count and an id
    // repeated in the packet goes in once. refuse is consulted only for ids that are new here.
    // Where operators are being replaced, the local ones are already deleted, so a held id with
    // flag 9 came from this same download and is not collected as displaced.
    if (existing.isEmpty()) {
      if (!refuse || !refuse(r)) copy(target, rows, r, stamp);
    }
    else if (displacedOperators && isOperator(rows, r) && existing.asString(QStringLiteral("flag")) != QLatin1String("9"))
      displacedOperators->append({&rows, r});
    if (c.rowProgress) c.rowProgress(r + 1, total);
  }
}

// The displaced operators come in under new ids, taken once every other downloaded record holds
// its own, so that none of them is displaced in turn. An operator sent twice arrives once.
void insertUnderNewIds(DownloadContext& c, const QList<DisplacedRow>& operators, const DownloadStamp& stamp) {
  db::Query target(&c.db);
  target.open(QStringLiteral("select * from baseinfo where id=0"));
  QStringList done;
  for (const DisplacedRow& d : operators) {
    const QString id = d.rows->text(d.row, QStringLiteral("id"));
    // The same operator can be listed from both base data packets, since a displaced row is not
    // inserted and its second copy meets the same local record.
    if (done.contains(id)) continue;
    done << id;
    // copyRow is called directly because InsertDownloadedBaseinfo has no parameter for a new id.
    copyRow(target, *d.rows, d.row, BaseinfoColumns(), QStringLiteral("expand30"), stamp,
            c.nextId(QStringLiteral("baseinfo")));
  }
}

// Someone can log in: an operator whose code can be typed into the login box, which trims it.
bool hasUsableOperator(db::Connection& db) {
  db::Query operators(&db);
  operators.open(QStringLiteral("select code from baseinfo where flag=9"));
  for (operators.first(); !operators.eof(); operators.next()) {
    const QString code = operators.asString(QStringLiteral("code"));
    // A stored "admin " with a trailing space does not count: the trimmed input "admin" would not
    // equal it.
    if (!code.isEmpty() && code == code.trimmed()) return true;
  }
  return false;
}

// Kind "0" goes to fields.ini, section Ffield, and any other kind to login.ini, section login1.
// The file name is joined to appDir without a separator, so appDir has to end in one.
void writeTexts(const DownloadContext& c, const QString& kind, const QString& text) {
  const QStringList keys = DownloadedTextKeys(kind);
  const QStringList values = SplitDownloadedText(text, int(keys.size()));
  const QString file = c.appDir + (kind == QLatin1String("0") ? QStringLiteral("fields.ini") : QStringLiteral("login.ini"));
  const QString section = kind == QLatin1String("0") ? QStringLiteral("Ffield") : QStringLiteral("login1");
  // Stops at the first failed write; keys written before it stay in the file, as no transaction
  // covers it.
  for (int i = 0; i < keys.size(); ++i)
    if (!GetAllClass().FileBase.WriteIniString(file, section, keys[i], values[i]))
      throw DownloadError{QStringLiteral("写InI文件错误，请查看输入信息是否正确！")};
}

void step(DownloadContext& c, int n) {
  if (c.stepProgress) c.stepProgress(n);
}

// The closing note, sent once the data is written: its failure leaves the data as it is and is
// told as such.
QString closeWith(DownloadContext& c, const QString& note, const QString& done) {
  // Only a remote error is turned into a notice here; other exceptions go on to the caller.
  try {
    upFlag(c, note, "1");
    return done;
  } catch (const remote::Error& e) {
    // What the download left out is still named below the failed notice.
    const qsizetype line = done.indexOf(QLatin1Char('\n'));
    // The first line of done, which reports full success, gives way to the notice, and everything
    // from the first line break on is kept.
    return NotNotifiedText() + QStringLiteral("（") + e.message() + QStringLiteral("）") +
           (line < 0 ? QString() : done.mid(line));
  }
}

}  // namespace

QString NotNotifiedText() { return QStringLiteral("下载完成，但未能通知总公司"); }

// Runs in fixed stages: fetch all packets and both texts, ask the user, write the database in one
// transaction, write the ini files, send the closing note. Local data stays untouched until the
// user has agreed. Refused stays do not fail the download; they are named in the returned text.
QString DownloadBaseData(DownloadContext& c, const QString& dbName) {
  // Declared outside the try block because they are still needed after the commit.
  QString fieldsText, loginText;
  QStringList refusedStays;
  try {
    step(c, 0);
    upFlag(c, QStringLiteral("基础数据"), "0");
    // Kinds "0" and "4" both go to baseinfo, "1" to client_into and "2" to the settings table.
    // Fetching everything first means that a broken connection at this stage costs no local data.
    const remote::DataPacket kind0 = downData(c, dbName, "0");
    const remote::DataPacket kind4 = downData(c, dbName, "4");
    const remote::DataPacket kind1 = downData(c, dbName, "1");
    const remote::DataPacket kind2 = downData(c, dbName, "2");
    fieldsText = remote::refAsString(c.link.call(QStringLiteral("down_txt"), {QStringLiteral("0")}));
    loginText = remote::refAsString(c.link.call(QStringLiteral("down_txt"), {QStringLiteral("1")}));

    // Local operators give way only to the head office's own, so login always has someone.
    const bool replacesOperators = holdsOperators(kind0) || holdsOperators(kind4);
    // The question comes up only when operators or settings would be replaced; without a confirm
    // callback the download goes ahead.
    if ((replacesOperators || !kind2.isEmpty()) && c.confirm &&
        !c.confirm(QStringLiteral("本次下载将用总公司的操作员和参数设置替换本机的操作员和参数设置，"
                                  "替换后请用总公司的操作员登录。是否继续？")))
      return QStringLiteral("基础数据下载已取消，本地数据未改变。");
    // One stamp serves the whole download, so its rows carry the same branch and time.
    const DownloadStamp stamp{c.branch, QDateTime::currentDateTime()};
    db::Transaction guard(c.db);
    // Must come before the inserts: insertMissing skips ids already held, so a local operator
    // still in place would keep out the head office's operator of the same id.
    if (replacesOperators) c.db.execute(QStringLiteral("delete * from baseinfo where flag=9"));
    QList<DisplacedRow> displaced;
    QList<DisplacedRow>* displacedOperators = replacesOperators ? &displaced : nullptr;
    insertMissing(c, kind0, QStringLiteral("baseinfo"), InsertDownloadedBaseinfo, stamp, displacedOperators);
    step(c, 1);
    insertMissing(c, kind4, QStringLiteral("baseinfo"), InsertDownloadedBaseinfo, stamp, displacedOperators);
    insertUnderNewIds(c, displaced, stamp);
    step(c, 2);
    // Checked before the commit, so that the throw rolls back and the deleted local operators
    // return.
    if (replacesOperators && !hasUsableOperator(c.db))
      throw DownloadError{QStringLiteral("总公司下发的操作员都没有可登录的操作员名，本次下载已取消，本地数据未改变。")};
    // The returned id is dropped; the call is made for its effect, after rows came in with ids
    // that were not issued here.
    c.nextId(QStringLiteral("baseinfo"));
    // A current stay comes only onto a house held here as let and without a current stay, as one
    // the head office checked in comes with its house: any other would leave the house vacant, or
    // let twice, beside a stay whose balance and paid-until date it does not show.
    QStringList takenStays;
    // Besides answering, this records the outcome: accepted current stays go to takenStays for the
    // update below, refused ones to refusedStays for the closing message. Ended stays pass without
    // a check. insertMissing asks right before each copy, so a second current stay for the same
    // house in one packet already meets the first and is refused.
    const auto houseDisagrees = [&](int r) {
      if (!kind1.boolean(r, QStringLiteral("istrue"))) return false;
      const QString house = kind1.text(r, QStringLiteral("fw_id"));
      // An invalid scalar means that no row was found, so the stay is accepted when the first
      // query finds the let house and the second finds no active stay in it.
      if (c.db.scalarNative(QStringLiteral("SELECT 1 FROM baseinfo WHERE flag=4 AND expand10=1 AND id=?1"), {house})
              .isValid() &&
          !c.db.scalarNative(QStringLiteral("SELECT 1 FROM client_into WHERE istrue=1 AND fw_id=?1 LIMIT 1"), {house})
               .isValid()) {
        takenStays << kind1.text(r, QStringLiteral("id"));
        return false;
      }
      refusedStays << kind1.text(r, QStringLiteral("fw_code")) + QLatin1Char(' ') + kind1.text(r, QStringLiteral("dj_h"));
      return true;
    };
    // Has to follow the baseinfo inserts, so that houses arriving in this same download are found
    // by the check.
    insertMissing(c, kind1, QStringLiteral("client_into"), InsertDownloadedClientInto, stamp, nullptr, houseDisagrees);
    // A current stay arrives with the terms the head office's documents left it, and those
    // documents are not here: its terms as sent stand as its check-in's own, so that a payment or
    // a deletion here that finds no paid bill renewing them goes back to them, not further.
    for (const QString& id : takenStays)
      c.db.executeNative(QStringLiteral("UPDATE client_into SET jzlx_old=jzlx, jfdate_old=jfdate, enddate_old=enddate "
                                        "WHERE id=?1"),
                         {id});
    step(c, 3);
    c.nextId(QStringLiteral("client_into"));
    ReplaceSettingsRow(c.db, kind2);
    step(c, 4);
    guard.commit();
  } catch (...) {
    // The guard was destroyed while the exception left the try block, so the data is already
    // rolled back when the message is built.
    rethrowAsDownloadError();
  }
  try {
    // Files cannot be rolled back, so they are written only once the data is committed. A failure
    // here therefore says that the data itself has arrived.
    writeTexts(c, QStringLiteral("0"), fieldsText);
    step(c, 5);
    writeTexts(c, QStringLiteral("1"), loginText);
    step(c, 6);
  } catch (const DownloadError& e) {
    throw DownloadError{QStringLiteral("数据已下载，但") + e.message};
  }
  QString done = QStringLiteral("基础数据下载完毕！");
  // The list starts on a new line, which is what lets closeWith keep it when the closing note
  // fails.
  if (!refusedStays.isEmpty())
    done += QStringLiteral("\n以下房屋本机未出租或已有在住的入住登记，其入住登记没有下载：") +
            refusedStays.join(QStringLiteral("、"));
  return closeWith(c, QStringLiteral("基础数据"), done);
}

// Follows the flow of the base data download with a single packet, kind "3", and without a
// question to the user, since it only adds bills.
QString DownloadMeterData(DownloadContext& c, const QString& dbName) {
  QStringList refused;
  try {
    upFlag(c, QStringLiteral("抄表数据"), "0");
    const remote::DataPacket bills = downData(c, dbName, "3");
    const DownloadStamp stamp{c.branch, QDateTime::currentDateTime()};
    db::Transaction guard(c.db);
    // A month the house's current stay already has a bill of (made here or downloaded before
    // under another id) is not billed twice.
    const auto monthHeld = [&](int r) {
      // Only a local bill with istrue set blocks the month, whatever its id. Bills inserted
      // earlier in the same run count too, so of two such bills for one house and month in the
      // packet the first is kept and the second is listed as refused.
      const QString house = bills.text(r, QStringLiteral("fw_code"));
      const QString month = bills.text(r, QStringLiteral("thismonth"));
      if (!c.db.scalarNative(QStringLiteral("SELECT 1 FROM cb WHERE fw_code=?1 AND thismonth=?2 AND istrue=1 LIMIT 1"),
                             {house, month})
               .isValid())
        return false;
      refused << house + QLatin1Char(' ') + month;
      return true;
    };
    insertMissing(c, bills, QStringLiteral("cb"), InsertDownloadedCb, stamp, nullptr, monthHeld);
    c.nextId(QStringLiteral("cb"));
    guard.commit();
  } catch (...) {
    rethrowAsDownloadError();
  }
  QString done = QStringLiteral("抄表数据下载完成！");
  if (!refused.isEmpty())
    done += QStringLiteral("\n以下房屋的该月账单本机已有，没有下载：") + refused.join(QStringLiteral("、"));
  return closeWith(c, QStringLiteral("抄表数据"), done);
}

namespace {

// Ties the first three characters of a document number to its table and to the function that
// copies a row into it.
struct DocumentKind {
  const char* prefix;
  const char* table;
  CopyFn copy;
};

// Tables that share a copy function are filled from the same column list, so client_into_yz needs
// the columns of client_into, and cb_zj and cb_yz those of cb.
const DocumentKind kDocumentKinds[] = {
    {"Djd", "baseinfo", InsertDownloadedBaseinfo},     {"Srd", "baseinfo", InsertDownloadedBaseinfo},
    {"Zcd", "baseinfo", InsertDownloadedBaseinfo},     {"Rzd", "client_into", InsertDownloadedClientInto},
    {"Tfd", "tf", InsertDownloadedTf},                 {"Bfd", "bfy", InsertDownloadedBfy},
    {"Sfd", "cb", InsertDownloadedCb},                 {"Szd", "cb_zj", InsertDownloadedCb},
    {"RzY", "client_into_yz", InsertDownloadedClientInto}, {"TfY", "Tf_yz", InsertDownloadedTf},
    {"BfY", "bfy_yz", InsertDownloadedBfy},            {"SfY", "cb_yz", InsertDownloadedCb},
};

}  // namespace

// Replaces one document, found by its number, with the head office's copy and returns the lines to
// show. Delete, insert and the money callback share one transaction, so the old copy comes back if
// any of them fails.
QStringList DownloadDocument(DownloadContext& c, const QString& dbName, const QString& number) {
  QStringList lines;
  try {
    upFlag(c, QStringLiteral("下载单号：") + number, "0");
    remote::DataPacket data;
    c.link.call(QStringLiteral("down_data_dh"), {remote::byRef(c.branch), dbName, number, remote::byRef(data)});
    const DownloadStamp stamp{c.branch, QDateTime::currentDateTime()};
    db::Transaction guard(c.db);
    if (data.isEmpty()) {
      lines << QStringLiteral("总公司数据库里没有该单号！");
    } else {
      const QString prefix = number.left(3);
      for (const DocumentKind& k : kDocumentKinds) {
        if (prefix != QLatin1String(k.prefix)) continue;
        const QString table = QLatin1String(k.table);
        // An exact match: cb_zj, cb_yz and bfy_yz do not count as money tables here and skip the
        // callback.
        const bool money = table == QLatin1String("cb") || table == QLatin1String("bfy");
        // Checked before the delete, so a missing callback leaves the local bill in place.
        if (money && !c.moneyOfDocument) throw DownloadError{QStringLiteral("收费单据的结余无法计算，没有下载！")};
        db::Query local(&c.db);
        // The old copy is read before it is deleted because moneyOfDocument is given both the old
        // and the new row.
        local.open(QStringLiteral("select * from ") + table + QStringLiteral(" where dj_h=") + db::quote(number));
        // The local copy goes only together with the new one arriving.
        c.db.execute(QStringLiteral("delete * from ") + table + QStringLiteral(" where dj_h=") + db::quote(number));
        db::Query target(&c.db);
        target.open(QStringLiteral("select * from ") + table + QStringLiteral(" where id=0"));
        // Only the packet's first row is taken, as one number stands for one document.
        k.copy(target, data, 0, stamp);
        if (money) c.moneyOfDocument(table, local, target);
        lines << QStringLiteral("下载覆盖成功！");
        break;
      }
    }
    // Runs for all five tables, whichever of them the document went to, and even when none was
    // found; the returned ids are dropped.
    for (const char* t : {"baseinfo", "client_into", "cb", "bfy", "tf"}) c.nextId(QLatin1String(t));
    guard.commit();
  } catch (...) {
    rethrowAsDownloadError();
  }
  // done is passed as empty text, so success returns nothing and a line is added only when the
  // closing note failed.
  const QString closed = closeWith(c, QStringLiteral("单号下载完毕：") + number, QString());
  if (!closed.isEmpty()) lines << closed;
  return lines;
}
