// Where the reader was comes back at the next start: the window is closed as
// the program closes it, a new one made on the same catalogue, and its state
// compared with the old one's. What the catalogue no longer holds starts as
// an ordinary start does.
#include "buttons/xpcommand.h"
#include "chrome/topbt.h"
#include "commands/favourites.h"
#include "main/frmmain.h"
#include "main/poemlistview.h"
#include "main/session.h"
#include "platform/fonts.h"
#include "platform/formregistry.h"
#include "store/cataloguestore.h"
#include "support/fakeplatform.h"
#include "support/testcatalogue.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Poem ids compared element by element: QList's own == hands memcmp a null
// pointer when one of two empty lists has storage and the other none, which
// the sanitizer build stops on.
struct PoemIds : QList<CatalogueId>
{
    // Hides QList's operator for this type, so the defaulted comparison in Shown picks it up.
    // Lengths count as well as elements: [1,2] and [1,2,3] differ, and two empty lists are equal
    // whatever their storage.
    bool operator==(const PoemIds &other) const { return std::ranges::equal(*this, other); }
};

// All that a reader sees of the window's state, and what the commands act on.
struct Shown
{
    QString node;
    QString author;
    QString poem;
    QString biography;
    QString text;
    QString notes;
    PoemIds list;
    int selected = 0;
    QString searchText;
    int searchMode = 0;
    bool favourite = false;

    // Compares member by member, and != follows from it. A new field joins the comparison by
    // itself, but must also be filled in shown() and printed in describe().
    bool operator==(const Shown &) const = default;
};

// Reads everything into values, so the result can still be compared after the window it came from
// is destroyed.
Shown shown(Frmmain &form)
{
    Shown s;
    s.node = form.selectedNodeKey();
    s.author = form.CurrentAuthorId();
    s.poem = form.CurrentPoemId();
    s.biography = form.Text2->toPlainText();
    s.text = form.Text3->toPlainText();
    s.notes = form.Text4->toPlainText();
    for (int row = 0; row < form.ListView1->listCount(); ++row)
        s.list << form.ListView1->poems()->idAt(row);
    s.selected = form.ListView1->selectedIndex();
    s.searchText = form.Text1->text();
    s.searchMode = form.Combo1->currentIndex();
    s.favourite = form.favouriteOffer()->isFavourite();
    return s;
}

// The first arg() call fills %1 to %7 in one pass; each later call fills the lowest marker left,
// so their order must stay selected, search text, mode, favourite. The string is made with qstrdup
// because Qt Test frees it with delete[].
char *describe(const Shown &s)
{
    QStringList ids;
    for (CatalogueId id : s.list)
        ids << QString::number(id);
    return qstrdup(
        qPrintable(QStringLiteral("node %1, author %2, poem %3, view [%4|%5|%6], list [%7] at %8, search %9/%10, fav %11")
                       .arg(s.node, s.author, s.poem, s.biography, s.text, s.notes, ids.join(QLatin1Char(',')))
                       .arg(s.selected)
                       .arg(s.searchText)
                       .arg(s.searchMode)
                       .arg(s.favourite)));
}

} // namespace

namespace QTest {
// QCOMPARE finds this specialisation to print both sides when two states differ. It has to stand
// before the first comparison of a Shown.
template<> char *toString(const Shown &s)
{
    return describe(s);
}
} // namespace QTest

// Qt Test runs init() and cleanup() around each data row, so every row has its own catalogue, fake
// platform and emptied settings. Within a row, only the settings and the catalogue carry state
// from one window to the next.
class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everythingComesBack_data();
    void everythingComesBack();
    void whatIsGoneStartsAsToday_data();
    void whatIsGoneStartsAsToday();
    void placeComesBackOnlyOnAScreen_data();
    void placeComesBackOnlyOnAScreen();

