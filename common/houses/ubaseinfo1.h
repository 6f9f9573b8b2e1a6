#pragma once
// The second base-data editor's kinds and commands without the window: the office records of
// principals, safety inspections, renovation deposits, client changes, announcements and service
// companies (baseinfo), and of work requests, weekly reports, leader tasks and contact sheets
// (baseinfo1, with its own id sequence).
#include <QString>
#include <vector>

#include "common/houses/baseinfo_pages.h"

namespace Baseinfo1Code {
inline constexpr int Principal = 190;
inline constexpr int SafetyInspection = 191;
inline constexpr int RenovationDeposit = 19;
inline constexpr int ClientChange = 204;
inline constexpr int Announcement = 160;
inline constexpr int WorkRequest = 176;
inline constexpr int WeeklyReport = 192;
inline constexpr int WeeklyReportView = 193;
inline constexpr int LeaderTask = 196;
inline constexpr int ContactSheet = 199;
inline constexpr int ServiceCompany = 100;
}  // namespace Baseinfo1Code

// The kinds in page order; nullptr for a code the window does not serve.
const std::vector<RecordKind>& Baseinfo1Kinds();
const RecordKind* Baseinfo1KindOf(int code);

// The principal's safety officer (安全负责人): a text column of the principal row.
inline const QString kSafetyOfficerColumn = QStringLiteral("expand26");
// The leader's comment on a weekly report, editable on the view page while browsing.
inline const QString kLeaderCommentColumn = QStringLiteral("memo5");

// The three-section template of a new weekly report (lines ended by CR LF).
QString WeeklyReportTemplate();

// A new row in the kind's dataset: the id from the table's own sequence, the flag and the
// kind's defaults (dates today, the operator as author, the weekly template).
void AddBaseinfo1(DataModule& dm, const RecordKind& kind, db::Query& dataset);

// True when the current row may be edited or deleted: an approved work request may not
// ("该工作已经审批,不能进行修改!").
bool MayChangeBaseinfo1(const RecordKind& kind, const db::Query& dataset);

// The save: the data right, the required fields, the post with its audit row. True when saved.
bool SaveBaseinfo1(DataModule& dm, const RecordKind& kind, db::Query& dataset);

// The delete's checks before the record controller's delete: the data right and approved work
// requests.
bool MayDeleteBaseinfo1(DataModule& dm, const RecordKind& kind, const db::Query& dataset);
