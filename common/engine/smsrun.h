#pragma once
// Bulk SMS runs: one send loop shared by every window that sends to a list of recipients, and
// the runs of the charge-notice, greeting, birthday and contract-expiry windows on top of it.
// No widgets: a window passes a sink for the progress and the result lines.
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <functional>

namespace db {
class Connection;
class Query;
}  // namespace db

// The gateway account typed by the user; values are trimmed before use.
struct SmsAccount {
  QString corpId, login, password;
  QString messageFormat = QStringLiteral("1");  // the gateway's MsgFormat ("2" in lodgehome's greetings)
};
// The message for the first empty box ("请输入企业编号！", "请输入短信帐号！", "请输入密码！"),
// or the empty text when all three are filled.
QString SmsAccountProblem(const SmsAccount& account);

// Where a run reports: the number of rows, the rows done, and each result line.
struct SmsRunSink {
  std::function<void(int total)> start;
  std::function<void(int done)> progress;
  std::function<void(const QString& line)> line;
  // True once the user cancelled the run (asked while waiting for the gateway, too).
  std::function<bool()> cancelled;
};

// Connection failures in a row after which a run stops: the gateway is down.
inline constexpr int kSmsUnreachableLimit = 3;

// One row of a run: who it is (the prefix of its result lines), the number and the text.
struct SmsRecipient {
  bool skip = false;  // a row the run passes over without a line
  QString who, phone, text;
};

struct SmsRunResult {
  int accepted = 0;
  int attempted = 0;  // rows with a phone number, each one request to the gateway
  bool cancelled = false;
  QString stopped;  // why the run stopped before its end (the gateway could not be reached)
};

// Sends to every row of the open dataset from the first: no phone gives who + "联系电话为空，不发送"
// and no request; a message not accepted gives who + "发送失败！" and why in brackets (the
// gateway's own text, or that it could not be reached); an accepted message calls `accepted`
// with the dataset on that row. Pending events are processed after each row. The run ends early
// when the user cancels, or after kSmsUnreachableLimit connection failures in a row (`stopped`
// says so, also as a last line).
SmsRunResult RunSmsLoop(db::Query& rows, const SmsAccount& account,
                        const std::function<SmsRecipient(const db::Query&)>& describe,
                        const std::function<void(db::Query&)>& accepted, const SmsRunSink& sink);

// The charge notice of one bill: house, contact, "你好,", month, dx1, amount, "元,", dx2.
QString ChargeNoticeText(const QString& houseCode, const QString& contact, const QString& month,
                         const QString& amount, const QString& dx1, const QString& dx2);

// Charge notices to the ticked unpaid bills of current tenancies: each accepted notice adds a
// history row to dx (texts quoted, 0 for an empty month or amount) and raises otherfy_dq.
// `recipients` is the scratch dataset the run opens its rows on.
SmsRunResult RunChargeNotices(db::Query& recipients, const SmsAccount& account, const QString& dx1,
                              const QString& dx2, const QString& operatorName, const QDate& today,
                              const SmsRunSink& sink);
// The free text to the clients the window's list shows and ticks (expand11); each accepted
// greeting raises the client's expand24 in the list.
SmsRunResult RunGreetings(db::Query& list, const SmsAccount& account, const QString& text, const SmsRunSink& sink);
// The same to the clients of a selection kept by the window (client ids), whatever their
// expand11 holds now: `rows` is opened on exactly those clients.
SmsRunResult RunGreetingsTo(db::Query& rows, const QSet<qlonglong>& selection, const SmsAccount& account,
                            const QString& text, const SmsRunSink& sink);
// lodgehome's lists by tenant type (dxze), over all clients.
QString GreetingTypeSql(const QString& typeText);
QString GreetingTypeSelectSql(const QString& typeText);
// The free text to the ticked check-ins.
SmsRunResult RunExpiryReminders(db::Query& recipients, const SmsAccount& account, const QString& text,
                                const SmsRunSink& sink);

// The birthday run over the listed clients (an open dataset on baseinfo). Refusals and results
// are lines. The day is recorded (login.ini [login1] dx_date and `birthdaySmsDate`) when at least
// one greeting was accepted or nobody listed had a number.
struct BirthdayRun {
  db::Query& list;
  SmsAccount account;
  QString greeting;
  QString& birthdaySmsDate;  // yyyymmdd of the last run
  QString appDir;            // with trailing separator
  QDate today;
};
SmsRunResult RunBirthdayGreetings(BirthdayRun& run, const SmsRunSink& sink);
// The birthday list of a day: every client whose birth date falls on its month and day.
QString BirthdayListSql(const QDate& today);

// Marks every client whose name contains the text, among current clients; the list that follows.
QString GreetingSelectAllSql(const QString& nameText);
QString GreetingSelectedListSql();
// Current clients whose name and house code contain the texts.
QString GreetingSearchSql(const QString& nameText, const QString& houseText);

// Audit row of a run in log1: gn the function, dz "短信", the operator and now.
void WriteSmsAudit(db::Connection& db, const QString& function, const QString& operatorName,
                   const QDateTime& now);
