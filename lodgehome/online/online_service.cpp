/*
 * Talks to the online service over one remote connection and keeps its answers in the shared
 * OnlineState. Settings are loaded from login.ini first, since the endpoint they fill is what each
 * connection is made with. The service's methods then connect on demand, so a dropped link is
 * reopened by the next call. Account settings are gathered in a copy and taken over together,
 * while publishing and blacklist checks use the account and city found there. Remote errors become
 * a result or a message, except in LookUpBlacklist, which throws.
 */
#include "lodgehome/online/online_service.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QScopeGuard>
#include <algorithm>

#include "cs_library/csFileBase.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"

namespace {

QString iniPath(const QString& appDir, const char* name) {
  return QDir(appDir).filePath(QLatin1String(name));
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
  // Only the first address is used for connecting. The other two are kept for comparison with what
  // the service later reports.
  s.endpoint.address = s.ServiceAddress1;
  s.endpoint.portText = read("dk");
  s.endpoint.serverName = read("zjc");
  s.LocationPageUrl = read("ip_url");
  s.OnlineAccountId = read("ztname");
}

QList<remote::Arg> Listing::arguments(const QDateTime& now) const {
  // The order is the positional parameter list of GSend_home, to which SendListing adds the city
  // last. The title carries minutes and seconds, so "A" sent at 10:05:09 goes out as "A:05:09".
  return {title + QLatin1Char(':') + now.toString(QStringLiteral("mm:ss")),
          list, qy, lc, fwlx, snss, zxqk, fwly, dh, expand1, lxr, body, expand5, photo1, zjfw, qymc1};
}

ListingReply SendListing(remote::Connection& link, const Listing& listing, QString& city, const QDateTime& now,
                         bool* linkBroken) {
  if (linkBroken) *linkBroken = false;
  QList<remote::Arg> args = listing.arguments(now);
  // The call may write to this copy; the caller's city changes only after the call has returned,
  // so an error leaves it as it was.
  QString cityArg = city;
  args << remote::byRef(cityArg);
  try {
    const QString reply = link.call(QStringLiteral("GSend_home"), args).toString();
    city = cityArg;
    // A blank reply means the listing was taken; any other text is the reason for refusing it. The
    // city is taken over in both cases.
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
  // An unlisted city gives an empty text, which FetchAccountSettings reads as having no fixed
  // site.
  return sites.value(city.trimmed());
}

QUrl ListingSiteUrl(const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  // A bare host name gets a scheme here, so it passes the check below, while a local path or
  // another scheme ends as an empty URL.
  const QUrl url = QUrl::fromUserInput(text.trimmed());
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return {};
  return url;
}

OnlineService::OnlineService(OnlineState& state) : state_(state) {}

bool ConnectOnDemand(remote::Connection& link, const ServiceEndpoint& e, QString* error) {
  // An open link is reused only if it is alive and still points to the same address, server and
  // port. Its time-outs are then left as they are; new ones apply only after a reconnect.
  if (link.checkAlive() && link.address() == e.address.trimmed() && link.serverName() == e.serverName &&
      QString::number(link.port()) == e.portText.trimmed())
    return true;
  link.close();
  link.setConnectTimeout(e.connectTimeoutMs);
  link.setCallTimeout(e.callTimeoutMs);
  link.setAddress(e.address.trimmed());
  link.setServerName(e.serverName);
  // The old link is closed by now, so a bad port leaves the connection shut, not on its former
  // server.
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
  const ServiceEndpoint& endpoint = state_.endpoint;
  // A negative time would make the deadline endless, so it is raised to 0, which ends the fetch at
  // the first step.
  const QDeadlineTimer deadline(std::max(0, endpoint.loginTimeoutMs));
  const QString tooSlow = QStringLiteral("在线服务在%1秒内没有答完登录所需的设置").arg(endpoint.loginTimeoutMs / 1000.0);
  // What is left of the login's time, for the next step; none left ends the fetches.
  const auto remaining = [&](int stepMs) {
    const qint64 left = deadline.remainingTime();
    if (left <= 0) throw remote::Error(remote::Error::Kind::Timeout, tooSlow);
    // With 3000 ms left, a step allowed 8000 ms gets 3000, and one allowed 2000 ms keeps its 2000.
    return int(std::min<qint64>(stepMs, left));
  };
  // Each call gets its own time-out or what is left of the login's, whichever is shorter; the
  // connection keeps its own time-out afterwards.
  const auto restore = qScopeGuard([&] { socket_.setCallTimeout(endpoint.callTimeoutMs); });
  const auto call = [&](const char* method, QList<remote::Arg> args) {
    socket_.setCallTimeout(remaining(endpoint.callTimeoutMs));
    return socket_.call(QLatin1String(method), args).toString();
  };
  // Answers are collected in a copy, so a failure halfway leaves state_ unchanged and no mix of
  // old and new settings appears.
  OnlineState fetched = state_;
  QString a1, a2, a3;
  try {
    // Only the connect time is shortened here, as the call time is set anew before each call.
    ServiceEndpoint limited = endpoint;
    limited.connectTimeoutMs = remaining(endpoint.connectTimeoutMs);
    QString why;
    if (!ConnectOnDemand(socket_, limited, &why)) throw remote::Error(remote::Error::Kind::ConnectFailed, why);
    QString account = state_.OnlineAccount;
    QString password = state_.OnlinePassword;
    fetched.AllianceEnabled = call("FGetHmd", {remote::byRef(account), remote::byRef(password)});
    const auto ofAccount = [&](const char* method) {
      // The argument goes by reference and the server may overwrite it, so each call starts again
      // from the stored account.
      account = state_.OnlineAccount;
      return call(method, {remote::byRef(account)});
    };
    fetched.ServiceCompany = ofAccount("FComp");
    fetched.ServicePhone = ofAccount("FGetLxdh");
    fetched.ServiceCompanyName = ofAccount("FGetqymc");
    fetched.ServicePhoto = ofAccount("FGetPhoto");
    fetched.ServiceCity = ofAccount("FGetQy");
    const QString site = FixedCitySite(fetched.ServiceCity);
    // A listed city uses its fixed site, and only a blank city asks the service for one. A city
    // that is named but not listed keeps the site already in the state.
    if (!site.isEmpty()) fetched.ServiceCitySite = site;
    else if (fetched.ServiceCity.trimmed().isEmpty())
      fetched.ServiceCitySite = call("Fwww", {});
    a1 = ofAccount("FAddr1").trimmed();
    a2 = ofAccount("FAddr2").trimmed();
    a3 = ofAccount("FAddr3").trimmed();
  } catch (const remote::Error& e) {
    // A call cut short by the login's limit reports its own time-out; the limit is what failed.
    if (error) *error = deadline.hasExpired() ? tooSlow : e.message();
    return false;
  }
  // The endpoint reference used by the restoring guard stays valid, since the assignment changes
  // the contents of state_ and not the object itself.
  state_ = fetched;

  // New addresses apply from the next start; the running program keeps its own.
  TclassFileBase files;
  const QString login = iniPath(appDir, "login.ini");
  const QString section = QStringLiteral("login1");
  // A blank answer never overwrites a stored address, and an unchanged one is not written again.
  // The first address goes to server.ini and login.ini, the other two to login.ini alone.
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
  // A failed connection is thrown as an error, because an empty return would read as a client who
  // is not listed.
  if (!Connect(&why)) throw remote::Error(remote::Error::Kind::ConnectFailed, why);
  QString account = state_.OnlineAccount;
  const QVariant reply = socket_.call(QStringLiteral("FIsHmd"), {name, idNo, remote::byRef(account)});
  // Only a text answers the question; anything else (no answer, a number, a data packet) says
  // nothing about the client, so the look-up failed.
  if (reply.typeId() != QMetaType::QString)
    throw remote::Error(remote::Error::Kind::Data,
                        QStringLiteral("黑名单查询的回答不是文字（%1）").arg(QString::fromUtf8(reply.typeName())));
  return reply.toString();
}

QString BlacklistReasonShown(const QString& reason) {
  const QString shown = reason.trimmed();
  if (shown.size() <= kBlacklistReasonShown) return shown;
  // The dots come on top of the limit, so a shortened reason is two characters longer than
  // kBlacklistReasonShown.
  return shown.left(kBlacklistReasonShown) + QStringLiteral("……");
}

ListingReply OnlineService::PublishListing(const Listing& listing) {
  QString why;
  if (!Connect(&why)) return {ListingReply::Failed, why};
  // The state's own city is passed, so a city the service writes back is used for the next listing
  // as well.
  return SendListing(socket_, listing, state_.ServiceCity, Clock::now());
}

bool BlacklistAllowsRegistration(OnlineService& service, const QString& name, const QString& idNo) {
  // Only the exact text "1" turns the check on; with any other value, registration goes ahead
  // without a connection.
  if (service.state().AllianceEnabled != QLatin1String("1")) return true;
  QString reason;
  try {
    reason = service.LookUpBlacklist(name, idNo);
  } catch (const remote::Error& e) {
    ui::info(QStringLiteral("黑名单查询失败,无法确认该客户是否在黑名单中,客户资料没有保存：%1").arg(e.message()));
    // A look-up that fails blocks the registration, because an unanswered question must not pass
    // for a client who is not listed.
    return false;
  }
  // Any reason at all lists the client, even one of blanks only.
  if (reason.isEmpty()) return true;
  // A listed client is not refused outright: the user sees the shortened reason, and the answer to
  // the question is the result.
  return ui::ask(QStringLiteral("此客户已列入【云栖宝联盟】黑名单,是否确定要登记？") + QStringLiteral("\r\n") +
                 BlacklistReasonShown(reason));
}
