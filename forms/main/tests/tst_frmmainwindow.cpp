// The main window as a real window on an X server without a window manager:
// its outline on screen, dropping the outline while minimised, and moving it
// by its skin.
#include "chrome/topbt.h"
#include "chrome/transform.h"
#include "main/frmmain.h"
#include "mainwindowfixture.h"
#include "platform/fonts.h"
#include "support/testcatalogue.h"

#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize kDesignSize(633, 450);
constexpr QRgb kMagenta = qRgb(255, 0, 255);

// What the screen shows at a point of the window.
QRgb screenPixel(const QWidget &form, QPoint at)
{
    const QPoint global = form.mapToGlobal(at);
    return form.screen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixel(0, 0) & RGB_MASK;
}

} // namespace

class TestFrmmainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void outlineOnScreen();
    void minimisedWindowIsAPlainRectangle_data();
    void minimisedWindowIsAPlainRectangle();
    void dragOnTheSkinMovesTheWindow_data();
    void dragOnTheSkinMovesTheWindow();
    void pressOnAControlDoesNotMove_data();
    void pressOnAControlDoesNotMove();

private:
    // Presses at at, moves the pointer by offset and releases there.
    void drag(QPoint at, QPoint offset);
    QPoint origin() const { return m_fixture.form->mapToGlobal(QPoint(0, 0)); }

    MainWindowFixture m_fixture;
};

void TestFrmmainWindow::initTestCase()
{
    Fonts::install();
}

void TestFrmmainWindow::init()
{
    m_fixture.setUp();
}

void TestFrmmainWindow::cleanup()
{
    m_fixture.tearDown();
}

void TestFrmmainWindow::outlineOnScreen()
{
    QCOMPARE(m_fixture.form->size(), kDesignSize);
    QVERIFY(m_fixture.form->Skin->Transparent());
    QCOMPARE(m_fixture.form->mask(), cornerCutShape(kDesignSize));
    // The first showing centres the window on the screen.
    QCOMPARE(m_fixture.form->geometry().center(), m_fixture.form->screen()->availableGeometry().center());

    // The cut corners show what lies under the window, the rest the skin.
    const QImage picture = m_fixture.form->Skin->formPicture();
    for (const QPoint cut : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(631, 0), QPoint(632, 0), QPoint(632, 1)})
        QTRY_VERIFY(screenPixel(*m_fixture.form, cut) != (kMagenta & RGB_MASK));
    for (const QPoint kept : {QPoint(2, 0), QPoint(1, 1), QPoint(630, 0), QPoint(631, 1), QPoint(0, 449), QPoint(632, 449)})
        QTRY_COMPARE(screenPixel(*m_fixture.form, kept), picture.pixel(kept) & RGB_MASK);
}

void TestFrmmainWindow::minimisedWindowIsAPlainRectangle_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("minimise button") << true;
    QTest::newRow("window state") << false;
}

void TestFrmmainWindow::minimisedWindowIsAPlainRectangle()
{
    QFETCH(bool, byButton);
    // No window manager runs here to iconify the window: what can be seen is
    // the state change reaching the layout, not the window leaving the screen.
    if (byButton)
        QTest::mouseClick(m_fixture.form->TopBt3, Qt::LeftButton);
    else
        m_fixture.form->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(m_fixture.form->isMinimized());
    QVERIFY(!m_fixture.form->Skin->Transparent());
    QVERIFY(m_fixture.form->mask().isEmpty());
    // Without the shape, a press on the skin no longer moves the window.
    const QPoint before = origin();
    drag(QPoint(300, 20), QPoint(40, 30));
    QCOMPARE(origin(), before);

    m_fixture.form->setWindowState(Qt::WindowNoState);
    QTRY_VERIFY(!m_fixture.form->isMinimized());
    QVERIFY(m_fixture.form->Skin->Transparent());
    QCOMPARE(m_fixture.form->mask(), cornerCutShape(kDesignSize));
    QCOMPARE(m_fixture.form->size(), kDesignSize);
}

void TestFrmmainWindow::drag(QPoint at, QPoint offset)
{
    QWindow *window = m_fixture.form->windowHandle();
    const QPoint target = origin() + at + offset;
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseMove(window, m_fixture.form->mapFromGlobal(target));
    QCoreApplication::processEvents();
    if (!m_fixture.form)
        return;
    QTest::mouseRelease(window, Qt::LeftButton, {}, m_fixture.form->mapFromGlobal(target));
    QCoreApplication::processEvents();
}

void TestFrmmainWindow::dragOnTheSkinMovesTheWindow_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::newRow("title band") << QPoint(300, 20);
    QTest::newRow("between the menu buttons and the search row") << QPoint(400, 50);
    QTest::newRow("between the tree and the list") << QPoint(164, 200);
    QTest::newRow("under the panels") << QPoint(300, 415);
}

void TestFrmmainWindow::dragOnTheSkinMovesTheWindow()
{
    QFETCH(QPoint, at);
    QCOMPARE(m_fixture.form->childAt(at), nullptr);
    const QPoint offset(45, 35);
    const QPoint before = origin();
    drag(at, offset);
    QTRY_COMPARE(origin(), before + offset);
    // Still shaped after the move.
    QCOMPARE(m_fixture.form->mask(), cornerCutShape(kDesignSize));
}

void TestFrmmainWindow::pressOnAControlDoesNotMove_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPoint>("at"); // in the control; (-1, -1) for its centre
    QTest::newRow("caption label") << u"LabCaption"_s << QPoint(-1, -1);
    QTest::newRow("home page label") << u"Label1"_s << QPoint(-1, -1);
    QTest::newRow("panel, bare") << u"Box4"_s << QPoint(20, 12);
    QTest::newRow("tree") << u"TreeV"_s << QPoint(-1, -1);
    QTest::newRow("list") << u"ListView1"_s << QPoint(-1, -1);
    QTest::newRow("poem box") << u"Text2"_s << QPoint(-1, -1);
    QTest::newRow("minimise button") << u"TopBt3"_s << QPoint(-1, -1);
    QTest::newRow("disabled maximise button") << u"TopBt2"_s << QPoint(-1, -1);
    QTest::newRow("menu button") << u"FlatCmd4"_s << QPoint(-1, -1);
    QTest::newRow("status bar") << u"Sta"_s << QPoint(-1, -1);
}

void TestFrmmainWindow::pressOnAControlDoesNotMove()
{
    QFETCH(QString, control);
    QFETCH(QPoint, at);
    const auto *target = m_fixture.form->findChild<QWidget *>(control);
    QVERIFY(target);
    if (at == QPoint(-1, -1))
        at = target->rect().center();
    const QPoint inForm = target->mapTo(m_fixture.form.data(), at);
    const QWidget *hit = m_fixture.form->childAt(inForm);
    QVERIFY(hit == target || target->isAncestorOf(hit));

    const QPoint before = origin();
    drag(inForm, QPoint(40, 30));
    QVERIFY(m_fixture.form);
    QCOMPARE(origin(), before);
    QVERIFY(!m_fixture.form->isMinimized());
}

QTEST_MAIN(TestFrmmainWindow)
#include "tst_frmmainwindow.moc"
