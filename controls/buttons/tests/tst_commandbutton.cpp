/*
 * Drives an XpCommand and a FlatCmd through the same input and checks the state and events they
 * share as CommandButton. init() builds a new host for each row and makeButton() puts the kind of
 * button named in the row on it, so no state carries over. Tests of focus, hover and default keys
 * first show and activate the host through showHost(); the rest send events to a button that was
 * never shown. An EventRecorder notes the events in order, because the order itself is part of
 * what is checked.
 */
#include "buttons/flatcmd.h"
#include "buttons/xpcommand.h"
#include "buttontesting.h"
#include "platform/fonts.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The click, key, focus and hover rules both kinds of button share.
class TestCommandButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Fonts::install(); }
    void init();
    // Deleting the host deletes the buttons and line edits on it, so the tests do not free them.
    void cleanup() { m_host.reset(); }

    void clickOrder_data() { kinds(); }
    void clickOrder();
    void releaseOutsideDoesNotClick_data() { kinds(); }
    void releaseOutsideDoesNotClick();
    void mouseButtons_data();
    void mouseButtons();
    void doubleClickClicksTwice_data() { kinds(); }
    void doubleClickClicksTwice();
    void enterClicks_data() { kinds(); }
    void enterClicks();
    void heldSpaceClicksOnce_data() { kinds(); }
    void heldSpaceClicksOnce();
    void shiftThenSpaceDoesNotClick_data() { kinds(); }
    void shiftThenSpaceDoesNotClick();
    void accessKeys_data();
    void accessKeys();
    void defaultAndCancelButtons_data() { kinds(); }
    void defaultAndCancelButtons();
    void focusLossReleases_data() { kinds(); }
    void focusLossReleases();
    void disabledAcceptsNoInput_data() { kinds(); }
    void disabledAcceptsNoInput();
    void disablingWhileHeldReleases_data() { kinds(); }
    void disablingWhileHeldReleases();
    void hoverInAndOut_data() { kinds(); }
    void hoverInAndOut();
    void hoverPicture_data() { kinds(); }
    void hoverPicture();
    void draggedOffLooksReleased_data() { kinds(); }
    void draggedOffLooksReleased();
    void clickHandlerMayDeleteTheButton_data() { kinds(); }
    void clickHandlerMayDeleteTheButton();

private:
    // Supplies the "kind" column that makeButton() reads. Tests with a table of their own have to
    // include that column as well.
    static void kinds();
    CommandButton *makeButton();
    void showHost();

    std::unique_ptr<QWidget> m_host;
};

void TestCommandButton::kinds()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("XpCommand") << u"xp"_s;
    QTest::newRow("FlatCmd") << u"flat"_s;
}

void TestCommandButton::init()
{
    m_host = std::make_unique<QWidget>();
    m_host->resize(300, 200);
}

CommandButton *TestCommandButton::makeButton()
{
    // Fetches from the current data row, so this works only inside a test that has a "kind"
    // column.
    QFETCH(QString, kind);
    CommandButton *button
        = kind == u"xp"_s ? static_cast<CommandButton *>(new XpCommand(m_host.get())) : new FlatCmd(m_host.get());
    button->setObjectName(u"Button1"_s);
    button->InitProperties();
    // The button covers columns 0..72 and rows 0..21 in its own coordinates. The offset of 50
    // leaves the host's corner free, and the hover tests use (5, 5) there as a place off the
    // button.
    button->setGeometry(50, 50, 73, 22);
    return button;
}

void TestCommandButton::showHost()
{
    m_host->show();
    // Focus and hover depend on the window system, so the test waits until the window is really
    // exposed and active before it sends input.
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
}

void TestCommandButton::clickOrder()
{
    CommandButton *button = makeButton();
    EventRecorder recorder(button);
    QTest::mousePress(button, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 6));
    QVERIFY(button->IsPressed());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::ShiftModifier, QPoint(7, 8));
    QVERIFY(!button->IsPressed());
    // Click comes between MouseDown and MouseUp. The arguments are button, shift state and
    // position, and each event carries its own position: (5, 6) for the press and (7, 8) for the
    // release.
    QCOMPARE(recorder.events, (QStringList {u"MouseDown(1,1,5,6)"_s, u"Click"_s, u"MouseUp(1,1,7,8)"_s}));
}

void TestCommandButton::releaseOutsideDoesNotClick()
{
    CommandButton *button = makeButton();
    EventRecorder recorder(button);
    // Just past the right edge, and just inside the last column.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    // With a width of 73, x = 73 is the first column outside, so the release raises MouseUp but no
    // Click.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(73, 5));
    QCOMPARE(recorder.names(), (QStringList {u"MouseDown"_s, u"MouseUp"_s}));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(72, 21));
    // The recorder holds both rounds, so a count of 1 means that only the release at the last
    // pixel inside, (72, 21), has clicked.
    QCOMPARE(recorder.names().count(u"Click"_s), 1);
}

