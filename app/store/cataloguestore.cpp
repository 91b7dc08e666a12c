#include "store/cataloguestore.h"

#include "store/backups.h"
#include "store/catalogue.h"
#include "store/databaseerror.h"
#include "store/deletehistory.h"
#include "store/poemforms.h"
#include "store/poemtones.h"
#include "store/searchindex.h"
#include "store/simplifier.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <sqlite3.h>
#include <utility>

namespace CatalogueStore {

namespace {

// Column names, spelled once.
const QString kId = QStringLiteral("id");
const QString kEraName = QStringLiteral("niandai");
const QString kAuthorName = QStringLiteral("zz");
const QString kAuthorEra = QStringLiteral("niandaiid");
const QString kAuthorRef = QStringLiteral("zzid");
const QString kTitle = QStringLiteral("Title");
const QString kText = QStringLiteral("Text");
const QString kNotes = QStringLiteral("js");
const QString kFavourite = QStringLiteral("fav");
const QString kPoemTable = QStringLiteral("shici");

QString idText(CatalogueId id)
{
    return QString::number(id);
}

std::unique_ptr<Recordset> &open(std::unique_ptr<Recordset> &slot, const Query &query)
{
    slot = OpenRecordset(*CatalogueConnection, query);
    return slot;
}

// Walks a query in the shared slot, reading each row with read.
template<typename Row, typename Read> QList<Row> readAll(const Query &query, Read read)
{
    QList<Row> rows;
    auto &rs = open(SharedRecordset, query);
    for (; !rs->Eof(); rs->MoveNext())
        rows.append(read(*rs));
    rs->Close();
    return rows;
}

void appendPoemTitles(Recordset &rs, QList<PoemTitle> &titles)
{
    for (; !rs.Eof(); rs.MoveNext())
        titles.append({idFromText(rs.text(kId)), rs.text(kTitle)});
}

// The ids of a query's rows, in its order, reading nothing else: a list of
// all the poems costs its ids, not its titles.
QList<CatalogueId> queryIds(sqlite::Statement &statement, const QVariant &value)
{
    statement.reset();
    if (value.isValid())
        statement.bind(1, value);
    // Row id and id, put in the order the rows were added.
    QList<std::pair<qint64, CatalogueId>> rows;
    while (statement.step())
        rows.append({statement.integer(0), statement.integer(1)});
    statement.reset();
    if (!std::is_sorted(rows.cbegin(), rows.cend()))
        std::sort(rows.begin(), rows.end());
    QList<CatalogueId> ids;
    ids.reserve(rows.size());
    for (const auto &row : std::as_const(rows))
        ids.append(row.second);
    return ids;
}

QList<CatalogueId> queryIds(const Query &query)
{
    auto statement = CatalogueConnection->prepare(query.idSql());
    return queryIds(statement, query.compare == Query::Compare::None ? QVariant() : query.value);
}

// What a list of poems needs to know of the catalogue: whether its search
// index is current, the script its texts are kept in, the poems that have no
// title, and which of the poems' id columns convert an id to their own form
// (so that an id list reads them by a plain comparison). Finding out takes
// several statements, more than a short search takes, so the answer is kept
// until the file changes.
struct CatalogueFacts
{
    bool indexed = false;
    Catalogue::Script script = Catalogue::Script::Unknown;
    QList<CatalogueId> untitled;
    QStringList convertingIdColumns;

