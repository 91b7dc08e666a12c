/*
 * Checks the pixel primitives by comparing pictures written as text. A test hands its drawing call
 * to drawn, which runs it on a white surface and turns the pixels back into rows of letters;
 * pictureOf goes the other way to build source images. Both directions share the table kLetters,
 * so a failed comparison can be read as a picture.
 */
#include "common/pixeldrawing.h"

#include <QPainter>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Pictures are written one string per row, one letter per pixel.
const QRgb kMagenta = qRgb(255, 0, 255);
// Searched in both directions, so a letter or a colour must not occur twice. The colours of h and
// t are not opaque and so cannot be read back from the opaque surface; they serve in source
// pictures.
const QList<std::pair<QChar, QRgb>> kLetters = {
    {u'.', qRgb(255, 255, 255)}, // the destination's own white
    {u'#', qRgb(0, 0, 0)}, // what the primitives paint
    {u'r', qRgb(255, 0, 0)}, // red
    {u'g', qRgb(0, 255, 0)}, // green
    {u'm', kMagenta}, // the mask colour
    {u'n', qRgb(254, 0, 255)}, // one step off the mask colour
    {u'h', qRgba(255, 0, 255, 128)}, // the mask colour half transparent
    {u't', qRgba(0, 0, 0, 0)}, // fully transparent
};

// A letter missing from the table is a mistake in a test's picture and ends the run.
QRgb colourOf(QChar letter)
{
    for (const auto &[key, rgb] : kLetters) {
        if (key == letter)
            return rgb;
    }
    qFatal("no colour for a letter");
}

// A colour missing from the table becomes a question mark, so that it shows up in the comparison
// instead of ending the run.
QChar letterOf(QRgb rgb)
{
    for (const auto &[key, colour] : kLetters) {
        if (colour == rgb)
            return key;
    }
    return u'?';
}

QImage pictureOf(const QStringList &rows)
{
    // The first row sets the width, so the list must not be empty and no later row may be shorter.
    // ARGB32 stores colours without multiplying them by alpha, which keeps the channels of h
    // exactly those of the mask.
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colourOf(rows.at(y).at(x)));
    return image;
}

QStringList rowsOf(const QImage &image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x)
            row += letterOf(image.pixel(x, y));
        rows << row;
    }
    return rows;
}

// What drawing on a white w x h surface leaves.
QStringList drawn(QSize size, const std::function<void(QPainter &)> &draw)
{
    // Has no alpha channel, so pixels read back fully opaque, as the opaque entries of kLetters
    // are.
    QImage surface(size, QImage::Format_RGB32);
    surface.fill(Qt::white);
    {
        // Lives in a block of its own so that painting has ended before the surface is read.
        QPainter painter(&surface);
        draw(painter);
    }
    return rowsOf(surface);
}

} // namespace

class TestPixelDrawing : public QObject
{
    Q_OBJECT

private slots:
    void line_data();
    void line();
    void rectangle_data();
    void rectangle();
    void transparentCopy_data();
    void transparentCopy();
};

void TestPixelDrawing::line_data()
{
    QTest::addColumn<QLine>("line");
    QTest::addColumn<QStringList>("expected");
    // The second point is left out: from column 1 to column 4 paints 1, 2 and 3.
    QTest::newRow("rightwards") << QLine(1, 1, 4, 1) << QStringList {u"....."_s, u".###."_s, u"....."_s};
    // Not the mirror of the row before: starting at 4, it paints 4, 3 and 2 and leaves out 1.
    QTest::newRow("leftwards starts at its first point") << QLine(4, 1, 1, 1) << QStringList {u"....."_s, u"..###"_s, u"....."_s};
    QTest::newRow("downwards") << QLine(2, 0, 2, 2) << QStringList {u"..#.."_s, u"..#.."_s, u"....."_s};
    QTest::newRow("upwards") << QLine(2, 2, 2, 0) << QStringList {u"....."_s, u"..#.."_s, u"..#.."_s};
    // Row by column: x = 1 lies at y = 0.5 and paints row 1, x = 3 lies at 1.5 and paints row 2.
    // Halves go towards the end point.
    QTest::newRow("shallow") << QLine(0, 0, 4, 2) << QStringList {u"#...."_s, u".##.."_s, u"...#."_s};
    // Steps along y here. At y = 1 the line is at x = 0.5, and the half again goes towards the end
    // point, to column 0.
    QTest::newRow("steep, back up") << QLine(1, 2, 0, 0) << QStringList {u"....."_s, u"#...."_s, u".#..."_s};
    QTest::newRow("a point draws nothing") << QLine(2, 1, 2, 1) << QStringList {u"....."_s, u"....."_s, u"....."_s};
    QTest::newRow("one pixel long") << QLine(0, 0, 1, 0) << QStringList {u"#...."_s, u"....."_s, u"....."_s};
}

