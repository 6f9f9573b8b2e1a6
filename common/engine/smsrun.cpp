/*
 * Sends text messages to the rows of a dataset, one request per row with a phone number, and
 * reports through callbacks. RunSmsLoop does the walking, counting, cancelling and stopping; each
 * run on top of it chooses or opens the rows, describes a row as a recipient and says what to
 * write back after an accepted message. The dataset has to stay on the current row during those
 * callbacks, since the loop moves on from there. The functions ending in Sql only build statements
 * for listing and ticking clients, which the caller executes.
 */
#include "common/engine/smsrun.h"

#include <QCoreApplication>

#include "cs_library/csAllClass.h"
#include "common/engine/sms_gateway.h"
#include "platform/db/db.h"

// Blanks alone count as empty, matching the trimming in RunSmsLoop. Of the runs here only
// RunBirthdayGreetings calls this; the others send with whatever account they are given, so their
// callers check first.
QString SmsAccountProblem(const SmsAccount& account) {
  if (account.corpId.trimmed().isEmpty()) return QStringLiteral("请输入企业编号！");
  if (account.login.trimmed().isEmpty()) return QStringLiteral("请输入短信帐号！");
  if (account.password.trimmed().isEmpty()) return QStringLiteral("请输入密码！");
  return {};
}

SmsRunResult RunSmsLoop(db::Query& rows, const SmsAccount& account,
                        const std::function<SmsRecipient(const db::Query&)>& describe,
                        const std::function<void(db::Query&)>& accepted, const SmsRunSink& sink) {
  SmsRunResult result;
  const QString corp = account.corpId.trimmed(), login = account.login.trimmed(),
                password = account.password.trimmed();
  auto line = [&](const QString& text) {
    if (sink.line) sink.line(text);
  };
  // Read once, so the whole run uses one address even if the setting changes while events are
  // processed between rows.
  const SmsGatewaySettings gateway = CurrentSmsGateway();
  const int total = rows.recordCount();
  if (sink.start) sink.start(total);
  // done counts skipped rows and rows without a number as well, so progress reaches the total when
  // the run is not ended early.
  int done = 0, unreachableInARow = 0;
  for (rows.first(); !rows.eof(); rows.next()) {
    if (sink.cancelled && sink.cancelled()) {
      result.cancelled = true;
      break;
    }
    const SmsRecipient r = describe(rows);
    const QString phone = r.phone.trimmed();
    if (r.skip) {
      // passed over without a line
    } else if (phone.isEmpty()) {
      line(r.who + QStringLiteral("联系电话为空，不发送"));
    } else {
      // Counted before the request, so a message whose wait the user cancels is included in
      // attempted but not in accepted.
      ++result.attempted;
      const SmsSendOutcome sent =
          PostSms(gateway,
                  SmsFormBody(corp, login, password, account.messageFormat, phone, QString(), r.text, QString(),
                              QString(), QString()),
                  sink.cancelled);
      // Anything but a connection failure resets the count, a refusal included; rows without a
      // request leave it alone. Failure, failure, accepted, failure gives 1, 2, 0, 1 and the run
      // goes on.
      unreachableInARow = sent.kind == SmsSendOutcome::Unreachable ? unreachableInARow + 1 : 0;
      if (sent.kind == SmsSendOutcome::Accepted) {
        ++result.accepted;
        // Called before the loop advances, so the callback may edit and post this row but must not
        // move the dataset.
        if (accepted) accepted(rows);
      } else if (sent.kind == SmsSendOutcome::Cancelled) {
        result.cancelled = true;
        break;
      } else {
        // A reply can be up to kSmsReplyLimit bytes long; 200 characters keep the result line
        // readable.
        line(r.who + QStringLiteral("发送失败！（") + sent.text.trimmed().left(200) + QStringLiteral("）"));
      }
      // The failing row has already had its own line by now; the reason for stopping follows as a
      // separate one.
      if (unreachableInARow >= kSmsUnreachableLimit) {
        result.stopped =
            QStringLiteral("连续%1次连接短信网关失败，已停止发送：%2").arg(kSmsUnreachableLimit).arg(sent.text);
        line(result.stopped);
        break;
      }
    }
    // Lets the window repaint and take a click on cancel, which the test at the top of the next
    // row then sees. Other slots can run here too, so they must not close or move the dataset.
    QCoreApplication::processEvents();
    if (sink.progress) sink.progress(++done);
  }
  if (result.cancelled) line(QStringLiteral("已取消发送，其余的短信没有发送"));
  return result;
}

QString ChargeNoticeText(const QString& houseCode, const QString& contact, const QString& month,
                         const QString& amount, const QString& dx1, const QString& dx2) {
  // dx1 and dx2 go in untrimmed, so blanks typed there are sent. A101, 租客, 5, "月租金", 300 and "请缴纳"
  // give "A101租客你好,5月租金300元,请缴纳".
  return houseCode.trimmed() + contact.trimmed() + QStringLiteral("你好,") + month.trimmed() + dx1 +
         amount.trimmed() + QStringLiteral("元,") + dx2;
}

