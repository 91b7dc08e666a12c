/*
 * Checks how Qt's mouse buttons and keyboard modifiers become small integer codes. Two of the
 * conversions take a set of flags and combine the codes of its members; the third takes a single
 * button. Each test function runs once for each row of its _data table, and inputs without a code
 * are expected to give 0 or to add nothing.
 */
#include "common/controlargs.h"

#include <QTest>

class TestControlArgs : public QObject
{
    Q_OBJECT

private slots:
    void mouseButtons_data();
    void mouseButtons();
    void mouseButton_data();
    void mouseButton();
    void shiftState_data();
    void shiftState();
};

void TestControlArgs::mouseButtons_data()
{
    QTest::addColumn<Qt::MouseButtons>("buttons");
    QTest::addColumn<int>("code");
    // The cast makes a flag set of a single button. QFETCH asks for Qt::MouseButtons, and the
    // streamed type has to match the column's.
    QTest::newRow("none") << Qt::MouseButtons(Qt::NoButton) << 0;
    QTest::newRow("left") << Qt::MouseButtons(Qt::LeftButton) << 1;
    QTest::newRow("right") << Qt::MouseButtons(Qt::RightButton) << 2;
    QTest::newRow("middle") << Qt::MouseButtons(Qt::MiddleButton) << 4;
    // The codes are bits that add up: left 1 and right 2 give 3.
    QTest::newRow("left and right") << (Qt::LeftButton | Qt::RightButton) << 3;
    QTest::newRow("all three") << (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton) << 7;
    QTest::newRow("a side button has no code") << Qt::MouseButtons(Qt::BackButton) << 0;
    // An unknown button is dropped from the set and does not spoil the rest: middle still gives 4.
    QTest::newRow("side button held with middle") << (Qt::BackButton | Qt::MiddleButton) << 4;
}

void TestControlArgs::mouseButtons()
{
    QFETCH(Qt::MouseButtons, buttons);
    QFETCH(int, code);
    QCOMPARE(ControlArgs::mouseButtons(buttons), code);
}

void TestControlArgs::mouseButton_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("code");
    QTest::newRow("none") << Qt::NoButton << 0;
    // Compared with the enumerators of ControlArgs, so this table checks agreement with those
    // names, not fixed numbers.
    QTest::newRow("left") << Qt::LeftButton << int(ControlArgs::LeftButton);
    QTest::newRow("right") << Qt::RightButton << int(ControlArgs::RightButton);
    QTest::newRow("middle") << Qt::MiddleButton << int(ControlArgs::MiddleButton);
    QTest::newRow("forward") << Qt::ForwardButton << 0;
}

void TestControlArgs::mouseButton()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, code);
    QCOMPARE(ControlArgs::mouseButton(button), code);
}

void TestControlArgs::shiftState_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("code");
    QTest::newRow("none") << Qt::KeyboardModifiers(Qt::NoModifier) << 0;
    QTest::newRow("shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1;
    QTest::newRow("ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier) << 2;
    QTest::newRow("alt") << Qt::KeyboardModifiers(Qt::AltModifier) << 4;
    QTest::newRow("shift and alt") << (Qt::ShiftModifier | Qt::AltModifier) << 5;
    QTest::newRow("all three") << (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier) << 7;
    QTest::newRow("meta and keypad count for nothing") << (Qt::MetaModifier | Qt::KeypadModifier) << 0;
    // The keypad flag comes along with keys of the numeric pad, so it must not disturb the code
    // for ctrl.
    QTest::newRow("ctrl on the keypad") << (Qt::ControlModifier | Qt::KeypadModifier) << 2;
}

void TestControlArgs::shiftState()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, code);
    QCOMPARE(ControlArgs::shiftState(modifiers), code);
}

// Runs without an application object; the conversions work on plain flag values.
QTEST_APPLESS_MAIN(TestControlArgs)
#include "tst_controlargs.moc"
