// The advanced search: a text found through the search index, then the
// poems that meet the filter's other conditions, read in batches.

#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/poemforms.h"
#include "store/searchindex.h"

#include <QBitArray>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <limits>

namespace CatalogueStore {

namespace {

// Ids per statement: far below SQLite's limit of parameters, and enough
// that a long list takes few statements.
constexpr qsizetype kBatch = 500;
// Past this many candidates one pass over every poem costs less than
// asking for them batch by batch.
constexpr qsizetype kWholePass = 20000;
constexpr double kNoFame = -std::numeric_limits<double>::infinity();

// What the catalogue keeps beside its poems: an older one has none of it.
struct Derived
{
    bool formsCurrent = false;
    bool source = false;
    bool fame = false;
};

Derived derived(sqlite::Database &db)
{
    return {PoemForms::isCurrent(db), db.hasTables({QStringLiteral("poem_source")}), db.hasTables({QStringLiteral("poem_fame")})};
}

// True when the poems' and authors' ids are their row ids and no poem names
// its author in a form other than the id's own text, so that an author's
// poems are those whose author id is that text, found down the author-id
// index; a poem's "12.0" or " 12" names author 12 too, and only a pass over
// every poem finds those. Looking costs one pass over the index, so the
// answer is kept until the file changes.
bool authorIdsPlain(sqlite::Database &db)
{
    const auto look = [&db] {
        auto odd
            = db.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM shici WHERE typeof(zzid) = 'real' OR (typeof(zzid) = 'text'"
                                        " AND zzid GLOB '*[0-9]*' AND zzid <> CAST(CAST(zzid AS INTEGER) AS TEXT)))"));
        return SearchIndex::canIndex(db) && odd.step() && odd.integer(0) == 0;
    };
    // A write under way changes the file only when it commits.
    if (db.isWriting())
        return look();
    struct Kept
    {
        quint64 connection = 0;
        quint32 version = 0;
        bool plain = false;
    };
    static Kept kept;
    const quint32 version = db.dataVersion();
    if (kept.connection != db.serial() || kept.version != version)
        kept = Kept {db.serial(), version, look()};
    return kept.plain;
}

// The poem row as the forms are worked out from it: title, text, genre.
QString shapeColumns(const Derived &kept)
{
    return kept.source ? QStringLiteral("s.Title, s.Text, (SELECT genre FROM poem_source WHERE poem = s.rowid)")
                       : QStringLiteral("s.Title, s.Text, NULL");
}

PoemForms::Shape shapeAt(const sqlite::Statement &row, int first)
{
    const int genre = row.isNull(first + 2) ? 0 : int(row.integer(first + 2));
    return PoemForms::classify(row.text(first), row.text(first + 1), PoemForms::Genre(genre));
}

bool fits(const PoemForms::Shape &shape, const PoemFilter &filter)
{
    return (filter.form == PoemForm::Any || shape.form == filter.form) && (filter.tune.isEmpty() || shape.tune == filter.tune);
}

// The poems that meet the filter's conditions other than its text, with
// their fame, in the order of their rows.
class Conditions
{
public:
    Conditions(sqlite::Database &db, const PoemFilter &filter, const Derived &kept, bool byFame)
        : m_db(db)
        , m_filter(filter)
        , m_kept(kept)
        , m_byForm(filter.form != PoemForm::Any || !filter.tune.isEmpty())
    {
        QString columns
            = QStringLiteral("SELECT s.id, %1").arg(byFame && kept.fame ? QStringLiteral("fm.fame") : QStringLiteral("NULL"));
        if (m_byForm) {
            columns += m_kept.formsCurrent ? QStringLiteral(", f.form, f.tune, l.poem IS NOT NULL, s.rowid")
                                           : QStringLiteral(", ") + shapeColumns(kept);
        }
        QString joins;
        if (byFame && kept.fame)
            joins += QStringLiteral(" LEFT JOIN poem_fame fm ON fm.poem = s.rowid");
        if (m_byForm && m_kept.formsCurrent)
            joins += QStringLiteral(" LEFT JOIN poem_forms f ON f.poem = s.rowid LEFT JOIN poem_forms_log l ON l.poem = s.rowid");
        QString where = QStringLiteral(" WHERE 1");
        if (filter.eraKey) {
            // An era that is gone has no poems, whatever its authors say.
            where += QStringLiteral(" AND EXISTS (SELECT 1 FROM niandai n WHERE n.id IN (?, CAST(? AS TEXT)))");
            m_values << Queries::idValue(*filter.eraKey) << Queries::idValue(*filter.eraKey);
        }
        const QString byAuthorRow = authorConditions(filter);
        const QString fromPoems = columns + QStringLiteral(" FROM shici s") + joins + where + byAuthorRow;
        m_sqlAmong = fromPoems;
        // The authors that meet the conditions lead to their poems down the
        // poems' author-id index, unless a form's poems lead: an era's
        // poems are often more than a form's, a name's hardly ever. That
        // takes ids that are the row ids, and poems that name their author
        // by the id's own text.
        const bool authorsLead = (!filter.author.isEmpty() || (filter.eraKey && !m_byForm)) && authorIdsPlain(db);
        if (authorsLead) {
            QString met;
            if (filter.eraKey)
                met += QStringLiteral(" AND %1z.niandaiid IN (?, CAST(? AS TEXT))")
                           .arg(filter.author.isEmpty() ? QString() : QStringLiteral("+"));
            if (!filter.author.isEmpty())
                met += QStringLiteral(" AND z.zz = ?");
            m_sql = columns + QStringLiteral(" FROM zuozhe z CROSS JOIN shici s ON s.zzid = CAST(z.id AS TEXT)") + joins + where
                + met;
        } else {
            m_sql = fromPoems;
        }
        if (m_byForm && m_kept.formsCurrent) {
            // The kept forms, or the log of poems another program wrote
            // since, which are worked out as they are read. Only a 词 has a
            // tune. Every poem: down the forms' index; a few, or an author's
            // poems: row by row.
            const QString tune = filter.tune.isEmpty() ? QString() : QStringLiteral(" AND tune = ?");
            const QString eachRow = QStringLiteral(" AND (EXISTS (SELECT 1 FROM poem_forms WHERE poem = s.rowid AND form = ?%1)"
                                                   " OR EXISTS (SELECT 1 FROM poem_forms_log WHERE poem = s.rowid))")
                                        .arg(tune);
            m_sql += authorsLead ? eachRow
                                 : QStringLiteral(" AND s.rowid IN (SELECT poem FROM poem_forms WHERE form = ?%1"
                                                  " UNION ALL SELECT poem FROM poem_forms_log)")
                                       .arg(tune);
            m_sqlAmong += eachRow;
            m_values << qint64(filter.tune.isEmpty() ? filter.form : PoemForm::Ci);
            if (!filter.tune.isEmpty())
                m_values << filter.tune;
        }
    }

