#pragma once
// Client of the SMS provider's HTTP gateway: one message to one number per call.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

// Where the gateway is. Its host is an installation matter; the send path is always
// "/sms/putMt/" on that host.
struct SmsGatewaySettings {
  QUrl baseUrl;          // "http://host[:port]"; empty: sending fails with a message
  int timeoutMs = 15000; // the whole exchange, redirects included
};

// The gateway's answer is a short code and a text; more than this is not read.
inline constexpr int kSmsReplyLimit = 4096;

// What became of one message.
struct SmsSendOutcome {
  enum Kind {
    Accepted,     // the gateway's reply begins with "100"
    Refused,      // the gateway answered otherwise (its own text, or an HTTP error status)
    Unreachable,  // no answer: refused connection, unknown host, time-out, broken connection
    Cancelled,    // the caller gave up waiting
  } kind = Unreachable;
  QString text;  // the gateway's reply (at most kSmsReplyLimit bytes read), or why it failed
};

// Posts one form body to the gateway's send path. cancelled, when given, is asked every tenth
// of a second while waiting and may end the wait; while it is given, user input is handled
// meanwhile (the caller shows a cancellable progress dialog), else it waits ignoring input.
SmsSendOutcome PostSms(const SmsGatewaySettings& gateway, const QByteArray& body,
                       const std::function<bool()>& cancelled = {});

// The gateway used by the ten-argument SendSms: the one set here, else the installation's
// login.ini [login1] sms_url ("http://host:port"), else $LODGE_SMS_GATEWAY.
void SetSmsGateway(const SmsGatewaySettings& settings);
// Forgets the gateway set, so that the installation's setting applies again.
void ResetSmsGateway();
SmsGatewaySettings CurrentSmsGateway();

// The gateway's byte-wise percent-encoding of a text: GBK bytes, with control characters,
// the blank, '"', '%', '&', '+', '<', '=', '>', '[' to '`' and every byte from '{' up written
// as %XX (upper-case hex); every other byte as it is.
QByteArray SmsPercentEncode(const QString& text);

// The form body of one message, every field percent-encoded the same way; MD5str is empty.
QByteArray SmsFormBody(const QString& CorpID, const QString& LoginName, const QString& Password,
                       const QString& MsgFormat, const QString& Mobs, const QString& MmsTitle,
                       const QString& Msg, const QString& MTLevel, const QString& SubNumber,
                       const QString& LinkID);

// The value sent as the password field: the password unchanged (MD5str is not used).
QString SmsPasswordField(const QString& CorpID, const QString& LoginName, const QString& Password,
                         const QString& MD5str);

// Posts one message and returns the gateway's reply text, or the message of the failure
// (refused connection, time-out, an HTTP error status, no gateway set). Never throws; blocks
// until the reply, keeping the caller's event loop alive but ignoring user input meanwhile.
// Redirects are followed and cookies kept for the length of the call.
QString SendSms(const QString& CorpID, const QString& LoginName, const QString& Password,
                const QString& MsgFormat, const QString& Mobs, const QString& MmsTitle, const QString& Msg,
                const QString& MTLevel, const QString& SubNumber, const QString& LinkID);
QString SendSms(const SmsGatewaySettings& gateway, const QString& CorpID, const QString& LoginName,
                const QString& Password, const QString& MsgFormat, const QString& Mobs,
                const QString& MmsTitle, const QString& Msg, const QString& MTLevel,
                const QString& SubNumber, const QString& LinkID);

// A reply that begins with "100" means the gateway accepted the message.
bool SmsAccepted(const QString& reply);
