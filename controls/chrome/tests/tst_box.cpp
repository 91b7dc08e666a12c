/*
 * Checks the Box panel by rendering it off screen and comparing single pixels, and by spying on
 * its signals. The painting tests set colours and sizes, grab the widget and look at the frame
 * lines and the surface inside them. The property tests pass a PropertyBag through ReadProperties
 * and WriteProperties and compare what comes out. The last two send mouse moves by hand, to the
 * panel and to a label inside it. The system colour table is shared by the tests, so it is reset
 * after each one.
 */
#include "chrome/box.h"
#include "platform/fonts.h"
#include "platform/propertybag.h"
#include "platform/systemcolors.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Red sits in the lowest byte: 0x7F is 127, 0x9D is 157 and 0xB9 is 185.
constexpr std::uint32_t kAccent = 0xB99D7F; // RGB(127, 157, 185)
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kGreen = 0x00FF00;

// Goes through resolve so that plain colours and system colour codes can both be compared with
// rendered pixels.
QRgb rgbOf(std::uint32_t oleColor)
{
    return SystemColors::resolve(oleColor).rgb();
}

// Grabbing paints the widget without showing it. The RGB32 format makes pixel() return opaque
// values that compare equal to qRgb().
QImage render(Box &box)
{
    return box.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// sendEvent delivers before it returns, so a spy can be read on the very next line.
void sendMove(QWidget *receiver, QPoint position)
{
    // A button is held: moves that only track the mouse never leave the control under it.
    QMouseEvent move(QEvent::MouseMove, position, receiver->mapToGlobal(position), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &move);
}

} // namespace

class TestBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Fonts::install(); }
    // Runs after each test function, so the ButtonFace colour that one test replaces does not leak
    // into the next.
    void cleanup() { SystemColors::reset(); }

    void linesStayOnTheOutermostPixels_data();
    void linesStayOnTheOutermostPixels();
    void aNewPanelIsWhiteWithAccentLines();
    void backColorResolvesSystemColours();
    void lineWritesMarkTheirProperty_data();
    void lineWritesMarkTheirProperty();

    void loadWithoutLineColourTakesTheContainersColour();
    void loadReadsKeysWithoutRegardToCase();
    void saveAndLoadGivesFourEqualLines();
    void saveOmitsDefaultsButAlwaysWritesTheLines();

    void mouseMoveOverOwnSurfaceIsReported();
    void mouseMoveOverAnInnerControlIsNot();
};

// Each row gives a size to paint at first and the size to change to; growing and shrinking would
// both expose lines still placed for the old size.
void TestBox::linesStayOnTheOutermostPixels_data()
{
    QTest::addColumn<QSize>("first");
    QTest::addColumn<QSize>("size");
    QTest::newRow("designed tree panel") << QSize(100, 100) << QSize(145, 329);
    QTest::newRow("toolbar strip") << QSize(145, 329) << QSize(241, 25);
    QTest::newRow("grown") << QSize(20, 20) << QSize(400, 300);
    QTest::newRow("shrunk") << QSize(400, 300) << QSize(5, 4);
    QTest::newRow("three by three") << QSize(50, 50) << QSize(3, 3);
}

void TestBox::linesStayOnTheOutermostPixels()
{
    QFETCH(QSize, first);
    QFETCH(QSize, size);

    Box box;
    box.setBackColor(kGreen);
    box.setUdlinecolor(kAccent);
    box.setLRlinecolor(kRed);
    box.resize(first);
    (void)render(box);
    box.resize(size);
    const QImage image = render(box);
    QCOMPARE(image.size(), size);

    const int w = size.width();
    const int h = size.height();
    // Corners are left out here because a horizontal and a vertical line meet there; they are
    // checked at the end. For the 3 by 3 row this loop runs once, with x = 1.
    for (int x = 1; x < w - 1; ++x) {
        QCOMPARE(image.pixel(x, 0), rgbOf(kAccent));
        QCOMPARE(image.pixel(x, h - 1), rgbOf(kAccent));
    }
    for (int y = 1; y < h - 1; ++y) {
        QCOMPARE(image.pixel(0, y), rgbOf(kRed));
        QCOMPARE(image.pixel(w - 1, y), rgbOf(kRed));
    }
    // Everything inside the frame is back colour: no line strays inwards.
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x)
            QCOMPARE(image.pixel(x, y), rgbOf(kGreen));
    }
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)}) {
        const QRgb pixel = image.pixel(corner);
        QVERIFY2(pixel == rgbOf(kAccent) || pixel == rgbOf(kRed), "a corner belongs to one of its lines");
    }
}

