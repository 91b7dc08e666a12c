// The ZIP writer behind the EPUB export: what it writes reads back whole,
// byte for byte, with Python's zipfile (and unzip where installed), and it
// refuses past its limits or on a device that takes no bytes.
#include "commands/zipwriter.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One archive entry as a test puts it in and expects to get it back: the UTF-8 form of the name,
// the bytes before compression, and the method.
struct Item
{
    QString name;
    QByteArray data;
    ZipWriter::Method method;
};

// The seed is fixed, so each call with the same size gives the same bytes. That is needed because
// archive() and the test that checks it call items() separately; with a varying seed the hashes
// could not match.
QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// The order matters: structure() looks for "mimetype" at the very start of the archive. The rest
// cover text that shrinks well, a name with a character outside the basic plane (two UTF-16 units,
// four UTF-8 bytes), empty data under both methods, and noise that deflate cannot shrink.
QList<Item> items()
{
    return {
        {u"mimetype"_s, "application/epub+zip", ZipWriter::Method::Stored},
        {u"folder/poem.txt"_s, u"床前明月光\n疑是地上霜\n"_s.repeated(200).toUtf8(), ZipWriter::Method::Deflated},
        {u"诗/𠀀.txt"_s, u"𠀀 & <\"'>"_s.toUtf8(), ZipWriter::Method::Deflated},
        {u"empty, deflated"_s, QByteArray(), ZipWriter::Method::Deflated},
        {u"empty, stored"_s, QByteArray(), ZipWriter::Method::Stored},
        {u"noise, deflated"_s, noise(300 * 1024), ZipWriter::Method::Deflated},
        {u"noise, stored"_s, noise(70 * 1024), ZipWriter::Method::Stored},
    };
}

// Each byte goes through quint8 first: where char is signed, 0xFF would otherwise widen to
// 0xFFFFFFFF and swamp the other bytes. The caller must make sure that at + 3 is inside the array.
quint32 le32(const QByteArray &bytes, qsizetype at)
{
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 | quint32(quint8(bytes[at + 2])) << 16
        | quint32(quint8(bytes[at + 3])) << 24;
}

// The low byte comes first, so the bytes 08 00 read as 8.
quint16 le16(const QByteArray &bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

} // namespace

class TestZipWriter : public QObject
{
    Q_OBJECT

private slots:
    void structure();
    void readsBackWithZipfile();
    void unzipTestsIt();
    void refusesPastTheEntryLimit();
    void failingDevice();

private:
    QByteArray archive() const;
    // The archive in a file, for the tools that read one.
    bool writeArchive(const QString &path) const;
};

// An empty result means that some add() or finish() failed, since even an archive without entries
// has an end record. Callers therefore test isEmpty() before they look inside.
QByteArray TestZipWriter::archive() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The seconds are even on purpose: a ZIP keeps 10 as 5 and gives back 10, while 11 would also
    // come back as 10 and fail the exact comparison in readsBackWithZipfile().
    ZipWriter zip(buffer, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 10)));
    for (const Item &item : items()) {
        if (!zip.add(item.name, item.data, item.method))
            return {};
    }
    return zip.finish() ? buffer.data() : QByteArray();
}

bool TestZipWriter::writeArchive(const QString &path) const
{
    const QByteArray zip = archive();
    QFile file(path);
    // flush() makes a failure to write out buffered bytes show up here, as false. The file is then
    // closed on return, before another program opens it.
    return !zip.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(zip) == zip.size() && file.flush();
}

void TestZipWriter::structure()
{
    const QByteArray zip = archive();
    QVERIFY(!zip.isEmpty());
    // The first entry's local header, its name and its stored bytes, where
    // a reader of EPUB looks for them.
    QCOMPARE(le32(zip, 0), 0x04034b50u);
    // Offsets within the local header, which has 30 fixed bytes. The eight-byte name follows at 30
    // and, with no extra field, the data starts at 30 + 8 = 38.
    QCOMPARE(le16(zip, 8), quint16(0)); // stored
    QCOMPARE(le16(zip, 26), quint16(8)); // name length
    QCOMPARE(le16(zip, 28), quint16(0)); // no extra field
    QCOMPARE(zip.mid(30, 8), QByteArray("mimetype"));
    QCOMPARE(zip.mid(38, 20), QByteArray("application/epub+zip"));
    // The end of the central directory: every entry, and where it begins.
    const qsizetype end = zip.size() - 22;
    QCOMPARE(le32(zip, end), 0x06054b50u);
    QCOMPARE(le16(zip, end + 10), quint16(items().size()));
    const quint32 size = le32(zip, end + 12);
    const quint32 offset = le32(zip, end + 16);
    // The directory must run right up to the end record, with no gap or overlap; the next check
    // finds a directory header's signature at its start.
    QCOMPARE(qsizetype(offset) + size, end);
    QCOMPARE(le32(zip, offset), 0x02014b50u);
}

