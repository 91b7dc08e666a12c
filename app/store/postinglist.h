#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

// A sorted list of row ids, stored in Elias-Fano form: the count and the
// last id, then the low bits of every id side by side, then the high bits as
// a run of unary steps. A list of n ids up to U costs about 2 + log2(U / n)
// bits an id, whatever their spread, and reads back in one sequential pass.
// Ids run from 1 to kMaxId.
namespace PostingList {

// A QList, so a list of hits passes from the index to the poem list's
// model without a copy: a whole corpus of ids is megabytes.
using Ids = QList<qint64>;

inline constexpr qint64 kMaxId = 0x7FFFFFFF;

// Varints, as the lists' header and the gaps of lists being built are
// written: seven bits a byte, least significant first, the high bit set on
// all bytes but the last. Bytes is a QByteArray or a vector of bytes.
template<typename Bytes> void appendVarint(Bytes &bytes, quint64 value)
{
    using Byte = typename Bytes::value_type;
    while (value >= 0x80) {
        bytes.push_back(Byte(0x80 | (value & 0x7F)));
        value >>= 7;
    }
    bytes.push_back(Byte(value));
}

// Reads one varint at p, not past end, and moves p past it.
inline quint64 readVarint(const unsigned char *&p, const unsigned char *end)
{
    quint64 value = 0;
    for (int shift = 0; p < end && shift < 64; shift += 7) {
        const unsigned char byte = *p++;
        value |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    return value;
}

// Collects ids in ascending order while a list is being built, as their
// gaps (a byte or two each), and packs them at the end.
class Builder
{
public:
    void append(qint64 id);
    qint64 size() const { return m_count; }
    QByteArray finish();

private:
    QByteArray m_gaps;
    qint64 m_count = 0;
    qint64 m_last = 0;
};

QByteArray encode(const Ids &ids);
// False when the bytes are not a list as encode() writes it (its size, the
// count of ids, their order and range all agree), with ids then empty: a
// damaged list is never read as some other list.
[[nodiscard]] bool decode(QByteArrayView bytes, Ids &ids);
// The number of ids, read from the front without unpacking the rest.
qint64 count(QByteArrayView bytes);

// A list as stored under its key: a checksum of key and list before the
// list, so that bytes written over a list, cut short, or copied from another
// key's list are told from it.
QByteArray seal(quint64 key, const QByteArray &list);
// The list inside sealed bytes, or false when they do not carry one for
// this key.
[[nodiscard]] bool unseal(quint64 key, QByteArrayView bytes, QByteArrayView &list);

// Sorted-set operations on sorted lists; the first list is returned as it
// is (no copy) when the second one changes nothing.
Ids intersection(const Ids &a, const Ids &b);
Ids difference(Ids a, const Ids &b);
Ids sortedUnion(Ids a, const Ids &b);

} // namespace PostingList
