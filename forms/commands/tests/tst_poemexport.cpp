// The export of poems to a file: the content of each format on a small
// catalogue, and that a cancelled or failed export leaves no file behind and
// an existing one as it was.
#include "commands/poemexport.h"
#include "platform/codepage.h"
#include "store/cataloguestore.h"
#include "support/testcatalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString kText = u"静夜思\n〔唐〕李白\n\n床前明月光\n疑是地上霜\n\n注释：\n五言绝句\n\n\n"
                      u"春望\n〔唐〕杜甫\n\n国破山河在\n\n\n"
                      u"水调<歌>头 *1*\n〔宋〕苏轼\n\n明月几时有\n\n\n"_s;

const QString kMarkdown = u"# 导出\n\n## 唐\n\n### 李白\n\n#### 静夜思\n\n床前明月光\\\n疑是地上霜\n\n> 五言绝句\n"
                          u"\n### 杜甫\n\n#### 春望\n\n国破山河在\n"
                          u"\n## 宋\n\n### 苏轼\n\n#### 水调\\<歌\\>头 \\*1\\*\n\n明月几时有\n"_s;

} // namespace

class TestPoemExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void textAndMarkdown_data();
    void textAndMarkdown();
    void htmlParsesWithEveryPoemInOrder();
    void scopes();
    void cancelledLeavesNothing_data();
    void cancelledLeavesNothing();
    void failedLeavesNothing_data();
    void failedLeavesNothing();

private:
    std::unique_ptr<TestCatalogue> m_cat;
    QTemporaryDir m_out;
    QString m_tang, m_song, m_libai;
};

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
    m_cat->addPoem(m_libai, u"静夜思"_s, u"床前明月光\r\n疑是地上霜"_s, u"五言绝句"_s);
    m_cat->addPoem(dufu, u"春望"_s, u"国破山河在"_s, QString());
    m_cat->install();
    QVERIFY(m_out.isValid());
}

void TestPoemExport::cleanup()
{
    m_cat.reset();
    for (const QString &name : QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(m_out.filePath(name));
}

void TestPoemExport::textAndMarkdown_data()
{
    QTest::addColumn<PoemExport::Format>("format");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("text, UTF-8") << PoemExport::Format::TextUtf8 << kText.toUtf8();
    QTest::newRow("text, code page 936 with CR LF")
        << PoemExport::Format::TextGbk << CodePage936::fromUnicode(QString(kText).replace(u"\n"_s, u"\r\n"_s));
    QTest::newRow("Markdown") << PoemExport::Format::Markdown << kMarkdown.toUtf8();
}

void TestPoemExport::textAndMarkdown()
{
    QFETCH(PoemExport::Format, format);
    QFETCH(QByteArray, expected);
    const QString path = m_out.filePath(u"out"_s);
    // A poem gone since it was listed is left out.
    const QList<CatalogueId> poems = PoemExport::allPoems() + QList<CatalogueId> {999};
    const PoemExport::Result result = PoemExport::write(poems, format, path, u"导出"_s);
    QCOMPARE(result.outcome, PoemExport::Result::Written);
    QCOMPARE(result.written, 3);
    QCOMPARE(readAll(path), expected);
}

void TestPoemExport::htmlParsesWithEveryPoemInOrder()
{
    const QString path = m_out.filePath(u"out.html"_s);
    QCOMPARE(PoemExport::write(PoemExport::allPoems(), PoemExport::Format::Html, path, u"<导出>"_s).outcome,
        PoemExport::Result::Written);
    QXmlStreamReader html(readAll(path));
    QStringList read;
    while (!html.atEnd()) {
        if (html.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = html.name().toString();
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
    QCOMPARE(tang.size(), 2);
    QCOMPARE(CatalogueStore::readPoem(tang.first())->title, u"静夜思"_s);
}

void TestPoemExport::cancelledLeavesNothing_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("atTheEnd"); // else at the start
    QTest::newRow("new file, at the start") << false << false;
    QTest::newRow("new file, all but written") << false << true;
    QTest::newRow("existing file, at the start") << true << false;
    QTest::newRow("existing file, all but written") << true << true;
}

void TestPoemExport::cancelledLeavesNothing()
{
    QFETCH(bool, existing);
    QFETCH(bool, atTheEnd);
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
        return atTheEnd ? done < total : false;
    };
    QCOMPARE(PoemExport::write(PoemExport::allPoems(), PoemExport::Format::Markdown, path, u"导出"_s, cancel).outcome,
        PoemExport::Result::Cancelled);
    QVERIFY(asked > 0);
    QCOMPARE(QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden), existing ? QStringList {u"out.md"_s} : QStringList {});
    if (existing)
        QCOMPARE(readAll(path), before);
}

void TestPoemExport::failedLeavesNothing_data()
{
    QTest::addColumn<QString>("where"); // "missing folder" or "file size limit"
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << u"missing folder"_s << u"文件夹不存在"_s;
    // A disk that fills up mid-write, as the system's limit on a file's size.
    QTest::newRow("full in the middle") << u"file size limit"_s << u"文件超过了允许的大小"_s;
}

void TestPoemExport::failedLeavesNothing()
{
    QFETCH(QString, where);
    QFETCH(QString, reason);
    // Poems long enough that the file outgrows the limit.
    for (int i = 0; i < 20; ++i)
        m_cat->addPoem(m_libai, u"诗"_s + QString::number(i), QString(2000, QChar(0x6708)));
    const QString path
        = where == u"missing folder"_s ? m_out.filePath(u"no/such/folder/out.txt"_s) : m_out.filePath(u"out.txt"_s);
    const QByteArray before = "kept as it was";
    if (where != u"missing folder"_s) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }

    rlimit old {};
    if (where == u"file size limit"_s) {
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small {16 * 1024, old.rlim_max};
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    const PoemExport::Result result = PoemExport::write(PoemExport::allPoems(), PoemExport::Format::TextUtf8, path, u"导出"_s);
    if (where == u"file size limit"_s)
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &old), 0);

    QCOMPARE(result.outcome, PoemExport::Result::Failed);
    QVERIFY2(result.message.contains(reason), qPrintable(result.message));
    QVERIFY2(result.message.contains(u"已有的文件保持原样"_s), qPrintable(result.message));
    if (where == u"missing folder"_s) {
        QVERIFY(!QFileInfo::exists(m_out.filePath(u"no"_s)));
    } else {
        QCOMPARE(QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden), QStringList {u"out.txt"_s});
        QCOMPARE(readAll(path), before);
    }
}

QTEST_MAIN(TestPoemExport)
#include "tst_poemexport.moc"
