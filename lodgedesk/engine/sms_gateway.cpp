/*
 * Sends a text message by posting a form to an HTTP gateway and waits for the answer. The short
 * SendSms takes the gateway from CurrentSmsGateway and hands over to the long one, which builds
 * the body with SmsFormBody, runs a local event loop until reply or timeout, and decodes the
 * answer. Replies and failures both come back as plain text, so callers need SmsAccepted to tell
 * them apart.
 */
#include "lodgedesk/engine/sms_gateway.h"

#include <QEventLoop>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTimer>
#include <optional>

#include "cs_library/csAllClass.h"
#include "platform/core/paths.h"

namespace {

// Guards gatewaySetting; each function below that touches it takes this lock first.
QMutex gatewayMutex;
// While set, this replaces the configured address; when empty, CurrentSmsGateway looks the address
// up again on each call.
std::optional<SmsGatewaySettings> gatewaySetting;

// Tests bytes after GBK encoding, not characters. Everything from 0x7B up is escaped, which covers
// each GBK lead byte, but a trail byte in the ASCII range may pass as it is.
bool mustEncode(uchar b) {
  return b <= 0x20 || b == 0x22 || b == 0x25 || b == 0x26 || b == 0x2B || b == 0x3C || b == 0x3D ||
         b == 0x3E || (b >= 0x5B && b <= 0x60) || b >= 0x7B;
}

// The reply in the character set its Content-Type names, else in GBK as the gateway writes it.
QString replyText(const QString& contentType, const QByteArray& body) {
  const int at = contentType.indexOf(QStringLiteral("charset="), 0, Qt::CaseInsensitive);
  if (at >= 0) {
    // Skips the eight characters of "charset=" and drops quotes and later parameters: text/html;
    // charset="utf-8" gives utf-8. A name the decoder does not know falls through to GBK.
    const QString name = contentType.mid(at + 8).section(u';', 0, 0).remove(u'"').trimmed();
    QStringDecoder named(name.toLatin1().constData());
    if (named.isValid()) return named.decode(body);
  }
  QStringDecoder gbk("GBK");
  return gbk.decode(body);
}

}  // namespace

void SetSmsGateway(const SmsGatewaySettings& settings) {
  QMutexLocker lock(&gatewayMutex);
  gatewaySetting = settings;
}

void ResetSmsGateway() {
  QMutexLocker lock(&gatewayMutex);
  gatewaySetting.reset();
}

// Returns a copy made under the lock, so a later SetSmsGateway does not affect a message already
// being sent.
SmsGatewaySettings CurrentSmsGateway() {
  QMutexLocker lock(&gatewayMutex);
  if (gatewaySetting) return *gatewaySetting;
  SmsGatewaySettings s;
  QString url = GetAllClass()
                    .FileBase
                    .ReadIniString(paths::installFile(QStringLiteral("login.ini")),
                                   QStringLiteral("login1"), QStringLiteral("sms_url"))
                    .trimmed();
  // The environment variable counts only when login.ini gives no address.
  if (url.isEmpty()) url = qEnvironmentVariable("LODGE_SMS_GATEWAY");
  s.baseUrl = QUrl(url);
  return s;
}

// A blank becomes %20 and "中" (bytes D6 D0) becomes %D6%D0, so one character can grow to six
// bytes.
QByteArray SmsPercentEncode(const QString& text) {
  QStringEncoder gbk("GBK");
  const QByteArray bytes = gbk.encode(text);
  static const char hex[] = "0123456789ABCDEF";
  QByteArray out;
  // Three output bytes per input byte is the worst case, so the buffer need not grow.
  out.reserve(bytes.size() * 3);
  for (char c : bytes) {
    const uchar b = uchar(c);
    if (mustEncode(b)) {
      out.append('%');
      out.append(hex[b >> 4]);
      out.append(hex[b & 0x0F]);
    } else {
      out.append(c);
    }
  }
  return out;
}

