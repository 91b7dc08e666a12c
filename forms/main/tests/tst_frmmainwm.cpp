// The main window under a real window manager (openbox), driven through the
// X server as a person would with xdotool: the window manager may neither
// resize nor maximise it, and only a drag on its surface moves it, not a
// click.
#include "main/frmmain.h"
#include "mainwindowfixture.h"
#include "platform/fonts.h"
#include "support/xdesktop.h"

#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize kDesignSize(633, 450);
// A point of the title band that no control covers.
constexpr QPoint kOnTheSkin(300, 20);

// Counts the pointer events that reach the form before anything else sees them.
class PointerEvents : public QObject
{
public:
    int presses = 0;
    int releases = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A press soon after the last click at the same spot comes as a
        // double click; it presses the button all the same.
        presses += event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        releases += event->type() == QEvent::MouseButtonRelease;
        return false;
    }
};

QString at(QPoint point)
{
    return QString::number(point.x()) + QLatin1Char(' ') + QString::number(point.y());
}

} // namespace

class TestFrmmainWm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowManagerIsToldTheSizeIsFixed();
    void userCannotResizeOrMaximise_data();
    void userCannotResizeOrMaximise();
    void clickOnTheSurfaceDoesNotHoldTheWindow();
    void dragOnTheSurfaceMovesTheWindow();

private:
    WId window() const { return m_fixture.form->winId(); }
    // Runs xdotool on the main window: "%W" stands for its id.
    void drive(const QString &commands);
    void roundTrip() { QVERIFY(XDesktop::roundTrip(m_fixture.form->windowHandle())); }
    // Moves the pointer onto the window and waits until the window knows.
    void pointTo(QPoint point);

    MainWindowFixture m_fixture;
    PointerEvents m_pointer;
};

void TestFrmmainWm::initTestCase()
{
    Fonts::install();
}

void TestFrmmainWm::init()
{
    m_fixture.setUp();
    m_fixture.form->installEventFilter(&m_pointer);
    m_pointer.presses = m_pointer.releases = 0;
    // Managed: the window manager has published what the window allows.
    QTRY_VERIFY(XDesktop::xprop(window(), u"_NET_WM_ALLOWED_ACTIONS"_s).contains(u"_NET_WM_ACTION_MOVE"_s));
    drive(u"windowactivate %W"_s);
    QTRY_VERIFY(m_fixture.form->isActiveWindow());
}

void TestFrmmainWm::cleanup()
{
    m_fixture.tearDown();
}

void TestFrmmainWm::drive(const QString &commands)
{
    QString line = commands;
    line.replace(u"%W"_s, QString::number(window()));
    XDesktop::xdotool(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

void TestFrmmainWm::windowManagerIsToldTheSizeIsFixed()
{
    const QString allowed = XDesktop::xprop(window(), u"_NET_WM_ALLOWED_ACTIONS"_s);
    for (const QString &action :
        {u"_NET_WM_ACTION_RESIZE"_s, u"_NET_WM_ACTION_MAXIMIZE_HORZ"_s, u"_NET_WM_ACTION_MAXIMIZE_VERT"_s})
        QVERIFY2(!allowed.contains(action), qPrintable(allowed));
    for (const QString &action : {u"_NET_WM_ACTION_MOVE"_s, u"_NET_WM_ACTION_MINIMIZE"_s})
        QVERIFY2(allowed.contains(action), qPrintable(allowed));
}

void TestFrmmainWm::userCannotResizeOrMaximise_data()
{
    QTest::addColumn<QString>("attempt"); // xdotool commands; empty: a maximise request
    const QPoint inside = QPoint(kDesignSize.width(), kDesignSize.height()) - QPoint(40, 40);
    // The window manager's own resizing: Alt and the right button dragged
    // outwards from near the bottom right corner, paced as a hand would.
    QTest::newRow("Alt + right drag") << u"mousemove --window %W "_s + at(inside)
            + u" keydown Alt_L sleep 0.2 mousedown 3 sleep 0.2 mousemove_relative 10 10 sleep 0.2"_s
            + u" mousemove_relative 60 50 sleep 0.2 mouseup 3 keyup Alt_L"_s;
    QTest::newRow("a size asked from outside") << u"windowsize %W 760 560"_s;
    QTest::newRow("maximise request") << QString();
}

void TestFrmmainWm::userCannotResizeOrMaximise()
{
    QFETCH(QString, attempt);
    const QRect before = XDesktop::geometry(window());
    QCOMPARE(before.size(), kDesignSize);
    if (attempt.isEmpty())
        m_fixture.form->showMaximized();
    else
        drive(attempt);
    roundTrip();

    QCOMPARE(XDesktop::geometry(window()), before);
    QVERIFY(!XDesktop::xprop(window(), u"_NET_WM_STATE"_s).contains(u"MAXIMIZED"_s));
    QCOMPARE(m_fixture.form->size(), kDesignSize);
}

void TestFrmmainWm::pointTo(QPoint point)
{
    drive(u"mousemove --window %W "_s + at(point));
    QTRY_VERIFY(m_fixture.form->underMouse());
}

void TestFrmmainWm::clickOnTheSurfaceDoesNotHoldTheWindow()
{
    const QRect before = XDesktop::geometry(window());
    pointTo(kOnTheSkin);
    drive(u"click 1"_s);
    QTRY_VERIFY(m_pointer.releases > 0);
    // Whatever the window asked of the window manager has been answered;
    // then the pointer moves on with no button held.
    roundTrip();
    drive(u"mousemove_relative 80 60"_s);
    roundTrip();
    QCOMPARE(XDesktop::geometry(window()), before);
}

void TestFrmmainWm::dragOnTheSurfaceMovesTheWindow()
{
    const QRect before = XDesktop::geometry(window());
    pointTo(kOnTheSkin);
    drive(u"mousedown 1"_s);
    QTRY_COMPARE(m_pointer.presses, 1);
    // Past the drag distance with the button held, the window follows the
    // pointer, the press point staying under it.
    drive(u"mousemove_relative 40 30"_s);
    QTRY_COMPARE(XDesktop::geometry(window()).topLeft(), before.topLeft() + QPoint(40, 30));
    drive(u"mousemove_relative 20 10 mouseup 1"_s);
    QTRY_COMPARE(XDesktop::geometry(window()).topLeft(), before.topLeft() + QPoint(60, 40));
    // Once the button is up the window stays where it was put.
    drive(u"mousemove_relative 50 50"_s);
    roundTrip();
    QCOMPARE(XDesktop::geometry(window()).topLeft(), before.topLeft() + QPoint(60, 40));
}

QTEST_MAIN(TestFrmmainWm)
#include "tst_frmmainwm.moc"
