#pragma once

#include "store/records.h"

#include <optional>

// Reads and writes the catalogue in rows, on CatalogueConnection. Each call
// runs its queries through the result-set slots as the forms' own walks do
// and closes them before it returns; a failure is a DatabaseError.
namespace CatalogueStore {

QList<Era> Eras();
QList<Author> Authors();
QList<Author> EraAuthors(CatalogueId eraId);
// The same for an era's id as the catalogue holds it (Era::key), which
// matches by value: "7" finds the authors of era 7 however either is kept.
QList<Author> EraAuthors(const QString &eraKey);
QList<PoemTitle> AuthorPoems(CatalogueId authorId);
QList<PoemTitle> Favourites();
// The same lists as ids only, which is what a long list keeps; a poem
// without a title ends the list there with an error, as reading its title
// would.
QList<CatalogueId> AuthorPoemIds(CatalogueId authorId);
QList<CatalogueId> FavouriteIds();
// The titles of the poems, in their order, for the rows a list shows: a poem
// that is gone, or has no title, reads as empty.
QStringList PoemTitles(const QList<CatalogueId> &poemIds);
std::optional<Poem> ReadPoem(CatalogueId poemId);
// The author's first biography row, if any.
std::optional<QString> Biography(CatalogueId authorId);

// Appends the poems whose column contains the text ("%" and "_" typed by the
// user keep their meaning), in the order of the LIKE queries of the query
// catalogue. On a catalogue kept in simplified characters the text is first
// converted from traditional ones. Uses the search index when the catalogue
// carries a current one. On an error the hits so far stay in hits and the
// error is raised.
void SearchPoems(SearchMode mode, const QString &text, QList<CatalogueId> &hits);
void SearchPoems(SearchMode mode, const QString &text, QList<PoemTitle> &hits);
// Whether a search text is longer than the plain LIKE query accepts (its
// pattern is limited to 50,000 bytes of UTF-8), so that no search for it
// can be answered.
bool SearchTextTooLong(const QString &text);
// The same search run as the plain LIKE queries, without the index and
// without converting the text.
void SearchPoemsWithLike(SearchMode mode, const QString &text, QList<CatalogueId> &hits);

bool PoemTitleExists(const QString &title);
bool AuthorNameExists(const QString &name);
bool EraNameExists(const QString &name);

// What a write to one poem, named by its id, did. A catalogue made by hand
// may give one id to several poems; a list item, which knows its poem by id
// only, cannot tell which of them it stands for, so such a write changes
// none of them. True only when the poem was changed.
struct PoemChange
{
    enum Outcome { Done, Missing, NotUnique };
    Outcome outcome = Missing;

    explicit operator bool() const { return outcome == Done; }
    bool notUnique() const { return outcome == NotUnique; }
};

// Marks or unmarks a favourite.
PoemChange SetFavourite(CatalogueId poemId, bool favourite);
PoemChange DeletePoem(CatalogueId poemId);
// The author and all of the author's poems, all or nothing; the biography stays.
void DeleteAuthor(CatalogueId authorId);

// A new poem takes the default of fav.
CatalogueId AddPoem(CatalogueId authorId, const QString &title, const QString &text, const QString &notes);
// Rewrites title, text and notes.
PoemChange UpdatePoem(CatalogueId poemId, const QString &title, const QString &text, const QString &notes);
// The author and a biography (also an empty one) unless one exists for the
// new id, all or nothing. Returns the new author's id.
CatalogueId AddAuthor(CatalogueId eraId, const QString &name, const QString &biography);
CatalogueId AddEra(const QString &name);

// As AddPoem, AddAuthor and AddEra, unless a poem of that title (an author,
// an era of that name) is there already: then nothing is written and the
// result is empty. The test and the write are one transaction that holds
// the write lock from its start, so that two copies of the program adding
// the same name at once cannot both add it.
std::optional<CatalogueId> AddPoemIfNew(CatalogueId authorId, const QString &title, const QString &text, const QString &notes);
std::optional<CatalogueId> AddAuthorIfNew(CatalogueId eraId, const QString &name, const QString &biography);
// The same under an era given by its id as the catalogue holds it (Era::key).
std::optional<CatalogueId> AddAuthorIfNew(const QString &eraKey, const QString &name, const QString &biography);
std::optional<CatalogueId> AddEraIfNew(const QString &name);

// An id as the design handles it, text; 0 for text that is no id.
CatalogueId idFromText(const QString &id);

} // namespace CatalogueStore
