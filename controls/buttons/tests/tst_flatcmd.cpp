/*
 * Drives FlatCmd through Qt Test: each test sets properties, renders the button to an image and
 * compares pixels, rectangles or saved keys with fixed values. Qt Test calls init and cleanup
 * around each test function and each data row, so buttons live in a fresh PictureHost every time.
 * makeButton gives a button the state of a newly placed one, and the tests change what they need
 * from there. The host owns its buttons, while SystemColors is shared by the whole process, so
 * cleanup has to reset both.
 */
#include "buttons/flatcmd.h"
#include "buttontesting.h"
#include "common/backgroundsource.h"
#include "platform/fonts.h"
#include "platform/propertybag.h"
#include "platform/systemcolors.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A 16 x 16 toolbar picture: black (masked) border, red inside, a blue
// pixel at (1, 1) to find its corner.
QImage toolbarPicture()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = 1; y < 15; ++y)
        for (int x = 1; x < 15; ++x)
            image.setPixelColor(x, y, Qt::red);
    // Painted after the red fill, which would otherwise cover it.
    image.setPixelColor(1, 1, Qt::blue);
    return image;
}

// A host window that lends its picture to transparent buttons.
class PictureHost : public QWidget, public BackgroundSource
{
public:
    QImage backgroundPicture() const override { return picture; }
    // Null until a test fills it; a transparent button then shows the host's brush texture or,
    // failing that, its own colour.
    QImage picture;
};

} // namespace

class TestFlatCmd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Fonts::install(); }
    void init();
    void cleanup();

    void toolbarButtonPicture();
    void border_data();
    void border();
    void menuCaptionCentred();
    void pictureLeftStandsAtTheEdge_data();
    void pictureLeftStandsAtTheEdge();
    void hostBackgroundBehindTransparentButton();
    void disabledLook();
    void newAndMissingDefaults();
    void savedKeysInOrder();

private:
    FlatCmd *makeButton(const QString &name = u"FlatCmd1"_s);
    std::unique_ptr<PictureHost> m_host;
};

void TestFlatCmd::init()
{
    m_host = std::make_unique<PictureHost>();
    m_host->resize(300, 100);
}

void TestFlatCmd::cleanup()
{
    m_host.reset();
    // Colours set by one test would otherwise carry over into the next.
    SystemColors::reset();
}

// The name is set before InitProperties because a new button takes it as its caption. Tests that
// sample pixels therefore empty or replace the caption.
FlatCmd *TestFlatCmd::makeButton(const QString &name)
{
    auto *button = new FlatCmd(m_host.get());
    button->setObjectName(name);
    button->InitProperties();
    return button;
}

void TestFlatCmd::toolbarButtonPicture()
{
    FlatCmd *button = makeButton();
    button->setGeometry(10, 10, 25, 19);
    button->setNoBorderEffect(true);
    button->setBackColor(16777215);
    button->setPictureSize(2);
    button->setCaption(QString());
    button->setPicture(toolbarPicture());
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));

    const QImage idle = renderOf(button);
    QCOMPARE(button->ContentRect(), QRect(4, 4, 17, 11));
    // The content area is 17 x 11, too low for the picture, which is centred all the same: x = 4 +
    // (17 - 16) / 2 = 4 and y = 4 + (11 - 16) / 2 = 2, as integer division cuts -2.5 to -2.
    QCOMPARE(button->PictureRect(), QRect(4, 2, 16, 16));
    QCOMPARE(idle.pixelColor(4, 2), QColor(Qt::white)); // black is masked out
    QCOMPARE(idle.pixelColor(5, 3), QColor(Qt::blue));
    QCOMPARE(idle.pixelColor(6, 4), QColor(Qt::red));
    QCOMPARE(idle.pixelColor(0, 0), QColor(Qt::white)); // no border

    moveMouse(button, QPoint(10, 10));
    QVERIFY(button->IsHovering());
    QCOMPARE(renderOf(button), idle);

    // No release follows, so the button is still down when rendered. The picture moves by (1, 1):
    // blue goes from (5, 3) to (6, 4), and (5, 3) falls under the masked corner.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    const QImage pressed = renderOf(button);
    QCOMPARE(pressed.pixelColor(6, 4), QColor(Qt::blue));
    QCOMPARE(pressed.pixelColor(5, 3), QColor(Qt::white));
    QCOMPARE(pressed.pixelColor(0, 0), QColor(Qt::white));
}

void TestFlatCmd::border_data()
{
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<bool>("noBorder");
    QTest::newRow("idle") << false << false;
    QTest::newRow("pressed") << true << false;
    QTest::newRow("pressed, no border") << true << true;
}