    // The query by a plain comparison where its column converts ids.
    Query plain(const Query &query) const
    {
        const bool converts = query.table == kPoemTable && convertingIdColumns.contains(query.column, Qt::CaseInsensitive);
        return converts ? query.withPlainId() : query;
    }
};

CatalogueFacts readFacts(sqlite::Database &db)
{
    CatalogueFacts facts;
    facts.indexed = SearchIndex::isCurrent(db);
    facts.script = Catalogue::script(db);
    facts.untitled = facts.indexed ? SearchIndex::poemsWithoutTitle(db) : queryIds(Queries::poemsWithoutTitle());
    for (const QString &column : {kId, kAuthorRef}) {
        if (Catalogue::convertsIds(db, kPoemTable, column))
            facts.convertingIdColumns << column;
    }
    return facts;
}

// Call inside a transaction, so that the facts hold for what it reads next.
CatalogueFacts catalogueFacts()
{
    sqlite::Database &db = *CatalogueConnection;
    // A write under way changes the file only when it commits: what it has
    // changed so far is read afresh.
    if (db.isWriting())
        return readFacts(db);
    struct Kept
    {
        quint64 connection = 0;
        quint32 version = 0;
        CatalogueFacts facts;
    };
    static Kept kept;
    const quint32 version = db.dataVersion();
    if (kept.connection != db.serial() || kept.version != version)
        kept = Kept {db.serial(), version, readFacts(db)};
    return kept.facts;
}

// Appends the poems as a list once read them, title by title: a poem without
// a title ends the list before it with the error that reading it raised.
void appendListable(QList<CatalogueId> poems, QList<CatalogueId> &list, const CatalogueFacts &facts)
{
    const QList<CatalogueId> &untitled = facts.untitled;
    const auto missing = std::find_if(
        poems.cbegin(), poems.cend(), [&](CatalogueId id) { return std::binary_search(untitled.begin(), untitled.end(), id); });
    const qsizetype listable = missing - poems.cbegin();
    const bool whole = listable == poems.size();
    if (list.isEmpty() && whole)
        list = std::move(poems); // the whole list, shared rather than copied
    else
        list.append(poems.first(listable));
    if (!whole)
        throw DatabaseError::invalidUseOfNull(kPoemTable, kTitle);
}

QList<CatalogueId> listable(const Query &query)
{
    sqlite::Savepoint read(*CatalogueConnection);
    const CatalogueFacts facts = catalogueFacts();
    QList<CatalogueId> list;
    appendListable(queryIds(facts.plain(query)), list, facts);
    read.release();
    return list;
}

// The search text as the catalogue is written: converted to simplified
// characters where its importer converted its texts.
QString inCatalogueScript(const QString &text, const CatalogueFacts &facts)
{
    return facts.script == Catalogue::Script::Simplified ? Simplifier::toSimplified(text) : text;
}

// The write lock for one of the program's writes, taken once the day's
// backup is there (the first write of a day makes it). Takes the write lock
// first, so a write waits for another copy of the program instead of
// failing when it turns from reading to writing.
class Write : public sqlite::WriteBlock
{
public:
    explicit Write(sqlite::Database &db)
        : sqlite::WriteBlock(backedUp(db))
    {
    }

private:
    static sqlite::Database &backedUp(sqlite::Database &db)
    {
        Backups::beforeWrite(db);
        return db;
    }
};

// A write to the poems or authors and the upkeep of their forms and of the
// search index after it (which keeps the index's log short), as one transaction: a write that
// fails in either part leaves nothing behind, so the error that ends the
// program never stands for a write that is there after all.
class IndexedWrite
{
public:
    explicit IndexedWrite(sqlite::Database &db)
        : m_block(db)
    {
    }

