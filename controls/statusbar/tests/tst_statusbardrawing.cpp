/*
 * Renders status bars into images and checks them pixel by pixel, along with two helpers of
 * mXPDovan. Many tests build their bar through setUp and work out the expected colours from the
 * same back colour with shade and bandRow. Smoothed text has no single expected colour, so it is
 * compared with a reference drawing, counted by closeness to its colour, or located by its
 * leftmost full-coloured pixel. The fonts must be installed before the first test, and the system
 * colours are reset after each one because some tests replace them.
 */
#include "platform/fonts.h"
#include "platform/systemcolors.h"
#include "statusbar/mxpdovan.h"
#include "statusbar/xpdovanstatusbar.h"
#include "statusbartesting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StatusBarTesting;

namespace {

// A back colour whose shades are all distinct and none clamped.
constexpr int kR = 200, kG = 180, kB = 100;
// The offsets used below run from -50 to 50, so the channels stay between 50 and 250.
constexpr std::uint32_t kBack = SystemColors::oleRgb(kR, kG, kB);
// Blue for enabled text and red for disabled. In countInk's measure they are 510 apart, far beyond
// its limit of 96, so one is not counted as the other.
constexpr std::uint32_t kBlue = SystemColors::oleRgb(0, 0, 255);
constexpr std::uint32_t kRed = SystemColors::oleRgb(255, 0, 0);
constexpr std::uint32_t kMagenta = SystemColors::oleRgb(255, 0, 255);

QRgb shade(int offset)
{
    return shaded(kR, kG, kB, offset);
}

// The band's colour for a row outside every panel and the gripper.
QRgb bandRow(int row, int height, int red, int green, int blue)
{
    const auto at = [&](int offset) { return shaded(red, green, blue, offset); };
    if (row == 0)
        return at(-45);
    // The highlight fades by 9 a row: 36, 27, 18 and 9 for rows 1 to 4.
    if (row >= 1 && row <= 4)
        return at(45 - 9 * row);
    if (row >= height - 2)
        return at(-15);
    // The last two rows have returned already, so this leaves the two above them: rows 21 and 22
    // of a bar 25 high.
    if (row >= height - 4)
        return at(-8);
    return at(0);
}

// A bar without gripper, in the test colours, with panels of the given widths.
void setUp(xpDovanStatusBar &bar, QSize size, const QList<int> &widths)
{
    bar.resize(size);
    bar.setBackColor(kBack);
    bar.setForeColor(kBlue);
    bar.setForeColorDissabled(kRed);
    // The gripper would paint over the bottom-right corner, 15 by 15 pixels; tests that want it
    // turn it on again.
    bar.setShowGripper(false);
    bar.setFont(Fonts::songTi(9));
    for (int width : widths)
        bar.AddPanel(width);
}

// Fills the whole picture with the right colour, then paints the left half over it. With an odd
// width the spare column goes to the right.
QPixmap twoColourPicture(QSize size, QColor left, QColor right)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(right);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixel(x, y, left.rgb());
    }
    return QPixmap::fromImage(image);
}

// Pixels of smoothed text in the colour: within a small distance of it.
int countInk(const QImage &image, const QRect &area, QRgb colour)
{
    // Adds up the differences of the three channels. Blue mixed with a tenth of the back colour,
    // about (20, 18, 240), is 53 away and counts as ink; the back colour itself is 535 away.
    const auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += distance(image.pixel(x, y), colour) < 96 ? 1 : 0;
    }
    return count;
}

// The leftmost column holding a pixel of colour in area, or -1.
int leftmostColumn(const QImage &image, const QRect &area, QRgb colour)
{
    // Goes column by column, so the first hit is the leftmost. The match is exact and skips the
    // smoothed rim of a letter, so the result is good for comparing two renderings, not for
    // finding the text's true edge.
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (image.pixel(x, y) == colour)
                return x;
        }
    }
    return -1;
}

} // namespace