QString SmsPasswordField(const QString&, const QString&, const QString& Password, const QString&) {
  return Password;
}

QByteArray SmsFormBody(const QString& CorpID, const QString& LoginName, const QString& Password,
                       const QString& MsgFormat, const QString& Mobs, const QString& MmsTitle,
                       const QString& Msg, const QString& MTLevel, const QString& SubNumber,
                       const QString& LinkID) {
  // Every field goes through the same encoding, so that "&", "=", "%", "+" or a blank in an
  // account or password cannot split or change the form.
  const std::pair<const char*, QString> fields[] = {
      {"CorpID", CorpID},
      {"LoginName", LoginName},
      {"Password", SmsPasswordField(CorpID, LoginName, Password, QString())},
      {"MD5str", QString()},
      {"MsgFormat", MsgFormat},
      {"Mobs", Mobs},
      {"MmsTitle", MmsTitle},
      {"Msg", Msg},
      {"MTLevel", MTLevel},
      {"SubNumber", SubNumber},
      {"LinkID", LinkID},
  };
  QByteArray body;
  for (const auto& [name, value] : fields) {
    if (!body.isEmpty()) body.append('&');
    body.append(name).append('=').append(SmsPercentEncode(value));
  }
  return body;
}

QString SendSms(const QString& CorpID, const QString& LoginName, const QString& Password,
                const QString& MsgFormat, const QString& Mobs, const QString& MmsTitle, const QString& Msg,
                const QString& MTLevel, const QString& SubNumber, const QString& LinkID) {
  return SendSms(CurrentSmsGateway(), CorpID, LoginName, Password, MsgFormat, Mobs, MmsTitle, Msg, MTLevel,
                 SubNumber, LinkID);
}

QString SendSms(const SmsGatewaySettings& gateway, const QString& CorpID, const QString& LoginName,
                const QString& Password, const QString& MsgFormat, const QString& Mobs,
                const QString& MmsTitle, const QString& Msg, const QString& MTLevel,
                const QString& SubNumber, const QString& LinkID) {
  // An address written without a scheme parses as a path and has no host, so it ends here before
  // any network use.
  if (!gateway.baseUrl.isValid() || gateway.baseUrl.host().isEmpty())
    return QStringLiteral("短信网关地址未设置");
  QUrl url = gateway.baseUrl;
  // Path, query and fragment of the setting are replaced; scheme, host and port are what it
  // contributes.
  url.setPath(QStringLiteral("/sms/putMt/"));
  url.setQuery(QString());
  url.setFragment(QString());

  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
  // Redirects are followed, but not from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(10);

  // A fresh client per message: its cookie jar and connection live for this call only.
  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.post(
      request, SmsFormBody(CorpID, LoginName, Password, MsgFormat, Mobs, MmsTitle, Msg, MTLevel, SubNumber, LinkID));
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  bool timedOut = false;
  // Connected before the loop starts, since finished is what ends the wait.
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    // Set before abort(), which itself emits finished with an error; the flag lets the timeout
    // message win over the generic error text below.
    timedOut = true;
    reply->abort();
  });
  timer.start(gateway.timeoutMs);
  // User input is held back during the wait, but timers and other events still run, so other code
  // can be entered before SendSms returns.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  timer.stop();

  QString result;
  if (timedOut) {
    // Dividing by 1000.0 keeps fractions: 1500 ms reads as 1.5.
    result = QStringLiteral("短信网关在 %1 秒内没有应答").arg(gateway.timeoutMs / 1000.0);
  } else if (reply->error() != QNetworkReply::NoError) {
    result = reply->errorString();
  } else {
    result = replyText(reply->header(QNetworkRequest::ContentTypeHeader).toString(), reply->readAll());
  }
  reply->deleteLater();
  return result;
}

bool SmsAccepted(const QString& reply) { return reply.startsWith(QStringLiteral("100")); }