    // Every poem that meets them.
    void all() { run(m_sql + QStringLiteral(" ORDER BY s.rowid"), m_values); }
    // The same, in whatever order is quickest.
    void unordered() { run(m_sql, m_values); }

    // Those of the ids that meet them.
    void among(const QList<CatalogueId> &ids)
    {
        for (qsizetype start = 0; start < ids.size(); start += kBatch) {
            const QList<CatalogueId> batch = ids.mid(start, kBatch);
            QStringList marks(batch.size(), QStringLiteral("?"));
            QVariantList values = m_values;
            for (const CatalogueId id : batch)
                values << id;
            run(m_sqlAmong + QStringLiteral(" AND s.id IN (%1) ORDER BY s.rowid").arg(marks.join(QLatin1Char(','))), values);
        }
    }

    // The poems found, with their fame (none: the lowest).
    const QList<std::pair<CatalogueId, double>> &found() const { return m_found; }

private:
    void run(const QString &sql, const QVariantList &values)
    {
        auto rows = m_db.prepare(sql);
        rows.bindAll(values);
        while (rows.step()) {
            if (m_byForm && !fits(shape(rows), m_filter))
                continue;
            m_found.append({rows.integer(0), rows.isNull(1) ? kNoFame : rows.value(1).toDouble()});
        }
        rows.reset();
    }