void TestCommandButton::mouseButtons_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("clicks");
    for (const QString &kind : {u"xp"_s, u"flat"_s}) {
        QTest::addRow("%s left", qPrintable(kind)) << kind << Qt::LeftButton << 1 << true;
        // The codes are not in sequence: left is 1, right is 2 and middle is 4. The middle button
        // clicks as the left one does.
        QTest::addRow("%s middle", qPrintable(kind)) << kind << Qt::MiddleButton << 4 << true;
        // The right button raises its mouse events but neither presses the button nor clicks it.
        QTest::addRow("%s right", qPrintable(kind)) << kind << Qt::RightButton << 2 << false;
    }
}

void TestCommandButton::mouseButtons()
{
    QFETCH(Qt::MouseButton, mouseButton);
    QFETCH(int, code);
    QFETCH(bool, clicks);
    CommandButton *button = makeButton();
    EventRecorder recorder(button);
    QTest::mousePress(button, mouseButton, {}, QPoint(3, 4));
    QCOMPARE(button->IsPressed(), clicks);
    QTest::mouseRelease(button, mouseButton, {}, QPoint(3, 4));
    const QString args = u"(%1,0,3,4)"_s.arg(code);
    QStringList expected {u"MouseDown"_s + args};
    if (clicks)
        expected << u"Click"_s;
    expected << u"MouseUp"_s + args;
    QCOMPARE(recorder.events, expected);
}

void TestCommandButton::doubleClickClicksTwice()
{
    CommandButton *button = makeButton();
    EventRecorder recorder(button);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseDClick(button, Qt::LeftButton, {}, QPoint(6, 6));
    // The double-click event takes the place of the second press, so the button must be down again
    // after it and click on the next release. Otherwise fast clicking would lose every second
    // click.
    QVERIFY(button->IsPressed());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(6, 6));
    QCOMPARE(recorder.events,
        (QStringList {u"MouseDown(1,0,5,5)"_s, u"Click"_s, u"MouseUp(1,0,5,5)"_s,
            // the second press replays the first one's arguments
            u"MouseDown(1,0,5,5)"_s, u"Click"_s, u"MouseUp(1,0,6,6)"_s}));
}

void TestCommandButton::enterClicks()
{
    CommandButton *button = makeButton();
    EventRecorder recorder(button);
    QTest::keyPress(button, Qt::Key_Return);
    // Enter clicks at once and never shows the button as pressed, unlike Space.
    QVERIFY(!button->IsPressed());
    QTest::keyPress(button, Qt::Key_Return); // still held: no second click
    QTest::keyRelease(button, Qt::Key_Return);
    // Click comes before the KeyDown of the same key. The repeated press raises KeyDown and
    // KeyPress again but no second Click.
    QCOMPARE(recorder.events,
        (QStringList {
            u"Click"_s, u"KeyDown(13,0)"_s, u"KeyPress(13)"_s, u"KeyDown(13,0)"_s, u"KeyPress(13)"_s, u"KeyUp(13,0)"_s}));
}

void TestCommandButton::heldSpaceClicksOnce()
{
    CommandButton *button = makeButton();
    EventRecorder recorder(button);
    QTest::keyPress(button, Qt::Key_Space);
    QVERIFY(button->IsPressed());
    // The latch stays set while Space is held, and the repeats below must neither click again nor
    // let the button up.
    QVERIFY(button->KeyLatch());
    // Auto-repeat: a release and a press, both marked as repeats.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, u" "_s, true);
        QCoreApplication::sendEvent(button, &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, u" "_s, true);
        QCoreApplication::sendEvent(button, &press);
        QVERIFY(button->IsPressed());
    }
    QTest::keyRelease(button, Qt::Key_Space);
    QVERIFY(!button->IsPressed());
    QVERIFY(!button->KeyLatch());
    QCOMPARE(recorder.names().count(u"Click"_s), 1);
    // Click is the very first event, so Space clicks when it goes down and not when it is
    // released.
    QCOMPARE(recorder.names().first(), u"Click"_s);
    // One real press and three repeats make four KeyDown events. The repeated releases are
    // swallowed, which leaves one KeyUp for the real release.
    QCOMPARE(recorder.names().count(u"KeyDown"_s), 4);
    QCOMPARE(recorder.names().count(u"KeyUp"_s), 1);
}