private:
    // Goes through the data table as a plain int and is cast back in the test, so the type needs
    // no metatype of its own.
    enum Steps { AuthorPoem, SearchHit, FavouriteList, AuthorAfterPoem, EraAfterPoem };
    // A new main window as the program starts it, remembering.
    Frmmain *start();
    // Closes the window as its close button does.
    void close();
    void clickNode(const QString &key);
    void search(int mode, const QString &text);
    void run(Steps steps);

    QTemporaryDir m_config;
    std::unique_ptr<FakePlatformScope> m_fake;
    std::unique_ptr<TestCatalogue> m_cat;
    // Watches the window without owning it: it turns null when the window is destroyed, which is
    // what close() waits for.
    QPointer<Frmmain> m_form;
    QString m_song, m_libai, m_dufu, m_sushi;
    QString m_jingyesi, m_jiangjinjiu, m_yuexia, m_yueye, m_shuidiao;
};

void TestSession::initTestCase()
{
    // Before the first settings object: never the real user's file.
    QVERIFY(m_config.isValid());
    // On Unix QSettings keeps user files under this directory. One directory serves the whole run,
    // so what a row stores would reach the next if init() did not clear it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    Fonts::install();
}

void TestSession::init()
{
    // Without this the first start() of a row would restore what the row before it saved, and the
    // state taken as fresh would not be an ordinary start's.
    QSettings(QStringLiteral("yinmoxuan"), QStringLiteral("yinmoxuan")).clear();
    m_fake = std::make_unique<FakePlatformScope>();
    m_cat = std::make_unique<TestCatalogue>();
    const QString tang = m_cat->addEra(QStringLiteral("唐"));
    m_song = m_cat->addEra(QStringLiteral("宋"));
    m_libai = m_cat->addAuthor(QStringLiteral("李白"), tang, QStringLiteral("字太白"));
    m_dufu = m_cat->addAuthor(QStringLiteral("杜甫"), tang, QStringLiteral("字子美"));
    m_sushi = m_cat->addAuthor(QStringLiteral("苏轼"), m_song, QStringLiteral("字子瞻"));
    // The last argument is the favourite mark. Only 将进酒 and 月夜 have "1", which gives the two
    // entries that the favourites row expects.
    m_jingyesi = m_cat->addPoem(
        m_libai, QStringLiteral("静夜思"), QStringLiteral("床前明月光"), QStringLiteral("五言"), QStringLiteral("0"));
    m_jiangjinjiu = m_cat->addPoem(m_libai, QStringLiteral("将进酒"), QStringLiteral("君不见"), QString(), QStringLiteral("1"));
    m_yuexia = m_cat->addPoem(m_libai, QStringLiteral("月下独酌"), QStringLiteral("花间一壶酒"), QString(), QStringLiteral("0"));
    m_yueye = m_cat->addPoem(
        m_dufu, QStringLiteral("月夜"), QStringLiteral("今夜鄜州月"), QStringLiteral("五律"), QStringLiteral("1"));
    m_shuidiao
        = m_cat->addPoem(m_sushi, QStringLiteral("水调歌头"), QStringLiteral("明月几时有"), QString(), QStringLiteral("0"));
    m_cat->install();
}

void TestSession::cleanup()
{
    // The window goes before the catalogue and the fake platform it was running on. A test that
    // failed early may leave it open; after a close() the pointer is null and the delete does
    // nothing.
    delete m_form;
    m_cat.reset();
    m_fake.reset();
}

// Callers read state and place as soon as this returns, without waiting for events, so whatever is
// restored must be there by then.
Frmmain *TestSession::start()
{
    m_form = new Frmmain;
    Session::attach(*m_form);
    m_form->show();
    return m_form;
}

void TestSession::close()
{
    QVERIFY(m_form);
    m_form->TopBt1->Click();
    // Runs the event loop until the window is really gone. The next start() must not come earlier,
    // or two windows would share the settings.
    QTRY_VERIFY(!m_form);
}

void TestSession::clickNode(const QString &key)
{
    QTreeWidgetItem *node = m_form->nodeByKey(key);
    QVERIFY2(node, qPrintable(key));
    // The rectangle taken below is in viewport coordinates, so a node scrolled out of sight would
    // put the click outside the viewport.
    m_form->TreeV->scrollToItem(node);
    QTest::mouseClick(m_form->TreeV->viewport(), Qt::LeftButton, {}, m_form->TreeV->visualItemRect(node).center());
}

void TestSession::search(int mode, const QString &text)
{
    m_form->Combo1->setCurrentIndex(mode);
    m_form->Text1->setText(text);
    QTest::mouseClick(m_form->XpCommand1, Qt::LeftButton);
}

