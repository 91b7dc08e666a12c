/*
 * Drives the main window through its search fields and menu entries, then reads back the marks in
 * its three text boxes and the poem it shows. The fake platform records message boxes and the
 * clipboard and answers the save dialog, so no test waits for a user. Random picks are made
 * predictable by giving the form a source that notes the range it is asked for and returns the
 * next row of a fixed list. Settings live in a temporary folder and are cleared before each test,
 * so a choice switched on in one does not reach the next.
 */
#include "commandsfixture.h"
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "platform/formregistry.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/cataloguewriter.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>

using namespace Qt::StringLiterals;

// Finding poems beyond the search itself: the hits of the list's search
// marked in the poem view, and a poem picked at random from the view menu.
class TestFinding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void marksTheHits_data();
    void marksTheHits();
    void marksGoWhenTheListHoldsNoSearch();
    void copyAndSaveTakeThePlainText();
    void randomPoem_data();
    void randomPoem();
    void noRandomPoemInAnEmptyCatalogue();
    void randomAmongTheWellKnown();

private:
    FakePlatform &fake() { return **m_f.fake; }
    // The mode's number is used as the index in Combo1, so the entries there must stand in the
    // order of SearchMode.
    void search(SearchMode mode, const QString &text)
    {
        m_f.form->Combo1->setCurrentIndex(int(mode));
        m_f.form->Text1->setText(text);
        m_f.form->SearchPoems();
    }
    // The marked runs of a box, each as "start+length:text".
    static QStringList marks(const QPlainTextEdit *box)
    {
        QStringList found;
        // Extra selections are painted over the text and are no part of the document, so they have
        // to be read here and not from the text itself.
        for (const QTextEdit::ExtraSelection &mark : box->extraSelections()) {
            const QTextCursor &cursor = mark.cursor;
            found << u"%1+%2:%3"_s.arg(cursor.selectionStart())
                         .arg(cursor.selectionEnd() - cursor.selectionStart())
                         .arg(cursor.selectedText());
        }
        return found;
    }

    QTemporaryDir m_config;
    CommandsFixture m_f;
};

void TestFinding::initTestCase()
{
    // Never the real user's settings.
    QVERIFY(m_config.isValid());
    // QSettings finds its folder through this variable, so it must be set before init() makes the
    // first one.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    Fonts::install();
}

void TestFinding::init()
{
    // Cleared before setUp() builds the forms, so that they start without a remembered choice.
    QSettings(u"yinmoxuan"_s, u"yinmoxuan"_s).clear();
    m_f.setUp();
}

void TestFinding::cleanup()
{
    m_f.tearDown();
}

void TestFinding::marksTheHits_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("simplifiedCatalogue");
    QTest::addColumn<QString>("title"); // the hit shown
    QTest::addColumn<QStringList>("biography"); // Text2
    QTest::addColumn<QStringList>("poem"); // Text3
    QTest::addColumn<QStringList>("notes"); // Text4

    const int title = int(SearchMode::Title);
    const int text = int(SearchMode::Text);
    const int author = int(SearchMode::Author);
    const int notes = int(SearchMode::Notes);
    const QStringList none;
    // 静夜思: biography 字太白, text 床前明月光 / 疑是地上霜, notes 五言绝句.
    QTest::newRow("text") << text << u"明月"_s << false << u"静夜思"_s << none << QStringList {u"2+2:明月"_s} << none;
    // 光 is the fifth character of 床前明月光, and positions count from 0.
    QTest::newRow("one character") << text << u"光"_s << false << u"静夜思"_s << none << QStringList {u"4+1:光"_s} << none;
    QTest::newRow("notes") << notes << u"绝句"_s << false << u"静夜思"_s << none << none << QStringList {u"2+2:绝句"_s};
    // An author's search marks the name where the biography holds it.
    QTest::newRow("author") << author << u"白"_s << false << u"静夜思"_s << QStringList {u"2+1:白"_s} << none << none;
    // The title shows in no box of the main window.
    QTest::newRow("title") << title << u"静夜"_s << false << u"静夜思"_s << none << none << none;
    // The underscore stands for one character: 明_光 fits 明月光. Only the typed characters are marked,
    // each run by itself, so 月 at 3 stays plain.
    QTest::newRow("underscore") << text << u"明_光"_s << false << u"静夜思"_s << none << QStringList {u"2+1:明"_s, u"4+1:光"_s}
                                << none;
    // The percent sign spans the line break, which takes one position: 床前明月光 is 0 to 4, the break
    // 5, 疑是地上霜 6 to 10. So 霜 is at 10.
    QTest::newRow("percent") << text << u"床%霜"_s << false << u"静夜思"_s << none << QStringList {u"0+1:床"_s, u"10+1:霜"_s}
                             << none;
    // Without the wildcards nothing typed is left to mark.
    QTest::newRow("wildcards alone") << text << u"_%_"_s << false << u"静夜思"_s << none << none << none;
    // Typed in traditional characters, found in a simplified catalogue.
    QTest::newRow("traditional typed") << text << u"國破"_s << true << u"春望"_s << none << QStringList {u"0+2:国破"_s} << none;
    // The same text as in the row above, but here it is not converted, and the poem's 国破 does not
    // match 國破.
    QTest::newRow("traditional kept as typed") << text << u"國破"_s << false << u"春望"_s << none << none << none;
}