class TestStatusBarDrawing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Fonts::install(); }
    // Runs after each test and each of its data rows, failed ones included, so a colour set in one
    // does not reach the next.
    void cleanup() { SystemColors::reset(); }

    void offsetColorClampsEachChannel_data();
    void offsetColorClampsEachChannel();
    void bandHasShadedTopAndDoubleBottomLine_data();
    void bandHasShadedTopAndDoubleBottomLine();
    void separatorsAreEtched_data();
    void separatorsAreEtched();
    void gripperDrawsTriangleOfDots_data();
    void gripperDrawsTriangleOfDots();
    void gripperCoversTheLastPanel();

    void wordEllipsis_data();
    void wordEllipsis();
    void longTextEndsWithEllipsisInsideItsPanel();
    void textColourFollowsEnabledFlag_data();
    void textColourFollowsEnabledFlag();
    void pictureLeavesMaskColourTransparent_data();
    void pictureLeavesMaskColourTransparent();
    void textStartsAfterOwnPictureOnly();
};

void TestStatusBarDrawing::offsetColorClampsEachChannel_data()
{
    QTest::addColumn<quint32>("stored");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("plain") << quint32(SystemColors::oleRgb(10, 20, 30)) << 5 << QColor(15, 25, 35);
    // 236 + 36 and 233 + 36 pass 255 and are cut; 216 + 36 = 252 is not.
    QTest::newRow("clamped high") << quint32(SystemColors::oleRgb(236, 233, 216)) << 36 << QColor(255, 255, 252);
    // 40 - 50 stops at 0, while the other channels still move by the full 50.
    QTest::newRow("clamped low") << quint32(SystemColors::oleRgb(40, 60, 200)) << -50 << QColor(0, 10, 150);
    // Relies on the default button face, which has to be (212, 208, 200) for this result.
    QTest::newRow("system colour") << quint32(SystemColors::oleSystemColor(SystemColors::ButtonFace)) << -45
                                   << QColor(167, 163, 155);
}

void TestStatusBarDrawing::offsetColorClampsEachChannel()
{
    QFETCH(quint32, stored);
    QFETCH(int, offset);
    QFETCH(QColor, expected);
    QCOMPARE(mXPDovan::OffsetColor(stored, offset), expected);
}

void TestStatusBarDrawing::bandHasShadedTopAndDoubleBottomLine_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("back");
    QTest::addColumn<QColor>("buttonFace");
    QTest::addColumn<bool>("useSystemColour");
    QTest::newRow("main window bar") << QSize(622, 25) << QColor(236, 233, 216) << QColor() << false;
    QTest::newRow("taller") << QSize(90, 33) << QColor(kR, kG, kB) << QColor() << false;
    // Has no back colour of its own; the test takes the button face as the base for its expected
    // shades.
    QTest::newRow("button face default") << QSize(60, 25) << QColor() << QColor(100, 120, 140) << true;
}

void TestStatusBarDrawing::bandHasShadedTopAndDoubleBottomLine()
{
    QFETCH(QSize, size);
    QFETCH(QColor, back);
    QFETCH(QColor, buttonFace);
    QFETCH(bool, useSystemColour);

    xpDovanStatusBar bar;
    bar.resize(size);
    bar.setShowGripper(false);
    if (useSystemColour) {
        // A new bar takes the button face and shows its current value.
        SystemColors::setColor(SystemColors::ButtonFace, buttonFace);
        back = buttonFace;
    } else {
        bar.setBackColor(SystemColors::toOle(back));
    }

    const QImage image = render(bar);
    for (int y = 0; y < size.height(); ++y) {
        const QRgb expected = bandRow(y, size.height(), back.red(), back.green(), back.blue());
        for (int x = 0; x < size.width(); ++x) {
            // Compared by hand so that the message is put together for a wrong pixel alone: the
            // widest bar here has 622 × 25 = 15550 of them.
            if (image.pixel(x, y) != expected)
                QFAIL(qPrintable(
                    u"pixel %1,%2 is %3, expected %4"_s.arg(x).arg(y).arg(image.pixel(x, y), 0, 16).arg(expected, 0, 16)));
        }
    }
}