void TestCommandButton::shiftThenSpaceDoesNotClick()
{
    CommandButton *button = makeButton();
    EventRecorder recorder(button);
    QTest::keyPress(button, Qt::Key_Shift);
    QTest::keyPress(button, Qt::Key_Space, Qt::ShiftModifier);
    // With Shift already down, Space neither presses the button nor clicks it.
    QVERIFY(!button->IsPressed());
    QTest::keyRelease(button, Qt::Key_Space, Qt::ShiftModifier);
    QTest::keyRelease(button, Qt::Key_Shift);
    QVERIFY(!recorder.names().contains(u"Click"_s));
    // The shift state in KeyDown already counts the Shift key itself: it is 1, although the key
    // press was sent without a modifier.
    QCOMPARE(recorder.events.first(), u"KeyDown(16,1)"_s);
}

void TestCommandButton::accessKeys_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("clicks");
    for (const QString &kind : {u"xp"_s, u"flat"_s}) {
        QTest::addRow("%s enter", qPrintable(kind)) << kind << 13 << true << 1;
        // Escape clicks here without setCancel(): AccessKeyPress does not ask whether the button
        // is the default or the cancel button.
        QTest::addRow("%s escape", qPrintable(kind)) << kind << 27 << true << 1;
        // A letter passed to AccessKeyPress does not click.
        QTest::addRow("%s letter", qPrintable(kind)) << kind << int('F') << true << 0;
        QTest::addRow("%s disabled", qPrintable(kind)) << kind << 13 << false << 0;
    }
}

void TestCommandButton::accessKeys()
{
    QFETCH(int, key);
    QFETCH(bool, enabled);
    QFETCH(int, clicks);
    CommandButton *button = makeButton();
    button->setEnabled(enabled);
    EventRecorder recorder(button);
    button->AccessKeyPress(key);
    QCOMPARE(recorder.names().count(u"Click"_s), clicks);
}

void TestCommandButton::defaultAndCancelButtons()
{
    CommandButton *button = makeButton();
    auto *edit = new QLineEdit(m_host.get());
    showHost();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    EventRecorder recorder(button);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    // A button that is neither default nor cancel gets nothing from keys pressed in another
    // control.
    QVERIFY(recorder.events.isEmpty());

    button->setDefault(true);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    // Both Enter keys reach the default button. It gets a Click alone, since the key events
    // themselves belong to the line edit.
    QCOMPARE(recorder.events, (QStringList {u"Click"_s, u"Click"_s}));
    button->setDefault(false);
    button->setCancel(true);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    // Return no longer counts once the default is taken away, so only Escape adds a Click to the
    // two from before.
    QCOMPARE(recorder.events.size(), 3);

    // Enter on the focused default button is its own key: one click.
    recorder.events.clear();
    button->setDefault(true);
    button->setFocus();
    QTRY_VERIFY(button->HasFocus());
    QTest::keyClick(button, Qt::Key_Return);
    // The focused button could click twice here, once for its own key and once as the default. The
    // key events show that it handled the key itself.
    QCOMPARE(recorder.names(), (QStringList {u"Click"_s, u"KeyDown"_s, u"KeyPress"_s, u"KeyUp"_s}));
}

void TestCommandButton::focusLossReleases()
{
    CommandButton *button = makeButton();
    auto *other = new QLineEdit(m_host.get());
    showHost();
    button->setFocus();
    QTRY_VERIFY(button->HasFocus());
    QTest::keyPress(button, Qt::Key_Space);
    QVERIFY(button->IsPressed());
    other->setFocus();
    QTRY_VERIFY(!button->HasFocus());
    // Space was never released, so the loss of focus alone has to let the button up. Otherwise it
    // would stay pressed, as the key release goes to the line edit.
    QVERIFY(!button->IsPressed());
}

