// The reading window as a screen reader meets it on the desktop's
// accessibility bus: the page gives the set poem in the order it is read,
// title, byline, the poem's lines and the notes, and in vertical setting the
// columns from right to left. The reader is the tests' small one on the
// AT-SPI library (atspireader.py); the test's session bus starts the
// accessibility bus.
#include "commandstesting/commandsfixture.h"
#include "platform/fonts.h"
#include "reading/readingwindow.h"
#include "support/atspitree.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using AtspiTree::findNode;

// The text of the set cells in the order the eye takes them on the page:
// vertical setting column by column from the right, each from the top;
// horizontal setting line by line from the top, each from the left.
QString readOffThePage(const PoemLayout &layout)
{
    QList<PoemLayout::Cell> cells = layout.cells();
    const bool vertical = layout.direction() == PoemLayout::Direction::Vertical;
    std::stable_sort(cells.begin(), cells.end(), [vertical](const PoemLayout::Cell &a, const PoemLayout::Cell &b) {
        if (vertical) {
            if (!qFuzzyCompare(a.box.left(), b.box.left()))
                return a.box.left() > b.box.left();
            return a.box.top() < b.box.top();
        }
        if (!qFuzzyCompare(a.box.top(), b.box.top()))
            return a.box.top() < b.box.top();
        return a.box.left() < b.box.left();
    });
    QString text;
    for (const PoemLayout::Cell &cell : std::as_const(cells))
        text += cell.text;
    return text;
}

} // namespace

class TestReadingAccessible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageReadsInReadingOrder_data();
    void pageReadsInReadingOrder();

private:
    // The page's node as the reader finds it, once its description is the
    // one expected; the last one read when it never is.
    QJsonObject readPage(const QString &expected);

    QTemporaryDir config;
    CommandsFixture fixture;
};

void TestReadingAccessible::initTestCase()
{
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    Fonts::install();
}

void TestReadingAccessible::init()
{
    fixture.setUp(CommandsFixture::Platform::Real);
    fixture.clickNode(u"Au"_s + fixture.libai);
    fixture.showPoem(1);
}

void TestReadingAccessible::cleanup()
{
    fixture.tearDown();
}

QJsonObject TestReadingAccessible::readPage(const QString &expected)
{
    QJsonObject page;
    AtspiTree::read([&](const QJsonObject &tree) {
        page = findNode(tree, [](const QJsonObject &node) { return node.value(u"name"_s) == u"诗词"_s; });
        return page.value(u"description"_s).toString() == expected;
    });
    return page;
}

void TestReadingAccessible::pageReadsInReadingOrder_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::newRow("vertical: columns from the right") << true;
    QTest::newRow("horizontal: lines from the top") << false;
}

void TestReadingAccessible::pageReadsInReadingOrder()
{
    QFETCH(bool, vertical);
    fixture.menu().mRead->trigger();
    ReadingWindow *window = ReadingWindow::instance();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->setDirection(vertical ? PoemLayout::Direction::Vertical : PoemLayout::Direction::Horizontal);

    const QJsonObject page = readPage(window->shownText());
    QVERIFY2(!page.isEmpty(), "the reader found no page named 诗词");
    const QString heard = page.value(u"description"_s).toString();
    QCOMPARE(heard, window->shownText());
    // Title, byline, the poem's lines, the notes: as the page is read.
    QString flat = heard;
    flat.remove(u'\n');
    QCOMPARE(flat, readOffThePage(window->layout()));
    const qsizetype title = heard.indexOf(u"静夜思"_s), byline = heard.indexOf(u"李白"_s), first = heard.indexOf(u"床前明月光"_s),
                    second = heard.indexOf(u"疑是地上霜"_s), notes = heard.indexOf(u"五言绝句"_s);
    QVERIFY(title >= 0);
    QVERIFY(title < byline && byline < first && first < second && second < notes);

    // The next poem is read out in its turn.
    window->Next->trigger();
    const QJsonObject next = readPage(window->shownText());
    QCOMPARE(next.value(u"description"_s).toString(), window->shownText());
    QVERIFY(window->shownText().startsWith(u"将进酒"_s));
}

QTEST_MAIN(TestReadingAccessible)
#include "tst_readingaccessible.moc"