void TestBox::aNewPanelIsWhiteWithAccentLines()
{
    Box box;
    box.resize(10, 10);
    QCOMPARE(box.BackColor(), Box::kDefaultBackColor);
    const QImage image = render(box);
    QCOMPARE(image.pixel(5, 5), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(0, 5), qRgb(127, 157, 185));
    // Row 9 is the bottom line of a panel 10 pixels high.
    QCOMPARE(image.pixel(5, 9), qRgb(127, 157, 185));
}

void TestBox::backColorResolvesSystemColours()
{
    SystemColors::setColor(SystemColors::ButtonFace, QColor(1, 2, 3));
    Box box;
    box.resize(8, 8);
    box.setBackColor(SystemColors::oleSystemColor(SystemColors::ButtonFace));
    // The property gives back the system colour code as it was set; only painting turns it into
    // the colour from the table.
    QCOMPARE(box.BackColor(), SystemColors::oleSystemColor(SystemColors::ButtonFace));
    QCOMPARE(render(box).pixel(4, 4), qRgb(1, 2, 3));
}

void TestBox::lineWritesMarkTheirProperty_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QList<int>>("changedSides");
    QTest::newRow("all") << u"AllLineColor"_s << QList<int> {Box::Left, Box::Bottom, Box::Right, Box::Top};
    QTest::newRow("up and down") << u"udlinecolor"_s << QList<int> {Box::Bottom, Box::Top};
    QTest::newRow("left and right") << u"LRlinecolor"_s << QList<int> {Box::Left, Box::Right};
}

void TestBox::lineWritesMarkTheirProperty()
{
    QFETCH(QString, property);
    QFETCH(QList<int>, changedSides);

    Box box;
    QSignalSpy changed(&box, &Box::PropertyChanged);
    if (property == u"AllLineColor")
        box.setAllLineColor(kRed);
    else if (property == u"udlinecolor")
        box.setUdlinecolor(kRed);
    else
        box.setLRlinecolor(kRed);

    // One write raises one signal, even when it changes two or four sides.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), property);
    // Counting from Left to Top relies on those being the lowest and highest values of Box::Side,
    // with the other two between them.
    for (int side = Box::Left; side <= Box::Top; ++side) {
        const std::uint32_t expected = changedSides.contains(side) ? kRed : kAccent;
        QCOMPARE(box.lineColor(Box::Side(side)), expected);
    }
}

// The bag has a BackColor but no AllLineColor. The lines then take the container's background, so
// its palette is set before the load.
void TestBox::loadWithoutLineColourTakesTheContainersColour()
{
    QWidget container;
    QPalette palette = container.palette();
    palette.setColor(container.backgroundRole(), QColor(236, 233, 216));
    container.setPalette(palette);
    // The container owns the panel and deletes it when the test ends.
    auto *box = new Box(&container);
    box->resize(12, 12);

    PropertyBag bag;
    bag.set(u"BackColor"_s, quint32(kGreen));
    box->ReadProperties(bag);

    QCOMPARE(box->BackColor(), kGreen);
    for (int side = Box::Left; side <= Box::Top; ++side)
        QCOMPARE(box->lineColor(Box::Side(side)), SystemColors::oleRgb(236, 233, 216));
    QCOMPARE(render(*box).pixel(0, 6), qRgb(236, 233, 216));
}

