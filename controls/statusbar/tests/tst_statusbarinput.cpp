/*
 * Sends mouse, move and help events to a status bar and checks what comes out: the panel numbers
 * its signals carry, its tool tip, its cursor and the size of its window. setUp gives a bar three
 * panels with known edges. A Spies object built after it records the signals from then on, so the
 * click tests build the bar, attach the spies, send events and then compare lists of panel
 * numbers. Two tests show a form around the bar; in the others the bar stays hidden and gets its
 * events directly.
 */
#include "platform/fonts.h"
#include "statusbar/xpdovanstatusbar.h"
#include "statusbartesting.h"

#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace Qt::StringLiterals;
using namespace StatusBarTesting;

namespace {

// The points in the tests are worked out from this size. At 300 wide the three panels of setUp
// leave 240 to 299 as plain bar, and at 25 high a panel takes hits in rows 5 to 20.
constexpr int kW = 300;
constexpr int kH = 25;

// Panels 1 and 2 enabled, 3 disabled: x 0-99, 100-179, 180-239.
void setUp(xpDovanStatusBar &bar, bool gripper = false)
{
    bar.setObjectName(u"Sta"_s);
    bar.setFont(Fonts::songTi(9));
    bar.resize(kW, kH);
    bar.setShowGripper(gripper);
    bar.AddPanel(100, u"one"_s, u"first tip"_s, true);
    bar.AddPanel(80, u"two"_s, u"second tip"_s, true);
    // The disabled panel still takes up its 60 pixels and its number, so it must stay third for
    // the points below to hold.
    bar.AddPanel(60, u"three"_s, u"third tip"_s, false);
}

// The signals of one bar, read as the panel numbers they carried.
struct Spies
{
    // A QSignalSpy records from its construction on, so anything raised while setUp fills the bar
    // is not counted.
    explicit Spies(xpDovanStatusBar &bar)
        : down(&bar, &xpDovanStatusBar::MouseDownInPanel)
        , click(&bar, &xpDovanStatusBar::Click)
        , doubleClick(&bar, &xpDovanStatusBar::DblClick)
    {
    }

    // Takes the first argument of each recorded emission, in the order raised. An empty list means
    // the signal never came, so one comparison checks both the count and the numbers. The signal
    // must carry at least one argument, because at(0) does not check for that.
    static QList<int> numbers(const QSignalSpy &spy)
    {
        QList<int> result;
        for (const QList<QVariant> &arguments : spy)
            result << arguments.at(0).toInt();
        return result;
    }