void TestFinding::marksTheHits()
{
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(bool, simplifiedCatalogue);
    QFETCH(QString, title);
    QFETCH(QStringList, biography);
    QFETCH(QStringList, poem);
    QFETCH(QStringList, notes);

    // Set before the search, because it decides whether the typed text is converted.
    if (simplifiedCatalogue)
        Catalogue::setScript(m_f.cat->db(), Catalogue::Script::Simplified);
    search(SearchMode(mode), text);
    // Shown by its id and not from the list, so a row whose search does not find the poem can
    // still check that nothing is marked. Any title but 春望 means 静夜思.
    m_f.form->GetText(title == u"春望"_s ? m_f.chunwang : m_f.jingyesi);

    QCOMPARE(marks(m_f.form->Text2), biography);
    QCOMPARE(marks(m_f.form->Text3), poem);
    QCOMPARE(marks(m_f.form->Text4), notes);
    // Marked, never changed.
    QVERIFY(!m_f.form->Text3->document()->isModified());
}

void TestFinding::marksGoWhenTheListHoldsNoSearch()
{
    search(SearchMode::Text, u"明月"_s);
    m_f.showPoem(1);
    QCOMPARE(marks(m_f.form->Text3), QStringList {u"2+2:明月"_s});
    // Stepping through the hits marks each one.
    m_f.showPoem(2);
    // The second hit is 水调歌头, whose text 明月几时有 begins with the words, so the mark moves from 2 to
    // 0.
    QCOMPARE(marks(m_f.form->Text3), QStringList {u"0+2:明月"_s});

    // The poem shown stays, unmarked, once the list holds an author's poems.
    m_f.form->showPoemList({m_f.jingyesi.toLongLong()}, {PoemListSource::AuthorPoems, m_f.libai.toLongLong(), {}, {}});
    // The list now comes from an author, so the form holds no search to mark by, and poems opened
    // later stay plain too.
    QCOMPARE(m_f.form->marks(), std::nullopt);
    QCOMPARE(marks(m_f.form->Text3), QStringList());
    m_f.showPoem(1);
    QCOMPARE(marks(m_f.form->Text3), QStringList());

    search(SearchMode::Text, u"疑是"_s);
    // No row is opened between the search and this check; the marks are there at once. 疑是 begins
    // the second line, at 6 after five characters and a break.
    QCOMPARE(marks(m_f.form->Text3), QStringList {u"6+2:疑是"_s});
    m_f.clickNode(u"Au"_s + m_f.libai);
    QCOMPARE(marks(m_f.form->Text2), QStringList());
    m_f.showPoem(1);
    QCOMPARE(marks(m_f.form->Text3), QStringList());
}

void TestFinding::copyAndSaveTakeThePlainText()
{
    search(SearchMode::Text, u"明月"_s);
    m_f.showPoem(1);
    // Without a mark on show, the copy and the file below would prove nothing about marks.
    QCOMPARE(marks(m_f.form->Text3).size(), 1);

    m_f.menu().Copy->trigger();
    QCOMPARE(fake().clipboard, u"字太白\r\n\r\n床前明月光\r\n疑是地上霜\r\n\r\n五言绝句"_s);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"poem.txt"_s);
    // The answer for the save dialog has to be ready before the entry is triggered.
    fake().saveAnswers = {path};
    m_f.menu().Save->trigger();
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The file is written in code page 936, so it is decoded before comparing. Unlike the
    // clipboard text, it ends with a line break.
    QCOMPARE(CodePage936::toUnicode(saved.readAll()), u"字太白\r\n\r\n床前明月光\r\n疑是地上霜\r\n\r\n五言绝句\r\n"_s);
}

void TestFinding::randomPoem_data()
{
    QTest::addColumn<QList<qint64>>("rows");
    QTest::addColumn<QStringList>("shown");

    // Rows 1 to 4: 静夜思, 将进酒, 春望, 水调歌头.
    QTest::newRow("each row") << QList<qint64> {3, 1, 4, 2}
                              << QStringList {u"国破山河在"_s, u"床前明月光\n疑是地上霜"_s, u"明月几时有"_s, u"君不见"_s};
    // A repeated row is taken as it comes: no second draw is made to avoid the poem already shown.
    QTest::newRow("same row twice") << QList<qint64> {4, 4} << QStringList {u"明月几时有"_s, u"明月几时有"_s};
}

