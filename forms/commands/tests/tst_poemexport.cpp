// The export of poems to a file: the content of each format on a small
// catalogue, and that a cancelled or failed export leaves no file behind and
// an existing one as it was.
#include "commands/poemexport.h"
#include "platform/codepage.h"
#include "store/cataloguestore.h"
#include "store/cataloguewriter.h"
#include "store/sqlite.h"
#include "support/testcatalogue.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Writes a small catalogue in every export format and reads the files back by other means: byte
// comparison, QXmlStreamReader, Python's zipfile, epubcheck, pdftotext and pdftoppm. init() builds
// and installs a new three-poem catalogue, to which some tests add more before they export into
// the shared folder m_out. cleanup() empties that folder and drops the stored reading-window
// settings, so tests do not affect each other. The last tests stop a write through its progress
// callback, a bad folder or a file size limit, and check that the folder is left as it was.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each poem is its title, the era and author, a blank line and the text, then two blank lines that
// titlesIn() splits on. The 注释 section appears only for the poem that has notes.
const QString kText = u"静夜思\n〔唐〕李白\n\n床前明月光\n疑是地上霜\n\n注释：\n五言绝句\n\n\n"
                      u"春望\n〔唐〕杜甫\n\n国破山河在\n\n\n"
                      u"水调<歌>头 *1*\n〔宋〕苏轼\n\n明月几时有\n\n\n"_s;

// The heading levels are the export's title, era, author and poem. A line break inside a poem is a
// backslash at the line's end, notes become a quotation, and punctuation with a meaning in
// Markdown is escaped.
const QString kMarkdown = u"# 导出\n\n## 唐\n\n### 李白\n\n#### 静夜思\n\n床前明月光\\\n疑是地上霜\n\n> 五言绝句\n"
                          u"\n### 杜甫\n\n#### 春望\n\n国破山河在\n"
                          u"\n## 宋\n\n### 苏轼\n\n#### 水调\\<歌\\>头 \\*1\\*\n\n明月几时有\n"_s;

// The text of the elements of those names in an XHTML or HTML file, in order.
QStringList elements(const QByteArray &xml, const QStringList &names)
{
    QXmlStreamReader reader(xml);
    QStringList read;
    while (!reader.atEnd()) {
        // readElementText() reads on to the element's end tag, so a listed element nested in
        // another is not told a second time. A <br/> adds no text.
        if (reader.readNext() == QXmlStreamReader::StartElement && names.contains(reader.name().toString()))
            read << reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    // A file that does not parse gives one entry with the reason in place of the titles read so
    // far, so a comparison fails and shows why.
    return reader.hasError() ? QStringList {u"unreadable: "_s + reader.errorString()} : read;
}

// The entries of an EPUB (a ZIP), read with Python's zipfile: the content
// files in the order of the package's spine, and the navigation document.
struct Book
{
    QList<QByteArray> spine; // the XHTML of each file, in reading order
    QByteArray navigation;
    // Why the book could not be read; empty when it could.
    QString error;
};

Book readBook(const QString &path)
{
    // After -c the path arrives as sys.argv[1]. The patterns rely on the order of attributes in
    // the package: id before href, and properties after it. Spine ids are turned into file names
    // through items, and the navigation document is left out of the spine. json.dumps writes
    // non-ASCII text as escapes, so the output does not depend on the locale. A package without a
    // navigation document makes the script fail, and its error text is returned.
    const QString script = uR"py(
import json, re, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
opf = z.read("OEBPS/content.opf").decode()
items = dict(re.findall(r'<item id="([^"]+)" href="([^"]+)"', opf))
spine = [items[i] for i in re.findall(r'<itemref idref="([^"]+)"', opf)]
nav = [h for h in re.findall(r'<item [^>]*href="([^"]+)"[^>]*properties="nav"', opf)]
print(json.dumps({"spine": [z.read("OEBPS/" + h).decode() for h in spine if h not in nav],
                  "nav": z.read("OEBPS/" + nav[0]).decode()}))
)py"_s;
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty())
        return {{}, {}, u"python3 is not installed"_s};
    QProcess run;
    run.start(python, {u"-c"_s, script, path});
    if (!run.waitForFinished(60000) || run.exitCode() != 0)
        return {{}, {}, QString::fromUtf8(run.readAllStandardError())};
    const QJsonObject read = QJsonDocument::fromJson(run.readAllStandardOutput()).object();
    Book book;
    // Turned back into UTF-8 bytes, the form elements() and the byte searches take.
    for (const QJsonValue part : read.value(u"spine"_s).toArray())
        book.spine << part.toString().toUtf8();
    book.navigation = read.value(u"nav"_s).toString().toUtf8();
    return book;
}

