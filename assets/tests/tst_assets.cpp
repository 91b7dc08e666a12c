/*
 * Checks the pictures in the resources and the generator that draws them. initTestCase runs the
 * generator once into a temporary folder, which the two generator tests at the end then read. The
 * tests before them look only at the resources: sizes, transparency, and the exact rows, columns
 * and colours that the skin, hand and banner must keep. Many of these numbers repeat constants of
 * the drawing code, so a deliberate change of a picture has to be made in both places.
 */
#include "assets/assets.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QStringList kIcons = {
    u":/icons/tree/1.png"_s,
    u":/icons/tree/2.png"_s,
    u":/icons/tree/3.png"_s,
    u":/icons/tree/4.png"_s,
    u":/icons/tree/5.png"_s,
    u":/icons/toolbar/first.png"_s,
    u":/icons/toolbar/previous.png"_s,
    u":/icons/toolbar/next.png"_s,
    u":/icons/toolbar/last.png"_s,
    u":/icons/toolbar/new.png"_s,
    u":/icons/toolbar/edit.png"_s,
    u":/icons/toolbar/delete.png"_s,
    u":/icons/toolbar/copy.png"_s,
    u":/icons/toolbar/addfav.png"_s,
    u":/icons/toolbar/removefav.png"_s,
    u":/icons/search.png"_s,
};

// The program's icon, one picture for each size the desktop may ask for.
const QList<int> kAppIconSizes = {16, 32, 48, 64, 128, 256, 512};

QString appIcon(int size)
{
    return u":/icons/app/%1.png"_s.arg(size);
}

// Written out again rather than shared with the skin's drawing code, so a colour changed there
// fails here until this copy follows.
const QColor kMagenta(255, 0, 255);
const QColor kBody(236, 233, 216);

// Our pictures in the resources, as paths relative to the root; Qt keeps
// resources of its own there too.
QStringList resourcePictures()
{
    QStringList paths;
    // The same top folders that the paths in Artwork::all() begin with; a picture under a new
    // folder would have to be added here to be seen.
    for (const QString &folder : {u"icons"_s, u"skin"_s, u"cursors"_s}) {
        QDirIterator it(u":/"_s + folder, QDir::Files, QDirIterator::Subdirectories);
        // Dropping the two characters ":/" turns ":/icons/search.png" into "icons/search.png", the
        // form the generated files are listed in.
        while (it.hasNext())
            paths << it.next().mid(2);
    }
    // The list is compared item by item with another sorted one, so the order of the directory
    // walk must not matter.
    paths.sort();
    return paths;
}

// With one fixed pixel format, raw pixel() values can be compared directly. The conversion also
// discards alpha, which is why skinIsOpaque loads the file itself.
QImage skin()
{
    return QImage(u":/skin/skin.png"_s).convertToFormat(QImage::Format_RGB32);
}

QString at(QPoint p)
{
    return u"(%1, %2)"_s.arg(p.x()).arg(p.y());
}

} // namespace

// Qt Test calls initTestCase first and runs a slot once for each row added by the slot of the same
// name ending in _data. If initTestCase fails, the other tests do not run.
class TestAssets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sizes_data();
    void sizes();
    void iconsHaveTransparentCorners_data();
    void iconsHaveTransparentCorners();

    void handHotSpotIsTheFingertip();

    void skinIsOpaque();
    void skinMaskOnlyAtTheCutCorners();
    void skinRulesUnderTheMenuBar_data();
    void skinRulesUnderTheMenuBar();
    void skinBodyColour();
    void skinStretchedPartsAreEven();
    void skinGreenBehindTitleBarButtons();

    void bannerOnWhiteWithNameAndSite();

    void generatorWritesEveryResource();
    void generatorReproducesResources_data();
    void generatorReproducesResources();

private:
    // Lives as long as the test object, so the generated files outlast initTestCase; the folder is
    // removed with it.
    QTemporaryDir m_generated;
};

void TestAssets::initTestCase()
{
    // Comes before the first ":/" path is opened, including those the data slots list.
    initAssets();
    QVERIFY(m_generated.isValid());
    QProcess generator;
    // Lets the generator's own messages, such as "cannot write", appear in the test's output.
    generator.setProcessChannelMode(QProcess::ForwardedChannels);
    generator.start(QStringLiteral(YMX_ASSETGEN), {m_generated.path()});
    QVERIFY2(generator.waitForStarted(), qPrintable(generator.errorString()));
    // -1 waits without a limit, in place of the default 30 seconds.
    QVERIFY(generator.waitForFinished(-1));
    // Checked before the exit code, which means something only after a normal exit. The generator
    // returns 0 only when it has saved every picture.
    QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
    QCOMPARE(generator.exitCode(), 0);
}

