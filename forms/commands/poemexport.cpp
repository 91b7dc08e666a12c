/*
 * Writes a list of poems to one file as plain text, Markdown, HTML, EPUB or PDF, and builds the id
 * lists such an export can start from. The write loop reads the poems in batches and passes each
 * one, with a head wherever the era or author changes, to an Output chosen by format. The outputs
 * write through a FileSink into a QSaveFile, so the target path changes only when the final commit
 * succeeds. Failure and cancelling both stop the output first, then give up the file, and report
 * through the returned Result.
 */
#include "commands/poemexport.h"

#include "commands/epubbook.h"
#include "commands/poemcommands.h"
#include "platform/codepage.h"
#include "reading/poempages.h"
#include "store/cataloguestore.h"
#include "store/scriptconverter.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

#include <cerrno>
#include <memory>

namespace {

// Poems gathered before each write, and between progress reports.
constexpr qsizetype kBatch = 500;

// Every ASCII punctuation mark may carry a backslash in Markdown; with one
// it is never read as markup.
QString markdownEscaped(const QString &text)
{
    // The backslash is itself in the set, and the text is walked once, so the backslashes added
    // here are not escaped again: "a*b" becomes "a\*b", and "a\b" becomes "a\\b".
    static const QString kMarks = QStringLiteral("\\`*_{}[]<>()#+-.!|~\"'&$%:;=?@^,/");
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (kMarks.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// One format: its heads for a new era, a new author, and a poem.
class Writer
{
public:
    explicit Writer(PoemExport::Format format)
        : m_format(format)
    {
    }

    // What stands before the first poem. The plain text formats have no such head, so the title
    // does not appear in them.
    QString begin(const QString &title) const
    {
        switch (m_format) {
        case PoemExport::Format::Markdown:
            return QStringLiteral("# ") + markdownEscaped(title) + QStringLiteral("\n");
        case PoemExport::Format::Html:
            return QStringLiteral("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"zh-CN\">\n<head>\n"
                                  "<meta charset=\"utf-8\"/>\n<title>")
                + title.toHtmlEscaped()
                + QStringLiteral("</title>\n<style>\nbody { max-width: 40em; margin: 2em auto; color: #222; }\n")
                + PoemExport::styleRules() + QStringLiteral("</style>\n</head>\n<body>\n<h1>") + title.toHtmlEscaped()
                + QStringLiteral("</h1>\n");
        case PoemExport::Format::TextUtf8:
        case PoemExport::Format::TextGbk:
        case PoemExport::Format::Epub:
        case PoemExport::Format::Pdf:
            break;
        }
        return QString();
    }

    QString end() const { return m_format == PoemExport::Format::Html ? QStringLiteral("</body>\n</html>\n") : QString(); }

    QString era(const QString &name) const
    {
        switch (m_format) {
        case PoemExport::Format::Markdown:
            return QStringLiteral("\n## ") + markdownEscaped(name) + QStringLiteral("\n");
        case PoemExport::Format::Html:
            return QStringLiteral("<h2>") + name.toHtmlEscaped() + QStringLiteral("</h2>\n");
        case PoemExport::Format::TextUtf8:
        case PoemExport::Format::TextGbk:
        case PoemExport::Format::Epub:
        case PoemExport::Format::Pdf:
            break;
        }
        return QString();
    }

    QString author(const QString &name) const
    {
        switch (m_format) {
        case PoemExport::Format::Markdown:
            return QStringLiteral("\n### ") + markdownEscaped(name) + QStringLiteral("\n");
        case PoemExport::Format::Html:
            return QStringLiteral("<h3>") + name.toHtmlEscaped() + QStringLiteral("</h3>\n");
        case PoemExport::Format::TextUtf8:
        case PoemExport::Format::TextGbk:
        case PoemExport::Format::Epub:
        case PoemExport::Format::Pdf:
            break;
        }
        return QString();
    }

    // The era and author are used only by the plain text layout, which names them under every
    // title; Markdown and HTML rely on the heads written before the poem. The text and notes go
    // through linesOf first, so CR LF, CR and LF breaks all come out alike.
    QString poem(const Poem &poem, const QString &era, const QString &author) const
    {
        const QStringList lines = PoemExport::linesOf(poem.text);
        QString out;
        switch (m_format) {
        case PoemExport::Format::Markdown:
            out = QStringLiteral("\n#### ") + markdownEscaped(poem.title) + QStringLiteral("\n\n");
            // A backslash at a line's end keeps the poem's own line breaks.
            for (qsizetype i = 0; i < lines.size(); ++i)
                out += markdownEscaped(lines[i]) + (i + 1 < lines.size() ? QStringLiteral("\\\n") : QStringLiteral("\n"));
            if (!poem.notes.isEmpty()) {
                out += QStringLiteral("\n");
                for (const QString &line : PoemExport::linesOf(poem.notes))
                    out += QStringLiteral("> ") + markdownEscaped(line) + QStringLiteral("\n");
            }
            return out;
        case PoemExport::Format::Html:
            out = QStringLiteral("<h4>") + poem.title.toHtmlEscaped() + QStringLiteral("</h4>\n<p class=\"poem\">");
            // The break goes before every line but the first, so two lines give "a<br/>b" with
            // none left over at the end.
            for (qsizetype i = 0; i < lines.size(); ++i)
                out += (i ? QStringLiteral("<br/>") : QString()) + lines[i].toHtmlEscaped();
            out += QStringLiteral("</p>\n");
            if (!poem.notes.isEmpty()) {
                out += QStringLiteral("<p class=\"notes\">");
                const QStringList notes = PoemExport::linesOf(poem.notes);
                for (qsizetype i = 0; i < notes.size(); ++i)
                    out += (i ? QStringLiteral("<br/>") : QString()) + notes[i].toHtmlEscaped();
                out += QStringLiteral("</p>\n");
            }
            return out;
        case PoemExport::Format::TextUtf8:
        case PoemExport::Format::TextGbk:
        case PoemExport::Format::Epub:
        case PoemExport::Format::Pdf:
            // An author under no era gets no brackets: with era 唐 the second line is 〔唐〕李白,
            // without one just 李白. EPUB and PDF share this branch only to complete the switch, as
            // output() never builds a Writer for them.
            out = poem.title + QStringLiteral("\n")
                + (era.isEmpty() ? QString() : QStringLiteral("〔") + era + QStringLiteral("〕")) + author
                + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n");
            if (!poem.notes.isEmpty())
                out += QStringLiteral("\n注释：\n") + PoemExport::linesOf(poem.notes).join(QLatin1Char('\n'))
                    + QStringLiteral("\n");
            return out + QStringLiteral("\n\n");
        }
        return out;
    }

    QByteArray bytes(const QString &text) const
    {
        if (m_format != PoemExport::Format::TextGbk)
            return text.toUtf8();
        // As the save command writes: code page 936 with CR LF, nothing lost.
        QString crlf = text;
        // The text and notes have only bare line feeds by now, thanks to linesOf, so this cannot
        // turn a CR LF of theirs into CR CR LF.
        crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return CodePage936::fromUnicodeKeepingAll(crlf);
    }

private:
    PoemExport::Format m_format;
};

// The file as the outputs write to it, keeping the first failed write's
// error: a PDF goes on painting after a write has failed, and errno is
// long overwritten by the time the export learns of it.
class FileSink : public QIODevice
{
public:
    // The save file must be open already and must outlive the sink, which keeps only a reference.
    // The sink opens itself here because QIODevice refuses writes on a device that is not open.
    explicit FileSink(QSaveFile &file)
        : m_file(file)
    {
        QIODevice::open(QIODevice::WriteOnly);
    }

    int writeError() const { return m_error; }

protected:
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *data, qint64 size) override
    {
        // Cleared so that a write that fails without setting errno does not pick up the value of
        // some earlier call.
        errno = 0;
        const qint64 written = m_file.write(data, size);
        // Only the first error is kept: later writes to a file that has already failed would say
        // less about the cause.
        if (written != size && m_error == 0)
            m_error = errno;
        return written;
    }

private:
    QSaveFile &m_file;
    int m_error = 0;
};

// Where the poems go, in the order they come, with the heads of a new era
// (an empty name for authors under none) and a new author before them.
class Output
{
public:
    virtual ~Output() = default;
    // A false return from any of these calls makes the export fail. Outputs that gather first may
    // return true here and report the trouble from flush() or finish().
    virtual bool era(const QString &name) = 0;
    virtual bool author(const QString &name) = 0;
    virtual bool poem(const NamedPoem &poem) = 0;
    // Between batches: what is gathered goes to the file.
    virtual bool flush() { return true; }
    virtual bool finish() = 0;
    // Stops before the file is given up, for the outputs that write to it
    // on their own.
    virtual void abandon() { }
    // Why a call failed when it was no fault of the file: empty otherwise.
    virtual QString failure() const { return {}; }
};

// The text formats, gathered between batches.
class TextOutput : public Output
{
public:
    TextOutput(PoemExport::Format format, QIODevice &file, const QString &title)
        : m_writer(format)
        , m_file(file)
        , m_pending(m_writer.begin(title))
    {
    }

    bool era(const QString &name) override
    {
        if (!name.isEmpty())
            m_pending += m_writer.era(name);
        return true;
    }

    bool author(const QString &name) override
    {
        m_pending += m_writer.author(name);
        return true;
    }

    bool poem(const NamedPoem &poem) override
    {
        m_pending += m_writer.poem(poem.poem, poem.era, poem.author);
        return true;
    }

    bool flush() override
    {
        // In GBK the conversion happens here, on the whole batch at once, so m_pending always
        // holds plain line feeds whatever the format.
        const QByteArray bytes = m_writer.bytes(m_pending);
        m_pending.clear();
        return m_file.write(bytes) == bytes.size();
    }

    bool finish() override
    {
        // The closing part goes out with whatever is still pending. With no poems at all this one
        // flush writes the opening and the end together, still a complete document.
        m_pending += m_writer.end();
        return flush();
    }

private:
    // Must stay declared before m_pending, whose initial value comes from m_writer.begin();
    // members are initialised in the order of declaration.
    Writer m_writer;
    QIODevice &m_file;
    QString m_pending;
};

class EpubOutput : public Output
{
public:
    EpubOutput(QIODevice &file, const QString &title)
        : m_book(file, title)
    {
    }

    bool era(const QString &name) override { return m_book.era(name); }
    bool author(const QString &name) override { return m_book.author(name); }
    // Era and author are not passed on with the poem; the book learns them only from the era() and
    // author() calls before it.
    bool poem(const NamedPoem &poem) override { return m_book.poem(poem.poem); }
    bool finish() override { return m_book.finish(); }
    QString failure() const override
    {
        return m_book.overLimit()
            ? QStringLiteral("电子书超出了 ZIP 文件的限度（4 GB 或 65535 个文件），请分几次导出较少的诗词。")
            : QString();
    }

private:
    EpubBook m_book;
};

// Each poem from a new page, set as the reading window sets it with its
// remembered settings.
class PdfOutput : public Output
{
public:
    PdfOutput(QIODevice &file, const QString &title)
        : m_settings(ReadingSettings::stored())
        , m_writer(PoemPages::pdfWriter(file, m_settings, title))
        , m_pages(*m_writer, m_settings)
    {
        try {
            if (m_settings.script != ReadingSettings::Script::AsKept)
                m_converter = std::make_unique<ScriptConverter>(m_settings.script == ReadingSettings::Script::Simplified
                        ? ScriptConverter::Script::Simplified
                        : ScriptConverter::Script::Traditional);
        } catch (const ScriptConverter::LoadError &) {
            // Without the tables the poems go as they are kept, as the
            // reading window then shows them.
        }
        // The result is kept because a constructor cannot return it. If it is false, the first
        // era, author or poem call returns false and the export stops there.
        m_begun = m_pages.begin();
    }

    // No separate heads are set in a PDF: each poem carries its era and author in its own byline.
    bool era(const QString &) override { return m_begun; }
    bool author(const QString &) override { return m_begun; }

    bool poem(const NamedPoem &named) override
    {
        const PoemLayout::Poem poem {
            named.poem.title, PoemPages::byline(named.era, named.author), named.poem.text, named.poem.notes};
        // The tones are paired with the text as kept in the catalogue, taken before any script
        // conversion, while the page may be given the converted poem. They are looked up only when
        // the settings show tone marks and there is text to mark.
        std::optional<PoemPages::KeptTones> tones;
        if (m_settings.toneMarks && !poem.text.isEmpty()) {
            if (std::optional<QString> kept = CatalogueStore::poemTones(named.poem.id))
                tones = PoemPages::KeptTones {poem.text, std::move(*kept)};
        }
        m_pages.add(m_converter ? PoemPages::converted(poem, *m_converter) : poem, tones);
        // This does not tell whether the page reached the file. A failed write shows up in the
        // sink's error and in the file's error state, which write() checks after each batch.
        return m_begun;
    }

    bool finish() override
    {
        // Cleared before ending, so that an abandon() after a failed finish or commit does not end
        // the document a second time.
        m_begun = false;
        return m_pages.end();
    }

    void abandon() override
    {
        if (m_begun)
            m_pages.end();
        m_begun = false;
    }

private:
    // The order of these members matters: the writer is made from the settings, and the pages from
    // both, so each must be declared after what it uses.
    ReadingSettings m_settings;
    std::unique_ptr<QPdfWriter> m_writer;
    PoemPages m_pages;
    std::unique_ptr<ScriptConverter> m_converter;
    bool m_begun = false;
};

std::unique_ptr<Output> output(PoemExport::Format format, QIODevice &file, const QString &title)
{
    switch (format) {
    case PoemExport::Format::Epub:
        return std::make_unique<EpubOutput>(file, title);
    case PoemExport::Format::Pdf:
        return std::make_unique<PdfOutput>(file, title);
    case PoemExport::Format::TextUtf8:
    case PoemExport::Format::TextGbk:
    case PoemExport::Format::Markdown:
    case PoemExport::Format::Html:
        break;
    }
    return std::make_unique<TextOutput>(format, file, title);
}

// Without an error number the reason is worked out from the target's folder: a missing one counts
// as ENOENT, one that cannot be written to as EACCES, and otherwise a general message is used. A
// reason given in why goes before all of these.
QString failure(const QString &path, int error, const QString &why = {})
{
    const QFileInfo target(path);
    if (error == 0 && !target.absoluteDir().exists())
        error = ENOENT;
    else if (error == 0 && !QFileInfo(target.absolutePath()).isWritable())
        error = EACCES;
    const QString reason = !why.isEmpty() ? why : error ? PoemCommands::saveFailureReason(error) : QStringLiteral("无法写入。");
    // Both values are filled in by a single arg call, so a "%2" inside the path is not mistaken
    // for the place of the reason.
    return QStringLiteral("无法导出到文件 %1，没有写出任何内容，已有的文件保持原样。\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

namespace PoemExport {

QStringList linesOf(const QString &text)
{
    QString plain = text;
    // CR LF has to be replaced before the lone CR; the other way round "a\r\nb" would become three
    // lines with an empty one in the middle. Empty text gives one empty line, not an empty list.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return plain.split(QLatin1Char('\n'));
}

QString styleRules()
{
    // The poem and notes classes are the ones Writer::poem puts on its paragraphs; renaming one
    // means changing both places.
    return QStringLiteral("body { font-family: \"Noto Serif CJK SC\", serif; line-height: 1.8; }\n"
                          "h1 { text-align: center; }\n"
                          "h2 { border-bottom: 1px solid #7f9db9; margin-top: 2em; }\n"
                          "h3 { color: #555; }\n"
                          "h4 { margin-bottom: 0.3em; }\n"
                          ".poem { margin: 0 0 0 2em; }\n"
                          ".notes { color: #555; font-size: 0.9em; margin-left: 2em; }\n");
}

QList<CatalogueId> eraPoems(CatalogueId eraId)
{
    QList<CatalogueId> poems;
    for (const Author &author : CatalogueStore::eraAuthors(eraId))
        poems += CatalogueStore::authorPoemIds(author.id);
    return poems;
}

// Poems come grouped by era, then by author, which lets write() put each head once. Authors whose
// era is not in the catalogue's list come last instead of being dropped.
QList<CatalogueId> allPoems()
{
    QList<CatalogueId> poems;
    QList<CatalogueId> eraIds;
    for (const Era &era : CatalogueStore::eras())
        eraIds.append(era.id);
    QHash<CatalogueId, QList<CatalogueId>> byEra;
    QList<CatalogueId> strays;
    for (const Author &author : CatalogueStore::authors()) {
        if (eraIds.contains(author.eraId))
            byEra[author.eraId].append(author.id);
        else
            strays.append(author.id);
    }
    // Walks the list of eras and not the hash, which has no order of its own. An era without
    // authors yields an empty list and adds nothing.
    for (const CatalogueId era : eraIds) {
        for (const CatalogueId author : byEra.value(era))
            poems += CatalogueStore::authorPoemIds(author);
    }
    for (const CatalogueId author : strays)
        poems += CatalogueStore::authorPoemIds(author);
    return poems;
}

Result write(const QList<CatalogueId> &poems, Format format, const QString &path, const QString &title, const Progress &progress)
{
    QSaveFile file(path);
    // QSaveFile reports no errno itself, so it is cleared before the call and read straight after
    // a failure.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return {Result::Failed, failure(path, errno)};
    FileSink sink(file);
    // Declared after the file and the sink, so it is destroyed before them; the outputs hold a
    // reference to the sink.
    const std::unique_ptr<Output> out = output(format, sink, title);
    const auto failed = [&] {
        // Read before anything else, since abandon() can still write to the file and change errno.
        // The sink's first error is preferred to whatever errno holds now.
        const int error = sink.writeError() ? sink.writeError() : errno;
        const QString why = out->failure();
        // The output must stop before the writing is cancelled: a PDF still under way writes its
        // ending to the sink here.
        out->abandon();
        file.cancelWriting();
        return Result {Result::Failed, failure(path, error, why)};
    };
    const auto cancelled = [&] {
        out->abandon();
        file.cancelWriting();
        return Result {Result::Cancelled, {}};
    };
    qsizetype written = 0;
    // Kept across batches, so a batch that starts in the middle of an author's poems does not
    // repeat the heads.
    CatalogueId lastEra = -1;
    CatalogueId lastAuthor = -1;
    // With 1200 poems the batches start at 0, 500 and 1000, the last one holding 200, and progress
    // hears 0, 500, 1000 and finally 1200. A false answer to any of these cancels the export.
    for (qsizetype at = 0; at < poems.size(); at += kBatch) {
        if (progress && !progress(at, poems.size()))
            return cancelled();
        for (const NamedPoem &named : CatalogueStore::readPoems(poems.mid(at, kBatch))) {
            bool ok = true;
            if (named.eraId != lastEra)
                ok = out->era(named.era);
            // A new era brings the author's head again even for the same author, so that the poems
            // never stand directly under an era's head.
            if (ok && (named.poem.authorId != lastAuthor || named.eraId != lastEra))
                ok = out->author(named.author);
            lastEra = named.eraId;
            lastAuthor = named.poem.authorId;
            if (!ok || !out->poem(named))
                return failed();
            ++written;
        }
        errno = 0;
        // The file's own error is checked too, because the outputs without a flush of their own
        // return true here whatever happened to their writes.
        if (!out->flush() || file.error() != QFileDevice::NoError)
            return failed();
    }
    // The last chance to cancel: the target is still untouched, and after the commit below it is
    // replaced.
    if (progress && !progress(poems.size(), poems.size()))
        return cancelled();
    errno = 0;
    // The commit runs only after the output has finished, as it puts the temporary file in the
    // target's place and nothing can be added afterwards.
    if (!out->finish() || !file.commit())
        return failed();
    return {Result::Written, {}, written};
}

} // namespace PoemExport
