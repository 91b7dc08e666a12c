#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class QIODevice;

// Writes a ZIP archive to a device, one whole entry at a time: each entry
// stored or deflated, with its CRC-32, then the central directory. Entries
// are kept in memory only while they are added; the directory keeps their
// names and offsets.
//
// No ZIP64: an entry, the whole archive and the directory's offset must stay
// below 4 GiB, and there may be at most 65,535 entries. Past that add()
// or finish() refuses and writes nothing more.
class ZipWriter
{
public:
    enum class Method { Stored, Deflated };

    // Entries carry the time given, to the two seconds a ZIP keeps.
    explicit ZipWriter(QIODevice &device, const QDateTime &modified = QDateTime::currentDateTime());

    // Adds an entry with a name in ASCII or UTF-8 (the name's flag is set
    // for the latter); false when the device refused the bytes or a limit
    // was reached.
    bool add(const QString &name, const QByteArray &data, Method method = Method::Deflated);
    // Writes the central directory; false as for add().
    bool finish();

    // Why the last add() or finish() failed: a limit rather than the device.
    bool overLimit() const { return m_overLimit; }

    static constexpr quint64 kMaxSize = 0xFFFFFFFFu;
    static constexpr int kMaxEntries = 0xFFFF;

private:
    struct Entry
    {
        QByteArray name;
        quint16 method = 0;
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 offset = 0;
        bool utf8 = false;
    };

    bool write(const QByteArray &bytes);

    QIODevice &m_device;
    quint16 m_dosTime = 0;
    quint16 m_dosDate = 0;
    quint64 m_offset = 0;
    QList<Entry> m_entries;
    bool m_failed = false;
    bool m_overLimit = false;
};
