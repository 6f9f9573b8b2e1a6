#pragma once
// The clerk's part of a batch reading, done by the workbook library: every current reading of
// the written sheet set a little above its previous one, and the sheet written back.
#include <QList>
#include <QStringList>
#include <QVariant>

#include "platform/office/workbook.h"

inline void FillInReadingSheet(const QString& sheet) {
  QList<office::Sheet> sheets;
  office::readXlsx(sheet, &sheets);
  QList<QVariantList> rows = sheets.first().rows;
  QStringList headers;
  for (const QVariant& v : rows.takeFirst()) headers << v.toString();
  for (QVariantList& row : rows)
    for (int col = 4; col <= 10; col += 2) row[col] = row[col - 1].toDouble() + col;
  office::writeXlsx(sheet, headers, rows);
}