// The text of each page of a PDF, as pdftotext reads it in the file's
// order: no white space, and the vertical forms and the radicals a PDF
// names a few ideographs by read as the characters they stand for.
QStringList pdfPages(const QString &path)
{
    QProcess run;
    run.start(u"pdftotext"_s, {u"-raw"_s, path, u"-"_s});
    if (!run.waitForFinished(60000) || run.exitCode() != 0)
        return {u"unreadable"_s};
    // pdftotext ends every page with a form feed, so two pages split into three parts with the
    // last one empty. The loop below drops such empty parts at the end only; an empty page between
    // others stays and is noticed.
    QStringList pages = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\f'));
    // For example, NFKC turns the vertical bracket U+FE39 into 〔 and the radical U+2F49 into 月.
    // With white space gone, a page reads the same however its lines were broken or set.
    for (QString &page : pages)
        page = page.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(u"\\s"_s));
    while (!pages.isEmpty() && pages.constLast().isEmpty())
        pages.removeLast();
    return pages;
}

// The marks on the first page of a PDF that are not on the same page of
// another: the blots of ink, each told once however it is drawn (a ring
// or a disc), of the first page rendered at 100 dots an inch.
int blotsNotIn(const QString &path, const QString &other)
{
    // With -singlefile the picture is named stem.pgm, beside the PDF, where cleanup() removes it.
    // A failed run gives a null image.
    const auto render = [](const QString &pdf) {
        const QString stem = pdf + u".page"_s;
        QProcess run;
        run.start(u"pdftoppm"_s, {u"-r"_s, u"100"_s, u"-gray"_s, u"-singlefile"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdf, stem});
        return run.waitForFinished(60000) && run.exitCode() == 0 ? QImage(stem + u".pgm"_s) : QImage();
    };
    const QImage page = render(path);
    const QImage without = render(other);
    // Pixels can be compared only between pages of equal size. A null second image has another
    // size than a valid page, so this covers it too. No test expects -1, so a failed rendering
    // cannot pass for a count.
    if (page.isNull() || page.size() != without.size())
        return -1;
    const int width = page.width();
    QList<bool> ink(qsizetype(width) * page.height());
    for (int y = 0; y < page.height(); ++y) {
        // A pixel counts when it is dark here, below 160 of 255, and not dark in the other
        // rendering. Text drawn alike in both drops out and only the added marks remain.
        for (int x = 0; x < width; ++x)
            ink[y * width + x] = qGray(page.pixel(x, y)) < 160 && qGray(without.pixel(x, y)) >= 160;
    }
    int blots = 0;
    // The first pixel met of a blot counts it, and the flood fill then clears everything joined to
    // it, diagonals included. A ring is therefore one blot, and marks that touch would be one as
    // well.
    for (qsizetype start = 0; start < ink.size(); ++start) {
        if (!ink.at(start))
            continue;
        ++blots;
        QList<qsizetype> open {start};
        ink[start] = false;
        // A pixel is cleared as soon as it is put on the stack, so none is visited twice and the
        // loop ends.
        while (!open.isEmpty()) {
            const qsizetype at = open.takeLast();
            const int x = int(at % width);
            const int y = int(at / width);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    // This index may lie outside the page or on a neighbouring row; the range
                    // checks in the condition below come before ink.at() and keep it from being
                    // used then.
                    const qsizetype next = qsizetype(ny) * width + nx;
                    if (nx >= 0 && nx < width && ny >= 0 && ny < page.height() && ink.at(next)) {
                        ink[next] = false;
                        open << next;
                    }
                }
            }
        }
    }
    return blots;
}

