/*
 * Runs the importer over a miniature corpus, in this process and as the command-line tool, and
 * reads the written catalogues back. initTestCase() writes kCorpus to a temporary folder; import()
 * turns it into a catalogue once for each selection and script, and tests that just read share
 * those files. Tests that damage or extend the corpus write a copy of their own first. The
 * expected counts, such as 9 starter poems and 15 in the whole corpus, follow from kCorpus, so a
 * change there reaches many tests. Started with --killed-writer, the same binary plays a writer
 * that dies in the middle of a write.
 */
#include "importer/corpusimporter.h"
#include "importer/corpusreader.h"
#include "importer/corpustones.h"
#include "importer/importerror.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/poemforms.h"
#include "store/poemtones.h"
#include "store/searchindex.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A corpus in miniature: one small file in each layout the importer reads,
// traditional where the real corpus is traditional.
const QList<QPair<const char *, QByteArray>> kCorpus = {
    {"shijing/shijing.json",
        R"([{"title": "关雎", "chapter": "国风", "section": "周南", "content": ["关关雎鸠，在河之洲。", "窈窕淑女，君子好逑。"]}])"},
    {"chuci/chuci.json",
        R"([{"title": "离骚", "section": "离骚", "author": "屈原", "content": ["帝高阳之苗裔兮"]},
         {"title": "湘夫人", "section": "九歌", "author": "屈原", "content": ["帝子降兮北渚"]},
         {"title": "惜誓", "section": "惜誓", "author": "贾谊", "content": ["惜余年老而日衰兮"]}])"},
    {"mengxue/tangshisanbaishou.json",
        R"({"title": "唐詩三百首", "content": [
         {"type": "五言絕句", "content": [{"chapter": "靜夜思", "subchapter": null, "author": "李白",
                                           "paragraphs": ["床前明月光，疑是地上霜。", "舉頭望明月，低頭思故鄉。"]}]},
         {"type": "五言律詩", "content": [{"chapter": "春望", "subchapter": null, "author": "杜甫", "paragraphs": ["國破山河在"]}]}]})"},
    {"quantangshi/authors.tang.json",
        R"([{"name": "李白", "desc": "字太白。", "id": "1"}, {"name": "杜甫", "desc": "", "id": "2"},
         {"name": "溫庭筠", "desc": "本名岐。", "id": "3"}, {"name": "張三", "desc": "無詩。", "id": "4"}])"},
    {"quantangshi/poet.tang.0.json",
        R"([{"author": "李白", "paragraphs": ["牀前看月光，", "疑是地上霜。"], "title": "靜夜思", "id": "a"},
         {"author": "溫庭筠", "paragraphs": ["晨起動征鐸"], "title": "商山早行", "notes": ["一作早行"], "id": "b"},
         {"author": "王維", "paragraphs": ["。"], "title": "", "id": "c"}])"},
    // Read in natural order: 200 before 1000.
    {"quantangshi/poet.tang.1000.json", R"([{"author": "王維", "paragraphs": ["三"], "title": "第三", "id": "e"}])"},
    {"quantangshi/poet.tang.200.json", R"([{"author": "王維", "paragraphs": ["二"], "title": "第二", "id": "d"}])"},
    {"quantangshi/authors.song.json",
        R"([{"name": "蘇軾", "desc": "字子瞻，號東坡居士。", "id": "5"}, {"name": "無名", "desc": "無傳。", "id": "6"}])"},
    {"quantangshi/poet.song.0.json",
        R"([{"author": "蘇軾", "paragraphs": ["橫看成嶺側成峰，", "遠近高低各不同。"], "title": "題西林壁", "id": "f"},
         {"author": "無名", "paragraphs": ["一"], "title": "句", "id": "g"}])"},
    {"songci/author.song.json",
        R"([{"name": "苏轼", "description": "--(1037-1101) 字子瞻", "short_description": null},
         {"name": "柳永", "description": "--", "short_description": null}])"},
    {"songci/ci.song.0.json",
        R"([{"author": "苏轼", "paragraphs": ["明月几时有？把酒问青天。"], "rhythmic": "水调歌头", "prologue": "丙辰中秋，欢饮达旦。"}])"},
    {"songci/宋词三百首.json",
        R"([{"author": "柳永", "paragraphs": ["寒蝉凄切，对长亭晚。", "骤雨初歇。"], "rhythmic": "雨霖铃", "tags": ["宋词三百首"]}])"},
    {"yuanqu/yuanqu.json",
        R"([{"dynasty": "yuan", "author": "马致远", "paragraphs": ["枯藤老树昏鸦"], "title": "天净沙・秋思"}])"},
    {"wudaishici/huajianji/huajianji-1-juan.json",
        R"([{"title": "菩萨蛮 其一", "paragraphs": ["小山重叠金明灭"], "author": "温庭筠", "rhythmic": "菩萨蛮",
          "notes": ["1.小山--眉样。", "2.金--额黄。"]}])"},
    {"wudaishici/nantang/poetrys.json",
        R"([{"rhythmic": "虞美人", "notes": ["朱颜改--容颜衰老。"], "paragraphs": ["春花秋月何时了"], "author": "李煜",
          "title": "虞美人·春花秋月何时了"}])"},
    {"wudaishici/nantang/authors.json", R"([{"name": "李煜", "desc": "南唐后主。\n工书善画。"}])"},
    // Tones for two poems that fit them and two that do not ("b" one short,
    // "g" a stop for its character); none for the others.
    {"strains/json/poet.tang.0.json",
        R"([{"strains": ["平平平仄平，", "平仄仄仄平。"], "id": "a"}, {"strains": ["平仄仄平"], "id": "b"}])"},
    {"strains/json/poet.song.0.json",
        R"([{"strains": ["平○平仄仄平平，", "仄仄平平仄仄平。"], "id": "f"}, {"strains": ["。"], "id": "g"},
         {"strains": ["平"], "id": "no such poem"}])"},
};

