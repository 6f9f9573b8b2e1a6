/*
 * Turns house rows into listings, checks edited ones and publishes the ticked houses while the
 * caller waits. PublishTickedHouses walks the ticked rows, skips those that may not go out, sends
 * the others one by one and has RecordPublished stamp and log what was accepted. RecordPublished
 * and ListingFromRow also serve the unattended publisher, so both ways of publishing leave the
 * same stamp and log row.
 */
#include "lodgehome/online/web_promotion.h"

#include "common/engine/lookup_checks.h"
#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace {

QString houseLine(const QString& code, const QString& what) { return QStringLiteral("房号：") + code + what; }

}  // namespace

// Reads the current row without moving the query. A field added here must also be added to
// kListingColumns, because the unattended publisher selects only those columns.
Listing ListingFromRow(const db::Query& h) {
  const auto s = [&h](const char* f) { return h.asString(QLatin1String(f)); };
  Listing l;
  l.houseId = h.asInt(QStringLiteral("id"));
  l.code = s("code");
  l.title = s("title");
  l.list = s("list");
  l.qy = s("qy");
  l.lc = s("lc");
  l.fwlx = s("fwlx");
  l.snss = s("snss");
  l.zxqk = s("zxqk");
  l.fwly = s("fwly");
  l.dh = s("dh");
  l.expand1 = s("expand1");
  l.lxr = s("lxr");
  l.body = s("body");
  l.expand5 = s("expand5");
  l.photo1 = s("photo1");
  l.zjfw = s("zjfw");
  l.qymc1 = s("qymc1");
  return l;
}

// The stamp keeps the full time while the log row gets only the day. The log carries neither the
// house's id nor its code, photo1 or zjfw.
void RecordPublished(db::Connection& db, const Listing& l, const QDateTime& now) {
  db::Transaction t(db);
  db.executeNative(QStringLiteral("update baseinfo set www_date=?1 where id=?2"),
                   {now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), l.houseId});
  db.executeNative(QStringLiteral("insert into fbls(title,list,qy,lc,fwlx,snss,zxqk,fwly,dh,expand1,lxr,body,expand5,"
                                  "qymc1,fbrq) values(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15)"),
                   {l.title, l.list, l.qy, l.lc, l.fwlx, l.snss, l.zxqk, l.fwly, l.dh, l.expand1, l.lxr, l.body,
                    l.expand5, l.qymc1, now.date().toString(Qt::ISODate)});
  t.commit();
}

// Both numbers are read before either is put back, so a refusal leaves the listing as it was
// typed.
QString ReadListingNumbers(Listing& e) {
  bool ok = false;
  const Money rent = AmountOfText(e.expand5, &ok);
  if (!ok) return NotNumberMessage(QStringLiteral("房屋租金"));
  const double area = NumberOfText(e.expand1, &ok);
  if (!ok) return NotNumberMessage(QStringLiteral("面积"));
  e.expand5 = rent.toPlainText();
  e.expand1 = NumberText(area);
  return QString();
}

// Returns the first problem found; the database is asked only once the fields themselves pass.
QString ListingProblem(db::Connection& db, const Listing& e, const QString& oldTitle) {
  if (e.title.trimmed().isEmpty()) return QStringLiteral("请输入房源标题！");
  if (e.list.trimmed().isEmpty()) return QStringLiteral("请选择房型！");
  if (e.qy.trimmed().isEmpty()) return QStringLiteral("请选择所在区域！");
  if (e.body.trimmed().isEmpty()) return QStringLiteral("请输入房源推广详细说明，提高房屋推广效率！");
  if (!HouseKindSupported(e.fwlx)) return QStringLiteral("请输入房屋类型，你现在的房屋类型系统不支持！");
  // Excluding oldTitle keeps the house from clashing with itself: an unchanged title "A" asks for
  // title "A" and not "A", which counts 0, while a new title "B" held by another house counts 1.
  const QVariant taken = db.scalarNative(
      QStringLiteral("select count(*) from baseinfo where flag=4 and title=?1 and title<>?2"), {e.title, oldTitle});
  if (taken.toLongLong() > 0) return QStringLiteral("该【房源标题】已经存在,请输入其他的房源标题！");
  return QString();
}

// One accepted listing is enough for the success text: with 3 sent and 1 accepted, the other two
// show up only in lines.
QString PublishOutcome::message() const {
  if (accepted > 0) return QStringLiteral("房源发布成功，等待审核，每天审核时间为中午12点和晚上12点！");
  if (sent > 0) return QStringLiteral("房源发布失败，请联系供应商！");
  return QString();
}

QString PublishOutcome::caption() const { return accepted > 0 ? QStringLiteral("提示信息") : QStringLiteral("错误提示"); }

PublishOutcome PublishTickedHouses(db::Connection& db, OnlineService& service,
                                   const std::function<void(int, int)>& progress) {
  PublishOutcome out;
  db::Query houses(&db);
  houses.open(QStringLiteral("select * from baseinfo where flag=4 and xztg=true order by id"));
  // Checked before connecting, so an empty selection needs no network.
  if (houses.isEmpty()) {
    out.noneTicked = true;
    return out;
  }
  if (!service.Connect()) {
    out.connectFailed = true;
    return out;
  }
  const int count = houses.recordCount();
  QString brokenBecause;
  for (int position = 0; !houses.eof(); houses.next(), ++position) {
    // Positions count from 0, so five houses report 0 to 4 and the last call comes before the last
    // house is handled.
    if (progress) progress(position, count);
    const Listing listing = ListingFromRow(houses);
    // Comes before the other checks, so after a break every remaining house gets this line, even
    // one that would have been skipped anyway.
    if (!brokenBecause.isEmpty()) {
      out.lines << houseLine(listing.code, QStringLiteral("没有发送：") + brokenBecause);
      continue;
    }
    if (houses.asBool(QStringLiteral("expand10"))) {
      out.lines << houseLine(listing.code, QStringLiteral("已经出租，不能发布"));
      continue;
    }
    if (listing.title.isEmpty()) {
      out.lines << houseLine(listing.code, QStringLiteral("没有房源标题，发送失败"));
      continue;
    }
    // Compares days only. Like the two checks above, it skips before sent is raised, so a run of
    // nothing but skipped houses ends with an empty message.
    if (houses.asDate(QStringLiteral("www_date")) == Clock::today()) {
      out.lines << houseLine(listing.code, QStringLiteral("今天已经发布，明天再发吧！"));
      continue;
    }
    bool broken = false;
    // Taken once before sending, so the request, the stamp and the log agree even when the answer
    // arrives after midnight.
    const QDateTime now = Clock::now();
    const ListingReply reply =
        SendListing(service.Socket(), listing, service.state().ServiceCity, now, &broken);
    ++out.sent;
    switch (reply.kind) {
      case ListingReply::Accepted:
        try {
          RecordPublished(db, listing, now);
        } catch (const db::Error& e) {
          out.lines << houseLine(listing.code, QStringLiteral("已发布，但本地记录失败：") + e.message());
        }
        // Reached after a failed local record too, since the service has taken the listing; that
        // house keeps its old www_date and gets a line.
        ++out.accepted;
        break;
      case ListingReply::Refused:
        out.lines << houseLine(listing.code, QStringLiteral("发布被拒绝：") + reply.text);
        break;
      case ListingReply::Failed:
        out.lines << houseLine(listing.code, QStringLiteral("发送失败：") + reply.text);
        // Only a broken link stops the sending; after any other failure the next house is still
        // tried.
        if (broken) brokenBecause = reply.text;
        break;
    }
  }
  return out;
}
