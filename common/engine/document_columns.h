#pragma once
// The columns of a document row that travel between this branch and the head office, by how
// they are read: as text (numbers included), as yes/no and as date and time.
#include <QStringList>

struct DocumentColumns {
  QStringList text, yesNo, dateTime;
  bool stampOffice = true;      // expand30 for baseinfo, glc elsewhere
  bool stampReview = true;      // downloads: js_man "总公司", js_date now
  bool stampUploadMark = true;  // downloads: is_scxz true, scxz_rq now
};

// "field1..6" stands for field1 to field6.
QStringList ColumnNames(const char* list);

const DocumentColumns& BaseinfoColumns();
const DocumentColumns& ClientIntoColumns();
const DocumentColumns& BfyColumns();
// A downloaded bill keeps the head office's approver (js_man, js_date).
const DocumentColumns& CbColumns();
const DocumentColumns& TfColumns();
