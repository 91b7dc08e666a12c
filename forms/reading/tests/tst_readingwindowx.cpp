// The reading window on a real X server: opened from the main window's key
// and from its view menu as a window of its own, painted, and following the
// poem the main window steps to.
#include "commandstesting/commandsfixture.h"
#include "reading/readingwindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTimer>

class TestReadingWindowX : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensAndFollows();
    void printPreview();

private:
    QTemporaryDir config;
    CommandsFixture fixture;
};

void TestReadingWindowX::initTestCase()
{
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

void TestReadingWindowX::init()
{
    fixture.setUp(CommandsFixture::Platform::Real);
    fixture.clickNode(QStringLiteral("Au") + fixture.libai);
    fixture.showPoem(1);
}

void TestReadingWindowX::cleanup()
{
    fixture.tearDown();
}

void TestReadingWindowX::opensAndFollows()
{
    fixture.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fixture.form));
    QTest::keyClick(fixture.form, Qt::Key_F11);
    ReadingWindow *window = ReadingWindow::instance();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // An ordinary window of the desktop, framed and resizable.
    QVERIFY(window->isWindow());
    QVERIFY(!(window->windowFlags() & Qt::FramelessWindowHint));
    QVERIFY(window->minimumSize() != window->maximumSize());
    QVERIFY(window->shownText().startsWith(QStringLiteral("静夜思")));

    // The page is painted: ink on paper where the first column stands.
    const QImage page = window->Page->grab().toImage();
    const QRect column = window->layout().cells().constFirst().box.toAlignedRect().translated(
        qRound(window->Page->width() - window->layout().size().width()), 0);
    bool ink = false;
    for (int y = column.top(); y < column.bottom() && !ink; ++y) {
        for (int x = column.left(); x < column.right() && !ink; ++x)
            ink = qGray(page.pixel(x, y)) < 128;
    }
    QVERIFY(ink);

    // The main window steps on; the reading window follows.
    fixture.form->ShowNextPoem();
    QVERIFY(window->shownText().startsWith(QStringLiteral("将进酒")));
    // Its own key steps back.
    window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window);
    QTest::keyClick(window, Qt::Key_PageUp, Qt::ControlModifier);
    QVERIFY(window->shownText().startsWith(QStringLiteral("静夜思")));
    QCOMPARE(fixture.listed(), QStringList({QStringLiteral("[静夜思]"), QStringLiteral("将进酒")}));

    // The menu entry brings the same window back.
    fixture.menu().mRead->trigger();
    QCOMPARE(ReadingWindow::instance(), window);
}

void TestReadingWindowX::printPreview()
{
    fixture.menu().mRead->trigger();
    ReadingWindow *window = ReadingWindow::instance();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The desktop's preview, painted with the poem's pages, then closed as
    // the user closes it.
    int pages = -1;
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [&pages, poll] {
        for (QWidget *shown : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(shown);
            auto *preview = dialog ? dialog->findChild<QPrintPreviewWidget *>() : nullptr;
            if (dialog && dialog->isVisible() && preview && preview->pageCount() > 0) {
                poll->stop();
                pages = preview->pageCount();
                dialog->reject();
                return;
            }
        }
    });
    poll->start(20);
    window->PrintPreview->trigger();
    delete poll;
    QCOMPARE(pages, 1);
}

QTEST_MAIN(TestReadingWindowX)
#include "tst_readingwindowx.moc"
