/*
 * Turns the bytes of the corpus's JSON files into lists of poems and authors, and throws an
 * ImportError at the first thing that does not fit. readJson(), readPoems() and readAuthors() load
 * the bytes with readFile() and hand them to their parse twins, which all go through parseJson().
 * Errors in the JSON itself carry a line and column; past that point they carry a JSON path, with
 * arrayAt() and member() checking the frame of a file and Entry the fields of one poem or author.
 * The layout passed in decides which keys are read and how deep the poem lists lie.
 */
#include "importer/corpusreader.h"

#include "importer/importerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace CorpusReader {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// A poem entry being read, with the path that error messages point to.
class Entry
{
public:
    // The value is checked here, so the other methods can look up keys without asking again
    // whether there is an object. The pointer is the path of the entry itself, such as "/12",
    // which at() extends to "/12/author".
    Entry(const QString &file, const QString &pointer, const QJsonValue &value)
        : m_file(file)
        , m_pointer(pointer)
    {
        if (!value.isObject())
            fail(m_pointer, QStringLiteral("expected an object"));
        m_object = value.toObject();
    }

    // A text field; empty when it is missing or null.
    QString text(const QString &key) const
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isString())
            fail(at(key), QStringLiteral("expected a text"));
        // The characters are checked before trimming, so the position in an error counts from the
        // start of the text as the file has it, leading blanks included.
        return checked(at(key), value.toString()).trimmed();
    }

    // True also for a field that is null or empty, which text() cannot tell from a missing one;
    // readPoem() and parseAuthors() rely on the difference.
    bool has(const QString &key) const { return m_object.contains(key); }

    // A text or a list of texts, as lines. Empty lines are kept: a poem's
    // blank line separates its stanzas.
    QStringList lines(const QString &key, bool required) const
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull()) {
            if (required)
                fail(m_pointer, QStringLiteral("has no \"%1\"").arg(key));
            return {};
        }
        // A single text becomes a list of one, so callers handle both forms alike. It is neither
        // trimmed nor split at line breaks inside it.
        if (value.isString())
            return {checked(at(key), value.toString())};
        if (!value.isArray())
            fail(at(key), QStringLiteral("expected a list of texts"));
        QStringList result;
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QString pointer = at(key) + QLatin1Char('/') + QString::number(i);
            if (!array.at(i).isString())
                fail(pointer, QStringLiteral("expected a text"));
            result << checked(pointer, array.at(i).toString());
        }
        return result;
    }

    [[noreturn]] void fail(const QString &pointer, const QString &what) const
    {
        throw ImportError(QStringLiteral("%1: malformed entry at %2: %3").arg(m_file, pointer, what));
    }

    QString at(const QString &key) const { return m_pointer + QLatin1Char('/') + key; }

private:
    // A text goes into the catalogue as the corpus has it. A character that
    // cannot be kept or shown there (a NUL, half of a surrogate pair, a
    // control character other than tab and line breaks) makes the entry
    // malformed rather than being dropped or cut at.
    QString checked(const QString &pointer, const QString &text) const
    {
        // Walks the UTF-16 units. A proper pair is stepped over as a whole, so a surrogate that
        // reaches the checks below has lost its partner.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
            const auto where = [&](const QString &what) {
                // The position counts UTF-16 units from 1, and the code is padded to four hex
                // digits: a bell at the start of a text reads "U+0007" at character 1.
                return QStringLiteral("%1 (U+%2) at character %3").arg(what).arg(c.unicode(), 4, 16, QLatin1Char('0')).arg(i + 1);
            };
            if (c.isSurrogate())
                fail(pointer, where(QStringLiteral("a lone surrogate")));
            // NUL belongs to the control category too, so it is tested first to get its own
            // message.
            if (c.isNull())
                fail(pointer, where(QStringLiteral("a NUL character")));
            if (c.category() == QChar::Other_Control && c != QLatin1Char('\t') && c != QLatin1Char('\n')
                && c != QLatin1Char('\r'))
                fail(pointer, where(QStringLiteral("a control character")));
        }
        return text;
    }

    QString m_file;
    QString m_pointer;
    QJsonObject m_object;
};