    QSignalSpy down;
    QSignalSpy click;
    QSignalSpy doubleClick;
};

// The order in which Qt delivers a double click.
void doubleClickAt(QWidget *bar, QPoint point)
{
    // A release names the left button as the one that changed and no button as still held, as
    // QMouseEvent has it.
    sendMouse(bar, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
    sendMouse(bar, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
    sendMouse(bar, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the test of the same name, which then runs once per row with a new bar.
class TestStatusBarInput : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the fonts are installed before setUp asks for one.
    void initTestCase() { Fonts::install(); }

    void clickHitsPanelInsideItsHitRectangle_data();
    void clickHitsPanelInsideItsHitRectangle();
    void layoutWritesPanelClientFields();
    void clickReportsThePressedPanel();
    void releaseOutsideTheBarIsNoClick();
    void rightButtonRaisesNothing();
    void panelDisabledBeforeReleaseIsNoClick();
    void doubleClickRaisesDblClickOnce_data();
    void doubleClickRaisesDblClickOnce();
    void barWithoutPanelsRaisesNothing();

    void toolTipFollowsThePointer();
    void toolTipEventShowsThePanelTip();
    void gripperShowsDiagonalPointer();
    void gripperResizesTheWindow();
    void gripperOfABarWithoutWindowDoesNothing();
};

void TestStatusBarInput::clickHitsPanelInsideItsHitRectangle_data()
{
    // Each row gives a point and the panel that must answer, 0 meaning none. A panel takes hits
    // from two pixels inside its left edge to two inside its right: the first spans 0 to 99 and
    // answers from 2 to 97, the second spans 100 to 179 and answers from 102.
    QTest::addColumn<bool>("gripper");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("panel");
    QTest::newRow("first, top-left corner") << false << QPoint(2, 5) << 1;
    QTest::newRow("first, left strip") << false << QPoint(1, 10) << 0;
    QTest::newRow("first, last column") << false << QPoint(97, 10) << 1;
    QTest::newRow("first, right strip") << false << QPoint(98, 10) << 0;
    QTest::newRow("second, left separator") << false << QPoint(100, 10) << 0;
    QTest::newRow("second, left strip") << false << QPoint(101, 10) << 0;
    QTest::newRow("second, first column") << false << QPoint(102, 10) << 2;
    QTest::newRow("above row 5") << false << QPoint(50, 4) << 0;
    // Hits start at row 5 and cover kH - 9 = 16 rows, so row 20 is the last and row 21 misses.
    QTest::newRow("last row, H - 5") << false << QPoint(50, kH - 5) << 1;
    QTest::newRow("row H - 4") << false << QPoint(50, kH - 4) << 0;
    QTest::newRow("disabled third") << false << QPoint(200, 10) << 0;
    QTest::newRow("fourth, left strip") << false << QPoint(241, 10) << 0;
    QTest::newRow("fourth, without gripper") << false << QPoint(kW - 10, 12) << 4;
    // The gripper covers the 15 by 15 corner that starts at (285, 10) and wins over the panel
    // beneath it. Column 284 and row 9 lie just outside, so panel 4 answers there.
    QTest::newRow("gripper's top-left pixel") << true << QPoint(kW - 15, kH - 15) << 0;
    QTest::newRow("wide panel under the gripper") << true << QPoint(kW - 10, 12) << 0;
    QTest::newRow("wide panel left of the gripper") << true << QPoint(kW - 16, 12) << 4;
    QTest::newRow("wide panel above the gripper") << true << QPoint(kW - 10, 9) << 4;
}

void TestStatusBarInput::clickHitsPanelInsideItsHitRectangle()
{
    QFETCH(bool, gripper);
    QFETCH(QPoint, point);
    QFETCH(int, panel);

    xpDovanStatusBar bar;
    setUp(bar, gripper);
    // This must follow setUp to become panel 4. The enabled argument is left out, and the rows
    // that expect 4 rely on a panel being enabled by default.
    bar.AddPanel(200, u"wide"_s); // 240 to 439, beyond the bar's edge
    Spies spies(bar);
    // Press and release fall on the same point, so MouseDownInPanel and Click must name the same
    // panel or both stay silent.
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, point);

    const QList<int> expected = panel ? QList<int> {panel} : QList<int> {};
    QCOMPARE(Spies::numbers(spies.down), expected);
    QCOMPARE(Spies::numbers(spies.click), expected);
    QCOMPARE(spies.doubleClick.count(), 0);
}

void TestStatusBarInput::layoutWritesPanelClientFields()
{
    xpDovanStatusBar bar;
    setUp(bar);
    bar.resize(kW, 31);
    // The bar is hidden here, and Qt holds back the resize event of a hidden widget until it is
    // shown, so the fields must be right without one. ClientHeight is the bar's height less 4,
    // here 31 - 4 = 27, while the hit rectangle is 31 - 9 = 22 high.
    QCOMPARE(bar.Panel(2).ClientLeft, 100);
    QCOMPARE(bar.Panel(2).ClientTop, 5);
    QCOMPARE(bar.Panel(2).ClientHeight, 27);
    QCOMPARE(bar.Panel(3).ClientLeft, 180);
    QCOMPARE(bar.HitRect(3), QRect(182, 5, 56, 22));

    // Narrowing the first panel from 100 to 40 moves the ones after it. The second keeps its width
    // of 80, so its hit rectangle starts at 40 + 2 and is 80 - 4 = 76 wide.
    bar.setPanelWidth(1, 40);
    QCOMPARE(bar.Panel(2).ClientLeft, 40);
    QCOMPARE(bar.HitRect(2), QRect(42, 5, 76, 22));
}

void TestStatusBarInput::clickReportsThePressedPanel()
{
    xpDovanStatusBar bar;
    setUp(bar);
    Spies spies(bar);
    // Pressed on the first, released on the second: the press decides.
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(50, 12));
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(150, 12));
    QCOMPARE(Spies::numbers(spies.down), QList<int> {1});
    QCOMPARE(Spies::numbers(spies.click), QList<int> {1});

    // A press in the strip between panels clears the pressed panel.
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(99, 12));
    // The release lands on panel 1, yet the list keeps just the click from before: a release
    // without a pressed panel raises nothing.
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(50, 12));
    QCOMPARE(Spies::numbers(spies.click), QList<int> {1});
}

