/*
 * Holds the choice lists and rules of house listings and publishes the ticked houses through the
 * online service. A publishing run reads the ticked rows, passes over houses that are let,
 * untitled or already published today, and sends the others one at a time. An accepted listing is
 * recorded locally, which is what stops a second sending on the same day. Counts and a line per
 * problem are gathered in a PublishOutcome, from which the closing message is chosen.
 */
#include "lodgehome/core/web_promotion.h"

#include "platform/core/clock.h"
#include "platform/db/db.h"

namespace {

QStringList words(const char* utf8) { return QString::fromUtf8(utf8).split(QLatin1Char(',')); }

const char kHouseKinds[] = "单房,套房,一房一厅,二房一厅,二房二厅,三房一厅,三房二厅,四房二厅,阁楼,商铺,写字楼,整层厂房,整栋厂房,床铺";

QString houseLine(const QString& code, const QString& what) { return QStringLiteral("房号：") + code + what; }

}  // namespace

const QStringList& ListingHouseForms() {
  // Built on the first call and kept, so the returned reference stays valid; the other list
  // functions work alike.
  static const QStringList v = words("普通住宅,平房,写字楼,商住楼,商铺,厂房,仓库,宿舍,其他");
  return v;
}

const QStringList& ListingHouseKinds() {
  static const QStringList v = words(kHouseKinds);
  return v;
}

const QStringList& ListingDecorations() {
  static const QStringList v = words("毛坯,简装,精装");
  return v;
}

const QStringList& ListingSources() {
  static const QStringList v = words("诚信企业,房东,中介");
  return v;
}

QString RentBand(double r) {
  // The bands must stay in ascending order, because the first limit above the rent wins. Limits
  // are exclusive: 499.99 gives "500以下", 500 gives "500-1000", and 10000 passes them all and gives
  // "1万以上".
  static const QList<QPair<double, const char*>> bands = {
      {500, "500以下"},     {1000, "500-1000"},  {2000, "1000-2000"},  {3000, "2000-3000"},
      {5000, "3000-5000"},  {8000, "5000-8000"}, {10000, "8000-10000"},
  };
  for (const auto& [below, name] : bands) {
    if (r < below) return QString::fromUtf8(name);
  }
  return QStringLiteral("1万以上");
}

QString RentBand(const QString& monthlyRent) {
  bool ok = false;
  const double r = monthlyRent.trimmed().toDouble(&ok);
  return RentBand(ok ? r : 0.0);
}

QStringList DistrictsOfCity(const QString& city) {
  // The name must match exactly apart from outer spaces. Any other city, and an empty one, gets
  // the last list.
  const QString c = city.trimmed();
  if (c == QStringLiteral("北京"))
    return words("东城区,西城区,朝阳区,崇文区,海淀区,宣武区,石景山区,门头沟区,丰台区,房山区,大兴区,通州区,顺义区,"
                 "平谷区,昌平区,怀柔区,延庆县,密云县");
  if (c == QStringLiteral("广州"))
    return words("荔湾区,越秀区,海珠区,天河区,芳村区,东山区,白云区,黄埔区,番禺区,花都区");
  if (c == QStringLiteral("南京"))
    return words("玄武区,鼓楼区,建邺区,白下区,秦淮区,下关区,雨花台区,浦口区,栖霞区,江宁区,六合区");
  return words("福田区,罗湖区,南山区,盐田区,宝安区,龙岗区");
}

bool HouseKindSupported(const QString& fwlx) {
  // The test looks for the text inside the joined list. An empty text is contained in any string,
  // so it has to be refused first.
  return !fwlx.isEmpty() && QString::fromUtf8(kHouseKinds).contains(fwlx);
}

const QStringList& DeviceColumns() {
  // Twenty columns, 6 + 9 + 5, with isby10 to isby20 left out. TickedDevicesText pairs them with
  // names by position, so a change of order here would mislabel devices.
  static const QStringList v = [] {
    QStringList out;
    for (int i = 1; i <= 6; ++i) out << QStringLiteral("is_field%1").arg(i);
    for (int i = 1; i <= 9; ++i) out << QStringLiteral("isby%1").arg(i);
    for (int i = 21; i <= 25; ++i) out << QStringLiteral("isby%1").arg(i);
    return out;
  }();
  return v;
}

QString TickedDevicesText(const db::Query& house, const std::array<QString, 21>& names) {
  QStringList ticked;
  const QStringList& columns = DeviceColumns();
  for (int i = 0; i < columns.size(); ++i) {
    // Names count from 1: column 0 takes names[1] and column 19 takes names[20], while names[0] is
    // not used.
    if (house.asBool(columns[i])) ticked << names[size_t(i + 1)];
  }
  return ticked.join(QLatin1Char(','));
}

ListingRowStyle ListingRowStyleOf(bool let, const QDate& rentValidUntil, double balance, const QDate& today) {
  // Later rules override earlier ones. A let house whose date is today or past turns from green to
  // pink, and a positive balance gives pink even when the house is not let. Without a valid date
  // the row is white whatever the balance.
  ListingRowStyle style = ListingRowStyle::White;
  if (let) style = ListingRowStyle::Green;
  if (let && rentValidUntil.isValid() && rentValidUntil <= today) style = ListingRowStyle::Pink;
  if (balance > 0) style = ListingRowStyle::Pink;
  if (!rentValidUntil.isValid()) style = ListingRowStyle::White;
  return style;
}

