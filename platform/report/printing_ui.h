#pragma once
// The printing convention as the windows call it: rows of the print dataset, the template and
// the named boxes in; the notice asked for when the settings say so; the shared preview shown.
#include "platform/report/printing.h"
#include "platform/report/query_source.h"

namespace report {

// Shows "没有数据打印" for an empty dataset and a missing or unreadable template's message;
// true when the preview was shown.
bool printDocument(const PrintJob& job, const RowSource& rows);
inline bool printDocument(const PrintJob& job, const db::Query& query) {
  return printDocument(job, QueryRowSource(query));
}

}  // namespace report
