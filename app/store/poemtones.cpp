/*
 * Keeps one string of tone symbols for a poem and hands it back only while its length fits the
 * text; a missing table, a missing row and a misfit all read as no tones. Deletions go through
 * Forgetter, which the free forget() builds for a single call.
 */
#include "store/poemtones.h"

namespace PoemTones {

void createTable(sqlite::Database &db)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS poem_tones (poem INTEGER PRIMARY KEY, tones TEXT NOT NULL)"));
}

bool isKept(sqlite::Database &db)
{
    return db.hasTables({QStringLiteral("poem_tones")});
}

std::optional<QString> read(sqlite::Database &db, CatalogueId poemId, const QString &text)
{
    if (!isKept(db))
        return std::nullopt;
    auto row = db.prepare(QStringLiteral("SELECT tones FROM poem_tones WHERE poem = ?"));
    row.bind(1, poemId);
    if (!row.step() || row.isNull(0))
        return std::nullopt;
    const QString tones = row.text(0);
    // A text changed by another program behind the store's back.
    if (tones.size() != text.toUcs4().size())
        return std::nullopt;
    return tones;
}

void forget(sqlite::Database &db, CatalogueId poemId)
{
    Forgetter(db).forget(poemId);
}

// Preparing a statement on a missing table would fail, so m_drop then stays empty and forget()
// does nothing.
Forgetter::Forgetter(sqlite::Database &db)
{
    if (isKept(db))
        m_drop.emplace(db.prepare(QStringLiteral("DELETE FROM poem_tones WHERE poem = ?")));
}

void Forgetter::forget(CatalogueId poemId)
{
    if (!m_drop)
        return;
    m_drop->reset();
    m_drop->bind(1, poemId);
    m_drop->step();
}

} // namespace PoemTones