namespace {

// A number for SQL text: the value when it is one, else 0.
QString numberOrZero(const QString& text) {
  // The result is put into the statement without quotes, so text that is no number must not pass
  // through.
  const QString t = text.trimmed();
  return db::isNumber(t) ? t : QStringLiteral("0");
}

// The dataset must be on the row to change. edit() comes before setValue(), and post() writes the
// row before the loop moves on.
void raiseCounter(db::Query& row, const QString& field) {
  row.edit();
  row.setValue(field, row.asInt(field) + 1);
  row.post();
}

}  // namespace

SmsRunResult RunChargeNotices(db::Query& recipients, const SmsAccount& account, const QString& dx1,
                              const QString& dx2, const QString& operatorName, const QDate& today,
                              const SmsRunSink& sink) {
  recipients.open(QStringLiteral("select * from cb where isqdtf=true and isover=false and istrue=true"));
  // The history rows go through the connection the recipients were opened on, so the dataset must
  // have one.
  db::Connection& db = *recipients.connection();
  // Fixed before the loop, so a run that passes midnight keeps one date in its history rows.
  const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
  return RunSmsLoop(
      recipients, account,
      [&](const db::Query& q) {
        SmsRecipient r;
        r.who = QStringLiteral("房号：") + q.asString(QStringLiteral("fw_code"));
        r.phone = q.asString(QStringLiteral("lxdh"));
        r.text = ChargeNoticeText(q.asString(QStringLiteral("fw_code")), q.asString(QStringLiteral("lxr")),
                                  q.asString(QStringLiteral("thismonth")), q.asString(QStringLiteral("ysje")),
                                  dx1, dx2);
        return r;
      },
      [&](db::Query& q) {
        // Runs only after the gateway accepted the message. lxdh is trimmed as RunSmsLoop trims
        // it, so the history holds the number that was really used.
        db.tryExecute(QStringLiteral("insert into dx(thismonth,glc,fw_code,lxr,lxdh,ysje,fbr,fbrq) values(") +
                      numberOrZero(q.asString(QStringLiteral("thismonth"))) + QLatin1Char(',') +
                      db::quote(q.asString(QStringLiteral("glc"))) + QLatin1Char(',') +
                      db::quote(q.asString(QStringLiteral("fw_code"))) + QLatin1Char(',') +
                      db::quote(q.asString(QStringLiteral("lxr"))) + QLatin1Char(',') +
                      db::quote(q.asString(QStringLiteral("lxdh")).trimmed()) + QLatin1Char(',') +
                      numberOrZero(q.asString(QStringLiteral("ysje"))) + QLatin1Char(',') +
                      db::quote(operatorName) + QLatin1Char(',') + db::quote(day) + QLatin1Char(')'));
        raiseCounter(q, QStringLiteral("otherfy_dq"));
      },
      sink);
}

SmsRunResult RunGreetings(db::Query& list, const SmsAccount& account, const QString& text, const SmsRunSink& sink) {
  // The last tick is saved; clients marked earlier that the list does not show get nothing.
  if (list.state() == db::Query::State::Edit || list.state() == db::Query::State::Insert) list.post();
  return RunSmsLoop(
      list, account,
      [&](const db::Query& q) {
        // An unticked row is skipped: it moves the progress on but gives no line and no attempt.
        // The list is not reopened, so the run covers the rows as the window has them.
        return SmsRecipient{!q.asBool(QStringLiteral("expand11")), QStringLiteral("客户：") + q.asString(QStringLiteral("name")),
                            q.asString(QStringLiteral("expand4")), text};
      },
      [](db::Query& q) { raiseCounter(q, QStringLiteral("expand24")); }, sink);
}

SmsRunResult RunGreetingsTo(db::Query& rows, const QSet<qlonglong>& selection, const SmsAccount& account,
                            const QString& text, const SmsRunSink& sink) {
  // The ids are integers and need no quoting. A set has no fixed order, so "order by id" in the
  // statement is what makes the sending order repeatable.
  QStringList ids;
  for (qlonglong id : selection) ids << QString::number(id);
  // An empty selection becomes "in (0)", because "in ()" would not parse; 7 and 12 become "in
  // (7,12)".
  rows.open(QStringLiteral("select * from baseinfo where flag=2 and id in (") +
            (ids.isEmpty() ? QStringLiteral("0") : ids.join(QLatin1Char(','))) + QStringLiteral(") order by id"));
  return RunSmsLoop(
      rows, account,
      [&](const db::Query& q) {
        return SmsRecipient{false, QStringLiteral("客户：") + q.asString(QStringLiteral("name")),
                            q.asString(QStringLiteral("expand4")), text};
      },
      [](db::Query& q) { raiseCounter(q, QStringLiteral("expand24")); }, sink);
}