void TestCommandButton::disabledAcceptsNoInput()
{
    CommandButton *button = makeButton();
    showHost();
    button->setEnabled(false);
    EventRecorder recorder(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(button, Qt::Key_Space);
    QTest::mouseMove(button, QPoint(10, 10));
    QVERIFY(recorder.events.isEmpty());
    QVERIFY(!button->IsPressed());
    QVERIFY(!button->IsHovering());
}

void TestCommandButton::disablingWhileHeldReleases()
{
    CommandButton *button = makeButton();
    // Space clicks on the way down, so this handler disables the button in the middle of its own
    // key press.
    connect(button, &CommandButton::Click, button, [button] { button->setEnabled(false); });
    QTest::keyPress(button, Qt::Key_Space);
    QVERIFY(!button->Enabled());
    QVERIFY(!button->IsPressed());
    // The press must not set the pressed state or the latch again after the handler returns, and
    // enabling the button below must not bring them back.
    QVERIFY(!button->KeyLatch());
    button->setEnabled(true);
    QVERIFY(!button->IsPressed());
}

void TestCommandButton::hoverInAndOut()
{
    CommandButton *button = makeButton();
    showHost();
    EventRecorder recorder(button);
    // Puts the real cursor off the button first, so that hovering starts with the move that
    // follows.
    QCursor::setPos(m_host->mapToGlobal(QPoint(5, 5)));
    QTest::mouseMove(button, QPoint(10, 10));
    QTRY_VERIFY(button->IsHovering());
    QTest::mouseMove(button, QPoint(20, 10));
    // The second move stays inside the button, so MouseIn is not raised again.
    QCOMPARE(recorder.names(), QStringList {u"MouseIn"_s});
    QTest::mouseMove(m_host.get(), QPoint(5, 5));
    QTRY_VERIFY(!button->IsHovering());
    QCOMPARE(recorder.names(), (QStringList {u"MouseIn"_s, u"MouseOut"_s}));

    // MouseOut carries the shift of the last press.
    QTest::mousePress(button, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    QTest::mouseMove(button, QPoint(10, 10));
    QTRY_VERIFY(button->IsHovering());
    QTest::mouseMove(m_host.get(), QPoint(5, 5));
    // Control counts as 2 in the shift state. It comes from the press, as no key is held when the
    // pointer leaves.
    QTRY_COMPARE(recorder.events.last(), u"MouseOut(2)"_s);
    QCOMPARE(recorder.names().count(u"MouseOut"_s), 2);
}

void TestCommandButton::hoverPicture()
{
    CommandButton *button = makeButton();
    QImage normal(16, 16, QImage::Format_RGB32), hover(16, 16, QImage::Format_RGB32);
    normal.fill(Qt::red);
    hover.fill(Qt::blue);
    button->setPicture(normal);
    button->setPictureHover(hover);
    showHost();
    QCursor::setPos(m_host->mapToGlobal(QPoint(5, 5)));
    QTest::mouseMove(button, QPoint(10, 10));
    QTRY_VERIFY(button->IsHovering());
    // Picture() gives the picture in use at the moment, so it changes with the hover state and
    // returns to the normal one afterwards.
    QCOMPARE(button->Picture(), ButtonPicture(hover));
    QTest::mouseMove(m_host.get(), QPoint(5, 5));
    QTRY_VERIFY(!button->IsHovering());
    QCOMPARE(button->Picture(), ButtonPicture(normal));
}

void TestCommandButton::draggedOffLooksReleased()
{
    CommandButton *button = makeButton();
    button->setCaption(u"OK"_s);
    showHost();
    // The reference for the released look, compared pixel by pixel once the pointer has been
    // dragged off.
    const QImage idle = renderOf(button);
    QCursor::setPos(button->mapToGlobal(QPoint(10, 10)));
    QTest::mouseMove(button, QPoint(10, 10));
    QTRY_VERIFY(button->IsHovering());
    const QImage hovering = renderOf(button);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    const QImage pressed = renderOf(button);
    QVERIFY(pressed != idle);

    // Held and dragged off: the normal look within a tick, still pressed.
    QCursor::setPos(m_host->mapToGlobal(QPoint(5, 5)));
    QTRY_VERIFY(!button->IsHovering());
    // Pressed state and pressed look are separate: the button is still held, but it is drawn as
    // released while the pointer is elsewhere.
    QVERIFY(button->IsPressed());
    QCOMPARE(renderOf(button), idle);

    // Back over it: pressed again.
    moveMouse(button, QPoint(10, 10), Qt::LeftButton);
    QCOMPARE(renderOf(button), pressed);
    moveMouse(button, QPoint(-20, 10), Qt::LeftButton);
    EventRecorder recorder(button);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-20, 10));
    // The recorder was attached after the press, so MouseUp alone is expected; a release outside
    // must not click even after the pointer has been back on the button.
    QCOMPARE(recorder.names(), QStringList {u"MouseUp"_s});
    Q_UNUSED(hovering);
}

void TestCommandButton::clickHandlerMayDeleteTheButton()
{
    // The QPointer turns null when the handler deletes the button, which lets the test see the
    // deletion without touching freed memory.
    QPointer<CommandButton> button = makeButton();
    bool mouseUp = false;
    connect(button, &CommandButton::MouseUp, this, [&] { mouseUp = true; });
    connect(button, &CommandButton::Click, this, [&] { delete button.data(); });
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    // Click is raised inside this call, so the button is gone when it returns and its release
    // handling must not use any member after the signal.
    QCoreApplication::sendEvent(button, &release);
    QVERIFY(button.isNull());
    // MouseUp normally follows Click, but there is no button left to raise it.
    QVERIFY(!mouseUp);
}

QTEST_MAIN(TestCommandButton)
#include "tst_commandbutton.moc"
