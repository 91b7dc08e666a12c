/*
 * Writes a ZIP front to back without seeking, so the device need only accept bytes in order. add()
 * packs the data, checks the limits, writes the local header and body, and remembers the entry;
 * finish() turns the remembered entries into the central directory and its end record. m_offset
 * counts the bytes accepted so far and supplies the offsets that the directory stores, counted
 * from the first byte this writer wrote. Any failure sets m_failed for good, after which add() and
 * finish() both return false. The order is add() for each entry, then finish() once.
 */
#include "commands/zipwriter.h"

#include <QIODevice>

#include <optional>
#include <zlib.h>

namespace {

constexpr quint16 kVersion = 20; // 2.0: deflate, folders
// Bit 11 of the flags tells a reader that the name is UTF-8.
constexpr quint16 kUtf8Name = 1 << 11;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;

// ZIP numbers are little-endian whatever the machine, hence byte by byte. Through put32(),
// 0x04034b50 comes out as 50 4B 03 04, which begins with "PK".
void put16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, quint16(value & 0xFFFF));
    put16(out, quint16(value >> 16));
}

// Raw deflate, as a ZIP holds it: no zlib header or trailer.
std::optional<QByteArray> deflated(const QByteArray &data)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound() gives the largest size the result can have with these settings, so one
    // deflate() call with Z_FINISH has room to end the stream. Any status but Z_STREAM_END is a
    // failure.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    // zlib declares its input pointer without const, but deflate() only reads from it.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const auto written = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    out.truncate(written);
    return out;
}

} // namespace

ZipWriter::ZipWriter(QIODevice &device, const QDateTime &modified)
    : m_device(device)
{
    // DOS time has no room before 1980.
    const QDate date = modified.date().year() < 1980 ? QDate(1980, 1, 1) : modified.date();
    const QTime time = modified.date().year() < 1980 ? QTime(0, 0) : modified.time();
    // Seven bits of year since 1980, four of month, five of day: 6 May 2024 is 44 << 9 | 5 << 5 |
    // 6 = 0x58A6. An invalid date has year 0 and so has already become 1 January 1980.
    m_dosDate = quint16(((date.year() - 1980) << 9) | (date.month() << 5) | date.day());
    // Five bits of hour, six of minute, five of half the seconds: 07:08:10 is 7 << 11 | 8 << 5 | 5
    // = 0x3905.
    m_dosTime = quint16((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
}

bool ZipWriter::write(const QByteArray &bytes)
{
    // A short write counts as a failure. Part of the bytes may be on the device by then, so
    // m_offset could no longer be trusted for later entries; hence the lasting m_failed.
    if (m_failed || m_device.write(bytes) != bytes.size()) {
        m_failed = true;
        return false;
    }
    m_offset += quint64(bytes.size());
    return true;
}

bool ZipWriter::add(const QString &name, const QByteArray &data, Method method)
{
    if (m_failed)
        return false;
    Entry entry;
    entry.name = name.toUtf8();
    // QString counts UTF-16 units: "诗/𠀀.txt" has 8 units but 12 bytes, so the flag is set. A plain
    // ASCII name has as many bytes as units.
    entry.utf8 = entry.name.size() != name.size(); // a character beyond ASCII takes two bytes or more
    // The checksum covers the data before compression, whichever method is used. The inner call
    // with a null pointer gives zlib's starting value.
    entry.crc = quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    QByteArray body;
    if (method == Method::Deflated) {
        const std::optional<QByteArray> packed = deflated(data);
        if (!packed) {
            m_failed = true;
            return false;
        }
        body = *packed;
        entry.method = kDeflated;
    } else {
        body = data;
        entry.method = kStored;
    }
    // Where the archive would end after this entry; 30 is the fixed part of the local header. The
    // sum is made in 64 bits and tested before anything is narrowed to 32 bits or written.
    const quint64 end = m_offset + 30 + quint64(entry.name.size()) + quint64(body.size());
    if (quint64(data.size()) > kMaxSize || end > kMaxSize || m_entries.size() >= kMaxEntries || entry.name.size() > 0xFFFF) {
        m_failed = m_overLimit = true;
        return false;
    }
    entry.compressedSize = quint32(body.size());
    entry.size = quint32(data.size());
    entry.offset = quint32(m_offset);

    QByteArray header;
    put32(header, 0x04034b50);
    put16(header, kVersion);
    put16(header, entry.utf8 ? kUtf8Name : 0);
    put16(header, entry.method);
    put16(header, m_dosTime);
    put16(header, m_dosDate);
    put32(header, entry.crc);
    put32(header, entry.compressedSize);
    put32(header, entry.size);
    put16(header, quint16(entry.name.size()));
    put16(header, 0); // no extra field
    header += entry.name;
    if (!write(header) || !write(body))
        return false;
    // Remembered only once header and body are both written, so the directory never points at an
    // entry that is cut short.
    m_entries.append(entry);
    return true;
}

bool ZipWriter::finish()
{
    if (m_failed)
        return false;
    const quint64 start = m_offset;
    QByteArray directory;
    for (const Entry &entry : std::as_const(m_entries)) {
        put32(directory, 0x02014b50);
        // The high byte names the system, 3 for Unix. It makes readers take the upper half of the
        // external attributes below as a Unix file mode.
        put16(directory, (3 << 8) | kVersion); // made on Unix
        put16(directory, kVersion);
        put16(directory, entry.utf8 ? kUtf8Name : 0);
        put16(directory, entry.method);
        put16(directory, m_dosTime);
        put16(directory, m_dosDate);
        put32(directory, entry.crc);
        put32(directory, entry.compressedSize);
        put32(directory, entry.size);
        put16(directory, quint16(entry.name.size()));
        put16(directory, 0); // extra field
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, quint32(0100644) << 16); // a regular file, rw-r--r--
        put32(directory, entry.offset);
        directory += entry.name;
    }
    // The 22 bytes are the end record still to be added. The test comes before the only write, so
    // a refusal leaves the device as it was.
    if (start + quint64(directory.size()) + 22 > kMaxSize) {
        m_failed = m_overLimit = true;
        return false;
    }
    // Taken before the end record goes into the same array, since the size stored there must cover
    // the directory headers alone.
    const auto directorySize = quint32(directory.size());
    put32(directory, 0x06054b50);
    put16(directory, 0);
    put16(directory, 0);
    // The count appears twice: entries on this disk and entries in all, which are equal in an
    // archive of one part.
    put16(directory, quint16(m_entries.size()));
    put16(directory, quint16(m_entries.size()));
    put32(directory, directorySize);
    put32(directory, quint32(start));
    put16(directory, 0); // comment
    return write(directory);
}
