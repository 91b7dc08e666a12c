/*
 * Checks the button drawing functions without creating a button: the tests fill a ButtonFace or
 * pass plain arguments, then compare the returned geometry or read back the pixels of a small
 * QImage. Table-driven tests take their rows from the _data slot that carries the same name. Tests
 * that draw text use crispFont(), so that a glyph pixel is either ink or background. System
 * colours are shared state, so cleanup() puts back whatever a test has overridden before the next
 * row runs.
 */
#include "buttons/buttondrawing.h"
#include "platform/fonts.h"
#include "platform/systemcolors.h"

#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace ButtonDrawing;

namespace {

QImage canvas(int w, int h, QColor fill = Qt::white)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// The bounding box of every pixel that differs from the background.
QRect inkBounds(const QImage &image, QRgb background)
{
    // Uniting a null QRect with another gives the other, so the box starts at the first differing
    // pixel. An image without ink returns the null rectangle, which callers catch with isEmpty().
    // RGB_MASK drops the alpha byte from the comparison.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & RGB_MASK) != (background & RGB_MASK))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QFont crispFont()
{
    QFont font = Fonts::songTi(9);
    // Antialiasing would blend the text colour into the background. The underline and emboss tests
    // look for exact colours, so they need glyphs without intermediate shades.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

} // namespace

class TestButtonDrawing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Fonts::install(); }
    void cleanup() { SystemColors::reset(); }

    void shiftColor_data();
    void shiftColor();
    void toRgb();
    void toRgbAgreesWithTheControls_data();
    void toRgbAgreesWithTheControls();
    void lineLeavesOutItsEndPoint_data();
    void lineLeavesOutItsEndPoint();
    void rectangleOutlineAndFill();
    void captionTextIsCutByCodePageBytes_data();
    void captionTextIsCutByCodePageBytes();
    void layout_data();
    void layout();
    void layoutWithoutCaptionCentresPicture();
    void layoutWithoutPictureCentresCaption();
    void trailingBlanksAreNeitherMeasuredNorDrawn();
    void accessKeyIsUnderlinedAndAmpersandHidden();
    void pressedCaptionMovesOnePixel();
    void disabledCaptionIsEmbossed();
    void transparentCopyLeavesMaskColourOut();
    void bitmapIsScaledFromItsOriginalSize();
    void disabledPicturesAreEmbossed_data();
    void disabledPicturesAreEmbossed();
};

void TestButtonDrawing::shiftColor_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("amount");
    QTest::addColumn<QColor>("expected");
    // Red and green add the amount and are clamped to 0..255, so 212 + 48 stops at 255. Blue moves
    // by a share of itself: the rows fit blue + blue * amount / 192, here 200 + 50 = 250.
    QTest::newRow("button face lightened") << QColor(212, 208, 200) << 48 << QColor(255, 255, 250);
    // Continues from the result of the first row. Blue moves by 250 * 25 / 192 = 32.55, cut to 32,
    // which gives 218; rounding to the nearest would give 217.
    QTest::newRow("gradient row") << QColor(255, 255, 250) << -25 << QColor(230, 230, 218);
    QTest::newRow("blue moves in proportion") << QColor(100, 150, 200) << -30 << QColor(70, 120, 169);
    // Red and green stop at 0, while blue loses only 10 * 50 / 192, cut to 2, and stays at 8.
    QTest::newRow("clamped below") << QColor(10, 10, 10) << -50 << QColor(0, 0, 8);
    // A share of zero is zero, so black gains red and green but no blue, however large the amount.
    QTest::newRow("no blue to move") << QColor(0, 0, 0) << 100 << QColor(100, 100, 0);
    QTest::newRow("hover highlight") << QColor(248, 179, 48) << 200 << QColor(255, 255, 98);
}

void TestButtonDrawing::shiftColor()
{
    QFETCH(QColor, color);
    QFETCH(int, amount);
    QFETCH(QColor, expected);
    QCOMPARE(ShiftColor(color, amount), expected);
}