    void commit()
    {
        sqlite::Database &db = *CatalogueConnection;
        PoemForms::catchUp(db);
        PoemForms::keepCurrentThrough(db, [&db] { SearchIndex::maintain(db); });
        m_block.commit();
    }

private:
    Write m_block;
};

void appendTitled(const QList<CatalogueId> &ids, QList<PoemTitle> &list)
{
    const QStringList titles = poemTitles(ids);
    for (qsizetype i = 0; i < ids.size(); ++i)
        list.append({ids.at(i), titles.at(i)});
}

QList<PoemTitle> titlesOf(const Query &query)
{
    QList<PoemTitle> titles;
    auto &rs = open(SharedRecordset, query);
    appendPoemTitles(*rs, titles);
    rs->Close();
    return titles;
}

Author readAuthor(const Recordset &rs)
{
    return {idFromText(rs.text(kId)), rs.text(kAuthorName), idFromText(rs.text(kAuthorEra))};
}

bool exists(const Query &query)
{
    auto &rs = open(SharedRecordset, query);
    const bool found = !rs->Eof();
    rs->Close();
    return found;
}

// Runs change on the poem of the id when it is the only one of that id, as
// one write.
template<typename Change> PoemChange changePoem(CatalogueId poemId, Change change)
{
    Write block(*CatalogueConnection);
    const Query query = Queries::poem(idText(poemId));
    auto &found = open(SharedRecordset, query);
    int rows = 0;
    for (; !found->Eof() && rows < 2; found->MoveNext())
        ++rows;
    found->Close();
    if (rows != 1)
        return {rows == 0 ? PoemChange::Missing : PoemChange::NotUnique};
    auto &rs = open(SharedRecordset, query);
    change(*rs);
    rs->Close();
    block.commit();
    return {PoemChange::Done};
}

// Keeps the current row in the delete, then deletes it.
void keepAndDelete(Recordset &rs, DeleteHistory::Keeper &keeper, DeleteHistory::Table table)
{
    keeper.keep(table, rs.rowId());
    rs.Delete();
}

// The adds below, inside the caller's write.
CatalogueId insertPoem(CatalogueId authorId, const QString &title, const QString &text, const QString &notes)
{
    auto &rs = open(SharedRecordset, Queries::poemByTitle(title));
    rs->AddNew();
    rs->setField(kAuthorRef, idText(authorId));
    rs->setField(kTitle, title);
    rs->setField(kText, text);
    rs->setField(kNotes, notes);
    rs->Update();
    rs->Close();
    return CatalogueConnection->lastInsertRowId();
}

CatalogueId insertAuthor(const QString &eraKey, const QString &name, const QString &biography)
{
    auto &author = open(SharedRecordset, Queries::authorByName(name));
    author->AddNew();
    author->setField(kAuthorEra, eraKey);
    author->setField(kAuthorName, name);
    author->Update();
    author->Close();
    const CatalogueId id = CatalogueConnection->lastInsertRowId();

    auto &existing = open(SharedRecordset, Queries::biography(idText(id)));
    if (existing->Eof()) {
        existing->AddNew();
        existing->setField(kAuthorRef, idText(id));
        existing->setField(kText, biography);
        existing->Update();
    }
    existing->Close();
    return id;
}

CatalogueId insertEra(const QString &name)
{
    auto &rs = open(SharedRecordset, Queries::eraByName(name));
    rs->AddNew();
    rs->setField(kEraName, name);
    rs->Update();
    rs->Close();
    return CatalogueConnection->lastInsertRowId();
}

// Runs add unless the query finds a row, in one write that began with the
// write lock (Block: IndexedWrite or Write).
template<typename Block, typename Add> std::optional<CatalogueId> addIfNew(const Query &existing, Add add)
{
    Block write(*CatalogueConnection);
    if (exists(existing))
        return std::nullopt;
    const CatalogueId id = add();
    write.commit();
    return id;
}

} // namespace

CatalogueId idFromText(const QString &id)
{
    bool ok = false;
    const CatalogueId value = id.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

QList<Era> eras()
{
    return readAll<Era>(Queries::allEras(), [](const Recordset &rs) {
        const QString key = rs.text(kId);
        return Era {idFromText(key), rs.text(kEraName), key};
    });
}

QList<Author> authors()
{
    return readAll<Author>(Queries::allAuthors(), readAuthor);
}

namespace {

// idFromText of the column's text, without the text where the value is a
// number or plain digits, as nearly every id is.
CatalogueId idAt(const sqlite::Statement &row, int column)
{
    if (row.type(column) == SQLITE_INTEGER)
        return row.integer(column);
    const QByteArrayView digits = row.utf8(column);
    // Eighteen digits cannot overflow; anything else is read as text.
    if (digits.isEmpty() || digits.size() > 18
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return idFromText(row.text(column));
    CatalogueId id = 0;
    for (const char c : digits)
        id = id * 10 + (c - '0');
    return id;
}

} // namespace

CatalogueTree catalogueTree()
{
    CatalogueTree tree;
    sqlite::Savepoint read(*CatalogueConnection);
    tree.eras = eras();
    auto row = CatalogueConnection->prepare(Queries::allAuthors().sql());
    const int id = row.columnIndex(kId);
    const int name = row.columnIndex(kAuthorName);
    const int era = row.columnIndex(kAuthorEra);
    // A column gone since the catalogue was opened: authors() tells it.
    if (id < 0 || name < 0 || era < 0)
        return {tree.eras, authors()};
    const QString table = Queries::allAuthors().table;
    const auto present = [&](int column, const QString &columnName) {
        if (row.isNull(column))
            throw DatabaseError::invalidUseOfNull(table, columnName);
        return column;
    };
    while (row.step()) {
        const CatalogueId authorId = idAt(row, present(id, kId));
        const QString authorName = row.text(present(name, kAuthorName));
        tree.authors.append({authorId, authorName, idAt(row, present(era, kAuthorEra))});
    }
    read.release();
    return tree;
}

std::optional<Author> author(CatalogueId authorId)
{
    const QList<Author> found = readAll<Author>(Queries::author(idText(authorId)), readAuthor);
    if (found.isEmpty())
        return std::nullopt;
    return found.constFirst();
}

QList<Author> eraAuthors(CatalogueId eraId)
{
    return eraAuthors(idText(eraId));
}

QList<Author> eraAuthors(const QString &eraKey)
{
    return readAll<Author>(Queries::eraAuthors(eraKey), readAuthor);
}

QList<PoemTitle> authorPoems(CatalogueId authorId)
{
    return titlesOf(Queries::authorPoems(idText(authorId)));
}

QList<PoemTitle> favourites()
{
    return titlesOf(Queries::favourites());
}

QList<CatalogueId> authorPoemIds(CatalogueId authorId)
{
    return listable(Queries::authorPoems(idText(authorId)));
}

QList<CatalogueId> favouriteIds()
{
    return listable(Queries::favourites());
}

QStringList poemTitles(const QList<CatalogueId> &poemIds)
{
    QStringList titles;
    titles.reserve(poemIds.size());
    sqlite::Savepoint read(*CatalogueConnection);
    auto poem = CatalogueConnection->prepare(catalogueFacts().plain(Queries::poem(QString())).columnSql(kTitle));
    for (const CatalogueId id : poemIds) {
        poem.reset();
        poem.bind(1, id);
        titles.append(poem.step() ? poem.text(0) : QString());
    }
    poem.reset();
    read.release();
    return titles;
}

std::optional<Poem> readPoem(CatalogueId poemId)
{
    auto &rs = open(PoemRecordset, Queries::poem(idText(poemId)));
    std::optional<Poem> poem;
    if (!rs->Eof()) {
        poem = Poem {idFromText(rs->text(kId)), idFromText(rs->text(kAuthorRef)), rs->textOrEmpty(kTitle), rs->textOrEmpty(kText),
            rs->textOrEmpty(kNotes), rs->isNull(kFavourite) || rs->text(kFavourite) != QStringLiteral("0")};
    }
    rs->Close();
    return poem;
}

QList<NamedPoem> readPoems(const QList<CatalogueId> &poemIds)
{
    QHash<CatalogueId, QString> eraNames;
    for (const Era &era : eras())
        eraNames.insert(era.id, era.name);
    QList<NamedPoem> poems;
    poems.reserve(poemIds.size());
    sqlite::Savepoint read(*CatalogueConnection);
    auto poem = CatalogueConnection->prepare(Queries::poem(QString()).sql());
    const int id = poem.columnIndex(kId);
    const int authorRef = poem.columnIndex(kAuthorRef);
    const int title = poem.columnIndex(kTitle);
    const int text = poem.columnIndex(kText);
    const int notes = poem.columnIndex(kNotes);
    const int favourite = poem.columnIndex(kFavourite);
    const auto textOf = [&poem](int column) { return column < 0 || poem.isNull(column) ? QString() : poem.text(column); };
    auto author = CatalogueConnection->prepare(Queries::author(QString()).sql());
    const int authorName = author.columnIndex(kAuthorName);
    const int authorEra = author.columnIndex(kAuthorEra);
    // A batch holds few authors: each is read once.
    QHash<CatalogueId, std::pair<QString, CatalogueId>> authors;
    for (const CatalogueId poemId : poemIds) {
        poem.reset();
        poem.bind(1, poemId);
        if (!poem.step())
            continue;
        NamedPoem named;
        named.poem = Poem {idFromText(textOf(id)), idFromText(textOf(authorRef)), textOf(title), textOf(text), textOf(notes),
            favourite < 0 || poem.isNull(favourite) || poem.text(favourite) != QStringLiteral("0")};
        auto known = authors.constFind(named.poem.authorId);
        if (known == authors.cend()) {
            author.reset();
            author.bind(1, named.poem.authorId);
            std::pair<QString, CatalogueId> row;
            if (author.step() && authorName >= 0 && !author.isNull(authorName))
                row = {
                    author.text(authorName), authorEra < 0 || author.isNull(authorEra) ? 0 : idFromText(author.text(authorEra))};
            known = authors.insert(named.poem.authorId, row);
        }
        named.author = known->first;
        named.eraId = known->second;
        named.era = eraNames.value(named.eraId);
        poems.append(std::move(named));
    }
    poem.reset();
    author.reset();
    read.release();
    return poems;
}

std::optional<QString> biography(CatalogueId authorId)
{
    auto &rs = open(BiographyRecordset, Queries::biography(idText(authorId)));
    std::optional<QString> biography;
    if (!rs->Eof())
        biography = rs->text(kText);
    rs->Close();
    return biography;
}

void searchPoemsWithLike(SearchMode mode, const QString &text, QList<CatalogueId> &hits)
{
    // Each hit's title is read as the list once read it, so a missing one
    // raises where it did.
    const auto appendHits = [&hits](Recordset &rs) {
        for (; !rs.Eof(); rs.MoveNext()) {
            const CatalogueId id = idFromText(rs.text(kId));
            rs.text(kTitle);
            hits.append(id);
        }
    };
    if (mode == SearchMode::Author) {
        // The matching authors in one slot, each one's poems in another.
        auto &authors = open(PoemRecordset, Queries::authorSearch(text));
        for (; !authors->Eof(); authors->MoveNext()) {
            auto &poems = open(SharedRecordset, Queries::authorPoems(authors->text(kId)));
            appendHits(*poems);
            poems->Close();
        }
        authors->Close();
        return;
    }
    const Query query = mode == SearchMode::Text ? Queries::textSearch(text)
        : mode == SearchMode::Notes              ? Queries::notesSearch(text)
                                                 : Queries::titleSearch(text);
    auto &rs = open(SharedRecordset, query);
    appendHits(*rs);
    rs->Close();
}

bool searchTextTooLong(const QString &text)
{
    sqlite::Database &db = *CatalogueConnection;
    sqlite::Savepoint read(db);
    const QString query = inCatalogueScript(text, catalogueFacts());
    read.release();
    // The pattern as the plain query binds it: the text between two "%".
    const qsizetype bytes = sqlite::toUtf8(query).size() + 2;
    return bytes > sqlite3_limit(db.handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
}

void searchPoems(SearchMode mode, const QString &text, QList<CatalogueId> &hits)
{
    sqlite::Database &db = *CatalogueConnection;
    // One read transaction for the whole search: outside one, every
    // statement takes and drops the file's lock and looks for a journal on
    // its own, which costs more than reading a few authors' poems.
    sqlite::Savepoint read(db);
    const CatalogueFacts facts = catalogueFacts();
    const QString query = inCatalogueScript(text, facts);
    if (!facts.indexed) {
        searchPoemsWithLike(mode, query, hits);
        read.release();
        return;
    }
    QList<CatalogueId> found;
    if (mode == SearchMode::Author) {
        // Each matching author's poems in turn, authors in their order.
        auto poems = db.prepare(facts.plain(Queries::authorPoems(QString())).idSql());
        for (const qint64 author : SearchIndex::search(db, SearchIndex::Column::AuthorName, query))
            found += queryIds(poems, Queries::idValue(idText(author)));
    } else {
        const SearchIndex::Column column = mode == SearchMode::Text ? SearchIndex::Column::Text
            : mode == SearchMode::Notes                             ? SearchIndex::Column::Notes
                                                                    : SearchIndex::Column::Title;
        found = SearchIndex::search(db, column, query);
    }
    appendListable(std::move(found), hits, facts);
    read.release();
}

void searchPoems(SearchMode mode, const QString &text, QList<PoemTitle> &hits)
{
    QList<CatalogueId> ids;
    try {
        searchPoems(mode, text, ids);
    } catch (const DatabaseError &) {
        appendTitled(ids, hits);
        throw;
    }
    appendTitled(ids, hits);
}

std::optional<CatalogueId> randomPoem(const RowPick &pick)
{
    sqlite::Database &db = *CatalogueConnection;
    sqlite::Savepoint read(db);
    auto bounds = db.prepare(QStringLiteral("SELECT min(rowid), max(rowid) FROM shici"));
    if (!bounds.step() || bounds.isNull(0)) {
        read.release();
        return std::nullopt;
    }
    const qint64 first = bounds.integer(0);
    const qint64 last = bounds.integer(1);
    bounds.reset();
    // Rows are never renumbered, so a gap left by deleted poems makes the
    // poem after it a little likelier; no whole-table sort for that.
    const qint64 row = std::clamp(pick(first, last), first, last);
    auto poem = db.prepare(QStringLiteral("SELECT id FROM shici WHERE rowid >= ?1 ORDER BY rowid LIMIT 1"));
    poem.bind(1, row);
    std::optional<CatalogueId> id;
    if (poem.step())
        id = idFromText(poem.text(0));
    poem.reset();
    read.release();
    return id;
}

QString searchTextAsKept(const QString &text)
{
    sqlite::Database &db = *CatalogueConnection;
    sqlite::Savepoint read(db);
    const QString kept = inCatalogueScript(text, catalogueFacts());
    read.release();
    return kept;
}

bool poemTitleExists(const QString &title)
{
    return exists(Queries::poemByTitle(title));
}

bool authorNameExists(const QString &name)
{
    return exists(Queries::authorByName(name));
}

bool eraNameExists(const QString &name)
{
    return exists(Queries::eraByName(name));
}

PoemChange setFavourite(CatalogueId poemId, bool favourite)
{
    return changePoem(poemId, [favourite](Recordset &rs) {
        rs.setField(kFavourite, favourite ? QStringLiteral("1") : QStringLiteral("0"));
        rs.Update();
    });
}

PoemChange deletePoem(CatalogueId poemId)
{
    // The delete and the copy kept to undo it, in one transaction.
    IndexedWrite write(*CatalogueConnection);
    std::optional<DeleteHistory::Keeper> keeper;
    const PoemChange deleted = changePoem(poemId, [poemId, &keeper](Recordset &rs) {
        keeper.emplace(*CatalogueConnection,
            DeleteHistory::begin(*CatalogueConnection, DeleteHistory::Kind::Poem, poemId, idFromText(rs.textOrEmpty(kAuthorRef)),
                rs.textOrEmpty(kTitle)));
        keepAndDelete(rs, *keeper, DeleteHistory::Table::Poems);
    });
    // The tones go with the text, kept with the delete for its undo.
    if (deleted) {
        keeper->keepTones(poemId);
        PoemTones::forget(*CatalogueConnection, poemId);
    }
    write.commit();
    return deleted;
}

void deleteAuthor(CatalogueId authorId)
{
    // Poems without their author would be lost to the tree: all or nothing.
    IndexedWrite write(*CatalogueConnection);
    // Kept as one delete, begun at the first row it takes away.
    std::optional<DeleteHistory::Keeper> keeper;
    const auto kept = [&](const QString &name) -> DeleteHistory::Keeper & {
        if (!keeper)
            keeper.emplace(*CatalogueConnection,
                DeleteHistory::begin(*CatalogueConnection, DeleteHistory::Kind::Author, authorId, authorId, name));
        return *keeper;
    };
    auto &author = open(SharedRecordset, Queries::author(idText(authorId)));
    if (!author->Eof())
        keepAndDelete(*author, kept(author->textOrEmpty(kAuthorName)), DeleteHistory::Table::Authors);
    author->Close();
    PoemTones::Forgetter tones(*CatalogueConnection);
    auto &poems = open(SharedRecordset, Queries::authorPoems(idText(authorId)));
    for (; !poems->Eof(); poems->MoveNext()) {
        const CatalogueId poemId = idFromText(poems->textOrEmpty(kId));
        DeleteHistory::Keeper &poemKeeper = kept(QString());
        poemKeeper.keepTones(poemId);
        tones.forget(poemId);
        keepAndDelete(*poems, poemKeeper, DeleteHistory::Table::Poems);
    }
    poems->Close();
    write.commit();
}

namespace {

KeptDelete keptDelete(const DeleteHistory::Entry &entry)
{
    return {
        entry.kind == DeleteHistory::Kind::Author ? KeptDelete::Author : KeptDelete::Poem, entry.id, entry.authorId, entry.name};
}

} // namespace

std::optional<QString> poemTones(CatalogueId poemId)
{
    sqlite::Database &db = *CatalogueConnection;
    sqlite::Savepoint read(db);
    std::optional<QString> tones;
    if (const std::optional<Poem> poem = readPoem(poemId))
        tones = PoemTones::read(db, poemId, poem->text);
    read.release();
    return tones;
}

std::optional<KeptDelete> lastDelete()
{
    const std::optional<DeleteHistory::Entry> last = DeleteHistory::last(*CatalogueConnection);
    return last ? std::optional<KeptDelete>(keptDelete(*last)) : std::nullopt;
}

namespace {

// The page cache, in KiB, while a delete is undone: folding the rows put
// back into the search index reads the same lists again and again, and
// with SQLite's usual 2 MiB cache most reads would go to the file.
constexpr qint64 kUndoCacheKiB = 65536;

UndoneDelete undoLast(sqlite::Database &db)
{
    UndoneDelete undone;
    IndexedWrite write(db);
    const std::optional<DeleteHistory::Entry> last = DeleteHistory::last(db);
    if (!last)
        return undone;
    undone.what = keptDelete(*last);
    if (const std::optional<DeleteHistory::Taken> taken = DeleteHistory::taken(db, last->deletion)) {
        undone.outcome = UndoneDelete::IdTaken;
        undone.takenId = taken->id;
        undone.takenByPoem = taken->table == DeleteHistory::Table::Poems;
        undone.takenName = taken->name;
        return undone;
    }
    undone.poems = DeleteHistory::restore(db, last->deletion);
    write.commit();
    undone.outcome = UndoneDelete::Done;
    return undone;
}

} // namespace

UndoneDelete undoLastDelete()
{
    sqlite::Database &db = *CatalogueConnection;
    auto size = db.prepare(QStringLiteral("PRAGMA cache_size"));
    const qint64 usual = size.step() ? size.integer(0) : 0;
    size.reset();
    db.execute(QStringLiteral("PRAGMA cache_size = %1").arg(-kUndoCacheKiB));
    const UndoneDelete undone = undoLast(db);
    db.execute(QStringLiteral("PRAGMA cache_size = %1").arg(usual));
    return undone;
}

CatalogueId addPoem(CatalogueId authorId, const QString &title, const QString &text, const QString &notes)
{
    IndexedWrite write(*CatalogueConnection);
    const CatalogueId id = insertPoem(authorId, title, text, notes);
    write.commit();
    return id;
}

PoemChange updatePoem(CatalogueId poemId, const QString &title, const QString &text, const QString &notes)
{
    IndexedWrite write(*CatalogueConnection);
    const PoemChange updated = changePoem(poemId, [&](Recordset &rs) {
        // The tones were found for the text as it was.
        if (rs.textOrEmpty(kText) != text)
            PoemTones::forget(*CatalogueConnection, poemId);
        rs.setField(kTitle, title);
        rs.setField(kText, text);
        rs.setField(kNotes, notes);
        rs.Update();
    });
    write.commit();
    return updated;
}

CatalogueId addAuthor(CatalogueId eraId, const QString &name, const QString &biography)
{
    // An author without the biography typed for it is half an author.
    IndexedWrite write(*CatalogueConnection);
    const CatalogueId id = insertAuthor(idText(eraId), name, biography);
    write.commit();
    return id;
}

CatalogueId addEra(const QString &name)
{
    Write block(*CatalogueConnection);
    const CatalogueId id = insertEra(name);
    block.commit();
    return id;
}

std::optional<CatalogueId> addPoemIfNew(CatalogueId authorId, const QString &title, const QString &text, const QString &notes)
{
    return addIfNew<IndexedWrite>(Queries::poemByTitle(title), [&] { return insertPoem(authorId, title, text, notes); });
}

std::optional<CatalogueId> addAuthorIfNew(CatalogueId eraId, const QString &name, const QString &biography)
{
    return addAuthorIfNew(idText(eraId), name, biography);
}

std::optional<CatalogueId> addAuthorIfNew(const QString &eraKey, const QString &name, const QString &biography)
{
    return addIfNew<IndexedWrite>(Queries::authorByName(name), [&] { return insertAuthor(eraKey, name, biography); });
}

std::optional<CatalogueId> addEraIfNew(const QString &name)
{
    return addIfNew<Write>(Queries::eraByName(name), [&] { return insertEra(name); });
}

RestoredBackup restoreBackup(const QString &path)
{
    sqlite::Database &db = *CatalogueConnection;
    RestoredBackup restored;
    if (QFileInfo(path).canonicalFilePath() == QFileInfo(db.path()).canonicalFilePath()) {
        restored.reason = QStringLiteral("这就是正在使用的诗词目录文件本身");
        return restored;
    }
    restored.reason = Backups::refusal(path);
    if (!restored.reason.isEmpty())
        return restored;
    // A write like any other: the day's backup first, if there is none.
    Backups::beforeWrite(db);
    try {
        restored.savedAs = Backups::saveBeforeRestore(db);
    } catch (const DatabaseError &error) {
        restored.outcome = RestoredBackup::NotSaved;
        restored.reason = error.description();
        restored.number = error.number();
        return restored;
    }
    // Staged first: the copy that lands must carry a search index current
    // for the catalogue's schema number after the copy (the file to restore
    // is left as it is). No write follows the copy, so the restore is all
    // there or not at all; a copy from an earlier version gains its tables
    // and index at the next start, and is searched without one till then.
    const QString staged = Backups::stagingPath(db.path());
    QFile::remove(staged);
    {
        sqlite::Database backup(path, sqlite::Database::Mode::ReadOnly, db.lockWaitMs());
        const bool current = SearchIndex::isCurrent(backup);
        sqlite::Database stage(staged, sqlite::Database::Mode::ReadWriteCreate, db.lockWaitMs());
        sqlite::copyDatabase(backup, stage);
        SearchIndex::keepCurrentInCopy(stage, current, &db);
        sqlite::copyDatabase(stage, db);
    }
    QFile::remove(staged);
    restored.outcome = RestoredBackup::Done;
    return restored;
}

} // namespace CatalogueStore
