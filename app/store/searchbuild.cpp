// The build: reads each source's rows once to count the rows each pair is
// found in, then again to fill the lists, in as many passes as the ids take.
// The rows are read on the calling thread, which owns the connection; the
// characters are worked through on worker threads, each taking whole batches
// of rows in turn, so every worker's lists stay in row order.

#include "store/searchindexinternal.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <span>
#include <sqlite3.h>
#include <thread>

namespace SearchIndex {

using namespace Internal;

namespace {

quint64 spread(quint64 key)
{
    return key * 0x9E3779B97F4A7C15ull;
}

// An open-addressed table of nonzero 64-bit keys, each with a value.
template<typename V> class KeyTable
{
public:
    KeyTable()
        : m_keys(1 << 10, 0)
        , m_values(1 << 10)
    {
    }

    // The key's value, added as V() where it is missing.
    V &operator[](quint64 key)
    {
        std::size_t i = slot(key);
        if (!m_keys[i]) {
            if ((m_used + 1) * 10 > m_keys.size() * 7) {
                grow();
                i = slot(key);
            }
            m_keys[i] = key;
            ++m_used;
        }
        return m_values[i];
    }

    const V *find(quint64 key) const
    {
        const std::size_t i = slot(key);
        return m_keys[i] ? &m_values[i] : nullptr;
    }

    template<typename Visit> void forEach(Visit visit) const
    {
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            if (m_keys[i])
                visit(m_keys[i], m_values[i]);
        }
    }

    std::size_t size() const { return m_used; }

private:
    std::size_t slot(quint64 key) const
    {
        const std::size_t mask = m_keys.size() - 1;
        std::size_t i = std::size_t(spread(key) >> 20) & mask;
        while (m_keys[i] && m_keys[i] != key)
            i = (i + 1) & mask;
        return i;
    }

    void grow()
    {
        std::vector<quint64> keys(m_keys.size() * 2, 0);
        std::vector<V> values(m_keys.size() * 2);
        keys.swap(m_keys);
        values.swap(m_values);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i]) {
                const std::size_t to = slot(keys[i]);
                m_keys[to] = keys[i];
                m_values[to] = std::move(values[i]);
            }
        }
    }

    std::vector<quint64> m_keys;
    std::vector<V> m_values;
    std::size_t m_used = 0;
};

// Rows read from a source, handed to the workers: every value's kind and,
// for text, its folded characters as LIKE reads them, decoded once on the
// reading thread however many workers go through them.
struct Batch
{
    std::vector<qint64> ids;
    std::vector<Value::Kind> kinds; // a row's values one after the other
    std::vector<std::size_t> starts; // where each value's characters start, and the end
    std::vector<Char> chars;

    std::span<const Char> charactersOf(std::size_t value) const
    {
        return {chars.data() + starts[value], chars.data() + starts[value + 1]};
    }

    // Appends a text value from its UTF-8 bytes, which SQLite ends with a
    // NUL; a value with a character past Unicode is Other.
    void addText(const unsigned char *p)
    {
        const std::size_t from = chars.size();
        bool unicode = true;
        while (p && *p) {
            const Char c = Like::fold(Like::read(p));
            unicode = unicode && c <= kLastCharacter;
            chars.push_back(c);
        }
        if (!unicode)
            chars.resize(from);
        kinds.push_back(unicode ? Value::Kind::Text : Value::Kind::Other);
        starts.push_back(chars.size());
    }

    void add(Value::Kind kind)
    {
        kinds.push_back(kind);
        starts.push_back(chars.size());
    }
};

// Batches passed from the reading thread to the workers, a few at a time so
// that memory stays bounded whatever the table's size.
class BatchQueue
{
public:
    explicit BatchQueue(std::size_t capacity)
        : m_capacity(capacity)
    {
    }

    void push(std::shared_ptr<const Batch> batch)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_batches.size() < m_capacity; });
        m_batches.push_back(std::move(batch));
        m_changed.notify_all();
    }

    // The next batch; null once the queue is closed and empty.
    std::shared_ptr<const Batch> pop()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_batches.empty() || m_closed; });
        if (m_batches.empty())
            return nullptr;
        std::shared_ptr<const Batch> batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_changed.notify_all();
        return batch;
    }

    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<const Batch>> m_batches;
    std::size_t m_capacity;
    bool m_closed = false;
};