void TestStatusBarInput::releaseOutsideTheBarIsNoClick()
{
    xpDovanStatusBar bar;
    setUp(bar);
    Spies spies(bar);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(50, 12));
    // Column 50 belongs to the first panel, so it is row 40, below the bar's 25 rows, that makes
    // this a miss. The signal already raised by the press stays.
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
    QCOMPARE(Spies::numbers(spies.down), QList<int> {1});
    QCOMPARE(spies.click.count(), 0);
}

void TestStatusBarInput::rightButtonRaisesNothing()
{
    xpDovanStatusBar bar;
    setUp(bar);
    Spies spies(bar);
    QTest::mouseClick(&bar, Qt::RightButton, Qt::NoModifier, QPoint(50, 12));
    QTest::mouseClick(&bar, Qt::MiddleButton, Qt::NoModifier, QPoint(150, 12));
    QCOMPARE(spies.down.count(), 0);
    QCOMPARE(spies.click.count(), 0);
}

void TestStatusBarInput::panelDisabledBeforeReleaseIsNoClick()
{
    xpDovanStatusBar bar;
    setUp(bar);
    Spies spies(bar);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(150, 12));
    // The panel was enabled when pressed, so the press is reported. Its state counts again at the
    // release, which is why no click follows.
    bar.setPanelEnabled(2, false);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(150, 12));
    QCOMPARE(Spies::numbers(spies.down), QList<int> {2});
    QCOMPARE(spies.click.count(), 0);
}

void TestStatusBarInput::doubleClickRaisesDblClickOnce_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("panel");
    QTest::newRow("second panel") << QPoint(150, 12) << 2;
    QTest::newRow("disabled panel") << QPoint(200, 12) << 0;
    // The second panel spans 100 to 179 but answers up to 177, so 179 lies in the strip.
    QTest::newRow("between panels") << QPoint(179, 12) << 0;
}

void TestStatusBarInput::doubleClickRaisesDblClickOnce()
{
    QFETCH(QPoint, point);
    QFETCH(int, panel);

    xpDovanStatusBar bar;
    setUp(bar);
    Spies spies(bar);
    // On an enabled panel these five events must give two MouseDownInPanel, one Click and one
    // DblClick.
    doubleClickAt(&bar, point);

    const QList<int> once = panel ? QList<int> {panel} : QList<int> {};
    // The release that ends the double click is not a second click.
    QCOMPARE(Spies::numbers(spies.click), once);
    QCOMPARE(Spies::numbers(spies.doubleClick), once);
    const QList<int> twice = panel ? QList<int> {panel, panel} : QList<int> {};
    QCOMPARE(Spies::numbers(spies.down), twice);

    // The next plain click is a click again.
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(50, 12));
    // The new click stands behind those already recorded, at index 1 after a double click that hit
    // a panel and at index 0 otherwise. value() yields 0 if it is absent, so a lost click fails
    // the comparison instead of reading past the list.
    QCOMPARE(Spies::numbers(spies.click).value(once.size()), 1);
}

void TestStatusBarInput::barWithoutPanelsRaisesNothing()
{
    xpDovanStatusBar bar;
    // setUp is not used because it would add panels. The last point, (297, 22), lies in the corner
    // where a gripper would be.
    bar.resize(kW, kH);
    bar.setShowGripper(false);
    Spies spies(bar);
    for (const QPoint point : {QPoint(2, 5), QPoint(50, 12), QPoint(kW - 3, kH - 3)})
        doubleClickAt(&bar, point);
    QCOMPARE(spies.down.count() + spies.click.count() + spies.doubleClick.count(), 0);
}

