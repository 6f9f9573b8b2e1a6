#pragma once
// What a document downloaded from the head office does to its house's balance.
#include <QString>

#include "common/engine/app_state.h"

namespace db {
class Connection;
class Query;
}  // namespace db

namespace bill {

// A downloaded bill ("cb") or extra fee ("bfy") replaced its local copy (`local`, empty when there
// was none): the stay's house, and the open bill that brought the document's balance in, move by
// the change of what the document moved the stay by (yskye - up_yskye of a paid bill or a fee),
// as a correction moves them: the stay's current house after room changes, nothing for a stay
// that ended. The document keeps the local copy's record of the bills that brought its balance in
// (close_seq), its mark of a deleted check-in (stay_deleted) and, for a bill, whether it still
// counts to its house's current stay (istrue); one that arrives closed brings its balance into the
// bills made after it only, as a payment does. A bill paid before or after the download renews its
// stay's terms from the documents (ApplyStayTerms; lodgedesk's dates when the bill's dates or its
// payment changed).
// Other tables change nothing. Run inside the download's transaction; throws db::Error.
void MoveForDownloadedDocument(db::Connection& c, const QString& table, const db::Query& local,
                               const db::Query& downloaded, bool roundToYuan, ProductKind product);

}  // namespace bill