// QVERIFY in a helper returns from the helper alone: a failure marks the test as failed, but the
// caller goes on. Existing content is replaced, which is how tests swap a good corpus file for a
// bad one. The file is closed on return, so another process can read it at once.
void writeFile(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// The names in kCorpus are relative to the corpus's dist folder and are read as UTF-8, since one
// of them is Chinese; writeFile() makes the folders between.
void writeCorpus(const QString &root)
{
    for (const auto &[name, content] : kCorpus)
        writeFile(QDir(root).filePath(QStringLiteral("dist/") + QString::fromUtf8(name)), content);
}

// Everything in a folder, hidden files included.
QStringList entries(const QString &folder)
{
    // System takes in FIFOs, sockets, device nodes and links that lead nowhere, which a listing
    // without it leaves out. QDir sorts by name, so a catalogue comes before its own journal,
    // whose name is longer by the suffix.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

using Row = QHash<QString, QString>;

// Copies the named columns of each row into a hash as text, in the order the query gives. The end
// is tested before the first row is read, so a query without rows gives an empty list. Numbers
// come as text too, which is why ids and the fav flag are compared as strings.
QList<Row> rows(sqlite::Database &db, const Query &query, const QStringList &columns)
{
    QList<Row> result;
    auto rs = OpenRecordset(db, query);
    for (; !rs->Eof(); rs->MoveNext()) {
        Row row;
        for (const QString &column : columns)
            row.insert(column, rs->textOrEmpty(column));
        result << row;
    }
    return result;
}

// Reads a written catalogue back through the store's own queries.
class Written
{
public:
    // Eras and authors are read once, here, so that the lookups below need no query of their own.
    // m_eraNames keeps the order of the query for the test of that order, while m_eraById resolves
    // an author's niandaiid. Poems and biographies are queried when asked for.
    explicit Written(const QString &path)
        : m_db(Catalogue::open(path))
    {
        for (const Row &era : rows(*m_db, Queries::allEras(), {QStringLiteral("id"), QStringLiteral("niandai")})) {
            m_eraNames << era.value(QStringLiteral("niandai"));
            m_eraById.insert(era.value(QStringLiteral("id")), era.value(QStringLiteral("niandai")));
        }
        m_authors = rows(*m_db, Queries::allAuthors(), {QStringLiteral("id"), QStringLiteral("zz"), QStringLiteral("niandaiid")});
    }

    QStringList eras() const { return m_eraNames; }

    // "name@era" for every author, in catalogue order.
    QStringList authors() const
    {
        QStringList list;
        for (const Row &author : m_authors)
            list << author.value(QStringLiteral("zz")) + QLatin1Char('@')
                    + m_eraById.value(author.value(QStringLiteral("niandaiid")));
        return list;
    }

    // A name alone does not identify an author: the whole corpus has 温庭筠 under both 唐 and 五代. The
    // result is empty when no author matches both, which tests also use to show that someone is
    // absent.
    QString authorId(const QString &name, const QString &era) const
    {
        for (const Row &author : m_authors) {
            if (author.value(QStringLiteral("zz")) == name && m_eraById.value(author.value(QStringLiteral("niandaiid"))) == era)
                return author.value(QStringLiteral("id"));
        }
        return {};
    }

    sqlite::Database &db() { return *m_db; }

    // Gives all rows with the title, although the tests expect one or none, so that a poem written
    // twice shows.
    QList<Row> poemsTitled(const QString &title)
    {
        return rows(*m_db, Queries::poemByTitle(title),
            {QStringLiteral("id"), QStringLiteral("zzid"), QStringLiteral("Text"), QStringLiteral("js"), QStringLiteral("fav")});
    }

    QStringList titlesOf(const QString &authorId)
    {
        QStringList titles;
        for (const Row &poem : rows(*m_db, Queries::authorPoems(authorId), {QStringLiteral("Title")}))
            titles << poem.value(QStringLiteral("Title"));
        return titles;
    }

    // The biography rows of an author: at most one is written.
    QStringList biographies(const QString &authorId)
    {
        QStringList texts;
        for (const Row &row : rows(*m_db, Queries::biography(authorId), {QStringLiteral("Text")}))
            texts << row.value(QStringLiteral("Text"));
        return texts;
    }

    // Empty when the id is unknown or its era is not in the catalogue, so a poem that points at a
    // missing author fails the comparison.
    QString eraOfAuthor(const QString &authorId) const
    {
        for (const Row &author : m_authors) {
            if (author.value(QStringLiteral("id")) == authorId)
                return m_eraById.value(author.value(QStringLiteral("niandaiid")));
        }
        return {};
    }

    QString nameOfAuthor(const QString &authorId) const
    {
        for (const Row &author : m_authors) {
            if (author.value(QStringLiteral("id")) == authorId)
                return author.value(QStringLiteral("zz"));
        }
        return {};
    }

private:
    std::unique_ptr<sqlite::Database> m_db;
    QStringList m_eraNames;
    QHash<QString, QString> m_eraById;
    QList<Row> m_authors;
};

// Data rows spell the selection as text. Whatever is not "all" means the starter collections, a
// misspelt name included.
ImportOptions::Selection selectionNamed(const QString &name)
{
    return name == QLatin1String("all") ? ImportOptions::Selection::WholeCorpus : ImportOptions::Selection::Starter;
}

// The message of the error the import ends with; empty when it succeeds.
QString importFailure(const ImportOptions &options)
{
    // An exception of another type is not caught here: it leaves the test function and fails the
    // run.
    try {
        CorpusImporter(options).run();
    } catch (const ImportError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() before them
// and cleanupTestCase() after them wherever those two stand. A slot named with _data fills the
// table for the slot of the same name, which then runs once for each row. The slots share
// m_corpus, which no test changes, and the catalogues listed in m_written, which have to stay as
// they were written.
class TestImporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void recordsCollectionsFormsAndFame();

    void poemsOfEachLayout_data();
    void poemsOfEachLayout();
    void biographies_data();
    void biographies();
    void namesakesDisagreeingLendNothing();
    void workersChangeNothing_data();
    void workersChangeNothing();
    void erasComeInTheOrderOfTime_data();
    void erasComeInTheOrderOfTime();
    void script_data();
    void script();
    void filesAreReadInNaturalOrder();
    void authorsWithoutPoemsAreLeftOut();
    void progressReachesEveryFile();
    void tonesAlign_data();
    void tonesAlign();
    void tonesOfTheWholeCorpus();
    void packedStrainsKeepEveryLine();

    void malformedFileWritesNothing_data();
    void malformedFileWritesNothing();
    void badJsonEndsWithFileAndPosition_data();
    void badJsonEndsWithFileAndPosition();
    void truncatedFilesEndWithTheirPosition();
    void missingCorpusWritesNothing_data();
    void missingCorpusWritesNothing();
    void existingOutputIsKept();
    void forceReplacesExistingOutput();
    void forceRefusesACatalogueOpenInTheProgram();
    void forceLeavesNoJournalOfTheOldFile_data();
    void forceLeavesNoJournalOfTheOldFile();
    void forceReplacesOnlyARegularFile_data();
    void forceReplacesOnlyARegularFile();
    void outputFolderMustExist();
    void interruptedImportLeavesNothing_data();
    void interruptedImportLeavesNothing();
    void leftoversOfEndedImportsAreSwept();

    void commandLine_data();
    void commandLine();
    void defaultOutputIsTheProgramsCatalogue_data();
    void defaultOutputIsTheProgramsCatalogue();

private:
    // Not a slot, so Qt Test does not take it for a test.
    QString import(const QString &selection, bool keepScript = false);
    QString m_corpus;
    QTemporaryDir m_corpusDir;
    QTemporaryDir m_outDir;
    QHash<QString, QString> m_written; // imports already made, by selection and script
    int m_badFiles = 0; // bad corpus files fed to the importer
    // Cuts tried by truncatedFilesEndWithTheirPosition(); cleanupTestCase() prints the number.
    int m_truncations = 0;
};

// A failure here makes Qt Test skip the test functions, so they may rely on the corpus being in
// place.
void TestImporter::initTestCase()
{
    QVERIFY(m_corpusDir.isValid());
    QVERIFY(m_outDir.isValid());
    m_corpus = m_corpusDir.path();
    writeCorpus(m_corpus);
}

// Imports the fixture once for each selection and script, and gives the file.
QString TestImporter::import(const QString &selection, bool keepScript)
{
    // The key names both the cache entry and the file: "all" with the script kept gives
    // all-keep.DLL. An import that throws adds no entry, so the next caller runs it anew and does
    // not open what a failed one left.
    const QString key = selection + (keepScript ? QStringLiteral("-keep") : QString());
    if (!m_written.contains(key)) {
        ImportOptions options;
        options.corpus = m_corpus;
        options.output = QDir(m_outDir.path()).filePath(key + QStringLiteral(".DLL"));
        options.selection = selectionNamed(selection);
        options.keepScript = keepScript;
        CorpusImporter(options).run();
        m_written.insert(key, options.output);
    }
    return m_written.value(key);
}

// A row gives one poem by its title and what the catalogue should hold for it, worked out from its
// entry in kCorpus. The lines of a poem are joined by CR LF, and traditional input comes out
// simplified.
void TestImporter::poemsOfEachLayout_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("era");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("notes");

    // The entry names no author, so 佚名 stands in. The notes are put together from the book's name,
    // the chapter 国风 and the section 周南.
    QTest::newRow("诗经: no author, book and section as notes")
        << "starter" << u"关雎"_s << u"佚名"_s << u"先秦"_s << u"关关雎鸠，在河之洲。\r\n窈窕淑女，君子好逑。"_s
        << u"诗经·国风·周南"_s;
    // Section and title are both 离骚 here, so the title stands alone; 湘夫人 in the next row lies in
    // the section 九歌 and becomes 九歌·湘夫人.
    QTest::newRow("楚辞: one-piece section")
        << "starter" << u"离骚"_s << u"屈原"_s << u"先秦"_s << u"帝高阳之苗裔兮"_s << QString();
    QTest::newRow("楚辞: section before the title")
        << "starter" << u"九歌·湘夫人"_s << u"屈原"_s << u"先秦"_s << u"帝子降兮北渚"_s << QString();
    // The entries of this book carry no dynasty, yet 贾谊 has to come out under 汉 while 屈原 stays
    // under 先秦.
    QTest::newRow("楚辞: Han author") << "starter" << u"惜誓"_s << u"贾谊"_s << u"汉"_s << u"惜余年老而日衰兮"_s << QString();
    // The starter takes this poem from 唐詩三百首, whose text begins 床前明月光. The one in the Tang file
    // begins 牀前看月光, so the expected text also shows which of the two was read.
    QTest::newRow("唐诗三百首: sections, converted") << "starter" << u"静夜思"_s << u"李白"_s << u"唐"_s
                                                     << u"床前明月光，疑是地上霜。\r\n举头望明月，低头思故乡。"_s << QString();
    QTest::newRow("花间集: notes list") << "starter" << u"菩萨蛮 其一"_s << u"温庭筠"_s << u"五代"_s << u"小山重叠金明灭"_s
                                        << u"1.小山--眉样。\r\n2.金--额黄。"_s;
    QTest::newRow("南唐二主词") << "starter" << u"虞美人·春花秋月何时了"_s << u"李煜"_s << u"五代"_s << u"春花秋月何时了"_s
                                << u"朱颜改--容颜衰老。"_s;
    // A ci entry without a title gets its tune name, the rhythmic field, as the title.
    QTest::newRow("宋词三百首: rhythmic as title")
        << "starter" << u"雨霖铃"_s << u"柳永"_s << u"宋"_s << u"寒蝉凄切，对长亭晚。\r\n骤雨初歇。"_s << QString();
    QTest::newRow("全唐诗: notes") << "all" << u"商山早行"_s << u"温庭筠"_s << u"唐"_s << u"晨起动征铎"_s << u"一作早行"_s;
    // The entry's title is an empty text, which becomes 无题. Its one line is a lone full stop, and
    // that is kept.
    QTest::newRow("全唐诗: untitled") << "all" << u"无题"_s << u"王维"_s << u"唐"_s << u"。"_s << QString();
    QTest::newRow("全宋诗") << "all" << u"题西林壁"_s << u"苏轼"_s << u"宋"_s << u"横看成岭侧成峰，\r\n远近高低各不同。"_s
                            << QString();
    QTest::newRow("全宋词: prologue as notes")
        << "all" << u"水调歌头"_s << u"苏轼"_s << u"宋"_s << u"明月几时有？把酒问青天。"_s << u"丙辰中秋，欢饮达旦。"_s;
    QTest::newRow("元曲") << "all" << u"天净沙・秋思"_s << u"马致远"_s << u"元"_s << u"枯藤老树昏鸦"_s << QString();
    QTest::newRow("whole corpus keeps 诗经") << "all" << u"关雎"_s << u"佚名"_s << u"先秦"_s
                                             << u"关关雎鸠，在河之洲。\r\n窈窕淑女，君子好逑。"_s << u"诗经·国风·周南"_s;
}

void TestImporter::poemsOfEachLayout()
{
    QFETCH(QString, selection);
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QString, era);
    QFETCH(QString, text);
    QFETCH(QString, notes);

    Written catalogue(import(selection));
    const QList<Row> poems = catalogue.poemsTitled(title);
    // Another size ends the test here, before constFirst() would read from an empty list. The
    // author is then looked up through the poem's zzid, so the link from poem to author is tested
    // along with the names.
    QCOMPARE(poems.size(), 1);
    const Row &poem = poems.constFirst();
    QCOMPARE(catalogue.nameOfAuthor(poem.value(QStringLiteral("zzid"))), author);
    QCOMPARE(catalogue.eraOfAuthor(poem.value(QStringLiteral("zzid"))), era);
    QCOMPARE(poem.value(QStringLiteral("Text")), text);
    QCOMPARE(poem.value(QStringLiteral("js")), notes);
    QCOMPARE(poem.value(QStringLiteral("fav")), u"0"_s);
}

// The expected value is a list, so that no biography differs from one with an empty text, and a
// second row for the same author would fail.
void TestImporter::biographies_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("era");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("Tang author file, converted") << "starter" << u"李白"_s << u"唐"_s << QStringList {u"字太白。"_s};
    QTest::newRow("empty desc is none") << "starter" << u"杜甫"_s << u"唐"_s << QStringList();
    QTest::newRow("\"--\" is none") << "starter" << u"柳永"_s << u"宋"_s << QStringList();
    QTest::newRow("line breaks become CR LF")
        << "starter" << u"李煜"_s << u"五代"_s << QStringList {u"南唐后主。\r\n工书善画。"_s};
    QTest::newRow("no author file, no biography") << "starter" << u"屈原"_s << u"先秦"_s << QStringList();
    // The starter has 温庭筠 under 五代 alone, and the Tang author file that describes the name is not
    // applied. The whole corpus has the name under 唐 as well, with 本名岐。, and there the 五代 author,
    // who has no biography, borrows that one.
    QTest::newRow("another era's file does not apply") << "starter" << u"温庭筠"_s << u"五代"_s << QStringList();
    QTest::newRow("Tang file for a Tang author") << "all" << u"温庭筠"_s << u"唐"_s << QStringList {u"本名岐。"_s};
    QTest::newRow("none of their own: the one namesake's") << "all" << u"温庭筠"_s << u"五代"_s << QStringList {u"本名岐。"_s};
    QTest::newRow("\"無傳。\" is none") << "all" << u"无名"_s << u"宋"_s << QStringList();
    // 蘇軾 of the poems and 苏轼 of the ci become one author after conversion. The texts of both
    // author files are joined, the poems' file first, with CR LF twice between them, which leaves
    // an empty line. Of "--(1037-1101) 字子瞻" the leading dashes go.
    QTest::newRow("merged author: both files, leading \"--\" dropped")
        << "all" << u"苏轼"_s << u"宋"_s << QStringList {u"字子瞻，号东坡居士。\r\n\r\n(1037-1101) 字子瞻"_s};
}

void TestImporter::biographies()
{
    QFETCH(QString, selection);
    QFETCH(QString, author);
    QFETCH(QString, era);
    QFETCH(QStringList, expected);

    Written catalogue(import(selection));
    const QString id = catalogue.authorId(author, era);
    // An author that is not found would have an empty id and so no biography, which the rows that
    // expect none would take for a success.
    QVERIFY2(!id.isEmpty(), qPrintable(catalogue.authors().join(QLatin1Char(' '))));
    QCOMPARE(catalogue.biographies(id), expected);
}

