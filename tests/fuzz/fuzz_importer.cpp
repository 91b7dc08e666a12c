// libFuzzer target: the importer's reading of one corpus JSON file, in every
// layout the corpus's collections use and as an author file. Whatever the
// bytes, the reading either gives entries whose texts the catalogue can keep
// whole, or ends with an ImportError that names the file and the position.

#include "importer/corpuscollections.h"
#include "importer/corpusreader.h"
#include "importer/importerror.h"

#include <QByteArray>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

namespace {

const QString kName = QStringLiteral("fuzz.json");

[[noreturn]] void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

QList<PoemLayout> layouts()
{
    QList<PoemLayout> list;
    for (const QList<Collection> &collections : {Collections::starter(), Collections::wholeCorpus()}) {
        for (const Collection &collection : collections)
            list << collection.layout;
    }
    return list;
}

// A text the catalogue keeps as it is: no NUL, no half of a surrogate pair,
// no control character but tab and the line breaks.
void checkText(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate() || c.isNull()
            || (c.category() == QChar::Other_Control && c != QLatin1Char('\t') && c != QLatin1Char('\n')
                && c != QLatin1Char('\r')))
            fail("a text the catalogue cannot keep was read", text);
    }
}

// The message names the file, then the place: line, column and byte offset
// for a file that is not JSON, within the file's size; the JSON path for an
// entry or a file of the wrong shape.
void checkMessage(const QString &message, qsizetype size)
{
    static const QRegularExpression syntax(QStringLiteral("^fuzz\\.json:(\\d+):(\\d+): malformed JSON at byte (\\d+): "));
    static const QRegularExpression shape(QStringLiteral("^fuzz\\.json: malformed (entry|file) at /"));
    const QRegularExpressionMatch match = syntax.match(message);
    if (match.hasMatch()) {
        if (match.captured(3).toLongLong() > size || match.captured(1).toLongLong() < 1 || match.captured(2).toLongLong() < 1)
            fail("a position outside the file", message);
        return;
    }
    if (!shape.match(message).hasMatch())
        fail("a message without the file and the position", message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QList<PoemLayout> kLayouts = layouts();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const PoemLayout &layout : kLayouts) {
        try {
            for (const CorpusPoem &poem : CorpusReader::parsePoems(kName, bytes, layout)) {
                for (const QString *text : {&poem.author, &poem.title, &poem.text, &poem.notes})
                    checkText(*text);
                if (poem.title.isEmpty())
                    fail("a poem without a title", poem.text);
            }
        } catch (const ImportError &error) {
            checkMessage(error.message(), bytes.size());
        }
    }
    try {
        for (const CorpusAuthor &author : CorpusReader::parseAuthors(kName, bytes)) {
            checkText(author.name);
            checkText(author.biography);
            if (author.name.isEmpty())
                fail("an author without a name", author.biography);
        }
    } catch (const ImportError &error) {
        checkMessage(error.message(), bytes.size());
    }
    return 0;
}