// Threads that run work(worker) each, joined when the team goes. join()
// throws again, on the caller's thread, what a worker threw.
class Team
{
public:
    Team(int workers, const std::function<void(int)> &work)
        : m_errors(std::size_t(workers))
    {
        for (int worker = 0; worker < workers; ++worker) {
            m_threads.emplace_back([this, work, worker] {
                try {
                    work(worker);
                } catch (...) {
                    m_errors[std::size_t(worker)] = std::current_exception();
                }
            });
        }
    }

    void join()
    {
        m_threads.clear();
        for (const std::exception_ptr &error : m_errors) {
            if (error)
                std::rethrow_exception(error);
        }
    }

private:
    std::vector<std::exception_ptr> m_errors;
    std::vector<std::jthread> m_threads;
};

// Who takes a batch of rows: one of the workers, or every one of them.
enum class Share { One, Every };

// Reads every row of the source in row order on this thread, which owns the
// connection, and hands them in batches to the workers, which run
// work(worker, batch). seen(row) is told of each row read.
void passOver(sqlite::Database &db, const Source &source, int workers, std::size_t batchRows, Share share,
    const std::function<void(int, const Batch &)> &work, const std::function<void(qint64)> &seen)
{
    std::vector<std::unique_ptr<BatchQueue>> queues;
    queues.reserve(std::size_t(workers));
    for (int i = 0; i < (share == Share::Every ? workers : 1); ++i)
        queues.push_back(std::make_unique<BatchQueue>(std::size_t(workers) * 2));
    const auto close = [&] {
        for (const auto &queue : queues)
            queue->close();
    };
    Team team(workers, [&](int worker) {
        BatchQueue &queue = *queues[share == Share::Every ? std::size_t(worker) : 0];
        std::exception_ptr error;
        while (const std::shared_ptr<const Batch> batch = queue.pop()) {
            // A failed worker drains the queue so that the reader goes on.
            if (error)
                continue;
            try {
                work(worker, *batch);
            } catch (...) {
                error = std::current_exception();
            }
        }
        if (error)
            std::rethrow_exception(error);
    });
    const auto hand = [&](const std::shared_ptr<const Batch> &batch) {
        for (const auto &queue : queues)
            queue->push(batch);
    };
    try {
        auto rows = db.prepare(rowsOf(source));
        const auto fresh = [] {
            auto batch = std::make_unique<Batch>();
            batch->starts.push_back(0);
            return batch;
        };
        auto batch = fresh();
        for (qint64 row = 0; rows.step(); ++row) {
            seen(row);
            const qint64 id = rows.integer(0);
            if (!inRange(id))
                continue;
            batch->ids.push_back(id);
            for (int slot = 0; slot < source.columnCount; ++slot) {
                switch (rows.type(slot + 1)) {
                case SQLITE_NULL:
                    batch->add(Value::Kind::Null);
                    break;
                case SQLITE_TEXT:
                    batch->addText(reinterpret_cast<const unsigned char *>(rows.utf8(slot + 1).data()));
                    break;
                default:
                    batch->add(Value::Kind::Other);
                }
            }
            if (batch->ids.size() == batchRows) {
                hand(std::move(batch));
                batch = fresh();
            }
        }
        if (!batch->ids.empty())
            hand(std::move(batch));
    } catch (...) {
        close();
        team.join();
        throw;
    }
    close();
    team.join();
}

// Counts the rows each pair of a column is found in, in 8 bytes a pair: the
// pair's 42 bits and a count that stops at kMostRows.
class PairCounter
{
public:
    static constexpr int kCountBits = 64 - 2 * kCharacterBits;
    static constexpr quint64 kMostRows = (quint64(1) << kCountBits) - 1;

    PairCounter()
        : m_slots(1 << 12, 0)
    {
    }