void TestImporter::recordsCollectionsFormsAndFame()
{
    // The search-engine counts: a poem by author and title (both in the
    // corpus's script), a ci by author and tune, a poem no import holds, an
    // entry without counts, and a ranking beside the numbered files.
    QTemporaryDir corpus;
    QTemporaryDir out;
    writeCorpus(corpus.path());
    // Of these three entries just the first both names a poem of the corpus and has counts.
    writeFile(corpus.filePath(u"dist/rank/poet/poet.tang.rank.0.json"_s),
        R"([{"author": "李白", "title": "靜夜思", "baidu": 999, "so360": 99, "bing": 9, "bing_en": 5, "google": 99999},
            {"author": "李白", "title": "無此詩", "baidu": 1, "so360": 1, "bing": 1, "bing_en": 1, "google": 1},
            {"author": "溫庭筠", "title": "商山早行"}])");
    writeFile(corpus.filePath(u"dist/rank/ci/ci.song.rank.0.json"_s),
        R"([{"author": "苏轼", "rhythmic": "水调歌头", "baidu": 9, "so360": 9, "bing": 9, "bing_en": 9, "google": 9}])");
    // This ranking would give 商山早行 counts of 9 if it were read. Its name has 2019y where the ones
    // above have a plain number.
    writeFile(corpus.filePath(u"dist/rank/poet/poet.tang.rank.2019y.json"_s),
        R"([{"author": "溫庭筠", "title": "商山早行", "baidu": 9, "so360": 9, "bing": 9, "bing_en": 9, "google": 9}])");
    ImportOptions options;
    options.corpus = corpus.path();
    options.output = out.filePath(u"Update.DLL"_s);
    options.selection = ImportOptions::Selection::WholeCorpus;
    const ImportSummary summary = CorpusImporter(options).run();
    // They are 静夜思 and 水调歌头. A third would mean that the entry without counts or the 2019y ranking
    // had been taken in.
    QCOMPARE(summary.famous, 2);

    auto db = Catalogue::open(options.output);
    QVERIFY(PoemForms::isCurrent(*db));
    QVERIFY(SearchIndex::isCurrent(*db));
    // Gives the collection, the form, the tune and whether a fame is stored, for the first poem of
    // that title. The inner joins need a source and a form for the poem, so without one of them
    // the list stays empty and the comparison fails. The fame is a left join because a poem may
    // have none, shown as "-".
    const auto about = [&db](const QString &title) {
        auto row = db->prepare(u"SELECT src.collection, f.form, f.tune, fm.fame FROM shici s"
                               " JOIN poem_source src ON src.poem = s.rowid JOIN poem_forms f ON f.poem = s.rowid"
                               " LEFT JOIN poem_fame fm ON fm.poem = s.rowid WHERE s.Title = ?"_s);
        row.bind(1, title);
        QStringList values;
        if (row.step())
            values << row.text(0) << QString::number(row.integer(1)) << row.text(2) << (row.isNull(3) ? u"-"_s : u"fame"_s);
        row.reset();
        return values;
    };
    // 全唐诗 shows that the whole corpus took this poem from the Tang files. The tunes expected here
    // come from the rhythmic field; the entry of 天净沙・秋思 has no such field, so its tune is empty
    // although its form is Qu.
    QCOMPARE(about(u"静夜思"_s), (QStringList {u"全唐诗"_s, QString::number(int(PoemForm::GuTi)), QString(), u"fame"_s}));
    QCOMPARE(about(u"水调歌头"_s), (QStringList {u"全宋词"_s, QString::number(int(PoemForm::Ci)), u"水调歌头"_s, u"fame"_s}));
    QCOMPARE(about(u"菩萨蛮 其一"_s), (QStringList {u"花间集"_s, QString::number(int(PoemForm::Ci)), u"菩萨蛮"_s, u"-"_s}));
    QCOMPARE(about(u"天净沙・秋思"_s), (QStringList {u"元曲"_s, QString::number(int(PoemForm::Qu)), QString(), u"-"_s}));

    // The fame: the mean of the Chinese engines' logarithms.
    auto fame = db->prepare(u"SELECT fame FROM poem_fame JOIN shici s ON s.rowid = poem WHERE s.Title = '静夜思'"_s);
    QVERIFY(fame.step());
    // One is added to a count before its logarithm is taken, so a count of zero would give 0. Here
    // 999, 99, 9 and 99999 become 3, 2, 1 and 5, whose mean is 2.75. The 5 of bing_en takes no
    // part.
    QCOMPARE(fame.value(0).toDouble(), (std::log10(1000.0) + std::log10(100.0) + std::log10(10.0) + std::log10(100000.0)) / 4);
    fame.reset();
}

void TestImporter::namesakesDisagreeingLendNothing()
{
    // 温庭筠 also among the ci authors, with another biography: two
    // namesakes could lend one, so the 五代 author borrows from neither.
    QTemporaryDir corpus;
    QTemporaryDir out;
    writeCorpus(corpus.path());
    // This and the next file replace the fixture's ci authors and ci poems. The poem is needed as
    // well as the biography, because an author without poems is left out of the catalogue.
    writeFile(corpus.filePath(u"dist/songci/author.song.json"_s),
        R"([{"name": "苏轼", "description": "字子瞻"}, {"name": "温庭筠", "description": "晚唐词人。"}])");
    writeFile(corpus.filePath(u"dist/songci/ci.song.0.json"_s),
        R"([{"author": "苏轼", "paragraphs": ["明月几时有"], "rhythmic": "水调歌头"},
                  {"author": "温庭筠", "paragraphs": ["梧桐树"], "rhythmic": "更漏子"}])");
    ImportOptions options;
    options.corpus = corpus.path();
    options.output = out.filePath(u"Update.DLL"_s);
    options.selection = ImportOptions::Selection::WholeCorpus;
    CorpusImporter(options).run();

    Written catalogue(options.output);
    QCOMPARE(catalogue.biographies(catalogue.authorId(u"温庭筠"_s, u"宋"_s)), QStringList {u"晚唐词人。"_s});
    QCOMPARE(catalogue.biographies(catalogue.authorId(u"温庭筠"_s, u"唐"_s)), QStringList {u"本名岐。"_s});
    // With the unchanged corpus the same author borrows 本名岐。, as biographies_data() expects; the
    // second, different text is what stops it here.
    QCOMPARE(catalogue.biographies(catalogue.authorId(u"温庭筠"_s, u"五代"_s)), QStringList());
}

// Every row of every table, as text, table by table.
QStringList everyRow(const QString &path)
{
    auto db = Catalogue::open(path);
    QStringList tables;
    auto names = db->prepare(u"SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"_s);
    while (names.step())
        tables << names.text(0);
    QStringList rows;
    for (const QString &table : std::as_const(tables)) {
        // Rows come in rowid order, so two catalogues compare equal when their rows also stand in
        // the same order. The values are joined by the unit separator, 0x1f, so that ab, c and a,
        // bc do not read alike. The table's name leads the line, and NULL is written as a word to
        // keep it apart from an empty text.
        auto all = db->prepare(u"SELECT * FROM \"%1\" ORDER BY rowid"_s.arg(table));
        while (all.step()) {
            QStringList values {table};
            for (int i = 0; i < all.columnCount(); ++i)
                values << (all.isNull(i) ? u"NULL"_s : all.value(i).toString());
            rows << values.join(QChar(0x1f));
        }
    }
    return rows;
}

void TestImporter::workersChangeNothing_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("two workers") << 2;
    QTest::newRow("five workers") << 5;
}

// Files of very different sizes, so that workers finish them out of order:
// namesake authors and titles across files, their fames in turn from two
// rank files, tones for some of them. The catalogue is the one a single
// worker writes, row for row.
void TestImporter::workersChangeNothing()
{
    QFETCH(int, threads);
    QTemporaryDir corpus;
    QTemporaryDir out;
    writeCorpus(corpus.path());
    // Four authors and seven titles make 28 pairs for more than 1600 poems, so the same author and
    // title come up in many files, and a change in the order of merging has plenty of places to
    // show.
    const QStringList authors {u"李白"_s, u"杜甫"_s, u"溫庭筠"_s, u"王維"_s};
    QByteArray ranks[2] = {"[", "["};
    QByteArray strains = "[";
    for (int file = 0; file < 12; ++file) {
        QByteArray poems = "[";
        // Files 0, 3, 6 and 9 hold 400 poems and the others between 2 and 12, which makes 1656. A
        // worker with a small file is likely to be done before the one that holds the large file
        // ahead of it.
        const int count = file % 3 == 0 ? 400 : 1 + file;
        for (int i = 0; i < count; ++i) {
            const QString author = authors.at((file + i) % authors.size());
            const QString title = u"詩%1"_s.arg(i % 7);
            const QString id = u"w%1-%2"_s.arg(file).arg(i);
            poems += (i ? "," : "")
                + u"{\"author\": \"%1\", \"title\": \"%2\", \"id\": \"%3\", \"paragraphs\": [\"國破山河在，\", \"城春草木深。\"]}"_s
                      .arg(author, title, id)
                      .toUtf8();
            // Every fifth poem gets a count, sent to the first rank file when i is even and to the
            // second when it is odd: file 3 with i = 10 puts 3010 in the first. As the pairs
            // repeat, an author and title find several counts, and what becomes of them must not
            // depend on the workers.
            if (i % 5 == 0) {
                QByteArray &rank = ranks[i % 2];
                // A size above 1 means that an entry already follows the opening bracket, so a
                // comma has to come first.
                rank += (rank.size() > 1 ? "," : "")
                    + u"{\"author\": \"%1\", \"title\": \"%2\", \"baidu\": %3}"_s.arg(author, title)
                          .arg(file * 1000 + i)
                          .toUtf8();
            }
            // Two tone lines of five characters and a mark, which fit the two lines of the poems,
            // so that they are kept and not dropped.
            if (i % 3 == 0)
                strains += (strains.size() > 1 ? "," : "")
                    + u"{\"id\": \"%1\", \"strains\": [\"仄仄平平仄，\", \"平平仄仄平。\"]}"_s.arg(id).toUtf8();
        }
        // The names run from 0 to 11000 in steps of 1000. The first two replace files of the
        // fixture, while its poet.tang.200.json stays and is read between them.
        writeFile(corpus.filePath(u"dist/quantangshi/poet.tang.%1.json"_s.arg(file * 1000)), poems + "]");
    }
    writeFile(corpus.filePath(u"dist/rank/poet/poet.tang.rank.0.json"_s), ranks[0] + "]");
    writeFile(corpus.filePath(u"dist/rank/poet/poet.tang.rank.1000.json"_s), ranks[1] + "]");
    writeFile(corpus.filePath(u"dist/strains/json/poet.tang.0.json"_s), strains + "]");

    ImportOptions options;
    options.corpus = corpus.path();
    options.selection = ImportOptions::Selection::WholeCorpus;
    // The single worker gives the catalogue to compare with. Both imports read the same corpus and
    // differ in the number of threads and the output's name alone.
    options.threads = 1;
    options.output = out.filePath(u"one.DLL"_s);
    const ImportSummary one = CorpusImporter(options).run();
    options.threads = threads;
    options.output = out.filePath(u"many.DLL"_s);
    const ImportSummary many = CorpusImporter(options).run();

    // Lower bounds, so that two nearly empty catalogues, or two without any fame or tones, cannot
    // pass as equal.
    QVERIFY(one.poems > 1500);
    QVERIFY(one.famous > 100);
    QVERIFY(one.withTones > 100);
    QCOMPARE(many.poems, one.poems);
    QCOMPARE(many.famous, one.famous);
    QCOMPARE(many.withTones, one.withTones);
    const QStringList expected = everyRow(out.filePath(u"one.DLL"_s));
    const QStringList written = everyRow(out.filePath(u"many.DLL"_s));
    // Authors, eras and the other tables add rows of their own, so the listing must be longer than
    // the number of poems; a listing that came back short is caught before the comparison.
    QVERIFY(expected.size() > one.poems);
    QVERIFY(std::ranges::equal(written, expected));
}

