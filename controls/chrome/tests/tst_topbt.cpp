/*
 * Tests TopBt, a small picture button with four kinds and a normal, pressed and disabled look for
 * each. The picture tests compare the stored images with the ones Glyphs draws and sample a few
 * pixels. The behaviour tests set Value and the enabled state or send mouse and key events, then
 * compare the shown picture's number, the rendered pixels and the signals raised. The last two
 * pass kind and enabled state through a PropertyBag. Picture numbers run from 1, three to a kind.
 */
#include "chrome/topbt.h"
#include "glyphs/glyphs.h"
#include "platform/propertybag.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QImage render(TopBt &button)
{
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The events in the order they were raised, by name.
class EventLog : public QObject
{
public:
    // The signals are handled directly as they are raised, so the list keeps their order. Passing
    // this as context ends the connections when the log is destroyed.
    explicit EventLog(TopBt &button)
    {
        connect(&button, &TopBt::MouseDown, this, [this](int b, int, float, float) { add(u"MouseDown"_s, b); });
        connect(&button, &TopBt::MouseUp, this, [this](int b, int, float, float) { add(u"MouseUp"_s, b); });
        connect(&button, &TopBt::Click, this, [this] { events << u"Click"_s; });
    }
    QStringList events;

private:
    void add(const QString &name, int button) { events << u"%1(%2)"_s.arg(name).arg(button); }
};

} // namespace

class TestTopBt : public QObject
{
    Q_OBJECT

private slots:
    void pictureAssetsMatchTheirSource();
    void picturesLookAsDesigned_data();
    void picturesLookAsDesigned();

    void aNewButtonShowsTheNormalClosePicture();
    void lookFollowsKindAndState_data();
    void lookFollowsKindAndState();
    void valueOutsideTheKindsKeepsThePicture();
    void sizeStaysNineteenPixels();

    void mouseButtonsFollowTheirRules_data();
    void mouseButtonsFollowTheirRules();
    void releaseOffTheButtonDoesNotClick();
    void mouseArgumentsArePassedOn();
    void keysAreReportedButNeverClick();
    void aDisabledButtonIgnoresTheMouse();

    void loadShowsTheStoredKindAndState();
    void saveOmitsDefaults();
};

void TestTopBt::pictureAssetsMatchTheirSource()
{
    for (int number = 1; number <= Glyphs::kCount; ++number) {
        const QImage stored = TopBt::picture(number).convertToFormat(QImage::Format_RGB32);
        // Checked before the comparison so that a picture that did not load is reported by its
        // file name.
        QVERIFY2(!stored.isNull(), qPrintable(Glyphs::fileName(number)));
        QCOMPARE(stored, Glyphs::draw(number));
    }
}

void TestTopBt::picturesLookAsDesigned_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("disc");
    QTest::addColumn<QPoint>("glyphPixel");
    QTest::newRow("close: red, cross through the centre") << 0 << QColor(Qt::red) << QPoint(9, 9);
    QTest::newRow("minimise: blue, bar low in the disc") << 1 << QColor(Qt::blue) << QPoint(9, 12);
    QTest::newRow("maximise: blue, window's title bar") << 2 << QColor(Qt::blue) << QPoint(9, 6);
    QTest::newRow("second minimise") << 3 << QColor(Qt::blue) << QPoint(9, 12);
}

void TestTopBt::picturesLookAsDesigned()
{
    QFETCH(int, kind);
    QFETCH(QColor, disc);
    QFETCH(QPoint, glyphPixel);

    const QImage normal = TopBt::picture(TopBt::pictureNumber(kind, TopBt::Normal));
    const QImage pressed = TopBt::picture(TopBt::pictureNumber(kind, TopBt::Pressed));
    const QImage disabled = TopBt::picture(TopBt::pictureNumber(kind, TopBt::Disabled));
    QCOMPARE(normal.size(), QSize(19, 19));
    // The disabled picture has a number of its own but the same pixels as the normal one, so
    // pixels alone cannot tell the two states apart; other tests check shownPicture() as well.
    QCOMPARE(disabled, normal);
    for (const QPoint corner : {QPoint(0, 0), QPoint(18, 0), QPoint(0, 18), QPoint(18, 18)}) {
        QCOMPARE(normal.pixel(corner), qRgb(90, 199, 33));
        QCOMPARE(pressed.pixel(corner), qRgb(90, 199, 33));
    }
    QCOMPARE(normal.pixel(glyphPixel), qRgb(255, 255, 255));

    // A body pixel off the glyph: the disc's colour, darker when pressed.
    const QColor body = normal.pixelColor(4, 9);
    const bool red = body.red() > body.blue();
    QCOMPARE(red, disc == QColor(Qt::red));
    // value() is the brightness of the colour, its largest component, so one comparison serves for
    // the red and the blue discs.
    QVERIFY(pressed.pixelColor(4, 9).value() < body.value());
}