// The source line comes first when the layout names source keys, then the lines of the note keys
// in the layout's order. A missing note field adds nothing, as it is read as not required.
QString joinedNotes(const Entry &entry, const PoemLayout &layout)
{
    QStringList notes;
    if (!layout.sourceKeys.isEmpty()) {
        QStringList source {layout.sourceLabel};
        for (const QString &key : layout.sourceKeys)
            source << entry.text(key);
        // Empty fields go before the join, so no separator is left dangling: the label "A" with
        // the fields "" and "B" gives "A·B".
        source.removeAll(QString());
        notes << source.join(QStringLiteral("·"));
    }
    for (const QString &key : layout.noteKeys) {
        for (const QString &line : entry.lines(key, false)) {
            // Blank lines are dropped here, unlike in a poem's text, where they part the stanzas.
            if (!line.trimmed().isEmpty())
                notes << line;
        }
    }
    // A note can hold line breaks of its own, so crlf() runs over the whole joined text.
    return crlf(notes.join(kLineBreak));
}

CorpusPoem readPoem(const Entry &entry, const PoemLayout &layout)
{
    CorpusPoem poem;
    poem.author = entry.text(QStringLiteral("author"));
    if (poem.author.isEmpty())
        poem.author = layout.anonymous;

    // Remembers whether one of the keys tried was there at all: an empty title field marks an
    // untitled poem, while no title field means that the layout does not fit the entry. The loop
    // stops at the first value that is not empty, so "" under the first key and "X" under the
    // second give "X".
    bool titled = false;
    for (const QString &key : layout.titleKeys) {
        titled = titled || entry.has(key);
        poem.title = entry.text(key);
        if (!poem.title.isEmpty())
            break;
    }
    // constFirst() needs an element, so a layout has to name at least one title key.
    if (!titled)
        entry.fail(entry.at(layout.titleKeys.constFirst()), QStringLiteral("the poem has no title field"));
    // An untitled poem gets the customary title rather than a blank line in the list.
    if (poem.title.isEmpty())
        poem.title = QStringLiteral("无题");
    // Runs after the fallback title is set, so an untitled poem with the prefix "P" becomes
    // "P·无题". A prefix equal to the title is not repeated.
    if (!layout.titlePrefixKey.isEmpty()) {
        const QString prefix = entry.text(layout.titlePrefixKey);
        if (!prefix.isEmpty() && prefix != poem.title)
            poem.title = prefix + QStringLiteral("·") + poem.title;
    }

    // Only a missing or null field fails here; an empty list gives a poem with an empty text. The
    // separate lines stay beside the joined text in the form CorpusTones::align() takes.
    poem.lines = entry.lines(layout.textKey, true);
    poem.text = crlf(poem.lines.join(kLineBreak));
    poem.id = entry.text(QStringLiteral("id"));
    poem.notes = joinedNotes(entry, layout);
    return poem;
}

// For faults in the frame around the entries, where there is no Entry to report them. The root's
// pointer is the empty string, shown as "/".
[[noreturn]] void malformedFile(const QString &path, const QString &pointer, const QString &what)
{
    throw ImportError(
        QStringLiteral("%1: malformed file at %2: %3").arg(path, pointer.isEmpty() ? QStringLiteral("/") : pointer, what));
}

QJsonArray arrayAt(const QString &path, const QString &pointer, const QJsonValue &value)
{
    if (!value.isArray())
        malformedFile(path, pointer, QStringLiteral("expected a list"));
    return value.toArray();
}

// A missing key comes back as an undefined value and not as an error; arrayAt() then rejects it
// under the pointer it was given.
QJsonValue member(const QString &path, const QString &pointer, const QJsonValue &value, const QString &key)
{
    if (!value.isObject())
        malformedFile(path, pointer, QStringLiteral("expected an object"));
    return value.toObject().value(key);
}

