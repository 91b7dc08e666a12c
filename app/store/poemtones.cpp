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
    if (!isKept(db))
        return;
    auto drop = db.prepare(QStringLiteral("DELETE FROM poem_tones WHERE poem = ?"));
    drop.bind(1, poemId);
    drop.step();
}

} // namespace PoemTones
