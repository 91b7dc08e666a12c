/*
 * Builds an EPUB archive in one pass, holding in memory just the XHTML part being filled and the
 * table of contents. Heads and poems are appended to that part; a poem that brings it to the size
 * limit has it wrapped and written out. Era and author heads also leave an entry with a link, from
 * which the navigation document is made at the end. The calls must come in reading order, an era
 * before its authors and an author before the poems, with finish() last, since the package
 * document lists the parts counted by then.
 */
#include "commands/epubbook.h"

#include "commands/poemexport.h"

#include <QIODevice>

namespace {

// %1 takes a title that is already escaped, because arg() inserts it as it is.
const QString kXhtmlHead = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" xml:lang=\"zh\" lang=\"zh\">\n"
    "<head>\n<title>%1</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/>\n</head>\n<body>\n");
const QString kXhtmlEnd = QStringLiteral("</body>\n</html>\n");

// Lines of text as one paragraph, each line kept.
QString paragraph(const QString &cssClass, const QString &text)
{
    QString out = QStringLiteral("<p class=\"") + cssClass + QStringLiteral("\">");
    const QStringList lines = PoemExport::linesOf(text);
    // A break goes before each line except the first, so three lines get two breaks and a single
    // line none.
    for (qsizetype i = 0; i < lines.size(); ++i)
        out += (i ? QStringLiteral("<br/>") : QString()) + EpubBook::xmlEscaped(lines.at(i));
    return out + QStringLiteral("</p>\n");
}

} // namespace