unsigned ListingRowBackground(ListingRowStyle style) {
  switch (style) {
    case ListingRowStyle::Green: return 0xC0DCC0;
    case ListingRowStyle::Pink: return 0xF1C9D5;
    case ListingRowStyle::White: break;
  }
  return 0xFFFFFF;
}

Listing ListingFromRow(const db::Query& h) {
  // Reads from the row the query currently stands on, so the caller must have positioned it.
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

void RecordPublished(db::Connection& db, const Listing& l, const QDateTime& now) {
  // One transaction keeps the house's www_date and its fbls entry together. PublishTickedHouses
  // compares www_date with today, so this update decides whether the house is sent again that day.
  db::Transaction t(db);
  db.executeNative(QStringLiteral("update baseinfo set www_date=?1 where id=?2"),
                   {now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), l.houseId});
  db.executeNative(QStringLiteral("insert into fbls(title,list,qy,lc,fwlx,snss,zxqk,fwly,dh,expand1,lxr,body,expand5,"
                                  "qymc1,fbrq) values(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15)"),
                   {l.title, l.list, l.qy, l.lc, l.fwlx, l.snss, l.zxqk, l.fwly, l.dh, l.expand1, l.lxr, l.body,
                    l.expand5, l.qymc1, now.date().toString(Qt::ISODate)});
  t.commit();
}

QString ListingProblem(db::Connection& db, const Listing& e, const QString& oldTitle) {
  // The checks run in the order of the return statements and the first problem is reported; an
  // empty string means none was found. The database is asked last, once the fields are filled.
  if (e.title.trimmed().isEmpty()) return QStringLiteral("请输入房源标题！");
  if (e.list.trimmed().isEmpty()) return QStringLiteral("请选择房型！");
  if (e.qy.trimmed().isEmpty()) return QStringLiteral("请选择所在区域！");
  if (e.body.trimmed().isEmpty()) return QStringLiteral("请输入房源推广详细说明，提高房屋推广效率！");
  if (!HouseKindSupported(e.fwlx)) return QStringLiteral("请输入房屋类型，你现在的房屋类型系统不支持！");
  // Leaving out the old title lets a house keep its own title without being reported as a
  // duplicate.
  const QVariant taken = db.scalarNative(
      QStringLiteral("select count(*) from baseinfo where flag=4 and title=?1 and title<>?2"), {e.title, oldTitle});
  if (taken.toLongLong() > 0) return QStringLiteral("该【房源标题】已经存在,请输入其他的房源标题！");
  return QString();
}

QString PublishOutcome::message() const {
  // One accepted listing is enough for the success text, even if others failed. When nothing was
  // sent the text is empty, and the caller has to go by noneTicked, connectFailed and the lines.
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
  // Tested before connecting, so a run with no ticked house does not touch the network.
  if (houses.isEmpty()) {
    out.noneTicked = true;
    return out;
  }
  if (!service.Connect()) {
    out.connectFailed = true;
    return out;
  }
  const int count = houses.recordCount();
  // Filled once the connection breaks. From then on the remaining houses are not tried, but each
  // still gets a line with this reason.
  QString brokenBecause;
  for (int position = 0; !houses.eof(); houses.next(), ++position) {
    // Reported before the house is handled, counting from 0: three houses give 0, 1 and 2 of 3,
    // and 3 of 3 is not reported.
    if (progress) progress(position, count);
    const Listing listing = ListingFromRow(houses);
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
    if (houses.asDate(QStringLiteral("www_date")) == Clock::today()) {
      out.lines << houseLine(listing.code, QStringLiteral("今天已经发布，明天再发吧！"));
      continue;
    }
    bool broken = false;
    // Taken once per house, so the time sent and the time recorded are the same.
    const QDateTime now = Clock::now();
    const ListingReply reply =
        SendListing(service.Socket(), listing, service.state().ServiceCity, now, &broken);
    // Counts attempts, including refused and failed ones, but not the houses skipped above.
    // message() uses it to tell a failed run from one in which nothing was tried.
    ++out.sent;
    switch (reply.kind) {
      case ListingReply::Accepted:
        try {
          RecordPublished(db, listing, now);
        } catch (const db::Error& e) {
          // The service already has the listing, so a local error adds a line but the house still
          // counts as accepted.
          out.lines << houseLine(listing.code, QStringLiteral("已发布，但本地记录失败：") + e.message());
        }
        ++out.accepted;
        break;
      case ListingReply::Refused:
        out.lines << houseLine(listing.code, QStringLiteral("发布被拒绝：") + reply.text);
        break;
      case ListingReply::Failed:
        out.lines << houseLine(listing.code, QStringLiteral("发送失败：") + reply.text);
        // A failure with the connection intact concerns this house alone, and the next one is
        // tried. If it breaks at the second of five houses, houses three to five are just
        // reported.
        if (broken) brokenBecause = reply.text;
        break;
    }
  }
  return out;
}
