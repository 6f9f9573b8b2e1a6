#pragma once
#include <QString>

#include "cs_library/csAllClass.h"

// Short names for the class library's private-profile ini functions.
namespace profile {

inline QString readString(const QString& file, const QString& section, const QString& key) {
  return GetAllClass().FileBase.ReadIniString(file, section, key);
}

inline bool writeString(const QString& file, const QString& section, const QString& key,
                        const QString& value) {
  return GetAllClass().FileBase.WriteIniString(file, section, key, value);
}

}  // namespace profile
