/*
 * Appends catalogue rows through prepared INSERT statements. The era, author, poem and biography
 * statements are prepared in the constructor and run by insert(), whose returned row id the caller
 * passes on as the parent of the next row: an era's id to its authors, an author's id to the poems
 * and the biography. Source, fame, form and tones hang on a poem's id, so they follow its
 * addPoem(). The two index functions bracket the load, and the list the first returns is the only
 * copy of what it dropped.
 */
#include "store/cataloguewriter.h"

#include "store/catalogue.h"
#include "store/poemtones.h"

CatalogueWriter::CatalogueWriter(sqlite::Database &db)
    : m_db(db)
    , m_era(db.prepare(QStringLiteral("INSERT INTO niandai (niandai) VALUES (?)")))
    , m_author(db.prepare(QStringLiteral("INSERT INTO zuozhe (zz, niandaiid) VALUES (?, ?)")))
    , m_poem(db.prepare(QStringLiteral("INSERT INTO shici (zzid, Title, Text, js) VALUES (?, ?, ?, ?)")))
    , m_biography(db.prepare(QStringLiteral("INSERT INTO xiaozhuan (zzid, Text) VALUES (?, ?)")))
{
}

QString CatalogueWriter::addEra(const QString &name)
{
    return insert(m_era, {name});
}

QString CatalogueWriter::addAuthor(const QString &name, const QString &eraId)
{
    return insert(m_author, {name, eraId});
}

QString CatalogueWriter::addPoem(const QString &authorId, const QString &title, const QString &text, const QString &notes)
{
    return insert(m_poem, {authorId, title, text, notes});
}

void CatalogueWriter::addBiography(const QString &authorId, const QString &text)
{
    insert(m_biography, {authorId, text});
}

void CatalogueWriter::addSource(const QString &poemId, const QString &collection, int genre)
{
    if (!m_source)
        m_source = m_db.prepare(QStringLiteral("INSERT OR REPLACE INTO poem_source (poem, collection, genre) VALUES (?, ?, ?)"));
    m_source->reset();
    // The id arrives as text, as addPoem() returned it, and is turned into the value this table is
    // keyed by.
    m_source->bind(1, Queries::idValue(poemId));
    m_source->bind(2, collection);
    m_source->bind(3, qint64(genre));
    m_source->step();
}

void CatalogueWriter::addFame(const QString &poemId, double fame)
{
    if (!m_fame)
        m_fame = m_db.prepare(QStringLiteral("INSERT OR REPLACE INTO poem_fame (poem, fame) VALUES (?, ?)"));
    m_fame->reset();
    m_fame->bind(1, Queries::idValue(poemId));
    m_fame->bind(2, QVariant(fame));
    m_fame->step();
}

void CatalogueWriter::addForm(const QString &poemId, const PoemForms::Shape &shape)
{
    if (!m_form)
        m_form = m_db.prepare(QStringLiteral("INSERT OR REPLACE INTO poem_forms (poem, form, tune) VALUES (?, ?, ?)"));
    // The binding and the step are left to writeShape(), so the column order in the statement
    // above has to match what it binds.
    PoemForms::writeShape(*m_form, Queries::idValue(poemId).toLongLong(), shape);
}

void CatalogueWriter::addTones(const QString &poemId, const QString &tones)
{
    if (!m_tones) {
        // The table must exist before the next statement is prepared, because SQLite looks up
        // table names when it compiles a statement, not when it runs it.
        PoemTones::createTable(m_db);
        m_tones = std::make_unique<sqlite::Statement>(
            m_db.prepare(QStringLiteral("INSERT OR REPLACE INTO poem_tones (poem, tones) VALUES (?, ?)")));
    }
    insert(*m_tones, {poemId, tones});
}

// A negative cache_size counts KiB instead of pages, so -16384 means 16384 * 1024 bytes whatever
// the page size. The setting belongs to this connection and is not stored in the file.
void CatalogueWriter::tuneForBulkLoad(sqlite::Database &db)
{
    // 16 MiB: the rows are appended in order and the indexes made once
    // they are all in, so a larger cache only holds more of the import's
    // memory (32 MiB took the whole corpus's peak past 190 MiB, no quicker).
    db.execute(QStringLiteral("PRAGMA cache_size = -16384"));
}

QStringList CatalogueWriter::dropIndexes(sqlite::Database &db)
{
    // SQLite's own indexes (a primary key's, a unique column's) have no
    // definition and stay with their table.
    QStringList drops;
    QStringList definitions;
    {
        // The block ends this query before the first DROP, since SQLite refuses to drop an index
        // while a SELECT is still running on the connection. Sorting by type puts "index" before
        // "trigger", so the indexes are also made again first.
        auto schema = db.prepare(QStringLiteral("SELECT type, name, sql FROM sqlite_schema"
                                                " WHERE type IN ('index', 'trigger') AND sql IS NOT NULL ORDER BY type, name"));
        while (schema.step()) {
            const QString kind = schema.text(0) == QLatin1String("index") ? QStringLiteral("INDEX") : QStringLiteral("TRIGGER");
            // Quotes inside a name are doubled to keep it one identifier: a"b is dropped as
            // "a""b".
            drops << QStringLiteral("DROP %1 \"%2\"").arg(kind, schema.text(1).replace(u'"', QStringLiteral("\"\"")));
            definitions << schema.text(2);
        }
    }
    for (const QString &drop : std::as_const(drops))
        db.execute(drop);
    return definitions;
}

void CatalogueWriter::restoreIndexes(sqlite::Database &db, const QStringList &definitions)
{
    for (const QString &definition : definitions)
        db.execute(definition);
}

QString CatalogueWriter::insert(sqlite::Statement &statement, std::initializer_list<QString> values)
{
    // Reset first, so a statement left mid-way by a failed row starts clean.
    statement.reset();
    // SQLite numbers parameters from 1, so the values must come in the order of the statement's
    // question marks.
    int index = 1;
    for (const QString &value : values)
        statement.bind(index++, value);
    statement.step();
    // Read straight after the step, because the next insert on this connection replaces it. A new
    // era with row id 7 gives "7", which addAuthor() then stores as niandaiid.
    return QString::number(m_db.lastInsertRowId());
}
