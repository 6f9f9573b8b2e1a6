/*
 * Builds a percent-encoded GBK form for one text message, posts it over HTTP and sorts the result
 * into accepted, refused, unreachable or cancelled. The two SendSms forms end in PostSms, which
 * waits in a local event loop, so the call blocks while other events still run. The address comes
 * from CurrentSmsGateway, whose override is the one piece of state shared between calls and sits
 * behind a mutex. A reply is decoded by replyText first and judged by SmsAccepted after that.
 */
#include "common/engine/sms_gateway.h"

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

// Guards gatewaySetting. The mutex is not recursive, so code that holds it must not call
// SetSmsGateway, ResetSmsGateway or CurrentSmsGateway.
QMutex gatewayMutex;
std::optional<SmsGatewaySettings> gatewaySetting;

// Takes a byte, not a character. GBK lead bytes lie above 0x7B and are escaped, while a second
// byte that falls in the range of letters stays as it is; the receiver joins the pair again after
// unescaping.
bool mustEncode(uchar b) {
  return b <= 0x20 || b == 0x22 || b == 0x25 || b == 0x26 || b == 0x2B || b == 0x3C || b == 0x3D ||
         b == 0x3E || (b >= 0x5B && b <= 0x60) || b >= 0x7B;
}

// The reply in the character set its Content-Type names, else in GBK as the gateway writes it.
QString replyText(const QString& contentType, const QByteArray& body) {
  // For text/html; charset="utf-8" the match is at 11, so the name starts at 19; cutting at the
  // next semicolon and dropping the quotes leaves utf-8. A name the decoder does not know falls
  // through to GBK.
  const int at = contentType.indexOf(QStringLiteral("charset="), 0, Qt::CaseInsensitive);
  if (at >= 0) {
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

SmsGatewaySettings CurrentSmsGateway() {
  QMutexLocker lock(&gatewayMutex);
  if (gatewaySetting) return *gatewaySetting;
  // Nothing is cached: without an override the ini file is read again on each call, so an edited
  // address counts from the next call on. timeoutMs keeps its default here, and when both sources
  // are empty the URL stays empty, which PostSms reports.
  SmsGatewaySettings s;
  QString url = GetAllClass()
                    .FileBase
                    .ReadIniString(paths::installFile(QStringLiteral("login.ini")),
                                   QStringLiteral("login1"), QStringLiteral("sms_url"))
                    .trimmed();
  if (url.isEmpty()) url = qEnvironmentVariable("LODGE_SMS_GATEWAY");
  s.baseUrl = QUrl(url);
  return s;
}

QByteArray SmsPercentEncode(const QString& text) {
  QStringEncoder gbk("GBK");
  const QByteArray bytes = gbk.encode(text);
  static const char hex[] = "0123456789ABCDEF";
  QByteArray out;
  // Three output bytes for one input byte is the worst case, so the buffer does not have to grow.
  out.reserve(bytes.size() * 3);
  for (char c : bytes) {
    // Plain char may be signed; without the cast a byte such as 0xC4 could shift to a negative
    // index into hex. With it, 0xC4 gives C and 4, so "你" (C4 E3) becomes %C4%E3.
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
  // The fields go out in table order, and empty ones are still sent, as in "MD5str=". CorpID 7 and
  // LoginName "a b" give CorpID=7&LoginName=a%20b and so on.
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
  // Only the text is passed on, so a caller tells success from failure with SmsAccepted. No cancel
  // callback is given, hence the wait that ignores user input.
  return PostSms(gateway,
                 SmsFormBody(CorpID, LoginName, Password, MsgFormat, Mobs, MmsTitle, Msg, MTLevel, SubNumber, LinkID))
      .text;
}

namespace {

QString unreachableText(QNetworkReply::NetworkError error, const QString& detail) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
      return QStringLiteral("短信网关拒绝连接");
    case QNetworkReply::HostNotFoundError:
      return QStringLiteral("找不到短信网关");
    case QNetworkReply::TimeoutError:
      return QStringLiteral("短信网关没有应答");
    default:
      return QStringLiteral("连接短信网关失败（%1）").arg(detail);
  }
}

}  // namespace

SmsSendOutcome PostSms(const SmsGatewaySettings& gateway, const QByteArray& body,
                       const std::function<bool()>& cancelled) {
  SmsSendOutcome out;
  // kind is still Unreachable from its default, so a bulk run counts a missing address as a
  // connection failure. An address without "//", such as gateway:8080, parses as a scheme and has
  // no host.
  if (!gateway.baseUrl.isValid() || gateway.baseUrl.host().isEmpty()) {
    out.text = QStringLiteral("短信网关地址未设置");
    return out;
  }
  QUrl url = gateway.baseUrl;
  url.setPath(QStringLiteral("/sms/putMt/"));
  // A null string removes the query together with its "?"; whatever path, query or fragment the
  // base address carried does not reach the request.
  url.setQuery(QString());
  url.setFragment(QString());

  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(10);

  // A fresh client per message: its cookie jar and connection live for this call only.
  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.post(request, body);
  // The reply is read as it comes and no further than the limit.
  QByteArray answer;
  bool capped = false;
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
    if (capped) return;
    // The size asked for shrinks as answer grows, so the total cannot pass kSmsReplyLimit.
    // Reaching it aborts the reply, which sets an error on it; capped is what tells that apart
    // from a real failure later.
    answer += reply->read(kSmsReplyLimit - answer.size());
    if (answer.size() >= kSmsReplyLimit) {
      capped = true;
      reply->abort();
    }
  });
  QEventLoop loop;
  QTimer timer, poll;
  timer.setSingleShot(true);
  bool timedOut = false, gaveUp = false;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    reply->abort();
  });
  // The first question comes 100 ms after the post, so a callback that is already true does not
  // keep the request from starting; RunSmsLoop therefore asks once itself before each row.
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (cancelled && cancelled()) {
      gaveUp = true;
      reply->abort();
    }
  });
  timer.start(gateway.timeoutMs);
  if (cancelled) poll.start(100);
  // If the reply had already finished, its quit() would have come before exec() and the loop would
  // have nothing left to end it.
  if (!reply->isFinished())
    loop.exec(cancelled ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  timer.stop();
  poll.stop();

  const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Picks up bytes still buffered when finished arrived. Not being capped means answer is below
  // the limit, so the count is positive.
  if (!capped && reply->error() == QNetworkReply::NoError) answer += reply->read(kSmsReplyLimit - answer.size());
  // The two flags are tested before the reply's error because abort() leaves an error too, which
  // would otherwise be reported as a connection failure.
  if (gaveUp) {
    out.kind = SmsSendOutcome::Cancelled;
    out.text = QStringLiteral("已取消");
  } else if (timedOut) {
    out.kind = SmsSendOutcome::Unreachable;
    out.text = QStringLiteral("短信网关在 %1 秒内没有应答").arg(gateway.timeoutMs / 1000.0);
  } else if (!capped && status.isValid() && reply->error() != QNetworkReply::NoError) {
    // The gateway answered with an error status.
    out.kind = SmsSendOutcome::Refused;
    out.text = QStringLiteral("短信网关返回错误：%1 %2")
                   .arg(status.toInt())
                   .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
  } else if (!capped && reply->error() != QNetworkReply::NoError) {
    out.kind = SmsSendOutcome::Unreachable;
    out.text = unreachableText(reply->error(), reply->errorString());
  } else {
    // An empty reply also gets here and counts as refused, since it does not begin with the
    // accepting code.
    out.text = replyText(contentType, answer);
    out.kind = SmsAccepted(out.text) ? SmsSendOutcome::Accepted : SmsSendOutcome::Refused;
  }
  reply->deleteLater();
  return out;
}

bool SmsAccepted(const QString& reply) { return reply.startsWith(QStringLiteral("100")); }