void TestButtonDrawing::toRgb()
{
    QCOMPARE(ToRgb(0xFFFFFFu), QColor(255, 255, 255));
    // The lowest byte is red: 0xF8 = 248, 0xB3 = 179, 0x30 = 48. Reading the value as 0xRRGGBB
    // would swap red and blue, which the white value above cannot show.
    QCOMPARE(ToRgb(0x30B3F8u), QColor(248, 179, 48));
    QCOMPARE(ToRgb(0x8000000Fu), QColor(212, 208, 200));
    SystemColors::setColor(SystemColors::ButtonFace, QColor(1, 2, 3));
    // The same stored value now gives another colour, so a system colour has to be looked up at
    // each call and not kept from the first one.
    QCOMPARE(ToRgb(0x8000000Fu), QColor(1, 2, 3));
}

void TestButtonDrawing::toRgbAgreesWithTheControls_data()
{
    // The rows carry no expected colour. What is fixed is that both functions agree, also for
    // values that are neither a plain colour nor a known system index.
    QTest::addColumn<quint32>("stored");
    QTest::newRow("system colour") << 0x80000010u;
    QTest::newRow("unknown system index") << 0x80000105u;
    QTest::newRow("system index without the flag") << 0x0100000Fu;
    QTest::newRow("rgb bits under a stray top byte") << 0x01FF0000u;
}

void TestButtonDrawing::toRgbAgreesWithTheControls()
{
    // The button's colours resolve as the panels' and the status bar's do.
    QFETCH(quint32, stored);
    QCOMPARE(ToRgb(stored), SystemColors::resolve(stored));
}

void TestButtonDrawing::lineLeavesOutItsEndPoint_data()
{
    QTest::addColumn<QLine>("line");
    QTest::addColumn<QList<QPoint>>("painted");
    // The start point is painted and the end point is not: from x = 1 to x = 4 the pixels are 1, 2
    // and 3.
    QTest::newRow("right") << QLine(1, 2, 4, 2) << QList<QPoint> {{1, 2}, {2, 2}, {3, 2}};
    // Direction matters: the same two points in reverse paint 4, 3 and 2, so swapping the ends of
    // a line moves it by one pixel.
    QTest::newRow("left") << QLine(4, 2, 1, 2) << QList<QPoint> {{4, 2}, {3, 2}, {2, 2}};
    QTest::newRow("down") << QLine(3, 0, 3, 3) << QList<QPoint> {{3, 0}, {3, 1}, {3, 2}};
    QTest::newRow("up") << QLine(3, 3, 3, 0) << QList<QPoint> {{3, 3}, {3, 2}, {3, 1}};
    QTest::newRow("diagonal") << QLine(0, 0, 3, 3) << QList<QPoint> {{0, 0}, {1, 1}, {2, 2}};
    // Start and end coincide, and leaving out the end leaves nothing to paint.
    QTest::newRow("single point") << QLine(2, 2, 2, 2) << QList<QPoint> {};
}

void TestButtonDrawing::lineLeavesOutItsEndPoint()
{
    QFETCH(QLine, line);
    QFETCH(QList<QPoint>, painted);
    QImage image = canvas(6, 6);
    {
        // The inner scope destroys the painter, and so ends the painting, before the pixels are
        // read.
        QPainter painter(&image);
        Line(painter, line.x1(), line.y1(), line.x2(), line.y2(), Qt::black);
    }
    // Each pixel of the canvas is compared, so a stray pixel fails the test just as a missing one
    // does.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            QCOMPARE(image.pixelColor(x, y) == Qt::black, painted.contains(QPoint(x, y)));
}

void TestButtonDrawing::rectangleOutlineAndFill()
{
    QImage image = canvas(8, 8);
    {
        QPainter painter(&image);
        Rectangle(painter, 1, 1, 5, 4, Qt::red, false);
        // The right and bottom edges are exclusive for a filled rectangle too: (6, 6, 8, 8) covers
        // columns and rows 6 and 7, which is exactly the corner of the 8 x 8 canvas.
        Rectangle(painter, 6, 6, 8, 8, Qt::blue, true);
    }
    // (1, 1, 5, 4) covers columns 1..4 and rows 1..3.
    for (int x = 1; x <= 4; ++x) {
        QCOMPARE(image.pixelColor(x, 1), QColor(Qt::red));
        QCOMPARE(image.pixelColor(x, 3), QColor(Qt::red));
    }
    QCOMPARE(image.pixelColor(1, 2), QColor(Qt::red));
    QCOMPARE(image.pixelColor(4, 2), QColor(Qt::red));
    // Without the fill flag the inside keeps what was there before. FlatCmd's border relies on
    // this, because it is outlined over a finished background.
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
    // Column 5 and row 4 are the exclusive edges of the red rectangle, so both stay white.
    QCOMPARE(image.pixelColor(5, 1), QColor(Qt::white));
    QCOMPARE(image.pixelColor(1, 4), QColor(Qt::white));
    QCOMPARE(image.pixelColor(7, 7), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(6, 6), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(5, 6), QColor(Qt::white));
}

