// The main window as a real window on an X server without a window manager:
// its outline on screen, dropping the outline while minimised, and moving it
// by its skin.
#include "fakeplatform.h"
#include "fonts.h"
#include "frmmain.h"
#include "testcatalogue.h"
#include "topbt.h"
#include "transform.h"

#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize kDesignSize(633, 450);
constexpr QRgb kMagenta = qRgb(255, 0, 255);

QRegion cornerCutShape(QSize size)
{
    const int right = size.width() - 1;
    QRegion shape(QRect(QPoint(0, 0), size));
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(right - 1, 0), QPoint(right, 0), QPoint(right, 1)})
        shape -= QRect(p, QSize(1, 1));
    return shape;
}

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
    QPoint origin() const { return m_form->mapToGlobal(QPoint(0, 0)); }

    std::unique_ptr<FakePlatformScope> m_fake;
    std::unique_ptr<TestCatalogue> m_cat;
    QPointer<Frmmain> m_form;
};

void TestFrmmainWindow::initTestCase()
{
    Fonts::install();
}

void TestFrmmainWindow::init()
{
    m_fake = std::make_unique<FakePlatformScope>();
    m_cat = std::make_unique<TestCatalogue>();
    const QString tang = m_cat->addEra(u"唐"_s);
    const QString libai = m_cat->addAuthor(u"李白"_s, tang);
    m_cat->addPoem(libai, u"静夜思"_s, u"床前明月光"_s, u"五言绝句"_s, u"0"_s);
    m_cat->install();
    m_form = new Frmmain;
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
}

void TestFrmmainWindow::cleanup()
{
    delete m_form;
    m_cat.reset();
    m_fake.reset();
}

void TestFrmmainWindow::outlineOnScreen()
{
    QCOMPARE(m_form->size(), kDesignSize);
    QVERIFY(m_form->Skin->Transparent());
    QCOMPARE(m_form->mask(), cornerCutShape(kDesignSize));
    // The first showing centres the window on the screen.
    QCOMPARE(m_form->geometry().center(), m_form->screen()->availableGeometry().center());

    // The cut corners show what lies under the window, the rest the skin.
    const QImage picture = m_form->Skin->formPicture();
    for (const QPoint cut : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(631, 0), QPoint(632, 0), QPoint(632, 1)})
        QTRY_VERIFY(screenPixel(*m_form, cut) != (kMagenta & RGB_MASK));
    for (const QPoint kept : {QPoint(2, 0), QPoint(1, 1), QPoint(630, 0), QPoint(631, 1), QPoint(0, 449), QPoint(632, 449)})
        QTRY_COMPARE(screenPixel(*m_form, kept), picture.pixel(kept) & RGB_MASK);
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
        QTest::mouseClick(m_form->TopBt3, Qt::LeftButton);
    else
        m_form->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(m_form->isMinimized());
    QVERIFY(!m_form->Skin->Transparent());
    QVERIFY(m_form->mask().isEmpty());
    // Without the shape, a press on the skin no longer moves the window.
    const QPoint before = origin();
    drag(QPoint(300, 20), QPoint(40, 30));
    QCOMPARE(origin(), before);

    m_form->setWindowState(Qt::WindowNoState);
    QTRY_VERIFY(!m_form->isMinimized());
    QVERIFY(m_form->Skin->Transparent());
    QCOMPARE(m_form->mask(), cornerCutShape(kDesignSize));
    QCOMPARE(m_form->size(), kDesignSize);
}

void TestFrmmainWindow::drag(QPoint at, QPoint offset)
{
    QWindow *window = m_form->windowHandle();
    const QPoint target = origin() + at + offset;
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseMove(window, m_form->mapFromGlobal(target));
    QCoreApplication::processEvents();
    if (!m_form)
        return;
    QTest::mouseRelease(window, Qt::LeftButton, {}, m_form->mapFromGlobal(target));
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
    QCOMPARE(m_form->childAt(at), nullptr);
    const QPoint offset(45, 35);
    const QPoint before = origin();
    drag(at, offset);
    QTRY_COMPARE(origin(), before + offset);
    // Still shaped after the move.
    QCOMPARE(m_form->mask(), cornerCutShape(kDesignSize));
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
    const auto *target = m_form->findChild<QWidget *>(control);
    QVERIFY(target);
    if (at == QPoint(-1, -1))
        at = target->rect().center();
    const QPoint inForm = target->mapTo(m_form.data(), at);
    const QWidget *hit = m_form->childAt(inForm);
    QVERIFY(hit == target || target->isAncestorOf(hit));

    const QPoint before = origin();
    drag(inForm, QPoint(40, 30));
    QVERIFY(m_form);
    QCOMPARE(origin(), before);
    QVERIFY(!m_form->isMinimized());
}

QTEST_MAIN(TestFrmmainWindow)
#include "tst_frmmainwindow.moc"
