/*
 * Tests the flat borders and combo buttons that cFlatControl draws around ordinary Qt widgets.
 * Most tests build a Form, which lays out one widget of each kind, calls FlattenControls on the
 * window and shows it; they then change focus, hover or enabled state and read pixels from a
 * rendered image. The state reported by the helper object and the colours on screen are checked
 * side by side. Focus, popups and the hover timer take effect through the event loop, so those
 * checks wait with the QTRY macros. System colours are reset after each test.
 */
#include "chrome/cflatcontrol.h"
#include "platform/fonts.h"
#include "platform/systemcolors.h"

#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

namespace {

const QColor kAccent(127, 157, 185);
const QColor kIdleGrey(167, 163, 150);
// The two fills are blends of kAccent; the test of blend() checks them, and the combo tests then
// use them as expected pixels.
const QColor kHoverFill(176, 194, 212);
const QColor kDroppedFill(146, 171, 195);

// Reads the table at the moment of the call, so expected values follow whatever colours are set
// then.
QColor sys(SystemColors::Index index)
{
    return SystemColors::color(index);
}

// A form with one control of each kind at known places.
struct Form
{
    // Has to stay the first member: the initialisers below pass its address as parent. It also
    // owns those widgets, so the plain pointers need no deletion.
    QWidget window;
    QLineEdit *line = new QLineEdit(&window);
    QPlainTextEdit *multi = new QPlainTextEdit(&window);
    QComboBox *combo = new QComboBox(&window);
    QListWidget *list = new QListWidget(&window);
    QLabel *label = new QLabel(QStringLiteral("标签"), &window);

    Form()
    {
        window.resize(300, 240);
        line->setGeometry(20, 20, 100, 18);
        multi->setGeometry(20, 60, 120, 80);
        combo->setGeometry(160, 20, 113, 20);
        combo->addItems({QStringLiteral("唐"), QStringLiteral("宋")});
        list->setGeometry(160, 60, 100, 60);
        label->setGeometry(20, 160, 60, 16);
        // Comes after the geometry calls because flattening starts from the sizes set there and
        // changes some of them; the flatten test lists the results.
        FlattenControls(&window);
        window.show();
    }

    // The helper object is a direct child of the widget it draws for. The result is null for a
    // widget that was not flattened, which the label check relies on.
    cFlatControl *flat(QWidget *control) const
    {
        return control->findChild<cFlatControl *>(QString(), Qt::FindDirectChildrenOnly);
    }

    // With scale 2 the image has twice the pixels each way, while its device pixel ratio keeps
    // painting in window coordinates. The black fill makes an area that was not painted stand out.
    // The cast is needed because QWidget::render is not const.
    QImage render(qreal scale = 1) const
    {
        QImage image(window.size() * scale, QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::black);
        const_cast<QWidget &>(window).render(&image);
        return image;
    }

    // The outer and inner border pixels on the left of a box, halfway down.
    std::pair<QColor, QColor> leftBorder(QWidget *control) const
    {
        // The whole window is rendered, since the border lies outside the control's own rectangle.
        // For the multi-line box, which starts at x = 22, the columns read are 20 and 21.
        const QImage image = render();
        const QRect g = control->geometry();
        const int y = g.center().y();
        return {image.pixelColor(g.left() - 2, y), image.pixelColor(g.left() - 1, y)};
    }

    // The combo's drop button, in the combo's own pixels: its fill, its
    // inner edge line and the arrow's tip.
    struct Button
    {
        QColor fill, edge, beyond, arrow;
    };
    // For the combo of 113 by 20 pixels, right is 112 and the arrow's row is 1 + 18 / 2 = 10. Row
    // 3 is used for the other samples, above the arrow.
    Button button() const
    {
        const QImage image = render().copy(combo->geometry());
        const int right = combo->width() - 1; // the outline's column; the button ends before it
        const int left = right - cFlatControl::kButtonWidth;
        const int cx = left + cFlatControl::kButtonWidth / 2;
        const int cy = 1 + (combo->height() - 2) / 2;
        return {
            image.pixelColor(left + 2, 3), image.pixelColor(left, 3), image.pixelColor(left - 1, 3), image.pixelColor(cx, cy)};
    }
};

// The point is meant to be far from the small test windows, so that a hover check finds the cursor
// gone.
void moveCursorAway()
{
    QCursor::setPos(QPoint(5000, 5000));
}

// Counts the timer events an object receives: how often the hover timer has
// looked at the cursor, so a test waits for the looks rather than a time.
class TimerTicks : public QObject
{
public:
    // Installed on the helper object itself, whose timer events then pass through eventFilter
    // first.
    explicit TimerTicks(QObject *watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Timer;
        // Returning false lets the timer event go on to the object, so counting does not stop the
        // hover check.
        return false;
    }
};

} // namespace

class TestFlatControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Fonts::install(); }
    void cleanup() { SystemColors::reset(); }

    void blendUsesTheWeightOutOf113();
    void flattenAdjustsTheBoxesAndSkipsTheRest();
    void idleBoxesShowGreyAndWindowColour_data();
    void idleBoxesShowGreyAndWindowColour();
    void focusHighlightsAndLosingItTurnsIdle();
    void hoverHighlightsUntilTheCursorLeaves();
    void hoverOverAFocusedControlChangesNothing();
    void disabledBoxShowsShadowAndFace();
    void comboButtonFollowsItsState();
    void disabledComboHasAFaceButtonAndShadowArrow();
    void comboListDropsBelowItsBox_data();
    void comboListDropsBelowItsBox();
    void typableComboShowsNothingBesideItsButton_data();
    void typableComboShowsNothingBesideItsButton();
    void bordersStayCrispAtScaleTwo();
    void threeDimensionalStyleUsesSystemColours();
    void attachRefusesAnObjectWithoutWindow();
    void reattachingFollowsTheNewControlOnly();
};

void TestFlatControl::blendUsesTheWeightOutOf113()
{
    // The first colour weighs 70 parts and the second the remaining 43, rounded to the nearest
    // whole number. For red, (127 * 70 + 255 * 43) / 113 is 175.7, which gives 176. Blending the
    // accent with that result again gives (127 * 70 + 176 * 43) / 113 = 145.6, so 146.
    const QColor hover = cFlatControl::blend(kAccent, Qt::white, 70);
    QCOMPARE(hover, kHoverFill);
    QCOMPARE(cFlatControl::blend(kAccent, hover, 70), kDroppedFill);
}

void TestFlatControl::flattenAdjustsTheBoxesAndSkipsTheRest()
{
    Form form;
    // The one-line box loses two pixels of height, from 18 to 16, and keeps its position.
    QCOMPARE(form.line->geometry(), QRect(20, 20, 100, 16));
    QVERIFY(!form.line->hasFrame());
    // The multi-line box moves in by two pixels on each side to make room for the border: 20
    // becomes 22, 120 becomes 116 and 80 becomes 76.
    QCOMPARE(form.multi->geometry(), QRect(22, 62, 116, 76));
    QCOMPARE(form.multi->frameShape(), QFrame::NoFrame);
    QCOMPARE(form.list->frameShape(), QFrame::NoFrame);
    // The combo keeps its rectangle, because its outline is drawn inside it.
    QCOMPARE(form.combo->geometry(), QRect(160, 20, 113, 20));
    for (QWidget *control : {static_cast<QWidget *>(form.line), static_cast<QWidget *>(form.multi),
             static_cast<QWidget *>(form.combo), static_cast<QWidget *>(form.list)}) {
        QVERIFY2(form.flat(control), control->metaObject()->className());
        QCOMPARE(form.flat(control)->FlatStyle(), 1);
        QCOMPARE(form.flat(control)->state(), cFlatControl::Idle);
    }
    QVERIFY(form.flat(form.combo)->isCombo());
    QVERIFY(!form.flat(form.label));
    // The viewport is a child widget of the text box, yet it must not get a border of its own.
    QVERIFY(!form.flat(form.multi->viewport()));
}

void TestFlatControl::idleBoxesShowGreyAndWindowColour_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("one-line") << QStringLiteral("line");
    QTest::newRow("multi-line") << QStringLiteral("multi");
    QTest::newRow("list") << QStringLiteral("list");
}

void TestFlatControl::idleBoxesShowGreyAndWindowColour()
{
    QFETCH(QString, name);
    Form form;
    // The casts bring the three branches to one pointer type, which the conditional operator
    // needs.
    QWidget *control = name == QStringLiteral("line") ? static_cast<QWidget *>(form.line)
        : name == QStringLiteral("multi")             ? static_cast<QWidget *>(form.multi)
                                                      : static_cast<QWidget *>(form.list);
    const auto [outer, inner] = form.leftBorder(control);
    QCOMPARE(outer, kIdleGrey);
    QCOMPARE(inner, sys(SystemColors::Window));
    // The border ends two pixels outside the control on every side.
    const QImage image = form.render();
    const QRect g = control->geometry();
    // QRect::right() is the last column inside the rectangle. For the one-line box that is 119, so
    // the outer border is read at 121.
    QCOMPARE(image.pixelColor(g.right() + 2, g.center().y()), kIdleGrey);
    QCOMPARE(image.pixelColor(g.center().x(), g.top() - 2), kIdleGrey);
    QCOMPARE(image.pixelColor(g.center().x(), g.bottom() + 2), kIdleGrey);
    QVERIFY(image.pixelColor(g.left() - 3, g.center().y()) != kIdleGrey);
}