void TestTopBt::aNewButtonShowsTheNormalClosePicture()
{
    TopBt button;
    QCOMPARE(button.Value(), 0);
    QVERIFY(button.isEnabled());
    QCOMPARE(button.shownPicture(), 1);
    QCOMPARE(render(button), TopBt::picture(1).convertToFormat(QImage::Format_RGB32));
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
}

void TestTopBt::lookFollowsKindAndState_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("picture");
    // Kind 2 shows picture 3 * 2 + 1 = 7 when enabled and 3 * 2 + 3 = 9 when disabled; the number
    // between them, 8, is its pressed look.
    for (int kind = 0; kind < 4; ++kind) {
        QTest::addRow("kind %d enabled", kind) << kind << true << 3 * kind + 1;
        QTest::addRow("kind %d disabled", kind) << kind << false << 3 * kind + 3;
    }
}

void TestTopBt::lookFollowsKindAndState()
{
    QFETCH(int, kind);
    QFETCH(bool, enabled);
    QFETCH(int, picture);

    TopBt button;
    QSignalSpy changed(&button, &TopBt::PropertyChanged);
    button.setValue(kind);
    // Counted before setEnabled is called, so the one signal comes from setValue.
    QCOMPARE(changed.count(), 1);
    button.setEnabled(enabled);
    QCOMPARE(button.shownPicture(), picture);
    QCOMPARE(render(button), TopBt::picture(picture).convertToFormat(QImage::Format_RGB32));

    button.setEnabled(true);
    QCOMPARE(button.shownPicture(), 3 * kind + 1);
}

// Kinds run from 0 to 3. A value outside them is stored and read back as it is, but the picture
// stays the last one shown.
void TestTopBt::valueOutsideTheKindsKeepsThePicture()
{
    TopBt button;
    button.setValue(2);
    button.setValue(5);
    QCOMPARE(button.Value(), 5);
    QCOMPARE(button.shownPicture(), 7);
    button.setEnabled(false);
    // Still 7 and not 9: with Value at 5 there is no kind whose disabled picture could be chosen.
    QCOMPARE(button.shownPicture(), 7);
    button.setValue(-1);
    QCOMPARE(button.shownPicture(), 7);
}

void TestTopBt::sizeStaysNineteenPixels()
{
    QWidget host;
    auto *button = new TopBt(&host);
    button->resize(40, 30);
    // The size asked for is overridden at once, whether it is larger or smaller than 19 by 19.
    QCOMPARE(button->size(), QSize(19, 19));
    button->setGeometry(5, 5, 10, 10);
    QCOMPARE(button->size(), QSize(19, 19));
    button->setValue(1);
    button->setEnabled(false);
    QCOMPARE(button->size(), QSize(19, 19));
}

// The left button gives the full sequence. The right one leaves the normal picture up and reports
// just its release, and the middle one shows the pressed picture but never raises Click.
void TestTopBt::mouseButtonsFollowTheirRules_data()
{
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::addColumn<int>("pressedPicture");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("left") << Qt::LeftButton << 2 << QStringList {u"MouseDown(1)"_s, u"MouseUp(1)"_s, u"Click"_s};
    QTest::newRow("right") << Qt::RightButton << 1 << QStringList {u"MouseUp(2)"_s};
    QTest::newRow("middle") << Qt::MiddleButton << 2 << QStringList {u"MouseDown(4)"_s, u"MouseUp(4)"_s};
}

void TestTopBt::mouseButtonsFollowTheirRules()
{
    QFETCH(Qt::MouseButton, mouseButton);
    QFETCH(int, pressedPicture);
    QFETCH(QStringList, events);

    TopBt button;
    EventLog log(button);
    // Taken before the press, so the last rendering can be compared with the button's own earlier
    // look.
    const QImage normal = render(button);

    QTest::mousePress(&button, mouseButton, {}, QPoint(9, 9));
    QCOMPARE(button.shownPicture(), pressedPicture);
    QCOMPARE(render(button), TopBt::picture(pressedPicture).convertToFormat(QImage::Format_RGB32));

    QTest::mouseRelease(&button, mouseButton, {}, QPoint(9, 9));
    QCOMPARE(button.shownPicture(), 1);
    QCOMPARE(render(button), normal);
    QCOMPARE(log.events, events);
}