void TestStatusBarDrawing::separatorsAreEtched_data()
{
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("darkColumns");
    QTest::addColumn<QList<int>>("lightColumns");
    QTest::newRow("no panels") << 120 << QList<int> {} << QList<int> {} << QList<int> {};
    QTest::newRow("one panel") << 120 << QList<int> {50} << QList<int> {48} << QList<int> {49};
    // Panels end at 50, 110 and 150. Between two panels the dark line is the last column of the
    // left one and the light line the first of the next: 49 and 50. After the last panel both
    // lines lie inside it: 148 and 149.
    QTest::newRow("three panels") << 200 << QList<int> {50, 60, 40} << QList<int> {49, 109, 148} << QList<int> {50, 110, 149};
    // The last panel would end at 330, far outside the bar, and no lines are expected for it at
    // the bar's edge either.
    QTest::newRow("last cut off at the edge") << 100 << QList<int> {30, 300} << QList<int> {29} << QList<int> {30};
    QTest::newRow("main window panels") << 622 << QList<int> {100, 700} << QList<int> {99} << QList<int> {100};
}

void TestStatusBarDrawing::separatorsAreEtched()
{
    QFETCH(int, barWidth);
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, darkColumns);
    QFETCH(QList<int>, lightColumns);

    constexpr int height = 25;
    xpDovanStatusBar bar;
    setUp(bar, QSize(barWidth, height), widths);
    const QImage image = render(bar);

    for (int x = 0; x < barWidth; ++x) {
        QRgb expected = shade(0);
        if (darkColumns.contains(x))
            expected = shade(-50);
        else if (lightColumns.contains(x))
            expected = shade(50);
        // Separators run from row 5 to row H - 5; the band shows above and below.
        for (int y = 5; y <= height - 5; ++y)
            QVERIFY2(image.pixel(x, y) == expected, qPrintable(u"column %1 row %2"_s.arg(x).arg(y)));
        // The rows next to the separators keep the band's shades: 45 - 9 × 4 = 9 above, and -8 in
        // the upper of the bottom lines.
        QCOMPARE(image.pixel(x, 4), shade(9));
        QCOMPARE(image.pixel(x, height - 4), shade(-8));
    }
}

void TestStatusBarDrawing::gripperDrawsTriangleOfDots_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("usual") << QSize(100, 25);
    QTest::newRow("tall") << QSize(40, 40);
}

void TestStatusBarDrawing::gripperDrawsTriangleOfDots()
{
    QFETCH(QSize, size);
    const int W = size.width();
    const int H = size.height();

    xpDovanStatusBar bar;
    setUp(bar, size, {});
    bar.setShowGripper(true);
    const QImage image = render(bar);

    // Each dot is two by two, its bottom-right pixel on the named point; the
    // dark ones are drawn last, one pixel up and left.
    const QList<QPoint> corners = {{3, 3}, {7, 3}, {11, 3}, {3, 7}, {7, 7}, {3, 11}};
    QSet<std::pair<int, int>> light, dark;
    for (const QPoint &corner : corners) {
        for (int dx = 0; dx < 2; ++dx) {
            for (int dy = 0; dy < 2; ++dy) {
                // The corners count back from the bar's bottom-right, so the triangle stays in the
                // corner at any size; dx and dy reach left and up from the named point.
                light.insert({W - corner.x() - dx, H - corner.y() - dy});
                dark.insert({W - corner.x() - 1 - dx, H - corner.y() - 1 - dy});
            }
        }
    }

    int lightSeen = 0;
    for (int y = H - 15; y < H; ++y) {
        for (int x = W - 15; x < W; ++x) {
            QRgb expected = bandRow(y, H, kR, kG, kB);
            // Dark is asked first because it lies on top where a dark dot overlaps its light one.
            if (dark.contains({x, y}))
                expected = shade(-50);
            else if (light.contains({x, y}))
                expected = shade(50);
            lightSeen += expected == shade(50) ? 1 : 0;
            QVERIFY2(image.pixel(x, y) == expected, qPrintable(u"pixel %1,%2"_s.arg(x).arg(y)));
        }
    }
    // A dark dot hides one of the four pixels of its light dot, which leaves three for each of the
    // six. This checks the expected picture itself, so a slip in the corner list would not go
    // unnoticed.
    QCOMPARE(lightSeen, 6 * 3);
    QCOMPARE(bar.GripperRect(), QRect(W - 15, H - 15, 15, 15));
}

