#pragma once

#include "store/poemfilter.h"
#include "store/records.h"

#include <functional>
#include <optional>

// Reads and writes the catalogue in rows, on CatalogueConnection. Each call
// runs its queries through the result-set slots as the forms' own walks do
// and closes them before it returns; a failure is a DatabaseError.
namespace CatalogueStore {

QList<Era> eras();
QList<Author> authors();
// The same as eras() and authors(), read in one go: the start-up's tree
// reads every author, and by name each of their fields cost more than the
// rest of the tree.
CatalogueTree catalogueTree();
QList<Author> eraAuthors(CatalogueId eraId);
// The same for an era's id as the catalogue holds it (Era::key), which
// matches by value: "7" finds the authors of era 7 however either is kept.
QList<Author> eraAuthors(const QString &eraKey);
QList<PoemTitle> authorPoems(CatalogueId authorId);
QList<PoemTitle> favourites();
// The same lists as ids only, which is what a long list keeps; a poem
// without a title ends the list there with an error, as reading its title
// would.
QList<CatalogueId> authorPoemIds(CatalogueId authorId);
QList<CatalogueId> favouriteIds();
// The titles of the poems, in their order, for the rows a list shows: a poem
// that is gone, or has no title, reads as empty.
QStringList poemTitles(const QList<CatalogueId> &poemIds);
std::optional<Poem> readPoem(CatalogueId poemId);
// The poem's tones (Tones' symbols, one per code point of its text), when
// the catalogue has them for its text as it is now.
std::optional<QString> poemTones(CatalogueId poemId);
// The poems of those ids, in that order, each with its author's and era's
// names, read in one transaction with one prepared statement each for the
// poems and their authors: a few hundred ids at a time is how an export
// walks the whole catalogue. A poem that is gone is left out.
QList<NamedPoem> readPoems(const QList<CatalogueId> &poemIds);
// The author of that id (the first, should a hand-made catalogue hold several).
std::optional<Author> author(CatalogueId authorId);
// The author's first biography row, if any.
std::optional<QString> biography(CatalogueId authorId);

// Appends the poems whose column contains the text ("%" and "_" typed by the
// user keep their meaning), in the order of the LIKE queries of the query
// catalogue. On a catalogue kept in simplified characters the text is first
// converted from traditional ones. Uses the search index when the catalogue
// carries a current one. On an error the hits so far stay in hits and the
// error is raised.
void searchPoems(SearchMode mode, const QString &text, QList<CatalogueId> &hits);
void searchPoems(SearchMode mode, const QString &text, QList<PoemTitle> &hits);
// Whether a search text is longer than the plain LIKE query accepts (its
// pattern is limited to 50,000 bytes of UTF-8), so that no search for it
// can be answered.
bool searchTextTooLong(const QString &text);
// The same search run as the plain LIKE queries, without the index and
// without converting the text.
void searchPoemsWithLike(SearchMode mode, const QString &text, QList<CatalogueId> &hits);

bool poemTitleExists(const QString &title);
bool authorNameExists(const QString &name);
bool eraNameExists(const QString &name);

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
PoemChange setFavourite(CatalogueId poemId, bool favourite);
PoemChange deletePoem(CatalogueId poemId);
// The author and all of the author's poems, all or nothing; the biography stays.
void deleteAuthor(CatalogueId authorId);

// A delete the catalogue keeps: the poem, or the author with their poems,
// that undoLastDelete() brings back.
struct KeptDelete
{
    enum Kind { Poem, Author };
    Kind kind = Poem;
    CatalogueId id = 0; // the poem's or the author's
    CatalogueId authorId = 0; // the author, also of the poem
    QString name; // the poem's title or the author's name as it was; empty if it had none
};
// The delete the next undo brings back; none when nothing is kept.
std::optional<KeptDelete> lastDelete();

struct UndoneDelete
{
    enum Outcome { Done, NothingKept, IdTaken };
    Outcome outcome = NothingKept;
    KeptDelete what;
    // Done: the poems put back, in the order they are listed in.
    QList<CatalogueId> poems;
    // IdTaken: the id another row holds now, and whether that is a poem's.
    CatalogueId takenId = 0;
    bool takenByPoem = false;
    QString takenName; // the title or name of the kept row with that id
};
// Puts the rows of the latest kept delete back as they were (ids, favourite
// marks, the order of the lists) and forgets it, in one transaction with
// the search index's upkeep. Where another row holds one of their ids by
// now, changes nothing and says which.
UndoneDelete undoLastDelete();

// A new poem takes the default of fav.
CatalogueId addPoem(CatalogueId authorId, const QString &title, const QString &text, const QString &notes);
// Rewrites title, text and notes.
PoemChange updatePoem(CatalogueId poemId, const QString &title, const QString &text, const QString &notes);
// The author and a biography (also an empty one) unless one exists for the
// new id, all or nothing. Returns the new author's id.
CatalogueId addAuthor(CatalogueId eraId, const QString &name, const QString &biography);
CatalogueId addEra(const QString &name);

// As addPoem, addAuthor and addEra, unless a poem of that title (an author,
// an era of that name) is there already: then nothing is written and the
// result is empty. The test and the write are one transaction that holds
// the write lock from its start, so that two copies of the program adding
// the same name at once cannot both add it.
std::optional<CatalogueId> addPoemIfNew(CatalogueId authorId, const QString &title, const QString &text, const QString &notes);
std::optional<CatalogueId> addAuthorIfNew(CatalogueId eraId, const QString &name, const QString &biography);
// The same under an era given by its id as the catalogue holds it (Era::key).
std::optional<CatalogueId> addAuthorIfNew(const QString &eraKey, const QString &name, const QString &biography);
std::optional<CatalogueId> addEraIfNew(const QString &name);

// A poem of the catalogue picked at random: pick is given the first and the
// last row of the poems (both included) and names a row between them; the
// poem is the one at that row or, where that row is gone, the next one. Two
// lookups however many poems there are. Nothing for a catalogue without
// poems.
using RowPick = std::function<qint64(qint64 first, qint64 last)>;
std::optional<CatalogueId> randomPoem(const RowPick &pick);
// The same among the best-known poems only: pick names a place between 0
// and the last of the most famous (at most famous of them). Where the
// catalogue knows the fame of no poem, any poem as above.
std::optional<CatalogueId> randomPoem(const RowPick &pick, qint64 famous);

// The advanced search: the ids of the poems that meet every condition of the
// filter, in catalogue order or, by fame, the best-known first (poems the
// catalogue knows no fame for follow in catalogue order). The same texts as
// searchPoems, never an error for an odd text; an era or author that is gone
// gives no rows.
QList<CatalogueId> findPoems(const PoemFilter &filter);
// The rows the advanced search's results show, for those ids in that order;
// a poem that is gone is left out.
QList<FoundPoem> foundPoems(const QList<CatalogueId> &poemIds);
// Author names that start with the prefix, for completion, at most limit.
QStringList authorNamesStarting(const QString &prefix, int limit);
// The tunes of the catalogue's 词, the most used first.
QStringList tunes();
// A search text as the search compares it with the catalogue: converted to
// the script the catalogue keeps its texts in.
QString searchTextAsKept(const QString &text);

// What restoring a backup did.
struct RestoredBackup
{
    enum Outcome { Done, Refused, NotSaved };
    Outcome outcome = Refused;
    // Refused: why the file is no catalogue; NotSaved: why the catalogue as
    // it was could not be copied first.
    QString reason;
    int number = 0; // NotSaved: the error's number
    QString savedAs; // Done: the copy of the catalogue as it was
};
// Puts the whole catalogue back as the file at path holds it, a backup
// (Backups::list) or any other copy of a catalogue: first copies the
// catalogue as it is (Backups::saveBeforeRestore), then copies the file in
// with SQLite's backup, which holds the write lock throughout and lands
// whole or not at all. A file that is not a whole catalogue is refused and
// nothing changes; so is the catalogue's own file.
RestoredBackup restoreBackup(const QString &path);

// An id as the design handles it, text; 0 for text that is no id.
CatalogueId idFromText(const QString &id);

} // namespace CatalogueStore