void TestStatusBarInput::toolTipFollowsThePointer()
{
    xpDovanStatusBar bar;
    setUp(bar);
    QVERIFY(bar.toolTip().isEmpty());

    // toolTip() is the tip of the whole widget and ToolTipText(n) that of one panel; moving over a
    // panel makes the first take the text of the second.
    moveTo(&bar, QPoint(150, 12));
    QCOMPARE(bar.toolTip(), u"second tip"_s);
    // Between panels and past the last one the tip stays.
    moveTo(&bar, QPoint(179, 12));
    QCOMPARE(bar.toolTip(), u"second tip"_s);
    moveTo(&bar, QPoint(280, 12));
    QCOMPARE(bar.toolTip(), u"second tip"_s);
    // A disabled panel has its tip too.
    moveTo(&bar, QPoint(200, 12));
    QCOMPARE(bar.toolTip(), u"third tip"_s);

    // A new tip shows only once the pointer moves over its panel again.
    bar.setToolTipText(3, u"changed"_s);
    QCOMPARE(bar.ToolTipText(3), u"changed"_s);
    QCOMPARE(bar.toolTip(), u"third tip"_s);
    // One pixel further is still the same panel, so the tip must be renewed by moves within a
    // panel and not just on entering it.
    moveTo(&bar, QPoint(201, 12));
    QCOMPARE(bar.toolTip(), u"changed"_s);
}

void TestStatusBarInput::toolTipEventShowsThePanelTip()
{
    QWidget form;
    form.resize(kW, 100);
    auto *bar = new xpDovanStatusBar(&form);
    setUp(*bar);
    bar->move(0, 60);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QPoint point(30, 12);
    // The move comes first because it gives the bar the tip of the panel under the pointer, which
    // the help event then shows.
    moveTo(bar, point);
    QHelpEvent help(QEvent::ToolTip, point, bar->mapToGlobal(point));
    QApplication::sendEvent(bar, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), u"first tip"_s);
    // The tool tip is shared by the whole application, so it is taken down before the next test.
    QToolTip::hideText();
}

void TestStatusBarInput::gripperShowsDiagonalPointer()
{
    xpDovanStatusBar bar;
    setUp(bar, true);
    moveTo(&bar, QPoint(kW - 5, kH - 5));
    QCOMPARE(bar.cursor().shape(), Qt::SizeFDiagCursor);
    moveTo(&bar, QPoint(150, 12));
    QCOMPARE(bar.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(bar.toolTip(), u"second tip"_s);

    // Without the gripper its corner is plain bar.
    bar.setShowGripper(false);
    // The cursor is already an arrow from the move before; this checks that the corner no longer
    // changes it.
    moveTo(&bar, QPoint(kW - 5, kH - 5));
    QCOMPARE(bar.cursor().shape(), Qt::ArrowCursor);
}

void TestStatusBarInput::gripperResizesTheWindow()
{
    QWidget form;
    form.resize(kW, 200);
    form.setMinimumSize(250, 150);
    auto *bar = new xpDovanStatusBar(&form);
    setUp(*bar, true);
    bar->move(0, 200 - kH);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Spies spies(*bar);

    const QPoint grip(kW - 5, kH - 5);
    sendMouse(bar, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    // The window grows by the distance dragged from the press point: 300 + 40 by 200 + 30.
    moveTo(bar, grip + QPoint(40, 30), Qt::LeftButton);
    QCOMPARE(form.size(), QSize(kW + 40, 230));
    // The window keeps its minimum size.
    moveTo(bar, grip + QPoint(-100, -90), Qt::LeftButton);
    QCOMPARE(form.size(), QSize(250, 150));
    // By distance alone the window would have become 200 by 110, below its minimum both ways. This
    // release ends the drag, so the later move without a button must leave the size alone.
    sendMouse(bar, QEvent::MouseButtonRelease, grip + QPoint(-100, -90), Qt::LeftButton, Qt::NoButton);

    // After the release moving the pointer resizes nothing.
    moveTo(bar, grip + QPoint(10, 10));
    QCOMPARE(form.size(), QSize(250, 150));
    QCOMPARE(spies.down.count() + spies.click.count(), 0);
}

void TestStatusBarInput::gripperOfABarWithoutWindowDoesNothing()
{
    xpDovanStatusBar bar;
    setUp(bar, true);
    const QPoint grip(kW - 5, kH - 5);
    // This bar has no parent and so is its own top-level widget. If the drag were applied to it,
    // it would grow to 340 by 55.
    sendMouse(&bar, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    moveTo(&bar, grip + QPoint(40, 30), Qt::LeftButton);
    sendMouse(&bar, QEvent::MouseButtonRelease, grip, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(bar.size(), QSize(kW, kH));
}

QTEST_MAIN(TestStatusBarInput)
#include "tst_statusbarinput.moc"
