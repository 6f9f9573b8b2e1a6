/*
 * Picks this program's entries out of the shared TclassNameChange table and supplies their display
 * texts and shortcuts. Functions selects by code, while the title and shortcut maps are keyed by
 * action name. Both maps are built on first use and returned by reference.
 */
#include "lodgehome/engine/home_functions.h"

#include <algorithm>

namespace home {

std::vector<FunctionEntry> Functions() {
  static const int kCodes[] = {1,   2,   4,   5,   9,   10,  11,  13,  14,  17,  18,  19,  22,  26,  27,  28,  35,  40,
                               41,  42,  43,  52,  53,  66,  68,  81,  83,  84,  87,  90,  100, 109, 110, 111, 112, 113,
                               115, 116, 119, 160, 176, 177, 190, 191, 192, 193, 196, 197, 199, 200, 201, 203, 204, 300,
                               305};
  std::vector<FunctionEntry> rows;
  // Walks the shared table, not the code list, so the rows keep the table's order and a code
  // absent there adds nothing.
  for (const FunctionEntry& e : TclassNameChange::Table())
    if (std::find(std::begin(kCodes), std::end(kCodes), e.code) != std::end(kCodes)) rows.push_back(e);
  return rows;
}

QString ActionCaption(const FunctionEntry& e) {
  static const int kCaptioned[] = {17, 35, 52, 53, 84, 160, 203};
  const bool captioned = std::find(std::begin(kCaptioned), std::end(kCaptioned), e.code) != std::end(kCaptioned);
  // An override wins whatever the code. Otherwise a listed code shows its caption, or its title
  // when the caption is null; other codes show the title.
  if (const auto own = TitleOverrides().find(QLatin1String(e.action)); own != TitleOverrides().end()) return own->second;
  return QString::fromUtf8(captioned && e.caption ? e.caption : e.title);
}

const std::map<QString, QString>& TitleOverrides() {
  static const std::map<QString, QString> titles = {{QStringLiteral("act_kzt"), QStringLiteral("控制台")},
                                                    {QStringLiteral("act_cwjz"), QStringLiteral("错误纠正")}};
  return titles;
}

const std::map<QString, QString>& Shortcuts() {
  static const std::map<QString, QString> keys = {
      {QStringLiteral("act_client_fw"), QStringLiteral("Ctrl+F")},
      {QStringLiteral("act_client_into"), QStringLiteral("Ctrl+R")},
      {QStringLiteral("act_sf_cb"), QStringLiteral("F2")},
      {QStringLiteral("act_sf"), QStringLiteral("Ctrl+M")},
      {QStringLiteral("act_databack"), QStringLiteral("Ctrl+B")},
  };
  return keys;
}

}  // namespace home
