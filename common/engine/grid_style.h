#pragma once
#include <QString>
#include <QtGlobal>

// A grid content style: background and text colour, given as Windows colour values
// (0x00BBGGRR) as stored; rgb() gives 0xRRGGBB.
struct GridStyle {
  QString name;
  quint32 windowsColor;
  quint32 windowsTextColor;
  static quint32 toRgb(quint32 windowsColor) {
    return ((windowsColor & 0xFF) << 16) | (windowsColor & 0xFF00) | ((windowsColor >> 16) & 0xFF);
  }
  quint32 rgb() const { return toRgb(windowsColor); }
  quint32 textRgb() const { return toRgb(windowsTextColor); }
};
