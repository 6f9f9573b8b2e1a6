#pragma once
// The printing convention every printing window follows: the print dataset must have rows,
// the notice may be asked for first, the template is loaded from report/, the common named
// boxes get the configured captions and the notice, the window's own boxes their texts, and
// the report is laid out for the shared preview. The windows' half is in printing_ui.h.
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/report/layout.h"

namespace report {

class RowSource;

// What printing needs of the program's settings and shared state. The data module provides
// the real one; until it is installed a SimplePrintEnvironment with default names serves.
class PrintEnvironment {
 public:
  virtual ~PrintEnvironment() = default;
  // "1": ask for a notice before every print that shows one.
  virtual QString promptNoticeOnPrint() const = 0;
  virtual QString feeNameTv() const = 0;
  virtual QString feeNameOther() const = 0;
  virtual QStringList customFeeNames() const = 0;  // six
  virtual QStringList meterNames() const = 0;      // hot water, cold water, electricity, gas
  // The four deposits' names (Memo_yj1..Memo_yj4); a name left empty keeps the template's caption.
  virtual QStringList depositNames() const { return {}; }
  // The notice printed in Memo_tz; empty until the notice dialog sets it.
  virtual QString printNotice() const = 0;
  virtual void setPrintNotice(const QString& notice) = 0;
  // The landlord's own company name and telephone, printed on every document.
  virtual QString landlordName() const = 0;
  virtual QString landlordTel() const = 0;
};

struct PrintSettings {
  QString promptNoticeOnPrint;
  QString feeNameTv = QStringLiteral("电视费");
  QString feeNameOther = QStringLiteral("其他费");
  QStringList customFeeNames = {QStringLiteral("费用1"), QStringLiteral("费用2"), QStringLiteral("费用3"),
                                QStringLiteral("费用4"), QStringLiteral("费用5"), QStringLiteral("费用6")};
  QStringList meterNames = {QStringLiteral("热水"), QStringLiteral("冷水"), QStringLiteral("电"),
                            QStringLiteral("燃气")};
  QString printNotice;
  QString landlordName;
  QString landlordTel;
};

class SimplePrintEnvironment final : public PrintEnvironment {
 public:
  SimplePrintEnvironment() = default;
  explicit SimplePrintEnvironment(PrintSettings s) : s_(std::move(s)) {}
  PrintSettings& settings() { return s_; }

  QString promptNoticeOnPrint() const override { return s_.promptNoticeOnPrint; }
  QString feeNameTv() const override { return s_.feeNameTv; }
  QString feeNameOther() const override { return s_.feeNameOther; }
  QStringList customFeeNames() const override { return s_.customFeeNames; }
  QStringList meterNames() const override { return s_.meterNames; }
  QString printNotice() const override { return s_.printNotice; }
  void setPrintNotice(const QString& notice) override { s_.printNotice = notice; }
  QString landlordName() const override { return s_.landlordName; }
  QString landlordTel() const override { return s_.landlordTel; }

 private:
  PrintSettings s_;
};

// Installs the program's environment (the caller keeps ownership); nullptr restores the
// built-in one with default names.
void setPrintEnvironment(PrintEnvironment* env);
PrintEnvironment& printEnvironment();

// One print as a window asks for it.
struct PrintJob {
  QString templateName;            // "bill.frf" (or "report\\bill.frf")
  QHash<QString, QString> memos;   // the window's own named boxes, set after the common ones
  bool noticeDialog = true;        // ask for the notice first when PromptNoticeOnPrint is "1"
  bool captionMemos = true;        // Memo_f1..Memo_f8, Memo_rs, Memo_ls, Memo_db, Memo_mq
  bool noticeMemo = true;          // Memo_tz := the current notice
};

// The common named boxes: Memo_f1/Memo_f2 the TV and other fee names, Memo_f3..Memo_f8 the six
// custom fee names, Memo_rs/Memo_ls/Memo_db/Memo_mq the meter names, each followed by "：";
// Memo_tz the notice; always Memo_comp and Memo_tel the landlord's company name and telephone.
QHash<QString, QString> commonMemos(const PrintEnvironment& env, bool captions, bool notice);

// The notice dialog's rule: "公告：" + the text as typed, or empty when it is blank.
QString noticeText(const QString& typed);

// Loads the job's template, fills its boxes and lays it out over the rows. On a missing or
// unreadable template: nullopt and a message naming the file.
std::optional<PreparedReport> prepareJob(const PrintJob& job, const RowSource& rows,
                                         const PrintEnvironment& env, QString* error);

// The message for an empty print dataset.
inline const QString kNoDataMessage = QStringLiteral("没有数据打印");

}  // namespace report