void TestStatusBarDrawing::gripperCoversTheLastPanel()
{
    xpDovanStatusBar bar;
    // The only panel ends at 90 and is the last one, so its lines are at 88 and 89. The gripper
    // starts at column 85 and covers both.
    setUp(bar, QSize(100, 25), {90});
    bar.setShowGripper(true);
    const QImage image = render(bar);

    // The last panel's edge lines at columns 88 and 89 stop where the gripper
    // starts, at row 10 (its dots begin at row 14).
    for (int y = 5; y < 10; ++y) {
        QCOMPARE(image.pixel(88, y), shade(-50));
        QCOMPARE(image.pixel(89, y), shade(50));
    }
    // The gripper paints its own ground in the back colour first, which wipes out the lines in
    // these rows.
    for (int y = 10; y < 14; ++y) {
        QCOMPARE(image.pixel(88, y), shade(0));
        QCOMPARE(image.pixel(89, y), shade(0));
    }
}

void TestStatusBarDrawing::wordEllipsis_data()
{
    const QFontMetrics metrics(Fonts::songTi(9));
    // Row widths are measured in the test font, not written as pixel numbers, so they follow the
    // font's real metrics.
    const auto width = [&](const QString &text) { return metrics.horizontalAdvance(text); };

    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << u"alpha beta"_s << width(u"alpha beta"_s) << u"alpha beta"_s;
    QTest::newRow("cut after a word") << u"alpha beta gamma"_s << width(u"alpha beta..."_s) << u"alpha beta..."_s;
    // "alpha beta..." is now one pixel too wide, so the search steps back to the boundary after
    // "alpha".
    QTest::newRow("one pixel short goes back a word") << u"alpha beta gamma"_s << width(u"alpha beta..."_s) - 1 << u"alpha..."_s;
    // The width has room for three blanks, but the blanks at the cut are dropped before measuring,
    // so none of them stand before the dots.
    QTest::newRow("spaces before the cut are dropped") << u"alpha     beta gamma"_s << width(u"alpha   ..."_s) << u"alpha..."_s;
    // No word boundary leaves a head that fits, so the cut moves back one character at a time
    // until "abcd..." fits.
    QTest::newRow("a first word too long is cut inside") << u"abcdefghijkl mno"_s << width(u"abcd..."_s) << u"abcd..."_s;
    QTest::newRow("chinese breaks between characters") << u"吟墨轩数据库庞大"_s << width(u"吟墨轩..."_s) << u"吟墨轩..."_s;
    // Not even one letter fits. The dots are then returned without being measured, so the result
    // may be wider than asked for.
    QTest::newRow("no room but for the dots") << u"alpha"_s << 1 << u"..."_s;
}

void TestStatusBarDrawing::wordEllipsis()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(mXPDovan::WordEllipsis(QFontMetrics(Fonts::songTi(9)), text, width), expected);
}