// The titles of the poems in an exported file, in the file's order.
QStringList titlesIn(PoemExport::Format format, const QString &path)
{
    const QByteArray bytes = readAll(path);
    QStringList titles;
    switch (format) {
    case PoemExport::Format::TextUtf8:
    case PoemExport::Format::TextGbk: {
        // With CR LF brought to LF, both encodings split alike. A part such as 春望, 〔唐〕杜甫 and the
        // text gives its first line, 春望.
        QString text = format == PoemExport::Format::TextGbk ? CodePage936::toUnicode(bytes) : QString::fromUtf8(bytes);
        text.replace(u"\r\n"_s, u"\n"_s);
        // Each poem ends with two blank lines.
        for (const QString &poem : text.split(u"\n\n\n"_s, Qt::SkipEmptyParts))
            titles << poem.section(QLatin1Char('\n'), 0, 0);
        return titles;
    }
    case PoemExport::Format::Markdown:
        // The backslashes of the escaping are taken off again, but only before punctuation:
        // 水调\<歌\>头 \*1\* reads as 水调<歌>头 *1*.
        for (const QByteArray &line : bytes.split('\n')) {
            if (line.startsWith("#### "))
                titles << QString::fromUtf8(line.mid(5)).remove(QRegularExpression(u"\\\\(?=[[:punct:]])"_s));
        }
        return titles;
    case PoemExport::Format::Html:
        return elements(bytes, {u"h4"_s});
    case PoemExport::Format::Epub:
        // The files are taken in reading order, so it makes no difference where the book was
        // split. A book that could not be read has an empty spine and gives no titles.
        for (const QByteArray &part : readBook(path).spine)
            titles << elements(part, {u"h4"_s});
        return titles;
    // Unlike the other formats, this gives the whole text of each page. A PDF has no heading to
    // look for, so the caller checks how each page begins.
    case PoemExport::Format::Pdf:
        // Each poem from a new page, its title first.
        for (const QString &page : pdfPages(path))
            titles << page;
        return titles;
    }
    return titles;
}

QString formatName(PoemExport::Format format)
{
    // Indexed by the value of the format, so the names must keep the order of the enumeration. A
    // value past the end gives an empty name.
    static const QStringList kNames {u"text, UTF-8"_s, u"text, GBK"_s, u"Markdown"_s, u"HTML"_s, u"EPUB"_s, u"PDF"_s};
    return kNames.value(int(format));
}

constexpr PoemExport::Format kFormats[] = {PoemExport::Format::TextUtf8, PoemExport::Format::TextGbk,
    PoemExport::Format::Markdown, PoemExport::Format::Html, PoemExport::Format::Epub, PoemExport::Format::Pdf};

// Text that does not pack into nothing: a deflated EPUB and a PDF grow
// with it as a text file does.
QString varied(int seed, int length)
{
    QString text;
    // The characters lie between U+4E00 and U+9C1F, one UTF-16 unit and three UTF-8 bytes each.
    // With seed 0 the first two are U+4E00 and U+6079. The step shares no factor with 20000, so a
    // character comes back only after 20000 others. At the 3000 characters used here the product
    // stays near 314 million, within an int.
    for (int i = 0; i < length; ++i)
        text += QChar(0x4E00 + (seed * 7919 + i * 104729) % 20000);
    return text;
}

} // namespace

class TestPoemExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textAndMarkdown_data();
    void textAndMarkdown();
    void htmlParsesWithEveryPoemInOrder();
    void scopes();
    void everyFormatAndScope_data();
    void everyFormatAndScope();
    void epubPassesEpubcheck();
    void pdfIsSetAsTheReadingWindowSetsIt_data();
    void pdfIsSetAsTheReadingWindowSetsIt();
    void pdfMarksTheTones_data();
    void pdfMarksTheTones();
    void cancelledLeavesNothing_data();
    void cancelledLeavesNothing();
    void failedLeavesNothing_data();
    void failedLeavesNothing();

private:
    // Built anew for each test by init(), so poems a test adds are gone for the next.
    std::unique_ptr<TestCatalogue> m_cat;
    QTemporaryDir m_config;
    // One folder for all the tests, unlike the catalogue; cleanup() has to empty it.
    QTemporaryDir m_out;
    // Ids as the catalogue helper gives them, in text; PoemExport takes numbers, hence the
    // toLongLong() calls.
    QString m_tang, m_song, m_libai, m_jingyesi, m_chunwang;
};