// 汉 is there for 贾谊 alone. 元 comes from 元曲, which the starter does not read, so its list is
// shorter by that one.
void TestImporter::erasComeInTheOrderOfTime_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("eras");
    QTest::newRow("starter") << "starter" << QStringList {u"先秦"_s, u"汉"_s, u"唐"_s, u"五代"_s, u"宋"_s};
    QTest::newRow("all") << "all" << QStringList {u"先秦"_s, u"汉"_s, u"唐"_s, u"五代"_s, u"宋"_s, u"元"_s};
}

void TestImporter::erasComeInTheOrderOfTime()
{
    QFETCH(QString, selection);
    QFETCH(QStringList, eras);
    QCOMPARE(Written(import(selection)).eras(), eras);
}

// title is the name under which the poem of 蘇軾 must be found, and absentTitle is the same title in
// the other script, which must not be in the catalogue as well.
void TestImporter::script_data()
{
    QTest::addColumn<bool>("keepScript");
    QTest::addColumn<QStringList>("songAuthors");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("absentTitle");

    // 蘇軾 of the Song poems and 苏轼 of the ci are one author once converted.
    QTest::newRow("simplified") << false << QStringList {u"苏轼@宋"_s} << u"题西林壁"_s << u"題西林壁"_s;
    QTest::newRow("original script") << true << QStringList {u"蘇軾@宋"_s, u"苏轼@宋"_s} << u"題西林壁"_s << u"题西林壁"_s;
}

void TestImporter::script()
{
    QFETCH(bool, keepScript);
    QFETCH(QStringList, songAuthors);
    QFETCH(QString, title);
    QFETCH(QString, absentTitle);

    Written catalogue(import(u"all"_s, keepScript));
    // Both spellings are collected, in catalogue order: a single entry proves the merge in the
    // simplified catalogue, and two prove that nothing was merged in the other.
    QStringList found;
    for (const QString &author : catalogue.authors()) {
        if (author.startsWith(u"苏轼"_s) || author.startsWith(u"蘇軾"_s))
            found << author;
    }
    QCOMPARE(found, songAuthors);
    QCOMPARE(catalogue.poemsTitled(title).size(), 1);
    QCOMPARE(catalogue.poemsTitled(absentTitle).size(), 0);

    // The merged author holds the poems of both files.
    const QString id = catalogue.authorId(songAuthors.constFirst().section(QLatin1Char('@'), 0, 0), u"宋"_s);
    const QStringList titles = catalogue.titlesOf(id);
    // 水调歌头 comes from the ci file. In the simplified catalogue the merged author has it beside
    // 题西林壁. With the script kept, the first author is 蘇軾, and the ci belongs to the second, 苏轼.
    QCOMPARE(titles.contains(u"水调歌头"_s), !keepScript);

    // The catalogue says which script it is in, and comes indexed for search:
    // a simplified one converts a traditional search text, a kept-script one
    // searches it as typed.
    QCOMPARE(Catalogue::script(catalogue.db()), keepScript ? Catalogue::Script::Original : Catalogue::Script::Simplified);
    QVERIFY(SearchIndex::isCurrent(catalogue.db()));
    // The search below is given no connection and works on this global one, so it has to be set
    // first. It is let go at the end, so that the shared file does not stay open through it.
    CatalogueConnection = Catalogue::open(import(u"all"_s, keepScript));
    QList<PoemTitle> hits;
    CatalogueStore::searchPoems(SearchMode::Title, u"題西林壁"_s, hits);
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.constFirst().title, title);
    hits.clear();
    CatalogueStore::searchPoems(SearchMode::Title, u"题西林壁"_s, hits);
    // This simplified text finds the poem in the converted catalogue alone; where the script was
    // kept, nothing turns it back into traditional characters. The traditional text above finds
    // the poem in both.
    QCOMPARE(hits.size(), keepScript ? 0 : 1);
    CatalogueConnection.reset();
}

void TestImporter::filesAreReadInNaturalOrder()
{
    Written catalogue(import(u"all"_s));
    // 王維 has one poem in each of poet.tang.0, 200 and 1000. Sorted as plain text, 1000 would come
    // before 200 and put 第三 ahead of 第二.
    QCOMPARE(catalogue.titlesOf(catalogue.authorId(u"王维"_s, u"唐"_s)), (QStringList {u"无题"_s, u"第二"_s, u"第三"_s}));
}

void TestImporter::authorsWithoutPoemsAreLeftOut()
{
    Written all(import(u"all"_s));
    // 张三 has a biography in the Tang author file but no poem. 李白 stands in the same file and is
    // looked up the same way, so the empty result cannot come from a lookup that finds nobody.
    QVERIFY(all.authorId(u"张三"_s, u"唐"_s).isEmpty());
    QVERIFY(!all.authorId(u"李白"_s, u"唐"_s).isEmpty());
    // The starter takes biographies only for the authors it imports.
    Written starter(import(u"starter"_s));
    // The full list pins the order too: by era and, within an era, 佚名 of 诗经 before 屈原 of 楚辞, and
    // 温庭筠 of 花间集 before 李煜 of 南唐.
    QCOMPARE(starter.authors(),
        (QStringList {u"佚名@先秦"_s, u"屈原@先秦"_s, u"贾谊@汉"_s, u"李白@唐"_s, u"杜甫@唐"_s, u"温庭筠@五代"_s, u"李煜@五代"_s,
            u"柳永@宋"_s}));
}

void TestImporter::progressReachesEveryFile()
{
    // Imports afresh, because import() keeps neither the progress reports nor the summary.
    ImportOptions options;
    options.corpus = m_corpus;
    options.output = QDir(m_outDir.path()).filePath(u"progress.DLL"_s);
    options.selection = ImportOptions::Selection::WholeCorpus;
    CorpusImporter importer(options);
    QList<ImportProgress> reports;
    // The handler adds to a list of this function without a lock, so it needs the reports to come
    // one at a time and before run() returns.
    importer.setProgressHandler([&reports](const ImportProgress &progress) { reports << progress; });
    const ImportSummary summary = importer.run();

    QVERIFY(!reports.isEmpty());
    // filesDone has to be 1, 2, 3 and so on, so a report that comes twice or out of turn breaks
    // the sequence. The check after the loop then sees that the last one reaches the total.
    for (qsizetype i = 0; i < reports.size(); ++i)
        QCOMPARE(reports.at(i).filesDone, i + 1);
    QCOMPARE(reports.constLast().filesDone, reports.constLast().files);
    QCOMPARE(reports.constLast().poems, summary.poems);
    // kCorpus has 18 poem entries. The two of 唐詩三百首 and the one of 宋词三百首 belong to the starter,
    // which leaves 15.
    QCOMPARE(summary.poems, 15);
    QCOMPARE(summary.eras, 6);
}

void TestImporter::cleanupTestCase()
{
    // Both numbers are raised after the checks of a row or cut have passed, so a zero means that
    // none got that far.
    qInfo("importer input: %d bad corpus files imported and refused, %d truncations read and refused", m_badFiles, m_truncations);
}

void TestImporter::malformedFileWritesNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("syntax"); // a syntax error also gives the byte offset

    // The byte offset is where the parser stopped, just past "o"; line and column count from 1.
    QTest::newRow("not JSON") << u"songci/ci.song.0.json"_s
                              << QByteArray("[{\"author\": \"a\",\n  \"paragraphs\": [\"x\"] oops}]")
                              << u"ci.song.0.json:2:24: malformed JSON at byte 40"_s << true;
    QTest::newRow("cut short") << u"yuanqu/yuanqu.json"_s << QByteArray("[{\"title\": \"t\"") << u"yuanqu.json:1:"_s << true;
    // The path counts entries from 0, so /1/paragraphs lies in the second one. The first entry is
    // well formed, and still nothing of the file may be written.
    QTest::newRow("lines not a list")
        << u"songci/ci.song.0.json"_s
        << QByteArray(
               R"([{"author": "a", "rhythmic": "r", "paragraphs": ["x"]}, {"author": "b", "rhythmic": "r", "paragraphs": 5}])")
        << u"ci.song.0.json: malformed entry at /1/paragraphs"_s << false;
    QTest::newRow("a line not a text") << u"shijing/shijing.json"_s << QByteArray(R"([{"title": "t", "content": ["a", 3]}])")
                                       << u"shijing.json: malformed entry at /0/content/1"_s << false;
    // For a missing key, the path names the place where it was looked for.
    QTest::newRow("no title") << u"yuanqu/yuanqu.json"_s << QByteArray(R"([{"author": "a", "paragraphs": ["x"]}])")
                              << u"yuanqu.json: malformed entry at /0/title"_s << false;
    QTest::newRow("entry not an object") << u"quantangshi/poet.song.0.json"_s << QByteArray(R"([[]])")
                                         << u"poet.song.0.json: malformed entry at /0"_s << false;
    // Texts the catalogue could not keep whole are refused, not cut short.
    QTest::newRow("NUL in a line") << u"songci/ci.song.0.json"_s
                                   << QByteArray(R"([{"author": "a", "rhythmic": "r", "paragraphs": ["x", "前\u0000后"]}])")
                                   << u"ci.song.0.json: malformed entry at /0/paragraphs/1: a NUL character"_s << false;
    QTest::newRow("lone surrogate in a title")
        << u"yuanqu/yuanqu.json"_s << QByteArray(R"([{"author": "a", "title": "t\ud800", "paragraphs": ["x"]}])")
        << u"yuanqu.json: malformed entry at /0/title: a lone surrogate"_s << false;
    QTest::newRow("control character in a name")
        << u"quantangshi/authors.tang.json"_s << QByteArray(R"([{"name": "李\u0007白", "desc": ""}])")
        << u"authors.tang.json: malformed entry at /0/name: a control character"_s << false;
    QTest::newRow("author file not a list") << u"quantangshi/authors.song.json"_s << QByteArray(R"({"name": "a"})")
                                            << u"authors.song.json: malformed file at /"_s << false;
}

void TestImporter::malformedFileWritesNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, position);
    QFETCH(bool, syntax);

    QTemporaryDir corpus;
    QTemporaryDir out;
    writeCorpus(corpus.path());
    writeFile(corpus.filePath(u"dist/"_s + file), content);

    ImportOptions options;
    options.corpus = corpus.path();
    options.output = out.filePath(u"Update.DLL"_s);
    // The starter would pass over some of the files in the table, 元曲 and the Song poems among
    // them; the whole corpus reads each of those used here.
    options.selection = ImportOptions::Selection::WholeCorpus;
    const QString failure = importFailure(options);
    QVERIFY2(!failure.isEmpty(), "a malformed file was imported");
    QVERIFY2(failure.contains(position), qPrintable(failure));
    QVERIFY2(failure.contains(corpus.filePath(u"dist/"_s + file)), qPrintable(failure));
    // These words belong to syntax errors. A file that is JSON but has the wrong shape gets a JSON
    // path in their place, so the test has to hold in both directions.
    QCOMPARE(failure.contains(u"malformed JSON at byte "_s), syntax);
    // Neither the catalogue nor the temporary file it was built in is left.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The positions begin with the colon after the file's path. Bytes count from 0, lines and columns