void TestButtonDrawing::captionTextIsCutByCodePageBytes_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    // The number of characters serves as the number of code page bytes to keep. This caption has 4
    // Chinese characters and 4 blanks, so the budget is 8 bytes, and the Chinese characters use it
    // up at 2 bytes each.
    QTest::newRow("four blanks for four characters") << u"确定新增    "_s << u"确定新增"_s;
    // Eight characters again: two Chinese ones take 4 bytes and the four of "(&F)" take the other
    // 4, so just the two blanks are cut.
    QTest::newRow("menu caption") << u"文件(&F)  "_s << u"文件(&F)"_s;
    // Two characters give a budget of 2 bytes, which is enough for the first one alone. Trailing
    // blanks are what keeps such a caption whole.
    QTest::newRow("two characters without blanks") << u"取消"_s << u"取"_s;
    // Three characters allow 3 bytes. The first takes 2, and the single byte left cannot hold the
    // second, which is dropped whole and not replaced by a broken character.
    QTest::newRow("odd byte budget drops half a character") << u"确定A"_s << u"确"_s;
    QTest::newRow("plain ascii") << u"OK && go"_s << u"OK && go"_s;
    QTest::newRow("empty") << QString() << QString();
    // A character that the code page lacks must not be lost or replaced. The row works out if it
    // counts as one byte: 1 + 1 fits the budget of 2.
    QTest::newRow("outside the code page kept as itself") << u"\u0E01x"_s << u"\u0E01x"_s;
}

void TestButtonDrawing::captionTextIsCutByCodePageBytes()
{
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    QCOMPARE(CaptionText(caption), shown);
}

void TestButtonDrawing::layout_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<std::optional<int>>("pictureLeft");
    QTest::addColumn<QRect>("picture");
    QTest::addColumn<QRect>("caption");
    // A 100 x 40 button: ContentRect (4, 4, 96, 36), 92 x 32; a 16 x 16
    // picture and a caption measured 40 x 12.
    const std::optional<int> centred;
    // Picture, a gap of 4 and caption need 16 + 4 + 12 = 32, exactly the content height. Each is
    // centred across on its own: 4 + (92 - 16) / 2 = 42 and 4 + (92 - 40) / 2 = 30.
    QTest::newRow("above") << 0 << centred << QRect(42, 4, 16, 16) << QRect(30, 24, 40, 12);
    // The group is 16 + 4 + 40 = 60 wide, so it starts at 4 + (92 - 60) / 2 = 20 and the caption
    // follows at 20 + 16 + 4 = 40. Vertically each part is centred by its own height, hence 12 and
    // 14.
    QTest::newRow("left, group of 60 centred") << 1 << centred << QRect(20, 12, 16, 16) << QRect(40, 14, 40, 12);
    // The same group of 60 with the parts exchanged: the caption starts at 20 and the picture at
    // 20 + 40 + 4 = 64.
    QTest::newRow("right") << 2 << centred << QRect(64, 12, 16, 16) << QRect(20, 14, 40, 12);
    QTest::newRow("below") << 3 << centred << QRect(42, 20, 16, 16) << QRect(30, 4, 40, 12);
    // The fixed edge counts from the button's side, not from the content rectangle, so the picture
    // may start left of 4. The caption keeps its gap: 2 + 16 + 4 = 22. FlatCmd asks for this edge.
    QTest::newRow("left at a fixed edge") << 1 << std::optional<int>(2) << QRect(2, 12, 16, 16) << QRect(22, 14, 40, 12);
    QTest::newRow("fixed edge only for left") << 2 << std::optional<int>(2) << QRect(64, 12, 16, 16) << QRect(20, 14, 40, 12);
}