void TestStatusBarDrawing::longTextEndsWithEllipsisInsideItsPanel()
{
    const QFont font = Fonts::songTi(9);
    const QFontMetrics metrics(font);
    const QString text = u"alpha beta gamma delta"_s;
    const QString shown = u"alpha beta..."_s;
    // Room for the shown text after the six-pixel indent, not for another word.
    const int panelWidth = 6 + metrics.horizontalAdvance(shown) + 2;
    // Makes sure of the setting: if the next longer cut fitted as well, the text expected below
    // would be the wrong one.
    QVERIFY(metrics.horizontalAdvance(u"alpha beta gamma..."_s) > panelWidth - 6);

    constexpr int H = 25;
    xpDovanStatusBar bar;
    // The second panel keeps the tested one from being the last, whose lines would fall inside it,
    // and gives text that runs over somewhere to show.
    setUp(bar, QSize(panelWidth + 60, H), {panelWidth, 60});
    // Panels are numbered from 1 here, so this is the leftmost.
    bar.setPanelCaption(1, text);
    bar.setPanelEnabled(1, true);
    const QImage image = render(bar);

    // What the shown text looks like at its place: centred on the text's height, six pixels in.
    const auto reference = [&](const QString &line) {
        QImage expected(bar.size(), QImage::Format_RGB32);
        expected.fill(shade(0));
        QPainter painter(&expected);
        painter.setFont(font);
        painter.setPen(QColor(rgbOf(kBlue)));
        const int top = qRound((H - metrics.height()) / 2.0);
        // The box is far wider than the text, so the reference is neither cut nor shortened; what
        // it shows is exactly the line passed in.
        painter.drawText(QRect(6, top, 1000, metrics.height()), Qt::AlignLeft | Qt::AlignTop, line);
        return expected;
    };
    // Leaves out the lines at the panel's right edge and keeps to rows 5 to 20, where the band has
    // the plain back colour that fills the reference.
    const QRect inside(2, 5, panelWidth - 4, H - 9);
    QCOMPARE(image.copy(inside), reference(shown).copy(inside));
    // The counter-check: the longer cut looks different inside this rectangle, so the comparison
    // above is able to fail.
    QVERIFY(image.copy(inside) != reference(u"alpha beta gamma..."_s).copy(inside));

    // Nothing of the text reaches the next panel.
    QCOMPARE(countInk(image, QRect(panelWidth, 0, 60, H), rgbOf(kBlue)), 0);
}

void TestStatusBarDrawing::textColourFollowsEnabledFlag_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("systemColours");
    QTest::newRow("enabled") << true << false;
    QTest::newRow("disabled") << false << false;
    QTest::newRow("enabled, system text colour") << true << true;
    QTest::newRow("disabled, system grey text") << false << true;
}

void TestStatusBarDrawing::textColourFollowsEnabledFlag()
{
    QFETCH(bool, enabled);
    QFETCH(bool, systemColours);

    xpDovanStatusBar bar;
    setUp(bar, QSize(200, 25), {});
    bar.AddPanel(150, u"吟墨轩 v3.0"_s, QString(), enabled);
    QRgb enabledColour = rgbOf(kBlue);
    QRgb disabledColour = rgbOf(kRed);
    if (systemColours) {
        // Both are changed from their defaults, so text in a fixed default colour would not be
        // counted below.
        SystemColors::setColor(SystemColors::ButtonText, QColor(0, 128, 0));
        SystemColors::setColor(SystemColors::GrayText, QColor(128, 0, 128));
        bar.setForeColor(SystemColors::oleSystemColor(SystemColors::ButtonText));
        bar.setForeColorDissabled(SystemColors::oleSystemColor(SystemColors::GrayText));
        enabledColour = qRgb(0, 128, 0);
        disabledColour = qRgb(128, 0, 128);
    }

    const QImage image = render(bar);
    const QRect panel(0, 0, 150, 25);
    const int enabledPixels = countInk(image, panel, enabledColour);
    const int disabledPixels = countInk(image, panel, disabledColour);
    // Smoothing leaves few pixels near the full colour, so more than 20 is taken as proof that the
    // text was drawn. The next check makes sure that nothing was drawn in the other colour.
    QVERIFY(enabled ? enabledPixels > 20 : disabledPixels > 20);
    QCOMPARE(enabled ? disabledPixels : enabledPixels, 0);
}