// from 1. Where a row gives no more than ":1:", just the line is checked and the exact place is
// left open.
void TestImporter::badJsonEndsWithFileAndPosition_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("position"); // what follows the file's path in the message

    // Three shapes of file: a plain list of poems, poems inside sections, and a list of authors.
    // The entry in poem is well formed, for rows in which the fault comes after it.
    const QString poems = u"songci/ci.song.0.json"_s;
    const QString sections = u"mengxue/tangshisanbaishou.json"_s;
    const QString authors = u"quantangshi/authors.tang.json"_s;
    const QByteArray poem = R"({"author": "a", "rhythmic": "r", "paragraphs": ["x"]})";
    // Not JSON: the line, the column and the byte offset where reading stopped.
    QTest::newRow("empty file") << poems << QByteArray() << u":1:1: malformed JSON at byte 0"_s;
    QTest::newRow("only blanks") << poems << QByteArray(" \n\t") << u":2:2: malformed JSON at byte 3"_s;
    QTest::newRow("a stray word on the first line") << poems << QByteArray("x\n[]") << u":1:"_s;
    QTest::newRow("cut in a text") << poems << QByteArray("[{\"author\": \"李") << u":1:"_s;
    QTest::newRow("cut after a comma") << poems << QByteArray("[") + poem + ",\n" << u":2:1: malformed JSON at byte "_s;
    QTest::newRow("unclosed list") << sections << QByteArray(R"({"content": [{"content": [)") << u":1:"_s;
    QTest::newRow("something after the end") << poems << QByteArray("[]\n]") << u":2:1: malformed JSON at byte 3"_s;
    QTest::newRow("comment") << poems << QByteArray("// poems\n[]") << u":1:2: malformed JSON at byte 1"_s;
    QTest::newRow("single quotes") << poems << QByteArray("[{'author': 'a'}]") << u":1:"_s;
    QTest::newRow("comma before the end") << poems << QByteArray("[") + poem + ",]" << u":1:"_s;
    // Qt's reader takes these; JSON does not, and neither does the importer.
    QTest::newRow("unknown escape") << poems << QByteArray(R"([{"author": "\q"}])")
                                    << u":1:14: malformed JSON at byte 13: an unknown escape"_s;
    QTest::newRow("raw line break in a text")
        << poems << QByteArray("[{\"author\": \"a\nb\"}]") << u":1:15: malformed JSON at byte 14: a control character"_s;
    // The size is given because a length taken from the literal would end at the NUL: 14 bytes
    // before it, the NUL itself and 4 after it make 19.
    QTest::newRow("raw NUL in a text") << poems << QByteArray("[{\"author\": \"a\0b\"}]", 19)
                                       << u":1:15: malformed JSON at byte 14: a control character"_s;
    QTest::newRow("invalid UTF-8 byte") << poems << QByteArray("[{\"author\": \"\xff\"}]") << u":1:"_s;
    // 0xc0 0xaf is a slash spread over two bytes where one is enough, a form that UTF-8 forbids.
    // The row after it encodes a surrogate, which UTF-8 forbids as well.
    QTest::newRow("overlong UTF-8") << poems << QByteArray("[{\"author\": \"\xc0\xaf\"}]") << u":1:"_s;
    QTest::newRow("UTF-8 of a surrogate") << poems << QByteArray("[{\"author\": \"\xed\xa0\x80\"}]") << u":1:"_s;
    QTest::newRow("cut in a character") << poems << QByteArray("[{\"author\": \"\xe6\x9c") << u":1:"_s;
    // The size is given here for the same reason, the zero bytes of UTF-16. Its leading 0xff
    // begins neither a UTF-8 character nor a JSON value, so reading stops at once.
    QTest::newRow("UTF-16") << poems << QByteArray("\xff\xfe[\0]\0", 6) << u":1:2: malformed JSON at byte 1"_s;
    // Reading stops just after the 1025th bracket, so the depth has a bound that 100000 brackets
    // do not get past. The next row goes beyond the same depth from inside a poem.
    QTest::newRow("nested too deep") << poems << QByteArray(100000, '[') << u":1:1026: malformed JSON at byte 1025"_s;
    QTest::newRow("nested too deep in a poem") << poems << QByteArray("[{\"paragraphs\": ") + QByteArray(2000, '[') << u":1:"_s;
    // JSON of the wrong shape: the JSON path of the value.
    QTest::newRow("a number for a title") << poems << QByteArray(R"([{"rhythmic": 12, "paragraphs": ["x"]}])")
                                          << u": malformed entry at /0/rhythmic: expected a text"_s;
    QTest::newRow("true for an author") << poems << QByteArray(R"([{"author": true, "rhythmic": "r", "paragraphs": ["x"]}])")
                                        << u": malformed entry at /0/author: expected a text"_s;
    QTest::newRow("an object for the lines") << poems << QByteArray(R"([{"rhythmic": "r", "paragraphs": {"0": "x"}}])")
                                             << u": malformed entry at /0/paragraphs: expected a list of texts"_s;
    QTest::newRow("null among the lines") << poems << QByteArray(R"([{"rhythmic": "r", "paragraphs": ["x", null]}])")
                                          << u": malformed entry at /0/paragraphs/1: expected a text"_s;
    QTest::newRow("a list for the notes") << poems << QByteArray(R"([{"rhythmic": "r", "paragraphs": ["x"], "notes": [["n"]]}])")
                                          << u": malformed entry at /0/notes/0: expected a text"_s;
    // Well formed as a number but beyond the range of a double, so it fails while being parsed.
    // The 12 in an earlier row parses and is refused later, with a JSON path, for not being a
    // text.
    QTest::newRow("a number too large for a title") << poems << QByteArray(R"([{"rhythmic": 1e999, "paragraphs": ["x"]}])")
                                                    << u":1:20: malformed JSON at byte 19: illegal number"_s;
    // A lone text or number is turned away as malformed JSON, as the row after it shows too. An
    // object in place of the list does parse, and is then refused for its shape.
    QTest::newRow("a text for the whole file") << poems << QByteArray(R"("poems")") << u":1:2: malformed JSON at byte 1"_s;
    QTest::newRow("a number for the whole file") << poems << QByteArray("42") << u":1:2: malformed JSON at byte 1"_s;
    QTest::newRow("an object for the whole file")
        << poems << QByteArray(R"({"title": "題", "paragraphs": ["x"]})") << u": malformed file at /: expected a list"_s;
    QTest::newRow("sections not a list") << sections << QByteArray(R"({"content": {"a": 1}})")
                                         << u": malformed file at /content: expected a list"_s;
    QTest::newRow("a section not an object")
        << sections << QByteArray(R"({"content": [7]})") << u": malformed file at /content/0: expected an object"_s;
    QTest::newRow("a number for a name") << authors << QByteArray(R"([{"name": 7, "desc": ""}])")
                                         << u": malformed entry at /0/name: expected a text"_s;
    QTest::newRow("a list for a biography") << authors << QByteArray(R"([{"name": "李白", "desc": ["a"]}])")
                                            << u": malformed entry at /0/desc: expected a text"_s;
    // Characters of a text count from 1, so the NUL that follows the a is character 2.
    QTest::newRow("escaped NUL in a biography") << authors << QByteArray(R"([{"name": "李白", "desc": "a\u0000"}])")
                                                << u": malformed entry at /0/desc: a NUL character (U+0000) at character 2"_s;
    QTest::newRow("escaped lone surrogate in a name")
        << authors << QByteArray(R"([{"name": "\udc00", "desc": ""}])")
        << u": malformed entry at /0/name: a lone surrogate (U+dc00) at character 1"_s;
    // Too large to read: refused before it is read.
    QTest::newRow("larger than a corpus file may be")
        << poems << QByteArray() << u": too large at byte %1"_s.arg(CorpusReader::kMaxFileBytes);
}

void TestImporter::badJsonEndsWithFileAndPosition()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, position);

    QTemporaryDir corpus;
    writeCorpus(corpus.path());
    const QString path = corpus.filePath(u"dist/"_s + file);
    writeFile(path, content);
    // The expected message is what marks this row. Its file was written empty and is now stretched
    // to one byte over the limit.
    if (position.contains(u"too large"_s)) {
        // A sparse file: its size costs no disk.
        QFile big(path);
        QVERIFY(big.resize(CorpusReader::kMaxFileBytes + 1));
    }

    // Into a folder without a catalogue: none is left behind.
    QTemporaryDir out;
    ImportOptions options;
    options.corpus = corpus.path();
    options.output = out.filePath(u"Update.DLL"_s);
    // 唐诗三百首 is read only for the starter catalogue.
    const bool starter = file.startsWith(u"mengxue/"_s);
    options.selection = starter ? ImportOptions::Selection::Starter : ImportOptions::Selection::WholeCorpus;
    const QString failure = importFailure(options);
    // Nothing may stand before the path and the position in the message, hence startsWith() and
    // not contains().
    QVERIFY2(failure.startsWith(path + position), qPrintable(failure));
    QCOMPARE(entries(out.path()), QStringList());

    // The tool with --force onto an existing catalogue: it says where, ends
    // with a failure and leaves the catalogue as it was.
    const QString existing = out.filePath(u"Update.DLL"_s);
    writeFile(existing, "the user's own catalogue");
    QProcess tool;
    // The same corpus once more through the tool, over a file that is already there. With --force
    // that file is no reason to refuse, so the import gets as far as the bad one.
    tool.start(QStringLiteral(YMX_IMPORT_TOOL),
        {u"--corpus"_s, corpus.path(), starter ? u"--starter"_s : u"--all"_s, u"--force"_s, u"--quiet"_s, u"--output"_s,
            existing});
    QVERIFY(tool.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
    // exitCode() has a meaning after a normal exit, so a crash is ruled out first.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY2(err.contains(path + position), qPrintable(err));
    // --quiet was given, so this also shows that it does not silence the error.
    QVERIFY2(err.contains(u"Nothing was written"_s), qPrintable(err));
    QCOMPARE(entries(out.path()), QStringList {u"Update.DLL"_s});
    QFile kept(existing);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the user's own catalogue"));
    m_badFiles++;
}

