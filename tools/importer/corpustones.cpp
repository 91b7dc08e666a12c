/*
 * Reads the corpus's tone files, holds their lines in a compact table and turns them into one tone
 * symbol per code point of a poem's lines. parseStrains() checks the shape of a file,
 * PackedStrains stores the result and gives it back by poem id, and align() sets the tone lines
 * against the poem's lines. A file of the wrong shape throws an ImportError, while tone lines that
 * do not fit their poem only make align() return nothing.
 */
#include "importer/corpustones.h"

#include "importer/corpusreader.h"
#include "importer/importerror.h"
#include "store/records.h"

#include <QJsonArray>
#include <QJsonObject>

namespace CorpusTones {

namespace {

[[noreturn]] void malformed(const QString &path, qsizetype index, const QString &what)
{
    throw ImportError(QStringLiteral("%1: malformed entry at /%2: %3").arg(path).arg(index).arg(what));
}

// A character carries a tone; a mark, a space or a line break does not. A
// box standing for a lost character (□) is a character of unknown tone.
bool isCharacter(char32_t c)
{
    return !QChar::isPunct(c) && !QChar::isSpace(c);
}

// A symbol outside these gives nothing, which makes align() give up the tones of the whole poem.
std::optional<QChar> toneOf(char32_t symbol)
{
    switch (symbol) {
    case U'平':
        return QChar(Tones::kLevel);
    case U'仄':
        return QChar(Tones::kOblique);
    case U'○':
    case U'？':
    case U'通':
        return QChar(Tones::kEither);
    default:
        return std::nullopt;
    }
}

} // namespace

Strains readStrains(const QString &path)
{
    return parseStrains(path, CorpusReader::readFile(path));
}

Strains parseStrains(const QString &path, const QByteArray &data)
{
    const QJsonDocument document = CorpusReader::parseJson(path, data);
    if (!document.isArray())
        throw ImportError(QStringLiteral("%1: malformed file at /: expected a list").arg(path));
    const QJsonArray entries = document.array();
    Strains strains;
    strains.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // toObject() gives an empty object for a value that is none, so such an entry fails at the
        // id check below.
        const QJsonObject entry = entries.at(i).toObject();
        const QJsonValue id = entry.value(QStringLiteral("id"));
        const QJsonValue lines = entry.value(QStringLiteral("strains"));
        if (!id.isString() || id.toString().isEmpty())
            malformed(path, i, QStringLiteral("expected an \"id\" text"));
        if (!lines.isArray())
            malformed(path, i, QStringLiteral("expected a \"strains\" list"));
        QStringList texts;
        for (const QJsonValue &line : lines.toArray()) {
            if (!line.isString())
                malformed(path, i, QStringLiteral("expected a list of texts in \"strains\""));
            texts << line.toString();
        }
        // When a file names an id twice, the later entry replaces the earlier one.
        strains.insert(id.toString(), texts);
    }
    return strains;
}

namespace {

// Each line after its length in two characters, so that a line may hold
// any character at all.
QString packed(const QStringList &lines)
{
    qsizetype size = 0;
    for (const QString &line : lines)
        size += 2 + line.size();
    QString text;
    text.reserve(size);
    for (const QString &line : lines) {
        // The length is split into its high and low 16 bits: a line of 5 units is preceded by 0
        // and 5, one of 70000 by 1 and 4464.
        const auto length = quint32(line.size());
        text += QChar(char16_t(length >> 16));
        text += QChar(char16_t(length & 0xffff));
        text += line;
    }
    return text;
}

// Expects a text built by packed(), as the lengths are taken as they stand. An empty line still
// has its two length units, so it survives the round trip, and an empty text gives an empty list.
QStringList unpacked(const QString &packed)
{
    QStringList lines;
    for (qsizetype at = 0; at + 2 <= packed.size();) {
        const qsizetype length = (qsizetype(packed.at(at).unicode()) << 16) | packed.at(at + 1).unicode();
        lines << packed.sliced(at + 2, length);
        at += 2 + length;
    }
    return lines;
}

} // namespace