void TestZipWriter::readsBackWithZipfile()
{
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty())
        QSKIP("python3 is not installed; structure() still checks the archive");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.zip"_s);
    QVERIFY(writeArchive(path));

    // json.dumps escapes characters beyond ASCII by default, so the names survive whatever
    // encoding Python picks for its output.
    const QString script = uR"(
import hashlib, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    print(json.dumps({"bad": z.testzip(), "entries": [
        {"name": i.filename, "method": i.compress_type, "size": i.file_size, "time": list(i.date_time),
         "sha": hashlib.sha256(z.read(i)).hexdigest()} for i in z.infolist()]}))
)"_s;
    QProcess run;
    run.start(python, {u"-c"_s, script, path});
    // This is also false when Python could not be started, not just after 60 seconds.
    QVERIFY(run.waitForFinished(60000));
    QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
    const QJsonObject read = QJsonDocument::fromJson(run.readAllStandardOutput()).object();
    // testzip() gives None, JSON null, when every CRC matches, and otherwise the name of the first
    // bad entry. Output that is not the expected JSON fails here too, because a missing key is
    // undefined rather than null.
    QVERIFY(read.value(u"bad"_s).isNull());
    const QJsonArray entries = read.value(u"entries"_s).toArray();
    const QList<Item> expected = items();
    QCOMPARE(entries.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        QCOMPARE(entry.value(u"name"_s).toString(), expected.at(i).name);
        // zipfile reports the method number from the archive: 0 for stored, 8 for deflated.
        QCOMPARE(entry.value(u"method"_s).toInt(), expected.at(i).method == ZipWriter::Method::Stored ? 0 : 8);
        QCOMPARE(entry.value(u"size"_s).toInteger(), expected.at(i).data.size());
        QCOMPARE(entry.value(u"sha"_s).toString().toLatin1(),
            QCryptographicHash::hash(expected.at(i).data, QCryptographicHash::Sha256).toHex());
        QCOMPARE(entry.value(u"time"_s).toArray(), QJsonArray({2024, 5, 6, 7, 8, 10}));
    }
}

void TestZipWriter::unzipTestsIt()
{
    const QString unzip = QStandardPaths::findExecutable(u"unzip"_s);
    if (unzip.isEmpty())
        QSKIP("unzip is not installed; readsBackWithZipfile() reads the archive");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.zip"_s);
    QVERIFY(writeArchive(path));
    QProcess run;
    // -t unpacks in memory and checks each CRC without writing files; -q keeps the output short.
    // Any complaint shows up as a non-zero exit code.
    run.start(unzip, {u"-tq"_s, path});
    QVERIFY(run.waitForFinished(60000));
    QVERIFY2(run.exitCode() == 0, run.readAllStandardOutput().constData());
}

void TestZipWriter::refusesPastTheEntryLimit()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ZipWriter zip(buffer);
    // All 65,535 entries, named "0" to "65534", must be accepted, so the limit itself is still
    // allowed and only the next entry is refused.
    for (int i = 0; i < ZipWriter::kMaxEntries; ++i) {
        if (!zip.add(QString::number(i), QByteArray(), ZipWriter::Method::Stored))
            QFAIL(qPrintable(u"entry %1 refused"_s.arg(i)));
    }
    const qint64 written = buffer.size();
    QVERIFY(!zip.add(u"one more"_s, "x", ZipWriter::Method::Stored));
    QVERIFY(zip.overLimit());
    // The refusal comes before the first byte of the entry is written, so the buffer has not
    // grown.
    QCOMPARE(buffer.size(), written);
    // A refused entry spoils the whole archive: finish() will not close one that lacks it.
    QVERIFY(!zip.finish());
}

void TestZipWriter::failingDevice()
{
    QBuffer buffer;
    // A buffer open only for reading turns down the write. The failure must then be put down to
    // the device, not to a limit.
    buffer.open(QIODevice::ReadOnly);
    ZipWriter zip(buffer);
    QVERIFY(!zip.add(u"mimetype"_s, "application/epub+zip", ZipWriter::Method::Stored));
    QVERIFY(!zip.overLimit());
    QVERIFY(!zip.finish());
}

QTEST_GUILESS_MAIN(TestZipWriter)
#include "tst_zipwriter.moc"