    PoemForms::Shape shape(const sqlite::Statement &row)
    {
        if (!m_kept.formsCurrent)
            return shapeAt(row, 2);
        // Kept, unless another program wrote the poem since.
        if (!row.isNull(2) && row.integer(4) == 0)
            return {PoemForm(row.integer(2)), row.text(3)};
        auto poem = m_db.prepare(QStringLiteral("SELECT %1 FROM shici s WHERE s.rowid = ?").arg(shapeColumns(m_kept)));
        poem.bind(1, row.integer(5));
        const PoemForms::Shape worked = poem.step() ? shapeAt(poem, 0) : PoemForms::Shape {};
        poem.reset();
        return worked;
    }

    // The conditions on a poem's author, looked up for each poem. Takes the
    // era twice, then the name: as the authors that lead to their poems do.
    QString authorConditions(const PoemFilter &filter)
    {
        QString sql;
        if (filter.eraKey) {
            sql += QStringLiteral(
                " AND EXISTS (SELECT 1 FROM zuozhe z WHERE z.id = s.zzid AND z.niandaiid IN (?, CAST(? AS TEXT)))");
            m_values << Queries::idValue(*filter.eraKey) << Queries::idValue(*filter.eraKey);
        }
        if (!filter.author.isEmpty()) {
            sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM zuozhe z WHERE z.id = s.zzid AND z.zz = ?)");
            m_values << filter.author;
        }
        return sql;
    }

    sqlite::Database &m_db;
    const PoemFilter &m_filter;
    Derived m_kept;
    bool m_byForm = false;
    QString m_sql; // for every poem
    QString m_sqlAmong; // for a batch of ids
    QVariantList m_values;
    QList<std::pair<CatalogueId, double>> m_found;
};

// The poems whose field holds the text, as the search lists them; for all
// fields, every poem any of the four finds, in the order of their ids.
// Appends the ids a set holds, in ascending order.
void appendIdsOf(const QBitArray &set, QList<CatalogueId> &ids)
{
    for (qsizetype id = 0; id < set.size(); ++id) {
        if (set.testBit(id))
            ids.append(id);
    }
}

QList<CatalogueId> textHits(FilterField field, const QString &text)
{
    const auto search = [&](SearchMode mode) {
        QList<CatalogueId> hits;
        searchPoems(mode, text, hits);
        return hits;
    };
    switch (field) {
    case FilterField::Title:
        return search(SearchMode::Title);
    case FilterField::Text:
        return search(SearchMode::Text);
    case FilterField::Author:
        return search(SearchMode::Author);
    case FilterField::Notes:
        return search(SearchMode::Notes);
    case FilterField::All:
        break;
    }
    QList<CatalogueId> each[4];
    qsizetype total = 0;
    CatalogueId lowest = 0;
    CatalogueId highest = 0;
    int i = 0;
    for (const SearchMode mode : {SearchMode::Title, SearchMode::Text, SearchMode::Author, SearchMode::Notes}) {
        each[i] = search(mode);
        total += each[i].size();
        for (const CatalogueId id : std::as_const(each[i])) {
            lowest = std::min(lowest, id);
            highest = std::max(highest, id);
        }
        ++i;
    }
    QList<CatalogueId> hits;
    hits.reserve(total);
    // Many hits merge quicker through a set of ids than by ordering them:
    // where they are dense among the ids.
    if (lowest >= 0 && highest <= 32 * total) {
        QBitArray found(qsizetype(highest) + 1);
        for (const QList<CatalogueId> &part : each) {
            for (const CatalogueId id : part)
                found.setBit(qsizetype(id));
        }
        appendIdsOf(found, hits);
        return hits;
    }
    for (const QList<CatalogueId> &part : each)
        hits += part;
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    return hits;
}

