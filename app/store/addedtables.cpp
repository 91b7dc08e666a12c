/*
 * Runs add and the search index's follow-up in one write block, so both are committed together.
 */
#include "store/addedtables.h"

#include "store/searchindex.h"

namespace AddedTables {

void prepare(sqlite::Database &db, const std::function<bool()> &isCurrent, const std::function<void()> &add)
{
    if (db.isReadOnly() || isCurrent())
        return;
    sqlite::WriteBlock block(db);
    // Asked before add() changes the schema.
    const bool indexCurrent = SearchIndex::isCurrent(db);
    add();
    if (indexCurrent)
        SearchIndex::tablesAdded(db);
    block.commit();
}

} // namespace AddedTables