// The archive gets the time as local time, the package document the same moment in UTC, because
// its format string ends in a literal Z.
EpubBook::EpubBook(QIODevice &device, const QString &title, const QDateTime &modified, const QUuid &id)
    : m_zip(device, modified.toLocalTime())
    , m_title(title)
    , m_modified(modified.toUTC())
    , m_id(id)
{
    // The first entry, stored, so that a reader knows the file by its
    // opening bytes.
    m_zip.add(QStringLiteral("mimetype"), "application/epub+zip", ZipWriter::Method::Stored);
    // A reader finds the package document through this path, so it must stay the same as the entry
    // name used in finish().
    m_zip.add(QStringLiteral("META-INF/container.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
        "<rootfiles>\n<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
        "</rootfiles>\n</container>\n");
    // The title heads the first part alone: closePart() empties m_part and does not put it back.
    m_part = QStringLiteral("<h1>") + xmlEscaped(m_title) + QStringLiteral("</h1>\n");
}

// Walks the UTF-16 units once, copying, replacing or dropping each. Text that goes through here
// twice is escaped twice, so callers pass raw text and keep the raw form in m_contents.
QString EpubBook::xmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A proper pair is copied whole and the index moved past its second half, so any surrogate
        // that reaches the test below is a lone one.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        const char16_t u = c.unicode();
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF || (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r'))
            continue;
        switch (u) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'\'':
            out += QStringLiteral("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Counts from one with five digits: part 0 is part00001.xhtml and part 11 is part00012.xhtml.
// Links, manifest and archive entries all take the name from here, which keeps them in agreement.
QString EpubBook::partName(int part) const
{
    return QStringLiteral("part%1.xhtml").arg(part + 1, 5, 10, QLatin1Char('0'));
}

// The counter runs on across eras, authors and parts, so an id is unique in the whole book: an era
// with two authors at the start gives e1, a2 and a3.
QString EpubBook::anchor(const QString &prefix)
{
    return prefix + QString::number(++m_anchors);
}

// An empty name writes no head and just ends the current era, so the authors that follow stand at
// the top level of the contents. Nothing reaches the device here, hence the constant result.
bool EpubBook::era(const QString &name)
{
    m_inEra = !name.isEmpty();
    if (!m_inEra)
        return true;
    const QString id = anchor(QStringLiteral("e"));
    // m_parts counts the closed parts and so is also the index of the one being filled. The link
    // holds because a part closes after a poem, not between this line and the head's text.
    m_contents.append({name, partName(m_parts) + QLatin1Char('#') + id, {}});
    m_part += QStringLiteral("<h2 id=\"") + id + QStringLiteral("\">") + xmlEscaped(name) + QStringLiteral("</h2>\n");
    return true;
}

bool EpubBook::author(const QString &name)
{
    const QString id = anchor(QStringLiteral("a"));
    Entry entry {name.isEmpty() ? QStringLiteral("佚名") : name, partName(m_parts) + QLatin1Char('#') + id, {}};
    // Within an era the last top-level entry is that era itself, as its authors go into its own
    // list and not beside it.
    if (m_inEra && !m_contents.isEmpty())
        m_contents.last().authors.append(entry);
    else
        m_contents.append(entry);
    m_part += QStringLiteral("<h3 id=\"") + id + QStringLiteral("\">") + xmlEscaped(name) + QStringLiteral("</h3>\n");
    return true;
}

// Returns false when the part became full and could not be written. The size is tested after the
// whole poem is in, so a poem is not split and a part may run over. The limit of 262144 bytes is
// reached at 87382 UTF-16 units, counted at three bytes each.
bool EpubBook::poem(const Poem &poem)
{
    m_part += QStringLiteral("<h4>") + xmlEscaped(poem.title) + QStringLiteral("</h4>\n");
    m_part += paragraph(QStringLiteral("poem"), poem.text);
    if (!poem.notes.isEmpty())
        m_part += paragraph(QStringLiteral("notes"), poem.notes);
    // Three bytes of UTF-8 at most for each UTF-16 unit.
    return m_part.size() * 3 < kPartBytes || closePart();
}

bool EpubBook::closePart()
{
    // arg() runs on the head before the part is joined to it, so a %1 inside a poem stays plain
    // text.
    const QString xhtml = kXhtmlHead.arg(xmlEscaped(m_title)) + m_part + kXhtmlEnd;
    m_part.clear();
    // The number moves on and the text is gone even if the archive refuses the entry, so a failed
    // part cannot be tried again.
    return m_zip.add(QStringLiteral("OEBPS/") + partName(m_parts++), xhtml.toUtf8());
}

QByteArray EpubBook::navigation() const
{
    QString nav = kXhtmlHead.arg(QStringLiteral("目录"));
    nav += QStringLiteral("<nav epub:type=\"toc\" id=\"toc\">\n<h1>目录</h1>\n<ol>\n");
    // A list in the navigation document must have an entry, so a book without eras and authors
    // links its title to the first part, which finish() has written by then.
    if (m_contents.isEmpty())
        nav += QStringLiteral("<li><a href=\"%1\">%2</a></li>\n").arg(partName(0), xmlEscaped(m_title));
    for (const Entry &entry : m_contents) {
        // Both values go in through one arg() call, so a percent sign and digit in a name are not
        // taken for a placeholder.
        nav += QStringLiteral("<li><a href=\"%1\">%2</a>").arg(entry.href, xmlEscaped(entry.name));
        if (!entry.authors.isEmpty()) {
            nav += QStringLiteral("\n<ol>\n");
            for (const Entry &author : entry.authors)
                nav += QStringLiteral("<li><a href=\"%1\">%2</a></li>\n").arg(author.href, xmlEscaped(author.name));
            nav += QStringLiteral("</ol>\n");
        }
        nav += QStringLiteral("</li>\n");
    }
    nav += QStringLiteral("</ol>\n</nav>\n") + kXhtmlEnd;
    return nav.toUtf8();
}

QByteArray EpubBook::package() const
{
    QString opf = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"book-id\" xml:lang=\"zh\">\n"
        "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "<dc:identifier id=\"book-id\">urn:uuid:%1</dc:identifier>\n"
        "<dc:title>%2</dc:title>\n<dc:language>zh</dc:language>\n"
        "<meta property=\"dcterms:modified\">%3</meta>\n</metadata>\n<manifest>\n"
        "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
        "<item id=\"style\" href=\"style.css\" media-type=\"text/css\"/>\n")
                      .arg(m_id.toString(QUuid::WithoutBraces), xmlEscaped(m_title),
                          m_modified.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")));
    // The ids p1, p2 and so on are what the spine refers to below; both loops must number the
    // parts alike.
    for (int part = 0; part < m_parts; ++part)
        opf += QStringLiteral("<item id=\"p%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>\n")
                   .arg(part + 1)
                   .arg(partName(part));
    // The spine is the reading order: the contents first, then the parts as they were written.
    opf += QStringLiteral("</manifest>\n<spine>\n<itemref idref=\"nav\"/>\n");
    for (int part = 0; part < m_parts; ++part)
        opf += QStringLiteral("<itemref idref=\"p%1\"/>\n").arg(part + 1);
    opf += QStringLiteral("</spine>\n</package>\n");
    return opf.toUtf8();
}

// Closes the open part before anything else, as package() lists m_parts files. When the last poem
// has just filled a part, m_part is empty and no blank part is added.
bool EpubBook::finish()
{
    // The last part, also the only one of a book without poems.
    if ((!m_part.isEmpty() || m_parts == 0) && !closePart())
        return false;
    // The chain stops at the first entry that fails, and the archive itself is finished after all
    // the entries are in.
    return m_zip.add(QStringLiteral("OEBPS/nav.xhtml"), navigation()) && m_zip.add(QStringLiteral("OEBPS/content.opf"), package())
        && m_zip.add(QStringLiteral("OEBPS/style.css"),
            (PoemExport::styleRules() + QStringLiteral("nav ol { list-style: none; }\n")).toUtf8())
        && m_zip.finish();
}