void TestAssets::sizes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    for (const QString &icon : kIcons)
        QTest::newRow(qPrintable(icon)) << icon << QSize(16, 16);
    QTest::newRow("hand") << u":/cursors/hand.png"_s << QSize(32, 32);
    QTest::newRow("skin") << u":/skin/skin.png"_s << QSize(295, 209);
    QTest::newRow("banner") << u":/skin/banner.png"_s << QSize(300, 100);
    for (const int size : kAppIconSizes)
        QTest::newRow(qPrintable(appIcon(size))) << appIcon(size) << QSize(size, size);
}

void TestAssets::sizes()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage image(path);
    // QImage reports a file it cannot load as a null image, so this names the path before the
    // sizes are compared.
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
}

// The skin and the banner are left out, being opaque up to their corners.
void TestAssets::iconsHaveTransparentCorners_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &icon : kIcons)
        QTest::newRow(qPrintable(icon)) << icon;
    QTest::newRow("hand") << u":/cursors/hand.png"_s;
    for (const int size : kAppIconSizes)
        QTest::newRow(qPrintable(appIcon(size))) << appIcon(size);
}

void TestAssets::iconsHaveTransparentCorners()
{
    QFETCH(QString, path);
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(image.hasAlphaChannel());
    const int r = image.width() - 1, b = image.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)})
        QVERIFY2(qAlpha(image.pixel(corner)) == 0, qPrintable(at(corner)));
    // An icon is more than its background: a good part of it is opaque.
    int opaque = 0;
    for (int y = 0; y <= b; ++y)
        for (int x = 0; x <= r; ++x)
            opaque += qAlpha(image.pixel(x, y)) == 255;
    // The limit is a fifth of the area, rounded down: 51 pixels for a 16 × 16 icon, 204 for the
    // hand. Partly transparent pixels do not count.
    QVERIFY2(opaque >= image.width() * image.height() / 5, qPrintable(QString::number(opaque)));
}

void TestAssets::handHotSpotIsTheFingertip()
{
    const QImage hand = QImage(u":/cursors/hand.png"_s).convertToFormat(QImage::Format_ARGB32);
    // The drawing puts its topmost outline pixels at (10, 1) and (11, 1), columns 5 and 6 of the
    // pattern moved by its origin (5, 1). Moving the hand means moving kHandHotSpot with it.
    QCOMPARE(hand.pixelColor(kHandHotSpot), QColor(Qt::black));
    // Nothing of the hand lies above the tip.
    for (int y = 0; y < kHandHotSpot.y(); ++y)
        for (int x = 0; x < hand.width(); ++x)
            QCOMPARE(qAlpha(hand.pixel(x, y)), 0);
}

void TestAssets::skinIsOpaque()
{
    QVERIFY(!QImage(u":/skin/skin.png"_s).hasAlphaChannel());
}

void TestAssets::skinMaskOnlyAtTheCutCorners()
{
    const QImage image = skin();
    QList<QPoint> masked;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == kMagenta)
                masked << QPoint(x, y);
    // In the order of the scan, row by row and left to right, because the lists are compared in
    // order.
    const QList<QPoint> expected = {QPoint(0, 0), QPoint(1, 0), QPoint(293, 0), QPoint(294, 0), QPoint(0, 1), QPoint(294, 1)};
    QCOMPARE(masked, expected);
}

void TestAssets::skinRulesUnderTheMenuBar_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("grey") << 47 << QColor(128, 128, 128);
    QTest::newRow("white") << 48 << QColor(255, 255, 255);
}

void TestAssets::skinRulesUnderTheMenuBar()
{
    QFETCH(int, row);
    QFETCH(QColor, colour);
    const QImage image = skin();
    // Covers the full width, side frame included: the skin draws these rules after the frame, and
    // painting them earlier would break their ends.
    for (int x = 0; x < image.width(); ++x)
        QVERIFY2(image.pixelColor(x, row) == colour, qPrintable(at(QPoint(x, row))));
    // The lines are one pixel thick.
    QVERIFY(image.pixelColor(image.width() / 2, row - 2) != colour);
    // Two rows away, not one, as the rules touch each other: grey at 47 is checked against rows 45
    // and 49, white at 48 against 46 and 50.
    QVERIFY(image.pixelColor(image.width() / 2, row + 2) != colour);
}

void TestAssets::skinBodyColour()
{
    const QImage image = skin();
    QCOMPARE(image.pixelColor(147, 104), kBody);
    // Between the rules and the body, where the search row stands.
    QCOMPARE(image.pixelColor(147, 60), kBody);
    // The frame round the body is blue and a few pixels wide.
    for (const QPoint edge : {QPoint(0, 150), QPoint(294, 150), QPoint(147, 208)}) {
        const QColor c = image.pixelColor(edge);
        // The outermost frame colour (10, 38, 116) passes with 116 > 70 and 116 > 78; a grey or
        // the body colour would not.
        QVERIFY2(c.blue() > c.red() + 60 && c.blue() > c.green() + 40, qPrintable(at(edge)));
    }
    // These three points lie ten pixels in from the left, right and bottom edges, well inside a
    // frame four pixels deep.
    QCOMPARE(image.pixelColor(10, 150), kBody);
    QCOMPARE(image.pixelColor(284, 150), kBody);
    QCOMPARE(image.pixelColor(147, 198), kBody);
}