// What the search keeps between searches while the catalogue stays as it
// is: every poem's id in catalogue order and, once a search by fame asked
// for them, every poem in order of fame and each one's fame. A large result
// is then a copy of a kept list, and a condition a set of ids.
struct KeptPoems
{
    quint64 connection = 0;
    quint32 version = 0;
    bool usable = false; // ids that are row ids and few enough to index by
    QList<CatalogueId> ids; // ascending, which is the rows' order
    QBitArray present; // by id
    bool fameRead = false;
    QList<CatalogueId> byFame; // the best known first; equals in catalogue order
    std::vector<double> fame; // by id; kNoFame where none is known
    // The poems of the conditions searched for lately, the latest first: a
    // window keeps its era, author or form while its text is typed.
    QList<std::pair<QStringList, QBitArray>> met;
};

constexpr qsizetype kMetKept = 8;

// The kept poems, read anew when the file changed; null during a write,
// whose changes are not committed yet, or where ids are not row ids.
KeptPoems *keptPoems(sqlite::Database &db, bool withFame)
{
    if (db.isWriting() || !SearchIndex::canIndex(db))
        return nullptr;
    static KeptPoems kept;
    const quint32 version = db.dataVersion();
    if (kept.connection != db.serial() || kept.version != version) {
        kept = KeptPoems {};
        kept.connection = db.serial();
        kept.version = version;
        // Down the narrowest index rather than the rows, and ordered here:
        // the ids are the row ids.
        auto last = db.prepare(QStringLiteral("SELECT max(rowid), min(rowid), count(*) FROM shici"));
        last.step();
        const qint64 highest = last.integer(0);
        const qint64 count = last.integer(2);
        // Ids far past the number of poems would make the sets large.
        kept.usable = last.integer(1) >= 0 && highest <= 4 * count + (1 << 20);
        last.reset();
        if (kept.usable) {
            kept.present.resize(qsizetype(highest) + 1);
            auto rows = db.prepare(QStringLiteral("SELECT rowid FROM shici"));
            while (rows.step())
                kept.present.setBit(qsizetype(rows.integer(0)));
            rows.reset();
            kept.ids.reserve(qsizetype(count));
            appendIdsOf(kept.present, kept.ids);
        }
    }
    if (!kept.usable)
        return nullptr;
    if (withFame && !kept.fameRead) {
        kept.fame.assign(size_t(kept.present.size()), kNoFame);
        if (db.hasTables({QStringLiteral("poem_fame")})) {
            auto rows = db.prepare(QStringLiteral("SELECT poem, fame FROM poem_fame"));
            while (rows.step()) {
                const qint64 poem = rows.integer(0);
                if (poem >= 0 && poem < kept.present.size() && kept.present.testBit(poem))
                    kept.fame[size_t(poem)] = rows.isNull(1) ? kNoFame : rows.value(1).toDouble();
            }
            rows.reset();
        }
        kept.byFame = kept.ids;
        std::stable_sort(kept.byFame.begin(), kept.byFame.end(),
            [&fame = kept.fame](CatalogueId a, CatalogueId b) { return fame[size_t(a)] > fame[size_t(b)]; });
        kept.fameRead = true;
    }
    return &kept;
}

// The poems of the form and tune the filter asks for, by id: the kept forms
// down their index, and the poems another program wrote since worked out.
QBitArray poemsOfForm(sqlite::Database &db, const PoemFilter &filter, const Derived &tables, const KeptPoems &kept)
{
    QBitArray met(kept.present.size());
    auto stored = db.prepare(filter.tune.isEmpty() ? QStringLiteral("SELECT poem FROM poem_forms WHERE form = ?")
                                                   : QStringLiteral("SELECT poem FROM poem_forms WHERE form = ? AND tune = ?"));
    // Only a 词 has a tune.
    const PoemForm form = filter.tune.isEmpty() ? filter.form : PoemForm::Ci;
    stored.bind(1, qint64(form));
    if (!filter.tune.isEmpty())
        stored.bind(2, filter.tune);
    if (fits({form, filter.tune}, filter)) {
        while (stored.step()) {
            const qint64 poem = stored.integer(0);
            if (poem >= 0 && poem < met.size())
                met.setBit(poem);
        }
    }
    stored.reset();
    auto written = db.prepare(
        QStringLiteral("SELECT l.poem, s.rowid IS NOT NULL, %1 FROM poem_forms_log l LEFT JOIN shici s ON s.rowid = l.poem")
            .arg(shapeColumns(tables)));
    while (written.step()) {
        const qint64 poem = written.integer(0);
        if (poem >= 0 && poem < met.size())
            met.setBit(poem, written.integer(1) != 0 && fits(shapeAt(written, 2), filter));
    }
    written.reset();
    return met & kept.present;
}