void TestFlatCmd::border()
{
    QFETCH(bool, pressed);
    QFETCH(bool, noBorder);
    SystemColors::setColor(SystemColors::ButtonFace, QColor(10, 20, 30));
    FlatCmd *button = makeButton();
    button->setCaption(QString());
    button->setGeometry(0, 0, 40, 20);
    button->setNoBorderEffect(noBorder);
    if (pressed)
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    const QColor highlight = SystemColors::color(SystemColors::ButtonHighlight);
    const QColor shadow = SystemColors::color(SystemColors::ButtonShadow);
    const QColor back(10, 20, 30);
    // Pressing swaps the two border colours; NoBorderEffect leaves the background there instead.
    const QColor topLeft = noBorder ? back : pressed ? shadow : highlight;
    const QColor bottomRight = noBorder ? back : pressed ? highlight : shadow;
    const QImage image = renderOf(button);
    // The top and left lines own the shared corners (39, 0) and (0, 19), which is why the bottom
    // and right loops start at 1.
    for (int x = 0; x < 40; ++x)
        QCOMPARE(image.pixelColor(x, 0), topLeft);
    for (int y = 0; y < 20; ++y)
        QCOMPARE(image.pixelColor(0, y), topLeft);
    for (int x = 1; x < 40; ++x)
        QCOMPARE(image.pixelColor(x, 19), bottomRight);
    for (int y = 1; y < 20; ++y)
        QCOMPARE(image.pixelColor(39, y), bottomRight);
    // Diagonally inside two corners: the border is one pixel thick.
    QCOMPARE(image.pixelColor(1, 1), back);
    QCOMPARE(image.pixelColor(38, 18), back);
}

void TestFlatCmd::menuCaptionCentred()
{
    FlatCmd *button = makeButton(u"FlatCmd2"_s);
    button->setGeometry(0, 0, 55, 17);
    button->setNoBorderEffect(true);
    QFont font = Fonts::songTi(9);
    // Without antialiasing, glyph pixels have the exact text colour that the ButtonText search
    // below looks for.
    font.setStyleStrategy(QFont::NoAntialias);
    button->setFont(font);
    button->setCaption(u"文件(&F)  "_s);
    const QImage image = renderOf(button);
    const QRgb back = SystemColors::color(SystemColors::ButtonFace).rgb();
    QRect ink;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 55; ++x)
            if (image.pixel(x, y) != back)
                ink |= QRect(x, y, 1, 1);
    const QFontMetrics metrics(font);
    QVERIFY(!ink.isEmpty());
    QVERIFY(ink.width() <= metrics.horizontalAdvance(u"文件(F)"_s));
    // Both terms are empty margins, since 54 is the last column of the button and right() the last
    // inked one: ink from 9 to 45 gives 9 and 9.
    QVERIFY2(qAbs(ink.left() - (54 - ink.right())) <= 2, "caption not centred");
    // In ButtonText, the flat button's own caption colour.
    bool buttonText = false;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x)
            buttonText = buttonText || image.pixelColor(x, y) == SystemColors::color(SystemColors::ButtonText);
    QVERIFY(buttonText);
}

void TestFlatCmd::pictureLeftStandsAtTheEdge_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 60;
    QTest::newRow("wide") << 200;
}

void TestFlatCmd::pictureLeftStandsAtTheEdge()
{
    QFETCH(int, width);
    FlatCmd *button = makeButton();
    button->setGeometry(0, 0, width, 30);
    button->setCaption(u"收藏"_s);
    button->setPictureSize(2);
    button->setPicture(toolbarPicture());
    const QImage image = renderOf(button);
    // The same positions must hold at both widths. Height 30 less 4 above and below is 22, so y =
    // 4 + 3 = 7, and the caption starts 4 pixels after the picture: 2 + 16 + 4 = 22.
    QCOMPARE(button->PictureRect(), QRect(2, 4 + (22 - 16) / 2, 16, 16));
    QCOMPARE(button->CaptionRect().left(), 22);
    QCOMPARE(image.pixelColor(3, 8), QColor(Qt::blue));
}

void TestFlatCmd::hostBackgroundBehindTransparentButton()
{
    // Each pixel's colour tells where it came from: red is x, green is y. Red wraps at 256, but
    // the columns compared stay below that.
    QImage skin(300, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x)
            skin.setPixelColor(x, y, QColor(x % 256, y, 90));
    FlatCmd *button = makeButton();
    button->setCaption(QString());
    button->setGeometry(30, 10, 25, 19);
    button->setNoBorderEffect(true);
    button->setBackColor(SystemColors::oleRgb(1, 2, 3));
    button->setTransparentBG(true);

    // No background picture on the host: the button's own colour.
    QCOMPARE(renderOf(button).pixelColor(5, 5), QColor(1, 2, 3));

    // Assigning the field tells the button nothing, hence the Refresh. The button shows the part
    // of the picture beneath it: it stands at (30, 10), so its pixel (5, 5) is picture pixel (35,
    // 15).
    m_host->picture = skin;
    button->Refresh();
    QImage image = renderOf(button);
    QCOMPARE(image.pixelColor(5, 5), QColor(35, 15, 90));
    QCOMPARE(image.pixelColor(24, 18), QColor(54, 28, 90));

    // Also as the texture of the host's background brush.
    m_host->picture = QImage();
    // With the picture cleared, the brush is the only source left. There is no Refresh here, so
    // the next render has to pick up the new palette.
    QPalette palette = m_host->palette();
    palette.setBrush(QPalette::Window, QBrush(skin));
    m_host->setPalette(palette);
    QCOMPARE(renderOf(button).pixelColor(5, 5), QColor(35, 15, 90));
}