void TestImporter::truncatedFilesEndWithTheirPosition()
{
    // Every file of the corpus cut short at every byte reads as malformed,
    // at a place no later than the cut, on the line and column of that place.
    for (const auto &[name, whole] : kCorpus) {
        // No file is read here: the path is just the label that parseJson() puts in front of its
        // message.
        const QString path = u"dist/"_s + QString::fromUtf8(name);
        // Measured without trailing blanks, so that a cut takes away at least one byte the JSON
        // needs; a file that lost nothing but a final line break would still be whole.
        const qsizetype end = whole.trimmed().size();
        for (qsizetype cut = 0; cut < end; ++cut) {
            const QByteArray data = whole.first(cut);
            QString failure;
            try {
                CorpusReader::parseJson(path, data);
            } catch (const ImportError &error) {
                failure = error.message();
            }
            // If a cut file parses after all, failure stays empty, the search gives -1 and the
            // check names the cut that got through.
            const qsizetype at = failure.indexOf(u" malformed JSON at byte "_s);
            QVERIFY2(at > 0, qPrintable(path + u" cut at "_s + QString::number(cut) + u": "_s + failure));
            // 24 is the length of the words searched for, with the blanks at both ends; the digits
            // that follow them run up to the next colon.
            const qsizetype offset = QStringView(failure).sliced(at + 24).split(u':').first().toLongLong();
            QVERIFY(offset <= cut);
            // Worked out from the data and not from the message: the line breaks before the
            // offset, plus one.
            const QString line = QString::number(data.first(offset).count('\n') + 1);
            QVERIFY2(failure.startsWith(path + u':' + line + u':'), qPrintable(failure));
            m_truncations++;
        }
    }
}

// In the expected text P stands for 平, Z for 仄, a hyphen for a tone that is open or unknown (○, ？
// or 通), and a dot for a mark or a character of the line break.
void TestImporter::tonesAlign_data()
{
    // A poem's lines and its tone lines, each as its corpus file has them.
    QTest::addColumn<QByteArray>("poem");
    QTest::addColumn<QByteArray>("strains");
    QTest::addColumn<QString>("tones"); // empty: dropped

    QTest::newRow("aligned") << R"({"title": "題", "paragraphs": ["床前明月光，疑是地上霜。"], "id": "x"})"_ba
                             << R"([{"strains": ["平平平仄平，平仄仄仄平。"], "id": "x"}])"_ba << u"PPPZP.PZZZP."_s;
    // The three dots in the middle are the comma, CR and LF. The text has 6 + 2 + 6 characters,
    // and so there are 14 symbols.
    QTest::newRow("two lines: CR LF between")
        << R"({"title": "題", "paragraphs": ["白日依山盡，", "黃河入海流。"], "id": "x"})"_ba
        << R"([{"strains": ["仄仄平平仄，", "平平仄仄平。"], "id": "x"}])"_ba << u"ZZPPZ...PPZZP."_s;
    QTest::newRow("unknown and either tones") << R"({"title": "題", "paragraphs": ["春眠不覺曉"], "id": "x"})"_ba
                                              << R"([{"strains": ["平○？通仄"], "id": "x"}])"_ba << u"P---Z"_s;
    // The ？ in the tones faces a character here, not a mark, so it reads as an unknown tone.
    QTest::newRow("a lost character (□) is a character") << R"({"title": "題", "paragraphs": ["砧□出，"], "id": "x"})"_ba
                                                         << R"([{"strains": ["平？仄，"], "id": "x"}])"_ba << u"P-Z."_s;
    // The first character takes two UTF-16 units but gets one symbol. Counted in units, the line
    // would have five against four tones and be dropped.
    QTest::newRow("outside the BMP: one symbol a character") << R"({"title": "題", "paragraphs": ["𠀋山月，"], "id": "x"})"_ba
                                                             << R"([{"strains": ["仄平仄，"], "id": "x"}])"_ba << u"ZPZ."_s;
    // Joined together, the characters would fit, but two lines face one, and that is enough to
    // drop the tones.
    QTest::newRow("wrong line count") << R"({"title": "題", "paragraphs": ["白日依山盡，", "黃河入海流。"], "id": "x"})"_ba
                                      << R"([{"strains": ["仄仄平平仄，平平仄仄平。"], "id": "x"}])"_ba << QString();
    // The brackets around 襟 make the line two characters longer than its tones.
    QTest::newRow("wrong length") << R"({"title": "題", "paragraphs": ["停杯試北望，還欲淚沾[襟]。"], "id": "x"})"_ba
                                  << R"([{"strains": ["平平仄仄仄，平仄仄平平。"], "id": "x"}])"_ba << QString();
    QTest::newRow("tones longer than the line") << R"({"title": "題", "paragraphs": ["床前明月光"], "id": "x"})"_ba
                                                << R"([{"strains": ["平平平仄平仄"], "id": "x"}])"_ba << QString();
    QTest::newRow("line longer than its tones") << R"({"title": "題", "paragraphs": ["床前明月光"], "id": "x"})"_ba
                                                << R"([{"strains": ["平平平仄"], "id": "x"}])"_ba << QString();
    // Both have a mark in second place, a question mark against a comma. Marks have to be the
    // same, not just stand in the same places.
    QTest::newRow("other mark") << R"({"title": "題", "paragraphs": ["公？春草盛，"], "id": "x"})"_ba
                                << R"([{"strains": ["平，平仄仄，"], "id": "x"}])"_ba << QString();
    // Both lines are eight long, but the last tone is a full stop where the poem has 帆.
    QTest::newRow("mark in place of a character") << R"({"title": "題", "paragraphs": ["豈料風更横，飛帆"], "id": "x"})"_ba
                                                  << R"([{"strains": ["仄仄平○○，平。"], "id": "x"}])"_ba << QString();
    // The tones are filed under y, while the poem's id is x.
    QTest::newRow("no tone data") << R"({"title": "題", "paragraphs": ["床前明月光"], "id": "x"})"_ba
                                  << R"([{"strains": ["平平平仄平"], "id": "y"}])"_ba << QString();
}

void TestImporter::tonesAlign()
{
    QFETCH(QByteArray, poem);
    QFETCH(QByteArray, strains);
    QFETCH(QString, tones);

    // parsePoems() takes the content of a whole file, which is a list, so the single entry is put
    // in brackets. A default PoemLayout reads the title, paragraphs and id used in the rows.
    const QList<CorpusPoem> poems = CorpusReader::parsePoems(u"poem.json"_s, '[' + poem + ']', PoemLayout());
    QCOMPARE(poems.size(), 1);
    const CorpusTones::Strains read = CorpusTones::parseStrains(u"strains.json"_s, strains);
    // Tones that are not there and tones that do not fit both end as no value, and the rows expect
    // an empty text for either.
    const std::optional<QString> aligned = read.contains(poems.constFirst().id)
        ? CorpusTones::align(poems.constFirst().lines, read.value(poems.constFirst().id))
        : std::nullopt;
    QCOMPARE(aligned.value_or(QString()), tones);
    // Both sides count a surrogate pair as one, unlike QString::size(). The tones are measured by
    // this count, so it has to be right for text outside the BMP too.
    QCOMPARE(CorpusTones::codePoints(poems.constFirst().text), poems.constFirst().text.toUcs4().size());
    // One symbol for each code point of the text as the catalogue keeps it.
    if (aligned)
        QCOMPARE(aligned->size(), poems.constFirst().text.toUcs4().size());
}

// The packed tone lines give back what was read: lines of any
// characters, empty ones, none at all; a UUID and its other spellings stay
// different ids; a later file replaces an earlier one's entry.
void TestImporter::packedStrainsKeepEveryLine()
{
    const QString uuid = u"08e41396-2809-423d-9bbc-1e6fb24c0ca1"_s;
    // The lines are chosen for what a packed form could lose: an empty one between two others, one
    // of 70000 characters, more than 16 bits can count, one that begins with a NUL, and an id with
    // no lines at all. The UUID comes in small letters, in capitals and in braces, which makes
    // three ids.
    const CorpusTones::Strains first {{uuid, {u"平仄，"_s, QString(), QString(70000, QChar(0x5e73))}},
        {uuid.toUpper(), {u"仄"_s}}, {u"{%1}"_s.arg(uuid), {u"○"_s}}, {u"a"_s, {u"\u0000\u0001"_s, u"通"_s}}, {u"b"_s, {}}};
    CorpusTones::PackedStrains packed;
    packed.insert(first);
    // An unknown id and an id without lines are different answers: find() has to give no value for
    // c but an empty list for b, so the value is tested before the lines.
    const auto holds = [&packed](const QString &id, const QStringList &lines) {
        const std::optional<QStringList> found = packed.find(id);
        return found && std::ranges::equal(*found, lines);
    };
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        QVERIFY2(holds(it.key(), *it), qPrintable(it.key()));
    QVERIFY(!packed.find(u"c"_s));

    // The new entry for the UUID has one line where the old one had three, so nothing of the old
    // lines may show through. The capital spelling has no entry here and has to keep its own.
    CorpusTones::PackedStrains later;
    later.insert(CorpusTones::Strains {{uuid, {u"仄仄"_s}}, {u"a"_s, {u"平"_s}}});
    packed.insert(later);
    QVERIFY(holds(uuid, {u"仄仄"_s}));
    QVERIFY(holds(u"a"_s, {u"平"_s}));
    QVERIFY(holds(uuid.toUpper(), {u"仄"_s}));
}

void TestImporter::tonesOfTheWholeCorpus()
{
    ImportOptions options;
    options.corpus = m_corpus;
    options.output = QDir(m_outDir.path()).filePath(u"tones.DLL"_s);
    options.selection = ImportOptions::Selection::WholeCorpus;
    const ImportSummary summary = CorpusImporter(options).run();
    // Four poems have tone entries. a and f fit; b has five characters against four tones, and g
    // has 一 against a full stop, so these two are dropped. The entry for an id that no poem has
    // counts nowhere, and the other 11 poems are without tones.
    QCOMPARE(summary.withTones, 2);
    QCOMPARE(summary.tonesDropped, 2);
    QCOMPARE(summary.withoutTones, summary.poems - 4);

    Written catalogue(options.output);
    // A title that is not found gives an empty row, and a poem without tones gives no value; both
    // come out as an empty text, which fails the comparison where tones are expected.
    const auto tonesOf = [&](const QString &title) {
        const Row poem = catalogue.poemsTitled(title).value(0);
        return PoemTones::read(catalogue.db(), poem.value(u"id"_s).toLongLong(), poem.value(u"Text"_s)).value_or(QString());
    };
    // Kept for the converted text (牀 became 床), one symbol per character.
    QCOMPARE(tonesOf(u"静夜思"_s), u"PPPZP...PZZZP."_s);
    // Seven characters and a mark, CR LF, then seven and a mark make 18 symbols. The hyphen is the
    // ○ of the tone file.
    QCOMPARE(tonesOf(u"题西林壁"_s), u"P-PZZPP...ZZPPZZP."_s);
    QCOMPARE(tonesOf(u"商山早行"_s), QString());
    QCOMPARE(tonesOf(u"句"_s), QString());
    QCOMPARE(tonesOf(u"第二"_s), QString());

    // The starter collections name no tone files: the table is not there.
    Written starter(import(u"starter"_s));
    QVERIFY(!PoemTones::isKept(starter.db()));
}

void TestImporter::missingCorpusWritesNothing_data()
{
    QTest::addColumn<QString>("remove"); // a file of the fixture to take away; empty: the whole folder
    QTest::addColumn<QString>("message");
    QTest::newRow("no corpus folder") << QString() << u"the corpus folder does not exist"_s;
    // ci.song.0.json is the one file of its pattern in the fixture. Without it nothing matches, so
    // the message names the pattern and not a file.
    QTest::newRow("no Song ci") << u"songci/ci.song.0.json"_s << u"ci.song.*.json: missing from the corpus"_s;
    QTest::newRow("no author file") << u"quantangshi/authors.tang.json"_s << u"authors.tang.json: missing from the corpus"_s;
}