std::optional<QUuid> PackedStrains::uuidOf(const QString &id)
{
    // Only the spelling that comes back the same: two ids that differ only
    // in case or braces stay two ids.
    const QUuid uuid = QUuid::fromString(id);
    // fromString() also accepts braces and upper case, while toString() writes lower case, so only
    // the plain lower-case spelling passes. A null UUID is also what a failed parse returns, so
    // the all-zero id is kept as text too.
    if (uuid.isNull() || uuid.toString(QUuid::WithoutBraces) != id)
        return std::nullopt;
    return uuid;
}

void PackedStrains::insert(const Strains &strains)
{
    for (auto it = strains.cbegin(); it != strains.cend(); ++it) {
        // insert() and find() both choose the table through uuidOf(), so an id is looked up where
        // it was stored.
        if (const std::optional<QUuid> uuid = uuidOf(it.key()))
            m_byUuid.insert(*uuid, packed(*it));
        else
            m_byText.insert(it.key(), packed(*it));
    }
}

void PackedStrains::insert(const PackedStrains &strains)
{
    m_byUuid.insert(strains.m_byUuid);
    m_byText.insert(strains.m_byText);
}

std::optional<QStringList> PackedStrains::find(const QString &id) const
{
    const auto found = [](const auto &table, const auto &key) -> std::optional<QStringList> {
        const auto it = table.constFind(key);
        return it == table.cend() ? std::nullopt : std::optional<QStringList>(unpacked(*it));
    };
    const std::optional<QUuid> uuid = uuidOf(id);
    return uuid ? found(m_byUuid, *uuid) : found(m_byText, id);
}

namespace {

// The code point at `at`, moving past it; as toUcs4 reads it, without the
// list toUcs4 allocates.
char32_t nextCodePoint(QStringView text, qsizetype &at)
{
    // The caller makes sure that at lies inside the text; it moves on by two units for a surrogate
    // pair and by one otherwise.
    const QChar c = text.at(at++);
    if (c.isHighSurrogate() && at < text.size() && text.at(at).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(at++));
    return c.isSurrogate() ? char32_t(QChar::ReplacementCharacter) : char32_t(c.unicode());
}

} // namespace

qsizetype codePoints(QStringView text)
{
    qsizetype count = 0;
    // The body moves at forward, so the loop header only has to count.
    for (qsizetype at = 0; at < text.size(); ++count)
        nextCodePoint(text, at);
    return count;
}

std::optional<QString> align(const QStringList &lines, const QStringList &strains)
{
    if (lines.size() != strains.size())
        return std::nullopt;
    qsizetype size = 0;
    // UTF-16 units plus two for a line break, which is at least the number of tones written, so
    // the text need not grow.
    for (const QString &line : lines)
        size += line.size() + 2;
    QString tones;
    tones.reserve(size);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            tones.append(QChar(Tones::kNone)).append(QChar(Tones::kNone)); // the CR LF between lines
        const QStringView text = lines.at(i);
        const QStringView symbols = strains.at(i);
        qsizetype inText = 0;
        qsizetype inSymbols = 0;
        // The poem's "明月，" with the symbols "平仄，" gives kLevel, kOblique and kNone. With "平仄"
        // alone the loop ends while the mark is still unread, and the check after it rejects the
        // poem.
        while (inText < text.size() && inSymbols < symbols.size()) {
            const char32_t c = nextCodePoint(text, inText);
            const char32_t symbol = nextCodePoint(symbols, inSymbols);
            // The poem's side is judged first, since ？ can mean two things: against the same mark
            // in the poem it is punctuation and gets kNone, against a character it is an open tone
            // and gets kEither.
            if (!isCharacter(c)) {
                if (symbol != c)
                    return std::nullopt;
                tones += QChar(Tones::kNone);
            } else if (const std::optional<QChar> tone = toneOf(symbol)) {
                tones += *tone;
            } else {
                return std::nullopt;
            }
        }
        // A line and its tones of different lengths.
        if (inText < text.size() || inSymbols < symbols.size())
            return std::nullopt;
    }
    return tones;
}

} // namespace CorpusTones
