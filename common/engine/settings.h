#pragma once
#include <QList>
#include <QString>
#include <utility>

#include "common/engine/app_state.h"

namespace db {
class Query;
}

// The program directory with its trailing separator: AppDir() + "fw.mdb".
QString AppDir();

// Reads login.ini (section login1) and fields.ini (section Ffield) of the directory into the
// settings through the class library's ini functions. An empty glc becomes "总公司" and is
// written back (a failed write shows its plain message and the run goes on); an empty is_rzsf
// reads as "1".
void LoadFileSettings(Settings& settings, const QString& appDir);

// A new installation's fields.ini (section Ffield): common names of the meters, fees, deposits
// and house devices, so that no list shows 费用1 to 费用6. Written only when the file is
// missing; true when it was written.
bool InstallDefaultFieldNames(const QString& appDir);

// Copies the current row of the settings dataset (select * from cs) into the settings with
// their defaults. An empty table reads as every column empty; a missing column throws db::Error.
void LoadSettingsRow(Settings& settings, const db::Query& cs);

// The save of the basic settings, after the settings window wrote its values into the row
// (insert or edit state): an empty ClientFlag and the empty reading and alarm columns get their
// defaults, then the row is posted. Throws db::Error (the row stays in its edit). lodgehome
// gives every empty price and threshold 0; lodgedesk has its own defaults for two of them.
void SaveSettingsRow(db::Query& cs, ProductKind product = ProductKind::Desk);
// Writes the display names into fields.ini (section Ffield) and the switches, "1" or "0", into
// login.ini (section login1) of the directory, in the order given. A failed write shows its own
// message and the others are still written.
void WriteSettingsFiles(const QString& appDir, const QList<std::pair<QString, QString>>& names,
                        const QList<std::pair<QString, bool>>& switches);

// The message of a failed ini write.
inline const QString kIniWriteError = QStringLiteral("写InI文件错误，请查看输入信息是否正确！");
