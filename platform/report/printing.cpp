/*
 * Turns a print job into a laid-out report: the template is loaded, its named boxes are filled,
 * and prepare() lays it out with the rows and the current time. The box texts come from the job
 * and from a PrintEnvironment, which is either the installed one or a built-in default.
 */
#include "platform/report/printing.h"

#include "platform/core/clock.h"
#include "platform/report/template.h"

namespace report {
namespace {

// Returns a reference to the static pointer, so the setter and the getter share one variable.
PrintEnvironment*& installed() {
  static PrintEnvironment* env = nullptr;
  return env;
}

}  // namespace

void setPrintEnvironment(PrintEnvironment* env) { installed() = env; }

// The built-in environment is static, so a notice stored in it lasts from one print to the next.
PrintEnvironment& printEnvironment() {
  static SimplePrintEnvironment builtIn;
  return installed() ? *installed() : builtIn;
}

QHash<QString, QString> commonMemos(const PrintEnvironment& env, bool captions, bool notice) {
  QHash<QString, QString> memos;
  const QString colon = QStringLiteral("：");
  if (captions) {
    memos.insert(QStringLiteral("Memo_f1"), env.feeNameTv() + colon);
    memos.insert(QStringLiteral("Memo_f2"), env.feeNameOther() + colon);
    // value(i) yields an empty string past the end of a list, so a short list leaves a box with
    // the colon alone.
    const QStringList custom = env.customFeeNames();
    for (int i = 0; i < 6; ++i)
      memos.insert(QStringLiteral("Memo_f%1").arg(i + 3), custom.value(i) + colon);
    const QStringList meters = env.meterNames();
    const char* names[] = {"Memo_rs", "Memo_ls", "Memo_db", "Memo_mq"};
    for (int i = 0; i < 4; ++i) memos.insert(QLatin1String(names[i]), meters.value(i) + colon);
    const QStringList deposits = env.depositNames();
    for (int i = 0; i < 4; ++i)
      if (!deposits.value(i).trimmed().isEmpty())
        memos.insert(QStringLiteral("Memo_yj%1").arg(i + 1), deposits.value(i).trimmed() + colon);
  }
  if (notice) memos.insert(QStringLiteral("Memo_tz"), env.printNotice());
  memos.insert(QStringLiteral("Memo_comp"), env.landlordName());
  memos.insert(QStringLiteral("Memo_tel"), env.landlordTel().trimmed());
  return memos;
}

// Trimming serves only the blank test; typed text keeps its own spaces and line breaks.
QString noticeText(const QString& typed) {
  return typed.trimmed().isEmpty() ? QString() : QStringLiteral("公告：") + typed;
}

std::optional<PreparedReport> prepareJob(const PrintJob& job, const RowSource& rows,
                                         const PrintEnvironment& env, QString* error) {
  auto tpl = loadTemplate(templatePath(job.templateName), error);
  if (!tpl) return std::nullopt;
  const QHash<QString, QString> common = commonMemos(env, job.captionMemos, job.noticeMemo);
  for (auto it = common.begin(); it != common.end(); ++it) tpl->setMemo(it.key(), it.value());
  // Runs after the common boxes, so a job's text wins where both name the same box.
  for (auto it = job.memos.begin(); it != job.memos.end(); ++it) tpl->setMemo(it.key(), it.value());
  return prepare(*tpl, rows, Clock::now());
}

}  // namespace report