void TestButtonDrawing::layout()
{
    QFETCH(int, position);
    QFETCH(std::optional<int>, pictureLeft);
    QFETCH(QRect, picture);
    QFETCH(QRect, caption);
    ButtonFace face;
    face.caption = u"Open"_s;
    face.picture = ButtonPicture(QImage(16, 16, QImage::Format_RGB32));
    face.picturePosition = position;
    // The caption's size is an argument, so the expected rectangles do not depend on any font.
    const Layout layout = ComputeLayout(QSize(40, 12), face, QSize(100, 40), pictureLeft);
    QCOMPARE(layout.content, QRect(4, 4, 92, 32));
    QVERIFY(layout.picture.has_value());
    QCOMPARE(*layout.picture, picture);
    QCOMPARE(layout.caption, caption);
}

void TestButtonDrawing::layoutWithoutCaptionCentresPicture()
{
    ButtonFace face;
    face.picture = ButtonPicture(QImage(16, 16, QImage::Format_RGB32));
    // 25 x 19: ContentRect 17 x 11; the picture overhangs it, and the
    // division truncates toward zero: (11 - 16) / 2 = -2.
    const Layout layout = ComputeLayout(QSize(0, 0), face, QSize(25, 19));
    QCOMPARE(layout.content, QRect(4, 4, 17, 11));
    // Across, (17 - 16) / 2 is 0 and x stays 4. Down, y is 4 - 2 = 2; a division that rounds down
    // would give -3 and put the picture at 1.
    QCOMPARE(layout.picture.value_or(QRect()), QRect(4, 2, 16, 16));

    face.picturePosition = 9; // unknown: no picture place
    face.caption = u"x"_s;
    QVERIFY(!ComputeLayout(QSize(10, 10), face, QSize(25, 19)).picture.has_value());
}

void TestButtonDrawing::layoutWithoutPictureCentresCaption()
{
    ButtonFace face;
    face.caption = u"x"_s;
    const Layout layout = ComputeLayout(QSize(30, 13), face, QSize(73, 22));
    // With these numbers the caption stands at (21, 4): 35 / 2 is cut to 17, and the one spare row
    // halves to 0.
    QCOMPARE(layout.caption, QRect(4 + (65 - 30) / 2, 4 + (14 - 13) / 2, 30, 13));
    QVERIFY(!layout.picture.has_value());
}

void TestButtonDrawing::trailingBlanksAreNeitherMeasuredNorDrawn()
{
    const QFont font = crispFont();
    const QFontMetrics metrics(font);
    const QRect content(4, 4, 65, 14);
    const QRect measured = MeasureCaption(metrics, u"确定新增    "_s, content, content);
    // The expected width leaves the four blanks out but includes a margin on both sides of the
    // text.
    QCOMPARE(measured.width(), metrics.boundingRect(u"确定新增"_s).width() + 2 * CaptionMargin(metrics));
    // Centred in the content rectangle.
    QVERIFY(qAbs((measured.left() - content.left()) - (content.right() - measured.right())) <= 1);

    QImage image = canvas(73, 22);
    {
        QPainter painter(&image);
        painter.setFont(font);
        ButtonFace face;
        face.caption = u"确定新增    "_s;
        face.foreColor = 0;
        DrawCaptionText(painter, face, measured);
    }
    const QRect ink = inkBounds(image, qRgb(255, 255, 255));
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.width() <= metrics.horizontalAdvance(u"确定新增"_s), "blanks drawn");
    // Blanks leave no ink of their own, but counting their width would push the glyphs to the left
    // of centre. 72 is the last column of the canvas, and two pixels of difference allow for the
    // blank edges inside glyph cells.
    QVERIFY2(qAbs((ink.left() - 0) - (72 - ink.right())) <= 2, "not centred");
}