// Every path first makes 将进酒 the current poem, the second of 李白's three, so each case starts from
// a state that an ordinary start does not have.
void TestSession::run(Steps steps)
{
    clickNode(QStringLiteral("Au") + m_libai);
    m_form->ShowNextPoem(); // 将进酒, a favourite
    switch (steps) {
    case AuthorPoem:
        break;
    case SearchHit:
        // Two titles hold 月, 月下独酌 and 月夜. The texts of 静夜思 and 水调歌头 hold it too, so the two hits
        // expected also show that mode 0 leaves texts out.
        search(0, QStringLiteral("月"));
        m_form->ShowLastPoem(); // 月夜, of another author than the one clicked
        break;
    case FavouriteList:
        Favourites::RefReshFav(*m_form);
        m_form->ShowLastPoem();
        break;
    case AuthorAfterPoem:
        // The view shows the author alone; the poem stays the current one.
        m_form->Text1->setText(QStringLiteral("typed, not searched"));
        m_form->Combo1->setCurrentIndex(3);
        clickNode(QStringLiteral("Au") + m_sushi);
        break;
    case EraAfterPoem:
        // An era's node is current; nothing else changes.
        clickNode(QStringLiteral("Type") + m_song);
        break;
    }
}

void TestSession::everythingComesBack_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("poem");
    QTest::addColumn<int>("listed");

    QTest::newRow("an author's poems, the second shown") << int(AuthorPoem) << QStringLiteral("将进酒") << 3;
    QTest::newRow("search hits, the last shown") << int(SearchHit) << QStringLiteral("月夜") << 2;
    QTest::newRow("favourites, the last shown") << int(FavouriteList) << QStringLiteral("月夜") << 2;
    // The list is 苏轼's single poem while the current poem is still 李白's: list and poem must be
    // restored independently of each other.
    QTest::newRow("an author clicked after a poem") << int(AuthorAfterPoem) << QStringLiteral("将进酒") << 1;
    QTest::newRow("an era clicked after a poem") << int(EraAfterPoem) << QStringLiteral("将进酒") << 3;
}

void TestSession::everythingComesBack()
{
    QFETCH(int, steps);
    QFETCH(QString, poem);
    QFETCH(int, listed);

    const Shown fresh = shown(*start());
    run(Steps(steps));
    const Shown before = shown(*m_form);
    // Guards the test itself: if the steps changed nothing, a program that restores nothing would
    // pass.
    QVERIFY(before != fresh);
    QCOMPARE(before.list.size(), listed);
    const QPoint place = m_form->pos() + QPoint(37, 23);
    m_form->move(place);
    // Counted before closing, so a message box at the close or at either side of the restart would
    // show up in the comparison.
    const qsizetype messages = (*m_fake)->messages.size();
    close();

    start();
    QCOMPARE(shown(*m_form), before);
    QCOMPARE(m_form->pos(), place);
    // An author's node hangs under its era, which must be open for the selection to be seen. A
    // node without a parent is passed over.
    if (QTreeWidgetItem *era = m_form->nodeByKey(before.node)->parent())
        QVERIFY(era->isExpanded());
    QCOMPARE(CatalogueStore::readPoem(CatalogueStore::idFromText(m_form->CurrentPoemId()))->title, poem);
    // Quietly: no box at the start.
    QCOMPARE((*m_fake)->messages.size(), messages);

    // And once more: a start that changed nothing keeps it for the next.
    close();
    // No steps are run before this second restart, so it fails if closing saves only what the
    // reader changed in that session.
    start();
    QCOMPARE(shown(*m_form), before);
}

void TestSession::whatIsGoneStartsAsToday_data()
{
    QTest::addColumn<int>("gone");
    QTest::newRow("the poem shown") << 0;
    QTest::newRow("the author clicked, with the poem") << 1;
    QTest::newRow("every favourite") << 2;
    QTest::newRow("another catalogue") << 3;
    QTest::newRow("nonsense in the settings") << 4;
}