void TestStatusBarDrawing::pictureLeavesMaskColourTransparent_data()
{
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<QRgb>("leftHalf");
    QTest::addColumn<QRgb>("rightHalf");
    QTest::newRow("magenta masked") << quint32(kMagenta) << qRgb(255, 0, 0) << shade(0);
    // The other way round: the red half shows the bar through, and magenta is painted like an
    // ordinary colour.
    QTest::newRow("red masked") << quint32(kRed) << shade(0) << qRgb(255, 0, 255);
    // The mask is stored as a system colour and has to be resolved before it is compared with
    // pixels. The test sets Highlight to magenta, so the right half vanishes.
    QTest::newRow("system colour as mask") << quint32(SystemColors::oleSystemColor(SystemColors::Highlight)) << qRgb(255, 0, 0)
                                           << shade(0);
}

void TestStatusBarDrawing::pictureLeavesMaskColourTransparent()
{
    QFETCH(quint32, mask);
    QFETCH(QRgb, leftHalf);
    QFETCH(QRgb, rightHalf);
    SystemColors::setColor(SystemColors::Highlight, QColor(255, 0, 255));

    // 8 × 7: red on the left, magenta on the right.
    const QPixmap picture = twoColourPicture(QSize(8, 7), Qt::red, Qt::magenta);
    xpDovanStatusBar bar;
    setUp(bar, QSize(100, 25), {});
    bar.AddPanel(40, QString(), QString(), true, picture);
    bar.AddPanel(40);
    // Set after the picture has been added, so a new mask has to work on a picture the bar already
    // holds.
    bar.setMaskColor(mask);
    const QImage image = render(bar);

    // At x + 3, centred: rows (25 - 7) / 2 = 9 to 15.
    for (int y = 9; y < 16; ++y) {
        for (int x = 3; x < 7; ++x)
            QCOMPARE(image.pixel(x, y), leftHalf);
        for (int x = 7; x < 11; ++x)
            QCOMPARE(image.pixel(x, y), rightHalf);
    }
    // The rows just above and below the picture show the bar, so it is neither stretched nor
    // moved.
    QCOMPARE(image.pixel(5, 8), shade(0));
    QCOMPARE(image.pixel(5, 16), shade(0));
}

void TestStatusBarDrawing::textStartsAfterOwnPictureOnly()
{
    // Red, so that the picture is not taken for the blue ink; its width of 20 is the shift
    // expected of the text.
    const QPixmap picture = twoColourPicture(QSize(20, 7), Qt::red, Qt::red);
    const QString text = u"诗词"_s;
    const auto renderWith = [&](const QPixmap &first, const QPixmap &second) {
        xpDovanStatusBar bar;
        setUp(bar, QSize(200, 25), {});
        bar.AddPanel(80, text, QString(), true, first);
        bar.AddPanel(80, text, QString(), true, second);
        return render(bar);
    };
    const QImage plain = renderWith(QPixmap(), QPixmap());
    const QImage firstHasPicture = renderWith(picture, QPixmap());
    const QImage secondHasPicture = renderWith(QPixmap(), picture);
    const QRgb ink = rgbOf(kBlue);
    // Rows 5 to 20 of the first panel, below the shaded top and above the bottom lines.
    const QRect first(0, 5, 80, 16);
    const QRect second(80, 5, 80, 16);

    const int plainStart = leftmostColumn(plain, first, ink);
    // Fails as well when no ink is found, as leftmostColumn gives -1 then; without that, the
    // comparisons below could agree on nothing.
    QVERIFY(plainStart >= 6);
    // The second panel's text does not move for the first panel's picture.
    QCOMPARE(firstHasPicture.copy(second), plain.copy(second));
    // A panel's own picture moves its text by the picture's width.
    QCOMPARE(leftmostColumn(firstHasPicture, first, ink), plainStart + 20);
    QCOMPARE(leftmostColumn(secondHasPicture, second, ink), leftmostColumn(plain, second, ink) + 20);
}

// Creates the application object that widgets, fonts and pixmaps need.
QTEST_MAIN(TestStatusBarDrawing)
#include "tst_statusbardrawing.moc"
