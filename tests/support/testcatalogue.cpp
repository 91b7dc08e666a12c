/*
 * Creates a catalogue file in the fixture's own directory and fills it row by row for a test. The
 * add methods go through insert and return the new row's id as text, ready to pass on as the
 * parent of the next row: era, then author, then poem. They write over the fixture's own
 * connection, while install opens another one for the program's global CatalogueConnection.
 */
#include "support/testcatalogue.h"

#include "store/catalogue.h"

TestCatalogue::TestCatalogue()
{
    m_db = Catalogue::create(path());
}

TestCatalogue::~TestCatalogue()
{
    // Runs before the members are destroyed, so the program's connection is closed while the
    // fixture's directory still exists.
    uninstall();
}

QString TestCatalogue::path() const
{
    return m_dir.filePath(QString::fromUtf16(kCatalogueFileName));
}

namespace {

QString insert(sqlite::Database &db, const QString &table, const QList<QPair<QString, QVariant>> &fields)
{
    Recordset rs(db, Query {table, {}, Query::Compare::None, {}, {}});
    rs.AddNew();
    for (const auto &field : fields) {
        // An invalid QVariant means the field is not given, so the column is left as AddNew made
        // it. An empty string is valid and is stored.
        if (field.second.isValid())
            rs.setField(field.first, field.second);
    }
    rs.Update();
    // The id is that of the last insert on this connection, so it has to be read before anything
    // else is inserted.
    return QString::number(db.lastInsertRowId());
}

} // namespace

QString TestCatalogue::addEra(const QString &name)
{
    return insert(*m_db, QStringLiteral("niandai"), {{QStringLiteral("niandai"), name}});
}

QString TestCatalogue::addAuthor(const QString &name, const QString &eraId, const QVariant &biography)
{
    const QString id
        = insert(*m_db, QStringLiteral("zuozhe"), {{QStringLiteral("zz"), name}, {QStringLiteral("niandaiid"), eraId}});
    // The biography is a row of its own that refers to the author's id, so the author has to be
    // inserted first.
    if (biography.isValid())
        addBiography(id, biography.toString());
    return id;
}

QString TestCatalogue::addPoem(
    const QString &authorId, const QString &title, const QVariant &text, const QVariant &notes, const QVariant &fav)
{
    return insert(*m_db, QStringLiteral("shici"),
        {{QStringLiteral("zzid"), authorId}, {QStringLiteral("Title"), title}, {QStringLiteral("Text"), text},
            {QStringLiteral("js"), notes}, {QStringLiteral("fav"), fav}});
}

void TestCatalogue::addBiography(const QString &authorId, const QString &text)
{
    insert(*m_db, QStringLiteral("xiaozhuan"), {{QStringLiteral("zzid"), authorId}, {QStringLiteral("Text"), text}});
}

void TestCatalogue::setNull(const QString &table, const QString &id, const QString &column)
{
    Recordset rs(*m_db, Query {table, QStringLiteral("id"), Query::Compare::Equals, Queries::idValue(id), {}});
    // Here, unlike in insert, the invalid QVariant is handed to setField on purpose, to blank a
    // column that already has a value.
    rs.setField(column, QVariant());
    rs.Update();
}

QVariant TestCatalogue::value(const QString &table, const QString &id, const QString &column)
{
    Recordset rs(*m_db, Query {table, QStringLiteral("id"), Query::Compare::Equals, Queries::idValue(id), {}});
    // A missing row gives an invalid QVariant instead of reading a field past the end.
    return rs.Eof() ? QVariant() : rs.Fields(column);
}

int TestCatalogue::count(const QString &table)
{
    Recordset rs(*m_db, Query {table, {}, Query::Compare::None, {}, {}});
    int rows = 0;
    for (; !rs.Eof(); rs.MoveNext())
        ++rows;
    return rows;
}

void TestCatalogue::install()
{
    // The program's connection is a second connection to the same file, as
    // the real program would open it.
    CatalogueConnection = Catalogue::open(path());
    m_installed = true;
}

void TestCatalogue::uninstall()
{
    // Makes a second call harmless, as when a test uninstalls by itself and the destructor
    // follows; globals this fixture didn't install are left alone.
    if (!m_installed)
        return;
    // The recordsets are dropped ahead of the connection, so that none of them outlives it.
    SharedRecordset.reset();
    PoemRecordset.reset();
    BiographyRecordset.reset();
    CatalogueConnection.reset();
    m_installed = false;
}