// The poems that meet the conditions named by key, from those kept or
// found by find and kept.
const QBitArray &metBy(KeptPoems &kept, const QStringList &key, const std::function<QBitArray()> &find)
{
    const auto known = std::ranges::find_if(kept.met, [&key](const auto &met) { return met.first == key; });
    if (known != kept.met.end()) {
        std::rotate(kept.met.begin(), known, known + 1);
    } else {
        kept.met.prepend({key, find()});
        if (kept.met.size() > kMetKept)
            kept.met.removeLast();
    }
    return kept.met.constFirst().second;
}

// find() from the kept poems and sets of ids; nothing where they are not
// kept.
std::optional<QList<CatalogueId>> findFromKept(
    sqlite::Database &db, const PoemFilter &filter, const std::optional<QList<CatalogueId>> &candidates, const Derived &tables)
{
    const bool byForm = filter.form != PoemForm::Any || !filter.tune.isEmpty();
    if (byForm && !tables.formsCurrent)
        return std::nullopt;
    const bool byFame = filter.order == FilterOrder::Fame;
    KeptPoems *const kept = keptPoems(db, byFame);
    if (!kept)
        return std::nullopt;
    std::optional<QBitArray> met;
    if (filter.eraKey || !filter.author.isEmpty()) {
        const QStringList key {QStringLiteral("author"), filter.eraKey.value_or(QString()),
            filter.eraKey ? QStringLiteral("1") : QStringLiteral("0"), filter.author};
        met = metBy(*kept, key, [&] {
            PoemFilter byAuthor = filter;
            byAuthor.form = PoemForm::Any;
            byAuthor.tune.clear();
            Conditions conditions(db, byAuthor, tables, false);
            conditions.unordered();
            QBitArray poems(kept->present.size());
            for (const auto &row : conditions.found()) {
                if (row.first >= 0 && row.first < poems.size())
                    poems.setBit(row.first);
            }
            return poems;
        });
    }
    if (byForm) {
        const QStringList key {QStringLiteral("form"), QString::number(int(filter.form)), filter.tune};
        const QBitArray &ofForm = metBy(*kept, key, [&] { return poemsOfForm(db, filter, tables, *kept); });
        met = met ? *met & ofForm : ofForm;
    }
    const QBitArray &among = met ? *met : kept->present;
    const auto isMet = [&among](CatalogueId id) { return id >= 0 && id < among.size() && among.testBit(id); };
    QList<CatalogueId> found;
    if (!candidates) {
        const QList<CatalogueId> &order = byFame ? kept->byFame : kept->ids;
        if (!met)
            return order;
        found.reserve(met->count(true));
        for (const CatalogueId id : order) {
            if (isMet(id))
                found.append(id);
        }
        return found;
    }
    // Many hits in catalogue order, each once: in the order of fame, found
    // by walking the poems in that order, which keeps the hits' order
    // among equals.
    const bool ascending
        = std::ranges::adjacent_find(*candidates, [](CatalogueId a, CatalogueId b) { return a >= b; }) == candidates->end();
    if (byFame && ascending && candidates->size() > kept->ids.size() / 64) {
        QBitArray chosen(among.size());
        for (const CatalogueId id : *candidates) {
            if (isMet(id))
                chosen.setBit(id);
        }
        found.reserve(chosen.count(true));
        for (const CatalogueId id : std::as_const(kept->byFame)) {
            if (chosen.testBit(id))
                found.append(id);
        }
        return found;
    }
    // In the order of the text's search.
    for (const CatalogueId id : *candidates) {
        if (isMet(id))
            found.append(id);
    }
    if (byFame) {
        std::stable_sort(found.begin(), found.end(),
            [&fame = kept->fame](CatalogueId a, CatalogueId b) { return fame[size_t(a)] > fame[size_t(b)]; });
    }
    return found;
}