void TestPixelDrawing::line()
{
    QFETCH(QLine, line);
    QFETCH(QStringList, expected);
    QCOMPARE(drawn(QSize(5, 3),
                 [&](QPainter &painter) { PixelDrawing::Line(painter, line.x1(), line.y1(), line.x2(), line.y2(), Qt::black); }),
        expected);
}

void TestPixelDrawing::rectangle_data()
{
    QTest::addColumn<QList<int>>("edges"); // left, top, right, bottom
    QTest::addColumn<bool>("fill");
    QTest::addColumn<QStringList>("expected");
    const QStringList empty {u"......"_s, u"......"_s, u"......"_s, u"......"_s};
    // Right and bottom are left out: edges 1, 0, 5, 4 cover columns 1 to 4 and rows 0 to 3.
    QTest::newRow("outline") << QList<int> {1, 0, 5, 4} << false
                             << QStringList {u".####."_s, u".#..#."_s, u".#..#."_s, u".####."_s};
    QTest::newRow("filled") << QList<int> {1, 1, 4, 3} << true
                            << QStringList {u"......"_s, u".###.."_s, u".###.."_s, u"......"_s};
    QTest::newRow("one column outline") << QList<int> {2, 1, 3, 4} << false
                                        << QStringList {u"......"_s, u"..#..."_s, u"..#..."_s, u"..#..."_s};
    QTest::newRow("one row outline") << QList<int> {0, 2, 6, 3} << false
                                     << QStringList {u"......"_s, u"......"_s, u"######"_s, u"......"_s};
    // The rectangle reaches column 6, one past the surface, so its right side is clipped away and
    // the middle row stays open.
    QTest::newRow("right edge past the surface")
        << QList<int> {3, 0, 7, 3} << false << QStringList {u"...###"_s, u"...#.."_s, u"...###"_s, u"......"_s};
    QTest::newRow("no width") << QList<int> {2, 0, 2, 4} << true << empty;
    // Edges in the wrong order are not swapped; nothing is drawn.
    QTest::newRow("right before left") << QList<int> {4, 0, 1, 4} << false << empty;
    QTest::newRow("bottom before top") << QList<int> {0, 3, 6, 1} << true << empty;
}

void TestPixelDrawing::rectangle()
{
    QFETCH(QList<int>, edges);
    QFETCH(bool, fill);
    QFETCH(QStringList, expected);
    const int l = edges.at(0), t = edges.at(1), r = edges.at(2), b = edges.at(3);
    QCOMPARE(
        drawn(QSize(6, 4), [&](QPainter &painter) { PixelDrawing::Rectangle(painter, l, t, r, b, Qt::black, fill); }), expected);
}

void TestPixelDrawing::transparentCopy_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRect>("sourceRect"); // in the source's own pixels
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QStringList>("expected");
    const QStringList source {u"rmg"_s, u"nht"_s};
    // The pixels m and h match the mask in red, green and blue and stay white, whatever their
    // alpha. One step off is no match, so n is copied; t is not the mask colour, but being fully
    // transparent it leaves white as well.
    QTest::newRow("mask exact, alpha aside")
        << source << 1.0 << QRect(0, 0, 3, 2) << QPoint(0, 0) << QStringList {u"r.g."_s, u"n..."_s, u"...."_s};
    // The two left columns land at (2, 1): r at (2, 1) and n below it, while m and h are masked.
    QTest::newRow("part of the source, moved")
        << source << 1.0 << QRect(0, 0, 2, 2) << QPoint(2, 1) << QStringList {u"...."_s, u"..r."_s, u"..n."_s};
    QTest::newRow("empty source rectangle") << source << 1.0 << QRect(1, 1, 0, 1) << QPoint(0, 0)
                                            << QStringList {u"...."_s, u"...."_s, u"...."_s};
    // At ratio 2 the 4 × 4 pixels cover 2 × 2 units of the destination, so each block of four
    // equal pixels becomes one.
    QTest::newRow("high-dpi source lands at half its size")
        << QStringList {u"rrmm"_s, u"rrmm"_s, u"gggg"_s, u"gggg"_s} << 2.0 << QRect(0, 0, 4, 4) << QPoint(1, 1)
        << QStringList {u"...."_s, u".r.."_s, u".gg."_s};
}

void TestPixelDrawing::transparentCopy()
{
    QFETCH(QStringList, source);
    QFETCH(qreal, ratio);
    QFETCH(QRect, sourceRect);
    QFETCH(QPoint, at);
    QFETCH(QStringList, expected);
    QImage picture = pictureOf(source);
    // Changes how large the picture counts when drawn, not its pixels; sourceRect still counts in
    // those.
    picture.setDevicePixelRatio(ratio);
    QCOMPARE(
        drawn(QSize(4, 3), [&](QPainter &painter) { PixelDrawing::TransparentCopy(painter, picture, sourceRect, at, kMagenta); }),
        expected);
}

QTEST_MAIN(TestPixelDrawing)
#include "tst_pixeldrawing.moc"
