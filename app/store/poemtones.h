#pragma once

#include "store/records.h"
#include "store/sqlite.h"

#include <QString>

#include <optional>

// The tones the importer found for its poems, in a table of their own:
//   poem_tones  poem (the poem's id), tones (Tones' symbols, one per code
//               point of the poem's text)
// A catalogue without the table has no tones; nothing creates it but an
// import. A poem's tones hold only for the text they were found for, so
// whatever changes or removes that text drops them in the same write.
namespace PoemTones {

// Adds the table; run inside the caller's transaction.
void createTable(sqlite::Database &db);
bool isKept(sqlite::Database &db);

// The poem's tones, when the catalogue has them and they still fit its
// text (as many symbols as the text has code points).
std::optional<QString> read(sqlite::Database &db, CatalogueId poemId, const QString &text);
// Drops the poem's tones, inside the caller's write; nothing without the table.
void forget(sqlite::Database &db, CatalogueId poemId);

// The same for the many poems of one write (an author's delete): looks for
// the table and prepares its statement once.
class Forgetter
{
public:
    explicit Forgetter(sqlite::Database &db);
    void forget(CatalogueId poemId);

private:
    std::optional<sqlite::Statement> m_drop;
};

} // namespace PoemTones