void TestFinding::randomPoem()
{
    QFETCH(QList<qint64>, rows);
    QFETCH(QStringList, shown);

    // Next to the reading window's entry, its access key its own.
    const QList<QAction *> entries = m_f.menu().ChaKan->actions();
    QCOMPARE(entries.indexOf(m_f.menu().mRandom), entries.indexOf(m_f.menu().mRead) + 1);
    for (QAction *entry : entries) {
        if (entry != m_f.menu().mRandom)
            QVERIFY(!entry->text().contains(u"&Z"_s));
    }

    m_f.clickNode(u"Au"_s + m_f.libai);
    const QStringList listed = m_f.listed();
    qsizetype next = 0;
    QList<std::pair<qint64, qint64>> asked;
    // The source holds references to locals of this test, so it may be called only while the test
    // runs. Each pick must ask just once, or rows would run out.
    m_f.form->setRandomSource([&](qint64 first, qint64 last) {
        asked.append({first, last});
        return rows.at(next++);
    });
    QList<CatalogueId> signalled;
    connect(m_f.form, &Frmmain::poemShown, this, [&](CatalogueId id) { signalled << id; });

    QStringList seen;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        m_f.menu().mRandom->trigger();
        seen << m_f.form->Text3->toPlainText();
        // One signal for each pick, also when the same poem comes up twice running.
        QCOMPARE(signalled.size(), i + 1);
        QCOMPARE(QString::number(signalled.last()), m_f.form->CurrentPoemId());
    }
    QCOMPARE(seen, shown);
    // Both ends of the range are included: 1 to 4 covers the four poems.
    QCOMPARE(asked, (QList<std::pair<qint64, qint64>>(rows.size(), {1, 4})));
    // As a click in a list: the list and the tree stay as they were.
    QCOMPARE(m_f.listed(), listed);
    QCOMPARE(m_f.form->selectedNodeKey(), u"Au"_s + m_f.libai);
    QVERIFY(fake().messages.isEmpty());
}

void TestFinding::noRandomPoemInAnEmptyCatalogue()
{
    m_f.clickNode(u"Au"_s + m_f.libai);
    m_f.showPoem(1);
    // Deleted straight in the database, so the form still shows a poem that is gone and must keep
    // it when the pick finds none.
    m_f.cat->db().execute(u"DELETE FROM shici"_s);
    const QString before = m_f.form->Text3->toPlainText();
    m_f.menu().mRandom->trigger();
    QCOMPARE(fake().messages.size(), 1);
    QCOMPARE(fake().messages.constFirst().title, u"提示"_s);
    QCOMPARE(fake().messages.constFirst().text, u"诗词库中还没有诗词！"_s);
    QCOMPARE(m_f.form->Text3->toPlainText(), before);
    QCOMPARE(m_f.form->CurrentPoemId(), m_f.jingyesi);
}

void TestFinding::randomAmongTheWellKnown()
{
    // After 随机一首, a choice of its own, off at first.
    const QList<QAction *> entries = m_f.menu().ChaKan->actions();
    QCOMPARE(entries.indexOf(m_f.menu().mWellKnown), entries.indexOf(m_f.menu().mRandom) + 1);
    QVERIFY(m_f.menu().mWellKnown->isCheckable());
    QVERIFY(!m_f.menu().mWellKnown->isChecked());
    for (QAction *entry : entries) {
        if (entry != m_f.menu().mWellKnown)
            QVERIFY(!entry->text().contains(u"&K"_s));
    }

    // The catalogue knows the fame of two poems: 水调歌头, then 春望.
    CatalogueWriter writer(m_f.cat->db());
    // Added in the opposite order to their fame, so the order expected below can come only from
    // the numbers: 9.0 is row 0, 2.0 is row 1.
    writer.addFame(m_f.chunwang, 2.0);
    writer.addFame(m_f.shuidiao, 9.0);
    // The first three rows are for picks among the well-known poems; the last, 3, is for the pick
    // after the choice is off again.
    const QList<qint64> rows {0, 1, 0, 3};
    qsizetype next = 0;
    QList<std::pair<qint64, qint64>> asked;
    m_f.form->setRandomSource([&](qint64 first, qint64 last) {
        asked.append({first, last});
        return rows.at(next++);
    });
    m_f.menu().mWellKnown->trigger();
    QVERIFY(m_f.menu().mWellKnown->isChecked());
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        m_f.menu().mRandom->trigger();
        seen << m_f.form->Text3->toPlainText();
    }
    QCOMPARE(seen, (QStringList {u"明月几时有"_s, u"国破山河在"_s, u"明月几时有"_s}));
    // Here the range counts from 0, so two poems give 0 to 1, while the whole catalogue is asked
    // for from 1.
    QCOMPARE(asked, (QList<std::pair<qint64, qint64>>(3, {0, 1})));

    // Remembered: the menu form made anew has it on.
    FormRegistry::instance().unload(&m_f.menu());
    // A form deleted later goes only when this event is delivered. Forcing it now makes sure the
    // next menu() call gets a new form and not the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_f.menu().mWellKnown->isChecked());

    // Off again: any poem of the catalogue.
    m_f.menu().mWellKnown->trigger();
    m_f.menu().mRandom->trigger();
    QCOMPARE(asked.last(), (std::pair<qint64, qint64>(1, 4)));
    // Row 3 of the whole catalogue is 春望.
    QCOMPARE(m_f.form->Text3->toPlainText(), u"国破山河在"_s);
    QVERIFY(fake().messages.isEmpty());
}

QTEST_MAIN(TestFinding)
#include "tst_finding.moc"