void TestFlatControl::focusHighlightsAndLosingItTurnsIdle()
{
    Form form;
    form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.multi->setFocus();
    // The state changes when the focus event arrives, so the test waits for it before looking at
    // pixels.
    QTRY_COMPARE(form.flat(form.multi)->state(), cFlatControl::Highlighted);
    QCOMPARE(form.leftBorder(form.multi).first, kAccent);
    QCOMPARE(form.leftBorder(form.line).first, kIdleGrey);
    form.line->setFocus();
    QTRY_COMPARE(form.flat(form.multi)->state(), cFlatControl::Idle);
    QCOMPARE(form.leftBorder(form.multi).first, kIdleGrey);
    QCOMPARE(form.leftBorder(form.line).first, kAccent);
}

void TestFlatControl::hoverHighlightsUntilTheCursorLeaves()
{
    Form form;
    // The focus elsewhere: a focused box ignores the mouse.
    form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.list->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form.list));
    // Both steps are needed: the cursor has to be over the box for the timer to keep the hover,
    // and the enter event sent by hand starts the hover without waiting for the window system.
    QCursor::setPos(form.line->mapToGlobal(QPoint(5, 5)));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), form.line->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(form.line, &enter);
    cFlatControl *flat = form.flat(form.line);
    QVERIFY(flat->hovering());
    QCOMPARE(flat->state(), cFlatControl::Highlighted);
    QCOMPARE(form.leftBorder(form.line).first, kAccent);
    // Still over it: the timer, having looked four times, keeps the highlight.
    TimerTicks ticks(flat);
    QTRY_VERIFY(ticks.count >= 4);
    QVERIFY(flat->hovering());
    moveCursorAway();
    // The test sends no leave event of its own; it waits until the helper has noticed that the
    // cursor is elsewhere.
    QTRY_VERIFY(!flat->hovering());
    QCOMPARE(flat->state(), cFlatControl::Idle);
    QCOMPARE(form.leftBorder(form.line).first, kIdleGrey);
}

void TestFlatControl::hoverOverAFocusedControlChangesNothing()
{
    Form form;
    form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.line->setFocus();
    QTRY_COMPARE(form.flat(form.line)->state(), cFlatControl::Highlighted);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), form.line->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(form.line, &enter);
    // The box is highlighted by its focus, so the enter event must neither start a hover nor alter
    // the state.
    QVERIFY(!form.flat(form.line)->hovering());
    QCOMPARE(form.flat(form.line)->state(), cFlatControl::Highlighted);
}

void TestFlatControl::disabledBoxShowsShadowAndFace()
{
    Form form;
    form.line->setEnabled(false);
    const auto [outer, inner] = form.leftBorder(form.line);
    QCOMPARE(outer, sys(SystemColors::ButtonShadow));
    QCOMPARE(inner, sys(SystemColors::ButtonFace));
}

// Takes one combo through idle, highlighted, dropped and back to highlighted, comparing the
// button's colours at each stage.
void TestFlatControl::comboButtonFollowsItsState()
{
    Form form;
    cFlatControl *flat = form.flat(form.combo);
    Form::Button idle = form.button();
    QCOMPARE(idle.fill, sys(SystemColors::ButtonFace));
    QCOMPARE(idle.edge, kIdleGrey);
    QCOMPARE(idle.beyond, sys(SystemColors::Window));
    QCOMPARE(idle.arrow, sys(SystemColors::WindowText));
    // Column 0 of the combo is its left outline, which has the same colour as the button's edge
    // line.
    QCOMPARE(form.render().pixelColor(form.combo->geometry().topLeft() + QPoint(0, 5)), kIdleGrey);

    form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.combo->setFocus();
    QTRY_COMPARE(flat->state(), cFlatControl::Highlighted);
    QCOMPARE(form.button().fill, kHoverFill);
    QCOMPARE(form.button().edge, kAccent);
    QCOMPARE(form.render().pixelColor(form.combo->geometry().topLeft() + QPoint(0, 5)), kAccent);

    form.combo->showPopup();
    QTRY_VERIFY(flat->DroppedDown());
    QCOMPARE(flat->state(), cFlatControl::Dropped);
    QCOMPARE(form.button().fill, kDroppedFill);

    form.combo->hidePopup();
    QTRY_VERIFY(!flat->DroppedDown());
    // Closing the list leaves the focus on the combo, so it returns to highlighted and not to
    // idle.
    QTRY_COMPARE(flat->state(), cFlatControl::Highlighted);
    QCOMPARE(form.button().fill, kHoverFill);
}