QJsonValue rootOf(const QJsonDocument &document)
{
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Natural order: runs of digits compare by their value.
bool naturalLess(const QString &a, const QString &b)
{
    // For "tang.2000" and "tang.10000" the shared characters pass one by one, then 2000 and 10000
    // are compared as numbers, so the first name stays first although '2' is greater than '1'.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            const qsizetype si = i, sj = j;
            while (i < a.size() && a.at(i).isDigit())
                ++i;
            while (j < b.size() && b.at(j).isDigit())
                ++j;
            const QStringView x = QStringView(a).sliced(si, i - si), y = QStringView(b).sliced(sj, j - sj);
            const qlonglong vx = x.toLongLong(), vy = y.toLongLong();
            if (vx != vy)
                return vx < vy;
            // Equal values written with different leading zeros still need an order: "7" comes
            // before "07".
            if (x.size() != y.size())
                return x.size() < y.size();
        } else {
            if (a.at(i) != b.at(j))
                return a.at(i) < b.at(j);
            ++i;
            ++j;
        }
    }
    // At least one name is used up here and has a rest of 0, so a name comes before its own
    // continuation. Equal names give 0 < 0, which is false, as std::sort requires.
    return a.size() - i < b.size() - j;
}

[[noreturn]] void malformedJson(const QString &path, const QByteArray &data, qsizetype at, const QString &what)
{
    // Keeps the offset within what first() and sliced() accept. The size itself is allowed, for
    // data that ends too early.
    const qsizetype offset = std::clamp<qsizetype>(at, 0, data.size());
    // lastIndexOf from -1 would search from the end.
    const qsizetype lineStart = offset == 0 ? 0 : data.lastIndexOf('\n', offset - 1) + 1;
    const qsizetype line = data.first(offset).count('\n') + 1;
    // The column is counted after decoding, so a Chinese character of three bytes moves it by one.
    // For "[", a line break, two spaces and an "x" at offset 4, the line starts at byte 2 and the
    // place is 2:3.
    const qsizetype column = QString::fromUtf8(data.sliced(lineStart, offset - lineStart)).size() + 1;
    throw ImportError(
        QStringLiteral("%1:%2:%3: malformed JSON at byte %4: %5").arg(path).arg(line).arg(column).arg(offset).arg(what));
}

// What JSON forbids but Qt's reader lets through, changing the text: an
// unknown escape ("\q" reads as "q") and a control character written as
// itself inside a text. The offset of the first one and what it is, or -1.
std::pair<qsizetype, QString> laxity(const QByteArray &data)
{
    static const QByteArray escapes("\"\\/bfnrtu");
    // Knowing whether the scan is inside a text is enough, because parseJson() calls this only
    // after Qt has accepted the data, so the quotes pair up. The bytes of a multi-byte UTF-8
    // character are 0x80 or more and cannot look like a quote or a backslash.
    bool inText = false;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data.at(i);
        if (!inText) {
            inText = c == '"';
        } else if (c == '"') {
            inText = false;
        } else if (c == '\\') {
            const char next = i + 1 < data.size() ? data.at(i + 1) : '\0';
            if (next == '\0' || !escapes.contains(next))
                return {i, QStringLiteral("an unknown escape")};
            // Steps over the escaped character, so an escaped quote does not end the text and the
            // second of two backslashes does not begin another escape.
            ++i;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Where char is signed, the bytes of Chinese text are negative and would count as
            // control characters without the cast.
            return {i, QStringLiteral("a control character written as itself in a text")};
        }
    }
    return {-1, QString()};
}

} // namespace

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("%1: cannot read: %2").arg(path, file.errorString()));
    const auto tooLarge = [&path](qint64 size) {
        return ImportError(QStringLiteral("%1: too large at byte %2: a corpus file may hold at most %2 bytes, this one holds %3")
                               .arg(path)
                               .arg(kMaxFileBytes)
                               .arg(size));
    };
    // A pipe tells its size only once it has been read.
    if (!file.isSequential() && file.size() > kMaxFileBytes)
        throw tooLarge(file.size());
    // Asks for one byte more than expected: a pipe over the limit then shows itself without being
    // read to its end, and so does a file that has grown past the limit since its size was taken.
    QByteArray data = file.read(file.isSequential() ? kMaxFileBytes + 1 : file.size() + 1);
    if (data.size() > kMaxFileBytes)
        throw tooLarge(data.size());
    // read() returns what it got even when it fails part way, so the error state decides whether
    // the data is whole.
    if (file.error() != QFileDevice::NoError)
        throw ImportError(QStringLiteral("%1: cannot read: %2").arg(path, file.errorString()));
    return data;
}

QJsonDocument readJson(const QString &path)
{
    return parseJson(path, readFile(path));
}