void TestButtonDrawing::accessKeyIsUnderlinedAndAmpersandHidden()
{
    const QFont font = crispFont();
    const QFontMetrics metrics(font);
    const QRect content(4, 4, 47, 9); // a 55 x 17 menu button
    ButtonFace face;
    face.caption = u"文件(&F)  "_s;
    face.foreColor = 0;
    const QRect rect = MeasureCaption(metrics, face.caption, content, content);
    QImage image = canvas(55, 17);
    {
        QPainter painter(&image);
        painter.setFont(font);
        DrawCaptionText(painter, face, rect);
    }
    const QRect ink = inkBounds(image, qRgb(255, 255, 255));
    const int shownWidth = metrics.horizontalAdvance(u"文件(F)"_s);
    QVERIFY2(ink.width() <= shownWidth, "the ampersand was drawn");
    // The lower bound makes sure that hiding the ampersand takes no other text with it. It gives
    // away the width of the closing parenthesis and two pixels, since glyphs do not fill their
    // cells.
    QVERIFY(ink.width() >= shownWidth - metrics.horizontalAdvance(u")"_s) - 2);

    // The underline: a row under the glyphs with a run of ink as wide as
    // the F, inside the F's columns.
    const int fLeft = rect.left() + CaptionMargin(metrics) + (rect.width() - 2 * CaptionMargin(metrics) - shownWidth) / 2
        + metrics.horizontalAdvance(u"文件("_s);
    // fLeft adds up the margin, half of the slack left by centring and the advance of the text
    // before the F, so the search follows the metrics of the font.
    const int fWidth = metrics.horizontalAdvance(u'F');
    bool underlined = false;
    // The rows from top + ascent on lie below the baseline, where the F has no strokes of its own,
    // so its horizontal bars cannot pass for the underline.
    for (int y = rect.top() + metrics.ascent(); y < image.height() && !underlined; ++y) {
        int run = 0;
        for (int x = fLeft - 1; x <= fLeft + fWidth; ++x) {
            // Any pixel that is not black sets the run back to 0, so only adjacent pixels add up.
            // With an F 6 wide, 4 black pixels in one row are enough.
            run = image.pixelColor(x, y) == Qt::black ? run + 1 : 0;
            underlined = underlined || run >= fWidth - 2;
        }
    }
    QVERIFY2(underlined, "no access-key underline under F");
}

void TestButtonDrawing::pressedCaptionMovesOnePixel()
{
    const QFont font = crispFont();
    ButtonFace face;
    face.caption = u"OK"_s;
    face.foreColor = 0;
    QRect ink[2];
    // The flag doubles as the index: ink[0] is the released caption and ink[1] the pressed one.
    for (bool pressed : {false, true}) {
        QImage image = canvas(40, 20);
        QPainter painter(&image);
        painter.setFont(font);
        face.pressed = pressed;
        DrawCaptionText(painter, face, QRect(4, 4, 32, 12));
        // Painter and image share this scope, so the painting is ended by hand before the image is
        // read.
        painter.end();
        ink[pressed] = inkBounds(image, qRgb(255, 255, 255));
    }
    QVERIFY(!ink[0].isEmpty());
    QCOMPARE(ink[1], ink[0].translated(1, 1));
}

void TestButtonDrawing::disabledCaptionIsEmbossed()
{
    // Two strong colours, different from each other and from the white canvas, tell the two copies
    // of the text apart pixel by pixel.
    SystemColors::setColor(SystemColors::ButtonHighlight, QColor(255, 0, 0));
    SystemColors::setColor(SystemColors::ButtonShadow, QColor(0, 0, 255));
    const QFont font = crispFont();
    ButtonFace face;
    face.caption = u"确定"_s;
    face.enabled = false;
    const QRect rect(4, 2, 40, 16);
    QImage image = canvas(50, 20);
    {
        QPainter painter(&image);
        painter.setFont(font);
        DrawCaptionText(painter, face, rect);
    }
    int highlights = 0, shadows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel == QColor(0, 0, 255)) {
                ++shadows;
            } else if (pixel == QColor(255, 0, 0)) {
                ++highlights;
                // Every visible highlight pixel is the shadow's ink moved one
                // right and down, and stays inside the unmoved bottom edge.
                QVERIFY(y < rect.bottom() + 1);
                QVERIFY(x >= rect.left() + 1 && y >= rect.top() + 1);
            } else {
                // No third colour may appear: neither the normal text colour nor a blend of the
                // two copies.
                QCOMPARE(pixel, QColor(Qt::white));
            }
        }
    }
    QVERIFY(highlights > 0);
    QVERIFY(shadows > highlights / 2);
}