void TestFlatCmd::disabledLook()
{
    SystemColors::setColor(SystemColors::ButtonHighlight, QColor(255, 0, 0));
    SystemColors::setColor(SystemColors::ButtonShadow, QColor(0, 0, 255));
    FlatCmd *button = makeButton();
    button->setGeometry(0, 0, 60, 22);
    QFont font = Fonts::songTi(9);
    font.setStyleStrategy(QFont::NoAntialias);
    button->setFont(font);
    button->setCaption(u"编辑"_s);
    button->setEnabled(false);
    const QImage image = renderOf(button);
    // Still the raised border: highlight top-left, shadow bottom-right.
    QCOMPARE(image.pixelColor(10, 0), QColor(255, 0, 0));
    QCOMPARE(image.pixelColor(10, 21), QColor(0, 0, 255));
    // And the embossed caption in both colours inside.
    bool highlight = false, shadow = false;
    // Keeps clear of the border, which has the same two colours and would set both flags without
    // any caption.
    for (int y = 2; y < 20; ++y)
        for (int x = 2; x < 58; ++x) {
            highlight = highlight || image.pixelColor(x, y) == QColor(255, 0, 0);
            shadow = shadow || image.pixelColor(x, y) == QColor(0, 0, 255);
        }
    QVERIFY(highlight && shadow);
}

void TestFlatCmd::newAndMissingDefaults()
{
    // One button is set up by InitProperties, the other loads a bag without keys. They share a
    // name, so even the default captions must match.
    FlatCmd *placed = makeButton();
    auto *loaded = new FlatCmd(m_host.get());
    loaded->setObjectName(u"FlatCmd1"_s);
    loaded->ReadProperties(PropertyBag());
    for (FlatCmd *button : {placed, loaded}) {
        QCOMPARE(button->PictureSize(), 1);
        QCOMPARE(button->ForeColor(), 0x80000012u);
        QCOMPARE(button->BackColor(), 0x8000000Fu);
        QVERIFY(!button->NoBorderEffect());
        QVERIFY(!button->TransparentBG());
        QCOMPARE(button->Caption(), u"FlatCmd1"_s);
    }
    // Here the two ways part: a new button has 0, a missing key reads as 16.
    QCOMPARE(placed->OriginalPicSizeW(), 0);
    QCOMPARE(loaded->OriginalPicSizeW(), 16);
}

void TestFlatCmd::savedKeysInOrder()
{
    FlatCmd *button = makeButton();
    PropertyBag fresh;
    button->WriteProperties(fresh);
    // A value is saved only if it differs from what its missing key reads as. A new button's 0 is
    // not 16, so both sizes are written.
    QCOMPARE(fresh.keys(), (QStringList {u"OriginalPicSizeW"_s, u"OriginalPicSizeH"_s}));

    button->setCaption(QString());
    button->setPictureSize(2);
    button->setPicture(toolbarPicture());
    button->setMousePointer(99);
    button->setBackColor(16777215);
    button->setNoBorderEffect(true);
    button->setMaskColor(0xFF);
    button->setTransparentBG(true);
    button->setForeColor(0);
    PropertyBag bag;
    button->WriteProperties(bag);
    // The original sizes are gone because the 16 x 16 picture made them equal to the default. The
    // order is that of WriteProperties, not of the setter calls: ForeColor was set last but stands
    // before NoBorderEffect.
    QCOMPARE(bag.keys(),
        (QStringList {u"Caption"_s, u"Picture"_s, u"PictureSize"_s, u"MousePointer"_s, u"BackColor"_s, u"ForeColor"_s,
            u"NoBorderEffect"_s, u"MaskColor"_s, u"TransparentBG"_s}));

    // Under another name, an empty caption can come only from the bag; a missing key would give
    // FlatCmd9.
    auto *copy = makeButton(u"FlatCmd9"_s);
    copy->ReadProperties(bag);
    QVERIFY(copy->NoBorderEffect());
    QCOMPARE(copy->BackColor(), 16777215u);
    QCOMPARE(copy->Picture(), button->Picture());
    QCOMPARE(copy->PictureWidth(), 16);
    QVERIFY(copy->Caption().isEmpty());
}

QTEST_MAIN(TestFlatCmd)
#include "tst_flatcmd.moc"