QList<CatalogueId> find(sqlite::Database &db, const PoemFilter &filter)
{
    std::optional<QList<CatalogueId>> candidates;
    if (!filter.text.isEmpty()) {
        // No row can match a pattern longer than LIKE takes.
        if (searchTextTooLong(filter.text))
            return {};
        candidates = textHits(filter.field, filter.text);
        if (candidates->isEmpty())
            return {};
    }
    const Derived kept = derived(db);
    const bool byFame = filter.order == FilterOrder::Fame;
    const bool narrowed = filter.eraKey || !filter.author.isEmpty() || filter.form != PoemForm::Any || !filter.tune.isEmpty();
    if (candidates && !narrowed && !(byFame && kept.fame))
        return *candidates;
    if (std::optional<QList<CatalogueId>> found = findFromKept(db, filter, candidates, kept))
        return *std::move(found);

    Conditions conditions(db, filter, kept, byFame);
    if (!candidates || candidates->size() > kWholePass) {
        conditions.all();
    } else {
        QList<CatalogueId> ids = *candidates;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        conditions.among(ids);
    }
    QList<std::pair<CatalogueId, double>> found;
    if (candidates) {
        // In the order of the text's search.
        QHash<CatalogueId, double> met;
        met.reserve(conditions.found().size());
        for (const auto &[id, fame] : conditions.found())
            met.insert(id, fame);
        for (const CatalogueId id : std::as_const(*candidates)) {
            if (const auto it = met.constFind(id); it != met.cend())
                found.append({id, *it});
        }
    } else {
        found = conditions.found();
    }
    // Poems of unknown fame after the rest, each part in catalogue order.
    if (byFame)
        std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<CatalogueId> ids;
    ids.reserve(found.size());
    for (const auto &row : std::as_const(found))
        ids.append(row.first);
    return ids;
}

// The first line of a poem as a list shows it: up to the end of its first
// sentence.
QString firstLineOf(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = trimmed.size();
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c == u'\n' || c == u'\r') {
            end = i;
            break;
        }
        if (c == u'。' || c == u'！' || c == u'？') {
            end = i + 1;
            break;
        }
    }
    return trimmed.left(end).trimmed();
}

} // namespace

QList<CatalogueId> findPoems(const PoemFilter &filter)
{
    sqlite::Database &db = *CatalogueConnection;
    sqlite::Savepoint read(db);
    const QList<CatalogueId> found = find(db, filter);
    read.release();
    return found;
}

QList<FoundPoem> foundPoems(const QList<CatalogueId> &poemIds)
{
    sqlite::Database &db = *CatalogueConnection;
    sqlite::Savepoint read(db);
    QHash<CatalogueId, FoundPoem> rows;
    for (qsizetype start = 0; start < poemIds.size(); start += kBatch) {
        const QList<CatalogueId> batch = poemIds.mid(start, kBatch);
        const QStringList marks(batch.size(), QStringLiteral("?"));
        auto batchRows
            = db.prepare(QStringLiteral("SELECT s.id, s.Title, z.zz, n.niandai, s.Text FROM shici s"
                                        " LEFT JOIN zuozhe z ON z.id = s.zzid LEFT JOIN niandai n ON n.id = z.niandaiid"
                                        " WHERE s.id IN (%1) ORDER BY s.rowid, z.rowid, n.rowid")
                             .arg(marks.join(QLatin1Char(','))));
        QVariantList values;
        for (const CatalogueId id : batch)
            values << id;
        batchRows.bindAll(values);
        while (batchRows.step()) {
            const CatalogueId id = batchRows.integer(0);
            if (!rows.contains(id))
                rows.insert(id, {id, batchRows.text(1), batchRows.text(2), batchRows.text(3), firstLineOf(batchRows.text(4))});
        }
        batchRows.reset();
    }
    read.release();
    QList<FoundPoem> found;
    found.reserve(poemIds.size());
    for (const CatalogueId id : poemIds) {
        if (const auto row = rows.constFind(id); row != rows.cend())
            found.append(*row);
    }
    return found;
}