QJsonDocument parseJson(const QString &path, const QByteArray &data)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        malformedJson(path, data, error.offset, error.errorString());
    if (const auto [offset, what] = laxity(data); offset >= 0)
        malformedJson(path, data, offset, what);
    return document;
}

QList<CorpusPoem> readPoems(const QString &path, const PoemLayout &layout)
{
    return parsePoems(path, readFile(path), layout);
}

QList<CorpusPoem> parsePoems(const QString &path, const QByteArray &data, const PoemLayout &layout)
{
    const QJsonValue root = rootOf(parseJson(path, data));
    QList<CorpusPoem> poems;

    // Appends to poems, so the sections of a file end up in one list in file order. The pointer is
    // the path of the list: its sixth entry is "/5" in a plain list and "/content/2/content/5" in
    // the third section.
    const auto readList = [&](const QString &pointer, const QJsonValue &value) {
        const QJsonArray entries = arrayAt(path, pointer, value);
        poems.reserve(poems.size() + entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i)
            poems << readPoem(Entry(path, pointer + QLatin1Char('/') + QString::number(i), entries.at(i)), layout);
    };

    switch (layout.shape) {
    case PoemLayout::Shape::List:
        readList(QString(), root);
        break;
    case PoemLayout::Shape::Sections: {
        const QString content = QStringLiteral("content");
        const QString sectionsAt = QStringLiteral("/content");
        const QJsonArray sections = arrayAt(path, sectionsAt, member(path, QString(), root, content));
        for (qsizetype s = 0; s < sections.size(); ++s) {
            const QString sectionAt = sectionsAt + QLatin1Char('/') + QString::number(s);
            readList(sectionAt + QStringLiteral("/content"), member(path, sectionAt, sections.at(s), content));
        }
        break;
    }
    }
    return poems;
}

QList<CorpusAuthor> readAuthors(const QString &path)
{
    return parseAuthors(path, readFile(path));
}

QList<CorpusAuthor> parseAuthors(const QString &path, const QByteArray &data)
{
    const QJsonArray entries = arrayAt(path, QString(), rootOf(parseJson(path, data)));
    QList<CorpusAuthor> authors;
    authors.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry entry(path, QLatin1Char('/') + QString::number(i), entries.at(i));
        const QString name = entry.text(QStringLiteral("name"));
        if (name.isEmpty())
            entry.fail(entry.at(QStringLiteral("name")), QStringLiteral("the author has no name"));
        // Tang and Song poets call it desc, the ci authors description.
        const QString key = entry.has(QStringLiteral("desc")) ? QStringLiteral("desc") : QStringLiteral("description");
        // The key is chosen by its presence, not its content: an entry whose desc is null or empty
        // gets an empty biography even if it also has a description.
        authors << CorpusAuthor {name, biography(entry.text(key))};
    }
    return authors;
}

QStringList expand(const QString &folder, const QString &pattern)
{
    // The pattern may hold folders. Only its last part is matched with wildcards; the folders
    // before it are taken literally.
    const QFileInfo info(QDir(folder).filePath(pattern));
    QStringList names = info.dir().entryList({info.fileName()}, QDir::Files);
    if (names.isEmpty())
        throw ImportError(QStringLiteral("%1: missing from the corpus").arg(info.filePath()));
    std::sort(names.begin(), names.end(), naturalLess);
    QStringList paths;
    for (const QString &name : names)
        paths << info.dir().filePath(name);
    return paths;
}

QString biography(const QString &text)
{
    QString result = text.trimmed();
    static const QStringList placeholders {QStringLiteral("--"), QStringLiteral("無傳。"), QStringLiteral("无传。")};
    // Compares the whole text. An entry that merely begins with "--" goes on below, where "-- 字子野"
    // becomes "字子野".
    if (placeholders.contains(result))
        return {};
    // Most ci authors' entries begin with the placeholder and go on with the text.
    if (result.startsWith(QStringLiteral("--")))
        result = result.sliced(2).trimmed();
    return crlf(result);
}

QString crlf(QString text)
{
    // Every kind of break is first brought to a single LF. Replacing LF directly would turn an
    // existing CR LF into CR CR LF; this way "a\r\nb\rc" becomes "a\r\nb\r\nc", and a second pass
    // changes nothing.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), kLineBreak);
    return text;
}

} // namespace CorpusReader
