#pragma once

#include "store/records.h"
#include "store/sqlite.h"

#include <QList>
#include <QString>

// The search as one plain LIKE statement without the search index, reading
// only the ids the list needs: the yardstick bench-search holds the
// program's search against.
namespace PlainSearch {

QList<CatalogueId> searchPoems(sqlite::Database &db, SearchMode mode, const QString &text);

} // namespace PlainSearch