void TestFlatControl::comboListDropsBelowItsBox_data()
{
    QTest::addColumn<bool>("typable");
    QTest::newRow("drop-down list") << false;
    QTest::newRow("typable") << true;
}

void TestFlatControl::comboListDropsBelowItsBox()
{
    QFETCH(bool, typable);
    QWidget window;
    window.resize(300, 240);
    auto *combo = new QComboBox(&window);
    combo->setEditable(typable);
    combo->setGeometry(160, 20, 113, 20);
    combo->addItems({QStringLiteral("唐"), QStringLiteral("宋"), QStringLiteral("元")});
    // With the last item chosen, a list lined up on the current item would cover the box, and the
    // position check below would fail.
    combo->setCurrentIndex(2);
    FlattenControls(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    cFlatControl *flat = combo->findChild<cFlatControl *>(QString(), Qt::FindDirectChildrenOnly);

    combo->showPopup();
    QTRY_VERIFY(flat->DroppedDown());
    // The list opens under the box (from its last row on, as the toolkit
    // places lists), not over it, whichever item is chosen.
    const QRect list = combo->view()->window()->geometry();
    // The list is a window of its own with screen coordinates, so the box is mapped to the screen
    // before the two are compared.
    const QRect box(combo->mapToGlobal(QPoint(0, 0)), combo->size());
    // bottom() is the last row inside the box, so an overlap of that one row still passes.
    QVERIFY2(list.top() >= box.bottom(),
        qPrintable(QStringLiteral("list %1,%2 box bottom %3").arg(list.left()).arg(list.top()).arg(box.bottom())));
    QCOMPARE(flat->state(), cFlatControl::Dropped);
    combo->hidePopup();
}

void TestFlatControl::typableComboShowsNothingBesideItsButton_data()
{
    QTest::addColumn<bool>("focused");
    QTest::newRow("idle") << false;
    QTest::newRow("highlighted") << true;
}

void TestFlatControl::typableComboShowsNothingBesideItsButton()
{
    QFETCH(bool, focused);
    QWidget window;
    window.resize(300, 100);
    auto *other = new QLineEdit(&window);
    other->setGeometry(20, 60, 100, 18);
    auto *combo = new QComboBox(&window);
    combo->setEditable(true);
    combo->setGeometry(160, 20, 113, 20);
    combo->addItems({QStringLiteral("唐"), QStringLiteral("宋")});
    // An empty field leaves no letters among the pixels that must show plain background.
    combo->setEditText(QString());
    FlattenControls(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    (focused ? static_cast<QWidget *>(combo) : other)->setFocus();
    cFlatControl *flat = combo->findChild<cFlatControl *>(QString(), Qt::FindDirectChildrenOnly);
    QTRY_COMPARE(flat->state(), focused ? cFlatControl::Highlighted : cFlatControl::Idle);
    // Puts the text cursor at the far left, outside the columns from 6 on that the loop checks.
    combo->lineEdit()->setCursorPosition(0);

    QImage image(window.size(), QImage::Format_RGB32);
    window.render(&image);
    image = image.copy(combo->geometry());
    // Inside the two outline lines, up to the line beside the flat button:
    // the window colour of an empty field, and no column of the toolkit's
    // own button. (The text cursor's column at the left is left out.)
    const int button = combo->width() - 1 - cFlatControl::kButtonWidth;
    const QColor background = sys(SystemColors::Window);
    for (int x = 6; x < button; ++x) {
        for (int y = 2; y < combo->height() - 2; ++y)
            QVERIFY2(image.pixelColor(x, y) == background,
                qPrintable(
                    QStringLiteral("%1,%2 is %3 (button at %4)").arg(x).arg(y).arg(image.pixelColor(x, y).name()).arg(button)));
    }
    QCOMPARE(image.pixelColor(button, 5), focused ? kAccent : kIdleGrey);
    // The field reaches the flat button.
    QCOMPARE(combo->lineEdit()->geometry().right(), button - 2);
}

void TestFlatControl::disabledComboHasAFaceButtonAndShadowArrow()
{
    Form form;
    form.combo->setEnabled(false);
    const QImage image = form.render().copy(form.combo->geometry());
    QCOMPARE(image.pixelColor(0, 5), sys(SystemColors::ButtonShadow));
    QCOMPARE(image.pixelColor(1, 5), sys(SystemColors::ButtonFace));
    // The button sits one pixel further in when disabled.
    const int right = form.combo->width() - 2;
    const int left = right - cFlatControl::kButtonWidth;
    const int cx = left + cFlatControl::kButtonWidth / 2;
    const int cy = 2 + (form.combo->height() - 4) / 2;
    QCOMPARE(image.pixelColor(left + 2, 4), sys(SystemColors::ButtonFace));
    QCOMPARE(image.pixelColor(cx, cy), sys(SystemColors::ButtonShadow));
}

void TestFlatControl::bordersStayCrispAtScaleTwo()
{
    Form form;
    const QImage image = form.render(2);
    const QRect g = form.line->geometry();
    // Window coordinates are doubled to get image pixels. The box starts at x = 20, so the outer
    // line at 18 covers image columns 36 and 37, and the inner line at 19 covers 38 and 39.
    const int y = 2 * g.center().y();
    // Each one-pixel line covers exactly two device pixels.
    QCOMPARE(image.pixelColor(2 * (g.left() - 2), y), kIdleGrey);
    QCOMPARE(image.pixelColor(2 * (g.left() - 2) + 1, y), kIdleGrey);
    QCOMPARE(image.pixelColor(2 * (g.left() - 1), y), sys(SystemColors::Window));
    QCOMPARE(image.pixelColor(2 * (g.left() - 1) + 1, y), sys(SystemColors::Window));
}

void TestFlatControl::threeDimensionalStyleUsesSystemColours()
{
    Form form;
    cFlatControl *flat = form.flat(form.line);
    // Style 0 replaces the flat look that FlattenControls sets as style 1. When idle, both border
    // pixels then have the button face colour and vanish into it.
    flat->setFlatStyle(0);
    const QRect g = form.line->geometry();
    const int y = g.center().y();
    QImage image = form.render();
    QCOMPARE(image.pixelColor(g.left() - 2, y), sys(SystemColors::ButtonFace));
    QCOMPARE(image.pixelColor(g.left() - 1, y), sys(SystemColors::ButtonFace));

    form.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.line->setFocus();
    QTRY_COMPARE(flat->state(), cFlatControl::Highlighted);
    image = form.render();
    // Sunken: shadow on the left and top, highlight on the right and bottom.
    QCOMPARE(image.pixelColor(g.left() - 2, y), sys(SystemColors::ButtonShadow));
    QCOMPARE(image.pixelColor(g.center().x(), g.top() - 2), sys(SystemColors::ButtonShadow));
    QCOMPARE(image.pixelColor(g.right() + 2, y), sys(SystemColors::ButtonHighlight));
    QCOMPARE(image.pixelColor(g.center().x(), g.bottom() + 2), sys(SystemColors::ButtonHighlight));
}

void TestFlatControl::attachRefusesAnObjectWithoutWindow()
{
    QObject notAControl;
    cFlatControl flat;
    try {
        flat.Attach(&notAControl);
        QFAIL("Attach took an object without a window");
    } catch (const cFlatControl::AttachError &error) {
        QCOMPARE(error.number(), -2147220455);
        QCOMPARE(QString::fromUtf8(error.what()),
            QStringLiteral("Incorrect control type passed to 'Attach' parameter - must be a control with a hWnd property."));
        QVERIFY(error.source().endsWith(QStringLiteral(".cFlatControl")));
    }
    // A refused Attach leaves the helper with no control.
    QVERIFY(!flat.control());
    QVERIFY_THROWS_EXCEPTION(cFlatControl::AttachError, flat.Attach(nullptr));
}

// The helper is declared after the window, so it is destroyed first, while both line edits still
// exist.
void TestFlatControl::reattachingFollowsTheNewControlOnly()
{
    QWidget window;
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    first->setGeometry(10, 10, 80, 16);
    second->setGeometry(10, 40, 80, 16);
    cFlatControl flat;
    flat.Attach(first);
    flat.Attach(second);
    QCOMPARE(flat.control(), second);
    // Attaching again must not leave the first control's border behind, so one border widget is
    // found for the two calls.
    QCOMPARE(window.findChildren<QWidget *>(QStringLiteral("cFlatControlBorder")).size(), 1);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), first->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(first, &enter);
    // An enter event on the first box no longer reaches the helper as a hover, because it now
    // follows the second.
    QVERIFY(!flat.hovering());
}

QTEST_MAIN(TestFlatControl)
#include "tst_cflatcontrol.moc"