SmsRunResult RunExpiryReminders(db::Query& recipients, const SmsAccount& account, const QString& text,
                                const SmsRunSink& sink) {
  recipients.open(QStringLiteral("select * from client_into where is_field1=true"));
  // The empty callback means nothing is written back for an accepted reminder, so a second run
  // goes to the same ticked rows again.
  return RunSmsLoop(
      recipients, account,
      [&](const db::Query& q) {
        return SmsRecipient{false, QStringLiteral("客户：") + q.asString(QStringLiteral("zkhname")),
                            q.asString(QStringLiteral("lxdh")), text};
      },
      {}, sink);
}

SmsRunResult RunBirthdayGreetings(BirthdayRun& run, const SmsRunSink& sink) {
  auto line = [&](const QString& text) {
    if (sink.line) sink.line(text);
  };
  // Same form as birthdaySmsDate, so comparing the texts compares the days. This test comes first,
  // and the early returns below leave the recorded day untouched.
  const QString today8 = run.today.toString(QStringLiteral("yyyyMMdd"));
  if (run.birthdaySmsDate == today8) {
    line(QStringLiteral("今天已经发布了生日短信，一天只能发布一次！"));
    return {};
  }
  QString problem = SmsAccountProblem(run.account);
  // Looked at only when the account is complete, so the user gets one message at a time.
  if (problem.isEmpty() && run.greeting.trimmed().isEmpty()) problem = QStringLiteral("请输入祝福内容！");
  if (!problem.isEmpty()) {
    line(problem);
    return {};
  }
  const QString greeting = run.greeting.trimmed();
  const SmsRunResult result = RunSmsLoop(
      run.list, run.account,
      [&](const db::Query& q) {
        return SmsRecipient{false, QStringLiteral("客户：") + q.asString(QStringLiteral("name")),
                            q.asString(QStringLiteral("expand4")), greeting};
      },
      [](db::Query& q) { raiseCounter(q, QStringLiteral("expand24")); }, sink);
  // A day on which every greeting failed may be tried again.
  if (result.accepted > 0 || result.attempted == 0) {
    // The file keeps the day beyond this process. The assignment after it changes the caller's own
    // variable, so another call on the same day is refused without reading the file.
    GetAllClass().FileBase.WriteIniString(run.appDir + QStringLiteral("login.ini"), QStringLiteral("login1"),
                         QStringLiteral("dx_date"), today8);
    run.birthdaySmsDate = today8;
  }
  return result;
}

// The year plays no part: 5 March is compared as 0305. Someone born on 29 February is therefore
// listed only on a 29 February.
QString BirthdayListSql(const QDate& today) {
  return QStringLiteral("select * from baseinfo where flag=2 and format(expand9,'mmdd')='") +
         today.toString(QStringLiteral("MMdd")) + QLatin1Char('\'');
}

namespace {
// The wildcards go inside the quotes, so quote() covers the whole pattern. An empty text gives
// '%%', which matches any text, even an empty one.
QString contains(const QString& text) { return db::quote(QLatin1Char('%') + text + QLatin1Char('%')); }
}  // namespace

QString GreetingSelectAllSql(const QString& nameText) {
  // A null name compared with like yields null and would drop the row; as '' it still matches an
  // empty search. The statement only sets ticks, so clients ticked earlier stay ticked even if
  // their name does not match.
  return QStringLiteral("update baseinfo set expand11=true where flag=2 and istrue=true and "
                        "iif(isnull(name),'',name) like ") +
         contains(nameText);
}

QString GreetingSelectedListSql() {
  // istrue is tested again here, so a tick left on a client who is no longer current does not
  // bring that client into the list.
  return QStringLiteral("select * from baseinfo where flag=2 and istrue=true and expand11=true");
}

QString GreetingSearchSql(const QString& nameText, const QString& houseText) {
  // Both conditions must hold, and an empty box filters nothing, since null fields are read as ''.
  return QStringLiteral("select * from baseinfo where flag=2 and istrue=true and iif(isnull(name),'',name) like ") +
         contains(nameText) + QStringLiteral(" and iif(isnull(js_man),'',js_man) like ") + contains(houseText);
}

void WriteSmsAudit(db::Connection& db, const QString& function, const QString& operatorName,
                   const QDateTime& now) {
  // Without an AM/PM marker hh counts 24 hours, so three in the afternoon is stored as 15.
  db.tryExecute(QStringLiteral("insert into log1(gn,dz,czr,czdate) values(") + db::quote(function) +
                QStringLiteral(",'短信',") + db::quote(operatorName) + QLatin1Char(',') +
                db::quote(now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))) + QLatin1Char(')'));
}

QString GreetingTypeSql(const QString& typeText) {
  // Unlike GreetingSearchSql this does not test istrue.
  return QStringLiteral("select * from baseinfo where flag=2 and iif(isnull(dxze),'',dxze) like ") + contains(typeText);
}

QString GreetingTypeSelectSql(const QString& typeText) {
  // The condition is the one in GreetingTypeSql, so the clients ticked are the ones that list
  // shows; change both together.
  return QStringLiteral("update baseinfo set expand11=true where flag=2 and iif(isnull(dxze),'',dxze) like ") +
         contains(typeText);
}
