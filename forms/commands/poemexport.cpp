#include "commands/poemexport.h"

#include "commands/poemcommands.h"
#include "platform/codepage.h"
#include "store/cataloguestore.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <cerrno>

namespace {

// Poems gathered before each write, and between progress reports.
constexpr qsizetype kBatch = 500;

struct Names
{
    QHash<CatalogueId, QString> eras;
    QHash<CatalogueId, Author> authors;
};

Names readNames()
{
    Names names;
    for (const Era &era : CatalogueStore::eras())
        names.eras.insert(era.id, era.name);
    for (const Author &author : CatalogueStore::authors())
        names.authors.insert(author.id, author);
    return names;
}

QStringList linesOf(const QString &text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return plain.split(QLatin1Char('\n'));
}

// Every ASCII punctuation mark may carry a backslash in Markdown; with one
// it is never read as markup.
QString markdownEscaped(const QString &text)
{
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

    QString begin(const QString &title) const
    {
        switch (m_format) {
        case PoemExport::Format::Markdown:
            return QStringLiteral("# ") + markdownEscaped(title) + QStringLiteral("\n");
        case PoemExport::Format::Html:
            return QStringLiteral("<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"zh-CN\">\n<head>\n"
                                  "<meta charset=\"utf-8\"/>\n<title>")
                + title.toHtmlEscaped()
                + QStringLiteral("</title>\n<style>\n"
                                 "body { font-family: \"Noto Serif CJK SC\", serif; max-width: 40em; margin: 2em auto; "
                                 "line-height: 1.8; color: #222; }\n"
                                 "h1 { text-align: center; }\n"
                                 "h2 { border-bottom: 1px solid #7f9db9; margin-top: 2em; }\n"
                                 "h3 { color: #555; }\n"
                                 "h4 { margin-bottom: 0.3em; }\n"
                                 ".poem { margin: 0 0 0 2em; }\n"
                                 ".notes { color: #555; font-size: 0.9em; margin-left: 2em; }\n"
                                 "</style>\n</head>\n<body>\n<h1>")
                + title.toHtmlEscaped() + QStringLiteral("</h1>\n");
        case PoemExport::Format::TextUtf8:
        case PoemExport::Format::TextGbk:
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
            break;
        }
        return QString();
    }

    QString poem(const Poem &poem, const QString &era, const QString &author) const
    {
        const QStringList lines = linesOf(poem.text);
        QString out;
        switch (m_format) {
        case PoemExport::Format::Markdown:
            out = QStringLiteral("\n#### ") + markdownEscaped(poem.title) + QStringLiteral("\n\n");
            // A backslash at a line's end keeps the poem's own line breaks.
            for (qsizetype i = 0; i < lines.size(); ++i)
                out += markdownEscaped(lines[i]) + (i + 1 < lines.size() ? QStringLiteral("\\\n") : QStringLiteral("\n"));
            if (!poem.notes.isEmpty()) {
                out += QStringLiteral("\n");
                for (const QString &line : linesOf(poem.notes))
                    out += QStringLiteral("> ") + markdownEscaped(line) + QStringLiteral("\n");
            }
            return out;
        case PoemExport::Format::Html:
            out = QStringLiteral("<h4>") + poem.title.toHtmlEscaped() + QStringLiteral("</h4>\n<p class=\"poem\">");
            for (qsizetype i = 0; i < lines.size(); ++i)
                out += (i ? QStringLiteral("<br/>") : QString()) + lines[i].toHtmlEscaped();
            out += QStringLiteral("</p>\n");
            if (!poem.notes.isEmpty()) {
                out += QStringLiteral("<p class=\"notes\">");
                const QStringList notes = linesOf(poem.notes);
                for (qsizetype i = 0; i < notes.size(); ++i)
                    out += (i ? QStringLiteral("<br/>") : QString()) + notes[i].toHtmlEscaped();
                out += QStringLiteral("</p>\n");
            }
            return out;
        case PoemExport::Format::TextUtf8:
        case PoemExport::Format::TextGbk:
            out = poem.title + QStringLiteral("\n")
                + (era.isEmpty() ? QString() : QStringLiteral("〔") + era + QStringLiteral("〕")) + author
                + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n");
            if (!poem.notes.isEmpty())
                out += QStringLiteral("\n注释：\n") + linesOf(poem.notes).join(QLatin1Char('\n')) + QStringLiteral("\n");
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
        crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return CodePage936::fromUnicodeKeepingAll(crlf);
    }

private:
    PoemExport::Format m_format;
};

QString failure(const QString &path, int error)
{
    const QFileInfo target(path);
    if (error == 0 && !target.absoluteDir().exists())
        error = ENOENT;
    else if (error == 0 && !QFileInfo(target.absolutePath()).isWritable())
        error = EACCES;
    const QString reason = error ? PoemCommands::saveFailureReason(error) : QStringLiteral("无法写入。");
    return QStringLiteral("无法导出到文件 %1，没有写出任何内容，已有的文件保持原样。\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

namespace PoemExport {

QList<CatalogueId> eraPoems(CatalogueId eraId)
{
    QList<CatalogueId> poems;
    for (const Author &author : CatalogueStore::eraAuthors(eraId))
        poems += CatalogueStore::authorPoemIds(author.id);
    return poems;
}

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
    const Names names = readNames();
    const Writer writer(format);
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return {Result::Failed, failure(path, errno)};

    QString pending = writer.begin(title);
    const auto flush = [&] {
        errno = 0;
        const QByteArray bytes = writer.bytes(pending);
        pending.clear();
        return file.write(bytes) == bytes.size();
    };
    qsizetype written = 0;
    CatalogueId lastEra = -1;
    CatalogueId lastAuthor = -1;
    for (qsizetype i = 0; i < poems.size(); ++i) {
        if (i % kBatch == 0) {
            if (progress && !progress(i, poems.size())) {
                file.cancelWriting();
                return {Result::Cancelled, {}};
            }
            if (!flush()) {
                const int error = errno;
                file.cancelWriting();
                return {Result::Failed, failure(path, error)};
            }
        }
        const std::optional<Poem> poem = CatalogueStore::readPoem(poems[i]);
        if (!poem)
            continue;
        const Author author = names.authors.value(poem->authorId);
        const QString eraName = names.eras.value(author.eraId);
        if (author.eraId != lastEra && !eraName.isEmpty())
            pending += writer.era(eraName);
        if (poem->authorId != lastAuthor || author.eraId != lastEra)
            pending += writer.author(author.name);
        lastEra = author.eraId;
        lastAuthor = poem->authorId;
        pending += writer.poem(*poem, eraName, author.name);
        ++written;
    }
    pending += writer.end();
    if (progress && !progress(poems.size(), poems.size())) {
        file.cancelWriting();
        return {Result::Cancelled, {}};
    }
    if (!flush() || !file.commit()) {
        const int error = errno;
        file.cancelWriting();
        return {Result::Failed, failure(path, error)};
    }
    return {Result::Written, {}, written};
}

} // namespace PoemExport
