#pragma once

#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/databaseerror.h"
#include "store/poemforms.h"
#include "store/sqlite.h"

#include <QList>
#include <QString>

// What a plain query answers for an advanced search: LIKE on the fields plus
// the filters, with each poem's form worked out afresh from its row (not
// read from the forms the store keeps). The reference findPoems is held to.
namespace FindReference {

// Works out every poem's form into a table of the reference's connection.
inline void workOutForms(sqlite::Database &db)
{
    db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ref_forms (poem INTEGER PRIMARY KEY, form INTEGER, tune TEXT);"
                              "DELETE FROM ref_forms;"));
    auto poems = db.prepare(QStringLiteral("SELECT s.rowid, s.Title, s.Text, src.genre FROM shici s"
                                           " LEFT JOIN poem_source src ON src.poem = s.rowid"));
    auto write = db.prepare(QStringLiteral("INSERT INTO ref_forms (poem, form, tune) VALUES (?, ?, ?)"));
    while (poems.step()) {
        const PoemForms::Shape shape
            = PoemForms::classify(poems.text(1), poems.text(2), PoemForms::Genre(poems.isNull(3) ? 0 : int(poems.integer(3))));
        write.reset();
        write.bind(1, poems.integer(0));
        write.bind(2, qint64(shape.form));
        write.bind(3, shape.tune);
        write.step();
    }
}

// The poems of the filter, in its order; the text is compared as the store
// keeps it (kept: searchTextAsKept). A pattern too long for LIKE finds none.
inline QList<CatalogueId> find(sqlite::Database &db, const PoemFilter &filter, const QString &kept)
{
    QStringList where {QStringLiteral("1")};
    QVariantList values;
    QString order = QStringLiteral("s.rowid");
    if (!filter.text.isEmpty()) {
        const QString pattern = QLatin1Char('%') + kept + QLatin1Char('%');
        const QString author = QStringLiteral("EXISTS (SELECT 1 FROM zuozhe z WHERE z.id = s.zzid AND z.zz LIKE ?)");
        switch (filter.field) {
        case FilterField::Title:
            where << QStringLiteral("s.Title LIKE ?");
            break;
        case FilterField::Text:
            where << QStringLiteral("s.Text LIKE ?");
            break;
        case FilterField::Notes:
            where << QStringLiteral("s.js LIKE ?");
            break;
        case FilterField::Author:
            // The search lists each matching author's poems in turn.
            where << author;
            order = QStringLiteral("(SELECT min(z.rowid) FROM zuozhe z WHERE z.id = s.zzid AND z.zz LIKE ?), s.rowid");
            break;
        case FilterField::All:
            where << QStringLiteral("(s.Title LIKE ? OR s.Text LIKE ? OR s.js LIKE ? OR %1)").arg(author);
            values << pattern << pattern << pattern;
            break;
        }
        values << pattern;
    }
    if (filter.eraKey) {
        where << QStringLiteral(
            "EXISTS (SELECT 1 FROM niandai n WHERE n.id IN (?, CAST(? AS TEXT)))"
            " AND EXISTS (SELECT 1 FROM zuozhe z WHERE z.id = s.zzid AND z.niandaiid IN (?, CAST(? AS TEXT)))");
        const QVariant era = Queries::idValue(*filter.eraKey);
        values << era << era << era << era;
    }
    if (!filter.author.isEmpty()) {
        where << QStringLiteral("EXISTS (SELECT 1 FROM zuozhe z WHERE z.id = s.zzid AND z.zz = ?)");
        values << filter.author;
    }
    if (filter.form != PoemForm::Any) {
        where << QStringLiteral("f.form = ?");
        values << qint64(filter.form);
    }
    if (!filter.tune.isEmpty()) {
        where << QStringLiteral("f.tune = ?");
        values << filter.tune;
    }
    if (filter.field == FilterField::Author && !filter.text.isEmpty())
        values << QString(QLatin1Char('%') + kept + QLatin1Char('%'));
    if (filter.order == FilterOrder::Fame)
        order = QStringLiteral("fm.fame IS NULL, fm.fame DESC, ") + order;
    auto rows = db.prepare(QStringLiteral("SELECT s.id FROM shici s LEFT JOIN temp.ref_forms f ON f.poem = s.rowid"
                                          " LEFT JOIN poem_fame fm ON fm.poem = s.rowid WHERE %1 ORDER BY %2")
                               .arg(where.join(QStringLiteral(" AND ")), order));
    rows.bindAll(values);
    QList<CatalogueId> ids;
    try {
        while (rows.step())
            ids << rows.integer(0);
    } catch (const DatabaseError &) {
        return {};
    }
    return ids;
}

} // namespace FindReference