void TestTopBt::releaseOffTheButtonDoesNotClick()
{
    TopBt button;
    EventLog log(button);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(9, 9));
    // x = 30 lies beyond the 19 pixels of the button. The release is still reported and the normal
    // picture returns, but Click is left out.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(30, 9));
    QCOMPARE(log.events, (QStringList {u"MouseDown(1)"_s, u"MouseUp(1)"_s}));
    QCOMPARE(button.shownPicture(), 1);
}

void TestTopBt::mouseArgumentsArePassedOn()
{
    TopBt button;
    QSignalSpy down(&button, &TopBt::MouseDown);
    QSignalSpy up(&button, &TopBt::MouseUp);
    QTest::mousePress(&button, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(3, 14));
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::ControlModifier, QPoint(4, 15));
    QCOMPARE(down.count(), 1);
    // Left is 1, and Shift 1 plus Alt 4 gives 5. The release below carries its own state, 2 for
    // Ctrl, not the one from the press.
    QCOMPARE(down.at(0), (QList<QVariant> {1, 5, 3.0f, 14.0f}));
    QCOMPARE(up.count(), 1);
    QCOMPARE(up.at(0), (QList<QVariant> {1, 2, 4.0f, 15.0f}));
}

void TestTopBt::keysAreReportedButNeverClick()
{
    TopBt button;
    QSignalSpy keyDown(&button, &TopBt::KeyDown);
    QSignalSpy keyUp(&button, &TopBt::KeyUp);
    QSignalSpy clicked(&button, &TopBt::Click);
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_A}) {
        QTest::keyPress(&button, key);
        QTest::keyRelease(&button, key);
    }
    // Counted before the Shift test below, which adds a key press for Shift itself; that is also
    // why the check there looks at the last entry.
    QCOMPARE(keyDown.count(), 3);
    QCOMPARE(keyUp.count(), 3);
    QCOMPARE(keyDown.at(1), (QList<QVariant> {int(Qt::Key_Return), 0}));
    QCOMPARE(keyUp.at(2), (QList<QVariant> {int(Qt::Key_A), 0}));

    // The test presses the Shift key itself first.
    QTest::keyClick(&button, Qt::Key_Space, Qt::ShiftModifier);
    QCOMPARE(keyDown.last(), (QList<QVariant> {int(Qt::Key_Space), 1}));
    QCOMPARE(clicked.count(), 0);
}

void TestTopBt::aDisabledButtonIgnoresTheMouse()
{
    QWidget host;
    auto *button = new TopBt(&host);
    button->setValue(2);
    button->setEnabled(false);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    EventLog log(*button);
    // The click goes to the window, not straight to the button, so the toolkit picks the receiver
    // as it would for a real click. This needs the window shown, as windowHandle() may be null
    // before that.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    QCOMPARE(log.events, QStringList {});
    QCOMPARE(button->shownPicture(), 9);
}

void TestTopBt::loadShowsTheStoredKindAndState()
{
    PropertyBag bag;
    bag.set(u"value"_s, 2);
    bag.set(u"ENABLED"_s, false);
    TopBt button;
    QSignalSpy changed(&button, &TopBt::PropertyChanged);
    button.ReadProperties(bag);
    QCOMPARE(button.Value(), 2);
    QVERIFY(!button.isEnabled());
    QCOMPARE(button.shownPicture(), 9);
    // Loading sets both properties without reporting a change.
    QCOMPARE(changed.count(), 0);

    // Enabled already True: the loaded kind must still show.
    TopBt enabled;
    PropertyBag minimise;
    minimise.set(u"Value"_s, 1);
    enabled.ReadProperties(minimise);
    // The enabled state does not change in this load, so the picture cannot depend on that change
    // to be refreshed. Kind 1 gives 3 * 1 + 1 = 4.
    QCOMPARE(enabled.shownPicture(), 4);
}

void TestTopBt::saveOmitsDefaults()
{
    TopBt button;
    PropertyBag bag;
    button.WriteProperties(bag);
    // Kind 0 and enabled are the defaults, so a new button writes no keys at all.
    QVERIFY(bag.isEmpty());

    button.setValue(1);
    button.setEnabled(false);
    button.WriteProperties(bag);
    QCOMPARE(bag.ReadProperty(u"Value"_s).toInt(), 1);
    QCOMPARE(bag.ReadProperty(u"Enabled"_s).toBool(), false);
}

QTEST_MAIN(TestTopBt)
#include "tst_topbt.moc"