void TestButtonDrawing::transparentCopyLeavesMaskColourOut()
{
    QImage source(4, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(10, 20, 30)); // the mask colour
    source.setPixel(1, 0, qRgb(10, 20, 31)); // one step off
    source.setPixel(2, 0, qRgb(0, 0, 0));
    source.setPixel(3, 0, qRgb(10, 20, 30));
    QImage destination = canvas(6, 3, QColor(0, 200, 0));
    {
        QPainter painter(&destination);
        TransparentCopy(painter, source, QRect(0, 0, 3, 1), QPoint(2, 1), qRgb(10, 20, 30));
    }
    QCOMPARE(destination.pixelColor(2, 1), QColor(0, 200, 0));
    // The mask is compared exactly, so a blue value one step away is still copied.
    QCOMPARE(destination.pixelColor(3, 1), QColor(10, 20, 31));
    // Black is copied like any other colour; only the mask colour passed in is left out.
    QCOMPARE(destination.pixelColor(4, 1), QColor(0, 0, 0));
    QCOMPARE(destination.pixelColor(5, 1), QColor(0, 200, 0)); // outside the source rectangle
    QCOMPARE(destination.pixelColor(3, 0), QColor(0, 200, 0));
}

void TestButtonDrawing::bitmapIsScaledFromItsOriginalSize()
{
    // 8 x 8 picture: a red 2 x 2 top-left block, the rest green; only its
    // top-left 4 x 4 is the source, drawn at 8 x 8.
    QImage bitmap(8, 8, QImage::Format_RGB32);
    bitmap.fill(Qt::green);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            bitmap.setPixelColor(x, y, Qt::red);
    ButtonFace face;
    face.picture = ButtonPicture(bitmap);
    // 4 x 4 source pixels go to 8 x 8, so each one becomes a 2 x 2 block and the red square covers
    // 2..5. Had the whole bitmap been drawn, red would end at 3 and (5, 5) would be green.
    face.originalPicSize = QSize(4, 4);
    face.pictureSize = QSize(8, 8);
    // Black does not occur in the bitmap, so the mask removes nothing here.
    face.maskColor = 0;
    QImage image = canvas(12, 12);
    {
        QPainter painter(&image);
        DrawPictureContent(painter, face, QRect(2, 2, 8, 8));
    }
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::red));
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::red));
    QCOMPARE(image.pixelColor(6, 6), QColor(Qt::green));
    QCOMPARE(image.pixelColor(9, 9), QColor(Qt::green));
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::white));
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
}

void TestButtonDrawing::disabledPicturesAreEmbossed_data()
{
    QTest::addColumn<bool>("icon");
    QTest::newRow("bitmap") << false;
    QTest::newRow("icon") << true;
}

void TestButtonDrawing::disabledPicturesAreEmbossed()
{
    QFETCH(bool, icon);
    SystemColors::setColor(SystemColors::ButtonHighlight, QColor(255, 0, 0));
    SystemColors::setColor(SystemColors::ButtonShadow, QColor(0, 0, 255));
    // A dark 4 x 4 square in the middle of an 8 x 8 picture; the rest is the
    // mask colour (bitmap) or transparent (icon).
    QImage picture(8, 8, QImage::Format_ARGB32);
    // The two kinds mark their empty area differently, an icon by alpha and a bitmap by the mask
    // colour, yet both must give the same picture.
    picture.fill(icon ? QColor(Qt::transparent) : QColor(255, 0, 255));
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            picture.setPixelColor(x, y, QColor(40, 40, 40));
    ButtonFace face;
    face.enabled = false;
    face.picture = icon ? ButtonPicture(QIcon(QPixmap::fromImage(picture))) : ButtonPicture(picture);
    face.originalPicSize = QSize(8, 8);
    face.pictureSize = QSize(8, 8);
    face.maskColor = SystemColors::oleRgb(255, 0, 255);
    QImage image = canvas(12, 12, QColor(0, 200, 0));
    {
        QPainter painter(&image);
        DrawPictureContent(painter, face, QRect(2, 2, 8, 8));
    }
    // The square in shadow, its highlight copy showing one right and down.
    QCOMPARE(image.pixelColor(4, 4), QColor(0, 0, 255));
    // The square lands on 4..7 and its highlight copy on 5..8. They overlap at (7, 7), where the
    // shadow must win, so the highlight has to be painted first.
    QCOMPARE(image.pixelColor(7, 7), QColor(0, 0, 255));
    QCOMPARE(image.pixelColor(8, 8), QColor(255, 0, 0));
    QCOMPARE(image.pixelColor(8, 5), QColor(255, 0, 0));
    // Masked and transparent pixels leave the background.
    QCOMPARE(image.pixelColor(3, 3), QColor(0, 200, 0));
    QCOMPARE(image.pixelColor(2, 9), QColor(0, 200, 0));
}

QTEST_MAIN(TestButtonDrawing)
#include "tst_buttondrawing.moc"
