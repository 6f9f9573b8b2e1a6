#pragma once
// Upload of one money document to the head office: the head office's copy is replaced by a fresh
// copy of the local row, and the local document is then locked as uploaded. No widgets: the
// ledger window passes the selected line and shows what comes back.
#include <QString>

namespace db {
class Connection;
}
namespace remote {
class Connection;
}

// The ledger line to upload.
struct UploadLine {
  QString docNo;   // dh
  QString office;  // glc, empty when NULL
  QString lock;    // js_man
};

struct UploadContext {
  remote::Connection& link;  // connected when needed and left open
  db::Connection& db;
  QString branch;
  QString address;   // login.ini server_ip
  QString portText;  // login.ini dk
};

// The upload did not store the document at the head office, or did not lock it here: the
// message to show. Refusals come before anything is sent.
struct UploadError {
  QString message;
};

// The local table of a document number by its prefix (case-sensitive); empty for none.
QString UploadTableOf(const QString& docNo);

// Uploads the line's document and locks it locally (js_man "上传", js_date now). Returns
// "上传成功！" (with a note when only the closing log line failed); throws UploadError.
QString UploadDocument(UploadContext& c, const UploadLine& line);