    void add(quint64 pair, quint64 rows = 1)
    {
        std::size_t i = slot(pair);
        if (!m_slots[i]) {
            if ((m_used + 1) * 10 > m_slots.size() * 7) {
                grow();
                i = slot(pair);
            }
            m_slots[i] = pair << kCountBits;
            ++m_used;
        }
        const quint64 count = std::min(kMostRows, (m_slots[i] & kMostRows) + rows);
        m_slots[i] = (m_slots[i] & ~kMostRows) | count;
    }

    template<typename Visit> void forEach(Visit visit) const
    {
        for (const quint64 entry : m_slots) {
            if (entry)
                visit(entry >> kCountBits, entry & kMostRows);
        }
    }

private:
    std::size_t slot(quint64 pair) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = std::size_t(spread(pair) >> 20) & mask;
        while (m_slots[i] && (m_slots[i] >> kCountBits) != pair)
            i = (i + 1) & mask;
        return i;
    }

    void grow()
    {
        std::vector<quint64> old(m_slots.size() * 2, 0);
        old.swap(m_slots);
        for (const quint64 entry : old) {
            if (entry)
                m_slots[slot(entry >> kCountBits)] = entry;
        }
    }

    std::vector<quint64> m_slots;
    std::size_t m_used = 0;
};

// A list being filled by one worker: the gaps between its ids as varints.
struct PartList
{
    std::vector<quint8> gaps;
    qint64 last = 0;

    void add(qint64 id)
    {
        // A row adds to a list once, however often its keys name it.
        if (id == last)
            return;
        const auto gap = quint64(id - last);
        // Most gaps take one byte: that much without a call.
        if (gap < 0x80)
            gaps.push_back(quint8(gap));
        else
            PostingList::appendVarint(gaps, gap);
        last = id;
    }

    void appendTo(Ids &ids) const
    {
        const unsigned char *p = gaps.data();
        const unsigned char *const end = p + gaps.size();
        qint64 id = 0;
        while (p < end) {
            id += qint64(PostingList::readVarint(p, end));
            ids.push_back(id);
        }
    }
};

// A worker's share of the lists of one pass: those of the rows it took.
// The lists of the characters of the BMP, the keys a row names most often,
// are found by the character; the others by a table of keys.
static_assert(std::ranges::all_of(
    kColumns, [](const ColumnPlace &column) { return column.number >= 0 && std::size_t(column.number) < kColumns.size(); }));

class WorkerLists
{
public:
    static constexpr quint64 kDirect = 0x10000;

    WorkerLists()
        : m_direct(kColumns.size() * kDirect, 0)
    {
    }

    void add(quint64 key, qint64 id)
    {
        quint32 &index = indexOf(key);
        if (!index) {
            m_lists.emplace_back();
            index = quint32(m_lists.size());
        }
        m_lists[index - 1].add(id);
    }

    // Visits every key with its list's place, and forgets them.
    template<typename Visit> void takeKeys(Visit visit)
    {
        for (const ColumnPlace &column : kColumns) {
            const auto from = std::size_t(quint64(column.number) * kDirect);
            for (std::size_t c = 0; c < kDirect; ++c) {
                if (m_direct[from + c])
                    visit(characterKey(column, Char(c)), m_direct[from + c] - 1);
            }
        }
        m_indexes.forEach([&](quint64 key, quint32 index) { visit(key, index - 1); });
        m_direct = {};
        m_indexes = KeyTable<quint32>();
    }

    PartList &list(quint32 index) { return m_lists[index]; }

private:
    // One more than the list's place in m_lists; 0 where there is none yet.
    quint32 &indexOf(quint64 key)
    {
        const quint64 payload = payloadOf(key);
        if (kindOf(key) == Kind::Character && payload < kDirect)
            return m_direct[std::size_t(quint64(columnNumberOf(key)) * kDirect + payload)];
        return m_indexes[key];
    }

    std::vector<quint32> m_direct;
    KeyTable<quint32> m_indexes;
    std::vector<PartList> m_lists;
};

