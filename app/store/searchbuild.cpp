// The build: counts the rows each pair is found in, then writes every list
// from the tables, in as many passes as the ids take.

#include "store/searchindexinternal.h"

#include <QHash>

namespace SearchIndex {

using namespace Internal;

namespace {

// Counts keys in a flat open-addressed table: a whole corpus has millions of
// distinct pairs, and this holds them in 12 bytes each.
class KeyCounter
{
public:
    KeyCounter()
        : m_keys(1 << 16, 0)
        , m_counts(1 << 16, 0)
    {
    }

    void add(quint64 key)
    {
        if ((m_used + 1) * 10 > m_keys.size() * 7)
            grow();
        ++m_counts[slot(key)];
    }

    template<typename Visit> void forEach(Visit visit) const
    {
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            if (m_keys[i])
                visit(m_keys[i], m_counts[i]);
        }
    }

private:
    std::size_t slot(quint64 key)
    {
        const std::size_t mask = m_keys.size() - 1;
        std::size_t i = std::size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
        while (m_keys[i] && m_keys[i] != key)
            i = (i + 1) & mask;
        if (!m_keys[i]) {
            m_keys[i] = key;
            ++m_used;
        }
        return i;
    }

    void grow()
    {
        std::vector<quint64> keys(m_keys.size() * 2, 0);
        std::vector<quint32> counts(m_keys.size() * 2, 0);
        keys.swap(m_keys);
        counts.swap(m_counts);
        m_used = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i])
                m_counts[slot(keys[i])] = counts[i];
        }
    }

    std::vector<quint64> m_keys;
    std::vector<quint32> m_counts;
    std::size_t m_used = 0;
};

// Lists being built: one builder for each list key, filled in row order.
using Builders = QHash<quint64, PostingList::Builder>;

void writeLists(sqlite::Database &db, Builders &builders)
{
    std::vector<quint64> keys;
    keys.reserve(std::size_t(builders.size()));
    for (auto it = builders.cbegin(); it != builders.cend(); ++it)
        keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    auto insert = db.prepare(QStringLiteral("INSERT OR REPLACE INTO search_lists (id, ids) VALUES (?, ?)"));
    for (const quint64 key : keys) {
        insert.reset();
        insert.bind(1, qint64(key));
        insert.bind(2, QVariant(PostingList::seal(key, builders[key].finish())));
        insert.step();
    }
    builders.clear();
}

int partOf(quint64 key, int parts)
{
    return int(((key * 0x9E3779B97F4A7C15ull) >> 32) % quint64(parts));
}

// Indexes one source: counts the rows each pair is found in, then fills the
// lists, a share of them per pass.
void buildSource(
    sqlite::Database &db, const Source &source, qint64 &done, qint64 total, const Progress &progress, const BuildSizes &sizes)
{
    const qint64 rowCount = scalar(db, QStringLiteral("SELECT count(*) FROM ") + quoted(source.table));
    const qint64 start = done;
    qint64 seen = 0;
    const auto report = [&](qint64 rowsDone) {
        if (progress && (++seen & 0xFFF) == 0)
            progress(start + rowsDone, total);
    };

    KeyCounter counter;
    qint64 ids = 0;
    {
        auto rows = db.prepare(rowsOf(source));
        std::vector<quint64> pairs;
        for (qint64 row = 0; rows.step(); ++row) {
            report(row);
            if (!inRange(rows.integer(0)))
                continue;
            pairs.clear();
            for (int slot = 0; slot < source.columnCount; ++slot) {
                const Value value = readValue(rows, slot + 1);
                appendPairs(place(source, slot), value, pairs);
                ids += qint64(value.chars.size()) + 1 + kLongestLength;
            }
            for (const quint64 pair : pairs)
                counter.add(pair);
        }
    }
    QSet<quint64> ownLists;
    counter.forEach([&](quint64 key, quint32 count) {
        if (count >= sizes.ownPairRows)
            ownLists.insert(key);
    });
    counter = KeyCounter();

    const auto ownList = [&](quint64 pair) { return ownLists.contains(pair); };
    const qint64 perPass = std::max<qint64>(1, sizes.idsPerPass);
    const int parts = int(std::max<qint64>(1, (ids + perPass - 1) / perPass));
    for (int part = 0; part < parts; ++part) {
        Builders builders;
        auto rows = db.prepare(rowsOf(source));
        for (qint64 row = 0; rows.step(); ++row) {
            report(rowCount + (qint64(part) * rowCount + row) / parts);
            const qint64 id = rows.integer(0);
            if (!inRange(id))
                continue;
            for (int slot = 0; slot < source.columnCount; ++slot) {
                for (const quint64 key : keysOf(place(source, slot), readValue(rows, slot + 1), ownList)) {
                    if (partOf(key, parts) == part)
                        builders[key].append(id);
                }
            }
        }
        rows.reset();
        writeLists(db, builders);
    }
    done = start + 2 * rowCount;
}

} // namespace

void build(sqlite::Database &db, const Progress &progress, const BuildSizes &sizes)
{
    sqlite::WriteBlock block(db);
    // Tables and triggers anew, as this version makes them.
    drop(db);
    createTables(db);
    qint64 total = 0;
    for (const Source *source : kSources)
        total += 2 * scalar(db, QStringLiteral("SELECT count(*) FROM ") + quoted(source->table));
    qint64 done = 0;
    if (progress)
        progress(done, total);
    for (const Source *source : kSources)
        buildSource(db, *source, done, total, progress, sizes);
    markCurrent(db);
    block.commit();
    damagedConnections().remove(db.serial());
    if (progress)
        progress(total, total);
}

} // namespace SearchIndex
