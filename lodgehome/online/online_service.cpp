#include "lodgehome/online/online_service.h"

#include <QDir>

#include "cs_library/csFileBase.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"

namespace {

QString iniPath(const QString& appDir, const char* name) {
  return QDir(appDir).filePath(QLatin1String(name));
}

QString call(remote::Connection& link, const char* method, QString& account) {
  return link.call(QLatin1String(method), {remote::byRef(account)}).toString();
}

}  // namespace

void LoadOnlineSettings(const QString& appDir, OnlineState& s) {
  TclassFileBase files;
  const QString login = iniPath(appDir, "login.ini");
  const auto read = [&](const char* key) {
    return files.ReadIniString(login, QStringLiteral("login1"), QLatin1String(key)).trimmed();
  };
  s.ServiceAddress1 = read("server1");
  s.ServiceAddress2 = read("server2");
  s.ServiceAddress3 = read("server3");
  s.endpoint.address = s.ServiceAddress1;
  s.endpoint.portText = read("dk");
  s.endpoint.serverName = read("zjc");
  s.LocationPageUrl = read("ip_url");
  s.OnlineAccountId = read("ztname");
}

QList<remote::Arg> Listing::arguments(const QDateTime& now) const {
  return {title + QLatin1Char(':') + now.toString(QStringLiteral("mm:ss")),
          list, qy, lc, fwlx, snss, zxqk, fwly, dh, expand1, lxr, body, expand5, photo1, zjfw, qymc1};
}

ListingReply SendListing(remote::Connection& link, const Listing& listing, QString& city, const QDateTime& now,
                         bool* linkBroken) {
  if (linkBroken) *linkBroken = false;
  QList<remote::Arg> args = listing.arguments(now);
  QString cityArg = city;
  args << remote::byRef(cityArg);
  try {
    const QString reply = link.call(QStringLiteral("GSend_home"), args).toString();
    city = cityArg;
    if (reply.trimmed().isEmpty()) return {ListingReply::Accepted, QString()};
    return {ListingReply::Refused, reply.trimmed()};
  } catch (const remote::Error& e) {
    // An error the server reports for this listing leaves the link open; anything else closed it.
    if (linkBroken) *linkBroken = e.kind() != remote::Error::Kind::Remote && e.kind() != remote::Error::Kind::Data;
    return {ListingReply::Failed, e.message()};
  }
}

QString FixedCitySite(const QString& city) {
  // The listing site of each city is an installation matter of the service's operator; these
  // stand in until it gives them.
  static const QHash<QString, QString> sites = {
      {QStringLiteral("深圳"), QStringLiteral("http://shenzhen.zufang.example/")},
      {QStringLiteral("北京"), QStringLiteral("http://beijing.zufang.example/")},
      {QStringLiteral("南京"), QStringLiteral("http://nanjing.zufang.example/")},
      {QStringLiteral("广州"), QStringLiteral("http://guangzhou.zufang.example/")},
  };
  return sites.value(city.trimmed());
}

OnlineService::OnlineService(OnlineState& state) : state_(state) {}

bool ConnectOnDemand(remote::Connection& link, const ServiceEndpoint& e, QString* error) {
  if (link.checkAlive() && link.address() == e.address.trimmed() && link.serverName() == e.serverName &&
      QString::number(link.port()) == e.portText.trimmed())
    return true;
  link.close();
  link.setConnectTimeout(e.connectTimeoutMs);
  link.setCallTimeout(e.callTimeoutMs);
  link.setAddress(e.address.trimmed());
  link.setServerName(e.serverName);
  if (!link.setPort(e.portText)) {
    if (error) *error = QStringLiteral("服务端口不对：%1").arg(e.portText);
    return false;
  }
  try {
    link.open();
  } catch (const remote::Error& x) {
    if (error) *error = x.message();
    return false;
  }
  return true;
}

bool OnlineService::Connect(QString* error) { return ConnectOnDemand(socket_, state_.endpoint, error); }

void OnlineService::Disconnect() { socket_.close(); }

bool OnlineService::FetchAccountSettings(const QString& appDir, QString* error) {
  if (!Connect(error)) return false;
  OnlineState fetched = state_;
  QString a1, a2, a3;
  try {
    QString account = state_.OnlineAccount;
    QString password = state_.OnlinePassword;
    fetched.AllianceEnabled =
        socket_.call(QStringLiteral("FGetHmd"), {remote::byRef(account), remote::byRef(password)}).toString();
    account = state_.OnlineAccount;
    fetched.ServiceCompany = call(socket_, "FComp", account);
    fetched.ServicePhone = call(socket_, "FGetLxdh", account);
    fetched.ServiceCompanyName = call(socket_, "FGetqymc", account);
    fetched.ServicePhoto = call(socket_, "FGetPhoto", account);
    fetched.ServiceCity = call(socket_, "FGetQy", account);
    const QString site = FixedCitySite(fetched.ServiceCity);
    if (!site.isEmpty()) fetched.ServiceCitySite = site;
    else if (fetched.ServiceCity.trimmed().isEmpty())
      fetched.ServiceCitySite = socket_.call(QStringLiteral("Fwww")).toString();
    a1 = call(socket_, "FAddr1", account).trimmed();
    a2 = call(socket_, "FAddr2", account).trimmed();
    a3 = call(socket_, "FAddr3", account).trimmed();
  } catch (const remote::Error& e) {
    if (error) *error = e.message();
    return false;
  }
  state_ = fetched;

  // New addresses apply from the next start; the running program keeps its own.
  TclassFileBase files;
  const QString login = iniPath(appDir, "login.ini");
  const QString section = QStringLiteral("login1");
  if (!a1.isEmpty() && a1 != state_.ServiceAddress1) {
    files.WriteIniString(iniPath(appDir, "server.ini"), section, QStringLiteral("server1"), a1);
    files.WriteIniString(login, section, QStringLiteral("server1"), a1);
  }
  if (!a2.isEmpty() && a2 != state_.ServiceAddress2) files.WriteIniString(login, section, QStringLiteral("server2"), a2);
  if (!a3.isEmpty() && a3 != state_.ServiceAddress3) files.WriteIniString(login, section, QStringLiteral("server3"), a3);
  return true;
}

QString OnlineService::LookUpBlacklist(const QString& name, const QString& idNo) {
  QString why;
  if (!Connect(&why)) throw remote::Error(remote::Error::Kind::ConnectFailed, why);
  QString account = state_.OnlineAccount;
  return socket_.call(QStringLiteral("FIsHmd"), {name, idNo, remote::byRef(account)}).toString().trimmed();
}

ListingReply OnlineService::PublishListing(const Listing& listing) {
  QString why;
  if (!Connect(&why)) return {ListingReply::Failed, why};
  return SendListing(socket_, listing, state_.ServiceCity, Clock::now());
}

bool BlacklistAllowsRegistration(OnlineService& service, const QString& name, const QString& idNo) {
  if (service.state().AllianceEnabled != QLatin1String("1")) return true;
  QString reason;
  try {
    reason = service.LookUpBlacklist(name, idNo);
  } catch (const remote::Error& e) {
    ui::info(QStringLiteral("黑名单查询失败,无法确认该客户是否在黑名单中,客户资料没有保存：%1").arg(e.message()));
    return false;
  }
  if (reason.isEmpty()) return true;
  return ui::ask(QStringLiteral("此客户已列入【云栖宝联盟】黑名单,是否确定要登记？") + QStringLiteral("\r\n") + reason);
}