void TestImporter::missingCorpusWritesNothing()
{
    QFETCH(QString, remove);
    QFETCH(QString, message);

    QTemporaryDir corpus;
    QTemporaryDir out;
    writeCorpus(corpus.path());
    // With nothing to remove, the corpus stays whole and the path is led to a folder inside it
    // that does not exist.
    QString root = corpus.path();
    if (remove.isEmpty())
        root += u"/nowhere"_s;
    else
        QVERIFY(QFile::remove(corpus.filePath(u"dist/"_s + remove)));

    ImportOptions options;
    options.corpus = root;
    options.output = out.filePath(u"Update.DLL"_s);
    options.selection = ImportOptions::Selection::WholeCorpus;
    const QString failure = importFailure(options);
    QVERIFY2(failure.contains(message), qPrintable(failure));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestImporter::existingOutputIsKept()
{
    QTemporaryDir out;
    // The file is no catalogue at all, so its being there is enough for the refusal. Afterwards
    // both its bytes and the folder are compared, hidden files included, since a temporary
    // catalogue has a name that starts with a dot.
    const QString path = out.filePath(u"Update.DLL"_s);
    writeFile(path, "the user's own catalogue");

    ImportOptions options;
    options.corpus = m_corpus;
    options.output = path;
    const QString failure = importFailure(options);
    QVERIFY2(failure.contains(u"exists already"_s), "an existing catalogue was overwritten");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the user's own catalogue"));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList {u"Update.DLL"_s});
}

void TestImporter::forceReplacesExistingOutput()
{
    QTemporaryDir out;
    const QString path = out.filePath(u"Update.DLL"_s);
    writeFile(path, "an old file");

    ImportOptions options;
    options.corpus = m_corpus;
    options.output = path;
    options.force = true;
    const ImportSummary summary = CorpusImporter(options).run();
    // No selection is set, so these are the starter's numbers: 9 poems and, below, 5 eras. The
    // Written made there is a temporary, which closes the catalogue before the folder is listed.
    QCOMPARE(summary.poems, 9);
    QCOMPARE(Written(path).eras().size(), 5);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList {u"Update.DLL"_s});
}

void TestImporter::forceRefusesACatalogueOpenInTheProgram()
{
    QTemporaryDir out;
    const QString path = out.filePath(u"Update.DLL"_s);
    ImportOptions options;
    options.corpus = m_corpus;
    options.output = path;
    CorpusImporter(options).run();
    // Taken before the second connection opens; the file has to equal it after the refusal and
    // differ from it after the replacement.
    const QByteArray before = fileContent(path);

    // The program (here, this process) has the catalogue open; the tool,
    // another process, must not replace it under it.
    auto program = Catalogue::open(path);
    // --force is given in both runs: it overrides a file that exists, but not one that is in use.
    const QStringList arguments {u"--corpus"_s, m_corpus, u"--output"_s, path, u"--force"_s, u"--quiet"_s};
    QProcess tool;
    tool.start(QStringLiteral(YMX_IMPORT_TOOL), arguments);
    QVERIFY(tool.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY2(err.contains(u"is open in 吟墨轩"_s) && err.contains(u"Nothing was written"_s), qPrintable(err));
    QCOMPARE(fileContent(path), before);
    QCOMPARE(entries(out.path()), QStringList {u"Update.DLL"_s});
    // The program goes on with its catalogue as it was.
    QCOMPARE(rows(*program, Queries::allEras(), {u"niandai"_s}).size(), 5);

    // Once the program has ended, the catalogue is replaced.
    program.reset();
    // --keep-script makes the new catalogue differ from the old one, so the replacement shows in
    // the bytes and in the script the catalogue records.
    tool.start(QStringLiteral(YMX_IMPORT_TOOL), arguments + QStringList {u"--keep-script"_s});
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitCode() == 0, qPrintable(QString::fromLocal8Bit(tool.readAllStandardError())));
    QVERIFY(fileContent(path) != before);
    QCOMPARE(Catalogue::script(*Catalogue::open(path)), Catalogue::Script::Original);
}

void TestImporter::forceLeavesNoJournalOfTheOldFile_data()
{
    QTest::addColumn<QString>("mode"); // the old catalogue's journal mode
    QTest::addColumn<QString>("left"); // what the killed writer leaves beside it
    QTest::addColumn<bool>("fileGone"); // the old file is removed, its journal left
    QTest::newRow("rollback journal") << u"delete"_s << u"-journal"_s << false;
    QTest::newRow("write-ahead log") << u"wal"_s << u"-wal"_s << false;
    QTest::newRow("journal of a removed file") << u"delete"_s << u"-journal"_s << true;
}

// SQLite finds a journal by the name of the database it lies beside and applies it at the next
// open. One left from the old catalogue would then write old pages into the new file, which is
// what the checks at the end look for.
void TestImporter::forceLeavesNoJournalOfTheOldFile()
{
    QFETCH(QString, mode);
    QFETCH(QString, left);
    QFETCH(bool, fileGone);
    // The old catalogue, and a writer killed in the middle of a write to
    // it: its journal stays beside the file.
    QTemporaryDir out;
    const QString path = out.filePath(u"Update.DLL"_s);
    ImportOptions options;
    options.corpus = m_corpus;
    options.output = path;
    // The old catalogue is the whole corpus, simplified, and the new one the starter in its
    // original script. The script and the number of eras, 6 against 5, tell them apart.
    options.selection = ImportOptions::Selection::WholeCorpus;
    CorpusImporter(options).run();
    QProcess writer;
    // Starts this test binary a second time; main() hands these arguments to killedWriter().
    writer.start(QCoreApplication::applicationFilePath(), {u"--killed-writer"_s, path, mode});
    QVERIFY(writer.waitForStarted());
    // waitForReadyRead() may return with a part of the line, so the loop goes on until a whole one
    // is there. If nothing comes within 30 seconds, or the writer has ended, its error output
    // becomes the message.
    while (!writer.canReadLine())
        QVERIFY2(writer.waitForReadyRead(30000), writer.readAllStandardError().constData());
    QCOMPARE(writer.readLine(), "ready\n"_ba);
    // On Unix this sends SIGKILL, which no process can handle, so the writer cannot close the
    // database and tidy up after itself.
    writer.kill();
    QVERIFY(writer.waitForFinished());
    // The rest proves something only if a journal was left, so that is made sure of before the
    // tool runs.
    QVERIFY2(entries(out.path()).contains(u"Update.DLL"_s + left), qPrintable(entries(out.path()).join(u' ')));
    if (fileGone)
        QVERIFY(QFile::remove(path));

    // The tool replaces it with --force; the next open finds the new file
    // whole, and no journal of the old one beside it.
    QProcess tool;
    tool.start(QStringLiteral(YMX_IMPORT_TOOL),
        {u"--corpus"_s, m_corpus, u"--starter"_s, u"--keep-script"_s, u"--output"_s, path, u"--force"_s, u"--quiet"_s});
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitCode() == 0, qPrintable(QString::fromLocal8Bit(tool.readAllStandardError())));
    // The exact list, not just the absence of one name, so a -shm file beside a write-ahead log
    // would fail as well.
    QCOMPARE(entries(out.path()), QStringList {u"Update.DLL"_s});
    const std::unique_ptr<sqlite::Database> db = Catalogue::open(path);
    // integrity_check answers with a single ok for a sound file and otherwise with what it found.
    auto check = db->prepare(u"PRAGMA integrity_check"_s);
    QVERIFY(check.step());
    QCOMPARE(check.text(0), u"ok"_s);
    QCOMPARE(Catalogue::script(*db), Catalogue::Script::Original);
    // The starter catalogue's eras, none of the killed write's.
    const QList<Row> eras = rows(*db, Queries::allEras(), {u"niandai"_s});
    // killedWriter() added an asterisk to the era names, so a name that ends in one here would
    // have come out of the old journal.
    QCOMPARE(eras.size(), 5);
    for (const Row &era : eras)
        QVERIFY(!era.value(u"niandai"_s).endsWith(u'*'));
}

void TestImporter::forceReplacesOnlyARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("a FIFO") << u"fifo"_s << u"is a FIFO, not a catalogue file"_s;
    QTest::newRow("a device") << u"device"_s << u"is a device, not a catalogue file"_s;
    QTest::newRow("a socket") << u"socket"_s << u"is a socket, not a catalogue file"_s;
    QTest::newRow("a folder") << u"folder"_s << u"is a folder, not a catalogue file"_s;
    QTest::newRow("a link to a catalogue") << u"link"_s << u"is a symbolic link (to "_s;
    QTest::newRow("a link to nowhere") << u"dangling"_s << u"is a symbolic link (to "_s;
}

// Puts something other than a regular file in the output's place and runs the tool over it with
// --force. The tool has to name what it found and leave it there, so the node itself is compared
// before and after.
void TestImporter::forceReplacesOnlyARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, says);
    QTemporaryDir out;
    const QString path = out.filePath(u"Update.DLL"_s);
    const QByteArray name = QFile::encodeName(path);
    const QString target = out.filePath(u"target.DLL"_s);
    if (kind == u"fifo"_s) {
        // Opening a FIFO waits for the other end, so a tool that tried to write here could hang,
        // and the limit on the wait below would end the test.
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == u"device"_s) {
        // The null device's numbers: writing to it harms nothing. Only root
        // may make one.
        if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0 && errno == EPERM)
            QSKIP("making a device node takes root");
        // A mknod that failed for a reason other than EPERM gets here too, and fails at this
        // check.
        QVERIFY(QFileInfo(path).exists());
    } else if (kind == u"socket"_s) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // Strictly less, so that a zero byte of the cleared address is left to end the path.
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        // bind() creates the socket's file, and closing the descriptor afterwards leaves it in
        // place.
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    } else if (kind == u"folder"_s) {
        QVERIFY(QDir().mkdir(path));
    } else {
        // A dangling link gets no target, so it leads to a file that does not exist.
        if (kind == u"link"_s)
            writeFile(target, "the catalogue the link leads to");
        QVERIFY(QFile::link(target, path));
    }
    struct stat before = {};
    // lstat() looks at the link itself. stat() would follow it, and would fail for the link to
    // nowhere.
    QCOMPARE(::lstat(name.constData(), &before), 0);

    QProcess tool;
    tool.start(QStringLiteral(YMX_IMPORT_TOOL), {u"--corpus"_s, m_corpus, u"--output"_s, path, u"--force"_s, u"--quiet"_s});
    QVERIFY(tool.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY2(err.contains(path + u": "_s + says) && err.contains(u"Nothing was written"_s), qPrintable(err));
    struct stat after = {};
    QCOMPARE(::lstat(name.constData(), &after), 0);
    // An equal mode and inode show that the node was neither turned into a plain file nor replaced
    // by another one.
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    if (kind == u"link"_s)
        QCOMPARE(fileContent(target), "the catalogue the link leads to"_ba);
    // Both lists are sorted before they are compared, so the order of the listing plays no part. A
    // temporary catalogue left behind would be one name too many.
    QStringList expected {u"Update.DLL"_s};
    if (kind == u"link"_s)
        expected << u"target.DLL"_s;
    QStringList found = entries(out.path());
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);
}

