/*
 * Packs ascending row ids into Elias-Fano bytes and unpacks them with checks on the way. decode()
 * works out the layout from the count and the last id alone, so it and encode() must derive the
 * low bits and byte lengths alike. Builder holds ids as varint gaps until finish() passes them to
 * encode(). Around a stored list seal() puts a keyed checksum, and unseal() has to strip it before
 * decode() can read the list. The set operations work on unpacked lists and need both in ascending
 * order.
 */
#include "store/postinglist.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace PostingList {

namespace {

// A varint that ends before end and fits in 64 bits.
bool readWholeVarint(const unsigned char *&p, const unsigned char *end, quint64 &value)
{
    value = 0;
    for (int shift = 0; p < end && shift < 64; shift += 7) {
        const unsigned char byte = *p++;
        // At shift 63 one bit of the 64 is left, so a tenth byte above 1 would overflow or run on.
        if (shift == 63 && byte > 1)
            return false;
        value |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

// The number of low bits kept per id: floor(log2(last / count)).
int lowBits(quint64 last, quint64 count)
{
    // count must not be zero; both callers deal with the empty list first. For 10 ids up to 1000
    // the ratio is 100, seven bits wide, which gives 6 low bits.
    const quint64 ratio = last / count;
    return ratio ? std::bit_width(ratio) - 1 : 0;
}

// Up to eight bytes from offset on, little-endian; zeros past the end.
quint64 word(const unsigned char *bytes, qsizetype size, qsizetype offset)
{
    quint64 value = 0;
    for (int i = 0; i < 8 && offset + i < size; ++i)
        value |= quint64(bytes[offset + i]) << (8 * i);
    return value;
}

} // namespace

void Builder::append(qint64 id)
{
    // m_last starts at 0, so the first gap is the id itself: 5, 9, 300 are kept as 5, 4, 291. An
    // id below the one before would wrap to a huge gap.
    appendVarint(m_gaps, quint64(id - m_last));
    m_last = id;
    ++m_count;
}

// Leaves the builder empty for another list. The reset waits until the loop is done, because p and
// end point into m_gaps.
QByteArray Builder::finish()
{
    Ids ids;
    ids.reserve(m_count);
    const auto *p = reinterpret_cast<const unsigned char *>(m_gaps.constData());
    const unsigned char *const end = p + m_gaps.size();
    qint64 id = 0;
    while (p < end) {
        id += qint64(readVarint(p, end));
        ids.push_back(id);
    }
    *this = Builder();
    return encode(ids);
}

// Ids must ascend strictly from 1 up. For 3, 5, 12 the ratio 12 / 3 = 4 gives 2 low bits: the lows
// 3, 1, 0 pack into the byte 0x07, the high parts 0, 1, 3 set bits 0, 2, 5, the byte 0x25, and the
// whole list is 03 0C 07 25.
QByteArray encode(const Ids &ids)
{
    QByteArray bytes;
    appendVarint(bytes, quint64(ids.size()));
    if (ids.empty())
        return bytes;
    const quint64 last = quint64(ids.back());
    appendVarint(bytes, last);
    const int low = lowBits(last, quint64(ids.size()));
    const quint64 lowMask = (quint64(1) << low) - 1;

    // The low bits, least significant first.
    const qsizetype lowBytes = (ids.size() * low + 7) / 8;
    const qsizetype lowStart = bytes.size();
    bytes.resize(lowStart + lowBytes, '\0');
    auto *lows = reinterpret_cast<unsigned char *>(bytes.data() + lowStart);
    // At most 7 bits stay over between ids and low is at most 30 for ids up to kMaxId, so 64 bits
    // are ample.
    quint64 pending = 0;
    int filled = 0;
    for (const qint64 id : ids) {
        pending |= (quint64(id) & lowMask) << filled;
        filled += low;
        while (filled >= 8) {
            *lows++ = static_cast<unsigned char>(pending);
            pending >>= 8;
            filled -= 8;
        }
    }
    if (filled > 0)
        *lows = static_cast<unsigned char>(pending);

    // The high bits: id i sets bit (id >> low) + i.
    const quint64 highBits = (last >> low) + quint64(ids.size());
    const qsizetype highStart = bytes.size();
    bytes.resize(highStart + qsizetype((highBits + 7) / 8), '\0');
    auto *highs = reinterpret_cast<unsigned char *>(bytes.data() + highStart);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // Adding i gives ids with equal high parts bits of their own; decode() subtracts it again.
        const quint64 position = (quint64(ids[i]) >> low) + quint64(i);
        highs[position / 8] |= static_cast<unsigned char>(1u << (position % 8));
    }
    return bytes;
}

// A null view counts as 0. Nothing is checked here, so the number means something only for bytes
// that hold a list.
qint64 count(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    return p ? qint64(readVarint(p, p + bytes.size())) : 0;
}

bool decode(QByteArrayView bytes, Ids &ids)
{
    ids.clear();
    const auto fail = [&ids] {
        ids.clear();
        return false;
    };
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    if (!p || bytes.isEmpty())
        return false;
    const unsigned char *const end = p + bytes.size();
    quint64 n = 0;
    if (!readWholeVarint(p, end, n))
        return false;
    if (n == 0)
        return p == end;
    quint64 last = 0;
    // n different ids from 1 up cannot end below n. These bounds also keep the size sums below
    // from overflowing.
    if (!readWholeVarint(p, end, last) || last < 1 || last > quint64(kMaxId) || n > last)
        return false;
    const int low = lowBits(last, n);
    const quint64 lowMask = (quint64(1) << low) - 1;
    const qsizetype lowBytes = qsizetype((n * quint64(low) + 7) / 8);
    const quint64 highBits = (last >> low) + n;
    const qsizetype highSize = qsizetype((highBits + 7) / 8);
    // Exactly the size encode() gives these two numbers.
    if (end - p != lowBytes + highSize)
        return false;
    const unsigned char *const lows = p;
    const unsigned char *const highs = p + lowBytes;

    // The size test has already passed, so n is at most eight times the high bytes present, and a
    // damaged count cannot ask for memory out of proportion to the input.
    ids.reserve(qsizetype(n));
    quint64 lowBit = 0;
    qsizetype chunk = 0; // the byte the current 64 high bits start at
    quint64 bits = word(highs, highSize, 0);
    qint64 previous = 0;
    for (quint64 i = 0; i < n; ++i) {
        // A wide gap between ids can leave whole 64-bit words empty, which are skipped here.
        while (bits == 0) {
            chunk += 8;
            if (chunk >= highSize)
                return fail();
            bits = word(highs, highSize, chunk);
        }
        const quint64 position = quint64(chunk) * 8 + quint64(std::countr_zero(bits));
        // Clears the lowest set bit, so the next round finds the next id's.
        bits &= bits - 1;
        // Low bits: a 64-bit window always holds them (low < 32).
        const quint64 window = word(lows, lowBytes, qsizetype(lowBit / 8)) >> (lowBit % 8);
        lowBit += quint64(low);
        if (position < i)
            return fail();
        const qint64 id = qint64(((position - i) << low) | (window & lowMask));
        // previous starts at 0, so this turns away an id of 0 as well as repeated and falling ids.
        if (id <= previous || id > qint64(last))
            return fail();
        ids.push_back(id);
        previous = id;
    }
    // Nothing set past the last id, which is the one the list names.
    for (chunk += 8; bits == 0 && chunk < highSize; chunk += 8)
        bits = word(highs, highSize, chunk);
    if (bits != 0 || previous != qint64(last))
        return fail();
    return true;
}

namespace {

constexpr qsizetype kSealBytes = 8;

// A 64-bit checksum of the key and the bytes, eight bytes a step.
quint64 checksum(quint64 key, QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    // The size goes in because word() fills the last step with zeros: without it a list and the
    // same list with a zero byte added could give one sum.
    quint64 h = 0x243F6A8885A308D3ull ^ (key * 0x9E3779B97F4A7C15ull) ^ quint64(size);
    const auto mix = [&h](quint64 value) {
        h ^= value;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    };
    for (qsizetype offset = 0; offset < size; offset += 8)
        mix(word(p, size, offset));
    h ^= h >> 30;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

} // namespace

QByteArray seal(quint64 key, const QByteArray &list)
{
    QByteArray bytes(kSealBytes, Qt::Uninitialized);
    const quint64 sum = checksum(key, list);
    // Written lowest byte first, as word() reads it back, whatever the machine's byte order.
    for (int i = 0; i < kSealBytes; ++i)
        bytes[i] = char(sum >> (8 * i));
    return bytes + list;
}

bool unseal(quint64 key, QByteArrayView bytes, QByteArrayView &list)
{
    if (bytes.size() < kSealBytes)
        return false;
    // list is a view into bytes and lives only as long as they do; it is set even when the
    // checksum then fails, so use it only on true.
    list = bytes.sliced(kSealBytes);
    return word(reinterpret_cast<const unsigned char *>(bytes.data()), kSealBytes, 0) == checksum(key, list);
}

Ids intersection(const Ids &a, const Ids &b)
{
    Ids out;
    out.reserve(std::min(a.size(), b.size()));
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

Ids difference(Ids a, const Ids &b)
{
    // Returning before the non-const begin() matters: that call would detach a shared QList and
    // copy it.
    if (a.isEmpty() || b.isEmpty())
        return a;
    // In place: the kept ids move forward over the dropped ones.
    const auto kept = std::remove_if(a.begin(), a.end(), [&b](qint64 id) { return std::binary_search(b.begin(), b.end(), id); });
    a.erase(kept, a.end());
    return a;
}

Ids sortedUnion(Ids a, const Ids &b)
{
    if (b.isEmpty())
        return a;
    if (a.isEmpty())
        return b;
    Ids out;
    out.reserve(a.size() + b.size());
    // An id in both lists comes out once: 1, 4 and 4, 9 give 1, 4, 9.
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

} // namespace PostingList