void TestBox::loadReadsKeysWithoutRegardToCase()
{
    Box box;
    PropertyBag bag;
    bag.set(u"enabled"_s, false);
    bag.set(u"BACKCOLOR"_s, qint64(0x80000005)); // a system colour, as a signed store gives it back
    bag.set(u"alllinecolor"_s, qint32(kRed));
    box.ReadProperties(bag);

    QVERIFY(!box.isEnabled());
    QCOMPARE(box.BackColor(), SystemColors::oleSystemColor(SystemColors::Window));
    for (int side = Box::Left; side <= Box::Top; ++side)
        QCOMPARE(box.lineColor(Box::Side(side)), kRed);
}

// The bag holds a single line colour, so two pairs of lines in different colours come back as one.
// Here the red of the top and bottom replaces the accent on the sides.
void TestBox::saveAndLoadGivesFourEqualLines()
{
    Box box;
    box.resize(10, 10);
    box.setAllLineColor(kAccent);
    box.setUdlinecolor(kRed);
    QImage image = render(box);
    QCOMPARE(image.pixel(0, 5), rgbOf(kAccent));
    QCOMPARE(image.pixel(5, 0), rgbOf(kRed));

    PropertyBag bag;
    box.WriteProperties(bag);
    Box reloaded;
    reloaded.resize(10, 10);
    reloaded.ReadProperties(bag);
    image = render(reloaded);
    // The top line is written last, so its colour is the one kept.
    for (const QPoint point : {QPoint(0, 5), QPoint(5, 9), QPoint(9, 5), QPoint(5, 0)})
        QCOMPARE(image.pixel(point), rgbOf(kRed));
}

void TestBox::saveOmitsDefaultsButAlwaysWritesTheLines()
{
    QWidget container;
    auto *box = new Box(&container);
    PropertyBag bag;
    box->WriteProperties(bag);
    // The line colour is written even at its default: a load that lacks the key takes the
    // container's colour, so leaving it out would change the panel.
    QCOMPARE(bag.keys(), QStringList {u"AllLineColor"_s});
    QCOMPARE(bag.ReadProperty(u"AllLineColor"_s).toLongLong(), qlonglong(kAccent));

    box->setEnabled(false);
    box->setBackColor(kGreen);
    box->WriteProperties(bag);
    // The fallback passed here is true, so a missing key would fail the comparison instead of
    // passing for a stored false.
    QCOMPARE(bag.ReadProperty(u"Enabled"_s, true).toBool(), false);
    QCOMPARE(bag.ReadProperty(u"BackColor"_s).toLongLong(), qlonglong(kGreen));
}

void TestBox::mouseMoveOverOwnSurfaceIsReported()
{
    Box box;
    box.resize(100, 60);
    QSignalSpy moved(&box, &Box::MouseMove);
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 20), box.mapToGlobal(QPointF(30, 20)), Qt::NoButton, Qt::LeftButton,
        Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(&box, &move);

    QCOMPARE(moved.count(), 1);
    const QList<QVariant> args = moved.takeFirst();
    QCOMPARE(args.at(0).toInt(), 1);
    // Shift counts 1 and Ctrl counts 2, which makes 3.
    QCOMPARE(args.at(1).toInt(), 3);
    QCOMPARE(args.at(2).toFloat(), 30.0f);
    QCOMPARE(args.at(3).toFloat(), 20.0f);
}

void TestBox::mouseMoveOverAnInnerControlIsNot()
{
    Box box;
    box.resize(100, 60);
    auto *label = new QLabel(u"内"_s, &box);
    label->setGeometry(1, 1, 40, 20);
    QSignalSpy moved(&box, &Box::MouseMove);

    // A label does not take mouse moves, so the toolkit passes them on to the panel.
    sendMove(label, QPoint(5, 5));
    QCOMPARE(moved.count(), 0);
    // This point lies outside the label, which ends before x = 41 and y = 21. The count of one
    // shows that the spy does see moves on the panel's own surface.
    sendMove(&box, QPoint(70, 40));
    QCOMPARE(moved.count(), 1);
}

QTEST_MAIN(TestBox)
#include "tst_box.moc"