void TestPoemExport::initTestCase()
{
    // The PDF reads the reading window's settings: never the real user's.
    QVERIFY(m_config.isValid());
    // This also protects cleanup(), which removes the whole ReadingWindow group: without the
    // redirection it would do so in the settings of whoever runs the tests.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TestPoemExport::init()
{
    m_cat = std::make_unique<TestCatalogue>();
    m_tang = m_cat->addEra(u"唐"_s);
    m_song = m_cat->addEra(u"宋"_s);
    m_libai = m_cat->addAuthor(u"李白"_s, m_tang);
    const QString dufu = m_cat->addAuthor(u"杜甫"_s, m_tang);
    const QString sushi = m_cat->addAuthor(u"苏轼"_s, m_song);
    // Added out of order: the export follows the eras and authors.
    m_cat->addPoem(sushi, u"水调<歌>头 *1*"_s, u"明月几时有"_s, QString());
    // The line break is stored as CR LF, while the expected UTF-8 text and Markdown hold LF alone,
    // so the export has to convert it.
    m_jingyesi = m_cat->addPoem(m_libai, u"静夜思"_s, u"床前明月光\r\n疑是地上霜"_s, u"五言绝句"_s);
    m_chunwang = m_cat->addPoem(dufu, u"春望"_s, u"国破山河在"_s, QString());
    // Poems may still be added after this, as the EPUB and failure tests do, and are exported with
    // the rest.
    m_cat->install();
    QVERIFY(m_out.isValid());
}

void TestPoemExport::cleanup()
{
    // A direction, script or tone setting left behind would change the next test's PDF.
    QSettings(u"yinmoxuan"_s, u"yinmoxuan"_s).remove(u"ReadingWindow"_s);
    m_cat.reset();
    // Hidden files are removed too, since later tests compare the complete list of files, hidden
    // ones included.
    for (const QString &name : QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(m_out.filePath(name));
}

void TestPoemExport::textAndMarkdown_data()
{
    QTest::addColumn<PoemExport::Format>("format");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("text, UTF-8") << PoemExport::Format::TextUtf8 << kText.toUtf8();
    // replace() changes the string it is called on, so it works on a copy of the constant.
    QTest::newRow("text, code page 936 with CR LF")
        << PoemExport::Format::TextGbk << CodePage936::fromUnicode(QString(kText).replace(u"\n"_s, u"\r\n"_s));
    QTest::newRow("Markdown") << PoemExport::Format::Markdown << kMarkdown.toUtf8();
}

void TestPoemExport::textAndMarkdown()
{
    QFETCH(PoemExport::Format, format);
    QFETCH(QByteArray, expected);
    // The name has no suffix: the format comes from the argument alone.
    const QString path = m_out.filePath(u"out"_s);
    // A poem gone since it was listed is left out.
    const QList<CatalogueId> poems = PoemExport::allPoems() + QList<CatalogueId> {999};
    const PoemExport::Result result = PoemExport::write(poems, format, path, u"导出"_s);
    QCOMPARE(result.outcome, PoemExport::Result::Written);
    // Four ids go in and three poems are counted: the unknown id 999 is neither an error nor part
    // of the count.
    QCOMPARE(result.written, 3);
    QCOMPARE(readAll(path), expected);
}

void TestPoemExport::htmlParsesWithEveryPoemInOrder()
{
    const QString path = m_out.filePath(u"out.html"_s);
    // The title holds angle brackets, so it reads back whole only if it was escaped in both title
    // and h1.
    QCOMPARE(PoemExport::write(PoemExport::allPoems(), PoemExport::Format::Html, path, u"<导出>"_s).outcome,
        PoemExport::Result::Written);
    QXmlStreamReader html(readAll(path));
    QStringList read;
    while (!html.atEnd()) {
        if (html.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = html.name().toString();
        // The kind of element is kept with its text, so the one list checks both the nesting order
        // of the headings and where each paragraph falls. The break in 静夜思 leaves no trace in it
        // and is looked for in the raw bytes at the end.
        if (QStringList {u"title"_s, u"h1"_s, u"h2"_s, u"h3"_s, u"h4"_s, u"p"_s}.contains(name))
            read << name + u": "_s + html.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    QVERIFY2(!html.hasError(), qPrintable(html.errorString()));
    const QStringList expected {u"title: <导出>"_s, u"h1: <导出>"_s, u"h2: 唐"_s, u"h3: 李白"_s, u"h4: 静夜思"_s,
        u"p: 床前明月光疑是地上霜"_s, u"p: 五言绝句"_s, u"h3: 杜甫"_s, u"h4: 春望"_s, u"p: 国破山河在"_s, u"h2: 宋"_s,
        u"h3: 苏轼"_s, u"h4: 水调<歌>头 *1*"_s, u"p: 明月几时有"_s};
    QCOMPARE(read, expected);
    // The poem keeps its line break.
    QVERIFY(readAll(path).contains(u"床前明月光<br/>疑是地上霜"_s.toUtf8()));
}

void TestPoemExport::scopes()
{
    QCOMPARE(PoemExport::allPoems().size(), 3);
    QCOMPARE(PoemExport::eraPoems(m_song.toLongLong()).size(), 1);
    const QList<CatalogueId> tang = PoemExport::eraPoems(m_tang.toLongLong());
    // The two 唐 poems come in the order of their authors, 李白 before 杜甫; everyFormatAndScope()
    // relies on this when it takes the last one for 春望.
    QCOMPARE(tang.size(), 2);
    QCOMPARE(CatalogueStore::readPoem(tang.first())->title, u"静夜思"_s);
}

void TestPoemExport::everyFormatAndScope_data()
{
    QTest::addColumn<PoemExport::Format>("format");
    QTest::addColumn<QString>("scope"); // "poem", "era" or "all"
    QTest::addColumn<QStringList>("titles");
    for (const PoemExport::Format format : kFormats) {
        // Kept in a variable because constData() points into it and must stay valid for the three
        // rows below.
        const QByteArray name = formatName(format).toUtf8();
        QTest::addRow("%s, one poem", name.constData()) << format << u"poem"_s << QStringList {u"春望"_s};
        QTest::addRow("%s, an era", name.constData()) << format << u"era"_s << QStringList {u"静夜思"_s, u"春望"_s};
        QTest::addRow("%s, everything", name.constData())
            << format << u"all"_s << QStringList {u"静夜思"_s, u"春望"_s, u"水调<歌>头 *1*"_s};
    }
}

void TestPoemExport::everyFormatAndScope()
{
    QFETCH(PoemExport::Format, format);
    QFETCH(QString, scope);
    QFETCH(QStringList, titles);
    QList<CatalogueId> poems;
    if (scope == u"poem"_s)
        poems = {PoemExport::eraPoems(m_tang.toLongLong()).constLast()};
    else if (scope == u"era"_s)
        poems = PoemExport::eraPoems(m_tang.toLongLong());
    else
        poems = PoemExport::allPoems();
    const QString path = m_out.filePath(u"out"_s);
    int reports = 0;
    // Returning true lets the export go on. A report of more done than there is in all returns
    // false, which cancels the export and so fails the outcome check.
    const PoemExport::Result result = PoemExport::write(poems, format, path, u"导出"_s, [&](qsizetype done, qsizetype total) {
        ++reports;
        return done <= total;
    });
    QCOMPARE(result.outcome, PoemExport::Result::Written);
    QCOMPARE(result.written, titles.size());
    QVERIFY(reports >= 2); // at the start and at the end
    const QStringList written = titlesIn(format, path);
    if (format != PoemExport::Format::Pdf) {
        QCOMPARE(written, titles);
        return;
    }
    // One page a poem, each beginning with its title.
    QCOMPARE(written.size(), titles.size());
    for (qsizetype i = 0; i < titles.size(); ++i) {
        // pdfPages() drops all white space, so the title must lose its space as well: 水调<歌>头 *1*
        // is looked for as 水调<歌>头*1*.
        const QString title = QString(titles.at(i)).remove(QLatin1Char(' '));
        QVERIFY2(written.at(i).startsWith(title), qPrintable(written.at(i)));
    }
}

void TestPoemExport::epubPassesEpubcheck()
{
    // Debian's epubcheck is a jar that runs by itself only where the
    // system hands jars to Java.
    const QString java = QStandardPaths::findExecutable(u"java"_s);
    const QString jar = u"/usr/share/java/epubcheck.jar"_s;
    const QString epubcheck = QStandardPaths::findExecutable(u"epubcheck"_s);
    // Either way of running it will do: java together with the jar, or a command on the path.
    if ((java.isEmpty() || !QFileInfo::exists(jar)) && epubcheck.isEmpty())
        QSKIP("epubcheck is not installed (scripts/setup.sh installs it)");
    // Odd names and texts: marks XML gives a meaning, quotes, a character
    // beyond the BMP, one XML cannot hold at all, empty and missing notes,
    // an empty title, and an author of an era that is gone.
    const QString era = m_cat->addEra(u"元 & <明>"_s);
    const QString wang = m_cat->addAuthor(u"王\"维' & <摩诘>"_s, era);
    m_cat->addPoem(wang, u"山居 & 秋暝 <一>"_s, u"空山新雨后\n𠀀𠀁 \"天气\" '晚来秋'"_s, QString(u"注 & <释>"_s + QChar(1)));
    // The null QVariant is the missing note; an empty QString elsewhere is the empty one.
    m_cat->addPoem(wang, QString(), u"无题之诗"_s, QVariant());
    // No era has the id 99, so this author belongs to none and comes after all the eras.
    const QString stray = m_cat->addAuthor(u"无名氏"_s, u"99"_s);
    m_cat->addPoem(stray, u"佚题"_s, QString(), QString());
    // Enough text that the book is split into several files.
    for (int i = 0; i < 40; ++i)
        m_cat->addPoem(wang, u"长诗"_s + QString::number(i), varied(i, 3000));

    const QString path = m_out.filePath(u"书.epub"_s);
    const PoemExport::Result result = PoemExport::write(PoemExport::allPoems(), PoemExport::Format::Epub, path, u"诗 & <选>"_s);
    QCOMPARE(result.outcome, PoemExport::Result::Written);
    // Three poems from init(), two odd ones, the stray one and the forty long ones.
    QCOMPARE(result.written, 46);

    QProcess run;
    // Both channels are read as one, so a failure shows everything the checker said.
    run.setProcessChannelMode(QProcess::MergedChannels);
    if (!java.isEmpty() && QFileInfo::exists(jar))
        run.start(java, {u"-jar"_s, jar, path});
    else
        run.start(epubcheck, {path});
    QVERIFY(run.waitForFinished(300000));
    const QByteArray said = run.readAll();
    // An exit code has a meaning only after a normal exit, so that is checked first.
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, said.constData());
    QVERIFY2(!said.contains("ERROR") && !said.contains("FATAL"), said.constData());

    const Book book = readBook(path);
    QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
    QVERIFY2(book.spine.size() >= 2, qPrintable(QString::number(book.spine.size())));
    QStringList titles;
    for (const QByteArray &part : book.spine)
        titles << elements(part, {u"h4"_s});
    QCOMPARE(titles.size(), 46);
    // The new era follows 唐 and 宋, so after the three poems of init() its first two stand at
    // places 3 and 4. The empty title must still have its heading, or the places and the count
    // would shift.
    QCOMPARE(titles.mid(3, 2), QStringList({u"山居 & 秋暝 <一>"_s, QString()}));
    QCOMPARE(titles.constLast(), u"佚题"_s);
    // The line feed becomes a <br/>, quotes and apostrophes become entities, and the characters
    // beyond the BMP stand as themselves.
    QVERIFY(book.spine.at(0).contains(u"空山新雨后<br/>𠀀𠀁 &quot;天气&quot; &#39;晚来秋&#39;"_s.toUtf8()));
    // The table of contents: eras with their authors nested, then the
    // author under no era.
    QCOMPARE(elements(book.navigation, {u"h1"_s, u"a"_s}),
        QStringList(
            {u"目录"_s, u"唐"_s, u"李白"_s, u"杜甫"_s, u"宋"_s, u"苏轼"_s, u"元 & <明>"_s, u"王\"维' & <摩诘>"_s, u"无名氏"_s}));
    // elements() gives only the text of the links, so where the first one leads is checked on the
    // raw bytes.
    QVERIFY(book.navigation.contains("<ol>\n<li><a href=\"part00001.xhtml#a"));
}

void TestPoemExport::pdfIsSetAsTheReadingWindowSetsIt_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("pages");
    // The same pages are expected for both directions, since pdfPages() reads the text in the
    // file's order and not by its place on the page.
    const QStringList asKept {u"静夜思〔唐〕李白床前明月光疑是地上霜五言绝句"_s, u"春望〔唐〕杜甫国破山河在"_s};
    // An empty direction stores nothing at all, which is what puts the defaults to the test.
    QTest::newRow("defaults: vertical, as kept") << QString() << QString() << asKept;
    QTest::newRow("horizontal, as kept") << u"horizontal"_s << u"kept"_s << asKept;
    QTest::newRow("vertical, traditional") << u"vertical"_s << u"traditional"_s
                                           << QStringList {u"靜夜思〔唐〕李白牀前明月光疑是地上霜五言絕句"_s,
                                                  u"春望〔唐〕杜甫國破山河在"_s};
}

void TestPoemExport::pdfIsSetAsTheReadingWindowSetsIt()
{
    QFETCH(QString, direction);
    QFETCH(QString, script);
    QFETCH(QStringList, pages);
    if (!direction.isEmpty()) {
        // The settings object ends with this block, and its destructor writes the values out
        // before the export reads them.
        QSettings stored(u"yinmoxuan"_s, u"yinmoxuan"_s);
        stored.setValue(u"ReadingWindow/Direction"_s, direction);
        stored.setValue(u"ReadingWindow/Script"_s, script);
    }
    const QString path = m_out.filePath(u"out.pdf"_s);
    QCOMPARE(PoemExport::write(PoemExport::eraPoems(m_tang.toLongLong()), PoemExport::Format::Pdf, path, u"唐"_s).outcome,
        PoemExport::Result::Written);
    QCOMPARE(pdfPages(path), pages);
}

void TestPoemExport::pdfMarksTheTones_data()
{
    QTest::addColumn<bool>("marks");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("jingyesi"); // else 春望, which has no tones
    QTest::addColumn<int>("blots");
    // 床前明月光 疑是地上霜: six level and four oblique characters.
    QTest::newRow("marks on") << true << u"kept"_s << true << 10;
    QTest::newRow("marks on, traditional: as long as kept") << true << u"traditional"_s << true << 10;
    QTest::newRow("marks off") << false << u"kept"_s << true << 0;
    QTest::newRow("marks on, a poem without tones") << true << u"kept"_s << false << 0;
}

void TestPoemExport::pdfMarksTheTones()
{
    QFETCH(bool, marks);
    QFETCH(QString, script);
    QFETCH(bool, jingyesi);
    QFETCH(int, blots);
    // Without the tool blotsNotIn() could only give -1, so the test is skipped and not failed.
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        QSKIP("pdftoppm is not installed");
    {
        sqlite::WriteBlock block(m_cat->db());
        // One sign for each stored character: five, then two dots where the text has CR and LF,
        // then five. The six P and four Z are the ten marks expected.
        CatalogueWriter(m_cat->db()).addTones(m_jingyesi, u"PPPZP..PZZZP"_s);
        block.commit();
    }
    const QList<CatalogueId> poem {(jingyesi ? m_jingyesi : m_chunwang).toLongLong()};
    QSettings stored(u"yinmoxuan"_s, u"yinmoxuan"_s);
    // Set once for both files, so the tone marks are the only difference between the two PDFs.
    stored.setValue(u"ReadingWindow/Script"_s, script);
    const QString plain = m_out.filePath(u"plain.pdf"_s);
    stored.setValue(u"ReadingWindow/ToneMarks"_s, false);
    // stored lives until the end of the test, so each change is written out by hand before the
    // export that depends on it.
    stored.sync();
    QCOMPARE(PoemExport::write(poem, PoemExport::Format::Pdf, plain, u"诗"_s).outcome, PoemExport::Result::Written);
    const QString path = m_out.filePath(u"out.pdf"_s);
    stored.setValue(u"ReadingWindow/ToneMarks"_s, marks);
    stored.sync();
    QCOMPARE(PoemExport::write(poem, PoemExport::Format::Pdf, path, u"诗"_s).outcome, PoemExport::Result::Written);
    // With the marks off both files are set alike and the count is 0; with them on, whatever the
    // plain file lacks is a mark.
    QCOMPARE(blotsNotIn(path, plain), blots);
    // The marks are shapes: the text reads as it did.
    QCOMPARE(pdfPages(path), pdfPages(plain));
}

void TestPoemExport::cancelledLeavesNothing_data()
{
    QTest::addColumn<PoemExport::Format>("format");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("atTheEnd"); // else at the start
    for (const PoemExport::Format format : {PoemExport::Format::Markdown, PoemExport::Format::Epub, PoemExport::Format::Pdf}) {
        const QByteArray name = formatName(format).toUtf8();
        QTest::addRow("%s, new file, at the start", name.constData()) << format << false << false;
        QTest::addRow("%s, new file, all but written", name.constData()) << format << false << true;
        QTest::addRow("%s, existing file, at the start", name.constData()) << format << true << false;
        QTest::addRow("%s, existing file, all but written", name.constData()) << format << true << true;
    }
}

void TestPoemExport::cancelledLeavesNothing()
{
    QFETCH(PoemExport::Format, format);
    QFETCH(bool, existing);
    QFETCH(bool, atTheEnd);
    // The name is the same for every format, as the check of the folder expects exactly this one.
    const QString path = m_out.filePath(u"out.md"_s);
    const QByteArray before = "kept as it was";
    if (existing) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    int asked = 0;
    const auto cancel = [&](qsizetype done, qsizetype total) {
        ++asked;
        // Either false from the first report on, or true until done reaches total. In the second
        // case the content is complete, and the export must still honour the refusal and not put
        // the file in place.
        return atTheEnd ? done < total : false;
    };
    QCOMPARE(PoemExport::write(PoemExport::allPoems(), format, path, u"导出"_s, cancel).outcome, PoemExport::Result::Cancelled);
    QVERIFY(asked > 0);
    // Hidden files are listed so that a partly written temporary file beside the target would be
    // seen.
    QCOMPARE(QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden), existing ? QStringList {u"out.md"_s} : QStringList {});
    if (existing)
        QCOMPARE(readAll(path), before);
}

void TestPoemExport::failedLeavesNothing_data()
{
    QTest::addColumn<PoemExport::Format>("format");
    QTest::addColumn<QString>("where"); // "missing folder", "read-only folder" or "file size limit"
    QTest::addColumn<QString>("reason");
    for (const PoemExport::Format format : {PoemExport::Format::TextUtf8, PoemExport::Format::Epub, PoemExport::Format::Pdf}) {
        const QByteArray name = formatName(format).toUtf8();
        QTest::addRow("%s, missing folder", name.constData()) << format << u"missing folder"_s << u"文件夹不存在"_s;
        QTest::addRow("%s, read-only folder", name.constData()) << format << u"read-only folder"_s << u"没有写入这个文件的权限"_s;
        // A disk that fills up mid-write, as the system's limit on a file's size.
        QTest::addRow("%s, full in the middle", name.constData()) << format << u"file size limit"_s << u"文件超过了允许的大小"_s;
    }
}

void TestPoemExport::failedLeavesNothing()
{
    QFETCH(PoemExport::Format, format);
    QFETCH(QString, where);
    QFETCH(QString, reason);
    // The permission bits do not hold root back, so the failure this row expects would not come.
    if (where == u"read-only folder"_s && ::geteuid() == 0)
        QSKIP("root writes into a read-only folder all the same");
    // Poems long enough that the file outgrows the limit.
    for (int i = 0; i < 20; ++i)
        m_cat->addPoem(m_libai, u"诗"_s + QString::number(i), varied(i, 2000));
    const QString folder = where == u"missing folder"_s ? m_out.filePath(u"no/such/folder"_s) : m_out.path();
    const QString path = folder + u"/out.txt"_s;
    const QByteArray before = "kept as it was";
    // The existing file is written before the limit and the permissions change. The missing folder
    // can hold none.
    if (where != u"missing folder"_s) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }

    rlimit old {};
    if (where == u"file size limit"_s) {
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write fail with an error the export can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard one stays, so that the old value can be set
        // again without special rights.
        const rlimit small {16 * 1024, old.rlim_max};
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    const QFile::Permissions permissions = QFile::permissions(m_out.path());
    // The folder can still be listed and entered, but no file can be made or renamed in it.
    if (where == u"read-only folder"_s)
        QVERIFY(QFile::setPermissions(m_out.path(), QFile::ReadOwner | QFile::ExeOwner));
    // The limit and the permissions are put back right after this call, before any result is
    // checked: a failed check leaves the function at once, and the next tests and cleanup() need
    // the folder and normal file sizes.
    const PoemExport::Result result = PoemExport::write(PoemExport::allPoems(), format, path, u"导出"_s);
    if (where == u"file size limit"_s)
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &old), 0);
    QFile::setPermissions(m_out.path(), permissions);

    QCOMPARE(result.outcome, PoemExport::Result::Failed);
    QVERIFY2(result.message.contains(reason), qPrintable(result.message));
    // The promise that an existing file was kept is part of the message for every cause, even
    // where there was no file.
    QVERIFY2(result.message.contains(u"已有的文件保持原样"_s), qPrintable(result.message));
    if (where == u"missing folder"_s) {
        // Not even the first level of the missing path may have been created.
        QVERIFY(!QFileInfo::exists(m_out.filePath(u"no"_s)));
    } else {
        QCOMPARE(QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden), QStringList {u"out.txt"_s});
        QCOMPARE(readAll(path), before);
    }
}

QTEST_MAIN(TestPoemExport)
#include "tst_poemexport.moc"