// The window stretches the columns 68..115 sideways, the rows 74..86 of the
// edges and the rows 74..147 of the centre downwards: anything but even
// colour there would smear.
void TestAssets::skinStretchedPartsAreEven()
{
    const QImage image = skin();
    // Each row is compared with its own pixel in column 68, so the title band may still change
    // shade from row to row.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 69; x <= 115; ++x)
            QVERIFY2(image.pixel(x, y) == image.pixel(68, y), qPrintable(at(QPoint(x, y))));
    // Likewise each column is held to its own pixel in row 74, which lets the side frame differ
    // between columns but not down them.
    for (int x = 0; x < image.width(); ++x) {
        const int lastStretchedRow = x >= 68 && x <= 115 ? 147 : 86;
        for (int y = 75; y <= lastStretchedRow; ++y)
            QVERIFY2(image.pixel(x, y) == image.pixel(x, 74), qPrintable(at(QPoint(x, y))));
    }
}

// The title-bar buttons are painted with opaque green corners; they stand at
// 67 to 6 pixels from the right edge, in the skin's unstretched right part.
void TestAssets::skinGreenBehindTitleBarButtons()
{
    const QImage image = skin();
    // Has to equal the flat shade of the band's rows 3..21. The loops cover those rows and columns
    // 228..288, so the raised tab must stay clear of them.
    const QColor glyphGreen(90, 199, 33);
    for (int y = 3; y < 3 + 19; ++y)
        for (int x = 295 - 67; x < 295 - 6; ++x)
            QVERIFY2(image.pixelColor(x, y) == glyphGreen, qPrintable(at(QPoint(x, y))));
}

void TestAssets::bannerOnWhiteWithNameAndSite()
{
    const QImage image = QImage(u":/skin/banner.png"_s).convertToFormat(QImage::Format_RGB32);
    // Counts pixels whose grey value is below 128. The seal's red comes to 86 and the site name's
    // colour to 107, so both count; the wash under the name, at 219, does not.
    const auto darkIn = [&](const QRect &area) {
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    for (const QPoint corner : {QPoint(0, 0), QPoint(299, 0), QPoint(0, 99), QPoint(299, 99)})
        QCOMPARE(image.pixelColor(corner), QColor(Qt::white));
    // Large characters fill a good part of the left and middle.
    QVERIFY(darkIn(QRect(0, 0, 220, 80)) > 2000);
    // The site's name stands small at the lower right, nothing at the lower left.
    QVERIFY(darkIn(QRect(150, 82, 150, 18)) > 30);
    // The site's name is placed from its right end, so a longer one would grow towards this area.
    QCOMPARE(darkIn(QRect(0, 84, 100, 16)), 0);
}

void TestAssets::generatorWritesEveryResource()
{
    QStringList generated;
    QDirIterator it(m_generated.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        generated << QDir(m_generated.path()).relativeFilePath(it.next());
    generated.sort();
    // Fails both for a picture the generator writes that the resources lack and for a resource
    // that no entry draws.
    QCOMPARE(generated, resourcePictures());
}

void TestAssets::generatorReproducesResources_data()
{
    QTest::addColumn<QString>("path");
    // Rows come from the resources themselves, so a new picture is compared without a change here,
    // while sizes_data needs a row for it.
    for (const QString &path : resourcePictures())
        QTest::newRow(qPrintable(path)) << path;
}

void TestAssets::generatorReproducesResources()
{
    QFETCH(QString, path);
    // The banner and the seal on the larger icons are lettered in this face.
    const bool lettered
        = path == u"skin/banner.png"_s || (path.startsWith(u"icons/app/"_s) && QFileInfo(path).baseName().toInt() >= 48);
    // Without the face another font would stand in and the pixels would differ. The 16 and 32
    // pixel app icons carry no seal, so they are compared even then.
    if (lettered && !QFontDatabase::families().contains(u"Noto Serif CJK SC"_s))
        QSKIP("the lettering's face is not installed here");
    // Both images are brought to one format, since pixel() values should differ only where the
    // pictures do.
    const QImage committed = QImage(u":/"_s + path).convertToFormat(QImage::Format_ARGB32);
    const QImage redrawn = QImage(QDir(m_generated.path()).filePath(path)).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!redrawn.isNull());
    // The loops below use the committed picture's bounds for both images, so the sizes must agree
    // first.
    QCOMPARE(redrawn.size(), committed.size());
    for (int y = 0; y < committed.height(); ++y)
        for (int x = 0; x < committed.width(); ++x)
            if (redrawn.pixel(x, y) != committed.pixel(x, y))
                QFAIL(qPrintable(u"first difference at "_s + at(QPoint(x, y))));
}

// The test class is declared in a .cpp file, so the moc output has to be included after it to
// supply its meta-object.
QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
