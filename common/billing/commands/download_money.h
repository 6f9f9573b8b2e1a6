#pragma once
// What a document downloaded from the head office does to its house's balance.
#include <QString>

namespace db {
class Connection;
class Query;
}  // namespace db

namespace bill {

// A downloaded bill ("cb") or extra fee ("bfy") replaced its local copy (`local`, empty when there
// was none): the house's balance, and the open bill that brought the document's balance in, move
// by the change of what the document left owing to the house's current stay (yskye - up_yskye of a
// paid bill or a fee of the current stay, 0 otherwise), as a correction moves them. Other tables
// change nothing. Run inside the download's transaction; throws db::Error.
void MoveForDownloadedDocument(db::Connection& c, const QString& table, const db::Query& local,
                               const db::Query& downloaded, bool roundToYuan);

}  // namespace bill