// Which of so many parts a key falls in: the high half of its spread scaled
// to the count, which is cheaper than a division by it.
int partOf(quint64 key, int parts)
{
    return int(((spread(key) >> 32) * quint64(parts)) >> 32);
}

int workerCount(const BuildSizes &sizes)
{
    if (sizes.threads > 0)
        return sizes.threads;
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

// Seals the lists the workers filled and writes them in key order: a
// worker's list of a key holds the rows it took, so the key's list is
// theirs merged. The workers encode blocks of keys while this thread
// writes those already done.
void writeLists(sqlite::Database &db, std::vector<WorkerLists> &filled, int workers)
{
    struct Entry
    {
        quint64 key;
        std::size_t worker;
        quint32 index;
        bool operator<(const Entry &other) const { return key < other.key || (key == other.key && worker < other.worker); }
    };
    std::vector<Entry> entries;
    for (std::size_t worker = 0; worker < filled.size(); ++worker)
        filled[worker].takeKeys([&](quint64 key, quint32 index) { entries.push_back({key, worker, index}); });
    std::sort(entries.begin(), entries.end());
    // Where each key's entries start, and the end.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i == 0 || entries[i].key != entries[i - 1].key)
            starts.push_back(i);
    }
    const std::size_t keys = starts.size();
    starts.push_back(entries.size());

    constexpr std::size_t kBlock = 256;
    const std::size_t blocks = (keys + kBlock - 1) / kBlock;
    std::vector<std::vector<QByteArray>> sealed(blocks);
    std::vector<char> ready(blocks, 0);
    std::atomic<std::size_t> next = 0;
    std::atomic<bool> stop = false;
    bool failed = false;
    std::mutex mutex;
    std::condition_variable done;
    Team team(workers, [&](int) {
        // A failed worker wakes the writer, which then stops.
        struct Failed
        {
            bool &failed;
            std::mutex &mutex;
            std::condition_variable &done;
            ~Failed()
            {
                if (std::uncaught_exceptions() > 0) {
                    const std::lock_guard lock(mutex);
                    failed = true;
                    done.notify_all();
                }
            }
        } guard {failed, mutex, done};
        Ids ids;
        for (std::size_t block = next++; block < blocks && !stop; block = next++) {
            std::vector<QByteArray> out;
            for (std::size_t k = block * kBlock; k < std::min(keys, (block + 1) * kBlock); ++k) {
                ids.resize(0);
                for (std::size_t e = starts[k]; e < starts[k + 1]; ++e) {
                    PartList &list = filled[entries[e].worker].list(entries[e].index);
                    const auto middle = ids.size();
                    list.appendTo(ids);
                    list = PartList();
                    if (middle > 0)
                        std::inplace_merge(ids.begin(), ids.begin() + middle, ids.end());
                }
                out.push_back(PostingList::seal(entries[starts[k]].key, PostingList::encode(ids)));
            }
            const std::lock_guard lock(mutex);
            sealed[block] = std::move(out);
            ready[block] = 1;
            done.notify_all();
        }
    });
    try {
        auto insert = db.prepare(QStringLiteral("INSERT OR REPLACE INTO search_lists (id, ids) VALUES (?, ?)"));
        for (std::size_t block = 0; block < blocks; ++block) {
            std::vector<QByteArray> lists;
            {
                std::unique_lock lock(mutex);
                done.wait(lock, [&] { return ready[block] != 0 || failed; });
                if (!ready[block])
                    break;
                lists = std::move(sealed[block]);
            }
            for (std::size_t i = 0; i < lists.size(); ++i) {
                insert.reset();
                insert.bind(1, qint64(entries[starts[block * kBlock + i]].key));
                insert.bind(2, QVariant(lists[i]));
                insert.step();
            }
        }
    } catch (...) {
        stop = true;
        team.join();
        throw;
    }
    team.join();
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
    const int workers = workerCount(sizes);
    const auto batchRows = std::size_t(std::max(1, sizes.rowsPerBatch));
    const auto columns = std::size_t(source.columnCount);
    std::array<const ColumnPlace *, 3> places {};
    for (std::size_t slot = 0; slot < columns; ++slot)
        places[slot] = &place(source, int(slot));

    // Every worker reads every row and counts its share of the pairs, so
    // that each pair is counted in one table.
    std::vector<std::vector<PairCounter>> counters(static_cast<std::size_t>(workers), std::vector<PairCounter>(columns));
    qint64 ids = 0;
    passOver(
        db, source, workers, batchRows, Share::Every,
        [&](int worker, const Batch &batch) {
            std::vector<quint64> pairs;
            for (std::size_t value = 0; value < batch.kinds.size(); ++value) {
                const std::span<const Char> chars = batch.charactersOf(value);
                if (worker == 0)
                    ids += qint64(chars.size()) + 1 + kLongestLength;
                if (batch.kinds[value] != Value::Kind::Text)
                    continue;
                pairs.clear();
                for (std::size_t i = 0; i + 1 < chars.size(); ++i) {
                    const quint64 pair = (quint64(chars[i]) << kCharacterBits) | chars[i + 1];
                    if (paired(chars[i], chars[i + 1]) && partOf(pair, workers) == worker)
                        pairs.push_back(pair);
                }
                std::sort(pairs.begin(), pairs.end());
                pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
                PairCounter &counter = counters[std::size_t(worker)][value % columns];
                for (const quint64 pair : pairs)
                    counter.add(pair);
            }
        },
        report);

    // Pairs found in enough rows have lists of their own.
    KeyTable<quint8> ownLists;
    const quint64 ownRows = std::min<quint64>(sizes.ownPairRows, PairCounter::kMostRows);
    for (std::size_t slot = 0; slot < columns; ++slot) {
        for (auto &workerCounters : counters) {
            workerCounters[slot].forEach([&](quint64 pair, quint64 rows) {
                if (rows >= ownRows)
                    ownLists[listKey(*places[slot], Kind::Pair, pair)] = 1;
            });
            workerCounters[slot] = PairCounter();
        }
    }

    const qint64 perPass = std::max<qint64>(1, sizes.idsPerPass);
    const int parts = int(std::max<qint64>(1, (ids + perPass - 1) / perPass));
    for (int part = 0; part < parts; ++part) {
        std::vector<WorkerLists> filled(static_cast<std::size_t>(workers));
        passOver(
            db, source, workers, batchRows, Share::One,
            [&](int worker, const Batch &batch) {
                WorkerLists &lists = filled[std::size_t(worker)];
                for (std::size_t value = 0; value < batch.kinds.size(); ++value) {
                    const qint64 id = batch.ids[value / columns];
                    const ColumnPlace &column = *places[value % columns];
                    const auto inPart = [&](quint64 key) { return parts == 1 || partOf(key, parts) == part; };
                    const auto add = [&](quint64 key) {
                        if (inPart(key))
                            lists.add(key, id);
                    };
                    switch (batch.kinds[value]) {
                    case Value::Kind::Null:
                        add(listKey(column, Kind::Null));
                        continue;
                    case Value::Kind::Other:
                        add(listKey(column, Kind::Other));
                        continue;
                    case Value::Kind::Text:
                        break;
                    }
                    const std::span<const Char> chars = batch.charactersOf(value);
                    for (qsizetype length = 0; length <= std::min(qsizetype(chars.size()), kLongestLength); ++length)
                        add(lengthKey(column, length));
                    for (std::size_t i = 0; i < chars.size(); ++i) {
                        add(characterKey(column, chars[i]));
                        if (i + 1 < chars.size() && paired(chars[i], chars[i + 1])) {
                            // A pair's list is filled in its bucket's pass,
                            // whether it has a list of its own or not: the
                            // other passes need not look it up.
                            const quint64 bucket = bucketKey(column, chars[i], chars[i + 1]);
                            if (inPart(bucket)) {
                                const quint64 pair = pairKey(column, chars[i], chars[i + 1]);
                                lists.add(ownLists.find(pair) ? pair : bucket, id);
                            }
                        }
                    }
                }
            },
            [&](qint64 row) { report(rowCount + (qint64(part) * rowCount + row) / parts); });
        writeLists(db, filled, workers);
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