void TestImporter::outputFolderMustExist()
{
    QTemporaryDir out;
    ImportOptions options;
    options.corpus = m_corpus;
    options.output = out.filePath(u"missing/Update.DLL"_s);
    QVERIFY_THROWS_EXCEPTION(ImportError, CorpusImporter(options).run());
    // The exception does not tell whether the folder was made on the way, so that is checked
    // separately.
    QVERIFY(!QFileInfo::exists(out.filePath(u"missing"_s)));

    // A folder in the output's place is not replaced, even with --force.
    options.output = out.path();
    options.force = true;
    QVERIFY_THROWS_EXCEPTION(ImportError, CorpusImporter(options).run());
    QVERIFY(QFileInfo(out.path()).isDir());
}

void TestImporter::interruptedImportLeavesNothing_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("Ctrl-C") << int(SIGINT);
    QTest::newRow("kill") << int(SIGTERM);
}

void TestImporter::interruptedImportLeavesNothing()
{
    QFETCH(int, signal);
    // The last starter file is a pipe: the tool waits at it, its catalogue
    // half written, until it is stopped.
    QTemporaryDir corpus;
    QTemporaryDir out;
    writeCorpus(corpus.path());
    const QString pipe = corpus.filePath(u"pipe"_s);
    const QString last = corpus.filePath(u"dist/songci/宋词三百首.json"_s);
    // The pipe lies outside dist, and the link gives it the name of the file the importer asks
    // for. Nobody opens it for writing, so the tool's attempt to read it does not return.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(QFile::remove(last));
    QVERIFY(QFile::link(pipe, last));

    QProcess tool;
    tool.start(QStringLiteral(YMX_IMPORT_TOOL), {u"--corpus"_s, corpus.path(), u"--output"_s, out.filePath(u"Update.DLL"_s)});
    QVERIFY(tool.waitForStarted());
    // The catalogue being built and its journal. Loading the conversion
    // tables first takes seconds on a busy machine; the bound is only for a
    // tool that never gets there.
    QTRY_COMPARE_WITH_TIMEOUT(entries(out.path()).size(), 2, 60000);
    // The names are sorted, and the catalogue's name is the beginning of its journal's, so the
    // journal comes last.
    QVERIFY2(entries(out.path()).constLast().endsWith(u"-journal"_s), qPrintable(entries(out.path()).join(u' ')));
    QCOMPARE(::kill(pid_t(tool.processId()), signal), 0);
    // A handler that left through exit() would show as a normal exit. QProcess reports an end by a
    // signal as CrashExit, so the next check covers the raise at the end of the handler.
    QVERIFY(tool.waitForFinished());
    // It ends as the signal ends a program, having removed both.
    QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
    QCOMPARE(entries(out.path()), QStringList());
}

void TestImporter::leftoversOfEndedImportsAreSwept()
{
    // A process that has ended, and this one, which still runs.
    QProcess ended;
    ended.start(u"true"_s, {});
    QVERIFY(ended.waitForStarted());
    // Read before the end, since processId() gives 0 afterwards. Waiting for the end also reaps
    // the process; until then kill() would still find its id and take it for running.
    const QString gone = QString::number(ended.processId());
    QVERIFY(ended.waitForFinished());
    const QString running = QString::number(QCoreApplication::applicationPid());

    QTemporaryDir out;
    // Names in the form TemporaryCatalogue gives: the output's name, the process id and eight hex
    // digits, once with the journal's suffix.
    const QStringList stale {
        u".Update.DLL.import-"_s + gone + u"-0123abcd"_s, u".Update.DLL.import-"_s + gone + u"-0123abcd-journal"_s};
    // Each of these misses one thing the sweep asks for: the first belongs to another output, the
    // second to a process that still runs, and the third does not have such a name.
    const QStringList kept {
        u".Other.DLL.import-"_s + gone + u"-0123abcd"_s, u".Update.DLL.import-"_s + running + u"-89abcdef"_s, u"notes.txt"_s};
    for (const QString &name : stale + kept)
        writeFile(out.filePath(name), "left over");

    ImportOptions options;
    options.corpus = m_corpus;
    options.output = out.filePath(u"Update.DLL"_s);
    // An import to the same output sweeps along the way. It runs in this process, so the second of
    // the kept names carries the importer's own id.
    CorpusImporter(options).run();
    QStringList expected = kept + QStringList {u"Update.DLL"_s};
    QStringList found = entries(out.path());
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);
}

// The tool ends with 0 after a success, 1 after an import that failed and 2 for a wrong command
// line. The expected text is looked for on standard error each time, the number of poems after a
// success included.
void TestImporter::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments"); // %C the corpus, %O a fresh output path
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrHas");
    QTest::addColumn<bool>("written");

    QTest::newRow("starter") << QStringList {u"--corpus"_s, u"%C"_s, u"--starter"_s, u"--output"_s, u"%O"_s} << 0 << u"9 poems"_s
                             << true;
    QTest::newRow("all") << QStringList {u"--corpus"_s, u"%C"_s, u"--all"_s, u"--output"_s, u"%O"_s} << 0 << u"15 poems"_s
                         << true;
    QTest::newRow("no corpus option") << QStringList {u"--output"_s, u"%O"_s} << 2 << u"--corpus DIR is required"_s << false;
    QTest::newRow("both selections") << QStringList {u"--corpus"_s, u"%C"_s, u"--starter"_s, u"--all"_s, u"--output"_s, u"%O"_s}
                                     << 2 << u"exclude each other"_s << false;
    QTest::newRow("missing corpus") << QStringList {u"--corpus"_s, u"%C/none"_s, u"--output"_s, u"%O"_s} << 1
                                    << u"the corpus folder does not exist"_s << false;
}

void TestImporter::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);
    QFETCH(bool, written);

    QTemporaryDir out;
    const QString output = out.filePath(u"Update.DLL"_s);
    // Filled in here because the output's folder is made anew for each row, after the table has
    // been built.
    for (QString &argument : arguments)
        argument.replace(u"%C"_s, m_corpus).replace(u"%O"_s, output);

    QProcess tool;
    tool.start(QStringLiteral(YMX_IMPORT_TOOL), arguments);
    QVERIFY(tool.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
    // Checked ahead of the exit code, which says nothing after a crash.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QVERIFY2(err.contains(stderrHas), qPrintable(err));
    QCOMPARE(tool.exitCode(), exitCode);
    QCOMPARE(QFileInfo::exists(output), written);
    // A failed import says so; a usage error stops before any work.
    QCOMPARE(err.contains(u"Nothing was written"_s), exitCode == 1);
}

void TestImporter::defaultOutputIsTheProgramsCatalogue_data()
{
    // Without --output the tool writes the catalogue the program would open.
    QTest::addColumn<bool>("portable"); // an Update.DLL beside the tool
    QTest::addColumn<QString>("corpus");
    QTest::addColumn<int>("exitCode");
    // For a path this is its end alone, since it begins with a temporary folder that differs from
    // run to run.
    QTest::addColumn<QString>("stderrHas");

    QTest::newRow("the user's data folder") << false << u"%C"_s << 0 << u"data/yinmoxuan/Update.DLL: "_s;
    // A catalogue beside the tool comes before the one in the data folder. Without --force it is
    // kept, so the run ends with 1.
    QTest::newRow("beside the tool, kept") << true << u"%C"_s << 1 << u"bin/Update.DLL: exists already"_s;
    QTest::newRow("no folder left by a failure") << false << u"%C/none"_s << 1 << u"the corpus folder does not exist"_s;
}

void TestImporter::defaultOutputIsTheProgramsCatalogue()
{
    QFETCH(bool, portable);
    QFETCH(QString, corpus);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrHas);

    // A copy of the tool in a folder of its own, and a data folder of its own.
    QTemporaryDir root;
    const QString tool = root.filePath(u"bin/yinmoxuan-import"_s);
    QVERIFY(QDir().mkpath(root.filePath(u"bin"_s)));
    // The folder the tool lies in decides where it writes, so a copy gives the test a folder that
    // it can fill or leave empty. QFile::copy() takes the permissions along, so the copy can be
    // run.
    QVERIFY(QFile::copy(QStringLiteral(YMX_IMPORT_TOOL), tool));
    const QString beside = root.filePath(u"bin/Update.DLL"_s);
    if (portable) {
        QFile file(beside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the portable catalogue");
    }
    const QString user = root.filePath(u"data/yinmoxuan/Update.DLL"_s);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this the tool would go to the data folder of whoever runs the test.
    env.insert(u"XDG_DATA_HOME"_s, root.filePath(u"data"_s));
    process.setProcessEnvironment(env);
    process.start(tool, {u"--corpus"_s, corpus.replace(u"%C"_s, m_corpus), u"--quiet"_s});
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(err.contains(stderrHas), qPrintable(err));
    QCOMPARE(process.exitCode(), exitCode);

    // The portable row ends with 1, so this also shows that the tool does not turn to the data
    // folder when the file beside it is in the way.
    QCOMPARE(QFileInfo::exists(user), exitCode == 0);
    // After a success the file has to open as a catalogue; after a failure not even the folder
    // meant for it may be there.
    if (exitCode == 0)
        QVERIFY(Catalogue::open(user));
    else
        QVERIFY(!QFileInfo::exists(root.filePath(u"data/yinmoxuan"_s)));
    if (portable) {
        QFile file(beside);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "the portable catalogue");
    }
}

namespace {

// A writer killed in the middle of a write: it begins one on the catalogue
// and writes more than its cache holds, so that changed pages reach the file
// while the journal holds the old ones; then it says so and waits to be
// killed. mode: the catalogue's journal mode ("wal": the write is committed,
// and the log is left for the connection's end, which never comes).
int killedWriter(const QString &path, const QString &mode)
{
    sqlite::Database db(path, sqlite::Database::Mode::ReadWrite, 30000);
    // Set before BEGIN, because SQLite does not switch to or from the write-ahead log inside a
    // transaction.
    db.execute(u"PRAGMA journal_mode = "_s + mode);
    // With two pages of cache, the 2000 rows inserted below, 600000 characters of poem text alone,
    // cannot wait in memory for the commit.
    db.execute(u"PRAGMA cache_size = 2"_s);
    db.execute(u"BEGIN"_s);
    db.execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
               " INSERT INTO shici (zzid, Title, Text, js) SELECT '1', 'title' || i, printf('%.300c', 'x'), '' FROM n"_s);
    // The mark the test looks for afterwards: 唐 becomes 唐*.
    db.execute(u"UPDATE niandai SET niandai = niandai || '*'"_s);
    // In a write-ahead log just committed changes count, so the commit is what gives the next open
    // something to apply. Otherwise the transaction stays open, and that is what leaves the
    // rollback journal behind.
    if (mode == u"wal"_s)
        db.execute(u"COMMIT"_s);
    std::fputs("ready\n", stdout);
    // Standard output is a pipe here and is buffered, so without the flush the line would stay in
    // this process while the test waits for it.
    std::fflush(stdout);
    // pause() returns after a signal that was handled, hence the loop. As the function never
    // returns, db is not destroyed and its connection is not closed.
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char **argv)
{
    // Decided before Qt Test gets the arguments, among which it would not know this option.
    // killedWriter() does not return, so no test runs in that process.
    if (argc == 4 && qstrcmp(argv[1], "--killed-writer") == 0)
        return killedWriter(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
    // Needed before the tests run: applicationFilePath(), with which one of them starts this
    // binary again, works once the application object exists.
    QCoreApplication app(argc, argv);
    TestImporter test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_importer.moc"