QStringList authorNamesStarting(const QString &prefix, int limit)
{
    if (limit <= 0)
        return {};
    // A range of the name index: every text that starts with the prefix
    // sorts between it and it followed by the last code point.
    auto names = CatalogueConnection->prepare(
        QStringLiteral("SELECT DISTINCT zz FROM zuozhe WHERE zz >= ? AND zz < ? ORDER BY zz LIMIT ?"));
    names.bind(1, prefix);
    names.bind(2, QString(prefix + QString::fromUcs4(U"\U0010FFFF")));
    names.bind(3, qint64(limit));
    QStringList found;
    while (names.step()) {
        const QString name = names.text(0);
        if (name.startsWith(prefix))
            found << name;
    }
    names.reset();
    return found;
}

std::optional<CatalogueId> randomPoem(const RowPick &pick, qint64 famous)
{
    sqlite::Database &db = *CatalogueConnection;
    sqlite::Savepoint read(db);
    qint64 known = 0;
    if (famous > 0 && db.hasTables({QStringLiteral("poem_fame")})) {
        auto count = db.prepare(
            QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM poem_fame f JOIN shici s ON s.rowid = f.poem LIMIT ?)"));
        count.bind(1, famous);
        known = count.step() ? count.integer(0) : 0;
        count.reset();
    }
    std::optional<CatalogueId> id;
    if (known == 0) {
        id = randomPoem(pick);
    } else {
        // Down the fame's index to the place picked.
        auto poem = db.prepare(QStringLiteral("SELECT s.id FROM poem_fame f JOIN shici s ON s.rowid = f.poem"
                                              " ORDER BY f.fame DESC LIMIT 1 OFFSET ?"));
        poem.bind(1, std::clamp(pick(0, known - 1), qint64(0), known - 1));
        if (poem.step())
            id = poem.integer(0);
        poem.reset();
    }
    read.release();
    return id;
}

QStringList tunes()
{
    sqlite::Database &db = *CatalogueConnection;
    sqlite::Savepoint read(db);
    const Derived kept = derived(db);
    QHash<QString, qint64> counts;
    const auto count = [&counts](const PoemForms::Shape &shape, qint64 times) {
        if (shape.form == PoemForm::Ci && !shape.tune.isEmpty())
            counts[shape.tune] += times;
    };
    if (kept.formsCurrent) {
        auto stored = db.prepare(QStringLiteral("SELECT tune, count(*) FROM poem_forms WHERE form = ? AND tune <> ''"
                                                " AND poem NOT IN (SELECT poem FROM poem_forms_log) GROUP BY tune"));
        stored.bind(1, qint64(PoemForm::Ci));
        while (stored.step())
            count({PoemForm::Ci, stored.text(0)}, stored.integer(1));
        stored.reset();
    }
    // Poems another program wrote since, or every poem where no forms are kept.
    const QString written = kept.formsCurrent ? QStringLiteral(" WHERE s.rowid IN (SELECT poem FROM poem_forms_log)") : QString();
    auto poems = db.prepare(QStringLiteral("SELECT %1 FROM shici s%2").arg(shapeColumns(kept), written));
    while (poems.step())
        count(shapeAt(poems, 0), 1);
    poems.reset();
    read.release();

    QList<std::pair<QString, qint64>> ordered(counts.keyValueBegin(), counts.keyValueEnd());
    std::sort(ordered.begin(), ordered.end(),
        [](const auto &a, const auto &b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
    QStringList names;
    for (const auto &[tune, times] : std::as_const(ordered))
        names << tune;
    return names;
}

} // namespace CatalogueStore