void TestSession::whatIsGoneStartsAsToday()
{
    QFETCH(int, gone);

    const Shown fresh = shown(*start());
    run(gone == 2 ? FavouriteList : AuthorPoem);
    const Shown before = shown(*m_form);
    const QPoint centred = m_form->pos();
    m_form->move(centred + QPoint(10, 10));
    const qsizetype messages = (*m_fake)->messages.size();
    close();

    // Rows are removed only after the window has closed, so the saved state still names them. Each
    // case then edits the expectation from the fresh state or from the one before closing.
    Shown expected = fresh;
    switch (gone) {
    case 0:
        QVERIFY(CatalogueStore::deletePoem(before.poem.toLongLong()));
        // The author's list without the poem, no poem in the view.
        expected = before;
        expected.poem.clear();
        expected.text.clear();
        expected.notes.clear();
        expected.biography.clear();
        // Of 李白's three poems 静夜思 and 月下独酌 are left, and the selection is expected at 1 in the
        // shortened list.
        expected.list.removeAll(before.poem.toLongLong());
        expected.selected = 1;
        expected.favourite = fresh.favourite;
        break;
    case 1:
        CatalogueStore::deleteAuthor(m_libai.toLongLong());
        expected.searchText = before.searchText;
        break;
    case 2:
        for (const CatalogueId id : CatalogueStore::favouriteIds())
            QVERIFY(CatalogueStore::setFavourite(id, false));
        // The poem shown and its author stay; the list is gone.
        expected = before;
        expected.list.clear();
        expected.selected = 0;
        expected.favourite = false;
        break;
    case 3: {
        m_cat = std::make_unique<TestCatalogue>();
        const QString era = m_cat->addEra(QStringLiteral("宋"));
        m_cat->addPoem(m_cat->addAuthor(QStringLiteral("x"), era), QStringLiteral("y"));
        m_cat->install();
        break;
    }
    case 4: {
        QSettings stored(QStringLiteral("yinmoxuan"), QStringLiteral("yinmoxuan"));
        stored.beginGroup(Session::kGroup);
        for (const QString &key : stored.childKeys()) {
            // The catalogue's own key is kept, so the other values are turned down for what they
            // are and not because the catalogue seems to be another.
            if (key != QStringLiteral("catalogue"))
                stored.setValue(key, key == QStringLiteral("searchMode") ? QVariant(9) : QVariant(QStringLiteral("-x")));
        }
        // Any string is a valid search text, so this one nonsense value does come back; mode 9
        // does not.
        expected.searchText = QStringLiteral("-x");
        break;
    }
    }

    start();
    QCOMPARE(shown(*m_form), expected);
    // The place needs no catalogue row: only another catalogue or nonsense
    // leaves the window at the centre.
    QCOMPARE(m_form->pos(), gone >= 3 ? centred : centred + QPoint(10, 10));
    QCOMPARE((*m_fake)->messages.size(), messages);
}

void TestSession::placeComesBackOnlyOnAScreen_data()
{
    QTest::addColumn<QPoint>("offset"); // from the screen's top left
    QTest::addColumn<bool>("used");

    // With a width of 633, the second row starts at -483 and leaves 150 pixels on the screen,
    // which is enough; the third starts at -583 and leaves 50, which is not.
    const QSize size(633, 450);
    QTest::newRow("inside") << QPoint(20, 30) << true;
    QTest::newRow("mostly off to the left") << QPoint(-size.width() + 150, 30) << true;
    QTest::newRow("all but a corner off to the left") << QPoint(-size.width() + 50, 30) << false;
    QTest::newRow("title band above the screen") << QPoint(20, -15) << false;
    QTest::newRow("far away") << QPoint(20000, 20000) << false;
}

void TestSession::placeComesBackOnlyOnAScreen()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, used);

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint saved = screen.topLeft() + offset;
    // The rule is tried alone first, then through a real close and start, so a failure tells
    // whether the rule or its use is wrong.
    QCOMPARE(Session::reachable(saved, QSize(633, 450)), used);

    const QPoint centred = start()->pos();
    // Were the two places equal, the last comparison could not tell a restored window from a
    // centred one.
    QVERIFY(centred != saved);
    m_form->move(saved);
    close();
    start();
    QCOMPARE(m_form->pos(), used ? saved : centred);
}

QTEST_MAIN(TestSession)
#include "tst_session.moc"
